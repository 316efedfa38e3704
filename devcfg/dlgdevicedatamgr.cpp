/*
 * Holds the data-point tables in one layout and decides which of them follows the chosen device. A
 * device change keeps the current table if its kind mask fits, else looks through the tables
 * already built, else builds one, and then hands the device over. Live values go into a shared
 * cache first and to the current table second; each table gets a pointer to that cache when it is
 * built, so it can fill rows with values that came before it existed. A change of user runs over
 * the list of tables, not just the current one.
 */
#include "devcfg/dlgdevicedatamgr.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "devcfg/dlgdevicedatahost.h"
#include "devcfg/dlgdevicedatamb.h"
#include "device/deviceagent.h"
#include "device/slaveanswertable.h"
#include "model/configrecords.h"
#include "model/devicestore.h"
#include "widgets/windowfeeds.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {

constexpr int MSG_LEARNING_FULL = 1858;

} // namespace

CDlgDeviceDataMgr::CDlgDeviceDataMgr(QWidget *pParent) : QWidget(pParent)
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    // Never shown, the page follows no value; shown late, its table takes
    // its device's points and values anew.
    ConnectWindowFeeds(
        this,
        [this] {
            ConnectDevRealData(this, SLOT(slRefreshDeviceData(quint32, QList<KV_REAL_DATA_S>)));
            ConnectDevLearnt(this, SLOT(slDataCfgsLearnt(quint32, QList<quint32>, bool)));
        },
        [this] {
            // An ID of 0 means no device is chosen yet; otherwise the table is handed its own
            // device again to make it reload.
            if (m_pCurrWidget != nullptr && m_pCurrWidget->GetCurrDeviceID() != 0)
                m_pCurrWidget->SetCurrDevice(m_pCurrWidget->GetCurrDeviceID());
        });
}

CDlgDeviceDataMgr::~CDlgDeviceDataMgr()
{
    // Drops the pointers only. The tables are child widgets of this page, and Qt deletes them with
    // it.
    m_objWidgets.clear();
}

CDlgDeviceDataBase *CDlgDeviceDataMgr::CreateTable(quint32 nTypeMask)
{
    CDlgDeviceDataBase *pTable = nullptr;
    // The cases match by equality, not by a bit test as in the search for an existing table, so
    // the low 16 bits must be exactly one kind.
    switch (nTypeMask & 0xFFFF) {
    case DEV_TYPE_MB_MASTER:
    case DEV_TYPE_MB_SLAVE:
        pTable = new CDlgDeviceDataMB(this);
        break;
    case DEV_TYPE_HOST:
        pTable = new CDlgDeviceDataHost(this);
        break;
    default:
        return nullptr;
    }
    // The table needs its rights here, because slUserChanged reaches only tables already in the
    // list, and its cache before the caller hands it a device.
    pTable->BuildUI();
    pTable->UpdateUserRights();
    pTable->SetShownValues(&m_objShownValues);
    m_objWidgets.append(pTable);
    m_pLayout->addWidget(pTable);
    return pTable;
}

void CDlgDeviceDataMgr::slCurrActvDeviceChanged(quint32 nDeviceID)
{
    // An id without a device reads -1: every bit set, so the current table keeps it.
    const quint32 nTypeMask = quint32(GetDeviceType(nDeviceID));
    const bool bKeep = m_pCurrWidget != nullptr && (quint32(m_pCurrWidget->GetDeviceKindMask()) & nTypeMask) != 0;
    if (!bKeep) {
        m_pCurrWidget = nullptr;
        for (CDlgDeviceDataBase *pTable : qAsConst(m_objWidgets)) {
            if ((quint32(pTable->GetDeviceKindMask()) & nTypeMask) != 0) {
                m_pCurrWidget = pTable;
                break;
            }
        }
        if (m_pCurrWidget == nullptr)
            m_pCurrWidget = CreateTable(nTypeMask);
        // With no current table, later live values still enter the cache, but slRefreshDeviceData
        // stops before it touches a cell.
        if (m_pCurrWidget == nullptr) {
            qDebug() << "Failed To Creat DEV Data Widget:" << nTypeMask;
            return;
        }
        for (CDlgDeviceDataBase *pTable : qAsConst(m_objWidgets))
            pTable->setVisible(pTable == m_pCurrWidget);
    }
    m_objShownValues.ForgetIfGone(nDeviceID);
    m_pCurrWidget->SetCurrDevice(nDeviceID);
}

void CDlgDeviceDataMgr::slRefreshDeviceData(quint32 nDeviceID, QList<KV_REAL_DATA_S> objDatas)
{
    // While the flag is 0, reports are neither shown nor kept, so the cache stays at the last
    // values taken before.
    if (g_stSysPara.DataUpdateFlag == 0)
        return;
    m_objShownValues.Keep(nDeviceID, objDatas);
    if (m_pCurrWidget == nullptr)
        return;
    // Reports of devices other than the one on show are passed on too; the table gets the device
    // ID with each value to tell them apart.
    for (const KV_REAL_DATA_S &stData : qAsConst(objDatas))
        m_pCurrWidget->UpdateValueCell(nDeviceID, stData.nDataID, stData.nRowIndex, stData.strValue);
}

void CDlgDeviceDataMgr::slDataCfgsLearnt(quint32 nDeviceID, QList<quint32> lstDataIDs, bool bFull)
{
    // The cast gives null for a host table and for no table at all, so no rows are added then; the
    // notice below does not depend on it.
    if (auto *pTable = qobject_cast<CDlgDeviceDataMB *>(m_pCurrWidget))
        pTable->AppendLearntRows(nDeviceID, lstDataIDs);
    if (bFull)
        ShowToast(QString("%1 %2 (%3)")
                      .arg(GetMsgText(MSG_LEARNING_FULL))
                      .arg(CSlaveAnswerTable::MAX_LEARNT_POINTS)
                      .arg(GetDeviceName(nDeviceID)));
}

// Every table takes the new role's rights, the hidden ones too: a table
// shown later must not keep the edit trigger of the previous user.
void CDlgDeviceDataMgr::slUserChanged()
{
    for (CDlgDeviceDataBase *pTable : qAsConst(m_objWidgets))
        pTable->UpdateUserRights();
}

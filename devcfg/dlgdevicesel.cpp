/*
 * Fills a tick list with the project's devices and rebuilds it whenever what may be listed
 * changes. The constructor prepares a type list and a channel list, both fully ticked; the two
 * filter buttons let the user edit them in a nested selection dialog. An accepted filter and
 * AdmitOnly both end in RefreshDeviceItems, which reads the device configurations afresh and hands
 * the matching ones to the base dialog. The new rows are handed over unticked, so ticks do not
 * carry over a rebuild.
 */
#include "devcfg/dlgdevicesel.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "comm/portmgr.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr int MSG_SELECT_DEVICE = 649;
constexpr int MSG_FILTER_TYPE = 650;
constexpr int MSG_ASK_TYPE = 651;
constexpr int MSG_ASK_CHS = 652;
constexpr int ENUM_DEVICE_TYPE = 23;
constexpr int DEVICE_COL_ID = 0;
constexpr int COL_SELECT = 2;

} // namespace

CDlgDeviceSel::CDlgDeviceSel(quint32 nExcludeID, int nTypeMask, QWidget *pParent)
    : CDlgItemSel(GetMsgText(MSG_SELECT_DEVICE), {}, pParent), m_nExcludeID(nExcludeID), m_nTypeMask(nTypeMask)
{
    auto *pTypeBtn = new QPushButton(GetMsgText(MSG_FILTER_TYPE), this);
    auto *pPortBtn = new QPushButton(GetMsgText(MSG_FILTER_CHS), this);
    for (QPushButton *pButton : {pTypeBtn, pPortBtn}) {
        pButton->setFixedSize(100, 30);
        pButton->setObjectName("greenButton");
        TopLayout()->addWidget(pButton);
    }
    connect(pTypeBtn, &QPushButton::clicked, this, &CDlgDeviceSel::slFilterType);
    connect(pPortBtn, &QPushButton::clicked, this, &CDlgDeviceSel::slFilterPort);

    qint32 nCount = 0;
    const DATA_ENUM_ITEM_S *pTypes = GetEnumTable(ENUM_DEVICE_TYPE, nCount);
    for (int i = 0; i < nCount; ++i) {
        // Type values are bits here: with mask 6 a type of value 4 stays (4 & 6 = 4) and one of
        // value 8 is left out. Mask -1 has every bit set.
        if ((pTypes[i].Value & m_nTypeMask) == 0)
            continue;
        m_objTypeItems.append({QString::number(pTypes[i].Value), GetEnumItemName(&pTypes[i]), true});
    }
    QStringList objPorts = CPortMgr::GetInstance()->GetPortNameList();
    // Host devices live on no channel of the port manager: theirs is "HOST".
    if ((m_nTypeMask & DEV_TYPE_HOST) != 0)
        objPorts.append(QString::fromLatin1(HOST_PORT_NAME));
    // The number is just a running ID from 1; IsAnyPortAdmitted compares the names.
    for (int i = 0; i < objPorts.size(); ++i)
        m_objPortItems.append({QString::number(i + 1), objPorts.at(i), true});
    // Must come after both filter lists are filled: a type or channel missing from them counts as
    // not admitted.
    RefreshDeviceItems();
}

void CDlgDeviceSel::GetSelDeviceIDs(QList<quint32> &objIDs) const
{
    objIDs.clear();
    // Walks the rows now shown, so a device hidden by a filter is not returned.
    for (int nRow = 0; nRow < Table()->rowCount(); ++nRow) {
        if (!Table()->IsCellChecked(nRow, COL_SELECT))
            continue;
        const QTableWidgetItem *pID = Table()->item(nRow, DEVICE_COL_ID);
        if (pID != nullptr)
            objIDs.append(pID->text().toUInt());
    }
}

void CDlgDeviceSel::AdmitOnly(const QSet<quint32> &setDeviceIDs)
{
    // A flag of its own, so that an empty set lists nothing instead of lifting the limit.
    m_bAdmitOnly = true;
    m_setAdmitted = setDeviceIDs;
    RefreshDeviceItems();
}

void CDlgDeviceSel::slFilterType()
{
    if (EditFilter(MSG_ASK_TYPE, m_objTypeItems))
        RefreshDeviceItems();
}

void CDlgDeviceSel::slFilterPort()
{
    if (EditFilter(MSG_ASK_CHS, m_objPortItems))
        RefreshDeviceItems();
}

bool CDlgDeviceSel::EditFilter(int nTitleMsgID, QList<SEL_ITEM_S> &objItems)
{
    CDlgItemSel objDlg(GetMsgText(nTitleMsgID), objItems, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    objDlg.GetItems(objItems);
    return true;
}

// Compares whole values, not bits. A type the mask kept out of the list is refused, as is an
// unticked one.
bool CDlgDeviceSel::IsTypeAdmitted(quint32 nDeviceType) const
{
    for (const SEL_ITEM_S &stItem : m_objTypeItems) {
        bool bOk = false;
        const quint16 nType = stItem.strID.toUShort(&bOk);
        if (bOk && nType == nDeviceType)
            return stItem.bChecked;
    }
    return false;
}

// One ticked channel is enough: a device on two channels stays listed while either is ticked. A
// device without channels is never listed.
bool CDlgDeviceSel::IsAnyPortAdmitted(const QStringList &objPorts) const
{
    for (const QString &strPort : objPorts) {
        for (const SEL_ITEM_S &stItem : m_objPortItems) {
            if (stItem.strName == strPort && stItem.bChecked)
                return true;
        }
    }
    return false;
}

void CDlgDeviceSel::RefreshDeviceItems()
{
    QList<DEVICE_PARA_S> objDevices;
    GetDeviceCfgs(objDevices);
    QList<SEL_ITEM_S> objItems;
    for (const DEVICE_PARA_S &stDevice : qAsConst(objDevices)) {
        if (stDevice.ID == m_nExcludeID || (m_bAdmitOnly && !m_setAdmitted.contains(stDevice.ID)))
            continue;
        if (!IsTypeAdmitted(stDevice.DeviceType) || !IsAnyPortAdmitted(stDevice.PORTS))
            continue;
        objItems.append({QString::number(stDevice.ID), stDevice.Name, false});
    }
    SetItems(objItems);
}

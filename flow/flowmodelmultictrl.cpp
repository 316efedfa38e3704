/*
 * Writes one incoming value to a configured list of device points. setInputData turns the list
 * into a batch of commands and hands it to WriteMultiDevData. The list comes either from a saved
 * flow through load or from the selection dialog that the button opens, and both go through
 * SetPoints so that the button's count matches it. The node has no outputs.
 */
#include "flow/flowmodelmultictrl.h"

#include "app/prompt.h"
#include "devcfg/dlgmultidatasel.h"
#include "device/deviceagent.h"
#include "flow/decimaldata.h"
#include "flow/multipointlist.h"
#include "flow/ndbitdata.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
// Master, slave and host devices.
} // namespace

CFlowModelMultiCtrl::CFlowModelMultiCtrl()
    : m_pButton(new QPushButton(QStringLiteral("D0")))
{
    m_pButton->setObjectName("greenButton");
    m_pButton->setFixedSize(60, 30);
    connect(m_pButton.data(), &QPushButton::clicked, this, &CFlowModelMultiCtrl::slCfgPoint);
}

CFlowModelMultiCtrl::~CFlowModelMultiCtrl()
{
    // Once a node item has embedded the button it owns it.
    if (m_pButton && !m_pButton->parent() && !m_pButton->graphicsProxyWidget())
        delete m_pButton.data();
}

unsigned int CFlowModelMultiCtrl::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : 0;
}

bool CFlowModelMultiCtrl::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelMultiCtrl::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType != PortType::In || nIndex > 1)
        return QString();
    return nIndex == 0 ? QStringLiteral("D") : QStringLiteral("A");
}

QtNodes::NodeDataType CFlowModelMultiCtrl::dataType(PortType, PortIndex nIndex) const
{
    // The two inputs differ only in type, one for bits and one for numbers; setInputData treats
    // them alike.
    return nIndex == 0 ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelMultiCtrl::setInputData(const QString &strValue, PortIndex nIndex)
{
    // An empty value carries nothing to write, so the points keep what they have.
    if (nIndex > 1 || strValue.isEmpty())
        return;
    DT_LIST_DEV_DATA_MAP lstCmds;
    // qAsConst keeps the loop from detaching the implicitly shared list.
    for (const KV_DEV_DATA_S &stPoint : qAsConst(m_lstPoints)) {
        // A zero device or data ID marks a point that can't be addressed. It is left out of the
        // batch but stays in the list and in the button's count.
        if (stPoint.nDeviceID == 0 || stPoint.nDataID == 0)
            continue;
        KV_DEV_DATA_MAP_S stCmd;
        stCmd.nDeviceID = stPoint.nDeviceID;
        stCmd.nDataID = stPoint.nDataID;
        stCmd.strValue = strValue;
        lstCmds.append(stCmd);
    }
    // With no points, or none that can be addressed, no write is issued.
    if (!lstCmds.isEmpty())
        WriteMultiDevData(lstCmds);
}

QWidget *CFlowModelMultiCtrl::embeddedWidget()
{
    return m_pButton.data();
}

QJsonObject CFlowModelMultiCtrl::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    objJson["datas"] = SavePointList(m_lstPoints);
    return objJson;
}

void CFlowModelMultiCtrl::load(const QJsonObject &objJson)
{
    // The list is replaced, not merged, and cut to kMaxPoints.
    SetPoints(LoadPointList(objJson.value("datas"), kMaxPoints));
}

void CFlowModelMultiCtrl::SetPoints(const QList<KV_DEV_DATA_S> &lstPoints)
{
    m_lstPoints = lstPoints;
    // The button may already have been destroyed by its owner, and the QPointer is then null; the
    // list is still stored. Twelve points show as "D12".
    if (m_pButton)
        m_pButton->setText(QStringLiteral("D%1").arg(m_lstPoints.size()));
}

void CFlowModelMultiCtrl::slCfgPoint()
{
    // The dialog starts from the current points, and cancelling it leaves them unchanged.
    CDlgMultiDataSel objDlg(DEV_TYPE_ALL, kMaxPoints, m_lstPoints, false);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    SetPoints(lstChosen);
}

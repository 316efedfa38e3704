/*
 * Votes over a configurable number of bit inputs and shows the setting as M/N on a button embedded
 * in the node. Each input updates its slot in m_abState, after which the votes are counted again
 * and Y is announced. A click on the button opens the settings dialog, and an accepted choice goes
 * through SetPara, which also tells the graph about the ports that go. Saved settings come in
 * through load, which checks their range.
 */
#include "flow/flowmodelrdctrl.h"

#include "app/prompt.h"
#include "flow/dlgchannnelsel.h"
#include "flow/ndbitdata.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelRdCtrl::CFlowModelRdCtrl()
    : m_pButton(new QPushButton())
{
    m_pButton->setObjectName("greenButton");
    m_pButton->setFixedSize(60, 30);
    connect(m_pButton.data(), &QPushButton::clicked, this, &CFlowModelRdCtrl::slModifyPara);
    UpdateButton();
}

// The QPointer turns null when another owner has deleted the button, so it is not deleted twice.
CFlowModelRdCtrl::~CFlowModelRdCtrl()
{
    // Once a node item has embedded the button it owns it.
    if (m_pButton && !m_pButton->parent() && !m_pButton->graphicsProxyWidget())
        delete m_pButton.data();
}

unsigned int CFlowModelRdCtrl::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? unsigned(m_nTotal) : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelRdCtrl::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelRdCtrl::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex < unsigned(m_nTotal))
        return QStringLiteral("X%1").arg(nIndex + 1);
    if (enPortType == PortType::Out && nIndex == 0)
        return QStringLiteral("Y");
    return QString();
}

QtNodes::NodeDataType CFlowModelRdCtrl::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelRdCtrl::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex >= kMaxInputs)
        return;
    // toInt: "2" counts, "abc" and "1.5" do not.
    m_abState[nIndex] = !strValue.isEmpty() && strValue.toInt() != 0;
    int nTrue = 0;
    // Only the connected range counts: with 2/3 and inputs "1", "0", "5" two votes are set and Y
    // is "1".
    for (int i = 0; i < m_nTotal; ++i)
        nTrue += m_abState[i] ? 1 : 0;
    m_strY = nTrue >= m_nActive ? QStringLiteral("1") : QStringLiteral("0");
    emit dataUpdated(0);
}

QString CFlowModelRdCtrl::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelRdCtrl::embeddedWidget()
{
    return m_pButton.data();
}

QJsonObject CFlowModelRdCtrl::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    objJson["all"] = QString::number(m_nTotal);
    objJson["sel"] = QString::number(m_nActive);
    return objJson;
}

void CFlowModelRdCtrl::load(const QJsonObject &objJson)
{
    int nTotal = m_nTotal;
    int nActive = m_nActive;
    if (objJson.contains("all"))
        nTotal = objJson.value("all").toString().toInt();
    if (objJson.contains("sel"))
        nActive = objJson.value("sel").toString().toInt();
    // A text that is no number reads as 0 and fails here. M must stay below N, so a stored 4 of 4
    // falls back to 2 of 3 as well; both values are replaced together.
    if (nTotal < 2 || nTotal > kMaxInputs || nActive < 1 || nActive >= nTotal) {
        nTotal = 3;
        nActive = 2;
    }
    m_nTotal = nTotal;
    m_nActive = nActive;
    UpdateButton();
    emit embeddedWidgetSizeUpdated();
}

void CFlowModelRdCtrl::UpdateButton()
{
    if (m_pButton)
        m_pButton->setText(QStringLiteral("%1/%2").arg(m_nActive).arg(m_nTotal));
}

void CFlowModelRdCtrl::SetPara(int nTotal, int nActive)
{
    // Sent while m_nTotal still holds the old count, so a listener that asks portCount sees the
    // ports about to go. A new N of 4 names the indexes 4 to 5.
    emit portsAboutToBeDeleted(PortType::In, PortIndex(nTotal), PortIndex(kMaxInputs - 1));
    m_nTotal = nTotal;
    m_nActive = nActive;
    // The graph restores the connections it shifted only on this signal.
    emit portsDeleted();
    UpdateButton();
    emit embeddedWidgetSizeUpdated();
    // Cleared so that a later, larger N does not count votes left from removed inputs.
    for (int i = nTotal; i < kMaxInputs; ++i)
        m_abState[i] = false;
}

void CFlowModelRdCtrl::slModifyPara()
{
    CDlgChannnelSel objDlg(m_nTotal, m_nActive);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    SetPara(objDlg.GetTotal(), objDlg.GetActive());
}

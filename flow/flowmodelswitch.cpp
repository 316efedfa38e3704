/*
 * Turns clicks on an embedded switch into a bit at the node's single output. A click reaches
 * slSwitchCtrl, which reads the switch position into m_strY and announces it. The node has no
 * inputs, so nothing but a click changes the value.
 */
#include "flow/flowmodelswitch.h"

#include "flow/ndbitdata.h"
#include "widgets/switchbutton.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelSwitch::CFlowModelSwitch()
    : m_pSwitch(new SwitchButton())
{
    m_pSwitch->setFixedSize(60, 24);
    // Matches the initial "0" of m_strY; the two must agree, as nothing is read from the switch
    // before the first click.
    m_pSwitch->setChecked(false);
    m_pSwitch->setButtonStyle(SwitchButton::ButtonStyle(0));
    m_pSwitch->setShowText(false);
    m_pSwitch->setReadOnly(false);
    connect(m_pSwitch.data(), &SwitchButton::siClicked, this, &CFlowModelSwitch::slSwitchCtrl);
}

CFlowModelSwitch::~CFlowModelSwitch()
{
    // Once a node item has embedded the button it owns it.
    if (m_pSwitch && !m_pSwitch->parent() && !m_pSwitch->graphicsProxyWidget())
        delete m_pSwitch.data();
}

QString CFlowModelSwitch::caption() const
{
    return QStringLiteral("SWITCH");
}

QString CFlowModelSwitch::name() const
{
    return QStringLiteral("Switch");
}

unsigned int CFlowModelSwitch::portCount(PortType enPortType) const
{
    return enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelSwitch::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelSwitch::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelSwitch::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelSwitch::setInputData(const QString &, PortIndex)
{
}

QString CFlowModelSwitch::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelSwitch::embeddedWidget()
{
    return m_pSwitch.data();
}

void CFlowModelSwitch::slSwitchCtrl()
{
    // If the switch widget is already gone, the null QPointer gives "0".
    m_strY = m_pSwitch && m_pSwitch->checked() ? QStringLiteral("1") : QStringLiteral("0");
    emit dataUpdated(0);
}

/*
 * Shows a bit as a lamp picture embedded in the node. Each input text is reduced to on or off and
 * compared with m_bLit, and only a change reaches ShowLamp, which stores the state and swaps the
 * picture. The node has one input and no output.
 */
#include "flow/flowmodeltagalarm.h"

#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"

#include <QLabel>
#include <QPixmap>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelTagAlarm::CFlowModelTagAlarm()
    : m_pLamp(new QLabel())
{
    m_pLamp->setFixedSize(LAMP_SIDE, LAMP_SIDE);
    // The picture keeps its proportions when scaled, so one of 96 x 48 becomes 48 x 24 and needs
    // centring.
    m_pLamp->setAlignment(Qt::AlignCenter);
    m_pLamp->setStyleSheet(QStringLiteral("QLabel{background-color: transparent;}"));
    m_pLamp->setAttribute(Qt::WA_TranslucentBackground);
    // Draws the off picture now, because a first input of "0" equals m_bLit and would draw
    // nothing.
    ShowLamp(false);
}

CFlowModelTagAlarm::~CFlowModelTagAlarm()
{
    // Once a node item has embedded the lamp it owns it.
    if (m_pLamp && !m_pLamp->parent() && !m_pLamp->graphicsProxyWidget())
        delete m_pLamp.data();
}

bool CFlowModelTagAlarm::captionVisible() const
{
    return false;
}

QString CFlowModelTagAlarm::caption() const
{
    return QStringLiteral("ALARM");
}

QString CFlowModelTagAlarm::name() const
{
    return QStringLiteral("tag_alarm");
}

unsigned int CFlowModelTagAlarm::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : 0;
}

bool CFlowModelTagAlarm::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelTagAlarm::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelTagAlarm::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelTagAlarm::setInputData(const QString &strValue, PortIndex)
{
    const bool bOn = IsFlowBitSet(strValue);
    // Skips loading and scaling the picture again when the state repeats.
    if (bOn != m_bLit)
        ShowLamp(bOn);
}

QWidget *CFlowModelTagAlarm::embeddedWidget()
{
    return m_pLamp.data();
}

void CFlowModelTagAlarm::ShowLamp(bool bOn)
{
    m_bLit = bOn;
    if (m_pLamp)
        m_pLamp->setPixmap(QPixmap(bOn ? QStringLiteral(":/img/alert_on") : QStringLiteral(":/img/alert_off"))
                               .scaled(LAMP_SIDE, LAMP_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

/*
 * Links a timer widget to the flow: a text on the input switches the widget, and its siTimerEvent
 * signal leaves the node as an announcement on output 0. The count, the unit and the running state
 * live in the widget alone, so save() and load() go through it. The widget is held by a QPointer,
 * which turns null once the widget is destroyed, hence the tests before each use.
 */
#include "flow/flowmodeltimer.h"

#include "flow/ndbitdata.h"
#include "flow/widgettimer.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelTimer::CFlowModelTimer()
    : m_pWidget(new CWidgetTimer())
{
    connect(m_pWidget.data(), &CWidgetTimer::siTimerEvent, this, &CFlowModelTimer::slTimerEvent);
}

CFlowModelTimer::~CFlowModelTimer()
{
    // Once a node item has embedded the widget it owns it.
    if (m_pWidget && !m_pWidget->parent() && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

unsigned int CFlowModelTimer::portCount(PortType enPortType) const
{
    return enPortType == PortType::None ? 0 : 1;
}

bool CFlowModelTimer::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QtNodes::NodeDataType CFlowModelTimer::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelTimer::setInputData(const QString &strValue, PortIndex)
{
    if (m_pWidget)
        m_pWidget->SetRunning(strValue == QLatin1String("1"));
}

QString CFlowModelTimer::outputData(PortIndex)
{
    return QStringLiteral("1");
}

QWidget *CFlowModelTimer::embeddedWidget()
{
    return m_pWidget.data();
}

QJsonObject CFlowModelTimer::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    if (m_pWidget) {
        // Kept as text because load() reads it through toString(), which gives an empty text for a
        // JSON number.
        objJson["timer_c"] = QString::number(m_pWidget->GetValue());
        objJson["timer_u"] = m_pWidget->GetUnit();
        objJson["timer_s"] = m_pWidget->IsRunning();
    }
    return objJson;
}

void CFlowModelTimer::load(const QJsonObject &objJson)
{
    if (!m_pWidget)
        return;
    // The unit comes before the count, because the count box limits the count by the unit in
    // force.
    if (objJson.contains("timer_u"))
        m_pWidget->SetUnit(objJson.value("timer_u").toString());
    // A number that is not a text reads as 0, which the count box raises
    // to the unit's smallest count.
    if (objJson.contains("timer_c"))
        m_pWidget->SetValue(objJson.value("timer_c").toString().toInt());
    // Comes last, so that a timer switched on here starts with its unit and count already
    // restored.
    if (objJson.contains("timer_s"))
        m_pWidget->SetRunning(objJson.value("timer_s").toBool());
}

void CFlowModelTimer::slTimerEvent()
{
    emit dataUpdated(0);
}

/*
 * Puts a clock widget behind a node with one bit input and one bit output. The widget holds the
 * settings and the on/off state; the model forwards input to its switch, copies its settings to
 * and from JSON, and turns its timer signal into an announcement on port 0. The widget pointer
 * goes null when the widget is destroyed elsewhere, so input, save and load test it first.
 */
#include "flow/flowmodelclock.h"

#include "flow/ndbitdata.h"
#include "flow/widgetclock.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelClock::CFlowModelClock()
    : m_pWidget(new CWidgetClock())
{
    connect(m_pWidget.data(), &CWidgetClock::siTimerEvent, this, &CFlowModelClock::slTimerEvent);
}

CFlowModelClock::~CFlowModelClock()
{
    // Once a node item has embedded the widget it owns it.
    if (m_pWidget && !m_pWidget->parent() && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

unsigned int CFlowModelClock::portCount(PortType enPortType) const
{
    return enPortType == PortType::None ? 0 : 1;
}

bool CFlowModelClock::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QtNodes::NodeDataType CFlowModelClock::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelClock::setInputData(const QString &strValue, PortIndex)
{
    if (m_pWidget)
        m_pWidget->SetOn(strValue == QLatin1String("1"));
}

// The text is the same at any time; the clock's moment lies in the announcement, not in the value.
QString CFlowModelClock::outputData(PortIndex)
{
    return QStringLiteral("1");
}

QWidget *CFlowModelClock::embeddedWidget()
{
    return m_pWidget.data();
}

QJsonObject CFlowModelClock::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    if (m_pWidget) {
        objJson["clock_invl"] = m_pWidget->GetCycleDays();
        objJson["clock_time"] = m_pWidget->GetTime();
        objJson["clock_date"] = m_pWidget->GetDate();
        objJson["clock_type"] = m_pWidget->IsCycle();
        objJson["clock_stat"] = m_pWidget->IsOn();
    }
    return objJson;
}

void CFlowModelClock::load(const QJsonObject &objJson)
{
    if (!m_pWidget)
        return;
    // A missing key leaves the widget's setting as it is. Interval, time, date and mode go in
    // before the switch, because switching on must find the loaded moment and not the earlier one.
    if (objJson.contains("clock_invl"))
        m_pWidget->SetCycleDays(objJson.value("clock_invl").toInt());
    if (objJson.contains("clock_time"))
        m_pWidget->SetTime(objJson.value("clock_time").toString());
    if (objJson.contains("clock_date"))
        m_pWidget->SetDate(objJson.value("clock_date").toString());
    if (objJson.contains("clock_type"))
        m_pWidget->SetCycle(objJson.value("clock_type").toBool());
    // A Single clock whose moment has passed switches off again, with its toast.
    if (objJson.contains("clock_stat"))
        m_pWidget->SetOn(objJson.value("clock_stat").toBool());
}

void CFlowModelClock::slTimerEvent()
{
    emit dataUpdated(0);
}

#pragma once

// TIMER: while switched on (by its switch, a saved flow or "1" on its
// input) it announces "1" at once and then once per period, so every event
// reaches the connected inputs although the text never changes.

#include "flow/widgettimer.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CFlowModelTimer : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelTimer();
    ~CFlowModelTimer() override;

    QString caption() const override { return QStringLiteral("TIMER"); }
    QString name() const override { return QStringLiteral("Timer"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // "1" switches on, any other text (empty included) off; any port.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "timer_c" (count as text), "timer_u" (unit), "timer_s" (running).
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    CWidgetTimer *Widget() const { return m_pWidget.data(); }

public slots:
    void slTimerEvent();

private:
    QPointer<CWidgetTimer> m_pWidget;
};

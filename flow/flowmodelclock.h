#pragma once

// CLOCK: announces "1" at a chosen date and time once (Single), or at a time
// of day every N days (Cycle), while switched on by its switch, a saved
// flow or "1" on its input.

#include "flow/widgetclock.h"
#include "nodes/nodedelegatemodel.h"

#include <QPointer>

class CFlowModelClock : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelClock();
    ~CFlowModelClock() override;

    QString caption() const override { return QStringLiteral("CLOCK"); }
    QString name() const override { return QStringLiteral("Clock"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // "1" arms the clock, any other text (empty included) disarms it.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    // "clock_invl", "clock_time", "clock_date", "clock_type", "clock_stat".
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    CWidgetClock *Widget() const { return m_pWidget.data(); }

public slots:
    void slTimerEvent();

private:
    QPointer<CWidgetClock> m_pWidget;
};

#pragma once

// DATE_TIME: once a second (from when the node is ready) shows the local
// date and time and puts year, month, day, hour, minute, second, millisecond
// and weekday on eight outputs. The first six are announced only when they
// change (in the order Y, M, D, W, h, m); s and ms every second.

#include "nodes/nodedelegatemodel.h"

#include <QLabel>
#include <QPointer>

class QTimer;

class CFlowModelDateTime : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDateTime();
    ~CFlowModelDateTime() override;

    QString caption() const override { return QStringLiteral("DATE_TIME"); }
    QString name() const override { return QStringLiteral("DateTime"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // No inputs.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

    QLabel *Label() const { return m_pLabel.data(); }

public slots:
    // Reads the program clock (app/clock.h), so tests can set the moment.
    void slTimer();

private:
    enum { kOutputs = 8 };
    QString m_astrOut[kOutputs];
    QPointer<QLabel> m_pLabel;
    QTimer *m_pTimer = nullptr;
};

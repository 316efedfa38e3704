#pragma once

// DELAY: a delay line for an analog lane A and a digital lane D. Values of
// the first T ms after the first one fill a queue; from then on each new
// value releases its lane's oldest queued one. 5 s without values starts
// the filling again; T below 10 passes values straight through.

#include "nodes/nodedelegatemodel.h"

#include <QStringList>

class CFlowTimer;

class CFlowModelDelay : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelDelay();

    QString caption() const override { return QStringLiteral("DELAY"); }
    QString name() const override { return QStringLiteral("Delay"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override { return nullptr; }

    void ResetQueues();

public slots:
    void slDelayComing();
    void slResetComing();

private:
    QString m_astrOut[2];
    QStringList m_alstQueue[2];
    CFlowTimer *m_pDelayTimer = nullptr;
    CFlowTimer *m_pIdleTimer = nullptr;
    int m_nT = 0;
    bool m_bElapsed = false;
};

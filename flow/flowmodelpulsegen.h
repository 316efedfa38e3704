#pragma once

// GEN-P: on "1" at X, a train of N alternating phases (half periods), the
// first high when S is "1" and low otherwise, high phases HT ms and low
// phases LT ms long. Any other X stops the train; an empty or out-of-range
// parameter stops it silently.

#include "nodes/nodedelegatemodel.h"

class CFlowTimer;

class CFlowModelPulseGen : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    CFlowModelPulseGen();

    QString caption() const override { return QStringLiteral("GEN-P"); }
    QString name() const override { return QStringLiteral("PulseGen"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override { return nullptr; }

    void StopTrain();

public slots:
    void slTimerProc();

private:
    QString m_strY;
    QString m_astrPara[4]; // S, N, HT, LT
    CFlowTimer *m_pTimer = nullptr;
    int m_nPhase = -1;
    int m_nCount = 0;
};

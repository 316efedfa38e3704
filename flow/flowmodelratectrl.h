#pragma once

// RATE-C: follows X, but moves from its last output by at most RI (rising)
// or RD (falling) value units per second since the previous X. It moves
// only when X arrives.

#include "app/elapsedclock.h"
#include "nodes/nodedelegatemodel.h"

class CFlowModelRateCtrl : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private:
    QString m_strY;
    QString m_strRI;
    QString m_strRD;
    QString m_strLast;
    CElapsedClock m_objElapsed;
};

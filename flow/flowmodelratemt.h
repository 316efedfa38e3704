#pragma once

// RATE-M: "1" when X changed since the previous X at least as fast as R
// (value units per second), else "0". The first X only starts the clock.

#include "app/elapsedclock.h"
#include "nodes/nodedelegatemodel.h"

class CFlowModelRateMt : public QtNodes::NodeDelegateModel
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
    QString m_strR;
    QString m_strLastX;
    CElapsedClock m_objElapsed;
};

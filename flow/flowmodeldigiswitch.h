#pragma once

// "SW-D": X2 while sw is "1", X1 for any other non-empty sw, empty while sw is empty.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDigiSwitch : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    // Port 0 is sw, ports 1 and 2 are X1 and X2; others are ignored.
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override;

private:
    QString m_strY;
    QString m_strSw;
    QString m_strX1;
    QString m_strX2;
};

#pragma once

// LIMITER: X clamped between H and L, passing one of the input texts on
// unchanged. New bounds act from the next X; with H below L the upper bound
// wins.

#include "nodes/nodedelegatemodel.h"

class CFlowModelAGLimit : public QtNodes::NodeDelegateModel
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
    QString m_strH;
    QString m_strL;
};

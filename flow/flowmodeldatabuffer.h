#pragma once

// BUFFER: passes X on while sw is "1" and holds it back otherwise; the
// moment sw becomes "1" the latest X goes out.

#include "nodes/nodedelegatemodel.h"

class CFlowModelDataBuffer : public QtNodes::NodeDelegateModel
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
    QString m_strX;
    QString m_strSw;
};

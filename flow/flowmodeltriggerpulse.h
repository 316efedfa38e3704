#pragma once

// TP: every value that arrives on X toggles Y, the first one to "1"; the
// empty text (a removed connection) changes nothing.

#include "nodes/nodedelegatemodel.h"

class CFlowModelTriggerPulse : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("TP"); }
    QString name() const override { return QStringLiteral("TriggerPulse"); }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override { return nullptr; }

private:
    QString m_strY;
};

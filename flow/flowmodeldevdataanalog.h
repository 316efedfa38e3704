#pragma once

// AI: reads the bound point on each trigger and passes its text on unchanged,
// also a self data point's text that is no number.

#include "flow/flowmodeldevdatabase.h"

class CFlowModelDevDataAnalog : public CFlowModelDevDataBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("AI"); }
    QString name() const override { return QStringLiteral("Dev_AI"); }
    // Input: the trigger, a bit; output: the value.
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;

protected:
    QString OutputFor(const QString &strRead) const override;
};

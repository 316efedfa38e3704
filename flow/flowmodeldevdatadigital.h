#pragma once

// DI: reads the bound point on each trigger; only the exact text "1" is a
// set bit, any other value read gives "0", nothing read the empty text.

#include "flow/flowmodeldevdatabase.h"

class CFlowModelDevDataDigital : public CFlowModelDevDataBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("DI"); }
    QString name() const override { return QStringLiteral("Dev_DI"); }
    // Input: the trigger, a bit; output: the value.
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;

protected:
    QString OutputFor(const QString &strRead) const override;
};

#pragma once

// AO: writes every number that arrives on X to the bound point, unformatted.

#include "flow/flowmodeldevcmdbase.h"

class CFlowModelDevCMDAnalog : public CFlowModelDevCMDBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("AO"); }
    QString name() const override { return QStringLiteral("Dev_AO"); }
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
};

#pragma once

// DO: writes every value that arrives on X to the bound point as it came
// (not reduced to "1" or "0").

#include "flow/flowmodeldevcmdbase.h"

class CFlowModelDevCMDDigital : public CFlowModelDevCMDBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("DO"); }
    QString name() const override { return QStringLiteral("Dev_DO"); }
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
};

#pragma once

// PID(Pos): the positional controller, Y = Kp e + Ki sum(e) + Kd (e - e').

#include "flow/flowmodeldatapidbase.h"

class CFlowModelPIDPos : public CFlowModelDataPIDBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("PID(Pos)"); }
    QString name() const override { return QStringLiteral("Alg_PID(Pos)"); }

protected:
    bool Compute() override;
};

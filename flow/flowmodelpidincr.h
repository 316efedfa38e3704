#pragma once

// PID(Incr): the incremental controller, Y = PV + Kp e + Ki sum(e) + Kd (e - e').

#include "flow/flowmodeldatapidbase.h"

class CFlowModelPIDIncr : public CFlowModelDataPIDBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("PID(Incr)"); }
    QString name() const override { return QStringLiteral("Alg_PID(Incr)"); }

protected:
    bool Compute() override;
};

#pragma once

// cot(x): the cotangent 1 / tan x; -inf where tan x is below DBL_EPSILON in magnitude, whatever its sign.

#include "flow/flowmodelonemathbase.h"

class CFlowModelCot : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

#pragma once

// mod(A,B): the floating remainder of A / B, with the sign of A; empty for a divisor below DBL_EPSILON in magnitude.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelMod : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

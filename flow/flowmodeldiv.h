#pragma once

// A÷B: the quotient A / B; empty for a divisor below DBL_EPSILON in magnitude.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelDiv : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

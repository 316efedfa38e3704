#pragma once

// A^B: A raised to the power B.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelPow : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

#pragma once

// A%B: the integer remainder of A and B truncated toward zero, with the sign of A; empty when B truncates to 0 or an operand lies outside the 64-bit range.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelRmd : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

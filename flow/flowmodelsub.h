/*
 * Adds its two names and a subtracting Compute to the shared two-operand base class.
 */
#pragma once

// A-B: the difference A - B.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelSub : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

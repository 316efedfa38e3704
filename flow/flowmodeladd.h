/*
 * Declares a two-input math node that adds only its labels and formula to the base class.
 */
#pragma once

// A+B: the sum A + B.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelAdd : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

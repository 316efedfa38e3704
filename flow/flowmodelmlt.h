/*
 * Defines a two-operand math node that supplies just its labels and its arithmetic.
 */
#pragma once

// A×B: the product A × B.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelMlt : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

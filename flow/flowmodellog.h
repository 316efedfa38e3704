#pragma once

// log(A,B): the logarithm of B to the base A; empty unless A > 0 and B > 0.

#include "flow/flowmodeldualmathbase.h"

class CFlowModelLog : public CFlowModelDualMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fA, double fB) override;
};

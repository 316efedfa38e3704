#pragma once

// ln(x): the natural logarithm of x; empty unless x > 0.

#include "flow/flowmodelonemathbase.h"

class CFlowModelLn : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

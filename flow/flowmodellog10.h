#pragma once

// log10(x): the decimal logarithm of x; empty unless x > 0.

#include "flow/flowmodelonemathbase.h"

class CFlowModelLog10 : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

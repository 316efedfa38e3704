#pragma once

// sqrt(x): the square root of x; nan below 0.

#include "flow/flowmodelonemathbase.h"

class CFlowModelSqrt : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

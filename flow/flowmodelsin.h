#pragma once

// sin(x): the sine of x, x in radians.

#include "flow/flowmodelonemathbase.h"

class CFlowModelSin : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

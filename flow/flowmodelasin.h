#pragma once

// asin(x): the arc sine of x in radians; nan beyond [-1, 1].

#include "flow/flowmodelonemathbase.h"

class CFlowModelASin : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

#pragma once

// atan(x): the arc tangent of x in radians.

#include "flow/flowmodelonemathbase.h"

class CFlowModelATan : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

#pragma once

// tan(x): the tangent of x, x in radians.

#include "flow/flowmodelonemathbase.h"

class CFlowModelTan : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

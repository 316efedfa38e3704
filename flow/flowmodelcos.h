#pragma once

// cos(x): the cosine of x, x in radians.

#include "flow/flowmodelonemathbase.h"

class CFlowModelCos : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

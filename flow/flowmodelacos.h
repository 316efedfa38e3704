#pragma once

// acos(x): the arc cosine of x in radians; nan beyond [-1, 1].

#include "flow/flowmodelonemathbase.h"

class CFlowModelACos : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

#pragma once

// -X: x with its sign flipped.

#include "flow/flowmodelonemathbase.h"

class CFlowModelNeg : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

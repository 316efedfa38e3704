#pragma once

// ABS(x): x with its sign cleared.

#include "flow/flowmodelonemathbase.h"

class CFlowModelAbs : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

/*
 * Gives the node its names and overrides Compute, its one numeric step.
 */
#pragma once

// radian(x): x degrees in radians.

#include "flow/flowmodelonemathbase.h"

class CFlowModelRadian : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

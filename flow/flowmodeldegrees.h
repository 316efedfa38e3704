/*
 * Adds a caption, a name and one formula to the one-input math base.
 */
#pragma once

// degrees(x): x radians in degrees.

#include "flow/flowmodelonemathbase.h"

class CFlowModelDegrees : public CFlowModelOneMathBase
{
    Q_OBJECT

public:
    QString caption() const override;
    QString name() const override;

protected:
    void Compute(double fX) override;
};

#pragma once

// RISE-P: a "1" pulse of T ms on each rising edge of X; an edge during a
// running pulse announces "1" again but does not lengthen it.

#include "flow/flowmodeldadbase.h"

class CFlowModelRisePulse : public CFlowModelDADBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("RISE-P"); }
    QString name() const override { return QStringLiteral("S_rise_pulse"); }

protected:
    bool Compute(int nX) override;

protected slots:
    void slTimeOut() override;
};

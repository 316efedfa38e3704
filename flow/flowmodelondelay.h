#pragma once

// DELAY-ON: Y becomes "1" once X has stayed 1 for T ms after its rising
// edge; the falling edge cancels the wait and gives "0".

#include "flow/flowmodeldadbase.h"

class CFlowModelOnDelay : public CFlowModelDADBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("DELAY-ON"); }
    QString name() const override { return QStringLiteral("S_on_delay"); }

protected:
    bool Compute(int nX) override;

protected slots:
    void slTimeOut() override;
};

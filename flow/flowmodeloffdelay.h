#pragma once

// DELAY-OFF: Y follows X up at once and holds "1" for T ms after the first
// falling edge; edges within that time do not restart it, and at expiry Y
// follows the X of that moment.

#include "flow/flowmodeldadbase.h"

class CFlowModelOffDelay : public CFlowModelDADBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("DELAY-OFF"); }
    QString name() const override { return QStringLiteral("S_off_delay"); }

protected:
    bool Compute(int nX) override;

protected slots:
    void slTimeOut() override;
};

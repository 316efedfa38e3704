#pragma once

// DELAY-C: Y is "1" from the rising edge of X until T ms have passed or X
// falls, whichever comes first.

#include "flow/flowmodeldadbase.h"

class CFlowModelWipeDelay : public CFlowModelDADBase
{
    Q_OBJECT

public:
    QString caption() const override { return QStringLiteral("DELAY-C"); }
    QString name() const override { return QStringLiteral("S_wipe_delay"); }

protected:
    bool Compute(int nX) override;

protected slots:
    void slTimeOut() override;
};

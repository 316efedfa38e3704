/*
 * Raises the output when the input falls and drops it again when the timer fires.
 */
#include "flow/flowmodelfallpulse.h"

#include "flow/flowtimer.h"

bool CFlowModelFallPulse::Compute(int nX)
{
    if (!IsFalling(nX))
        return false;
    StartIfIdle();
    SetOutput(true);
    return true;
}

void CFlowModelFallPulse::slTimeOut()
{
    StopTimer();
    SetOutput(false);
    emit dataUpdated(0);
}

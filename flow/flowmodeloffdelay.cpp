/*
 * Holds the output up for a time after X falls, with Compute handling the edges and slTimeOut the
 * expiry.
 */
#include "flow/flowmodeloffdelay.h"

#include "flow/flowtimer.h"

bool CFlowModelOffDelay::Compute(int nX)
{
    if (IsRising(nX)) {
        SetOutput(true);
        return true;
    }
    if (IsFalling(nX)) {
        StartIfIdle();
        SetOutput(true);
        return true;
    }
    // Without an edge, a running hold keeps Y up even while X is 0.
    SetOutput(Timer()->isActive() || nX != 0);
    return true;
}

void CFlowModelOffDelay::slTimeOut()
{
    StopTimer();
    SetOutput(PrevX() == 1);
    emit dataUpdated(0);
}

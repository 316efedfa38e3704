/*
 * Delays a rising X with the base's timer, raising Y from slTimeOut.
 */
#include "flow/flowmodelondelay.h"

#include "flow/flowtimer.h"

bool CFlowModelOnDelay::Compute(int nX)
{
    if (IsRising(nX)) {
        Timer()->start(TimeMs());
        return false;
    }
    // Stopping the timer keeps a pending timeout from raising Y after X has dropped.
    if (IsFalling(nX)) {
        Timer()->stop();
        SetOutput(false);
        return true;
    }
    return false;
}

void CFlowModelOnDelay::slTimeOut()
{
    StopTimer();
    SetOutput(true);
    emit dataUpdated(0);
}

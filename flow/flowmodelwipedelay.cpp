/*
 * Produces a pulse of limited length: Compute() returns true when it has set the output, while
 * slTimeOut() emits the update itself, as no input prompted it.
 */
#include "flow/flowmodelwipedelay.h"

#include "flow/flowtimer.h"

bool CFlowModelWipeDelay::Compute(int nX)
{
    if (IsRising(nX)) {
        // A further rising edge does not lengthen a running pulse.
        if (Timer()->isActive())
            return false;
        Timer()->start(TimeMs());
        SetOutput(true);
        return true;
    }
    if (IsFalling(nX)) {
        Timer()->stop();
        SetOutput(false);
        return true;
    }
    return false;
}

void CFlowModelWipeDelay::slTimeOut()
{
    StopTimer();
    SetOutput(false);
    emit dataUpdated(0);
}

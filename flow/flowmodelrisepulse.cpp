/*
 * A rising edge sets the output and starts an idle timer, whose timeout clears it.
 */
#include "flow/flowmodelrisepulse.h"

#include "flow/flowtimer.h"

bool CFlowModelRisePulse::Compute(int nX)
{
    if (!IsRising(nX))
        return false;
    StartIfIdle();
    SetOutput(true);
    return true;
}

void CFlowModelRisePulse::slTimeOut()
{
    StopTimer();
    SetOutput(false);
    emit dataUpdated(0);
}

/*
 * Outputs the sum of the two values Step fills in, or sets nothing when Step returns false.
 */
#include "flow/flowmodelpidincr.h"

bool CFlowModelPIDIncr::Compute()
{
    double fU = 0.0;
    double fPV = 0.0;
    if (!Step(fU, fPV))
        return false;
    SetOutput(fPV + fU);
    return true;
}

/*
 * Outputs the first value Step fills in and ignores the second; a false Step sets nothing.
 */
#include "flow/flowmodelpidpos.h"

bool CFlowModelPIDPos::Compute()
{
    double fU = 0.0;
    double fPV = 0.0;
    if (!Step(fU, fPV))
        return false;
    SetOutput(fU);
    return true;
}

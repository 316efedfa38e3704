/*
 * Passes A minus B to SetResult; 3 and 5 give -2.
 */
#include "flow/flowmodelsub.h"

QString CFlowModelSub::caption() const
{
    return QStringLiteral("A-B");
}

QString CFlowModelSub::name() const
{
    return QStringLiteral("Subtraction");
}

void CFlowModelSub::Compute(double fA, double fB)
{
    SetResult(fA - fB);
}

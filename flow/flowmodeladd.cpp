/*
 * Node that outputs the sum of two numbers: 2 and 3.5 give 5.5.
 */
#include "flow/flowmodeladd.h"

QString CFlowModelAdd::caption() const
{
    return QStringLiteral("A+B");
}

QString CFlowModelAdd::name() const
{
    return QStringLiteral("Addition");
}

void CFlowModelAdd::Compute(double fA, double fB)
{
    SetResult(fA + fB);
}

/*
 * Raises A to the power B with std::pow, so 2 and 10 give 1024.
 */
#include "flow/flowmodelpow.h"

#include <cmath>

QString CFlowModelPow::caption() const
{
    return QStringLiteral("A^B");
}

QString CFlowModelPow::name() const
{
    return QStringLiteral("Math_Power");
}

void CFlowModelPow::Compute(double fA, double fB)
{
    SetResult(std::pow(fA, fB));
}

/*
 * Divides A by B, or clears the result.
 */
#include "flow/flowmodeldiv.h"

#include <cfloat>
#include <cmath>

QString CFlowModelDiv::caption() const
{
    return QString::fromUtf8("A÷B");
}

QString CFlowModelDiv::name() const
{
    return QStringLiteral("Division");
}

void CFlowModelDiv::Compute(double fA, double fB)
{
    // The limit is absolute: a divisor of 1e-17 counts as zero, however small A is.
    if (std::fabs(fB) < DBL_EPSILON)
        ClearResult();
    else
        SetResult(fA / fB);
}

/*
 * Computes the remainder of two operands, or clears the result when the divisor is too close to
 * zero.
 */
#include "flow/flowmodelmod.h"

#include <cfloat>
#include <cmath>

QString CFlowModelMod::caption() const
{
    return QStringLiteral("mod(A,B)");
}

QString CFlowModelMod::name() const
{
    return QStringLiteral("Math_Mod");
}

void CFlowModelMod::Compute(double fA, double fB)
{
    // fmod by zero gives NaN, so such a divisor empties the result instead. Otherwise -7 and 3
    // give -1.
    if (std::fabs(fB) < DBL_EPSILON)
        ClearResult();
    else
        SetResult(std::fmod(fA, fB));
}

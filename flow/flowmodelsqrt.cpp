/*
 * Passes std::sqrt of x to SetResult; 9 gives 3, -1 gives nan.
 */
#include "flow/flowmodelsqrt.h"

#include <cmath>

QString CFlowModelSqrt::caption() const
{
    return QStringLiteral("sqrt(x)");
}

QString CFlowModelSqrt::name() const
{
    return QStringLiteral("Math_Sqrt");
}

void CFlowModelSqrt::Compute(double fX)
{
    SetResult(std::sqrt(fX));
}

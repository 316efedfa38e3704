/*
 * Computes a decimal logarithm, so 1000 gives 3; zero, negatives and nan clear the result.
 */
#include "flow/flowmodellog10.h"

#include <cmath>

QString CFlowModelLog10::caption() const
{
    return QStringLiteral("log10(x)");
}

QString CFlowModelLog10::name() const
{
    return QStringLiteral("Math_Log10");
}

void CFlowModelLog10::Compute(double fX)
{
    if (fX > 0)
        SetResult(std::log10(fX));
    else
        ClearResult();
}

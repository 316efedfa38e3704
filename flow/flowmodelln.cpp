/*
 * Computes a natural logarithm; zero, negative numbers and nan clear the result instead.
 */
#include "flow/flowmodelln.h"

#include <cmath>

QString CFlowModelLn::caption() const
{
    return QStringLiteral("ln(x)");
}

QString CFlowModelLn::name() const
{
    return QStringLiteral("Math_Ln");
}

void CFlowModelLn::Compute(double fX)
{
    if (fX > 0)
        SetResult(std::log(fX));
    else
        ClearResult();
}

/*
 * Divides two natural logarithms to change the base: A = 2 and B = 8 give 3.
 */
#include "flow/flowmodellog.h"

#include <cmath>

QString CFlowModelLog::caption() const
{
    return QStringLiteral("log(A,B)");
}

QString CFlowModelLog::name() const
{
    return QStringLiteral("Math_Log");
}

void CFlowModelLog::Compute(double fA, double fB)
{
    if (fA > 0 && fB > 0)
        SetResult(std::log(fB) / std::log(fA));
    else
        ClearResult();
}

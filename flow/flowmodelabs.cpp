/*
 * Node that outputs the absolute value of its input: -2.5 gives 2.5.
 */
#include "flow/flowmodelabs.h"

#include <cmath>

QString CFlowModelAbs::caption() const
{
    return QStringLiteral("ABS(x)");
}

QString CFlowModelAbs::name() const
{
    return QStringLiteral("Mtri_abs");
}

void CFlowModelAbs::Compute(double fX)
{
    SetResult(std::fabs(fX));
}

/*
 * Hands the cosine of the input number to its base class as the result.
 */
#include "flow/flowmodelcos.h"

#include <cmath>

QString CFlowModelCos::caption() const
{
    return QStringLiteral("cos(x)");
}

QString CFlowModelCos::name() const
{
    return QStringLiteral("Mtri_Cos");
}

void CFlowModelCos::Compute(double fX)
{
    SetResult(std::cos(fX));
}

/*
 * Computes the cotangent as the reciprocal of the tangent.
 */
#include "flow/flowmodelcot.h"

#include <cfloat>
#include <cmath>
#include <limits>

QString CFlowModelCot::caption() const
{
    return QStringLiteral("cot(x)");
}

QString CFlowModelCot::name() const
{
    return QStringLiteral("Mtri_Cot");
}

void CFlowModelCot::Compute(double fX)
{
    const double fTan = std::tan(fX);
    // Near a multiple of pi the tangent is almost zero; the first branch avoids dividing by it.
    SetResult(std::fabs(fTan) < DBL_EPSILON ? -std::numeric_limits<double>::infinity() : 1.0 / fTan);
}

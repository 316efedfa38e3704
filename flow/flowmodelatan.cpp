/*
 * Node that outputs the arc tangent: 1 gives about 0.7854, and large inputs approach pi/2.
 */
#include "flow/flowmodelatan.h"

#include <cmath>

QString CFlowModelATan::caption() const
{
    return QStringLiteral("atan(x)");
}

QString CFlowModelATan::name() const
{
    return QStringLiteral("Mtri_ATan");
}

void CFlowModelATan::Compute(double fX)
{
    SetResult(std::atan(fX));
}

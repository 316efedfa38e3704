/*
 * Node that outputs the arc sine: 1 gives about 1.5708, 2 gives nan.
 */
#include "flow/flowmodelasin.h"

#include <cmath>

QString CFlowModelASin::caption() const
{
    return QStringLiteral("asin(x)");
}

QString CFlowModelASin::name() const
{
    return QStringLiteral("Mtri_ASin");
}

void CFlowModelASin::Compute(double fX)
{
    SetResult(std::asin(fX));
}

/*
 * Node that outputs the arc cosine: 1 gives 0, 2 gives nan.
 */
#include "flow/flowmodelacos.h"

#include <cmath>

QString CFlowModelACos::caption() const
{
    return QStringLiteral("acos(x)");
}

QString CFlowModelACos::name() const
{
    return QStringLiteral("Mtri_ACos");
}

void CFlowModelACos::Compute(double fX)
{
    SetResult(std::acos(fX));
}

/*
 * Multiplies radians by 180/pi to get degrees; 2 gives about 114.59.
 */
#include "flow/flowmodeldegrees.h"

QString CFlowModelDegrees::caption() const
{
    return QStringLiteral("degrees(x)");
}

QString CFlowModelDegrees::name() const
{
    return QStringLiteral("Mtri_DEGREES");
}

void CFlowModelDegrees::Compute(double fX)
{
    SetResult(fX * 57.29577951308232);
}

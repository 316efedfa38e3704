/*
 * Multiplies x by pi/180, so 180 gives about 3.14159, for SetResult.
 */
#include "flow/flowmodelradian.h"

QString CFlowModelRadian::caption() const
{
    return QStringLiteral("radian(x)");
}

QString CFlowModelRadian::name() const
{
    return QStringLiteral("Mtri_RADIAN");
}

void CFlowModelRadian::Compute(double fX)
{
    SetResult(fX * 0.017453292519943295);
}

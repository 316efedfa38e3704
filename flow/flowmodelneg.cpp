/*
 * Negates the number the base class passes in, so 2.5 becomes -2.5.
 */
#include "flow/flowmodelneg.h"

QString CFlowModelNeg::caption() const
{
    return QStringLiteral("-X");
}

QString CFlowModelNeg::name() const
{
    return QStringLiteral("Mtri_neg");
}

void CFlowModelNeg::Compute(double fX)
{
    SetResult(-fX);
}

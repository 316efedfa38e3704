/*
 * Supplies the node's two texts and its calculation, handing the tangent to the base class through
 * SetResult().
 */
#include "flow/flowmodeltan.h"

#include <cmath>

QString CFlowModelTan::caption() const
{
    return QStringLiteral("tan(x)");
}

QString CFlowModelTan::name() const
{
    return QStringLiteral("Mtri_Tan");
}

void CFlowModelTan::Compute(double fX)
{
    SetResult(std::tan(fX));
}

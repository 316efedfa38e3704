/*
 * Passes the sine of x to SetResult; 1.5708 radians give about 1.
 */
#include "flow/flowmodelsin.h"

#include <cmath>

QString CFlowModelSin::caption() const
{
    return QStringLiteral("sin(x)");
}

QString CFlowModelSin::name() const
{
    return QStringLiteral("Mtri_Sin");
}

void CFlowModelSin::Compute(double fX)
{
    SetResult(std::sin(fX));
}

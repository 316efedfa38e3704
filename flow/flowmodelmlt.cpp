/*
 * Multiplies the two operands the base class hands to Compute and passes the product to SetResult.
 */
#include "flow/flowmodelmlt.h"

QString CFlowModelMlt::caption() const
{
    return QString::fromUtf8("A×B");
}

QString CFlowModelMlt::name() const
{
    return QStringLiteral("Multiplication");
}

void CFlowModelMlt::Compute(double fA, double fB)
{
    SetResult(fA * fB);
}

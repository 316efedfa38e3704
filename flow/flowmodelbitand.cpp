/*
 * Node that outputs the AND of two bits: "1" with "0" gives "0".
 */
#include "flow/flowmodelbitand.h"

#include "flow/flowvalues.h"

QString CFlowModelBitAND::caption() const
{
    return QStringLiteral("AND");
}

QString CFlowModelBitAND::name() const
{
    return QStringLiteral("S_AND");
}

void CFlowModelBitAND::Compute()
{
    // Tested first, so that a missing input gives no result instead of "0".
    if (InputX1().isEmpty() || InputX2().isEmpty())
        OutputY().clear();
    else
        OutputY() = IsFlowBitSet(InputX1()) && IsFlowBitSet(InputX2()) ? QStringLiteral("1") : QStringLiteral("0");
}

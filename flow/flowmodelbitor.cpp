/*
 * Node that outputs the OR of two bits: "0" with "1" gives "1".
 */
#include "flow/flowmodelbitor.h"

#include "flow/flowvalues.h"

QString CFlowModelBitOR::caption() const
{
    return QStringLiteral("OR");
}

QString CFlowModelBitOR::name() const
{
    return QStringLiteral("S_OR");
}

void CFlowModelBitOR::Compute()
{
    // Both inputs must be present: "1" with an empty input still gives an empty output.
    if (InputX1().isEmpty() || InputX2().isEmpty())
        OutputY().clear();
    else
        OutputY() = IsFlowBitSet(InputX1()) || IsFlowBitSet(InputX2()) ? QStringLiteral("1") : QStringLiteral("0");
}

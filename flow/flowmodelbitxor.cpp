/*
 * A two-input bit node whose result is the inequality of its inputs.
 */
#include "flow/flowmodelbitxor.h"

#include "flow/flowvalues.h"

QString CFlowModelBitXOR::caption() const
{
    return QStringLiteral("XOR");
}

QString CFlowModelBitXOR::name() const
{
    return QStringLiteral("S_XOR");
}

void CFlowModelBitXOR::Compute()
{
    // X1 "1" with X2 empty clears the output instead of giving "1".
    if (InputX1().isEmpty() || InputX2().isEmpty())
        OutputY().clear();
    else
        OutputY() = IsFlowBitSet(InputX1()) != IsFlowBitSet(InputX2()) ? QStringLiteral("1") : QStringLiteral("0");
}

/*
 * Node that inverts a bit: "1" gives "0".
 */
#include "flow/flowmodelbitnot.h"

#include "flow/flowvalues.h"

QString CFlowModelBitNOT::caption() const
{
    return QStringLiteral("NOT");
}

QString CFlowModelBitNOT::name() const
{
    return QStringLiteral("S_NOT");
}

void CFlowModelBitNOT::Compute()
{
    // Without this test an empty input would count as a clear bit and give "1".
    if (InputX1().isEmpty())
        OutputY().clear();
    else
        OutputY() = !IsFlowBitSet(InputX1()) ? QStringLiteral("1") : QStringLiteral("0");
}

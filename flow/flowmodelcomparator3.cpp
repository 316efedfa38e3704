/*
 * Decides equality of two numbers for the comparator base.
 */
#include "flow/flowmodelcomparator3.h"

#include "flow/flowvalues.h"

QString CFlowModelComparator3::caption() const
{
    return QString::fromUtf8("A==B");
}

QString CFlowModelComparator3::name() const
{
    return QStringLiteral("Equal");
}

int CFlowModelComparator3::Compute()
{
    if (InputA().isEmpty() || InputB().isEmpty())
        return -1;
    // The numbers are compared, not the texts, so "1" and "1.0" count as equal.
    return FlowNumbersEqual(ReadFlowNumber(InputA()), ReadFlowNumber(InputB())) ? 0 : 1;
}

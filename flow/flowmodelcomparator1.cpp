/*
 * Decides a strict greater-than between two numbers for the comparator base.
 */
#include "flow/flowmodelcomparator1.h"

#include "flow/flowvalues.h"

QString CFlowModelComparator1::caption() const
{
    return QString::fromUtf8("A > B");
}

QString CFlowModelComparator1::name() const
{
    return QStringLiteral("Bigger1");
}

int CFlowModelComparator1::Compute()
{
    if (InputA().isEmpty() || InputB().isEmpty())
        return -1;
    // Equal numbers give 1, so 3 against 3 fails.
    return ReadFlowNumber(InputA()) > ReadFlowNumber(InputB()) ? 0 : 1;
}

/*
 * Decides greater-or-equal for the comparator base, with a tolerance on the equal side.
 */
#include "flow/flowmodelcomparator2.h"

#include "flow/flowvalues.h"

QString CFlowModelComparator2::caption() const
{
    return QString::fromUtf8("A>=B");
}

QString CFlowModelComparator2::name() const
{
    return QStringLiteral("Bigger2");
}

int CFlowModelComparator2::Compute()
{
    if (InputA().isEmpty() || InputB().isEmpty())
        return -1;
    const double fA = ReadFlowNumber(InputA());
    const double fB = ReadFlowNumber(InputB());
    // The equality test also lets an A slightly below B pass, as far as FlowNumbersEqual() takes
    // the two as equal.
    return fA > fB || FlowNumbersEqual(fA, fB) ? 0 : 1;
}

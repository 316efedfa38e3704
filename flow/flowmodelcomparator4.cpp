/*
 * Decides whether a third number lies in the closed range spanned by two others.
 */
#include "flow/flowmodelcomparator4.h"

#include "flow/flowvalues.h"

#include <algorithm>

CFlowModelComparator4::CFlowModelComparator4()
{
    UseThreeInputs();
}

QString CFlowModelComparator4::caption() const
{
    return QString::fromUtf8("A≤C≤B");
}

QString CFlowModelComparator4::name() const
{
    return QStringLiteral("Between");
}

int CFlowModelComparator4::Compute()
{
    if (InputA().isEmpty() || InputB().isEmpty())
        return -1;
    if (InputC().isEmpty())
        return -1;
    const double fA = ReadFlowNumber(InputA());
    const double fB = ReadFlowNumber(InputB());
    const double fC = ReadFlowNumber(InputC());
    // min and max put the bounds in order: A=10, B=2, C=5 is tested as 2 <= 5 <= 10 and gives 0. A
    // C equal to a bound also gives 0.
    return std::min(fA, fB) <= fC && fC <= std::max(fA, fB) ? 0 : 1;
}

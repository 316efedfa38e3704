/*
 * FlowIntRemainder truncates both operands, so 7.9 and 3.2 give 1; when it returns false the
 * result is cleared.
 */
#include "flow/flowmodelrmd.h"

#include "flow/flowvalues.h"

QString CFlowModelRmd::caption() const
{
    return QStringLiteral("A%B");
}

QString CFlowModelRmd::name() const
{
    return QStringLiteral("Remainder");
}

void CFlowModelRmd::Compute(double fA, double fB)
{
    qint64 nRemainder = 0;
    if (FlowIntRemainder(fA, fB, nRemainder))
        SetResult(double(nRemainder));
    else
        ClearResult();
}

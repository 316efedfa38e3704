/*
 * Flip-flop node: X1 sets, X2 resets, and the output text itself is the stored state.
 */
#include "flow/flowmodelbitsetpref.h"

#include "flow/flowvalues.h"

QString CFlowModelBitSetPref::caption() const
{
    return QStringLiteral("SET-P");
}

QString CFlowModelBitSetPref::name() const
{
    return QStringLiteral("S_SET_P");
}

void CFlowModelBitSetPref::Compute()
{
    QString &strY = OutputY();
    // An empty input also drops the stored state; with both inputs back and clear, the output
    // restarts at "0".
    if (InputX1().isEmpty() || InputX2().isEmpty()) {
        strY.clear();
        return;
    }
    const bool bSet = IsFlowBitSet(InputX1());
    const bool bReset = IsFlowBitSet(InputX2());
    // With both inputs set, ResetWins decides between "0" and "1". With neither set, an existing
    // output is left as it is.
    if (bSet && (!bReset || !ResetWins()))
        strY = QStringLiteral("1");
    else if (bReset)
        strY = QStringLiteral("0");
    else if (strY.isEmpty())
        strY = QStringLiteral("0");
}

/*
 * Supplies only the labels; the flip-flop logic is inherited from CFlowModelBitSetPref.
 */
#include "flow/flowmodelbitrsetpref.h"

QString CFlowModelBitRSetPref::caption() const
{
    return QStringLiteral("RESET-P");
}

QString CFlowModelBitRSetPref::name() const
{
    return QStringLiteral("S_RESET_P");
}

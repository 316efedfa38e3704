/*
 * Picks the smallest input by calling the base's shared selection with the highest flag off.
 */
#include "flow/flowmodeldatasellow.h"

#include "flow/flowvalues.h"

#include <algorithm>

QString CFlowModelDataSelLow::caption() const
{
    return QStringLiteral(">L");
}

QString CFlowModelDataSelLow::name() const
{
    return QStringLiteral("DS_Low");
}

bool CFlowModelDataSelLow::Compute()
{
    return SelectExtreme(false);
}

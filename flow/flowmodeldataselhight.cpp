/*
 * Picks the greatest input by calling the base's shared selection with the highest flag on.
 */
#include "flow/flowmodeldataselhight.h"

#include "flow/flowvalues.h"

#include <algorithm>

QString CFlowModelDataSelHight::caption() const
{
    return QStringLiteral(">H");
}

QString CFlowModelDataSelHight::name() const
{
    return QStringLiteral("DS_Hight");
}

bool CFlowModelDataSelHight::Compute()
{
    return SelectExtreme(true);
}

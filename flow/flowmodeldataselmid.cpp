/*
 * Sorts the three inputs as numbers and puts out the middle one, freshly formatted.
 */
#include "flow/flowmodeldataselmid.h"

#include "flow/flowvalues.h"

#include <algorithm>

QString CFlowModelDataSelMid::caption() const
{
    return QStringLiteral("MED");
}

QString CFlowModelDataSelMid::name() const
{
    return QStringLiteral("DS_Med");
}

bool CFlowModelDataSelMid::Compute()
{
    for (const QString &strX : m_arrX) {
        if (strX.isEmpty())
            return false;
    }
    double arrValues[3] = {ReadFlowNumber(m_arrX[0]), ReadFlowNumber(m_arrX[1]), ReadFlowNumber(m_arrX[2])};
    // For 7, 2 and 5 the sorted order is 2, 5, 7, so index 1 gives 5.
    std::sort(arrValues, arrValues + 3);
    m_strY = FormatFlowNumber(arrValues[1]);
    return true;
}

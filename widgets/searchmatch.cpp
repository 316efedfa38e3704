/*
 * Plain text tests and a linear row scan that knows the table only through its callback.
 */
#include "widgets/searchmatch.h"

bool IsNameMatch(const QString &strCellText, const QString &strKey)
{
    return strCellText.contains(strKey, Qt::CaseInsensitive);
}

bool IsAddrMatch(const QString &strCellText, const QString &strKey)
{
    if (strCellText == strKey)
        return true;
    // The exact test above respects case; here "1aH" loses its H and matches the key "1A".
    if (strCellText.endsWith(QLatin1Char('H')))
        return strCellText.chopped(1).compare(strKey, Qt::CaseInsensitive) == 0;
    return false;
}

int FindNextMatchRow(int nStart, int nRowCount, const std::function<bool(int)> &fnRowMatches)
{
    for (int nRow = qMax(nStart, 0); nRow < nRowCount; ++nRow) {
        if (fnRowMatches(nRow))
            return nRow;
    }
    return -1;
}

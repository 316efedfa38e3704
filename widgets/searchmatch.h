#pragma once

// Match rules of the table search boxes and the step to the next match.

#include <QString>

#include <functional>

// A name cell matches when it contains the key, case ignored.
bool IsNameMatch(const QString &strCellText, const QString &strKey);

// An address cell matches when it equals the key exactly, or when it ends
// in an upper-case "H" (a hexadecimal address) and the rest equals the key
// with case ignored. A lower-case trailing "h" is part of the text.
bool IsAddrMatch(const QString &strCellText, const QString &strKey);

// The first row from nStart up to nRowCount - 1 for which fnRowMatches is
// true; -1 when none (also when nStart is outside the rows).
int FindNextMatchRow(int nStart, int nRowCount, const std::function<bool(int)> &fnRowMatches);

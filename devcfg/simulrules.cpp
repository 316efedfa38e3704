/*
 * Decides for each strategy and row what the simulation table shows, what a value cell accepts and
 * how edited texts are corrected, and works out the step and range of the example curve. The
 * functions keep no state between calls; they work on row numbers and texts alone. Visibility
 * joins two sources, the label table for the coefficient rows and a list of hidden rows for each
 * strategy. A cell's kind picks a pattern, and a finished number must both match it and convert to
 * a finite double.
 */
#include "devcfg/simulrules.h"

#include "model/configrecords.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const SIMUL_COEF_LABEL_S s_stCoefLabels[] = {
    {SIMUL_FIXED, {245, 0, 0, 0, 0}},
    {SIMUL_LINE, {255, 256, 257, 0, 0}},
    {SIMUL_PARABOLA, {258, 259, 260, 257, 0}},
    {SIMUL_SINE, {261, 262, 263, 264, 0}},
    {SIMUL_SQUARE, {265, 266, 267, 268, 0}},
    {SIMUL_PRESET, {0, 0, 0, 0, 0}},
    {SIMUL_BIND, {0, 0, 0, 0, 0}},
};

bool InRange(int nRow, int nFrom, int nTo)
{
    return nRow >= nFrom && nRow <= nTo;
}

// Rows hidden beyond the coefficient rows without a label.
bool IsHiddenByStrategy(int nStrategy, int nRow)
{
    // The numbers are SIMUL_ROW_EN values and must move with that enum. Preset, for example, hides
    // 6, 9 to 12, 14 and 15, which leaves refresh (7), time axis (8) and data set (13); bind hides
    // 6 to 13 and keeps only the two binding rows.
    switch (nStrategy) {
    case SIMUL_FIXED:
        return InRange(nRow, 6, 15);
    case SIMUL_LINE:
    case SIMUL_PARABOLA:
        return InRange(nRow, 13, 15);
    case SIMUL_SINE:
        return nRow == 6 || InRange(nRow, 13, 15);
    case SIMUL_SQUARE:
        return nRow == 6 || InRange(nRow, 9, 15);
    case SIMUL_PRESET:
        return nRow == 6 || InRange(nRow, 9, 12) || nRow == 14 || nRow == 15;
    case SIMUL_BIND:
        return InRange(nRow, 6, 13);
    default:
        return false;
    }
}

QString NumText(double dValue)
{
    // Six significant digits without trailing zeros: 9.0 becomes "9", and 1234567 becomes
    // "1.23457e+06".
    return QString::number(dValue, 'g', 6);
}

bool SetText(QStringList &objTexts, int nRow, const QString &strText)
{
    if (objTexts[nRow] == strText)
        return false;
    objTexts[nRow] = strText;
    return true;
}

} // namespace

QList<int> GetSimulCoefLabels(int nStrategy)
{
    for (const SIMUL_COEF_LABEL_S &stRow : s_stCoefLabels) {
        if (stRow.nStrategy == nStrategy)
            return {stRow.nLabels[0], stRow.nLabels[1], stRow.nLabels[2], stRow.nLabels[3], stRow.nLabels[4]};
    }
    return {0, 0, 0, 0, 0};
}

bool IsSimulRowVisible(int nStrategy, int nRow)
{
    if (nRow < 0 || nRow >= SIMUL_ROW_COUNT)
        return false;
    // Row 0 has to be settled first, since the label lookup below uses nRow - 1 as its index.
    if (nRow == SIMUL_ROW_STRATEGY)
        return true;
    // A label of 0 hides its row: for SIMUL_LINE, row 3 finds 257 and stays, while row 4 finds 0
    // and goes.
    if (nRow <= SIMUL_ROW_COEF_E && GetSimulCoefLabels(nStrategy).at(nRow - 1) == 0)
        return false;
    return !IsHiddenByStrategy(nStrategy, nRow);
}

QList<int> GetDisabledStrategies(int nShowType)
{
    // The first group keeps the fixed, square and bind strategies; an enum loses the square wave
    // as well. A display type not listed here is not restricted.
    switch (nShowType) {
    case SHOW_TYPE_BINARY:
    case SHOW_TYPE_BYTES:
    case SHOW_TYPE_STRING:
    case SHOW_TYPE_EPOCH_SEC:
        return {SIMUL_LINE, SIMUL_PARABOLA, SIMUL_SINE, SIMUL_PRESET};
    case SHOW_TYPE_ENUM:
        return {SIMUL_LINE, SIMUL_PARABOLA, SIMUL_SINE, SIMUL_SQUARE, SIMUL_PRESET};
    default:
        return {};
    }
}

bool CanDrawSimulDemo(int nShowType)
{
    return nShowType != SHOW_TYPE_BYTES && nShowType != SHOW_TYPE_STRING && nShowType != SHOW_TYPE_EPOCH_SEC
        && nShowType != SHOW_TYPE_ENUM;
}

SIMUL_CELL_EN GetSimulCellKind(int nStrategy, int nRow)
{
    switch (nRow) {
    case SIMUL_ROW_REFRESH:
        return SIMUL_CELL_UNSIGNED;
    case SIMUL_ROW_RESET:
    case SIMUL_ROW_RANDOM_MAX:
    case SIMUL_ROW_RANDOM_MIN:
    case SIMUL_ROW_MAX:
    case SIMUL_ROW_MIN:
        return SIMUL_CELL_NUMBER;
    case SIMUL_ROW_COEF_A:
    case SIMUL_ROW_COEF_B:
    case SIMUL_ROW_COEF_C:
    case SIMUL_ROW_COEF_D:
        if (nStrategy == SIMUL_LINE || nStrategy == SIMUL_PARABOLA || nStrategy == SIMUL_SINE)
            return SIMUL_CELL_NUMBER;
        // The square wave's durations are numbers; its two values follow the point.
        if (nStrategy == SIMUL_SQUARE && (nRow == SIMUL_ROW_COEF_B || nRow == SIMUL_ROW_COEF_D))
            return SIMUL_CELL_NUMBER;
        return SIMUL_CELL_TEXT;
    default:
        return SIMUL_CELL_TEXT;
    }
}

QString GetSimulCellPattern(SIMUL_CELL_EN enKind)
{
    switch (enKind) {
    case SIMUL_CELL_NUMBER:
        return QStringLiteral("\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*");
    case SIMUL_CELL_UNSIGNED:
        // Nine digits: every such count fits the interval's 32 bits.
        return QStringLiteral("\\s*\\d{1,9}\\s*");
    default:
        return QStringLiteral(".*");
    }
}

bool IsSimulCellText(SIMUL_CELL_EN enKind, const QString &strText)
{
    if (enKind == SIMUL_CELL_TEXT)
        return true;
    // The pattern carries no anchors, so they are added here: without them "1.5" would pass as
    // unsigned, because its "1" alone matches. The conversion is still needed, as "1e999" fits the
    // number pattern but is no finite double.
    const QRegularExpression objPattern(QRegularExpression::anchoredPattern(GetSimulCellPattern(enKind)));
    bool bOk = false;
    const double dValue = strText.trimmed().toDouble(&bOk);
    return objPattern.match(strText).hasMatch() && bOk && std::isfinite(dValue);
}

double SimulTextToDouble(const QString &strText)
{
    bool bOk = false;
    const double dValue = strText.trimmed().toDouble(&bOk);
    return bOk && std::isfinite(dValue) ? dValue : 0.0;
}

bool CorrectSimulRows(int nStrategy, int nRow, QStringList &objTexts)
{
    // Pads a short list so that every row index used below exists. Padding does not count as a
    // change, and an empty text reads as 0.
    while (objTexts.size() < SIMUL_ROW_COUNT)
        objTexts.append(QString());
    // Reads the list anew on each call, so a later check sees what an earlier one has just
    // written.
    auto value = [&objTexts](int nAt) { return SimulTextToDouble(objTexts.at(nAt)); };
    bool bChanged = false;
    // Whichever of the two was edited, the minimum gives way: with a minimum of 10 and a maximum
    // of 5, both end as 5. The maximum's text is copied as typed, not formatted again.
    if ((nRow == SIMUL_ROW_RANDOM_MAX || nRow == SIMUL_ROW_RANDOM_MIN)
        && value(SIMUL_ROW_RANDOM_MIN) > value(SIMUL_ROW_RANDOM_MAX))
        bChanged |= SetText(objTexts, SIMUL_ROW_RANDOM_MIN, objTexts.at(SIMUL_ROW_RANDOM_MAX));
    if ((nRow == SIMUL_ROW_MAX || nRow == SIMUL_ROW_MIN) && value(SIMUL_ROW_MIN) > value(SIMUL_ROW_MAX))
        bChanged |= SetText(objTexts, SIMUL_ROW_MIN, objTexts.at(SIMUL_ROW_MAX));
    if (nRow == SIMUL_ROW_REFRESH && value(SIMUL_ROW_REFRESH) < 0)
        bChanged |= SetText(objTexts, SIMUL_ROW_REFRESH, "0");

    // Unlike the checks above, these run whichever row was edited, so a coefficient that was
    // already out of range is also put right.
    switch (nStrategy) {
    case SIMUL_LINE:
        if (value(SIMUL_ROW_COEF_C) < 0.0001)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_C, "1.0");
        break;
    case SIMUL_PARABOLA: {
        const double dDuration = value(SIMUL_ROW_COEF_D);
        const double dOffset = value(SIMUL_ROW_COEF_B);
        // The duration in row D must be at least twice the offset in row B, whatever the offset's
        // sign. Offset 4 with duration 6 fails, as 6 < 8, and the duration becomes 2 * 4 + 1 = 9.
        // At exact equality the sign decides: 8 is kept for an offset of 4 but becomes 9 for -4.
        // With both at 0 the last test holds and the duration becomes 1.
        if (dDuration < 0 || dDuration < 2 * std::fabs(dOffset) || dOffset <= -(dDuration * 0.5))
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_D, NumText(2 * std::fabs(dOffset) + 1));
        break;
    }
    case SIMUL_SINE:
        if (value(SIMUL_ROW_COEF_A) < 0.000001)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_A, "1");
        if (value(SIMUL_ROW_COEF_B) < 0.0001)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_B, "1.0");
        if (value(SIMUL_ROW_COEF_D) < 0)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_D, "0.0");
        break;
    case SIMUL_SQUARE:
        if (value(SIMUL_ROW_COEF_B) < 0.0001)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_B, "1.0");
        if (value(SIMUL_ROW_COEF_D) < 0.0001)
            bChanged |= SetText(objTexts, SIMUL_ROW_COEF_D, "1.0");
        break;
    default:
        break;
    }
    return bChanged;
}

qint64 GetSimulDemoStep(qint64 nPeriodMs)
{
    const qint64 nSpan = 2 * nPeriodMs;
    // Two periods are spread over 1000 steps of whole milliseconds: a period of 5000 gives 10000 /
    // 1000 = 10. The remainder is dropped, and short spans get 1 so that the step is never 0.
    return nSpan >= 1002 ? nSpan / 1000 : 1;
}

void GetSimulDemoRange(double dLow, double dHigh, double &dFrom, double &dTo)
{
    // Values from 0 to 8 give a margin of 1 and a range of -1 to 9. When all values are equal the
    // margin would be 0, so 1 is used to keep the axis from collapsing: 5 to 5 becomes 4 to 6.
    double dMargin = (dHigh - dLow) / 8;
    if (dMargin < 0.00001)
        dMargin = 1;
    dFrom = dLow - dMargin;
    dTo = dHigh + dMargin;
}

QString FormatSimulDataSet(const QStringList &objValues)
{
    return objValues.isEmpty() ? QStringLiteral("--") : objValues.join(' ');
}

QStringList ParseSimulDataSet(const QString &strText)
{
    const QStringList objParts = strText.split(' ', Qt::SkipEmptyParts);
    // Only a lone "--" stands for the empty set; "-- 5" is read as two values. Repeated blanks
    // yield no empty entries.
    if (objParts.size() == 1 && objParts.first() == QLatin1String("--"))
        return {};
    return objParts;
}

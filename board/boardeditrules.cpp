/*
 * Turns text typed or stored for chips and pages into bounded values and back, keeping no state
 * between calls. Input out of range is replaced by a limit or a default, and no error is reported.
 * A refresh period goes from seconds text to whole ticks and back to text in tenths, so a period
 * typed in tenths survives the round trip.
 */
#include "board/boardeditrules.h"

#include <QtMath>

namespace {
constexpr double MIN_REFRESH_SECONDS = 0.1;
// Seconds such as 2.3 are 22.999... after the product; the margin keeps the
// typed tenths whole before the fraction of a tick is dropped.
constexpr double TICK_ROUNDING_MARGIN = 1e-6;
} // namespace

QString ClampChipStdText(int nRow, const QString &strText)
{
    // Place values are stored as integers: the cell shows what is stored.
    if (nRow >= CHIP_STD_ROW_X && nRow <= CHIP_STD_ROW_H)
        return QString::number(qMax(strText.trimmed().toInt(), 0));
    if (nRow == CHIP_STD_ROW_INTVL) {
        // Text that is no number parses to 0, and "nan" parses to NaN, which fails every
        // comparison. The negated test catches both, where a plain "less than" would let NaN
        // through.
        if (!(strText.toDouble() >= MIN_REFRESH_SECONDS))
            return QStringLiteral("1.0");
    }
    return strText;
}

int RefreshSecondsToTicks(const QString &strSeconds)
{
    double fSeconds = strSeconds.toDouble();
    if (!(fSeconds >= MIN_REFRESH_SECONDS))
        fSeconds = MIN_REFRESH_SECONDS;
    // "0.25" gives 2.500001 and so 2 ticks.
    const double fTicks = fSeconds * 10.0 + TICK_ROUNDING_MARGIN;
    // Converting a double beyond the int range is undefined, so huge and infinite periods stop
    // here before the cast.
    if (fTicks >= double(INT_MAX))
        return INT_MAX;
    return qMax(1, int(fTicks));
}

QString TicksToSecondsText(int nTicks)
{
    // 7 ticks read "0.7", and 0 or a negative count reads "0.1".
    return QString::number(qMax(nTicks, 1) / 10.0, 'f', 1);
}

QString ClampExtroParaText(const CHIP_EXTRO_PARA_S &stPara, const QString &strText)
{
    QString strResult = strText;
    // With limits 0 and 10, "12" becomes "10" and "-3" becomes "0". A text within the limits is
    // returned exactly as typed.
    if (stPara.nEditType == CHIP_PARA_EDIT_INT) {
        if (!stPara.strMax.isEmpty() && strResult.toInt() > stPara.strMax.toInt())
            strResult = stPara.strMax;
        if (!stPara.strMin.isEmpty() && strResult.toInt() < stPara.strMin.toInt())
            strResult = stPara.strMin;
    } else {
        if (!stPara.strMax.isEmpty() && strResult.toDouble() > stPara.strMax.toDouble())
            strResult = stPara.strMax;
        if (!stPara.strMin.isEmpty() && strResult.toDouble() < stPara.strMin.toDouble())
            strResult = stPara.strMin;
    }
    return strResult;
}

int ClampPageWidth(int nWidth)
{
    return qBound(PAGE_MIN_WIDTH, nWidth, PAGE_MAX_WIDTH);
}

int ClampPageHeight(int nHeight)
{
    return qBound(PAGE_MIN_HEIGHT, nHeight, PAGE_MAX_HEIGHT);
}

QString PageNameOrDefault(const QString &strName)
{
    return strName.isEmpty() ? QStringLiteral("Page") : strName;
}

QColor ColorFromText(const QString &strText, const QColor &objDefault)
{
    const QString strColor = strText.trimmed();
    if (!QColor::isValidColor(strColor))
        return objDefault;
    return QColor(strColor);
}

QString ColorToText(const QColor &objColor)
{
    return objColor.name(QColor::HexArgb).toUpper();
}

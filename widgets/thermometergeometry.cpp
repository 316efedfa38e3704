/*
 * Computes where the parts of a thermometer go, without painting anything.
 * ComputeThermometerGeometry derives bulb and bar from the widget's size, and ThermometerScale
 * gives the pixels per unit that ticks, value bar and user marker share. LayoutThermometer builds
 * on these: it collects the long ticks, looks for the sides and font size at which their labels
 * fit, moves the bar if needed and returns the label rectangles. The functions keep no state, so a
 * caller has to pass the same height, spacing and range to each of them for the parts to line up.
 */
#include "widgets/thermometergeometry.h"

#include "widgets/textfit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QtGlobal>
#include <climits>
#include <cmath>

namespace {

// More ticks than a screen has pixels would only stall the paint.
constexpr double kMaxThermometerTicks = 10000;

} // namespace

// For 100 x 300 the radius is 20, the bar 20 * 2 / 3 = 13 wide and 260 high. The multiplication
// must come before the integer division. The bar centre is at 25 for position 0, 76 for 1 and 50
// for anything else.
ThermometerGeometry ComputeThermometerGeometry(int nWidth, int nHeight, int nBarPosition)
{
    ThermometerGeometry stGeometry;
    stGeometry.nRadius = qMin(nWidth, nHeight) / 5;
    stGeometry.nBarWidth = stGeometry.nRadius * 2 / 3;
    stGeometry.nBarHeight = nHeight - stGeometry.nRadius * 2;
    switch (nBarPosition) {
    case 0:
        stGeometry.nBarX = nWidth / 4;
        break;
    case 1:
        stGeometry.nBarX = int(nWidth / 1.3);
        break;
    default:
        stGeometry.nBarX = nWidth / 2;
        break;
    }
    return stGeometry;
}

double ThermometerScale(int nHeight, int nRadius, int nSpace, double fMin, double fMax)
{
    // Pixels per unit: height 300, radius 20 and spacing 10 leave 240 pixels, which for a range of
    // -20 to 100 makes 2 per unit. fMin and fMax must differ, as their difference is the divisor.
    return (nHeight - 2 * (nRadius + nSpace)) / (fMax - fMin);
}

QVector<ThermometerTick> ThermometerTicks(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                          double fMin, double fMax, int nLongStep, int nShortStep)
{
    QVector<ThermometerTick> objTicks;
    // A short step of 0 would never end the loop and a long step of 0 would divide by zero; limits
    // outside int could not be converted. In these cases, and with too many ticks, the list is
    // empty.
    if (nShortStep < 1 || nLongStep < 1 || fMax > INT_MAX || fMin < INT_MIN
        || (fMax - fMin) / nShortStep > kMaxThermometerTicks)
        return objTicks;
    const double fScale = ThermometerScale(nHeight, stGeometry.nRadius, nSpace, fMin, fMax);
    // The added inset equals the one in ThermometerValueBar, so the top tick meets the upper edge
    // of a bar showing a whole-numbered fMax.
    const double fTop = nSpace + qMax(2, stGeometry.nBarWidth / 8);
    const int nTopValue = int(fMax);
    // The walk goes down from the top value in 64 bits, so that stepping past the lowest int
    // cannot overflow. Long ticks are multiples of nLongStep, negative ones included: from 100
    // with steps of 5 and 10, 100 is long, 95 short and 90 long.
    for (qint64 v = nTopValue; v >= fMin; v -= nShortStep)
        objTicks.append({fTop + (nTopValue - v) * fScale, int(v), v % nLongStep == 0});
    return objTicks;
}

QString ThermometerTickLabel(int nValue, int nPrecision)
{
    return QString::number(double(nValue), 'f', nPrecision);
}

double ThermometerScaleLineX(const ThermometerGeometry &stGeometry, bool bRight)
{
    // The halving is an integer division: a bar 13 wide gives 6 + 5 = 11. LabelledBarRange and
    // ThermometerUserMarker use the same distance, and all three must change together.
    const double fOffset = stGeometry.nBarWidth / 2 + 5;
    return bRight ? stGeometry.nBarX + fOffset : stGeometry.nBarX - fOffset;
}

QRectF ThermometerValueBar(int nHeight, const ThermometerGeometry &stGeometry, int nSpace, double fShown,
                           double fMin, double fMax)
{
    const int r = stGeometry.nRadius;
    const int w = stGeometry.nBarWidth;
    const int i = qMax(2, w / 8);
    const double fScale = ThermometerScale(nHeight, r, nSpace, fMin, fMax);
    const double fBase = nHeight - 2 * r - nSpace;
    const int nValueY = int(fBase - (fShown - fMin) * fScale);
    // The height makes up for the moving top, so the lower edge stays at nBarHeight + r + i,
    // inside the bulb. With height 300, radius 20, spacing 10, range -20 to 100 and a value of 40,
    // nValueY is 130; the bar runs from 132 over 150 pixels to 282. fShown is not limited to the
    // range here.
    return QRectF(stGeometry.nBarX + i - w / 2, nValueY + i, w - 2 * i, stGeometry.nBarHeight + r - nValueY);
}

QRectF ThermometerInnerBulb(int nHeight, const ThermometerGeometry &stGeometry)
{
    const int r = stGeometry.nRadius;
    // The inset leaves a rim around the filling: radius 20 gives 3, and so a circle 34 across.
    const int j = qMax(2, r / 6);
    return QRectF(stGeometry.nBarX + j - r, nHeight + j - 2 * r - 2, 2 * r - 2 * j, 2 * r - 2 * j);
}

QPolygonF ThermometerUserMarker(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                double fUserValue, double fMin, double fMax, bool bRight)
{
    const double fScale = ThermometerScale(nHeight, stGeometry.nRadius, nSpace, fMin, fMax);
    const double fY = nHeight - 2 * stGeometry.nRadius - nSpace - (fUserValue - fMin) * fScale;
    // The tip touches the scale line and the base lies 15 pixels further out, which is the reach
    // kMarkerReach reserves.
    const double fTipX = bRight ? stGeometry.nBarX + stGeometry.nBarWidth / 2 + 5
                                : stGeometry.nBarX - stGeometry.nBarWidth / 2 - 5;
    const double fBaseX = bRight ? fTipX + 15 : fTipX - 15;
    QPolygonF objMarker;
    objMarker << QPointF(fTipX, fY) << QPointF(fBaseX, fY - 7) << QPointF(fBaseX, fY + 7);
    return objMarker;
}

// Moves one step per call and reports true only when the target is returned. The last step may
// overshoot: from 9.8 towards 10 by 0.5 the result is 10.3 with false, and the next call returns
// 10 with true. fStep must be positive, or the target is never reached.
ThermometerStep NextThermometerStep(double fShown, double fTarget, double fStep, bool bDown)
{
    if (bDown) {
        if (fShown <= fTarget)
            return {fTarget, true};
        return {fShown - fStep, false};
    }
    if (fShown >= fTarget)
        return {fTarget, true};
    return {fShown + fStep, false};
}

namespace {

constexpr double kTickLength = 10;      // long ticks; the labels sit beyond them
constexpr double kMarkerReach = 15;     // the user value marker's base, from the scale line
constexpr double kLabelGap = 5;         // between a long tick's end and its label
constexpr double kLeastTickGap = 1.5;   // short ticks closer than this are left out
constexpr double kEdgeMargin = 1;       // labels keep off the widget's edge
constexpr int kMinLabelPixels = 8;

// The bar centres at which the chosen sides show labels of width fLabel and
// every tick and the bulb stay inside the widget; empty when lo > hi.
struct BarRange
{
    double fLo;
    double fHi;
};

BarRange LabelledBarRange(int nWidth, const ThermometerGeometry &stGeometry, bool bLeftTicks, bool bRightTicks,
                          bool bLeftLabels, bool bRightLabels, bool bMarkers, double fLabel)
{
    const double fHalf = stGeometry.nBarWidth / 2 + 5; // bar centre to scale line
    const double fBare = bMarkers ? kMarkerReach : kTickLength;
    const double fLabelled = qMax(fBare, kEdgeMargin + fLabel + kTickLength + kLabelGap);
    // The bulb sets the outer limits and each side with ticks narrows them. For width 100, radius
    // 20, bar width 13, labels 20 wide and no markers, a labelled side needs 1 + 20 + 10 + 5 + 11
    // = 47: labels on both sides allow 47 to 53, labels on the left with bare ticks on the right
    // 47 to 79.
    BarRange stRange{double(stGeometry.nRadius), double(nWidth - stGeometry.nRadius)};
    if (bLeftTicks)
        stRange.fLo = qMax(stRange.fLo, (bLeftLabels ? fLabelled : fBare) + fHalf);
    if (bRightTicks)
        stRange.fHi = qMin(stRange.fHi, nWidth - (bRightLabels ? fLabelled : fBare) - fHalf);
    return stRange;
}

} // namespace

ThermometerLayout LayoutThermometer(int nWidth, int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                    double fMin, double fMax, int nLongStep, int nShortStep, int nPrecision,
                                    bool bLeftTicks, bool bRightTicks, bool bMarkers, const QFont &objFont)
{
    ThermometerLayout stLayout;
    stLayout.stGeometry = stGeometry;
    stLayout.objLabelFont = objFont;
    const double fScale = ThermometerScale(nHeight, stGeometry.nRadius, nSpace, fMin, fMax);
    // The distance between short ticks in pixels: a step of 2 at 0.5 pixels per unit gives 1, so
    // they are left out.
    stLayout.bShortTicks = nShortStep * fScale >= kLeastTickGap;
    const QVector<ThermometerTick> objTicks =
        ThermometerTicks(nHeight, stGeometry, nSpace, fMin, fMax, nLongStep, nShortStep);
    QStringList objTexts;
    for (const ThermometerTick &stTick : objTicks) {
        if (stTick.bLong)
            objTexts << ThermometerTickLabel(stTick.nValue, nPrecision);
    }
    // Without long ticks or without a side to show them on, geometry and font go back as they
    // came, with no labels.
    if (objTexts.isEmpty() || (!bLeftTicks && !bRightTicks))
        return stLayout;

    // Both sides first, then the left alone, then the right alone; within
    // each, the largest font that leaves the labels room.
    QList<QPair<bool, bool>> objChoices;
    objChoices << qMakePair(bLeftTicks, bRightTicks);
    if (bLeftTicks && bRightTicks)
        objChoices << qMakePair(true, false) << qMakePair(false, true);
    const int nStart = FontPixelSize(objFont);
    // Never above the start, so a font already smaller than the minimum is not enlarged.
    const int nFloor = qMin(nStart, kMinLabelPixels);
    // The widest label at each size tried, measured once: a long scale has
    // thousands of labels, and every choice of sides asks for the same sizes.
    QHash<int, double> hashWidest;
    auto fnWidest = [&](int nPixels) {
        auto it = hashWidest.constFind(nPixels);
        if (it != hashWidest.constEnd())
            return it.value();
        QFont objTry = objFont;
        objTry.setPixelSize(nPixels);
        const QFontMetricsF objMetrics(objTry);
        double fLabel = 0;
        for (const QString &strText : objTexts)
            fLabel = qMax(fLabel, objMetrics.horizontalAdvance(strText));
        hashWidest.insert(nPixels, fLabel);
        return fLabel;
    };
    auto fnRange = [&](const QPair<bool, bool> &objChoice, int nPixels) {
        // The tick flags stay as given even when only one side gets labels, so the other side
        // still keeps room for its bare ticks.
        return LabelledBarRange(nWidth, stGeometry, bLeftTicks, bRightTicks, objChoice.first, objChoice.second,
                                bMarkers, fnWidest(nPixels));
    };
    auto fnFits = [&](const QPair<bool, bool> &objChoice, int nPixels) {
        const BarRange stRange = fnRange(objChoice, nPixels);
        return stRange.fLo <= stRange.fHi;
    };
    bool bFound = false;
    bool bLeftLabels = false;
    bool bRightLabels = false;
    for (const auto &objChoice : objChoices) {
        // Smaller labels never need more room: the largest size that fits is
        // found by halving.
        int nPixels = nStart;
        if (!fnFits(objChoice, nStart)) {
            if (!fnFits(objChoice, nFloor))
                continue;
            int nLow = nFloor;
            int nHigh = nStart;
            // nLow always fits and nHigh never does, so nLow is the largest fitting size once they
            // are neighbours.
            while (nHigh - nLow > 1) {
                const int nMiddle = (nLow + nHigh) / 2;
                (fnFits(objChoice, nMiddle) ? nLow : nHigh) = nMiddle;
            }
            nPixels = nLow;
        }
        bFound = true;
        bLeftLabels = objChoice.first;
        bRightLabels = objChoice.second;
        stLayout.objLabelFont = objFont;
        stLayout.objLabelFont.setPixelSize(nPixels);
        const BarRange stRange = fnRange(objChoice, nPixels);
        // As little away from where the bar belongs as the labels need.
        stLayout.stGeometry.nBarX = int(std::ceil(qBound(stRange.fLo, double(stGeometry.nBarX), stRange.fHi)));
        if (stLayout.stGeometry.nBarX > stRange.fHi)
            stLayout.stGeometry.nBarX = int(stRange.fHi);
        break;
    }
    if (!bFound)
        return stLayout;

    const QFontMetricsF objMetrics(stLayout.objLabelFont);
    const double fTextHeight = objMetrics.height();
    // Every k-th long tick, so that neighbouring labels keep a pixel apart.
    qint64 nEvery = nLongStep;
    const double fLongGap = nLongStep * fScale;
    // With a text height of 15 and long ticks 5 pixels apart, every fourth is labelled, since 16 /
    // 5 rounds up to 4; a long step of 10 becomes 40. The product is formed in 64 bits because it
    // can exceed int.
    if (fLongGap > 0 && fLongGap < fTextHeight + 1)
        nEvery = qint64(nLongStep) * qint64(std::ceil((fTextHeight + 1) / fLongGap));
    const double fLeftLine = ThermometerScaleLineX(stLayout.stGeometry, false);
    const double fRightLine = ThermometerScaleLineX(stLayout.stGeometry, true);
    for (const ThermometerTick &stTick : objTicks) {
        // The multiples count from zero, not from the top value, so 0 keeps its label whenever it
        // is a long tick.
        if (!stTick.bLong || stTick.nValue % nEvery != 0)
            continue;
        const QString strText = ThermometerTickLabel(stTick.nValue, nPrecision);
        // Raised by a third of the text height and then held inside the widget: a tick at 12 with
        // height 15 gives 7, one at 3 gives 0. The inner qMax keeps the upper bound from dropping
        // below 0, as qBound needs ordered bounds.
        const double fTop = qBound(0.0, double(int(stTick.fY - fTextHeight / 3)), qMax(0.0, nHeight - fTextHeight));
        if (bLeftLabels) {
            // The rectangle fills all the room between the widget's edge and the tick: with the
            // bar at 47 and 13 wide, the scale line is at 36 and the label spans 1 to 21.
            const double fRightEdge = fLeftLine - kTickLength - kLabelGap;
            stLayout.objLabels.append(
                {QRectF(kEdgeMargin, fTop, fRightEdge - kEdgeMargin, fTextHeight), strText, false});
        }
        if (bRightLabels) {
            const double fLeftEdge = fRightLine + kTickLength + kLabelGap;
            stLayout.objLabels.append(
                {QRectF(fLeftEdge, fTop, nWidth - kEdgeMargin - fLeftEdge, fTextHeight), strText, true});
        }
    }
    return stLayout;
}

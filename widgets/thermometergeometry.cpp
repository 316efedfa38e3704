#include "widgets/thermometergeometry.h"

#include <QtGlobal>
#include <climits>

namespace {

// More ticks than a screen has pixels would only stall the paint.
constexpr double kMaxThermometerTicks = 10000;

} // namespace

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
    return (nHeight - 2 * (nRadius + nSpace)) / (fMax - fMin);
}

QVector<ThermometerTick> ThermometerTicks(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                          double fMin, double fMax, int nLongStep, int nShortStep)
{
    QVector<ThermometerTick> objTicks;
    if (nShortStep < 1 || nLongStep < 1 || fMax > INT_MAX || fMin < INT_MIN
        || (fMax - fMin) / nShortStep > kMaxThermometerTicks)
        return objTicks;
    const double fScale = ThermometerScale(nHeight, stGeometry.nRadius, nSpace, fMin, fMax);
    const double fTop = nSpace + qMax(2, stGeometry.nBarWidth / 8);
    const int nTopValue = int(fMax);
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
    return QRectF(stGeometry.nBarX + i - w / 2, nValueY + i, w - 2 * i, stGeometry.nBarHeight + r - nValueY);
}

QRectF ThermometerInnerBulb(int nHeight, const ThermometerGeometry &stGeometry)
{
    const int r = stGeometry.nRadius;
    const int j = qMax(2, r / 6);
    return QRectF(stGeometry.nBarX + j - r, nHeight + j - 2 * r - 2, 2 * r - 2 * j, 2 * r - 2 * j);
}

QPolygonF ThermometerUserMarker(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                double fUserValue, double fMin, double fMax, bool bRight)
{
    const double fScale = ThermometerScale(nHeight, stGeometry.nRadius, nSpace, fMin, fMax);
    const double fY = nHeight - 2 * stGeometry.nRadius - nSpace - (fUserValue - fMin) * fScale;
    const double fTipX = bRight ? stGeometry.nBarX + stGeometry.nBarWidth / 2 + 5
                                : stGeometry.nBarX - stGeometry.nBarWidth / 2 - 5;
    const double fBaseX = bRight ? fTipX + 15 : fTipX - 15;
    QPolygonF objMarker;
    objMarker << QPointF(fTipX, fY) << QPointF(fBaseX, fY - 7) << QPointF(fBaseX, fY + 7);
    return objMarker;
}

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

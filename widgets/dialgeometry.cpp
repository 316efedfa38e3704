/*
 * Turns dial values and widget sizes into angles, arcs and points through free functions that keep
 * no state. Pointer and label angles both divide up DialSpan, while DialProgressArc clamps its
 * value with DialClamp and spreads it over a full circle. The pointer and the progress arc answer
 * an empty or non-finite range with a resting result instead of dividing by zero.
 */
#include "widgets/dialgeometry.h"

#include "widgets/valuerange.h"

#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

double DialSpan(int nStartAngle, int nEndAngle)
{
    return 360.0 - nStartAngle - nEndAngle;
}

DIAL_ARC_S DialArc(int nStartAngle, double fOffset, double fSweep)
{
    // Qt draws a positive span counter-clockwise, so the start is the arc's clockwise end: start
    // angle 45, offset 0 and sweep 270 give -45 degrees, hence {-720, 4320}.
    const double fStart = 270.0 - nStartAngle - fOffset - fSweep;
    return {int(fStart * 16), int(fSweep * 16)};
}

double DialPointerAngle(int nStartAngle, int nEndAngle, double fMin, double fMax, double fValue)
{
    const double fRange = fMax - fMin;
    if (!std::isfinite(fRange) || fRange <= 0 || !std::isfinite(fValue))
        return nStartAngle;
    // With 45 degrees free on both sides, 50 in a range of 0 to 100 gives 45 + 270 / 100 * 50 =
    // 180, which points straight up.
    return nStartAngle + DialSpan(nStartAngle, nEndAngle) / fRange * (fValue - fMin);
}

int DialTickCount(int nMajor, int nMinor)
{
    if (nMajor < 1 || nMinor < 1)
        return 0;
    // The product is taken in 64 bits because two large ints could overflow before the cap
    // applies.
    return int(std::min<qint64>(qint64(nMajor) * nMinor, DIAL_MAX_TICKS));
}

double DialLabelValue(double fMin, double fMax, int nMajor, int i)
{
    if (nMajor < 1)
        return fMin;
    return fMin + (fMax - fMin) / nMajor * i;
}

QPointF DialLabelPoint(int nStartAngle, int nEndAngle, int nMajor, int i, double fRadius,
                       double fTextWidth, double fTextHeight)
{
    const double fStep = nMajor < 1 ? 0.0 : DialSpan(nStartAngle, nEndAngle) / nMajor;
    const double fRad = qDegreesToRadians((270.0 - nStartAngle) - i * fStep);
    // Text is placed by its baseline, so a quarter of the height moves it down to sit roughly
    // centred on the circle.
    return QPointF(int(std::cos(fRad) * fRadius - fTextWidth * 0.5),
                   int(fTextHeight * 0.25 - std::sin(fRad) * fRadius));
}

double DialScale(int nWidth, int nHeight)
{
    return std::min(nWidth, nHeight) / 200.0;
}

double DialClamp(double fValue, double fMin, double fMax)
{
    if (!std::isfinite(fMin) || !std::isfinite(fMax))
        return fValue;
    if (fValue < fMin)
        return fMin;
    if (fValue > fMax)
        return fMax;
    return fValue;
}

int DialTruncToInt(double fValue)
{
    if (std::isnan(fValue))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (fValue >= double(INT_MAX))
        return INT_MAX;
    if (fValue <= double(INT_MIN))
        return INT_MIN;
    return int(fValue);
}

bool DialRangeValid(double fMin, double fMax)
{
    return ValueRangeValid(fMin, fMax);
}

DIAL_RING_SHARES_S DialNormalisedShares(const DIAL_RING_SHARES_S &stShares)
{
    if (qint64(stShares.nStart) + stShares.nMid + stShares.nEnd > 100)
        return {25, 50, 25};
    return stShares;
}

int DialRingBandOfTick(const DIAL_RING_SHARES_S &stShares, int nSteps, int j)
{
    // Shares 25, 50 and 25 over 10 steps give counts 3, 4 and 3: ticks 0 to 2, 3 to 6 and 7 to 9,
    // while tick 10 falls through to -1.
    const int c1 = int(stShares.nStart * double(nSteps) / 100 + 1);
    const int c2 = int(stShares.nMid * double(nSteps) / 100 - 1);
    const int c3 = int(stShares.nEnd * double(nSteps) / 100 + 1);
    if (j < c1)
        return 0;
    if (j < c1 + c2)
        return 1;
    if (j < c1 + c2 + c3)
        return 2;
    return -1;
}

DIAL_ARC_S DialProgressArc(double fValue, double fMin, double fMax, int nNullPosition)
{
    const double fRange = fMax - fMin;
    const double fClamped = DialClamp(fValue, fMin, fMax);
    if (!std::isfinite(fRange) || fRange <= 0 || !std::isfinite(fClamped))
        return {nNullPosition * 16, 0};
    // Value 25 in 0 to 100 with null position 90 sweeps 90 degrees and yields {0, 1440}, an arc
    // ending at the null position.
    const double fAngle = (fClamped - fMin) / fRange * 360;
    return {int((nNullPosition - fAngle) * 16), int(fAngle * 16)};
}

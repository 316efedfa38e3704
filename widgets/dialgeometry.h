#pragma once

// Geometry of the round painted dials. Every round dial draws in a logical
// 200 x 200 square centred on the origin, y downward; angles are degrees.
// A dial's scale leaves startAngle degrees free at the bottom on its
// minimum side and endAngle degrees on its maximum side and runs clockwise
// over the top from the minimum to the maximum.

#include <QPointF>
#include <QRectF>

// Most ticks a dial draws: a scale of more divisions cannot be told apart
// on a 200-unit dial, and an unbounded one would stall the paint.
constexpr int DIAL_MAX_TICKS = 3600;

// Degrees the scale covers: 360 - startAngle - endAngle.
double DialSpan(int nStartAngle, int nEndAngle);

// Qt arc start and span (1/16 degree, counter-clockwise from 3 o'clock) of
// an arc that begins fOffset degrees clockwise past the scale's minimum end
// and runs fSweep degrees clockwise.
struct DIAL_ARC_S
{
    int nStart16;
    int nSpan16;
};
DIAL_ARC_S DialArc(int nStartAngle, double fOffset, double fSweep);

// Degrees to rotate a pointer that hangs from the origin toward +y (6
// o'clock) so it shows fValue: startAngle plus the value's share of the span.
// 0 when the range or the value is not a finite number.
double DialPointerAngle(int nStartAngle, int nEndAngle, double fMin, double fMax, double fValue);

// Number of scale steps scaleMajor x scaleMinor, bounded by DIAL_MAX_TICKS;
// 0 when either is below 1.
int DialTickCount(int nMajor, int nMinor);

// Value of major label i of nMajor: min + (max - min) / nMajor * i.
double DialLabelValue(double fMin, double fMax, int nMajor, int i);

// Where label i of nMajor is drawn: a text of advance fTextWidth and font
// height fTextHeight centred on the circle of radius fRadius at the label's
// angle, truncated to whole units.
QPointF DialLabelPoint(int nStartAngle, int nEndAngle, int nMajor, int i, double fRadius,
                       double fTextWidth, double fTextHeight);

// Scale factor from the logical 200-unit square to a widget of that size.
double DialScale(int nWidth, int nHeight);

// A value clamped to [fMin, fMax]; non-finite bounds leave it as it is.
double DialClamp(double fValue, double fMin, double fMax);

// A value truncated toward zero to an int, saturating at the int limits
// (a range may reach far beyond them).
int DialTruncToInt(double fValue);

// A range setter's test: both bounds finite and min below max.
bool DialRangeValid(double fMin, double fMax);

// A ring in three segments sharing the scale by percentages (the speed
// gauge): shares whose sum exceeds 100 fall back to 25, 50 and 25.
struct DIAL_RING_SHARES_S
{
    int nStart;
    int nMid;
    int nEnd;
};
DIAL_RING_SHARES_S DialNormalisedShares(const DIAL_RING_SHARES_S &stShares);

// Which segment colours major tick j of a scale of nSteps steps:
// 0 start, 1 middle, 2 end, -1 none (the tick keeps the previous colour).
// The bands hold int(start x steps / 100 + 1), int(mid x steps / 100 - 1)
// and int(end x steps / 100 + 1) major ticks.
int DialRingBandOfTick(const DIAL_RING_SHARES_S &stShares, int nSteps, int j);

// Progress arc of a ring that starts at nNullPosition (degrees
// counter-clockwise from 3 o'clock) and grows clockwise over the value's
// share of 360 degrees; the value is clamped to the range first.
DIAL_ARC_S DialProgressArc(double fValue, double fMin, double fMax, int nNullPosition);

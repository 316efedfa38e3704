#pragma once

// Geometry of the thermometer ruler: bulb and bar sizes, scale ticks, the
// value bar and the user value marker, and the animation step. Apart from
// the widget so they can be checked as numbers.

#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

struct ThermometerGeometry
{
    int nRadius;    // bulb radius
    int nBarWidth;
    int nBarHeight;
    int nBarX;      // bar centre
};

// nBarPosition: 0 left, 1 right, 2 centre.
ThermometerGeometry ComputeThermometerGeometry(int nWidth, int nHeight, int nBarPosition);

// Pixels per value unit along the bar.
double ThermometerScale(int nHeight, int nRadius, int nSpace, double fMin, double fMax);

struct ThermometerTick
{
    double fY;
    int nValue;
    bool bLong; // long ticks carry a label
};

// Every whole value from int(max) down to min in steps of nShortStep; none
// for steps below 1 or a scale too dense or too wide to draw.
QVector<ThermometerTick> ThermometerTicks(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                          double fMin, double fMax, int nLongStep, int nShortStep);

// The label of a long tick with the given decimals.
QString ThermometerTickLabel(int nValue, int nPrecision);

// The x of the scale line on the left or on the right of the bar.
double ThermometerScaleLineX(const ThermometerGeometry &stGeometry, bool bRight);

// Value bar (rectangle part) and the bulb's inner circle for a shown value.
QRectF ThermometerValueBar(int nHeight, const ThermometerGeometry &stGeometry, int nSpace, double fShown,
                           double fMin, double fMax);
QRectF ThermometerInnerBulb(int nHeight, const ThermometerGeometry &stGeometry);

// The user value marker on one side, tip towards the bar.
QPolygonF ThermometerUserMarker(int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                double fUserValue, double fMin, double fMax, bool bRight);

struct ThermometerStep
{
    double fShown;
    bool bDone;
};

// One animation tick; the shown value may pass the target by less than a
// step for one tick before it settles on it.
ThermometerStep NextThermometerStep(double fShown, double fTarget, double fStep, bool bDown);

struct ThermometerLabel
{
    QRectF objRect; // the box the label is drawn in, aligned towards the bar
    QString strText;
    bool bRight;
};

// The scale labels as drawn: the bar, the label font and the labels of each
// side, fitted into the widget. The labels keep their place beside the
// ticks; where the widget leaves them no room the bar moves aside as little
// as it can (never past the bulb or the other side's ticks), the font steps
// down to a readable floor, and only then does a side go without labels.
// Labels that would touch their neighbours are thinned to every second,
// third... long tick.
// Short ticks closer than a few pixels would merge into a solid band; they
// are left out then. With bMarkers the user value markers, which reach
// further out than the ticks, keep inside the widget too.
struct ThermometerLayout
{
    ThermometerGeometry stGeometry;
    QFont objLabelFont;
    QVector<ThermometerLabel> objLabels;
    bool bShortTicks = true;
};

ThermometerLayout LayoutThermometer(int nWidth, int nHeight, const ThermometerGeometry &stGeometry, int nSpace,
                                    double fMin, double fMax, int nLongStep, int nShortStep, int nPrecision,
                                    bool bLeftTicks, bool bRightTicks, bool bMarkers, const QFont &objFont);

#pragma once

// Geometry of the ruler slider: ticks and labels along the baseline, the
// handle's position for a value and the value under the pointer, and wheel
// notches. Apart from the widget so they can be checked as numbers.

#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

struct RulerSliderTick
{
    double fX;
    bool bLong;
    QString strLabel; // long ticks only
};

// Long ticks with labels and the short ticks between them; the first short
// tick of each division lies on its long tick.
QVector<RulerSliderTick> RulerSliderTicks(int nWidth, int nSpace, double fMin, double fMax,
                                          int nLongStep, int nShortStep, int nPrecision);

// The handle's x for a value, and the value at a pointer x on the baseline.
double RulerSliderHandleX(double fValue, double fMin, double fMax, int nWidth, int nSpace);
double RulerSliderValueAt(double fX, double fMin, double fMax, int nWidth, int nSpace);
// A drag follows the pointer only over a baseline of positive length.
bool RulerSliderOnBaseline(double fX, int nWidth, int nSpace);

// Whole wheel notches in a delta; the part of a notch left over is kept in
// nRemainder and counted with the next delta in the same direction.
int RulerSliderWheelNotches(int nDelta, int &nRemainder);
// One notch away from the user lowers the value by one unit.
double RulerSliderWheelValue(double fValue, int nNotches, double fMin, double fMax);

struct RulerSliderHandle
{
    QPolygonF objHead; // tip, right corner, left corner
    QRectF objBody;
    QRectF objTip;
};

// nHeight gives the tick and handle heights; the tip box is sized for a
// text of the given advance and font height.
RulerSliderHandle RulerSliderHandleShape(double fHandleX, int nWidth, int nHeight,
                                         double fTextAdvance, double fFontHeight);

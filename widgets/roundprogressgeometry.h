#pragma once

// Geometry and texts of the round percent progress, in its logical
// 200 x 200 square centred on the origin. Kept apart from the widget so
// angles, fill levels and waves can be checked as numbers.

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Degrees of the used arc; negative when the arc grows counter-clockwise.
double RoundProgressAngle(double fShown, double fMin, double fMax, bool bClockWise);

// Radius of the background disc: 99, or inside the arc with the border out.
// bArcOnly: the arc style; bArcWithFill: arc plus level or waves.
int RoundProgressDiscRadius(bool bBorderOut, bool bArcOnly, bool bArcWithFill, int nBorderWidth);

// The centre text from the stored (unclamped) value: "33.3333%" in Qt's
// general format, or the value with the given decimals.
QString RoundProgressText(double fValue, double fMin, double fMax, bool bShowPercent, int nPrecision);

// The band of the disc of radius nRadius that the level fill covers.
QRectF RoundProgressLevelRect(int nRadius, double fShown, double fMin, double fMax);

// The next wave phase: 0.6 further, back to 0 past half the radius.
double NextWavePhase(double fPhase, int nRadius);

struct WavePaths
{
    QPainterPath objBack;  // drawn at alpha 100
    QPainterPath objFront; // drawn at alpha 200, shifted by half a wave
};

// The two water surfaces closed along the bottom of the disc; still flat at
// the ends of the range.
WavePaths RoundProgressWaves(int nRadius, double fShown, double fMin, double fMax,
                             double fWaterHeight, double fWaterDensity, double fPhase);

// The waves move only while a wave style shows a value strictly inside.
bool WaveTimerShouldRun(bool bWaveStyle, double fValue, double fMin, double fMax);

// The free radius the centre text sits in: inside the arc's pen for the arc
// style, inside the fill for the polo and wave styles, inside the inner fill
// when an arc surrounds a fill. nStyle as PercentStyle (0 arc .. 4 arc+wave).
double RoundProgressTextRadius(int nStyle, int nBorderWidth);

// Pixel size, in the 200 x 200 square, of the centre text: 60, or less so
// that the glyphs as drawn centred keep a fifth of the free radius off its rim.
int RoundProgressTextPixels(const QString &strText, const QFont &objFont, double fFreeRadius);

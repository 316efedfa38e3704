/*
 * Turns a value and its range into the numbers the round progress is drawn from: arc angle, disc
 * radius, fill band, wave outlines, centre text and its size. The functions are stateless, so the
 * caller holds the wave phase and passes it through NextWavePhase between frames. Those that scale
 * by the range divide by max minus min, which must not be zero. Y grows downwards, so the bottom
 * of the disc is at plus the radius.
 */
#include "widgets/roundprogressgeometry.h"

#include <QFontMetricsF>
#include <QtMath>

double RoundProgressAngle(double fShown, double fMin, double fMax, bool bClockWise)
{
    const double fAngle = 360.0 / (fMax - fMin) * (fShown - fMin);
    return bClockWise ? fAngle : -fAngle;
}

int RoundProgressDiscRadius(bool bBorderOut, bool bArcOnly, bool bArcWithFill, int nBorderWidth)
{
    // A border of 10 gives 84 for the arc alone, 79 for an arc around a fill and 99 in the other
    // cases.
    if (bBorderOut && bArcOnly)
        return int(99 - 1.5 * nBorderWidth);
    if (bBorderOut && bArcWithFill)
        return 99 - 2 * nBorderWidth;
    return 99;
}

QString RoundProgressText(double fValue, double fMin, double fMax, bool bShowPercent, int nPrecision)
{
    if (bShowPercent)
        return QString("%1%").arg((fValue - fMin) / (fMax - fMin) * 100);
    return QString("%1").arg(fValue, 0, 'f', nPrecision);
}

QRectF RoundProgressLevelRect(int nRadius, double fShown, double fMin, double fMax)
{
    // This is half the band's height. Radius 80 at a quarter of the range gives 20, so the band
    // runs from y = 40 down to 80.
    const double fHeight = double(nRadius) / (fMax - fMin) * (fShown - fMin);
    return QRectF(-nRadius, nRadius - 2 * fHeight, 2 * nRadius, 2 * fHeight);
}

double NextWavePhase(double fPhase, int nRadius)
{
    fPhase += 0.6;
    // The half radius is an integer division: with radius 99 the limit is 49, so a phase of 49.2
    // starts again at 0.
    return fPhase > nRadius / 2 ? 0 : fPhase;
}

WavePaths RoundProgressWaves(int nRadius, double fShown, double fMin, double fMax,
                             double fWaterHeight, double fWaterDensity, double fPhase)
{
    // A density of d puts d whole waves across the diameter.
    const double fOmega = fWaterDensity * M_PI / nRadius;
    const double fAmplitude = fWaterHeight * nRadius;
    const double fLevel = 2.0 * nRadius * (1 - (fShown - fMin) / (fMax - fMin)) - nRadius;
    const double fShift = (nRadius / 2) * fOmega;
    WavePaths stPaths;
    stPaths.objBack.moveTo(-nRadius, nRadius);
    stPaths.objFront.moveTo(-nRadius, nRadius);
    for (int x = -nRadius; x <= nRadius; ++x) {
        double fY1 = fAmplitude * qSin(x * fOmega + fPhase) + fLevel;
        double fY2 = fAmplitude * qSin(x * fOmega + fPhase + fShift) + fLevel;
        // At the ends the amplitude would leave water in an empty disc or a gap in a full one, so
        // the surface is laid flat on the bottom or the top edge.
        if (fShown == fMin) {
            fY1 = fY2 = nRadius;
        } else if (fShown == fMax) {
            fY1 = fY2 = -nRadius;
        }
        stPaths.objBack.lineTo(x, fY1);
        stPaths.objFront.lineTo(x, fY2);
    }
    stPaths.objBack.lineTo(nRadius, nRadius);
    stPaths.objFront.lineTo(nRadius, nRadius);
    return stPaths;
}

bool WaveTimerShouldRun(bool bWaveStyle, double fValue, double fMin, double fMax)
{
    return bWaveStyle && fValue != fMin && fValue != fMax;
}

double RoundProgressTextRadius(int nStyle, int nBorderWidth)
{
    switch (nStyle) {
    case 0: // the arc's pen is centred on 99 - b
        return 99 - 1.5 * nBorderWidth;
    case 1:
    case 2:
        return 99 - nBorderWidth;
    default: // arc around a fill of radius 99 - 2b
        return 99 - 2.0 * nBorderWidth;
    }
}

int RoundProgressTextPixels(const QString &strText, const QFont &objFont, double fFreeRadius)
{
    constexpr int kLargest = 60;
    constexpr int kSmallest = 10;
    const double fRoom = 0.8 * fFreeRadius;
    auto fnFits = [&](int nPixels) {
        QFont objTry = objFont;
        objTry.setPixelSize(nPixels);
        const QFontMetricsF objMetrics(objTry);
        // Centred as drawText centres a line: the line box on the origin,
        // the glyphs where they stand on its baseline.
        const double fBaseline = -(objMetrics.ascent() + objMetrics.descent()) / 2 + objMetrics.ascent();
        const QRectF objGlyphs =
            objMetrics.tightBoundingRect(strText).translated(-objMetrics.horizontalAdvance(strText) / 2, fBaseline);
        // The glyph box need not be centred on the origin, so the farther side counts each way;
        // that corner must lie within the circle.
        const double fX = qMax(qAbs(objGlyphs.left()), qAbs(objGlyphs.right()));
        const double fY = qMax(qAbs(objGlyphs.top()), qAbs(objGlyphs.bottom()));
        return fX * fX + fY * fY <= fRoom * fRoom;
    };
    if (fnFits(kLargest))
        return kLargest;
    // Smaller text never needs more room: halve towards the largest that fits.
    int nLow = kSmallest;
    // nHigh is a size known not to fit. nLow starts at 10 untested, so 10 is returned even for a
    // text too long for it.
    int nHigh = kLargest;
    while (nHigh - nLow > 1) {
        const int nMiddle = (nLow + nHigh) / 2;
        (fnFits(nMiddle) ? nLow : nHigh) = nMiddle;
    }
    return nLow;
}

/*
 * Converts between values and pixels along a baseline that runs from nSpace to nWidth - nSpace,
 * and shapes the ticks and the handle on it. RulerSliderHandleX and RulerSliderValueAt are
 * inverses; both need a range that is not empty, and the second also a baseline of non-zero
 * length, which RulerSliderOnBaseline tests.
 */
#include "widgets/rulerslidergeometry.h"

#include <QtGlobal>

namespace {

constexpr double kMaxRulerTicks = 10000;

} // namespace

QVector<RulerSliderTick> RulerSliderTicks(int nWidth, int nSpace, double fMin, double fMax,
                                          int nLongStep, int nShortStep, int nPrecision)
{
    QVector<RulerSliderTick> objTicks;
    // More ticks than any screen has pixels would only stall the paint.
    if (nLongStep < 1 || nShortStep < 1 || double(nLongStep) * nShortStep > kMaxRulerTicks)
        return objTicks;
    const double fRange = fMax - fMin;
    const double fUnit = (nWidth - 2 * nSpace) / fRange;
    const double fLongValue = fRange / nLongStep;
    // The int product cannot overflow: the guard above multiplied in double and let through at
    // most 10000.
    const double fShortValue = fRange / (nLongStep * nShortStep);
    double fX = nSpace;
    for (int i = 0; i <= nLongStep; ++i) {
        objTicks.append({fX, true, QString("%1").arg(fMin + i * fLongValue, 0, 'f', nPrecision)});
        // The last long tick closes the scale and has no short ticks after it; 3 long and 3 short
        // steps give 4 + 9 = 13 ticks.
        if (i == nLongStep)
            break;
        for (int j = 0; j < nShortStep; ++j) {
            objTicks.append({fX, false, QString()});
            fX += fShortValue * fUnit;
        }
    }
    return objTicks;
}

double RulerSliderHandleX(double fValue, double fMin, double fMax, int nWidth, int nSpace)
{
    // Width 500 and space 20 leave 460 pixels, so 50 in 0..100 lands on 250.
    return nSpace + (fValue - fMin) / (fMax - fMin) * (nWidth - 2 * nSpace);
}

double RulerSliderValueAt(double fX, double fMin, double fMax, int nWidth, int nSpace)
{
    return (fX - nSpace) / (nWidth - 2 * nSpace) * (fMax - fMin) + fMin;
}

bool RulerSliderOnBaseline(double fX, int nWidth, int nSpace)
{
    return nWidth - 2 * nSpace > 0 && fX >= nSpace && fX <= nWidth - nSpace;
}

int RulerSliderWheelNotches(int nDelta, int &nRemainder)
{
    // A change of direction drops the unfinished part, so the first turn back is not eaten up by
    // it.
    if ((nDelta > 0 && nRemainder < 0) || (nDelta < 0 && nRemainder > 0))
        nRemainder = 0;
    const int nTotal = nRemainder + nDelta;
    // Two deltas of 80 give 0 notches with 80 left, then 1 notch with 40 left. Division truncates
    // towards zero, so -180 gives -1 and leaves -60.
    const int nNotches = nTotal / 120;
    nRemainder = nTotal - nNotches * 120;
    return nNotches;
}

double RulerSliderWheelValue(double fValue, int nNotches, double fMin, double fMax)
{
    const double fNew = fValue - nNotches;
    return nNotches > 0 ? qMax(fMin, fNew) : qMin(fMax, fNew);
}

RulerSliderHandle RulerSliderHandleShape(double fHandleX, int nWidth, int nHeight,
                                         double fTextAdvance, double fFontHeight)
{
    const double fBaseY = nHeight * 0.5;
    const double fLongTick = nHeight / 3;
    const double fHeadHeight = nHeight / 5;
    const double fBodyHeight = nHeight / 4;
    // A height of 70 puts this point at 35 - 23 * 0.25 = 29.25, a little above the baseline.
    const QPointF objTip(fHandleX, fBaseY - fLongTick * 0.25);
    const QPointF objLeft(fHandleX - nWidth / 50, objTip.y() + fHeadHeight);
    const QPointF objRight(fHandleX + nWidth / 50, objTip.y() + fHeadHeight);
    RulerSliderHandle stHandle;
    stHandle.objHead << objTip << objRight << objLeft;
    stHandle.objBody = QRectF(objLeft, QPointF(objRight.x(), objLeft.y() + fBodyHeight));
    stHandle.objTip = QRectF(stHandle.objBody.right() + 2, stHandle.objBody.top(),
                             fTextAdvance + 10, fFontHeight + 5);
    return stHandle;
}

/*
 * Turns sizes and values into the gauge's rectangles and advances its animation by one tick. It
 * keeps no state, so the caller passes in everything and stores the results.
 */
#include "widgets/batterygeometry.h"

#include <QtGlobal>

BatteryLayout ComputeBatteryLayout(int nWidth, int nHeight, int nBorderWidth, double fShown,
                                   double fValue, double fMin, double fMax)
{
    BatteryLayout stLayout;
    const int nHeadWidth = nWidth / 15;
    stLayout.objOutline = QRectF(QPointF(nBorderWidth, nBorderWidth),
                                 QPointF(nWidth - nHeadWidth, nHeight - nBorderWidth));
    // For a value within the range, this test also keeps a range of zero length out of the
    // division below.
    if (fValue != fMin) {
        const int nMargin = qMin(nWidth, nHeight) / 20;
        const QRectF &objOut = stLayout.objOutline;
        // At 150 x 80 with border 5, the outline runs from x 5 to 140 and the margin is 4, leaving
        // 127. Showing 50 of 0 to 100 gives a length of 63.5, so the fill spans x 9 to 72.5.
        const double fLength = (objOut.width() - 2 * nMargin) * (fShown - fMin) / (fMax - fMin);
        stLayout.objFill = QRectF(QPointF(objOut.left() + nMargin, objOut.top() + nMargin),
                                  QPointF(nBorderWidth + nMargin + fLength, objOut.bottom() - nMargin));
    }
    stLayout.objHead = QRectF(QPointF(stLayout.objOutline.right(), nHeight / 3),
                              QPointF(nWidth, nHeight - nHeight / 3));
    return stLayout;
}

bool BatteryShowsAlarm(double fAlarmValue, double fShown)
{
    return fAlarmValue >= fShown;
}

BatteryStep NextBatteryStep(double fShown, double fTarget, double fStep, bool bFalling)
{
    // Reaching or passing the target lands on it: rising by 0.5 from 10 to 10.7 gives 10.5, then
    // 10.7 and done.
    if (bFalling) {
        fShown -= fStep;
        if (fTarget >= fShown)
            return {fTarget, true};
    } else {
        fShown += fStep;
        if (fShown >= fTarget)
            return {fTarget, true};
    }
    return {fShown, false};
}

#include "widgets/textfit.h"

#include <QFontInfo>
#include <QFontMetricsF>

int FontPixelSize(const QFont &objFont)
{
    if (objFont.pixelSize() > 0)
        return objFont.pixelSize();
    return QFontInfo(objFont).pixelSize();
}

TEXT_FIT_S FitTextInBox(const QString &strText, const QFont &objFont, const QSizeF &objBox, int nMinPixels)
{
    TEXT_FIT_S stFit;
    stFit.objFont = objFont;
    stFit.strText = strText;
    const int nStart = FontPixelSize(objFont);
    const int nFloor = qMin(nStart, qMax(1, nMinPixels));
    auto fnFits = [&](int nPixels) {
        QFont objTry = objFont;
        objTry.setPixelSize(nPixels);
        const QFontMetricsF objMetrics(objTry);
        return objMetrics.horizontalAdvance(strText) <= objBox.width() && objMetrics.height() <= objBox.height();
    };
    // A smaller font never needs more room: the largest size that fits is
    // found by halving, a few metrics look-ups however large the font.
    int nPixels = nFloor;
    if (fnFits(nStart)) {
        nPixels = nStart;
    } else if (fnFits(nFloor)) {
        int nLow = nFloor;
        int nHigh = nStart;
        while (nHigh - nLow > 1) {
            const int nMiddle = (nLow + nHigh) / 2;
            (fnFits(nMiddle) ? nLow : nHigh) = nMiddle;
        }
        nPixels = nLow;
    }
    stFit.objFont.setPixelSize(nPixels);
    const QFontMetricsF objMetrics(stFit.objFont);
    if (objMetrics.horizontalAdvance(strText) > objBox.width()) {
        stFit.strText = objMetrics.elidedText(strText, Qt::ElideRight, qMax(0.0, objBox.width()));
        stFit.bElided = stFit.strText != strText;
    }
    return stFit;
}

QRectF TextBoundsInBox(const QString &strText, const QFont &objFont, const QRectF &objBox, int nFlags)
{
    return QFontMetricsF(objFont).boundingRect(objBox, nFlags, strText);
}

/*
 * Splits a panel into a title band and a value area, then fits one line of text into each.
 * FitTxtPanelTexts takes the layout that ComputeTxtPanelLayout returns and narrows both bands
 * before fitting.
 */
#include "widgets/txtpanellayout.h"

TxtPanelLayout ComputeTxtPanelLayout(const QSizeF &objSize, int nBorderWidth)
{
    TxtPanelLayout stLayout;
    // A pen is centred on the path it draws, so an inset of half its width keeps the whole border
    // inside the panel.
    const double fHalf = nBorderWidth / 2.0;
    stLayout.objOutline = QRectF(QPointF(0, 0), objSize).adjusted(fHalf, fHalf, -fHalf, -fHalf);
    const QRectF &objR = stLayout.objOutline;
    // A 100 by 48 panel with border 2 has an outline 46 high: the title gets 20 and the value the
    // remaining 26.
    const double fBand = objR.height() / 2.3;
    stLayout.objTitle = QRectF(objR.x(), objR.y(), objR.width(), fBand);
    stLayout.objValue = QRectF(objR.x(), objR.y() + fBand, objR.width(), objR.height() - fBand);
    return stLayout;
}

TxtPanelTexts FitTxtPanelTexts(const TxtPanelLayout &stLayout, const QString &strTitle, const QString &strValueText,
                               const QFont &objFont, int nTitlePixels, int nValuePixels)
{
    // Clear of the outline's rounded corners beside a centred line.
    constexpr double kSidePadding = 3;
    TxtPanelTexts stTexts;
    stTexts.objTitleBox = stLayout.objTitle.adjusted(kSidePadding, 0, -kSidePadding, 0);
    stTexts.objValueBox = stLayout.objValue.adjusted(kSidePadding, 0, -kSidePadding, 0);
    QFont objTitleFont = objFont;
    // QFont takes only pixel sizes above zero, so zero or less becomes 1.
    objTitleFont.setPixelSize(qMax(1, nTitlePixels));
    objTitleFont.setWeight(QFont::Normal);
    stTexts.stTitle = FitTextInBox(strTitle, objTitleFont, stTexts.objTitleBox.size());
    QFont objValueFont = objFont;
    objValueFont.setPixelSize(qMax(1, nValuePixels));
    objValueFont.setWeight(QFont::Bold);
    stTexts.stValue = FitTextInBox(strValueText, objValueFont, stTexts.objValueBox.size());
    return stTexts;
}

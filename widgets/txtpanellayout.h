#pragma once

// Geometry of the text panel: the rounded outline inside the border, the
// title band on top and the value area below it.

#include "widgets/textfit.h"

#include <QRectF>
#include <QSizeF>

struct TxtPanelLayout
{
    QRectF objOutline; // shrunk by half the border width on every side
    QRectF objTitle;
    QRectF objValue;
};

TxtPanelLayout ComputeTxtPanelLayout(const QSizeF &objSize, int nBorderWidth);

// Title and value line fitted into their bands, a few pixels in from the
// outline's sides: each font starts at its set pixel size and steps down to
// the readable floor before the text is elided.
struct TxtPanelTexts
{
    QRectF objTitleBox;
    TEXT_FIT_S stTitle;
    QRectF objValueBox;
    TEXT_FIT_S stValue;
};

TxtPanelTexts FitTxtPanelTexts(const TxtPanelLayout &stLayout, const QString &strTitle, const QString &strValueText,
                               const QFont &objFont, int nTitlePixels, int nValuePixels);

#pragma once

// Geometry of the text panel: the rounded outline inside the border, the
// title band on top and the value area below it.

#include <QRectF>
#include <QSizeF>

struct TxtPanelLayout
{
    QRectF objOutline; // shrunk by half the border width on every side
    QRectF objTitle;
    QRectF objValue;
};

TxtPanelLayout ComputeTxtPanelLayout(const QSizeF &objSize, int nBorderWidth);

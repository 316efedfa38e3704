#pragma once

// Geometry and texts of the colour progress bar, apart from the widget so
// that positions and labels can be checked as numbers.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVector>

struct ColorBarLayout
{
    QRectF objBackground;
    QRectF objFill;
    QRectF objLabelBox; // empty when the text is hidden
    QVector<QLineF> objSeparators;
};

// The fill takes the second colour only once the value is above the alarm.
QColor ColorBarFillColor(double fValue, double fAlarm, const QColor &objColor1, const QColor &objColor2);

// "30%" of the range, or the value itself ("150") with the true-value flag;
// both from the unclamped value.
QString ColorBarLabel(double fValue, double fMin, double fMax, int nPrecision, bool bTrueValue);

// fText is the label's extent along the bar plus its 10 px margin, 0 when the
// text is hidden; nStep the approximate separator spacing (0 or less: none).
ColorBarLayout HorizontalColorBar(double fWidth, double fHeight, double fText, double fValue,
                                  double fMin, double fMax, int nStep);
ColorBarLayout VerticalColorBar(double fWidth, double fHeight, double fText, double fValue,
                                double fMin, double fMax, int nStep);

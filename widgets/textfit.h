#pragma once

// Fitting a text into a box that a painted widget's own geometry fixes: the
// font steps down one pixel at a time to a readable floor, and what still
// does not fit is elided on the right. The widget shows the whole text as
// its tooltip when it had to elide.

#include <QFont>
#include <QRectF>
#include <QString>

// Below this a painted label is no longer read, only seen.
constexpr int TEXT_FIT_MIN_PIXELS = 8;

struct TEXT_FIT_S
{
    QFont objFont;   // the font to draw with
    QString strText; // the whole text, or its elided form
    bool bElided = false;
};

// The font's size in pixels, also for a font given in points.
int FontPixelSize(const QFont &objFont);

// The largest size from the font's own down to nMinPixels at which the text
// fits the box in one line; at the floor the text is elided to the width.
// A font already below the floor is only elided.
TEXT_FIT_S FitTextInBox(const QString &strText, const QFont &objFont, const QSizeF &objBox,
                        int nMinPixels = TEXT_FIT_MIN_PIXELS);

// Where a single line drawn with these flags lands inside the box: the
// rectangle the font's metrics give it, for checks of a layout.
QRectF TextBoundsInBox(const QString &strText, const QFont &objFont, const QRectF &objBox, int nFlags);

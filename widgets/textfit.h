#pragma once

// Fitting texts where a widget's geometry is fixed by design. A painted
// label steps its font down one pixel at a time to a readable floor, and
// what still does not fit is elided on the right (the widget shows the whole
// text as its tooltip then). A control of fixed size steps its font down a
// few pixels rather than have its text cut.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPoint;
class QPushButton;
class QWidget;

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

// A widget's tooltip for an elided text: the whole text at the pointer, or
// no tip where nothing was cut (strWhole empty).
void ShowWholeTextTip(QWidget *pWidget, const QPoint &objGlobalPos, const QString &strWhole);

// Where a single line drawn with these flags lands inside the box: the
// rectangle the font's metrics give it, for checks of a layout.
QRectF TextBoundsInBox(const QString &strText, const QFont &objFont, const QRectF &objBox, int nFlags);

// objFont, or the largest font up to nMaxSteps pixels (points) smaller in
// which every text of lstTexts is at most nWidth wide; the smallest of those
// when even that is too wide.
QFont FontFittingWidth(const QFont &objFont, const QStringList &lstTexts, int nWidth, int nMaxSteps = 4);

// The width in which the control draws its text, as its style lays it out
// (frame, padding and the control's own margins taken off).
int LineEditTextWidth(const QLineEdit *pEdit);
int PushButtonTextWidth(const QPushButton *pButton);

// Gives the entries one font, in which every entry's placeholder fits its
// text width, so entries side by side keep one look.
void FitLineEditPlaceholders(const QList<QLineEdit *> &lstEdits);
// Gives the button the font in which every one of lstTexts fits.
void FitPushButtonTexts(QPushButton *pButton, const QStringList &lstTexts);

#pragma once

// Texts in controls whose size is fixed by design: where a text does not fit
// at the application font, the control's font steps down a few pixels
// rather than the text being cut.

#include <QFont>
#include <QStringList>

class QLineEdit;
class QPushButton;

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

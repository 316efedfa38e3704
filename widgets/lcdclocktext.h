#pragma once

// The text and digit count of the seven-segment clock, apart from the widget.

#include <QDateTime>
#include <QString>

// The time in the format; with the colons blinking, every other call shows
// blanks in their place (bColonPhase carries the phase between calls).
QString LcdClockText(const QDateTime &objTime, const QString &strFormat, bool bDotHide, bool &bColonPhase);

// The digits the three known formats need; any other keeps nCurrent.
int LcdDigitCount(const QString &strFormat, int nCurrent);

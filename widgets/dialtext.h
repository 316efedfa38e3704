#pragma once

// Texts the round painted dials show: values in fixed notation, the speed
// gauge's caption and number display, the compass heading and direction,
// the shadow ring's centre text.

#include <QString>

// fValue in fixed notation with nPrecision decimals ("nan", "inf" as such).
QString DialFixedText(double fValue, int nPrecision);

// Number display of the speed gauge: fixed notation, right-aligned in a
// field of 5 characters filled with '0' on the left (1.5 -> "01.50").
QString SpeedDisplayText(double fValue, int nPrecision);

// Digits the speed gauge's number display needs so that the display text of
// every value from fMin to fMax (and of fValue) fits whole, the decimal
// point and sign each taking a digit: at least nDigitCount, at most 99 (the
// most a seven-segment display offers).
int SpeedDisplayDigits(double fMin, double fMax, double fValue, int nPrecision, int nDigitCount);

// Caption of the speed gauge: the text, then "(unit)" when there is a unit.
QString SpeedCaptionText(const QString &strText, const QString &strUnit);

// Compass heading "12.50°"; the pixel size its font takes for a precision.
QString CompassHeadingText(double fHeading, int nPrecision);
int CompassHeadingPixelSize(int nPrecision);

// The nearest of eight direction names; empty below 0, above 360 and for
// what is not a number.
QString CompassDirectionText(double fHeading);

// Centre text of the shadow ring: the value's share of the range as
// "50%" or the value itself.
QString ShadowRingText(double fValue, double fMin, double fMax, int nPrecision, bool bPercent);

/*
 * Formats the numbers and captions of the dials as plain strings, without any state.
 * SpeedDisplayDigits measures the output of SpeedDisplayText itself, so a change to that format
 * carries over to the digit count.
 */
#include "widgets/dialtext.h"

#include <algorithm>

QString DialFixedText(double fValue, int nPrecision)
{
    return QString("%1").arg(fValue, 0, 'f', nPrecision);
}

QString SpeedDisplayText(double fValue, int nPrecision)
{
    // The 5 is a minimum width: 123.45 with two decimals keeps all its six characters.
    return QString("%1").arg(fValue, 5, 'f', nPrecision, QLatin1Char('0'));
}

int SpeedDisplayDigits(double fMin, double fMax, double fValue, int nPrecision, int nDigitCount)
{
    constexpr int MAX_LCD_DIGITS = 99;
    // The widest text lies at an end of the range or at the value (which an
    // animation may carry a little outside it).
    int nDigits = nDigitCount;
    // For 0 to 240, value 80 and one decimal, each text has 5 characters, so a requested count of
    // 3 becomes 5.
    for (double fAt : {fMin, fMax, fValue})
        nDigits = std::max(nDigits, int(SpeedDisplayText(fAt, nPrecision).size()));
    return std::min(nDigits, MAX_LCD_DIGITS);
}

QString SpeedCaptionText(const QString &strText, const QString &strUnit)
{
    if (strUnit.isEmpty())
        return strText;
    // The unit is substituted on its own, so a "%1" inside strText stays literal.
    return strText + QString("(%1)").arg(strUnit);
}

QString CompassHeadingText(double fHeading, int nPrecision)
{
    return DialFixedText(fHeading, nPrecision) + QChar(0x00B0);
}

int CompassHeadingPixelSize(int nPrecision)
{
    // Decimals lengthen the heading text, so it takes the smaller font.
    return nPrecision == 0 ? 26 : 23;
}

QString CompassDirectionText(double fHeading)
{
    if (fHeading == 0)
        return "N";
    if (fHeading > 0 && fHeading < 90)
        return "NE";
    if (fHeading == 90)
        return "E";
    if (fHeading > 90 && fHeading < 180)
        return "SE";
    if (fHeading == 180)
        return "S";
    if (fHeading > 180 && fHeading < 270)
        return "SW";
    if (fHeading == 270)
        return "W";
    if (fHeading > 270 && fHeading <= 360)
        return "NW";
    return QString();
}

QString ShadowRingText(double fValue, double fMin, double fMax, int nPrecision, bool bPercent)
{
    // The share needs fMax to differ from fMin: 30 in a range of 20 to 40 gives "50%" at precision
    // 0.
    if (bPercent)
        return QString("%1%").arg((fValue - fMin) / (fMax - fMin) * 100, 0, 'f', nPrecision);
    return QString("%1").arg(fValue, 0, 'f', nPrecision);
}

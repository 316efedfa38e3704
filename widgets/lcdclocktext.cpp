/*
 * Formats the time for a seven-segment clock and tells how many digits a format takes. The only
 * state is the blink phase, which the caller owns and passes in again.
 */
#include "widgets/lcdclocktext.h"

QString LcdClockText(const QDateTime &objTime, const QString &strFormat, bool bDotHide, bool &bColonPhase)
{
    QString strText = objTime.toString(strFormat);
    if (bDotHide) {
        // From a false phase, the first call blanks the colons, the second keeps them, and so on.
        if (!bColonPhase)
            strText.replace(':', ' ');
        bColonPhase = !bColonPhase;
    }
    return strText;
}

int LcdDigitCount(const QString &strFormat, int nCurrent)
{
    if (strFormat == "yyyy-MM-dd HH:mm:ss")
        return 19;
    if (strFormat == "yyyy-MM-dd")
        return 10;
    if (strFormat == "HH:mm:ss")
        return 8;
    return nCurrent;
}

/*
 * Decides whether a reading matches a setting, trying numbers before text.
 */
#include "board/switchvaluematch.h"

bool IsSwitchValue(const QString &strValue, const QString &strSetting)
{
    bool bValueNumber = false;
    bool bSettingNumber = false;
    const double fValue = strValue.toDouble(&bValueNumber);
    const double fSetting = strSetting.toDouble(&bSettingNumber);
    // If either side is not a number, the match is exact and case-sensitive.
    if (bValueNumber && bSettingNumber)
        return fValue == fSetting;
    return strValue == strSetting;
}

/*
 * Passes board parameters and live values on to the progress bar widget. Each known key is turned
 * into a number, switch or colour by the shared readers and given to one setter; nothing is kept
 * in this class itself. Live values and the "default" key meet in the same setValue call.
 */
#include "board/chipprocessbar.h"

#include "board/chipkeyreaders.h"

CChipProcessBar::CChipProcessBar(QWidget *pParent) : ProgressColor(pParent)
{
}

void CChipProcessBar::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // The base class gets each key first, also one that no branch knows and that is only warned
    // about below. "max" and "min" reach the widget one at a time: going from 0..100 to 200..300
    // with "min" first asks for a minimum of 200 while the maximum is still 100.
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("max"))
        setMaxValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("min"))
        setMinValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("preci"))
        setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("alr"))
        setAlarmValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("cvcolor1"))
        setUsedColor1(ReadParaColor(strValue));
    else if (strKey == QLatin1String("cvcolor2"))
        setUsedColor2(ReadParaColor(strValue));
    else if (strKey == QLatin1String("step"))
        setStep(ReadParaInt(strValue));
    else if (strKey == QLatin1String("shtxt"))
        setIsTextShow(ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("shabl"))
        setIsTrueValueShow(ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("limit"))
        setLimitData(ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("shvtl"))
        setVirtical(ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("txtclr"))
        setTextColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("backcolor"))
        setBarBgColor(ReadParaColor(strValue));
    else
        WarnInvalidExtroPara("CChipProcessBar::setExtroParaValue", strKey, strValue);
}

void CChipProcessBar::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Values of other points are ignored, so further bindings would have no effect on the bar.
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

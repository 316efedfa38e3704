/*
 * Sets the shadow gauge's starting font and colours, then lets board parameters override the
 * colours and the first bound point drive the value. The range and the "default" value are read as
 * whole numbers, while live values are read as general numbers.
 */
#include "board/chipprogressprt2.h"

#include "board/chipkeyreaders.h"

CChipProgressPrt2::CChipProgressPrt2(QWidget *pParent) : ProgressShadow(pParent)
{
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
    // Starting colours only: "shwcolor" and "backcolor" replace them when they are set.
    setShadowColor(QColor("#87CEEB"));
    setBgColor(QColor("#1E90FF"));
}

void CChipProgressPrt2::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // Goes first so the base class also receives keys that end in the warning. Note that "shabl"
    // is passed on inverted: switched on, it turns percent display off, and switched off, it turns
    // it on.
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("max"))
        setMaxValue(ReadParaInt(strValue));
    else if (strKey == QLatin1String("min"))
        setMinValue(ReadParaInt(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaInt(strValue));
    else if (strKey == QLatin1String("shtxt"))
        setShowTxt(ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("shabl"))
        setPercent(!ReadParaSwitch(strValue));
    else if (strKey == QLatin1String("preci"))
        setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("txtclr"))
        setTextColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("barclr"))
        setProgressColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("backcolor"))
        setBgColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("shwcolor"))
        setShadowColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("limit"))
        setLimitData(ReadParaSwitch(strValue));
    else
        WarnInvalidExtroPara("CChipProgressPrt2::setExtroParaValue", strKey, strValue);
}

void CChipProgressPrt2::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Only the first binding counts.
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

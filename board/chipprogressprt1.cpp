/*
 * Gives the percent circle a fixed look at construction, then feeds it from board parameters and
 * from the first bound point. The arc style, outer border and hidden percent text have no
 * parameter key, so they are chosen in the constructor alone.
 */
#include "board/chipprogressprt1.h"

#include "board/chipkeyreaders.h"

CChipProgressPrt1::CChipProgressPrt1(QWidget *pParent) : ProgressPercent(pParent)
{
    // Works on a copy, because font() gives read-only access; setFont puts the changed copy in
    // force.
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
    QColor objCircle(70, 70, 70);
    objCircle.setAlpha(100);
    setCircleColor(objCircle);
    setPercentStyle(ProgressPercent::PercentStyle_Arc_Polo);
    setBorderOut(true);
    setShowPercent(false);
}

void CChipProgressPrt1::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // Stored through the base class before the widget changes; a key without a branch still gets
    // that far, then is warned about.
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
    else if (strKey == QLatin1String("limit"))
        setLimitData(ReadParaSwitch(strValue));
    else
        WarnInvalidExtroPara("CChipProgressPrt1::setExtroParaValue", strKey, strValue);
}

void CChipProgressPrt1::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

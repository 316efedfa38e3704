/*
 * Shows the first bound point on a compass gauge. The "default" parameter and the values read take
 * the same way through ReadParaNumber to setValue, so a later one replaces an earlier one.
 */
#include "board/chipcompasspan.h"

#include "board/chipkeyreaders.h"

CChipCompassPan::CChipCompassPan(QWidget *pParent) : GaugeCompassPan(pParent)
{
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
    setBorderColor(QColor("#00BFFF"));
    setBgColor(QColor("#191970"));
}

void CChipCompassPan::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // The base class stores the text first, so GetExtroParas returns it unchanged.
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("preci"))
        setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaNumber(strValue));
    else
        WarnInvalidExtroPara("CChipCompassPan::setExtroParaValue", strKey, strValue);
}

void CChipCompassPan::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

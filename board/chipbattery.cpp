/*
 * Passes board parameters and the readings of the first bound point to the setters of the
 * inherited battery widget.
 */
#include "board/chipbattery.h"

#include "board/chipkeyreaders.h"

CChipBattery::CChipBattery(QWidget *pParent) : Battery(pParent)
{
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
}

void CChipBattery::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // Each key takes effect as it arrives; none waits for a matching one, such as "min" for "max".
    if (strKey == QLatin1String("max"))
        setMaxValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("min"))
        setMinValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("step"))
        setStep(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("alarm"))
        setAlarmValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaNumber(strValue));
    else
        WarnInvalidExtroPara("CChipBattery::setExtroParaValue", strKey, strValue);
}

void CChipBattery::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Readings of further bindings are ignored. A reading uses the same setter as "default", so it
    // replaces that starting value.
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

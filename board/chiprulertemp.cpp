/*
 * Drives a thermometer widget from two sources: parameters set its scale, line colour and starting
 * value, and UpdateValue then moves it with the first bound point. The starting value and the live
 * values both pass through ReadParaNumber, so they are read by the same rules.
 */
#include "board/chiprulertemp.h"

#include "board/chipkeyreaders.h"

CChipRulerTemp::CChipRulerTemp(QWidget *pParent) : RulerTemp(pParent)
{
    QFont objFont = font();
    objFont.setPixelSize(12);
    setFont(objFont);
    setShortStep(1);
    // Alpha 0 at both ends makes the background fully transparent, so what lies behind can show
    // through.
    setBgColorStart(QColor(255, 255, 255, 0));
    setBgColorEnd(QColor(255, 255, 255, 0));
    setLineColor(Qt::black);
    setBarColor(QColor(32, 128, 255));
    setBarBgColor(QColor(204, 204, 204));
}

void CChipRulerTemp::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // The base class receives each key, even one that ends in the warning below.
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor"))
        setLineColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("max"))
        setMaxValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("min"))
        setMinValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("preci"))
        setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaNumber(strValue));
    else
        WarnInvalidExtroPara("CChipRulerTemp::setExtroParaValue", strKey, strValue);
}

void CChipRulerTemp::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

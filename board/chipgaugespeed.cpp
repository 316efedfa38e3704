#include "board/chipgaugespeed.h"

#include "board/chipkeyreaders.h"
#include "model/datastore.h"

CChipGaugeSpeed::CChipGaugeSpeed(QWidget *pParent) : GaugeSpeed(pParent)
{
    setText(QString());
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
}

void CChipGaugeSpeed::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor"))
        setTextColor(ReadParaColor(strValue));
    else if (strKey == QLatin1String("uint"))
        setUnit(strValue);
    else if (strKey == QLatin1String("preci"))
        setPrecision(ReadParaInt(strValue));
    else if (strKey == QLatin1String("max"))
        setMaxValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("min"))
        setMinValue(ReadParaNumber(strValue));
    else if (strKey == QLatin1String("default"))
        setValue(ReadParaNumber(strValue));
    else
        WarnInvalidExtroPara("CChipGaugeSpeed::setExtroParaValue", strKey, strValue);
}

void CChipGaugeSpeed::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    if (!lstBindDatas.isEmpty())
        setText(GetDataName(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
    CChipData::SetBindDatas(lstBindDatas);
}

void CChipGaugeSpeed::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.first();
    if (stBind.DeviceID == nDeviceID && stBind.DataID == nDataID)
        setValue(ReadParaNumber(strValue));
}

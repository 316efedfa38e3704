/*
 * Connects a speed dial to its chip record: each parameter is stored and then tried on the dial,
 * the first bound point names it, and only a value IsFirstBinding accepts is displayed.
 */
#include "board/chipgaugespeed.h"

#include "board/chipdialparas.h"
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
    if (!ApplyDialChipPara(this, strKey, strValue))
        WarnInvalidExtroPara("CChipGaugeSpeed::setExtroParaValue", strKey, strValue);
}

void CChipGaugeSpeed::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // An empty list has no first point to read, so the text is kept.
    if (!lstBindDatas.isEmpty())
        setText(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
    CChipData::SetBindDatas(lstBindDatas);
}

void CChipGaugeSpeed::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Unreadable text sets 0.
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

/*
 * Connects a dial widget to its chip record: parameters are stored before they are applied to the
 * dial, the first bound point supplies the text, and only a value IsFirstBinding accepts reaches
 * setValue.
 */
#include "board/chipgauge.h"

#include "board/chipdialparas.h"
#include "model/datastore.h"

CChipGauge::CChipGauge(QWidget *pParent) : GaugePanel(pParent)
{
    setText(QString());
    QFont objFont = font();
    objFont.setPixelSize(10);
    setFont(objFont);
}

void CChipGauge::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (!ApplyDialChipPara(this, strKey, strValue))
        WarnInvalidExtroPara("CChipGauge::setExtroParaValue", strKey, strValue);
}

void CChipGauge::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // With no binding the earlier text stays.
    if (!lstBindDatas.isEmpty())
        setText(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
    CChipData::SetBindDatas(lstBindDatas);
}

void CChipGauge::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Unreadable text sets 0.
    if (IsFirstBinding(nDeviceID, nDataID))
        setValue(ReadParaNumber(strValue));
}

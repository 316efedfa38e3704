/*
 * Passes parameters, title and value on to the titled panel it is built on. A pair is stored in
 * the chip's list first, then handed to the matching panel setter; the unit goes there too, so
 * UpdateValue passes the bare value. SetBindDatas reads the stored list to decide about the title.
 */
#include "board/chipdatapanel.h"

#include "model/datastore.h"

#include <QDebug>

CChipDataPanel::CChipDataPanel(QWidget *pParent)
    : CKvTxtPanel(pParent)
{
}

void CChipDataPanel::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "bodercolor")
        setBorderColor(QColor(strValue));
    else if (strKey == "boderwidth")
        setBorderWidth(strValue.toInt());
    else if (strKey == "rd_b")
        setBorderRadius(strValue.toInt());
    else if (strKey == "c_top")
        setTopColor(QColor(strValue));
    else if (strKey == "c_bom")
        setBottomColor(QColor(strValue));
    else if (strKey == "tlcolor")
        setTitleColor(QColor(strValue));
    else if (strKey == "vlcolor")
        setValueColor(QColor(strValue));
    else if (strKey == "uint")
        setUnit(strValue);
    else if (strKey == "fs_t")
        setTitleFontSize(strValue.toInt());
    else if (strKey == "fs_v")
        setValueFontSize(strValue.toInt());
    else if (strKey == "tlname")
        setTitle(strValue);
    else
        qDebug() << "Invalid Extro Para:" << "CChipDataPanel::setExtroParaValue" << strKey << strValue;
}

void CChipDataPanel::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    // A stored tlname that is not empty keeps its place; with the key missing or empty, the first
    // point's name is shown.
    if (!lstBindDatas.isEmpty() && GetExtroParaValue("tlname").isEmpty())
        setTitle(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
}

void CChipDataPanel::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // first() must not be called on an empty list, so an unbound chip leaves here.
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        setValue(strValue);
}

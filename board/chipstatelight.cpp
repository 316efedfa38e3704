/*
 * Turns one point's text into a lamp colour, with optional blinking. The default parameter and the
 * live values of the first binding both end in ShowState, which compares the text with the stored
 * openV and closeV. These must therefore be set, with their colours, before default can show
 * anything meaningful.
 */
#include "board/chipstatelight.h"

#include "model/datastore.h"

CChipStateLight::CChipStateLight(QWidget *pParent)
    : CCtlStateLight(pParent)
{
}

void CChipStateLight::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "layout") {
        SetTextPosition(strValue.toInt());
    } else if (strKey == "shpsq") {
        SetSquareShape(strValue == "ON");
    } else if (strKey == "default") {
        ShowState(strValue);
    } else if (strKey == "tagshow") {
        SetTextVisible(strValue == "ON");
    } else if (strKey == "tagcolor") {
        SetTextColor(QColor(strValue));
    } else if (strKey == "fsize") {
        QFont objFont = font();
        // A text that is no number reads as 0, which QFont refuses, so the old size stays.
        objFont.setPixelSize(static_cast<int>(strValue.toUInt()));
        setFont(objFont);
    } else if (strKey == "openSk") {
        m_bShrinkOnOpen = strValue == "ON";
        // The lamp keeps no state of its own, so the shown colour is compared with openC to tell
        // whether it is open. Turning openSk on while the lamp is open thus starts the blinking
        // without waiting for a new value.
        SetShrink(GetStateColor() == QColor(GetExtroParaValue("openC")) && m_bShrinkOnOpen);
    } else if (strKey == "shrkHz") {
        SetShrinkFreq(strValue.toInt());
    }
    // openV, closeV, openC, closeC are read when a value arrives.
}

void CChipStateLight::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    if (!lstBindDatas.isEmpty())
        SetText(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
}

void CChipStateLight::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        ShowState(strValue);
}

void CChipStateLight::ShowState(const QString &strValue)
{
    // The texts must match exactly: with openV "1", a value of "1.0" is not open. If both
    // parameters hold the same text, the open branch wins.
    if (strValue == GetExtroParaValue("openV")) {
        SetStateColor(QColor(GetExtroParaValue("openC")));
        SetShrink(m_bShrinkOnOpen);
    } else if (strValue == GetExtroParaValue("closeV")) {
        SetStateColor(QColor(GetExtroParaValue("closeC")));
        SetShrink(false);
    }
}

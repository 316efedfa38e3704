/*
 * Shows the first bound point as an on or off picture and turns a click into a confirmed write.
 * Incoming values and the "default" parameter both go through showValue, which compares them with
 * the "openV" and "closeV" parameters. A click takes the other way: slOperClicked puts the picture
 * back, asks, and then writes one of those same two values.
 */
#include "board/chippicswitch.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipwrites.h"
#include "board/switchvaluematch.h"

CChipPicSwitch::CChipPicSwitch(QWidget *pParent)
    : CImageSwitch(pParent)
{
    setButtonStyle(ButtonStyle_1);
    connect(this, &CImageSwitch::checkedChanged, this, &CChipPicSwitch::slOperClicked);
}

void CChipPicSwitch::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // Runs first, so that the base class has the key before a branch acts on it. As "default" is
    // compared with "openV" and "closeV" at once, those two must be set before it.
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "ro")
        setCheckable(strValue == "ON");
    else if (strKey == "default")
        showValue(strValue);
    else if (strKey == "styl")
        setButtonStyle(static_cast<ButtonStyle>(strValue.toUInt()));
    else if (strKey == "openPh")
        setImageOn(strValue);
    else if (strKey == "closePh")
        setImageOff(strValue);
    // openV and closeV are read when needed; other keys are ignored.
}

void CChipPicSwitch::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        showValue(strValue);
}

void CChipPicSwitch::showValue(const QString &strValue)
{
    // A value that matches neither text leaves the picture as it is; one that matches both ends as
    // off, since that test runs last.
    if (IsSwitchValue(strValue, GetExtroParaValue("openV")))
        setChecked(true);
    if (IsSwitchValue(strValue, GetExtroParaValue("closeV")))
        setChecked(false);
}

void CChipPicSwitch::slOperClicked(bool bChecked)
{
    // The picture has flipped already; it shows the device's state until the
    // written value comes back.
    setChecked(!bChecked);
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    if (!AskYesNo(GetMsgText(86), QString()))
        return;
    // bChecked is still the state the click asked for, so true writes "openV" and false "closeV".
    WriteBindValue(m_lstBindDatas.first(), GetExtroParaValue(bChecked ? "openV" : "closeV"));
}

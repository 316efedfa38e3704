/*
 * Shows and operates one on/off point while keeping the requested state apart from the shown one.
 * Live values and the default parameter reach showValue, which sets the switch by comparing with
 * openV and closeV. A click runs slOperClicked, which undoes the flip, asks the user and writes;
 * the look changes later, through UpdateValue.
 */
#include "board/chipswitch.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipwrites.h"
#include "board/switchvaluematch.h"

CChipSwitch::CChipSwitch(QWidget *pParent)
    : SwitchButton(pParent)
{
    setButtonStyle(ButtonStyle_Rect);
    setBgColorOn(QColor(162, 121, 197));
    setShowText(false);
    setShowCircle(true);
    setReadOnly(true);
    connect(this, &SwitchButton::siClicked, this, &CChipSwitch::slOperClicked);
}

void CChipSwitch::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "openN") {
        setShowText(!strValue.isEmpty());
        setTextOn(strValue);
    } else if (strKey == "closeN") {
        setShowText(!strValue.isEmpty());
        setTextOff(strValue);
    } else if (strKey == "ro") {
        // ON means that the user may operate the switch, hence the reversed test; any other text
        // locks it, as the constructor does.
        setReadOnly(strValue != "ON");
    } else if (strKey == "default") {
        showValue(strValue);
    }
    // openV and closeV are read when needed; other keys are ignored.
}

void CChipSwitch::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        showValue(strValue);
}

void CChipSwitch::showValue(const QString &strValue)
{
    // The two tests are independent: a value matching neither leaves the switch alone, and one
    // matching both ends up off because the second test runs last.
    if (IsSwitchValue(strValue, GetExtroParaValue("openV")))
        setChecked(true);
    if (IsSwitchValue(strValue, GetExtroParaValue("closeV")))
        setChecked(false);
}

void CChipSwitch::slOperClicked()
{
    // The widget has flipped already; it shows the device's state until the
    // written value comes back.
    const bool bNewState = checked();
    setChecked(!bNewState);
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    if (!AskYesNo(GetMsgText(86), QString()))
        return;
    // From off, a click makes bNewState true, so the switch is put back to off and openV is
    // written after a yes.
    WriteBindValue(m_lstBindDatas.first(), GetExtroParaValue(bNewState ? "openV" : "closeV"));
}

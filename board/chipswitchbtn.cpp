/*
 * Toggles the first bound point without asking, based on the state it last reported. UpdateValue
 * turns incoming values into the open state, and slBtnPressed reads that state to choose between
 * openV and closeV. The slot does not set the open state itself.
 */
#include "board/chipswitchbtn.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipbuttonlook.h"
#include "board/chipwrites.h"
#include "board/switchvaluematch.h"
#include "model/datastore.h"

#include <QDebug>

CChipSwitchBtn::CChipSwitchBtn(QWidget *pParent)
    : CKvSwitchButton(pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &CKvSwitchButton::pressed, this, &CChipSwitchBtn::slBtnPressed);
}

void CChipSwitchBtn::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // The look keys shared by button chips are tried first; true means the key has been dealt
    // with.
    if (TakeChipButtonLook(this, font(), strKey, strValue))
        return;
    if (strKey == "openC") {
        setOpenColor(QColor(strValue));
    } else if (strKey == "closeC") {
        setCloseColor(QColor(strValue));
    } else if (strKey == "openN") {
        setOpenTitle(strValue);
    } else if (strKey == "closeN") {
        setCloseTitle(strValue);
    } else if (strKey == "ro") {
        // ON allows the user to operate the button; slBtnPressed checks this before it writes.
        setUsrCtrlState(strValue == "ON");
    } else if (strKey != "openV" && strKey != "closeV") {
        qDebug() << "Invalid Extro Para:" << "CChipSwitchBtn::setExtroParaValue" << strKey << strValue;
    }
}

void CChipSwitchBtn::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    // The title comes from the first point's label; an empty list leaves the earlier title in
    // place.
    if (!lstBindDatas.isEmpty())
        setDefaultTitle(GetDataLabel(lstBindDatas.first().DeviceID, lstBindDatas.first().DataID));
}

void CChipSwitchBtn::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    // Only openV is compared, so a value matching neither parameter shows as closed, and the next
    // press then writes openV.
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        setOpenState(IsSwitchValue(strValue, GetExtroParaValue("openV")));
}

void CChipSwitchBtn::slBtnPressed()
{
    // Checked before the user control state, so an unbound button shows the message even when the
    // user may not operate it.
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    if (!getUsrCtrlState())
        return;
    WriteBindValue(m_lstBindDatas.first(), GetExtroParaValue(getOpenState() ? "closeV" : "openV"));
}

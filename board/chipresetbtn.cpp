/*
 * Sends one configured text to the bound points on press and another on release. Both slots go
 * through writeAll, which works on the binding list kept by CChipData. The two texts are looked up
 * at each press or release, so a changed parameter takes effect the next time.
 */
#include "board/chipresetbtn.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipbuttonlook.h"
#include "board/chipwrites.h"

#include <QDebug>

CChipResetBtn::CChipResetBtn(QWidget *pParent)
    : ColorButton(pParent)
{
    SetUpChipColorButton(this);
    connect(this, &ColorButton::pressed, this, &CChipResetBtn::slBtnPressed);
    connect(this, &ColorButton::released, this, &CChipResetBtn::slBtnReleased);
}

void CChipResetBtn::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    // Handed on first because the slots read openV and closeV back through GetExtroParaValue; the
    // branches below do nothing for those two keys.
    CChipData::setExtroParaValue(strKey, strValue);
    if (TakeChipButtonLook(this, textFont(), strKey, strValue))
        return;
    if (strKey == "openC") {
        setPressedColor(QColor(strValue));
    } else if (strKey == "closeC") {
        setNormalColor(QColor(strValue));
    } else if (strKey == "tlname") {
        setText(strValue);
    } else if (strKey != "openV" && strKey != "closeV") {
        qDebug() << "Invalid Extro Para:" << "CChipResetBtn::setExtroParaValue" << strKey << strValue;
    }
}

bool CChipResetBtn::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

void CChipResetBtn::slBtnPressed()
{
    writeAll(GetExtroParaValue("openV"));
}

void CChipResetBtn::slBtnReleased()
{
    writeAll(GetExtroParaValue("closeV"));
}

void CChipResetBtn::writeAll(const QString &strValue)
{
    // An unbound button shows the message on the press and again on the release.
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    WriteBindsUntilFailure(m_lstBindDatas, strValue);
}

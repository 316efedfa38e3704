/*
 * Turns a click into a write of one stored command to the bound points, and answers with a toast
 * instead while the bindings or the command are missing. Parameters and bindings may arrive in
 * either order, because both paths end in showCaption, which works the caption out afresh from
 * what is held by then.
 */
#include "board/chipcmdbtn.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipbuttonlook.h"
#include "board/chipwrites.h"
#include "model/datastore.h"

#include <QDebug>

CChipCMDBtn::CChipCMDBtn(QWidget *pParent)
    : ColorButton(pParent)
{
    SetUpChipColorButton(this);
    QFont objFont = textFont();
    objFont.setPixelSize(20);
    setTextFont(objFont);
    connect(this, &ColorButton::clicked, this, &CChipCMDBtn::slBtnClicked);
}

void CChipCMDBtn::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // The look keys shared by button chips are tried first; a key taken there never reaches the
    // chain below.
    if (TakeChipButtonLook(this, textFont(), strKey, strValue))
        return;
    if (strKey == "backcolor") {
        setNormalColor(QColor(strValue));
    } else if (strKey == "text") {
        m_strText = strValue;
        showCaption();
    } else if (strKey == "cmd") {
        m_strCmd = strValue;
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipCMDBtn::setExtroParaValue" << strKey << strValue;
    }
}

void CChipCMDBtn::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    showCaption();
}

bool CChipCMDBtn::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

void CChipCMDBtn::showCaption()
{
    // A configured text wins over the first point's label; with neither a text nor a binding the
    // caption is empty.
    if (!m_strText.isEmpty() || m_lstBindDatas.isEmpty())
        setText(m_strText);
    else
        setText(GetDataLabel(m_lstBindDatas.first().DeviceID, m_lstBindDatas.first().DataID));
}

void CChipCMDBtn::slBtnClicked()
{
    if (m_lstBindDatas.isEmpty() || m_strCmd.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    WriteBindsUntilFailure(m_lstBindDatas, m_strCmd);
}

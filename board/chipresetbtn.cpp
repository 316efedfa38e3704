#include "board/chipresetbtn.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chipwrites.h"

#include <QDebug>

CChipResetBtn::CChipResetBtn(QWidget *pParent)
    : ColorButton(pParent)
{
    setCheckable(false);
    setShowSuperText(false);
    setTextAlign(TextAlign_Center_Center);
    setBorderColor(QColor("#FF600060"));
    setNormalColor(QColor("#FF20c080"));
    setTextColor(QColor("#FFFFFFFF"));
    QFont objFont = textFont();
    objFont.setWeight(QFont::Bold);
    setTextFont(objFont);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &ColorButton::pressed, this, &CChipResetBtn::slBtnPressed);
    connect(this, &ColorButton::released, this, &CChipResetBtn::slBtnReleased);
}

void CChipResetBtn::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "bodercolor") {
        setBorderColor(QColor(strValue));
    } else if (strKey == "boderwidth") {
        setBorderWidth(strValue.toInt());
    } else if (strKey == "rd_b") {
        setBorderRadius(strValue.toInt());
    } else if (strKey == "openC") {
        setPressedColor(QColor(strValue));
    } else if (strKey == "closeC") {
        setNormalColor(QColor(strValue));
    } else if (strKey == "tlcolor") {
        setTextColor(QColor(strValue));
    } else if (strKey == "fsize") {
        QFont objFont = textFont();
        objFont.setPixelSize(strValue.toInt());
        objFont.setWeight(QFont::Bold);
        setTextFont(objFont);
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
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    WriteBindsUntilFailure(m_lstBindDatas, strValue);
}

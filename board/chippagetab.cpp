#include "board/chippagetab.h"

#include "model/pagestore.h"

#include <QDebug>
#include <QMetaMethod>

CChipPageTab::CChipPageTab(QWidget *pParent)
    : ColorButton(pParent)
{
    setCheckable(true);
    setShowSuperText(false);
    setTextAlign(TextAlign_Center_Center);
    setBorderColor(QColor("#FF600060"));
    setNormalColor(QColor("#FF600060"));
    setTextColor(QColor("#FFFFFFFF"));
    QFont objFont = textFont();
    objFont.setPixelSize(20);
    objFont.setWeight(QFont::Bold);
    setTextFont(objFont);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &ColorButton::pressed, this, &CChipPageTab::slBtnClicked);
    // The board shows the page; a parent without that slot is not a board.
    if (pParent != nullptr && pParent->metaObject()->indexOfSlot("slPageChanged(qint32)") >= 0)
        connect(this, SIGNAL(siPageChaned(qint32)), pParent, SLOT(slPageChanged(qint32)));
}

void CChipPageTab::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "text") {
        setText(strValue);
    } else if (strKey == "fsize") {
        QFont objFont = textFont();
        objFont.setPixelSize(static_cast<int>(strValue.toUInt()));
        objFont.setWeight(QFont::Bold);
        setTextFont(objFont);
    } else if (strKey == "tlcolor") {
        setTextColor(QColor(strValue));
    } else if (strKey == "bodercolor") {
        setBorderColor(QColor(strValue));
    } else if (strKey == "boderwidth") {
        setBorderWidth(strValue.toInt());
    } else if (strKey == "rd_b") {
        setBorderRadius(strValue.toInt());
    } else if (strKey == "backcolor") {
        setNormalColor(QColor(strValue));
    } else if (strKey == "pageid") {
        m_nPageID = strValue.toInt();
        setSuperText(GetPageName(static_cast<quint32>(qMax(0, m_nPageID))) + "-" + QString::number(m_nPageID));
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipPageTab::setExtroParaValue" << strKey << strValue;
    }
}

void CChipPageTab::SetEditMode(bool bIsEdit)
{
    setShowSuperText(bIsEdit);
}

bool CChipPageTab::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

void CChipPageTab::slBtnClicked()
{
    // Checked says which page the board shows, and the board sets it: the
    // press flipped it, so it is put back before the page is asked for.
    setChecked(!isChecked());
    emit siPageChaned(m_nPageID);
}

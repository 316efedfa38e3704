#include "board/chippagetab.h"

#include "board/chipbuttonlook.h"
#include "model/pagestore.h"

#include <QDebug>
#include <QMetaMethod>

CChipPageTab::CChipPageTab(QWidget *pParent)
    : ColorButton(pParent)
{
    // The look of the command button, checkable, on a purple face.
    SetUpChipColorButton(this);
    setCheckable(true);
    setNormalColor(QColor("#FF600060"));
    QFont objFont = textFont();
    objFont.setPixelSize(20);
    setTextFont(objFont);
    connect(this, &ColorButton::pressed, this, &CChipPageTab::slBtnClicked);
    // The board shows the page; a parent without that slot is not a board.
    if (pParent != nullptr && pParent->metaObject()->indexOfSlot("slPageChanged(qint32)") >= 0)
        connect(this, SIGNAL(siPageChaned(qint32)), pParent, SLOT(slPageChanged(qint32)));
}

void CChipPageTab::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (TakeChipButtonLook(this, textFont(), strKey, strValue))
        return;
    if (strKey == "text") {
        setText(strValue);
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

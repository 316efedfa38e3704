/*
 * A label whose text, colours and font come from parameters; each colour or font key changes a
 * copy of the present palette or font, so the keys do not undo one another.
 */
#include "board/chiptext.h"

#include <QDebug>

CChipText::CChipText(QWidget *pParent)
    : QLabel(pParent)
{
    // Without this the label would not paint its Window colour, and backcolor would have no
    // visible effect.
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
}

void CChipText::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == "text") {
        setText(strValue);
    } else if (strKey == "color" || strKey == "backcolor") {
        QPalette objPalette = palette();
        objPalette.setColor(strKey == "color" ? QPalette::WindowText : QPalette::Window, QColor(strValue));
        setPalette(objPalette);
    } else if (strKey == "fsize") {
        QFont objFont = font();
        objFont.setPixelSize(static_cast<int>(strValue.toUInt()));
        setFont(objFont);
    } else if (strKey == "t_bd") {
        QFont objFont = font();
        objFont.setWeight(strValue == "ON" ? QFont::Bold : QFont::Normal);
        setFont(objFont);
    } else {
        qDebug() << "Invalid Extro Para:" << "CChipText::setExtroParaValue" << strKey << strValue;
    }
}

bool CChipText::IsRefreshDue(bool bVisible)
{
    // No bound point's value is shown here, so visibility makes no difference.
    Q_UNUSED(bVisible)
    return false;
}

#pragma once

// The look the button chips (command, reset, switch, page tab) share: how a
// painted chip button starts, and the board keys of its border and text.

#include <QColor>
#include <QFont>
#include <QString>

class ColorButton;

// A plain, uncheckable button: no super text, centred bold white text on a
// green face inside a purple border, growing with its chip.
void SetUpChipColorButton(ColorButton *pButton);

// Takes a border or text key (border colour, width and radius, text colour,
// text pixel size in bold on objFont); false for any other key.
template <typename Button>
bool TakeChipButtonLook(Button *pButton, const QFont &objFont, const QString &strKey, const QString &strValue)
{
    if (strKey == "bodercolor") {
        pButton->setBorderColor(QColor(strValue));
    } else if (strKey == "boderwidth") {
        pButton->setBorderWidth(strValue.toInt());
    } else if (strKey == "rd_b") {
        pButton->setBorderRadius(strValue.toInt());
    } else if (strKey == "tlcolor") {
        pButton->setTextColor(QColor(strValue));
    } else if (strKey == "fsize") {
        QFont objSized = objFont;
        objSized.setPixelSize(strValue.toInt());
        objSized.setWeight(QFont::Bold);
        pButton->setTextFont(objSized);
    } else {
        return false;
    }
    return true;
}

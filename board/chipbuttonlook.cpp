/*
 * Gives a chip's button its starting look, parts of which the keys taken by TakeChipButtonLook can
 * later replace.
 */
#include "board/chipbuttonlook.h"

#include "widgets/colorbutton.h"

void SetUpChipColorButton(ColorButton *pButton)
{
    pButton->setCheckable(false);
    pButton->setShowSuperText(false);
    pButton->setTextAlign(ColorButton::TextAlign_Center_Center);
    pButton->setBorderColor(QColor("#FF600060"));
    pButton->setNormalColor(QColor("#FF20c080"));
    pButton->setTextColor(QColor("#FFFFFFFF"));
    // Starting from the button's own font changes the weight and keeps family and size.
    QFont objFont = pButton->textFont();
    objFont.setWeight(QFont::Bold);
    pButton->setTextFont(objFont);
    pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

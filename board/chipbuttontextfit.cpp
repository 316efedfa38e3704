/*
 * Refits a button's text at each resize. Every fit starts from the full text and the font kept at
 * construction, not from what is shown, so a button that was narrowed and widened again gets its
 * larger text back.
 */
#include "board/chipbuttontextfit.h"

#include "app/outsidetext.h"
#include "widgets/textfit.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// Being a child of the button, the filter is destroyed with it.
CChipButtonTextFit::CChipButtonTextFit(QPushButton *pButton, const QString &strText)
    : QObject(pButton), m_pButton(pButton), m_strText(strText), m_objFont(pButton->font())
{
    m_pButton->setText(strText);
    m_pButton->setSizePolicy(QSizePolicy::Ignored, m_pButton->sizePolicy().verticalPolicy());
    m_pButton->installEventFilter(this);
}

void CChipButtonTextFit::Fit()
{
    QStyleOptionButton objOption;
    objOption.initFrom(m_pButton);
    objOption.text = m_strText;
    // The room the style (and the style sheet's padding) leaves for the label.
    const QRect objContents = m_pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &objOption, m_pButton);
    const TEXT_FIT_S stFit = FitTextInBox(m_strText, m_objFont, objContents.size());
    // Setting a font or text can start a new layout pass, so both are set only when they differ.
    if (m_pButton->font() != stFit.objFont)
        m_pButton->setFont(stFit.objFont);
    if (m_pButton->text() != stFit.strText)
        m_pButton->setText(stFit.strText);
    m_pButton->setToolTip(stFit.bElided ? BoundedShownText(m_strText) : QString());
}

bool CChipButtonTextFit::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pButton && pEvent->type() == QEvent::Resize)
        Fit();
    // The event is passed on, so the button still handles its own resize.
    return QObject::eventFilter(pWatched, pEvent);
}

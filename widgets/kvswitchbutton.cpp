/*
 * Paints a rounded two-state button and reports presses without acting on them. Each setter
 * compares first and asks for a repaint only on a real change, so an owner can push the same
 * device value repeatedly without causing repaints. Painting and tooltip both work from
 * fittedTitle(), so the whole title pops up just when the drawn one is cut. Hover and user control
 * are inputs of the fill colour, which is why a change of either repaints.
 */
#include "widgets/kvswitchbutton.h"

#include "widgets/buttonlook.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

// The colours are written as #AARRGGBB and are all opaque. The other defaults stand in the class:
// a new button is closed, has empty titles and lets the user press it.
CKvSwitchButton::CKvSwitchButton(QWidget *parent)
    : QWidget(parent),
      m_objBorderColor("#FF005CA9"),
      m_objTextColor("#FF000000"),
      m_objCloseColor("#FFC0C0C0"),
      m_objOpenColor("#FF04FC05")
{
}

CKvSwitchButton::~CKvSwitchButton() = default;

QSize CKvSwitchButton::sizeHint() const
{
    return QSize(100, 50);
}

QSize CKvSwitchButton::minimumSizeHint() const
{
    return QSize(10, 5);
}

// Emits nothing, so an owner that answers pressed() by setting the state cannot start a loop.
void CKvSwitchButton::setOpenState(bool bIsOpen)
{
    if (bIsOpen == m_bOpen)
        return;
    m_bOpen = bIsOpen;
    update();
}

void CKvSwitchButton::setUsrCtrlState(bool bCtrl)
{
    if (bCtrl == m_bUserCtrl)
        return;
    m_bUserCtrl = bCtrl;
    update();
}

void CKvSwitchButton::setBorderRadius(int nRadius)
{
    if (nRadius == m_nBorderRadius)
        return;
    m_nBorderRadius = nRadius;
    update();
}

// The width also goes into the title box, so it can change how the title is fitted, not just the
// frame.
void CKvSwitchButton::setBorderWidth(int nWidth)
{
    if (nWidth == m_nBorderWidth)
        return;
    m_nBorderWidth = nWidth;
    update();
}

void CKvSwitchButton::setBorderColor(const QColor &objColor)
{
    if (objColor == m_objBorderColor)
        return;
    m_objBorderColor = objColor;
    update();
}

void CKvSwitchButton::setDefaultTitle(const QString &strTitle)
{
    if (strTitle == m_strDefaultTitle)
        return;
    m_strDefaultTitle = strTitle;
    update();
}

void CKvSwitchButton::setOpenTitle(const QString &strTitle)
{
    if (strTitle == m_strOpenTitle)
        return;
    m_strOpenTitle = strTitle;
    update();
}

void CKvSwitchButton::setCloseTitle(const QString &strTitle)
{
    if (strTitle == m_strCloseTitle)
        return;
    m_strCloseTitle = strTitle;
    update();
}

// Only the starting point of the fitting: the title is drawn in the font that FitTextInBox hands
// back.
void CKvSwitchButton::setTextFont(const QFont &objFont)
{
    if (objFont == m_objTextFont)
        return;
    m_objTextFont = objFont;
    update();
}

void CKvSwitchButton::setTextColor(const QColor &objColor)
{
    if (objColor == m_objTextColor)
        return;
    m_objTextColor = objColor;
    update();
}

void CKvSwitchButton::setCloseColor(const QColor &objColor)
{
    if (objColor == m_objCloseColor)
        return;
    m_objCloseColor = objColor;
    update();
}

void CKvSwitchButton::setOpenColor(const QColor &objColor)
{
    if (objColor == m_objOpenColor)
        return;
    m_objOpenColor = objColor;
    update();
}

bool CKvSwitchButton::event(QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        m_bHover = true;
        update();
    } else if (event->type() == QEvent::Leave) {
        m_bHover = false;
        update();
    } else if (event->type() == QEvent::ToolTip) {
        // A title the button had to cut shows whole; else the owner's tooltip, if any.
        const TEXT_FIT_S stFit = fittedTitle();
        if (stFit.bElided) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), currentTitle(), this);
            // Stops here, so the base class does not put the owner's tooltip in place of the whole
            // title.
            return true;
        }
    }
    return QWidget::event(event);
}

// The base handler is not called, so the press stays accepted and does not travel on to the
// parent, even while user control is off.
void CKvSwitchButton::mousePressEvent(QMouseEvent *)
{
    if (isEnabled() && m_bUserCtrl)
        emit pressed();
}

void CKvSwitchButton::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The frame goes first, because its fill would cover the title.
    drawFrame(&objPainter);
    drawTitle(&objPainter);
}

void CKvSwitchButton::drawFrame(QPainter *pPainter)
{
    pPainter->save();
    // A QPen of width 0 still draws a one-pixel line, so a button without a border needs NoPen.
    if (m_nBorderWidth > 0)
        pPainter->setPen(QPen(m_objBorderColor, m_nBorderWidth));
    else
        pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(SwitchButtonFill(m_bOpen, m_objOpenColor, m_objCloseColor, m_bHover, m_bUserCtrl));
    pPainter->drawRoundedRect(ButtonFrameRect(size(), m_nBorderWidth), m_nBorderRadius, m_nBorderRadius);
    pPainter->restore();
}

QString CKvSwitchButton::currentTitle() const
{
    return SwitchButtonTitle(m_bOpen, m_strDefaultTitle, m_strOpenTitle, m_strCloseTitle);
}

TEXT_FIT_S CKvSwitchButton::fittedTitle() const
{
    return FitTextInBox(currentTitle(), m_objTextFont, SwitchButtonTitleBox(size(), m_nBorderWidth).size());
}

void CKvSwitchButton::drawTitle(QPainter *pPainter)
{
    const TEXT_FIT_S stFit = fittedTitle();
    pPainter->save();
    pPainter->setPen(m_objTextColor);
    pPainter->setFont(stFit.objFont);
    pPainter->drawText(SwitchButtonTitleBox(size(), m_nBorderWidth), Qt::AlignCenter, stFit.strText);
    pPainter->restore();
}

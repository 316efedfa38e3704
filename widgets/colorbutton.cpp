/*
 * Draws a rounded push button and turns mouse input into its state and signals. The button filters
 * its own events: the filter keeps the held state and the drag, then lets presses and releases
 * through to the handlers, which flip the check and emit the signals. Setters store a value and,
 * where painting depends on it, ask for a repaint; paintEvent then lays down the background, the
 * texts and the check mark in that order. Drawing and tooltip both take their texts from
 * fittedTexts(), so the tip goes by the same cut that the painting shows.
 */
#include "widgets/colorbutton.h"

#include "widgets/buttonlook.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace {
// Only one button can be held at a time, so one press point serves them all.
QPoint s_objPressPos;
}

// Both text fonts are copied from the widget's font at this moment; a later setFont() changes the
// check mark only, which reads font() when drawn.
ColorButton::ColorButton(QWidget *parent)
    : QWidget(parent),
      m_objBorderColor(180, 180, 180),
      m_strSuperText("1"),
      m_objSuperTextFont(font()),
      m_objSuperTextColor(230, 230, 230),
      m_objTextFont(font()),
      m_objTextColor(230, 230, 230),
      m_objNormalColor(80, 80, 80),
      m_objPressedColor(30, 30, 30)
{
    // As its own filter the button sees an event before event() and the mouse handlers do, so the
    // held state is already up to date when they run.
    installEventFilter(this);
}

ColorButton::~ColorButton() = default;

QSize ColorButton::sizeHint() const
{
    return QSize(100, 50);
}

QSize ColorButton::minimumSizeHint() const
{
    return QSize(30, 20);
}

void ColorButton::setBorderRadius(int borderRadius)
{
    if (borderRadius == m_nBorderRadius)
        return;
    m_nBorderRadius = borderRadius;
    update();
}

// A width of 0 or less draws no outline. The width also goes into the frame rectangle and the
// fitting of the texts, so it can change how much text is shown.
void ColorButton::setBorderWidth(int borderWidth)
{
    if (borderWidth == m_nBorderWidth)
        return;
    m_nBorderWidth = borderWidth;
    update();
}

void ColorButton::setBorderColor(const QColor &borderColor)
{
    if (borderColor == m_objBorderColor)
        return;
    m_objBorderColor = borderColor;
    update();
}

void ColorButton::setShowSuperText(bool showSuperText)
{
    if (showSuperText == m_bShowSuperText)
        return;
    m_bShowSuperText = showSuperText;
    update();
}

void ColorButton::setSuperText(const QString &superText)
{
    if (superText == m_strSuperText)
        return;
    m_strSuperText = superText;
    update();
}

void ColorButton::setSuperTextFont(const QFont &superTextFont)
{
    if (superTextFont == m_objSuperTextFont)
        return;
    m_objSuperTextFont = superTextFont;
    update();
}

void ColorButton::setSuperTextAlign(const ColorButton::TextAlign &superTextAlign)
{
    if (superTextAlign == m_enSuperTextAlign)
        return;
    m_enSuperTextAlign = superTextAlign;
    update();
}

void ColorButton::setSuperTextColor(const QColor &superTextColor)
{
    if (superTextColor == m_objSuperTextColor)
        return;
    m_objSuperTextColor = superTextColor;
    update();
}

void ColorButton::setText(const QString &text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    update();
}

void ColorButton::setTextFont(const QFont &textFont)
{
    if (textFont == m_objTextFont)
        return;
    m_objTextFont = textFont;
    update();
}

void ColorButton::setTextAlign(const ColorButton::TextAlign &textAlign)
{
    if (textAlign == m_enTextAlign)
        return;
    m_enTextAlign = textAlign;
    update();
}

void ColorButton::setTextColor(const QColor &textColor)
{
    if (textColor == m_objTextColor)
        return;
    m_objTextColor = textColor;
    update();
}

void ColorButton::setNormalColor(const QColor &normalColor)
{
    if (normalColor == m_objNormalColor)
        return;
    m_objNormalColor = normalColor;
    update();
}

void ColorButton::setPressedColor(const QColor &pressedColor)
{
    if (pressedColor == m_objPressedColor)
        return;
    m_objPressedColor = pressedColor;
    update();
}

// Painting does not depend on this flag, so no repaint is asked for; it is read afresh at each
// mouse move.
void ColorButton::setCanMove(bool canMove)
{
    m_bCanMove = canMove;
}

// QPixmap has no equality operator, hence no check for an unchanged value. A null picture brings
// back the fill, the border and the texts.
void ColorButton::setBgImage(const QPixmap &bgImage)
{
    m_objBgImage = bgImage;
    update();
}

void ColorButton::setColorMode(const ColorButton::ColorMode &colorMode)
{
    if (colorMode == m_enColorMode)
        return;
    m_enColorMode = colorMode;
    update();
}

// Works without the button being checkable and emits no signal, so callers can set the state
// without setting off their own slots.
void ColorButton::setChecked(bool checked)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    update();
}

// Decides only whether a press flips the check; a check already set stays and is still drawn.
void ColorButton::setCheckable(bool bIsAble)
{
    m_bCheckable = bIsAble;
}

bool ColorButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || !isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *pMouse = static_cast<QMouseEvent *>(event);
        // Only a left press counts as holding. The event then goes on to mousePressEvent, which
        // does the check and the signal.
        if (pMouse->button() == Qt::LeftButton && rect().contains(pMouse->pos())) {
            s_objPressPos = pMouse->pos();
            m_bPressed = true;
            update();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_bPressed && m_bCanMove) {
            // The pointer and the press point are both in the button's own coordinates, which
            // travel with it, so the press point stays fixed for the whole drag.
            move(ColorButtonMovedPos(pos(), static_cast<QMouseEvent *>(event)->pos(), s_objPressPos));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Cleared before the event goes on, so slots on released() and clicked() find isPressed()
        // false.
        if (m_bPressed) {
            m_bPressed = false;
            update();
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Taken here: passed on, it would reach the press handler and flip the check again.
        emit siDoubleClicked();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ColorButton::mousePressEvent(QMouseEvent *)
{
    if (!isEnabled())
        return;
    // The check flips before the signal, so a slot on pressed() reads the new state from
    // isChecked().
    if (m_bCheckable) {
        m_bChecked = !m_bChecked;
        update();
    }
    emit pressed();
}

void ColorButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!isEnabled())
        return;
    emit released();
    emit clicked();
}

void ColorButton::hideEvent(QHideEvent *event)
{
    // A button hidden while held may not get its release; without this it would come back painted
    // as pressed.
    m_bPressed = false;
    QWidget::hideEvent(event);
}

void ColorButton::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    // A picture takes the place of the texts too, while the check mark comes last and so lies over
    // either background.
    if (m_objBgImage.isNull())
        drawText(&objPainter);
    if (m_bChecked)
        drawCheck(&objPainter);
}

void ColorButton::drawBg(QPainter *pPainter)
{
    pPainter->save();
    const QRect objFrame = ButtonFrameRect(size(), m_nBorderWidth);
    if (m_objBgImage.isNull()) {
        if (m_nBorderWidth > 0)
            pPainter->setPen(QPen(m_objBorderColor, m_nBorderWidth));
        else
            pPainter->setPen(Qt::NoPen);
        pPainter->setBrush(ColorButtonBrush(m_enColorMode, m_objNormalColor, m_objPressedColor, m_bPressed, height()));
        pPainter->drawRoundedRect(objFrame, m_nBorderRadius, m_nBorderRadius);
    } else {
        // The picture keeps its proportions and is centred in the widget. With a button of 100 by
        // 50 and a frame of 96 by 46, a picture of 200 by 100 shrinks to 92 by 46 and lands at (4,
        // 2).
        const QPixmap objScaled =
            m_objBgImage.scaled(objFrame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pPainter->drawPixmap((width() - objScaled.width()) / 2, (height() - objScaled.height()) / 2, objScaled);
    }
    pPainter->restore();
}

COLOR_BUTTON_TEXTS_S ColorButton::fittedTexts() const
{
    // Worked out anew at each call, so size, check or text changes need no cache reset. A hidden
    // super text goes in as an empty string, which leaves nothing of it to cut or to show in the
    // tip.
    return FitColorButtonTexts(size(), m_nBorderWidth, m_bChecked, m_bShowSuperText ? m_strSuperText : QString(),
                               m_objSuperTextFont, m_enSuperTextAlign, m_strText, m_objTextFont, m_enTextAlign);
}

bool ColorButton::event(QEvent *event)
{
    // With a picture no text is painted, so none can be cut and the owner's tooltip applies.
    if (event->type() == QEvent::ToolTip && m_objBgImage.isNull()) {
        // Only a text the button had to cut shows whole; else the owner's tooltip, if any.
        const COLOR_BUTTON_TEXTS_S stTexts = fittedTexts();
        QStringList objWhole;
        if (stTexts.stSuper.bElided)
            objWhole << m_strSuperText;
        if (stTexts.stText.bElided)
            objWhole << m_strText;
        if (!objWhole.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), objWhole.join('\n'), this);
            return true;
        }
    }
    return QWidget::event(event);
}

void ColorButton::drawText(QPainter *pPainter)
{
    // Box, font and text come from one fit and belong together; drawing with the member font or
    // the whole text could overrun the box.
    const COLOR_BUTTON_TEXTS_S stTexts = fittedTexts();
    pPainter->save();
    if (m_bShowSuperText) {
        pPainter->setPen(m_objSuperTextColor);
        pPainter->setFont(stTexts.stSuper.objFont);
        pPainter->drawText(stTexts.objSuperBox, int(ColorButtonTextFlags(m_enSuperTextAlign)),
                           stTexts.stSuper.strText);
    }
    pPainter->setPen(m_objTextColor);
    pPainter->setFont(stTexts.stText.objFont);
    pPainter->drawText(stTexts.objTextBox, int(ColorButtonTextFlags(m_enTextAlign)), stTexts.stText.strText);
    pPainter->restore();
}

void ColorButton::drawCheck(QPainter *pPainter)
{
    pPainter->save();
    const QRect objSquare = ColorButtonCheckRect(size());
    pPainter->setPen(QPen(QColor("#FFFFFF"), 3));
    pPainter->setBrush(QColor("#CD2929"));
    // The 3 px pen lies half on each side of the outline, so the 24 px disc covers 27 px, from 1.5
    // to 28.5 px inside the box corner.
    pPainter->drawEllipse(objSquare.x() + 3, objSquare.y() + 3, 24, 24);
    pPainter->setFont(font());
    pPainter->drawText(objSquare, Qt::AlignCenter, QString::fromUtf8("\u2714"));
    pPainter->restore();
}

/*
 * Turns a left press straight into clicked and shades the button while the pointer is over it. The
 * enter and leave handlers record the hover state and ask for a repaint; paintEvent reads that
 * state and lays the gradient under whatever QToolButton draws.
 */
#include "widgets/toolbutton.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

ToolButton::ToolButton(QWidget *pParent) : QToolButton(pParent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setObjectName("transparentToolButton");
}

ToolButton::~ToolButton() = default;

void ToolButton::setImage(const QString &strImage)
{
    const QPixmap objPixmap(strImage);
    setIcon(QIcon(objPixmap));
    setIconSize(objPixmap.size());
}

void ToolButton::mousePressEvent(QMouseEvent *pEvent)
{
    // The base press is skipped on purpose: no sunken look, no pressed(),
    // released() or a second click at the release.
    if (pEvent->button() == Qt::LeftButton)
        emit clicked(false);
}

void ToolButton::enterEvent(QEvent *pEvent)
{
    Q_UNUSED(pEvent)
    m_bHover = true;
    update();
}

void ToolButton::leaveEvent(QEvent *pEvent)
{
    Q_UNUSED(pEvent)
    m_bHover = false;
    update();
}

void ToolButton::paintEvent(QPaintEvent *pEvent)
{
    // The painter lives in this inner scope so that it has ended before the base class paints on
    // the same widget. The base paints second, which keeps icon and text on top of the gradient.
    if (m_bHover) {
        QPainter objPainter(this);
        drawHoverBg(objPainter);
    }
    QToolButton::paintEvent(pEvent);
}

void ToolButton::drawHoverBg(QPainter &objPainter) const
{
    QLinearGradient objGradient(rect().topLeft(), rect().bottomLeft());
    objGradient.setColorAt(0, QColor(230, 230, 230, 50));
    objGradient.setColorAt(0.5, QColor(230, 230, 230, 150));
    objGradient.setColorAt(1, QColor(230, 230, 230, 255));
    objPainter.setPen(Qt::NoPen);
    objPainter.setBrush(objGradient);
    objPainter.drawRect(rect());
}

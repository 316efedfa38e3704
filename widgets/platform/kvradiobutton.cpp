/*
 * Paints an option button by hand: a ring, a dot that grows or shrinks when the checked state
 * changes, and a label. QAbstractButton keeps the state and emits toggled; slToggled answers by
 * animating m_fDotScale, and each animation step asks for a repaint. The paint helpers read the
 * state and that scale but change neither. The geometry constants are shared by sizeHint and the
 * drawing code, so the two must be changed together.
 */
#include "widgets/platform/kvradiobutton.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Outer diameter of the ring in pixels, stroke included.
constexpr int INDICATOR_SIZE = 18;
constexpr int TEXT_SPACING = 8;
constexpr int MARGIN = 2;
constexpr qreal RING_WIDTH = 2.0;
constexpr qreal DOT_RATIO = 0.5; // dot diameter to ring diameter
constexpr int DOT_ANIMATION_MS = 120;

} // namespace

CKvRadioButton::CKvRadioButton(const QString &strText, QWidget *pParent) : QAbstractButton(pParent)
{
    setText(strText);
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_objDotAnimation.setDuration(DOT_ANIMATION_MS);
    connect(&m_objDotAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &objValue) {
        m_fDotScale = objValue.toReal();
        update();
    });
    // Follows the state itself, so a change made by code or by the exclusive group moves the dot
    // just as a click does.
    connect(this, &QAbstractButton::toggled, this, &CKvRadioButton::slToggled);
}

void CKvRadioButton::setCheckedColor(const QColor &objColor)
{
    if (objColor == m_objCheckedColor)
        return;
    m_objCheckedColor = objColor;
    update();
}

void CKvRadioButton::setUncheckedColor(const QColor &objColor)
{
    if (objColor == m_objUncheckedColor)
        return;
    m_objUncheckedColor = objColor;
    update();
}

void CKvRadioButton::setDisabledColor(const QColor &objColor)
{
    if (objColor == m_objDisabledColor)
        return;
    m_objDisabledColor = objColor;
    update();
}

QSize CKvRadioButton::sizeHint() const
{
    const QFontMetrics objMetrics(font());
    const int nTextWidth = text().isEmpty() ? 0 : TEXT_SPACING + objMetrics.horizontalAdvance(text());
    // The taller of indicator and text counts: with a text height of 15 this is 18 + 2 * 2 = 22.
    const int nHeight = qMax(INDICATOR_SIZE, objMetrics.height()) + 2 * MARGIN;
    return {INDICATOR_SIZE + nTextWidth + 2 * MARGIN, nHeight};
}

QSize CKvRadioButton::minimumSizeHint() const
{
    // Layouts that respect the minimum thus cannot squeeze the button until its label is cut off.
    return sizeHint();
}

bool CKvRadioButton::hitButton(const QPoint &objPos) const
{
    return rect().contains(objPos);
}

void CKvRadioButton::slToggled(bool bChecked)
{
    // A hidden button (still being set up) takes its state at once.
    m_objDotAnimation.stop();
    if (!isVisible()) {
        m_fDotScale = bChecked ? 1.0 : 0.0;
        update();
        return;
    }
    // Starts from the present scale and not from a fixed end, so a toggle in mid-animation turns
    // the dot round where it is: at 0.4 it shrinks from 0.4 to 0.
    m_objDotAnimation.setStartValue(m_fDotScale);
    m_objDotAnimation.setEndValue(bChecked ? 1.0 : 0.0);
    m_objDotAnimation.start();
}

// The ring's centre line. A pen paints half its width to either side, so the square is drawn in by
// 1 pixel all round to keep the stroke inside 18 pixels. At a height of 22 the top is 2 and the
// result is a 16 by 16 square at (3, 3).
QRectF CKvRadioButton::indicatorRect() const
{
    const qreal fTop = (height() - INDICATOR_SIZE) / 2.0;
    const qreal fHalfRing = RING_WIDTH / 2.0;
    return QRectF(MARGIN, fTop, INDICATOR_SIZE, INDICATOR_SIZE)
        .adjusted(fHalfRing, fHalfRing, -fHalfRing, -fHalfRing);
}

QColor CKvRadioButton::indicatorColor() const
{
    // Tested first, so a disabled button is grey even when checked; its dot still shows the state.
    if (!isEnabled())
        return m_objDisabledColor;
    return isChecked() ? m_objCheckedColor : m_objUncheckedColor;
}

void CKvRadioButton::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    // The halo goes first so that ring and dot are painted over it.
    drawFocusHalo(objPainter);
    drawRing(objPainter);
    drawDot(objPainter);
    drawLabel(objPainter);
}

void CKvRadioButton::drawFocusHalo(QPainter &objPainter) const
{
    // Only a focus reached by keyboard is marked, as Qt's own styles do.
    if (!hasFocus() || !isEnabled() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QColor objHalo = indicatorColor();
    objHalo.setAlpha(40);
    objPainter.setPen(Qt::NoPen);
    objPainter.setBrush(objHalo);
    const QRectF objRing = indicatorRect();
    // Reaches MARGIN beyond the ring's centre line: a radius of 16 / 2 + 2 = 10, which stays
    // within the 22 pixels of the smallest height hint.
    objPainter.drawEllipse(objRing.center(), objRing.width() / 2.0 + MARGIN, objRing.height() / 2.0 + MARGIN);
}

void CKvRadioButton::drawRing(QPainter &objPainter) const
{
    objPainter.setPen(QPen(indicatorColor(), RING_WIDTH));
    objPainter.setBrush(Qt::NoBrush);
    objPainter.drawEllipse(indicatorRect());
}

void CKvRadioButton::drawDot(QPainter &objPainter) const
{
    if (m_fDotScale <= 0.0)
        return;
    const QRectF objRing = indicatorRect();
    // At full scale 16 * 0.5 * 1 / 2 gives a radius of 4. While the dot shrinks it already has the
    // unchecked colour, as the state changes before the animation starts.
    const qreal fRadius = objRing.width() * DOT_RATIO * m_fDotScale / 2.0;
    objPainter.setPen(Qt::NoPen);
    objPainter.setBrush(indicatorColor());
    objPainter.drawEllipse(objRing.center(), fRadius, fRadius);
}

void CKvRadioButton::drawLabel(QPainter &objPainter) const
{
    if (text().isEmpty())
        return;
    // The text starts at 2 + 18 + 8 = 28, matching the parts added up in sizeHint.
    const int nLeft = MARGIN + INDICATOR_SIZE + TEXT_SPACING;
    const QRect objTextRect(nLeft, 0, width() - nLeft, height());
    objPainter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    objPainter.setFont(font());
    objPainter.drawText(objTextRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

/*
 * Paints a compass with a fixed face and a pointer that turns with the heading. Setters store a
 * changed property and request a repaint, and paintEvent then redraws everything in the logical
 * 200-unit square. The pointer's outlines are built once in the constructor, around the origin and
 * pointing up, so that painting only has to rotate them. Each drawing step saves and restores the
 * painter, which keeps its rotation and pens away from the next step.
 */
#include "widgets/gaugecompasspan.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

GaugeCompassPan::GaugeCompassPan(QWidget *parent)
    : QWidget(parent),
      m_objBgColor(40, 45, 48),
      m_objTextColor(187, 191, 194),
      m_objBorderColor(34, 163, 169),
      m_objNorthDotColor(214, 77, 84),
      m_objOtherDotColor(37, 40, 49),
      m_objPointerColor(214, 77, 84)
{
    // The triangle's tip at -55 reaches 10 units beyond the circle of radius 45, and its base lies
    // on the circle's diameter.
    QPainterPath objTriangle;
    objTriangle.moveTo(45, 0);
    objTriangle.lineTo(-45, 0);
    objTriangle.lineTo(0, -55);
    objTriangle.closeSubpath();
    QPainterPath objOuter;
    objOuter.addEllipse(QPointF(0, 0), 45, 45);
    QPainterPath objInner;
    objInner.addEllipse(QPointF(0, 0), 39, 39);
    m_objPointerRing = objOuter.subtracted(objInner);
    // The inner circle is cut out last, so the part of the triangle that covers the centre goes
    // too and leaves room for the heading text.
    m_objPointerArrow = objTriangle.united(objOuter).subtracted(objInner);
}

QSize GaugeCompassPan::sizeHint() const
{
    // At this size the dial scale is exactly 1, one logical unit per pixel; the minimum size gives
    // 0.25.
    return QSize(200, 200);
}

QSize GaugeCompassPan::minimumSizeHint() const
{
    return QSize(50, 50);
}

// A heading of 370 turns the pointer as 10 does, but is printed as 370 and has no direction name.
void GaugeCompassPan::setValue(double value)
{
    // Headings are neither clamped nor wrapped; only a number can turn the pointer.
    if (value == m_fValue || !std::isfinite(value))
        return;
    m_fValue = value;
    update();
}

void GaugeCompassPan::setPrecision(int precision)
{
    // A precision outside 0 to 2 is ignored, not clamped, so the previous one stays.
    if (precision == m_nPrecision || precision < 0 || precision > 2)
        return;
    m_nPrecision = precision;
    update();
}

void GaugeCompassPan::setBgColor(const QColor &bgColor)
{
    // Setting the same colour again returns early and saves a repaint; the other setters follow
    // the same pattern.
    if (bgColor == m_objBgColor)
        return;
    m_objBgColor = bgColor;
    update();
}

void GaugeCompassPan::setTextColor(const QColor &textColor)
{
    if (textColor == m_objTextColor)
        return;
    m_objTextColor = textColor;
    update();
}

void GaugeCompassPan::setBorderColor(const QColor &borderColor)
{
    if (borderColor == m_objBorderColor)
        return;
    m_objBorderColor = borderColor;
    update();
}

void GaugeCompassPan::setBorderWidth(int borderWidth)
{
    if (borderWidth == m_nBorderWidth)
        return;
    m_nBorderWidth = borderWidth;
    update();
}

void GaugeCompassPan::setNorthDotColor(const QColor &northDotColor)
{
    if (northDotColor == m_objNorthDotColor)
        return;
    m_objNorthDotColor = northDotColor;
    update();
}

void GaugeCompassPan::setOtherDotColor(const QColor &otherDotColor)
{
    if (otherDotColor == m_objOtherDotColor)
        return;
    m_objOtherDotColor = otherDotColor;
    update();
}

void GaugeCompassPan::setPointerColor(const QColor &pointerColor)
{
    if (pointerColor == m_objPointerColor)
        return;
    m_objPointerColor = pointerColor;
    update();
}

// The pen is centred on the ellipse's outline, so the rect is inset by half the border. With width
// 10 it runs from -80 to 80 and the border's outer edge stays at radius 85. Dots and letters are
// placed from this rect as well, so they move with the border width.
QRectF GaugeCompassPan::faceRect() const
{
    const int nHalf = m_nBorderWidth / 2;
    return QRectF(nHalf - 85, nHalf - 85, 170 - m_nBorderWidth, 170 - m_nBorderWidth);
}

void GaugeCompassPan::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The transform has to be set before the drawing steps, which all use logical units. Their
    // order matters too, as later steps paint over earlier ones.
    CentreDialSquare(&objPainter, this);
    drawFace(&objPainter);
    drawDots(&objPainter);
    drawLetters(&objPainter);
    drawPointer(&objPainter);
    drawHeading(&objPainter);
}

void GaugeCompassPan::drawFace(QPainter *pPainter)
{
    pPainter->save();
    QPen objPen(m_objBorderColor, m_nBorderWidth, Qt::SolidLine, Qt::FlatCap);
    pPainter->setPen(objPen);
    pPainter->setBrush(m_objBgColor);
    pPainter->drawEllipse(faceRect());
    pPainter->restore();
}

void GaugeCompassPan::drawDots(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    const QRectF objFace = faceRect();
    pPainter->setBrush(m_objNorthDotColor);
    // With border width 10 the dot's centre is at -90 and its radius 5, so it spans -95 to -85:
    // just outside the border and within the 200-unit square.
    pPainter->drawEllipse(QPointF(0, -objFace.height() / 2 - 10), 5, 5);
    pPainter->setBrush(m_objOtherDotColor);
    pPainter->drawEllipse(QPointF(0, objFace.height() / 2 + 10), 5, 5);
    pPainter->drawEllipse(QPointF(-objFace.width() / 2 - 10, 0), 5, 5);
    pPainter->drawEllipse(QPointF(objFace.width() / 2 + 10, 0), 5, 5);
    pPainter->restore();
}

void GaugeCompassPan::drawLetters(QPainter *pPainter)
{
    pPainter->save();
    QFont objFont;
    objFont.setPixelSize(15);
    pPainter->setFont(objFont);
    const QFontMetricsF objMetrics = pPainter->fontMetrics();
    const QRectF objFace = faceRect();
    // Each turn of -90 degrees takes the next letter to the next side, upright to that side.
    const QString aLetters[] = {"N", "W", "S", "E"};
    for (int i = 0; i < 4; ++i) {
        if (i == 0) {
            pPainter->setPen(m_objNorthDotColor);
        } else {
            pPainter->setPen(m_objTextColor);
            // The rotations add up within this save and restore, so the letters land at the top,
            // left, bottom and right in the array's order.
            pPainter->rotate(-90);
        }
        const double fWidth = objMetrics.horizontalAdvance(aLetters[i]);
        // The box is centred on the vertical axis and starts 5 units inside the face rect, which
        // is the border's inner edge at width 10.
        const QRectF objBox(-fWidth / 2, 5 - objFace.height() / 2, fWidth, objMetrics.height());
        pPainter->drawText(objBox, Qt::AlignCenter, aLetters[i]);
    }
    pPainter->restore();
}

void GaugeCompassPan::drawPointer(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objPointerColor);
    // Positive angles turn clockwise because y points down: 0 leaves the tip at N and 90 brings it
    // to E.
    pPainter->rotate(m_fValue);
    pPainter->drawPath(m_objPointerRing);
    pPainter->fillPath(m_objPointerArrow, m_objPointerColor);
    pPainter->restore();
}

void GaugeCompassPan::drawHeading(QPainter *pPainter)
{
    pPainter->save();
    QFont objFont;
    objFont.setPixelSize(CompassHeadingPixelSize(m_nPrecision));
    pPainter->setFont(objFont);
    pPainter->setPen(m_objTextColor);
    // The box covers the whole logical square, so the heading is centred on the origin, inside the
    // pointer's ring. It stays upright because drawPointer has restored its rotation.
    pPainter->drawText(QRectF(-100, -100, 200, 200), Qt::AlignCenter, CompassHeadingText(m_fValue, m_nPrecision));
    objFont.setPixelSize(10);
    pPainter->setFont(objFont);
    pPainter->setPen(Qt::gray);
    // Aligned to the top of a box that begins at y 12, which puts the direction name just below
    // the heading.
    pPainter->drawText(QRectF(-100, 12, 200, 200), Qt::AlignHCenter | Qt::AlignTop, CompassDirectionText(m_fValue));
    pPainter->restore();
}

/*
 * Paints a shadowed ring, a thin progress arc on its outer shadow and an optional text in the
 * middle. The range and the setValue entry come from RangeValueWidget, which hands each value to
 * takeValue here for clamping, storing and signalling. The other setters return early on an
 * unchanged value and otherwise ask for a repaint. Each drawing method saves and restores the
 * painter, so none depends on the pen or brush of another.
 */
#include "widgets/progressshadow.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {
// More decimals than a double holds are noise, and a huge count would stall the text.
constexpr int SHADOW_MAX_PRECISION = 15;
}

ProgressShadow::ProgressShadow(QWidget *parent)
    : RangeValueWidget(0, parent),
      m_objShadowColor(34, 37, 47),
      m_objProgressColor(250, 53, 138),
      m_objBgColor(49, 52, 67),
      m_objTextColor(152, 160, 196)
{
}

QSize ProgressShadow::sizeHint() const
{
    return QSize(200, 200);
}

QSize ProgressShadow::minimumSizeHint() const
{
    return QSize(20, 20);
}

void ProgressShadow::takeValue(double value)
{
    // NaN has no order against the bounds, so no clamp could place it; it is dropped without a
    // signal and the former value stays.
    if (std::isnan(value))
        return;
    m_fValue = m_bLimitData ? DialClamp(value, m_fMinValue, m_fMaxValue) : value;
    update();
    // Sends the value as stored: with the limit on and a range of 0 to 100, setting 150 reports
    // 100.
    emit valueChanged(m_fValue);
}

void ProgressShadow::setShowTxt(bool bIsShowTxt)
{
    if (bIsShowTxt == m_bShowTxt)
        return;
    m_bShowTxt = bIsShowTxt;
    update();
}

void ProgressShadow::setLimitData(bool bLimit)
{
    if (bLimit == m_bLimitData)
        return;
    m_bLimitData = bLimit;
    update();
}

void ProgressShadow::setPrecision(int precision)
{
    // A count outside 0 to 15 is ignored, not clamped, so 20 keeps the former precision.
    if (precision == m_nPrecision || precision < 0 || precision > SHADOW_MAX_PRECISION)
        return;
    m_nPrecision = precision;
    update();
}

void ProgressShadow::setNullPosition(int nullPosition)
{
    if (nullPosition == m_nNullPosition)
        return;
    m_nNullPosition = nullPosition;
    update();
}

void ProgressShadow::setPercent(bool percent)
{
    if (percent == m_bPercent)
        return;
    m_bPercent = percent;
    update();
}

void ProgressShadow::setShadowColor(const QColor &shadowColor)
{
    if (shadowColor == m_objShadowColor)
        return;
    m_objShadowColor = shadowColor;
    update();
}

void ProgressShadow::setProgressColor(const QColor &progressColor)
{
    if (progressColor == m_objProgressColor)
        return;
    m_objProgressColor = progressColor;
    update();
}

void ProgressShadow::setBgColor(const QColor &bgColor)
{
    if (bgColor == m_objBgColor)
        return;
    m_objBgColor = bgColor;
    update();
}

void ProgressShadow::setTextColor(const QColor &textColor)
{
    if (textColor == m_objTextColor)
        return;
    m_objTextColor = textColor;
    update();
}

void ProgressShadow::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The drawing methods rely on this: they use fixed coordinates around an origin in the centre,
    // reaching 100 units to each side.
    CentreDialSquare(&objPainter, this);
    // The ring goes first because its gradient covers the place where the arc lies.
    drawDisc(&objPainter);
    drawArc(&objPainter);
    if (m_bShowTxt)
        drawText(&objPainter);
}

void ProgressShadow::drawDisc(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    QColor objSoft = m_objShadowColor;
    objSoft.setAlpha(100);
    // Stops are fractions of the radius 99. The middle is transparent up to 49.5, the inner shadow
    // deepens until about 66, the plain band runs from about 68 to 88, and the outer shadow fades
    // out from about 89 to 99. The arc's radius in drawArc depends on these numbers.
    QRadialGradient objGradient(0, 0, 99, 0, 0);
    objGradient.setColorAt(0.5, Qt::transparent);
    objGradient.setColorAt(0.6, objSoft);
    objGradient.setColorAt(0.67, m_objShadowColor);
    objGradient.setColorAt(0.69, m_objBgColor);
    objGradient.setColorAt(0.89, m_objBgColor);
    objGradient.setColorAt(0.9, m_objShadowColor);
    objGradient.setColorAt(0.95, objSoft);
    objGradient.setColorAt(1.0, Qt::transparent);
    pPainter->setBrush(objGradient);
    pPainter->drawEllipse(QRectF(-99, -99, 198, 198));
    pPainter->restore();
}

void ProgressShadow::drawArc(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setBrush(Qt::NoBrush);
    pPainter->setPen(QPen(m_objProgressColor, 3, Qt::SolidLine, Qt::RoundCap));
    const DIAL_ARC_S stArc = DialProgressArc(m_fValue, m_fMinValue, m_fMaxValue, m_nNullPosition);
    // Radius 92 with a pen of 3 covers 90.5 to 93.5, inside the outer shadow. Start and span are
    // in sixteenths of a degree, as QPainter expects.
    pPainter->drawArc(QRectF(-92, -92, 184, 184), stArc.nStart16, stArc.nSpan16);
    pPainter->restore();
}

void ProgressShadow::drawText(QPainter *pPainter)
{
    pPainter->save();
    pPainter->setPen(m_objTextColor);
    QFont objFont;
    objFont.setPixelSize(35);
    pPainter->setFont(objFont);
    // Uses the stored value, which may lie outside the range when it was set with the limit flag
    // off.
    pPainter->drawText(QRectF(-100, -100, 200, 200), Qt::AlignCenter,
                       ShadowRingText(m_fValue, m_fMinValue, m_fMaxValue, m_nPrecision, m_bPercent));
    pPainter->restore();
}

/*
 * Paints the slider and turns dragging and wheel turns into a value. The value and the handle's x
 * are stored side by side: taking a value, showing and resizing work out x from the value, while a
 * drag works out the value from x. Painting and the press test share handleShape, so the user
 * grabs what is drawn. Only a release emits valueChanged; takeValue just stores, places the handle
 * and repaints.
 */
#include "widgets/rulerslider.h"

#include "widgets/assignifchanged.h"
#include "widgets/rulerslidergeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

RulerSlider::RulerSlider(QWidget *pParent) : RulerWidget(20, pParent)
{
    QFont objFont("Arial");
    objFont.setPixelSize(11);
    setFont(objFont);
}

QSize RulerSlider::sizeHint() const
{
    return QSize(500, 70);
}

QSize RulerSlider::minimumSizeHint() const
{
    return QSize(50, 50);
}

QString RulerSlider::tipText() const
{
    return QString("%1").arg(m_fValue, 0, 'f', m_nPrecision);
}

RulerSliderHandle RulerSlider::handleShape() const
{
    // Measured with the widget's font, which a painter on the widget starts with, so the tip box
    // fits the text drawn into it.
    const QFontMetricsF objMetrics(font());
    return RulerSliderHandleShape(m_fHandleX, width(), height(), objMetrics.horizontalAdvance(tipText()),
                                  objMetrics.height());
}

void RulerSlider::placeHandle()
{
    m_fHandleX = RulerSliderHandleX(m_fValue, m_fMinValue, m_fMaxValue, width(), m_nSpace);
}

void RulerSlider::takeValue(double fValue)
{
    // NaN must stop here, since clamping cannot bring it into the range and the handle's x would
    // become NaN too.
    if (!std::isfinite(fValue) || fValue == m_fValue)
        return;
    m_fValue = qBound(m_fMinValue, fValue, m_fMaxValue);
    placeHandle();
    update();
}

void RulerSlider::setLongStep(int nLongStep)
{
    // The tick spacing is divided by both steps, so a step below 1 is ignored and the old one
    // stays.
    if (nLongStep >= 1 && AssignIfChanged(m_nLongStep, nLongStep))
        update();
}

void RulerSlider::setShortStep(int nShortStep)
{
    if (nShortStep >= 1 && AssignIfChanged(m_nShortStep, nShortStep))
        update();
}

void RulerSlider::setSliderColorTop(const QColor &objColor)
{
    if (AssignIfChanged(m_objSliderColorTop, objColor))
        update();
}

void RulerSlider::setSliderColorBottom(const QColor &objColor)
{
    if (AssignIfChanged(m_objSliderColorBottom, objColor))
        update();
}

void RulerSlider::setTipBgColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTipBgColor, objColor))
        update();
}

void RulerSlider::setTipTextColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTipTextColor, objColor))
        update();
}

void RulerSlider::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    // A hidden slider can skip this because showEvent places the handle for the width it then has.
    if (isVisible())
        placeHandle();
}

void RulerSlider::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    placeHandle();
}

void RulerSlider::mousePressEvent(QMouseEvent *pEvent)
{
    // Only the rectangular body takes hold; a press on the pointed head does nothing.
    if (pEvent->button() != Qt::LeftButton || !handleShape().objBody.contains(pEvent->localPos()))
        return;
    m_bPressed = true;
    update();
}

void RulerSlider::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (!m_bPressed)
        return;
    const double fX = pEvent->localPos().x();
    // Past either end the handle stays where it was but remains held, so the drag goes on once the
    // pointer is back over the baseline. The test also keeps a baseline of zero length from
    // becoming a divisor below.
    if (!RulerSliderOnBaseline(fX, width(), m_nSpace))
        return;
    // Both members are written directly, without takeValue, so the handle stays exactly under the
    // pointer. The value needs no clamping, as x lies on the baseline.
    m_fHandleX = fX;
    m_fValue = RulerSliderValueAt(fX, m_fMinValue, m_fMaxValue, width(), m_nSpace);
    update();
}

void RulerSlider::mouseReleaseEvent(QMouseEvent *pEvent)
{
    // Sent before the flag is cleared, so a directly connected slot still sees getPressed() as
    // true. A press and release without a move is reported too.
    if (m_bPressed)
        emit valueChanged(m_fValue);
    m_bPressed = false;
    update();
    QWidget::mouseReleaseEvent(pEvent);
}

void RulerSlider::wheelEvent(QWheelEvent *pEvent)
{
    // Small deltas add up in m_nWheelRemainder until they make a whole notch.
    const int nNotches = RulerSliderWheelNotches(pEvent->angleDelta().y(), m_nWheelRemainder);
    if (nNotches != 0)
        setValue(RulerSliderWheelValue(m_fValue, nNotches, m_fMinValue, m_fMaxValue));
    // Accepted even when no notch is complete, so that a parent does not scroll meanwhile.
    pEvent->accept();
}

void RulerSlider::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    drawRule(&objPainter);
    drawSlider(&objPainter);
    drawTip(&objPainter);
}

void RulerSlider::drawRule(QPainter *pPainter)
{
    const double fBaseY = height() * 0.5;
    // Integer divisions, as in RulerSliderHandleShape: a height of 70 gives ticks of 23 and 14.
    const double fLongTick = height() / 3;
    const double fShortTick = height() / 5;
    const QFontMetricsF objMetrics(font());
    pPainter->setPen(m_objLineColor);
    pPainter->drawLine(QPointF(m_nSpace, fBaseY), QPointF(width() - m_nSpace, fBaseY));
    const QVector<RulerSliderTick> objTicks = RulerSliderTicks(width(), m_nSpace, m_fMinValue, m_fMaxValue,
                                                               m_nLongStep, m_nShortStep, m_nPrecision);
    for (const RulerSliderTick &stTick : objTicks) {
        const double fTop = fBaseY - (stTick.bLong ? fLongTick : fShortTick);
        pPainter->drawLine(QPointF(stTick.fX, fTop), QPointF(stTick.fX, fBaseY));
        if (stTick.bLong) {
            const double fAdvance = objMetrics.horizontalAdvance(stTick.strLabel);
            pPainter->drawText(QPointF(stTick.fX - fAdvance / 2, fBaseY + objMetrics.height()), stTick.strLabel);
        }
    }
}

void RulerSlider::drawSlider(QPainter *pPainter)
{
    const RulerSliderHandle stHandle = handleShape();
    pPainter->setPen(m_objSliderColorTop);
    pPainter->setBrush(m_objSliderColorTop);
    pPainter->drawPolygon(stHandle.objHead);
    pPainter->setPen(m_objSliderColorBottom);
    pPainter->setBrush(m_objSliderColorBottom);
    pPainter->drawRect(stHandle.objBody);
}

void RulerSlider::drawTip(QPainter *pPainter)
{
    // Press and release both call update(), which makes the tip appear and vanish.
    if (!m_bPressed)
        return;
    const RulerSliderHandle stHandle = handleShape();
    pPainter->setPen(m_objTipTextColor);
    pPainter->setBrush(m_objTipBgColor);
    pPainter->drawRect(stHandle.objTip);
    pPainter->drawText(stHandle.objTip, Qt::AlignCenter, tipText());
}

/*
 * Paints a thermometer whose column and bulb text can trail the real value. takeValue stores the
 * value and emits it; the shown value then jumps there, or the timer moves it by steps through
 * updateValue until it arrives. Bar geometry is worked out on construction and resize, and the
 * costlier label layout is cached until one of its inputs changes. During a paint drawBar leaves
 * the bulb's rectangle in a member that drawValue reads, so the bar must be drawn first.
 */
#include "widgets/rulertemp.h"

#include "widgets/assignifchanged.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

RulerTemp::RulerTemp(QWidget *pParent) : RulerWidget(10, pParent)
{
    QFont objFont("Arial");
    objFont.setPixelSize(12);
    setFont(objFont);
    m_objTimer.setInterval(100);
    connect(&m_objTimer, &QTimer::timeout, this, &RulerTemp::updateValue);
    // Gives the geometry a value before the first resize event arrives.
    workOutGeometry();
}

RulerTemp::~RulerTemp()
{
    if (m_objTimer.isActive())
        m_objTimer.stop();
}

QSize RulerTemp::sizeHint() const
{
    return QSize(130, 350);
}

QSize RulerTemp::minimumSizeHint() const
{
    return QSize(20, 50);
}

QString RulerTemp::bulbText() const
{
    // Taken from the shown value, so the number runs along with the column. The default format
    // keeps six significant digits.
    return QString("%1").arg(m_fShownValue);
}

void RulerTemp::workOutGeometry()
{
    m_stGeometry = ComputeThermometerGeometry(width(), height(), m_enBarPosition);
}

void RulerTemp::takeValue(double fValue)
{
    if (!std::isfinite(fValue) || fValue == m_fValue)
        return;
    fValue = qBound(m_fMinValue, fValue, m_fMaxValue);
    // The direction comes from comparing with the old value, so this has to run before m_fValue is
    // overwritten. A value that clamps to the current one leaves the direction as it was.
    if (fValue > m_fValue)
        m_bDown = false;
    else if (fValue < m_fValue)
        m_bDown = true;
    m_fValue = fValue;
    // Listeners get the final value at once, while an animated column is still on its way.
    emit valueChanged(m_fValue);
    if (m_bAnimation) {
        // Starting a timer that is already running only begins its interval anew, so a value that
        // arrives during an animation just gives it a new target.
        m_objTimer.start();
    } else {
        m_fShownValue = m_fValue;
        update();
    }
}

// The long step may not be below the short one, so the order of the two setters matters. From 10
// and 1 to 40 and 20 the long step must be set first, since a short step of 20 is refused while
// the long one is 10; when both shrink, the short step may have to go first.
void RulerTemp::setLongStep(int nLongStep)
{
    // Below 1 the scale loop would divide by zero.
    if (nLongStep < 1 || nLongStep < m_nShortStep)
        return;
    if (AssignIfChanged(m_nLongStep, nLongStep))
        update();
}

void RulerTemp::setShortStep(int nShortStep)
{
    // Below 1 the scale loop would never end.
    if (nShortStep < 1 || nShortStep > m_nLongStep)
        return;
    if (AssignIfChanged(m_nShortStep, nShortStep))
        update();
}

void RulerTemp::setAnimation(bool bAnimation)
{
    // Stops no running timer: an animation under way still goes on to its value, and the switch
    // takes effect with the next value.
    if (AssignIfChanged(m_bAnimation, bAnimation))
        update();
}

void RulerTemp::setAnimationStep(double fAnimationStep)
{
    // A step of zero or less, or NaN, would never reach the value.
    if (!std::isfinite(fAnimationStep) || fAnimationStep <= 0)
        return;
    if (AssignIfChanged(m_fAnimationStep, fAnimationStep))
        update();
}

void RulerTemp::setShowUserValue(bool bShowUserValue)
{
    if (AssignIfChanged(m_bShowUserValue, bShowUserValue))
        update();
}

void RulerTemp::setUserValue(double fUserValue)
{
    // Written as a negated "inside" test so that NaN is refused as well. A marker value out of
    // range is ignored, not clamped.
    if (!(fUserValue >= m_fMinValue && fUserValue <= m_fMaxValue))
        return;
    if (AssignIfChanged(m_fUserValue, fUserValue))
        update();
}

void RulerTemp::setUserValue(int nUserValue)
{
    // The cast selects the double overload; without it the method would call itself without end.
    setUserValue(double(nUserValue));
}

void RulerTemp::setUserValueColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objUserValueColor, objColor))
        update();
}

void RulerTemp::setBarBgColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBarBgColor, objColor))
        update();
}

void RulerTemp::setBarColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBarColor, objColor))
        update();
}

void RulerTemp::setBarPosition(RulerTemp::BarPosition enPosition)
{
    // The bar moves at the next resize, when the geometry is worked out.
    if (AssignIfChanged(m_enBarPosition, enPosition))
        update();
}

void RulerTemp::setTickPosition(RulerTemp::TickPosition enPosition)
{
    if (AssignIfChanged(m_enTickPosition, enPosition))
        update();
}

void RulerTemp::updateValue()
{
    // The step function returns the next shown value and whether the target is reached; the timer
    // runs until it says so.
    const ThermometerStep stStep = NextThermometerStep(m_fShownValue, m_fValue, m_fAnimationStep, m_bDown);
    m_fShownValue = stStep.fShown;
    if (stStep.bDone)
        m_objTimer.stop();
    update();
}

void RulerTemp::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    workOutGeometry();
}

// Decides whether the cached layout may be used again. An input added to LayoutThermometer must be
// added here and in layoutNow as well, or a change of it would go on showing the old labels.
bool RulerTemp::LAYOUT_INPUT_S::operator==(const LAYOUT_INPUT_S &stOther) const
{
    return objSize == stOther.objSize && stGeometry.nRadius == stOther.stGeometry.nRadius
           && stGeometry.nBarWidth == stOther.stGeometry.nBarWidth
           && stGeometry.nBarHeight == stOther.stGeometry.nBarHeight && stGeometry.nBarX == stOther.stGeometry.nBarX
           && nSpace == stOther.nSpace && fMin == stOther.fMin && fMax == stOther.fMax
           && nLongStep == stOther.nLongStep && nShortStep == stOther.nShortStep && nPrecision == stOther.nPrecision
           && bLeft == stOther.bLeft && bRight == stOther.bRight && bMarkers == stOther.bMarkers
           && objFont == stOther.objFont;
}

ThermometerLayout RulerTemp::layoutNow() const
{
    const bool bLeft = m_enTickPosition == TickPosition_Left || m_enTickPosition == TickPosition_Both;
    const bool bRight = m_enTickPosition == TickPosition_Right || m_enTickPosition == TickPosition_Both;
    // The values are matched to the struct's fields by position, so they must stay in its declared
    // order.
    const LAYOUT_INPUT_S stInput{size(), m_stGeometry, m_nSpace, m_fMinValue, m_fMaxValue, m_nLongStep, m_nShortStep,
                                 m_nPrecision, bLeft, bRight, m_bShowUserValue, font()};
    // The optional is empty before the first call, which forces a first layout. Input and layout
    // are stored together, so the one always describes the other.
    if (!m_optLayoutInput || !(*m_optLayoutInput == stInput)) {
        m_stLayout = LayoutThermometer(width(), height(), m_stGeometry, m_nSpace, m_fMinValue, m_fMaxValue,
                                       m_nLongStep, m_nShortStep, m_nPrecision, bLeft, bRight, m_bShowUserValue,
                                       font());
        m_optLayoutInput = stInput;
    }
    return m_stLayout;
}

void RulerTemp::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The scale, bar and marker below are drawn from the geometry inside this layout, not from
    // m_stGeometry, so that they agree with the labels placed for it.
    const ThermometerLayout stLayout = layoutNow();
    drawBg(&objPainter);
    if (m_enTickPosition == TickPosition_Left || m_enTickPosition == TickPosition_Both)
        drawScale(&objPainter, stLayout, false);
    if (m_enTickPosition == TickPosition_Right || m_enTickPosition == TickPosition_Both)
        drawScale(&objPainter, stLayout, true);
    drawBarBg(&objPainter, stLayout.stGeometry);
    drawBar(&objPainter, stLayout.stGeometry);
    drawUserValue(&objPainter, stLayout.stGeometry);
    drawValue(&objPainter);
}

void RulerTemp::drawScale(QPainter *pPainter, const ThermometerLayout &stLayout, bool bRight)
{
    const ThermometerGeometry &stGeometry = stLayout.stGeometry;
    const double fLineX = ThermometerScaleLineX(stGeometry, bRight);
    // The line starts an eighth of the bar's width below the bar's top, at least 2 pixels: 5 for a
    // width of 40.
    const double fTop = m_nSpace + qMax(2, stGeometry.nBarWidth / 8);
    const double fOut = bRight ? 1 : -1; // ticks point away from the bar
    pPainter->save();
    pPainter->setPen(m_objLineColor);
    // Ends 3 pixels above the top of the bulb's background, which drawBarBg puts at height - 2 *
    // radius - 2.
    pPainter->drawLine(QPointF(fLineX, fTop), QPointF(fLineX, height() - 2 * stGeometry.nRadius - 5));
    const QVector<ThermometerTick> objTicks = ThermometerTicks(height(), stGeometry, m_nSpace, m_fMinValue,
                                                               m_fMaxValue, m_nLongStep, m_nShortStep);
    for (const ThermometerTick &stTick : objTicks) {
        // The layout can turn the short ticks off; long ticks are drawn either way.
        if (!stTick.bLong && !stLayout.bShortTicks)
            continue;
        const double fLength = stTick.bLong ? 10 : 7;
        pPainter->drawLine(QPointF(fLineX, stTick.fY), QPointF(fLineX + fOut * fLength, stTick.fY));
    }
    pPainter->setFont(stLayout.objLabelFont);
    for (const ThermometerLabel &stLabel : stLayout.objLabels) {
        // The layout holds the labels of both sides in one list, so each call picks out its own.
        // They are aligned towards the scale line: left-aligned on the right side and the other
        // way round.
        if (stLabel.bRight == bRight)
            pPainter->drawText(stLabel.objRect, bRight ? Qt::AlignLeft : Qt::AlignRight, stLabel.strText);
    }
    pPainter->restore();
}

void RulerTemp::drawBarBg(QPainter *pPainter, const ThermometerGeometry &stGeometry)
{
    const int r = stGeometry.nRadius;
    const int w = stGeometry.nBarWidth;
    QPainterPath objPath;
    objPath.addRect(stGeometry.nBarX - w / 2, m_nSpace, w, stGeometry.nBarHeight);
    objPath.addEllipse(stGeometry.nBarX - r, height() - 2 * r - 2, 2 * r, 2 * r);
    // Bar and bulb overlap; the default odd-even rule would leave a hole there. simplified() then
    // merges both into one outline.
    objPath.setFillRule(Qt::WindingFill);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objBarBgColor);
    pPainter->drawPath(objPath.simplified());
}

void RulerTemp::drawBar(QPainter *pPainter, const ThermometerGeometry &stGeometry)
{
    // The column follows the shown value, not m_fValue, which is what makes the animation visible.
    m_objBarRect = ThermometerValueBar(height(), stGeometry, m_nSpace, m_fShownValue, m_fMinValue, m_fMaxValue);
    m_objCircleRect = ThermometerInnerBulb(height(), stGeometry);
    QPainterPath objPath;
    objPath.addRect(m_objBarRect);
    objPath.addEllipse(m_objCircleRect);
    objPath.setFillRule(Qt::WindingFill);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objBarColor);
    pPainter->drawPath(objPath);
}

void RulerTemp::drawUserValue(QPainter *pPainter, const ThermometerGeometry &stGeometry)
{
    if (!m_bShowUserValue)
        return;
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objUserValueColor);
    // The marker appears only on a side that has a scale, and on both when both do.
    if (m_enTickPosition == TickPosition_Left || m_enTickPosition == TickPosition_Both)
        pPainter->drawPolygon(ThermometerUserMarker(height(), stGeometry, m_nSpace, m_fUserValue,
                                                    m_fMinValue, m_fMaxValue, false));
    if (m_enTickPosition == TickPosition_Right || m_enTickPosition == TickPosition_Both)
        pPainter->drawPolygon(ThermometerUserMarker(height(), stGeometry, m_nSpace, m_fUserValue,
                                                    m_fMinValue, m_fMaxValue, true));
}

void RulerTemp::drawValue(QPainter *pPainter)
{
    QFont objFont = QApplication::font();
    // At 0.55 of its width a bulb of 40 gets text of 22 pixels. The floor of 1 is needed because a
    // pixel size must be above zero.
    objFont.setPixelSize(qMax(1, int(0.55 * m_objCircleRect.width())));
    // A long value ("23.4567") shrinks until it fits across the bulb.
    const double fRoom = 0.9 * m_objCircleRect.width();
    const double fAdvance = QFontMetricsF(objFont).horizontalAdvance(bulbText());
    // Shrinks in proportion to the excess: with room for 36 and a text 54 wide, 22 becomes 22 * 36
    // / 54 = 14.67, cut to 14.
    if (fAdvance > fRoom && fAdvance > 0)
        objFont.setPixelSize(qMax(1, int(objFont.pixelSize() * fRoom / fAdvance)));
    pPainter->setFont(objFont);
    pPainter->setPen(Qt::white);
    pPainter->drawText(m_objCircleRect, Qt::AlignCenter, bulbText());
}

/*
 * Animates and paints the gauge. takeValue stores a new target and starts the timer; updateValue
 * then moves the shown value one step per tick through NextBatteryStep and stops the timer on
 * arrival. Painting measures the fill from the shown value, not the target, so the bar trails
 * behind a change. The outline has to be drawn before the terminal, because drawBorder stores the
 * rectangle that drawHead starts from.
 */
#include "widgets/battery.h"

#include "widgets/assignifchanged.h"
#include "widgets/batterygeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

Battery::Battery(QWidget *pParent) : RangeValueWidget(0, pParent)
{
    m_objTimer.setInterval(100);
    connect(&m_objTimer, &QTimer::timeout, this, &Battery::updateValue);
}

Battery::~Battery()
{
    if (m_objTimer.isActive())
        m_objTimer.stop();
}

QSize Battery::sizeHint() const
{
    return QSize(150, 80);
}

QSize Battery::minimumSizeHint() const
{
    return QSize(30, 10);
}

// Sets the target only; the shown value is left to the ticks. NaN, infinities and the current
// target are dropped before anything changes, so they neither repaint nor restart the timer.
void Battery::takeValue(double fValue)
{
    if (!std::isfinite(fValue) || fValue == m_fValue)
        return;
    // A value outside the range becomes the nearer end: with a range of 0 to 100, 130 is stored
    // and announced as 100.
    fValue = qBound(m_fMinValue, fValue, m_fMaxValue);
    if (fValue == m_fShownValue) {
        // Already on show: the running tick settles on it and stops.
        m_fValue = fValue;
        update();
        return;
    }
    // The direction is taken from the shown value, not from the old target. With 40 on show on the
    // way to 80, a new target of 60 still rises, while 20 turns the fill round.
    m_bFalling = fValue < m_fShownValue;
    m_fValue = fValue;
    update();
    emit valueChanged(m_fValue);
    // The restart gives the new target a full interval before its first step.
    m_objTimer.stop();
    m_objTimer.start();
}

void Battery::setAlarmValue(double fAlarmValue)
{
    // Infinity passes this test, unlike in setStep: it is only compared with the shown value,
    // never added to it.
    if (!std::isnan(fAlarmValue) && AssignIfChanged(m_fAlarmValue, fAlarmValue))
        update();
}

void Battery::setAlarmValue(int nAlarmValue)
{
    // The cast picks the double overload; without it this method would call itself without end.
    setAlarmValue(double(nAlarmValue));
}

void Battery::setStep(double fStep)
{
    // A step of zero, a negative or a NaN step would never reach the target
    // and keep the timer running for good.
    if (!std::isfinite(fStep) || fStep <= 0)
        return;
    if (AssignIfChanged(m_fStep, fStep))
        update();
}

void Battery::setStep(int nStep)
{
    setStep(double(nStep));
}

void Battery::setBorderWidth(int nBorderWidth)
{
    if (AssignIfChanged(m_nBorderWidth, nBorderWidth))
        update();
}

void Battery::setBorderRadius(int nBorderRadius)
{
    if (AssignIfChanged(m_nBorderRadius, nBorderRadius))
        update();
}

void Battery::setBgRadius(int nBgRadius)
{
    if (AssignIfChanged(m_nBgRadius, nBgRadius))
        update();
}

void Battery::setHeadRadius(int nHeadRadius)
{
    if (AssignIfChanged(m_nHeadRadius, nHeadRadius))
        update();
}

void Battery::setBorderColorStart(const QColor &objColor)
{
    if (AssignIfChanged(m_objBorderColorStart, objColor))
        update();
}

void Battery::setBorderColorEnd(const QColor &objColor)
{
    if (AssignIfChanged(m_objBorderColorEnd, objColor))
        update();
}

void Battery::setAlarmColorStart(const QColor &objColor)
{
    if (AssignIfChanged(m_objAlarmColorStart, objColor))
        update();
}

void Battery::setAlarmColorEnd(const QColor &objColor)
{
    if (AssignIfChanged(m_objAlarmColorEnd, objColor))
        update();
}

void Battery::setNormalColorStart(const QColor &objColor)
{
    if (AssignIfChanged(m_objNormalColorStart, objColor))
        update();
}

void Battery::setNormalColorEnd(const QColor &objColor)
{
    if (AssignIfChanged(m_objNormalColorEnd, objColor))
        update();
}

void Battery::updateValue()
{
    // NextBatteryStep returns the target itself on the last tick, so the shown value ends exactly
    // on it, without a rounding remainder.
    const BatteryStep stStep = NextBatteryStep(m_fShownValue, m_fValue, m_fStep, m_bFalling);
    m_fShownValue = stStep.fShown;
    if (stStep.bDone)
        m_objTimer.stop();
    update();
}

void Battery::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // This order matters: drawBorder refreshes m_objBatteryRect for drawHead, and the fill is
    // painted over the outline where the two overlap.
    drawBorder(&objPainter);
    drawBg(&objPainter);
    drawHead(&objPainter);
}

void Battery::drawBorder(QPainter *pPainter)
{
    const BatteryLayout stLayout = ComputeBatteryLayout(width(), height(), m_nBorderWidth, m_fShownValue,
                                                        m_fValue, m_fMinValue, m_fMaxValue);
    m_objBatteryRect = stLayout.objOutline;
    pPainter->save();
    // A negative border width is cut to 0, which Qt draws as a cosmetic line one pixel wide.
    pPainter->setPen(QPen(m_objBorderColorStart, qMax(0, m_nBorderWidth), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawRoundedRect(m_objBatteryRect, m_nBorderRadius, m_nBorderRadius);
    pPainter->restore();
}

void Battery::drawBg(QPainter *pPainter)
{
    // A target at the minimum removes the fill at once, even while the shown value is still
    // ticking down.
    if (m_fValue == m_fMinValue)
        return;
    const BatteryLayout stLayout = ComputeBatteryLayout(width(), height(), m_nBorderWidth, m_fShownValue,
                                                        m_fValue, m_fMinValue, m_fMaxValue);
    // The gradient runs over the whole widget height, so the fill, which is inset, shows colours
    // slightly inside both ends.
    QLinearGradient objGradient(0, 0, 0, height());
    // The shown value decides, so the colour changes when the moving fill gets there. With an
    // alarm of 30 and a step of 0.5, a drop from 50 to 20 turns to the alarm colours after 40
    // ticks, about four seconds.
    if (BatteryShowsAlarm(m_fAlarmValue, m_fShownValue)) {
        objGradient.setColorAt(0, m_objAlarmColorStart);
        objGradient.setColorAt(1, m_objAlarmColorEnd);
    } else {
        objGradient.setColorAt(0, m_objNormalColorStart);
        objGradient.setColorAt(1, m_objNormalColorEnd);
    }
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(objGradient);
    pPainter->drawRoundedRect(stLayout.objFill, m_nBgRadius, m_nBgRadius);
    pPainter->restore();
}

void Battery::drawHead(QPainter *pPainter)
{
    // The terminal fills the strip right of the outline over the middle third of the height. At
    // 150 x 80 with the outline ending at 140, it covers x 140 to 150 and y 26 to 54, since 80 / 3
    // is cut to 26.
    const QRectF objHead(QPointF(m_objBatteryRect.right(), height() / 3),
                         QPointF(width(), height() - height() / 3));
    QLinearGradient objGradient(objHead.topLeft(), objHead.bottomLeft());
    objGradient.setColorAt(0, m_objBorderColorStart);
    objGradient.setColorAt(1, m_objBorderColorEnd);
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(objGradient);
    pPainter->drawRoundedRect(objHead, m_nHeadRadius, m_nHeadRadius);
    pPainter->restore();
}

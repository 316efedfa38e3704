/*
 * Paints a dial and moves its pointer toward a target. The inherited m_fValue is the target, while
 * m_fShownValue is what the pointer and the value text show. showNewValue either copies the target
 * at once or starts the timer, whose ticks run updateValue until the two meet. Each change of the
 * shown value asks for a repaint, which draws the whole dial anew.
 */
#include "widgets/gaugepanel.h"

#include "widgets/assignifchanged.h"
#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

GaugePanel::GaugePanel(QWidget *parent)
    : DialGauge({0, 10, 5, 45, QColor(34, 163, 169), QStringLiteral("V"), QStringLiteral("\u7535\u538b")}, parent),
      m_objRingColor("#1E90FF"),
      m_objScaleColor(34, 163, 169),
      m_pTimer(new QTimer(this))
{
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, &GaugePanel::updateValue);
}

GaugePanel::~GaugePanel()
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
}

bool GaugePanel::isAnimating() const
{
    return m_pTimer->isActive();
}

void GaugePanel::showNewValue(double fOld)
{
    // The direction comes from the old and the new target; an equal value keeps the one already
    // set.
    if (m_fValue > fOld)
        m_bFalling = false;
    else if (m_fValue < fOld)
        m_bFalling = true;
    if (m_bAnimation) {
        // A running walk goes on toward the new target: restarting the timer
        // on every value would freeze the pointer under values that come
        // faster than one tick.
        if (!m_pTimer->isActive())
            m_pTimer->start();
    } else {
        // A timer still running from an earlier walk stops at its next tick, since the shown value
        // then equals the target.
        m_fShownValue = m_fValue;
        update();
    }
}

void GaugePanel::updateValue()
{
    // A step that does not move the pointer forward would never arrive.
    const bool bStepUsable = std::isfinite(m_fAnimationStep) && m_fAnimationStep > 0;
    // The target is tested before the step is taken, so arrival costs one more tick. Rising from 0
    // to 10 by 0.5 takes 20 steps, about two seconds, and tick 21 stops the timer.
    if (m_bFalling) {
        if (m_fShownValue <= m_fValue || !bStepUsable) {
            m_fShownValue = m_fValue;
            m_pTimer->stop();
        } else {
            m_fShownValue -= m_fAnimationStep;
        }
    } else {
        if (m_fShownValue >= m_fValue || !bStepUsable) {
            m_fShownValue = m_fValue;
            m_pTimer->stop();
        } else {
            m_fShownValue += m_fAnimationStep;
        }
    }
    update();
}

void GaugePanel::setScalePrecision(int scalePrecision)
{
    // Values outside 0 to 2 are ignored and the old precision stays.
    if (scalePrecision >= 0 && scalePrecision <= 2 && AssignIfChanged(m_nScalePrecision, scalePrecision))
        update();
}

void GaugePanel::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    // The shapes below are laid out around (0, 0), so the painter must be centred before them; the
    // background is drawn while the painter is still untransformed.
    CentreDialSquare(&objPainter, this);
    drawRing(&objPainter);
    drawScale(&objPainter);
    drawScaleNum(&objPainter);
    drawPointer(&objPainter);
    drawValue(&objPainter);
}

void GaugePanel::drawRing(QPainter *pPainter)
{
    pPainter->save();
    QPen objPen(m_objRingColor, m_nRingWidth);
    // Qt's default square cap would carry the arc past its end angles by half the pen width.
    objPen.setCapStyle(Qt::FlatCap);
    pPainter->setPen(objPen);
    pPainter->setBrush(Qt::NoBrush);
    // The pen straddles the arc line. With a ring width of 10 the rectangle runs from -50 to 50
    // and the stroke covers radii 45 to 55.
    const int nSide = 120 - 2 * m_nRingWidth;
    const QRectF objRect(m_nRingWidth - 60, m_nRingWidth - 60, nSide, nSide);
    const DIAL_ARC_S stArc = DialArc(m_nStartAngle, 0, DialSpan(m_nStartAngle, m_nEndAngle));
    pPainter->drawArc(objRect, stArc.nStart16, stArc.nSpan16);
    pPainter->restore();
}

void GaugePanel::drawScale(QPainter *pPainter)
{
    drawTicks(pPainter, {m_objScaleColor, 62, 75, 62, 67});
}

void GaugePanel::drawScaleNum(QPainter *pPainter)
{
    DrawDialLabels(pPainter, font(), m_objScaleColor,
                   {m_nStartAngle, m_nEndAngle, m_fMinValue, m_fMaxValue, m_nScaleMajor, m_nScalePrecision, 90});
}

void GaugePanel::drawPointer(QPainter *pPainter)
{
    DrawDialPointer(pPainter, m_objPointerColor,
                    DialPointerAngle(m_nStartAngle, m_nEndAngle, m_fMinValue, m_fMaxValue, m_fShownValue), 70);
}

void GaugePanel::drawValue(QPainter *pPainter)
{
    // One arg call with both texts replaces in a single pass, so a unit that holds a percent sign
    // and a digit is not expanded again.
    const QString strValue = QString("%1 %2").arg(DialFixedText(m_fShownValue, m_nPrecision), m_strUnit);
    drawCaption(pPainter, 15, QRectF(-100, 200.0 / 7, 200, 200.0 / 7), strValue);
    drawCaption(pPainter, 12, QRectF(-100, 40, 200, 40), m_strText);
}

/*
 * Paints a gauge and repeats its number on a QLCDNumber child. The shown value, m_fAnimationValue,
 * is stored by setAnimationValue, which also refreshes the display and asks for a repaint.
 * showNewValue calls it directly or lets the property animation call it step by step, so pointer
 * and digits move together. Each paint first normalises the three ring shares, because both the
 * ring and the tick colours depend on them.
 */
#include "widgets/gaugespeed.h"

#include "widgets/assignifchanged.h"
#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"

#include <QLCDNumber>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

// The animation finds its property by the name "animationValue", so renaming the property without
// this string still compiles but breaks the glide. m_nDigitCount is declared before m_pLcd and
// therefore already holds its default when the display is created.
GaugeSpeed::GaugeSpeed(QWidget *parent)
    : DialGauge({2, 8, 1, 50, QColor(178, 221, 253), QStringLiteral("M"), QStringLiteral("Mbps")}, parent),
      m_objRingColorStart(2, 242, 177),
      m_objRingColorMid("#1E90FF"),
      m_objRingColorEnd(254, 68, 138),
      m_pAnimation(new QPropertyAnimation(this, "animationValue", this)),
      m_pLcd(new QLCDNumber(m_nDigitCount, this))
{
    m_pLcd->setSegmentStyle(QLCDNumber::Flat);
    m_pLcd->setFrameShape(QFrame::NoFrame);
    // Virtual calls made in the base constructor cannot reach this class's overrides, so the
    // display gets its colour and first number here, once it exists.
    textColorChanged();
    refreshDisplay();
}

void GaugeSpeed::showNewValue(double)
{
    if (!m_bAnimation) {
        setAnimationValue(m_fValue);
        return;
    }
    // Starting an animation that is already running does nothing, so it is stopped first.
    m_pAnimation->stop();
    m_pAnimation->setDuration(m_nAnimationDuration);
    m_pAnimation->setEasingCurve(m_objAnimationType);
    // The glide begins where the pointer stands, not at the old target: if 10 arrives while a
    // glide from 0 to 50 shows 30, the pointer turns back from 30 without a jump.
    m_pAnimation->setStartValue(m_fAnimationValue);
    m_pAnimation->setEndValue(m_fValue);
    m_pAnimation->start();
}

void GaugeSpeed::numberFormatChanged()
{
    refreshDisplay();
}

void GaugeSpeed::textColorChanged()
{
    // The colour name has the form #RRGGBB, so an alpha part does not reach the display.
    m_pLcd->setStyleSheet(QString("color:%1;").arg(m_objTextColor.name()));
}

void GaugeSpeed::setAnimationValue(double value)
{
    m_fAnimationValue = value;
    refreshDisplay();
    update();
}

void GaugeSpeed::setDigitCount(int digitCount)
{
    if (!AssignIfChanged(m_nDigitCount, digitCount))
        return;
    refreshDisplay();
    update();
}

void GaugeSpeed::setRingPercentStart(int ringPercentStart)
{
    // Only the lower bound is checked here. How the three shares fit together is settled at the
    // next paint, so a getter may return another number after it.
    if (ringPercentStart >= 1 && AssignIfChanged(m_nRingPercentStart, ringPercentStart))
        update();
}

void GaugeSpeed::setRingPercentMid(int ringPercentMid)
{
    if (ringPercentMid >= 1 && AssignIfChanged(m_nRingPercentMid, ringPercentMid))
        update();
}

void GaugeSpeed::setRingPercentEnd(int ringPercentEnd)
{
    if (ringPercentEnd >= 1 && AssignIfChanged(m_nRingPercentEnd, ringPercentEnd))
        update();
}

// Writes the normalised shares back into the fields. It runs inside a paint and must not ask for
// another, or the widget would repaint without end.
void GaugeSpeed::checkPercent()
{
    const DIAL_RING_SHARES_S stShares =
        DialNormalisedShares({m_nRingPercentStart, m_nRingPercentMid, m_nRingPercentEnd});
    m_nRingPercentStart = stShares.nStart;
    m_nRingPercentMid = stShares.nMid;
    m_nRingPercentEnd = stShares.nEnd;
}

void GaugeSpeed::refreshDisplay()
{
    // The digit count is set before the text, so that the display has room for it when it arrives.
    const int nDigits = SpeedDisplayDigits(m_fMinValue, m_fMaxValue, m_fAnimationValue, m_nPrecision, m_nDigitCount);
    if (m_pLcd->digitCount() != nDigits)
        m_pLcd->setDigitCount(nDigits);
    m_pLcd->display(SpeedDisplayText(m_fAnimationValue, m_nPrecision));
}

void GaugeSpeed::resizeEvent(QResizeEvent *)
{
    // Works in widget pixels, not dial units. A widget of 700 by 600 gives a display of 200 by 100
    // at (250, 400), with one display height left free beneath it.
    const int nWidth = int(width() / 3.5);
    const int nHeight = height() / 6;
    m_pLcd->setGeometry((width() - nWidth) / 2, int(height() - 2 * (height() / 6)), nWidth, nHeight);
}

void GaugeSpeed::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    CentreDialSquare(&objPainter, this);
    checkPercent();
    drawRing(&objPainter);
    drawScale(&objPainter);
    drawScaleNum(&objPainter);
    drawPointer(&objPainter);
    drawText(&objPainter);
}

void GaugeSpeed::drawRing(QPainter *pPainter)
{
    pPainter->save();
    QPen objPen;
    objPen.setWidth(m_nRingWidth);
    objPen.setCapStyle(Qt::FlatCap);
    const int nSide = 200 - 2 * m_nRingWidth;
    const QRectF objRect(m_nRingWidth - 100, m_nRingWidth - 100, nSide, nSide);
    const double fSpan = DialSpan(m_nStartAngle, m_nEndAngle);
    // Each share becomes degrees of the span, and each segment starts where the one before ends.
    // Shares of 25, 50 and 25 over a span of 270 give sweeps of 67.5, 135 and 67.5, starting at 0,
    // 67.5 and 202.5.
    const double s1 = m_nRingPercentStart * fSpan / 100;
    const double s2 = m_nRingPercentMid * fSpan / 100;
    const double s3 = m_nRingPercentEnd * fSpan / 100;
    const bool bEnabled = isEnabled();
    const struct {
        double fOffset;
        double fSweep;
        QColor objColor;
    } aSegments[] = {{0, s1, m_objRingColorStart}, {s1, s2, m_objRingColorMid}, {s1 + s2, s3, m_objRingColorEnd}};
    for (const auto &stSegment : aSegments) {
        objPen.setColor(bEnabled ? stSegment.objColor : m_objTextColor);
        pPainter->setPen(objPen);
        const DIAL_ARC_S stArc = DialArc(m_nStartAngle, stSegment.fOffset, stSegment.fSweep);
        pPainter->drawArc(objRect, stArc.nStart16, stArc.nSpan16);
    }
    pPainter->restore();
}

void GaugeSpeed::drawScale(QPainter *pPainter)
{
    const DIAL_RING_SHARES_S stShares{m_nRingPercentStart, m_nRingPercentMid, m_nRingPercentEnd};
    const QColor aBandColors[] = {m_objRingColorStart, m_objRingColorMid, m_objRingColorEnd};
    const bool bEnabled = isEnabled();
    // A negative band leaves the pen's colour as it came. The disabled test comes last so that it
    // overrides a band colour.
    drawTicks(pPainter, {m_objTextColor, 81, 94, 89, 94}, [&](int nSteps, int nMajor, QPen &objPen) {
        const int nBand = DialRingBandOfTick(stShares, nSteps, nMajor);
        if (nBand >= 0)
            objPen.setColor(aBandColors[nBand]);
        if (!bEnabled)
            objPen.setColor(m_objTextColor);
    });
}

void GaugeSpeed::drawScaleNum(QPainter *pPainter)
{
    // The 0 sits where GaugePanel passes its scale precision; this gauge offers no setting for it.
    DrawDialLabels(pPainter, font(), m_objTextColor,
                   {m_nStartAngle, m_nEndAngle, m_fMinValue, m_fMaxValue, m_nScaleMajor, 0, 70});
}

void GaugeSpeed::drawPointer(QPainter *pPainter)
{
    DrawDialPointer(pPainter, isEnabled() ? m_objPointerColor : m_objTextColor,
                    DialPointerAngle(m_nStartAngle, m_nEndAngle, m_fMinValue, m_fMaxValue, m_fAnimationValue), 62);
}

void GaugeSpeed::drawText(QPainter *pPainter)
{
    drawCaption(pPainter, 12, QRectF(-100, 16, 200, 16), SpeedCaptionText(m_strText, m_strUnit));
}

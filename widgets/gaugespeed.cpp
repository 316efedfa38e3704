#include "widgets/gaugespeed.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"
#include "widgets/valuerange.h"

#include <QLCDNumber>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

GaugeSpeed::GaugeSpeed(QWidget *parent)
    : QWidget(parent),
      m_objRingColorStart(2, 242, 177),
      m_objRingColorMid("#1E90FF"),
      m_objRingColorEnd(254, 68, 138),
      m_objPointerColor(178, 221, 253),
      m_objBgColor(Qt::transparent),
      m_objTextColor(50, 50, 50),
      m_strUnit("M"),
      m_strText("Mbps"),
      m_pAnimation(new QPropertyAnimation(this, "animationValue", this)),
      m_pLcd(new QLCDNumber(m_nDigitCount, this))
{
    m_pLcd->setSegmentStyle(QLCDNumber::Flat);
    m_pLcd->setFrameShape(QFrame::NoFrame);
    m_pLcd->setStyleSheet(QString("color:%1;").arg(m_objTextColor.name()));
    refreshDisplay();
}

QSize GaugeSpeed::sizeHint() const
{
    return QSize(200, 200);
}

QSize GaugeSpeed::minimumSizeHint() const
{
    return QSize(50, 50);
}

void GaugeSpeed::setRange(double minValue, double maxValue)
{
    if (TakeValueRange(m_fMinValue, m_fMaxValue, minValue, maxValue, m_fValue,
                       [this](double fValue) { setValue(fValue); })) {
        refreshDisplay();
        update();
    }
}

void GaugeSpeed::setRange(int minValue, int maxValue)
{
    setRange(double(minValue), double(maxValue));
}

void GaugeSpeed::pullValueIntoRange()
{
    PullValueIntoRange(m_fValue, m_fMinValue, m_fMaxValue, [this](double fValue) { setValue(fValue); });
}

void GaugeSpeed::setMinValue(double minValue)
{
    if (minValue == m_fMinValue || !DialRangeValid(minValue, m_fMaxValue))
        return;
    m_fMinValue = minValue;
    pullValueIntoRange();
    refreshDisplay();
    update();
}

void GaugeSpeed::setMaxValue(double maxValue)
{
    if (maxValue == m_fMaxValue || !DialRangeValid(m_fMinValue, maxValue))
        return;
    m_fMaxValue = maxValue;
    pullValueIntoRange();
    refreshDisplay();
    update();
}

void GaugeSpeed::setValue(double value)
{
    if (value == m_fValue || std::isnan(value))
        return;
    m_fValue = DialClamp(value, m_fMinValue, m_fMaxValue);
    emit valueChanged(DialTruncToInt(m_fValue));
    if (!m_bAnimation) {
        setAnimationValue(m_fValue);
        return;
    }
    m_pAnimation->stop();
    m_pAnimation->setDuration(m_nAnimationDuration);
    m_pAnimation->setEasingCurve(m_objAnimationType);
    m_pAnimation->setStartValue(m_fAnimationValue);
    m_pAnimation->setEndValue(m_fValue);
    m_pAnimation->start();
}

void GaugeSpeed::setValue(int value)
{
    setValue(double(value));
}

void GaugeSpeed::setAnimationValue(double value)
{
    m_fAnimationValue = value;
    refreshDisplay();
    update();
}

void GaugeSpeed::setPrecision(int precision)
{
    if (precision == m_nPrecision || precision < 0 || precision > 3)
        return;
    m_nPrecision = precision;
    refreshDisplay();
    update();
}

void GaugeSpeed::setDigitCount(int digitCount)
{
    if (digitCount == m_nDigitCount)
        return;
    m_nDigitCount = digitCount;
    refreshDisplay();
    update();
}

void GaugeSpeed::setScaleMajor(int scaleMajor)
{
    if (scaleMajor == m_nScaleMajor || scaleMajor < 1)
        return;
    m_nScaleMajor = scaleMajor;
    update();
}

void GaugeSpeed::setScaleMinor(int scaleMinor)
{
    if (scaleMinor == m_nScaleMinor || scaleMinor < 1)
        return;
    m_nScaleMinor = scaleMinor;
    update();
}

void GaugeSpeed::setStartAngle(int startAngle)
{
    if (startAngle == m_nStartAngle)
        return;
    m_nStartAngle = startAngle;
    update();
}

void GaugeSpeed::setEndAngle(int endAngle)
{
    if (endAngle == m_nEndAngle)
        return;
    m_nEndAngle = endAngle;
    update();
}

void GaugeSpeed::setAnimation(bool animation)
{
    if (animation == m_bAnimation)
        return;
    m_bAnimation = animation;
    update();
}

void GaugeSpeed::setAnimationDuration(int animationDuration)
{
    if (animationDuration == m_nAnimationDuration)
        return;
    m_nAnimationDuration = animationDuration;
    update();
}

void GaugeSpeed::setAnimationType(const QEasingCurve &animationType)
{
    if (animationType == m_objAnimationType)
        return;
    m_objAnimationType = animationType;
    update();
}

void GaugeSpeed::setRingWidth(int ringWidth)
{
    if (ringWidth == m_nRingWidth)
        return;
    m_nRingWidth = ringWidth;
    update();
}

void GaugeSpeed::setRingPercentStart(int ringPercentStart)
{
    if (ringPercentStart == m_nRingPercentStart || ringPercentStart < 1)
        return;
    m_nRingPercentStart = ringPercentStart;
    update();
}

void GaugeSpeed::setRingPercentMid(int ringPercentMid)
{
    if (ringPercentMid == m_nRingPercentMid || ringPercentMid < 1)
        return;
    m_nRingPercentMid = ringPercentMid;
    update();
}

void GaugeSpeed::setRingPercentEnd(int ringPercentEnd)
{
    if (ringPercentEnd == m_nRingPercentEnd || ringPercentEnd < 1)
        return;
    m_nRingPercentEnd = ringPercentEnd;
    update();
}

void GaugeSpeed::setRingColorStart(const QColor &ringColorStart)
{
    if (ringColorStart == m_objRingColorStart)
        return;
    m_objRingColorStart = ringColorStart;
    update();
}

void GaugeSpeed::setRingColorMid(const QColor &ringColorMid)
{
    if (ringColorMid == m_objRingColorMid)
        return;
    m_objRingColorMid = ringColorMid;
    update();
}

void GaugeSpeed::setRingColorEnd(const QColor &ringColorEnd)
{
    if (ringColorEnd == m_objRingColorEnd)
        return;
    m_objRingColorEnd = ringColorEnd;
    update();
}

void GaugeSpeed::setPointerColor(const QColor &pointerColor)
{
    if (pointerColor == m_objPointerColor)
        return;
    m_objPointerColor = pointerColor;
    update();
}

void GaugeSpeed::setBgColor(const QColor &bgColor)
{
    if (bgColor == m_objBgColor)
        return;
    m_objBgColor = bgColor;
    update();
}

void GaugeSpeed::setTextColor(const QColor &textColor)
{
    if (textColor == m_objTextColor)
        return;
    m_pLcd->setStyleSheet(QString("color:%1;").arg(textColor.name()));
    m_objTextColor = textColor;
    update();
}

void GaugeSpeed::setUnit(const QString &unit)
{
    if (unit == m_strUnit)
        return;
    m_strUnit = unit;
    update();
}

void GaugeSpeed::setText(const QString &text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    update();
}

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
    const int nDigits = SpeedDisplayDigits(m_fMinValue, m_fMaxValue, m_fAnimationValue, m_nPrecision, m_nDigitCount);
    if (m_pLcd->digitCount() != nDigits)
        m_pLcd->setDigitCount(nDigits);
    m_pLcd->display(SpeedDisplayText(m_fAnimationValue, m_nPrecision));
}

void GaugeSpeed::resizeEvent(QResizeEvent *)
{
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

void GaugeSpeed::drawBg(QPainter *pPainter)
{
    DrawDialBackground(pPainter, rect(), m_objBgColor);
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
    const int nSteps = DialTickCount(m_nScaleMajor, m_nScaleMinor);
    if (nSteps == 0)
        return;
    pPainter->save();
    pPainter->rotate(m_nStartAngle);
    const double fStep = DialSpan(m_nStartAngle, m_nEndAngle) / nSteps;
    const DIAL_RING_SHARES_S stShares{m_nRingPercentStart, m_nRingPercentMid, m_nRingPercentEnd};
    const QColor aBandColors[] = {m_objRingColorStart, m_objRingColorMid, m_objRingColorEnd};
    QPen objPen(m_objTextColor);
    objPen.setCapStyle(Qt::RoundCap);
    int j = 0;
    for (int i = 0; i <= nSteps; ++i) {
        if (i % m_nScaleMinor == 0) {
            const int nBand = DialRingBandOfTick(stShares, nSteps, j);
            if (nBand >= 0)
                objPen.setColor(aBandColors[nBand]);
            ++j;
            if (!isEnabled())
                objPen.setColor(m_objTextColor);
            objPen.setWidthF(1.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, 81, 0, 94);
        } else {
            objPen.setWidthF(0.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, 89, 0, 94);
        }
        pPainter->rotate(fStep);
    }
    pPainter->restore();
}

void GaugeSpeed::drawScaleNum(QPainter *pPainter)
{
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
    pPainter->save();
    pPainter->setPen(m_objTextColor);
    QFont objFont;
    objFont.setPixelSize(12);
    pPainter->setFont(objFont);
    pPainter->drawText(QRectF(-100, 16, 200, 16), Qt::AlignCenter, SpeedCaptionText(m_strText, m_strUnit));
    pPainter->restore();
}

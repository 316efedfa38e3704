#include "widgets/gaugepanel.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"
#include "widgets/dialtext.h"
#include "widgets/valuerange.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

GaugePanel::GaugePanel(QWidget *parent)
    : QWidget(parent),
      m_objRingColor("#1E90FF"),
      m_objScaleColor(34, 163, 169),
      m_objPointerColor(34, 163, 169),
      m_objBgColor(Qt::transparent),
      m_objTextColor(50, 50, 50),
      m_strUnit("V"),
      m_strText(QStringLiteral("\u7535\u538b")),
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

QSize GaugePanel::sizeHint() const
{
    return QSize(200, 200);
}

QSize GaugePanel::minimumSizeHint() const
{
    return QSize(50, 50);
}

void GaugePanel::setRange(double minValue, double maxValue)
{
    if (TakeValueRange(m_fMinValue, m_fMaxValue, minValue, maxValue, m_fValue,
                       [this](double fValue) { setValue(fValue); }))
        update();
}

void GaugePanel::setRange(int minValue, int maxValue)
{
    setRange(double(minValue), double(maxValue));
}

void GaugePanel::pullValueIntoRange()
{
    PullValueIntoRange(m_fValue, m_fMinValue, m_fMaxValue, [this](double fValue) { setValue(fValue); });
}

void GaugePanel::setMinValue(double minValue)
{
    if (minValue == m_fMinValue || !DialRangeValid(minValue, m_fMaxValue))
        return;
    m_fMinValue = minValue;
    pullValueIntoRange();
    update();
}

void GaugePanel::setMaxValue(double maxValue)
{
    if (maxValue == m_fMaxValue || !DialRangeValid(m_fMinValue, maxValue))
        return;
    m_fMaxValue = maxValue;
    pullValueIntoRange();
    update();
}

void GaugePanel::setValue(double value)
{
    // The unclamped value is compared, so 150 on a 0..100 dial is taken (and
    // emitted as 100) every time; a value that is not a number is no reading.
    if (value == m_fValue || std::isnan(value))
        return;
    const double fNew = DialClamp(value, m_fMinValue, m_fMaxValue);
    if (fNew > m_fValue)
        m_bFalling = false;
    else if (fNew < m_fValue)
        m_bFalling = true;
    m_fValue = fNew;
    emit valueChanged(DialTruncToInt(m_fValue));
    if (m_bAnimation) {
        // A running walk goes on toward the new target: restarting the timer
        // on every value would freeze the pointer under values that come
        // faster than one tick.
        if (!m_pTimer->isActive())
            m_pTimer->start();
    } else {
        m_fShownValue = m_fValue;
        update();
    }
}

void GaugePanel::setValue(int value)
{
    setValue(double(value));
}

void GaugePanel::updateValue()
{
    // A step that does not move the pointer forward would never arrive.
    const bool bStepUsable = std::isfinite(m_fAnimationStep) && m_fAnimationStep > 0;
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

void GaugePanel::setPrecision(int precision)
{
    if (precision == m_nPrecision || precision < 0 || precision > 3)
        return;
    m_nPrecision = precision;
    update();
}

void GaugePanel::setScalePrecision(int scalePrecision)
{
    if (scalePrecision == m_nScalePrecision || scalePrecision < 0 || scalePrecision > 2)
        return;
    m_nScalePrecision = scalePrecision;
    update();
}

void GaugePanel::setScaleMajor(int scaleMajor)
{
    if (scaleMajor == m_nScaleMajor || scaleMajor < 1)
        return;
    m_nScaleMajor = scaleMajor;
    update();
}

void GaugePanel::setScaleMinor(int scaleMinor)
{
    if (scaleMinor == m_nScaleMinor || scaleMinor < 1)
        return;
    m_nScaleMinor = scaleMinor;
    update();
}

void GaugePanel::setStartAngle(int startAngle)
{
    if (startAngle == m_nStartAngle)
        return;
    m_nStartAngle = startAngle;
    update();
}

void GaugePanel::setEndAngle(int endAngle)
{
    if (endAngle == m_nEndAngle)
        return;
    m_nEndAngle = endAngle;
    update();
}

void GaugePanel::setAnimation(bool animation)
{
    if (animation == m_bAnimation)
        return;
    m_bAnimation = animation;
    update();
}

void GaugePanel::setAnimationStep(double animationStep)
{
    if (animationStep == m_fAnimationStep)
        return;
    m_fAnimationStep = animationStep;
    update();
}

void GaugePanel::setRingWidth(int ringWidth)
{
    if (ringWidth == m_nRingWidth)
        return;
    m_nRingWidth = ringWidth;
    update();
}

void GaugePanel::setRingColor(const QColor &ringColor)
{
    if (ringColor == m_objRingColor)
        return;
    m_objRingColor = ringColor;
    update();
}

void GaugePanel::setScaleColor(const QColor &scaleColor)
{
    if (scaleColor == m_objScaleColor)
        return;
    m_objScaleColor = scaleColor;
    update();
}

void GaugePanel::setPointerColor(const QColor &pointerColor)
{
    if (pointerColor == m_objPointerColor)
        return;
    m_objPointerColor = pointerColor;
    update();
}

void GaugePanel::setBgColor(const QColor &bgColor)
{
    if (bgColor == m_objBgColor)
        return;
    m_objBgColor = bgColor;
    update();
}

void GaugePanel::setTextColor(const QColor &textColor)
{
    if (textColor == m_objTextColor)
        return;
    m_objTextColor = textColor;
    update();
}

void GaugePanel::setUnit(const QString &unit)
{
    if (unit == m_strUnit)
        return;
    m_strUnit = unit;
    update();
}

void GaugePanel::setText(const QString &text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    update();
}

void GaugePanel::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    CentreDialSquare(&objPainter, this);
    drawRing(&objPainter);
    drawScale(&objPainter);
    drawScaleNum(&objPainter);
    drawPointer(&objPainter);
    drawValue(&objPainter);
}

void GaugePanel::drawBg(QPainter *pPainter)
{
    DrawDialBackground(pPainter, rect(), m_objBgColor);
}

void GaugePanel::drawRing(QPainter *pPainter)
{
    pPainter->save();
    QPen objPen(m_objRingColor, m_nRingWidth);
    objPen.setCapStyle(Qt::FlatCap);
    pPainter->setPen(objPen);
    pPainter->setBrush(Qt::NoBrush);
    const int nSide = 120 - 2 * m_nRingWidth;
    const QRectF objRect(m_nRingWidth - 60, m_nRingWidth - 60, nSide, nSide);
    const DIAL_ARC_S stArc = DialArc(m_nStartAngle, 0, DialSpan(m_nStartAngle, m_nEndAngle));
    pPainter->drawArc(objRect, stArc.nStart16, stArc.nSpan16);
    pPainter->restore();
}

void GaugePanel::drawScale(QPainter *pPainter)
{
    const int nSteps = DialTickCount(m_nScaleMajor, m_nScaleMinor);
    if (nSteps == 0)
        return;
    pPainter->save();
    pPainter->rotate(m_nStartAngle);
    const double fStep = DialSpan(m_nStartAngle, m_nEndAngle) / nSteps;
    QPen objPen(m_objScaleColor);
    objPen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i <= nSteps; ++i) {
        if (i % m_nScaleMinor == 0) {
            objPen.setWidthF(1.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, 62, 0, 75);
        } else {
            objPen.setWidthF(0.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, 62, 0, 67);
        }
        pPainter->rotate(fStep);
    }
    pPainter->restore();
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
    pPainter->save();
    pPainter->setPen(m_objTextColor);
    QFont objFont;
    objFont.setPixelSize(15);
    pPainter->setFont(objFont);
    const QString strValue = QString("%1 %2").arg(DialFixedText(m_fShownValue, m_nPrecision), m_strUnit);
    pPainter->drawText(QRectF(-100, 200.0 / 7, 200, 200.0 / 7), Qt::AlignCenter, strValue);
    objFont.setPixelSize(12);
    pPainter->setFont(objFont);
    pPainter->drawText(QRectF(-100, 40, 200, 40), Qt::AlignCenter, m_strText);
    pPainter->restore();
}

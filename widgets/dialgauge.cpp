/*
 * Keeps the state the round gauges share and draws their common parts. A new value passes through
 * takeValue, which clamps, stores and emits it and then leaves the display to the gauge's
 * showNewValue. The drawing helpers work on the painter as the gauge has set it up, and those that
 * change its pen, font or rotation restore it afterwards.
 */
#include "widgets/dialgauge.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialpainter.h"

#include <QPainter>

#include <cmath>

DialGauge::DialGauge(const DIAL_DEFAULTS_S &stDefaults, QWidget *parent)
    : RangeValueWidget(0, parent),
      m_nPrecision(stDefaults.nPrecision),
      m_nScaleMajor(stDefaults.nScaleMajor),
      m_nScaleMinor(stDefaults.nScaleMinor),
      m_nStartAngle(stDefaults.nAngle),
      m_nEndAngle(stDefaults.nAngle),
      m_objPointerColor(stDefaults.objPointerColor),
      m_strUnit(stDefaults.strUnit),
      m_strText(stDefaults.strText)
{
}

QSize DialGauge::sizeHint() const
{
    return QSize(200, 200);
}

QSize DialGauge::minimumSizeHint() const
{
    return QSize(50, 50);
}

void DialGauge::takeValue(double value)
{
    // The unclamped value is compared, so 150 on a 0..100 dial is taken (and
    // emitted as 100) every time; a value that is not a number is no reading.
    if (value == m_fValue || std::isnan(value))
        return;
    const double fOld = m_fValue;
    // Stored before the signal, so a slot that reads value() gets the new one; showNewValue still
    // receives the old one to start from.
    m_fValue = DialClamp(value, m_fMinValue, m_fMaxValue);
    emit valueChanged(DialTruncToInt(m_fValue));
    showNewValue(fOld);
}

void DialGauge::setPrecision(int precision)
{
    // The range test comes first because AssignIfChanged stores the value; a precision outside 0
    // to 3 is dropped, not clamped.
    if (precision < 0 || precision > 3 || !AssignIfChanged(m_nPrecision, precision))
        return;
    numberFormatChanged();
    update();
}

void DialGauge::setScaleMajor(int scaleMajor)
{
    if (scaleMajor >= 1 && AssignIfChanged(m_nScaleMajor, scaleMajor))
        update();
}

void DialGauge::setScaleMinor(int scaleMinor)
{
    // drawTicks takes a remainder by this number, so it must not become 0.
    if (scaleMinor >= 1 && AssignIfChanged(m_nScaleMinor, scaleMinor))
        update();
}

void DialGauge::setTextColor(const QColor &textColor)
{
    if (!AssignIfChanged(m_objTextColor, textColor))
        return;
    textColorChanged();
    update();
}

void DialGauge::drawBg(QPainter *pPainter)
{
    DrawDialBackground(pPainter, rect(), m_objBgColor);
}

void DialGauge::drawTicks(QPainter *pPainter, const DIAL_TICKS_S &stTicks,
                          const std::function<void(int nSteps, int nMajor, QPen &objPen)> &fnMajorPen)
{
    const int nSteps = DialTickCount(m_nScaleMajor, m_nScaleMinor);
    // Without steps there is no angle to divide the span by.
    if (nSteps == 0)
        return;
    pPainter->save();
    pPainter->rotate(m_nStartAngle);
    const double fStep = DialSpan(m_nStartAngle, m_nEndAngle) / nSteps;
    QPen objPen(stTicks.objColor);
    objPen.setCapStyle(Qt::RoundCap);
    int nMajor = 0;
    // Runs to nSteps inclusive, so that both ends of the scale get a tick. With 5 minor steps,
    // ticks 0, 5, 10 and so on are major.
    for (int i = 0; i <= nSteps; ++i) {
        if (i % m_nScaleMinor == 0) {
            if (fnMajorPen)
                fnMajorPen(nSteps, nMajor, objPen);
            ++nMajor;
            // Set after the callback, so a width chosen there has no effect while its colour
            // stays.
            objPen.setWidthF(1.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, stTicks.nMajorFrom, 0, stTicks.nMajorTo);
        } else {
            objPen.setWidthF(0.5);
            pPainter->setPen(objPen);
            pPainter->drawLine(0, stTicks.nMinorFrom, 0, stTicks.nMinorTo);
        }
        // The painter turns step by step and each tick is drawn on the same vertical line, so the
        // origin must already be the dial's centre.
        pPainter->rotate(fStep);
    }
    pPainter->restore();
}

void DialGauge::drawCaption(QPainter *pPainter, int nPixelSize, const QRectF &objRect, const QString &strText)
{
    pPainter->save();
    pPainter->setPen(m_objTextColor);
    QFont objFont;
    objFont.setPixelSize(nPixelSize);
    pPainter->setFont(objFont);
    pPainter->drawText(objRect, Qt::AlignCenter, strText);
    pPainter->restore();
}

/*
 * Paints a round indicator from state kept by its setters, which store a change and ask for a
 * repaint. paintEvent picks the fill colour, maps the widget to a 200 x 200 square centred on the
 * origin, and lets the style choose the shapes between the disc and the text. setValue also
 * decides whether the wave timer runs; a tick only asks for a repaint, and drawWave itself moves
 * the water. The shapes use the clamped shownValue, while the text is made from the stored value.
 */
#include "widgets/progresspercent.h"

#include "widgets/assignifchanged.h"
#include "widgets/roundprogressgeometry.h"
#include "widgets/valuerange.h"

#include <QPainter>
#include <cmath>

ProgressPercent::ProgressPercent(QWidget *pParent) : QWidget(pParent)
{
    QFont objFont("Arial");
    objFont.setPixelSize(11);
    setFont(objFont);
    m_objWaveTimer.setInterval(100);
    // QWidget::update has several overloads, and QOverload<> picks the one without arguments. The
    // timer is only prepared here; setValue and setPercentStyle start it.
    connect(&m_objWaveTimer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
}

ProgressPercent::~ProgressPercent()
{
    if (m_objWaveTimer.isActive())
        m_objWaveTimer.stop();
}

QSize ProgressPercent::sizeHint() const
{
    return QSize(200, 200);
}

QSize ProgressPercent::minimumSizeHint() const
{
    return QSize(10, 10);
}

bool ProgressPercent::isWaveStyle() const
{
    return m_enPercentStyle == PercentStyle_Wave || m_enPercentStyle == PercentStyle_Arc_Wave;
}

// Clamps for drawing only. With the limit flag off, a range of 0 to 100 and a stored 130, the
// shapes and the alarm test see 100, while getValue and centreText still work from 130.
double ProgressPercent::shownValue() const
{
    return qBound(m_fMinValue, m_fValue, m_fMaxValue);
}

QString ProgressPercent::centreText() const
{
    return RoundProgressText(m_fValue, m_fMinValue, m_fMaxValue, m_bShowPercent, m_nPrecision);
}

void ProgressPercent::setRange(double fMinValue, double fMaxValue)
{
    if (!ValueRangeValid(fMinValue, fMaxValue))
        return;
    m_fMinValue = fMinValue;
    m_fMaxValue = fMaxValue;
    // The new bounds must be stored before this, because setValue clamps against them. Going
    // through setValue also emits valueChanged and reconsiders the wave timer.
    if (m_bLimit)
        PullValueIntoRange(m_fValue, m_fMinValue, m_fMaxValue, [this](double fValue) { setValue(fValue); });
    // Needed even when the value stays: 50 is half of 0 to 100 but a quarter of 0 to 200.
    update();
}

void ProgressPercent::setMinValue(double fMinValue)
{
    setRange(fMinValue, m_fMaxValue);
}

void ProgressPercent::setMaxValue(double fMaxValue)
{
    setRange(m_fMinValue, fMaxValue);
}

void ProgressPercent::setValue(double fValue)
{
    if (!std::isfinite(fValue))
        return;
    m_fValue = m_bLimit ? qBound(m_fMinValue, fValue, m_fMaxValue) : fValue;
    update();
    // Reports the stored value, not the argument: 150 in a limited range of 0 to 100 is signalled
    // as 100. Setting an equal value signals again.
    emit valueChanged(m_fValue);
    // Decided after the signal and from m_fValue, so a value set by a connected slot counts. The
    // isActive tests matter because starting a running QTimer restarts its interval, and frequent
    // values would keep putting off the next tick.
    if (WaveTimerShouldRun(isWaveStyle(), m_fValue, m_fMinValue, m_fMaxValue)) {
        if (!m_objWaveTimer.isActive())
            m_objWaveTimer.start();
    } else if (m_objWaveTimer.isActive()) {
        m_objWaveTimer.stop();
    }
}

void ProgressPercent::setAlarmValue(double almValue)
{
    // NaN is refused because no value compares above it. Infinity is accepted: with plus infinity
    // the second colour is never chosen.
    if (!std::isnan(almValue) && AssignIfChanged(m_fAlarmValue, almValue))
        update();
}

void ProgressPercent::setPrecision(int nPrecision)
{
    if (nPrecision >= 0 && nPrecision <= 3 && AssignIfChanged(m_nPrecision, nPrecision))
        update();
}

void ProgressPercent::setNullPosition(int nNullPosition)
{
    if (AssignIfChanged(m_nNullPosition, nNullPosition))
        update();
}

void ProgressPercent::setBorderWidth(int nBorderWidth)
{
    // A negative width would widen the inner circles without bound.
    if (nBorderWidth >= 0 && AssignIfChanged(m_nBorderWidth, nBorderWidth))
        update();
}

void ProgressPercent::setWaterHeight(double fWaterHeight)
{
    // A height above 0.1 is ignored, not clamped: 0.2 leaves the former height in place.
    if (std::isfinite(fWaterHeight) && fWaterHeight <= 0.1 && AssignIfChanged(m_fWaterHeight, fWaterHeight))
        update();
}

void ProgressPercent::setWaterDensity(double fWaterDensity)
{
    if (std::isfinite(fWaterDensity) && AssignIfChanged(m_fWaterDensity, fWaterDensity))
        update();
}

void ProgressPercent::setLimitData(bool bLimit)
{
    if (AssignIfChanged(m_bLimit, bLimit))
        update();
}

void ProgressPercent::setShowPercent(bool bShow)
{
    if (AssignIfChanged(m_bShowPercent, bShow))
        update();
}

void ProgressPercent::setShowFree(bool bShow)
{
    if (AssignIfChanged(m_bShowFree, bShow))
        update();
}

void ProgressPercent::setShowSmallCircle(bool bShow)
{
    if (AssignIfChanged(m_bShowSmallCircle, bShow))
        update();
}

void ProgressPercent::setClockWise(bool bClockWise)
{
    if (AssignIfChanged(m_bClockWise, bClockWise))
        update();
}

void ProgressPercent::setBorderOut(bool bBorderOut)
{
    if (AssignIfChanged(m_bBorderOut, bBorderOut))
        update();
}

void ProgressPercent::setUsedColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objUsedColor, objColor))
        update();
}

void ProgressPercent::setFreeColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objFreeColor, objColor))
        update();
}

void ProgressPercent::setCircleColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objCircleColor, objColor))
        update();
}

void ProgressPercent::setTextColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTextColor, objColor))
        update();
}

void ProgressPercent::setUsedColor1(const QColor &objColor)
{
    if (AssignIfChanged(m_objUsedColor1, objColor))
        update();
}

void ProgressPercent::setUsedColor2(const QColor &objColor)
{
    if (AssignIfChanged(m_objUsedColor2, objColor))
        update();
}

void ProgressPercent::setPercentStyle(ProgressPercent::PercentStyle enStyle)
{
    if (!AssignIfChanged(m_enPercentStyle, enStyle))
        return;
    update();
    if (isWaveStyle() && !m_objWaveTimer.isActive())
        m_objWaveTimer.start();
}

void ProgressPercent::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    objPainter.translate(width() / 2, height() / 2);
    // The shorter side holds the whole square. A widget of 300 x 150 gets its origin at 150, 75
    // and a scale of 0.75, so the drawing methods need no pixel sizes.
    const double fScale = qMin(width(), height()) / 200.0;
    objPainter.scale(fScale, fScale);
    // The test is strict: with an alarm value of 80, a value of 80 keeps the first colour. It must
    // precede the drawing, since the arc, polo and wave methods read m_objUsedColor.
    m_objUsedColor = shownValue() > m_fAlarmValue ? m_objUsedColor2 : m_objUsedColor1;

    drawBackground(&objPainter);
    const int nBorder = m_nBorderWidth;
    // An arc's pen is centred on its radius: a border of 10 at radius 89 covers 84 to 94, and the
    // inner fill at 79 stays clear of it. A border of 50 leaves the arc 49 and the fill -1, so the
    // fill returns without painting.
    switch (m_enPercentStyle) {
    case PercentStyle_Arc:
        drawArc(&objPainter, 99 - nBorder);
        break;
    case PercentStyle_Polo:
        drawPolo(&objPainter, 99 - nBorder);
        break;
    case PercentStyle_Wave:
        drawWave(&objPainter, 99 - nBorder);
        break;
    case PercentStyle_Arc_Polo:
        drawArc(&objPainter, 99 - nBorder);
        drawPolo(&objPainter, 99 - 2 * nBorder);
        break;
    case PercentStyle_Arc_Wave:
        drawArc(&objPainter, 99 - nBorder);
        drawWave(&objPainter, 99 - 2 * nBorder);
        break;
    }
    drawText(&objPainter);
}

void ProgressPercent::drawBackground(QPainter *pPainter)
{
    const int nRadius = RoundProgressDiscRadius(
        m_bBorderOut, m_enPercentStyle == PercentStyle_Arc,
        m_enPercentStyle == PercentStyle_Arc_Polo || m_enPercentStyle == PercentStyle_Arc_Wave,
        m_nBorderWidth);
    if (nRadius <= 0)
        return;
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objCircleColor);
    pPainter->drawEllipse(QRectF(-nRadius, -nRadius, 2 * nRadius, 2 * nRadius));
    pPainter->restore();
}

void ProgressPercent::drawArc(QPainter *pPainter, int nRadius)
{
    if (nRadius <= 0)
        return;
    pPainter->save();
    pPainter->setBrush(Qt::NoBrush);
    QPen objPen(m_objUsedColor, m_nBorderWidth, Qt::SolidLine, Qt::SquareCap);
    const double fAngle = RoundProgressAngle(shownValue(), m_fMinValue, m_fMaxValue, m_bClockWise);
    const QRect objRect(-nRadius, -nRadius, 2 * nRadius, 2 * nRadius);
    // QPainter takes sixteenths of a degree, and a negative span runs clockwise. With start 0 and
    // a used angle of 90, the free arc starts at -1440 and spans -4320, the 270 degrees left over.
    if (m_bShowFree) {
        objPen.setColor(m_objFreeColor);
        pPainter->setPen(objPen);
        pPainter->drawArc(objRect, int((m_nNullPosition - fAngle) * 16), int((360 - fAngle) * -16));
    }
    // Painted after the free arc so that its square caps, which reach half a pen width past each
    // end, lie on top.
    objPen.setColor(m_objUsedColor);
    pPainter->setPen(objPen);
    pPainter->drawArc(objRect, m_nNullPosition * 16, int(fAngle * -16));
    if (m_bShowSmallCircle) {
        // Turned to the arc's start, then along the used angle: the end of the arc.
        const int nHalf = m_nBorderWidth / 2;
        // Painter rotation is clockwise while arc angles count counterclockwise, hence the minus
        // sign. The extra 90 takes the circle from below the centre to three o'clock, where arc
        // angles begin.
        pPainter->rotate(-m_nNullPosition - 90);
        pPainter->rotate(fAngle);
        // With border 10 and radius 89 this is the rectangle -4, 84, 8, 8, centred on 0, 88.
        pPainter->drawEllipse(QRect(1 - nHalf, nHalf - m_nBorderWidth + nRadius, 2 * nHalf - 2, 2 * nHalf - 2));
    }
    // This also undoes the rotations; otherwise the inner fill and the text would come out turned.
    pPainter->restore();
}

void ProgressPercent::drawPolo(QPainter *pPainter, int nRadius)
{
    if (nRadius <= 0)
        return;
    QPainterPath objDisc;
    objDisc.addEllipse(QRectF(-nRadius, -nRadius, 2 * nRadius, 2 * nRadius));
    QPainterPath objLevel;
    objLevel.addRect(RoundProgressLevelRect(nRadius, shownValue(), m_fMinValue, m_fMaxValue));
    pPainter->save();
    pPainter->setPen(m_objUsedColor);
    pPainter->setBrush(m_objUsedColor);
    pPainter->drawPath(objDisc.intersected(objLevel));
    pPainter->restore();
}

void ProgressPercent::drawWave(QPainter *pPainter, int nRadius)
{
    if (nRadius <= 0)
        return;
    // Every wave paint moves the water, whether the timer asked for it or not.
    m_fWavePhase = NextWavePhase(m_fWavePhase, nRadius);
    const WavePaths stWaves = RoundProgressWaves(nRadius, shownValue(), m_fMinValue, m_fMaxValue,
                                                 m_fWaterHeight, m_fWaterDensity, m_fWavePhase);
    QPainterPath objDisc;
    objDisc.addEllipse(QRectF(-nRadius, -nRadius, 2 * nRadius, 2 * nRadius));
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    // A copy, so that the alpha values do not reach m_objUsedColor. The fainter back wave goes
    // first and shows through the front one, whose 200 of 255 is not fully opaque.
    QColor objColor = m_objUsedColor;
    objColor.setAlpha(100);
    pPainter->setBrush(objColor);
    pPainter->drawPath(objDisc.intersected(stWaves.objBack));
    objColor.setAlpha(200);
    pPainter->setBrush(objColor);
    pPainter->drawPath(objDisc.intersected(stWaves.objFront));
    pPainter->restore();
}

void ProgressPercent::drawText(QPainter *pPainter)
{
    QFont objFont;
    objFont.setPixelSize(centreTextPixels());
    pPainter->setFont(objFont);
    pPainter->setPen(m_objTextColor);
    pPainter->drawText(QRectF(-99, -99, 198, 198), Qt::AlignCenter, centreText());
}

int ProgressPercent::centreTextPixels() const
{
    // Measures with a default QFont because drawText paints with one; if the two differed, the
    // size found here would not fit the painted text.
    return RoundProgressTextPixels(centreText(), QFont(), RoundProgressTextRadius(m_enPercentStyle, m_nBorderWidth));
}

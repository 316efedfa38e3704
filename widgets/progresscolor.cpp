/*
 * Shows a value within a range as a coloured bar, lying or standing, with optional separators and
 * a label. Setters store a setting and ask for a repaint; nothing about the geometry is kept
 * between paints. paintEvent first picks the fill colour from the value and the alarm limit, then
 * works out one layout and hands it to the four draw helpers. The label's font and size feed into
 * that layout, so a change of thickness, text or precision can move the other parts as well.
 */
#include "widgets/progresscolor.h"

#include "widgets/assignifchanged.h"
#include "widgets/colorbarlayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

ProgressColor::ProgressColor(QWidget *pParent) : RangeValueWidget(30, pParent)
{
    QFont objFont("Arial");
    objFont.setPixelSize(11);
    setFont(objFont);
}

QString ProgressColor::labelText() const
{
    return ColorBarLabel(m_fValue, m_fMinValue, m_fMaxValue, m_nPrecision, m_bTrueValueShow);
}

QFont ProgressColor::labelFont() const
{
    // The label grows with the bar's thickness; a pixel size below 1 is invalid.
    QFont objFont;
    // A standing bar 30 wide gives 30 / 2.5 = 12 pixels, a lying one 30 high gives 15. At a width
    // of 2 the division yields 0, which qMax raises to 1.
    objFont.setPixelSize(qMax(1, m_bVertical ? int(width() / 2.5) : height() / 2));
    return objFont;
}

// Space the label needs along the bar, with 10 pixels of padding: its height when the bar stands,
// its width when it lies. A hidden label needs none. It measures with labelFont, the font
// paintEvent sets, so that the text fits the room reserved for it.
double ProgressColor::labelExtent() const
{
    if (!m_bTextShow)
        return 0;
    const QFontMetricsF objMetrics(labelFont());
    const QString strLabel = labelText();
    return (m_bVertical ? objMetrics.boundingRect(strLabel).height()
                        : objMetrics.horizontalAdvance(strLabel)) + 10;
}

// Worked out from the present size and settings at each call, so a resize needs no extra handling.
ColorBarLayout ProgressColor::currentLayout() const
{
    const double fText = labelExtent();
    return m_bVertical ? VerticalColorBar(width(), height(), fText, m_fValue, m_fMinValue, m_fMaxValue, m_nStep)
                       : HorizontalColorBar(width(), height(), fText, m_fValue, m_fMinValue, m_fMaxValue, m_nStep);
}

QSize ProgressColor::sizeHint() const
{
    return QSize(300, 30);
}

QSize ProgressColor::minimumSizeHint() const
{
    return QSize(50, 20);
}

// With the limit on, the value is held in the range before it is stored: 120 in a range of 0 to
// 100 becomes 100. With it off, the value is stored as given, even outside the range. The signal
// carries the stored value and is sent for each finite value, changed or not.
void ProgressColor::takeValue(double fValue)
{
    // A NaN or an infinity has no place on the bar and no sensible label.
    if (!std::isfinite(fValue))
        return;
    m_fValue = m_bLimit ? qBound(m_fMinValue, fValue, m_fMaxValue) : fValue;
    update();
    emit valueChanged(m_fValue);
}

void ProgressColor::setPrecision(int nPrecision)
{
    // Only 0 to 3 decimals are accepted; anything else leaves the old setting in place.
    if (nPrecision < 0 || nPrecision > 3 || nPrecision == m_nPrecision)
        return;
    m_nPrecision = nPrecision;
    update();
}

void ProgressColor::setAlarmValue(double fAlmValue)
{
    // NaN compares unequal to everything, itself included, so the test for change alone would let
    // it through.
    if (std::isnan(fAlmValue) || fAlmValue == m_fAlarmValue)
        return;
    m_fAlarmValue = fAlmValue;
    update();
}

// Applies from the next value on; the stored one is not pulled into the range here.
void ProgressColor::setLimitData(bool bLimit)
{
    if (bLimit == m_bLimit)
        return;
    m_bLimit = bLimit;
    update();
}

// Affects more than the text, since labelExtent drops to 0 for a hidden label and the layout is
// computed from it.
void ProgressColor::setIsTextShow(bool bIsShow)
{
    m_bTextShow = bIsShow;
    update();
}

void ProgressColor::setIsTrueValueShow(bool bIsShow)
{
    m_bTrueValueShow = bIsShow;
    update();
}

void ProgressColor::setStep(int nStep)
{
    if (nStep == m_nStep)
        return;
    m_nStep = nStep;
    update();
}

// Swaps the roles of width and height for the label font, the label's extent and the layout
// function.
void ProgressColor::setVirtical(bool bIsVirtical)
{
    m_bVertical = bIsVirtical;
    update();
}

void ProgressColor::setRadius(int nRadius)
{
    if (nRadius == m_nRadius)
        return;
    m_nRadius = nRadius;
    update();
}

void ProgressColor::setLineColor(const QColor &objColor)
{
    // Repaints only if AssignIfChanged reports a change; the colour setters below follow the same
    // pattern.
    if (AssignIfChanged(m_objLineColor, objColor))
        update();
}

void ProgressColor::setTextColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTextColor, objColor))
        update();
}

void ProgressColor::setBarBgColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBarBgColor, objColor))
        update();
}

void ProgressColor::setBarColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBarColor, objColor))
        update();
}

void ProgressColor::setUsedColor1(const QColor &objColor)
{
    if (AssignIfChanged(m_objUsedColor1, objColor))
        update();
}

void ProgressColor::setUsedColor2(const QColor &objColor)
{
    if (AssignIfChanged(m_objUsedColor2, objColor))
        update();
}

void ProgressColor::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    // The alarm decides the fill at every paint, over any colour set directly.
    m_objBarColor = ColorBarFillColor(m_fValue, m_fAlarmValue, m_objUsedColor1, m_objUsedColor2);
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Must be the font that labelExtent measured with, or the label would not match its box.
    objPainter.setFont(labelFont());
    const ColorBarLayout stLayout = currentLayout();
    // Painted from back to front: the fill covers the background, the separators cut across the
    // fill, and the label stays readable on top.
    drawBackground(&objPainter, stLayout);
    drawFill(&objPainter, stLayout);
    drawSeparators(&objPainter, stLayout);
    drawLabel(&objPainter, stLayout);
}

void ProgressColor::drawBackground(QPainter *pPainter, const ColorBarLayout &stLayout)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objBarBgColor);
    pPainter->drawRoundedRect(stLayout.objBackground, m_nRadius, m_nRadius);
}

void ProgressColor::drawFill(QPainter *pPainter, const ColorBarLayout &stLayout)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objBarColor);
    pPainter->drawRoundedRect(stLayout.objFill, m_nRadius, m_nRadius);
}

void ProgressColor::drawSeparators(QPainter *pPainter, const ColorBarLayout &stLayout)
{
    // Also leaves the painter's pen untouched when there is nothing to draw.
    if (stLayout.objSeparators.isEmpty())
        return;
    pPainter->setPen(m_objLineColor);
    pPainter->drawLines(stLayout.objSeparators);
}

void ProgressColor::drawLabel(QPainter *pPainter, const ColorBarLayout &stLayout)
{
    if (!m_bTextShow)
        return;
    // The alpha of 150 lets the bar shine through the box while the text keeps a light ground.
    const QColor objBoxColor(250, 250, 250, 150);
    pPainter->setPen(objBoxColor);
    pPainter->setBrush(objBoxColor);
    pPainter->drawRoundedRect(stLayout.objLabelBox, m_nRadius, m_nRadius);
    // The box was drawn with its own pen, so the text colour has to be set after it.
    pPainter->setPen(m_objTextColor);
    pPainter->drawText(stLayout.objLabelBox, Qt::AlignCenter, labelText());
}

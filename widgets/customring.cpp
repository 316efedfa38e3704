/*
 * Draws a ring or pie chart in the left half of the widget, with a title and a legend laid out by
 * LayoutRingLegend. Setters store a value and ask for a repaint; the drawing happens in
 * paintEvent. Each paint also leaves data behind for the mouse: a path in every slice and the
 * legend layout in m_stLegend. Mouse moves change the slices' offsets, which the next paint shows
 * as a wider slice and a bold legend line. Tooltips look up the saved layout to give the whole
 * text of what was cut short.
 */
#include "widgets/customring.h"

#include "widgets/assignifchanged.h"
#include "widgets/ringchartgeometry.h"
#include "widgets/textfit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

CustomRing::CustomRing(QWidget *pParent) : QWidget(pParent)
{
    m_objOutPieColors = {QColor(0, 176, 180), QColor(255, 192, 0),  QColor(0, 113, 193),  QColor(72, 103, 149),
                         QColor(185, 87, 86), QColor(0, 177, 125),  QColor(214, 77, 84),  QColor(71, 164, 233),
                         QColor(34, 163, 169), QColor(40, 45, 48),  QColor(162, 121, 197), QColor(72, 202, 245),
                         QColor(0, 150, 121), QColor(111, 9, 176),  QColor(250, 170, 20)};
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // do nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground);
}

CustomRing::~CustomRing() = default;

QSize CustomRing::sizeHint() const
{
    return QSize(400, 300);
}

QSize CustomRing::minimumSizeHint() const
{
    return QSize(40, 30);
}

// Like the setters below, it repaints only when AssignIfChanged reports a change. update() merely
// schedules the paint, so several setters called in a row normally cost one repaint.
void CustomRing::setShowTitle(bool bShowTitle)
{
    if (AssignIfChanged(m_bShowTitle, bShowTitle))
        update();
}

void CustomRing::setTitleHeight(int nTitleHeight)
{
    if (AssignIfChanged(m_nTitleHeight, nTitleHeight))
        update();
}

void CustomRing::setTitleFontSize(int nTitleFontSize)
{
    // The size is tested first, so a zero or negative one is never stored. QFont::setPointSize,
    // called in paintEvent, needs a positive size.
    if (nTitleFontSize > 0 && AssignIfChanged(m_nTitleFontSize, nTitleFontSize))
        update();
}

void CustomRing::setTitle(const QString &strTitle)
{
    if (AssignIfChanged(m_strTitle, strTitle))
        update();
}

void CustomRing::setShowAblValue(bool bIsShowAblValue)
{
    if (AssignIfChanged(m_bShowAblValue, bIsShowAblValue))
        update();
}

void CustomRing::setShowSolidPie(bool bIsShowSolidPie)
{
    if (AssignIfChanged(m_bShowSolidPie, bIsShowSolidPie))
        update();
}

void CustomRing::setShowLegend(bool bShowLegend)
{
    if (AssignIfChanged(m_bShowLegend, bShowLegend))
        update();
}

void CustomRing::setLegendHeight(int nLegendHeight)
{
    if (AssignIfChanged(m_nLegendHeight, nLegendHeight))
        update();
}

void CustomRing::setLegendFontSize(int nLegendFontSize)
{
    if (nLegendFontSize > 0 && AssignIfChanged(m_nLegendFontSize, nLegendFontSize))
        update();
}

void CustomRing::setHoverOffset(int nHoverOffset)
{
    if (AssignIfChanged(m_nHoverOffset, nHoverOffset))
        update();
}

void CustomRing::setHoverAlpha(int nHoverAlpha)
{
    if (AssignIfChanged(m_nHoverAlpha, nHoverAlpha))
        update();
}

void CustomRing::setBgColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBgColor, objColor))
        update();
}

void CustomRing::setTextColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTextColor, objColor))
        update();
}

void CustomRing::setHighColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objHighColor, objColor))
        update();
}

void CustomRing::setFlagColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objFlagColor, objColor))
        update();
}

void CustomRing::setOutCircleColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objOutCircleColor, objColor))
        update();
}

void CustomRing::setMidCircleColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objMidCircleColor, objColor))
        update();
}

void CustomRing::setOutPieInfos(const QString &outPieInfos)
{
    if (outPieInfos == m_strOutPieInfos)
        return;
    m_objOutPieData = ParseRingSlices(outPieInfos, m_objOutPieColors);
    m_strOutPieInfos = outPieInfos;
    update();
}

void CustomRing::setOutPieColors(const QList<QColor> &outPieColors)
{
    m_objOutPieColors = outPieColors;
    update();
}

void CustomRing::clearOutPie()
{
    m_objOutPieData.clear();
    update();
}

// The slice keeps the colour it comes with, unlike in setOutPieData, which assigns colours by
// position.
void CustomRing::appendOutPie(const RingData &data)
{
    m_objOutPieData.append(data);
    update();
}

void CustomRing::setOutPieData(const QList<RingData> &objPieInfo)
{
    m_objOutPieData = objPieInfo;
    // Colours in the given data are overwritten from the palette according to the slice's index.
    for (int i = 0; i < m_objOutPieData.size(); ++i)
        m_objOutPieData[i].color = RingSliceColor(m_objOutPieColors, i);
    update();
}

void CustomRing::mouseMoveEvent(QMouseEvent *pEvent)
{
    // The slices are passed to be modified: a hovered slice is marked by its offset, which both
    // drawRing and drawLegend read.
    if (ApplyRingHover(m_objOutPieData, pEvent->localPos(), m_nHoverOffset))
        update();
    QWidget::mouseMoveEvent(pEvent);
}

// Once the pointer is outside no more move events come, so the highlight has to be taken back
// here.
void CustomRing::leaveEvent(QEvent *pEvent)
{
    bool bChanged = false;
    for (RingData &stSlice : m_objOutPieData) {
        // The old offset must be looked at before the next line clears it, or no change would ever
        // be noticed and the highlight would stay painted.
        bChanged = bChanged || stSlice.offset != 0;
        stSlice.offset = 0;
    }
    if (bChanged)
        update();
    QWidget::leaveEvent(pEvent);
}

bool CustomRing::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        auto *pHelp = static_cast<QHelpEvent *>(pEvent);
        const QString strWhole = elidedTextAt(pHelp->pos());
        ShowWholeTextTip(this, pHelp->globalPos(), strWhole);
        // The request counts as handled even when no shortened text lies under the pointer, so
        // QWidget's own tooltip handling is not reached.
        return true;
    }
    return QWidget::event(pEvent);
}

// Tests the position against the rectangles of the last paint and returns the full text, or an
// empty string when nothing elided is there.
QString CustomRing::elidedTextAt(const QPointF &objPos) const
{
    if (m_stLegend.bTitleElided && m_stLegend.objTitle.contains(objPos))
        return m_strTitle;
    const QStringList objTexts = legendTexts();
    // The slices may have changed since that paint, so the layout and the fresh texts can differ
    // in length; both bounds are needed.
    for (int i = 0; i < m_stLegend.objLines.size() && i < objTexts.size(); ++i) {
        const RingLegendLine &stLine = m_stLegend.objLines.at(i);
        // The union also covers the gap between swatch and text, so the whole line responds.
        if (stLine.bElided && stLine.objText.united(stLine.objSwatch).contains(objPos))
            return objTexts.at(i);
    }
    return QString();
}

// The texts are in slice order, and the legend relies on this: text i, layout line i and slice i
// belong together.
QStringList CustomRing::legendTexts() const
{
    const double fTotal = RingTotal(m_objOutPieData);
    QStringList objTexts;
    for (const RingData &stSlice : m_objOutPieData)
        objTexts << RingLegendText(stSlice.name, stSlice.value, fTotal, m_bShowAblValue);
    return objTexts;
}

void CustomRing::paintEvent(QPaintEvent *)
{
    // The ring uses the integer half of the width. At width 1 that is 0, which would scale the
    // painter by zero.
    if (width() < 2 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    drawRing(&objPainter);

    QFont objTitleFont = QApplication::font();
    objTitleFont.setPointSize(m_nTitleFontSize);
    QFont objLegendFont = QApplication::font();
    objLegendFont.setPointSize(m_nLegendFontSize);
    QList<bool> objBold;
    // The layout is told which lines will be bold, since bold text is wider and may need
    // shortening sooner. The test must stay the same as the one in drawLegend.
    for (const RingData &stSlice : m_objOutPieData)
        objBold << (stSlice.offset >= 1);
    // The layout must be made before drawTitle and drawLegend, which take their rectangles, fonts
    // and shortened texts from it. It also stays in place for elidedTextAt.
    m_stLegend = LayoutRingLegend(size(), m_bShowTitle, m_nTitleHeight, m_strTitle, objTitleFont, m_bShowLegend,
                                  objLegendFont, legendTexts(), objBold);
    drawTitle(&objPainter);
    drawLegend(&objPainter);
}

void CustomRing::drawBg(QPainter *pPainter)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objBgColor);
    pPainter->drawRoundedRect(rect(), 5, 5);
}

void CustomRing::drawRing(QPainter *pPainter)
{
    const QRectF objLeft(0, 0, width() / 2, height());
    // The ring is drawn in units of which 200 fit the shorter side of the left half, with the
    // origin at its centre. A 400 by 300 widget has a half of 200 by 300, so the scale is 1 and
    // the centre is (100, 150).
    const double fScale = qMin(objLeft.width(), objLeft.height()) / 200.0;
    const QPointF objCentre = objLeft.center();
    pPainter->save();
    pPainter->translate(objCentre);
    pPainter->scale(fScale, fScale);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objOutCircleColor);
    pPainter->drawEllipse(QPointF(0, 0), 95, 95);

    const double fTotal = RingTotal(m_objOutPieData);
    // drawPie counts angles in sixteenths of a degree from three o'clock, a full circle being
    // 5760. Each slice starts where the one before ended.
    int nStart = 0;
    for (RingData &stSlice : m_objOutPieData) {
        const int nSpan = RingSpan16(stSlice.value, fTotal);
        QColor objColor = stSlice.color;
        // The slice itself is painted opaque; m_nHoverAlpha applies only to the larger pie laid
        // over it on hover.
        objColor.setAlpha(255);
        pPainter->setBrush(objColor);
        pPainter->drawPie(QRectF(-90, -90, 180, 180), nStart, nSpan);
        if (stSlice.offset > 0) {
            // An offset of 10 gives radius 100, which is 5 units past the outer disc and just
            // reaches the edge of the 200 unit square. A larger one spills over it.
            const double fOut = 90 + stSlice.offset;
            objColor.setAlpha(m_nHoverAlpha);
            pPainter->setBrush(objColor);
            pPainter->drawPie(QRectF(-fOut, -fOut, 2 * fOut, 2 * fOut), nStart, nSpan);
        }
        // The path gets the centre and scale explicitly because the painter's transform does not
        // affect it, while mouse positions are in widget pixels. It is renewed on every paint and
        // so follows a resize.
        stSlice.path = RingSlicePath(objCentre, fScale, nStart, nSpan);
        nStart += nSpan;
    }
    // The hole is a disc painted over the finished slices, so it must come after the loop. Radius
    // 80 against 90 leaves a band 10 units wide.
    if (!m_bShowSolidPie) {
        pPainter->setBrush(m_objMidCircleColor);
        pPainter->drawEllipse(QPointF(0, 0), 80, 80);
    }
    // Title and legend rectangles are in widget pixels, so the ring's shift and scale must be
    // undone first.
    pPainter->restore();
}

void CustomRing::drawTitle(QPainter *pPainter)
{
    if (!m_bShowTitle)
        return;
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objFlagColor);
    pPainter->drawRect(m_stLegend.objFlag);
    pPainter->setFont(m_stLegend.objTitleFont);
    pPainter->setPen(m_objTextColor);
    pPainter->drawText(m_stLegend.objTitle, Qt::AlignLeft | Qt::AlignVCenter, m_stLegend.strTitle);
}

void CustomRing::drawLegend(QPainter *pPainter)
{
    if (!m_bShowLegend)
        return;
    QFont objFont = m_stLegend.objLegendFont;
    // Same 200 unit scale as the ring, so the swatches' rounded corners grow with it.
    const double s = qMin(width() / 2.0, double(height())) / 200.0;
    for (int i = 0; i < m_stLegend.objLines.size() && i < m_objOutPieData.size(); ++i) {
        const RingData &stSlice = m_objOutPieData.at(i);
        const RingLegendLine &stLine = m_stLegend.objLines.at(i);
        pPainter->setPen(Qt::NoPen);
        pPainter->setBrush(stSlice.color);
        pPainter->drawRoundedRect(stLine.objSwatch, 2 * s, 2 * s);
        const bool bHigh = stSlice.offset >= 1;
        // The one font object serves all lines, so the weight is set each time; otherwise every
        // line after a highlighted one would be bold too.
        objFont.setWeight(bHigh ? QFont::Bold : QFont::Normal);
        pPainter->setFont(objFont);
        pPainter->setPen(bHigh ? m_objHighColor : m_objTextColor);
        pPainter->drawText(stLine.objText, Qt::AlignLeft | Qt::AlignVCenter, stLine.strText);
    }
}

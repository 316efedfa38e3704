#include "widgets/customring.h"

#include "widgets/assignifchanged.h"
#include "widgets/ringchartgeometry.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

CustomRing::CustomRing(QWidget *pParent) : QWidget(pParent)
{
    m_objOutPieColors = {QColor(0, 176, 180), QColor(255, 192, 0),  QColor(0, 113, 193),  QColor(72, 103, 149),
                         QColor(185, 87, 86), QColor(0, 177, 125),  QColor(214, 77, 84),  QColor(71, 164, 233),
                         QColor(34, 163, 169), QColor(40, 45, 48),  QColor(162, 121, 197), QColor(72, 202, 245),
                         QColor(0, 150, 121), QColor(111, 9, 176),  QColor(250, 170, 20)};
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

void CustomRing::appendOutPie(const RingData &data)
{
    m_objOutPieData.append(data);
    update();
}

void CustomRing::setOutPieData(const QList<RingData> &objPieInfo)
{
    m_objOutPieData = objPieInfo;
    for (int i = 0; i < m_objOutPieData.size(); ++i)
        m_objOutPieData[i].color = RingSliceColor(m_objOutPieColors, i);
    update();
}

void CustomRing::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (ApplyRingHover(m_objOutPieData, pEvent->localPos(), m_nHoverOffset))
        update();
    QWidget::mouseMoveEvent(pEvent);
}

void CustomRing::paintEvent(QPaintEvent *)
{
    if (width() < 2 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&objPainter);
    drawRing(&objPainter);

    const QRectF objRight(width() / 2, 0, width() / 2, height());
    const double fScale = qMin(objRight.width(), objRight.height()) / 200.0;
    objPainter.translate(objRight.topLeft());
    objPainter.scale(fScale, fScale);
    drawTitle(&objPainter);
    drawLegend(&objPainter, fScale);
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
    const double fScale = qMin(objLeft.width(), objLeft.height()) / 200.0;
    const QPointF objCentre = objLeft.center();
    pPainter->save();
    pPainter->translate(objCentre);
    pPainter->scale(fScale, fScale);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objOutCircleColor);
    pPainter->drawEllipse(QPointF(0, 0), 95, 95);

    const double fTotal = RingTotal(m_objOutPieData);
    int nStart = 0;
    for (RingData &stSlice : m_objOutPieData) {
        const int nSpan = RingSpan16(stSlice.value, fTotal);
        QColor objColor = stSlice.color;
        objColor.setAlpha(255);
        pPainter->setBrush(objColor);
        pPainter->drawPie(QRectF(-90, -90, 180, 180), nStart, nSpan);
        if (stSlice.offset > 0) {
            const double fOut = 90 + stSlice.offset;
            objColor.setAlpha(m_nHoverAlpha);
            pPainter->setBrush(objColor);
            pPainter->drawPie(QRectF(-fOut, -fOut, 2 * fOut, 2 * fOut), nStart, nSpan);
        }
        stSlice.path = RingSlicePath(objCentre, fScale, nStart, nSpan);
        nStart += nSpan;
    }
    if (!m_bShowSolidPie) {
        pPainter->setBrush(m_objMidCircleColor);
        pPainter->drawEllipse(QPointF(0, 0), 80, 80);
    }
    pPainter->restore();
}

void CustomRing::drawTitle(QPainter *pPainter)
{
    if (!m_bShowTitle)
        return;
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_objFlagColor);
    pPainter->drawRect(QRectF(5, 5, 3, m_nTitleHeight));
    QFont objFont = QApplication::font();
    objFont.setPointSize(m_nTitleFontSize);
    pPainter->setFont(objFont);
    pPainter->setPen(m_objTextColor);
    pPainter->drawText(QRectF(10, 5, 190, m_nTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
}

void CustomRing::drawLegend(QPainter *pPainter, double fScale)
{
    if (!m_bShowLegend)
        return;
    QFont objFont = QApplication::font();
    objFont.setPointSize(m_nLegendFontSize);
    const int nStep = int((QFontMetricsF(objFont).height() + 5) * fScale);
    const double fTotal = RingTotal(m_objOutPieData);
    const double fBottom = height() / fScale;
    for (int i = 0; i < m_objOutPieData.size(); ++i) {
        const RingData &stSlice = m_objOutPieData.at(i);
        const double fY = m_nTitleHeight + 25 + i * nStep;
        // Many slices: only whole lines, none cut by the bottom edge.
        if (fY + 18 > fBottom)
            break;
        pPainter->setPen(Qt::NoPen);
        pPainter->setBrush(stSlice.color);
        pPainter->drawRoundedRect(QRectF(5, fY, 14, 14), 2, 2);
        const bool bHigh = stSlice.offset >= 1;
        objFont.setWeight(bHigh ? QFont::Bold : QFont::Normal);
        pPainter->setFont(objFont);
        pPainter->setPen(bHigh ? m_objHighColor : m_objTextColor);
        pPainter->drawText(QRectF(21, fY, 190, 18), Qt::AlignLeft | Qt::AlignVCenter,
                           RingLegendText(stSlice.name, stSlice.value, fTotal, m_bShowAblValue));
    }
}

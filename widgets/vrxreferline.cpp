/*
 * Draws a vertical line at the mouse, with a time label near its lower end and one value label per
 * graph that has a value there. A mouse move places the line and refreshes the labels; a change of
 * the x range leaves the line at its pixel and refreshes the labels for the time now under it. The
 * value labels are thrown away and built anew at each update, while the line and the time label
 * are kept for the object's lifetime.
 */
#include "widgets/vrxreferline.h"

#include "app/utility.h"
#include "widgets/curverules.h"

CVrxReferLine::CVrxReferLine(QCustomPlot *pPlot) : QObject(pPlot), m_pPlot(pPlot), m_pPlotAlive(pPlot->axisRect())
{
    CreateItems();
    connect(m_pPlot, &QCustomPlot::mouseMove, this, &CVrxReferLine::slMouseMoveEvent);
    connect(m_pPlot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &CVrxReferLine::slTimeAxisUpdate);
}

CVrxReferLine::~CVrxReferLine()
{
    // Items the plot has already deleted (it is being destroyed) are null here.
    RemoveValueLabels();
    if (m_pLine)
        m_pPlot->removeItem(m_pLine);
    if (m_pTimeLabel)
        m_pPlot->removeItem(m_pTimeLabel);
}

void CVrxReferLine::CreateItems()
{
    if (m_pLine.isNull()) {
        m_pLine = new QCPItemLine(m_pPlot);
        // Text and line items are placed in plot coordinates by default; pixel positions let the
        // line follow the mouse and stay put when the axis scrolls.
        m_pLine->start->setType(QCPItemPosition::ptAbsolute);
        m_pLine->end->setType(QCPItemPosition::ptAbsolute);
        m_pLine->setPen(QPen(QColor("#FA7839"), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    }
    if (m_pTimeLabel.isNull()) {
        m_pTimeLabel = new QCPItemText(m_pPlot);
        m_pTimeLabel->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_pTimeLabel->position->setType(QCPItemPosition::ptAbsolute);
        m_pTimeLabel->setText("X=50.00");
        m_pTimeLabel->setFont(QFont(m_pPlot->font().family(), 10));
        m_pTimeLabel->setPen(QPen(Qt::black));
        m_pTimeLabel->setBrush(QBrush(Qt::white));
        m_pTimeLabel->setPadding(QMargins(3, 1, 3, 1));
    }
}

void CVrxReferLine::slMouseMoveEvent(QMouseEvent *event)
{
    // Either item can be gone if the plot's items were removed elsewhere; the line is then no
    // longer updated.
    if (m_pLine.isNull() || m_pTimeLabel.isNull())
        return;
    const QRect objRect = m_pPlot->axisRect(0)->rect();
    const double fMouseX = event->localPos().x();
    const double x = m_pPlot->xAxis->pixelToCoord(fMouseX);
    m_pLine->start->setCoords(fMouseX, 0);
    m_pLine->end->setCoords(fMouseX, objRect.height());
    m_pTimeLabel->position->setCoords(fMouseX, objRect.height() - 15);
    UpdateValueLabels(x);
    ShowTime(x);
}

void CVrxReferLine::slTimeAxisUpdate()
{
    if (m_pLine.isNull() || m_pTimeLabel.isNull())
        return;
    // The line's own pixel position serves as the memory of the last mouse position, so no
    // separate field is needed.
    const double x = m_pPlot->xAxis->pixelToCoord(m_pLine->start->pixelPosition().x());
    UpdateValueLabels(x);
    ShowTime(x);
}

void CVrxReferLine::ShowTime(double x)
{
    qint64 nMSecs = 0;
    // A key that cannot be converted to milliseconds blanks the label instead of leaving the
    // previous time on show.
    m_pTimeLabel->setText(CurveKeyToMSecs(x, &nMSecs) ? MSecsToMsTimeText(nMSecs, Qt::LocalTime) : QString());
}

void CVrxReferLine::RemoveValueLabels()
{
    for (const QPointer<QCPItemText> &pLabel : qAsConst(m_objValueLabels)) {
        // A label that the plot has already deleted is null here; its entry still goes with the
        // clear below.
        if (pLabel)
            m_pPlot->removeItem(pLabel);
    }
    m_objValueLabels.clear();
}

void CVrxReferLine::UpdateValueLabels(double x)
{
    // Rebuilding from nothing copes with graphs that were added, removed, hidden or renamed since
    // the last update.
    RemoveValueLabels();
    const double px = m_pPlot->xAxis->coordToPixel(x);
    const QFont objFont(m_pPlot->font().family(), 10);
    for (int i = 0; i < m_pPlot->graphCount(); ++i) {
        QCPGraph *pGraph = m_pPlot->graph(i);
        if (pGraph == nullptr || !pGraph->visible() || pGraph->valueAxis() == nullptr)
            continue;
        double y = 0;
        // A graph without a value at this time gets no label.
        if (!CurveInterpolateAt(*pGraph->data(), x, &y))
            continue;
        auto *pLabel = new QCPItemText(m_pPlot);
        pLabel->position->setType(QCPItemPosition::ptAbsolute);
        // Pixel y grows downwards and the label hangs from its top edge, so a value at pixel 120
        // puts the label's top at 125, just below the curve.
        pLabel->position->setCoords(px, pGraph->valueAxis()->coordToPixel(y) + 5);
        pLabel->setText(CurveReferValueText(pGraph->name(), y));
        pLabel->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
        pLabel->setFont(objFont);
        pLabel->setPen(pGraph->pen());
        QColor objFill = pGraph->pen().color();
        // An alpha of 150 out of 255 lets the curves show through the label.
        objFill.setAlpha(150);
        pLabel->setBrush(QBrush(objFill));
        m_objValueLabels.append(pLabel);
    }
    // Runs even when no graph gave a label, since the line may have moved and old labels have to
    // disappear.
    m_pPlot->replot(QCustomPlot::rpRefreshHint);
}

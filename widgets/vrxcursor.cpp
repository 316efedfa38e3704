/*
 * Keeps two cursors at pixel positions on a plot and reports the axis coordinates beneath them. A
 * press picks a cursor and suspends part of the plot's own mouse handling, moves drag the cursor,
 * and the release ends the drag and gives the plot its handling back through a queued call. Drags,
 * resets, axis range changes and a switch of the value axis all go through SetPoint, which places
 * the items and emits the coordinates.
 */
#include "widgets/vrxcursor.h"

#include "widgets/curverules.h"

namespace {
// What a press on a held cursor must not start in the plot.
const QCP::Interactions HELD_OFF = QCP::iRangeDrag | QCP::iSelectAxes | QCP::iSelectLegend |
                                   QCP::iSelectPlottables | QCP::iSelectItems | QCP::iSelectOther;
} // namespace

CVrxCursor::CVrxCursor(QCustomPlot *pPlot) : QObject(pPlot), m_pPlot(pPlot), m_pPlotAlive(pPlot->axisRect())
{
    CreateItems();
    connect(m_pPlot, &QCustomPlot::mousePress, this, &CVrxCursor::slMousePressEvent);
    connect(m_pPlot, &QCustomPlot::mouseMove, this, &CVrxCursor::slMouseMoveEvent);
    connect(m_pPlot, &QCustomPlot::mouseRelease, this, &CVrxCursor::slMouseReleaseEvent);
    // rangeChanged is overloaded, so the one-argument form has to be named. All three axes are
    // watched because either y axis can be the one the cursors read.
    const auto fnRange = QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged);
    connect(m_pPlot->xAxis, fnRange, this, &CVrxCursor::slUpdateAllPoints);
    connect(m_pPlot->yAxis, fnRange, this, &CVrxCursor::slUpdateAllPoints);
    connect(m_pPlot->yAxis2, fnRange, this, &CVrxCursor::slUpdateAllPoints);
}

CVrxCursor::~CVrxCursor()
{
    // While the plot itself is being destroyed it has already deleted the items.
    if (PlotAlive() && m_bHeld)
        ReleasePlot();
    // The item pointers clear themselves when the plot deletes an item, so the null check leaves
    // just items that still exist; removeItem also deletes them.
    for (CURSOR_S *pCursor : {&m_stCursorA, &m_stCursorB}) {
        for (QCPAbstractItem *pItem : std::initializer_list<QCPAbstractItem *>{
                 pCursor->pHorzLine, pCursor->pVertLine, pCursor->pCircle, pCursor->pLabel}) {
            if (pItem != nullptr)
                m_pPlot->removeItem(pItem);
        }
    }
}

bool CVrxCursor::PlotAlive() const
{
    return !m_pPlotAlive.isNull();
}

void CVrxCursor::CreateItems()
{
    for (CURSOR_S *pCursor : {&m_stCursorA, &m_stCursorB}) {
        // An item registers itself with the plot it is constructed on, and the plot then owns it.
        pCursor->pHorzLine = new QCPItemLine(m_pPlot);
        pCursor->pVertLine = new QCPItemLine(m_pPlot);
        pCursor->pCircle = new QCPItemEllipse(m_pPlot);
        pCursor->pLabel = new QCPItemText(m_pPlot);
        if (pCursor == &m_stCursorA)
            InitCursor(*pCursor, Qt::red, tr("A"));
        else
            InitCursor(*pCursor, Qt::blue, tr("B"));
    }
}

void CVrxCursor::InitCursor(CURSOR_S &stCursor, const QColor &objColor, const QString &strLabel)
{
    const QPen objLinePen(objColor, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    for (QCPItemLine *pLine : {stCursor.pHorzLine.data(), stCursor.pVertLine.data()}) {
        // Absolute positions are widget pixels, so a cursor stays where it is on screen when the
        // axes zoom or scroll.
        pLine->start->setType(QCPItemPosition::ptAbsolute);
        pLine->end->setType(QCPItemPosition::ptAbsolute);
        pLine->setPen(objLinePen);
    }
    stCursor.pCircle->topLeft->setType(QCPItemPosition::ptAbsolute);
    stCursor.pCircle->bottomRight->setType(QCPItemPosition::ptAbsolute);
    stCursor.pCircle->setPen(QPen(objColor));
    stCursor.pCircle->setBrush(QBrush(QColor(0, 191, 255, 200)));
    stCursor.pLabel->setText(strLabel);
    stCursor.pLabel->setPositionAlignment(Qt::AlignCenter);
    stCursor.pLabel->setColor(objColor);
    stCursor.pLabel->position->setType(QCPItemPosition::ptAbsolute);
    stCursor.bDragging = false;
}

void CVrxCursor::ResetPoints()
{
    SetPoint(m_stCursorA, QPointF(100, 100));
    SetPoint(m_stCursorB, QPointF(200, 200));
}

QCPAxis *CVrxCursor::ValueAxis() const
{
    return m_bYModeRight ? m_pPlot->yAxis2 : m_pPlot->yAxis;
}

// Moves all four items of a cursor to one pixel position and emits what the axes read there. The
// stored point is in pixels, so calling this again with the same point refreshes the coordinates
// after a range change. A cursor that has lost an item is left alone and emits nothing.
void CVrxCursor::SetPoint(CURSOR_S &stCursor, const QPointF &objPoint)
{
    if (stCursor.pCircle.isNull() || stCursor.pLabel.isNull() || stCursor.pHorzLine.isNull() ||
        stCursor.pVertLine.isNull())
        return;
    stCursor.objPoint = objPoint;
    stCursor.pVertLine->start->setCoords(objPoint.x(), 0);
    stCursor.pVertLine->end->setCoords(objPoint.x(), m_pPlot->height());
    stCursor.pHorzLine->start->setCoords(0, objPoint.y());
    stCursor.pHorzLine->end->setCoords(m_pPlot->width(), objPoint.y());
    // The circle has a radius of 10 pixels: a point at 100, 100 spans 90 to 110 both ways.
    stCursor.pCircle->topLeft->setCoords(objPoint.x() - 10, objPoint.y() - 10);
    stCursor.pCircle->bottomRight->setCoords(objPoint.x() + 10, objPoint.y() + 10);
    stCursor.pLabel->position->setCoords(objPoint);
    // On a linear axis running from 0 to 10 between pixels 50 and 250, pixel 100 reads 2.5.
    const double fX = m_pPlot->xAxis->pixelToCoord(objPoint.x());
    const double fY = ValueAxis()->pixelToCoord(objPoint.y());
    if (&stCursor == &m_stCursorA)
        emit siUpdatePointA(fX, fY);
    else
        emit siUpdatePointB(fX, fY);
}

void CVrxCursor::slMousePressEvent(QMouseEvent *event)
{
    if (m_stCursorA.pCircle.isNull() || m_stCursorB.pCircle.isNull())
        return;
    // A negative pick means that no cursor was hit, and the plot then handles the press as usual;
    // 0 is A and a higher number is B.
    const int nPick = CurvePickCursor(event->localPos(), m_stCursorA.pCircle->center->pixelPosition(),
                                      m_stCursorB.pCircle->center->pixelPosition());
    if (nPick < 0)
        return;
    (nPick == 0 ? m_stCursorA : m_stCursorB).bDragging = true;
    // QCustomPlot emits mousePress before it acts on the press itself, so the settings changed
    // here already apply to this same press.
    HoldPlot();
}

void CVrxCursor::slMouseMoveEvent(QMouseEvent *event)
{
    if (!m_stCursorA.bDragging && !m_stCursorB.bDragging)
        return;
    CURSOR_S &stCursor = m_stCursorA.bDragging ? m_stCursorA : m_stCursorB;
    // The horizontal limits come from the x axis and the vertical ones from whichever y axis is
    // being read.
    const QRect objXRect = m_pPlot->xAxis->axisRect()->rect();
    const QRect objYRect = ValueAxis()->axisRect()->rect();
    SetPoint(stCursor, CurveClampToRect(event->localPos(), objXRect.left(), objYRect.top(), objXRect.width(),
                                        objYRect.height()));
    // SetPoint moves items without drawing them, so a drag has to ask for the repaint.
    m_pPlot->replot(QCustomPlot::rpRefreshHint);
}

void CVrxCursor::slMouseReleaseEvent(QMouseEvent *)
{
    m_stCursorA.bDragging = false;
    m_stCursorB.bDragging = false;
    if (!m_bHeld)
        return;
    // The plot handles this release after the signal; its click selection
    // must still see the held state, so the plot gets its handling back after it.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // A cursor may have been grabbed again before this call runs; the plot then stays held
            // until the next release. After two quick releases the second call finds nothing held.
            if (m_bHeld && !m_stCursorA.bDragging && !m_stCursorB.bDragging)
                ReleasePlot();
        },
        Qt::QueuedConnection);
}

void CVrxCursor::HoldPlot()
{
    // A new grab can come while the plot is still held. Saving again would overwrite the plot's
    // real settings with the reduced ones, and they would be lost.
    if (m_bHeld)
        return;
    m_objSavedInteractions = m_pPlot->interactions();
    m_enSavedRectMode = m_pPlot->selectionRectMode();
    // Flags outside HELD_OFF survive, so wheel zoom, if enabled, still works during a drag.
    m_pPlot->setInteractions(m_objSavedInteractions & ~HELD_OFF);
    m_pPlot->setSelectionRectMode(QCP::srmNone);
    m_bHeld = true;
}

void CVrxCursor::ReleasePlot()
{
    m_pPlot->setInteractions(m_objSavedInteractions);
    m_pPlot->setSelectionRectMode(m_enSavedRectMode);
    m_bHeld = false;
}

void CVrxCursor::slSetYMode(bool bIsRight)
{
    m_bYModeRight = bIsRight;
    slUpdateAllPoints();
}

void CVrxCursor::slUpdateAllPoints()
{
    // The pixel points are unchanged; sending them again reports the values that now lie under
    // them.
    SetPoint(m_stCursorA, m_stCursorA.objPoint);
    SetPoint(m_stCursorB, m_stCursorB.objPoint);
}

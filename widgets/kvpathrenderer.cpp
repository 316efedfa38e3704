/*
 * Draws a pipe along a list of points, with dashes that a timer moves by raising the dash offset
 * and repainting. In edit mode a press stops the flow and picks a point, moves drag it, and the
 * release drops it and calls OnPointsChanged. Editing also clears the active flag, so the flow
 * stays still until setActive(true) is called again.
 */
#include "widgets/kvpathrenderer.h"

#include "widgets/flowpathgeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>

CKvPathRenderer::CKvPathRenderer(QWidget *pParent) : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CKvPathRenderer::~CKvPathRenderer()
{
    m_objFlowTimer.stop();
}

QSize CKvPathRenderer::sizeHint() const
{
    return QSize(500, 500);
}

void CKvPathRenderer::setActive(bool bActive)
{
    m_bActive = bActive;
    // A running timer is left alone: restarting it would put off the next tick, and calls closer
    // together than 300 ms would hold the dashes still.
    if (bActive && m_objFlowTimer.isActive())
        return;
    m_objFlowTimer.stop();
    if (bActive)
        m_objFlowTimer.start(300, this);
}

void CKvPathRenderer::setEditable(bool bEditable)
{
    if (bEditable == m_bEditable)
        return;
    m_bEditable = bEditable;
    update();
}

void CKvPathRenderer::setPointCount(int nCount)
{
    // A negative or unchanged count is ignored, without a call to OnPointsChanged.
    if (nCount < 0 || nCount == m_objPoints.size())
        return;
    m_objPoints = ResizeFlowPath(m_objPoints, nCount);
    update();
    OnPointsChanged();
}

void CKvPathRenderer::OnPointsChanged()
{
}

void CKvPathRenderer::stopFlow()
{
    m_bActive = false;
    m_objFlowTimer.stop();
}

void CKvPathRenderer::handleMove(const QPointF &objPos)
{
    if (!FlowDragCounts(m_bDragStarted, objPos, m_objPressPos))
        return;
    m_bDragStarted = true;
    // Besides -1 for no point, this catches an index gone stale, since the owner can shorten the
    // public point list during a drag.
    if (m_nPickedPoint < 0 || m_nPickedPoint >= m_objPoints.size())
        return;
    m_objPoints[m_nPickedPoint] = ClampToFlowArea(objPos, width(), height());
    update();
}

void CKvPathRenderer::mousePressEvent(QMouseEvent *pEvent)
{
    if (!m_bEditable)
        return;
    stopFlow();
    m_nPickedPoint = PickFlowPathPoint(m_objPoints, pEvent->localPos());
    if (m_nPickedPoint >= 0)
        handleMove(pEvent->localPos());
    m_objPressPos = QPointF(pEvent->pos());
}

void CKvPathRenderer::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (!m_bEditable)
        return;
    handleMove(pEvent->localPos());
}

void CKvPathRenderer::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_bEditable)
        return;
    // Cleared before the hook runs, so an override already sees no picked point. The hook is
    // called on each release in edit mode, even when no point was moved.
    m_nPickedPoint = -1;
    stopFlow();
    OnPointsChanged();
}

void CKvPathRenderer::timerEvent(QTimerEvent *pEvent)
{
    // Ticks of other timers belong to the base class and must not move the dashes.
    if (pEvent->timerId() != m_objFlowTimer.timerId()) {
        QWidget::timerEvent(pEvent);
        return;
    }
    ++m_nDashOffset;
    update();
}

void CKvPathRenderer::paintEvent(QPaintEvent *pEvent)
{
    // The default corner is stored, not just drawn, so its three points can be dragged and a list
    // emptied by the owner fills again at the next paint.
    if (m_objPoints.isEmpty())
        m_objPoints = {QPointF(10, 10), QPointF(10, 50), QPointF(50, 50)};
    {
        // The inner block ends this painter before the base class handles the event.
        QPainter objPainter(this);
        objPainter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath objLine = FlowPolyline(m_objPoints);
        // A width written as NaN, infinite or negative draws the bare pipe.
        if (!std::isfinite(m_fLineWidth) || m_fLineWidth < 0)
            m_fLineWidth = 0;
        // The order matters: the dashes lie on the pipe, and the handles on both.
        drawPipe(&objPainter, objLine);
        drawFlow(&objPainter, objLine);
        drawHandles(&objPainter, objLine);
    }
    QWidget::paintEvent(pEvent);
}

void CKvPathRenderer::drawPipe(QPainter *pPainter, const QPainterPath &objLine)
{
    pPainter->strokePath(objLine, FlowPipePen(m_objPipeColor, m_fLineWidth));
}

void CKvPathRenderer::drawFlow(QPainter *pPainter, const QPainterPath &objLine)
{
    // An invalid flow colour paints as opaque black.
    const QColor objColor = m_objFlowColor.isValid() ? m_objFlowColor : QColor(Qt::black);
    pPainter->strokePath(objLine, FlowDashPen(objColor, m_fLineWidth, m_nDashOffset));
}

void CKvPathRenderer::drawHandles(QPainter *pPainter, const QPainterPath &objLine)
{
    if (!m_bEditable)
        return;
    pPainter->setPen(QColor(50, 100, 120, 200));
    pPainter->setBrush(QColor(200, 200, 210, 120));
    for (const QPointF &objPoint : qAsConst(m_objPoints))
        pPainter->drawEllipse(objPoint, 10, 10);
    QPen objPen(Qt::lightGray, 0);
    objPen.setCosmetic(true);
    pPainter->setPen(objPen);
    // drawPath also fills with the current brush, so the handles' brush must go or the area
    // between the corners would be tinted.
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawPath(objLine);
}

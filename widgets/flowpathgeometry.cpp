#include "widgets/flowpathgeometry.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <QtGlobal>
#include <cmath>

int PickFlowPathPoint(const QVector<QPointF> &objPoints, const QPointF &objPos, double fMaxDistance)
{
    int nPicked = -1;
    double fBest = fMaxDistance;
    for (int i = 0; i < objPoints.size(); ++i) {
        const double fDistance = QLineF(objPoints.at(i), objPos).length();
        if (fDistance < fBest) {
            fBest = fDistance;
            nPicked = i;
        }
    }
    return nPicked;
}

QPointF ClampToFlowArea(const QPointF &objPos, int nWidth, int nHeight)
{
    return QPointF(qBound(0.0, objPos.x(), double(qMax(0, nWidth))),
                   qBound(0.0, objPos.y(), double(qMax(0, nHeight))));
}

bool FlowDragCounts(bool bDragStarted, const QPointF &objPos, const QPointF &objPressPos)
{
    return bDragStarted || (objPos - objPressPos).manhattanLength() > 25;
}

QVector<QPointF> ResizeFlowPath(const QVector<QPointF> &objPoints, int nCount)
{
    if (nCount < 0 || nCount == objPoints.size())
        return objPoints;
    nCount = qMin(nCount, kMaxFlowPathPoints);
    QVector<QPointF> objResult = objPoints;
    while (objResult.size() < nCount)
        objResult.append(objResult.isEmpty() ? QPointF(20, 20) : objResult.last() + QPointF(20, 20));
    while (objResult.size() > qMax(1, nCount))
        objResult.removeLast();
    return objResult;
}

QPainterPath FlowPolyline(const QVector<QPointF> &objPoints)
{
    QPainterPath objPath;
    if (objPoints.isEmpty())
        return objPath;
    objPath.moveTo(objPoints.first());
    for (int i = 1; i < objPoints.size(); ++i)
        objPath.lineTo(objPoints.at(i));
    return objPath;
}

QPainterPath FlowPipeOutline(const QPainterPath &objLine, double fLineWidth)
{
    QPainterPathStroker objStroker;
    objStroker.setWidth(fLineWidth + 6);
    objStroker.setJoinStyle(Qt::RoundJoin);
    objStroker.setCapStyle(Qt::RoundCap);
    return objStroker.createStroke(objLine);
}

QPainterPath FlowDashOutline(const QPainterPath &objLine, double fLineWidth, int nDashOffset)
{
    QPainterPathStroker objStroker;
    objStroker.setWidth(fLineWidth);
    objStroker.setJoinStyle(Qt::RoundJoin);
    objStroker.setCapStyle(Qt::RoundCap);
    objStroker.setDashPattern(QVector<qreal>{6, 4});
    objStroker.setDashOffset(nDashOffset);
    return objStroker.createStroke(objLine);
}

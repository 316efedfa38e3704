/*
 * Computes the points, outlines and pens of a flow path without keeping state; the functions that
 * change points return new values and leave their input as it is.
 */
#include "widgets/flowpathgeometry.h"

#include <QLineF>
#include <QtGlobal>
#include <cmath>

int PickFlowPathPoint(const QVector<QPointF> &objPoints, const QPointF &objPos, double fMaxDistance)
{
    int nPicked = -1;
    double fBest = fMaxDistance;
    for (int i = 0; i < objPoints.size(); ++i) {
        const double fDistance = QLineF(objPoints.at(i), objPos).length();
        // The strict comparison excludes a point exactly at fMaxDistance and keeps the earlier of
        // two equally near ones.
        if (fDistance < fBest) {
            fBest = fDistance;
            nPicked = i;
        }
    }
    return nPicked;
}

QPointF ClampToFlowArea(const QPointF &objPos, int nWidth, int nHeight)
{
    // qBound needs its lower limit not above the upper, so a negative size is treated as 0.
    return QPointF(qBound(0.0, objPos.x(), double(qMax(0, nWidth))),
                   qBound(0.0, objPos.y(), double(qMax(0, nHeight))));
}

bool FlowDragCounts(bool bDragStarted, const QPointF &objPos, const QPointF &objPressPos)
{
    // A move of 15 right and 10 down adds up to 25 and does not count yet; one more pixel does.
    return bDragStarted || (objPos - objPressPos).manhattanLength() > 25;
}

QVector<QPointF> ResizeFlowPath(const QVector<QPointF> &objPoints, int nCount)
{
    if (nCount < 0 || nCount == objPoints.size())
        return objPoints;
    nCount = qMin(nCount, kMaxFlowPathPoints);
    QVector<QPointF> objResult = objPoints;
    // An empty path grown to 2 points becomes (20, 20), (40, 40).
    while (objResult.size() < nCount)
        objResult.append(objResult.isEmpty() ? QPointF(20, 20) : objResult.last() + QPointF(20, 20));
    // A count of 0 still leaves the first point of a path that has any.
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

QPen FlowPipePen(const QColor &objColor, double fLineWidth)
{
    // The extra 6 shows as 3 units of pipe on either side of a flow of the same line width.
    return QPen(objColor, fLineWidth + 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen FlowDashPen(const QColor &objColor, double fLineWidth, int nDashOffset)
{
    QPen objPen(objColor, fLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Setting a pattern switches the pen to a custom dash style. Its units are pen widths: at
    // width 4 a dash is 24 long and a gap 16, and offsets repeat after 10.
    objPen.setDashPattern(QVector<qreal>{6, 4});
    objPen.setDashOffset(nDashOffset);
    return objPen;
}

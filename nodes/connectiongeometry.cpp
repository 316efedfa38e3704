/*
 * Computes a connection's curve and the areas derived from it. The control points are the common
 * base: the drawn curve and the bounding rectangle both start from them, and the hit band follows
 * the curve, so all three agree for the same two ends. Nothing is stored between calls.
 */
#include "nodes/connectiongeometry.h"

#include <QPainterPathStroker>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace QtNodes {

PortType getRequiredPort(const ConnectionId &objId)
{
    if (objId.outNodeId == InvalidNodeId)
        return PortType::Out;
    if (objId.inNodeId == InvalidNodeId)
        return PortType::In;
    return PortType::None;
}

// With out (0,0) and in (100,40) the offset is 100 and the ratio 0.5, giving (50,0) and (50,40).
// With out (100,0) and in (0,0) the ratio is 1 and the vertical shift 20, giving (200,20) and
// (-100,-20).
QPair<QPointF, QPointF> controlPoints(QPointF objOut, QPointF objIn)
{
    const double fMaxOffset = 200.0;
    const double fDx = objIn.x() - objOut.x();
    const double fOffset = std::min(std::abs(fDx), fMaxOffset);
    double fRatio = 0.5;
    double fVertical = 0.0;
    if (fDx <= 0) {
        // The input lies behind the output: loop out and bulge vertically.
        fRatio = 1.0;
        const double fM = objIn.y() - objOut.y() + 20.0;
        fVertical = std::min(std::abs(fM), fMaxOffset) * (fM < 0 ? -1.0 : 1.0);
    }
    return {QPointF(objOut.x() + fRatio * fOffset, objOut.y() + fVertical),
            QPointF(objIn.x() - fRatio * fOffset, objIn.y() - fVertical)};
}

QPainterPath buildCurvePath(QPointF objOut, QPointF objIn)
{
    const QPair<QPointF, QPointF> objControl = controlPoints(objOut, objIn);
    QPainterPath objPath(objOut);
    objPath.cubicTo(objControl.first, objControl.second, objIn);
    return objPath;
}

QRectF connectionBoundingRect(QPointF objOut, QPointF objIn, double fPointDiameter)
{
    const QPair<QPointF, QPointF> objControl = controlPoints(objOut, objIn);
    // A cubic curve stays within the hull of its ends and control points, so uniting their
    // rectangles encloses it. Normalizing is needed because either point may lie left of or above
    // the other.
    const QRectF objBasic = QRectF(objOut, objIn).normalized();
    const QRectF objControls = QRectF(objControl.first, objControl.second).normalized();
    QRectF objRect = objBasic.united(objControls);
    objRect.setTopLeft(objRect.topLeft() - QPointF(fPointDiameter, fPointDiameter));
    objRect.setBottomRight(objRect.bottomRight() + QPointF(2 * fPointDiameter, 2 * fPointDiameter));
    return objRect;
}

QPainterPath buildHitShape(QPointF objOut, QPointF objIn)
{
    const QPainterPath objCurve = buildCurvePath(objOut, objIn);
    const int nSegments = 20;
    QPainterPath objLine(objOut);
    // The last step asks for 20/20 = 1.0, so the polyline finishes exactly on the in end.
    for (int i = 1; i <= nSegments; ++i)
        objLine.lineTo(objCurve.pointAtPercent(double(i) / nSegments));
    QPainterPathStroker objStroker;
    objStroker.setWidth(10.0);
    return objStroker.createStroke(objLine);
}

} // namespace QtNodes

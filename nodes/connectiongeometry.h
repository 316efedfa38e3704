#pragma once

// The shape of a connection as pure functions of its two end points: the
// cubic curve's control points, the curve, its bounding rectangle and the
// band in which the mouse hits it. Only the horizontal layout is known.

#include "nodes/definitions.h"
#include "nodes/connectionid.h"

#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QRectF>

namespace QtNodes {

// The side a connection still lacks: Out when its out node is unset, else In
// when its in node is unset, else None.
PortType getRequiredPort(const ConnectionId &objId);

// c1 near the out end, c2 near the in end.
QPair<QPointF, QPointF> controlPoints(QPointF objOut, QPointF objIn);
QPainterPath buildCurvePath(QPointF objOut, QPointF objIn);
// The ends and control points, grown by fPointDiameter up-left and twice
// that down-right.
QRectF connectionBoundingRect(QPointF objOut, QPointF objIn, double fPointDiameter);
// A 20-segment polyline along the curve stroked 10 wide.
QPainterPath buildHitShape(QPointF objOut, QPointF objIn);

} // namespace QtNodes

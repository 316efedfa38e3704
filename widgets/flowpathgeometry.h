#pragma once

// Point picking, clamping, point-count changes and the pipe and flow
// outlines of the flow path renderer, apart from the widget.

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QVector>

// The most points a path keeps; more only stall the paint and the memory.
constexpr int kMaxFlowPathPoints = 1000;

// The point nearest to the position closer than fMaxDistance (straight
// distance); on equal distances the earlier point; -1 when none.
int PickFlowPathPoint(const QVector<QPointF> &objPoints, const QPointF &objPos, double fMaxDistance = 80);

// The position held inside 0..width and 0..height.
QPointF ClampToFlowArea(const QPointF &objPos, int nWidth, int nHeight);

// Until the first drag of the widget's life, a move counts only once it is
// more than 25 px (Manhattan) from the press.
bool FlowDragCounts(bool bDragStarted, const QPointF &objPos, const QPointF &objPressPos);

// Appends points 20 px right of and below the last ((20, 20) for none) or
// removes from the end, keeping the first; negative counts change nothing
// and counts above kMaxFlowPathPoints take that many.
QVector<QPointF> ResizeFlowPath(const QVector<QPointF> &objPoints, int nCount);

// The polyline through the points.
QPainterPath FlowPolyline(const QVector<QPointF> &objPoints);

// The pipe (width + 6) and the dashed flow (6, 4 in line widths) pens,
// both with round joins and caps.
QPen FlowPipePen(const QColor &objColor, double fLineWidth);
QPen FlowDashPen(const QColor &objColor, double fLineWidth, int nDashOffset);

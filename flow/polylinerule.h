#pragma once

// The output of the polyline node for one input text: the input mapped
// through the piecewise-linear curve of its points, taken in list order.

#include <QPointF>
#include <QString>
#include <QVector>

// Empty input: empty. No points: the input unchanged. One point: its y when
// x equals its x, else the input unchanged. Two or more: the y of the first
// point left of the curve, the last point's y at or right of the last x,
// else interpolated on the segment whose right point is the first with a
// larger x; a segment whose ends count as equal in x is a step to its right
// point's y.
QString PolylineOutput(const QString &strInput, const QVector<QPointF> &vecPoints);

#pragma once

// Rules of the curve widget's tools, apart from the plot: the value tip's
// text and place, which measuring cursor a press takes and where a drag may
// take it, and the values the reference line reads off a graph.

#include "widgets/customplot.h"

#include <QPointF>
#include <QString>

// Reach of a cursor's circle for a press, in pixels (strictly below).
constexpr double CURVE_CURSOR_REACH = 20.0;

// Value tip text. X/Y mode: "Legend:" name, "\nX:" key, "\nY:" value; time
// mode: "Legend:" name, "\nTime:" the key as local time
// "yyyy-MM-dd hh:mm:ss(zzz)", "\nValue:" value. Numbers in the general
// format with at most 6 significant digits.
QString CurveTipText(bool bXYMode, const QString &strName, double fKey, double fValue);

// A time key (ms since the epoch) as a whole number of milliseconds; false
// for what is not a number or lies beyond the 64-bit range.
bool CurveKeyToMSecs(double fKey, qint64 *pMSecs);

// Top-left of a tip of size objTip at the tracer's pixel objTracer: shifted
// left or up so it ends at the area's width or height when it would pass it.
QPoint CurveTipPosition(const QPoint &objTracer, const QSize &objTip, const QSize &objArea);

// Which cursor a press takes: 0 for A, 1 for B, -1 for none. A press within
// reach of both takes A.
int CurvePickCursor(const QPointF &objPress, const QPointF &objCentreA, const QPointF &objCentreB);

// A dragged cursor's point kept inside the rectangle (edges included).
QPointF CurveClampToRect(const QPointF &objPoint, double fLeft, double fTop, double fWidth, double fHeight);

// The graph's value at key fX, interpolated linearly between the points on
// either side; false when the data do not reach fX on both sides, or the
// result is not a number (a gap in the data).
bool CurveInterpolateAt(const QCPGraphDataContainer &objData, double fX, double *pValue);

// Reference line value label: the graph's name, ":" and the value as "%.8g".
QString CurveReferValueText(const QString &strName, double fValue);

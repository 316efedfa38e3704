#pragma once

// Slices, angles and legend texts of the ring chart, apart from the widget.

#include "widgets/ringdata.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The colour of slice i: from the list, or the first palette colour past its end.
QColor RingSliceColor(const QList<QColor> &objColors, int nIndex);

// "name,value|name,value|..." as slices; a part without exactly two fields
// is skipped but still counts for the colour index; a value that is not a
// base-10 integer reads 0.
QList<RingData> ParseRingSlices(const QString &strInfos, const QList<QColor> &objColors);

// The share a slice takes of the ring: negative and non-finite values take none.
double RingShare(double fValue);
// The sum of the shares; 1 when there is nothing to share.
double RingTotal(const QList<RingData> &objSlices);
// The span of a slice in sixteenths of a degree, truncated.
int RingSpan16(double fValue, double fTotal);

// "A：25.0%" or, with absolute values, "A：3" (full-width colon).
QString RingLegendText(const QString &strName, double fValue, double fTotal, bool bAbsolute);

// The slice's pie of radius int(90 * scale) around the centre, in pixels.
QPainterPath RingSlicePath(const QPointF &objCentre, double fScale, int nStart16, int nSpan16);

// Pops out the slice under the point and drops the others; true when the
// chart must repaint (a slice under the point, or one dropped back).
bool ApplyRingHover(QList<RingData> &objSlices, const QPointF &objPos, int nHoverOffset);

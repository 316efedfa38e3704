#pragma once

// The automatic value axis of every curve, the dashboard's curve chips and
// the curve windows alike: the values shown, with a little room below and
// above them, so a line at the lowest or highest value does not lie on the
// axis or the top edge, where nobody sees it.

#include "widgets/customplot.h"

// The part of the values' span left free below and above them.
constexpr double CURVE_AUTO_RANGE_MARGIN = 0.05;

// The range an automatic axis shows for values spanning objValues: the span
// widened by the margin on both sides. A single value (no span) keeps the
// axis' present span fCurrentSpan around it, as the library's rescale does.
QCPRange CurveAutoRange(const QCPRange &objValues, double fCurrentSpan);

// Rescales the value axis to the values of the visible graphs on it, with
// the margin; the axis is left as it is when none of them has a value.
void RescaleCurveValueAxis(QCPAxis *pAxis);

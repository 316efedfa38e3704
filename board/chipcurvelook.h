#pragma once

// The look the curve chips share: a transparent plot, a date-time axis of
// millisecond keys and one colour for both axes (and the legend text).

#include "widgets/customplot.h"

#include <QColor>
#include <QString>

void InitChipCurveLook(QCustomPlot *pPlot);
void UseMSecsTimeAxis(QCustomPlot *pPlot, const QString &strFormat);
void ApplyCurveAxisColor(QCustomPlot *pPlot, const QColor &objColor, bool bLegend);
double NowMSecs();

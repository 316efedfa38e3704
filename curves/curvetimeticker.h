#pragma once

// The date-time ticks of the curve windows, whose time keys are
// milliseconds since the epoch (the plotting library counts in seconds).

#include "widgets/customplot.h"

class CCurveTimeTicker : public QCPAxisTickerDateTime
{
public:
    CCurveTimeTicker() = default;

protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;
};

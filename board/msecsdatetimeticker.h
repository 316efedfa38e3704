#pragma once

// A date-time axis ticker whose keys are milliseconds since the epoch: the
// library's ticker counts seconds, so keys are scaled on the way in and out.

#include "widgets/customplot.h"

class CMSecsDateTimeTicker : public QCPAxisTickerDateTime
{
public:
    CMSecsDateTimeTicker() = default;

protected:
    double getTickStep(const QCPRange &objRange) override;
    int getSubTickCount(double fTickStep) override;
    QString getTickLabel(double fTick, const QLocale &objLocale, QChar cFormatChar, int nPrecision) override;
    QVector<double> createTickVector(double fTickStep, const QCPRange &objRange) override;
};

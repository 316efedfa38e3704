#include "curves/curvetimeticker.h"

#include <QDateTime>

double CCurveTimeTicker::getTickStep(const QCPRange &range)
{
    // The steps of the seconds ticker, scaled; below a second they stay whole milliseconds.
    const double fStep = QCPAxisTickerDateTime::getTickStep(QCPRange(range.lower / 1000.0, range.upper / 1000.0));
    return qMax(1.0, qRound64(fStep * 1000.0) * 1.0);
}

int CCurveTimeTicker::getSubTickCount(double tickStep)
{
    return QCPAxisTickerDateTime::getSubTickCount(tickStep / 1000.0);
}

QString CCurveTimeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    Q_UNUSED(locale)
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    return QDateTime::fromMSecsSinceEpoch(qint64(tick)).toString(dateTimeFormat());
}

QVector<double> CCurveTimeTicker::createTickVector(double tickStep, const QCPRange &range)
{
    // Plain multiples of the step: month and day snapping counts in seconds.
    return QCPAxisTicker::createTickVector(tickStep, range);
}

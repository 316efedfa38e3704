/*
 * Lets a QCustomPlot date-time axis use millisecond keys: inputs are divided by 1000 for the base
 * ticker, and results that are themselves keys or steps are multiplied back.
 */
#include "board/msecsdatetimeticker.h"

double CMSecsDateTimeTicker::getTickStep(const QCPRange &objRange)
{
    return QCPAxisTickerDateTime::getTickStep(QCPRange(objRange.lower / 1000.0, objRange.upper / 1000.0))
           * 1000.0;
}

int CMSecsDateTimeTicker::getSubTickCount(double fTickStep)
{
    return QCPAxisTickerDateTime::getSubTickCount(fTickStep / 1000.0);
}

QString CMSecsDateTimeTicker::getTickLabel(double fTick, const QLocale &objLocale, QChar cFormatChar,
                                           int nPrecision)
{
    return QCPAxisTickerDateTime::getTickLabel(fTick / 1000.0, objLocale, cFormatChar, nPrecision);
}

QVector<double> CMSecsDateTimeTicker::createTickVector(double fTickStep, const QCPRange &objRange)
{
    QVector<double> vecTicks = QCPAxisTickerDateTime::createTickVector(
        fTickStep / 1000.0, QCPRange(objRange.lower / 1000.0, objRange.upper / 1000.0));
    // For a range of 0 to 60000 the base sees 0 to 60; its tick at 10 becomes 10000.
    for (double &fTick : vecTicks)
        fTick *= 1000.0;
    return vecTicks;
}

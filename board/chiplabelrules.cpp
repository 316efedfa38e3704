/*
 * Builds and takes apart the value texts of chips; the functions keep no state, and StripLabelUnit
 * undoes LabelValueLine.
 */
#include "board/chiplabelrules.h"

#include <cmath>

QString LabelValueLine(const QString &strValue, const QString &strUnit)
{
    return strValue + QLatin1Char(' ') + strUnit;
}

QString StripLabelUnit(const QString &strLine, const QString &strUnit)
{
    QString strValue = strLine;
    // "12 kW" with unit "kW" becomes "12".
    if (!strUnit.isEmpty())
        return strValue.remove(QLatin1Char(' ') + strUnit);
    // Without a unit LabelValueLine still leaves one blank at the end, as in "12 ".
    if (strValue.endsWith(QLatin1Char(' ')))
        strValue.chop(1);
    return strValue;
}

double ChipValueNumber(const QString &strValue)
{
    bool bOk = false;
    const double fValue = strValue.toDouble(&bOk);
    return bOk && std::isfinite(fValue) ? fValue : 0.0;
}

QString FormatChipSum(const QList<double> &lstValues, int nPrecision)
{
    double fSum = 0.0;
    for (double fValue : lstValues)
        fSum += fValue;
    return QString::number(fSum, 'f', qMax(0, nPrecision));
}

QString SliderValueText(double fValue, int nPrecision)
{
    return QString("%1").arg(fValue, 0, 'f', nPrecision);
}

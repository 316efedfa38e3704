#pragma once

// The texts of the value entry and label chips: a value line with its unit,
// the value taken back out of it, sums and slider values as written.

#include <QList>
#include <QString>

// The value, a blank and the unit: the line the label chips show.
QString LabelValueLine(const QString &strValue, const QString &strUnit);

// The line without its unit: every blank followed by the unit removed. With
// no unit only the blank the line ends in goes, so other blanks stay.
QString StripLabelUnit(const QString &strLine, const QString &strUnit);

// A reported value as a number: 0 for a text that is no finite number.
double ChipValueNumber(const QString &strValue);

// The sum of the values, fixed-point with nPrecision decimals (below 0: none).
QString FormatChipSum(const QList<double> &lstValues, int nPrecision);

// A slider value as written: fixed-point with nPrecision decimals.
QString SliderValueText(double fValue, int nPrecision);

#pragma once

// The rules behind the colour dialog, apart from its widgets: the fixed
// colour series, the colour of each point of the hue and brightness field,
// and the clean-up of typed hexadecimal colour text.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVector>

// Ten series of five colours each, as "#RRGGBB" texts.
const QVector<QStringList> &ColorSeriesTable();

// The colour of the field at the point, the point first pulled inside the
// field: hue from left to right over the full circle, full saturation,
// brightness from full at the top down towards black at the bottom.
QColor HsvFieldColorAt(const QPoint &objPoint, const QSize &objFieldSize);

// Typed colour text cleaned up: "#" in front, hex digits only, upper case,
// at most eight digits. Empty for empty (or blank) input.
QString CleanHexColorText(const QString &strTyped);

// True when the cleaned text holds a whole colour: "#" and eight digits (#AARRGGBB).
bool IsCompleteHexColor(const QString &strClean);

#pragma once

// How one value of the style file is read. A colour is a colour name or an
// array [red, green, blue, ...]; a float is a JSON number; a flag a JSON bool.
// Anything else gives the empty value: an invalid colour, 0 or false.

#include <QColor>
#include <QJsonValue>

namespace QtNodes {

// An array needs at least its three components: a shorter one names no
// colour and reads as invalid, like a name QColor does not know. Elements
// that are no whole number count as 0.
QColor readStyleColor(const QJsonValue &objValue);
float readStyleFloat(const QJsonValue &objValue);
bool readStyleFlag(const QJsonValue &objValue);

} // namespace QtNodes

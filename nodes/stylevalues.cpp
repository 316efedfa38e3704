/*
 * Converts single JSON values of the style file, testing the type first so that a mismatch yields
 * the empty value.
 */
#include "nodes/stylevalues.h"

#include <QJsonArray>

namespace QtNodes {

QColor readStyleColor(const QJsonValue &objValue)
{
    if (objValue.isArray()) {
        const QJsonArray objParts = objValue.toArray();
        if (objParts.size() < 3)
            return QColor();
        // Further elements are ignored: [10, 20, 30, 0] is still fully opaque.
        return QColor(objParts.at(0).toInt(0), objParts.at(1).toInt(0), objParts.at(2).toInt(0), 255);
    }
    return QColor(objValue.toString());
}

float readStyleFloat(const QJsonValue &objValue)
{
    return objValue.isDouble() ? float(objValue.toDouble()) : 0.0f;
}

bool readStyleFlag(const QJsonValue &objValue)
{
    return objValue.isBool() && objValue.toBool();
}

} // namespace QtNodes

/*
 * Converts ids and port indexes between JSON numbers and 32-bit values. Every number read passes
 * through readIdValue, so the range rules stand in one place.
 */
#include "nodes/graphjson.h"

#include <cmath>

namespace QtNodes {

quint32 readIdValue(const QJsonValue &objValue)
{
    if (!objValue.isDouble())
        return InvalidNodeId;
    const double fValue = objValue.toDouble();
    // Tested before the cast, because converting a double outside the target range is undefined.
    // 2.5 fails as its floor is 2, and 4294967295 fails as it is the invalid id itself.
    if (!std::isfinite(fValue) || fValue < 0.0 || fValue >= double(InvalidNodeId) || std::floor(fValue) != fValue)
        return InvalidNodeId;
    return quint32(fValue);
}

NodeId nodeIdFromJson(const QJsonObject &objNodeJson)
{
    const QJsonValue objId = objNodeJson.value("id");
    // The text "7" gives 0 here, while the number -1 goes on and gives InvalidNodeId.
    if (!objId.isDouble())
        return 0;
    return readIdValue(objId);
}

ConnectionId connectionIdFromJson(const QJsonObject &objJson)
{
    ConnectionId objConnection;
    objConnection.outNodeId = readIdValue(objJson.value("outNodeId"));
    objConnection.outPortIndex = readIdValue(objJson.value("outPortIndex"));
    // The key is spelled "intNodeId" in the saved form; reader, writer and renumberPastedJson must
    // agree on it.
    objConnection.inNodeId = readIdValue(objJson.value("intNodeId"));
    objConnection.inPortIndex = readIdValue(objJson.value("inPortIndex"));
    return objConnection;
}

QJsonObject connectionIdToJson(const ConnectionId &objConnection)
{
    QJsonObject objJson;
    // Widened to qint64 so that ids above 0x7FFFFFFF stay positive in the JSON number.
    objJson["outNodeId"] = qint64(objConnection.outNodeId);
    objJson["outPortIndex"] = qint64(objConnection.outPortIndex);
    objJson["intNodeId"] = qint64(objConnection.inNodeId);
    objJson["inPortIndex"] = qint64(objConnection.inPortIndex);
    return objJson;
}

} // namespace QtNodes

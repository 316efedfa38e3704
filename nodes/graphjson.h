#pragma once

// Ids and port indexes as the graph object (flow file, clipboard, undo)
// writes them, and the way they are read back. Whatever a file holds, a
// read gives either a usable 32-bit value or the invalid one.

#include "nodes/connectionid.h"

#include <QJsonObject>
#include <QJsonValue>

namespace QtNodes {

// A whole number from 0 to 0xFFFFFFFE; anything else (negative, fraction,
// too large, no number) gives the invalid id.
quint32 readIdValue(const QJsonValue &objValue);
// A node's "id": missing or not a number gives 0; a number that is no
// valid id gives InvalidNodeId.
NodeId nodeIdFromJson(const QJsonObject &objNodeJson);
// The four keys; a missing or unusable one gives the invalid id or index.
ConnectionId connectionIdFromJson(const QJsonObject &objJson);
QJsonObject connectionIdToJson(const ConnectionId &objConnection);

} // namespace QtNodes

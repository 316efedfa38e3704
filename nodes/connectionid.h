#pragma once

// One connection: an output port feeding an input port. Equal records name
// the same connection; the hash follows the editor's own combination so
// that sets and maps of connections hash alike everywhere.

#include "nodes/definitions.h"

#include <QHashFunctions>
#include <QMetaType>

namespace QtNodes {

struct ConnectionId
{
    NodeId outNodeId = InvalidNodeId;
    PortIndex outPortIndex = InvalidPortIndex;
    NodeId inNodeId = InvalidNodeId;
    PortIndex inPortIndex = InvalidPortIndex;
};

inline bool operator==(const ConnectionId &a, const ConnectionId &b)
{
    return a.outNodeId == b.outNodeId && a.outPortIndex == b.outPortIndex && a.inNodeId == b.inNodeId
        && a.inPortIndex == b.inPortIndex;
}

inline bool operator!=(const ConnectionId &a, const ConnectionId &b)
{
    return !(a == b);
}

// Ascending by (in node, in port, out node, out port): the order in which
// a graph writes its connections, so an unchanged graph writes the same text.
bool connectionSavedBefore(const ConnectionId &a, const ConnectionId &b);

// Each field hashed as FNV-1a over its four bytes (least significant first)
// and folded in from seed 0 with the golden-ratio combination.
quint32 hashConnectionId(const ConnectionId &objId);

inline uint qHash(const ConnectionId &objId, uint nSeed = 0) noexcept
{
    return hashConnectionId(objId) ^ nSeed;
}

// The same connection with one side moved to another node and port.
ConnectionId withSide(const ConnectionId &objId, PortType enType, NodeId nNodeId, PortIndex nPortIndex);

} // namespace QtNodes

Q_DECLARE_METATYPE(QtNodes::ConnectionId)

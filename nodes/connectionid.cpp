/*
 * Orders, hashes and edits connection records by value. The hash works on the numeric fields
 * alone, so equal records give the same result in each run.
 */
#include "nodes/connectionid.h"

#include <tuple>

namespace QtNodes {

namespace {

quint32 HashField(quint32 nValue)
{
    quint32 nHash = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        nHash ^= (nValue >> (8 * i)) & 0xFFu;
        nHash *= 16777619u;
    }
    return nHash;
}

// The shifted seed makes the order of folding count, so changing the sequence of calls in
// hashConnectionId() would change the hashes.
void Combine(quint32 &nSeed, quint32 nValue)
{
    nSeed ^= HashField(nValue) + 0x9e3779b9u + (nSeed << 6) + (nSeed >> 2);
}

} // namespace

// The order is strict, as sorting requires: equal records give false. In port (3,0) comes before
// (3,1) whatever the out ends are.
bool connectionSavedBefore(const ConnectionId &a, const ConnectionId &b)
{
    return std::tie(a.inNodeId, a.inPortIndex, a.outNodeId, a.outPortIndex)
         < std::tie(b.inNodeId, b.inPortIndex, b.outNodeId, b.outPortIndex);
}

quint32 hashConnectionId(const ConnectionId &objId)
{
    quint32 nSeed = 0;
    Combine(nSeed, objId.outNodeId);
    Combine(nSeed, objId.outPortIndex);
    Combine(nSeed, objId.inNodeId);
    Combine(nSeed, objId.inPortIndex);
    return nSeed;
}

// With PortType::None the copy comes back unchanged.
ConnectionId withSide(const ConnectionId &objId, PortType enType, NodeId nNodeId, PortIndex nPortIndex)
{
    ConnectionId objMoved = objId;
    if (enType == PortType::Out) {
        objMoved.outNodeId = nNodeId;
        objMoved.outPortIndex = nPortIndex;
    } else if (enType == PortType::In) {
        objMoved.inNodeId = nNodeId;
        objMoved.inPortIndex = nPortIndex;
    }
    return objMoved;
}

} // namespace QtNodes

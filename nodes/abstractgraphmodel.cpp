/*
 * Keeps connections on their ports while a node's ports are renumbered. A handlePortsAboutTo call
 * comes first, while the model still reports the old port count: it deletes the affected
 * connections and records the moved ones under their new port. After the ports have changed,
 * restoreShiftedConnections adds the recorded ones. Both steps share one list, so one renumbering
 * must be finished before the next begins.
 */
#include "nodes/abstractgraphmodel.h"

#include <algorithm>

namespace QtNodes {

AbstractGraphModel::AbstractGraphModel() = default;

AbstractGraphModel::~AbstractGraphModel() = default;

unsigned int AbstractGraphModel::sidePortCount(NodeId nNodeId, PortType enPortType) const
{
    const NodeRole enRole = enPortType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount;
    return nodeDataAs<unsigned int>(nNodeId, enRole);
}

// Moves the connections of ports nFrom..nTo-1 by nShift: each is recorded
// under its new port and deleted; restoreShiftedConnections makes it again.
void AbstractGraphModel::shiftConnections(NodeId nNodeId, PortType enPortType, PortIndex nFrom, PortIndex nTo,
                                          qint64 nShift)
{
    for (PortIndex nPort = nFrom; nPort < nTo; ++nPort) {
        // The set is a copy held by the loop, as deleteConnection changes what the model would
        // return.
        const QSet<ConnectionId> objAttached = connections(nNodeId, enPortType, nPort);
        for (const ConnectionId &objConnection : objAttached) {
            m_objShiftedConnections.append(withSide(objConnection, enPortType, nNodeId, PortIndex(nPort + nShift)));
            deleteConnection(objConnection);
        }
    }
}

void AbstractGraphModel::handlePortsAboutToBeDeleted(NodeId nNodeId, PortType enPortType, PortIndex nFirst,
                                                     PortIndex nLast)
{
    // Cleared even when nothing moves, so a later restore cannot add connections left from an
    // earlier change.
    m_objShiftedConnections.clear();
    const unsigned int nCount = sidePortCount(nNodeId, enPortType);
    if (nFirst >= nCount || nLast < nFirst)
        return;
    const PortIndex nLastGone = std::min<PortIndex>(nLast, nCount - 1);
    for (PortIndex nPort = nFirst; nPort <= nLastGone; ++nPort) {
        const QSet<ConnectionId> objAttached = connections(nNodeId, enPortType, nPort);
        for (const ConnectionId &objConnection : objAttached)
            deleteConnection(objConnection);
    }
    // With 5 ports and 1 to 2 going away, 2 are removed and the connections of ports 3 and 4 are
    // recorded for 1 and 2.
    const qint64 nRemoved = qint64(nLastGone) - nFirst + 1;
    shiftConnections(nNodeId, enPortType, nLastGone + 1, nCount, -nRemoved);
}

void AbstractGraphModel::handlePortsAboutToBeInserted(NodeId nNodeId, PortType enPortType, PortIndex nFirst,
                                                      PortIndex nLast)
{
    m_objShiftedConnections.clear();
    const unsigned int nCount = sidePortCount(nNodeId, enPortType);
    // Ports appended after the last one move nothing.
    if (nFirst >= nCount || nLast < nFirst)
        return;
    // Inserting 1 to 2 into 3 ports moves the connections of ports 1 and 2 to 3 and 4.
    const qint64 nInserted = qint64(nLast) - nFirst + 1;
    shiftConnections(nNodeId, enPortType, nFirst, nCount, nInserted);
}

void AbstractGraphModel::restoreShiftedConnections()
{
    // The list is copied and emptied first, so the loop is unaffected if addConnection leads to
    // another renumbering.
    const QList<ConnectionId> objShifted = m_objShiftedConnections;
    m_objShiftedConnections.clear();
    for (const ConnectionId &objConnection : objShifted)
        addConnection(objConnection);
}

} // namespace QtNodes

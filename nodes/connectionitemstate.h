#pragma once

// What a connection item knows about the mouse: hovered, and the node its
// loose end last passed over (repainted when the end moves on).

#include "nodes/definitions.h"

namespace QtNodes {

class ConnectionGraphicsObject;

class ConnectionItemState
{
public:
    explicit ConnectionItemState(ConnectionGraphicsObject &objConnection);

    bool hovered() const { return m_bHovered; }
    void setHovered(bool bHovered) { m_bHovered = bHovered; }
    NodeId lastHoveredNode() const { return m_nLastHoveredNode; }
    void setLastHoveredNode(NodeId nNodeId) { m_nLastHoveredNode = nNodeId; }
    // The side still missing: Out, then In, else None for a complete one.
    PortType requiredPort() const;
    // Repaints the node last passed over, if any, and forgets it.
    void resetLastHoveredNode();

private:
    ConnectionGraphicsObject &m_objConnection;
    bool m_bHovered = false;
    NodeId m_nLastHoveredNode = InvalidNodeId;
};

} // namespace QtNodes

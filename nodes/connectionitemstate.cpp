/*
 * Answers which side a connection item still lacks and tracks the node last hovered during a drag,
 * working through its item.
 */
#include "nodes/connectionitemstate.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongeometry.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/nodegraphicsobject.h"

namespace QtNodes {

ConnectionItemState::ConnectionItemState(ConnectionGraphicsObject &objConnection)
    : m_objConnection(objConnection)
{
}

PortType ConnectionItemState::requiredPort() const
{
    return getRequiredPort(m_objConnection.getConnectionId());
}

void ConnectionItemState::resetLastHoveredNode()
{
    if (m_nLastHoveredNode != InvalidNodeId) {
        // The node is looked up by id because its item may have been removed since it was hovered.
        if (NodeGraphicsObject *pNode = m_objConnection.getScene().findNodeItem(m_nLastHoveredNode))
            pNode->update();
    }
    m_nLastHoveredNode = InvalidNodeId;
}

} // namespace QtNodes

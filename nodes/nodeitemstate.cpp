/*
 * Holds the hovering connection through a QPointer, so once that connection item is deleted the
 * getter returns null and callers must check for it.
 */
#include "nodes/nodeitemstate.h"

#include "nodes/connectiongraphicsobject.h"

namespace QtNodes {

NodeItemState::NodeItemState(NodeGraphicsObject &objNode)
    : m_objNode(objNode)
{
}

void NodeItemState::storeHoveringConnection(ConnectionGraphicsObject *pConnection)
{
    m_pHoveringConnection = pConnection;
}

ConnectionGraphicsObject *NodeItemState::getHoveringConnection() const
{
    return m_pHoveringConnection.data();
}

void NodeItemState::resetHoveringConnection()
{
    m_pHoveringConnection.clear();
}

} // namespace QtNodes

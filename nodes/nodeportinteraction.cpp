/*
 * Both methods move a connection between two states: complete in the graph, or pending with one
 * loose end. Detaching pushes a DisconnectCommand and then begins the pending connection;
 * attaching discards the pending connection and pushes a ConnectCommand. The graph edits therefore
 * go through the undo stack, while the pending item is handled directly on the scene.
 */
#include "nodes/nodeportinteraction.h"

#include "nodes/abstractnodegeometry.h"
#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongeometry.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/connectcommand.h"
#include "nodes/disconnectcommand.h"
#include "nodes/nodegraphicsobject.h"

#include <QUndoStack>

namespace QtNodes {

NodePortInteraction::NodePortInteraction(NodeGraphicsObject &objNode, ConnectionGraphicsObject &objConnection,
                                         BasicGraphicsScene &objScene)
    : m_objNode(objNode)
    , m_objConnection(objConnection)
    , m_objScene(objScene)
{
}

bool NodePortInteraction::detachConnection(PortType enPortType)
{
    // Taken before the push, because m_objConnection must not be touched once its item is gone.
    const ConnectionId objId = m_objConnection.getConnectionId();
    // The push deletes the connection item; only the id is used after it.
    m_objScene.getUndoStack().push(new DisconnectCommand(m_objScene, objId));

    const PortIndex nPortIndex = enPortType == PortType::In ? objId.inPortIndex : objId.outPortIndex;
    const QPointF objPortScene = m_objScene.getNodeGeometry().portPointInScene(m_objNode.nodeId(), enPortType, nPortIndex,
                                                                              m_objNode.sceneTransform());
    // Only the side that was pulled off is blanked; detaching the input keeps outNodeId and
    // outPortIndex, so the pending connection still hangs on its source.
    const ConnectionId objIncomplete = withSide(objId, enPortType, InvalidNodeId, InvalidPortIndex);
    ConnectionGraphicsObject *pPending = m_objScene.beginPendingConnection(objIncomplete);
    // The port position is in scene coordinates while the end point is in the item's own, hence
    // the mapping through the new item.
    pPending->setEndPoint(enPortType, pPending->mapFromScene(objPortScene));

    // Both ends are looked up afresh and may yield null, so each is checked before its repaint.
    if (NodeGraphicsObject *pOut = m_objScene.findNodeItem(objId.outNodeId))
        pOut->update();
    if (NodeGraphicsObject *pIn = m_objScene.findNodeItem(objId.inNodeId))
        pIn->update();
    return true;
}

bool NodePortInteraction::tryAttach()
{
    const ConnectionId objPending = m_objConnection.getConnectionId();
    const PortType enRequired = getRequiredPort(objPending);
    if (enRequired == PortType::None)
        return false;
    // The attached node is on the side opposite to the missing one; dropping the loose end on that
    // same node is refused, so no node connects to itself here.
    const NodeId nAttached = enRequired == PortType::In ? objPending.outNodeId : objPending.inNodeId;
    if (nAttached == m_objNode.nodeId())
        return false;

    // The end point goes from connection to scene to node coordinates, since the port hit test
    // works in the node's own system.
    const QPointF objScenePoint = m_objConnection.sceneTransform().map(m_objConnection.getEndPoint(enRequired));
    const QPointF objNodePoint = m_objNode.sceneTransform().inverted().map(objScenePoint);
    const PortIndex nPortIndex = m_objScene.getNodeGeometry().portAt(m_objNode.nodeId(), enRequired, objNodePoint);
    if (nPortIndex == InvalidPortIndex)
        return false;

    const ConnectionId objComplete = withSide(objPending, enRequired, m_objNode.nodeId(), nPortIndex);
    if (!m_objScene.getGraphModel().connectionPossible(objComplete))
        return false;

    // Nothing was changed before this point, so each earlier return leaves the pending connection
    // draggable. objComplete is a separate value and outlasts the discarded item.
    m_objScene.discardPendingConnection();
    m_objScene.getUndoStack().push(new ConnectCommand(m_objScene, objComplete));
    return true;
}

} // namespace QtNodes

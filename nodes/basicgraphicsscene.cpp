/*
 * Keeps one graphics item per node and per connection in step with a graph model. Model signals
 * drive the slots, which create, move, resize or erase items in two maps keyed by id; the maps own
 * those items, while the pending connection is held by a separate raw pointer. Items in turn reach
 * the model, geometry and painter through the scene. Node items have to exist before the
 * connection items that read their port positions, and the pending connection has to be dropped
 * before the scene is emptied.
 */
#include "nodes/basicgraphicsscene.h"

#include "nodes/connectiongraphicsobject.h"
#include "nodes/defaulthorizontalnodegeometry.h"
#include "nodes/defaultnodepainter.h"
#include "nodes/nodegraphicsobject.h"

#include <QUndoStack>

namespace QtNodes {

BasicGraphicsScene::BasicGraphicsScene(AbstractGraphModel &objGraphModel, QObject *pParent)
    : QGraphicsScene(pParent)
    , m_objGraphModel(objGraphModel)
    , m_pNodeGeometry(std::make_unique<DefaultHorizontalNodeGeometry>(objGraphModel))
    , m_pNodePainter(std::make_unique<DefaultNodePainter>())
    , m_pUndoStack(new QUndoStack(this))
{
    // Without an index, lookups walk the items one by one, but moving or resizing an item has no
    // index to keep up to date.
    setItemIndexMethod(QGraphicsScene::NoIndex);

    connect(&m_objGraphModel, &AbstractGraphModel::connectionCreated, this, &BasicGraphicsScene::onConnectionCreated);
    connect(&m_objGraphModel, &AbstractGraphModel::connectionDeleted, this, &BasicGraphicsScene::onConnectionDeleted);
    connect(&m_objGraphModel, &AbstractGraphModel::nodeCreated, this, &BasicGraphicsScene::onNodeCreated);
    connect(&m_objGraphModel, &AbstractGraphModel::nodeDeleted, this, &BasicGraphicsScene::onNodeDeleted);
    connect(&m_objGraphModel, &AbstractGraphModel::nodePositionUpdated, this, &BasicGraphicsScene::onNodePositionUpdated);
    connect(&m_objGraphModel, &AbstractGraphModel::nodeUpdated, this, &BasicGraphicsScene::onNodeUpdated);
    connect(this, &BasicGraphicsScene::nodeClicked, this, &BasicGraphicsScene::onNodeClicked);
    connect(&m_objGraphModel, &AbstractGraphModel::modelReset, this, &BasicGraphicsScene::onModelReset);

    // Runs last because the items built here call back into the scene for its model and geometry,
    // which have to be in place by then.
    buildItemsFromModel();
}

BasicGraphicsScene::~BasicGraphicsScene()
{
    // The model outlives the scene: stop listening before the items go.
    disconnect(&m_objGraphModel, nullptr, this, nullptr);
    m_pNodePainter.reset();
    // The pending connection is in neither map, so it is deleted by hand, and at once rather than
    // through the event loop.
    delete m_pPendingConnection;
    m_pPendingConnection = nullptr;
    m_objConnectionItems.clear();
    m_objNodeItems.clear();
    // The geometry is declared after the item maps, so default destruction would free it before
    // them. Clearing the maps first keeps it alive until the last item is gone.
    m_pNodeGeometry.reset();
}

// Returns null for an id without an item. The pointer is borrowed and lasts only until the map
// entry is erased or replaced.
NodeGraphicsObject *BasicGraphicsScene::findNodeItem(NodeId nNodeId) const
{
    const auto it = m_objNodeItems.find(nNodeId);
    return it == m_objNodeItems.end() ? nullptr : it->second.get();
}

ConnectionGraphicsObject *BasicGraphicsScene::findConnectionItem(const ConnectionId &objId) const
{
    const auto it = m_objConnectionItems.find(objId);
    return it == m_objConnectionItems.end() ? nullptr : it->second.get();
}

ConnectionGraphicsObject *BasicGraphicsScene::beginPendingConnection(const ConnectionId &objIncompleteId)
{
    discardPendingConnection();
    m_pPendingConnection = new ConnectionGraphicsObject(*this, objIncompleteId);
    // An item can grab the mouse only while it is in a scene; the constructor has already added it
    // to this one.
    m_pPendingConnection->grabMouse();
    return m_pPendingConnection;
}

void BasicGraphicsScene::discardPendingConnection()
{
    ConnectionGraphicsObject *pPending = m_pPendingConnection;
    if (!pPending)
        return;
    // The member is cleared before the item is touched, so a nested call finds nothing pending and
    // returns early.
    m_pPendingConnection = nullptr;
    if (pPending->scene() == this) {
        pPending->ungrabMouse();
        removeItem(pPending);
    }
    pPending->deleteLater();
}

void BasicGraphicsScene::clearGraph()
{
    for (NodeId nNodeId : m_objGraphModel.allNodeIds())
        m_objGraphModel.deleteNode(nNodeId);
    // Has to come before clear(), which deletes whatever is still in the scene and would leave
    // m_pPendingConnection pointing at a deleted item.
    discardPendingConnection();
    // Anything the model did not report has its map entry dropped before the
    // scene deletes the item, so no owner keeps a deleted item.
    for (auto &objEntry : m_objConnectionItems)
        objEntry.second.release();
    m_objConnectionItems.clear();
    for (auto &objEntry : m_objNodeItems)
        objEntry.second.release();
    m_objNodeItems.clear();
    clear();
    m_pUndoStack->clear();
}

QMenu *BasicGraphicsScene::sceneContextMenu(QPointF)
{
    return nullptr;
}

void BasicGraphicsScene::buildItemsFromModel()
{
    const QSet<NodeId> objNodes = m_objGraphModel.allNodeIds();
    for (NodeId nNodeId : objNodes)
        m_objNodeItems[nNodeId] = std::make_unique<NodeGraphicsObject>(*this, nNodeId);
    // A second pass, because a connection item looks up the node items at both ends when it is
    // constructed; an end whose node item did not exist yet would stay at its default point.
    for (NodeId nNodeId : objNodes) {
        const unsigned int nOutCount = m_objGraphModel.nodeDataAs<unsigned int>(nNodeId, NodeRole::OutPortCount);
        for (PortIndex nIndex = 0; nIndex < nOutCount; ++nIndex) {
            // Walking only the output ports meets each connection once, since it has a single out
            // end.
            for (const ConnectionId &objId : m_objGraphModel.connections(nNodeId, PortType::Out, nIndex))
                m_objConnectionItems[objId] = std::make_unique<ConnectionGraphicsObject>(*this, objId);
        }
    }
}

// An id without an item is ignored, so the connection slots can pass both ends without checking
// that the nodes are still shown.
void BasicGraphicsScene::repaintNode(NodeId nNodeId)
{
    if (NodeGraphicsObject *pNode = findNodeItem(nNodeId))
        pNode->update();
}

void BasicGraphicsScene::onConnectionCreated(ConnectionId connectionId)
{
    m_objConnectionItems[connectionId] = std::make_unique<ConnectionGraphicsObject>(*this, connectionId);
    repaintNode(connectionId.outNodeId);
    repaintNode(connectionId.inNodeId);
}

void BasicGraphicsScene::onConnectionDeleted(ConnectionId connectionId)
{
    m_objConnectionItems.erase(connectionId);
    // A pending connection with the same id stands for the connection just deleted, so it goes
    // too.
    if (m_pPendingConnection && m_pPendingConnection->getConnectionId() == connectionId)
        discardPendingConnection();
    repaintNode(connectionId.outNodeId);
    repaintNode(connectionId.inNodeId);
}

void BasicGraphicsScene::onNodeCreated(NodeId nodeId)
{
    // The earlier item goes first: it may hold the node's embedded widget.
    m_objNodeItems.erase(nodeId);
    // Assigning without the erase above would construct the new item while the earlier one was
    // still alive.
    m_objNodeItems[nodeId] = std::make_unique<NodeGraphicsObject>(*this, nodeId);
}

void BasicGraphicsScene::onNodeDeleted(NodeId nodeId)
{
    m_objNodeItems.erase(nodeId);
}

void BasicGraphicsScene::onNodePositionUpdated(NodeId nodeId)
{
    NodeGraphicsObject *pNode = findNodeItem(nodeId);
    if (!pNode)
        return;
    pNode->setPos(m_objGraphModel.nodeData(nodeId, NodeRole::Position).toPointF());
    pNode->update();
    // Remembered for the whole scene, not per node, until the next nodeClicked turns it into one
    // nodeMoved signal.
    m_bNodeMoved = true;
}

void BasicGraphicsScene::onNodeUpdated(NodeId nodeId)
{
    NodeGraphicsObject *pNode = findNodeItem(nodeId);
    if (!pNode)
        return;
    // A new value seldom changes a node's size: the scene's index and the
    // node's connections are told only when it does.
    const QSize objOld = m_pNodeGeometry->nodeSize(nodeId);
    m_pNodeGeometry->updateSize(nodeId);
    const QSize objNew = m_pNodeGeometry->nodeSize(nodeId);
    if (objNew != objOld) {
        // The old size is put back while the item announces its change, so the announcement is
        // made with the bounds it had before. If a node grows from 100x50 to 120x50, the model
        // holds 100x50 during the call and 120x50 after it.
        m_objGraphModel.setNodeData(nodeId, NodeRole::Size, objOld);
        pNode->announceGeometryChange();
        m_objGraphModel.setNodeData(nodeId, NodeRole::Size, objNew);
        pNode->updateConnectionItems();
    }
    pNode->update();
}

void BasicGraphicsScene::onNodeClicked(NodeId nodeId)
{
    // However many position updates came before, the click reports one move with the model's
    // current position; a click without any reports none.
    if (m_bNodeMoved)
        emit nodeMoved(nodeId, m_objGraphModel.nodeData(nodeId, NodeRole::Position).toPointF());
    m_bNodeMoved = false;
}

void BasicGraphicsScene::onModelReset()
{
    // The maps are emptied before clear(), so their items are destroyed by their owners and
    // clear() deletes only what remains. The undo history goes as well, since its commands refer
    // to the graph before the reset.
    discardPendingConnection();
    m_objConnectionItems.clear();
    m_objNodeItems.clear();
    clear();
    m_pUndoStack->clear();
    buildItemsFromModel();
}

} // namespace QtNodes

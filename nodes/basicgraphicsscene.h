#pragma once

// The scene that shows one graph model. It holds no graph data: it mirrors
// the model's nodes and connections as items, owns the undo stack every
// edit goes through, the node geometry and painter, and the one pending
// connection that exists while the user drags a connection end.

#include "nodes/abstractgraphmodel.h"
#include "nodes/connectionid.h"
#include "nodes/definitions.h"

#include <QGraphicsScene>
#include <QPoint>
#include <QPointF>

#include <memory>
#include <unordered_map>

class QMenu;
class QUndoStack;

namespace QtNodes {

class AbstractNodeGeometry;
class AbstractNodePainter;
class ConnectionGraphicsObject;
class NodeGraphicsObject;

struct ConnectionIdHasher
{
    std::size_t operator()(const ConnectionId &objId) const { return hashConnectionId(objId); }
};

class BasicGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    BasicGraphicsScene(AbstractGraphModel &objGraphModel, QObject *pParent = nullptr);
    ~BasicGraphicsScene() override;

    AbstractGraphModel &getGraphModel() const { return m_objGraphModel; }
    AbstractNodeGeometry &getNodeGeometry() const { return *m_pNodeGeometry; }
    AbstractNodePainter &getNodePainter() const { return *m_pNodePainter; }
    QUndoStack &getUndoStack() const { return *m_pUndoStack; }

    NodeGraphicsObject *findNodeItem(NodeId nNodeId) const;
    ConnectionGraphicsObject *findConnectionItem(const ConnectionId &objId) const;
    ConnectionGraphicsObject *pendingConnection() const { return m_pPendingConnection; }

    // Replaces any earlier pending connection; the new one grabs the mouse.
    ConnectionGraphicsObject *beginPendingConnection(const ConnectionId &objIncompleteId);
    // Takes the pending connection out of the scene at once; the object itself
    // goes when control returns to the event loop, since this is often
    // called from inside its own mouse handler.
    void discardPendingConnection();

    // Deletes every node through the model, then empties the scene and the
    // undo history: no command may outlive the graph it was made on.
    void clearGraph();

    // The menu for the empty scene at a point; the editor has none.
    virtual QMenu *sceneContextMenu(QPointF objScenePos);

signals:
    void nodeMoved(QtNodes::NodeId nodeId, QPointF newLocation);
    void nodeClicked(QtNodes::NodeId nodeId);
    void nodeSelected(QtNodes::NodeId nodeId);
    void nodeDoubleClicked(QtNodes::NodeId nodeId);
    void nodeHovered(QtNodes::NodeId nodeId, QPoint screenPos);
    void nodeHoverLeft(QtNodes::NodeId nodeId);
    void connectionHovered(QtNodes::ConnectionId connectionId, QPoint screenPos);
    void connectionHoverLeft(QtNodes::ConnectionId connectionId);
    void nodeContextMenu(QtNodes::NodeId nodeId, QPointF pos);

public slots:
    void onConnectionCreated(QtNodes::ConnectionId connectionId);
    void onConnectionDeleted(QtNodes::ConnectionId connectionId);
    void onNodeCreated(QtNodes::NodeId nodeId);
    void onNodeDeleted(QtNodes::NodeId nodeId);
    void onNodePositionUpdated(QtNodes::NodeId nodeId);
    void onNodeUpdated(QtNodes::NodeId nodeId);
    void onNodeClicked(QtNodes::NodeId nodeId);
    void onModelReset();

private:
    void buildItemsFromModel();
    void repaintNode(NodeId nNodeId);

    AbstractGraphModel &m_objGraphModel;
    std::unordered_map<NodeId, std::unique_ptr<NodeGraphicsObject>> m_objNodeItems;
    std::unordered_map<ConnectionId, std::unique_ptr<ConnectionGraphicsObject>, ConnectionIdHasher> m_objConnectionItems;
    ConnectionGraphicsObject *m_pPendingConnection = nullptr;
    std::unique_ptr<AbstractNodeGeometry> m_pNodeGeometry;
    std::unique_ptr<AbstractNodePainter> m_pNodePainter;
    bool m_bNodeMoved = false;
    QUndoStack *m_pUndoStack = nullptr;
};

} // namespace QtNodes

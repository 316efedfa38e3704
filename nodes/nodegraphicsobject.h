#pragma once

// The item of one node: places it, hosts its embedded widget and turns mouse
// input into edits: selecting and dragging (through undoable moves),
// resizing the widget, starting a connection from a port and pulling one
// off an input.

#include "nodes/definitions.h"
#include "nodes/nodeitemstate.h"

#include <QGraphicsObject>

class QGraphicsProxyWidget;

namespace QtNodes {

class AbstractGraphModel;
class BasicGraphicsScene;
class ConnectionGraphicsObject;

class NodeGraphicsObject : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 1 };

    NodeGraphicsObject(BasicGraphicsScene &objScene, NodeId nNodeId);
    ~NodeGraphicsObject() override;

    NodeId nodeId() const { return m_nNodeId; }
    AbstractGraphModel &getGraphModel() const { return m_objGraphModel; }
    BasicGraphicsScene &getScene() const { return m_objScene; }
    NodeItemState &nodeState() { return m_objState; }
    const NodeItemState &nodeState() const { return m_objState; }
    QGraphicsProxyWidget *proxyWidget() const { return m_pProxyWidget; }

    QRectF boundingRect() const override;
    void paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *pWidget = nullptr) override;
    int type() const override { return Type; }

    // Every connection item at this node recomputes its end points.
    void updateConnectionItems();
    // A loose connection end is over the node: the painter highlights the
    // ports it could attach to.
    void setHoveringConnection(ConnectionGraphicsObject *pConnection);
    void announceGeometryChange() { prepareGeometryChange(); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *pEvent) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *pEvent) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *pEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *pEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *pEvent) override;
    QVariant itemChange(GraphicsItemChange enChange, const QVariant &objValue) override;

private:
    void embedWidget();
    void applyLockFlags();
    void onNodeFlagsUpdated(QtNodes::NodeId nodeId);

    NodeId m_nNodeId;
    BasicGraphicsScene &m_objScene;
    AbstractGraphModel &m_objGraphModel;
    NodeItemState m_objState;
    QGraphicsProxyWidget *m_pProxyWidget = nullptr;
};

} // namespace QtNodes

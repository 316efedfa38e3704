#pragma once

// The item of one connection, or of the pending connection whose loose end
// follows the mouse while the user drags it. A complete connection sits at
// the scene origin (its end points are scene coordinates); a pending one
// sits at its attached port.

#include "nodes/connectionid.h"
#include "nodes/connectionitemstate.h"

#include <QGraphicsObject>
#include <QPainterPath>

namespace QtNodes {

class AbstractGraphModel;
class BasicGraphicsScene;
class NodeGraphicsObject;

class ConnectionGraphicsObject : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 2 };

    ConnectionGraphicsObject(BasicGraphicsScene &objScene, const ConnectionId &objId);
    ~ConnectionGraphicsObject() override;

    const ConnectionId &getConnectionId() const { return m_objId; }
    ConnectionItemState &getConnectionState() { return m_objState; }
    BasicGraphicsScene &getScene() const { return m_objScene; }
    AbstractGraphModel &getGraphModel() const { return m_objGraphModel; }

    QPointF getEndPoint(PortType enPortType) const;
    void setEndPoint(PortType enPortType, QPointF objPoint);
    // Re-reads both ends from the nodes they are attached to.
    void updateEndPoints();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *pWidget = nullptr) override;
    int type() const override { return Type; }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *pEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *pEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;

private:
    void initEndPoints();
    NodeGraphicsObject *findNodeItemAt(QPointF objScenePos) const;
    void paintConnection(QPainter *pPainter) const;
    void paintConnectionLine(QPainter *pPainter) const;

    ConnectionId m_objId;
    BasicGraphicsScene &m_objScene;
    AbstractGraphModel &m_objGraphModel;
    ConnectionItemState m_objState;
    QPointF m_objOut;
    QPointF m_objIn;
};

} // namespace QtNodes

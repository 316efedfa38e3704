#pragma once

// What a node item knows about the mouse: hovered, resizing, and the loose
// connection end currently over it (held weakly: it may vanish any time).

#include <QPointer>

namespace QtNodes {

class ConnectionGraphicsObject;
class NodeGraphicsObject;

class NodeItemState
{
public:
    explicit NodeItemState(NodeGraphicsObject &objNode);

    bool hovered() const { return m_bHovered; }
    void setHovered(bool bHovered) { m_bHovered = bHovered; }
    bool isResizing() const { return m_bResizing; }
    void setResizing(bool bResizing) { m_bResizing = bResizing; }
    void storeHoveringConnection(ConnectionGraphicsObject *pConnection);
    ConnectionGraphicsObject *getHoveringConnection() const;
    void resetHoveringConnection();

private:
    NodeGraphicsObject &m_objNode;
    bool m_bHovered = false;
    bool m_bResizing = false;
    QPointer<ConnectionGraphicsObject> m_pHoveringConnection;
};

} // namespace QtNodes

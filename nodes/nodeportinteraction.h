#pragma once

// Joining a dragged connection end to a port of a node, and pulling a
// connection off an input so that its freed end can be dragged elsewhere.

#include "nodes/definitions.h"

namespace QtNodes {

class BasicGraphicsScene;
class ConnectionGraphicsObject;
class NodeGraphicsObject;

class NodePortInteraction
{
public:
    NodePortInteraction(NodeGraphicsObject &objNode, ConnectionGraphicsObject &objConnection, BasicGraphicsScene &objScene);

    // Disconnects undoably and starts a pending connection from the side
    // that stays attached, its loose end where the port was.
    bool detachConnection(PortType enPortType);
    // Completes the pending connection at the port of this node under its
    // loose end, when the model allows it; false leaves it pending.
    bool tryAttach();

private:
    NodeGraphicsObject &m_objNode;
    ConnectionGraphicsObject &m_objConnection;
    BasicGraphicsScene &m_objScene;
};

} // namespace QtNodes

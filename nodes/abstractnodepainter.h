#pragma once

// Draws one node item; the scene owns one painter for all its nodes.

class QPainter;

namespace QtNodes {

class NodeGraphicsObject;

class AbstractNodePainter
{
public:
    virtual ~AbstractNodePainter();
    virtual void paintNode(QPainter *pPainter, NodeGraphicsObject &objNode) = 0;
};

} // namespace QtNodes

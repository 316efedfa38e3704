#pragma once

// The node's body, port dots (growing towards a compatible loose connection
// end, shrinking towards an incompatible one), inner dots of connected
// ports, caption, port labels and the resize handle. Stateless: every paint
// reads the item, the model, the geometry and the styles afresh. The node's
// style is built once per paint and handed to every step: it cannot change
// while one node is drawn.

#include "nodes/abstractnodepainter.h"
#include "nodes/definitions.h"
#include "nodes/nodestyle.h"

namespace QtNodes {

class DefaultNodePainter : public AbstractNodePainter
{
public:
    void paintNode(QPainter *pPainter, NodeGraphicsObject &objNode) override;

    // How big a port dot is drawn while a loose connection end lies fDistance
    // away: up to twice as big when the connection is possible (within 40),
    // down to nothing when it is not (within 80), else 1.
    static double portScale(bool bPossible, double fDistance);
    static double portDotRadius(double fDiameter, double fScale) { return fScale * fDiameter * 0.6; }
    static double innerDotRadius(double fDiameter) { return fDiameter * 0.4; }

    void drawNodeRect(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const;
    void drawConnectionPoints(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const;
    void drawFilledConnectionPoints(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const;
    void drawNodeCaption(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const;
    void drawEntryLabels(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const;
    void drawResizeRect(QPainter *pPainter, NodeGraphicsObject &objNode) const;
};

} // namespace QtNodes

/*
 * Paints one node in layers, from the body up to the resize grip, taking positions from the
 * scene's node geometry and content from the graph model. The style is read from the model once
 * per paint and handed to the steps that need it. The steps share one painter and do not save or
 * restore its state, so pen, brush and font set by one step carry over into the next. While a
 * connection is dragged over the node, its port dots grow or shrink to show whether it could be
 * attached there.
 */
#include "nodes/defaultnodepainter.h"

#include "nodes/abstractgraphmodel.h"
#include "nodes/abstractnodegeometry.h"
#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongeometry.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/nodedatatype.h"
#include "nodes/nodegraphicsobject.h"
#include "nodes/nodestyle.h"
#include "nodes/styleset.h"

#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace QtNodes {

namespace {

// The model holds the style as a variant, which goes through a JSON document to become a
// NodeStyle; a variant that is not a JSON object gives the style an empty object to read.
NodeStyle StyleOf(const NodeGraphicsObject &objNode)
{
    return NodeStyle(QJsonDocument::fromVariant(objNode.getGraphModel().nodeData(objNode.nodeId(), NodeRole::Style)).object());
}

unsigned int PortCount(const AbstractGraphModel &objModel, NodeId nNodeId, PortType enPortType)
{
    return objModel.nodeDataAs<unsigned int>(nNodeId,
                                             enPortType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount);
}

// Empty when the model has no data type for the port, for example because the variant it returns
// is invalid.
QString TypeId(const AbstractGraphModel &objModel, NodeId nNodeId, PortType enPortType, PortIndex nIndex)
{
    const QVariant objType = objModel.portData(nNodeId, enPortType, nIndex, PortRole::DataType);
    return objType.canConvert<NodeDataType>() ? objType.value<NodeDataType>().id : QString();
}

const PortType g_arrSides[] = {PortType::Out, PortType::In};

} // namespace

// Factor for a port dot by its distance from the loose end of the dragged connection. A possible
// port grows from 1.0 at 40 to 1.5 at 20 and 2.0 at 0; an impossible one shrinks from 1.0 at 80 to
// 0.5 at 40 and 0 at 0. Both branches reach 1.0 exactly at their limit, so the dot does not jump
// when the connection comes into range.
double DefaultNodePainter::portScale(bool bPossible, double fDistance)
{
    if (bPossible)
        return fDistance < 40.0 ? 2.0 - fDistance / 40.0 : 1.0;
    return fDistance < 80.0 ? fDistance / 80.0 : 1.0;
}

// The order matters: the body has to come first because it would cover the rest, and the filled
// dots go on top of the larger port dots. The caption step sets the normal font weight again
// before the port labels are drawn.
void DefaultNodePainter::paintNode(QPainter *pPainter, NodeGraphicsObject &objNode)
{
    const NodeStyle objStyle = StyleOf(objNode);
    drawNodeRect(pPainter, objNode, objStyle);
    drawConnectionPoints(pPainter, objNode, objStyle);
    drawFilledConnectionPoints(pPainter, objNode, objStyle);
    drawNodeCaption(pPainter, objNode, objStyle);
    drawEntryLabels(pPainter, objNode, objStyle);
    drawResizeRect(pPainter, objNode);
}

void DefaultNodePainter::drawNodeRect(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const
{
    const QSize objSize = objNode.getScene().getNodeGeometry().nodeSize(objNode.nodeId());
    const QColor objColor = objNode.isSelected() ? objStyle.selectedBoundaryColor() : objStyle.normalBoundaryColor();
    const double fWidth = objNode.nodeState().hovered() ? objStyle.hoveredPenWidth() : objStyle.penWidth();
    pPainter->setPen(QPen(objColor, fWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    // The gradient runs almost straight down. The stops at 0.1 and 0.9 keep the outer colours to
    // the top and bottom tenth, so on a node 100 high they blend in over about 10 units at each
    // end.
    QLinearGradient objGradient(QPointF(0.0, 0.0), QPointF(2.0, objSize.height()));
    objGradient.setColorAt(0.0, objStyle.gradientColor0());
    objGradient.setColorAt(0.1, objStyle.gradientColor1());
    objGradient.setColorAt(0.9, objStyle.gradientColor2());
    objGradient.setColorAt(1.0, objStyle.gradientColor3());
    pPainter->setBrush(objGradient);

    const double fRadius = 3.0;
    pPainter->drawRoundedRect(QRectF(0, 0, objSize.width(), objSize.height()), fRadius, fRadius);
}

void DefaultNodePainter::drawConnectionPoints(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const
{
    const ConnectionStyle &objConnectionStyle = StyleSet::connection();
    const AbstractGraphModel &objModel = objNode.getGraphModel();
    const AbstractNodeGeometry &objGeometry = objNode.getScene().getNodeGeometry();
    const NodeId nNodeId = objNode.nodeId();
    const double fDiameter = objStyle.connectionPointDiameter();
    ConnectionGraphicsObject *pHovering = objNode.nodeState().getHoveringConnection();

    for (PortType enSide : g_arrSides) {
        const unsigned int nCount = PortCount(objModel, nNodeId, enSide);
        for (PortIndex nIndex = 0; nIndex < nCount; ++nIndex) {
            const QPointF objCentre = objGeometry.portPoint(nNodeId, enSide, nIndex);
            double fScale = 1.0;
            // Only the side that the dragged connection still lacks reacts; ports on the other
            // side keep their normal size.
            if (pHovering && getRequiredPort(pHovering->getConnectionId()) == enSide) {
                // The dragged connection with this port filled in as its missing end, so the model
                // judges exactly the connection that a drop here would make.
                const ConnectionId objCandidate = withSide(pHovering->getConnectionId(), enSide, nNodeId, nIndex);
                const bool bPossible = objModel.connectionPossible(objCandidate);
                // The end point is in the connection's own coordinates. It goes through the scene
                // into the node's coordinates, where portPoint also lies, since a distance between
                // points of two systems would mean nothing.
                const QPointF objLoose = objNode.sceneTransform().inverted().map(
                    pHovering->sceneTransform().map(pHovering->getEndPoint(enSide)));
                const QPointF objDiff = objLoose - objCentre;
                fScale = portScale(bPossible, qSqrt(QPointF::dotProduct(objDiff, objDiff)));
            }
            const QColor objColor = objConnectionStyle.useDataDefinedColors()
                ? ConnectionStyle::colorForType(TypeId(objModel, nNodeId, enSide, nIndex))
                : objStyle.connectionPointColor();
            // Only the brush changes here, so the dots are outlined with the boundary pen that
            // drawNodeRect left behind.
            pPainter->setBrush(objColor);
            const double fRadius = portDotRadius(fDiameter, fScale);
            pPainter->drawEllipse(objCentre, fRadius, fRadius);
        }
    }
    // The hovering connection counts for one paint only and must be set again before the next one
    // for the dots to react. It is cleared after both loops because every port of the required
    // side has to see it.
    if (pHovering)
        objNode.nodeState().resetHoveringConnection();
}

void DefaultNodePainter::drawFilledConnectionPoints(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const
{
    const AbstractGraphModel &objModel = objNode.getGraphModel();
    const AbstractNodeGeometry &objGeometry = objNode.getScene().getNodeGeometry();
    const NodeId nNodeId = objNode.nodeId();
    const double fRadius = innerDotRadius(objStyle.connectionPointDiameter());

    for (PortType enSide : g_arrSides) {
        const unsigned int nCount = PortCount(objModel, nNodeId, enSide);
        for (PortIndex nIndex = 0; nIndex < nCount; ++nIndex) {
            // Vacant ports show only the outer dot. The inner one marks a port with at least one
            // connection, and its radius ignores the drag scale.
            if (objModel.connections(nNodeId, enSide, nIndex).isEmpty())
                continue;
            const QColor objColor = StyleSet::connection().useDataDefinedColors()
                ? ConnectionStyle::colorForType(TypeId(objModel, nNodeId, enSide, nIndex))
                : objStyle.filledConnectionPointColor();
            pPainter->setPen(objColor);
            pPainter->setBrush(objColor);
            pPainter->drawEllipse(objGeometry.portPoint(nNodeId, enSide, nIndex), fRadius, fRadius);
        }
    }
}

void DefaultNodePainter::drawNodeCaption(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const
{
    const AbstractGraphModel &objModel = objNode.getGraphModel();
    const NodeId nNodeId = objNode.nodeId();
    if (!objModel.nodeData(nNodeId, NodeRole::CaptionVisible).toBool())
        return;
    QFont objFont = pPainter->font();
    objFont.setWeight(75);
    pPainter->setFont(objFont);
    pPainter->setPen(objStyle.fontColor());
    pPainter->drawText(objNode.getScene().getNodeGeometry().captionPoint(nNodeId),
                       objModel.nodeData(nNodeId, NodeRole::Caption).toString());
    // Sets the normal weight outright instead of restoring the earlier one; without this the port
    // labels, drawn next with the same painter, would come out bold.
    objFont.setWeight(50);
    pPainter->setFont(objFont);
}

void DefaultNodePainter::drawEntryLabels(QPainter *pPainter, NodeGraphicsObject &objNode, const NodeStyle &objStyle) const
{
    const AbstractGraphModel &objModel = objNode.getGraphModel();
    const AbstractNodeGeometry &objGeometry = objNode.getScene().getNodeGeometry();
    const NodeId nNodeId = objNode.nodeId();
    for (PortType enSide : g_arrSides) {
        const unsigned int nCount = PortCount(objModel, nNodeId, enSide);
        for (PortIndex nIndex = 0; nIndex < nCount; ++nIndex) {
            const bool bConnected = !objModel.connections(nNodeId, enSide, nIndex).isEmpty();
            pPainter->setPen(bConnected ? objStyle.fontColor() : objStyle.fontColorFaded());
            // A hidden caption becomes an empty text, which draws nothing. The geometry applies
            // the same visibility test when it measures labels, so text and position agree.
            const QString strLabel = objModel.portData(nNodeId, enSide, nIndex, PortRole::CaptionVisible).toBool()
                ? objModel.portData(nNodeId, enSide, nIndex, PortRole::Caption).toString()
                : QString();
            pPainter->drawText(objGeometry.portLabelPoint(nNodeId, enSide, nIndex), strLabel);
        }
    }
}

void DefaultNodePainter::drawResizeRect(QPainter *pPainter, NodeGraphicsObject &objNode) const
{
    const NodeId nNodeId = objNode.nodeId();
    if (!objNode.getGraphModel().nodeFlags(nNodeId).testFlag(NodeFlag::Resizable))
        return;
    // The grip's outline uses whatever pen the earlier steps left, as only the brush is set.
    pPainter->setBrush(Qt::gray);
    pPainter->drawEllipse(objNode.getScene().getNodeGeometry().resizeGripRect(nNodeId));
}

} // namespace QtNodes

/*
 * Moves parts of a graph between the scene, the model and their JSON form. A selection is taken
 * out by selectionToJson; for a paste it can be renumbered and shifted as plain JSON before
 * insertGraphJson puts it into the model, and deleteGraphJson takes the same object out again. The
 * JSON helpers at the end leave the model's nodes and connections alone; renumbering only asks it
 * for new ids.
 */
#include "nodes/graphobjectedit.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/graphjson.h"
#include "nodes/nodegraphicsobject.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace QtNodes {

namespace {

// Whether a connection from outside (the clipboard, an undo record) may be
// made now, and why not.
bool ConnectionAcceptable(const AbstractGraphModel &objModel, const ConnectionId &objId, QString *pFault)
{
    // The flow model's own check fills in the reason; any other model gets the general test below
    // with one fixed text.
    if (const auto *pFlow = qobject_cast<const DataFlowGraphModel *>(&objModel))
        return pFlow->checkConnection(objId, pFault);
    // Both nodes are looked up first, so connectionPossible is asked only about two different
    // nodes that exist.
    if (!objModel.nodeExists(objId.outNodeId) || !objModel.nodeExists(objId.inNodeId)
        || objId.outNodeId == objId.inNodeId || !objModel.connectionPossible(objId)) {
        *pFault = "the model refuses it";
        return false;
    }
    return true;
}

} // namespace

QJsonObject selectionToJson(BasicGraphicsScene &objScene)
{
    const AbstractGraphModel &objModel = objScene.getGraphModel();
    const QList<QGraphicsItem *> objSelected = objScene.selectedItems();
    QJsonArray objNodes;
    // Filled completely before any connection is looked at, because the selection may list a
    // connection ahead of its nodes.
    QSet<NodeId> objTaken;
    for (QGraphicsItem *pItem : objSelected) {
        if (pItem->type() != NodeGraphicsObject::Type)
            continue;
        // The type test above is what makes this cast valid.
        const NodeId nNodeId = static_cast<NodeGraphicsObject *>(pItem)->nodeId();
        objNodes.append(objModel.saveNode(nNodeId));
        objTaken.insert(nNodeId);
    }
    QJsonArray objConnections;
    for (QGraphicsItem *pItem : objSelected) {
        if (pItem->type() != ConnectionGraphicsObject::Type)
            continue;
        const ConnectionId &objId = static_cast<ConnectionGraphicsObject *>(pItem)->getConnectionId();
        if (objTaken.contains(objId.outNodeId) && objTaken.contains(objId.inNodeId))
            objConnections.append(connectionIdToJson(objId));
    }
    QJsonObject objGraph;
    objGraph["nodes"] = objNodes;
    objGraph["connections"] = objConnections;
    return objGraph;
}

bool insertGraphJson(const QJsonObject &objGraph, BasicGraphicsScene &objScene, QString *pError)
{
    AbstractGraphModel &objModel = objScene.getGraphModel();
    for (const QJsonValue &objValue : objGraph.value("nodes").toArray()) {
        const QJsonObject objNode = objValue.toObject();
        // On a failure the nodes inserted so far stay in the model and no connection is made, so
        // the caller must deal with the partial result.
        if (!objModel.loadNode(false, objNode, pError))
            return false;
        // The item is looked up by the id in the JSON, so the node must have been loaded under
        // that id; without an item the node is merely not selected.
        if (NodeGraphicsObject *pItem = objScene.findNodeItem(nodeIdFromJson(objNode))) {
            pItem->setZValue(1.0);
            pItem->setSelected(true);
        }
    }
    for (const QJsonValue &objValue : objGraph.value("connections").toArray()) {
        const ConnectionId objId = connectionIdFromJson(objValue.toObject());
        QString strFault;
        // Checked right before adding, so connections made earlier in this loop count: of two
        // connections into the same input, the first is made and the second is left out.
        if (!ConnectionAcceptable(objModel, objId, &strFault)) {
            qWarning().noquote() << "Flow connection" << objId.outNodeId << objId.outPortIndex << objId.inNodeId
                                 << objId.inPortIndex << "not inserted:" << strFault;
            continue;
        }
        objModel.addConnection(objId);
        if (ConnectionGraphicsObject *pItem = objScene.findConnectionItem(objId))
            pItem->setSelected(true);
    }
    return true;
}

void deleteGraphJson(const QJsonObject &objGraph, AbstractGraphModel &objModel)
{
    // Each connection goes by its own call while its nodes are still there; the nodes follow once
    // nothing in the object joins them.
    for (const QJsonValue &objValue : objGraph.value("connections").toArray())
        objModel.deleteConnection(connectionIdFromJson(objValue.toObject()));
    for (const QJsonValue &objValue : objGraph.value("nodes").toArray())
        objModel.deleteNode(nodeIdFromJson(objValue.toObject()));
}

QJsonObject renumberPastedJson(const QJsonObject &objGraph, AbstractGraphModel &objModel)
{
    QHash<NodeId, NodeId> objNewIds;
    QJsonArray objNodes;
    for (const QJsonValue &objValue : objGraph.value("nodes").toArray()) {
        QJsonObject objNode = objValue.toObject();
        // No node is added to the model between these calls, so newNodeId must give a different id
        // each time by itself.
        const NodeId nFresh = objModel.newNodeId();
        // When two nodes carry the same old id, both get fresh ids but the later one replaces the
        // entry, and connections naming the old id go to it.
        objNewIds.insert(nodeIdFromJson(objNode), nFresh);
        objNode["id"] = qint64(nFresh);
        objNodes.append(objNode);
    }
    QJsonArray objConnections;
    for (const QJsonValue &objValue : objGraph.value("connections").toArray()) {
        QJsonObject objConnection = objValue.toObject();
        const ConnectionId objOld = connectionIdFromJson(objConnection);
        // A node with an unusable id is entered in the table under InvalidNodeId. Without the
        // first two tests, a connection with an equally unusable id would be joined to that node.
        if (objOld.outNodeId == InvalidNodeId || objOld.inNodeId == InvalidNodeId
            || !objNewIds.contains(objOld.outNodeId) || !objNewIds.contains(objOld.inNodeId)) {
            qWarning().noquote() << "Pasted connection dropped: its nodes are not among the pasted nodes";
            continue;
        }
        // Only the node ids change; the port indexes stay as copied. With 3 renumbered to 10 and 5
        // to 11, a connection from 3 to 5 becomes one from 10 to 11.
        objConnection["outNodeId"] = qint64(objNewIds.value(objOld.outNodeId));
        objConnection["intNodeId"] = qint64(objNewIds.value(objOld.inNodeId));
        objConnections.append(objConnection);
    }
    QJsonObject objResult;
    objResult["nodes"] = objNodes;
    objResult["connections"] = objConnections;
    return objResult;
}

QPointF averageNodePosition(const QJsonObject &objGraph)
{
    const QJsonArray objNodes = objGraph.value("nodes").toArray();
    // Keeps the division below from dividing by zero.
    if (objNodes.isEmpty())
        return QPointF();
    double fX = 0.0;
    double fY = 0.0;
    for (const QJsonValue &objValue : objNodes) {
        const QJsonObject objPosition = objValue.toObject().value("position").toObject();
        // A node without a position counts as one at 0, 0 and still counts in the divisor: nodes
        // at (0, 0) and (100, 50) average to (50, 25).
        fX += objPosition.value("x").toDouble(0.0);
        fY += objPosition.value("y").toDouble(0.0);
    }
    return QPointF(fX / objNodes.size(), fY / objNodes.size());
}

// Every node gets the same offset, so the layout among them is kept. To bring an average of (50,
// 25) to (200, 100) the offset is (150, 75), and a node at (100, 50) lands at (250, 125).
void offsetNodePositions(QJsonObject &objGraph, QPointF objOffset)
{
    QJsonArray objNodes = objGraph.value("nodes").toArray();
    for (int i = 0; i < objNodes.size(); ++i) {
        QJsonObject objNode = objNodes.at(i).toObject();
        const QJsonObject objPosition = objNode.value("position").toObject();
        // Built anew with x and y alone; other keys inside "position" are not carried over.
        QJsonObject objMoved;
        objMoved["x"] = objPosition.value("x").toDouble(0.0) + objOffset.x();
        objMoved["y"] = objPosition.value("y").toDouble(0.0) + objOffset.y();
        objNode["position"] = objMoved;
        // JSON values are copies, so the changed node must be put back into the array, and the
        // array back into the graph below.
        objNodes[i] = objNode;
    }
    objGraph["nodes"] = objNodes;
}

} // namespace QtNodes

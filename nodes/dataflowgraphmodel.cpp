/*
 * Holds a flow graph (nodes by id, their geometry and their connections) and carries text from
 * output ports to the inputs joined to them. Connections are kept twice, in a flat set for lookup
 * and in an index by node and port, and insertConnection and removeConnection change both
 * together. A node's signals, tied to its id by wireNode, start a delivery; setPortData hands the
 * text to the receiver, whose own signal may start the next one within the same call. Loading a
 * whole graph is left to GraphLoad, while save writes nodes and connections in sorted order.
 */
#include "nodes/dataflowgraphmodel.h"

#include "app/msgtable.h"
#include "nodes/graphjson.h"
#include "nodes/graphload.h"
#include "nodes/styleset.h"

#include <QDebug>
#include <QJsonArray>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace QtNodes {

namespace {

constexpr int MSG_UNKNOWN_NODE_TYPE = 1141;
constexpr int MSG_NO_NODE_TYPE = 1142;

QString IdText(quint32 nValue)
{
    // Serves node ids and port indexes alike, so either shows as -1 when it equals InvalidNodeId.
    return nValue == InvalidNodeId ? QString("-1") : QString::number(nValue);
}

} // namespace

QString DataFlowGraphModel::connectionText(const ConnectionId &objConnection)
{
    // The four-argument arg fills all places in one pass. Output 0 of node 3 joined to input 1 of
    // node 5 reads 3:0 -> 5:1.
    return QString("%1:%2 -> %3:%4")
        .arg(IdText(objConnection.outNodeId), IdText(objConnection.outPortIndex), IdText(objConnection.inNodeId),
             IdText(objConnection.inPortIndex));
}

DataFlowGraphModel::DataFlowGraphModel(std::shared_ptr<NodeDelegateModelRegistry> pRegistry)
    : m_pRegistry(std::move(pRegistry))
{
    // So the graph's signals can be queued, spied on and carried in variants by name.
    static const bool s_bRegistered = []() {
        // A static local is initialised once, so the names are registered by the first graph made
        // and not again by later ones.
        qRegisterMetaType<NodeId>("QtNodes::NodeId");
        qRegisterMetaType<PortIndex>("QtNodes::PortIndex");
        qRegisterMetaType<PortType>("QtNodes::PortType");
        qRegisterMetaType<ConnectionId>("QtNodes::ConnectionId");
        qRegisterMetaType<NodeDataType>("QtNodes::NodeDataType");
        qRegisterMetaType<ConnectionPolicy>("QtNodes::ConnectionPolicy");
        return true;
    }();
    Q_UNUSED(s_bRegistered)
}

DataFlowGraphModel::~DataFlowGraphModel()
{
    // The connections go before the nodes, so a node that signals while it is being destroyed
    // finds no receiver to deliver to.
    m_objGeometry.clear();
    m_objConnections.clear();
    m_objLinks.clear();
    // Taken out first: a node destroyed here finds an empty graph if it calls back.
    std::unordered_map<NodeId, std::unique_ptr<NodeDelegateModel>> objModels;
    objModels.swap(m_objModels);
    objModels.clear();
    // The graph lets go of the registry only after the nodes created through it are gone.
    m_pRegistry.reset();
}

// Counts upwards, skipping the invalid id and ids in use. The id of a deleted node is not handed
// out again while the counter rises, so undo and redo can bring a node back under its old id.
NodeId DataFlowGraphModel::newNodeId()
{
    for (;;) {
        const NodeId nId = m_nNextNodeId++;
        if (nId != InvalidNodeId && !nodeExists(nId))
            return nId;
    }
}

QSet<NodeId> DataFlowGraphModel::allNodeIds() const
{
    QSet<NodeId> objIds;
    objIds.reserve(int(m_objModels.size()));
    for (const auto &objEntry : m_objModels)
        objIds.insert(objEntry.first);
    return objIds;
}

// Joins the connections of all ports on both sides into a new set, which lets deleteNode delete
// connections while it walks the result.
QSet<ConnectionId> DataFlowGraphModel::allConnectionIds(NodeId nNodeId) const
{
    QSet<ConnectionId> objAll;
    const auto itLinks = m_objLinks.constFind(nNodeId);
    if (itLinks == m_objLinks.constEnd())
        return objAll;
    for (const QSet<ConnectionId> &objSet : itLinks->objIn)
        objAll.unite(objSet);
    for (const QSet<ConnectionId> &objSet : itLinks->objOut)
        objAll.unite(objSet);
    return objAll;
}

// Returns a set of its own, not a view of the index, so callers may change connections while
// walking it. An unknown node, an unused port and PortType::None all give an empty set.
QSet<ConnectionId> DataFlowGraphModel::connections(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::None)
        return QSet<ConnectionId>();
    const auto itLinks = m_objLinks.constFind(nNodeId);
    if (itLinks == m_objLinks.constEnd())
        return QSet<ConnectionId>();
    const QHash<PortIndex, QSet<ConnectionId>> &objSide = enPortType == PortType::In ? itLinks->objIn : itLinks->objOut;
    return objSide.value(nIndex);
}

bool DataFlowGraphModel::connectionExists(const ConnectionId &objConnection) const
{
    return m_objConnections.contains(objConnection);
}

// Ties the node's signals to its id. It has to run before setReady and load, as both callers see
// to, or whatever the node emits from those calls would go unheard.
void DataFlowGraphModel::wireNode(NodeId nNodeId, NodeDelegateModel *pModel)
{
    pModel->setNodeId(nNodeId);
    // The node itself is the context object, so the connection ends with it. Being direct, the
    // handler finishes inside the node's emit, and a whole cascade runs as nested calls.
    connect(pModel, &NodeDelegateModel::dataUpdated, pModel,
            [this, nNodeId](PortIndex nIndex) { onOutPortDataUpdated(nNodeId, nIndex); }, Qt::DirectConnection);
    connect(pModel, &NodeDelegateModel::siUpdateInputData, pModel,
            [this, nNodeId](PortIndex nIndex) { onInputPortDataUpdated(nNodeId, nIndex); }, Qt::DirectConnection);
    connect(pModel, &NodeDelegateModel::embeddedWidgetSizeUpdated, pModel,
            [this, nNodeId]() { emit siEmbeddedWidgetUpdated(nNodeId); }, Qt::DirectConnection);
    // Port changes are signalled in pairs. The handler before the change gets the node and the
    // port range; the one after it gets neither, so it has to work from what the graph has kept by
    // then.
    connect(pModel, &NodeDelegateModel::portsAboutToBeDeleted, this,
            [this, nNodeId](PortType enType, PortIndex nFirst, PortIndex nLast) {
                handlePortsAboutToBeDeleted(nNodeId, enType, nFirst, nLast);
            });
    connect(pModel, &NodeDelegateModel::portsDeleted, this, [this]() { restoreShiftedConnections(); });
    connect(pModel, &NodeDelegateModel::portsAboutToBeInserted, this,
            [this, nNodeId](PortType enType, PortIndex nFirst, PortIndex nLast) {
                handlePortsAboutToBeInserted(nNodeId, enType, nFirst, nLast);
            });
    connect(pModel, &NodeDelegateModel::portsInserted, this, [this]() { restoreShiftedConnections(); });
}

// The id is drawn only once the model exists, so an unknown model name uses none up and emits
// nothing. The node is wired, made ready and stored before nodeCreated goes out, so that a
// listener can already look it up by its id.
NodeId DataFlowGraphModel::addNode(const QString &strModelName)
{
    std::unique_ptr<NodeDelegateModel> pModel = m_pRegistry ? m_pRegistry->create(strModelName) : nullptr;
    if (!pModel)
        return InvalidNodeId;
    const NodeId nId = newNodeId();
    wireNode(nId, pModel.get());
    pModel->setReady(true);
    m_objModels[nId] = std::move(pModel);
    emit nodeCreated(nId);
    return nId;
}

// Types are compared by id alone. After that each end must be unused or allow many connections: an
// output with policy Many accepts a second receiver, while an input with another policy accepts
// only its first source.
bool DataFlowGraphModel::connectionPossible(const ConnectionId &objConnection) const
{
    auto typeOf = [this](NodeId nNodeId, PortType enType, PortIndex nIndex) {
        const QVariant objType = portData(nNodeId, enType, nIndex, PortRole::DataType);
        return objType.canConvert<NodeDataType>() ? objType.value<NodeDataType>() : NodeDataType();
    };
    if (typeOf(objConnection.inNodeId, PortType::In, objConnection.inPortIndex).id
        != typeOf(objConnection.outNodeId, PortType::Out, objConnection.outPortIndex).id)
        return false;
    auto vacant = [this](NodeId nNodeId, PortType enType, PortIndex nIndex) {
        if (connections(nNodeId, enType, nIndex).isEmpty())
            return true;
        const QVariant objPolicy = portData(nNodeId, enType, nIndex, PortRole::ConnectionPolicyRole);
        return objPolicy.value<ConnectionPolicy>() == ConnectionPolicy::Many;
    };
    return vacant(objConnection.outNodeId, PortType::Out, objConnection.outPortIndex)
        && vacant(objConnection.inNodeId, PortType::In, objConnection.inPortIndex);
}

bool DataFlowGraphModel::detachPossible(const ConnectionId &objConnection) const
{
    return true;
}

// The connection 3:0 -> 5:1 is filed under objOut[0] of node 3 and objIn[1] of node 5. The index
// operators create missing entries on the way, and removeConnection takes them out again once they
// are empty.
void DataFlowGraphModel::insertConnection(const ConnectionId &objConnection)
{
    m_objConnections.insert(objConnection);
    m_objLinks[objConnection.outNodeId].objOut[objConnection.outPortIndex].insert(objConnection);
    m_objLinks[objConnection.inNodeId].objIn[objConnection.inPortIndex].insert(objConnection);
}

void DataFlowGraphModel::removeConnection(const ConnectionId &objConnection)
{
    m_objConnections.remove(objConnection);
    auto unlink = [this](NodeId nNodeId, bool bIn, PortIndex nPort, const ConnectionId &objId) {
        const auto itLinks = m_objLinks.find(nNodeId);
        if (itLinks == m_objLinks.end())
            return;
        QHash<PortIndex, QSet<ConnectionId>> &objSide = bIn ? itLinks->objIn : itLinks->objOut;
        const auto itPort = objSide.find(nPort);
        if (itPort != objSide.end()) {
            itPort->remove(objId);
            if (itPort->isEmpty())
                objSide.erase(itPort);
        }
        // A node with nothing left on either side loses its entry, so the index does not grow with
        // nodes that were once connected.
        if (itLinks->objIn.isEmpty() && itLinks->objOut.isEmpty())
            m_objLinks.erase(itLinks);
    };
    unlink(objConnection.outNodeId, false, objConnection.outPortIndex, objConnection);
    unlink(objConnection.inNodeId, true, objConnection.inPortIndex, objConnection);
}

// A connection already held is not inserted again, but it is still announced, reported to both
// nodes and fed. Storing comes first, so listeners and nodes that query the graph from their
// handlers find the connection in it.
void DataFlowGraphModel::addConnection(const ConnectionId &objConnection)
{
    if (!m_objConnections.contains(objConnection))
        insertConnection(objConnection);
    emit connectionCreated(objConnection);
    NodeDelegateModel *pIn = delegateModel(objConnection.inNodeId);
    NodeDelegateModel *pOut = delegateModel(objConnection.outNodeId);
    // Both nodes are told or neither is: with one end missing, the other hears nothing.
    if (pIn && pOut) {
        pIn->inputConnectionCreated(objConnection);
        pOut->outputConnectionCreated(objConnection);
    }
    // The input gets the output's current text at once instead of waiting for the source's next
    // update.
    setPortData(objConnection.inNodeId, objConnection.inPortIndex,
                outputText(objConnection.outNodeId, objConnection.outPortIndex));
}

bool DataFlowGraphModel::nodeExists(NodeId nNodeId) const
{
    return m_objModels.find(nNodeId) != m_objModels.end();
}

// The pointer stays owned by the graph and is good only until deleteNode or the destructor; an
// unknown id gives null.
NodeDelegateModel *DataFlowGraphModel::delegateModel(NodeId nNodeId) const
{
    const auto itModel = m_objModels.find(nNodeId);
    return itModel == m_objModels.end() ? nullptr : itModel->second.get();
}

unsigned int DataFlowGraphModel::portCount(NodeId nNodeId, PortType enPortType) const
{
    const NodeDelegateModel *pModel = delegateModel(nNodeId);
    return pModel ? pModel->portCount(enPortType) : 0;
}

// An unknown node or port gives an empty text, which a receiver cannot tell from an output that is
// really empty.
QString DataFlowGraphModel::outputText(NodeId nNodeId, PortIndex nPortIndex) const
{
    NodeDelegateModel *pModel = delegateModel(nNodeId);
    if (!pModel || nPortIndex >= pModel->portCount(PortType::Out))
        return QString();
    return pModel->outputData(nPortIndex);
}

QVariant DataFlowGraphModel::nodeData(NodeId nNodeId, NodeRole enRole) const
{
    NodeDelegateModel *pModel = delegateModel(nNodeId);
    if (!pModel)
        return QVariant();
    switch (enRole) {
    case NodeRole::Type:
        return pModel->name();
    case NodeRole::Position:
        // value() gives default geometry for a node that has none yet, without adding an entry.
        return m_objGeometry.value(nNodeId).objPos;
    case NodeRole::Size:
        return m_objGeometry.value(nNodeId).objSize;
    case NodeRole::CaptionVisible:
        return pModel->captionVisible();
    case NodeRole::Caption:
        return pModel->caption();
    case NodeRole::Style:
        // The style comes from the shared StyleSet, so the answer is the same for every node.
        return StyleSet::node().writeJson().toVariantMap();
    // The saved settings are wrapped under the same key that saveNode uses.
    case NodeRole::InternalData: {
        QJsonObject objInternal;
        objInternal["internal-data"] = pModel->save();
        return objInternal.toVariantMap();
    }
    case NodeRole::InPortCount:
        return pModel->portCount(PortType::In);
    case NodeRole::OutPortCount:
        return pModel->portCount(PortType::Out);
    case NodeRole::Widget:
        return QVariant::fromValue(pModel->embeddedWidget());
    }
    return QVariant();
}

NodeFlags DataFlowGraphModel::nodeFlags(NodeId nNodeId) const
{
    const NodeDelegateModel *pModel = delegateModel(nNodeId);
    return pModel && pModel->resizable() ? NodeFlags(NodeFlag::Resizable) : NodeFlags(NodeFlag::NoFlags);
}

// Only position and size can be set; other roles return false and change nothing. A new position
// is announced, a new size is not.
bool DataFlowGraphModel::setNodeData(NodeId nNodeId, NodeRole enRole, QVariant objValue)
{
    switch (enRole) {
    case NodeRole::Position:
        m_objGeometry[nNodeId].objPos = objValue.toPointF();
        emit nodePositionUpdated(nNodeId);
        return true;
    case NodeRole::Size:
        m_objGeometry[nNodeId].objSize = objValue.toSize();
        return true;
    default:
        break;
    }
    return false;
}

QVariant DataFlowGraphModel::portData(NodeId nNodeId, PortType enPortType, PortIndex nIndex, PortRole enRole) const
{
    const NodeDelegateModel *pModel = delegateModel(nNodeId);
    // Ports count from 0, so with two ports index 2 is already refused.
    if (!pModel || nIndex >= pModel->portCount(enPortType))
        return QVariant();
    switch (enRole) {
    case PortRole::DataType:
        return QVariant::fromValue(pModel->dataType(enPortType, nIndex));
    case PortRole::ConnectionPolicyRole:
        return QVariant::fromValue(pModel->portConnectionPolicy(enPortType, nIndex));
    case PortRole::CaptionVisible:
        return pModel->portCaptionVisible(enPortType, nIndex);
    case PortRole::Caption:
        return pModel->portCaption(enPortType, nIndex);
    }
    return QVariant();
}

// Every delivery to an input ends here. If the node emits dataUpdated from within setInputData,
// its receivers are served before this call goes on, so in a chain 1 -> 2 -> 3 inPortDataWasSet
// can come for node 3 before node 2.
bool DataFlowGraphModel::setPortData(NodeId nNodeId, PortIndex nIndex, const QString &strValue)
{
    NodeDelegateModel *pModel = delegateModel(nNodeId);
    if (!pModel || nIndex >= pModel->portCount(PortType::In))
        return false;
    pModel->setInputData(strValue, nIndex);
    emit inPortDataWasSet(nNodeId, PortType::In, nIndex);
    return true;
}

bool DataFlowGraphModel::deleteConnection(const ConnectionId &objConnection)
{
    if (!m_objConnections.contains(objConnection))
        return false;
    // Removed before anyone is told, so listeners and nodes that query the graph no longer find
    // the connection. An unknown connection returns false above without any signal.
    removeConnection(objConnection);
    emit connectionDeleted(objConnection);
    NodeDelegateModel *pIn = delegateModel(objConnection.inNodeId);
    NodeDelegateModel *pOut = delegateModel(objConnection.outNodeId);
    if (pIn && pOut) {
        pIn->inputConnectionDeleted(objConnection);
        pOut->outputConnectionDeleted(objConnection);
    }
    // The empty text stops the input from working on with the value last delivered.
    setPortData(objConnection.inNodeId, objConnection.inPortIndex, QString());
    return true;
}

bool DataFlowGraphModel::deleteNode(NodeId nNodeId)
{
    // The connections go while the node still exists: deleteConnection tells the nodes only when
    // it finds both ends, and the receivers get their inputs emptied.
    const QSet<ConnectionId> objAttached = allConnectionIds(nNodeId);
    for (const ConnectionId &objConnection : objAttached)
        deleteConnection(objConnection);
    m_objGeometry.remove(nNodeId);
    const auto itModel = m_objModels.find(nNodeId);
    if (itModel != m_objModels.end()) {
        // Out of the store before it is destroyed, so the graph no longer lists it.
        std::unique_ptr<NodeDelegateModel> pGone = std::move(itModel->second);
        m_objModels.erase(itModel);
        pGone.reset();
    }
    // The node is already destroyed at this point, so a listener can use the id but not look the
    // node up. The signal and the true result come for an unknown id as well.
    emit nodeDeleted(nNodeId);
    return true;
}

// Writes id, settings and position; the size is not part of the saved form. An unknown node gives
// an empty object.
QJsonObject DataFlowGraphModel::saveNode(NodeId nNodeId) const
{
    const NodeDelegateModel *pModel = delegateModel(nNodeId);
    if (!pModel)
        return QJsonObject();
    QJsonObject objNode;
    // Widened so that an id above 2147483647 does not turn negative as an int.
    objNode["id"] = qint64(nNodeId);
    objNode["internal-data"] = pModel->save();
    const QPointF objPos = m_objGeometry.value(nNodeId).objPos;
    QJsonObject objPosition;
    objPosition["x"] = objPos.x();
    objPosition["y"] = objPos.y();
    objNode["position"] = objPosition;
    return objNode;
}

// Returns false only when the node's type cannot be created. A node with an invalid or used id is
// skipped with a warning and still returns true, so that one bad entry need not end the load.
bool DataFlowGraphModel::loadNode(bool bDeferReady, const QJsonObject &objNodeJson, QString *pError)
{
    const NodeId nId = nodeIdFromJson(objNodeJson);
    if (nId == InvalidNodeId) {
        qWarning().noquote() << "Flow node skipped: its id" << objNodeJson.value("id").toVariant().toString()
                             << "is no valid node id";
        return true;
    }
    if (nodeExists(nId)) {
        qWarning().noquote() << "Flow node skipped: the id" << nId << "is already in use";
        return true;
    }
    // Keeps new ids above the loaded ones: loading id 7 with the counter at 3 moves it to 8. This
    // happens even if the type then proves unknown.
    if (m_nNextNodeId < nId + 1)
        m_nNextNodeId = nId + 1;

    const QJsonObject objInternal = objNodeJson.value("internal-data").toObject();
    const QString strModelName = objInternal.value("model-name").toString();
    std::unique_ptr<NodeDelegateModel> pModel = m_pRegistry ? m_pRegistry->create(strModelName) : nullptr;
    if (!pModel) {
        if (pError)
            *pError = strModelName.isEmpty() ? GetMsgText(MSG_NO_NODE_TYPE)
                                             : GetMsgText(MSG_UNKNOWN_NODE_TYPE) + strModelName;
        return false;
    }
    NodeDelegateModel *pNode = pModel.get();
    wireNode(nId, pNode);
    // With bDeferReady the node is stored and loaded without being made ready here.
    if (!bDeferReady)
        pNode->setReady(true);
    m_objModels[nId] = std::move(pModel);
    // Announced before the position and settings are read. A listener first sees the node at its
    // default position, then gets nodePositionUpdated, and the settings come last.
    emit nodeCreated(nId);

    const QJsonObject objPosition = objNodeJson.value("position").toObject();
    setNodeData(nId, NodeRole::Position,
                QPointF(objPosition.value("x").toDouble(0.0), objPosition.value("y").toDouble(0.0)));
    pNode->load(objInternal);
    return true;
}

// Both containers are hashed and have no fixed order. Sorting makes the same graph give the same
// JSON each time, so two saves can be compared.
QJsonObject DataFlowGraphModel::save() const
{
    QList<NodeId> objIds = allNodeIds().values();
    std::sort(objIds.begin(), objIds.end());
    QJsonArray objNodes;
    for (NodeId nId : qAsConst(objIds))
        objNodes.append(saveNode(nId));

    QList<ConnectionId> objAll = m_objConnections.values();
    std::sort(objAll.begin(), objAll.end(), connectionSavedBefore);
    QJsonArray objConnections;
    for (const ConnectionId &objConnection : qAsConst(objAll))
        objConnections.append(connectionIdToJson(objConnection));

    QJsonObject objGraph;
    objGraph["nodes"] = objNodes;
    objGraph["connections"] = objConnections;
    return objGraph;
}

// This form has no way to return a failure, so it only logs the reason; loadGraph hands it to the
// caller.
void DataFlowGraphModel::load(const QJsonObject &objGraphJson)
{
    QString strError;
    if (!loadGraph(objGraphJson, &strError))
        qWarning().noquote() << "Flow graph not loaded:" << strError;
}

void DataFlowGraphModel::removeNodesNotIn(const QSet<NodeId> &objKeep)
{
    // A copy is walked because deleteNode changes the node store. With nodes 1, 2 and 3 and a keep
    // set of 1 and 2, only node 3 goes, along with its connections.
    const QSet<NodeId> objNow = allNodeIds();
    for (NodeId nId : objNow) {
        if (!objKeep.contains(nId))
            deleteNode(nId);
    }
}

// Runs the load with no stop condition passed, unlike the scene, which passes one to work in
// slices. Any end state but Loaded counts as failure. Both pointers may be null; pError is written
// only on failure, pLeftOut only on success.
bool DataFlowGraphModel::loadGraph(const QJsonObject &objGraphJson, QString *pError, LeftOut *pLeftOut)
{
    GraphLoad objLoad(*this, objGraphJson);
    if (objLoad.run() != GraphLoad::State::Loaded) {
        if (pError)
            *pError = objLoad.error();
        return false;
    }
    if (pLeftOut)
        *pLeftOut = objLoad.leftOut();
    return true;
}

// Orders connections so that, loops aside, those into a node come before those out of it. Each
// node has a count of incoming connections not yet placed and becomes ready at 0. For 2 -> 3, 1 ->
// 2 only node 1 starts ready; placing 1 -> 2 brings node 2 to 0, and 2 -> 3 follows.
QVector<ConnectionId> DataFlowGraphModel::sourcesFirst(const QVector<ConnectionId> &objConnections)
{
    QHash<NodeId, QVector<int>> objOutgoing;
    QHash<NodeId, int> objIncoming;
    for (int i = 0; i < objConnections.size(); ++i) {
        objOutgoing[objConnections.at(i).outNodeId].append(i);
        // The bare lookup creates a count of 0 for the source node; without it a node that has no
        // inputs would never be found as a start.
        objIncoming[objConnections.at(i).outNodeId];
        ++objIncoming[objConnections.at(i).inNodeId];
    }
    QVector<NodeId> objReady;
    for (auto it = objIncoming.constBegin(); it != objIncoming.constEnd(); ++it) {
        if (it.value() == 0)
            objReady.append(it.key());
    }
    // Sorted from largest to smallest because takeLast takes from the end, so the smallest id goes
    // first. Sorting also keeps the hash order of the counts out of the result.
    std::sort(objReady.begin(), objReady.end(), std::greater<NodeId>());

    QVector<ConnectionId> objOrdered;
    QVector<bool> objTaken(objConnections.size(), false);
    while (!objReady.isEmpty()) {
        const NodeId nNode = objReady.takeLast();
        for (int i : objOutgoing.value(nNode)) {
            objOrdered.append(objConnections.at(i));
            objTaken[i] = true;
            if (--objIncoming[objConnections.at(i).inNodeId] == 0)
                objReady.append(objConnections.at(i).inNodeId);
        }
    }
    // Connections in or behind a loop follow in file order.
    for (int i = 0; i < objConnections.size(); ++i) {
        if (!objTaken.at(i))
            objOrdered.append(objConnections.at(i));
    }
    return objOrdered;
}

// Reports the first reason against a connection, where connectionPossible gives only yes or no.
// The order of the tests matters: the nodes must be known to exist, and then the ports, before the
// models are asked about those ports.
bool DataFlowGraphModel::checkConnection(const ConnectionId &objConnection, QString *pFault, bool bMatchTypes) const
{
    auto refuse = [pFault](const QString &strWhy) {
        if (pFault)
            *pFault = strWhy;
        return false;
    };
    if (!nodeExists(objConnection.outNodeId))
        return refuse(QString("there is no output node %1").arg(objConnection.outNodeId));
    if (!nodeExists(objConnection.inNodeId))
        return refuse(QString("there is no input node %1").arg(objConnection.inNodeId));
    if (objConnection.outNodeId == objConnection.inNodeId)
        return refuse(QString("it joins node %1 to itself").arg(objConnection.inNodeId));
    if (objConnection.outPortIndex >= portCount(objConnection.outNodeId, PortType::Out))
        return refuse(QString("node %1 has no output %2").arg(objConnection.outNodeId).arg(objConnection.outPortIndex));
    if (objConnection.inPortIndex >= portCount(objConnection.inNodeId, PortType::In))
        return refuse(QString("node %1 has no input %2").arg(objConnection.inNodeId).arg(objConnection.inPortIndex));
    const NodeDataType objOutType = delegateModel(objConnection.outNodeId)->dataType(PortType::Out, objConnection.outPortIndex);
    const NodeDataType objInType = delegateModel(objConnection.inNodeId)->dataType(PortType::In, objConnection.inPortIndex);
    // With bMatchTypes false, ports of different types may be joined; the other tests still apply.
    if (bMatchTypes && objOutType.id != objInType.id)
        return refuse(QString("the data types differ (%1, %2)").arg(objOutType.id, objInType.id));
    // A connection already in the graph counts as feeding its own input, so checking it again is
    // refused unless the port takes many.
    const bool bInFed = !connections(objConnection.inNodeId, PortType::In, objConnection.inPortIndex).isEmpty();
    if (bInFed
        && delegateModel(objConnection.inNodeId)->portConnectionPolicy(PortType::In, objConnection.inPortIndex)
               != ConnectionPolicy::Many)
        return refuse(QString("input %1 of node %2 is already fed").arg(objConnection.inPortIndex).arg(objConnection.inNodeId));
    const bool bOutTaken = !connections(objConnection.outNodeId, PortType::Out, objConnection.outPortIndex).isEmpty();
    if (bOutTaken
        && delegateModel(objConnection.outNodeId)->portConnectionPolicy(PortType::Out, objConnection.outPortIndex)
               != ConnectionPolicy::Many)
        return refuse(QString("output %1 of node %2 takes no further connection")
                          .arg(objConnection.outPortIndex)
                          .arg(objConnection.outNodeId));
    return true;
}

void DataFlowGraphModel::onOutPortDataUpdated(NodeId nodeId, PortIndex portIndex)
{
    // The set is a copy, so a receiver may add or delete connections during the loop; those
    // changes do not alter the list being served.
    const QSet<ConnectionId> objTargets = connections(nodeId, PortType::Out, portIndex);
    // With no receivers the guard is not entered, and after a refused enter there is nothing to
    // leave, so both cases return before the leave below.
    if (objTargets.isEmpty() || !m_objGuard.enter(nodeId))
        return;
    // Read once: every receiver gets the same text even if a cascade changes the source.
    const QString strValue = outputText(nodeId, portIndex);
    for (const ConnectionId &objConnection : objTargets) {
        // Ends the loop with break rather than return, so that the leave matching the successful
        // enter still runs.
        if (!m_objGuard.allowDelivery(nodeId))
            break;
        setPortData(objConnection.inNodeId, objConnection.inPortIndex, strValue);
    }
    m_objGuard.leave(nodeId);
}

// The reverse direction: the node asks for its input again and the sources' current texts are
// fetched. With several sources each text is set in turn, in the set's unspecified order. The
// guard is entered for the receiving node, not for the sources.
void DataFlowGraphModel::onInputPortDataUpdated(NodeId nodeId, PortIndex portIndex)
{
    const QSet<ConnectionId> objSources = connections(nodeId, PortType::In, portIndex);
    if (objSources.isEmpty() || !m_objGuard.enter(nodeId))
        return;
    for (const ConnectionId &objConnection : objSources) {
        if (!m_objGuard.allowDelivery(nodeId))
            break;
        // Read anew for each source, since every connection may come from a different output.
        setPortData(nodeId, portIndex, outputText(objConnection.outNodeId, objConnection.outPortIndex));
    }
    m_objGuard.leave(nodeId);
}

// Raises the same signal that wireNode emits for a node, for a caller that has the id.
void DataFlowGraphModel::slEmbeddedWidgetSizeUpdated(NodeId nodeId)
{
    emit siEmbeddedWidgetUpdated(nodeId);
}

// Empties an input the way deleteConnection does; an unknown node or port is passed over.
void DataFlowGraphModel::propagateEmptyDataTo(NodeId nodeId, PortIndex portIndex)
{
    setPortData(nodeId, portIndex, QString());
}

} // namespace QtNodes

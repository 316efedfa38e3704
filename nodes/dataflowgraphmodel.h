#pragma once

// The logic flow's graph: it owns the node models, the connections between
// their ports and each node's position and size, makes nodes by model name
// through the registry, and carries every output text to the inputs it
// feeds, synchronously and depth first. Its saved form is the graph object
// of the flow file.

#include "nodes/abstractgraphmodel.h"
#include "nodes/nodedelegatemodelregistry.h"
#include "nodes/propagationguard.h"
#include "nodes/serializable.h"

#include <QHash>
#include <QPointF>
#include <QSize>
#include <QVector>

#include <memory>
#include <unordered_map>

namespace QtNodes {

class DataFlowGraphModel : public AbstractGraphModel, public Serializable
{
    Q_OBJECT

public:
    explicit DataFlowGraphModel(std::shared_ptr<NodeDelegateModelRegistry> pRegistry);
    ~DataFlowGraphModel() override;

    std::shared_ptr<NodeDelegateModelRegistry> nodeRegistry() const { return m_pRegistry; }

    // The next id that is neither invalid nor in use.
    NodeId newNodeId() override;
    QSet<NodeId> allNodeIds() const override;
    QSet<ConnectionId> allConnectionIds(NodeId nNodeId) const override;
    QSet<ConnectionId> connections(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const override;
    bool connectionExists(const ConnectionId &objConnection) const override;
    // The invalid id when the registry does not know the name.
    NodeId addNode(const QString &strModelName) override;
    // Equal type ids and a vacant input.
    bool connectionPossible(const ConnectionId &objConnection) const override;
    bool detachPossible(const ConnectionId &objConnection) const override;
    // Stores the connection (once), announces it, tells both nodes and hands
    // the source's current output to the input. Not validated: the editor
    // checks connectionPossible, files and pasted text checkConnection.
    void addConnection(const ConnectionId &objConnection) override;
    bool nodeExists(NodeId nNodeId) const override;
    QVariant nodeData(NodeId nNodeId, NodeRole enRole) const override;
    NodeFlags nodeFlags(NodeId nNodeId) const override;
    bool setNodeData(NodeId nNodeId, NodeRole enRole, QVariant objValue) override;
    // Invalid for a missing node or a port the node does not have.
    QVariant portData(NodeId nNodeId, PortType enPortType, PortIndex nIndex, PortRole enRole) const override;
    // The one way a value enters a node; false for a missing node or input.
    bool setPortData(NodeId nNodeId, PortIndex nIndex, const QString &strValue) override;
    bool deleteConnection(const ConnectionId &objConnection) override;
    bool deleteNode(NodeId nNodeId) override;
    QJsonObject saveNode(NodeId nNodeId) const override;
    bool loadNode(bool bDeferReady, const QJsonObject &objNodeJson, QString *pError) override;

    // The graph object: nodes by ascending id, connections by (in node, in
    // port, out node, out port), so an unchanged graph writes the same text.
    QJsonObject save() const override;
    // What a load could not take from the file: node ids as the file
    // writes them, connections as "out:port -> in:port".
    struct LeftOut
    {
        QStringList lstNodes;
        QStringList lstConnections;
        bool isEmpty() const { return lstNodes.isEmpty() && lstConnections.isEmpty(); }
    };

    // loadGraph, with a failure written to the log.
    void load(const QJsonObject &objGraphJson) override;
    // Adds the nodes and connections of a graph object. A node of an unknown
    // model fails the load: the nodes it added are removed again and *pError
    // says which model (a user text). Invalid or repeated node ids are
    // skipped; connections that cannot be made (a node or port missing, a
    // node joined to itself, an input or output already taken) are left
    // out; each with a log line and listed in *pLeftOut. Connections between
    // ports of different data types are made as the file has them. Equal
    // connections collapse into one. Connections are made after all nodes,
    // and nodes become ready after all connections have delivered.
    bool loadGraph(const QJsonObject &objGraphJson, QString *pError, LeftOut *pLeftOut = nullptr);

    // Whether a connection read from a file or pasted text may be made: both
    // nodes exist and differ, both ports exist, the data types match (unless
    // bMatchTypes is false) and the input is vacant. *pFault says why not.
    bool checkConnection(const ConnectionId &objConnection, QString *pFault, bool bMatchTypes = true) const;

    NodeDelegateModel *delegateModel(NodeId nNodeId) const;
    template <typename T>
    T *delegateModel(NodeId nNodeId) const
    {
        return qobject_cast<T *>(delegateModel(nNodeId));
    }

    // Emissions and deliveries dropped by the loop bound since the start.
    qint64 droppedDeliveries() const { return m_objGuard.totalDropped(); }

    // "out:port -> in:port", as the log and the left-out list name a connection.
    static QString connectionText(const ConnectionId &objConnection);

signals:
    void inPortDataWasSet(QtNodes::NodeId nodeId, QtNodes::PortType portType, QtNodes::PortIndex portIndex);
    void siEmbeddedWidgetUpdated(QtNodes::NodeId nodeId);

public slots:
    void onOutPortDataUpdated(QtNodes::NodeId nodeId, QtNodes::PortIndex portIndex);
    void onInputPortDataUpdated(QtNodes::NodeId nodeId, QtNodes::PortIndex portIndex);
    void slEmbeddedWidgetSizeUpdated(QtNodes::NodeId nodeId);
    void propagateEmptyDataTo(QtNodes::NodeId nodeId, QtNodes::PortIndex portIndex);

private:
    friend class GraphLoad;

    struct NodeGeometryData
    {
        QSize objSize{-1, -1};
        QPointF objPos{0.0, 0.0};
    };

    // The connections at each port of one node, so a delivery costs what
    // its fan-out costs.
    struct NodeLinks
    {
        QHash<PortIndex, QSet<ConnectionId>> objIn;
        QHash<PortIndex, QSet<ConnectionId>> objOut;
    };

    void wireNode(NodeId nNodeId, NodeDelegateModel *pModel);
    void insertConnection(const ConnectionId &objConnection);
    void removeConnection(const ConnectionId &objConnection);
    unsigned int portCount(NodeId nNodeId, PortType enPortType) const;
    QString outputText(NodeId nNodeId, PortIndex nPortIndex) const;
    void removeNodesNotIn(const QSet<NodeId> &objKeep);
    // The connections reordered so that those out of a node come after all
    // those into it; connections in or behind loops keep their order at the end.
    static QVector<ConnectionId> sourcesFirst(const QVector<ConnectionId> &objConnections);

    std::shared_ptr<NodeDelegateModelRegistry> m_pRegistry;
    NodeId m_nNextNodeId = 0;
    std::unordered_map<NodeId, std::unique_ptr<NodeDelegateModel>> m_objModels;
    QSet<ConnectionId> m_objConnections;
    QHash<NodeId, NodeLinks> m_objLinks;
    QHash<NodeId, NodeGeometryData> m_objGeometry;
    PropagationGuard m_objGuard;
};

} // namespace QtNodes

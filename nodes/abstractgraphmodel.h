#pragma once

// The graph as the scene, the geometry and the painter see it: nodes and
// connections queried through roles, changed through a few operations, and
// every change announced by a signal. It also keeps connections attached to
// the same ports while a node renumbers its ports.

#include "nodes/connectionid.h"
#include "nodes/definitions.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>


namespace QtNodes {

class AbstractGraphModel : public QObject
{
    Q_OBJECT

public:
    AbstractGraphModel();
    ~AbstractGraphModel() override;

    virtual NodeId newNodeId() = 0;
    virtual QSet<NodeId> allNodeIds() const = 0;
    virtual QSet<ConnectionId> allConnectionIds(NodeId nNodeId) const = 0;
    virtual QSet<ConnectionId> connections(NodeId nNodeId, PortType enPortType, PortIndex nIndex) const = 0;
    virtual bool connectionExists(const ConnectionId &objConnection) const = 0;
    virtual NodeId addNode(const QString &strModelName) = 0;
    virtual bool connectionPossible(const ConnectionId &objConnection) const = 0;
    virtual bool detachPossible(const ConnectionId &objConnection) const = 0;
    virtual void addConnection(const ConnectionId &objConnection) = 0;
    virtual bool nodeExists(NodeId nNodeId) const = 0;
    virtual QVariant nodeData(NodeId nNodeId, NodeRole enRole) const = 0;
    virtual NodeFlags nodeFlags(NodeId nNodeId) const = 0;
    virtual bool setNodeData(NodeId nNodeId, NodeRole enRole, QVariant objValue) = 0;
    virtual QVariant portData(NodeId nNodeId, PortType enPortType, PortIndex nIndex, PortRole enRole) const = 0;
    virtual bool setPortData(NodeId nNodeId, PortIndex nIndex, const QString &strValue) = 0;
    virtual bool deleteConnection(const ConnectionId &objConnection) = 0;
    virtual bool deleteNode(NodeId nNodeId) = 0;
    virtual QJsonObject saveNode(NodeId nNodeId) const = 0;
    // False when the node's model name is not registered (*pError names it);
    // the load of a graph stops there. A node whose id is invalid or already
    // taken is skipped with a log line and does not stop the load.
    virtual bool loadNode(bool bDeferReady, const QJsonObject &objNodeJson, QString *pError) = 0;

    // A role's value as an unsigned number, a size or a widget: 0, an
    // invalid size or none when the value does not convert.
    template <typename T>
    T nodeDataAs(NodeId nNodeId, NodeRole enRole) const
    {
        return nodeData(nNodeId, enRole).value<T>();
    }

signals:
    void connectionCreated(QtNodes::ConnectionId connectionId);
    void connectionDeleted(QtNodes::ConnectionId connectionId);
    void nodeCreated(QtNodes::NodeId nodeId);
    void nodeDeleted(QtNodes::NodeId nodeId);
    void nodeUpdated(QtNodes::NodeId nodeId);
    void nodeFlagsUpdated(QtNodes::NodeId nodeId);
    void nodePositionUpdated(QtNodes::NodeId nodeId);
    void modelReset();

protected:
    // Ports first..last of one side go away: their connections are deleted,
    // those of the ports after them are kept to be made again one lower.
    void handlePortsAboutToBeDeleted(NodeId nNodeId, PortType enPortType, PortIndex nFirst, PortIndex nLast);
    // Ports are inserted at first..last: the connections of ports from first
    // on are kept to be made again that many higher.
    void handlePortsAboutToBeInserted(NodeId nNodeId, PortType enPortType, PortIndex nFirst, PortIndex nLast);
    // Makes the kept connections again, in the order recorded.
    void restoreShiftedConnections();

private:
    unsigned int sidePortCount(NodeId nNodeId, PortType enPortType) const;
    void shiftConnections(NodeId nNodeId, PortType enPortType, PortIndex nFrom, PortIndex nTo, qint64 nShift);

    QList<ConnectionId> m_objShiftedConnections;
};

} // namespace QtNodes

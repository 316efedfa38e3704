#pragma once

// One load of a graph object into a graph model, done in slices: a flow of
// many thousands of nodes is built over many turns of the event loop, so
// the window stays responsive and a quit request is seen between any two
// nodes. Run to its end at once it is the model's loadGraph.

#include "nodes/dataflowgraphmodel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <functional>

namespace QtNodes {

class GraphLoad
{
public:
    // Nothing is loaded until run() is called.
    GraphLoad(DataFlowGraphModel &objModel, const QJsonObject &objGraphJson);

    enum class State { Running, Loaded, Failed };

    // Loads until the graph is in, the load fails or fnStop (asked before
    // every item: a node, a connection, a node made ready) answers true; a
    // later call goes on where this one stopped. Nothing else may change the
    // model between the calls. A failure removes the nodes the load added.
    State run(const std::function<bool()> &fnStop = {});
    State state() const { return m_enState; }
    // A user text once the load failed.
    QString error() const { return m_strError; }
    const DataFlowGraphModel::LeftOut &leftOut() const { return m_objLeftOut; }

private:
    enum class Step { Nodes, CheckConnections, Connections, Ready, Over };

    bool loadNextNode();
    void checkNextConnection();

    DataFlowGraphModel &m_objModel;
    QJsonArray m_objNodes;
    QJsonArray m_objConnectionsJson;
    QSet<NodeId> m_objBefore;
    Step m_enStep = Step::Nodes;
    State m_enState = State::Running;
    int m_nNext = 0;
    QVector<ConnectionId> m_objAccepted;
    QSet<ConnectionId> m_objSeen;
    QSet<QPair<NodeId, PortIndex>> m_objFedInputs;
    QVector<NodeId> m_objToReady;
    QString m_strError;
    DataFlowGraphModel::LeftOut m_objLeftOut;
};

} // namespace QtNodes

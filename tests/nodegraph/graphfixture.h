/*
 * Builds a DataFlowGraphModel whose kinds are all backed by RecordingNode, so a test can edit the
 * graph and then read from one journal what the nodes received. The journal is made first, each
 * creator in the registry holds it, and the model makes its nodes through that registry.
 * Connections and ids can be read back in a sorted form, so two graphs compare equal whatever
 * order their sets iterate in.
 */
#pragma once

// A graph model on a registry of recording node kinds, with labelled nodes
// and short ways to connect them; shared by the graph and flow-file tests.

#include "nodes/dataflowgraphmodel.h"
#include "recordingnode.h"

#include <QStringList>

#include <algorithm>
#include <memory>

inline QList<QPair<NodeKind, QString>> StandardKinds()
{
    const QString d = "decimal";
    const QString b = "bool";
    // Only Settle uses the limit: with 5.0, an input of 4.5 gives min(5.5, 5.0) = 5.
    return {
        {{"Src", {}, {d}, NodeBehaviour::Source, 0.0}, "1"},
        {{"Src2", {}, {d, d}, NodeBehaviour::Source, 0.0}, "2"},
        {{"SrcBool", {}, {b}, NodeBehaviour::Source, 0.0}, "3"},
        {{"Relay", {d, d}, {d}, NodeBehaviour::Relay, 0.0}, "4"},
        {{"Sink", {d}, {}, NodeBehaviour::Sink, 0.0}, "5"},
        {{"BoolSink", {b}, {}, NodeBehaviour::Sink, 0.0}, "6"},
        {{"Four", {d, d, d, d}, {}, NodeBehaviour::Sink, 0.0}, "7"},
        {{"Six", {d, d, d, d, d, d}, {}, NodeBehaviour::Sink, 0.0}, "8"},
        {{"Settle", {d, d}, {d}, NodeBehaviour::Settle, 5.0}, "9"},
    };
}

struct GraphFixture
{
    // The order of these three members matters: the registry is built from the journal and the
    // model from the registry, and members are initialised in the order declared.
    std::shared_ptr<NodeJournal> pJournal = std::make_shared<NodeJournal>();
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> pRegistry = MakeRegistry(pJournal);
    std::unique_ptr<QtNodes::DataFlowGraphModel> pModel = std::make_unique<QtNodes::DataFlowGraphModel>(pRegistry);

    static std::shared_ptr<QtNodes::NodeDelegateModelRegistry> MakeRegistry(const std::shared_ptr<NodeJournal> &pJournal)
    {
        auto pRegistry = std::make_shared<QtNodes::NodeDelegateModelRegistry>();
        RegisterKinds(*pRegistry, StandardKinds(), pJournal);
        return pRegistry;
    }

    QtNodes::NodeId add(const QString &strKind, const QString &strLabel)
    {
        const QtNodes::NodeId nId = pModel->addNode(strKind);
        if (RecordingNode *pNode = node(nId))
            pNode->setLabel(strLabel);
        return nId;
    }

    RecordingNode *node(QtNodes::NodeId nId) const { return pModel->delegateModel<RecordingNode>(nId); }

    // Labels every node by its id ("n<id>"), for graphs that came from a file.
    void labelById() const
    {
        for (QtNodes::NodeId nId : pModel->allNodeIds())
            node(nId)->setLabel(QString("n%1").arg(nId));
    }

    void link(QtNodes::NodeId nOut, QtNodes::PortIndex nOutPort, QtNodes::NodeId nIn, QtNodes::PortIndex nInPort)
    {
        pModel->addConnection(QtNodes::ConnectionId{nOut, nOutPort, nIn, nInPort});
    }

    // Every connection as "out:port>in:port", sorted.
    QStringList connectionTexts() const
    {
        // A connection can be met at both of its nodes, and the set keeps it once.
        QSet<QtNodes::ConnectionId> objAll;
        for (QtNodes::NodeId nId : pModel->allNodeIds())
            objAll.unite(pModel->allConnectionIds(nId));
        QStringList objTexts;
        for (const QtNodes::ConnectionId &c : qAsConst(objAll))
            objTexts.append(QString("%1:%2>%3:%4").arg(c.outNodeId).arg(c.outPortIndex).arg(c.inNodeId).arg(c.inPortIndex));
        // The order is that of text, not of numbers: "10:0>1:0" comes before "2:0>1:0".
        objTexts.sort();
        return objTexts;
    }

    QList<QtNodes::NodeId> sortedNodeIds() const
    {
        QList<QtNodes::NodeId> objIds = pModel->allNodeIds().values();
        std::sort(objIds.begin(), objIds.end());
        return objIds;
    }
};

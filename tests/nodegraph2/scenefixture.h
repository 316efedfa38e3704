/*
 * Builds a complete node scene for a test and wraps the usual steps on it. Changes to the graph go
 * through the model and the scene is expected to follow, so a test can change the one and inspect
 * the items of the other. Values arriving at node inputs collect in the journal that all nodes of
 * the fixture share.
 */
#pragma once

// A graph model of scene test nodes with its scene, and short ways to add,
// find and connect nodes.

#include "nodes/abstractnodegeometry.h"
#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/nodegraphicsobject.h"
#include "scenenode.h"

#include <QUndoStack>

#include <algorithm>
#include <memory>

struct SceneFixture
{
    // The order of these three members matters: the model's registry takes the journal and the
    // scene refers to the model. Destruction runs in reverse, so the scene goes before its model.
    std::shared_ptr<QStringList> pJournal = std::make_shared<QStringList>();
    std::unique_ptr<LockingGraphModel> pModel = std::make_unique<LockingGraphModel>(MakeSceneRegistry(pJournal));
    std::unique_ptr<QtNodes::BasicGraphicsScene> pScene = std::make_unique<QtNodes::BasicGraphicsScene>(*pModel);

    QtNodes::NodeId add(const QString &strKind, QPointF objPos = QPointF(), const QString &strTag = QString())
    {
        const QtNodes::NodeId nId = pModel->addNode(strKind);
        // Without a given tag the node is called by kind and id, for example "Add#3", which keeps
        // journal lines of equal nodes apart.
        if (SceneNode *pNode = node(nId))
            pNode->setTag(strTag.isEmpty() ? QString("%1#%2").arg(strKind).arg(nId) : strTag);
        pModel->setNodeData(nId, QtNodes::NodeRole::Position, objPos);
        return nId;
    }
    SceneNode *node(QtNodes::NodeId nId) const { return pModel->delegateModel<SceneNode>(nId); }
    QtNodes::NodeGraphicsObject *item(QtNodes::NodeId nId) const { return pScene->findNodeItem(nId); }
    QtNodes::ConnectionId link(QtNodes::NodeId nOut, QtNodes::PortIndex nOutPort, QtNodes::NodeId nIn,
                               QtNodes::PortIndex nInPort)
    {
        const QtNodes::ConnectionId objId{nOut, nOutPort, nIn, nInPort};
        pModel->addConnection(objId);
        return objId;
    }
    QUndoStack &undo() const { return pScene->getUndoStack(); }
    QPointF pos(QtNodes::NodeId nId) const { return pModel->nodeData(nId, QtNodes::NodeRole::Position).toPointF(); }

    // Replaces the current selection. The ids must have items in the scene, since the lookups are
    // used without a null check.
    void select(const QList<QtNodes::NodeId> &objNodes, const QList<QtNodes::ConnectionId> &objConnections = {})
    {
        pScene->clearSelection();
        for (QtNodes::NodeId nId : objNodes)
            item(nId)->setSelected(true);
        for (const QtNodes::ConnectionId &objId : objConnections)
            pScene->findConnectionItem(objId)->setSelected(true);
    }

    // Every connection as "out:port>in:port", sorted.
    QStringList connectionTexts() const
    {
        // A connection can be reported by both of its end nodes; the set keeps it once.
        QSet<QtNodes::ConnectionId> objAll;
        for (QtNodes::NodeId nId : pModel->allNodeIds())
            objAll.unite(pModel->allConnectionIds(nId));
        QStringList objTexts;
        for (const QtNodes::ConnectionId &c : qAsConst(objAll))
            objTexts.append(QString("%1:%2>%3:%4").arg(c.outNodeId).arg(c.outPortIndex).arg(c.inNodeId).arg(c.inPortIndex));
        // Sorted as text, so "10:0>11:0" comes before "2:0>3:0".
        objTexts.sort();
        return objTexts;
    }

    QList<QtNodes::NodeId> sortedNodeIds() const
    {
        // The ids come from an unordered set, so they are sorted to give tests a fixed order.
        QList<QtNodes::NodeId> objIds = pModel->allNodeIds().values();
        std::sort(objIds.begin(), objIds.end());
        return objIds;
    }

    int itemCount(int nType) const
    {
        int nCount = 0;
        for (QGraphicsItem *pItem : pScene->items())
            nCount += pItem->type() == nType ? 1 : 0;
        return nCount;
    }
};

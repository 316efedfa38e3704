/*
 * Turns the scene's selection into one JSON record while the command is being built, then works
 * from that record alone. Redo deletes from the model what the record lists, and undo inserts it
 * into the scene again, so later changes of the selection do not matter.
 */
#include "nodes/deletecommand.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/graphjson.h"
#include "nodes/graphobjectedit.h"
#include "nodes/nodegraphicsobject.h"

#include <QJsonArray>
#include <QSet>

namespace QtNodes {

DeleteCommand::DeleteCommand(BasicGraphicsScene &objScene)
    : m_objScene(objScene)
{
    const AbstractGraphModel &objModel = objScene.getGraphModel();
    const QList<QGraphicsItem *> objSelected = objScene.selectedItems();

    QJsonArray objConnections;
    QSet<ConnectionId> objListed;
    // A connection can turn up three times: selected itself, and once through each of its two end
    // nodes when both are selected. The set lets only the first through.
    auto list = [&](const ConnectionId &objId) {
        if (objListed.contains(objId))
            return;
        objListed.insert(objId);
        objConnections.append(connectionIdToJson(objId));
    };
    for (QGraphicsItem *pItem : objSelected) {
        if (pItem->type() == ConnectionGraphicsObject::Type)
            list(static_cast<ConnectionGraphicsObject *>(pItem)->getConnectionId());
    }
    QJsonArray objNodes;
    for (QGraphicsItem *pItem : objSelected) {
        if (pItem->type() != NodeGraphicsObject::Type)
            continue;
        const NodeId nNodeId = static_cast<NodeGraphicsObject *>(pItem)->nodeId();
        for (const ConnectionId &objId : objModel.allConnectionIds(nNodeId))
            list(objId);
        objNodes.append(objModel.saveNode(nNodeId));
    }
    if (objConnections.isEmpty() && objNodes.isEmpty()) {
        // The undo stack drops an obsolete command on push, so no empty step enters the history.
        setObsolete(true);
        return;
    }
    m_objSaved["nodes"] = objNodes;
    m_objSaved["connections"] = objConnections;
}

void DeleteCommand::undo()
{
    insertGraphJson(m_objSaved, m_objScene);
}

void DeleteCommand::redo()
{
    deleteGraphJson(m_objSaved, m_objScene.getGraphModel());
}

} // namespace QtNodes

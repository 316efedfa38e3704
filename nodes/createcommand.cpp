/*
 * Adds a node in the constructor, so the redo that runs on push finds nothing saved and returns.
 * Undo saves the node before deleting it, and a later redo inserts that saved form. If no node
 * could be made, the obsolete command is dropped by the undo stack.
 */
#include "nodes/createcommand.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/graphobjectedit.h"

#include <QJsonArray>

namespace QtNodes {

CreateCommand::CreateCommand(BasicGraphicsScene &objScene, const QString &strModelName, QPointF objScenePos)
    : m_objScene(objScene)
    , m_nNodeId(objScene.getGraphModel().addNode(strModelName))
{
    if (m_nNodeId == InvalidNodeId) {
        setObsolete(true);
        return;
    }
    objScene.getGraphModel().setNodeData(m_nNodeId, NodeRole::Position, objScenePos);
}

void CreateCommand::undo()
{
    AbstractGraphModel &objModel = m_objScene.getGraphModel();
    m_objSaved["nodes"] = QJsonArray{objModel.saveNode(m_nNodeId)};
    objModel.deleteNode(m_nNodeId);
}

void CreateCommand::redo()
{
    // The first redo runs on the push, right after the node was made.
    if (m_objSaved.value("nodes").toArray().isEmpty())
        return;
    insertGraphJson(m_objSaved, m_objScene);
}

} // namespace QtNodes

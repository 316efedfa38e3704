/*
 * Makes and removes one connection through the model, so the scene's items follow from the model's
 * signals.
 */
#include "nodes/connectcommand.h"

#include "nodes/basicgraphicsscene.h"

namespace QtNodes {

ConnectCommand::ConnectCommand(BasicGraphicsScene &objScene, const ConnectionId &objId)
    : m_objScene(objScene)
    , m_objId(objId)
{
}

void ConnectCommand::undo()
{
    m_objScene.getGraphModel().deleteConnection(m_objId);
}

// Pushing the command onto a QUndoStack calls this, which makes the connection the first time.
void ConnectCommand::redo()
{
    m_objScene.getGraphModel().addConnection(m_objId);
}

} // namespace QtNodes

/*
 * Takes one connection out of the model on redo and adds it back on undo, keeping nothing but its
 * id.
 */
#include "nodes/disconnectcommand.h"

#include "nodes/basicgraphicsscene.h"

namespace QtNodes {

DisconnectCommand::DisconnectCommand(BasicGraphicsScene &objScene, const ConnectionId &objId)
    : m_objScene(objScene)
    , m_objId(objId)
{
}

void DisconnectCommand::undo()
{
    m_objScene.getGraphModel().addConnection(m_objId);
}

void DisconnectCommand::redo()
{
    m_objScene.getGraphModel().deleteConnection(m_objId);
}

} // namespace QtNodes

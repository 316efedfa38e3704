/*
 * Moves a fixed set of nodes by a displacement, forwards for redo and backwards for undo.
 * Positions are read from and written to the graph model, not the scene items.
 */
#include "nodes/movenodecommand.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/nodegraphicsobject.h"

namespace QtNodes {

namespace {

// Shared by every move command and by no other command.
constexpr int g_nMoveCommandId = 0x4e4d;

} // namespace

MoveNodeCommand::MoveNodeCommand(BasicGraphicsScene &objScene, const QPointF &objDiff)
    : m_objScene(objScene)
    , m_objDiff(objDiff)
{
    // The set is taken once, so undo and redo move the same nodes whatever is selected later.
    for (QGraphicsItem *pItem : objScene.selectedItems()) {
        if (pItem->type() == NodeGraphicsObject::Type)
            m_objNodeIds.insert(static_cast<NodeGraphicsObject *>(pItem)->nodeId());
    }
}

void MoveNodeCommand::moveBy(QPointF objDiff)
{
    AbstractGraphModel &objModel = m_objScene.getGraphModel();
    for (NodeId nNodeId : qAsConst(m_objNodeIds)) {
        const QPointF objPos = objModel.nodeData(nNodeId, NodeRole::Position).toPointF() + objDiff;
        objModel.setNodeData(nNodeId, NodeRole::Position, objPos);
    }
}

void MoveNodeCommand::undo()
{
    moveBy(-m_objDiff);
}

void MoveNodeCommand::redo()
{
    moveBy(m_objDiff);
}

int MoveNodeCommand::id() const
{
    return g_nMoveCommandId;
}

// QUndoStack calls this only for a command with the same id, which the cast relies on, and after
// that command's redo has run. Only the displacement is added up here: (3, 0) and then (2, 5)
// become (5, 5), undone in one step.
bool MoveNodeCommand::mergeWith(const QUndoCommand *pOther)
{
    const auto *pMove = static_cast<const MoveNodeCommand *>(pOther);
    if (pMove->m_objNodeIds.size() != m_objNodeIds.size())
        return false;
    // With equal sizes, finding every id of one set in the other proves the sets equal.
    for (NodeId nNodeId : qAsConst(m_objNodeIds)) {
        if (!pMove->m_objNodeIds.contains(nNodeId))
            return false;
    }
    m_objDiff += pMove->m_objDiff;
    return true;
}

} // namespace QtNodes

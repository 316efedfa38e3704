/*
 * Prepares the graph to paste once, in the constructor, and then inserts or deletes that same
 * stored JSON on each redo and undo. Later clipboard changes thus do not affect a command that
 * already exists.
 */
#include "nodes/pastecommand.h"

#include "nodes/basicgraphicsscene.h"
#include "nodes/graphclipboard.h"
#include "nodes/graphobjectedit.h"
#include "nodes/nodegraphicsobject.h"

#include <QDebug>
#include <QJsonArray>

namespace QtNodes {

PasteCommand::PasteCommand(BasicGraphicsScene &objScene, const QPointF &objPastePos)
    : m_objScene(objScene)
{
    const QJsonObject objGraph = graphFromClipboard();
    if (objGraph.value("nodes").toArray().isEmpty()) {
        setObsolete(true);
        return;
    }
    m_objGraph = renumberPastedJson(objGraph, objScene.getGraphModel());
    // Shifts all nodes by one offset, which keeps their layout. With nodes at x 0 and 100 the mean
    // is 50; pasting at 300 shifts by 250, giving 250 and 350.
    offsetNodePositions(m_objGraph, objPastePos - averageNodePosition(m_objGraph));
}

void PasteCommand::undo()
{
    deleteGraphJson(m_objGraph, m_objScene.getGraphModel());
}

void PasteCommand::redo()
{
    // The rollback below deletes whichever nodes are selected, so nodes selected before the paste
    // must be deselected first or they would be deleted too.
    m_objScene.clearSelection();
    QString strError;
    if (insertGraphJson(m_objGraph, m_objScene, &strError))
        return;
    qWarning().noquote() << "Paste rolled back:" << strError;
    for (QGraphicsItem *pItem : m_objScene.selectedItems()) {
        if (pItem->type() == NodeGraphicsObject::Type)
            m_objScene.getGraphModel().deleteNode(static_cast<NodeGraphicsObject *>(pItem)->nodeId());
    }
    // The undo stack discards an obsolete command, so no undo follows for a paste that was rolled
    // back.
    setObsolete(true);
}

} // namespace QtNodes

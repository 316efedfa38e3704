#pragma once

// One mouse-move step of a node drag: the nodes selected at that moment
// move by the step. Steps of the same set of nodes merge, so one drag (or
// several drags of the same selection in a row) is one history entry.

#include "nodes/definitions.h"

#include <QPointF>
#include <QSet>
#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class MoveNodeCommand : public QUndoCommand
{
public:
    MoveNodeCommand(BasicGraphicsScene &objScene, const QPointF &objDiff);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *pOther) override;

    const QSet<NodeId> &nodeIds() const { return m_objNodeIds; }
    QPointF displacement() const { return m_objDiff; }

private:
    void moveBy(QPointF objDiff);

    BasicGraphicsScene &m_objScene;
    QSet<NodeId> m_objNodeIds;
    QPointF m_objDiff;
};

} // namespace QtNodes

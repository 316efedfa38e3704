#pragma once

// Inserts the clipboard's graph with fresh node ids, its nodes' mean
// position on the paste position. Undo removes exactly what was pasted;
// redo brings back the same ids.

#include <QJsonObject>
#include <QPointF>
#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class PasteCommand : public QUndoCommand
{
public:
    // Obsolete when the clipboard holds no graph object with a node.
    PasteCommand(BasicGraphicsScene &objScene, const QPointF &objPastePos);

    void undo() override;
    // A node of an unregistered model rolls the paste back and makes the
    // command obsolete.
    void redo() override;

private:
    BasicGraphicsScene &m_objScene;
    QJsonObject m_objGraph;
};

} // namespace QtNodes

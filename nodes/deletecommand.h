#pragma once

// Deletes the selected nodes and connections, and the connections of the
// selected nodes. Each connection is kept once, so undo makes it once and
// its input receives the source's value once.

#include <QJsonObject>
#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class DeleteCommand : public QUndoCommand
{
public:
    // Obsolete when nothing is selected.
    explicit DeleteCommand(BasicGraphicsScene &objScene);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene &m_objScene;
    QJsonObject m_objSaved;
};

} // namespace QtNodes

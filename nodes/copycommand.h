#pragma once

// Puts the selected nodes (and the selected connections between them) on
// the system clipboard. Never stays in the history.

#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class CopyCommand : public QUndoCommand
{
public:
    explicit CopyCommand(BasicGraphicsScene &objScene);
};

} // namespace QtNodes

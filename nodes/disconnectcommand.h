#pragma once

// A connection pulled off its input port.

#include "nodes/connectionid.h"

#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class DisconnectCommand : public QUndoCommand
{
public:
    DisconnectCommand(BasicGraphicsScene &objScene, const ConnectionId &objId);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene &m_objScene;
    ConnectionId m_objId;
};

} // namespace QtNodes

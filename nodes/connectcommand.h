#pragma once

// A connection made by dropping a dragged end on a port.

#include "nodes/connectionid.h"

#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class ConnectCommand : public QUndoCommand
{
public:
    ConnectCommand(BasicGraphicsScene &objScene, const ConnectionId &objId);

    void undo() override;
    void redo() override;

private:
    BasicGraphicsScene &m_objScene;
    ConnectionId m_objId;
};

} // namespace QtNodes

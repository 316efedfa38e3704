#pragma once

// A node made from the palette. Undo keeps the node's saved form so that
// redo brings back the same id, settings and position.

#include "nodes/definitions.h"

#include <QJsonObject>
#include <QPointF>
#include <QUndoCommand>

namespace QtNodes {

class BasicGraphicsScene;

class CreateCommand : public QUndoCommand
{
public:
    // Makes the node at once; an unknown model name makes nothing and the
    // command obsolete.
    CreateCommand(BasicGraphicsScene &objScene, const QString &strModelName, QPointF objScenePos);

    void undo() override;
    void redo() override;

    NodeId nodeId() const { return m_nNodeId; }

private:
    BasicGraphicsScene &m_objScene;
    NodeId m_nNodeId;
    QJsonObject m_objSaved;
};

} // namespace QtNodes

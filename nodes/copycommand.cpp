/*
 * Copies the selection while being constructed, leaving the clipboard alone if it holds no nodes;
 * being obsolete, the command is dropped on push.
 */
#include "nodes/copycommand.h"

#include "nodes/graphclipboard.h"
#include "nodes/graphobjectedit.h"

#include <QJsonArray>

namespace QtNodes {

CopyCommand::CopyCommand(BasicGraphicsScene &objScene)
{
    const QJsonObject objGraph = selectionToJson(objScene);
    if (!objGraph.value("nodes").toArray().isEmpty())
        putGraphOnClipboard(objGraph);
    setObsolete(true);
}

} // namespace QtNodes

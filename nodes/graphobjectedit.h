#pragma once

// The graph object (the saved form of a graph: {"nodes", "connections"})
// as the editing commands and the clipboard use it: taken from the
// selection, put into the model, taken out again, renumbered for a paste
// and moved as a whole.

#include "nodes/definitions.h"

#include <QJsonObject>
#include <QPointF>
#include <QString>

namespace QtNodes {

class AbstractGraphModel;
class BasicGraphicsScene;

// The selected nodes, and the selected connections whose two nodes are
// among them.
QJsonObject selectionToJson(BasicGraphicsScene &objScene);
// Nodes first (ready at once, raised, selected), then connections
// (selected). A node of an unregistered model stops the insertion there and
// *pError names it. A connection the model would refuse (missing node or
// port, different data types, an input already fed, a node joined to
// itself) is left out with a log line.
bool insertGraphJson(const QJsonObject &objGraph, BasicGraphicsScene &objScene, QString *pError = nullptr);
// Connections first, then nodes; what is already gone is skipped.
void deleteGraphJson(const QJsonObject &objGraph, AbstractGraphModel &objModel);
// Fresh node ids for every node, the connections following them. A
// connection naming a node that is not among the nodes is dropped: it can
// only come from text written outside the editor.
QJsonObject renumberPastedJson(const QJsonObject &objGraph, AbstractGraphModel &objModel);
QPointF averageNodePosition(const QJsonObject &objGraph);
void offsetNodePositions(QJsonObject &objGraph, QPointF objOffset);

} // namespace QtNodes

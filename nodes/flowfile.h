#pragma once

// The flow file on disk: the graph object as indented JSON in UTF-8, and
// its load with every failure reported. Flow files are shared between users
// and loaded at start-up, so a file that cannot be read as a flow leaves the
// graph as it was and says why; the caller must then not treat the file as
// loaded (saving over it would destroy it).

#include "nodes/dataflowgraphmodel.h"

#include <QByteArray>
#include <QString>

namespace QtNodes {

struct FlowLoadResult
{
    bool bLoaded = false;
    QString strError;
    // What a file that loaded held but the graph could not take.
    DataFlowGraphModel::LeftOut objLeftOut;
};

// The text a flow file holds; an unchanged graph gives the same bytes.
QByteArray serializeGraph(const DataFlowGraphModel &objModel);

// An empty (or blank) file loads as an empty graph without a word. Text
// that is not JSON, JSON that is no object and a node of an unregistered
// model fail: the log and the toast get the reason, and no node of the file
// stays in the graph. A file that loads with items left out says so in one
// toast, with how many and which.
FlowLoadResult loadGraphBytes(DataFlowGraphModel &objModel, const QByteArray &objBytes);

// The items left out, for the user: counts and the first few of each kind.
QString leftOutText(const DataFlowGraphModel::LeftOut &objLeftOut);

} // namespace QtNodes

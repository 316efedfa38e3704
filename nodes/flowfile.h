#pragma once

// The flow file on disk: the graph object as indented JSON in UTF-8, and
// its load with every failure reported. Flow files are shared between users
// and loaded at start-up, so a file that cannot be read as a flow leaves the
// graph as it was and says why; the caller must then not treat the file as
// loaded (saving over it would destroy it).

#include "nodes/dataflowgraphmodel.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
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

class GraphLoad;

// An empty (or blank) file loads as an empty graph without a word. Text
// that is not JSON, JSON that is no object and a node of an unregistered
// model fail: the log and the toast get the reason, and no node of the file
// stays in the graph. A file that loads with items left out says so in one
// toast, with how many and which.
FlowLoadResult loadGraphBytes(DataFlowGraphModel &objModel, const QByteArray &objBytes);

// The same in steps, for a load done in slices: the graph object of the
// file's bytes (an empty one for a blank file; false, with the failure
// reported, for text that holds none), and the report of a load that ended.
bool readGraphObject(const QByteArray &objBytes, QJsonObject &objGraph, QString &strError);
FlowLoadResult reportGraphLoad(const GraphLoad &objLoad);

// readGraphObject in two halves, so that a large file can be parsed in a
// thread of its own: the parse (any thread; reports nothing), then the
// graph object with any failure reported (the GUI thread).
struct FlowJson
{
    QJsonDocument objDoc;
    QJsonParseError objParse{};
    bool bBlank = false;
};
FlowJson parseFlowJson(const QByteArray &objBytes);
bool graphObjectOf(const FlowJson &objJson, QJsonObject &objGraph, QString &strError);

// The items left out, for the user: counts and the first few of each kind.
QString leftOutText(const DataFlowGraphModel::LeftOut &objLeftOut);

} // namespace QtNodes

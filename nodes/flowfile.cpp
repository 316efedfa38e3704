/*
 * Converts between a graph model and the bytes of a flow file, and tells the user about failures
 * and omissions. A load passes from parseFlowJson to graphObjectOf, then through a GraphLoad to
 * reportGraphLoad; loadGraphBytes runs these in one go. Failures found on the way go through
 * Failed, which logs, shows a toast and builds the result.
 */
#include "nodes/flowfile.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "nodes/graphload.h"

#include <QDebug>
#include <QJsonDocument>

namespace QtNodes {

namespace {

constexpr int MSG_NOT_JSON = 1139;
constexpr int MSG_NOT_A_GRAPH = 1140;
constexpr int MSG_LEFT_OUT = 1143;
constexpr int MSG_NODES = 1144;
constexpr int MSG_CONNECTIONS = 1145;
// A toast has room for a few items; the count tells how many there are.
constexpr int MAX_LISTED_ITEMS = 8;

FlowLoadResult Failed(const QString &strError)
{
    qWarning().noquote() << "Flow file not loaded:" << strError;
    ShowToast(strError);
    return FlowLoadResult{false, strError, {}};
}

// "Nodes: 2 (3, 7)": the count, then the first few items.
QString ItemsText(int nMsgID, const QStringList &lstItems)
{
    QStringList lstShown = lstItems.mid(0, MAX_LISTED_ITEMS);
    // Ten items appear as the count 10, the first eight and "...".
    if (lstItems.size() > MAX_LISTED_ITEMS)
        lstShown.append(QStringLiteral("..."));
    return GetMsgText(nMsgID) + QString::number(lstItems.size()) + " (" + lstShown.join(", ") + ")";
}

} // namespace

QByteArray serializeGraph(const DataFlowGraphModel &objModel)
{
    return QJsonDocument(objModel.save()).toJson(QJsonDocument::Indented);
}

QString leftOutText(const DataFlowGraphModel::LeftOut &objLeftOut)
{
    QStringList lstParts;
    if (!objLeftOut.lstNodes.isEmpty())
        lstParts.append(ItemsText(MSG_NODES, objLeftOut.lstNodes));
    if (!objLeftOut.lstConnections.isEmpty())
        lstParts.append(ItemsText(MSG_CONNECTIONS, objLeftOut.lstConnections));
    return lstParts.join("; ");
}

FlowJson parseFlowJson(const QByteArray &objBytes)
{
    FlowJson objJson;
    // Blank input skips the parser, which would report an error for it.
    objJson.bBlank = objBytes.trimmed().isEmpty();
    if (!objJson.bBlank)
        objJson.objDoc = QJsonDocument::fromJson(objBytes, &objJson.objParse);
    return objJson;
}

bool graphObjectOf(const FlowJson &objJson, QJsonObject &objGraph, QString &strError)
{
    // Cleared first, so the caller gets an empty object on failure as well as for a blank file.
    objGraph = QJsonObject();
    if (objJson.bBlank)
        return true;
    // Checked before the object test: text that fails to parse also gives a document that is no
    // object, and would get the less exact message without the offset.
    if (objJson.objParse.error != QJsonParseError::NoError) {
        strError = Failed(GetMsgText(MSG_NOT_JSON) + QString::number(objJson.objParse.offset) + " ("
                          + objJson.objParse.errorString() + ")")
                       .strError;
        return false;
    }
    if (!objJson.objDoc.isObject()) {
        strError = Failed(GetMsgText(MSG_NOT_A_GRAPH)).strError;
        return false;
    }
    objGraph = objJson.objDoc.object();
    return true;
}

bool readGraphObject(const QByteArray &objBytes, QJsonObject &objGraph, QString &strError)
{
    return graphObjectOf(parseFlowJson(objBytes), objGraph, strError);
}

FlowLoadResult reportGraphLoad(const GraphLoad &objLoad)
{
    if (objLoad.state() != GraphLoad::State::Loaded)
        return Failed(objLoad.error());
    if (!objLoad.leftOut().isEmpty())
        ShowToast(GetMsgText(MSG_LEFT_OUT) + leftOutText(objLoad.leftOut()));
    return FlowLoadResult{true, QString(), objLoad.leftOut()};
}

FlowLoadResult loadGraphBytes(DataFlowGraphModel &objModel, const QByteArray &objBytes)
{
    QJsonObject objGraph;
    QString strError;
    // The failure has already been logged and shown, so the result is built directly; going
    // through Failed again would show a second toast.
    if (!readGraphObject(objBytes, objGraph, strError))
        return FlowLoadResult{false, strError, {}};
    GraphLoad objLoad(objModel, objGraph);
    objLoad.run();
    return reportGraphLoad(objLoad);
}

} // namespace QtNodes

#include "nodes/flowfile.h"

#include "app/msgbox.h"
#include "app/msgtable.h"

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

FlowLoadResult loadGraphBytes(DataFlowGraphModel &objModel, const QByteArray &objBytes)
{
    QString strError;
    if (objBytes.trimmed().isEmpty()) {
        objModel.loadGraph(QJsonObject(), &strError);
        return FlowLoadResult{true, QString(), {}};
    }
    QJsonParseError objParse;
    const QJsonDocument objDoc = QJsonDocument::fromJson(objBytes, &objParse);
    if (objParse.error != QJsonParseError::NoError)
        return Failed(GetMsgText(MSG_NOT_JSON) + QString::number(objParse.offset) + " (" + objParse.errorString() + ")");
    if (!objDoc.isObject())
        return Failed(GetMsgText(MSG_NOT_A_GRAPH));
    FlowLoadResult objResult{true, QString(), {}};
    if (!objModel.loadGraph(objDoc.object(), &strError, &objResult.objLeftOut))
        return Failed(strError);
    if (!objResult.objLeftOut.isEmpty())
        ShowToast(GetMsgText(MSG_LEFT_OUT) + leftOutText(objResult.objLeftOut));
    return objResult;
}

} // namespace QtNodes

#include "nodes/flowfile.h"

#include "app/msgbox.h"

#include <QDebug>
#include <QJsonDocument>

namespace QtNodes {

namespace {

FlowLoadResult Failed(const QString &strError)
{
    qWarning().noquote() << "Flow file not loaded:" << strError;
    ShowToast(strError);
    return FlowLoadResult{false, strError};
}

} // namespace

QByteArray serializeGraph(const DataFlowGraphModel &objModel)
{
    return QJsonDocument(objModel.save()).toJson(QJsonDocument::Indented);
}

FlowLoadResult loadGraphBytes(DataFlowGraphModel &objModel, const QByteArray &objBytes)
{
    QString strError;
    if (objBytes.trimmed().isEmpty()) {
        objModel.loadGraph(QJsonObject(), &strError);
        return FlowLoadResult{true, QString()};
    }
    QJsonParseError objParse;
    const QJsonDocument objDoc = QJsonDocument::fromJson(objBytes, &objParse);
    if (objParse.error != QJsonParseError::NoError)
        return Failed(QString("The flow file is not valid JSON: %1 at offset %2")
                          .arg(objParse.errorString())
                          .arg(objParse.offset));
    if (!objDoc.isObject())
        return Failed(QString("The flow file holds no flow graph (its JSON is not an object)"));
    if (!objModel.loadGraph(objDoc.object(), &strError))
        return Failed(strError);
    return FlowLoadResult{true, QString()};
}

} // namespace QtNodes

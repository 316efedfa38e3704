/*
 * Converts point lists to and from the JSON array kept in a flow file. SavePointList writes both
 * ids as decimal text, and LoadPointList reads that form back in array order.
 */
#include "flow/multipointlist.h"

#include "flow/devnodebinding.h"

#include <QJsonObject>

QJsonArray SavePointList(const QList<KV_DEV_DATA_S> &lstPoints)
{
    QJsonArray objArray;
    for (const KV_DEV_DATA_S &stPoint : lstPoints) {
        QJsonObject objPoint;
        objPoint["dev"] = QString::number(stPoint.nDeviceID);
        objPoint["data"] = QString::number(stPoint.nDataID);
        objArray.append(objPoint);
    }
    return objArray;
}

QList<KV_DEV_DATA_S> LoadPointList(const QJsonValue &objDatas, int nMax)
{
    QList<KV_DEV_DATA_S> lstPoints;
    // A missing value or one that is not an array gives an empty array here, hence an empty list.
    const QJsonArray objArray = objDatas.toArray();
    for (const QJsonValue &objElement : objArray) {
        // The limit counts points taken, not elements seen: with nMax 2, a bare number followed by
        // three objects yields the first two objects.
        if (lstPoints.size() >= nMax)
            break;
        if (!objElement.isObject())
            continue;
        const QJsonObject objPoint = objElement.toObject();
        KV_DEV_DATA_S stPoint;
        stPoint.nDeviceID = ReadIdText(objPoint.value("dev"));
        stPoint.nDataID = ReadIdText(objPoint.value("data"));
        lstPoints.append(stPoint);
    }
    return lstPoints;
}

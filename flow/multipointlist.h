#pragma once

// The point lists of the multi-point write nodes in a flow file: "datas",
// an array of {"dev": id text, "data": id text}. Elements that are not
// objects are skipped, ids that are no unsigned decimal text read as 0
// (such points are never written), and at most nMax points are taken.

#include "comm/runtimerecords.h"

#include <QJsonArray>
#include <QList>

QJsonArray SavePointList(const QList<KV_DEV_DATA_S> &lstPoints);
QList<KV_DEV_DATA_S> LoadPointList(const QJsonValue &objDatas, int nMax);

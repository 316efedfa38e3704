#pragma once

// The records a Modbus master device keeps about its own traffic: the
// requests it has handed to the port and not yet finished, and the writes
// it collects during its batching time.

#include "comm/runtimerecords.h"
#include "device/realvaluestore.h"
#include "model/configrecords.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

// What the last good reply to a cyclic read made of its points: most polls
// bring the bytes they brought before, and those are not decoded again.
struct MASTER_DECODED_S
{
    QByteArray objReply;                        // the reply's data after the function code
    QList<KV_REAL_DATA_S> lstValues;            // the values reported for it
    QVector<CRealValueStore::TEXT_S> vecTexts;  // the texts stored for it
    // For each text, the point's index in the request's points and, for a
    // bit, its value (-1 for registers): what a curve draws.
    QVector<QPair<int, int>> vecPoints;
    // The store's generation right after the texts were stored.
    quint64 nStoreGeneration = 0;
    bool bValid = false;
};

// One pending request: exactly what the port got, and what it was for.
struct MASTER_REQ_DATA_S : LINK_SEND_DATA_S
{
    QList<DEVICE_DATA_PARA_S> objDataCfgs;  // points read or written; empty for commands and forwards
    qint32 nReqKind = REQ_KIND_READ_ONCE;
    quint32 nCmdID = 0;                     // device commands: the command's ID
    quint32 nSrcDeviceID = 0;               // forwarded requests: the device asking
    bool bAnswered = false;                 // cyclic reads: a result came in this round
    // Reads: a part of a read the device refused, asked on its own.
    bool bFromSplit = false;
    // Cyclic reads: the last reply decoded, shared by the copies of the
    // request that come and go as it is sent again.
    std::shared_ptr<MASTER_DECODED_S> pDecoded;
};

// One write waiting out the batching time.
struct WRITE_CACHE_DATA_S
{
    quint32 nDataID = 0;
    QString strValue;           // the last value given
    QElapsedTimer objTimer;     // started when the point first entered the cache
};

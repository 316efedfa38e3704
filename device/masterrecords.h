#pragma once

// The records a Modbus master device keeps about its own traffic: the
// requests it has handed to the port and not yet finished, and the writes
// it collects during its batching time.

#include "comm/runtimerecords.h"
#include "model/configrecords.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

// One pending request: exactly what the port got, and what it was for.
struct MASTER_REQ_DATA_S : LINK_SEND_DATA_S
{
    QList<DEVICE_DATA_PARA_S> objDataCfgs;  // points read or written; empty for commands and forwards
    qint32 nReqKind = REQ_KIND_READ_ONCE;
    quint32 nCmdID = 0;                     // device commands: the command's ID
    quint32 nSrcDeviceID = 0;               // forwarded requests: the device asking
    bool bAnswered = false;                 // cyclic reads: a result came in this round
};

// One write waiting out the batching time.
struct WRITE_CACHE_DATA_S
{
    quint32 nDataID = 0;
    QString strValue;           // the last value given
    QElapsedTimer objTimer;     // started when the point first entered the cache
};

#pragma once

// Our master channel's part of the network benchmarks: the channel, already
// in the settings store, opened through the port manager in this thread,
// then a batch of reads of one holding register sent at once and their
// results counted.

#include "comm/runtimerecords.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <functional>

// Stands in for a device: counts the results of the channel.
class ResultCounter : public QObject
{
    Q_OBJECT

public:
    int nTarget = 0;
    int nDone = 0;
    int nFailed = 0;
    QEventLoop objLoop;

public slots:
    void slRecvData(const QString &, const LINK_RECV_DATA_S &stData)
    {
        nFailed += stData.enResult == LINK_RECV_OK ? 0 : 1;
        if (++nDone == nTarget)
            objLoop.quit();
    }
};

struct MASTER_READS_S
{
    int nDone = 0;
    int nFailed = 0;   // results that were not replies, and requests without a result
    qint64 nNs = 1;    // from sending the batch to the last result
};

// fnTimed runs right before the batch goes and right after its last result
// (bStart true, then false), for figures taken around the timed part only.
MASTER_READS_S RunMasterReads(const QString &strChannel, int nCount,
                              const std::function<void(bool bStart)> &fnTimed = {});

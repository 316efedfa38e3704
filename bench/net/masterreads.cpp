/*
 * Times a batch of nCount requests sent through the port manager on one channel, running a local
 * event loop until the counter ends it or a time limit expires.
 */
#include "masterreads.h"

#include "comm/portmgr.h"
#include "support/linkrecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

MASTER_READS_S RunMasterReads(const QString &strChannel, int nCount, const std::function<void(bool bStart)> &fnTimed)
{
    CPortMgr *pMgr = CPortMgr::GetInstance();
    ResultCounter objCounter;
    objCounter.nTarget = nCount;
    pMgr->RegDevice(strChannel, 0, &objCounter);
    QElapsedTimer objWait;
    objWait.start();
    // Pumps events so the port can reach state 1; after 5 s the run goes ahead regardless.
    while (pMgr->GetPortState(strChannel) != 1 && objWait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QList<LINK_SEND_DATA_S> lstRequests;
    // The cast wraps: request 65536 carries 0 again.
    for (int i = 0; i < nCount; ++i)
        lstRequests.append(UnitRequest(quint16(i), 3, QByteArray::fromHex("00000001"), 1000));
    if (fnTimed)
        fnTimed(true);
    QElapsedTimer objClock;
    objClock.start();
    pMgr->SendData(strChannel, lstRequests, false);
    // Bounds the wait to 120 s if replies go missing.
    QTimer::singleShot(120000, &objCounter.objLoop, &QEventLoop::quit);
    objCounter.objLoop.exec();
    MASTER_READS_S stRun;
    stRun.nNs = std::max<qint64>(1, objClock.nsecsElapsed());
    if (fnTimed)
        fnTimed(false);
    stRun.nDone = objCounter.nDone;
    // Requests not done by then count as failed: 100 sent, 97 done adds 3.
    stRun.nFailed = objCounter.nFailed + (nCount - objCounter.nDone);
    pMgr->DisconnnectDev(strChannel, &objCounter);
    CPortMgr::DeleteInstance();
    return stRun;
}

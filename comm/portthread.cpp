#include "comm/portthread.h"

#include "app/platform/threadslice.h"
#include "app/threadstop.h"
#include "comm/channeleventdispatcher.h"
#include "comm/portbase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

CPortThread::CPortThread(int nThreadType) : nThreadType(nThreadType)
{
    // Each request is one pass of the loop: the lean loop of a channel.
    setEventDispatcher(new CChannelEventDispatcher);
}

void CPortThread::run()
{
    // Each request wakes this thread for a short answer.
    RequestShortSchedTurns();
    p100msTimer = new QTimer(this);
    connect(p100msTimer, &QTimer::timeout, this, &CPortThread::sl100msTimerProc, Qt::DirectConnection);
    p100msTimer->start(TICK_MS);
    exec();
    // On a quit of the program the links stay open until the process ends:
    // closed one by one here, their masters would turn to reconnecting and
    // the closing would take time from the saves.
    if (!IsProgramQuitRequested()) {
        // Work posted before the quit (a removal, a client handed over) is
        // done first and the ports it removed are deleted, so nothing is
        // left behind.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloseAllPorts();
    }
    // In this thread: the thread object may be deleted from another.
    delete p100msTimer;
    p100msTimer = nullptr;
    qDebug().noquote() << "Port Thread Closed:" << nThreadType;
}

void CPortThread::sl100msTimerProc()
{
    const QList<CPortBase *> lstTicked = lstPorts;
    bool bNeeded = false;
    for (CPortBase *pPort : lstTicked) {
        pPort->Proc100msTick();
        bNeeded = bNeeded || pPort->NeedsTick();
    }
    if (!bNeeded)
        p100msTimer->stop();
}

void CPortThread::slTickWanted()
{
    if (p100msTimer && !p100msTimer->isActive())
        p100msTimer->start(TICK_MS);
}

void CPortThread::slAddPortObj(int nFlag, CPortBase *pPortObj)
{
    if (nFlag != nThreadType || !pPortObj)
        return;
    connect(pPortObj, &CPortBase::siTickWanted, this, &CPortThread::slTickWanted, Qt::DirectConnection);
    pPortObj->StartWork();
    lstPorts.append(pPortObj);
    slTickWanted();
}

void CPortThread::slPortCtrl(int nFlag, CPortBase *pPortObj, bool bIsOpen)
{
    // A port removed meanwhile is gone: only listed ports are touched.
    if (nFlag != nThreadType || !pPortObj || !lstPorts.contains(pPortObj))
        return;
    if (bIsOpen)
        pPortObj->StartWork();
    else
        pPortObj->StopWork();
    slTickWanted();
}

void CPortThread::slDelPortObj(int nFlag, CPortBase *pPortObj)
{
    if (nFlag != nThreadType || !pPortObj || !lstPorts.removeOne(pPortObj))
        return;
    pPortObj->StopWork();
    pPortObj->deleteLater();
}

void CPortThread::CloseAllPorts()
{
    // The loop has ended: the ports are deleted here, in their own thread,
    // rather than left to a deferred deletion as the thread finishes.
    const QList<CPortBase *> lstClosed = lstPorts;
    lstPorts.clear();
    for (CPortBase *pPort : lstClosed) {
        pPort->StopWork();
        delete pPort;
    }
}

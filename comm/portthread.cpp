#include "comm/portthread.h"

#include "app/sleepingtick.h"
#include "app/threadstop.h"
#include "comm/channeleventdispatcher.h"
#include "comm/portbase.h"
#include "comm/porttcpservermgr.h"

#include <QCoreApplication>
#include <QDebug>

CPortThread::CPortThread(int nThreadType) : nThreadType(nThreadType)
{
    // Each request is one pass of the loop: the lean loop of a channel.
    setEventDispatcher(new CChannelEventDispatcher);
}

void CPortThread::run()
{
    p100msTick = new CSleepingTick(TICK_MS, [this] { return sl100msTimerProc(); }, nullptr);
    p100msTick->Wake();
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
    // The TCP server manager of this thread's ports, if they made one: its
    // listening sockets close with it.
    CPortTCPServerMgr::EndOfThisThread();
    // In this thread: the thread object may be deleted from another.
    delete p100msTick;
    p100msTick = nullptr;
    qDebug().noquote() << "Port Thread Closed:" << nThreadType;
}

bool CPortThread::sl100msTimerProc()
{
    const QList<CPortBase *> lstTicked = lstPorts;
    bool bNeeded = false;
    for (CPortBase *pPort : lstTicked) {
        pPort->Proc100msTick();
        bNeeded = bNeeded || pPort->NeedsTick();
    }
    return bNeeded;
}

void CPortThread::slAddPortObj(int nFlag, CPortBase *pPortObj)
{
    if (nFlag != nThreadType || !pPortObj)
        return;
    connect(pPortObj, &CPortBase::siTickWanted, p100msTick, &CSleepingTick::Wake, Qt::DirectConnection);
    pPortObj->StartWork();
    lstPorts.append(pPortObj);
    p100msTick->Wake();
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
    p100msTick->Wake();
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

#include "comm/portthread.h"

#include "comm/portbase.h"

#include <QDebug>
#include <QTimer>

CPortThread::CPortThread(int nThreadType) : nThreadType(nThreadType)
{
}

void CPortThread::run()
{
    p100msTimer = new QTimer(this);
    connect(p100msTimer, &QTimer::timeout, this, &CPortThread::sl100msTimerProc, Qt::DirectConnection);
    p100msTimer->start(TICK_MS);
    exec();
    CloseAllPorts();
    delete p100msTimer;
    p100msTimer = nullptr;
    qDebug().noquote() << "Port Thread Closed:" << nThreadType;
}

void CPortThread::sl100msTimerProc()
{
    const QList<CPortBase *> lstTicked = lstPorts;
    for (CPortBase *pPort : lstTicked)
        pPort->Proc100msTick();
}

void CPortThread::slAddPortObj(int nFlag, CPortBase *pPortObj)
{
    if (nFlag != nThreadType || !pPortObj)
        return;
    pPortObj->StartWork();
    lstPorts.append(pPortObj);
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
    for (CPortBase *pPort : qAsConst(lstPorts)) {
        pPort->StopWork();
        pPort->deleteLater();
    }
    lstPorts.clear();
}

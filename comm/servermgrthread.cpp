/*
 * Creates the manager, tells waiters, runs the event loop, then deletes the manager in the same
 * thread.
 */
#include "comm/servermgrthread.h"

#include "comm/porttcpservermgr.h"

bool CServerMgrThread::WaitForManager(int nWaitMs)
{
    if (!objManagerReady.tryAcquire(1, nWaitMs))
        return false;
    // Put back, so later waits succeed too.
    objManagerReady.release();
    return true;
}

void CServerMgrThread::run()
{
    CPortTCPServerMgr::GetInstance();
    objManagerReady.release();
    exec();
    CPortTCPServerMgr::DeleteInstance();
}

#include "device/devicemgrthread.h"

#include "app/quittrace.h"
#include "comm/portmgr.h"
#include "device/devicemgr.h"

#include <QDebug>

void CDeviceMgrThread::run()
{
    CPortMgr::GetInstance();
    CDeviceMgr::GetInstance()->LoadAllDevices();
    bStarted = true;
    // A stop asked for during the load ends the thread without serving.
    if (!isInterruptionRequested())
        exec();
    NoteQuitStage("device loop ended");
    qDebug("Device Mgr Thread Exit!");
    CDeviceMgr::DeleteInstance();
    NoteQuitStage("devices deleted");
    CPortMgr::DeleteInstance();
    NoteQuitStage("ports deleted");
}

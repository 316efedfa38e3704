#include "device/devicemgrthread.h"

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
    qDebug("Device Mgr Thread Exit!");
    CDeviceMgr::DeleteInstance();
    CPortMgr::DeleteInstance();
}

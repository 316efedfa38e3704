#include "device/devicemgrthread.h"

void CDeviceMgrThread::run()
{
    bStarted = true;
    exec();
}

#pragma once

// The device runtime a table benchmark needs, as the program runs it: the
// runtime thread started and the agent made, stopped again at the end.

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"

#include <QThread>

class BenchDeviceRuntime
{
public:
    BenchDeviceRuntime()
    {
        RegisterRuntimeMetaTypes();
        SetUserType(USER_TYPE_ADMIN);
        m_objThread.start();
        while (!m_objThread.bStarted)
            QThread::msleep(1);
        CDeviceAgent::GetInstance();
    }
    ~BenchDeviceRuntime()
    {
        m_objThread.quit();
        m_objThread.wait(5000);
    }

private:
    CDeviceMgrThread m_objThread;
};

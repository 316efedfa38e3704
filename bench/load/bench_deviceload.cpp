// Loading a big project into the device manager: N simulated slaves (default
// 10,000) on serial channels of 247 units each, from the start of the device
// manager thread until every device object exists.
// Usage: bench_deviceload [devices, default 10000]

#include "app/workerdispatcher.h"
#include "comm/runtimerecords.h"
#include "device/devicemgrthread.h"
#include "device/deviceregistry.h"
#include "model/devicestore.h"
#include "model/projectstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    SelectWorkerEventDispatcher();
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    const int nDevices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    ClearProjectCfg();
    constexpr int UNITS_PER_CHANNEL = 247;
    for (int nFirst = 0; nFirst < nDevices; nFirst += UNITS_PER_CHANNEL) {
        const int nCount = std::min(UNITS_PER_CHANNEL, nDevices - nFirst);
        QList<quint32> lstIDs;
        AddDeviceCfgs({QString("/dev/ttyKV%1").arg(nFirst / UNITS_PER_CHANNEL)}, lstIDs, DEV_TYPE_MB_SLAVE, 1,
                      quint16(nCount));
    }

    QElapsedTimer objClock;
    objClock.start();
    CDeviceMgrThread objRuntime;
    objRuntime.start();
    while (!objRuntime.bStarted)
        QThread::msleep(1);
    const qint64 nMs = objClock.elapsed();
    std::printf("Loading %d simulated slaves on %d serial channels: %lld ms (%d device objects)\n", nDevices,
                (nDevices + UNITS_PER_CHANNEL - 1) / UNITS_PER_CHANNEL, nMs, int(GetDeviceObjList().size()));
    objRuntime.quit();
    objRuntime.wait(10000);
    return 0;
}

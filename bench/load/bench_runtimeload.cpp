// The device runtime under load against libmodbus on 127.0.0.1, all from
// one run, as the program runs it (device manager thread, port threads on
// the plain UNIX event dispatcher). Rounds are interleaved and medians shown:
// - our simulated slave vs a libmodbus server (neither logs requests), both
//   answering a libmodbus client loop (one request in flight);
// - our master, one request at a time and asynchronous with a window of 15,
//   vs a libmodbus client loop, all against the same libmodbus server;
// - system calls (strace -c), voluntary context switches and CPU time
//   (/proc) per answer of every thread of the answering process, ours
//   against libmodbus.
// Usage: bench_runtimeload [requests per round, default 20000: shorter rounds are too noisy] [rounds, default 5]

#include "app/workerdispatcher.h"
#include "comm/portmgr.h"
#include "device/devicemgrthread.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/linkrecords.h"
#include "support/median.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QSemaphore>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

const QString SLAVE_CHANNEL = QStringLiteral("NET1");
const QString SYNC_CHANNEL = QStringLiteral("NET2");
const QString ASYNC_CHANNEL = QStringLiteral("NET3");

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// Requests per second of a libmodbus client loop against a server on the port.
double ClientLoopRate(quint16 nPort, int nCount, const QStringList &lstWrapper = {})
{
    PeerProcess objClient;
    const QStringList lstArgs{"client", QString("tcp:%1").arg(nPort), "1", QString("bench:%1").arg(nCount)};
    const bool bStarted = lstWrapper.isEmpty()
                              ? objClient.start(buildtree::ModbusRtuPeer(), lstArgs)
                              : objClient.start(lstWrapper.first(),
                                                lstWrapper.mid(1) + QStringList{buildtree::ModbusRtuPeer()} + lstArgs);
    if (!bStarted || !objClient.waitForEnd(120000))
        return 0.0;
    for (const QByteArray &objLine : objClient.output().split('\n')) {
        const QList<QByteArray> lstWords = objLine.trimmed().split(' ');
        if (lstWords.size() == 3 && lstWords.at(0) == "BENCH")
            return nCount * 1000.0 / std::max(1, lstWords.at(2).toInt());
    }
    return 0.0;
}

QStringList ThreadIDs(qint64 nPid)
{
    return QDir(QString("/proc/%1/task").arg(nPid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Voluntary context switches of each thread of a process, by thread id.
QHash<QString, qint64> VoluntarySwitches(qint64 nPid)
{
    QHash<QString, qint64> mapSwitches;
    for (const QString &strTask : ThreadIDs(nPid)) {
        QFile objStatus(QString("/proc/%1/task/%2/status").arg(nPid).arg(strTask));
        if (!objStatus.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
            if (objLine.startsWith("voluntary_ctxt_switches:"))
                mapSwitches.insert(strTask, objLine.mid(24).trimmed().toLongLong());
        }
    }
    return mapSwitches;
}

// Switches of the threads that lived through fnWork.
qint64 CountSwitches(qint64 nPid, const std::function<void()> &fnWork)
{
    const QHash<QString, qint64> mapBefore = VoluntarySwitches(nPid);
    fnWork();
    const QHash<QString, qint64> mapAfter = VoluntarySwitches(nPid);
    qint64 nSum = 0;
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
        if (mapBefore.contains(it.key()))
            nSum += it.value() - mapBefore.value(it.key());
    }
    return nSum;
}

// CPU time (user and system) of every thread of a process, in microseconds.
qint64 ProcessCpuMicros(qint64 nPid)
{
    qint64 nTicks = 0;
    for (const QString &strTask : ThreadIDs(nPid)) {
        QFile objStat(QString("/proc/%1/task/%2/stat").arg(nPid).arg(strTask));
        if (!objStat.open(QIODevice::ReadOnly))
            continue;
        // Fields after the command name, which is in parentheses: utime and stime are 12 and 13.
        const QByteArray objLine = objStat.readAll();
        const QList<QByteArray> lstFields = objLine.mid(objLine.lastIndexOf(')') + 2).split(' ');
        if (lstFields.size() > 12)
            nTicks += lstFields.at(11).toLongLong() + lstFields.at(12).toLongLong();
    }
    return nTicks * 1000000 / sysconf(_SC_CLK_TCK);
}

qint64 CountCpuMicros(qint64 nPid, const std::function<void()> &fnWork)
{
    const qint64 nBefore = ProcessCpuMicros(nPid);
    fnWork();
    return ProcessCpuMicros(nPid) - nBefore;
}

// The call count of an strace -c summary.
qint64 StraceTotal(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &objLine : objFile.readAll().split('\n')) {
        const QList<QByteArray> lstWords = objLine.simplified().split(' ');
        if (lstWords.size() >= 4 && lstWords.last() == "total")
            return lstWords.at(3).toLongLong();
    }
    return -1;
}

// System calls of every thread of a running process while fnWork runs, from
// strace; the processes it starts (the client) are not followed.
qint64 CountSyscalls(qint64 nPid, const std::function<void()> &fnWork)
{
    QTemporaryDir objDir;
    const QString strOut = objDir.filePath("strace.txt");
    QStringList lstArgs{"-c", "-o", strOut};
    for (const QString &strTask : ThreadIDs(nPid))
        lstArgs << "-p" << strTask;
    PeerProcess objTrace;
    if (!objTrace.start("strace", lstArgs,
                        [&objTrace] { return objTrace.output().contains("attached"); }))
        return -1;
    QThread::msleep(200);
    fnWork();
    ::kill(pid_t(objTrace.process().processId()), SIGINT);
    objTrace.waitForEnd(10000);
    if (qEnvironmentVariableIsSet("KORVANT_BENCH_SHOW_STRACE")) {
        QFile objFile(strOut);
        if (objFile.open(QIODevice::ReadOnly))
            std::printf("%s\n", objFile.readAll().constData());
    }
    return StraceTotal(strOut);
}

// Stands in for a master device, in a worker thread as devices are:
// counts the results of a channel.
class ResultCounter : public QObject
{
    Q_OBJECT

public:
    int nTarget = 0;
    std::atomic<int> nDone{0};
    std::atomic<int> nFailed{0};
    QSemaphore objAllDone;

public slots:
    void slRecvData(const QString &, const LINK_RECV_DATA_S &stData)
    {
        nFailed += stData.enResult == LINK_RECV_OK ? 0 : 1;
        if (++nDone == nTarget)
            objAllDone.release();
    }
};

void ConfigureProject(quint16 nSlavePort, quint16 nServerPort)
{
    ClearProjectCfg();
    const auto addChannel = [](const QString &strName, quint16 nLinkMode, quint16 nTransMode, quint16 nPort) {
        NET_LINK_PARA_S stChannel;
        GetNetLinkCfg(strName, stChannel);
        stChannel.LinkMode = nLinkMode;
        stChannel.TransMode = nTransMode;
        stChannel.cip = "--";
        stChannel.mintv = 0;
        stChannel.MaxAsynNum = 15;
        stChannel.DesIP = "127.0.0.1";
        stChannel.LocalPortID = nLinkMode == 1 ? nPort : 0;
        stChannel.DesPortID = nLinkMode == 1 ? 0 : nPort;
        SetNetLinkCfg(stChannel);
    };
    addChannel(SLAVE_CHANNEL, 1, 2, nSlavePort);
    addChannel(SYNC_CHANNEL, 0, 2, nServerPort);
    addChannel(ASYNC_CHANNEL, 0, 3, nServerPort);

    QList<quint32> lstIDs;
    AddDeviceCfgs({SLAVE_CHANNEL}, lstIDs, DEV_TYPE_MB_SLAVE, 1, 1);
    DEVICE_DATA_PARA_S stPoint;
    stPoint.BLOCK = DATA_BLOCK_HOLDING_REGS;
    SetDataCfgDefaults(stPoint);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.VALUE.Coef_a = "42";
    InsertDeviceDataCfg(lstIDs.at(0), stPoint, 0);
}

// Round trips per second of our master on the channel; the link is closed
// again afterwards, since the libmodbus server serves one link at a time.
double OurMasterRate(const QString &strChannel, int nCount, int &nFailed)
{
    CPortMgr *pMgr = CPortMgr::GetInstance();
    QThread objDeviceThread;
    objDeviceThread.start();
    ResultCounter objCounter;
    objCounter.nTarget = nCount;
    objCounter.moveToThread(&objDeviceThread);
    pMgr->RegDevice(strChannel, 0, &objCounter);
    QElapsedTimer objWait;
    objWait.start();
    while (pMgr->GetPortState(strChannel) != 1 && objWait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QList<LINK_SEND_DATA_S> lstRequests;
    for (int i = 0; i < nCount; ++i)
        lstRequests.append(UnitRequest(quint16(i), 3, QByteArray::fromHex("00000001"), 1000));
    QElapsedTimer objClock;
    objClock.start();
    pMgr->SendData(strChannel, lstRequests, false);
    objCounter.objAllDone.tryAcquire(1, 120000);
    const qint64 nMs = std::max<qint64>(1, objClock.elapsed());
    pMgr->DisconnnectDev(strChannel, &objCounter);
    objDeviceThread.quit();
    objDeviceThread.wait();
    nFailed += objCounter.nFailed + (nCount - objCounter.nDone);
    return objCounter.nDone * 1000.0 / nMs;
}

void PrintRates(const char *szWhat, double fOurs, const char *szPeer, double fPeer)
{
    std::printf("  %-34s ours %9.0f/s   %s %9.0f/s   ratio %.2f\n", szWhat, fOurs, szPeer, fPeer,
                fPeer > 0 ? fOurs / fPeer : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    SelectWorkerEventDispatcher();
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const quint16 nSlavePort = peers::FreeTcpPort();
    const quint16 nPeerSlavePort = peers::FreeTcpPort();
    const quint16 nServerPort = peers::FreeTcpPort();
    ConfigureProject(nSlavePort, nServerPort);

    PeerProcess objPeerSlave;
    PeerProcess objServer;
    const auto ready = [](PeerProcess &objPeer) { return [&objPeer] { return objPeer.output().contains("READY"); }; };
    if (!objPeerSlave.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerSlavePort), "1"},
                            ready(objPeerSlave))
        || !objServer.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nServerPort), "1"},
                            ready(objServer))) {
        std::fprintf(stderr, "libmodbus server did not start\n");
        return 1;
    }

    CDeviceMgrThread objRuntime;
    objRuntime.start();
    while (!objRuntime.bStarted)
        QThread::msleep(1);
    QElapsedTimer objWait;
    objWait.start();
    while (CPortMgr::GetInstance()->GetPortState(SLAVE_CHANNEL) != 0 && objWait.elapsed() < 5000)
        QThread::msleep(5);

    QList<double> lstSlave, lstPeerSlave, lstSync, lstAsync, lstLoop;
    int nFailed = 0;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        lstSlave << ClientLoopRate(nSlavePort, nCount);
        lstPeerSlave << ClientLoopRate(nPeerSlavePort, nCount);
        lstSync << OurMasterRate(SYNC_CHANNEL, nCount, nFailed);
        lstLoop << ClientLoopRate(nServerPort, nCount);
        lstAsync << OurMasterRate(ASYNC_CHANNEL, nCount, nFailed);
    }
    std::printf("Modbus TCP on 127.0.0.1, one holding register per request, %d requests per round, "
                "median of %d interleaved rounds\n",
                nCount, nRounds);
    PrintRates("slave answers", Median(lstSlave), "libmodbus server", Median(lstPeerSlave));
    PrintRates("master, one request at a time", Median(lstSync), "libmodbus client", Median(lstLoop));
    PrintRates("master, asynchronous window 15", Median(lstAsync), "libmodbus client", Median(lstLoop));
    std::printf("  (%d master requests failed)\n", nFailed);

    // Costs per request of the slave, ours against the libmodbus server.
    const int nTraced = std::min(nCount, 2000);
    const qint64 nOwnPid = QCoreApplication::applicationPid();
    const qint64 nPeerPid = objPeerSlave.process().processId();
    const double fOwnSwitches = double(CountSwitches(nOwnPid, [&] { ClientLoopRate(nSlavePort, nCount); })) / nCount;
    const double fPeerSwitches =
        double(CountSwitches(nPeerPid, [&] { ClientLoopRate(nPeerSlavePort, nCount); })) / nCount;
    const int nTimed = std::max(nCount, 20000);
    const double fOwnCpu = double(CountCpuMicros(nOwnPid, [&] { ClientLoopRate(nSlavePort, nTimed); })) / nTimed;
    const double fPeerCpu =
        double(CountCpuMicros(nPeerPid, [&] { ClientLoopRate(nPeerSlavePort, nTimed); })) / nTimed;
    const qint64 nOwnCalls = CountSyscalls(nOwnPid, [&] { ClientLoopRate(nSlavePort, nTraced); });
    const qint64 nPeerCalls = CountSyscalls(nPeerPid, [&] { ClientLoopRate(nPeerSlavePort, nTraced); });
    std::printf("Per slave answer (every thread of the answering process):\n");
    std::printf("  voluntary context switches       ours %6.2f   libmodbus server %6.2f\n", fOwnSwitches,
                fPeerSwitches);
    std::printf("  CPU time in microseconds         ours %6.2f   libmodbus server %6.2f\n", fOwnCpu, fPeerCpu);
    if (nOwnCalls < 0 || nPeerCalls < 0)
        std::printf("  system calls: strace not available\n");
    else
        std::printf("  system calls (strace -c)         ours %6.2f   libmodbus server %6.2f\n",
                    double(nOwnCalls) / nTraced, double(nPeerCalls) / nTraced);

    objRuntime.quit();
    objRuntime.wait(5000);
    return 0;
}

#include "bench_runtimeload.moc"

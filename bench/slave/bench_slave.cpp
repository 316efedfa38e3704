// Figures of the device runtime as the program runs it (device manager
// thread, port threads, agent in this thread), all from one run:
// - Modbus TCP answers per second of our simulated slave to a libmodbus
//   client loop, beside a libmodbus server answering the same loop;
// - round trip of a blocking write and a blocking read through the agent;
// - one multi-value pull over 1,000 data points, from request to report.
// Usage: bench_slave [requests, default 5000]

#include "comm/portmgr.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Builds a small project, starts the device manager thread on it and times three paths through the
// runtime from the main thread. The project must be in place before that thread starts, and the
// first measurement waits until the channel reports its port state. Client loops run in a separate
// process and report back through their output, while agent calls and the pull run against the
// host device added beside the slave. The pull needs an event loop in this thread, which
// PullReceiver supplies and ends when a report arrives.
constexpr int PULL_POINTS = 1000;
constexpr int PULL_ROUNDS = 200;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// Requests per second of a libmodbus client loop against a server on the port.
double ClientLoopRate(quint16 nPort, int nCount)
{
    // A client that does not start, runs longer than two minutes or prints anything but three
    // words led by BENCH gives a rate of 0, which the caller prints like a measured figure.
    PeerProcess objClient;
    if (!objClient.start(buildtree::ModbusRtuPeer(),
                         {"client", QString("tcp:%1").arg(nPort), "1", QString("bench:%1").arg(nCount)})
        || !objClient.waitForEnd(120000))
        return 0.0;
    const QList<QByteArray> lstWords = objClient.output().trimmed().split(' ');
    if (lstWords.size() != 3 || lstWords.at(0) != "BENCH")
        return 0.0;
    // The third word is taken as elapsed milliseconds: 5000 requests in 250 ms give 20000 per
    // second. The floor of 1 keeps a run reported as 0 ms from dividing by zero.
    return nCount * 1000.0 / std::max(1, lstWords.at(2).toInt());
}

// A slave on a TCP server channel and a host device with the pull's points.
void ConfigureProject(quint16 nSlavePort, quint32 &nHostID)
{
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
    // The link is read first and written back whole, so fields not set here keep what the project
    // had for NET1.
    GetNetLinkCfg("NET1", stChannel);
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nSlavePort;
    stChannel.cip = "--";
    SetNetLinkCfg(stChannel);
    QList<quint32> lstIDs;
    AddDeviceCfgs({"NET1"}, lstIDs, DEV_TYPE_MB_SLAVE, 1, 1);
    DEVICE_DATA_PARA_S stPoint;
    stPoint.BLOCK = DATA_BLOCK_HOLDING_REGS;
    // Defaults go in after BLOCK and before the display type and value, so they cannot overwrite
    // those two.
    SetDataCfgDefaults(stPoint);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.VALUE.Coef_a = "42";
    InsertDeviceDataCfg(lstIDs.at(0), stPoint, 0);

    AddHostDeviceCfg("Bench", nHostID);
    // The slave's point serves as the pattern for the host points, which differ from it in address
    // and command value alone: 0 to 999 for both. One bulk insert then adds them all.
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (int i = 0; i < PULL_POINTS; ++i) {
        stPoint.Addr = quint16(i);
        stPoint.CmdValue = QString::number(i);
        lstPoints.append(stPoint);
    }
    InsertDeviceDataCfgs(nHostID, lstPoints, 0);
}

// Ends the main thread's wait for a pull. nValues keeps the size of the latest report, so what is
// printed at the end belongs to the last one received.
class PullReceiver : public QObject
{
    Q_OBJECT

public:
    QEventLoop objLoop;
    int nValues = 0;

public slots:
    void slMulti(const QList<KV_DEV_DATA_MAP_S> &objDatas)
    {
        nValues = objDatas.size();
        objLoop.quit();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;

    const quint16 nSlavePort = peers::FreeTcpPort();
    quint32 nHostID = 0;
    ConfigureProject(nSlavePort, nHostID);
    CDeviceMgrThread objThread;
    objThread.start();
    // Nothing below may use the manager thread before it has set this flag.
    while (!objThread.bStarted)
        QThread::msleep(1);
    CDeviceAgent::GetInstance();
    QElapsedTimer objWait;
    objWait.start();
    // State 0 is what lets the measurement begin; after five seconds it goes ahead regardless, and
    // a port that is still closed shows up as a poor or zero rate.
    while (CPortMgr::GetInstance()->GetPortState("NET1") != 0 && objWait.elapsed() < 5000)
        QThread::msleep(5);

    const double fOurs = ClientLoopRate(nSlavePort, nCount);
    const quint16 nPeerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    double fPeer = 0.0;
    // The server counts as started once its output contains READY, so the client loop does not
    // race its listen call. If it fails to start, fPeer stays 0 and the ratio prints as 0.
    if (objServer.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerPort), "1"},
                        [&objServer] { return objServer.output().contains("READY"); }))
        fPeer = ClientLoopRate(nPeerPort, nCount);
    std::printf("Modbus TCP answers on 127.0.0.1 to a libmodbus client loop, %d reads of one holding register\n",
                nCount);
    std::printf("  our slave %9.1f/s   libmodbus server %9.1f/s   ratio %.3f\n", fOurs, fPeer,
                fPeer > 0 ? fOurs / fPeer : 0.0);

    QElapsedTimer objClock;
    objClock.start();
    for (int i = 0; i < nCount; ++i)
        WriteDeviceData(nHostID, 1, QString::number(i));
    // Nanoseconds over 1000 are microseconds, then shared out over the calls: 50 ms for 5000 calls
    // is 10 us each.
    const double fWriteUs = objClock.nsecsElapsed() / 1000.0 / nCount;
    QString strValue;
    objClock.restart();
    for (int i = 0; i < nCount; ++i)
        GetDeviceData(nHostID, 1, strValue);
    const double fReadUs = objClock.nsecsElapsed() / 1000.0 / nCount;
    std::printf("Agent round trip into the device manager thread, mean of %d calls\n", nCount);
    std::printf("  WriteDeviceData (host device) %8.1f us   GetDeviceData %8.1f us\n", fWriteUs, fReadUs);

    PullReceiver objReceiver;
    // The slot is matched by its signature text at run time, so a change to slMulti's parameter
    // must be made here too.
    ConnectMulDevData(&objReceiver, SLOT(slMulti(QList<KV_DEV_DATA_MAP_S>)));
    QList<KV_DEV_DATA_S> lstPull;
    // Data ids count from 1 while the addresses given to the points count from 0, hence the
    // inclusive upper bound.
    for (quint32 nDataID = 1; nDataID <= PULL_POINTS; ++nDataID)
        lstPull.append({nHostID, nDataID});
    qint64 nBestNs = std::numeric_limits<qint64>::max();
    qint64 nTotalNs = 0;
    for (int i = 0; i < PULL_ROUNDS; ++i) {
        objClock.restart();
        GetMultiDeviceData(lstPull);
        QTimer::singleShot(5000, &objReceiver.objLoop, &QEventLoop::quit);
        objReceiver.objLoop.exec();
        const qint64 nNs = objClock.nsecsElapsed();
        nBestNs = std::min(nBestNs, nNs);
        nTotalNs += nNs;
    }
    std::printf("Multi-value pull of %d data points, request to report, %d rounds (%d values each)\n", PULL_POINTS,
                PULL_ROUNDS, objReceiver.nValues);
    std::printf("  mean %8.1f us   best %8.1f us\n", nTotalNs / 1000.0 / PULL_ROUNDS, nBestNs / 1000.0);

    // The thread's event loop is asked to end and given up to five seconds, so that objThread is
    // not destroyed while still running.
    objThread.quit();
    objThread.wait(5000);
    return 0;
}

#include "bench_slave.moc"

// How long a real master waits to be answered on a crowded TCP server
// channel of our simulated slave (alone on its port number, so serving 16
// masters at once), and on a libmodbus server (select loop) under the same
// crowd: 300 connections that say nothing, then 16 that send a request a
// byte a second. The master is libmodbus's client reading one holding
// register; it connects again while it is refused or cut off, until it has
// its answer or 30 s have passed. Medians of interleaved rounds.
// Usage: bench_mastercrowd [rounds, default 3]

#include "comm/portmgr.h"
#include "device/devicemgrthread.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/median.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int IDLE_MASTERS = 300;
constexpr int SLOW_MASTERS = 16;
constexpr qint64 GIVE_UP_MS = 30000;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

int ConnectLocal(quint16 nPort)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (nFd >= 0 && ::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

// The crowd on a port for as long as it lives: the slow ones get a byte of
// their request every second from a thread of their own.
class CCrowd
{
public:
    explicit CCrowd(quint16 nPort)
    {
        for (int i = 0; i < IDLE_MASTERS; ++i)
            vecFds.push_back(ConnectLocal(nPort));
        for (int i = 0; i < SLOW_MASTERS; ++i)
            vecSlow.push_back(ConnectLocal(nPort));
        objTrickler = std::thread([this] {
            const char arrRequest[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
            for (int nByte = 0; !bStop; ++nByte) {
                for (int nFd : vecSlow) {
                    if (nFd >= 0)
                        ::send(nFd, arrRequest + nByte % int(sizeof(arrRequest)), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                for (int i = 0; i < 100 && !bStop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~CCrowd()
    {
        bStop = true;
        objTrickler.join();
        for (int nFd : vecFds)
            ::close(nFd);
        for (int nFd : vecSlow)
            ::close(nFd);
    }

private:
    std::vector<int> vecFds;
    std::vector<int> vecSlow;
    std::atomic<bool> bStop{false};
    std::thread objTrickler;
};

// Ms until the master has its answer; GIVE_UP_MS when it never did.
double MasterWaitMs(quint16 nPort)
{
    CCrowd objCrowd(nPort);
    QElapsedTimer objClock;
    objClock.start();
    while (objClock.elapsed() < GIVE_UP_MS) {
        PeerProcess objMaster;
        if (objMaster.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", "r3:0:1"})
            && objMaster.waitForEnd(int(GIVE_UP_MS)) && objMaster.output().startsWith("OK"))
            return objClock.nsecsElapsed() / 1e6;
        QThread::msleep(20);
    }
    return double(GIVE_UP_MS);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    const quint16 nSlavePort = peers::FreeTcpPort();
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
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
    SetDataCfgDefaults(stPoint);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.VALUE.Coef_a = "42";
    InsertDeviceDataCfg(lstIDs.at(0), stPoint, 0);

    CDeviceMgrThread objThread;
    objThread.start();
    while (!objThread.bStarted)
        QThread::msleep(1);
    QElapsedTimer objWait;
    objWait.start();
    while (!peers::IsListening(nSlavePort) && objWait.elapsed() < 5000)
        QThread::msleep(5);
    const quint16 nPeerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    const bool bPeer = peers::StartModbusTcpServer(objServer, nPeerPort);

    QList<double> lstOurs;
    QList<double> lstPeer;
    for (int i = 0; i < nRounds; ++i) {
        lstOurs << MasterWaitMs(nSlavePort);
        if (bPeer)
            lstPeer << MasterWaitMs(nPeerPort);
    }
    const double fOurs = Median(lstOurs);
    const double fPeer = bPeer ? Median(lstPeer) : 0.0;
    std::printf("A real master's wait for its answer on 127.0.0.1 among %d idle connections and %d that trickle a "
                "request a byte a second (median of %d rounds; %lld ms means never)\n",
                IDLE_MASTERS, SLOW_MASTERS, nRounds, GIVE_UP_MS);
    std::printf("  our slave %9.1f ms   libmodbus server %9.1f ms   ratio %.3f\n", fOurs, fPeer,
                fPeer > 0 ? fOurs / fPeer : 0.0);

    objThread.quit();
    objThread.wait(5000);
    return 0;
}

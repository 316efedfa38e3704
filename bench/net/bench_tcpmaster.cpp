// Modbus TCP round trips per second against one libmodbus server on
// 127.0.0.1, all from the same run: our master through the port manager and
// its port thread, one request at a time with no minimum gap and
// asynchronous with a window of 15, and a libmodbus client loop.
// Usage: bench_tcpmaster [round trips, default 5000]

#include "masterreads.h"
#include "model/portparastore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

const QString CHANNEL = QStringLiteral("NET001");

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

double OurMasterRate(quint16 nServerPort, quint16 nTransMode, quint16 nWindow, int nCount, int &nFailed)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(CHANNEL, stPara);
    stPara.TransMode = nTransMode;
    stPara.MaxAsynNum = nWindow;
    stPara.mintv = 0;
    stPara.DesPortID = nServerPort;
    SetNetLinkCfg(stPara);
    const MASTER_READS_S stRun = RunMasterReads(CHANNEL, nCount);
    nFailed = stRun.nFailed;
    return stRun.nDone * 1e9 / double(stRun.nNs);
}

double LibmodbusClientRate(quint16 nServerPort, int nCount)
{
    PeerProcess objClient;
    // nCount rounds of one request for one holding register.
    if (!objClient.start(buildtree::ModbusTcpPeer(), {"bench", QString::number(nServerPort), QString::number(nCount), "1"})
        || !objClient.waitForEnd(120000))
        return 0.0;
    const QList<QByteArray> lstWords = objClient.output().trimmed().split(' ');
    if (lstWords.size() != 4 || lstWords.at(0) != "BENCH")
        return 0.0;
    return lstWords.at(2).toInt() * 1000.0 / std::max(1, lstWords.at(3).toInt());
}

void Report(const char *szWhat, double fOurs, double fPeer, int nFailed)
{
    std::printf("%-44s ours %9.1f/s   libmodbus client %9.1f/s   ratio %.3f   (%d failed)\n", szWhat, fOurs,
                fPeer, fPeer > 0 ? fOurs / fPeer : 0.0, nFailed);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;

    const quint16 nPort = peers::FreeTcpPort();
    PeerProcess objServer;
    if (!peers::StartModbusTcpServer(objServer, nPort)) {
        std::fprintf(stderr, "libmodbus server: %s\n", qPrintable(objServer.lastError()));
        return 1;
    }

    int nSyncFailed = 0;
    int nAsyncFailed = 0;
    const double fSync = OurMasterRate(nPort, 2, 15, nCount, nSyncFailed);
    const double fAsync = OurMasterRate(nPort, 3, 15, nCount, nAsyncFailed);
    const double fPeer = LibmodbusClientRate(nPort, nCount);

    std::printf("Modbus TCP round trips on 127.0.0.1, %d reads of one holding register, libmodbus server\n",
                nCount);
    Report("one request at a time, minimum gap 0", fSync, fPeer, nSyncFailed);
    Report("asynchronous, window 15", fAsync, fPeer, nAsyncFailed);
    return 0;
}


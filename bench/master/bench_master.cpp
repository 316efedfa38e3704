// A master with 1,000 holding-register points polling one libmodbus server
// over a TCP client channel, cyclic reading without pause: requests per round
// and rounds per second (replies / requests per round) for each packing way,
// beside a libmodbus client reading the same registers (125 per request)
// round after round from the same server in the same run.
//
// The points are configured as the even addresses 0 to 998, then the odd
// ones, so reading by list order needs more requests than by address.
// Usage: bench_master [seconds per packing way, default 2]

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicemaster.h"
#include "device/masterreqplanner.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int POINT_COUNT = 1000;
const QString CHANNEL = QStringLiteral("NET1");

// Drops every Qt message, so that logging neither mixes with the table nor costs time in the
// measured stretches.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// One row of the table. For the master the requests per round come from the planner and the rounds
// from counted replies; for the libmodbus client both come from the line its process prints. A row
// left at zero rounds means the run did not take place.
struct FIGURES_S
{
    int nReqsPerRound = 0;
    int nRounds = 0;
    double fRoundsPerSec = 0.0;
};

// Points the channel at the server's port, adds one master device on it with its 1,000 points, and
// returns the device ID that MeasureWay then reuses for each packing way.
quint32 MakeMaster(quint16 nPort)
{
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(CHANNEL, stChannel);
    stChannel.LocalIP = "--";
    stChannel.cip = "--";
    stChannel.DesPortID = nPort;
    stChannel.LocalPortID = 0;
    stChannel.mintv = 0;
    SetNetLinkCfg(stChannel);

    QList<quint32> lstIDs;
    AddDeviceCfgs({CHANNEL}, lstIDs, DEV_TYPE_MB_MASTER, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // The first pass appends 0, 2, ... 998 and the second 1, 3, ... 999. Neighbours in the list
    // are therefore two addresses apart, which is what sets the packing ways apart.
    for (int nHalf = 0; nHalf < 2; ++nHalf) {
        for (int nAddr = nHalf; nAddr < POINT_COUNT; nAddr += 2) {
            DEVICE_DATA_PARA_S stPoint;
            stPoint.BLOCK = DATA_BLOCK_HOLDING_REGS;
            // Addr and Time are assigned after this call, so the defaults cannot overwrite them.
            SetDataCfgDefaults(stPoint);
            stPoint.Addr = quint16(nAddr);
            stPoint.Time = 1000;
            lstPoints.append(stPoint);
        }
    }
    InsertDeviceDataCfgs(lstIDs.first(), lstPoints, 0);
    return lstIDs.first();
}

// Stores the packing way, plans one round to learn how many requests it takes, then lets a live
// master read for nSeconds and counts the replies. If the master is not running within 5 seconds,
// the result holds only the requests per round.
FIGURES_S MeasureWay(quint32 nDeviceID, quint16 nPackWay, int nSeconds)
{
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nDeviceID, stCfg);
    stCfg.PackWay = nPackWay;
    SetDeviceCfg(stCfg);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // MakeMaster gives its points no IDs, so they are read back from the store for the planner.
    GetDeviceDataCfgs(nDeviceID, lstPoints);
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stPoint : qAsConst(lstPoints))
        lstIDs.append(stPoint.ID);

    FIGURES_S stFigures;
    quint16 nDummySN = 0;
    // Only the number of planned requests is used and nothing is sent, so a plain counter from 0
    // serves as the source of sequence numbers.
    stFigures.nReqsPerRound = CMasterReqPlanner(nDeviceID, stCfg, [&nDummySN] { return nDummySN++; })
                                  .BuildReadReqs(lstIDs)
                                  .size();

    CDeviceMaster objMaster(nDeviceID);
    QEventLoop objLoop;
    // Used twice: first as the limit on the wait for the run state, then as the length of the
    // measurement. Starting it again replaces whatever is left of the 5 seconds.
    QTimer objGuard;
    objGuard.setSingleShot(true);
    QObject::connect(&objGuard, &QTimer::timeout, &objLoop, &QEventLoop::quit);
    // Connected before the state is checked below, so a change that comes between the two is not
    // missed.
    const QMetaObject::Connection objStarted = QObject::connect(
        &objMaster, &CDeviceBase::siDeviceStateChanged, &objLoop, [&objLoop](quint32, quint16 nState) {
            if (CDeviceBase::IsRunState(nState))
                objLoop.quit();
        });
    objGuard.start(5000);
    if (!CDeviceBase::IsRunState(objMaster.GetState()))
        objLoop.exec();
    // Without this, a later change to a run state would quit the loop during the measurement and
    // cut it short.
    QObject::disconnect(objStarted);
    // The loop ends on the run state as well as on the timeout, so the state has to be asked
    // again.
    if (!CDeviceBase::IsRunState(objMaster.GetState()))
        return stFigures;

    // Cyclic reading without a pause between rounds (p_invl 0): every
    // request goes out again as soon as its reply is in.
    int nReplies = 0;
    // With objLoop as the context the counter runs in this thread, even for signals from another
    // one, so nReplies needs no lock. Each signal counts as one reply.
    QObject::connect(&objMaster, &CDeviceBase::siRefreshDeviceData, &objLoop, [&nReplies] { ++nReplies; });
    QElapsedTimer objClock;
    objClock.start();
    objMaster.ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    objGuard.start(nSeconds * 1000);
    objLoop.exec();
    objMaster.ProcCtrlCMD(CTRL_CMD_STOP_CYCLIC);
    // Whole rounds only: at 8 requests a round, 4,003 replies give 500. The rate below keeps the
    // fraction, 500.375 rounds, and divides by the time really elapsed rather than by nSeconds.
    stFigures.nRounds = nReplies / std::max(1, stFigures.nReqsPerRound);
    stFigures.fRoundsPerSec = nReplies * 1000.0 / std::max(1, stFigures.nReqsPerRound)
                              / std::max<qint64>(1, objClock.elapsed());
    return stFigures;
}

// Runs the libmodbus client as a process of its own, twice: 20 rounds to learn its speed, then the
// measured run. On a failure the figures stay zero, which main checks before it prints the ratio.
FIGURES_S MeasureLibmodbus(quint16 nPort, int nSeconds)
{
    FIGURES_S stFigures;
    // A short run sizes the measured one to about the same time.
    PeerProcess objProbe;
    if (!objProbe.start(buildtree::ModbusTcpPeer(), {"bench", QString::number(nPort), "20", QString::number(POINT_COUNT)})
        || !objProbe.waitForEnd(60000))
        return stFigures;
    const QList<QByteArray> lstProbe = objProbe.output().trimmed().split(' ');
    // Scales the probe up to nSeconds: 20 rounds in 50 ms with 2 seconds asked give 20 * 2 * 1000
    // / 50 = 800 rounds. The result is held between 20 and 100,000. A missing time reads as 0 and
    // is raised to 1 ms, so it cannot divide by zero.
    const int nRounds = int(std::min<qint64>(100000, std::max<qint64>(20, 20 * nSeconds * 1000 / std::max(1, lstProbe.value(3).toInt()))));

    PeerProcess objClient;
    if (!objClient.start(buildtree::ModbusTcpPeer(), {"bench", QString::number(nPort), QString::number(nRounds),
                                                   QString::number(POINT_COUNT)})
        || !objClient.waitForEnd(120000))
        return stFigures;
    const QList<QByteArray> lstWords = objClient.output().trimmed().split(' ');
    // The line expected is BENCH, rounds, requests in total, milliseconds. Anything else leaves
    // the figures at zero.
    if (lstWords.size() != 4 || lstWords.at(0) != "BENCH")
        return stFigures;
    stFigures.nRounds = lstWords.at(1).toInt();
    // The client reports the total, so 6,400 requests over 800 rounds become 8 a round.
    stFigures.nReqsPerRound = lstWords.at(2).toInt() / std::max(1, stFigures.nRounds);
    stFigures.fRoundsPerSec = stFigures.nRounds * 1000.0 / std::max(1, lstWords.at(3).toInt());
    return stFigures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    // atoi gives 0 for text that is no number, so such an argument means 1 second, not the default
    // of 2.
    const int nSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 2;

    PeerProcess objServer;
    const quint16 nPort = peers::FreeTcpPort();
    if (!peers::StartModbusTcpServer(objServer, nPort)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(objServer.lastError()));
        return 1;
    }
    // Called for the instance, not for its return value; DeleteInstance at the end is its
    // counterpart.
    CPortMgr::GetInstance();
    const quint32 nDeviceID = MakeMaster(nPort);

    std::printf("%d holding registers of one libmodbus TCP server, %d s per figure\n", POINT_COUNT, nSeconds);
    std::printf("%-22s %15s %10s %12s\n", "reader", "requests/round", "rounds", "rounds/s");
    // The index is the PackWay value handed to MeasureWay, so the order of the names matters. The
    // ratio at the end relies on index 1 being the way by address.
    const char *arrNames[] = {"master, by line", "master, by address", "master, by list order"};
    FIGURES_S arrOurs[3];
    for (quint16 nWay = 0; nWay < 3; ++nWay) {
        arrOurs[nWay] = MeasureWay(nDeviceID, nWay, nSeconds);
        std::printf("%-22s %15d %10d %12.1f\n", arrNames[nWay], arrOurs[nWay].nReqsPerRound, arrOurs[nWay].nRounds,
                    arrOurs[nWay].fRoundsPerSec);
        // Each row takes seconds to measure; the flush shows it at once even when the output goes
        // to a pipe.
        std::fflush(stdout);
    }
    const FIGURES_S stPeer = MeasureLibmodbus(nPort, nSeconds);
    std::printf("%-22s %15d %10d %12.1f\n", "libmodbus client", stPeer.nReqsPerRound, stPeer.nRounds,
                stPeer.fRoundsPerSec);
    if (stPeer.fRoundsPerSec > 0)
        std::printf("ratio master by address / libmodbus: %.2f\n", arrOurs[1].fRoundsPerSec / stPeer.fRoundsPerSec);

    // The port manager goes before the server it has connections to. The masters are already gone,
    // since each lived only inside its MeasureWay call.
    CPortMgr::DeleteInstance();
    objServer.stop();
    return 0;
}

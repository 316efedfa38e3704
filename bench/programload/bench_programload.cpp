// The korvant program itself, as a user runs it: the executable started
// headless with its default settings (so the frame log records every frame)
// and a profile, against libmodbus peers on 127.0.0.1, all in one run.
// Rounds are interleaved and medians shown, with the CPU each thread of
// korvant used meanwhile (per cent of one core):
// - a simulated slave answering a libmodbus client loop (10 holding
//   registers a request, one in flight) vs a libmodbus server;
// - a master polling 10 holding registers, one request at a time and
//   asynchronously with a window of 15, vs a libmodbus client loop against
//   the same libmodbus server, which counts the requests;
// - the GUI thread under a paced flood of frames: its CPU and, on an X
//   server of its own (Xvfb), how long it takes to answer the window
//   manager's ping, which it answers between its input events;
// - start-up: from exec to the slave's first answer with a large profile
//   (100 slaves of 1,000 points) vs xmllint parsing the same file, and the
//   program's peak resident size.
// bench/load measures the device runtime apart from the program.
//
// Usage: bench_programload [requests per round, default 20000] [rounds, default 5]
//        bench_programload --short   (one small round of each, for CI)
// KORVANT_BENCH_PROGRAM names another korvant executable to measure (an
// older build, say) in place of the one built beside the benchmark;
// KORVANT_BENCH_DIR an empty folder to work in and leave behind (profiles,
// the program's copy and its settings), to look into a run afterwards;
// KORVANT_BENCH_PARTS some of "throughput,flood,startup" to run only those.

#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/xvfbdisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int REGISTERS = 10;
constexpr int ASYNC_WINDOW = 15;
// One client in flight a channel does not reach the flood's rate on its own.
constexpr int FLOOD_CHANNELS = 4;
constexpr int WAIT_MS = 30000;
const QString SERVER_CHANNEL = QStringLiteral("NET1");
const QString CLIENT_CHANNEL = QStringLiteral("NET2");

// Set when a part could not measure what it should (korvant did not
// start, answer or poll): the run then ends with a failure, so a smoke run
// of the benchmark catches a broken program.
bool g_bFailed = false;

double Checked(double fFigure)
{
    if (fFigure <= 0.0)
        g_bFailed = true;
    return fFigure;
}

struct SETTINGS_S
{
    bool bShort = false;
    int nCount = 20000;               // requests a round
    int nRounds = 5;
    int nFloodFramesPerSec = 30000;
    int nFloodSeconds = 4;
    int nStartDevices = 100;
    int nStartPoints = 1000;
    int nStartRounds = 3;
};

double Median(QList<double> lstValues)
{
    if (lstValues.isEmpty())
        return 0.0;
    std::sort(lstValues.begin(), lstValues.end());
    const int nMid = lstValues.size() / 2;
    return lstValues.size() % 2 ? lstValues.at(nMid) : (lstValues.at(nMid - 1) + lstValues.at(nMid)) / 2;
}

void Wait(int nMs)
{
    QDeadlineTimer objUntil(nMs);
    while (!objUntil.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// CPU ticks (user and system) of every thread of a process by thread id,
// with the thread's name.
struct THREAD_TICKS_S
{
    QString strName;
    qint64 nTicks = 0;
};

QMap<QString, THREAD_TICKS_S> ThreadTicks(qint64 nPid)
{
    QMap<QString, THREAD_TICKS_S> mapTicks;
    const QStringList lstTasks =
        QDir(QString("/proc/%1/task").arg(nPid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strTask : lstTasks) {
        QFile objStat(QString("/proc/%1/task/%2/stat").arg(nPid).arg(strTask));
        if (!objStat.open(QIODevice::ReadOnly))
            continue;
        // The name is in parentheses; utime and stime are fields 12 and 13 after it.
        const QByteArray objLine = objStat.readAll();
        const int nOpen = objLine.indexOf('(');
        const int nClose = objLine.lastIndexOf(')');
        const QList<QByteArray> lstFields = objLine.mid(nClose + 2).split(' ');
        if (nOpen < 0 || lstFields.size() <= 12)
            continue;
        mapTicks.insert(strTask, {QString::fromLatin1(objLine.mid(nOpen + 1, nClose - nOpen - 1)),
                                  lstFields.at(11).toLongLong() + lstFields.at(12).toLongLong()});
    }
    return mapTicks;
}

// Per cent of one core by thread name (threads of one name added up)
// between two readings nMs apart.
QMap<QString, double> CpuByName(const QMap<QString, THREAD_TICKS_S> &mapBefore,
                                const QMap<QString, THREAD_TICKS_S> &mapAfter, double fMs)
{
    QMap<QString, double> mapPercent;
    const double fTickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
        const qint64 nBefore = mapBefore.value(it.key()).nTicks;
        mapPercent[it.value().strName] += double(it.value().nTicks - nBefore) * fTickMs * 100.0 / std::max(1.0, fMs);
    }
    return mapPercent;
}

// The medians of several rounds' figures, by thread name.
QMap<QString, double> MedianCpu(const QList<QMap<QString, double>> &lstRounds)
{
    QMap<QString, QList<double>> mapAll;
    for (const QMap<QString, double> &mapRound : lstRounds) {
        for (auto it = mapRound.cbegin(); it != mapRound.cend(); ++it)
            mapAll[it.key()].append(it.value());
    }
    QMap<QString, double> mapMedian;
    for (auto it = mapAll.cbegin(); it != mapAll.cend(); ++it) {
        QList<double> lstValues = it.value();
        while (lstValues.size() < lstRounds.size())
            lstValues.append(0.0);
        mapMedian.insert(it.key(), Median(lstValues));
    }
    return mapMedian;
}

// The CPU of each thread in per cent of a core; with the rate of requests,
// the CPU time of the whole program a request, which depends less on how
// busy the machine is than the rate.
void PrintCpu(const char *szWhat, const QMap<QString, double> &mapCpu, double fRate = 0.0)
{
    if (fRate > 0) {
        double fSum = 0.0;
        for (double fPercent : mapCpu)
            fSum += fPercent;
        std::printf("    korvant CPU a request %.1f us;", fSum / 100.0 / fRate * 1e6);
    }
    std::printf("    korvant CPU %s:", szWhat);
    QList<QPair<double, QString>> lstSorted;
    for (auto it = mapCpu.cbegin(); it != mapCpu.cend(); ++it)
        lstSorted.append({-it.value(), it.key()});
    std::sort(lstSorted.begin(), lstSorted.end());
    for (const auto &objItem : qAsConst(lstSorted)) {
        if (-objItem.first >= 0.5)
            std::printf("  %s %.0f%%", qPrintable(objItem.second), -objItem.first);
    }
    std::printf("\n");
}

void PrintRates(const char *szWhat, double fOurs, const char *szPeer, double fPeer)
{
    std::printf("  %-34s korvant %9.0f/s   %s %9.0f/s   ratio %.2f\n", szWhat, fOurs, szPeer, fPeer,
                fPeer > 0 ? fOurs / fPeer : 0.0);
}

// ---- profiles -------------------------------------------------------------

DEVICE_DATA_PARA_S Register(quint16 nAddr, int nValue)
{
    DEVICE_DATA_PARA_S stPoint;
    stPoint.BLOCK = DATA_BLOCK_HOLDING_REGS;
    SetDataCfgDefaults(stPoint);
    stPoint.Addr = nAddr;
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.VALUE.Coef_a = QString::number(nValue);
    return stPoint;
}

void AddChannel(const QString &strName, quint16 nLinkMode, quint16 nTransMode, quint16 nPort)
{
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(strName, stChannel);
    stChannel.LinkMode = nLinkMode;
    stChannel.TransMode = nTransMode;
    stChannel.cip = "--";
    stChannel.mintv = 0;
    stChannel.MaxAsynNum = ASYNC_WINDOW;
    stChannel.DesIP = "127.0.0.1";
    stChannel.LocalPortID = nLinkMode == 1 ? nPort : 0;
    stChannel.DesPortID = nLinkMode == 1 ? 0 : nPort;
    SetNetLinkCfg(stChannel);
}

// Slaves 1..nDevices on a TCP server channel, each with nPoints holding
// registers from address 0.
bool SaveSlaveProfile(const QString &strPath, quint16 nPort, int nDevices, int nPoints)
{
    ClearProjectCfg();
    AddChannel(SERVER_CHANNEL, 1, 2, nPort);
    QList<quint32> lstIDs;
    AddDeviceCfgs({SERVER_CHANNEL}, lstIDs, DEV_TYPE_MB_SLAVE, 1, quint16(nDevices));
    for (quint32 nID : qAsConst(lstIDs)) {
        QList<DEVICE_DATA_PARA_S> lstPoints;
        for (int i = 0; i < nPoints; ++i)
            lstPoints.append(Register(quint16(i), i % 30000));
        InsertDeviceDataCfgs(nID, lstPoints, 0);
    }
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

// A slave of nPoints holding registers on each of nChannels TCP server
// channel (NET1, NET2, ...), one a port.
bool SaveFloodProfile(const QString &strPath, const QList<quint16> &lstPorts, int nPoints)
{
    ClearProjectCfg();
    for (int nChannel = 0; nChannel < lstPorts.size(); ++nChannel) {
        const QString strChannel = QString("NET%1").arg(nChannel + 1);
        AddChannel(strChannel, 1, 2, lstPorts.at(nChannel));
        QList<quint32> lstIDs;
        AddDeviceCfgs({strChannel}, lstIDs, DEV_TYPE_MB_SLAVE, 1, 1);
        QList<DEVICE_DATA_PARA_S> lstPoints;
        for (int i = 0; i < nPoints; ++i)
            lstPoints.append(Register(quint16(i), i));
        InsertDeviceDataCfgs(lstIDs.at(0), lstPoints, 0);
    }
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

// A master polling cyclically without pause: nRequests reads of 10 holding
// registers, 100 addresses apart so none merge.
bool SaveMasterProfile(const QString &strPath, quint16 nServerPort, quint16 nTransMode, int nRequests)
{
    ClearProjectCfg();
    AddChannel(CLIENT_CHANNEL, 0, nTransMode, nServerPort);
    QList<quint32> lstIDs;
    AddDeviceCfgs({CLIENT_CHANNEL}, lstIDs, DEV_TYPE_MB_MASTER, 1, 1);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(lstIDs.at(0), stDevice);
    stDevice.BathReadMode = 2;
    stDevice.p_invl = 0;
    SetDeviceCfg(stDevice);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (int nReq = 0; nReq < nRequests; ++nReq) {
        for (int i = 0; i < REGISTERS; ++i)
            lstPoints.append(Register(quint16(nReq * 100 + i), 0));
    }
    InsertDeviceDataCfgs(lstIDs.at(0), lstPoints, 0);
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

// ---- the program -----------------------------------------------------------

// korvant from its own folder (no app_para.ini: default settings).
class Program
{
public:
    explicit Program(const QString &strDir) : m_strDir(strDir) {}

    bool Start(const QString &strProfile, const QProcessEnvironment &objEnv = offscreen())
    {
        m_objProc.process().setWorkingDirectory(m_strDir);
        m_objProc.process().setProcessEnvironment(objEnv);
        return m_objProc.start(QDir(m_strDir).filePath("korvant"), {strProfile});
    }
    bool Stop()
    {
        if (!m_objProc.isRunning())
            return true;
        ::kill(pid_t(Pid()), SIGTERM);
        return m_objProc.waitForEnd(WAIT_MS);
    }
    qint64 Pid() { return m_objProc.process().processId(); }
    bool IsRunning() const { return m_objProc.isRunning(); }
    PeerProcess &Process() { return m_objProc; }

    // The peak resident size so far, in MiB.
    double PeakMiB()
    {
        QFile objStatus(QString("/proc/%1/status").arg(Pid()));
        if (!objStatus.open(QIODevice::ReadOnly))
            return 0.0;
        for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
            if (objLine.startsWith("VmHWM:"))
                return objLine.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return 0.0;
    }

    static QProcessEnvironment offscreen()
    {
        QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
        objEnv.insert("QT_QPA_PLATFORM", "offscreen");
        return objEnv;
    }

private:
    QString m_strDir;
    PeerProcess m_objProc;
};

// A libmodbus client loop of nCount reads of 10 registers (at most nRate a
// second when given); requests per second, 0 on failure. A channel that
// still holds its last client turns a new one away: tried again until it
// gets through.
double ClientLoop(quint16 nPort, int nCount, int nRate = 0)
{
    QDeadlineTimer objUntil(WAIT_MS);
    while (!objUntil.hasExpired()) {
        PeerProcess objClient;
        QString strOp = QString("bench:%1:%2").arg(nCount).arg(REGISTERS);
        if (nRate > 0)
            strOp += QString(":%1").arg(nRate);
        if (!objClient.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", strOp})
            || !objClient.waitForEnd(120000))
            return 0.0;
        for (const QByteArray &objLine : objClient.output().split('\n')) {
            const QList<QByteArray> lstWords = objLine.trimmed().split(' ');
            if (lstWords.size() == 3 && lstWords.at(0) == "BENCH")
                return nCount * 1000.0 / std::max(1, lstWords.at(2).toInt());
        }
        Wait(20);
    }
    return 0.0;
}

// The latest "AT <requests> <ms>" of the counting server.
bool LatestCount(PeerProcess &objServer, qint64 &nRequests, qint64 &nMs)
{
    const QList<QByteArray> lstLines = objServer.output().trimmed().split('\n');
    for (int i = lstLines.size() - 1; i >= 0; --i) {
        const QList<QByteArray> lstWords = lstLines.at(i).trimmed().split(' ');
        if (lstWords.size() == 3 && lstWords.at(0) == "AT") {
            nRequests = lstWords.at(1).toLongLong();
            nMs = lstWords.at(2).toLongLong();
            return true;
        }
    }
    return false;
}

// Round trips a second of a korvant master against the counting server,
// over nCount requests after a warm-up; the CPU of korvant's threads meanwhile.
double MasterRate(const QString &strProgramDir, const QString &strProfile, PeerProcess &objServer, int nCount,
                  QMap<QString, double> &mapCpu)
{
    Program objProgram(strProgramDir);
    if (!objProgram.Start(strProfile))
        return 0.0;
    qint64 nStartReq = 0, nStartMs = 0, nReq = 0, nMs = 0;
    qint64 nBase = -1;
    QDeadlineTimer objUntil(WAIT_MS);
    // Warm-up: the first requests after the link is up are left out.
    while (!objUntil.hasExpired()) {
        Wait(5);
        if (!LatestCount(objServer, nReq, nMs))
            continue;
        if (nBase < 0)
            nBase = nReq;
        if (nReq - nBase >= std::max(500, nCount / 10))
            break;
    }
    LatestCount(objServer, nStartReq, nStartMs);
    const auto mapBefore = ThreadTicks(objProgram.Pid());
    QElapsedTimer objClock;
    objClock.start();
    while (!objUntil.hasExpired() && LatestCount(objServer, nReq, nMs) && nReq - nStartReq < nCount)
        Wait(5);
    mapCpu = CpuByName(mapBefore, ThreadTicks(objProgram.Pid()), double(objClock.nsecsElapsed()) / 1e6);
    objProgram.Stop();
    if (nReq - nStartReq < nCount || nMs <= nStartMs)
        return 0.0;
    return double(nReq - nStartReq) * 1000.0 / double(nMs - nStartMs);
}

// ---- the parts of the run ------------------------------------------------

void Throughput(const SETTINGS_S &stSet, const QString &strDir)
{
    const quint16 nSlavePort = peers::FreeTcpPort();
    const quint16 nPeerSlavePort = peers::FreeTcpPort();
    const quint16 nCountPort = peers::FreeTcpPort();
    const QString strSlave = QDir(strDir).filePath("slave.kel");
    const QString strSync = QDir(strDir).filePath("master-sync.kel");
    const QString strAsync = QDir(strDir).filePath("master-async.kel");
    if (!SaveSlaveProfile(strSlave, nSlavePort, 1, REGISTERS) || !SaveMasterProfile(strSync, nCountPort, 2, 1)
        || !SaveMasterProfile(strAsync, nCountPort, 3, ASYNC_WINDOW)) {
        std::fprintf(stderr, "profiles not saved\n");
        g_bFailed = true;
        return;
    }
    PeerProcess objPeerSlave;
    PeerProcess objCounter;
    const auto ready = [](PeerProcess &objPeer) { return [&objPeer] { return objPeer.output().contains("READY"); }; };
    if (!objPeerSlave.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerSlavePort), "1"},
                            ready(objPeerSlave))
        || !objCounter.start(buildtree::ModbusTcpPeer(), {"count", QString::number(nCountPort), "500"},
                             ready(objCounter))) {
        std::fprintf(stderr, "libmodbus server did not start\n");
        g_bFailed = true;
        return;
    }
    Program objSlave(strDir);
    if (!objSlave.Start(strSlave) || !peers::WaitForTcpPort(nSlavePort, WAIT_MS)) {
        std::fprintf(stderr, "korvant did not start: %s\n", qPrintable(objSlave.Process().lastError()));
        g_bFailed = true;
        return;
    }

    QList<double> lstSlave, lstPeerSlave, lstSync, lstAsync, lstLoop;
    QList<QMap<QString, double>> lstSlaveCpu, lstSyncCpu, lstAsyncCpu;
    for (int nRound = 0; nRound < stSet.nRounds; ++nRound) {
        const auto mapBefore = ThreadTicks(objSlave.Pid());
        QElapsedTimer objClock;
        objClock.start();
        lstSlave << Checked(ClientLoop(nSlavePort, stSet.nCount));
        lstSlaveCpu << CpuByName(mapBefore, ThreadTicks(objSlave.Pid()), double(objClock.nsecsElapsed()) / 1e6);
        lstPeerSlave << ClientLoop(nPeerSlavePort, stSet.nCount);
        QMap<QString, double> mapCpu;
        lstSync << Checked(MasterRate(strDir, strSync, objCounter, stSet.nCount, mapCpu));
        lstSyncCpu << mapCpu;
        lstLoop << ClientLoop(nCountPort, stSet.nCount);
        lstAsync << Checked(MasterRate(strDir, strAsync, objCounter, stSet.nCount * 3, mapCpu));
        lstAsyncCpu << mapCpu;
    }
    objSlave.Stop();
    std::printf("Modbus TCP on 127.0.0.1, %d holding registers a request, %d requests a round, "
                "median of %d interleaved rounds; korvant headless, default settings (frame log on)\n",
                REGISTERS, stSet.nCount, stSet.nRounds);
    PrintRates("slave answers", Median(lstSlave), "libmodbus server", Median(lstPeerSlave));
    PrintCpu("while answering", MedianCpu(lstSlaveCpu), Median(lstSlave));
    PrintRates("master, one request at a time", Median(lstSync), "libmodbus client", Median(lstLoop));
    PrintCpu("while polling", MedianCpu(lstSyncCpu), Median(lstSync));
    PrintRates("master, asynchronous window 15", Median(lstAsync), "libmodbus client", Median(lstLoop));
    PrintCpu("while polling", MedianCpu(lstAsyncCpu), Median(lstAsync));
}

// The GUI thread under a paced flood of frames (slaves answering paced
// clients, one a channel, as one client in flight does not reach the rate:
// two frames a request). With Xvfb, the window manager's ping is answered
// meanwhile.
void FrameFlood(const SETTINGS_S &stSet, const QString &strDir)
{
    QList<quint16> lstPorts;
    while (lstPorts.size() < FLOOD_CHANNELS) {
        const quint16 nPort = peers::FreeTcpPort();
        if (!lstPorts.contains(nPort))
            lstPorts << nPort;
    }
    const QString strSlave = QDir(strDir).filePath("flood.kel");
    if (!SaveFloodProfile(strSlave, lstPorts, REGISTERS)) {
        g_bFailed = true;
        return;
    }
    XvfbDisplay objDisplay;
    const bool bDisplay = !stSet.bShort && XvfbDisplay::missingTool({"Xvfb", "xdotool"}).isEmpty()
                          && objDisplay.start();
    Program objProgram(strDir);
    bool bListening = objProgram.Start(strSlave, bDisplay ? objDisplay.environment() : Program::offscreen());
    for (int nChannel = 0; bListening && nChannel < FLOOD_CHANNELS; ++nChannel)
        bListening = peers::WaitForTcpPort(lstPorts.at(nChannel), WAIT_MS);
    if (!bListening) {
        std::fprintf(stderr, "korvant did not start\n");
        g_bFailed = true;
        return;
    }
    QByteArray objWindow;
    if (bDisplay) {
        QDeadlineTimer objUntil(WAIT_MS);
        while (objWindow.isEmpty() && !objUntil.hasExpired()) {
            objWindow = objDisplay.run("xdotool", {"search", "--onlyvisible", "--pid",
                                                   QString::number(objProgram.Pid())})
                            .trimmed()
                            .split('\n')
                            .first();
            Wait(100);
        }
    }
    const int nRate = stSet.nFloodFramesPerSec / 2;
    const int nClientRate = nRate / FLOOD_CHANNELS;
    const int nClientRequests = nClientRate * stSet.nFloodSeconds;
    // An idle GUI thread first: the ping with nothing to do.
    QByteArray objIdlePing;
    PeerProcess objPing;
    const QStringList lstPing{QString::fromLatin1(objWindow), QString::number(stSet.nFloodSeconds * 10), "80"};
    QProcessEnvironment objPingEnv = objDisplay.environment();
    if (!objWindow.isEmpty()) {
        objPing.process().setProcessEnvironment(objPingEnv);
        if (objPing.start(buildtree::Beside("xping"), lstPing) && objPing.waitForEnd(WAIT_MS))
            objIdlePing = objPing.output().trimmed();
    }
    Wait(300);
    PeerProcess arrClients[FLOOD_CHANNELS];
    const auto mapBefore = ThreadTicks(objProgram.Pid());
    QElapsedTimer objClock;
    objClock.start();
    for (int nChannel = 0; nChannel < FLOOD_CHANNELS; ++nChannel) {
        arrClients[nChannel].start(buildtree::ModbusRtuPeer(),
                                   {"client", QString("tcp:%1").arg(lstPorts.at(nChannel)), "1",
                                    QString("bench:%1:%2:%3").arg(nClientRequests).arg(REGISTERS).arg(nClientRate)});
    }
    QByteArray objFloodPing;
    if (!objWindow.isEmpty()) {
        Wait(200);
        if (objPing.start(buildtree::Beside("xping"), lstPing) && objPing.waitForEnd(WAIT_MS))
            objFloodPing = objPing.output().trimmed();
    }
    for (PeerProcess &objClient : arrClients)
        objClient.waitForEnd(120000);
    const double fFloodMs = double(objClock.nsecsElapsed()) / 1e6;
    const QMap<QString, double> mapCpu = CpuByName(mapBefore, ThreadTicks(objProgram.Pid()), fFloodMs);
    // The frames still queued reach the view at the next ticks: the GUI
    // thread's time until the backlog is gone counts too.
    const auto mapDrain = ThreadTicks(objProgram.Pid());
    Wait(1000);
    const QMap<QString, double> mapAfter =
        CpuByName(mapDrain, ThreadTicks(objProgram.Pid()), 1000.0);
    objProgram.Stop();

    // Each client's own time for its requests; the slowest gives the rate reached.
    int nSlowestMs = 0;
    for (PeerProcess &objClient : arrClients) {
        const QList<QByteArray> lstWords = objClient.output().trimmed().split(' ');
        if (lstWords.size() != 3 || lstWords.at(0) != "BENCH")
            g_bFailed = true;
        else
            nSlowestMs = std::max(nSlowestMs, lstWords.at(2).toInt());
    }
    const double fAchieved =
        2.0 * nClientRequests * FLOOD_CHANNELS * 1000.0 / std::max(1, nSlowestMs);
    std::printf("Frame flood: slaves on %d channels answering clients paced at %d requests/s in all (%d frames/s "
                "asked, %.0f frames/s reached) for %d s, frame log on%s\n",
                FLOOD_CHANNELS, nClientRate * FLOOD_CHANNELS, stSet.nFloodFramesPerSec, fAchieved,
                stSet.nFloodSeconds,
                bDisplay ? ", on Xvfb" : ", offscreen");
    std::printf("    GUI thread (korvant) %.0f%% of a core during the flood, %.0f%% in the second after it\n",
                mapCpu.value("korvant"), mapAfter.value("korvant"));
    PrintCpu("during the flood", mapCpu);
    if (!objWindow.isEmpty()) {
        std::printf("    window manager ping answered (PING answered median p95 max, ms): idle \"%s\", "
                    "flood \"%s\"\n",
                    objIdlePing.constData(), objFloodPing.constData());
    } else {
        std::printf("    (no Xvfb: the ping was not measured)\n");
    }
}

// From exec to the slave's first answer with a large profile, vs xmllint
// parsing the same file; the program's peak resident size.
void StartUp(const SETTINGS_S &stSet, const QString &strDir)
{
    const quint16 nPort = peers::FreeTcpPort();
    const QString strProfile = QDir(strDir).filePath("big.kel");
    if (!SaveSlaveProfile(strProfile, nPort, stSet.nStartDevices, stSet.nStartPoints)) {
        g_bFailed = true;
        return;
    }
    QList<double> lstOurs, lstPeer, lstPeak;
    for (int nRound = 0; nRound < stSet.nStartRounds; ++nRound) {
        QElapsedTimer objClock;
        objClock.start();
        PeerProcess objLint;
        if (objLint.start("xmllint", {"--noout", strProfile}) && objLint.waitForEnd(120000))
            lstPeer << double(objClock.nsecsElapsed()) / 1e6;

        Program objProgram(strDir);
        objClock.restart();
        if (!objProgram.Start(strProfile))
            continue;
        bool bAnswered = false;
        QDeadlineTimer objUntil(120000);
        while (!bAnswered && !objUntil.hasExpired() && objProgram.IsRunning()) {
            if (!peers::IsListening(nPort)) {
                QThread::usleep(500);
                continue;
            }
            PeerProcess objClient;
            bAnswered = objClient.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1",
                                                                  "r3:0:1"})
                        && objClient.waitForEnd(WAIT_MS) && objClient.output().startsWith("OK");
        }
        const double fMs = double(objClock.nsecsElapsed()) / 1e6;
        if (bAnswered)
            lstOurs << fMs;
        else
            g_bFailed = true;
        Wait(500);
        lstPeak << objProgram.PeakMiB();
        objProgram.Stop();
    }
    std::printf("Start-up with %d slaves of %d points (profile %.1f MiB), median of %d rounds\n",
                stSet.nStartDevices, stSet.nStartPoints, double(QFileInfo(strProfile).size()) / 1048576.0,
                stSet.nStartRounds);
    std::printf("  exec to the first answer       korvant %8.0f ms   xmllint --noout %8.0f ms   ratio %.2f\n",
                Median(lstOurs), Median(lstPeer), Median(lstPeer) > 0 ? Median(lstOurs) / Median(lstPeer) : 0.0);
    std::printf("  korvant peak resident size     %.0f MiB\n", Median(lstPeak));
}

double LoadAverage()
{
    QFile objLoad("/proc/loadavg");
    return objLoad.open(QIODevice::ReadOnly) ? objLoad.readAll().split(' ').first().toDouble() : -1.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    SETTINGS_S stSet;
    if (argc > 1 && QByteArray(argv[1]) == "--short") {
        stSet.bShort = true;
        stSet.nCount = 2000;
        stSet.nRounds = 1;
        stSet.nFloodSeconds = 1;
        stSet.nStartDevices = 5;
        stSet.nStartPoints = 100;
        stSet.nStartRounds = 1;
    } else {
        if (argc > 1)
            stSet.nCount = std::max(100, std::atoi(argv[1]));
        if (argc > 2)
            stSet.nRounds = std::max(1, std::atoi(argv[2]));
    }
    QTemporaryDir objTempDir;
    const QString strDir = qEnvironmentVariable("KORVANT_BENCH_DIR", objTempDir.path());
    const QString strProgram = qEnvironmentVariable("KORVANT_BENCH_PROGRAM", buildtree::Program());
    if (strDir.isEmpty() || !QFile::copy(strProgram, QDir(strDir).filePath("korvant"))) {
        std::fprintf(stderr, "cannot copy the korvant program\n");
        return 1;
    }
    std::printf("korvant: %s\nLoad average at the start: %.2f on %ld CPUs\n", qPrintable(strProgram), LoadAverage(),
                sysconf(_SC_NPROCESSORS_ONLN));
    const QStringList lstParts =
        qEnvironmentVariable("KORVANT_BENCH_PARTS", "throughput,flood,startup").split(',', Qt::SkipEmptyParts);
    if (lstParts.contains("throughput"))
        Throughput(stSet, strDir);
    if (lstParts.contains("flood"))
        FrameFlood(stSet, strDir);
    if (lstParts.contains("startup"))
        StartUp(stSet, strDir);
    std::printf("Load average at the end: %.2f\n", LoadAverage());
    if (g_bFailed)
        std::fprintf(stderr, "some figures could not be measured\n");
    return g_bFailed ? 1 : 0;
}

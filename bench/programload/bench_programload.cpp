// The korvant program itself, as a user runs it: the executable started
// headless with its default settings (so the frame log records every frame)
// and a profile, against libmodbus peers on 127.0.0.1, all in one run.
// Rounds are interleaved and medians shown, each round run unpinned, with
// every process of the exchange pinned to the same 4 cores and to the same
// 2 cores (taskset), as on users' smaller machines; the CPU of both sides
// is counted, korvant's and its libmodbus peer's:
// - a simulated slave answering a libmodbus client loop (10 holding
//   registers a request, one in flight) vs a libmodbus server: requests a
//   second and the CPU a request of server and client;
// - the same slave and server under a client paced at one request a
//   millisecond and one every 10 ms: per cent of a core over the client's
//   3 s (its connection's start too) and from its first second on; a
//   second libmodbus server, paced the same way right after the first,
//   gives each round's ratio of two equal servers: the floor of what one
//   round's ratio can tell on the machine; and the same paces with the
//   servers asked side by side, a client of each running at the same time,
//   so all of them see the same machine in a round: their CPU over the
//   clients' run, in ms, and over its steady poll (from the first second to
//   half a second before the end, the connection's start and end left out);
//   with them a libmodbus server holding as much written memory as
//   korvant's anonymous memory, which shows what a machine charges a
//   process for its size alone;
// - one connection as a master that connects for each poll makes it (3
//   requests at 10 ms after a quiet while): korvant's CPU and libmodbus'
//   server's, the close's handling included;
// - masters that connect for each poll, one after the other (3 requests at
//   10 ms, then closed): korvant's CPU a connection against libmodbus'
//   server's and a second one's, with each of korvant's threads' CPU and
//   wake-ups a connection, unpinned and pinned to the machine's last two cores;
// - the slave idle, no client: CPU and wake-ups a second of each thread;
// - a master polling 10 holding registers, one request at a time (with no
//   gap between requests, and with a new channel's gap of 5 ms, which is
//   what users get unless they change it) and asynchronously with a window
//   of 15, vs a libmodbus client loop against
//   the same libmodbus server, which counts the requests (libmodbus has no
//   pipelining client: the window is set against the one-at-a-time loop);
// - the GUI thread under a paced flood of frames: its CPU and, on an X
//   server of its own (Xvfb), how long it takes to answer the window
//   manager's ping, which it answers between its input events, with the
//   frame log hidden and with it open and following the new lines;
// - start-up: from exec to the slave's first answer with a large profile
//   (100 slaves of 1,000 points) vs xmllint parsing the same file (into a
//   tree, and streaming it), and the program's peak resident size.
// - on request only (KORVANT_BENCH_PARTS=instructions, needs valgrind): the
//   instructions behind each answer of the headless slave vs libmodbus'
//   server, counted by callgrind in all threads over 1,000 reads;
// - on request only (KORVANT_BENCH_PARTS=masterinstructions, valgrind): the
//   instructions behind each request of the headless master polling one
//   request at a time vs the libmodbus client loop, over 2,000 requests,
//   with each thread's share.
// bench/load measures the device runtime apart from the program.
//
// Usage: bench_programload [requests per round, default 20000] [rounds, default 5]
//        bench_programload --short   (one small round of each, for CI)
// KORVANT_BENCH_PROGRAM names another korvant executable to measure (an
// older build, say) in place of the one built beside the benchmark;
// KORVANT_BENCH_DIR an empty folder to work in and leave behind (profiles,
// the program's copy and its settings), to look into a run afterwards;
// KORVANT_BENCH_PARTS some of "throughput,connection,flood,startup,instructions,
// masterinstructions" to run only those ("slave" or "master" for half of the
// throughput part; the default leaves both instruction counts out);
// KORVANT_BENCH_CPUS2 and KORVANT_BENCH_CPUS4 the cores of the pinned runs
// (taskset lists, default 2,3 and 2-5); KORVANT_BENCH_CONN_CPUS the cores of
// the pinned connection rows (default the machine's last two).

#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/median.h"
#include "support/peerprocess.h"
#include "support/windowdriver/windowdriver.h"
#include "support/xvfbdisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int REGISTERS = 10;
constexpr int ASYNC_WINDOW = 15;
// One client in flight a channel does not reach the flood's rate on its own.
constexpr int FLOOD_CHANNELS = 4;
constexpr int WAIT_MS = 30000;
constexpr int MASTER_WARMUP_MS = 1000;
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
    int nPaceMs = 3000;               // a paced client's run
    int nIdleMs = 4000;
};

void Wait(int nMs)
{
    QDeadlineTimer objUntil(nMs);
    while (!objUntil.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// CPU time (nanoseconds on a processor) and voluntary context switches
// (each a sleep the thread woke from) of every thread of a process by
// thread id, with the thread's name.
struct THREAD_USE_S
{
    QString strName;
    qint64 nCpuNs = 0;
    qint64 nWakeups = 0;
};

QByteArray ReadProc(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

QMap<QString, THREAD_USE_S> ThreadUse(qint64 nPid)
{
    QMap<QString, THREAD_USE_S> mapUse;
    const QString strTasks = QString("/proc/%1/task").arg(nPid);
    for (const QString &strTask : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString strDir = strTasks + QLatin1Char('/') + strTask;
        const QByteArray objSched = ReadProc(strDir + "/schedstat");
        if (objSched.isEmpty())
            continue;
        THREAD_USE_S stUse;
        stUse.strName = QString::fromLatin1(ReadProc(strDir + "/comm").trimmed());
        stUse.nCpuNs = objSched.split(' ').first().toLongLong();
        for (const QByteArray &objLine : ReadProc(strDir + "/status").split('\n')) {
            if (objLine.startsWith("voluntary_ctxt_switches:"))
                stUse.nWakeups = objLine.mid(24).trimmed().toLongLong();
        }
        mapUse.insert(strTask, stUse);
    }
    return mapUse;
}

qint64 ProcessCpuNs(qint64 nPid)
{
    qint64 nNs = 0;
    for (const THREAD_USE_S &stUse : ThreadUse(nPid))
        nNs += stUse.nCpuNs;
    return nNs;
}

// A process's anonymous resident memory (heap, stacks, written pages), in
// MiB (0 when unknown). Pages mapped from files are left out: on the machines
// we measure on, a server holding 60 MiB of a mapped file costs what a small
// one does at a slow pace, while one holding written memory costs more.
int AnonymousMiB(qint64 nPid)
{
    for (const QByteArray &objLine : ReadProc(QString("/proc/%1/status").arg(nPid)).split('\n')) {
        if (objLine.startsWith("RssAnon:"))
            return int((objLine.mid(8).trimmed().split(' ').first().toLongLong() + 512) / 1024);
    }
    return 0;
}

// Per cent of one core by thread name (threads of one name added up)
// between two readings fMs apart; with bWakeups, wake-ups a second instead.
QMap<QString, double> CpuByName(const QMap<QString, THREAD_USE_S> &mapBefore,
                                const QMap<QString, THREAD_USE_S> &mapAfter, double fMs, bool bWakeups = false)
{
    QMap<QString, double> mapPercent;
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
        const THREAD_USE_S stBefore = mapBefore.value(it.key());
        mapPercent[it.value().strName] +=
            bWakeups ? double(it.value().nWakeups - stBefore.nWakeups) * 1000.0 / std::max(1.0, fMs)
                     : double(it.value().nCpuNs - stBefore.nCpuNs) / 1e4 / std::max(1.0, fMs);
    }
    return mapPercent;
}

double Sum(const QMap<QString, double> &mapFigures)
{
    double fSum = 0.0;
    for (double fFigure : mapFigures)
        fSum += fFigure;
    return fSum;
}

// The cores a run is pinned to; an empty list leaves it unpinned, on the
// cores the benchmark itself was given (all of them, unless it was started
// under taskset).
struct PIN_S
{
    QString strName;
    QString strCpus;
};

cpu_set_t CpuSet(const QString &strCpus)
{
    cpu_set_t stSet;
    CPU_ZERO(&stSet);
    if (strCpus.isEmpty()) {
        if (sched_getaffinity(0, sizeof(stSet), &stSet) != 0) {
            for (long i = 0; i < sysconf(_SC_NPROCESSORS_ONLN); ++i)
                CPU_SET(int(i), &stSet);
        }
        return stSet;
    }
    for (const QString &strPart : strCpus.split(',', Qt::SkipEmptyParts)) {
        const QStringList lstRange = strPart.split('-');
        for (int i = lstRange.first().toInt(); i <= lstRange.last().toInt(); ++i)
            CPU_SET(i, &stSet);
    }
    return stSet;
}

// Every thread of a running process onto the pin's cores.
void Pin(qint64 nPid, const PIN_S &stPin)
{
    const cpu_set_t stSet = CpuSet(stPin.strCpus);
    for (const QString &strTask : QDir(QString("/proc/%1/task").arg(nPid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(pid_t(strTask.toInt()), sizeof(stSet), &stSet);
}

// A program and its arguments, started on the pin's cores.
QPair<QString, QStringList> Pinned(const PIN_S &stPin, const QString &strProgram, const QStringList &lstArgs)
{
    if (stPin.strCpus.isEmpty())
        return {strProgram, lstArgs};
    return {QStringLiteral("taskset"), QStringList{"-c", stPin.strCpus, strProgram} + lstArgs};
}

// The medians of several rounds' figures, by thread name.
// The mean of the rounds' figures by thread: for a rare event (a timer of
// 10 s in idle rounds of 4 s), which the median of a few rounds hides.
QMap<QString, double> MeanCpu(const QList<QMap<QString, double>> &lstRounds)
{
    QMap<QString, double> mapMean;
    for (const QMap<QString, double> &mapRound : lstRounds) {
        for (auto it = mapRound.cbegin(); it != mapRound.cend(); ++it)
            mapMean[it.key()] += it.value() / double(lstRounds.size());
    }
    return mapMean;
}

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
// registers, 100 addresses apart so none merge. With bDefaultGap the channel
// keeps a new channel's minimum gap between requests, as users get it.
bool SaveMasterProfile(const QString &strPath, quint16 nServerPort, quint16 nTransMode, int nRequests,
                       bool bDefaultGap = false)
{
    ClearProjectCfg();
    AddChannel(CLIENT_CHANNEL, 0, nTransMode, nServerPort);
    if (bDefaultGap) {
        NET_LINK_PARA_S stDefault;
        GetNetLinkCfg(QStringLiteral("NEW"), stDefault);
        NET_LINK_PARA_S stChannel;
        GetNetLinkCfg(CLIENT_CHANNEL, stChannel);
        stChannel.mintv = stDefault.mintv;
        SetNetLinkCfg(stChannel);
    }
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

// korvant from its own folder (no app_para.ini: default settings). Each run
// writes into a data folder of its own, so a slave and a master run side by
// side as two instances may.
class Program
{
public:
    explicit Program(const QString &strDir) : m_strDir(strDir) {}

    // bHeadless: with --headless, the window built and never shown; else
    // shown, on the environment's platform (offscreen unless given).
    bool Start(const QString &strProfile, const QProcessEnvironment &objEnv = offscreen(), const PIN_S &stPin = {},
               bool bHeadless = false)
    {
        static int s_nRun = 0;
        const QString strOwn = QDir(m_strDir).filePath(QString("run%1").arg(++s_nRun));
        m_objProc.process().setWorkingDirectory(m_strDir);
        m_objProc.process().setProcessEnvironment(objEnv);
        QStringList lstArgs{"--data-dir", strOwn, strProfile};
        if (bHeadless)
            lstArgs.prepend("--headless");
        const auto objCommand = Pinned(stPin, QDir(m_strDir).filePath("korvant"), lstArgs);
        return m_objProc.start(objCommand.first, objCommand.second);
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
        for (const QByteArray &objLine : ReadProc(QString("/proc/%1/status").arg(Pid())).split('\n')) {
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

// What a libmodbus client loop measured: requests a second (0 on failure)
// and the client's own CPU time.
struct LOOP_S
{
    double fRate = 0.0;
    double fCpuNs = 0.0;
    double fMs = 0.0;
};

// A libmodbus client loop of nCount reads of 10 registers (at most nRate a
// second when given), on the pin's cores. A channel that still holds its
// last client turns a new one away: tried again until it gets through.
// fnMidway, when given, is called once the client has run nMidwayMs and
// still runs (again for a client tried again).
bool StartClient(PeerProcess &objClient, quint16 nPort, int nCount, const PIN_S &stPin, int nRate)
{
    QString strOp = QString("bench:%1:%2").arg(nCount).arg(REGISTERS);
    if (nRate > 0)
        strOp += QString(":%1").arg(nRate);
    const auto objCommand =
        Pinned(stPin, buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", strOp});
    return objClient.start(objCommand.first, objCommand.second);
}

// What an ended client printed; a rate of 0 where it did not get through.
LOOP_S ClientFigures(PeerProcess &objClient, int nCount)
{
    LOOP_S stLoop;
    for (const QByteArray &objLine : objClient.output().split('\n')) {
        const QList<QByteArray> lstWords = objLine.trimmed().split(' ');
        if (lstWords.size() == 3 && lstWords.at(0) == "BENCH") {
            stLoop.fMs = std::max(1, lstWords.at(2).toInt());
            stLoop.fRate = nCount * 1000.0 / stLoop.fMs;
        } else if (lstWords.size() == 2 && lstWords.at(0) == "CPU") {
            stLoop.fCpuNs = lstWords.at(1).toDouble() * 1000.0;
        }
    }
    return stLoop;
}

LOOP_S ClientLoop(quint16 nPort, int nCount, const PIN_S &stPin = {}, int nRate = 0,
                  const std::function<void()> &fnMidway = {}, int nMidwayMs = 0)
{
    QDeadlineTimer objUntil(WAIT_MS);
    while (!objUntil.hasExpired()) {
        PeerProcess objClient;
        if (!StartClient(objClient, nPort, nCount, stPin, nRate))
            return {};
        if (fnMidway && !objClient.waitForEnd(nMidwayMs))
            fnMidway();
        if (!objClient.waitForEnd(120000))
            return {};
        const LOOP_S stLoop = ClientFigures(objClient, nCount);
        if (stLoop.fRate > 0)
            return stLoop;
        Wait(20);
    }
    return {};
}

// A server and the port its paced client asks on.
struct SERVER_S
{
    qint64 nPid = 0;
    quint16 nPort = 0;
};

// A paced client's start (its connection taken, the slave's first reports)
// is left out of the steady figure; side by side, its end (the connection
// closed) too.
constexpr int PACE_STEADY_AFTER_MS = 1000;
constexpr int PACE_STEADY_BEFORE_END_MS = 500;

// The servers' CPU in milliseconds while a paced client of each (a new
// connection each) ran at the same time, all on the pin's cores: every
// server sees the same machine in the same round, which one server after
// the other on a shared machine does not. For each server, over the whole
// run and over the steady poll between PACE_STEADY_AFTER_MS and
// PACE_STEADY_BEFORE_END_MS before the clients' planned end (0 when the run
// is too short for one). Empty where a client did not get through in time.
QList<QPair<double, double>> SideBySideCpuMs(const QList<SERVER_S> &lstServers, int nRate, int nMs,
                                             const PIN_S &stPin)
{
    const int nCount = std::max(10, nRate * nMs / 1000);
    const int nSteadyEndMs = nCount * 1000 / nRate - PACE_STEADY_BEFORE_END_MS;
    const bool bSteady = nSteadyEndMs > PACE_STEADY_AFTER_MS;
    const auto cpuNow = [&lstServers] {
        QList<qint64> lstNs;
        for (const SERVER_S &stServer : lstServers)
            lstNs << ProcessCpuNs(stServer.nPid);
        return lstNs;
    };
    QDeadlineTimer objUntil(WAIT_MS);
    while (!objUntil.hasExpired()) {
        const QList<qint64> lstBefore = cpuNow();
        QElapsedTimer objClock;
        objClock.start();
        std::vector<std::unique_ptr<PeerProcess>> vecClients;
        bool bStarted = true;
        for (const SERVER_S &stServer : lstServers) {
            vecClients.push_back(std::make_unique<PeerProcess>());
            bStarted = bStarted && StartClient(*vecClients.back(), stServer.nPort, nCount, stPin, nRate);
        }
        if (!bStarted)
            return {};
        QList<qint64> lstSteadyFrom;
        QList<qint64> lstSteadyTo;
        if (bSteady) {
            Wait(int(std::max<qint64>(0, PACE_STEADY_AFTER_MS - objClock.elapsed())));
            lstSteadyFrom = cpuNow();
            Wait(int(std::max<qint64>(0, nSteadyEndMs - objClock.elapsed())));
            lstSteadyTo = cpuNow();
        }
        bool bThrough = true;
        for (auto &pClient : vecClients)
            bThrough = pClient->waitForEnd(120000) && ClientFigures(*pClient, nCount).fRate > 0 && bThrough;
        if (bThrough) {
            const QList<qint64> lstAfter = cpuNow();
            QList<QPair<double, double>> lstCpuMs;
            for (int i = 0; i < lstServers.size(); ++i) {
                lstCpuMs.append({double(lstAfter.at(i) - lstBefore.at(i)) / 1e6,
                                 bSteady ? double(lstSteadyTo.at(i) - lstSteadyFrom.at(i)) / 1e6 : 0.0});
            }
            return lstCpuMs;
        }
        Wait(20);
    }
    return {};
}

// One connection as a master that connects for each poll makes it: after a
// quiet while, connect, ask CONNECTION_REQUESTS times at the 10 ms pace and
// close; each server's CPU in ms from before the connection until its
// handling of the close has settled, the median of CONNECTION_ROUNDS taken
// in turns, so both servers see the same moments of the machine. 0 where a
// client did not get through.
constexpr int CONNECTION_ROUNDS = 5;
constexpr int CONNECTION_REQUESTS = 3;
constexpr int CONNECTION_QUIET_MS = 500;
constexpr int CONNECTION_SETTLE_MS = 300;

QList<double> ConnectionCpuMs(const QList<SERVER_S> &lstServers, const PIN_S &stPin)
{
    QVector<QList<double>> vecMs(lstServers.size());
    for (int nRound = 0; nRound < CONNECTION_ROUNDS; ++nRound) {
        for (int i = 0; i < lstServers.size(); ++i) {
            Wait(CONNECTION_QUIET_MS);
            const qint64 nBefore = ProcessCpuNs(lstServers.at(i).nPid);
            if (ClientLoop(lstServers.at(i).nPort, CONNECTION_REQUESTS, stPin, 100).fRate <= 0)
                return QVector<double>(lstServers.size(), 0.0).toList();
            Wait(CONNECTION_SETTLE_MS);
            vecMs[i] << double(ProcessCpuNs(lstServers.at(i).nPid) - nBefore) / 1e6;
        }
    }
    QList<double> lstMedians;
    for (const QList<double> &lstMs : qAsConst(vecMs))
        lstMedians << Median(lstMs);
    return lstMedians;
}

// Masters that connect for each poll, one after the other: each connects,
// reads CONNECTION_REQUESTS times 10 ms apart and closes, and the next comes
// CONNECTION_GAP_MS after it ended (more than the slave's 100 ms cycle, so
// each connection pays for its own wake-ups). A server's CPU over a series,
// the last gap included, divided by the connections: per connection.
constexpr int CONNECTION_GAP_MS = 150;

// What one series of connections cost a server: CPU in microseconds a
// connection, and by thread (threads of one name added up) CPU and
// wake-ups a connection. 0 where a client did not get through.
struct CONN_SERIES_S
{
    double fUs = 0.0;
    QMap<QString, double> mapThreadUs;
    QMap<QString, double> mapThreadWakeups;
};

CONN_SERIES_S ConnectionSeries(const SERVER_S &stServer, int nConnections, const PIN_S &stPin)
{
    CONN_SERIES_S stSeries;
    Wait(CONNECTION_GAP_MS);
    const auto mapBefore = ThreadUse(stServer.nPid);
    for (int i = 0; i < nConnections; ++i) {
        if (ClientLoop(stServer.nPort, CONNECTION_REQUESTS, stPin, 100).fRate <= 0)
            return {};
        Wait(CONNECTION_GAP_MS);
    }
    const auto mapAfter = ThreadUse(stServer.nPid);
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
        const THREAD_USE_S stBefore = mapBefore.value(it.key());
        const double fUs = double(it.value().nCpuNs - stBefore.nCpuNs) / 1e3 / nConnections;
        stSeries.fUs += fUs;
        stSeries.mapThreadUs[it.value().strName] += fUs;
        stSeries.mapThreadWakeups[it.value().strName] +=
            double(it.value().nWakeups - stBefore.nWakeups) / nConnections;
    }
    return stSeries;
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

// What a korvant master measured against the counting server: round trips
// a second, the CPU of korvant's threads (per cent of a core) and the
// server's CPU time meanwhile.
struct MASTER_S
{
    double fRate = 0.0;
    QMap<QString, double> mapCpu;
    double fServerCpuNs = 0.0;
    double fRequests = 0.0;     // counted over the window the CPU was read
    double fWindowMs = 0.0;

    // CPU a request in microseconds: korvant's, the server's.
    double CpuUs() const { return fRequests > 0 ? Sum(mapCpu) * 10.0 * fWindowMs / fRequests : 0.0; }
    double ServerUs() const { return fRequests > 0 ? fServerCpuNs / 1e3 / fRequests : 0.0; }
};

// Over nCount requests after a warm-up.
MASTER_S MasterRate(const QString &strProgramDir, const QString &strProfile, PeerProcess &objServer, int nCount,
                    const PIN_S &stPin)
{
    MASTER_S stMaster;
    Program objProgram(strProgramDir);
    if (!objProgram.Start(strProfile, Program::offscreen(), stPin))
        return stMaster;
    qint64 nStartReq = 0, nStartMs = 0, nReq = 0, nMs = 0;
    qint64 nBase = -1;
    QDeadlineTimer objUntil(WAIT_MS);
    QElapsedTimer objPolling;
    // Warm-up: the first requests after the link is up are left out, and so
    // is the first second, while the window still builds itself: the
    // figures are those of a program at work, not of its start.
    while (!objUntil.hasExpired()) {
        Wait(5);
        if (!LatestCount(objServer, nReq, nMs))
            continue;
        if (nBase < 0) {
            nBase = nReq;
            objPolling.start();
        }
        if (nReq - nBase >= std::max(500, nCount / 10) && objPolling.elapsed() >= MASTER_WARMUP_MS)
            break;
    }
    LatestCount(objServer, nStartReq, nStartMs);
    const auto mapBefore = ThreadUse(objProgram.Pid());
    const qint64 nServerBefore = ProcessCpuNs(objServer.process().processId());
    QElapsedTimer objClock;
    objClock.start();
    while (!objUntil.hasExpired() && LatestCount(objServer, nReq, nMs) && nReq - nStartReq < nCount)
        Wait(5);
    const double fWindowMs = double(objClock.nsecsElapsed()) / 1e6;
    stMaster.mapCpu = CpuByName(mapBefore, ThreadUse(objProgram.Pid()), fWindowMs);
    stMaster.fServerCpuNs = double(ProcessCpuNs(objServer.process().processId()) - nServerBefore);
    objProgram.Stop();
    if (nReq - nStartReq < nCount || nMs <= nStartMs)
        return stMaster;
    // The CPU was read when the count was seen, a few ms after the last request counted.
    stMaster.fRequests = double(nReq - nStartReq) * fWindowMs / double(nMs - nStartMs);
    stMaster.fWindowMs = fWindowMs;
    stMaster.fRate = double(nReq - nStartReq) * 1000.0 / double(nMs - nStartMs);
    return stMaster;
}

// ---- the parts of the run ------------------------------------------------

// The servers paced side by side, in the order korvant, the libmodbus
// server, the second one and the one as large as korvant.
enum SIDE_SERVER_EN { SIDE_KORVANT, SIDE_PEER, SIDE_TWIN, SIDE_LARGE, SIDE_NUM };

// CPU in ms of each server side by side: over the whole run (its connection
// taken and closed too), and over the steady poll between.
struct SIDE_FIGURES_S
{
    std::array<QList<double>, SIDE_NUM> arrWhole;
    std::array<QList<double>, SIDE_NUM> arrSteady;
};

// The figures of one pinning, a list of rounds each.
struct PIN_FIGURES_S
{
    QList<double> lstSlave, lstPeerSlave, lstSync, lstAsync, lstLoop, lstGap;
    // CPU a request in microseconds: korvant, its client; the libmodbus server, its client.
    QList<double> lstSlaveUs, lstSlaveClientUs, lstPeerSlaveUs, lstPeerClientUs;
    // Master: korvant and the counting server; the libmodbus loop and the counting server.
    QList<double> lstSyncUs, lstSyncServerUs, lstAsyncUs, lstAsyncServerUs, lstLoopUs, lstLoopServerUs;
    // Per cent of a core at a pace: korvant, libmodbus server (1 ms, 10 ms).
    QList<double> lstPace1, lstPeerPace1, lstPace10, lstPeerPace10;
    // The same from the paced client's first second on.
    QList<double> lstPace1Steady, lstPeerPace1Steady, lstPace10Steady, lstPeerPace10Steady;
    // A second libmodbus server at the same paces (1 ms, 10 ms), against the first.
    QList<double> lstTwinPace1, lstTwinPace10;
    // Paced side by side (1 ms, 10 ms).
    SIDE_FIGURES_S stSide1, stSide10;
    // CPU in ms of one connection: korvant, the libmodbus server.
    QList<double> lstConnMs, lstPeerConnMs;
    QList<QMap<QString, double>> lstSlaveCpu, lstSyncCpu, lstAsyncCpu, lstIdleCpu, lstIdleWakeups, lstPace1Cpu,
        lstPace10Cpu;
};

// What a server spent while a paced client ran, in per cent of a core: over
// the whole run (its connection too), and from PACE_STEADY_AFTER_MS on.
struct PACED_S
{
    double fAll = 0.0;
    double fSteady = 0.0;
};

// Per cent of a core the server spent while a client paced at nRate ran for nMs.
PACED_S PacedCpu(qint64 nServerPid, quint16 nPort, int nRate, int nMs, const PIN_S &stPin,
                 QMap<QString, double> *pThreads = nullptr)
{
    const auto mapBefore = ThreadUse(nServerPid);
    QElapsedTimer objClock;
    objClock.start();
    QMap<QString, THREAD_USE_S> mapMidway;
    QElapsedTimer objSteadyClock;
    const auto noteMidway = [&] {
        mapMidway = ThreadUse(nServerPid);
        objSteadyClock.start();
    };
    const LOOP_S stLoop =
        ClientLoop(nPort, std::max(10, nRate * nMs / 1000), stPin, nRate, noteMidway, PACE_STEADY_AFTER_MS);
    const auto mapEnd = ThreadUse(nServerPid);
    const auto mapCpu = CpuByName(mapBefore, mapEnd, double(objClock.nsecsElapsed()) / 1e6);
    if (pThreads)
        *pThreads = mapCpu;
    if (stLoop.fRate <= 0)
        return {};
    PACED_S stPaced;
    stPaced.fAll = Sum(mapCpu);
    if (objSteadyClock.isValid())
        stPaced.fSteady = Sum(CpuByName(mapMidway, mapEnd, double(objSteadyClock.nsecsElapsed()) / 1e6));
    return stPaced;
}

void PrintRatio(const char *szWhat, double fOurs, const char *szPeer, double fPeer, const char *szUnit,
                const char *szOurs = "korvant")
{
    std::printf("  %-44s %-7s %9.1f %-4s %-22s %9.1f %-4s ratio %.2f\n", szWhat, szOurs, fOurs, szUnit, szPeer, fPeer,
                szUnit, fPeer > 0 ? fOurs / fPeer : 0.0);
}

// Each round's ratio, for goals that hold in every round and not only in the
// median; of a second libmodbus server against the first, it shows how far one
// round's ratio swings when both sides are the same program.
void PrintRoundRatios(const QList<double> &lstOurs, const QList<double> &lstPeer,
                      const char *szWhat = "ratio in each round")
{
    std::printf("    %s:", szWhat);
    for (int i = 0; i < lstOurs.size() && i < lstPeer.size(); ++i)
        std::printf(" %.2f", lstPeer.at(i) > 0 ? lstOurs.at(i) / lstPeer.at(i) : 0.0);
    std::printf("\n");
}

constexpr const char *TWIN_ROUNDS = "a second libmodbus server against the first, each round";

// A paced figure against libmodbus' server: the medians, each round's ratio
// and that of the second libmodbus server against the first.
void PrintPaced(const char *szWhat, const QList<double> &lstOurs, const QList<double> &lstPeer,
                const QList<double> &lstTwin, const char *szUnit)
{
    PrintRatio(szWhat, Median(lstOurs), "libmodbus server", Median(lstPeer), szUnit);
    PrintRoundRatios(lstOurs, lstPeer);
    PrintRoundRatios(lstTwin, lstPeer, TWIN_ROUNDS);
}

void PrintThreads(const char *szWhat, const QMap<QString, double> &mapFigures, const char *szFormat)
{
    std::printf("    %s:", szWhat);
    QList<QPair<double, QString>> lstSorted;
    for (auto it = mapFigures.cbegin(); it != mapFigures.cend(); ++it)
        lstSorted.append({-it.value(), it.key()});
    std::sort(lstSorted.begin(), lstSorted.end());
    for (const auto &objItem : qAsConst(lstSorted)) {
        if (-objItem.first >= 0.005) {
            std::printf("  %s ", qPrintable(objItem.second));
            std::printf(szFormat, -objItem.first);
        }
    }
    std::printf("\n");
}

// The side-by-side figures: korvant against the libmodbus server over the
// whole run and over the steady poll, each with the second libmodbus
// server's rounds beside it; then the large libmodbus server against the
// first, which shows what the machine charges a server for its memory alone.
void PrintSideBySide(const SIDE_FIGURES_S &stSide1, const SIDE_FIGURES_S &stSide10, int nLargeMiB)
{
    const std::pair<const char *, const SIDE_FIGURES_S *> arrPaces[] = {{"every 1 ms", &stSide1},
                                                                        {"every 10 ms", &stSide10}};
    for (const auto &objPace : arrPaces) {
        const SIDE_FIGURES_S &stSide = *objPace.second;
        const QByteArray strWhat = QByteArray("side by side, a request ") + objPace.first;
        PrintPaced(strWhat.constData(), stSide.arrWhole.at(SIDE_KORVANT), stSide.arrWhole.at(SIDE_PEER),
                   stSide.arrWhole.at(SIDE_TWIN), "ms");
        // A run too short for a steady poll (--short) has none to show.
        if (Median(stSide.arrSteady.at(SIDE_PEER)) > 0)
            PrintPaced("  steady poll, connection left out", stSide.arrSteady.at(SIDE_KORVANT),
                       stSide.arrSteady.at(SIDE_PEER), stSide.arrSteady.at(SIDE_TWIN), "ms");
    }
    std::printf("  side by side, a libmodbus server holding %d MiB written, as much as korvant's anonymous memory, "
                "\"large\":\n",
                nLargeMiB);
    for (const auto &objPace : arrPaces) {
        const SIDE_FIGURES_S &stSide = *objPace.second;
        const QByteArray strWhat = QByteArray("  a request ") + objPace.first;
        PrintRatio(strWhat.constData(), Median(stSide.arrWhole.at(SIDE_LARGE)), "libmodbus server",
                   Median(stSide.arrWhole.at(SIDE_PEER)), "ms", "large");
        PrintRoundRatios(stSide.arrWhole.at(SIDE_LARGE), stSide.arrWhole.at(SIDE_PEER));
        if (Median(stSide.arrSteady.at(SIDE_PEER)) > 0) {
            PrintRatio("    steady poll", Median(stSide.arrSteady.at(SIDE_LARGE)), "libmodbus server",
                       Median(stSide.arrSteady.at(SIDE_PEER)), "ms", "large");
            PrintRoundRatios(stSide.arrSteady.at(SIDE_LARGE), stSide.arrSteady.at(SIDE_PEER));
        }
    }
}

// The per-connection row: korvant's slave (headless, default settings)
// against libmodbus' server and a second one, their series taken in turns
// in each round, unpinned and pinned to the machine's last two cores (or
// KORVANT_BENCH_CONN_CPUS), every process of the exchange on them.
void Connections(const SETTINGS_S &stSet, const QString &strDir)
{
    const int nConnections = stSet.bShort ? 3 : 20;
    const int nRounds = stSet.bShort ? 1 : stSet.nRounds;
    const quint16 nSlavePort = peers::FreeTcpPort();
    const quint16 nPeerPort = peers::FreeTcpPort();
    const quint16 nTwinPort = peers::FreeTcpPort();
    const QString strSlave = QDir(strDir).filePath("connection.kel");
    if (!SaveSlaveProfile(strSlave, nSlavePort, 1, REGISTERS)) {
        g_bFailed = true;
        return;
    }
    PeerProcess objPeer;
    PeerProcess objTwin;
    const auto ready = [](PeerProcess &objServer) {
        return [&objServer] { return objServer.output().contains("READY"); };
    };
    if (!objPeer.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerPort), "1"}, ready(objPeer))
        || !objTwin.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nTwinPort), "1"},
                          ready(objTwin))) {
        std::fprintf(stderr, "libmodbus server did not start\n");
        g_bFailed = true;
        return;
    }
    Program objSlave(strDir);
    if (!objSlave.Start(strSlave, Program::offscreen(), {}, true) || !peers::WaitForTcpPort(nSlavePort, WAIT_MS)) {
        std::fprintf(stderr, "korvant did not start: %s\n", qPrintable(objSlave.Process().lastError()));
        g_bFailed = true;
        return;
    }
    // The window built and the first link's one-time work done before any round.
    Wait(1000);
    ClientLoop(nSlavePort, CONNECTION_REQUESTS, {}, 100);
    const QList<SERVER_S> lstServers{{objSlave.Pid(), nSlavePort},
                                     {objPeer.process().processId(), nPeerPort},
                                     {objTwin.process().processId(), nTwinPort}};
    QList<PIN_S> lstPins{{"unpinned", QString()}};
    const long nCpus = sysconf(_SC_NPROCESSORS_ONLN);
    const QString strLastTwo = QString("%1,%2").arg(nCpus - 2).arg(nCpus - 1);
    if (nCpus >= 4)
        lstPins << PIN_S{"last 2 cores", qEnvironmentVariable("KORVANT_BENCH_CONN_CPUS", strLastTwo)};
    struct CONN_FIGURES_S
    {
        std::array<QList<double>, 3> arrUs;
        QList<QMap<QString, double>> lstThreadUs, lstThreadWakeups;
    };
    QVector<CONN_FIGURES_S> vecFigures(lstPins.size());
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
            for (const SERVER_S &stServer : lstServers)
                Pin(stServer.nPid, lstPins.at(nPin));
            for (int i = 0; i < lstServers.size(); ++i) {
                const CONN_SERIES_S stSeries = ConnectionSeries(lstServers.at(i), nConnections, lstPins.at(nPin));
                vecFigures[nPin].arrUs.at(size_t(i)) << stSeries.fUs;
                if (i == 0) {
                    Checked(stSeries.fUs);
                    vecFigures[nPin].lstThreadUs << stSeries.mapThreadUs;
                    vecFigures[nPin].lstThreadWakeups << stSeries.mapThreadWakeups;
                }
            }
        }
    }
    objSlave.Stop();
    std::printf("One connection a poll: connect, %d reads of %d holding registers 10 ms apart, close; %d connections "
                "a series %d ms apart, median of %d interleaved rounds; korvant --headless, default settings\n",
                CONNECTION_REQUESTS, REGISTERS, nConnections, CONNECTION_GAP_MS, nRounds);
    for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
        const CONN_FIGURES_S &stFig = vecFigures.at(nPin);
        std::printf("[%s%s%s]\n", qPrintable(lstPins.at(nPin).strName),
                    lstPins.at(nPin).strCpus.isEmpty() ? "" : ": taskset -c ", qPrintable(lstPins.at(nPin).strCpus));
        PrintPaced("CPU a connection", stFig.arrUs.at(0), stFig.arrUs.at(1), stFig.arrUs.at(2), "us");
        PrintThreads("korvant threads, CPU a connection in us", MedianCpu(stFig.lstThreadUs), "%.1f");
        PrintThreads("korvant threads, wake-ups a connection", MedianCpu(stFig.lstThreadWakeups), "%.2f");
    }
}

void Throughput(const SETTINGS_S &stSet, const QString &strDir, bool bSlave, bool bMaster)
{
    const quint16 nSlavePort = peers::FreeTcpPort();
    const quint16 nPeerSlavePort = peers::FreeTcpPort();
    const quint16 nTwinSlavePort = peers::FreeTcpPort();
    const quint16 nCountPort = peers::FreeTcpPort();
    const QString strSlave = QDir(strDir).filePath("slave.kel");
    const QString strSync = QDir(strDir).filePath("master-sync.kel");
    const QString strAsync = QDir(strDir).filePath("master-async.kel");
    const QString strGap = QDir(strDir).filePath("master-gap.kel");
    if (!SaveSlaveProfile(strSlave, nSlavePort, 1, REGISTERS) || !SaveMasterProfile(strSync, nCountPort, 2, 1)
        || !SaveMasterProfile(strAsync, nCountPort, 3, ASYNC_WINDOW)
        || !SaveMasterProfile(strGap, nCountPort, 2, 1, true)) {
        std::fprintf(stderr, "profiles not saved\n");
        g_bFailed = true;
        return;
    }
    PeerProcess objPeerSlave;
    PeerProcess objTwinSlave;
    PeerProcess objCounter;
    const auto ready = [](PeerProcess &objPeer) { return [&objPeer] { return objPeer.output().contains("READY"); }; };
    if (!objPeerSlave.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerSlavePort), "1"},
                            ready(objPeerSlave))
        || !objTwinSlave.start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nTwinSlavePort), "1"},
                               ready(objTwinSlave))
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
    const qint64 nPeerSlavePid = objPeerSlave.process().processId();
    const qint64 nTwinSlavePid = objTwinSlave.process().processId();
    const qint64 nCounterPid = objCounter.process().processId();
    // A third libmodbus server as large in memory as korvant is at work:
    // started at its first side-by-side round, korvant having answered by then.
    PeerProcess objLargeSlave;
    const quint16 nLargeSlavePort = peers::FreeTcpPort();
    qint64 nLargeSlavePid = 0;
    int nLargeMiB = 0;

    QList<PIN_S> lstPins{{"unpinned", QString()}};
    const long nCpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (nCpus >= 6)
        lstPins << PIN_S{"4 cores", qEnvironmentVariable("KORVANT_BENCH_CPUS4", "2-5")};
    if (nCpus >= 4)
        lstPins << PIN_S{"2 cores", qEnvironmentVariable("KORVANT_BENCH_CPUS2", "2,3")};
    QVector<PIN_FIGURES_S> vecFigures(lstPins.size());
    const double fCount = stSet.nCount;
    for (int nRound = 0; nRound < stSet.nRounds; ++nRound) {
        for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
            const PIN_S &stPin = lstPins.at(nPin);
            PIN_FIGURES_S &stFig = vecFigures[nPin];
            for (qint64 nPid : {objSlave.Pid(), nPeerSlavePid, nTwinSlavePid, nCounterPid})
                Pin(nPid, stPin);

            if (bSlave) {
                // The slave answering as fast as a client loop asks.
                auto mapBefore = ThreadUse(objSlave.Pid());
                QElapsedTimer objClock;
                objClock.start();
                LOOP_S stLoop = ClientLoop(nSlavePort, stSet.nCount, stPin);
                const double fLoopMs = double(objClock.nsecsElapsed()) / 1e6;
                const auto mapCpu = CpuByName(mapBefore, ThreadUse(objSlave.Pid()), fLoopMs);
                stFig.lstSlave << Checked(stLoop.fRate);
                stFig.lstSlaveCpu << mapCpu;
                stFig.lstSlaveUs << Sum(mapCpu) * 10.0 * fLoopMs / fCount;
                stFig.lstSlaveClientUs << stLoop.fCpuNs / fCount / 1e3;

                qint64 nPeerBefore = ProcessCpuNs(nPeerSlavePid);
                stLoop = ClientLoop(nPeerSlavePort, stSet.nCount, stPin);
                stFig.lstPeerSlave << stLoop.fRate;
                stFig.lstPeerSlaveUs << double(ProcessCpuNs(nPeerSlavePid) - nPeerBefore) / fCount / 1e3;
                stFig.lstPeerClientUs << stLoop.fCpuNs / fCount / 1e3;

                // Paced clients, as a master polling a device.
                QMap<QString, double> mapPace;
                PACED_S stPaced = PacedCpu(objSlave.Pid(), nSlavePort, 1000, stSet.nPaceMs, stPin, &mapPace);
                stFig.lstPace1 << Checked(stPaced.fAll);
                stFig.lstPace1Steady << stPaced.fSteady;
                stFig.lstPace1Cpu << mapPace;
                stPaced = PacedCpu(nPeerSlavePid, nPeerSlavePort, 1000, stSet.nPaceMs, stPin);
                stFig.lstPeerPace1 << stPaced.fAll;
                stFig.lstPeerPace1Steady << stPaced.fSteady;
                stFig.lstTwinPace1 << PacedCpu(nTwinSlavePid, nTwinSlavePort, 1000, stSet.nPaceMs, stPin).fAll;
                mapPace.clear();
                stPaced = PacedCpu(objSlave.Pid(), nSlavePort, 100, stSet.nPaceMs, stPin, &mapPace);
                stFig.lstPace10 << Checked(stPaced.fAll);
                stFig.lstPace10Steady << stPaced.fSteady;
                stFig.lstPace10Cpu << mapPace;
                stPaced = PacedCpu(nPeerSlavePid, nPeerSlavePort, 100, stSet.nPaceMs, stPin);
                stFig.lstPeerPace10 << stPaced.fAll;
                stFig.lstPeerPace10Steady << stPaced.fSteady;
                stFig.lstTwinPace10 << PacedCpu(nTwinSlavePid, nTwinSlavePort, 100, stSet.nPaceMs, stPin).fAll;

                // The same paces with the servers asked at the same time.
                if (nLargeSlavePid == 0) {
                    nLargeMiB = AnonymousMiB(objSlave.Pid());
                    if (!objLargeSlave.start(buildtree::ModbusRtuPeer(),
                                             {"server", QString("tcp:%1").arg(nLargeSlavePort), "1",
                                              QString::number(nLargeMiB)},
                                             ready(objLargeSlave))) {
                        std::fprintf(stderr, "libmodbus server did not start\n");
                        g_bFailed = true;
                        return;
                    }
                    nLargeSlavePid = objLargeSlave.process().processId();
                }
                Pin(nLargeSlavePid, stPin);
                const QList<SERVER_S> lstServers{{objSlave.Pid(), nSlavePort},
                                                 {nPeerSlavePid, nPeerSlavePort},
                                                 {nTwinSlavePid, nTwinSlavePort},
                                                 {nLargeSlavePid, nLargeSlavePort}};
                const std::pair<int, SIDE_FIGURES_S *> arrPaces[] = {{1000, &stFig.stSide1}, {100, &stFig.stSide10}};
                for (const auto &objPace : arrPaces) {
                    const auto lstCpuMs = SideBySideCpuMs(lstServers, objPace.first, stSet.nPaceMs, stPin);
                    const bool bGot = lstCpuMs.size() == SIDE_NUM;
                    for (int i = 0; i < SIDE_NUM; ++i) {
                        objPace.second->arrWhole.at(size_t(i)) << (bGot ? lstCpuMs.at(i).first : 0.0);
                        objPace.second->arrSteady.at(size_t(i)) << (bGot ? lstCpuMs.at(i).second : 0.0);
                    }
                    Checked(objPace.second->arrWhole.at(SIDE_KORVANT).last());
                }

                // A master connecting for each poll.
                const QList<double> lstConnMs = ConnectionCpuMs(
                    {{objSlave.Pid(), nSlavePort}, {nPeerSlavePid, nPeerSlavePort}}, stPin);
                stFig.lstConnMs << Checked(lstConnMs.at(0));
                stFig.lstPeerConnMs << lstConnMs.at(1);

                // Idle, once the last client's link has gone.
                Wait(300);
                mapBefore = ThreadUse(objSlave.Pid());
                objClock.restart();
                Wait(stSet.nIdleMs);
                const auto mapAfter = ThreadUse(objSlave.Pid());
                const double fIdleMs = double(objClock.nsecsElapsed()) / 1e6;
                stFig.lstIdleCpu << CpuByName(mapBefore, mapAfter, fIdleMs);
                stFig.lstIdleWakeups << CpuByName(mapBefore, mapAfter, fIdleMs, true);
            }
            if (bMaster) {
                LOOP_S stLoop;
                // A korvant master against the counting server, and a libmodbus loop against it.
                MASTER_S stMaster = MasterRate(strDir, strSync, objCounter, stSet.nCount, stPin);
                stFig.lstSync << Checked(stMaster.fRate);
                stFig.lstSyncCpu << stMaster.mapCpu;
                stFig.lstSyncUs << stMaster.CpuUs();
                stFig.lstSyncServerUs << stMaster.ServerUs();

                qint64 nCounterBefore = ProcessCpuNs(nCounterPid);
                stLoop = ClientLoop(nCountPort, stSet.nCount, stPin);
                stFig.lstLoop << stLoop.fRate;
                stFig.lstLoopUs << stLoop.fCpuNs / fCount / 1e3;
                stFig.lstLoopServerUs << double(ProcessCpuNs(nCounterPid) - nCounterBefore) / fCount / 1e3;

                // The same master with a new channel's gap between requests.
                stFig.lstGap << Checked(MasterRate(strDir, strGap, objCounter, 500, stPin).fRate);

                stMaster = MasterRate(strDir, strAsync, objCounter, stSet.nCount * 3, stPin);
                stFig.lstAsync << Checked(stMaster.fRate);
                stFig.lstAsyncCpu << stMaster.mapCpu;
                stFig.lstAsyncUs << stMaster.CpuUs();
                stFig.lstAsyncServerUs << stMaster.ServerUs();
            }
        }
    }
    objSlave.Stop();
    std::printf("Modbus TCP on 127.0.0.1, %d holding registers a request, %d requests a round, "
                "median of %d interleaved rounds; korvant headless, default settings (frame log on); every "
                "process of an exchange pinned to the same cores\n",
                REGISTERS, stSet.nCount, stSet.nRounds);
    for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
        const PIN_FIGURES_S &stFig = vecFigures.at(nPin);
        std::printf("[%s%s%s]\n", qPrintable(lstPins.at(nPin).strName),
                    lstPins.at(nPin).strCpus.isEmpty() ? "" : ": taskset -c ", qPrintable(lstPins.at(nPin).strCpus));
        if (!stFig.lstSlave.isEmpty()) {
            PrintRatio("slave answers a second", Median(stFig.lstSlave), "libmodbus server",
                       Median(stFig.lstPeerSlave), "/s");
            PrintRatio("slave CPU a request, server side", Median(stFig.lstSlaveUs), "libmodbus server",
                       Median(stFig.lstPeerSlaveUs), "us");
            PrintRatio("  both sides (with the libmodbus client)",
                       Median(stFig.lstSlaveUs) + Median(stFig.lstSlaveClientUs), "libmodbus both sides",
                       Median(stFig.lstPeerSlaveUs) + Median(stFig.lstPeerClientUs), "us");
            PrintThreads("korvant threads answering, % of a core", MedianCpu(stFig.lstSlaveCpu), "%.1f%%");
            PrintPaced("slave CPU, a request every 1 ms", stFig.lstPace1, stFig.lstPeerPace1, stFig.lstTwinPace1, "%");
            PrintRatio("  after the client's first second", Median(stFig.lstPace1Steady), "libmodbus server",
                       Median(stFig.lstPeerPace1Steady), "%");
            PrintRoundRatios(stFig.lstPace1Steady, stFig.lstPeerPace1Steady);
            PrintThreads("korvant threads at 1 ms, % of a core", MedianCpu(stFig.lstPace1Cpu), "%.2f%%");
            PrintPaced("slave CPU, a request every 10 ms", stFig.lstPace10, stFig.lstPeerPace10, stFig.lstTwinPace10,
                       "%");
            PrintRatio("  after the client's first second", Median(stFig.lstPace10Steady), "libmodbus server",
                       Median(stFig.lstPeerPace10Steady), "%");
            PrintRoundRatios(stFig.lstPace10Steady, stFig.lstPeerPace10Steady);
            PrintThreads("korvant threads at 10 ms, % of a core", MedianCpu(stFig.lstPace10Cpu), "%.2f%%");
            PrintSideBySide(stFig.stSide1, stFig.stSide10, nLargeMiB);
            PrintRatio("one connection, 3 requests at 10 ms", Median(stFig.lstConnMs), "libmodbus server",
                       Median(stFig.lstPeerConnMs), "ms");
            PrintRoundRatios(stFig.lstConnMs, stFig.lstPeerConnMs);
            const QMap<QString, double> mapIdle = MeanCpu(stFig.lstIdleCpu);
            const QMap<QString, double> mapWakeups = MeanCpu(stFig.lstIdleWakeups);
            std::printf("  idle slave, no client, mean of the rounds: korvant %.3f%% of a core, %.2f wake-ups a second "
                        "(libmodbus server: 0, it sleeps in select)\n",
                        Sum(mapIdle), Sum(mapWakeups));
            PrintThreads("idle, % of a core", mapIdle, "%.3f%%");
            PrintThreads("idle, wake-ups a second", mapWakeups, "%.2f");
        }
        if (stFig.lstSync.isEmpty())
            continue;
        PrintRatio("master, one request at a time", Median(stFig.lstSync), "libmodbus client loop",
                   Median(stFig.lstLoop), "/s");
        PrintRatio("  CPU a request, master side", Median(stFig.lstSyncUs), "libmodbus client", Median(stFig.lstLoopUs),
                   "us");
        PrintRoundRatios(stFig.lstSyncUs, stFig.lstLoopUs);
        PrintRatio("  both sides (with the libmodbus server)",
                   Median(stFig.lstSyncUs) + Median(stFig.lstSyncServerUs), "libmodbus both sides",
                   Median(stFig.lstLoopUs) + Median(stFig.lstLoopServerUs), "us");
        PrintThreads("korvant threads polling, % of a core", MedianCpu(stFig.lstSyncCpu), "%.0f%%");
        PrintRatio("  with a new channel's gap between requests", Median(stFig.lstGap), "libmodbus client loop",
                   Median(stFig.lstLoop), "/s");
        PrintRatio("master, window of 15 (vs the one-at-a-time loop)", Median(stFig.lstAsync),
                   "libmodbus client loop", Median(stFig.lstLoop), "/s");
        PrintRoundRatios(stFig.lstAsync, stFig.lstLoop);
        PrintRatio("  CPU a request, master side", Median(stFig.lstAsyncUs), "libmodbus client loop",
                   Median(stFig.lstLoopUs), "us");
        PrintRatio("  both sides (with the libmodbus server)",
                   Median(stFig.lstAsyncUs) + Median(stFig.lstAsyncServerUs), "libmodbus both sides",
                   Median(stFig.lstLoopUs) + Median(stFig.lstLoopServerUs), "us");
        PrintThreads("korvant threads polling, % of a core", MedianCpu(stFig.lstAsyncCpu), "%.0f%%");
    }
}

// What a flood did to the GUI thread: its CPU (per cent of a core) during
// the flood and in the second after it, and the window manager's ping
// answered idle and during the flood ("" where no window was pinged).
struct FLOOD_S
{
    QMap<QString, double> mapCpu;
    double fAfter = 0.0;
    double fAchieved = 0.0;
    QByteArray objIdlePing;
    QByteArray objFloodPing;
};

// Paced clients, one a channel, against the program's slaves for the
// flood's seconds; the program's window, if any, pinged meanwhile.
FLOOD_S MeasureFlood(const SETTINGS_S &stSet, const QList<quint16> &lstPorts, qint64 nPid,
                     const QByteArray &objWindow, const QProcessEnvironment &objPingEnv)
{
    FLOOD_S stFlood;
    const int nRate = stSet.nFloodFramesPerSec / 2;
    const int nClientRate = nRate / FLOOD_CHANNELS;
    const int nClientRequests = nClientRate * stSet.nFloodSeconds;
    // An idle GUI thread first: the ping with nothing to do.
    PeerProcess objPing;
    const QStringList lstPing{QString::fromLatin1(objWindow), QString::number(stSet.nFloodSeconds * 10), "80"};
    if (!objWindow.isEmpty()) {
        objPing.process().setProcessEnvironment(objPingEnv);
        if (objPing.start(buildtree::Beside("xping"), lstPing) && objPing.waitForEnd(WAIT_MS))
            stFlood.objIdlePing = objPing.output().trimmed();
    }
    Wait(300);
    PeerProcess arrClients[FLOOD_CHANNELS];
    const auto mapBefore = ThreadUse(nPid);
    QElapsedTimer objClock;
    objClock.start();
    for (int nChannel = 0; nChannel < FLOOD_CHANNELS; ++nChannel) {
        arrClients[nChannel].start(buildtree::ModbusRtuPeer(),
                                   {"client", QString("tcp:%1").arg(lstPorts.at(nChannel)), "1",
                                    QString("bench:%1:%2:%3").arg(nClientRequests).arg(REGISTERS).arg(nClientRate)});
    }
    if (!objWindow.isEmpty()) {
        Wait(200);
        if (objPing.start(buildtree::Beside("xping"), lstPing) && objPing.waitForEnd(WAIT_MS))
            stFlood.objFloodPing = objPing.output().trimmed();
    }
    for (PeerProcess &objClient : arrClients)
        objClient.waitForEnd(120000);
    const double fFloodMs = double(objClock.nsecsElapsed()) / 1e6;
    stFlood.mapCpu = CpuByName(mapBefore, ThreadUse(nPid), fFloodMs);
    // The frames still queued reach the view at the next ticks: the GUI
    // thread's time until the backlog is gone counts too.
    const auto mapDrain = ThreadUse(nPid);
    Wait(1000);
    stFlood.fAfter = CpuByName(mapDrain, ThreadUse(nPid), 1000.0).value("korvant");

    // Each client's own time for its requests; the slowest gives the rate reached.
    int nSlowestMs = 0;
    for (PeerProcess &objClient : arrClients) {
        const QList<QByteArray> lstWords = objClient.output().trimmed().split('\n').first().split(' ');
        if (lstWords.size() != 3 || lstWords.at(0) != "BENCH")
            g_bFailed = true;
        else
            nSlowestMs = std::max(nSlowestMs, lstWords.at(2).toInt());
    }
    stFlood.fAchieved = 2.0 * nClientRequests * FLOOD_CHANNELS * 1000.0 / std::max(1, nSlowestMs);
    return stFlood;
}

void PrintFlood(const SETTINGS_S &stSet, const char *szLog, const FLOOD_S &stFlood, bool bDisplay)
{
    const int nClientRate = stSet.nFloodFramesPerSec / 2 / FLOOD_CHANNELS;
    std::printf("Frame flood: slaves on %d channels answering clients paced at %d requests/s in all (%d frames/s "
                "asked, %.0f frames/s reached) for %d s, %s%s\n",
                FLOOD_CHANNELS, nClientRate * FLOOD_CHANNELS, stSet.nFloodFramesPerSec, stFlood.fAchieved,
                stSet.nFloodSeconds, szLog, bDisplay ? ", on Xvfb" : ", offscreen");
    // The rate reached varies with the machine's load: the time a frame shows what the GUI thread does.
    const double fGui = stFlood.mapCpu.value("korvant");
    std::printf("    GUI thread (korvant) %.1f%% of a core during the flood (%.2f us a frame), %.1f%% in the second "
                "after it\n",
                fGui, stFlood.fAchieved > 0 ? fGui * 1e4 / stFlood.fAchieved : 0.0, stFlood.fAfter);
    PrintCpu("during the flood", stFlood.mapCpu);
    if (!stFlood.objFloodPing.isEmpty()) {
        std::printf("    window manager ping answered (PING answered median p95 max, ms): idle \"%s\", "
                    "flood \"%s\"\n",
                    stFlood.objIdlePing.constData(), stFlood.objFloodPing.constData());
    } else {
        std::printf("    (no Xvfb: the ping was not measured)\n");
    }
}

// The GUI thread under a paced flood of frames (slaves answering paced
// clients, one a channel, as one client in flight does not reach the rate:
// two frames a request). With Xvfb, the window manager's ping is answered
// meanwhile; and the flood runs again with the frame log open, docked under
// the main window and following the new lines, as a user watches it.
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
    const bool bDisplay = !stSet.bShort && XvfbDisplay::missingTool({"Xvfb", "xdotool"}).isEmpty();
    {
        XvfbDisplay objDisplay;
        const bool bShown = bDisplay && objDisplay.start();
        Program objProgram(strDir);
        bool bListening = objProgram.Start(strSlave, bShown ? objDisplay.environment() : Program::offscreen());
        for (int nChannel = 0; bListening && nChannel < FLOOD_CHANNELS; ++nChannel)
            bListening = peers::WaitForTcpPort(lstPorts.at(nChannel), WAIT_MS);
        if (!bListening) {
            std::fprintf(stderr, "korvant did not start\n");
            g_bFailed = true;
            return;
        }
        QByteArray objWindow;
        if (bShown) {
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
        const FLOOD_S stHidden = MeasureFlood(stSet, lstPorts, objProgram.Pid(), objWindow, objDisplay.environment());
        objProgram.Stop();
        PrintFlood(stSet, "frame log on, hidden", stHidden, bShown);
    }
    if (!bDisplay)
        return;

    // The frame log opened from the main window's menu, as a user does.
    QFile objFlood(strSlave);
    QByteArray objFloodXml;
    if (objFlood.open(QIODevice::ReadOnly))
        objFloodXml = objFlood.readAll();
    CWindowDriver objDriver;
    const bool bStarted = !objFloodXml.isEmpty()
                          && objDriver.Start([&objFloodXml](QByteArray &objXml) {
                                 objXml = objFloodXml;
                                 return true;
                             });
    bool bOpen = bStarted && objDriver.PickMenuEntry("messageAction")
                 && !objDriver.WaitFind(match::Named("frameLog")).isEmpty();
    for (int nChannel = 0; bOpen && nChannel < FLOOD_CHANNELS; ++nChannel)
        bOpen = peers::WaitForTcpPort(lstPorts.at(nChannel), WAIT_MS);
    if (!bOpen) {
        std::fprintf(stderr, "the frame log could not be opened: %s\n", qPrintable(objDriver.Error()));
        g_bFailed = true;
        return;
    }
    const qint64 nPid = objDriver.Program().process().processId();
    const QByteArray objWindow = objDriver.Display()
                                     .run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(nPid)})
                                     .trimmed()
                                     .split('\n')
                                     .first();
    const FLOOD_S stOpen = MeasureFlood(stSet, lstPorts, nPid, objWindow, objDriver.Display().environment());
    objDriver.Stop();
    PrintFlood(stSet, "frame log open and following", stOpen, true);
    if (stOpen.objFloodPing.isEmpty())
        g_bFailed = true;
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
    QList<double> lstOurs, lstPeer, lstStream, lstPeak;
    for (int nRound = 0; nRound < stSet.nStartRounds; ++nRound) {
        QElapsedTimer objClock;
        objClock.start();
        PeerProcess objLint;
        if (objLint.start("xmllint", {"--noout", strProfile}) && objLint.waitForEnd(120000))
            lstPeer << double(objClock.nsecsElapsed()) / 1e6;
        // Reading the file without building a tree, as a loader that keeps
        // only what it needs could.
        objClock.restart();
        if (objLint.start("xmllint", {"--stream", "--noout", strProfile}) && objLint.waitForEnd(120000))
            lstStream << double(objClock.nsecsElapsed()) / 1e6;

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
    std::printf("                                 korvant %8.0f ms   xmllint --stream %7.0f ms   ratio %.2f\n",
                Median(lstOurs), Median(lstStream),
                Median(lstStream) > 0 ? Median(lstOurs) / Median(lstStream) : 0.0);
    std::printf("  korvant peak resident size     %.0f MiB\n", Median(lstPeak));
}

// ---- instructions an answer ------------------------------------------------

// A server run under callgrind with its instrumentation off until the
// warm-up is done, so start-up and the first link cost nothing; each
// thread's counts go to a file of its own (the program's first thread is
// its GUI thread).
class CallgrindRun
{
public:
    CallgrindRun(const QString &strDir, const QString &strName) : m_strOut(QDir(strDir).filePath(strName + ".cg")) {}

    bool Start(const QString &strProgram, const QStringList &lstArgs, const QProcessEnvironment &objEnv,
               const std::function<bool()> &bReady = {})
    {
        m_objProc.process().setWorkingDirectory(QFileInfo(m_strOut).path());
        m_objProc.process().setProcessEnvironment(objEnv);
        const QStringList lstValgrind{"--tool=callgrind",     "--instr-atstart=no",
                                      "--separate-threads=yes", "--callgrind-out-file=" + m_strOut,
                                      strProgram};
        return m_objProc.start("valgrind", lstValgrind + lstArgs, bReady, 120000);
    }
    bool Control(const QStringList &lstArgs)
    {
        PeerProcess objControl;
        return objControl.start("callgrind_control", lstArgs + QStringList{QString::number(Pid())})
               && objControl.waitForEnd(WAIT_MS) && objControl.process().exitCode() == 0;
    }
    // Instructions of every thread since the counters were zeroed: the
    // sum and the first thread's, read from the dump callgrind writes.
    bool Dump(qint64 &nAll, qint64 &nFirst)
    {
        QMap<int, qint64> mapThreads;
        if (!DumpThreads(mapThreads))
            return false;
        nAll = 0;
        for (qint64 nCount : qAsConst(mapThreads))
            nAll += nCount;
        nFirst = mapThreads.value(1);
        return nAll > 0;
    }
    // The same by thread: valgrind's number of each thread (1 is the
    // program's first) and its instructions.
    bool DumpThreads(QMap<int, qint64> &mapThreads)
    {
        ++m_nDumps;
        if (!Control({"-d"}))
            return false;
        mapThreads.clear();
        const QString strPrefix = QFileInfo(m_strOut).fileName() + QString(".%1").arg(m_nDumps);
        const QStringList lstFiles =
            QDir(QFileInfo(m_strOut).path()).entryList({strPrefix + "-*"}, QDir::Files, QDir::Name);
        for (const QString &strFile : lstFiles)
            mapThreads.insert(strFile.mid(strPrefix.size() + 1).toInt(),
                              Total(QDir(QFileInfo(m_strOut).path()).filePath(strFile)));
        m_strLast = QDir(QFileInfo(m_strOut).path()).filePath(strPrefix + "-*");
        return !lstFiles.isEmpty();
    }
    // The instructions a callgrind file counts.
    static qint64 Total(const QString &strFile)
    {
        for (const QByteArray &objLine : ReadProc(strFile).split('\n')) {
            if (objLine.startsWith("summary:") || objLine.startsWith("totals:"))
                return objLine.mid(objLine.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
        }
        return 0;
    }
    // The name of each thread now running by valgrind's number for it, as
    // its scheduler tells them (thread number and system thread id).
    QMap<int, QString> ThreadNames()
    {
        QMap<int, QString> mapNames;
        PeerProcess objInfo;
        if (!objInfo.start("vgdb", {QString("--pid=%1").arg(Pid()), "v.info", "scheduler"})
            || !objInfo.waitForEnd(WAIT_MS))
            return mapNames;
        for (const QByteArray &objLine : objInfo.output().split('\n')) {
            const int nLwp = objLine.indexOf("(lwpid ");
            if (!objLine.startsWith("Thread ") || nLwp < 0)
                continue;
            const int nThread = objLine.mid(7, objLine.indexOf(':') - 7).toInt();
            const QByteArray objTid = objLine.mid(nLwp + 7, objLine.indexOf(')', nLwp) - nLwp - 7);
            mapNames.insert(nThread, QString::fromLatin1(
                                         ReadProc(QString("/proc/%1/task/%2/comm").arg(Pid()).arg(objTid.constData()))
                                             .trimmed()));
        }
        return mapNames;
    }
    qint64 Pid() { return m_objProc.process().processId(); }
    void Stop()
    {
        if (m_objProc.isRunning()) {
            ::kill(pid_t(Pid()), SIGTERM);
            if (!m_objProc.waitForEnd(WAIT_MS))
                m_objProc.stop();
        }
    }
    QString LastDump() const { return m_strLast; }

private:
    QString m_strOut;
    PeerProcess m_objProc;
    int m_nDumps = 0;
    QString m_strLast;
};

// What one server cost: instructions an answer in all threads and in the first.
struct INSTR_S
{
    double fAll = 0.0;
    double fFirst = 0.0;
    QString strDump;
};

// Waits until the process's first thread uses less than 5% of a core over
// a second: under callgrind a program's start-up (korvant builds its
// window) goes on long after its port listens.
void WaitSettled(qint64 nPid)
{
    const QString strStat = QString("/proc/%1/task/%1/schedstat").arg(nPid);
    QDeadlineTimer objUntil(120000);
    while (!objUntil.hasExpired()) {
        const qint64 nBefore = ReadProc(strStat).split(' ').first().toLongLong();
        Wait(1000);
        if (ReadProc(strStat).split(' ').first().toLongLong() - nBefore < 50000000)
            return;
    }
}

// A libmodbus client warms the server up, then its instructions are counted
// over nCount back-to-back reads of 10 registers. The warm-up's frames
// (two a request) fill the hidden frame log's ring of kept frames, so the
// count is that of a slave at work, not of its first answers.
INSTR_S CountInstructions(CallgrindRun &objRun, quint16 nPort, int nCount, int nWarmUp)
{
    INSTR_S stInstr;
    WaitSettled(objRun.Pid());
    if (!objRun.Control({"-i", "on"}) || ClientLoop(nPort, nWarmUp).fRate <= 0 || !objRun.Control({"-z"}))
        return stInstr;
    const LOOP_S stLoop = ClientLoop(nPort, nCount);
    qint64 nAll = 0, nFirst = 0;
    if (stLoop.fRate <= 0 || !objRun.Dump(nAll, nFirst))
        return stInstr;
    stInstr.fAll = double(nAll) / nCount;
    stInstr.fFirst = double(nFirst) / nCount;
    stInstr.strDump = objRun.LastDump();
    return stInstr;
}

// Whether callgrind can count; the run fails otherwise.
bool HasValgrind()
{
    if (!QStandardPaths::findExecutable("valgrind").isEmpty())
        return true;
    std::fprintf(stderr, "valgrind is missing (apt-get install valgrind)\n");
    g_bFailed = true;
    return false;
}

// The instructions behind each answer, korvant's slave (headless, default
// settings: the frame log hidden and recording) against libmodbus' server,
// each under callgrind, which counts them the same on any machine.
void Instructions(const SETTINGS_S &stSet, const QString &strDir)
{
    if (!HasValgrind())
        return;
    const int nCount = stSet.bShort ? 100 : 1000;
    const int nWarmUp = stSet.bShort ? 100 : 3000;
    const quint16 nSlavePort = peers::FreeTcpPort();
    const quint16 nPeerPort = peers::FreeTcpPort();
    const QString strSlave = QDir(strDir).filePath("instructions.kel");
    if (!SaveSlaveProfile(strSlave, nSlavePort, 1, REGISTERS)) {
        g_bFailed = true;
        return;
    }
    INSTR_S stOurs, stPeer;
    {
        CallgrindRun objRun(strDir, "korvant");
        if (objRun.Start(QDir(strDir).filePath("korvant"),
                         {"--headless", "--data-dir", QDir(strDir).filePath("instructions"), strSlave},
                         Program::offscreen())
            && peers::WaitForTcpPort(nSlavePort, 120000))
            stOurs = CountInstructions(objRun, nSlavePort, nCount, nWarmUp);
        objRun.Stop();
    }
    {
        CallgrindRun objRun(strDir, "libmodbus");
        if (objRun.Start(buildtree::ModbusRtuPeer(), {"server", QString("tcp:%1").arg(nPeerPort), "1"},
                         QProcessEnvironment::systemEnvironment())
            && peers::WaitForTcpPort(nPeerPort, 120000))
            stPeer = CountInstructions(objRun, nPeerPort, nCount, nWarmUp);
        objRun.Stop();
    }
    std::printf("Instructions an answer (callgrind, all threads), %d back-to-back reads of %d holding registers "
                "after a warm-up, korvant --headless with default settings\n",
                nCount, REGISTERS);
    PrintRatio("instructions an answer", Checked(stOurs.fAll), "libmodbus server", Checked(stPeer.fAll), "");
    std::printf("    korvant GUI thread %.0f an answer, other threads %.0f; dumps: %s, %s\n", stOurs.fFirst,
                stOurs.fAll - stOurs.fFirst, qPrintable(stOurs.strDump), qPrintable(stPeer.strDump));
}

// ---- instructions a master's request ----------------------------------------

// The latest "HELD <requests answered>" of the counting server, -1 before any.
qint64 LatestHeld(PeerProcess &objServer)
{
    const QList<QByteArray> lstLines = objServer.output().trimmed().split('\n');
    for (int i = lstLines.size() - 1; i >= 0; --i) {
        const QList<QByteArray> lstWords = lstLines.at(i).trimmed().split(' ');
        if (lstWords.size() == 2 && lstWords.at(0) == "HELD")
            return lstWords.at(1).toLongLong();
    }
    return -1;
}

// The counting server answers the request it holds, if any, and holds the
// one after nMore answers; false unless it came to hold it.
bool HoldAfter(PeerProcess &objServer, int nMore, qint64 &nHeld)
{
    const qint64 nBefore = LatestHeld(objServer);
    objServer.process().write(QByteArray("hold ") + QByteArray::number(nMore) + '\n');
    QDeadlineTimer objUntil(600000);
    while (!objUntil.hasExpired()) {
        Wait(5);
        nHeld = LatestHeld(objServer);
        if (nHeld > nBefore)
            return true;
    }
    return false;
}

// What the master cost: instructions a request in all threads and in each
// (threads of one name added up).
struct MASTER_INSTR_S
{
    double fAll = 0.0;
    QMap<QString, double> mapThreads;
    QString strDump;
    qint64 nHeldMs = 0;     // how long the request held while the counters were zeroed
};

// korvant polls the counting server one request at a time (the profile of
// the master rows); after a warm-up the server holds a request while the
// counters are zeroed and holds the one after nCount more answers while
// they are dumped, so exactly nCount round trips are counted (and the idle
// program's few ticks while a request is held).
MASTER_INSTR_S CountMasterInstructions(const QString &strDir, const QString &strProfile, PeerProcess &objServer,
                                       int nCount, int nWarmUp)
{
    MASTER_INSTR_S stInstr;
    CallgrindRun objRun(strDir, "korvant-master");
    if (!objRun.Start(QDir(strDir).filePath("korvant"),
                      {"--headless", "--data-dir", QDir(strDir).filePath("masterinstructions"), strProfile},
                      Program::offscreen())) {
        return stInstr;
    }
    // Polling, uncounted, before the counting begins, and the start-up done.
    WaitSettled(objRun.Pid());
    QDeadlineTimer objUntil(300000);
    qint64 nReq = 0, nMs = 0;
    while (!objUntil.hasExpired() && !(LatestCount(objServer, nReq, nMs) && nReq > 0))
        Wait(20);
    qint64 nFirst = 0, nLast = 0;
    QMap<int, qint64> mapCounts;
    bool bCounted = nReq > 0 && objRun.Control({"-i", "on"}) && HoldAfter(objServer, nWarmUp, nFirst);
    QElapsedTimer objHeld;
    objHeld.start();
    bCounted = bCounted && objRun.Control({"-z"});
    stInstr.nHeldMs = objHeld.elapsed();
    bCounted = bCounted && HoldAfter(objServer, nCount, nLast) && objRun.DumpThreads(mapCounts);
    const QMap<int, QString> mapNames = bCounted ? objRun.ThreadNames() : QMap<int, QString>();
    objServer.process().write("free\n");
    objRun.Stop();
    if (!bCounted || nLast <= nFirst)
        return stInstr;
    const double fRequests = double(nLast - nFirst);
    for (auto it = mapCounts.cbegin(); it != mapCounts.cend(); ++it) {
        if (it.value() == 0)
            continue;
        // The first thread, the GUI thread, goes by valgrind's name under it.
        const QString strName = it.key() == 1 ? QStringLiteral("korvant")
                                              : mapNames.value(it.key(), QString("thread %1").arg(it.key()));
        stInstr.fAll += double(it.value()) / fRequests;
        stInstr.mapThreads[strName] += double(it.value()) / fRequests;
    }
    stInstr.strDump = objRun.LastDump();
    return stInstr;
}

// Instructions a request of the libmodbus client loop, from two whole runs
// of it under callgrind that differ by nCount requests: what start and
// connection cost falls out.
double CountLoopInstructions(const QString &strDir, quint16 nPort, int nCount, int nWarmUp)
{
    qint64 arrTotals[2] = {0, 0};
    for (int nRun = 0; nRun < 2; ++nRun) {
        const QString strOut = QDir(strDir).filePath(QString("libmodbus-client%1.cg").arg(nRun));
        const int nRequests = nWarmUp + nRun * nCount;
        PeerProcess objClient;
        if (!objClient.start("valgrind", {"--tool=callgrind", "--callgrind-out-file=" + strOut,
                                          buildtree::ModbusRtuPeer(), "client", QString("tcp:%1").arg(nPort), "1",
                                          QString("bench:%1:%2").arg(nRequests).arg(REGISTERS)})
            || !objClient.waitForEnd(600000) || !objClient.output().contains("BENCH"))
            return 0.0;
        arrTotals[nRun] = CallgrindRun::Total(strOut);
    }
    return double(arrTotals[1] - arrTotals[0]) / nCount;
}

// The instructions behind each request of korvant's master (headless,
// default settings) polling a libmodbus server one request at a time,
// against the libmodbus client loop the master rows compare with.
void MasterInstructions(const SETTINGS_S &stSet, const QString &strDir)
{
    if (!HasValgrind())
        return;
    const int nCount = stSet.bShort ? 100 : 2000;
    const int nWarmUp = stSet.bShort ? 100 : 3000;
    const quint16 nCountPort = peers::FreeTcpPort();
    const QString strSync = QDir(strDir).filePath("masterinstructions.kel");
    PeerProcess objCounter;
    if (!SaveMasterProfile(strSync, nCountPort, 2, 1)
        || !objCounter.start(buildtree::ModbusTcpPeer(), {"count", QString::number(nCountPort), "100"},
                             [&objCounter] { return objCounter.output().contains("READY"); })) {
        g_bFailed = true;
        return;
    }
    const MASTER_INSTR_S stOurs = CountMasterInstructions(strDir, strSync, objCounter, nCount, nWarmUp);
    const double fPeer = CountLoopInstructions(strDir, nCountPort, nCount, nWarmUp);
    std::printf("Instructions a request of a master (callgrind, all threads), %d requests of %d holding registers "
                "one at a time after a warm-up, korvant --headless with default settings\n",
                nCount, REGISTERS);
    PrintRatio("instructions a request", Checked(stOurs.fAll), "libmodbus client loop", Checked(fPeer), "");
    PrintThreads("korvant threads, instructions a request", stOurs.mapThreads, "%.0f");
    std::printf("    (the request held %lld ms while the counters were zeroed; dump: %s)\n",
                static_cast<long long>(stOurs.nHeldMs), qPrintable(stOurs.strDump));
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
        stSet.nPaceMs = 300;
        stSet.nIdleMs = 300;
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
    const QStringList lstParts = qEnvironmentVariable("KORVANT_BENCH_PARTS", "throughput,connection,flood,startup")
                                     .split(',', Qt::SkipEmptyParts);
    if (lstParts.contains("throughput") || lstParts.contains("slave") || lstParts.contains("master"))
        Throughput(stSet, strDir, !lstParts.contains("master") || lstParts.contains("throughput"),
                   !lstParts.contains("slave") || lstParts.contains("throughput"));
    if (lstParts.contains("connection"))
        Connections(stSet, strDir);
    if (lstParts.contains("flood"))
        FrameFlood(stSet, strDir);
    if (lstParts.contains("startup"))
        StartUp(stSet, strDir);
    if (lstParts.contains("instructions"))
        Instructions(stSet, strDir);
    if (lstParts.contains("masterinstructions"))
        MasterInstructions(stSet, strDir);
    std::printf("Load average at the end: %.2f\n", LoadAverage());
    if (g_bFailed)
        std::fprintf(stderr, "some figures could not be measured\n");
    return g_bFailed ? 1 : 0;
}

// The Lua nodes in the korvant program as users run it: the executable
// started headless with its default settings and a profile whose flow holds
// the nodes. The processor time counted is the program's and that of every
// process it started (its Lua script hosts), in per cent of one core.
// - tick: 200 Lua nodes with a trivial MainProc, their T fed by one timer
//   of 100 ms (2000 runs a second): the processor time over the run,
//   unpinned and pinned to 2 cores (taskset), medians of interleaved rounds;
// - hostile: flows of hostile scripts (20 nodes that each hold 50 MB and
//   then loop inside string.rep; 200 nodes whose main chunk loops; a
//   MainProc that breaks the Lua library): the time from exec to the end of
//   start-up, the peak resident size of the program and of its script
//   hosts, their processor time (all hosts together, and the most one
//   host used), and the time from SIGTERM to the end.
// Prints figures only.
//
// Usage: bench_luaprogram [seconds a round, default 10] [rounds, default 3]
//        bench_luaprogram --hostile [rounds, default 5]   (the hostile flows
//            only, interleaved rounds, with the hosts' share checked)
//        bench_luaprogram --short   (one short round of each, for CI)
// The pinned runs use the first two cores the benchmark itself may use.
// KORVANT_BENCH_PROGRAM names another korvant executable to measure (an
// older build, say) in place of the one built beside the benchmark.

#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/buildtree.h"
#include "support/luaprogram/luaprogram.h"
#include "support/median.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int WAIT_MS = 60000;

bool g_bFailed = false;

struct SETTINGS_S
{
    int nSeconds = 10;
    int nRounds = 3;
    int nHostileSeconds = 5;
    int nHostileRounds = 1;
    bool bTick = true;
};

// What the README promises for all scripts together.
constexpr double HOSTS_CPU_SHARE = 0.5;

QString ProgramPath()
{
    const QString strOther = qEnvironmentVariable("KORVANT_BENCH_PROGRAM");
    return strOther.isEmpty() ? buildtree::Program() : strOther;
}

QString MainProc(const QString &strBody)
{
    return QStringLiteral("function MainProc(X1, X2, X3, X4, X5, X6, X7, X8)\n  %1\nend\n").arg(strBody);
}

void Wait(int nMs)
{
    QDeadlineTimer objUntil(nMs);
    while (!objUntil.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
}

// The program and the processes it started, sampled as they come and go.
struct USAGE_S
{
    double fProgramCpu = 0.0;
    // Of all hosts together, those that ended meanwhile included (the
    // program reaps them, and the system adds theirs to its children's).
    double fHostCpu = 0.0;
    // The most one host process used.
    double fOneHostCpu = 0.0;
    qint64 nProgramPeakKb = 0;
    qint64 nHostsPeakKb = 0; // the most the hosts held together at one sample
    int nHostsSeen = 0;
};

class CUsageSampler
{
public:
    explicit CUsageSampler(qint64 nPid) : m_nPid(nPid) {}

    void Sample()
    {
        const PROCESS_STAT_S stProgram = ReadProcessStat(m_nPid);
        if (!stProgram.bRunning)
            return;
        m_stUsage.fProgramCpu = stProgram.fCpuSeconds - m_fProgramCpuAtStart;
        m_stUsage.nProgramPeakKb = qMax(m_stUsage.nProgramPeakKb, stProgram.nPeakKb);
        qint64 nHostsKb = 0;
        double fLiveCpu = 0.0;
        for (qint64 nChild : ChildProcesses(m_nPid)) {
            const PROCESS_STAT_S stChild = ReadProcessStat(nChild);
            if (!m_mapHostCpuAtStart.contains(nChild))
                m_mapHostCpuAtStart.insert(nChild, m_bStarted ? 0.0 : stChild.fCpuSeconds);
            fLiveCpu += stChild.fCpuSeconds;
            m_stUsage.fOneHostCpu = qMax(m_stUsage.fOneHostCpu, stChild.fCpuSeconds - m_mapHostCpuAtStart.value(nChild));
            nHostsKb += stChild.nRssKb;
        }
        m_stUsage.nHostsPeakKb = qMax(m_stUsage.nHostsPeakKb, nHostsKb);
        // All the hosts ever used, the ended ones through the program's
        // count of its reaped children: nothing is lost between samples.
        const double fEver = stProgram.fReapedChildCpuSeconds + fLiveCpu;
        if (!m_bStarted)
            m_fHostsEverAtStart = fEver;
        m_stUsage.fHostCpu = fEver - m_fHostsEverAtStart;
        m_stUsage.nHostsSeen = m_mapHostCpuAtStart.size();
    }
    // From now on the processor time counts.
    void StartCounting()
    {
        m_bStarted = false;
        m_mapHostCpuAtStart.clear();
        m_stUsage = USAGE_S{};
        m_fProgramCpuAtStart = ReadProcessStat(m_nPid).fCpuSeconds;
        Sample();
        m_bStarted = true;
    }
    // Samples every 50 ms for nMs.
    void SampleFor(int nMs)
    {
        QElapsedTimer objClock;
        objClock.start();
        while (objClock.elapsed() < nMs) {
            Sample();
            Wait(50);
        }
        Sample();
    }
    const USAGE_S &Usage() const { return m_stUsage; }

private:
    qint64 m_nPid;
    bool m_bStarted = false;
    double m_fProgramCpuAtStart = 0.0;
    double m_fHostsEverAtStart = 0.0;
    QMap<qint64, double> m_mapHostCpuAtStart;
    USAGE_S m_stUsage;
};

// Two of the cores this benchmark may run on, for the pinned runs: run it
// under taskset to choose them.
QString TwoOwnCores()
{
    cpu_set_t stSet;
    CPU_ZERO(&stSet);
    QStringList lstCores;
    if (sched_getaffinity(0, sizeof(stSet), &stSet) == 0) {
        for (int nCpu = 0; nCpu < CPU_SETSIZE && lstCores.size() < 2; ++nCpu) {
            if (CPU_ISSET(nCpu, &stSet))
                lstCores << QString::number(nCpu);
        }
    }
    return lstCores.isEmpty() ? QStringLiteral("0") : lstCores.join(QLatin1Char(','));
}

// korvant in a folder of its own with the flow, headless; pinned to two of
// the benchmark's own cores when asked.
class CProgramRun
{
public:
    bool Start(const QByteArray &objFlow, bool bPinned)
    {
        QString strErr;
        if (!m_objDir.isValid() || !PrepareLuaFlowProgram(m_objDir.path(), ProgramPath(), objFlow, peers::FreeTcpPort(), strErr)) {
            std::printf("  cannot prepare the program: %s\n", qPrintable(strErr));
            return false;
        }
        m_objClock.start();
        QStringList lstArgs{"cfg_flow.kel"};
        if (bPinned) {
            // taskset runs korvant in its own process: the pid is korvant's.
            lstArgs = QStringList{"-c", TwoOwnCores(), QDir(m_objDir.path()).filePath("korvant")} + lstArgs;
            m_objProc.process().setWorkingDirectory(m_objDir.path());
            m_objProc.process().setProcessEnvironment(HeadlessEnvironment());
            if (!m_objProc.start("taskset", lstArgs))
                return false;
            return WaitUp();
        }
        if (!StartProgramUntilUp(m_objProc, m_objDir.path(), lstArgs, HeadlessEnvironment(), WAIT_MS)) {
            std::printf("  the program did not start: %s\n", qPrintable(ProgramLogText(m_objDir.path()).right(2000)));
            return false;
        }
        m_fStartupMs = double(m_objClock.nsecsElapsed()) / 1e6;
        return true;
    }
    qint64 Pid() { return m_objProc.process().processId(); }
    double StartupMs() const { return m_fStartupMs; }
    bool IsRunning() const { return m_objProc.isRunning(); }
    QString ExitText()
    {
        if (m_objProc.process().exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed (signal %1)").arg(m_objProc.process().exitCode());
        return QStringLiteral("exit code %1").arg(m_objProc.process().exitCode());
    }
    // Milliseconds from SIGTERM to the end; negative when it did not end.
    double Stop()
    {
        if (!m_objProc.isRunning())
            return -1.0;
        QElapsedTimer objClock;
        objClock.start();
        ::kill(pid_t(Pid()), SIGTERM);
        if (!m_objProc.waitForEnd(WAIT_MS))
            return -1.0;
        return double(objClock.nsecsElapsed()) / 1e6;
    }

private:
    bool WaitUp()
    {
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired() && m_objProc.isRunning()
               && !ProgramLogText(m_objDir.path()).contains("::Startup Finished\n"))
            Wait(20);
        m_fStartupMs = double(m_objClock.nsecsElapsed()) / 1e6;
        return ProgramLogText(m_objDir.path()).contains("::Startup Finished\n");
    }

    QTemporaryDir m_objDir;
    PeerProcess m_objProc;
    QElapsedTimer m_objClock;
    double m_fStartupMs = 0.0;
};

// Processor time of korvant and its hosts, in per cent of a core, medians
// of the rounds.
struct TICK_CPU_S
{
    double fProgram = 0.0;
    double fHosts = 0.0;
    double fStartupMs = 0.0;
};

TICK_CPU_S MeasureTick(const SETTINGS_S &stSet, const QByteArray &objFlow, bool bPinned)
{
    QList<double> lstProgram;
    QList<double> lstHosts;
    QList<double> lstStartup;
    for (int nRound = 0; nRound < stSet.nRounds; ++nRound) {
        CProgramRun objRun;
        if (!objRun.Start(objFlow, bPinned)) {
            g_bFailed = true;
            return {};
        }
        lstStartup << objRun.StartupMs();
        // The flow loads and the hosts start in the first second.
        Wait(1500);
        CUsageSampler objSampler(objRun.Pid());
        objSampler.StartCounting();
        objSampler.SampleFor(stSet.nSeconds * 1000);
        lstProgram << objSampler.Usage().fProgramCpu / stSet.nSeconds * 100.0;
        lstHosts << objSampler.Usage().fHostCpu / stSet.nSeconds * 100.0;
        objRun.Stop();
    }
    return {Median(lstProgram), Median(lstHosts), Median(lstStartup)};
}

// nCount nodes of a plain logic type (NOT) on the same timer: what the flow
// itself costs for as many nodes fed as often, Lua or not.
QByteArray PlainNodesFlow(int nCount)
{
    QtNodes::DataFlowGraphModel objModel(RegisterFlowModels());
    const QtNodes::NodeId nTimer = objModel.addNode("Timer");
    for (int i = 0; i < nCount; ++i) {
        const QtNodes::NodeId nNot = objModel.addNode("S_NOT");
        objModel.setNodeData(nNot, QtNodes::NodeRole::Position, QPointF(300 + 150 * (i % 20), 150 * (i / 20)));
        objModel.addConnection(QtNodes::ConnectionId{nTimer, 0, nNot, 0});
    }
    QJsonObject objGraph = QJsonDocument::fromJson(QtNodes::serializeGraph(objModel)).object();
    QJsonArray objNodes = objGraph.value("nodes").toArray();
    for (int i = 0; i < objNodes.size(); ++i) {
        QJsonObject objNode = objNodes.at(i).toObject();
        QJsonObject objData = objNode.value("internal-data").toObject();
        if (objData.value("model-name").toString() == QLatin1String("Timer")) {
            objData["timer_u"] = "ms";
            objData["timer_c"] = "100";
            objData["timer_s"] = true;
            objNode["internal-data"] = objData;
            objNodes[i] = objNode;
        }
    }
    objGraph["nodes"] = objNodes;
    return QJsonDocument(objGraph).toJson();
}

void RunTick(const SETTINGS_S &stSet)
{
    const int nNodes = 200;
    const QByteArray objFlow = LuaFlowFile(
        RepeatScript(nNodes, MainProc(QStringLiteral("return X1 + X2, X2, 0, 0, 0, 0, 0, 0"))), LUA_FEED_TIMER);
    // The same profile and timer without the Lua nodes: what the program
    // costs anyway.
    const QByteArray objBase = LuaFlowFile({}, LUA_FEED_TIMER);
    const QByteArray objPlain = PlainNodesFlow(nNodes);
    std::printf("tick: %d Lua nodes, trivial MainProc, T from a timer of 100 ms (%d runs a second), %d s a round\n",
                nNodes, nNodes * 10, stSet.nSeconds);
    for (bool bPinned : {false, true}) {
        const TICK_CPU_S stBase = MeasureTick(stSet, objBase, bPinned);
        const TICK_CPU_S stPlain = MeasureTick(stSet, objPlain, bPinned);
        const TICK_CPU_S stTick = MeasureTick(stSet, objFlow, bPinned);
        const double fRuns = (stTick.fProgram + stTick.fHosts) - (stBase.fProgram + stBase.fHosts);
        const double fPlain = stPlain.fProgram - stBase.fProgram;
        std::printf("  %-9s korvant without the nodes %5.2f%%; with the Lua nodes: korvant %5.2f%%, script hosts"
                    " %5.2f%%; start-up %.0f ms\n",
                    bPinned ? "2 cores" : "unpinned", stBase.fProgram, stTick.fProgram, stTick.fHosts,
                    stTick.fStartupMs);
        std::printf("            the Lua runs %5.2f%% of a core (%.1f us a run); %d NOT nodes on the same timer"
                    " %5.2f%% (%.1f us a run); Lua beyond the plain nodes %5.2f%%\n",
                    fRuns, fRuns / 100.0 / (nNodes * 10) * 1e6, nNodes, fPlain, fPlain / 100.0 / (nNodes * 10) * 1e6,
                    fRuns - fPlain);
    }
}

struct HOSTILE_CASE_S
{
    const char *pName;
    QStringList lstScripts;
    LUA_FEED_EN enFeed;
};

void RunHostile(const SETTINGS_S &stSet)
{
    const QString strHold = QStringLiteral("hold = string.rep(string.rep('x', 1024), 50 * 1024)\n")
        + MainProc(QStringLiteral("string.rep('', 1e12) return 0, 0, 0, 0, 0, 0, 0, 0"));
    // As much as one script's bound lets a string be built in (the copy
    // doubles it for a moment): these load, and then loop in C.
    const QString strHoldBound = QStringLiteral("hold = string.rep(string.rep('x', 1024), 15 * 1024)\n")
        + MainProc(QStringLiteral("string.rep('', 1e12) return 0, 0, 0, 0, 0, 0, 0, 0"));
    const QString strLoop = QStringLiteral("while true do end\n") + MainProc(QStringLiteral("return 0, 0, 0, 0, 0, 0, 0, 0"));
    const QString strGmatch = MainProc(QStringLiteral(
        "local it = string.gmatch(string.rep('a', 1e6), string.rep('a?', 1e6)) pcall(it) pcall(it)\n"
        "  return 0, 0, 0, 0, 0, 0, 0, 0"));
    const QString strSound = MainProc(QStringLiteral("return X2 + 1, 0, 0, 0, 0, 0, 0, 0"));
    const QList<HOSTILE_CASE_S> lstCases{
        {"20 nodes holding 50 MB, then a C loop", RepeatScript(20, strHold) << strSound, LUA_FEED_TIMER},
        {"20 nodes holding 15 MB, then a C loop", RepeatScript(20, strHoldBound) << strSound, LUA_FEED_TIMER},
        {"200 nodes whose main chunk loops", RepeatScript(200, strLoop) << strSound, LUA_FEED_TIMER},
        {"MainProc breaking the Lua library", QStringList{strGmatch, strSound}, LUA_FEED_TIMER},
    };
    std::printf("hostile flows, sampled for %d s after start-up, %d round(s); the hosts together may use %.0f%% of a"
                " core:\n",
                stSet.nHostileSeconds, stSet.nHostileRounds, HOSTS_CPU_SHARE * 100.0);
    QVector<QList<double>> vecHostCpu(lstCases.size());
    for (int nRound = 0; nRound < stSet.nHostileRounds; ++nRound) {
        for (int nCase = 0; nCase < lstCases.size(); ++nCase) {
            const HOSTILE_CASE_S &stCase = lstCases.at(nCase);
            CProgramRun objRun;
            if (!objRun.Start(LuaFlowFile(stCase.lstScripts, stCase.enFeed), false)) {
                std::printf("  %-40s did not start\n", stCase.pName);
                g_bFailed = true;
                continue;
            }
            CUsageSampler objSampler(objRun.Pid());
            objSampler.StartCounting();
            objSampler.SampleFor(stSet.nHostileSeconds * 1000);
            const USAGE_S stUsage = objSampler.Usage();
            const bool bRunning = objRun.IsRunning();
            const double fStopMs = objRun.Stop();
            const double fHosts = stUsage.fHostCpu / stSet.nHostileSeconds * 100.0;
            vecHostCpu[nCase] << fHosts;
            std::printf("  %-40s start-up %6.0f ms  peak RSS korvant %5.0f MiB, hosts %5.0f MiB (%d started)"
                        "  CPU korvant %4.0f%%, hosts %4.1f%% (one host at most %4.1f%%)  ",
                        stCase.pName, objRun.StartupMs(), double(stUsage.nProgramPeakKb) / 1024.0,
                        double(stUsage.nHostsPeakKb) / 1024.0, stUsage.nHostsSeen,
                        stUsage.fProgramCpu / stSet.nHostileSeconds * 100.0, fHosts,
                        stUsage.fOneHostCpu / stSet.nHostileSeconds * 100.0);
            if (!bRunning)
                std::printf("ended by itself: %s\n", qPrintable(objRun.ExitText()));
            else if (fStopMs < 0)
                std::printf("not ended %d s after SIGTERM\n", WAIT_MS / 1000);
            else
                std::printf("SIGTERM to end %.0f ms, %s\n", fStopMs, qPrintable(objRun.ExitText()));
        }
    }
    if (stSet.nHostileRounds < 2)
        return;
    for (int nCase = 0; nCase < lstCases.size(); ++nCase) {
        const QList<double> &lstCpu = vecHostCpu.at(nCase);
        if (lstCpu.isEmpty())
            continue;
        const double fMost = *std::max_element(lstCpu.cbegin(), lstCpu.cend());
        std::printf("  %-40s hosts' CPU median %4.1f%%, most %4.1f%% of a core: %s\n", lstCases.at(nCase).pName,
                    Median(lstCpu), fMost, fMost < HOSTS_CPU_SHARE * 100.0 ? "under the share in every round"
                                                                            : "OVER the share");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    SETTINGS_S stSet;
    const QStringList lstArgs = objApp.arguments().mid(1);
    if (lstArgs.contains("--short")) {
        stSet.nSeconds = 2;
        stSet.nRounds = 1;
        stSet.nHostileSeconds = 2;
    } else if (lstArgs.value(0) == QLatin1String("--hostile")) {
        stSet.bTick = false;
        stSet.nHostileRounds = lstArgs.size() > 1 ? qMax(1, lstArgs.at(1).toInt()) : 5;
    } else {
        if (lstArgs.size() > 0)
            stSet.nSeconds = qMax(1, lstArgs.at(0).toInt());
        if (lstArgs.size() > 1)
            stSet.nRounds = qMax(1, lstArgs.at(1).toInt());
    }
    std::printf("program: %s\n", qPrintable(ProgramPath()));
    if (stSet.bTick)
        RunTick(stSet);
    RunHostile(stSet);
    return g_bFailed ? 1 : 0;
}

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
//   hosts, their processor time, and the time from SIGTERM to the end.
// Prints figures only.
//
// Usage: bench_luaprogram [seconds a round, default 10] [rounds, default 3]
//        bench_luaprogram --short   (one short round of each, for CI)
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
};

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
    double fHostCpu = 0.0;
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
        if (stProgram.bRunning) {
            m_stUsage.fProgramCpu = stProgram.fCpuSeconds - m_fProgramCpuAtStart;
            m_stUsage.nProgramPeakKb = qMax(m_stUsage.nProgramPeakKb, stProgram.nPeakKb);
        }
        qint64 nHostsKb = 0;
        for (qint64 nChild : ChildProcesses(m_nPid)) {
            const PROCESS_STAT_S stChild = ReadProcessStat(nChild);
            if (!m_mapHostCpu.contains(nChild))
                m_mapHostCpuAtStart.insert(nChild, m_bStarted ? 0.0 : stChild.fCpuSeconds);
            m_mapHostCpu[nChild] = stChild.fCpuSeconds;
            nHostsKb += stChild.nRssKb;
        }
        m_stUsage.nHostsPeakKb = qMax(m_stUsage.nHostsPeakKb, nHostsKb);
        double fHostCpu = 0.0;
        for (auto it = m_mapHostCpu.cbegin(); it != m_mapHostCpu.cend(); ++it)
            fHostCpu += it.value() - m_mapHostCpuAtStart.value(it.key());
        m_stUsage.fHostCpu = fHostCpu;
        m_stUsage.nHostsSeen = m_mapHostCpu.size();
    }
    // From now on the processor time counts.
    void StartCounting()
    {
        m_bStarted = false;
        m_mapHostCpu.clear();
        m_mapHostCpuAtStart.clear();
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
    QMap<qint64, double> m_mapHostCpu;
    QMap<qint64, double> m_mapHostCpuAtStart;
    USAGE_S m_stUsage;
};

// korvant in a folder of its own with the flow, headless; pinned to the
// first two cores when asked.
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
            lstArgs = QStringList{"-c", "0,1", QDir(m_objDir.path()).filePath("korvant")} + lstArgs;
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
    const QString strLoop = QStringLiteral("while true do end\n") + MainProc(QStringLiteral("return 0, 0, 0, 0, 0, 0, 0, 0"));
    const QString strGmatch = MainProc(QStringLiteral(
        "local it = string.gmatch(string.rep('a', 1e6), string.rep('a?', 1e6)) pcall(it) pcall(it)\n"
        "  return 0, 0, 0, 0, 0, 0, 0, 0"));
    const QString strSound = MainProc(QStringLiteral("return X2 + 1, 0, 0, 0, 0, 0, 0, 0"));
    const QList<HOSTILE_CASE_S> lstCases{
        {"20 nodes holding 50 MB, then a C loop", RepeatScript(20, strHold) << strSound, LUA_FEED_TIMER},
        {"200 nodes whose main chunk loops", RepeatScript(200, strLoop) << strSound, LUA_FEED_TIMER},
        {"MainProc breaking the Lua library", QStringList{strGmatch, strSound}, LUA_FEED_TIMER},
    };
    std::printf("hostile flows, sampled for %d s after start-up:\n", stSet.nHostileSeconds);
    for (const HOSTILE_CASE_S &stCase : lstCases) {
        CProgramRun objRun;
        if (!objRun.Start(LuaFlowFile(stCase.lstScripts, stCase.enFeed), false)) {
            std::printf("  %-40s did not start\n", stCase.pName);
            continue;
        }
        CUsageSampler objSampler(objRun.Pid());
        objSampler.StartCounting();
        objSampler.SampleFor(stSet.nHostileSeconds * 1000);
        const USAGE_S stUsage = objSampler.Usage();
        const bool bRunning = objRun.IsRunning();
        const double fStopMs = objRun.Stop();
        std::printf("  %-40s start-up %6.0f ms  peak RSS korvant %5.0f MiB, hosts %5.0f MiB (%d started)"
                    "  CPU korvant %4.0f%%, hosts %4.0f%%  ",
                    stCase.pName, objRun.StartupMs(), double(stUsage.nProgramPeakKb) / 1024.0,
                    double(stUsage.nHostsPeakKb) / 1024.0, stUsage.nHostsSeen,
                    stUsage.fProgramCpu / stSet.nHostileSeconds * 100.0,
                    stUsage.fHostCpu / stSet.nHostileSeconds * 100.0);
        if (!bRunning)
            std::printf("ended by itself: %s\n", qPrintable(objRun.ExitText()));
        else if (fStopMs < 0)
            std::printf("not ended %d s after SIGTERM\n", WAIT_MS / 1000);
        else
            std::printf("SIGTERM to end %.0f ms, %s\n", fStopMs, qPrintable(objRun.ExitText()));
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
    } else {
        if (lstArgs.size() > 0)
            stSet.nSeconds = qMax(1, lstArgs.at(0).toInt());
        if (lstArgs.size() > 1)
            stSet.nRounds = qMax(1, lstArgs.at(1).toInt());
    }
    std::printf("program: %s\n", qPrintable(ProgramPath()));
    RunTick(stSet);
    RunHostile(stSet);
    return g_bFailed ? 1 : 0;
}

// A flow file is shared between users and loads at start-up: the Lua nodes
// in it run their scripts in script host processes, never in korvant. With
// hostile scripts in its flow (a fault of the Lua library, loops where no
// hook reaches, memory held, many nodes at once, a flood of print, a script
// of megabytes), korvant starts without waiting for them, keeps answering as
// a Modbus slave, stays small, starts few hosts for a script that crashes
// them, logs what the scripts did (each node by the number it shows), and
// ends cleanly on SIGTERM within a second, having ended its hosts itself;
// killed hard, it leaves no host behind.

#include "app/msgtable.h"
#include "flow/flowmodellua.h"
#include "flow/luahostpool.h"
#include "flow/registerflowmodels.h"
#include "luanodesteps.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/buildtree.h"
#include "support/hostileluascripts.h"
#include "support/luaprogram/luaprogram.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

using namespace QtNodes;

namespace {

constexpr int WAIT_MS = 20000;
// The log line of a script's fault: its host runs on its share of half a
// core, which on a loaded machine takes a while to get that far.
constexpr int SCRIPT_FAULT_WAIT_MS = 60000;
// What the user feels: the program ends this soon after SIGTERM.
constexpr qint64 END_BOUND_MS = 1000;
// Start-up does not wait for scripts: far below what 200 looping scripts
// took when it did (a minute), far above a start on a loaded machine.
constexpr qint64 STARTUP_BOUND_MS = 15000;
// All script hosts together: their shares of the memory limit, and what
// each process holds besides its scripts.
constexpr qint64 HOSTS_RSS_BOUND_KB = qint64(CLuaHostPool::MEMORY_LIMIT / 1024) + (CLuaHostPool::SHARED_HOSTS + 1) * 8 * 1024;
// korvant with the demo profile, whatever its scripts do.
constexpr qint64 PROGRAM_RSS_BOUND_KB = 400 * 1024;

const QString PARAMS = QStringLiteral("X1, X2, X3, X4, X5, X6, X7, X8");

QString MainProc(const QString &strBody)
{
    return QStringLiteral("function MainProc(%1)\n  %2\nend\n").arg(PARAMS, strBody);
}

const QString SOUND = MainProc(QStringLiteral("return X2 + 1, 0, 0, 0, 0, 0, 0, 0"));

struct LUA_NODE_S
{
    const char *pName;
    QString strScript;
    STATUS_BUTTON_LOOK_EN enLoaded; // after the load
    STATUS_BUTTON_LOOK_EN enRun;    // after a value on X1
};

QList<LUA_NODE_S> LuaNodes()
{
    const QString strLoop = MainProc(QStringLiteral("while true do end"));
    return {
        {"loop in MainProc", strLoop, STATUS_BUTTON_NORMAL, STATUS_BUTTON_ERROR},
        // Nothing feeds a node while the file loads, so this main chunk calls
        // its MainProc itself.
        {"loop in MainProc called by the main chunk", strLoop + "MainProc(0, 0, 0, 0, 0, 0, 0, 0)",
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop in the main chunk", "while true do end\n" + SOUND, STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop under pcall in the main chunk", "pcall(function() while true do end end)\n" + SOUND,
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop under pcall in MainProc",
         MainProc(QStringLiteral("pcall(function() while true do end end) return 0,0,0,0,0,0,0,0")),
         STATUS_BUTTON_NORMAL, STATUS_BUTTON_ERROR},
        {"memory bomb in the main chunk", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(64) .. i end\n" + SOUND,
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"library fault in the main chunk", LuaGmatchFault() + '\n' + SOUND, STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"sound script", SOUND, STATUS_BUTTON_NORMAL, STATUS_BUTTON_SUCCESS},
    };
}

QStringList Scripts(const QList<LUA_NODE_S> &lstNodes)
{
    QStringList lstScripts;
    for (const LUA_NODE_S &stNode : lstNodes)
        lstScripts << stNode.strScript;
    return lstScripts;
}

// A master from outside reads two registers of the demo's slave.
QString ReadSlave(quint16 nPort)
{
    QString strAnswer;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && !strAnswer.startsWith("OK ")) {
        PeerProcess objMaster;
        if (!objMaster.start(peers::Python(), {peers::Script("pymodbus_net_client.py"), "--port",
                                               QString::number(nPort), "--read", "0:2"}))
            return objMaster.lastError();
        if (!objMaster.waitForEnd(WAIT_MS))
            return QStringLiteral("the master did not end");
        strAnswer = QString::fromLocal8Bit(objMaster.output()).trimmed();
        if (!strAnswer.startsWith("OK "))
            QTest::qWait(200);
    }
    return strAnswer;
}

// Follows the program's script hosts: which it started, and the most they
// held together at one look.
class CHostWatch
{
public:
    explicit CHostWatch(qint64 nProgram) : m_nProgram(nProgram) {}
    void Look()
    {
        qint64 nKb = 0;
        for (qint64 nHost : ChildProcesses(m_nProgram)) {
            m_setHosts.insert(nHost);
            nKb += ReadProcessStat(nHost).nRssKb;
        }
        m_nPeakKb = qMax(m_nPeakKb, nKb);
    }
    void LookFor(int nMs)
    {
        QElapsedTimer objClock;
        objClock.start();
        while (objClock.elapsed() < nMs) {
            Look();
            QTest::qWait(50);
        }
    }
    const QSet<qint64> &Hosts() const { return m_setHosts; }
    qint64 PeakKb() const { return m_nPeakKb; }
    int Running() const
    {
        int nRunning = 0;
        for (qint64 nHost : m_setHosts)
            nRunning += ReadProcessStat(nHost).bRunning ? 1 : 0;
        return nRunning;
    }

private:
    qint64 m_nProgram;
    QSet<qint64> m_setHosts;
    qint64 m_nPeakKb = 0;
};

} // namespace

class TestLuaFlowProgram : public QObject
{
    Q_OBJECT

    // Starts the program in the folder with the flow until it is up, and
    // says how long that took.
    void startWithFlow(const QTemporaryDir &objDir, const QByteArray &objFlow, quint16 nSlavePort, bool bWithHost,
                       PeerProcess &objProgram, qint64 &nStartMs)
    {
        QVERIFY(objDir.isValid());
        QString strErr;
        QVERIFY2(PrepareLuaFlowProgram(objDir.path(), buildtree::Program(), objFlow, nSlavePort, strErr), qPrintable(strErr));
        if (!bWithHost)
            QVERIFY(QFile::remove(objDir.filePath("korvant-luahost")));
        QElapsedTimer objClock;
        objClock.start();
        QVERIFY2(StartProgramUntilUp(objProgram, objDir.path(), {"cfg_flow.kel"}, HeadlessEnvironment(), PROGRAM_START_WAIT_MS),
                 qPrintable(ProgramLogText(objDir.path()) + objProgram.lastError() + objProgram.output()));
        nStartMs = objClock.elapsed();
    }

private slots:
    void initTestCase()
    {
        CLuaHostPool::SetHostProgram(buildtree::LuaHost());
        // A host the program left to end on its own would come to this
        // process once the program is gone.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    // The same bytes the program gets, loaded here: each runaway node ends
    // red on its own, the sound one runs, and the load waits for none. A node
    // whose host another script ended turns red for that, and runs at its
    // next run.
    void runawayScriptsFailWhileTheFileLoads()
    {
        DataFlowGraphModel objModel(RegisterFlowModels());
        QElapsedTimer objClock;
        objClock.start();
        QVERIFY(loadGraphBytes(objModel, LuaFlowFile(Scripts(LuaNodes()), LUA_FEED_NONE)).bLoaded);
        qInfo("the flow loaded in %lld ms", objClock.elapsed());
        QVERIFY2(objClock.elapsed() < 1000, qPrintable(QString::number(objClock.elapsed())));
        QList<CFlowModelLUA *> lstLua;
        for (const NodeId nId : objModel.allNodeIds())
            lstLua << objModel.delegateModel<CFlowModelLUA>(nId);
        QVERIFY(luanode::Settle(lstLua, WAIT_MS));
        int nFound = 0;
        for (CFlowModelLUA *pLua : qAsConst(lstLua)) {
            QVERIFY(pLua);
            for (const LUA_NODE_S &stNode : LuaNodes()) {
                if (stNode.strScript != pLua->scriptText())
                    continue;
                ++nFound;
                const bool bHostEnded = pLua->embeddedWidget()->toolTip() == GetMsgText(MSG_ENDED_BY_OTHER);
                QVERIFY2(luanode::Look(*pLua) == (bHostEnded ? STATUS_BUTTON_ERROR : stNode.enLoaded), stNode.pName);
                pLua->setInputData(QStringLiteral("1"), 1);
                QVERIFY(luanode::Settle({pLua}, WAIT_MS));
                QVERIFY2(luanode::Look(*pLua) == stNode.enRun, stNode.pName);
            }
        }
        QCOMPARE(nFound, LuaNodes().size());
    }

    // Hostile flows run by the program: the slave answers a master from
    // outside, the program and its hosts stay within their memory, and one
    // SIGTERM ends it within a second with its parameters saved, the flow
    // file as it was and no host left.
    void programWithHostileFlowAnswersAndEndsOnSigterm_data()
    {
        QTest::addColumn<QStringList>("lstScripts");
        QTest::addColumn<int>("nFeed");
        QTest::addColumn<bool>("bWithHost");
        // The most hosts the program may start (-1: any), what a line of its
        // log says after "Lua node N", the most it may write to its standard
        // output (KiB, -1: any), and how many nodes log that line (-1: one
        // or more).
        QTest::addColumn<int>("nMostHosts");
        QTest::addColumn<QString>("strLogged");
        QTest::addColumn<int>("nMostOutputKb");
        QTest::addColumn<int>("nLoggingNodes");
        const auto hostile = [](const char *pName) {
            for (const HOSTILE_LUA_SCRIPT_S &stScript : HostileLuaScripts())
                if (QLatin1String(pName) == QLatin1String(stScript.pName))
                    return stScript.strScript;
            return QString();
        };
        QTest::newRow("library fault in the main chunk")
            << QStringList{LuaGmatchFault() + '\n' + SOUND, SOUND} << int(LUA_FEED_TIMER) << true << -1 << QString()
            << -1 << -1;
        // Each crash pauses the script longer: a few hosts, not one a run.
        QTest::newRow("library fault in MainProc")
            << QStringList{hostile("string.gmatch called again after a pattern too complex"), SOUND}
            << int(LUA_FEED_TIMER) << true << CLuaHostPool::SHARED_HOSTS + 2
            << ": host crash: The script process ended while it ran this script: signal SIGSEGV" << -1 << -1;
        // The growing script fails alone: its neighbours in the same hosts
        // keep the memory they were granted.
        QTest::newRow("a node growing by 4 MB a run beside six using 8 MB")
            << (QStringList{MainProc(QStringLiteral("grow = grow or {} grow[#grow + 1] = string.rep('g', 4 * 1048576) .. X1 "
                                                    "return #grow, 0, 0, 0, 0, 0, 0, 0"))}
                + RepeatScript(6, MainProc(QStringLiteral("local s = string.rep('x', 8 * 1048576) "
                                                          "return #s + X1, 0, 0, 0, 0, 0, 0, 0"))))
            << int(LUA_FEED_TIMER) << true << -1 << ": script error: not enough memory" << -1 << 1;
        QTest::newRow("finalizer that loops when the state is closed")
            << QStringList{hostile("finalizer that loops when the state is closed"), SOUND} << int(LUA_FEED_NUMBER)
            << true << -1 << QString() << -1 << -1;
        QTest::newRow("finalizer that loops in a collection")
            << QStringList{hostile("finalizer that loops in a collection during the call"), SOUND}
            << int(LUA_FEED_TIMER) << true << -1 << QString() << -1 << -1;
        QTest::newRow("20 nodes holding 50 MB, then a loop inside string.rep")
            << (RepeatScript(20, QStringLiteral("hold = string.rep(string.rep('x', 1024), 50 * 1024)\n")
                                    + MainProc(QStringLiteral("string.rep('', 1e12) return 0, 0, 0, 0, 0, 0, 0, 0")))
                << SOUND)
            << int(LUA_FEED_TIMER) << true << -1 << QString() << -1 << -1;
        QTest::newRow("200 nodes whose main chunk loops")
            << (RepeatScript(200, QStringLiteral("while true do end\n") + SOUND) << SOUND) << int(LUA_FEED_TIMER)
            << true << -1 << QString() << -1 << -1;
        QTest::newRow("200 nodes whose MainProc loops")
            << RepeatScript(200, MainProc(QStringLiteral("while true do end"))) << int(LUA_FEED_TIMER) << true << -1
            << QString() << -1 << -1;
        QTest::newRow("no script host beside the program") << RepeatScript(3, SOUND) << int(LUA_FEED_TIMER) << false
                                                           << 0 << QString() << -1 << -1;
        // 100 KB of print in each run, ten runs a second: a few KB a run
        // reach the output.
        QTest::newRow("print of 100 KB in each run")
            << QStringList{MainProc(QStringLiteral("for i = 1, 100 do print(string.rep('p', 1023)) end "
                                                   "return 0, 0, 0, 0, 0, 0, 0, 0")),
                           SOUND}
            << int(LUA_FEED_TIMER) << true << -1 << QString() << 512 << -1;
        const QString strLarge = QStringLiteral("-- ") + QString(2 * 1024 * 1024, QLatin1Char('x')) + '\n' + SOUND;
        QTest::newRow("script of 2 MB")
            << QStringList{strLarge, SOUND} << int(LUA_FEED_TIMER) << true << 1
            << ": script error: The script is too large. Its size and the most allowed, in bytes: "
                   + QString::number(strLarge.size()) + " / 1048576"
            << -1 << -1;
    }
    void programWithHostileFlowAnswersAndEndsOnSigterm()
    {
        QFETCH(QStringList, lstScripts);
        QFETCH(int, nFeed);
        QFETCH(bool, bWithHost);
        QFETCH(int, nMostHosts);
        QFETCH(QString, strLogged);
        QFETCH(int, nMostOutputKb);
        QFETCH(int, nLoggingNodes);
        QTemporaryDir objDir;
        const QByteArray objFlow = LuaFlowFile(lstScripts, LUA_FEED_EN(nFeed));
        const quint16 nPort = peers::FreeTcpPort();
        PeerProcess objProgram;
        qint64 nStartMs = 0;
        startWithFlow(objDir, objFlow, nPort, bWithHost, objProgram, nStartMs);
        if (QTest::currentTestFailed())
            return;
        qInfo("up %lld ms after the start", nStartMs);
        QVERIFY2(nStartMs < STARTUP_BOUND_MS, qPrintable(QString::number(nStartMs)));
        const qint64 nPid = objProgram.process().processId();

        // The scripts have their time to do their worst.
        CHostWatch objHosts(nPid);
        objHosts.LookFor(1500);
        const QString strAnswer = ReadSlave(nPort);
        QVERIFY2(strAnswer.startsWith("OK "), qPrintable(strAnswer + ProgramLogText(objDir.path())));
        objHosts.Look();
        QVERIFY(objProgram.isRunning());
        const PROCESS_STAT_S stProgram = ReadProcessStat(nPid);
        qInfo("peak RSS: korvant %lld KiB, its %d script hosts together %lld KiB", stProgram.nPeakKb,
              objHosts.Hosts().size(), objHosts.PeakKb());
        QVERIFY2(stProgram.nPeakKb < PROGRAM_RSS_BOUND_KB, qPrintable(QString::number(stProgram.nPeakKb)));
        QVERIFY2(objHosts.PeakKb() < HOSTS_RSS_BOUND_KB, qPrintable(QString::number(objHosts.PeakKb())));
        QCOMPARE(objHosts.Hosts().isEmpty(), !bWithHost);
        if (nMostHosts >= 0)
            QVERIFY2(objHosts.Hosts().size() <= nMostHosts, qPrintable(QString::number(objHosts.Hosts().size())));
        if (!strLogged.isEmpty()) {
            const QRegularExpression objLine("::Lua node (\\d+)" + QRegularExpression::escape(strLogged) + '\n');
            QTRY_VERIFY2_WITH_TIMEOUT(ProgramLogText(objDir.path()).contains(objLine),
                                      qPrintable(ProgramLogText(objDir.path()).right(900)), SCRIPT_FAULT_WAIT_MS);
            if (nLoggingNodes >= 0) {
                QSet<QString> setNodes;
                const QString strLog = ProgramLogText(objDir.path());
                for (auto objMatch = objLine.globalMatch(strLog); objMatch.hasNext();)
                    setNodes.insert(objMatch.next().captured(1));
                QVERIFY2(setNodes.size() == nLoggingNodes, qPrintable(strLog.right(900)));
            }
        }
        if (nMostOutputKb >= 0)
            QVERIFY2(objProgram.output().size() < nMostOutputKb * 1024, qPrintable(QString::number(objProgram.output().size())));

        QElapsedTimer objClock;
        objClock.start();
        QVERIFY(::kill(pid_t(nPid), SIGTERM) == 0);
        QVERIFY2(objProgram.waitForEnd(WAIT_MS), objProgram.output().constData());
        const qint64 nEndMs = objClock.elapsed();
        qInfo("ended %lld ms after SIGTERM", nEndMs);
        QVERIFY2(nEndMs < END_BOUND_MS, qPrintable(QString::number(nEndMs)));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
        QCOMPARE(objHosts.Running(), 0);
        // The program ended and reaped its hosts before it ended itself: none
        // was left to die with it and come to this process.
        for (qint64 nHost : objHosts.Hosts()) {
            siginfo_t stInfo{};
            const bool bLeft = ::waitid(P_PID, id_t(nHost), &stInfo, WEXITED | WNOHANG) == 0 && stInfo.si_pid == nHost;
            QVERIFY2(!bLeft, qPrintable(QString("host %1 outlived the program").arg(nHost)));
        }
        QFile objFlowFile(objDir.filePath("flow.klcc"));
        QVERIFY(objFlowFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFlowFile.readAll(), objFlow);
        QFile objIni(objDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::ReadOnly));
        QVERIFY(objIni.readAll().contains("ConfigFile="));
    }

    // The log names a Lua node by the number its caption shows in the flow
    // window (its id in the flow file), whatever else made scripts before.
    void luaNodesAreLoggedByTheNumbersTheirCaptionsShow()
    {
        QJsonObject objGraph =
            QJsonDocument::fromJson(LuaFlowFile({"error('first')\n", "error('second')\n"}, LUA_FEED_NONE)).object();
        QJsonArray objNodes = objGraph.value("nodes").toArray();
        QCOMPARE(objNodes.size(), 2);
        const QMap<int, QString> mapExpected{{41, "first"}, {57, "second"}};
        for (int i = 0; i < objNodes.size(); ++i) {
            QJsonObject objNode = objNodes.at(i).toObject();
            objNode["id"] = mapExpected.keys().at(i);
            objNodes[i] = objNode;
        }
        objGraph["nodes"] = objNodes;
        QTemporaryDir objDir;
        PeerProcess objProgram;
        qint64 nStartMs = 0;
        startWithFlow(objDir, QJsonDocument(objGraph).toJson(), peers::FreeTcpPort(), true, objProgram, nStartMs);
        if (QTest::currentTestFailed())
            return;
        const QRegularExpression objLine("::Lua node (\\w+): script error: .*: (\\w+)\n");
        QMap<int, QString> mapLogged;
        QDeadlineTimer objDeadline(SCRIPT_FAULT_WAIT_MS);
        while (mapLogged.size() < mapExpected.size() && !objDeadline.hasExpired()) {
            QTest::qWait(100);
            for (auto objMatch = objLine.globalMatch(ProgramLogText(objDir.path())); objMatch.hasNext();) {
                const QRegularExpressionMatch objFound = objMatch.next();
                mapLogged.insert(objFound.captured(1).toInt(), objFound.captured(2));
            }
        }
        QCOMPARE(mapLogged, mapExpected);
        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitCode(), 0);
    }

    // Killed with SIGKILL, the program cannot end its hosts: each ends by
    // itself as its parent dies.
    void noScriptHostOutlivesTheProgramKilledHard()
    {
        QTemporaryDir objDir;
        const QByteArray objFlow = LuaFlowFile(
            QStringList{SOUND, SOUND, SOUND, MainProc(QStringLiteral("string.rep('', 1e12) return 0,0,0,0,0,0,0,0"))},
            LUA_FEED_TIMER);
        PeerProcess objProgram;
        qint64 nStartMs = 0;
        startWithFlow(objDir, objFlow, peers::FreeTcpPort(), true, objProgram, nStartMs);
        if (QTest::currentTestFailed())
            return;
        const qint64 nPid = objProgram.process().processId();
        CHostWatch objHosts(nPid);
        QDeadlineTimer objDeadline(WAIT_MS);
        while (objHosts.Running() < 3 && !objDeadline.hasExpired())
            objHosts.LookFor(50);
        QVERIFY2(objHosts.Running() >= 3, qPrintable(QString::number(objHosts.Running())));

        QVERIFY(::kill(pid_t(nPid), SIGKILL) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QDeadlineTimer objGone(END_BOUND_MS);
        while (objHosts.Running() > 0 && !objGone.hasExpired())
            QTest::qWait(20);
        QCOMPARE(objHosts.Running(), 0);
    }
};

QTEST_MAIN(TestLuaFlowProgram)
#include "tst_luaflowprogram.moc"

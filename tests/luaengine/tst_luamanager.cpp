#include "app/elapsedclock.h"
#include "app/msgtable.h"
#include "app/platform/quitsignalnotifier.h"
#include "flow/luahostbudget.h"
#include "flow/luahostpool.h"
#include "flow/luahostprocess.h"
#include "flow/luamanager.h"
#include "support/buildtree.h"
#include "support/hostileluascripts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// A script of the usual shape: eight numbers in, eight out.
QString Script(const QString &strBody, const QString &strParams = QStringLiteral("x1,x2,x3,x4,x5,x6,x7,x8"))
{
    return QStringLiteral("function MainProc(%1)\n%2\nend\n").arg(strParams, strBody);
}

constexpr int MSG_SCRIPT_TOO_LARGE = 1158;

const QString RETURN_EIGHT = QStringLiteral("return x1+x2, x2, x3, x4, x5, x6, x7, x8");

// Far above a budget of 200 ms plus the grace: a script that holds its
// caller for good shows as many times the budget, or as a test timeout.
constexpr qint64 HOLD_BOUND_MS = 2000;

const QVector<double> ONES(8, 1.0);

// Y1 counts the calls since the script was loaded.
const QString COUNTER = QStringLiteral("n = 0\n") + Script("n = n + 1\nreturn n,x1,0,0,0,0,0,0");

// The state letter of a process in /proc (Z: ended, not reaped); 0 when
// there is none.
char ReadProcessState(qint64 nPid)
{
    QFile objStat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!objStat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray objLine = objStat.readAll();
    const int nAt = objLine.lastIndexOf(')') + 2;
    return nAt >= 2 && nAt < objLine.size() ? objLine.at(nAt) : 0;
}

double CallCount(CLuaManager &objLua, double fX1 = 1.0)
{
    QVector<double> vecResults;
    QString strErr;
    QVector<double> vecArgs = ONES;
    vecArgs[0] = fX1;
    if (!objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr)) {
        qWarning("call failed: %s", qPrintable(strErr));
        return -1;
    }
    return vecResults.first();
}

// Runs the event loop until none of the managers waits for an answer.
bool SettleAll(const QList<CLuaManager *> &lstManagers, int nWaitMs = 10000)
{
    QDeadlineTimer objDeadline(nWaitMs);
    const auto busy = [&] {
        for (CLuaManager *pLua : lstManagers)
            if (pLua->isBusy())
                return true;
        return false;
    };
    while (busy() && !objDeadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !busy();
}

// The lines the program logs while a test runs.
QStringList g_lstLog;
void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    g_lstLog << strMsg;
}

// A stand-in for the host program, written into the folder: started as the
// program starts a host, it does what the script says instead.
QString FakeHost(const QTemporaryDir &objDir, const QByteArray &objPython)
{
    const QString strPath = objDir.filePath(QStringLiteral("fake-luahost"));
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly)
        || objFile.write("#!/usr/bin/python3\nimport mmap, os, sys, time\n"
                         "args = dict(zip(sys.argv[1::2], sys.argv[2::2]))\n" + objPython) < 0)
        return QString();
    objFile.close();
    objFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return strPath;
}

} // namespace

class TestLuaManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CLuaHostPool::SetHostProgram(buildtree::LuaHost()); }
    // First: no shared host has started yet.
    void missingHostProgramSaysWhere_data();
    void missingHostProgramSaysWhere();
    void loadFailuresSayWhy_data();
    void loadFailuresSayWhy();
    void scriptsUpToOneMebibyteLoad_data();
    void scriptsUpToOneMebibyteLoad();
    void callFailuresKeepTheScript_data();
    void callFailuresKeepTheScript();
    void resultsFollowTheReturnedOrder();
    void globalsPersistUntilTheNextLoad();
    void failedLoadLeavesNothingLoaded();
    void librariesAreTheFourOnly_data();
    void librariesAreTheFourOnly();
    // Before the scripts that end their hosts: what a host used before it
    // was ended stays with its place, paused until its share catches up.
    void runsOfManyScriptsComeBackToTheirOwn();
    void callsAskedWhileOneIsOutKeepTheirOrder();
    void slowScriptHoldsTheOthersOfItsHostForOneCallAtMost();
    void hostsKeepToTheirOwnProcessorShare();
    void hostsTogetherStayUnderHalfACoreInEveryWindow_data();
    void hostsTogetherStayUnderHalfACoreInEveryWindow();
    void endlessScriptsFailWithinTheBudget_data();
    void endlessScriptsFailWithinTheBudget();
    void memoryBombsFailCleanly_data();
    void memoryBombsFailCleanly();
    void binaryChunksAreRefused();
    void resultsMatchTheLuaInterpreter();
    void hostileScriptsHoldTheCallerNoLongerThanTheBudget_data();
    void hostileScriptsHoldTheCallerNoLongerThanTheBudget();
    void overrunCallEndsTheHostAndItsScriptLoadsAgain();
    void hostKilledFromOutsideFailsOneCallAndTheProgramGoesOn();
    void overrunLoadLeavesNothingLoaded_data();
    void overrunLoadLeavesNothingLoaded();
    void hostFaultResetsOnlyTheScriptsOfItsHost_data();
    void hostFaultResetsOnlyTheScriptsOfItsHost();
    void scriptsOfAHostKeepTheirOwnMemory_data();
    void scriptsOfAHostKeepTheirOwnMemory();
    void scriptAloneInItsHostReachesItsOwnBound();
    void oneStringReachesTheBoundTheReadmeGives();
    void hostThatWritesWithoutEndIsCutOffAtItsFirstChunk();
    void hostWithAnUnreadableProgressPageIsJudgedOnTheClock();
    void scriptThatCrashesItsHostWaitsLongerEachTime();
    void crashesAreCountedOverTheirWindow_data();
    void crashesAreCountedOverTheirWindow();
    // Last: the quit flag it raises stays set for the rest of the process.
    void quitSignalEndsTheWaitForAScript();
};

void TestLuaManager::loadFailuresSayWhy_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("keyword in a comment") << QString("-- os.execute\n" + Script(RETURN_EIGHT))
                                          << "The script contains dangerous code: os.execute";
    QTest::newRow("list order wins over text order") << QString("-- getfenv io.popen\n" + Script(RETURN_EIGHT))
                                                      << "The script contains dangerous code: io.popen";
    QTest::newRow("inside a longer name") << QString("local myloadstring = 1\n" + Script(RETURN_EIGHT))
                                          << "The script contains dangerous code: loadstring";
    QTest::newRow("no MainProc") << "x = 1" << "The required 'MainProc' function was not found in the script.";
    QTest::newRow("MainProc a table") << "MainProc = {}" << "The required 'MainProc' function was not found in the script.";
    QTest::newRow("MainProc a number") << "MainProc = 5" << "The required 'MainProc' function was not found in the script.";
    QTest::newRow("seven parameters") << Script(RETURN_EIGHT, "x1,x2,x3,x4,x5,x6,x7")
                                      << "The 'MainProc' function must accept 8 parameters, but it declares 7.";
    QTest::newRow("vararg alone") << Script("return 1,2,3,4,5,6,7,8", "...")
                                  << "The 'MainProc' function must accept 8 parameters, but it declares 0.";
    QTest::newRow("main chunk raises") << "error('broken')" << "[string \"error('broken')\"]:1: broken";
    // A value that is no text says what it is; its __tostring never runs.
    QTest::newRow("error object is a table") << "error({})" << "(error object is a table value)";
    QTest::newRow("error object whose __tostring loops")
        << "error(setmetatable({}, {__tostring = function() while true do end end}))"
        << "(error object is a table value)";
    QTest::newRow("does not compile") << "function (" << "[string \"function (\"]:1: <name> expected near '('";
    // The look-up of MainProc runs the script's metamethods: their errors
    // fail the load instead of ending the process.
    QTest::newRow("globals that raise on a missing name")
        << "setmetatable(_G, {__index = function(t, k) error('no ' .. k, 0) end})" << "no MainProc";
    QTest::newRow("globals that loop on a missing name")
        << "setmetatable(_G, {__index = function() while true do end end})" << "the script ran longer than 200 ms";
}

void TestLuaManager::loadFailuresSayWhy()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    CLuaManager objLua;
    QString strErr = QStringLiteral("unset");
    QVERIFY(!objLua.loadScript(script, strErr));
    QCOMPARE(strErr, error);
    QVERIFY(!objLua.isLoaded());
}

void TestLuaManager::scriptsUpToOneMebibyteLoad_data()
{
    // The size counts UTF-8 bytes: "é" in a comment takes two.
    QTest::addColumn<int>("nBytes");
    QTest::addColumn<bool>("bWide");
    QTest::addColumn<bool>("bLoads");
    QTest::newRow("exactly 1 MiB") << 1048576 << false << true;
    QTest::newRow("1 MiB and one byte") << 1048577 << false << false;
    QTest::newRow("1 MiB of bytes in fewer characters") << 1048576 << true << true;
    QTest::newRow("one byte over in fewer characters") << 1048577 << true << false;
}

void TestLuaManager::scriptsUpToOneMebibyteLoad()
{
    QFETCH(int, nBytes);
    QFETCH(bool, bWide);
    QFETCH(bool, bLoads);
    QString strScript = Script(RETURN_EIGHT) + QStringLiteral("-- ");
    int nFill = nBytes - strScript.toUtf8().size() - 1;
    if (bWide) {
        strScript += QString(nFill / 2, QChar(0xE9));
        nFill %= 2;
    }
    strScript += QString(nFill, QLatin1Char('x')) + QLatin1Char('\n');
    QCOMPARE(strScript.toUtf8().size(), nBytes);

    CLuaManager objLua;
    QString strErr;
    QCOMPARE(objLua.loadScript(strScript, strErr), bLoads);
    if (!bLoads) {
        QCOMPARE(strErr, GetMsgText(MSG_SCRIPT_TOO_LARGE) + QString::number(nBytes) + " / 1048576");
        return;
    }
    QVERIFY2(strErr.isEmpty(), qPrintable(strErr));
    QVector<double> vecResults;
    QVERIFY(objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
    QCOMPARE(vecResults.value(0), 2.0);
}

void TestLuaManager::callFailuresKeepTheScript_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("nine values") << "return 1,2,3,4,5,6,7,8,9" << "8 return values are required, but only 9 were returned.";
    QTest::newRow("nothing") << "return" << "8 return values are required, but only 0 were returned.";
    QTest::newRow("third is nil") << "return 1,2,nil,4,5,6,7,8" << "Return value 3 is not numeric type.";
    QTest::newRow("text that is no number") << "return 1,2,3,4,5,6,7,'x'" << "Return value 8 is not numeric type.";
    QTest::newRow("run-time error") << "return x1 + nil" << "[string \"function MainProc(x1,x2,x3,x4,x5,x6,x7,x8)...\"]:2: attempt to perform arithmetic on a nil value";
    QTest::newRow("os is gone") << "return os.time()" << "[string \"function MainProc(x1,x2,x3,x4,x5,x6,x7,x8)...\"]:2: attempt to index a nil value (global 'os')";
    QTest::newRow("error object whose __tostring loops")
        << "error(setmetatable({}, {__tostring = function() while true do end end}))"
        << "(error object is a table value)";
    QTest::newRow("error without a value") << "error()" << "(error object is a nil value)";
    QTest::newRow("error object is a number") << "error(12.5)" << "12.5";
}

void TestLuaManager::callFailuresKeepTheScript()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    CLuaManager objLua;
    QString strErr;
    QVERIFY2(objLua.loadScript(Script(body), strErr), qPrintable(strErr));
    QVector<double> vecResults{42};
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr));
    QCOMPARE(strErr, error);
    QCOMPARE(vecResults, QVector<double>{42});
    QVERIFY(objLua.isLoaded());
    QVERIFY(!objLua.callFunction(QStringLiteral("Other"), {}, vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Function not found: Other"));
}

void TestLuaManager::resultsFollowTheReturnedOrder()
{
    CLuaManager objLua;
    QString strErr;
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), {}, vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
    QVERIFY2(objLua.loadScript(Script("return x8, x7, '2.5', x5, x4, x3, x2, x1 / (x1 - 1)", "x1,x2,x3,x4,x5,x6,x7,x8,..."),
                               strErr), qPrintable(strErr));
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), {3, 2, 3, 4, 5, 6, 7, 8}, vecResults, strErr), qPrintable(strErr));
    QCOMPARE(vecResults, (QVector<double>{8, 7, 2.5, 5, 4, 3, 2, 1.5}));
}

void TestLuaManager::globalsPersistUntilTheNextLoad()
{
    const QString strCounter = QStringLiteral("n = 0\n") + Script("n = n + 1\nreturn n,0,0,0,0,0,0,0");
    CLuaManager objLua;
    QString strErr;
    QVector<double> vecResults;
    QVERIFY(objLua.loadScript(strCounter, strErr));
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
        QCOMPARE(vecResults.first(), double(i));
    }
    QVERIFY(objLua.loadScript(strCounter, strErr));
    QVERIFY(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    QCOMPARE(vecResults.first(), 1.0);
}

void TestLuaManager::failedLoadLeavesNothingLoaded()
{
    CLuaManager objLua;
    QString strErr;
    QVERIFY(objLua.loadScript(Script(RETURN_EIGHT), strErr));
    QVERIFY(!objLua.loadScript(QStringLiteral("x = "), strErr));
    QVERIFY(!objLua.isLoaded());
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
}

void TestLuaManager::librariesAreTheFourOnly_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("works");
    QTest::newRow("math.sin") << "math.sin(0)" << true;
    QTest::newRow("string.format") << "tonumber(string.format('%d', 3))" << true;
    QTest::newRow("table.insert") << "(function() local t = {} table.insert(t, 1) return #t end)()" << true;
    QTest::newRow("pcall stays") << "(pcall(error) and 1 or 0)" << true;
    QTest::newRow("require") << "require('os')" << false;
    QTest::newRow("package") << "package.loadlib('x', 'y')" << false;
    QTest::newRow("io.write") << "io.write('x')" << false;
    QTest::newRow("load") << "load('return 1')()" << false;
    QTest::newRow("dofile") << "dofile('/etc/passwd')" << false;
    QTest::newRow("coroutine") << "coroutine.create(print)" << false;
    QTest::newRow("utf8") << "utf8.char(65)" << false;
}

void TestLuaManager::librariesAreTheFourOnly()
{
    QFETCH(QString, expression);
    QFETCH(bool, works);
    CLuaManager objLua;
    QString strErr;
    QVERIFY(objLua.loadScript(Script(QStringLiteral("local v = %1\nreturn 0,0,0,0,0,0,0,0").arg(expression)), strErr));
    QVector<double> vecResults;
    QCOMPARE(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr), works);
}

void TestLuaManager::endlessScriptsFailWithinTheBudget_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("inMainChunk");
    QTest::newRow("loop in MainProc") << Script("while true do end") << false;
    QTest::newRow("loop in the main chunk") << QString("while true do end\n" + Script(RETURN_EIGHT)) << true;
    QTest::newRow("pcall cannot swallow the guard")
        << Script("while true do pcall(function() while true do end end) end") << false;
    QTest::newRow("string work without end") << Script("local s = 'x' while true do s = string.rep('y', 10) end") << false;
}

void TestLuaManager::endlessScriptsFailWithinTheBudget()
{
    QFETCH(QString, script);
    QFETCH(bool, inMainChunk);
    CLuaManager objLua;
    objLua.setTimeBudget(200);
    QString strErr;
    QElapsedTimer objTimer;
    objTimer.start();
    const bool bLoaded = objLua.loadScript(script, strErr);
    QCOMPARE(bLoaded, !inMainChunk);
    if (bLoaded) {
        QVector<double> vecResults;
        objTimer.restart();
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
        // The next call gets a budget of its own and fails the same way.
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    }
    QVERIFY2(strErr.contains(QStringLiteral("ran longer than 200 ms")), qPrintable(strErr));
    QVERIFY(objTimer.elapsed() < 5000);
}

void TestLuaManager::memoryBombsFailCleanly_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("inMainChunk");
    QTest::newRow("string.rep of a gigabyte") << Script("local s = string.rep('x', 1 << 30)\nreturn 0,0,0,0,0,0,0,0") << false;
    QTest::newRow("growing table in the main chunk")
        << QString("t = {} for i = 1, 1e9 do t[i] = i end\n" + Script(RETURN_EIGHT)) << true;
    QTest::newRow("concatenation doubling")
        << Script("local s = 'x' for i = 1, 40 do s = s .. s end\nreturn 0,0,0,0,0,0,0,0") << false;
}

void TestLuaManager::memoryBombsFailCleanly()
{
    QFETCH(QString, script);
    QFETCH(bool, inMainChunk);
    CLuaManager objLua;
    objLua.setTimeBudget(10000);
    objLua.setMemoryLimit(16u * 1024u * 1024u);
    QString strErr;
    const bool bLoaded = objLua.loadScript(script, strErr);
    QCOMPARE(bLoaded, !inMainChunk);
    if (bLoaded) {
        QVector<double> vecResults;
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
        // Memory comes back: a plain script still runs in the state.
        QVERIFY(objLua.loadScript(Script(RETURN_EIGHT), strErr));
        QVERIFY(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr));
    } else {
        QVERIFY2(strErr.contains(QStringLiteral("not enough memory")), qPrintable(strErr));
    }
}

void TestLuaManager::binaryChunksAreRefused()
{
    CLuaManager objLua;
    QString strErr;
    QVERIFY(!objLua.loadScript(QStringLiteral("\x1bLua\x54\x00junk"), strErr));
    QVERIFY2(strErr.contains(QStringLiteral("attempt to load a binary chunk")), qPrintable(strErr));
    QVERIFY(!objLua.isLoaded());
}

void TestLuaManager::resultsMatchTheLuaInterpreter()
{
    const QString strBody = QStringLiteral(
        "local a = math.floor(x1 / 3) local s = string.format('%.3f', x2 * math.pi)\n"
        "return a, tonumber(s), x3 % 7, x4 // 2, math.max(x5, x6), #tostring(x7), x8 ^ 0.5, math.fmod(x1, 4)");
    const QVector<double> vecArgs{17, 1.5, 23, 9, -2, 4, 123.25, 16};
    CLuaManager objLua;
    QString strErr;
    QVERIFY(objLua.loadScript(Script(strBody), strErr));
    QVector<double> vecOurs;
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecOurs, strErr), qPrintable(strErr));

    QStringList lstArgs;
    for (double fArg : vecArgs)
        lstArgs << QString::number(fArg, 'g', 17);
    QProcess objLuaTool;
    objLuaTool.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"),
        Script(strBody) + QStringLiteral("local r = {MainProc(%1)} for i = 1, 8 do print(string.format('%.17g', r[i])) end")
                              .arg(lstArgs.join(','))});
    if (!objLuaTool.waitForStarted(5000))
        QSKIP("the lua5.4 interpreter is not installed");
    QVERIFY(objLuaTool.waitForFinished(10000));
    const QStringList lstPeer = QString::fromUtf8(objLuaTool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lstPeer.size(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(vecOurs.at(i), lstPeer.at(i).toDouble());
}

void TestLuaManager::hostileScriptsHoldTheCallerNoLongerThanTheBudget_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("closeEnds");
    for (const HOSTILE_LUA_SCRIPT_S &stScript : HostileLuaScripts())
        QTest::newRow(stScript.pName) << stScript.strScript << int(stScript.enCall) << stScript.bCloseEnds;
}

void TestLuaManager::hostileScriptsHoldTheCallerNoLongerThanTheBudget()
{
    QFETCH(QString, script);
    QFETCH(int, call);
    QFETCH(bool, closeEnds);
    QString strErr;
    QElapsedTimer objTimer;
    // A host of its own: what one row leaves running never meets the next.
    {
        CLuaManager objLua(nullptr, CLuaManager::HOST_PRIVATE);
        QVERIFY2(objLua.loadScript(script, strErr), qPrintable(strErr));
        QVector<double> vecResults{42};
        objTimer.start();
        const bool bRan = objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr);
        const qint64 nCallMs = objTimer.elapsed();
        qInfo("call %s after %lld ms: %s", bRan ? "ran" : "failed", nCallMs, qPrintable(strErr));
        if (call != HOSTILE_CALL_EITHER)
            QVERIFY2(bRan == (call == HOSTILE_CALL_RUNS), qPrintable(strErr));
        QCOMPARE(vecResults, bRan ? (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8}) : QVector<double>{42});
        QVERIFY(bRan || !strErr.isEmpty());
        QVERIFY2(nCallMs < HOLD_BOUND_MS, qPrintable(QString::number(nCallMs)));

        // Closing runs what finalizers are left, and is bounded the same way.
        objTimer.restart();
        QCOMPARE(objLua.closeScript(strErr), closeEnds);
        QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
        if (!closeEnds)
            QCOMPARE(strErr, GetMsgText(MSG_CLOSE_OVERDUE));
        QVERIFY(!objLua.isLoaded());

        // The manager takes a sound script again.
        QVERIFY2(objLua.loadScript(Script(RETURN_EIGHT), strErr), qPrintable(strErr));
        QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr),
                 qPrintable(strErr));
    }
    // A manager that goes with the hostile state loaded kills its host and
    // waits for nothing else.
    objTimer.restart();
    {
        CLuaManager objLua(nullptr, CLuaManager::HOST_PRIVATE);
        QVERIFY2(objLua.loadScript(script, strErr), qPrintable(strErr));
        QVector<double> vecResults;
        objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr);
    }
    QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
}

void TestLuaManager::overrunCallEndsTheHostAndItsScriptLoadsAgain()
{
    const QString strScript = QStringLiteral("n = 0\n") + LuaMainProcHead()
        + QStringLiteral("  if X1 > 5 then string.rep('', 1e12) end\n  n = n + 1\n  return n, X1, 0, 0, 0, 0, 0, 0\nend\n");
    CLuaManager objLua;
    QString strErr;
    QVERIFY(objLua.loadScript(strScript, strErr));
    QCOMPARE(CallCount(objLua), 1.0);
    QCOMPARE(CallCount(objLua), 2.0);
    const qint64 nHost = objLua.hostPid();
    QVERIFY(nHost > 0);

    // The loop inside string.rep is past the hook: the host is killed.
    QElapsedTimer objTimer;
    objTimer.start();
    QVector<double> vecResults{42};
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 9.0), vecResults, strErr));
    QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
    QVERIFY2(strErr.startsWith(GetMsgText(MSG_OVERRUN) + "200") && strErr.endsWith(GetMsgText(MSG_LOADED_AGAIN)),
             qPrintable(strErr));
    QCOMPARE(vecResults, QVector<double>{42});
    QCOMPARE(objLua.hostPid(), 0);
    QVERIFY(::kill(pid_t(nHost), 0) != 0);
    QVERIFY(objLua.isLoaded());
    QVERIFY(objLua.isQuarantined());

    // Once its pause is over, the next call loads the script again, in
    // another host: its globals start over.
    AdvanceMonotonicClock(CLuaManager::CRASH_PAUSE_MS);
    QCOMPARE(CallCount(objLua), 1.0);
    QVERIFY(objLua.hostPid() > 0 && objLua.hostPid() != nHost);
    QCOMPARE(CallCount(objLua), 2.0);
    // Loaded anew by its owner, it leaves the quarantine.
    QVERIFY(objLua.loadScript(strScript, strErr));
    QVERIFY(!objLua.isQuarantined());
}

void TestLuaManager::overrunLoadLeavesNothingLoaded_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("loop inside string.rep") << QString("string.rep('', 1e12)\n" + Script(RETURN_EIGHT));
    QTest::newRow("finalizer that loops in a collection")
        << QString("setmetatable({}, {__gc = function() while true do end end}) collectgarbage()\n"
                   + Script(RETURN_EIGHT));
}

void TestLuaManager::overrunLoadLeavesNothingLoaded()
{
    QFETCH(QString, script);
    CLuaManager objLua;
    QString strErr;
    QElapsedTimer objTimer;
    objTimer.start();
    QVERIFY(!objLua.loadScript(script, strErr));
    QVERIFY(objTimer.elapsed() < HOLD_BOUND_MS);
    QCOMPARE(strErr, GetMsgText(MSG_OVERRUN) + "200");
    QVERIFY(!objLua.isLoaded());
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
}

void TestLuaManager::hostFaultResetsOnlyTheScriptsOfItsHost_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("inMainChunk");
    QTest::addColumn<QString>("why");
#ifdef KORVANT_SANITIZED_BUILD
    // A sanitizer catches the overflow itself and ends the host its own
    // way: only that the host ended while it ran the script is sure.
    const QString strSegv = GetMsgText(MSG_ENDED_RUNNING);
#else
    const QString strSegv = GetMsgText(MSG_ENDED_RUNNING) + GetMsgText(MSG_SIGNAL) + "SIGSEGV";
#endif
    const QString strOverrun = GetMsgText(MSG_OVERRUN) + "200";
    // A fault of the Lua library: an iterator called again after "pattern
    // too complex" skips its depth check and recurses past the C stack.
    const QString strGmatch = LuaGmatchFault();
    QTest::newRow("library fault in MainProc") << strGmatch << false << strSegv;
    QTest::newRow("library fault in the main chunk") << strGmatch << true << strSegv;
    QTest::newRow("memory held, then a loop inside the library")
        << QStringLiteral("hold = string.rep(string.rep('x', 1024), 10 * 1024) string.rep('', 1e12)") << false << strOverrun;
    QTest::newRow("finalizer that loops in a collection")
        << QStringLiteral("setmetatable({}, {__gc = function() while true do end end}) collectgarbage()") << false
        << strOverrun;
}

void TestLuaManager::hostFaultResetsOnlyTheScriptsOfItsHost()
{
    QFETCH(QString, fault);
    QFETCH(bool, inMainChunk);
    QFETCH(QString, why);
    QString strErr;
    // One counter in each shared host; the fourth script joins the first.
    CLuaManager objSame;
    CLuaManager objOther1;
    CLuaManager objOther2;
    for (CLuaManager *pLua : {&objSame, &objOther1, &objOther2}) {
        QVERIFY(pLua->loadScript(COUNTER, strErr));
        QCOMPARE(CallCount(*pLua), 1.0);
        QCOMPARE(CallCount(*pLua), 2.0);
    }
    QCOMPARE(QSet<qint64>({objSame.hostPid(), objOther1.hostPid(), objOther2.hostPid()}).size(), 3);
    const qint64 nSameHost = objSame.hostPid();
    QSignalSpy objLost(&objSame, &CLuaManager::siScriptLost);
    QSignalSpy objOtherLost(&objOther1, &CLuaManager::siScriptLost);

    CLuaManager objFaulty;
    const QString strScript = inMainChunk
        ? fault + '\n' + Script(RETURN_EIGHT)
        : Script(QStringLiteral("if x1 > 5 then %1 end\n%2").arg(fault, RETURN_EIGHT));
    QElapsedTimer objTimer;
    objTimer.start();
    if (inMainChunk) {
        QVERIFY(!objFaulty.loadScript(strScript, strErr));
#ifdef KORVANT_SANITIZED_BUILD
        QVERIFY2(strErr.startsWith(why), qPrintable(strErr));
#else
        QCOMPARE(strErr, why);
#endif
    } else {
        QVERIFY(objFaulty.loadScript(strScript, strErr));
        QCOMPARE(objFaulty.hostPid(), nSameHost);
        QVector<double> vecResults;
        QVERIFY(!objFaulty.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 9.0), vecResults, strErr));
        QVERIFY2(strErr.startsWith(why) && strErr.endsWith(GetMsgText(MSG_LOADED_AGAIN)), qPrintable(strErr));
    }
    QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
    QVERIFY(::kill(pid_t(nSameHost), 0) != 0);

    // The script that shared the host was told, and starts over at its next
    // call; the others kept their hosts and globals.
    QCOMPARE(objLost.size(), 1);
    QCOMPARE(objLost.first().first().toString(), GetMsgText(MSG_ENDED_BY_OTHER));
    QCOMPARE(objOtherLost.size(), 0);
    QCOMPARE(CallCount(objSame), 1.0);
    QCOMPARE(CallCount(objOther1), 3.0);
    QCOMPARE(CallCount(objOther2), 3.0);

    if (inMainChunk) {
        // A main chunk that broke its host would do it again: it is not
        // loaded again until its owner loads it anew.
        QVector<double> vecResults;
        QVERIFY(!objFaulty.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
        QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
        QVERIFY(!objFaulty.isQuarantined());
        return;
    }
    // A MainProc that broke its host runs on in the quarantine, apart from
    // the sound scripts, once its pause is over.
    QVERIFY(objFaulty.isQuarantined());
    AdvanceMonotonicClock(CLuaManager::CRASH_PAUSE_MS);
    QVector<double> vecResults;
    QVERIFY2(objFaulty.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr), qPrintable(strErr));
    QVERIFY(!QSet<qint64>({objSame.hostPid(), objOther1.hostPid(), objOther2.hostPid()}).contains(objFaulty.hostPid()));
    QVERIFY(!objFaulty.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 9.0), vecResults, strErr));
    QCOMPARE(CallCount(objSame), 2.0);
}

// A script that grows by 4 MB a call beside six that use 8 MB each: it
// fails alone, at its own bound or where its host has nothing left to
// grant, while its neighbours (two of them in its host) keep what they took
// and run on in the same hosts.
void TestLuaManager::scriptsOfAHostKeepTheirOwnMemory_data()
{
    QTest::addColumn<QString>("strNeighbour");
    QTest::newRow("neighbours that hold 8 MB")
        << QStringLiteral("hold = {} for i = 1, 8 do hold[i] = string.rep('x', 1048000) .. i end\n")
               + Script(QStringLiteral("local t = {x1, #hold} return t[1] + x2, t[2], 0, 0, 0, 0, 0, 0"));
    QTest::newRow("neighbours that use 8 MB in each call")
        << Script(QStringLiteral("local s = string.rep('x', 8 * 1048576) return #s + x1, 0, 0, 0, 0, 0, 0, 0"));
}

void TestLuaManager::scriptsOfAHostKeepTheirOwnMemory()
{
    QFETCH(QString, strNeighbour);
    constexpr int NEIGHBOURS = 6;
    constexpr int ROUNDS = 14;
    const QString strGrow = QStringLiteral("grown = {}\n")
        + Script(QStringLiteral("grown[#grown + 1] = string.rep('y', 4 * 1048576 - 64) .. #grown\n"
                                "return #grown, 0, 0, 0, 0, 0, 0, 0"));
    QList<CLuaManager *> lstManagers;
    for (int i = 0; i <= NEIGHBOURS; ++i) {
        lstManagers.append(new CLuaManager(this));
        // Writing megabytes is slow on a busy machine.
        lstManagers.last()->setTimeBudget(5000);
    }
    auto objCleanUp = qScopeGuard([&] { qDeleteAll(lstManagers); });
    CLuaManager *pGrower = lstManagers.first();
    QString strErr;
    QVERIFY2(pGrower->loadScript(strGrow, strErr), qPrintable(strErr));
    for (CLuaManager *pLua : lstManagers.mid(1))
        QVERIFY2(pLua->loadScript(strNeighbour, strErr), qPrintable(strErr));
    QVector<qint64> vecHosts;
    int nSharing = 0;
    for (CLuaManager *pLua : qAsConst(lstManagers)) {
        vecHosts << pLua->hostPid();
        nSharing += pLua != pGrower && pLua->hostPid() == pGrower->hostPid() ? 1 : 0;
    }
    QCOMPARE(nSharing, 2);

    int nGrown = 0;
    QString strGrowErr;
    int nNeighbourFailures = 0;
    QStringList lstNeighbourErrors;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        QVector<double> vecResults;
        if (strGrowErr.isEmpty()) {
            if (pGrower->callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr))
                nGrown = int(vecResults.first());
            else
                strGrowErr = strErr;
        }
        for (CLuaManager *pLua : lstManagers.mid(1)) {
            if (!pLua->callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr)) {
                ++nNeighbourFailures;
                lstNeighbourErrors << strErr;
            }
        }
    }
    qInfo("the growing script held %d MB when it failed; its neighbours failed %d times", 4 * nGrown,
          nNeighbourFailures);
    QVERIFY2(nNeighbourFailures == 0, qPrintable(lstNeighbourErrors.join("; ")));
    QVERIFY2(strGrowErr.contains(QStringLiteral("not enough memory")), qPrintable(strGrowErr));
    // It got what its host could grant beside its neighbours, within its own bound.
    QVERIFY2(nGrown >= 1 && 4 * nGrown <= int(CLuaHostPool::SCRIPT_MEMORY_LIMIT >> 20), qPrintable(QString::number(nGrown)));
    for (int i = 0; i < lstManagers.size(); ++i)
        QCOMPARE(lstManagers.at(i)->hostPid(), vecHosts.at(i));
}

// Alone in a host, a growing script is stopped by its own bound, which
// lies below what the host may grant.
void TestLuaManager::scriptAloneInItsHostReachesItsOwnBound()
{
    CLuaManager objLua(nullptr, CLuaManager::HOST_PRIVATE);
    objLua.setTimeBudget(5000);
    QString strErr;
    QVERIFY2(objLua.loadScript(QStringLiteral("grown = {}\n")
                                   + Script(QStringLiteral("grown[#grown + 1] = string.rep('y', 1048576 - 64) .. #grown\n"
                                                           "return #grown, 0, 0, 0, 0, 0, 0, 0")),
                               strErr),
             qPrintable(strErr));
    int nGrownMb = 0;
    QVector<double> vecResults;
    while (nGrownMb < 64 && objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr))
        nGrownMb = int(vecResults.first());
    qInfo("it held %d MB when it failed: %s", nGrownMb, qPrintable(strErr));
    QVERIFY2(strErr.contains(QStringLiteral("not enough memory")), qPrintable(strErr));
    const int nBoundMb = int(CLuaHostPool::SCRIPT_MEMORY_LIMIT >> 20);
    // What it holds at the end, its garbage and the text it was building
    // fill its bound.
    QVERIFY2(nGrownMb >= nBoundMb / 2 && nGrownMb < nBoundMb, qPrintable(QString::number(nGrownMb)));
    QVERIFY(CLuaHostPool::SCRIPT_MEMORY_LIMIT < CLuaHostPool::HOST_MEMORY_LIMIT - LUA_HOST_OWN_MEMORY);
}

// A host that writes without end is read a chunk at a time, each looked at
// before the next: its first bytes are no answer, and it is ended there,
// having written little more than what the pipe holds.
// The README says how long one string of a script can be: Lua builds a
// string whole before it keeps its copy, so one string takes twice its
// length for a moment. A string of that length is made; one longer than
// half the script's memory fails alone, and the script runs on.
void TestLuaManager::oneStringReachesTheBoundTheReadmeGives()
{
    QFile objReadme(buildtree::SourceFile(QStringLiteral("README.md")));
    QVERIFY(objReadme.open(QIODevice::ReadOnly));
    const QString strReadme = QString::fromUtf8(objReadme.readAll());
    const QRegularExpressionMatch objScript = QRegularExpression("Each script has (\\d+) MB of its own").match(strReadme);
    QVERIFY(objScript.hasMatch());
    QCOMPARE(objScript.captured(1).toULongLong() << 20, CLuaHostPool::SCRIPT_MEMORY_LIMIT);
    // Without a word on strings, one string may take all of it.
    const QRegularExpressionMatch objString =
        QRegularExpression("one string can take at most about (\\d+) MB").match(strReadme);
    const qint64 nPromised = (objString.hasMatch() ? objString.captured(1) : objScript.captured(1)).toLongLong() << 20;
    const QString strScript = Script(QStringLiteral("local s = string.rep('x', x1) return #s, 0, 0, 0, 0, 0, 0, 0"));
    CLuaManager objLua;
    // Memory is the bound here, not time: a loaded machine may take long to
    // fill the pages.
    objLua.setTimeBudget(5000);
    QString strErr;
    QVERIFY2(objLua.loadScript(strScript, strErr), qPrintable(strErr));
    QVector<double> vecArgs = ONES;
    QVector<double> vecResults;
    vecArgs[0] = double(nPromised);
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr),
             qPrintable(QString("%1 bytes: %2").arg(nPromised).arg(strErr)));
    QCOMPARE(vecResults.value(0), double(nPromised));
    vecArgs[0] = double(CLuaHostPool::SCRIPT_MEMORY_LIMIT / 2 + (1 << 20));
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("not enough memory"));
    vecArgs[0] = 10;
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr), qPrintable(strErr));
    QCOMPARE(vecResults.value(0), 10.0);
}

void TestLuaManager::hostThatWritesWithoutEndIsCutOffAtItsFirstChunk()
{
    QTemporaryDir objDir;
    const QString strCount = objDir.filePath(QStringLiteral("written"));
    const QString strFake = FakeHost(objDir, QByteArray("count = os.open(os.environ['FAKE_HOST_COUNT'], os.O_WRONLY | os.O_CREAT)\n"
                                                        "out = int(args['--out'])\nblock = b'\\xff' * 65536\nn = 0\n"
                                                        "while True:\n"
                                                        "    n += os.write(out, block)\n"
                                                        "    os.pwrite(count, b'%020d' % n, 0)\n"));
    QVERIFY(!strFake.isEmpty());
    qputenv("FAKE_HOST_COUNT", QFile::encodeName(strCount));
    CLuaHostPool::SetHostProgram(strFake);
    auto objRestore = qScopeGuard([] { CLuaHostPool::SetHostProgram(buildtree::LuaHost()); });
    CLuaManager objLua(nullptr, CLuaManager::HOST_PRIVATE);
    QSignalSpy objLoaded(&objLua, &CLuaManager::siLoadFinished);
    objLua.startLoad(Script(RETURN_EIGHT));
    QVERIFY(objLoaded.wait(10000));
    QCOMPARE(objLoaded.first().at(0).toBool(), false);
    QVERIFY2(objLoaded.first().at(1).toString().endsWith(GetMsgText(1161)), qPrintable(objLoaded.first().at(1).toString()));
    QFile objWritten(strCount);
    QVERIFY(objWritten.open(QIODevice::ReadOnly));
    const qint64 nWritten = objWritten.readAll().toLongLong();
    qInfo("the host wrote %lld bytes before it was ended", nWritten);
    QVERIFY2(nWritten < 1024 * 1024, qPrintable(QString::number(nWritten)));
}

// A host whose progress page stays unreadable (a write to it never ends)
// and that never answers is ended on the wall clock all the same.
void TestLuaManager::hostWithAnUnreadableProgressPageIsJudgedOnTheClock()
{
    constexpr int BUDGET_MS = 100;
    QTemporaryDir objDir;
    const QString strFake = FakeHost(objDir, QByteArray("page = mmap.mmap(int(args['--progress']), 24)\n"
                                                        "page[0:8] = (1).to_bytes(8, 'little')\n"
                                                        "while True:\n    time.sleep(1)\n"));
    QVERIFY(!strFake.isEmpty());
    CLuaHostPool::SetHostProgram(strFake);
    auto objRestore = qScopeGuard([] { CLuaHostPool::SetHostProgram(buildtree::LuaHost()); });
    CLuaManager objLua(nullptr, CLuaManager::HOST_PRIVATE);
    objLua.setTimeBudget(BUDGET_MS);
    QSignalSpy objLoaded(&objLua, &CLuaManager::siLoadFinished);
    QElapsedTimer objClock;
    objClock.start();
    objLua.startLoad(Script(RETURN_EIGHT));
    const qint64 nBoundMs = qint64(CLuaHostProcess::STALL_FACTOR) * (BUDGET_MS + CLuaHostProcess::OVERDUE_GRACE_MS);
    QVERIFY(objLoaded.wait(int(3 * nBoundMs)));
    qInfo("ended %lld ms after the load was sent", objClock.elapsed());
    QCOMPARE(objLoaded.first().at(0).toBool(), false);
    QCOMPARE(objLoaded.first().at(1).toString(), GetMsgText(MSG_OVERRUN) + QString::number(BUDGET_MS));
    QVERIFY(objClock.elapsed() >= nBoundMs);
}

// A script that ends its host at each run waits for a pause before it runs
// again (1 s, then twice as long each time), and after a few crashes stays
// failed until it is loaded anew; its crashes go to the log.
void TestLuaManager::scriptThatCrashesItsHostWaitsLongerEachTime()
{
    const QString strFault = Script(LuaGmatchFault() + QStringLiteral("\n") + RETURN_EIGHT);
    g_lstLog.clear();
    const QtMessageHandler pOld = qInstallMessageHandler(CollectLog);
    auto objRestoreLog = qScopeGuard([pOld] { qInstallMessageHandler(pOld); });
    CLuaManager objLua;
    // A name of its own: the log condenses what other scripts of the same name did.
    objLua.setLogName(QStringLiteral("crasher"));
    QString strErr;
    QVERIFY2(objLua.loadScript(strFault, strErr), qPrintable(strErr));
    QVector<double> vecResults;
    qint64 nPauseMs = CLuaManager::CRASH_PAUSE_MS;
    for (int nCrash = 1; nCrash <= CLuaManager::MAX_CRASHES_IN_WINDOW; ++nCrash) {
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
        QVERIFY2(strErr.startsWith(GetMsgText(MSG_ENDED_RUNNING)), qPrintable(strErr));
        QCOMPARE(objLua.crashesInWindow(), nCrash);
        QCOMPARE(objLua.hostPid(), qint64(0));
        if (nCrash == CLuaManager::MAX_CRASHES_IN_WINDOW)
            break;
        // Within the pause no host starts for it.
        AdvanceMonotonicClock(nPauseMs / 2);
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
        QVERIFY2(strErr.startsWith(GetMsgText(1162) + QString::number(nCrash) + GetMsgText(1163)), qPrintable(strErr));
        QCOMPARE(objLua.hostPid(), qint64(0));
        AdvanceMonotonicClock(nPauseMs / 2);
        nPauseMs *= 2;
    }
    const QString strStopped = GetMsgText(1162) + QString::number(CLuaManager::MAX_CRASHES_IN_WINDOW) + GetMsgText(1164);
    QVERIFY2(strErr.endsWith(strStopped), qPrintable(strErr));
    // It holds no state any more: the reason is its load error.
    AdvanceMonotonicClock(CLuaManager::MAX_CRASH_PAUSE_MS);
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
    QVERIFY(!objLua.isLoaded());
    QCOMPARE(objLua.loadError(), strStopped);
    QCOMPARE(objLua.hostPid(), qint64(0));

    // The first crash went to the log at once, in English, the rest are
    // counted; stopping is a line of its own.
    const QString strKey = QStringLiteral("Lua node crasher: ");
    const QStringList lstCrashes = g_lstLog.filter(QStringLiteral(": host crash: "));
    QVERIFY2(!lstCrashes.isEmpty() && lstCrashes.size() < CLuaManager::MAX_CRASHES_IN_WINDOW, qPrintable(g_lstLog.join('\n')));
    QVERIFY2(lstCrashes.first().startsWith(strKey) && lstCrashes.first().endsWith(
                 GetMsgTextIn(MSG_ENDED_RUNNING, MSG_LANGUAGE_ENGLISH) + "signal SIGSEGV"),
             qPrintable(lstCrashes.first()));
    QCOMPARE(g_lstLog.filter(QStringLiteral(": stopped: The script crashed its script host 5 times in 10 minutes")).size(), 1);

    // Loaded anew, it runs again, and starts its count over.
    QVERIFY2(objLua.loadScript(strFault, strErr), qPrintable(strErr));
    QCOMPARE(objLua.crashesInWindow(), 0);
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
    QVERIFY2(strErr.startsWith(GetMsgText(MSG_ENDED_RUNNING)), qPrintable(strErr));
    QCOMPARE(objLua.crashesInWindow(), 1);
}

// Crashes count within a window of ten minutes, whatever ran in between:
// the fifth in the window stops the script, one that ends well between
// them does not start the count over, and crashes further apart than the
// window never add up. A step: "C" a run that crashes the host, "R" one
// that ends well, "+3m" or "+2s" the monotonic clock moved on. What each
// run came to: "C<n>" a crash, n in the window, "S<n>" a crash that
// stopped it, "wait" refused within the pause, "ok", "off" refused once
// stopped.
void TestLuaManager::crashesAreCountedOverTheirWindow_data()
{
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<QString>("strOutcomes");
    QTest::newRow("crashes in a row") << "C +1s C +2s C +4s C +8s C R" << "C1 C2 C3 C4 S5 off";
    QTest::newRow("successes in between")
        << "C +1s R C +2s R C +4s R C +8s R C R" << "C1 ok C2 ok C3 ok C4 ok S5 off";
    QTest::newRow("a run within the pause waits") << "C +500ms R +500ms R" << "C1 wait ok";
    QTest::newRow("five spread within the window")
        << "C +2m C +2m C +2m C +2m C R" << "C1 C2 C3 C4 S5 off";
    QTest::newRow("crashes spread over more than the window")
        << "C +3m C +3m C +3m C +3m C +3m C +1m R" << "C1 C2 C3 C4 C4 C4 ok";
}

void TestLuaManager::crashesAreCountedOverTheirWindow()
{
    QFETCH(QString, strSteps);
    QFETCH(QString, strOutcomes);
    const QString strScript =
        Script(QStringLiteral("if x1 == 2 then\n") + LuaGmatchFault() + QStringLiteral("\nend\n") + RETURN_EIGHT);
    CLuaManager objLua;
    QString strErr;
    QVERIFY2(objLua.loadScript(strScript, strErr), qPrintable(strErr));
    QStringList lstOutcomes;
    for (const QString &strStep : strSteps.split(' ')) {
        if (strStep.startsWith('+')) {
            const QRegularExpressionMatch objMatch = QRegularExpression("^\\+(\\d+)(ms|s|m)$").match(strStep);
            QVERIFY2(objMatch.hasMatch(), qPrintable(strStep));
            const qint64 nUnitMs = objMatch.captured(2) == "m" ? 60000 : objMatch.captured(2) == "s" ? 1000 : 1;
            AdvanceMonotonicClock(objMatch.captured(1).toLongLong() * nUnitMs);
            continue;
        }
        QVector<double> vecArgs = ONES;
        vecArgs[0] = strStep == "C" ? 2.0 : 1.0;
        QVector<double> vecResults;
        if (objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr)) {
            lstOutcomes << "ok";
        } else if (strErr.startsWith(GetMsgText(MSG_ENDED_RUNNING))) {
            const QString strCount = QString::number(objLua.crashesInWindow());
            lstOutcomes << (strErr.endsWith(GetMsgText(1164)) ? "S" : "C") + strCount;
        } else if (strErr.startsWith(GetMsgText(1162))) {
            lstOutcomes << "wait";
        } else if (strErr == QStringLiteral("Lua state machine not initialized.")) {
            lstOutcomes << "off";
        } else {
            lstOutcomes << strErr;
        }
    }
    QCOMPARE(lstOutcomes.join(' '), strOutcomes);
}

// The runs of one pass of the event loop travel together; each answer comes
// back to the script that asked.
void TestLuaManager::runsOfManyScriptsComeBackToTheirOwn()
{
    constexpr int MANAGERS = 50;
    QList<CLuaManager *> lstManagers;
    QVector<QVector<double>> vecAnswers(MANAGERS);
    for (int i = 0; i < MANAGERS; ++i) {
        auto *pLua = new CLuaManager(this);
        lstManagers.append(pLua);
        connect(pLua, &CLuaManager::siCallFinished, this,
                [&vecAnswers, i](bool bOk, const QVector<double> &vecResults, const QString &strErr) {
                    QVERIFY2(bOk, qPrintable(strErr));
                    vecAnswers[i] += vecResults.mid(0, 2);
                });
        pLua->startLoad(Script(QStringLiteral("return %1, x1, 0, 0, 0, 0, 0, 0").arg(i)));
    }
    auto objCleanUp = qScopeGuard([&] { qDeleteAll(lstManagers); });
    for (int nRound = 1; nRound <= 3; ++nRound) {
        for (int i = 0; i < MANAGERS; ++i)
            lstManagers.at(i)->startCall(QVector<double>{double(i * 10 + nRound), 0, 0, 0, 0, 0, 0, 0});
    }
    QVERIFY(SettleAll(lstManagers));
    QSet<qint64> setHosts;
    for (int i = 0; i < MANAGERS; ++i) {
        QCOMPARE(vecAnswers.at(i), (QVector<double>{double(i), double(i * 10 + 1), double(i), double(i * 10 + 2),
                                                    double(i), double(i * 10 + 3)}));
        setHosts.insert(lstManagers.at(i)->hostPid());
    }
    QCOMPARE(setHosts.size(), CLuaHostPool::SHARED_HOSTS);
}

// One call is out at a time; those asked meanwhile go in order, and past
// a few waiting, the newest takes the place of the last.
void TestLuaManager::callsAskedWhileOneIsOutKeepTheirOrder()
{
    CLuaManager objLua;
    QList<QPair<double, double>> lstAnswers;
    connect(&objLua, &CLuaManager::siCallFinished, this, [&](bool bOk, const QVector<double> &vecResults) {
        QVERIFY(bOk);
        lstAnswers.append({vecResults.at(0), vecResults.at(1)});
    });
    objLua.startLoad(COUNTER);
    const int nAsked = CLuaManager::MAX_WAITING_CALLS + 5;
    for (int i = 1; i <= nAsked; ++i)
        objLua.startCall(QVector<double>{double(i), 0, 0, 0, 0, 0, 0, 0});
    QVERIFY(SettleAll({&objLua}));
    QList<QPair<double, double>> lstExpected;
    for (int i = 1; i < CLuaManager::MAX_WAITING_CALLS; ++i)
        lstExpected.append({double(i), double(i)});
    lstExpected.append({double(CLuaManager::MAX_WAITING_CALLS), double(nAsked)});
    QCOMPARE(lstAnswers, lstExpected);
}

// A script asked many runs at once sends one at a time: a script of the same
// host asked meanwhile waits for one of its runs at most, not for all.
void TestLuaManager::slowScriptHoldsTheOthersOfItsHostForOneCallAtMost()
{
    constexpr int SLOW_RUNS = 8;
    // The fourth manager joins the host of the first.
    QList<CLuaManager *> lstManagers;
    for (int i = 0; i < 1 + CLuaHostPool::SHARED_HOSTS; ++i)
        lstManagers.append(new CLuaManager(this));
    auto objCleanUp = qScopeGuard([&] { qDeleteAll(lstManagers); });
    CLuaManager *pSlow = lstManagers.first();
    CLuaManager *pQuick = lstManagers.last();
    QString strErr;
    QVERIFY(pSlow->loadScript(Script(QStringLiteral("local n = 0 while n < 3e5 do n = n + 1 end\n") + RETURN_EIGHT), strErr));
    for (CLuaManager *pLua : lstManagers.mid(1))
        QVERIFY(pLua->loadScript(Script(RETURN_EIGHT), strErr));
    QCOMPARE(pQuick->hostPid(), pSlow->hostPid());

    int nSlowAnswered = 0;
    int nSlowWhenQuick = -1;
    connect(pSlow, &CLuaManager::siCallFinished, this, [&] { ++nSlowAnswered; });
    connect(pQuick, &CLuaManager::siCallFinished, this, [&] { nSlowWhenQuick = nSlowAnswered; });
    for (int i = 0; i < SLOW_RUNS; ++i)
        pSlow->startCall(ONES);
    pQuick->startCall(ONES);
    QVERIFY(SettleAll({pSlow, pQuick}));
    QCOMPARE(nSlowAnswered, SLOW_RUNS);
    QVERIFY2(nSlowWhenQuick >= 0 && nSlowWhenQuick <= 1, qPrintable(QString::number(nSlowWhenQuick)));
}

void TestLuaManager::missingHostProgramSaysWhere_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("why");
    const QString strMissing = QDir::temp().filePath(QStringLiteral("no-such-folder/korvant-luahost"));
    QTest::newRow("named, missing") << strMissing
                                    << GetMsgText(MSG_HOST_FAILED) + strMissing + ": "
                                           + QString::fromLocal8Bit(std::strerror(ENOENT));
    // The test is no korvant: nothing lies beside it.
    const QString strDir = QCoreApplication::applicationDirPath();
    QTest::newRow("looked for beside the program and in libexec")
        << QString()
        << GetMsgText(MSG_HOST_MISSING) + QDir(strDir).filePath("korvant-luahost") + ", "
               + QDir::cleanPath(strDir + "/../libexec/korvant/korvant-luahost");
}

void TestLuaManager::missingHostProgramSaysWhere()
{
    QFETCH(QString, program);
    QFETCH(QString, why);
    CLuaHostPool::SetHostProgram(program);
    auto objRestore = qScopeGuard([] { CLuaHostPool::SetHostProgram(buildtree::LuaHost()); });
    for (CLuaManager::HOST_EN enHost : {CLuaManager::HOST_SHARED, CLuaManager::HOST_PRIVATE}) {
        CLuaManager objLua(nullptr, enHost);
        QString strErr;
        QVERIFY(!objLua.loadScript(Script(RETURN_EIGHT), strErr));
        QCOMPARE(strErr, why);
        QVERIFY(!objLua.isLoaded());
        QVector<double> vecResults;
        QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
        QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
    }
}

// Scripts that keep their hosts busy get their hosts' shares of a core, not
// the cores: once a host's burst is spent, that host is paused as often as
// needed, and only that one: a script of another host answers at once.
void TestLuaManager::hostsKeepToTheirOwnProcessorShare()
{
    constexpr int BUSY = CLuaHostPool::SHARED_HOSTS - 1;
    constexpr int BURST_MS = 2000;
    constexpr int RUN_MS = 3000;
    // Each call is some 100 ms of work, within its budget.
    const QString strBusy =
        Script(QStringLiteral("local n = 0 while n < 5e6 do n = n + 1 end return 0,0,0,0,0,0,0,0"));
    QList<CLuaManager *> lstManagers;
    for (int i = 0; i <= BUSY; ++i) {
        auto *pLua = new CLuaManager(this);
        pLua->setTimeBudget(2000);
        lstManagers.append(pLua);
    }
    auto objCleanUp = qScopeGuard([&] { qDeleteAll(lstManagers); });
    CLuaManager *pQuick = lstManagers.last();
    QString strErr;
    for (CLuaManager *pLua : lstManagers.mid(0, BUSY)) {
        QVERIFY2(pLua->loadScript(strBusy, strErr), qPrintable(strErr));
        // Each answer asks the next run at once.
        connect(pLua, &CLuaManager::siCallFinished, pLua, [pLua] { pLua->startCall(ONES); });
        pLua->startCall(ONES);
    }
    QVERIFY2(pQuick->loadScript(Script(RETURN_EIGHT), strErr), qPrintable(strErr));
    QSet<qint64> setHosts;
    for (CLuaManager *pLua : qAsConst(lstManagers))
        setHosts.insert(pLua->hostPid());
    QCOMPARE(setHosts.size(), BUSY + 1);
    // The quick script is asked every 50 ms; its longest wait for an answer.
    QElapsedTimer objAsked;
    qint64 nLongestMs = 0;
    bool bMeasure = false;
    connect(pQuick, &CLuaManager::siCallFinished, this, [&] {
        if (bMeasure)
            nLongestMs = qMax(nLongestMs, objAsked.elapsed());
    });
    QTimer objAsk;
    connect(&objAsk, &QTimer::timeout, this, [&] {
        if (pQuick->isBusy())
            return;
        objAsked.start();
        pQuick->startCall(ONES);
    });
    objAsk.start(50);
    const auto runFor = [](int nMs) {
        QElapsedTimer objClock;
        objClock.start();
        while (objClock.elapsed() < nMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return double(objClock.elapsed()) / 1000.0;
    };
    // The bursts go first; then the shares hold.
    runFor(BURST_MS);
    bMeasure = true;
    const double fCpuBefore = CLuaHostPool::Instance()->CpuSeconds();
    const double fSeconds = runFor(RUN_MS);
    const double fUsed = CLuaHostPool::Instance()->CpuSeconds() - fCpuBefore;
    objAsk.stop();
    qInfo("after the bursts the hosts used %.2f s of processor time in %.2f s; the quick script waited %lld ms at most",
          fUsed, fSeconds, nLongestMs);
    // The busy hosts' shares, and what each uses between two looks at the
    // budget (the quick one's runs are next to nothing).
    const double fShares = BUSY * CLuaHostPool::HOST_CPU_SHARE * fSeconds;
    QVERIFY2(fUsed <= fShares + BUSY * 0.15, qPrintable(QString("%1 > %2").arg(fUsed).arg(fShares + BUSY * 0.15)));
    // They did run meanwhile.
    QVERIFY(fUsed >= fShares / 2);
    QVERIFY2(nLongestMs < 250, qPrintable(QString::number(nLongestMs)));
}

// A host killed by someone else, unnoticed yet: the next request goes to
// its closed pipe, which must end that call with why, not the program (a
// write to a pipe nobody reads raises SIGPIPE, fatal unless ignored). The
// script then loads again in a new host and counts from the start.
void TestLuaManager::hostKilledFromOutsideFailsOneCallAndTheProgramGoesOn()
{
    CLuaManager objLua;
    QString strErr;
    QVERIFY(objLua.loadScript(COUNTER, strErr));
    QCOMPARE(CallCount(objLua), 1.0);
    const qint64 nHost = objLua.hostPid();
    QVERIFY(nHost > 0);
    QVERIFY(::kill(pid_t(nHost), SIGKILL) == 0);
    // Gone, but not reaped: the program has not looked yet (no event loop
    // runs meanwhile).
    QDeadlineTimer objDeadline(5000);
    while (ReadProcessState(nHost) != 'Z' && !objDeadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(ReadProcessState(nHost), 'Z');
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), ONES, vecResults, strErr));
    QVERIFY2(strErr.contains(QStringLiteral("SIGKILL")), qPrintable(strErr));
    QCOMPARE(CallCount(objLua), 1.0);
    QVERIFY(objLua.hostPid() != nHost);
}

void TestLuaManager::hostsTogetherStayUnderHalfACoreInEveryWindow_data()
{
    QTest::addColumn<int>("busyPlaces");
    QTest::addColumn<int>("dutyPerMille"); // of the time a busy place's host would run
    QTest::addColumn<int>("lateMs");       // how late each look comes
    QTest::newRow("one host in a loop") << 1 << 1000 << 0;
    QTest::newRow("every host in a loop") << CLuaHostPool::HOST_PLACES << 1000 << 0;
    QTest::newRow("every host in a loop, the looks late") << CLuaHostPool::HOST_PLACES << 1000 << 15;
    QTest::newRow("every host half busy") << CLuaHostPool::HOST_PLACES << 500 << 0;
    QTest::newRow("every host a little busy, as a flow's scripts are")
        << CLuaHostPool::HOST_PLACES << 20 << 0;
}

// The pool's budget on a made-up clock, a millisecond at a time, with hosts
// that run whenever they are not paused: over every stretch of the window
// all places together stay under their share of a core, each place under
// its part; a place is paused only for what it used itself, and a busy one
// still gets most of its part.
void TestLuaManager::hostsTogetherStayUnderHalfACoreInEveryWindow()
{
    QFETCH(int, busyPlaces);
    QFETCH(int, dutyPerMille);
    QFETCH(int, lateMs);
    constexpr int PLACES = CLuaHostPool::HOST_PLACES;
    constexpr int RUN_MS = 60000;
    constexpr int WINDOW_MS = int(CLuaHostBudget::WINDOW_SECONDS * 1000);
    constexpr qint64 START_NS = 1000000000LL;
    CLuaHostBudget objBudget(PLACES);
    std::vector<double> vecUsed(PLACES, 0.0);
    // What each place had used at each millisecond.
    std::vector<std::vector<double>> vecHistory(PLACES, std::vector<double>(RUN_MS + 1, 0.0));
    int nNextLookMs = 0;
    bool bOthersPaused = false;
    for (int nMs = 0; nMs <= RUN_MS; ++nMs) {
        if (nMs >= nNextLookMs) {
            const qint64 nNowNs = START_NS + qint64(nMs) * 1000000LL;
            objBudget.Charge(nNowNs, vecUsed);
            nNextLookMs = nMs + objBudget.NextLookMs(nNowNs) + lateMs;
            for (int i = busyPlaces; i < PLACES; ++i)
                bOthersPaused = bOthersPaused || objBudget.IsPaused(i);
        }
        for (int i = 0; i < PLACES; ++i) {
            vecHistory[size_t(i)][size_t(nMs)] = vecUsed[size_t(i)];
            if (i < busyPlaces && !objBudget.IsPaused(i))
                vecUsed[size_t(i)] += dutyPerMille / 1e6;
        }
    }
    QVERIFY(!bOthersPaused);
    double fMostTogether = 0.0;
    double fMostOne = 0.0;
    for (int nFrom = 0; nFrom + WINDOW_MS <= RUN_MS; ++nFrom) {
        double fTogether = 0.0;
        for (const std::vector<double> &vecPlace : vecHistory) {
            const double fOne = vecPlace[size_t(nFrom + WINDOW_MS)] - vecPlace[size_t(nFrom)];
            fMostOne = qMax(fMostOne, fOne);
            fTogether += fOne;
        }
        fMostTogether = qMax(fMostTogether, fTogether);
    }
    const double fWindow = CLuaHostBudget::WINDOW_SECONDS;
    qInfo("most in a window: %.3f s together, %.3f s one place", fMostTogether, fMostOne);
    QVERIFY2(fMostTogether < CLuaHostPool::CPU_SHARE * fWindow, qPrintable(QString::number(fMostTogether)));
    QVERIFY2(fMostOne < CLuaHostPool::HOST_CPU_SHARE * fWindow, qPrintable(QString::number(fMostOne)));
    // A busy place got what it asked, up to what its bucket fills with.
    const double fAsked = dutyPerMille / 1000.0 * RUN_MS / 1000.0;
    const double fFilled = objBudget.RefillPerSecond() * RUN_MS / 1000.0;
    for (int i = 0; i < busyPlaces; ++i)
        QVERIFY2(vecUsed[size_t(i)] >= qMin(fAsked, fFilled), qPrintable(QString::number(vecUsed[size_t(i)])));
}

void TestLuaManager::quitSignalEndsTheWaitForAScript()
{
    CQuitSignalNotifier::CatchQuitSignals();
    CLuaManager objLua;
    objLua.setTimeBudget(60000);
    QString strErr;
    QVERIFY(objLua.loadScript(Script(QStringLiteral("string.rep('', 1e12)\n") + RETURN_EIGHT), strErr));
    QVERIFY(::raise(SIGTERM) == 0);
    QVERIFY(CQuitSignalNotifier::IsQuitRequested());
    QElapsedTimer objTimer;
    objTimer.start();
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
}

QTEST_GUILESS_MAIN(TestLuaManager)
#include "tst_luamanager.moc"

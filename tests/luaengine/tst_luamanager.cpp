#include "app/msgtable.h"
#include "app/platform/quitsignalnotifier.h"
#include "flow/luamanager.h"
#include "support/hostileluascripts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// A script of the usual shape: eight numbers in, eight out.
QString Script(const QString &strBody, const QString &strParams = QStringLiteral("x1,x2,x3,x4,x5,x6,x7,x8"))
{
    return QStringLiteral("function MainProc(%1)\n%2\nend\n").arg(strParams, strBody);
}

const QString RETURN_EIGHT = QStringLiteral("return x1+x2, x2, x3, x4, x5, x6, x7, x8");

// Far above a budget of 200 ms plus the grace: a script that holds its
// caller for good shows as many times the budget, or as a test timeout.
constexpr qint64 HOLD_BOUND_MS = 2000;
constexpr int MSG_SCRIPT_STOPPED = 1136;
constexpr int MSG_CLOSE_OVERDUE = 1137;

} // namespace

class TestLuaManager : public QObject
{
    Q_OBJECT

private slots:
    void loadFailuresSayWhy_data();
    void loadFailuresSayWhy();
    void callFailuresKeepTheScript_data();
    void callFailuresKeepTheScript();
    void resultsFollowTheReturnedOrder();
    void globalsPersistUntilTheNextLoad();
    void failedLoadLeavesNothingLoaded();
    void librariesAreTheFourOnly_data();
    void librariesAreTheFourOnly();
    void endlessScriptsFailWithinTheBudget_data();
    void endlessScriptsFailWithinTheBudget();
    void memoryBombsFailCleanly_data();
    void memoryBombsFailCleanly();
    void binaryChunksAreRefused();
    void resultsMatchTheLuaInterpreter();
    void hostileScriptsHoldTheCallerNoLongerThanTheBudget_data();
    void hostileScriptsHoldTheCallerNoLongerThanTheBudget();
    void overrunCallStopsTheScriptUntilItIsLoadedAgain();
    void overrunLoadLeavesNothingLoaded_data();
    void overrunLoadLeavesNothingLoaded();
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
    QTest::newRow("error object is a table") << "error({})" << "";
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
    {
        CLuaManager objLua;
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
    // A manager that goes with the hostile state loaded hands the closing
    // to the state's thread and waits for nothing.
    objTimer.restart();
    {
        CLuaManager objLua;
        QVERIFY(objLua.loadScript(script, strErr));
        QVector<double> vecResults;
        objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr);
    }
    QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
}

void TestLuaManager::overrunCallStopsTheScriptUntilItIsLoadedAgain()
{
    const QString strScript = LuaMainProcHead()
        + QStringLiteral("  if X1 > 5 then string.rep('', 1e12) end\n  return X1, 0, 0, 0, 0, 0, 0, 0\nend\n");
    const QString strStopped = GetMsgText(MSG_SCRIPT_STOPPED);
    CLuaManager objLua;
    QString strErr;
    QVector<double> vecResults;
    QVERIFY(objLua.loadScript(strScript, strErr));
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 1.0), vecResults, strErr),
             qPrintable(strErr));
    QCOMPARE(vecResults.first(), 1.0);

    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 9.0), vecResults, strErr));
    QCOMPARE(strErr, strStopped);
    QVERIFY(!objLua.isLoaded());
    // A harmless input does not bring the state back.
    strErr.clear();
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 2.0), vecResults, strErr));
    QCOMPARE(strErr, strStopped);
    QCOMPARE(vecResults.first(), 1.0);

    QVERIFY(objLua.loadScript(strScript, strErr));
    QVERIFY2(objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 2.0), vecResults, strErr),
             qPrintable(strErr));
    QCOMPARE(vecResults.first(), 2.0);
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
    QCOMPARE(strErr, GetMsgText(MSG_SCRIPT_STOPPED));
    QVERIFY(!objLua.isLoaded());
    QVector<double> vecResults;
    QVERIFY(!objLua.callFunction(QStringLiteral("MainProc"), QVector<double>(8, 0.0), vecResults, strErr));
    QCOMPARE(strErr, QStringLiteral("Lua state machine not initialized."));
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

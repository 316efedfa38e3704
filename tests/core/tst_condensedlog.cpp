/*
 * Checks how repeated log events are condensed: the first event of a key is written at once, and
 * later ones are counted and written as one summary line. The tests feed events to a CCondensedLog
 * while a message handler collects what reaches the Qt log, then compare the collected lines. Most
 * run on a hand-set clock, so window edges are exact to the millisecond; one runs on the real
 * clock and the event loop.
 */
#include "app/condensedlog.h"
#include "app/elapsedclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

namespace {

qint64 s_nNowMs = 0;

qint64 TestClock()
{
    return s_nNowMs;
}

// Guards s_objLines, since Qt calls a message handler on whichever thread logs.
QMutex s_objLinesMutex;
QStringList s_objLines;

void CatchLine(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    QMutexLocker objLock(&s_objLinesMutex);
    s_objLines << strMsg;
}

// Empties the list as it returns it, so a second call yields only lines logged since the first.
QStringList TakeLines()
{
    QMutexLocker objLock(&s_objLinesMutex);
    return std::exchange(s_objLines, {});
}

// One step of a case: at a time, an event ("key/kind") or a sweep ("sweep").
struct STEP_S
{
    // Offset from the start time of 1000000 ms, not an absolute clock value.
    qint64 nAtMs;
    QString strWhat;
};

} // namespace

// Needed for the vector to serve as a test data column; it has to stand outside the namespace.
Q_DECLARE_METATYPE(QVector<STEP_S>)

class CondensedLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void floodWritesFirstEventThenCountsPerKey_data();
    void floodWritesFirstEventThenCountsPerKey();
    void countsReachTheLogWithoutAFurtherEvent();
    void countsPendingAtTheEndAreFlushed();

private:
    QtMessageHandler m_pPrevHandler = nullptr;
};

void CondensedLogTest::init()
{
    s_nNowMs = 1000000;
    SetMonotonicSource(TestClock);
    TakeLines();
    m_pPrevHandler = qInstallMessageHandler(CatchLine);
}

// Runs after a failed test too, so neither the handler nor the fake clock leaks into the next one.
void CondensedLogTest::cleanup()
{
    qInstallMessageHandler(m_pPrevHandler);
    SetMonotonicSource(nullptr);
}

void CondensedLogTest::floodWritesFirstEventThenCountsPerKey_data()
{
    QTest::addColumn<QVector<STEP_S>>("objSteps");
    QTest::addColumn<QStringList>("objExpected");

    QTest::newRow("one event: its own line")
        << QVector<STEP_S>{{0, "A/refused"}}
        << QStringList{"A refused"};
    // The sweep at 9999 writes nothing; the one at 10000 ends the window and reports the events at
    // 100, 200 and 300, leaving out the one already written.
    QTest::newRow("events within the window are counted, then written by kind at its end")
        << QVector<STEP_S>{{0, "A/refused"}, {100, "A/refused"}, {200, "A/replaced"},
                           {300, "A/refused"}, {9999, "sweep"}, {10000, "sweep"}}
        << QStringList{"A refused", "Channel A: 2 refused, 1 replaced in 10 s"};
    QTest::newRow("keys are condensed apart")
        << QVector<STEP_S>{{0, "A/refused"}, {10, "B/refused"}, {20, "A/refused"},
                           {10020, "sweep"}}
        << QStringList{"A refused", "B refused", "Channel A: 1 refused in 10 s"};
    // No sweep runs here: the event at 12000 itself closes the window, and is counted with the one
    // at 5000.
    QTest::newRow("an event after a window with counts joins them in one line")
        << QVector<STEP_S>{{0, "A/refused"}, {5000, "A/refused"}, {12000, "A/refused"}}
        << QStringList{"A refused", "Channel A: 2 refused in 12 s"};
    QTest::newRow("a key quiet for a window is written at once again")
        << QVector<STEP_S>{{0, "A/refused"}, {10000, "sweep"}, {25000, "A/timed out"}}
        << QStringList{"A refused", "A timed out"};
    // The event at 0 is written, those from 10 to 10000 make 1000, the next 1000 end at 20000, and
    // 20010 to 29990 leave 999 for the sweep.
    QTest::newRow("a steady flood writes a line per window, not per event")
        << [] {
               QVector<STEP_S> objSteps;
               for (qint64 t = 0; t < 30000; t += 10)
                   objSteps.push_back({t, "A/refused"});
               objSteps.push_back({30000, "sweep"});
               return objSteps;
           }()
        << QStringList{"A refused", "Channel A: 1000 refused in 10 s",
                       "Channel A: 1000 refused in 10 s", "Channel A: 999 refused in 10 s"};
}

void CondensedLogTest::floodWritesFirstEventThenCountsPerKey()
{
    QFETCH(QVector<STEP_S>, objSteps);
    QFETCH(QStringList, objExpected);

    CCondensedLog objLog("Channel");
    for (const STEP_S &stStep : objSteps) {
        s_nNowMs = 1000000 + stStep.nAtMs;
        if (stStep.strWhat == "sweep") {
            objLog.Sweep();
            continue;
        }
        const QString strKey = stStep.strWhat.section('/', 0, 0);
        const QString strKind = stStep.strWhat.section('/', 1);
        objLog.Report(strKey, strKind, strKey + " " + strKind);
    }
    QCOMPARE(TakeLines(), objExpected);
}

void CondensedLogTest::countsReachTheLogWithoutAFurtherEvent()
{
    SetMonotonicSource(nullptr);
    CCondensedLog objLog("Lua node", 200);
    objLog.Report("N1", "errors", "N1 failed");
    objLog.Report("N1", "errors", "N1 failed");
    QCOMPARE(TakeLines(), QStringList{"N1 failed"});
    QStringList objLines;
    QElapsedTimer objWait;
    objWait.start();
    // Nothing calls Report or Sweep any more, so the summary must come out of event processing; 5
    // s bounds the wait.
    while (objLines.isEmpty() && objWait.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        objLines = TakeLines();
    }
    // The 200 ms window is expected to show as 1 s, not 0 s.
    QCOMPARE(objLines, QStringList{"Lua node N1: 1 errors in 1 s"});
}

void CondensedLogTest::countsPendingAtTheEndAreFlushed()
{
    CCondensedLog objLog("Channel");
    objLog.Report("A", "refused", "A refused");
    s_nNowMs += 3000;
    objLog.Report("A", "refused", "A refused");
    FlushCondensedLogs();
    // Flushed after 3 s, before the window ends. The extra parentheses keep the macro from
    // splitting the list at its comma.
    QCOMPARE(TakeLines(), (QStringList{"A refused", "Channel A: 1 refused in 3 s"}));
    // A second flush must not repeat counts already written.
    FlushCondensedLogs();
    QCOMPARE(TakeLines(), QStringList{});
}

int RunCondensedLogTest(int argc, char *argv[])
{
    CondensedLogTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_condensedlog.moc"

#include "app/sleepingtick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts the queued calls that reach an object.
class CQueuedCallCounter : public QObject
{
public:
    int nCalls = 0;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::MetaCall)
            ++nCalls;
        return QObject::eventFilter(pWatched, pEvent);
    }
};

// Runs the event loop until bDone, at most nBoundMs.
void RunEventsUntil(const std::atomic<bool> &bDone, int nBoundMs)
{
    QElapsedTimer objWait;
    objWait.start();
    while (!bDone.load() && objWait.elapsed() < nBoundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

class SleepingTickTest : public QObject
{
    Q_OBJECT

private slots:
    void wakesFromAnotherThreadAreNeverLost_data();
    void wakesFromAnotherThreadAreNeverLost();
    void tickSleepsAfterATickWithoutWork_data();
    void tickSleepsAfterATickWithoutWork();
    void tickNowRunsAtOnceThenSleepsOrRunsOn_data();
    void tickNowRunsAtOnceThenSleepsOrRunsOn();
    void wakeWhileAwakeQueuesNothing_data();
    void wakeWhileAwakeQueuesNothing();
    void destructionWithAStartQueuedIsSafe();
    void newIntervalRestartsOnlyARunningTick();
};

void SleepingTickTest::wakesFromAnotherThreadAreNeverLost_data()
{
    QTest::addColumn<int>("nIntervalMs");
    QTest::addColumn<bool>("bRunsOnWhileWorkFound");
    QTest::addColumn<int>("nItems");
    // The worker adds the next item as soon as the last is taken: its wake
    // lands while the tick that took it is deciding to sleep.
    QTest::newRow("each tick says nothing is left") << 0 << false << 20000;
    QTest::newRow("a tick that found work runs on") << 0 << true << 20000;
    QTest::newRow("1 ms tick") << 1 << false << 300;
}

// A worker thread adds work items one by one, each with a wake, and waits
// until the tick took it: a lost wake leaves an item untaken.
void SleepingTickTest::wakesFromAnotherThreadAreNeverLost()
{
    QFETCH(int, nIntervalMs);
    QFETCH(bool, bRunsOnWhileWorkFound);
    QFETCH(int, nItems);
    std::atomic<int> nPending{0};
    std::atomic<int> nTaken{0};
    CSleepingTick objTick(nIntervalMs, [&] {
        const int nFound = nPending.exchange(0);
        nTaken += nFound;
        return bRunsOnWhileWorkFound && nFound > 0;
    }, nullptr);

    std::atomic<bool> bDone{false};
    std::atomic<int> nLostAt{-1};
    std::thread objWorker([&] {
        for (int i = 1; i <= nItems; ++i) {
            ++nPending;
            objTick.Wake();
            QElapsedTimer objWait;
            objWait.start();
            while (nTaken.load() < i) {
                if (objWait.elapsed() > 2000) {
                    nLostAt = i;
                    bDone = true;
                    return;
                }
                std::this_thread::yield();
            }
        }
        bDone = true;
    });
    RunEventsUntil(bDone, 60000);
    objWorker.join();
    QCOMPARE(nLostAt.load(), -1);
    QCOMPARE(nTaken.load(), nItems);
    QTRY_VERIFY(!objTick.IsAwake());
}

void SleepingTickTest::tickSleepsAfterATickWithoutWork_data()
{
    QTest::addColumn<bool>("bFromOtherThread");
    QTest::addColumn<int>("nWorkTicks");
    QTest::newRow("woken on its own thread, no work") << false << 0;
    QTest::newRow("woken on its own thread, three ticks of work") << false << 3;
    QTest::newRow("woken from another thread, no work") << true << 0;
    QTest::newRow("woken from another thread, three ticks of work") << true << 3;
}

// The tick runs while its callback finds work, then once more and stops;
// it stays stopped until the next wake.
void SleepingTickTest::tickSleepsAfterATickWithoutWork()
{
    QFETCH(bool, bFromOtherThread);
    QFETCH(int, nWorkTicks);
    int nTicks = 0;
    int nWorkLeft = nWorkTicks;
    CSleepingTick objTick(10, [&] {
        ++nTicks;
        return nWorkLeft-- > 0;
    }, nullptr, QStringLiteral("testTickTimer"));
    QVERIFY(!objTick.IsAwake());
    QCOMPARE(objTick.Timer()->objectName(), QStringLiteral("testTickTimer"));
    QCOMPARE(objTick.Timer()->interval(), 10);

    for (int nRound = 0; nRound < 2; ++nRound) {
        nTicks = 0;
        nWorkLeft = nWorkTicks;
        if (bFromOtherThread) {
            std::thread objWaker([&] { objTick.Wake(); });
            objWaker.join();
        } else {
            objTick.Wake();
            QVERIFY(objTick.IsAwake());
        }
        QTRY_COMPARE(nTicks, nWorkTicks + 1);
        QVERIFY(!objTick.IsAwake());
        QTest::qWait(50);
        QCOMPARE(nTicks, nWorkTicks + 1);
    }
}

void SleepingTickTest::tickNowRunsAtOnceThenSleepsOrRunsOn_data()
{
    QTest::addColumn<bool>("bAwake");
    QTest::addColumn<int>("nWorkTicks");
    QTest::newRow("asleep, no work left") << false << 0;
    QTest::newRow("asleep, two ticks of work left") << false << 2;
    QTest::newRow("awake, no work left") << true << 0;
    QTest::newRow("awake, two ticks of work left") << true << 2;
}

// A tick asked for now runs before the call returns; with no work left the
// timer stops at once (no tick follows to find that out), else it ticks on
// until the work is done, as after any tick.
void SleepingTickTest::tickNowRunsAtOnceThenSleepsOrRunsOn()
{
    QFETCH(bool, bAwake);
    QFETCH(int, nWorkTicks);
    int nTicks = 0;
    int nWorkLeft = 0;
    CSleepingTick objTick(10, [&] {
        ++nTicks;
        return nWorkLeft-- > 0;
    }, nullptr);
    if (bAwake) {
        objTick.Wake();
        QVERIFY(objTick.IsAwake());
    }

    nWorkLeft = nWorkTicks;
    objTick.TickNow();
    QCOMPARE(nTicks, 1);
    QCOMPARE(objTick.IsAwake(), nWorkTicks > 0);
    QTRY_COMPARE(nTicks, nWorkTicks + 1);
    QVERIFY(!objTick.IsAwake());
    QTest::qWait(50);
    QCOMPARE(nTicks, nWorkTicks + 1);
}

void SleepingTickTest::wakeWhileAwakeQueuesNothing_data()
{
    QTest::addColumn<bool>("bAsleep");
    QTest::addColumn<int>("nQueued");
    QTest::newRow("running tick") << false << 0;
    QTest::newRow("sleeping tick: the first wake queues its start") << true << 1;
}

// Wakes from another thread while the tick runs (and ticks meanwhile) cost
// no queued call; a burst of them at a sleeping tick costs one.
void SleepingTickTest::wakeWhileAwakeQueuesNothing()
{
    QFETCH(bool, bAsleep);
    QFETCH(int, nQueued);
    int nTicks = 0;
    CSleepingTick objTick(1, [&] {
        ++nTicks;
        return true;
    }, nullptr);
    CQueuedCallCounter objCounter;
    objTick.installEventFilter(&objCounter);
    if (!bAsleep) {
        objTick.Wake();
        QTRY_VERIFY(nTicks > 0);
    }

    std::atomic<bool> bDone{false};
    std::thread objWorker([&] {
        for (int i = 0; i < 10000; ++i) {
            objTick.Wake();
            if (i % 100 == 0)
                std::this_thread::yield();
        }
        bDone = true;
    });
    // The tick keeps ticking while the wakes come.
    RunEventsUntil(bDone, 10000);
    objWorker.join();
    QCoreApplication::sendPostedEvents(&objTick);
    QCOMPARE(objCounter.nCalls, nQueued);
    QVERIFY(objTick.IsAwake());
}

// A start queued by a wake from another thread is dropped with the tick
// destroyed before it arrives; its callback never runs.
// A period changed while the tick sleeps wakes nothing; a running tick
// starts its new period at once.
void SleepingTickTest::newIntervalRestartsOnlyARunningTick()
{
    CSleepingTick objTick(10000, [] { return true; }, nullptr);
    objTick.SetInterval(20000);
    QVERIFY(!objTick.IsAwake());
    QCOMPARE(objTick.Timer()->interval(), 20000);
    objTick.Wake();
    QVERIFY(objTick.IsAwake());
    objTick.SetInterval(60000);
    QVERIFY(objTick.IsAwake());
    QVERIFY(objTick.Timer()->remainingTime() > 50000);
}

void SleepingTickTest::destructionWithAStartQueuedIsSafe()
{
    int nTicks = 0;
    auto pTick = std::make_unique<CSleepingTick>(0, [&] {
        ++nTicks;
        return false;
    }, nullptr);
    std::thread objWaker([&] { pTick->Wake(); });
    objWaker.join();
    pTick.reset();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(20);
    QCOMPARE(nTicks, 0);
}

int RunSleepingTickTest(int argc, char *argv[])
{
    SleepingTickTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_sleepingtick.moc"

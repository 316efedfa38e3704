// The loop of a channel's thread: posted work, ready descriptors and timers
// reach their handlers as in the general loop, also where handlers change
// under it what is watched or timed, and the thread ends when told.

#include "app/nowns.h"
#include "comm/channeleventdispatcher.h"
#include "comm/descriptornotifier.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// A thread running the channel loop, with an object living there to run work on.
class CLoopThread
{
public:
    CLoopThread()
    {
        objThread.setEventDispatcher(new CChannelEventDispatcher);
        pContext = new QObject;
        pContext->moveToThread(&objThread);
        objThread.start();
    }
    ~CLoopThread()
    {
        if (objThread.isRunning())
            Run([this] { delete pContext; });
        Quit();
    }
    bool Quit()
    {
        objThread.quit();
        return objThread.wait(5000);
    }
    template <typename F> void Run(F fn) { QMetaObject::invokeMethod(pContext, fn, Qt::BlockingQueuedConnection); }
    template <typename F> void Post(F fn) { QMetaObject::invokeMethod(pContext, fn, Qt::QueuedConnection); }

    QThread objThread;
    QObject *pContext = nullptr;
};

struct SOCKET_PAIR_S {
    int nFds[2] = {-1, -1};
    SOCKET_PAIR_S() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, nFds); }
    ~SOCKET_PAIR_S() { CloseEnd(0), CloseEnd(1); }
    void CloseEnd(int n)
    {
        if (nFds[n] >= 0)
            ::close(nFds[n]);
        nFds[n] = -1;
    }
    void Send(int n = 1) const { QCOMPARE(::write(nFds[n], "x", 1), ssize_t(1)); }
};

// Reads what waits; false at the end of the stream.
bool Drain(int nFd, int &nBytes)
{
    char szBuf[64];
    for (;;) {
        const ssize_t nDone = ::read(nFd, szBuf, sizeof(szBuf));
        if (nDone > 0)
            nBytes += int(nDone);
        else
            return nDone != 0;
    }
}

// How a notifier tells its owner: by its activated signal, by a handler
// called straight, or by a plain function of a context called straight.
enum NOTIFIER_KIND_EN { NOTIFIER_SIGNAL, NOTIFIER_HANDLER, NOTIFIER_PLAIN };

// The context of a plain function notifier: the handler, deleted with the notifier.
class CHandlerContext : public QObject
{
public:
    explicit CHandlerContext(std::function<void()> fnHandler) : fnHandler(std::move(fnHandler)) {}
    static void Call(void *pContext) { static_cast<CHandlerContext *>(pContext)->fnHandler(); }

private:
    std::function<void()> fnHandler;
};

QSocketNotifier *MakeNotifier(int nKind, int nFd, QSocketNotifier::Type eType, std::function<void()> fnHandler,
                              QObject *pParent)
{
    if (nKind == NOTIFIER_HANDLER)
        return new CDescriptorNotifier(nFd, eType, std::move(fnHandler), pParent);
    if (nKind == NOTIFIER_PLAIN) {
        auto *pContext = new CHandlerContext(std::move(fnHandler));
        auto *pNotifier = new CDescriptorNotifier(nFd, eType, &CHandlerContext::Call, pContext, pParent);
        pContext->setParent(pNotifier);
        return pNotifier;
    }
    auto *pNotifier = new QSocketNotifier(nFd, eType, pParent);
    QObject::connect(pNotifier, &QSocketNotifier::activated, pNotifier, fnHandler);
    return pNotifier;
}

QSocketNotifier *MakeReadNotifier(bool bDirect, int nFd, std::function<void()> fnHandler, QObject *pParent)
{
    return MakeNotifier(bDirect ? NOTIFIER_HANDLER : NOTIFIER_SIGNAL, nFd, QSocketNotifier::Read,
                        std::move(fnHandler), pParent);
}

class CTickCounter : public QObject
{
public:
    std::function<void(int)> fnOnTick;
    std::atomic<int> nTicks {0};
    std::atomic<int> nTicksElsewhere {0};   // delivered outside the object's thread

protected:
    void timerEvent(QTimerEvent *pEvent) override
    {
        ++nTicks;
        if (QThread::currentThread() != thread())
            ++nTicksElsewhere;
        if (fnOnTick)
            fnOnTick(pEvent->timerId());
    }
};

} // namespace

class ChannelDispatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void postedWorkRunsInOrder_data();
    void postedWorkRunsInOrder();
    void threadEndsWhenToldWhileWaiting_data();
    void threadEndsWhenToldWhileWaiting();
    void threadEndsWhenToldWhileAHandlerRunsEvents_data();
    void threadEndsWhenToldWhileAHandlerRunsEvents();
    void readyDescriptorsReachTheirHandlers_data();
    void readyDescriptorsReachTheirHandlers();
    void aHandlerMayTurnOffOrDeleteAnotherReadyNotifier_data();
    void aHandlerMayTurnOffOrDeleteAnotherReadyNotifier();
    void timersFireUntilStopped();
    void aTimerStoppedByAnotherDueAtOnceNeverFires_data();
    void aTimerStoppedByAnotherDueAtOnceNeverFires();
    void aZeroTimerStarvesNothing();
    void aTimerMovedToAnotherThreadKeepsRunning();
    void aNotifierOfAClosedDescriptorIsTurnedOff();
    void aHandlerNotifierIsCalledWithoutAnEventFromTheStart();
    void aPassSharesOneBudgetAndServesInTurn();
    void aLoneReadyDescriptorHasTheWholePass_data();
    void aLoneReadyDescriptorHasTheWholePass();
    void aDescriptorWatchedBothWaysReachesTheHandlersItIsReadyFor_data();
    void aDescriptorWatchedBothWaysReachesTheHandlersItIsReadyFor();
    void aVeryCoarseTimerKeepsWholeSeconds();
    void aLoopWaitingForAFarTimerSetsNoTimeOut();
    void aFarTimerFiresWhenDueAfterBeingMoved_data();
    void aFarTimerFiresWhenDueAfterBeingMoved();
};

void ChannelDispatcherTest::postedWorkRunsInOrder_data()
{
    QTest::addColumn<bool>("bFromItself");
    QTest::newRow("posted by another thread") << false;
    QTest::newRow("posted by the thread to itself") << true;
}

void ChannelDispatcherTest::postedWorkRunsInOrder()
{
    QFETCH(bool, bFromItself);
    constexpr int COUNT = 300;
    CLoopThread objLoop;
    auto pOrder = std::make_shared<QVector<int>>();
    std::atomic<int> nDone {0};
    if (bFromItself) {
        // Each step posts the next one: nothing outside wakes the loop.
        auto fnStep = std::make_shared<std::function<void(int)>>();
        *fnStep = [&, fnStep, pOrder](int n) {
            pOrder->append(n);
            ++nDone;
            if (n + 1 < COUNT)
                QMetaObject::invokeMethod(objLoop.pContext, [fnStep, n] { (*fnStep)(n + 1); }, Qt::QueuedConnection);
        };
        objLoop.Post([fnStep] { (*fnStep)(0); });
    } else {
        QTest::qWait(20);   // the loop waits in its poll
        for (int n = 0; n < COUNT; ++n)
            objLoop.Post([&, n, pOrder] { pOrder->append(n); ++nDone; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(nDone.load(), COUNT, 5000);
    objLoop.Run([&] {
        for (int n = 0; n < COUNT; ++n)
            QCOMPARE(pOrder->at(n), n);
    });
}

void ChannelDispatcherTest::threadEndsWhenToldWhileWaiting_data()
{
    QTest::addColumn<QString>("strWaitingOn");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("a running timer") << "timer";
    QTest::newRow("a watched descriptor") << "descriptor";
}

void ChannelDispatcherTest::threadEndsWhenToldWhileWaiting()
{
    QFETCH(QString, strWaitingOn);
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    objLoop.Run([&] {
        if (strWaitingOn == "timer")
            (new QTimer(objLoop.pContext))->start(60000);
        else if (strWaitingOn == "descriptor")
            MakeReadNotifier(true, stPair.nFds[0], [] {}, objLoop.pContext);
    });
    QTest::qWait(20);
    QElapsedTimer objClock;
    objClock.start();
    QVERIFY(objLoop.Quit());
    QVERIFY2(objClock.elapsed() < 2000, qPrintable(QString::number(objClock.elapsed())));
}

void ChannelDispatcherTest::threadEndsWhenToldWhileAHandlerRunsEvents_data()
{
    QTest::addColumn<bool>("bNestedLoop");
    QTest::newRow("a nested loop") << true;
    QTest::newRow("one pass of processEvents") << false;
}

void ChannelDispatcherTest::threadEndsWhenToldWhileAHandlerRunsEvents()
{
    // The quit comes while a handler runs events itself, which may take the
    // loop's wake-up: the thread's own loop still ends.
    QFETCH(bool, bNestedLoop);
    CLoopThread objLoop;
    std::atomic<bool> bInHandler {false};
    std::atomic<bool> bQuitAsked {false};
    objLoop.Post([&] {
        bInHandler = true;
        if (bNestedLoop) {
            QEventLoop objNested;
            QTimer objGuard;
            objGuard.setSingleShot(true);
            QObject::connect(&objGuard, &QTimer::timeout, &objNested, &QEventLoop::quit);
            objGuard.start(3000);
            objNested.exec();
            return;
        }
        while (!bQuitAsked)
            QThread::msleep(1);
        QCoreApplication::processEvents();
    });
    QTRY_VERIFY(bInHandler);
    QTest::qWait(20);
    QElapsedTimer objClock;
    objClock.start();
    objLoop.objThread.quit();
    bQuitAsked = true;
    const bool bEnded = objLoop.objThread.wait(5000);
    const qint64 nTookMs = objClock.elapsed();
    // A second quit wakes a loop that slept through the first.
    if (!bEnded) {
        objLoop.objThread.quit();
        objLoop.objThread.wait(5000);
    }
    QVERIFY(bEnded);
    QVERIFY2(nTookMs < 2000, qPrintable(QString::number(nTookMs)));
    delete objLoop.pContext;
    objLoop.pContext = nullptr;
}

void ChannelDispatcherTest::readyDescriptorsReachTheirHandlers_data()
{
    QTest::addColumn<int>("nKind");
    QTest::newRow("signal notifier") << int(NOTIFIER_SIGNAL);
    QTest::newRow("handler notifier") << int(NOTIFIER_HANDLER);
    QTest::newRow("plain function notifier") << int(NOTIFIER_PLAIN);
}

void ChannelDispatcherTest::readyDescriptorsReachTheirHandlers()
{
    QFETCH(int, nKind);
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    std::atomic<int> nBytes {0};
    std::atomic<bool> bEnded {false};
    QSocketNotifier *pNotifier = nullptr;
    objLoop.Run([&] {
        pNotifier = MakeNotifier(nKind, stPair.nFds[0], QSocketNotifier::Read, [&] {
            int nRead = 0;
            if (!Drain(stPair.nFds[0], nRead)) {
                bEnded = true;
                pNotifier->setEnabled(false);
            }
            nBytes += nRead;
        }, objLoop.pContext);
    });

    for (int n = 1; n <= 3; ++n) {
        stPair.Send();
        QTRY_COMPARE_WITH_TIMEOUT(nBytes.load(), n, 5000);
    }
    // Turned off, the bytes wait; turned on again, they are reported.
    objLoop.Run([&] { pNotifier->setEnabled(false); });
    stPair.Send();
    QTest::qWait(100);
    QCOMPARE(nBytes.load(), 3);
    objLoop.Run([&] { pNotifier->setEnabled(true); });
    QTRY_COMPARE_WITH_TIMEOUT(nBytes.load(), 4, 5000);
    // The peer's end is reported as readable.
    stPair.CloseEnd(1);
    QTRY_VERIFY_WITH_TIMEOUT(bEnded.load(), 5000);
}

void ChannelDispatcherTest::aHandlerMayTurnOffOrDeleteAnotherReadyNotifier_data()
{
    QTest::addColumn<bool>("bDelete");
    QTest::addColumn<int>("nKind");
    QTest::newRow("turned off, signal notifiers") << false << int(NOTIFIER_SIGNAL);
    QTest::newRow("turned off, handler notifiers") << false << int(NOTIFIER_HANDLER);
    QTest::newRow("turned off, plain function notifiers") << false << int(NOTIFIER_PLAIN);
    QTest::newRow("deleted, signal notifiers") << true << int(NOTIFIER_SIGNAL);
    QTest::newRow("deleted, handler notifiers") << true << int(NOTIFIER_HANDLER);
    QTest::newRow("deleted, plain function notifiers") << true << int(NOTIFIER_PLAIN);
}

void ChannelDispatcherTest::aHandlerMayTurnOffOrDeleteAnotherReadyNotifier()
{
    QFETCH(bool, bDelete);
    QFETCH(int, nKind);
    SOCKET_PAIR_S stFirst, stSecond;
    CLoopThread objLoop;
    std::atomic<int> nHandled {0};
    QPointer<QSocketNotifier> pNotifiers[2];
    const int nFds[2] = {stFirst.nFds[0], stSecond.nFds[0]};
    objLoop.Run([&] {
        for (int n = 0; n < 2; ++n) {
            pNotifiers[n] = MakeNotifier(nKind, nFds[n], QSocketNotifier::Read, [&, n] {
                ++nHandled;
                int nRead = 0;
                Drain(nFds[n], nRead);
                // Whichever runs first takes the other away.
                QSocketNotifier *pOther = pNotifiers[1 - n];
                if (bDelete)
                    delete pOther;
                else if (pOther)
                    pOther->setEnabled(false);
            }, objLoop.pContext);
        }
        // Both are ready when the loop next polls.
        stFirst.Send();
        stSecond.Send();
    });
    QTRY_VERIFY_WITH_TIMEOUT(nHandled.load() > 0, 5000);
    QTest::qWait(100);
    QCOMPARE(nHandled.load(), 1);
}

void ChannelDispatcherTest::timersFireUntilStopped()
{
    CLoopThread objLoop;
    std::atomic<int> nRepeats {0}, nSingles {0};
    QTimer *pRepeating = nullptr;
    int nRemainingLong = 0;
    objLoop.Run([&] {
        pRepeating = new QTimer(objLoop.pContext);
        QObject::connect(pRepeating, &QTimer::timeout, [&] { ++nRepeats; });
        pRepeating->start(2);
        QTimer::singleShot(10, objLoop.pContext, [&] { ++nSingles; });
        auto *pLong = new QTimer(objLoop.pContext);
        pLong->start(60000);
        nRemainingLong = pLong->remainingTime();
    });
    QVERIFY2(nRemainingLong > 50000 && nRemainingLong <= 60000, qPrintable(QString::number(nRemainingLong)));
    QTRY_VERIFY_WITH_TIMEOUT(nRepeats.load() >= 5 && nSingles.load() == 1, 5000);
    int nAtStop = 0;
    int nRemainingStopped = 0;
    objLoop.Run([&] {
        pRepeating->stop();
        nAtStop = nRepeats;
        nRemainingStopped = pRepeating->remainingTime();
    });
    QTest::qWait(60);
    QCOMPARE(nRepeats.load(), nAtStop);
    QCOMPARE(nSingles.load(), 1);
    QCOMPARE(nRemainingStopped, -1);
}

void ChannelDispatcherTest::aTimerStoppedByAnotherDueAtOnceNeverFires_data()
{
    QTest::addColumn<bool>("bDelete");
    QTest::newRow("killed") << false;
    QTest::newRow("owner deleted") << true;
}

void ChannelDispatcherTest::aTimerStoppedByAnotherDueAtOnceNeverFires()
{
    QFETCH(bool, bDelete);
    CLoopThread objLoop;
    std::atomic<int> nTicks {0};
    objLoop.Run([&] {
        auto *pFirst = new CTickCounter;
        auto *pSecond = new CTickCounter;
        pFirst->setParent(objLoop.pContext);
        pSecond->setParent(objLoop.pContext);
        CTickCounter *pCounters[2] = {pFirst, pSecond};
        int nIds[2] = {pFirst->startTimer(1), pSecond->startTimer(1)};
        for (int n = 0; n < 2; ++n) {
            QPointer<CTickCounter> pOther = pCounters[1 - n];
            const int nOtherId = nIds[1 - n];
            pCounters[n]->fnOnTick = [&nTicks, pOther, nOtherId, bDelete, pSelf = pCounters[n]](int nId) {
                ++nTicks;
                pSelf->killTimer(nId);
                if (!pOther)
                    return;
                if (bDelete)
                    delete pOther.data();
                else
                    pOther->killTimer(nOtherId);
            };
        }
        // Both are due when the loop next looks at its timers.
        QThread::msleep(5);
    });
    QTRY_VERIFY_WITH_TIMEOUT(nTicks.load() > 0, 5000);
    QTest::qWait(50);
    QCOMPARE(nTicks.load(), 1);
}

void ChannelDispatcherTest::aZeroTimerStarvesNothing()
{
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    std::atomic<int> nSpins {0}, nPosted {0}, nBytes {0};
    objLoop.Run([&] {
        auto *pSpin = new QTimer(objLoop.pContext);
        QObject::connect(pSpin, &QTimer::timeout, [&] { ++nSpins; });
        pSpin->start(0);
        MakeReadNotifier(true, stPair.nFds[0], [&] {
            int nRead = 0;
            Drain(stPair.nFds[0], nRead);
            nBytes += nRead;
        }, objLoop.pContext);
    });
    QTRY_VERIFY_WITH_TIMEOUT(nSpins.load() > 10, 5000);
    for (int n = 0; n < 10; ++n)
        objLoop.Post([&] { ++nPosted; });
    stPair.Send();
    QTRY_VERIFY_WITH_TIMEOUT(nPosted.load() == 10 && nBytes.load() == 1, 5000);
}

void ChannelDispatcherTest::aTimerMovedToAnotherThreadKeepsRunning()
{
    CLoopThread objLoop;
    auto *pCounter = new CTickCounter;
    pCounter->moveToThread(&objLoop.objThread);
    objLoop.Run([&] {
        pCounter->startTimer(2);
        pCounter->moveToThread(QCoreApplication::instance()->thread());
    });
    // The timer goes on, now in this thread only.
    QTRY_VERIFY_WITH_TIMEOUT(pCounter->nTicks >= 3, 5000);
    QCOMPARE(pCounter->nTicksElsewhere.load(), 0);
    delete pCounter;
}

// A descriptor closed behind its notifiers' backs turns them off, as the
// general loop does: a later descriptor of the same number never wakes them.
void ChannelDispatcherTest::aNotifierOfAClosedDescriptorIsTurnedOff()
{
    SOCKET_PAIR_S stOld, stNew;
    CLoopThread objLoop;
    std::atomic<int> nStale {0};
    QSocketNotifier *pStale = nullptr;
    const int nFd = stOld.nFds[0];
    objLoop.Run([&] { pStale = MakeReadNotifier(true, nFd, [&] { ++nStale; }, objLoop.pContext); });
    stOld.nFds[0] = -1;
    QCOMPARE(::close(nFd), 0);
    QTest::qWait(100);
    bool bEnabled = true;
    objLoop.Run([&] { bEnabled = pStale->isEnabled(); });
    QVERIFY(!bEnabled);
    // The number taken by another socket, readable, watched for writing.
    QCOMPARE(::dup2(stNew.nFds[0], nFd), nFd);
    stNew.Send();
    std::atomic<int> nWritable {0};
    objLoop.Run([&] {
        auto *pWrite = new QSocketNotifier(nFd, QSocketNotifier::Write, objLoop.pContext);
        QObject::connect(pWrite, &QSocketNotifier::activated, pWrite, [&, pWrite] {
            ++nWritable;
            pWrite->setEnabled(false);
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(nWritable.load() > 0, 5000);
    QTest::qWait(100);
    QCOMPARE(nStale.load(), 0);
    ::close(nFd);
}

// A handler notifier is called straight, without an event, also when it
// was enabled from its construction on.
void ChannelDispatcherTest::aHandlerNotifierIsCalledWithoutAnEventFromTheStart()
{
    class CEventCount : public QObject
    {
    public:
        std::atomic<int> nEvents {0};

    protected:
        bool eventFilter(QObject *, QEvent *pEvent) override
        {
            if (pEvent->type() == QEvent::SockAct)
                ++nEvents;
            return false;
        }
    };
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    std::atomic<int> nBytes {0};
    CEventCount *pCount = nullptr;
    objLoop.Run([&] {
        pCount = new CEventCount;
        pCount->setParent(objLoop.pContext);
        MakeReadNotifier(true, stPair.nFds[0], [&] {
            int nRead = 0;
            Drain(stPair.nFds[0], nRead);
            nBytes += nRead;
        }, objLoop.pContext)->installEventFilter(pCount);
    });
    for (int n = 1; n <= 3; ++n) {
        stPair.Send();
        QTRY_COMPARE_WITH_TIMEOUT(nBytes.load(), n, 5000);
    }
    QCOMPARE(pCount->nEvents.load(), 0);
}

// The descriptors ready in one pass share its budget: each handler is given
// an even share of what is left, all ending within the pass; one that runs
// past the pass leaves the others to the next pass, where they go first.
void ChannelDispatcherTest::aPassSharesOneBudgetAndServesInTurn()
{
    constexpr int LINKS = 5;
    SOCKET_PAIR_S astPairs[LINKS];
    CLoopThread objLoop;
    struct ACTIVATION_S
    {
        int nLink;
        qint64 nAtNs;
        qint64 nShareEndNs;
    };
    std::vector<ACTIVATION_S> vActivations;
    std::atomic<bool> bDone {false};
    objLoop.Run([&] {
        for (int n = 0; n < LINKS; ++n) {
            MakeReadNotifier(true, astPairs[n].nFds[0], [&, n] {
                if (bDone)
                    return;
                const qint64 nNow = NowNs();
                vActivations.push_back({n, nNow, CChannelEventDispatcher::PassEndNs()});
                // The first runs past the whole pass; the others keep to
                // their shares. None reads: all stay ready.
                const qint64 nUntil = n == 0 && vActivations.size() == 1
                    ? nNow + 2 * CChannelEventDispatcher::PASS_BUDGET_NS
                    : CChannelEventDispatcher::PassEndNs();
                while (NowNs() < nUntil) {
                }
                bDone = vActivations.size() >= 2 * LINKS;
            }, objLoop.pContext);
            astPairs[n].Send();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(bDone.load(), 5000);
    std::vector<ACTIVATION_S> vSeen;
    objLoop.Run([&] { vSeen = vActivations; });
    // The first pass: the overrunning one alone. The next: the others, in
    // turn, before it comes again.
    QList<int> lstOrder;
    for (const ACTIVATION_S &stSeen : vSeen)
        lstOrder << stSeen.nLink;
    QCOMPARE(lstOrder.mid(0, LINKS + 1), (QList<int>{0, 1, 2, 3, 4, 0}));
    // Each is given an even share of what is left of its pass: with the
    // overrunning one waiting behind them, the first of the others at most
    // a fifth of the budget, the next a fourth, and so on. (On a loaded
    // machine a pass may end before all are reached; the rest, and the
    // overrunning one, make the next pass, with the same shares.)
    for (int i = 1; i < LINKS; ++i) {
        const ACTIVATION_S &stSeen = vSeen.at(size_t(i));
        const qint64 nShareNs = CChannelEventDispatcher::PASS_BUDGET_NS / (LINKS + 1 - i);
        QVERIFY2(stSeen.nShareEndNs - stSeen.nAtNs <= nShareNs,
                 qPrintable(QString("link %1: %2 ns").arg(i).arg(stSeen.nShareEndNs - stSeen.nAtNs)));
    }
}

// A descriptor ready alone in its pass is served within the pass, and its
// handler may use all of it.
void ChannelDispatcherTest::aLoneReadyDescriptorHasTheWholePass_data()
{
    QTest::addColumn<int>("nKind");
    QTest::newRow("signal notifier") << int(NOTIFIER_SIGNAL);
    QTest::newRow("handler notifier") << int(NOTIFIER_HANDLER);
    QTest::newRow("plain function notifier") << int(NOTIFIER_PLAIN);
}

void ChannelDispatcherTest::aLoneReadyDescriptorHasTheWholePass()
{
    QFETCH(int, nKind);
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    std::atomic<qint64> nLeftNs {-1};
    objLoop.Run([&] {
        MakeNotifier(nKind, stPair.nFds[0], QSocketNotifier::Read, [&] {
            int nRead = 0;
            Drain(stPair.nFds[0], nRead);
            nLeftNs = CChannelEventDispatcher::PassEndNs() - NowNs();
        }, objLoop.pContext);
    });
    stPair.Send();
    QTRY_VERIFY_WITH_TIMEOUT(nLeftNs.load() != -1, 5000);
    QVERIFY2(nLeftNs.load() > 0 && nLeftNs.load() <= CChannelEventDispatcher::PASS_BUDGET_NS,
             qPrintable(QString("%1 ns left").arg(nLeftNs.load())));
}

// One descriptor watched for reading and for writing: each handler runs
// only while the descriptor is ready its way, also when it is ready both
// ways in one pass.
void ChannelDispatcherTest::aDescriptorWatchedBothWaysReachesTheHandlersItIsReadyFor_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<bool>("bReadable");
    QTest::newRow("writable, signal notifiers") << int(NOTIFIER_SIGNAL) << false;
    QTest::newRow("writable, handler notifiers") << int(NOTIFIER_HANDLER) << false;
    QTest::newRow("writable and readable, signal notifiers") << int(NOTIFIER_SIGNAL) << true;
    QTest::newRow("writable and readable, handler notifiers") << int(NOTIFIER_HANDLER) << true;
    QTest::newRow("writable and readable, plain function notifiers") << int(NOTIFIER_PLAIN) << true;
}

void ChannelDispatcherTest::aDescriptorWatchedBothWaysReachesTheHandlersItIsReadyFor()
{
    QFETCH(int, nKind);
    QFETCH(bool, bReadable);
    SOCKET_PAIR_S stPair;
    CLoopThread objLoop;
    std::atomic<int> nReads {0};
    std::atomic<int> nWrites {0};
    QSocketNotifier *pWrite = nullptr;
    if (bReadable)
        stPair.Send();
    objLoop.Run([&] {
        const int nFd = stPair.nFds[0];
        MakeNotifier(nKind, nFd, QSocketNotifier::Read, [&, nFd] {
            int nRead = 0;
            Drain(nFd, nRead);
            ++nReads;
        }, objLoop.pContext);
        pWrite = MakeNotifier(nKind, nFd, QSocketNotifier::Write, [&] {
            ++nWrites;
            pWrite->setEnabled(false);
        }, objLoop.pContext);
    });
    QTRY_COMPARE_WITH_TIMEOUT(nWrites.load(), 1, 5000);
    if (bReadable)
        QTRY_COMPARE_WITH_TIMEOUT(nReads.load(), 1, 5000);
    QTest::qWait(100);
    QCOMPARE(nReads.load(), bReadable ? 1 : 0);
    QCOMPARE(nWrites.load(), 1);
}

// A very coarse timer keeps whole seconds, as the general loop keeps it:
// its turns come at whole seconds of the clock, never before.
void ChannelDispatcherTest::aVeryCoarseTimerKeepsWholeSeconds()
{
    CLoopThread objLoop;
    std::vector<qint64> vTicks;
    qint64 nStartNs = 0;
    objLoop.Run([&] {
        auto *pTimer = new QTimer(objLoop.pContext);
        pTimer->setTimerType(Qt::VeryCoarseTimer);
        QObject::connect(pTimer, &QTimer::timeout, [&] { vTicks.push_back(NowNs()); });
        nStartNs = NowNs();
        pTimer->start(600);
    });
    std::vector<qint64> vSeen;
    QTRY_VERIFY_WITH_TIMEOUT((objLoop.Run([&] { vSeen = vTicks; }), vSeen.size() >= 2), 5000);
    constexpr qint64 NS_PER_S = 1000000000;
    // 600 ms is a second to such a timer.
    QVERIFY(vSeen.at(0) >= (nStartNs / NS_PER_S) * NS_PER_S + NS_PER_S / 2);
    for (const qint64 nTick : vSeen)
        QVERIFY2(nTick % NS_PER_S < NS_PER_S / 10, qPrintable(QString::number(nTick % NS_PER_S)));
}

namespace {

// What the thread nTid of this process waits in, by /proc: the call's
// number and its arguments; empty while it runs, or where the system does
// not tell.
QList<quint64> WaitingCall(long nTid)
{
    QFile objFile(QString("/proc/self/task/%1/syscall").arg(nTid));
    if (!objFile.open(QIODevice::ReadOnly))
        return {};
    QList<quint64> lstWords;
    for (const QByteArray &objWord : objFile.readAll().simplified().split(' ')) {
        bool bOk = false;
        lstWords.append(objWord.startsWith("0x") ? objWord.mid(2).toULongLong(&bOk, 16) : objWord.toULongLong(&bOk));
        if (!bOk)
            return {};
    }
    return lstWords;
}

} // namespace

void ChannelDispatcherTest::aLoopWaitingForAFarTimerSetsNoTimeOut()
{
    // A link's hold time runs for seconds while its master asks every few
    // milliseconds: each wait would otherwise arm a kernel timer anew.
    CLoopThread objLoop;
    long nTid = 0;
    objLoop.Run([&] {
        nTid = long(::syscall(SYS_gettid));
        (new QTimer(objLoop.pContext))->start(60000);
    });
    if (!QFile(QString("/proc/self/task/%1/syscall").arg(nTid)).open(QIODevice::ReadOnly))
        QSKIP("the system does not tell what a thread waits in");
    QList<quint64> lstCall;
    QTRY_VERIFY_WITH_TIMEOUT((lstCall = WaitingCall(nTid), lstCall.size() >= 4 && lstCall.at(0) == SYS_ppoll), 5000);
    // ppoll(descriptors, count, time-out, ...)
    QCOMPARE(lstCall.at(3), quint64(0));
}

void ChannelDispatcherTest::aFarTimerFiresWhenDueAfterBeingMoved_data()
{
    // A single-shot timer started for nFirstMs and, nMoveAfterMs later,
    // started again for nThenMs (stopped where nThenMs is -1).
    QTest::addColumn<int>("nFirstMs");
    QTest::addColumn<int>("nMoveAfterMs");
    QTest::addColumn<int>("nThenMs");
    QTest::newRow("moved later") << 100 << 20 << 300;
    QTest::newRow("moved sooner") << 2000 << 20 << 100;
    QTest::newRow("moved near") << 2000 << 20 << 10;
    QTest::newRow("stopped") << 100 << 20 << -1;
}

void ChannelDispatcherTest::aFarTimerFiresWhenDueAfterBeingMoved()
{
    QFETCH(int, nFirstMs);
    QFETCH(int, nMoveAfterMs);
    QFETCH(int, nThenMs);
    constexpr qint64 NS_PER_MS = 1000000;
    CLoopThread objLoop;
    std::atomic<int> nPasses {0};
    QObject::connect(objLoop.objThread.eventDispatcher(), &QAbstractEventDispatcher::awake, [&] { ++nPasses; });
    std::atomic<qint64> nFiredNs {0};
    QTimer *pTimer = nullptr;
    objLoop.Run([&] {
        pTimer = new QTimer(objLoop.pContext);
        pTimer->setSingleShot(true);
        QObject::connect(pTimer, &QTimer::timeout, [&] { nFiredNs = NowNs(); });
        pTimer->start(nFirstMs);
    });
    QTest::qWait(nMoveAfterMs);
    qint64 nMovedNs = 0;
    objLoop.Run([&] {
        nMovedNs = NowNs();
        if (nThenMs < 0)
            pTimer->stop();
        else
            pTimer->start(nThenMs);
    });
    // With the timer stopped, the pass that ran the stop ends first.
    if (nThenMs < 0)
        QTest::qWait(20);
    const int nPassesBefore = nPasses;
    // Past the first due time, where the loop was told to wake, and the new
    // one (a far first one is not waited for).
    QTest::qWait(std::min(std::max(nFirstMs - nMoveAfterMs, nThenMs) + 200, 700));
    if (nThenMs < 0) {
        QCOMPARE(nFiredNs.load(), qint64(0));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(nFiredNs.load() != 0, 5000);
        QVERIFY2(nFiredNs.load() >= nMovedNs + nThenMs * NS_PER_MS,
                 qPrintable(QString("fired %1 ms early").arg(double(nMovedNs + nThenMs * NS_PER_MS - nFiredNs) / 1e6)));
        // Not at the first due time, where that was later.
        if (nFirstMs > nThenMs)
            QVERIFY(nFiredNs.load() < nMovedNs + (nFirstMs - nMoveAfterMs) * NS_PER_MS);
    }
    // Woken for the first due time at most once, and never spinning after;
    // with no timer left, not woken for it at all.
    const int nPassesAfter = nPasses.load() - nPassesBefore;
    QVERIFY2(nPassesAfter < (nThenMs < 0 ? 1 : 10), qPrintable(QString::number(nPassesAfter)));
}

QTEST_GUILESS_MAIN(ChannelDispatcherTest)
#include "tst_channeldispatcher.moc"

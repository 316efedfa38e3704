#pragma once

// The event loop of a channel's thread. A channel thread wakes for a
// request, answers it and sleeps again, a thousand times a second where a
// master polls fast; the general loop rebuilds its poll set, walks its
// notifier tables and announces each wake on every pass. This one keeps
// its poll set between passes and changes it only when a notifier is
// turned on or off, reads the clock only while a timer runs, waits for a
// timer due in a while (a link's hold time, a reply's time-out) on a timer
// descriptor set once rather than on a time-out armed anew in every wait
// (which costs a thread that wakes a hundred times a second a tenth of its
// wake), sends posted events only after a wake-up told of them, calls a
// CDescriptorNotifier's handler straight, and otherwise behaves as the
// general loop does: posted events first, then the descriptors that are
// ready, then the timers that are due (each by its timer type, as the
// general loop keeps them).
//
// Many links share one channel thread, and one that floods must not hold up
// the others: each pass over posted events and over the ready descriptors
// has one time budget (PASS_BUDGET_NS), shared out among the descriptors in
// turn. A handler asks PassEndNs() when its share ends; the descriptors the
// pass did not reach are served first in the next one.
//
// Called by an event loop's exec(), it runs pass after pass itself, and
// returns to the loop only when interrupted (the loop's exit() and its
// thread's quit() interrupt it) or when a nested call may have taken that
// interrupt: a channel thread's wake-up goes through no other code.
//
// Install it with QThread::setEventDispatcher before the thread starts.

#include <QAbstractEventDispatcher>
#include <QAtomicInt>

#include <poll.h>

#include <atomic>
#include <limits>
#include <vector>

class CDescriptorNotifier;
class QSocketNotifier;

class CChannelEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    // The time one pass may take, all its handlers together.
    static constexpr qint64 PASS_BUDGET_NS = 2 * 1000 * 1000;

    explicit CChannelEventDispatcher(QObject *parent = nullptr);
    ~CChannelEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    bool hasPendingEvents() override;

    void registerSocketNotifier(QSocketNotifier *pNotifier) override;
    void unregisterSocketNotifier(QSocketNotifier *pNotifier) override;

    void registerTimer(int nTimerId, int nInterval, Qt::TimerType eType, QObject *pObject) override;
    bool unregisterTimer(int nTimerId) override;
    bool unregisterTimers(QObject *pObject) override;
    QList<TimerInfo> registeredTimers(QObject *pObject) const override;
    int remainingTime(int nTimerId) override;

    void wakeUp() override;
    void interrupt() override;
    void flush() override {}

    // The calling thread's handler may work until this monotonic time (ns,
    // app/nowns.h): the end of its share of the pass under way; 0 outside a
    // pass of this loop.
    static qint64 PassEndNs();
    // When the pass under way in the calling thread began (NowNs); 0
    // outside a pass of this loop.
    static qint64 PassStartNs();

protected:
    void connectNotify(const QMetaMethod &objSignal) override;
    void disconnectNotify(const QMetaMethod &objSignal) override;

private:
    // The notifiers of one descriptor, by QSocketNotifier::Type; its poll
    // entry has the same index in vPollFds, after the wake-up entry.
    struct SOCKET_WATCH_S {
        int nFd;
        QSocketNotifier *pNotifiers[3];
        CDescriptorNotifier *pDirect[3];   // the same notifier, where it is one
        unsigned nTypes;                   // bit n: pNotifiers[n] is set
    };
    struct PENDING_S {
        QSocketNotifier *pNotifier;
        CDescriptorNotifier *pDirect;
        bool operator==(const QSocketNotifier *p) const { return pNotifier == p; }
    };
    struct TIMER_S {
        int nId;
        int nInterval;
        Qt::TimerType eType;
        QObject *pObject;
        qint64 nDueNs;
        bool bFiring;   // its event is being handled: a nested loop skips it
    };

    // When a timer registered now is first due, and the turn after one due
    // at nDueNs, by its type.
    static qint64 FirstDueNs(int nInterval, Qt::TimerType eType, qint64 nNow);
    static qint64 NextDueNs(const TIMER_S &stTimer, qint64 nNow);

    // Sends the events posted to this thread, within a pass.
    void SendPostedEvents();
    short PollEvents(const SOCKET_WATCH_S &stWatch) const;
    // The notifiers of the nReady descriptors the poll found ready (the
    // wake-up descriptor not counted) wait to be activated; those of
    // descriptors closed while watched are turned off.
    void MarkReadyNotifiers(int nReady);
    // Those the last pass did not reach go first among the ones from
    // nBefore on, in the order they waited.
    void PutDeferredFirst(size_t nBefore);
    void TurnOffInvalidNotifiers();
    // The timers changed or one's due time moved: nFirstDueNs anew.
    void NoteTimersChanged();
    int ActivateSocketNotifiers();
    // The one descriptor the poll found ready, with nothing waiting from
    // before, the common pass: its notifier runs at once, with the whole
    // pass. Where it is not that simple, its notifiers wait as
    // MarkReadyNotifiers leaves them.
    int ActivateLoneReady();
    static void Activate(QSocketNotifier *pNotifier, CDescriptorNotifier *pDirect);
    // One pass: posted events, the poll, the ready descriptors, the due
    // timers. True when any event was handled.
    bool ProcessPass(QEventLoop::ProcessEventsFlags flags);
    int ActivateTimers();
    int FireDueTimers(qint64 nNow);
    // Poll timeout for the next due timer, null to wait without one (no
    // timer, or the timer descriptor wakes the loop in time).
    timespec *NextTimeout(timespec &stWait);
    // The timer descriptor set to wake the loop at nDueNs; false where it
    // could not be.
    bool ArmTimerFd(qint64 nDueNs);
    void DisarmTimerFd();
    void DrainTimerFd();
    void DrainWakeUps();
    std::vector<SOCKET_WATCH_S>::iterator FindWatch(int nFd);
    std::vector<TIMER_S>::iterator FindTimerAt(int nTimerId);
    TIMER_S *FindTimer(int nTimerId);

    int nWakeFd = -1;
    int nTimerFd = -1;
    QAtomicInt nWakeUps {0};
    QAtomicInt nInterrupt {0};
    // Calls of processEvents so far: a loop running passes sees a nested
    // one by it.
    quint64 nProcessCalls = 0;
    // Events may have been posted: at the start, after a wake-up and for a
    // pass that does not wait. Posting always wakes the loop.
    bool bPostedMaybe = true;
    // Receivers of awake() and aboutToBlock(), which are emitted only for
    // them; any thread may connect to them.
    std::atomic<int> nAwakeReceivers {0};
    std::atomic<int> nAboutToBlockReceivers {0};
    // [0]: the wake-up descriptor, [1]: the timer descriptor.
    static constexpr size_t FIRST_WATCH = 2;
    std::vector<pollfd> vPollFds;
    std::vector<SOCKET_WATCH_S> vWatches;  // vWatches[i] watches vPollFds[i + FIRST_WATCH]
    std::vector<PENDING_S> vPending;
    // Ready when the last pass's budget ran out: served first in the next
    // pass, if still ready then.
    std::vector<QSocketNotifier *> vDeferred;
    std::vector<TIMER_S> vTimers;
    // The earliest due time of vTimers, so a pass without timer work does
    // not walk them; NO_TIMER_DUE without timers.
    static constexpr qint64 NO_TIMER_DUE = std::numeric_limits<qint64>::max();
    qint64 nFirstDueNs = NO_TIMER_DUE;
    // A timer due this far ahead or more is waited for on the timer
    // descriptor, set when the timer starts or comes first; one due sooner
    // (a master's gap between requests) takes the wait's time-out, which
    // costs no more than setting the descriptor each time.
    static constexpr qint64 FAR_TIMER_NS = 50 * 1000 * 1000;
    // When the timer descriptor wakes the loop; NO_TIMER_DUE: it does not.
    // It stays set for a timer stopped or moved later: it then wakes the
    // loop once for nothing, and the loop sets it for the timer then first;
    // once no timer is left, the loop clears it before it waits.
    qint64 nTimerFdDueNs = NO_TIMER_DUE;
    // The clock as ActivateTimers last read it, while nothing has run in
    // this thread since (no timer fired, no posted event, no timer
    // registered or removed): the wait for the next pass counts from it, so
    // a pass without work reads the clock once for its timers. 0: read anew.
    qint64 nTimersCheckedNs = 0;
};

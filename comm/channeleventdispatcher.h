#pragma once

// The event loop of a channel's thread. A channel thread wakes for a
// request, answers it and sleeps again, a thousand times a second where a
// master polls fast; the general loop rebuilds its poll set, walks its
// notifier tables and announces each wake on every pass. This one keeps
// its poll set between passes and changes it only when a notifier is
// turned on or off, reads the clock only while a timer runs, sends posted
// events only after a wake-up told of them, calls a CDescriptorNotifier's
// handler straight, and otherwise behaves as the general loop does: posted
// events first, then the descriptors that are ready, then the timers that
// are due.
//
// Install it with QThread::setEventDispatcher before the thread starts.

#include <QAbstractEventDispatcher>
#include <QAtomicInt>

#include <poll.h>

#include <vector>

class CDescriptorNotifier;
class QSocketNotifier;

class CChannelEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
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

    short PollEvents(const SOCKET_WATCH_S &stWatch) const;
    void MarkReadyNotifiers();
    int ActivateSocketNotifiers();
    int ActivateTimers();
    // Poll timeout for the next due timer, null to wait without one.
    const timespec *NextTimeout(timespec &stWait) const;
    void DrainWakeUps();
    std::vector<SOCKET_WATCH_S>::iterator FindWatch(int nFd);
    std::vector<TIMER_S>::iterator FindTimerAt(int nTimerId);
    TIMER_S *FindTimer(int nTimerId);

    int nWakeFd = -1;
    QAtomicInt nWakeUps {0};
    QAtomicInt nInterrupt {0};
    // Events may have been posted: at the start, after a wake-up and for a
    // pass that does not wait. Posting always wakes the loop.
    bool bPostedMaybe = true;
    // Receivers of awake() and aboutToBlock(), which are emitted only for them.
    int nAwakeReceivers = 0;
    int nAboutToBlockReceivers = 0;
    std::vector<pollfd> vPollFds;          // [0]: the wake-up descriptor
    std::vector<SOCKET_WATCH_S> vWatches;  // vWatches[i] watches vPollFds[i + 1]
    std::vector<PENDING_S> vPending;
    std::vector<TIMER_S> vTimers;
};

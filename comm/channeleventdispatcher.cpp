#include "comm/channeleventdispatcher.h"

#include "app/hotpath.h"
#include "app/nowns.h"
#include "app/rawsyscall.h"
#include "comm/descriptornotifier.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

// Exported by QtCore: the events posted and not yet sent, in all threads.
extern Q_CORE_EXPORT uint qGlobalPostedEventsCount();

namespace {

constexpr qint64 NS_PER_MS = 1000000;
constexpr qint64 NS_PER_S = 1000 * NS_PER_MS;

// The pass of this thread's loop under way, and the share of it of the
// handler running; 0 outside a pass.
thread_local qint64 t_nPassEndNs = 0;
thread_local qint64 t_nShareEndNs = 0;

// One pass: its budget starts now; a nested loop's pass ends with it and
// the outer one goes on with its own.
class CPassScope
{
public:
    explicit CPassScope(qint64 nNow = NowNs()) : nOuterPassEndNs(t_nPassEndNs), nOuterShareEndNs(t_nShareEndNs)
    {
        t_nPassEndNs = t_nShareEndNs = nNow + CChannelEventDispatcher::PASS_BUDGET_NS;
    }
    ~CPassScope()
    {
        t_nPassEndNs = nOuterPassEndNs;
        t_nShareEndNs = nOuterShareEndNs;
    }
    CPassScope(const CPassScope &) = delete;
    CPassScope &operator=(const CPassScope &) = delete;

private:
    qint64 nOuterPassEndNs;
    qint64 nOuterShareEndNs;
};

// What in a poll result makes each kind of notifier ready: an end or an
// error is reported to all of them, as the general loop does.
constexpr short READY_FLAGS[3] = {
    POLLIN | POLLHUP | POLLERR,    // QSocketNotifier::Read
    POLLOUT | POLLHUP | POLLERR,   // QSocketNotifier::Write
    POLLPRI | POLLHUP | POLLERR,   // QSocketNotifier::Exception
};
constexpr short WATCH_FLAGS[3] = {POLLIN, POLLOUT, POLLPRI};

// The poll of every pass, made straight: the C library's wrapper marks it a
// cancellation point, which no thread of the program uses, and copies the
// time-out, which is made anew for each pass anyway (the call may change it).
int PollNow(pollfd *pFds, nfds_t nCount, timespec *pTimeout)
{
    // Straight only where the kernel's time-out is the library's timespec
    // (a 32-bit system with a 64-bit time_t has a call of its own).
#if defined(__LP64__) && defined(SYS_ppoll)
    return int(RawSyscall(SYS_ppoll, long(pFds), long(nCount), long(pTimeout), 0, 0));
#else
    return ::ppoll(pFds, nCount, pTimeout, nullptr);
#endif
}

Q_NEVER_INLINE void WarnPollFailed(int nErr)
{
    qWarning("CChannelEventDispatcher: poll failed (%s)", qPrintable(qt_error_string(nErr)));
}

const char *TypeName(int nType)
{
    static const char *const NAMES[3] = {"Read", "Write", "Exception"};
    return NAMES[nType];
}

} // namespace

CChannelEventDispatcher::CChannelEventDispatcher(QObject *parent) : QAbstractEventDispatcher(parent)
{
    nWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (nWakeFd < 0)
        qFatal("CChannelEventDispatcher: no wake-up descriptor (%s)", qPrintable(qt_error_string(errno)));
    vPollFds.push_back(pollfd {nWakeFd, POLLIN, 0});
    // Without it, every wait for a timer takes a time-out.
    nTimerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    vPollFds.push_back(pollfd {nTimerFd, short(nTimerFd >= 0 ? POLLIN : 0), 0});
}

CChannelEventDispatcher::~CChannelEventDispatcher()
{
    ::close(nWakeFd);
    if (nTimerFd >= 0)
        ::close(nTimerFd);
}

// Both run once a pass.
inline timespec *CChannelEventDispatcher::NextTimeout(timespec &stWait)
{
    if (vTimers.empty()) {
        // The last timer stopped: the descriptor set for it would wake an
        // idle loop once for nothing (a link's hold time, after its master left).
        if (nTimerFdDueNs != NO_TIMER_DUE)
            DisarmTimerFd();
        return nullptr;
    }
    // The timer descriptor wakes the loop in time: no clock, no time-out.
    if (nFirstDueNs >= nTimerFdDueNs) {
        nTimersCheckedNs = 0;
        return nullptr;
    }
    const qint64 nNow = nTimersCheckedNs != 0 ? nTimersCheckedNs : NowNs();
    nTimersCheckedNs = 0;
    const qint64 nWaitNs = nFirstDueNs - nNow;
    if (nWaitNs >= FAR_TIMER_NS && ArmTimerFd(nFirstDueNs))
        return nullptr;
    // Mostly less than a second: no division.
    if (nWaitNs <= 0) {
        stWait.tv_sec = 0;
        stWait.tv_nsec = 0;
    } else if (nWaitNs < NS_PER_S) {
        stWait.tv_sec = 0;
        stWait.tv_nsec = long(nWaitNs);
    } else {
        stWait.tv_sec = time_t(nWaitNs / NS_PER_S);
        stWait.tv_nsec = long(nWaitNs % NS_PER_S);
    }
    return &stWait;
}

inline int CChannelEventDispatcher::ActivateTimers()
{
    nTimersCheckedNs = 0;
    if (vTimers.empty())
        return 0;
    const qint64 nNow = NowNs();
    // None due: the timers are not walked.
    if (nNow < nFirstDueNs) {
        nTimersCheckedNs = nNow;
        return 0;
    }
    return FireDueTimers(nNow);
}

KV_HOT_PATH
bool CChannelEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    ++nProcessCalls;
    constexpr QEventLoop::ProcessEventsFlags LOOP_FLAGS = QEventLoop::EventLoopExec | QEventLoop::WaitForMoreEvents;
    if ((flags & LOOP_FLAGS) != LOOP_FLAGS) {
        nInterrupt.storeRelaxed(0);
        return ProcessPass(flags);
    }
    // The loop checks its exit flag when this returns. An interrupt is
    // taken here, not cleared ahead of a pass: one that came while the loop
    // was deciding to call again ends the first pass. A nested call
    // (a nested loop, or processEvents in a handler) may have taken an
    // interrupt meant for this loop too, so the loop looks after it.
    bool bAny = false;
    for (;;) {
        const quint64 nCallsBefore = nProcessCalls;
        bAny |= ProcessPass(flags);
        if (nInterrupt.fetchAndStoreAcquire(0) != 0 || nProcessCalls != nCallsBefore)
            return bAny;
    }
}

KV_HOT_PATH
bool CChannelEventDispatcher::ProcessPass(QEventLoop::ProcessEventsFlags flags)
{
    const quint64 nCallsBefore = nProcessCalls;
    if (nAwakeReceivers.load(std::memory_order_relaxed) > 0) {
        nTimersCheckedNs = 0;
        emit awake();
    }
    const bool bWaitAsked = flags & QEventLoop::WaitForMoreEvents;
    if (bPostedMaybe || !bWaitAsked)
        SendPostedEvents();

    const bool bTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool bNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    // A handler that ran events itself may have taken an interrupt meant
    // for the loop this pass belongs to: the pass does not wait then.
    const bool bWait = bWaitAsked && !nInterrupt.loadRelaxed() && nProcessCalls == nCallsBefore;
    if (bWait && nAboutToBlockReceivers.load(std::memory_order_relaxed) > 0) {
        nTimersCheckedNs = 0;
        emit aboutToBlock();
    }
    if (nInterrupt.loadRelaxed())
        return false;

    // Events posted meanwhile, also by this thread's own handlers, have
    // written the wake-up descriptor: the poll returns at once for them.
    timespec stWait {0, 0};
    timespec *pTimeout = &stWait;
    if (bWait)
        pTimeout = bTimers ? NextTimeout(stWait) : nullptr;
    const nfds_t nCount = bNotifiers ? nfds_t(vPollFds.size()) : nfds_t(FIRST_WATCH);
    const int nReady = PollNow(vPollFds.data(), nCount, pTimeout);
    if (nReady < 0 && errno != EINTR)
        WarnPollFailed(errno);

    int nEvents = 0;
    if (nReady > 0) {
        int nReadyLeft = nReady;
        if (vPollFds[0].revents) {
            DrainWakeUps();
            bPostedMaybe = true;
            ++nEvents;
            --nReadyLeft;
        }
        // Its timers are taken below, like any other pass's.
        if (vPollFds[1].revents) {
            DrainTimerFd();
            --nReadyLeft;
        }
        if (bNotifiers && nReadyLeft > 0) {
            if (nReadyLeft == 1 && vPending.empty() && vDeferred.empty())
                nEvents += ActivateLoneReady();
            else
                MarkReadyNotifiers(nReadyLeft);
        }
    }
    if (bNotifiers && !vPending.empty())
        nEvents += ActivateSocketNotifiers();
    if (bTimers)
        nEvents += ActivateTimers();
    return nEvents > 0;
}

Q_NEVER_INLINE void CChannelEventDispatcher::SendPostedEvents()
{
    bPostedMaybe = false;
    CPassScope objPass;
    QCoreApplication::sendPostedEvents();
    nTimersCheckedNs = 0;
}

KV_HOT_PATH
qint64 CChannelEventDispatcher::PassEndNs()
{
    return t_nShareEndNs;
}

KV_HOT_PATH
qint64 CChannelEventDispatcher::PassStartNs()
{
    return t_nPassEndNs != 0 ? t_nPassEndNs - PASS_BUDGET_NS : 0;
}

void CChannelEventDispatcher::connectNotify(const QMetaMethod &objSignal)
{
    if (objSignal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::awake))
        ++nAwakeReceivers;
    else if (objSignal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::aboutToBlock))
        ++nAboutToBlockReceivers;
}

void CChannelEventDispatcher::disconnectNotify(const QMetaMethod &objSignal)
{
    // An invalid method: connections of several signals were cut at once.
    if (!objSignal.isValid()) {
        nAwakeReceivers = receivers(SIGNAL(awake()));
        nAboutToBlockReceivers = receivers(SIGNAL(aboutToBlock()));
    } else if (objSignal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::awake)) {
        --nAwakeReceivers;
    } else if (objSignal == QMetaMethod::fromSignal(&QAbstractEventDispatcher::aboutToBlock)) {
        --nAboutToBlockReceivers;
    }
}

bool CChannelEventDispatcher::hasPendingEvents()
{
    return qGlobalPostedEventsCount() > 0;
}

short CChannelEventDispatcher::PollEvents(const SOCKET_WATCH_S &stWatch) const
{
    short nEvents = 0;
    for (int nType = 0; nType < 3; ++nType) {
        if (stWatch.nTypes & (1u << nType))
            nEvents |= WATCH_FLAGS[nType];
    }
    return nEvents;
}

void CChannelEventDispatcher::MarkReadyNotifiers(int nReady)
{
    const size_t nBefore = vPending.size();
    bool bInvalid = false;
    // The walk ends at the last descriptor the poll found ready.
    for (size_t i = FIRST_WATCH; nReady > 0 && i < vPollFds.size(); ++i) {
        const short nRevents = vPollFds[i].revents;
        if (!nRevents)
            continue;
        --nReady;
        if (nRevents & POLLNVAL) {
            bInvalid = true;
            continue;
        }
        const SOCKET_WATCH_S &stWatch = vWatches[i - FIRST_WATCH];
        for (unsigned nTypes = stWatch.nTypes; nTypes != 0; nTypes &= nTypes - 1) {
            const int nType = __builtin_ctz(nTypes);
            QSocketNotifier *pNotifier = stWatch.pNotifiers[nType];
            // Only one waiting from before may be the same.
            if ((nRevents & READY_FLAGS[nType])
                && (nBefore == 0 || std::find(vPending.begin(), vPending.end(), pNotifier) == vPending.end()))
                vPending.push_back(PENDING_S {pNotifier, stWatch.pDirect[nType]});
        }
    }
    if (!vDeferred.empty())
        PutDeferredFirst(nBefore);
    if (bInvalid)
        TurnOffInvalidNotifiers();
}

void CChannelEventDispatcher::PutDeferredFirst(size_t nBefore)
{
    const auto rank = [this](const PENDING_S &stReady) {
        return std::find(vDeferred.begin(), vDeferred.end(), stReady.pNotifier) - vDeferred.begin();
    };
    std::stable_sort(vPending.begin() + std::ptrdiff_t(nBefore), vPending.end(),
                     [&rank](const PENDING_S &stA, const PENDING_S &stB) { return rank(stA) < rank(stB); });
    vDeferred.clear();
}

void CChannelEventDispatcher::TurnOffInvalidNotifiers()
{
    // Closed while watched: the notifiers are turned off, as the general
    // loop does, so none reports for a descriptor that later takes the
    // same number.
    std::vector<QSocketNotifier *> vInvalid;
    for (size_t i = FIRST_WATCH; i < vPollFds.size(); ++i) {
        if (!(vPollFds[i].revents & POLLNVAL))
            continue;
        const SOCKET_WATCH_S &stWatch = vWatches[i - FIRST_WATCH];
        for (int nType = 0; nType < 3; ++nType) {
            if (stWatch.pNotifiers[nType]) {
                qWarning("QSocketNotifier: Invalid socket %d with type %s, disabling...", stWatch.nFd,
                         TypeName(nType));
                vInvalid.push_back(stWatch.pNotifiers[nType]);
            }
        }
    }
    // Turning one off takes it out of the tables walked above.
    for (QSocketNotifier *pNotifier : vInvalid)
        pNotifier->setEnabled(false);
}

KV_HOT_PATH
int CChannelEventDispatcher::ActivateLoneReady()
{
    size_t i = FIRST_WATCH;
    while (i + 1 < vPollFds.size() && !vPollFds[i].revents)
        ++i;
    const short nRevents = vPollFds[i].revents;
    // Closed while watched: the general walk turns its notifiers off.
    if (nRevents & POLLNVAL) {
        MarkReadyNotifiers(1);
        return 0;
    }
    const SOCKET_WATCH_S &stWatch = vWatches[i - FIRST_WATCH];
    int nReadyType = -1;
    // Mostly a link's reads alone are watched.
    if (stWatch.nTypes == 1u << QSocketNotifier::Read) {
        if (nRevents & READY_FLAGS[QSocketNotifier::Read])
            nReadyType = QSocketNotifier::Read;
    } else {
        for (int nType = 0; nType < 3; ++nType) {
            if (!stWatch.pNotifiers[nType] || !(nRevents & READY_FLAGS[nType]))
                continue;
            // Ready for more than one notifier: they wait and go in turn.
            if (nReadyType >= 0) {
                MarkReadyNotifiers(1);
                return 0;
            }
            nReadyType = nType;
        }
    }
    if (nReadyType < 0)
        return 0;
    QSocketNotifier *pNotifier = stWatch.pNotifiers[nReadyType];
    CDescriptorNotifier *pDirect = stWatch.pDirect[nReadyType];
    CPassScope objPass;
    Activate(pNotifier, pDirect);
    nTimersCheckedNs = 0;
    return 1;
}

KV_HOT_PATH
void CChannelEventDispatcher::Activate(QSocketNotifier *pNotifier, CDescriptorNotifier *pDirect)
{
    if (pDirect) {
        pDirect->Activate();
    } else {
        QEvent objEvent(QEvent::SockAct);
        QCoreApplication::sendEvent(pNotifier, &objEvent);
    }
}

int CChannelEventDispatcher::ActivateSocketNotifiers()
{
    // Taken one at a time from the front: a handler may turn off or delete
    // a notifier still waiting here, or run a nested loop that takes some.
    // Each gets an even share of what is left of the pass; once the pass is
    // over, the rest wait for the next one, where they go first.
    qint64 nNow = NowNs();
    CPassScope objPass(nNow);
    int nActivated = 0;
    for (;;) {
        // The last one waiting, the common case, has the rest of the pass.
        const size_t nWaiting = vPending.size();
        const PENDING_S stReady = vPending.front();
        if (nWaiting == 1) {
            t_nShareEndNs = t_nPassEndNs;
            vPending.clear();
        } else {
            t_nShareEndNs = nNow + std::max<qint64>(0, t_nPassEndNs - nNow) / qint64(nWaiting);
            vPending.erase(vPending.begin());
        }
        Activate(stReady.pNotifier, stReady.pDirect);
        ++nActivated;
        if (vPending.empty())
            break;
        nNow = NowNs();
        if (nNow >= t_nPassEndNs) {
            for (const PENDING_S &stLeft : vPending)
                vDeferred.push_back(stLeft.pNotifier);
            vPending.clear();
            break;
        }
    }
    nTimersCheckedNs = 0;
    return nActivated;
}

void CChannelEventDispatcher::registerSocketNotifier(QSocketNotifier *pNotifier)
{
    const int nFd = int(pNotifier->socket());
    const int nType = int(pNotifier->type());
    auto it = FindWatch(nFd);
    if (it == vWatches.end()) {
        vWatches.push_back(SOCKET_WATCH_S {nFd, {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, 0});
        vPollFds.push_back(pollfd {nFd, 0, 0});
        it = vWatches.end() - 1;
    }
    if (it->pNotifiers[nType] && it->pNotifiers[nType] != pNotifier)
        qWarning("QSocketNotifier: Multiple socket notifiers for same socket %d and type %s", nFd, TypeName(nType));
    it->pNotifiers[nType] = pNotifier;
    it->pDirect[nType] = qobject_cast<CDescriptorNotifier *>(pNotifier);
    it->nTypes |= 1u << nType;
    pollfd &stPoll = vPollFds[size_t(it - vWatches.begin()) + FIRST_WATCH];
    stPoll.fd = nFd;
    stPoll.events = PollEvents(*it);
}

void CChannelEventDispatcher::unregisterSocketNotifier(QSocketNotifier *pNotifier)
{
    vPending.erase(std::remove(vPending.begin(), vPending.end(), pNotifier), vPending.end());
    vDeferred.erase(std::remove(vDeferred.begin(), vDeferred.end(), pNotifier), vDeferred.end());
    const int nFd = int(pNotifier->socket());
    const int nType = int(pNotifier->type());
    const auto it = FindWatch(nFd);
    if (it == vWatches.end() || it->pNotifiers[nType] != pNotifier)
        return;
    it->pNotifiers[nType] = nullptr;
    it->pDirect[nType] = nullptr;
    it->nTypes &= ~(1u << nType);
    const size_t nIndex = size_t(it - vWatches.begin());
    const short nEvents = PollEvents(*it);
    if (nEvents) {
        vPollFds[nIndex + FIRST_WATCH].events = nEvents;
        return;
    }
    vWatches[nIndex] = vWatches.back();
    vWatches.pop_back();
    vPollFds[nIndex + FIRST_WATCH] = vPollFds.back();
    vPollFds.pop_back();
}

std::vector<CChannelEventDispatcher::SOCKET_WATCH_S>::iterator CChannelEventDispatcher::FindWatch(int nFd)
{
    return std::find_if(vWatches.begin(), vWatches.end(), [nFd](const SOCKET_WATCH_S &st) { return st.nFd == nFd; });
}

std::vector<CChannelEventDispatcher::TIMER_S>::iterator CChannelEventDispatcher::FindTimerAt(int nTimerId)
{
    return std::find_if(vTimers.begin(), vTimers.end(), [nTimerId](const TIMER_S &st) { return st.nId == nTimerId; });
}

CChannelEventDispatcher::TIMER_S *CChannelEventDispatcher::FindTimer(int nTimerId)
{
    const auto it = FindTimerAt(nTimerId);
    return it == vTimers.end() ? nullptr : &*it;
}

qint64 CChannelEventDispatcher::FirstDueNs(int nInterval, Qt::TimerType eType, qint64 nNow)
{
    if (eType != Qt::VeryCoarseTimer)
        return nNow + nInterval * NS_PER_MS;
    // As the general loop keeps them: whole seconds, the interval rounded
    // to the nearest one, due at a whole second of the clock.
    const qint64 nSeconds = (nInterval / 500 + 1) >> 1;
    return (nNow / NS_PER_S + nSeconds + (nNow % NS_PER_S > NS_PER_S / 2 ? 1 : 0)) * NS_PER_S;
}

qint64 CChannelEventDispatcher::NextDueNs(const TIMER_S &stTimer, qint64 nNow)
{
    // The next turn counts from this one's due time; a turn missed while
    // the thread was busy is not made up.
    if (stTimer.eType == Qt::VeryCoarseTimer) {
        const qint64 nDue = stTimer.nDueNs + ((stTimer.nInterval / 500 + 1) >> 1) * NS_PER_S;
        return nDue > nNow ? nDue : (nNow / NS_PER_S + 1) * NS_PER_S;
    }
    const qint64 nIntervalNs = stTimer.nInterval * NS_PER_MS;
    const qint64 nDue = stTimer.nDueNs + nIntervalNs;
    return nDue < nNow ? nNow + nIntervalNs : nDue;
}

void CChannelEventDispatcher::registerTimer(int nTimerId, int nInterval, Qt::TimerType eType, QObject *pObject)
{
    nTimersCheckedNs = 0;
    vTimers.push_back(TIMER_S {nTimerId, nInterval, eType, pObject, FirstDueNs(nInterval, eType, NowNs()), false});
    nFirstDueNs = std::min(nFirstDueNs, vTimers.back().nDueNs);
}

void CChannelEventDispatcher::NoteTimersChanged()
{
    nFirstDueNs = NO_TIMER_DUE;
    for (const TIMER_S &stTimer : vTimers)
        nFirstDueNs = std::min(nFirstDueNs, stTimer.nDueNs);
}

bool CChannelEventDispatcher::unregisterTimer(int nTimerId)
{
    nTimersCheckedNs = 0;
    const auto it = FindTimerAt(nTimerId);
    if (it == vTimers.end())
        return false;
    vTimers.erase(it);
    NoteTimersChanged();
    return true;
}

bool CChannelEventDispatcher::unregisterTimers(QObject *pObject)
{
    nTimersCheckedNs = 0;
    const auto itEnd = std::remove_if(vTimers.begin(), vTimers.end(), [pObject](const TIMER_S &st) { return st.pObject == pObject; });
    const bool bAny = itEnd != vTimers.end();
    vTimers.erase(itEnd, vTimers.end());
    NoteTimersChanged();
    return bAny;
}

QList<QAbstractEventDispatcher::TimerInfo> CChannelEventDispatcher::registeredTimers(QObject *pObject) const
{
    QList<TimerInfo> lstTimers;
    for (const TIMER_S &stTimer : vTimers) {
        if (stTimer.pObject == pObject)
            lstTimers.append(TimerInfo(stTimer.nId, stTimer.nInterval, stTimer.eType));
    }
    return lstTimers;
}

int CChannelEventDispatcher::remainingTime(int nTimerId)
{
    const TIMER_S *pTimer = FindTimer(nTimerId);
    if (!pTimer)
        return -1;
    return int(std::max<qint64>(0, pTimer->nDueNs - NowNs()) / NS_PER_MS);
}

Q_NEVER_INLINE int CChannelEventDispatcher::FireDueTimers(qint64 nNow)
{
    // The timers due now, by id: a handler may stop, start or delete
    // timers; those started or restarted meanwhile wait for the next pass.
    std::vector<int> vDue;
    for (const TIMER_S &stTimer : vTimers) {
        if (stTimer.nDueNs <= nNow && !stTimer.bFiring)
            vDue.push_back(stTimer.nId);
    }
    int nActivated = 0;
    for (const int nId : vDue) {
        TIMER_S *pTimer = FindTimer(nId);
        if (!pTimer || pTimer->bFiring || pTimer->nDueNs > nNow)
            continue;
        pTimer->nDueNs = NextDueNs(*pTimer, nNow);
        pTimer->bFiring = true;
        NoteTimersChanged();
        QObject *pObject = pTimer->pObject;
        QTimerEvent objEvent(nId);
        QCoreApplication::sendEvent(pObject, &objEvent);
        ++nActivated;
        // The list may have changed under the handler.
        if ((pTimer = FindTimer(nId)))
            pTimer->bFiring = false;
    }
    // A nested loop run by a handler may have set it meanwhile.
    nTimersCheckedNs = nActivated == 0 ? nNow : 0;
    return nActivated;
}

void CChannelEventDispatcher::wakeUp()
{
    if (!nWakeUps.testAndSetAcquire(0, 1))
        return;
    const quint64 nOne = 1;
    ssize_t nDone;
    do
        nDone = ::write(nWakeFd, &nOne, sizeof(nOne));
    while (nDone < 0 && errno == EINTR);
}

void CChannelEventDispatcher::DrainWakeUps()
{
    quint64 nCount = 0;
    ssize_t nDone;
    do
        nDone = ::read(nWakeFd, &nCount, sizeof(nCount));
    while (nDone < 0 && errno == EINTR);
    nWakeUps.storeRelease(0);
}

bool CChannelEventDispatcher::ArmTimerFd(qint64 nDueNs)
{
    if (nTimerFd < 0)
        return false;
    itimerspec stDue {};
    stDue.it_value.tv_sec = time_t(nDueNs / NS_PER_S);
    stDue.it_value.tv_nsec = long(nDueNs % NS_PER_S);
    if (::timerfd_settime(nTimerFd, TFD_TIMER_ABSTIME, &stDue, nullptr) != 0)
        return false;
    nTimerFdDueNs = nDueNs;
    return true;
}

void CChannelEventDispatcher::DisarmTimerFd()
{
    const itimerspec stNever {};
    ::timerfd_settime(nTimerFd, 0, &stNever, nullptr);
    nTimerFdDueNs = NO_TIMER_DUE;
}

void CChannelEventDispatcher::DrainTimerFd()
{
    quint64 nExpired = 0;
    ssize_t nDone;
    do
        nDone = ::read(nTimerFd, &nExpired, sizeof(nExpired));
    while (nDone < 0 && errno == EINTR);
    nTimerFdDueNs = NO_TIMER_DUE;
}

void CChannelEventDispatcher::interrupt()
{
    // Released: the loop that takes it also sees its exit flag, set before.
    nInterrupt.storeRelease(1);
    wakeUp();
}

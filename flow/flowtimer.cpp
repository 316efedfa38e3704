/*
 * Runs each timer on a QTimer or on one shared manual clock, with the same timeout() signal for
 * both. start() chooses by the current mode: it starts the QTimer, or enters the timer in
 * objActive with a due time. Advance() then fires the entries by due time and, among equals, by
 * the order of their start.
 */
#include "flow/flowtimer.h"

#include <QSet>
#include <QTimer>

namespace {

// The manual clock: GUI thread only, like the flow nodes that use it.
struct MANUAL_CLOCK_S
{
    bool bManual = false;
    qint64 nNowMs = 0;
    // Rises with each manual start and repeat, to settle which of two timers due at the same
    // millisecond fires first.
    quint64 nNextOrder = 0;
    QSet<CFlowTimer *> objActive;
};

MANUAL_CLOCK_S &ManualClock()
{
    static MANUAL_CLOCK_S s_stClock;
    return s_stClock;
}

} // namespace

CFlowTimer::CFlowTimer(QObject *pParent)
    : QObject(pParent)
    , m_pTimer(new QTimer(this))
{
    m_pTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pTimer, &QTimer::timeout, this, &CFlowTimer::timeout);
}

CFlowTimer::~CFlowTimer()
{
    // The set holds plain pointers, so a destroyed timer left in it would still be visited by
    // Advance().
    ManualClock().objActive.remove(this);
}

void CFlowTimer::setSingleShot(bool bSingleShot)
{
    m_bSingleShot = bSingleShot;
    m_pTimer->setSingleShot(bSingleShot);
}

void CFlowTimer::setInterval(int nMs)
{
    m_nIntervalMs = qMax(0, nMs);
    m_pTimer->setInterval(m_nIntervalMs);
}

void CFlowTimer::start()
{
    MANUAL_CLOCK_S &stClock = ManualClock();
    if (!stClock.bManual) {
        m_pTimer->start();
        return;
    }
    m_bManualActive = true;
    m_nDueMs = stClock.nNowMs + m_nIntervalMs;
    m_nOrder = stClock.nNextOrder++;
    stClock.objActive.insert(this);
}

void CFlowTimer::start(int nMs)
{
    setInterval(nMs);
    start();
}

void CFlowTimer::stop()
{
    // Both kinds are stopped, since the mode may have changed after the timer was started.
    m_pTimer->stop();
    m_bManualActive = false;
    ManualClock().objActive.remove(this);
}

bool CFlowTimer::isActive() const
{
    return m_pTimer->isActive() || m_bManualActive;
}

void CFlowTimer::fire()
{
    // All state is settled before timeout() is emitted, so a slot can stop or restart this timer
    // and its choice stands.
    if (m_bSingleShot) {
        m_bManualActive = false;
        ManualClock().objActive.remove(this);
    } else {
        // A zero interval would fire for ever within one step.
        m_nDueMs += qMax(1, m_nIntervalMs);
        m_nOrder = ManualClock().nNextOrder++;
    }
    emit timeout();
}

void CFlowTimer::SetManual(bool bManual)
{
    MANUAL_CLOCK_S &stClock = ManualClock();
    const QSet<CFlowTimer *> objActive = stClock.objActive;
    for (CFlowTimer *pTimer : objActive)
        pTimer->m_bManualActive = false;
    stClock.objActive.clear();
    stClock.bManual = bManual;
    stClock.nNowMs = 0;
}

bool CFlowTimer::IsManual()
{
    return ManualClock().bManual;
}

void CFlowTimer::Advance(qint64 nMs)
{
    MANUAL_CLOCK_S &stClock = ManualClock();
    // A negative step counts as 0, so the clock does not run backwards.
    const qint64 nTarget = stClock.nNowMs + qMax<qint64>(0, nMs);
    // The search begins anew after each firing, because a slot may start, stop or destroy timers
    // and so change the set. A repeating 100 ms timer started at 0 fires at 100 and 200 during
    // Advance(250) and is next due at 300.
    for (;;) {
        CFlowTimer *pNext = nullptr;
        for (CFlowTimer *pTimer : qAsConst(stClock.objActive)) {
            if (pTimer->m_nDueMs > nTarget)
                continue;
            if (!pNext || pTimer->m_nDueMs < pNext->m_nDueMs
                || (pTimer->m_nDueMs == pNext->m_nDueMs && pTimer->m_nOrder < pNext->m_nOrder))
                pNext = pTimer;
        }
        if (!pNext)
            break;
        // The clock stands at the due time during the firing, so a 50 ms timer started by a
        // timeout at 100 is due at 150, not 50 ms after the target.
        stClock.nNowMs = pNext->m_nDueMs;
        pNext->fire();
    }
    stClock.nNowMs = nTarget;
}

qint64 CFlowTimer::ManualNow()
{
    return ManualClock().nNowMs;
}

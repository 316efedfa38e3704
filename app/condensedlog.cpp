/*
 * Condenses repeated events into counted log lines, one window per key. Report writes a quiet
 * key's first event and counts those that follow; the counts go out as one line through a later
 * Report, a timed sweep or a flush. The log object owns its state, while the registry and the
 * timers hold weak pointers that do not keep it alive. Lines are composed under the state's lock
 * and written after its release.
 */
#include "app/condensedlog.h"

#include "app/elapsedclock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

struct CCondensedLog::STATE_S
{
    struct KEY_S
    {
        // In monotonic milliseconds; moved forward whenever a line is made for the key.
        qint64 nWindowStart = 0;
        QMap<QString, int> mapCounts;   // by kind, in the order of their names
    };

    QString strTopic;
    qint64 nWindowMs = DEFAULT_WINDOW_MS;
    QMutex objMutex;                    // leaf lock over the fields below
    QHash<QString, KEY_S> mapKeys;      // keys whose window is open
    // Set from the queuing of a sweep until its timer fires, so a flood of events does not pile up
    // timers.
    bool bSweepPending = false;
};

namespace {

using STATE_S = CCondensedLog::STATE_S;

// Lets FlushCondensedLogs find the state of each live log; the mutex guards the list, not the
// states.
struct REGISTRY_S
{
    QMutex objMutex;
    std::vector<std::weak_ptr<STATE_S>> objStates;
};

// Never destroyed: a log may still be flushed while the process ends.
REGISTRY_S &Registry()
{
    static auto *s_pRegistry = new REGISTRY_S;
    return *s_pRegistry;
}

QString CountsLine(const STATE_S &stState, const QString &strKey, const STATE_S::KEY_S &stKey, qint64 nNow)
{
    QStringList objParts;
    for (auto it = stKey.mapCounts.cbegin(); it != stKey.mapCounts.cend(); ++it)
        objParts << QString("%1 %2").arg(it.value()).arg(it.key());
    // Rounded to the nearest second, but at least 1: 10400 ms gives 10, 10500 ms gives 11 and 300
    // ms gives 1.
    const qint64 nSeconds = std::max<qint64>(1, (nNow - stKey.nWindowStart + 500) / 1000);
    return QString("%1 %2: %3 in %4 s").arg(stState.strTopic, strKey, objParts.join(", ")).arg(nSeconds);
}

void WriteLines(const QStringList &objLines)
{
    for (const QString &strLine : objLines)
        qDebug().noquote() << strLine;
}

// Declared ahead because ScheduleSweep and SweepState refer to each other.
void SweepState(const std::shared_ptr<STATE_S> &pState, bool bAll);

// Under the state's lock: a sweep on the application's thread when the
// earliest window with counts ends, unless one is already on its way.
void ScheduleSweep(const std::shared_ptr<STATE_S> &pState, qint64 nNow)
{
    if (pState->bSweepPending)
        return;
    QCoreApplication *pApp = QCoreApplication::instance();
    if (!pApp)
        return;
    qint64 nDue = std::numeric_limits<qint64>::max();
    for (const auto &stKey : qAsConst(pState->mapKeys)) {
        if (!stKey.mapCounts.isEmpty())
            nDue = std::min(nDue, stKey.nWindowStart + pState->nWindowMs);
    }
    // No key has counts to write, so no timer is set; quiet keys stay until a later sweep finds
    // their window over.
    if (nDue == std::numeric_limits<qint64>::max())
        return;
    pState->bSweepPending = true;
    // A window started at 1000 with a length of 10000 is due at 11000; at 4000 the delay is 7000.
    // One already overdue gives 0.
    const int nDelay = int(std::clamp<qint64>(nDue - nNow, 0, pState->nWindowMs));
    std::weak_ptr<STATE_S> pWeak = pState;
    // Queued, so the timer is started by the application's event loop, whichever thread reported,
    // and not here under the lock.
    QMetaObject::invokeMethod(pApp, [pApp, pWeak, nDelay] {
        QTimer::singleShot(nDelay, pApp, [pWeak] {
            if (auto pState = pWeak.lock()) {
                {
                    QMutexLocker objLock(&pState->objMutex);
                    // Cleared before the sweep, or the ScheduleSweep call inside it would return
                    // early and later counts would have no timer. The lock is released first
                    // because SweepState takes it again.
                    pState->bSweepPending = false;
                }
                SweepState(pState, false);
            }
        });
    }, Qt::QueuedConnection);
}

void SweepState(const std::shared_ptr<STATE_S> &pState, bool bAll)
{
    QStringList objLines;
    {
        QMutexLocker objLock(&pState->objMutex);
        const qint64 nNow = MonotonicMSecs();
        for (auto it = pState->mapKeys.begin(); it != pState->mapKeys.end();) {
            const bool bOver = nNow - it->nWindowStart >= pState->nWindowMs;
            if (!it->mapCounts.isEmpty() && (bOver || bAll)) {
                objLines << CountsLine(*pState, it.key(), *it, nNow);
                // A new window starts, so what comes next is counted again.
                it->mapCounts.clear();
                it->nWindowStart = nNow;
                ++it;
            } else if (bOver) {
                // A whole window passed without a further event, so the key is forgotten and its
                // next event gets a line of its own.
                it = pState->mapKeys.erase(it);
            } else {
                ++it;
            }
        }
        // Other keys may still be counting in open windows and need the next timer.
        ScheduleSweep(pState, nNow);
    }
    // Written without the lock, as qDebug may run an installed message handler that takes its time
    // or reports to this log.
    WriteLines(objLines);
}

} // namespace

CCondensedLog::CCondensedLog(const QString &strTopic, qint64 nWindowMs)
    : m_pState(std::make_shared<STATE_S>())
{
    m_pState->strTopic = strTopic;
    m_pState->nWindowMs = std::max<qint64>(1, nWindowMs);
    REGISTRY_S &objRegistry = Registry();
    QMutexLocker objLock(&objRegistry.objMutex);
    auto &objStates = objRegistry.objStates;
    // States of destroyed logs are dropped here, which keeps the list from growing as logs come
    // and go.
    objStates.erase(std::remove_if(objStates.begin(), objStates.end(),
                                   [](const std::weak_ptr<STATE_S> &p) { return p.expired(); }),
                    objStates.end());
    objStates.push_back(m_pState);
}

CCondensedLog::~CCondensedLog()
{
    Flush();
}

void CCondensedLog::Report(const QString &strKey, const QString &strKind, const QString &strLine)
{
    Report(strKey, strKind, [&strLine] { return strLine; });
}

void CCondensedLog::Report(const QString &strKey, const QString &strKind, const std::function<QString()> &fnLine)
{
    QString strWrite;
    {
        STATE_S &stState = *m_pState;
        QMutexLocker objLock(&stState.objMutex);
        const qint64 nNow = MonotonicMSecs();
        auto it = stState.mapKeys.find(strKey);
        if (it == stState.mapKeys.end()) {
            // The counts start empty because this event is written itself, not counted.
            stState.mapKeys.insert(strKey, {nNow, {}});
            // fnLine runs under the state's lock, so it must not report to the same log.
            strWrite = fnLine();
        } else if (nNow - it->nWindowStart >= stState.nWindowMs) {
            // The window is over: its counts and this event go out as one line.
            if (it->mapCounts.isEmpty()) {
                // Nothing was counted in the window that ended, so this event is treated like the
                // first of a quiet key.
                strWrite = fnLine();
            } else {
                ++it->mapCounts[strKind];
                strWrite = CountsLine(stState, strKey, *it, nNow);
                it->mapCounts.clear();
            }
            it->nWindowStart = nNow;
        } else {
            ++it->mapCounts[strKind];
            ScheduleSweep(m_pState, nNow);
        }
    }
    // Empty when the event was only counted.
    if (!strWrite.isEmpty())
        WriteLines({strWrite});
}

void CCondensedLog::Sweep()
{
    SweepState(m_pState, false);
}

void CCondensedLog::Flush()
{
    SweepState(m_pState, true);
}

void FlushCondensedLogs()
{
    // Shared pointers are collected first, so the states outlive the sweeps and the registry's
    // lock is free while lines are written.
    std::vector<std::shared_ptr<STATE_S>> objStates;
    {
        REGISTRY_S &objRegistry = Registry();
        QMutexLocker objLock(&objRegistry.objMutex);
        for (const auto &pWeak : objRegistry.objStates) {
            if (auto pState = pWeak.lock())
                objStates.push_back(pState);
        }
    }
    for (const auto &pState : objStates)
        SweepState(pState, true);
}

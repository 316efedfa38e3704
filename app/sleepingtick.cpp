#include "app/sleepingtick.h"

#include <QThread>
#include <QTimer>

CSleepingTick::CSleepingTick(int nIntervalMs, std::function<bool()> fnTickProc, QObject *pParent,
                             const QString &strTimerName)
    : QObject(pParent), pTimer(new QTimer(this)), fnTick(std::move(fnTickProc))
{
    pTimer->setObjectName(strTimerName);
    pTimer->setInterval(nIntervalMs);
    connect(pTimer, &QTimer::timeout, this, &CSleepingTick::OnTimeout);
}

void CSleepingTick::Wake()
{
    int nSeen = nState.load();
    while (nSeen != TICK_WOKEN) {
        if (nState.compare_exchange_weak(nSeen, TICK_WOKEN)) {
            if (nSeen == TICK_RUNNING)
                return;
            // It slept: this wake is the one that starts it.
            if (QThread::currentThread() == thread())
                StartWoken();
            else
                QMetaObject::invokeMethod(this, &CSleepingTick::StartWoken, Qt::QueuedConnection);
            return;
        }
    }
}

void CSleepingTick::SetInterval(int nIntervalMs)
{
    // A running timer starts again with the new period.
    pTimer->setInterval(nIntervalMs);
}

bool CSleepingTick::IsAwake() const
{
    return pTimer->isActive();
}

void CSleepingTick::StartWoken()
{
    if (!pTimer->isActive())
        pTimer->start();
}

void CSleepingTick::TickNow()
{
    if (RunTick())
        pTimer->start();
}

void CSleepingTick::OnTimeout()
{
    RunTick();
}

bool CSleepingTick::RunTick()
{
    // Work added before this point is seen by this tick; a wake after it
    // marks the tick woken, and the tick cannot then go to sleep.
    nState.store(TICK_RUNNING);
    if (fnTick())
        return true;
    int nExpected = TICK_RUNNING;
    if (!nState.compare_exchange_strong(nExpected, TICK_ASLEEP))
        return true;
    pTimer->stop();
    return false;
}

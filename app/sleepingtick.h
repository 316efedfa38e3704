#pragma once

// A periodic tick on the thread of its owner that sleeps after a tick that
// found no work, until some thread wakes it. A wake while the tick runs only
// marks it (one atomic operation, nothing queued), so work that keeps coming
// costs its producers next to nothing; a wake while it sleeps starts it, at
// once on the owner's thread and by one queued call from any other. A wake
// that comes while the last tick decides to sleep is never lost: that tick
// then keeps the timer running, and the next one takes the work.
//
// Wakes from other threads must end before the tick is destroyed; a start
// they queued and that is still waiting then is dropped with it.

#include <QObject>

#include <atomic>
#include <functional>

class QTimer;

class CSleepingTick : public QObject
{
    Q_OBJECT

public:
    // fnTick runs at each tick and tells whether work is left: false lets the
    // tick sleep. The tick starts asleep; strTimerName names its timer.
    CSleepingTick(int nIntervalMs, std::function<bool()> fnTick, QObject *pParent,
                  const QString &strTimerName = QString());

    // Any thread. Work was added: the tick runs on, or starts again with its
    // first tick one interval from now.
    void Wake();
    // The owner's thread: the tick runs at once instead of at its time (work
    // came that is best done now). It then sleeps or runs on as after any
    // tick, the next tick one interval from now.
    void TickNow();
    // The owner's thread: the period of the ticks. A tick that runs starts
    // its period again; one that sleeps sleeps on.
    void SetInterval(int nIntervalMs);
    // The owner's thread: whether the timer runs.
    bool IsAwake() const;
    // For tests that drive the ticks themselves. A timer stopped from outside
    // stays stopped (wakes see it awake) until it is started again.
    QTimer *Timer() const { return pTimer; }

private:
    enum : int {
        TICK_ASLEEP = 0,
        TICK_RUNNING = 1,
        TICK_WOKEN = 2,   // running, and woken since the current tick began
    };

    void OnTimeout();
    // Runs the tick; false when it went to sleep after it.
    bool RunTick();
    void StartWoken();

    std::atomic<int> nState{TICK_ASLEEP};
    QTimer *pTimer = nullptr;
    std::function<bool()> fnTick;
};

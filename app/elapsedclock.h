#pragma once

// A monotonic elapsed-time counter for limits of minutes to days (link
// relink and idle hold times). Unlike QTime it never wraps, and tests move
// the shared monotonic source forward to reach a limit without waiting.

#include <QtGlobal>

// Milliseconds of the monotonic source: the steady clock plus any advance.
qint64 MonotonicMSecs();
// The same for a reading of the steady clock taken a moment ago (ns of
// CLOCK_MONOTONIC, as NowNs gives), so a caller that has one reads no clock.
qint64 MonotonicMSecsAt(qint64 nSteadyNs);

// Moves the monotonic source forward by nMs for every thread (tests only).
void AdvanceMonotonicClock(qint64 nMs);

// Replaces the steady clock for every thread, so a test sets exact elapsed
// times; null restores it (tests only).
using MonotonicSource = qint64 (*)();
void SetMonotonicSource(MonotonicSource pSource);

class CElapsedClock
{
public:
    void start();
    // Restarts the counter and gives the ms it had run.
    qint64 restart();
    // Ms since the last start; 0 before the first.
    qint64 elapsed() const;
    bool isValid() const { return nStartMs >= 0; }

private:
    qint64 nStartMs = -1;
};

#pragma once

// Short scheduler turns for a thread that wakes for a message, answers it
// and sleeps again (a channel's thread). Linux gives such a thread, on
// request, turns of 0.1 ms: the peer it wakes with its answer then waits
// for the thread to go back to sleep instead of preempting it, which would
// cost two more context switches for every answer. Kernels without per-task
// turns (before 6.12) keep their own policy.

#include <QtGlobal>

// For the calling thread; false where the system refused or has no such turns.
bool RequestShortSchedTurns();
// The scheduler turn of a thread (0: the calling one) in ns; 0 where the
// system tells none.
quint64 ThreadSchedTurnNs(qint64 nThreadID = 0);

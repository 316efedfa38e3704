#pragma once

// Cooperative ending of the worker threads. A thread is asked to stop (its
// interruption flag and its event loop's quit) and waited for with a bound;
// it is never terminated, as that could end it inside a lock or a
// destructor. Long loops and the slots that take floods of work check
// IsThreadStopRequested() and give up early, so a stop is prompt under load.

#include <QDeadlineTimer>
#include <QList>

class QThread;

// How long a stop waits for a thread. A sanitizer build runs every step
// several times slower, and its bound grows alike.
#ifdef KORVANT_SANITIZED_BUILD
constexpr int THREAD_STOP_BOUND_MS = 4000;
#else
constexpr int THREAD_STOP_BOUND_MS = 1000;
#endif

// Sets the thread's interruption flag and ends its event loop.
void RequestThreadStop(QThread *pThread);
// Sets the thread's interruption flag alone. Every interruption in the
// program is asked through here or RequestThreadStop.
void RequestThreadInterruption(QThread *pThread);
// Whether any thread of the process has been asked to stop so far. A check
// made at every request asks this first: one load of a shared flag, where
// a thread's own flag lies behind several objects that are cold between
// requests.
bool AnyThreadStopAsked();

// Asks every thread to stop, then waits for them until the deadline. True
// when all have ended; a thread still running then is left to end on its
// own (its object must not be deleted) and counted in ThreadsLeftRunning().
bool StopThreads(const QList<QThread *> &lstThreads, QDeadlineTimer objDeadline);
bool StopThread(QThread *pThread, QDeadlineTimer objDeadline);

// Whether the calling thread has been asked to stop. False in the GUI thread.
bool IsThreadStopRequested();

// Whether the program has been asked to quit (SIGINT, SIGTERM). Any thread.
bool IsProgramQuitRequested();
// Whether long work should give up: the program was asked to quit or the
// calling thread to stop. Every long load asks it often (at least every
// few tens of milliseconds of work), so a quit ends the program within a
// second wherever it comes.
bool IsStopOrQuitRequested();

// How many threads StopThreads gave up waiting for in this process.
int ThreadsLeftRunning();

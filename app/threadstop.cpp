#include "app/threadstop.h"

#include "app/hotpath.h"
#include "app/platform/quitsignalnotifier.h"

#include <QDebug>
#include <QThread>

#include <atomic>

namespace {

std::atomic<int> s_nLeftRunning{0};
// Raised for good by the first stop asked in this process.
std::atomic<bool> s_bAnyStopAsked{false};

} // namespace

void RequestThreadStop(QThread *pThread)
{
    if (!pThread)
        return;
    RequestThreadInterruption(pThread);
    pThread->quit();
}

void RequestThreadInterruption(QThread *pThread)
{
    // Raised first: a thread that sees its own flag also sees this one.
    s_bAnyStopAsked.store(true, std::memory_order_release);
    pThread->requestInterruption();
}

KV_HOT_PATH
bool AnyThreadStopAsked()
{
    return s_bAnyStopAsked.load(std::memory_order_acquire);
}

bool StopThreads(const QList<QThread *> &lstThreads, QDeadlineTimer objDeadline)
{
    // All are asked first, so they wind down side by side within one bound.
    for (QThread *pThread : lstThreads)
        RequestThreadStop(pThread);
    bool bAllEnded = true;
    for (QThread *pThread : lstThreads) {
        if (!pThread || pThread->wait(objDeadline))
            continue;
        bAllEnded = false;
        ++s_nLeftRunning;
        qWarning().noquote() << "Thread did not stop in time:" << pThread->metaObject()->className();
    }
    return bAllEnded;
}

bool StopThread(QThread *pThread, QDeadlineTimer objDeadline)
{
    return StopThreads({pThread}, objDeadline);
}

bool IsThreadStopRequested()
{
    return AnyThreadStopAsked() && QThread::currentThread()->isInterruptionRequested();
}

int ThreadsLeftRunning()
{
    return s_nLeftRunning.load();
}

bool IsProgramQuitRequested()
{
    return CQuitSignalNotifier::IsQuitRequested();
}

bool IsStopOrQuitRequested()
{
    return IsProgramQuitRequested() || IsThreadStopRequested();
}

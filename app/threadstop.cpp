#include "app/threadstop.h"

#include "app/platform/quitsignalnotifier.h"

#include <QDebug>
#include <QThread>

#include <atomic>

namespace {

std::atomic<int> s_nLeftRunning{0};

} // namespace

void RequestThreadStop(QThread *pThread)
{
    if (!pThread)
        return;
    pThread->requestInterruption();
    pThread->quit();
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
    return QThread::currentThread()->isInterruptionRequested();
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

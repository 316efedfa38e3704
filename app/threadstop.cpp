#include "app/threadstop.h"

#include "app/platform/quitsignalnotifier.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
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

QDeadlineTimer QuitDeadline(int nBoundMs, int nLeastMs)
{
    const qint64 nSignalNsecs = CQuitSignalNotifier::QuitSignalNsecs();
    if (nSignalNsecs == 0)
        return QDeadlineTimer(std::max(nBoundMs, nLeastMs));
    // The signal's time is on the monotonic clock, as the deadline's.
    const qint64 nEndNsecs = nSignalNsecs + qint64(nBoundMs) * 1000000;
    QDeadlineTimer objDeadline;
    objDeadline.setPreciseDeadline(nEndNsecs / 1000000000, nEndNsecs % 1000000000);
    return std::max(objDeadline, QDeadlineTimer(nLeastMs));
}

bool IsStopOrQuitRequested()
{
    return IsProgramQuitRequested() || IsThreadStopRequested();
}

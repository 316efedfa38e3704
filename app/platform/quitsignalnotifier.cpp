/*
 * Carries SIGINT and SIGTERM into the event loop through a non-blocking pipe: the handler stores a
 * time and a flag and writes a byte, and the notifier on the read end wakes a slot that drains the
 * pipe and emits siQuitRequested. Pipe, flag and time are process-wide, so a byte written before
 * the object exists waits for it.
 */
#include "app/platform/quitsignalnotifier.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler may only write a byte and set a lock-free
// flag; the notifier reads the pipe in the GUI thread.
int s_aPipe[2] = {-1, -1};
std::atomic<bool> s_bQuitRequested{false};
// When the first signal came, on the monotonic clock.
std::atomic<qint64> s_nSignalNsecs{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");
static_assert(std::atomic<qint64>::is_always_lock_free, "and a lock-free time");

void OnQuitSignal(int)
{
    // The calls below may change errno, which the interrupted code may be about to read.
    const int nSavedErrno = errno;
    timespec stNow {};
    ::clock_gettime(CLOCK_MONOTONIC, &stNow);
    qint64 nNone = 0;
    // Succeeds only while the stored time is 0, so later signals keep the first time. Storing it
    // before the flag means whoever sees the flag also finds a time.
    s_nSignalNsecs.compare_exchange_strong(nNone, qint64(stNow.tv_sec) * 1000000000 + stNow.tv_nsec);
    s_bQuitRequested.store(true);
    const char chByte = 1;
    // On a full pipe the write fails at once, but the unread bytes already wake the notifier.
    [[maybe_unused]] const ssize_t nWritten = ::write(s_aPipe[1], &chByte, 1);
    errno = nSavedErrno;
}

void InstallHandler(int nSignal, void (*pHandler)(int))
{
    struct sigaction stAction {};
    stAction.sa_handler = pHandler;
    sigemptyset(&stAction.sa_mask);
    stAction.sa_flags = SA_RESTART;
    sigaction(nSignal, &stAction, nullptr);
}

} // namespace

void CQuitSignalNotifier::CatchQuitSignals()
{
    if (s_aPipe[0] >= 0)
        return;
    if (::pipe2(s_aPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_aPipe[0] = s_aPipe[1] = -1;
        qWarning("No pipe for SIGINT/SIGTERM: %s", strerror(errno));
        return;
    }
    // The handlers come after the pipe, since they write to it.
    InstallHandler(SIGINT, OnQuitSignal);
    InstallHandler(SIGTERM, OnQuitSignal);
}

bool CQuitSignalNotifier::IsQuitRequested()
{
    return s_bQuitRequested.load();
}

qint64 CQuitSignalNotifier::QuitSignalNsecs()
{
    return s_nSignalNsecs.load();
}

CQuitSignalNotifier::CQuitSignalNotifier(QObject *pParent) : QObject(pParent)
{
    CatchQuitSignals();
    if (s_aPipe[0] < 0)
        return;
    m_pNotifier = new QSocketNotifier(s_aPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitSignalNotifier::slSignalArrived);
}

CQuitSignalNotifier::~CQuitSignalNotifier()
{
    if (!m_pNotifier)
        return;
    // Default actions return first, so no later signal runs the handler on a closed descriptor;
    // the notifier goes before the descriptor it watches.
    InstallHandler(SIGINT, SIG_DFL);
    InstallHandler(SIGTERM, SIG_DFL);
    delete m_pNotifier;
    ::close(s_aPipe[0]);
    ::close(s_aPipe[1]);
    s_aPipe[0] = s_aPipe[1] = -1;
}

void CQuitSignalNotifier::slSignalArrived()
{
    char aBytes[16];
    // Reads until the empty pipe returns an error instead of blocking; bytes that piled up give
    // one emission.
    while (::read(s_aPipe[0], aBytes, sizeof(aBytes)) > 0) {
    }
    emit siQuitRequested();
}

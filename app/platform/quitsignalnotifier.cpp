#include "app/platform/quitsignalnotifier.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler may only write a byte; the notifier reads it
// in the GUI thread.
int s_aPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const int nSavedErrno = errno;
    const char chByte = 1;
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

CQuitSignalNotifier::CQuitSignalNotifier(QObject *pParent) : QObject(pParent)
{
    if (::pipe2(s_aPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("No pipe for SIGINT/SIGTERM: %s", strerror(errno));
        return;
    }
    m_pNotifier = new QSocketNotifier(s_aPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitSignalNotifier::slSignalArrived);
    InstallHandler(SIGINT, OnQuitSignal);
    InstallHandler(SIGTERM, OnQuitSignal);
}

CQuitSignalNotifier::~CQuitSignalNotifier()
{
    if (!m_pNotifier)
        return;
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
    while (::read(s_aPipe[0], aBytes, sizeof(aBytes)) > 0) {
    }
    emit siQuitRequested();
}

#include "comm/linereader.h"

#include "app/nowns.h"

#include <QMutexLocker>

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A line that fails (hung up, gone) is tried again after this long, so a
// failing read does not spin while the port decides what the failure is.
constexpr int FAILED_RETRY_MS = 100;
constexpr int READ_SIZE = 4096;
// The nice value asked for when a real-time priority is not granted.
constexpr int RAISED_NICE = -10;

// The reader only ever waits for the line and hands its bytes on: where the
// system grants it, it runs ahead of the busy threads of this and other
// programs, so a byte is seen when it comes. Without the right to, it runs
// as any other thread.
void RaisePriority()
{
    sched_param stParam{};
    stParam.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &stParam) == 0)
        return;
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), RAISED_NICE);
}

} // namespace

CLineReader::CLineReader(int nFd, std::function<void()> fnNotify)
    : nFd(nFd), nWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), fnNotify(std::move(fnNotify))
{
    setObjectName(QStringLiteral("LineReader"));
}

CLineReader::~CLineReader()
{
    Stop();
    if (nWakeFd >= 0)
        ::close(nWakeFd);
    ::close(nFd);
}

void CLineReader::Stop()
{
    {
        QMutexLocker objLock(&objMutex);
        bStop.store(true);
        objRoom.wakeAll();
    }
    if (nWakeFd >= 0) {
        const quint64 nOne = 1;
        const ssize_t nWritten = ::write(nWakeFd, &nOne, sizeof(nOne));
        Q_UNUSED(nWritten)
    }
    wait();
}

void CLineReader::Take(QList<CHUNK_S> &lstChunks, bool &bOutFailed)
{
    QMutexLocker objLock(&objMutex);
    lstChunks.swap(lstHeld);
    lstHeld.clear();
    nHeldBytes = 0;
    bOutFailed = bFailed;
    bFailed = false;
    bNotified = false;
    objRoom.wakeAll();
}

bool CLineReader::HasPending()
{
    {
        QMutexLocker objLock(&objMutex);
        if (!lstHeld.isEmpty())
            return true;
    }
    int nPending = 0;
    return ::ioctl(nFd, FIONREAD, &nPending) == 0 && nPending > 0;
}

bool CLineReader::Hold(CHUNK_S &&stChunk)
{
    QMutexLocker objLock(&objMutex);
    // A port that does not keep up holds the line back, as a full buffer does.
    while (nHeldBytes >= MAX_HELD_BYTES && !bStop.load())
        objRoom.wait(&objMutex);
    if (bStop.load())
        return false;
    nHeldBytes += stChunk.objBytes.size();
    lstHeld.append(std::move(stChunk));
    return true;
}

void CLineReader::Notify()
{
    {
        QMutexLocker objLock(&objMutex);
        if (bNotified)
            return;
        bNotified = true;
    }
    fnNotify();
}

void CLineReader::run()
{
    RaisePriority();
    char arrBytes[READ_SIZE];
    while (!bStop.load()) {
        pollfd arrPoll[2] = {{nFd, POLLIN, 0}, {nWakeFd, POLLIN, 0}};
        const int nReady = ::poll(arrPoll, 2, -1);
        // The moment the bytes were seen: before anything else is done.
        const qint64 nSeenNs = NowNs();
        if (nReady < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (bStop.load() || (arrPoll[1].revents & POLLIN))
            break;
        if (arrPoll[0].revents == 0)
            continue;
        const ssize_t nRead = ::read(nFd, arrBytes, sizeof(arrBytes));
        if (nRead > 0) {
            if (!Hold(CHUNK_S{nSeenNs, QByteArray(arrBytes, int(nRead))}))
                break;
            Notify();
            continue;
        }
        if (nRead < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file or an error: the line hung up or went away.
        {
            QMutexLocker objLock(&objMutex);
            bFailed = true;
        }
        Notify();
        pollfd stWake{nWakeFd, POLLIN, 0};
        ::poll(&stWake, 1, FAILED_RETRY_MS);
    }
}

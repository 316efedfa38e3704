#include "flow/luahostprocess.h"

#include "app/msgtable.h"
#include "app/nowns.h"
#include "app/syspara.h"
#include "app/platform/quitsignalnotifier.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int MSG_ENDED_IDLE = 1154;
constexpr int MSG_EXIT_CODE = 1160;
constexpr int MSG_BROKEN_ANSWER = 1161;

// The descriptors the host is told with --fd, --progress and --out.
constexpr int HOST_IN_FD = 3;
constexpr int HOST_PROGRESS_FD = 4;
constexpr int HOST_OUT_FD = 5;
// Where the program's ends of them wait for the start: above the host's
// numbers, so that setting up one never overwrites the other.
constexpr int SPAWN_FD_FLOOR = 10;
// How often a wait looks whether a quit signal has come.
constexpr int QUIT_POLL_MS = 20;
// How long a caller of WaitUntil looks for an answer awake, before it sleeps.
constexpr qint64 AWAKE_WAIT_NS = 50 * 1000;
// How often the watchdog looks at a host at most, and at least.
constexpr int LOOK_MIN_MS = 5;
constexpr int LOOK_MAX_MS = 100;
// A host that ended by itself is given this long to be reaped before it is
// killed; a killed one this long before the reaping is left to a timer.
constexpr int EXIT_REAP_MS = 20;
constexpr int KILL_REAP_MS = 500;
constexpr size_t READ_CHUNK = 64 * 1024;

LUA_HOST_FRAME_EN AnswerKind(LUA_HOST_FRAME_EN enRequest)
{
    switch (enRequest) {
    case LUA_HOST_LOAD:
        return LUA_HOST_LOADED;
    case LUA_HOST_CLOSE:
        return LUA_HOST_CLOSED;
    default:
        return LUA_HOST_CALLED;
    }
}

// A host that ended shows to the thread that writes its requests as a
// failed write (EPIPE) and the end of its answers, never as a signal that
// ends whoever started it, whatever they do with SIGPIPE: blocked in this
// thread, the signal of such a write stays pending and is never delivered.
void IgnoreBrokenPipes()
{
    sigset_t stPipe;
    sigemptyset(&stPipe);
    sigaddset(&stPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &stPipe, nullptr);
}

// The descriptor moved to SPAWN_FD_FLOOR or above (close-on-exec); -1 when
// it cannot be.
int MoveUp(int nFd)
{
    const int nHigh = ::fcntl(nFd, F_DUPFD_CLOEXEC, SPAWN_FD_FLOOR);
    ::close(nFd);
    return nHigh;
}

} // namespace

CLuaHostProcess::CLuaHostProcess(QObject *pParent) : QObject(pParent)
{
    m_objWatchdog.setSingleShot(true);
    m_objWatchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_objWatchdog, &QTimer::timeout, this, &CLuaHostProcess::slWatchdog);
}

CLuaHostProcess::~CLuaHostProcess()
{
    Stop();
    if (m_pProgress)
        ::munmap(m_pProgress, sizeof(LUA_HOST_PROGRESS_S));
}

bool CLuaHostProcess::Start(const QString &strProgram, quint64 nMemoryLimit, QString &strErr)
{
    IgnoreBrokenPipes();
    // Pipes, not a socket: a request and its answer cross them in half the
    // time, the wake-up of the other side being most of a round trip.
    int anRequests[2] = {-1, -1};
    int anAnswers[2] = {-1, -1};
    if (::pipe2(anRequests, O_CLOEXEC) != 0 || ::pipe2(anAnswers, O_CLOEXEC) != 0) {
        strErr = QString::fromLocal8Bit(std::strerror(errno));
        for (int nFd : {anRequests[0], anRequests[1]}) {
            if (nFd >= 0)
                ::close(nFd);
        }
        return false;
    }
    const int nHostIn = MoveUp(anRequests[0]);
    const int nHostOut = MoveUp(anAnswers[1]);
    int nProgress = ::memfd_create("korvant-luahost-progress", MFD_CLOEXEC);
    if (nProgress >= 0)
        nProgress = MoveUp(nProgress);
    void *pPage = MAP_FAILED;
    if (nProgress >= 0 && ::ftruncate(nProgress, sizeof(LUA_HOST_PROGRESS_S)) == 0)
        pPage = ::mmap(nullptr, sizeof(LUA_HOST_PROGRESS_S), PROT_READ | PROT_WRITE, MAP_SHARED, nProgress, 0);
    if (nHostIn < 0 || nHostOut < 0 || pPage == MAP_FAILED) {
        strErr = QString::fromLocal8Bit(std::strerror(errno));
        for (int nFd : {anRequests[1], anAnswers[0], nHostIn, nHostOut, nProgress}) {
            if (nFd >= 0)
                ::close(nFd);
        }
        return false;
    }
    // The page is zeros, which is the page of a host that started nothing.
    m_pProgress = new (pPage) LUA_HOST_PROGRESS_S;

    const QByteArray objProgram = QFile::encodeName(strProgram);
    const QByteArray objIn = QByteArray::number(HOST_IN_FD);
    const QByteArray objOut = QByteArray::number(HOST_OUT_FD);
    const QByteArray objProgress = QByteArray::number(HOST_PROGRESS_FD);
    const QByteArray objParent = QByteArray::number(qint64(::getpid()));
    const QByteArray objMemory = QByteArray::number(nMemoryLimit);
    const char *apArgs[] = {"korvant-luahost", "--fd", objIn.constData(), "--out", objOut.constData(),
                            "--progress", objProgress.constData(),
                            "--parent", objParent.constData(), "--memory", objMemory.constData(), nullptr};

    // The host starts with no signal blocked or ignored, whatever this
    // thread has; its ends of the pipes and the progress page are its fd 3,
    // 5 and 4 (dup2 drops close-on-exec), every other descriptor of the
    // program is closed on exec.
    posix_spawn_file_actions_t stActions;
    posix_spawnattr_t stAttr;
    posix_spawn_file_actions_init(&stActions);
    posix_spawn_file_actions_adddup2(&stActions, nHostIn, HOST_IN_FD);
    posix_spawn_file_actions_adddup2(&stActions, nHostOut, HOST_OUT_FD);
    posix_spawn_file_actions_adddup2(&stActions, nProgress, HOST_PROGRESS_FD);
    posix_spawnattr_init(&stAttr);
    sigset_t stNone;
    sigset_t stAll;
    sigemptyset(&stNone);
    sigfillset(&stAll);
    posix_spawnattr_setsigmask(&stAttr, &stNone);
    posix_spawnattr_setsigdefault(&stAttr, &stAll);
    posix_spawnattr_setflags(&stAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t nPid = 0;
    const int nError = ::posix_spawn(&nPid, objProgram.constData(), &stActions, &stAttr,
                                     const_cast<char *const *>(apArgs), environ);
    posix_spawnattr_destroy(&stAttr);
    posix_spawn_file_actions_destroy(&stActions);
    ::close(nHostIn);
    ::close(nHostOut);
    ::close(nProgress);
    if (nError != 0) {
        ::close(anRequests[1]);
        ::close(anAnswers[0]);
        strErr = QString::fromLocal8Bit(std::strerror(nError));
        return false;
    }

    m_nPid = nPid;
    m_nInFd = anAnswers[0];
    m_nOutFd = anRequests[1];
    for (int nFd : {m_nInFd, m_nOutFd})
        ::fcntl(nFd, F_SETFL, ::fcntl(nFd, F_GETFL) | O_NONBLOCK);
    m_bCpuClock = ::clock_getcpuclockid(m_nPid, &m_nCpuClock) == 0;
    m_pReadNotifier = new QSocketNotifier(m_nInFd, QSocketNotifier::Read, this);
    connect(m_pReadNotifier, &QSocketNotifier::activated, this, &CLuaHostProcess::slReadable);
    m_pWriteNotifier = new QSocketNotifier(m_nOutFd, QSocketNotifier::Write, this);
    m_pWriteNotifier->setEnabled(false);
    connect(m_pWriteNotifier, &QSocketNotifier::activated, this, &CLuaHostProcess::slWritable);
    return true;
}

quint32 CLuaHostProcess::AddClient(CLuaHostClient *pClient)
{
    const quint32 nSlot = m_nNextSlot++;
    m_hashClients.insert(nSlot, pClient);
    return nSlot;
}

void CLuaHostProcess::RemoveClient(quint32 nSlot)
{
    if (m_hashClients.remove(nSlot) == 0)
        return;
    for (REQUEST_S &stRequest : m_dqRequests) {
        if (stRequest.nSlot == nSlot)
            stRequest.pClient = nullptr;
    }
    if (!IsRunning())
        return;
    LUA_HOST_FRAME_S stClose;
    stClose.enKind = LUA_HOST_CLOSE;
    stClose.nSlot = nSlot;
    stClose.nBudgetMs = CLOSE_BUDGET_MS;
    Queue(nullptr, stClose);
    Flush();
}

void CLuaHostProcess::AddRequest(CLuaHostClient *pClient, quint32 nSlot, LUA_HOST_FRAME_EN enKind, int nBudgetMs)
{
    // The host has work again: the clock of a stall starts now.
    if (m_dqRequests.empty())
        m_nWatchedSinceNs = 0;
    REQUEST_S stRequest;
    stRequest.pClient = pClient;
    stRequest.nSlot = nSlot;
    stRequest.enKind = enKind;
    stRequest.nBudgetMs = nBudgetMs;
    stRequest.nQueuedNs = NowNs();
    m_dqRequests.push_back(stRequest);
}

void CLuaHostProcess::Queue(CLuaHostClient *pClient, const LUA_HOST_FRAME_S &stRequest)
{
    if (!IsRunning())
        return;
    AppendLuaHostFrame(m_strOut, stRequest);
    AddRequest(pClient, stRequest.nSlot, stRequest.enKind, int(stRequest.nBudgetMs));
}

void CLuaHostProcess::QueueCall(CLuaHostClient *pClient, quint32 nSlot, int nBudgetMs, const QVector<double> &vecArgs)
{
    if (!IsRunning())
        return;
    AppendLuaHostCall(m_strOut, nSlot, quint32(nBudgetMs), vecArgs.constData(), size_t(vecArgs.size()));
    AddRequest(pClient, nSlot, LUA_HOST_CALL, nBudgetMs);
}

void CLuaHostProcess::Flush()
{
    m_bFlushQueued = false;
    if (!IsRunning())
        return;
    WriteOut();
    ArmWatchdog();
    if (!m_dqRequests.empty())
        emit siWorkSent();
}

void CLuaHostProcess::RequestFlush()
{
    if (m_bFlushQueued)
        return;
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CLuaHostProcess::Flush, Qt::QueuedConnection);
}

void CLuaHostProcess::WriteOut()
{
    bool bWouldBlock = false;
    while (m_nOutDone < m_strOut.size()) {
        const ssize_t nWritten = ::write(m_nOutFd, m_strOut.data() + m_nOutDone, m_strOut.size() - m_nOutDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            // Any other failure: the host has gone, which the end of its
            // answers tells the reading side.
            bWouldBlock = nWritten < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            break;
        }
        m_nOutDone += size_t(nWritten);
    }
    if (m_nOutDone == m_strOut.size()) {
        m_strOut.clear();
        m_nOutDone = 0;
    }
    if (m_pWriteNotifier)
        m_pWriteNotifier->setEnabled(bWouldBlock);
}

void CLuaHostProcess::slWritable()
{
    WriteOut();
}

void CLuaHostProcess::slReadable()
{
    if (ReadIn())
        ArmWatchdog();
}

bool CLuaHostProcess::ReadIn()
{
    // An answer's client may wait on this host from its handler: the
    // outer read goes on with what comes.
    if (m_bReading || !IsRunning())
        return IsRunning();
    m_bReading = true;
    // A chunk at a time, each parsed before the next is read: a host that
    // writes without end is found out by its first bad frame, and what is
    // held here never grows past a chunk and an answer.
    bool bEnded = false;
    bool bBroken = false;
    while (!bEnded && !bBroken && IsRunning()) {
        if (m_vecIn.size() - m_nInLen < READ_CHUNK)
            m_vecIn.resize(m_nInLen + READ_CHUNK);
        const ssize_t nRead = ::read(m_nInFd, m_vecIn.data() + m_nInLen, READ_CHUNK);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0) {
            bEnded = nRead == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            if (!bEnded)
                break;
        } else {
            m_nInLen += size_t(nRead);
        }
        bBroken = !ParseIn();
        // Less than a chunk: the pipe is empty, and a read more would only
        // say so; what comes later wakes the notifier or the wait again.
        if (nRead > 0 && size_t(nRead) < READ_CHUNK)
            break;
    }
    m_bReading = false;
    if (bBroken && IsRunning())
        End(CLuaHostClient::END_BROKEN);
    else if (bEnded && IsRunning())
        End(CLuaHostClient::END_EXITED);
    return IsRunning();
}

bool CLuaHostProcess::ParseIn()
{
    // Every whole answer, matched to the request it answers, and handed to
    // its client at once; what the clients do meanwhile (new requests,
    // clients gone) changes the queue of requests, never these bytes.
    size_t nParsed = 0;
    bool bBroken = false;
    while (IsRunning()) {
        size_t nUsed = 0;
        const LUA_HOST_PARSE_EN enParse =
            ParseLuaHostFrame(m_vecIn.data() + nParsed, m_nInLen - nParsed, LUA_HOST_MAX_REPLY, m_stAnswer, nUsed);
        if (enParse == LUA_HOST_PARSE_MORE)
            break;
        if (enParse == LUA_HOST_PARSE_BAD || m_dqRequests.empty() || m_dqRequests.front().nSlot != m_stAnswer.nSlot
            || AnswerKind(m_dqRequests.front().enKind) != m_stAnswer.enKind) {
            bBroken = true;
            break;
        }
        nParsed += nUsed;
        CLuaHostClient *pClient = m_dqRequests.front().pClient;
        m_dqRequests.pop_front();
        ++m_nAnswered;
        if (pClient)
            pClient->OnHostAnswer(m_stAnswer);
    }
    if (nParsed > 0 && IsRunning()) {
        std::memmove(m_vecIn.data(), m_vecIn.data() + nParsed, m_nInLen - nParsed);
        m_nInLen -= nParsed;
        // Answers are the host moving on.
        m_nWatchedSinceNs = 0;
    }
    return !bBroken;
}

int CLuaHostProcess::RunningRequest() const
{
    uint64_t nStarted = 0;
    uint64_t nStartCpuNs = 0;
    if (!m_pProgress || !ReadLuaHostProgress(*m_pProgress, nStarted, nStartCpuNs) || nStarted <= m_nAnswered)
        return -1;
    const quint64 nIndex = nStarted - 1 - m_nAnswered;
    return nIndex < m_dqRequests.size() ? int(nIndex) : -1;
}

qint64 CLuaHostProcess::PausedNs() const
{
    return m_nPausedTotalNs + (m_nPausedSinceNs != 0 ? NowNs() - m_nPausedSinceNs : 0);
}

bool CLuaHostProcess::Overdue(int &nNextLookMs)
{
    nNextLookMs = LOOK_MAX_MS;
    if (m_dqRequests.empty() || !m_pProgress)
        return false;
    // A page that cannot be read says nothing new: the host has not moved
    // on, and the wall clock judges it all the same.
    uint64_t nStarted = m_nWatchedStarted;
    uint64_t nStartCpuNs = 0;
    const bool bRead = ReadLuaHostProgress(*m_pProgress, nStarted, nStartCpuNs);
    const qint64 nNow = NowNs();
    if (nStarted != m_nWatchedStarted || m_nWatchedSinceNs == 0) {
        m_nWatchedStarted = nStarted;
        m_nWatchedSinceNs = nNow;
        m_nWatchedPausedNs = PausedNs();
    }
    const int nRunning = bRead ? RunningRequest() : -1;
    const REQUEST_S &stJudged = m_dqRequests.at(size_t(nRunning >= 0 ? nRunning : 0));
    const qint64 nLimitNs = qint64(stJudged.nBudgetMs + OVERDUE_GRACE_MS) * 1000000LL;
    qint64 nLeftNs = qint64(STALL_FACTOR) * nLimitNs;
    // The host has not moved on for far longer than the request could take.
    const qint64 nStalledNs = nNow - m_nWatchedSinceNs - (PausedNs() - m_nWatchedPausedNs);
    nLeftNs -= nStalledNs;
    if (nLeftNs <= 0)
        return true;
    if (nRunning >= 0) {
        // The host has used no more on the request than has passed since it
        // was queued: only past its limit is its clock read (a system call,
        // a good part of a short request's round trip).
        qint64 nUsedNs = nNow - stJudged.nQueuedNs;
        timespec stCpu{};
        if (nUsedNs > nLimitNs)
            nUsedNs = m_bCpuClock && ::clock_gettime(m_nCpuClock, &stCpu) == 0
                ? qint64(stCpu.tv_sec) * 1000000000LL + stCpu.tv_nsec - qint64(nStartCpuNs)
                : nStalledNs;
        if (nUsedNs > nLimitNs)
            return true;
        nLeftNs = qMin(nLeftNs, nLimitNs - nUsedNs);
    }
    // Processor time passes no faster than the clock: nothing can be
    // overdue before this.
    nNextLookMs = int(qBound<qint64>(LOOK_MIN_MS, nLeftNs / 1000000 + 1, LOOK_MAX_MS));
    return false;
}

void CLuaHostProcess::ArmWatchdog()
{
    if (!IsRunning() || m_dqRequests.empty()) {
        m_objWatchdog.stop();
        return;
    }
    int nNextLookMs = 0;
    m_objWatchdog.start(Overdue(nNextLookMs) ? 0 : nNextLookMs);
}

void CLuaHostProcess::slWatchdog()
{
    // Answers may be waiting that the event loop has not handed over yet
    // (it was busy): they count first.
    if (!ReadIn())
        return;
    int nNextLookMs = 0;
    if (Overdue(nNextLookMs))
        End(CLuaHostClient::END_OVERRUN);
    else
        ArmWatchdog();
}

void CLuaHostProcess::WaitUntil(const std::function<bool()> &fnDone)
{
    // Who waits for an answer gets it: a paused host goes on.
    if (IsPaused())
        Resume();
    // A short request is mostly answered within some tens of microseconds.
    // For that long the caller looks for the answer without sleeping: to
    // sleep and be woken through the kernel costs about as much again, and
    // the caller's thread has nothing else to do meanwhile.
    qint64 nAwakeUntilNs = 0;
    while (!fnDone() && IsRunning()) {
        if (CQuitSignalNotifier::IsQuitRequested()) {
            End(CLuaHostClient::END_QUIT);
            break;
        }
        WriteOut();
        int nNextLookMs = 0;
        if (Overdue(nNextLookMs)) {
            // As the watchdog does: what has come counts first.
            if (ReadIn() && !fnDone() && Overdue(nNextLookMs))
                End(CLuaHostClient::END_OVERRUN);
            continue;
        }
        if (m_strOut.empty()) {
            const qint64 nNow = NowNs();
            if (nAwakeUntilNs == 0)
                nAwakeUntilNs = nNow + AWAKE_WAIT_NS;
            if (nNow < nAwakeUntilNs) {
                ReadIn();
                continue;
            }
        }
        pollfd astPoll[2] = {{m_nInFd, POLLIN, 0}, {m_nOutFd, POLLOUT, 0}};
        ::poll(astPoll, m_strOut.empty() ? 1 : 2, qMin(nNextLookMs, QUIT_POLL_MS));
        ReadIn();
    }
    ArmWatchdog();
}

double CLuaHostProcess::CpuSeconds() const
{
    if (!IsRunning())
        return m_fEndCpuSeconds;
    timespec stCpu{};
    if (!m_bCpuClock || ::clock_gettime(m_nCpuClock, &stCpu) != 0)
        return 0.0;
    return double(stCpu.tv_sec) + double(stCpu.tv_nsec) / 1e9;
}

void CLuaHostProcess::Pause()
{
    if (!IsRunning() || IsPaused())
        return;
    ::kill(m_nPid, SIGSTOP);
    m_nPausedSinceNs = NowNs();
}

void CLuaHostProcess::Resume()
{
    if (!IsPaused())
        return;
    if (IsRunning())
        ::kill(m_nPid, SIGCONT);
    m_nPausedTotalNs += NowNs() - m_nPausedSinceNs;
    m_nPausedSinceNs = 0;
}

void CLuaHostProcess::ClosePipes()
{
    delete m_pReadNotifier;
    m_pReadNotifier = nullptr;
    delete m_pWriteNotifier;
    m_pWriteNotifier = nullptr;
    for (int nFd : {m_nInFd, m_nOutFd}) {
        if (nFd >= 0)
            ::close(nFd);
    }
    m_nInFd = -1;
    m_nOutFd = -1;
    m_objWatchdog.stop();
}

void CLuaHostProcess::Reap(int nWaitMs)
{
    const qint64 nUntil = NowNs() + qint64(nWaitMs) * 1000000LL;
    while (!m_bReaped) {
        rusage stUsage{};
        int nStatus = 0;
        const pid_t nDone = ::wait4(m_nPid, &nStatus, WNOHANG, &stUsage);
        if (nDone == m_nPid || (nDone < 0 && errno == ECHILD)) {
            m_bReaped = true;
            if (nDone == m_nPid) {
                m_nStatus = nStatus;
                m_fEndCpuSeconds = double(stUsage.ru_utime.tv_sec + stUsage.ru_stime.tv_sec)
                    + double(stUsage.ru_utime.tv_usec + stUsage.ru_stime.tv_usec) / 1e6;
            }
            break;
        }
        if (NowNs() >= nUntil)
            break;
        QThread::usleep(200);
    }
}

void CLuaHostProcess::DeleteWhenReaped()
{
    m_bDeleteWhenReaped = true;
    if (m_bReaped || m_nPid <= 0)
        deleteLater();
}

void CLuaHostProcess::Kill()
{
    if (m_nPid > 0 && !m_bReaped)
        ::kill(m_nPid, SIGKILL);
}

void CLuaHostProcess::Stop()
{
    if (m_nPid <= 0 || m_bReaped)
        return;
    if (m_enEnd == CLuaHostClient::END_NONE)
        m_enEnd = CLuaHostClient::END_STOPPED;
    m_fEndCpuSeconds = CpuSeconds();
    ClosePipes();
    ::kill(m_nPid, SIGKILL);
    Reap(KILL_REAP_MS);
    m_hashClients.clear();
    m_dqRequests.clear();
}

void CLuaHostProcess::End(END_EN enEnd)
{
    if (!IsRunning())
        return;
    m_enEnd = enEnd;
    // Who was running what, read before the process goes.
    int nCause = RunningRequest();
    if (nCause < 0 && enEnd == CLuaHostClient::END_OVERRUN && !m_dqRequests.empty())
        nCause = 0;
    // What it used until now, in case it cannot be reaped at once.
    m_fEndCpuSeconds = CpuSeconds();
    ClosePipes();
    if (enEnd == CLuaHostClient::END_EXITED)
        Reap(EXIT_REAP_MS);
    if (!m_bReaped) {
        ::kill(m_nPid, SIGKILL);
        Reap(KILL_REAP_MS);
    }
    if (!m_bReaped) {
        // Not gone yet after SIGKILL: reaped later, never waited for here.
        auto *pRetry = new QTimer(this);
        connect(pRetry, &QTimer::timeout, this, [this, pRetry] {
            Reap(0);
            if (!m_bReaped)
                return;
            pRetry->deleteLater();
            if (m_bDeleteWhenReaped)
                deleteLater();
        });
        pRetry->start(100);
    }
    m_nPausedSinceNs = 0;

    // Who is told what: the request the host was on is the cause; every
    // other script of the host lost its state with it.
    const quint32 nCauseSlot = nCause >= 0 ? m_dqRequests.at(size_t(nCause)).nSlot : 0;
    // The cause's place among its manager's requests still out.
    int nCauseOp = 0;
    for (int i = 0; i < nCause; ++i)
        nCauseOp += m_dqRequests.at(size_t(i)).nSlot == nCauseSlot ? 1 : 0;
    const int nCauseBudgetMs = nCause >= 0 ? m_dqRequests.at(size_t(nCause)).nBudgetMs : 0;
    // What happened to the cause, and to every other script of the host.
    const auto causeText = [&](int nLanguage) {
        switch (enEnd) {
        case CLuaHostClient::END_OVERRUN:
            return GetMsgTextIn(MSG_OVERRUN, nLanguage) + QString::number(nCauseBudgetMs);
        case CLuaHostClient::END_QUIT:
            return GetMsgTextIn(MSG_PROGRAM_ENDING, nLanguage);
        default:
            return GetMsgTextIn(nCause >= 0 ? MSG_ENDED_RUNNING : MSG_ENDED_IDLE, nLanguage) + EndCause(nLanguage);
        }
    };
    const auto otherText = [&](int nLanguage) {
        if (enEnd == CLuaHostClient::END_QUIT)
            return causeText(nLanguage);
        return nCause >= 0 ? GetMsgTextIn(MSG_ENDED_BY_OTHER, nLanguage)
                           : GetMsgTextIn(MSG_ENDED_IDLE, nLanguage) + EndCause(nLanguage);
    };
    const int nLanguage = g_stSysPara.Language;
    CLuaHostClient::HOST_END_S stCause{enEnd, nCauseOp, causeText(nLanguage), causeText(MSG_LANGUAGE_ENGLISH)};
    const CLuaHostClient::HOST_END_S stOther{enEnd, -1, otherText(nLanguage), otherText(MSG_LANGUAGE_ENGLISH)};
    // A client's requests before the cause were answered, but the answers
    // went with the host: each client hears once, for all of them.
    const QHash<quint32, CLuaHostClient *> hashClients = m_hashClients;
    m_hashClients.clear();
    m_dqRequests.clear();
    m_strOut.clear();
    m_nOutDone = 0;
    m_nInLen = 0;
    for (auto it = hashClients.cbegin(); it != hashClients.cend(); ++it)
        it.value()->OnHostEnded(nCause >= 0 && it.key() == nCauseSlot ? stCause : stOther);
    emit siEnded();
}

QString CLuaHostProcess::EndCause(int nLanguage) const
{
    if (m_enEnd == CLuaHostClient::END_BROKEN)
        return GetMsgTextIn(MSG_BROKEN_ANSWER, nLanguage);
    if (m_bReaped && WIFSIGNALED(m_nStatus)) {
        const int nSignal = WTERMSIG(m_nStatus);
        const char *pAbbrev = ::sigabbrev_np(nSignal);
        return GetMsgTextIn(MSG_SIGNAL, nLanguage)
            + (pAbbrev ? QStringLiteral("SIG") + QLatin1String(pAbbrev) : QString::number(nSignal));
    }
    if (m_bReaped && WIFEXITED(m_nStatus))
        return GetMsgTextIn(MSG_EXIT_CODE, nLanguage) + QString::number(WEXITSTATUS(m_nStatus));
    return GetMsgTextIn(MSG_SIGNAL, nLanguage) + QStringLiteral("SIGKILL");
}

#include "flow/luahostprocess.h"

#include "app/msgtable.h"
#include "app/platform/quitsignalnotifier.h"
#include "flow/luamanager.h"

#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int MSG_OVERRUN = 1150;
constexpr int MSG_ENDED_RUNNING = 1151;
constexpr int MSG_ENDED_BY_OTHER = 1152;
constexpr int MSG_ENDED_IDLE = 1154;
constexpr int MSG_PROGRAM_ENDING = 1157;
constexpr int MSG_SIGNAL = 1159;
constexpr int MSG_EXIT_CODE = 1160;
constexpr int MSG_BROKEN_ANSWER = 1161;

// The socket's end in the host, as the host is told with --fd.
constexpr int HOST_FD = 3;
// How often a wait looks whether a quit signal has come.
constexpr int QUIT_POLL_MS = 20;
// A host that ended by itself is given this long to be reaped before it is
// killed; a killed one this long before the reaping is left to a timer.
constexpr int EXIT_REAP_MS = 20;
constexpr int KILL_REAP_MS = 500;
constexpr size_t READ_CHUNK = 64 * 1024;

qint64 NowNs()
{
    timespec stNow{};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return qint64(stNow.tv_sec) * 1000000000LL + stNow.tv_nsec;
}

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
}

bool CLuaHostProcess::Start(const QString &strProgram, quint64 nMemoryLimit, QString &strErr)
{
    int anFds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, anFds) != 0) {
        strErr = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QByteArray objProgram = QFile::encodeName(strProgram);
    const QByteArray objFd = QByteArray::number(HOST_FD);
    const QByteArray objParent = QByteArray::number(qint64(::getpid()));
    const QByteArray objMemory = QByteArray::number(nMemoryLimit);
    char *apArgs[] = {const_cast<char *>("korvant-luahost"), const_cast<char *>("--fd"), const_cast<char *>(objFd.constData()),
                      const_cast<char *>("--parent"), const_cast<char *>(objParent.constData()),
                      const_cast<char *>("--memory"), const_cast<char *>(objMemory.constData()), nullptr};

    // The host starts with no signal blocked or ignored, whatever this
    // thread has; its socket end is its fd 3 (without close-on-exec, which
    // dup2 drops), every other descriptor of the program is closed on exec.
    posix_spawn_file_actions_t stActions;
    posix_spawnattr_t stAttr;
    posix_spawn_file_actions_init(&stActions);
    posix_spawn_file_actions_adddup2(&stActions, anFds[1], HOST_FD);
    posix_spawnattr_init(&stAttr);
    sigset_t stNone;
    sigset_t stAll;
    sigemptyset(&stNone);
    sigfillset(&stAll);
    posix_spawnattr_setsigmask(&stAttr, &stNone);
    posix_spawnattr_setsigdefault(&stAttr, &stAll);
    posix_spawnattr_setflags(&stAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t nPid = 0;
    const int nError = ::posix_spawn(&nPid, objProgram.constData(), &stActions, &stAttr, apArgs, environ);
    posix_spawnattr_destroy(&stAttr);
    posix_spawn_file_actions_destroy(&stActions);
    ::close(anFds[1]);
    if (nError != 0) {
        ::close(anFds[0]);
        strErr = QString::fromLocal8Bit(std::strerror(nError));
        return false;
    }

    m_nPid = nPid;
    m_nFd = anFds[0];
    ::fcntl(m_nFd, F_SETFL, ::fcntl(m_nFd, F_GETFL) | O_NONBLOCK);
    m_bCpuClock = ::clock_getcpuclockid(m_nPid, &m_nCpuClock) == 0;
    m_pReadNotifier = new QSocketNotifier(m_nFd, QSocketNotifier::Read, this);
    connect(m_pReadNotifier, &QSocketNotifier::activated, this, &CLuaHostProcess::slReadable);
    m_pWriteNotifier = new QSocketNotifier(m_nFd, QSocketNotifier::Write, this);
    m_pWriteNotifier->setEnabled(false);
    connect(m_pWriteNotifier, &QSocketNotifier::activated, this, &CLuaHostProcess::slWritable);
    return true;
}

quint32 CLuaHostProcess::AddClient(CLuaManager *pClient)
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
    stClose.nBudgetMs = CLuaManager::DEFAULT_TIME_BUDGET_MS;
    Queue(nullptr, stClose);
    Flush();
}

void CLuaHostProcess::Queue(CLuaManager *pClient, const LUA_HOST_FRAME_S &stRequest)
{
    if (!IsRunning())
        return;
    const size_t nBefore = m_strOut.size();
    AppendLuaHostFrame(m_strOut, stRequest);
    m_nStreamQueued += m_strOut.size() - nBefore;
    REQUEST_S stSent;
    stSent.pClient = pClient;
    stSent.nSlot = stRequest.nSlot;
    stSent.enKind = stRequest.enKind;
    stSent.nBudgetMs = int(stRequest.nBudgetMs);
    stSent.nStreamEnd = m_nStreamQueued;
    m_dqRequests.push_back(stSent);
}

void CLuaHostProcess::Flush()
{
    if (!IsRunning())
        return;
    WriteOut();
    ArmWatchdog();
}

void CLuaHostProcess::WriteOut()
{
    bool bWouldBlock = false;
    while (m_nOutDone < m_strOut.size()) {
        const ssize_t nWritten = ::send(m_nFd, m_strOut.data() + m_nOutDone, m_strOut.size() - m_nOutDone,
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            // Any other failure: the host has gone, which its end of the
            // socket tells the reading side.
            bWouldBlock = nWritten < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            break;
        }
        m_nOutDone += size_t(nWritten);
        m_nStreamWritten += quint64(nWritten);
    }
    if (m_nOutDone == m_strOut.size()) {
        m_strOut.clear();
        m_nOutDone = 0;
    }
    // The host's time for a request starts when it has all of it.
    const qint64 nNow = NowNs();
    for (REQUEST_S &stRequest : m_dqRequests) {
        if (stRequest.nStreamEnd > m_nStreamWritten)
            break;
        if (stRequest.nWrittenNs == 0)
            stRequest.nWrittenNs = nNow;
    }
    if (m_pWriteNotifier)
        m_pWriteNotifier->setEnabled(bWouldBlock);
}

void CLuaHostProcess::slWritable()
{
    WriteOut();
    ArmWatchdog();
}

void CLuaHostProcess::slReadable()
{
    if (ReadIn())
        ArmWatchdog();
}

bool CLuaHostProcess::ReadIn()
{
    bool bEnded = false;
    for (;;) {
        if (m_vecIn.size() - m_nInLen < READ_CHUNK)
            m_vecIn.resize(m_nInLen + READ_CHUNK);
        const ssize_t nRead = ::recv(m_nFd, m_vecIn.data() + m_nInLen, m_vecIn.size() - m_nInLen, MSG_DONTWAIT);
        if (nRead > 0) {
            m_nInLen += size_t(nRead);
            continue;
        }
        if (nRead < 0 && errno == EINTR)
            continue;
        bEnded = nRead == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }

    // Every whole answer, matched to the request it answers.
    QVector<QPair<QPointer<CLuaManager>, LUA_HOST_FRAME_S>> vecAnswers;
    size_t nParsed = 0;
    bool bBroken = false;
    LUA_HOST_FRAME_S stFrame;
    for (;;) {
        size_t nUsed = 0;
        const LUA_HOST_PARSE_EN enParse =
            ParseLuaHostFrame(m_vecIn.data() + nParsed, m_nInLen - nParsed, LUA_HOST_MAX_REPLY, stFrame, nUsed);
        if (enParse == LUA_HOST_PARSE_MORE)
            break;
        if (enParse == LUA_HOST_PARSE_BAD || m_dqRequests.empty() || m_dqRequests.front().nSlot != stFrame.nSlot
            || AnswerKind(m_dqRequests.front().enKind) != stFrame.enKind) {
            bBroken = true;
            break;
        }
        nParsed += nUsed;
        vecAnswers.append({m_dqRequests.front().pClient, stFrame});
        m_dqRequests.pop_front();
    }
    if (nParsed > 0) {
        std::memmove(m_vecIn.data(), m_vecIn.data() + nParsed, m_nInLen - nParsed);
        m_nInLen -= nParsed;
        m_nLastAnswerNs = NowNs();
        m_bAnswered = true;
    }
    // The answers that came before an end are the managers' all the same.
    Dispatch(vecAnswers);
    if (bBroken && IsRunning())
        End(END_BROKEN);
    else if (bEnded && IsRunning())
        End(END_EXITED);
    return IsRunning();
}

void CLuaHostProcess::Dispatch(QVector<QPair<QPointer<CLuaManager>, LUA_HOST_FRAME_S>> &vecAnswers)
{
    for (const auto &stAnswer : qAsConst(vecAnswers)) {
        if (stAnswer.first)
            stAnswer.first->OnHostAnswer(stAnswer.second);
    }
}

qint64 CLuaHostProcess::HeadDeadlineNs() const
{
    if (m_dqRequests.empty() || m_dqRequests.front().nWrittenNs == 0)
        return 0;
    const REQUEST_S &stHead = m_dqRequests.front();
    // The host starts on a request once it has it all and has answered the
    // one before.
    const qint64 nStart = qMax(stHead.nWrittenNs, m_nLastAnswerNs);
    const int nGraceMs = OVERDUE_GRACE_MS + (m_bAnswered ? 0 : START_GRACE_MS);
    return nStart + qint64(stHead.nBudgetMs + nGraceMs) * 1000000LL;
}

void CLuaHostProcess::ArmWatchdog()
{
    const qint64 nDeadline = HeadDeadlineNs();
    if (nDeadline == 0) {
        m_objWatchdog.stop();
        return;
    }
    const qint64 nLeftMs = (nDeadline - NowNs() + 999999) / 1000000;
    m_objWatchdog.start(int(qBound<qint64>(0, nLeftMs, 60000)));
}

void CLuaHostProcess::slWatchdog()
{
    // Answers may be waiting that the event loop has not handed over yet
    // (it was busy): they count before the clock does.
    if (!ReadIn())
        return;
    const qint64 nDeadline = HeadDeadlineNs();
    if (nDeadline != 0 && NowNs() >= nDeadline)
        End(END_OVERRUN);
    else
        ArmWatchdog();
}

void CLuaHostProcess::WaitUntil(const std::function<bool()> &fnDone)
{
    while (!fnDone() && IsRunning()) {
        if (CQuitSignalNotifier::IsQuitRequested()) {
            End(END_QUIT);
            break;
        }
        WriteOut();
        const qint64 nDeadline = HeadDeadlineNs();
        const qint64 nNow = NowNs();
        if (nDeadline != 0 && nNow >= nDeadline) {
            // As the watchdog does: what has come counts first.
            if (ReadIn() && !fnDone() && HeadDeadlineNs() == nDeadline)
                End(END_OVERRUN);
            continue;
        }
        int nWaitMs = QUIT_POLL_MS;
        if (nDeadline != 0)
            nWaitMs = int(qMin<qint64>(nWaitMs, (nDeadline - nNow + 999999) / 1000000));
        pollfd stPoll{m_nFd, short(POLLIN | (m_strOut.empty() ? 0 : POLLOUT)), 0};
        ::poll(&stPoll, 1, nWaitMs);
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

void CLuaHostProcess::CloseSocket()
{
    delete m_pReadNotifier;
    m_pReadNotifier = nullptr;
    delete m_pWriteNotifier;
    m_pWriteNotifier = nullptr;
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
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

void CLuaHostProcess::Stop()
{
    if (m_nPid <= 0 || m_bReaped)
        return;
    if (m_enEnd == END_NONE)
        m_enEnd = END_STOPPED;
    m_fEndCpuSeconds = CpuSeconds();
    CloseSocket();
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
    // What it used until now, in case it cannot be reaped at once.
    m_fEndCpuSeconds = CpuSeconds();
    CloseSocket();
    if (enEnd == END_EXITED)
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

    // Who is told what: the request the host was on is the cause; every
    // other script of the host lost its state with it.
    const std::deque<REQUEST_S> dqRequests = std::move(m_dqRequests);
    m_dqRequests.clear();
    const QHash<quint32, QPointer<CLuaManager>> hashClients = m_hashClients;
    m_hashClients.clear();
    m_strOut.clear();
    m_nOutDone = 0;
    m_nInLen = 0;

    const bool bCause = !dqRequests.empty();
    const quint32 nCauseSlot = bCause ? dqRequests.front().nSlot : 0;
    QString strCause;
    switch (enEnd) {
    case END_OVERRUN:
        strCause = GetMsgText(MSG_OVERRUN).arg(dqRequests.front().nBudgetMs);
        break;
    case END_QUIT:
        strCause = GetMsgText(MSG_PROGRAM_ENDING);
        break;
    default:
        strCause = GetMsgText(bCause ? MSG_ENDED_RUNNING : MSG_ENDED_IDLE).arg(EndCause());
        break;
    }
    QString strOther = strCause;
    if (enEnd != END_QUIT)
        strOther = bCause ? GetMsgText(MSG_ENDED_BY_OTHER) : GetMsgText(MSG_ENDED_IDLE).arg(EndCause());
    for (auto it = hashClients.cbegin(); it != hashClients.cend(); ++it) {
        if (!it.value())
            continue;
        const bool bCulprit = bCause && it.key() == nCauseSlot;
        it.value()->OnHostEnded(enEnd, bCulprit, bCulprit ? strCause : strOther);
    }
    emit siEnded();
}

QString CLuaHostProcess::EndCause() const
{
    if (m_enEnd == END_BROKEN)
        return GetMsgText(MSG_BROKEN_ANSWER);
    if (m_bReaped && WIFSIGNALED(m_nStatus)) {
        const int nSignal = WTERMSIG(m_nStatus);
        const char *pAbbrev = ::sigabbrev_np(nSignal);
        return GetMsgText(MSG_SIGNAL).arg(pAbbrev ? QStringLiteral("SIG") + QLatin1String(pAbbrev) : QString::number(nSignal));
    }
    if (m_bReaped && WIFEXITED(m_nStatus))
        return GetMsgText(MSG_EXIT_CODE).arg(WEXITSTATUS(m_nStatus));
    return GetMsgText(MSG_SIGNAL).arg(QStringLiteral("SIGKILL"));
}

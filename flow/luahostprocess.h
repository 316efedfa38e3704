#pragma once

// One running Lua script host (korvant-luahost), from the GUI thread: the
// process, its two pipes (requests out, answers in), the requests sent and not yet answered, and the
// scripts (slots) it holds for its clients (the scripts' managers, known
// only as CLuaHostClient). Requests are queued and go out together at the
// next Flush, so the runs of one tick travel in one write; the answers come
// back the same way and reach their clients.
//
// The host answers every request in the order it came, and each request
// has a budget of processor time that the host keeps with its hook. What
// the hook does not reach (a loop inside the Lua library or a finalizer)
// shows here on the progress page the host shares: the request it started
// has used more than its budget and a short grace of the host's processor
// time. A host that does not move on at all for many times that (blocked,
// stopped, or its page unreadable) is judged on the wall clock. The host is
// then killed, never left running. A host that ends,
// killed or by a fault of its own, takes all its scripts with it: the one
// whose request it was running is told why; the others that their process
// ended and that they are loaded again when next used. Nobody waits for a
// host but the caller of WaitUntil, and that wait has the same bound.
//
// The pool may pause a host (its processor budget is spent); a paused host
// uses no processor time, so its requests keep their budgets.

#include "flow/luahostclient.h"
#include "luahost/luahostprotocol.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <time.h>

class QSocketNotifier;

class CLuaHostProcess : public QObject
{
    Q_OBJECT

public:
    // How much processor time past its budget a request may use before the
    // host is killed: covers the hook's interval, the unwinding of the
    // error and the host's own work around the request. A sanitizer build
    // runs every step several times slower, and its grace grows alike.
#ifdef KORVANT_SANITIZED_BUILD
    static constexpr int OVERDUE_GRACE_MS = 250;
#else
    static constexpr int OVERDUE_GRACE_MS = 100;
#endif
    // A host that goes this many times a request's budget and grace
    // without moving on (it uses no processor time: blocked, or stopped by
    // someone else) is killed all the same. Time paused by the pool does not
    // count.
    static constexpr int STALL_FACTOR = 10;
    // Budget of the closing of a state whose client has gone.
    static constexpr int CLOSE_BUDGET_MS = 200;

    using END_EN = CLuaHostClient::END_EN;

    explicit CLuaHostProcess(QObject *pParent = nullptr);
    ~CLuaHostProcess() override;

    // Starts the host with its memory limit; false with the reason.
    bool Start(const QString &strProgram, quint64 nMemoryLimit, QString &strErr);
    bool IsRunning() const { return m_nInFd >= 0; }
    pid_t Pid() const { return m_nPid; }

    // A new slot for the client's script.
    quint32 AddClient(CLuaHostClient *pClient);
    // The client is gone: its state in the host is closed, and nothing
    // about the slot reaches anybody any more.
    void RemoveClient(quint32 nSlot);
    // Requests queued or sent and not answered yet.
    int RequestsOut() const { return int(m_dqRequests.size()); }

    // A request of a client (its slot is in the frame), sent at the next
    // Flush and answered to the client.
    void Queue(CLuaHostClient *pClient, const LUA_HOST_FRAME_S &stRequest);
    // A call, as Queue does without a frame.
    void QueueCall(CLuaHostClient *pClient, quint32 nSlot, int nBudgetMs, const QVector<double> &vecArgs);
    // Writes what is queued, as far as the pipe takes it now; the rest
    // goes when it can.
    void Flush();
    // A Flush at the next pass of the event loop, once for all the requests
    // the clients queue in this one.
    void RequestFlush();
    // Runs the host's pipes until fnDone holds or the host has ended,
    // without the event loop: answers reach their clients meanwhile. The
    // same bounds hold as for the watchdog; a quit signal ends the host; a
    // paused host goes on.
    void WaitUntil(const std::function<bool()> &fnDone);

    // Processor time the host has used, in seconds.
    double CpuSeconds() const;
    // Stops and continues the process (the pool's processor budget).
    void Pause();
    void Resume();
    bool IsPaused() const { return m_nPausedSinceNs != 0; }
    // Kills the host without telling its clients (the program ends, or
    // the host's only client is done with it).
    void Stop();
    // Sends the host the signal that ends it and returns; Stop reaps it.
    void Kill();
    // Deletes the ended host once its process is reaped (at once, mostly).
    void DeleteWhenReaped();

signals:
    // Requests went out to the host.
    void siWorkSent();
    // The host has ended and its clients were told (not after Stop).
    void siEnded();

private slots:
    void slReadable();
    void slWritable();
    void slWatchdog();

private:
    struct REQUEST_S
    {
        CLuaHostClient *pClient = nullptr; // null once the client is gone
        quint32 nSlot = 0;
        LUA_HOST_FRAME_EN enKind = LUA_HOST_CALL;
        int nBudgetMs = 0;
        // When it was queued: the host has not used more processor time on
        // it than has passed since.
        qint64 nQueuedNs = 0;
    };

    void AddRequest(CLuaHostClient *pClient, quint32 nSlot, LUA_HOST_FRAME_EN enKind, int nBudgetMs);
    void WriteOut();
    // Reads what the host answered and hands it on, a chunk at a time, each
    // parsed before the next is read; false when the host ended.
    bool ReadIn();
    // Hands on the whole answers read; false when the bytes are no answer
    // to the request they would answer.
    bool ParseIn();
    // Whether the request the host runs is overdue; else in how many
    // milliseconds to look again.
    bool Overdue(int &nNextLookMs);
    void ArmWatchdog();
    // The position in m_dqRequests of the request the host runs; -1 when it
    // runs none of them.
    int RunningRequest() const;
    void End(END_EN enEnd);
    // Waits (bounded) for the process to end and collects its status.
    void Reap(int nWaitMs);
    // How the process ended, in the language given.
    QString EndCause(int nLanguage) const;
    void ClosePipes();
    qint64 PausedNs() const;

    pid_t m_nPid = 0;
    int m_nInFd = -1;  // the answers
    int m_nOutFd = -1; // the requests
    clockid_t m_nCpuClock = 0;
    bool m_bCpuClock = false;
    LUA_HOST_PROGRESS_S *m_pProgress = nullptr;
    QSocketNotifier *m_pReadNotifier = nullptr;
    QSocketNotifier *m_pWriteNotifier = nullptr;
    QTimer m_objWatchdog;
    bool m_bReading = false;

    bool m_bFlushQueued = false;

    quint32 m_nNextSlot = 1;
    QHash<quint32, CLuaHostClient *> m_hashClients;

    std::string m_strOut;
    size_t m_nOutDone = 0;
    std::vector<char> m_vecIn;
    size_t m_nInLen = 0;
    std::deque<REQUEST_S> m_dqRequests;
    LUA_HOST_FRAME_S m_stAnswer;
    // Requests answered so far: the first of m_dqRequests is number
    // m_nAnswered + 1 of the host's count.
    quint64 m_nAnswered = 0;
    // The request the watchdog saw running, since when (wall clock) and how
    // much pausing had been by then.
    quint64 m_nWatchedStarted = 0;
    qint64 m_nWatchedSinceNs = 0;
    qint64 m_nWatchedPausedNs = 0;
    qint64 m_nPausedSinceNs = 0;
    qint64 m_nPausedTotalNs = 0;

    // After the end.
    END_EN m_enEnd = CLuaHostClient::END_NONE;
    bool m_bReaped = false;
    bool m_bDeleteWhenReaped = false;
    int m_nStatus = 0;
    double m_fEndCpuSeconds = 0.0;
};

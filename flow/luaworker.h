#pragma once

// One Lua state on a thread of its own, for CLuaManager. Everything that
// touches the state runs on that thread: building the sandbox, the script's
// main chunk, the calls, and the finalizers that the collector and the
// closing run. The owner hands a job over and waits for it up to a
// deadline. A job not back by then leaves the worker abandoned: the owner
// never hands it another job, and its thread, lowered to idle priority,
// closes the state and ends when (if ever) the script returns. So nothing a
// script does, neither a loop inside Lua's C library nor one in a finalizer
// (where no hook reaches), holds the owner past the deadline; and since the
// threads are detached, the process exit waits for none of them.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

struct lua_State;

class CLuaWorker
{
public:
    enum JOB_EN {
        JOB_OK,
        JOB_FAILED,  // the error text says why; the state is as the job left it
        JOB_OVERDUE, // not back in time: the worker is abandoned
    };

    // What a state's allocator and count hook share; plain data, since a
    // Lua error unwinds across the hook without running destructors.
    struct GUARD_S
    {
        size_t nUsed = 0;
        size_t nLimit = 0;
        int nBudgetMs = 0;
        long long nDeadlineNs = 0;
        bool bExpired = false;
    };

    // A worker with its thread started and no state yet; null when no
    // thread can be started.
    static std::shared_ptr<CLuaWorker> Start(size_t nMemoryLimit);
    ~CLuaWorker();

    CLuaWorker(const CLuaWorker &) = delete;
    CLuaWorker &operator=(const CLuaWorker &) = delete;

    // Builds the sandboxed state, runs the script's main chunk under the
    // time budget and checks MainProc; on success nRef is its registry
    // reference (LUA_NOREF when the global is nil). A failed load leaves no
    // state. nWaitMs bounds the owner's wait for the whole job.
    JOB_EN Load(const QByteArray &baScript, int nBudgetMs, int nWaitMs, int &nRef, QString &strErr);
    // Calls the function behind nRef with the arguments under the time
    // budget; on success the eight results replace the contents of
    // vecResults, which is otherwise left as it was.
    JOB_EN Call(int nRef, const QVector<double> &vecArgs, QVector<double> &vecResults, int nBudgetMs, int nWaitMs,
                QString &strErr);
    // Closes the state, running its pending finalizers, and waits for that
    // up to nWaitMs.
    JOB_EN Close(int nWaitMs);
    // Lets the worker go without waiting: its thread closes the state at
    // idle priority and ends. The owner hands it no job afterwards.
    void Release();

private:
    enum JOB_KIND_EN { JOB_LOAD, JOB_CALL, JOB_CLOSE };
    enum PHASE_EN { PHASE_IDLE, PHASE_QUEUED, PHASE_DONE };

    explicit CLuaWorker(size_t nMemoryLimit);

    // Owner side: hands the job over and waits for it.
    JOB_EN Submit(JOB_KIND_EN enKind, int nWaitMs);
    // Thread side.
    static void ThreadMain(std::shared_ptr<CLuaWorker> pSelf);
    void Serve();
    // Waits for the next job; false when the worker is to end.
    bool AwaitJob();
    void RunJob();
    void RunLoad();
    void RunCall();
    int guardedCall(int nArgs, int nResults);
    bool getLuaError(int nStatus, QString &strErr);
    void closeState();

    std::mutex m_objMutex;
    std::condition_variable m_objJobReady;
    std::condition_variable m_objJobDone;
    // The hand-over: the phase of the job, and who sleeps on the mutex's
    // condition instead of polling the phase.
    std::atomic<int> m_nPhase{PHASE_IDLE};
    std::atomic<bool> m_bThreadAsleep{false};
    std::atomic<bool> m_bOwnerAsleep{false};
    // Under the mutex.
    bool m_bReleased = false;
    bool m_bAbandoned = false;
    pid_t m_nThreadID = 0;

    // The job, written by the owner before it is queued.
    JOB_KIND_EN m_enKind = JOB_CALL;
    QByteArray m_baScript;
    std::vector<double> m_vecArgs;
    int m_nRef = 0;
    // The outcome, written by the thread before the job is done.
    bool m_bOk = false;
    QString m_strErr;
    std::vector<double> m_vecResults;

    // The thread's own.
    lua_State *m_pState = nullptr;
    GUARD_S m_stGuard;
};

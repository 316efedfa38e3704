#pragma once

// Runs one user script of the logic flow: a Lua 5.4 state with the base,
// math, string and table libraries only, whose script defines
// MainProc(x1, ..., x8) returning eight numbers; its globals live from one
// call to the next until the script is loaded again. Scripts come from
// flow files that users share and that load at start-up, so the state
// never lives in the program: it lives in a Lua script host process
// (korvant-luahost, see CLuaHostPool), under the guards of today's engine
// (a time budget for each load and call, a cap on the state's memory, text
// chunks only, the dangerous-code check here before anything is sent).
//
// What those guards cannot stop (a fault of the Lua library, a loop inside
// it or in a finalizer) ends or holds the host, which the program then
// kills: the script whose request it was running fails with the reason,
// and every script of that host loses its state. A script that had loaded
// is loaded again, in a fresh host, before its next call (its globals start
// over); one whose call ended its host goes to the quarantine host, and
// runs again there only after a pause that doubles with each host it has
// ended within CRASH_WINDOW_MS. After MAX_CRASHES_IN_WINDOW in that window
// it stays failed until it is loaded anew (edited, or its flow loaded
// again): runs that end well in between do not start the count over, so a
// script that crashes every other run stops too.
//
// A script's errors and the hosts it ended go to the log, condensed per
// script: the first at once, then counts every few seconds. Error texts
// from the host are shown and logged without control characters or
// broken UTF-8.
//
// Two ways to use it, from the GUI thread only:
// - without waiting (the flow's Lua node, the editor's test run):
//   startLoad, startCall and startClose send the request with the others
//   of the same pass of the event loop, and the answers come as signals, in
//   the order asked. One call is out at a time, so a slow script holds the
//   other scripts of its host for one call at most; the calls asked
//   meanwhile wait, and when more than a few wait, the newest replaces the
//   last one waiting.
// - waiting for the answer (tests, benchmarks): loadScript, callFunction and
//   closeScript return the outcome, each bounded as the host's watchdog
//   bounds it; a quit signal ends the wait at once.

#include "flow/luahostclient.h"
#include "flow/luahostpool.h"
#include "luahost/luahostprotocol.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <deque>

class CLuaHostProcess;

class CLuaManager : public QObject, private CLuaHostClient
{
    Q_OBJECT

public:
    enum HOST_EN {
        HOST_SHARED,  // one of the pool's hosts
        HOST_PRIVATE, // a host of its own, ended with the manager
    };

    // Budget of one load or call in a running flow; the editor's test run
    // may allow more.
    static constexpr int DEFAULT_TIME_BUDGET_MS = 200;
    static constexpr size_t DEFAULT_MEMORY_LIMIT = size_t(CLuaHostPool::SCRIPT_MEMORY_LIMIT);
    // The longest script a host takes, in bytes of UTF-8.
    static constexpr int MAX_SCRIPT_BYTES = int(LUA_HOST_MAX_SCRIPT);
    // Calls that may wait while one is out before they merge.
    static constexpr int MAX_WAITING_CALLS = 16;
    // Hosts a script may end within the window before it stays failed,
    // and the pause before it runs again after the first (doubled after
    // each further one in the window, up to the longest).
    static constexpr int MAX_CRASHES_IN_WINDOW = 5;
    static constexpr qint64 CRASH_WINDOW_MS = 10 * 60 * 1000;
    static constexpr qint64 CRASH_PAUSE_MS = 1000;
    static constexpr qint64 MAX_CRASH_PAUSE_MS = 60000;

    explicit CLuaManager(QObject *pParent = nullptr, HOST_EN enHost = HOST_SHARED);
    ~CLuaManager() override;

    bool loadScript(const QString &strScript, QString &strErr);
    bool callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                      QString &strErr);
    // Closes the loaded script's state now and waits, as for a call, for
    // the finalizers that closing runs; false with the reason when they do
    // not end in time. No script is loaded afterwards either way.
    bool closeScript(QString &strErr);

    void startLoad(const QString &strScript);
    void startCall(const QVector<double> &vecArgs);
    // Closes the loaded script's state, running its finalizers; answered by
    // siCloseFinished (at once when no state is held).
    void startClose();
    // Whether a request waits to be sent or for its answer.
    bool isBusy() const { return !m_vecPending.isEmpty() || !m_dqSent.empty(); }

    void setTimeBudget(int nMs) { m_nBudgetMs = nMs > 0 ? nMs : DEFAULT_TIME_BUDGET_MS; }
    void setMemoryLimit(size_t nBytes) { m_nMemoryLimit = nBytes; }
    // A script loaded, in its host or to be loaded again at the next call.
    bool isLoaded() const { return m_enState == STATE_LOADED || m_enState == STATE_LOST; }
    QString scriptText() const { return m_strScript; }
    // Why the last load failed; empty after a load that worked.
    QString loadError() const { return m_strLoadError; }
    // The host process that holds the script now, 0 when none does.
    qint64 hostPid() const;
    bool isQuarantined() const { return m_bQuarantined; }
    // Hosts the script has ended within the window up to now, since it
    // was last loaded anew.
    int crashesInWindow() const;
    // What the log calls the script after "Lua node ": the number its node
    // shows in the flow window.
    void setLogName(const QString &strName) { m_strLogName = strName; }
    QString logName() const { return m_strLogName; }

signals:
    // The answer to startLoad (and to loadScript).
    void siLoadFinished(bool bOk, const QString &strErr);
    // The answer to startCall (and to callFunction).
    void siCallFinished(bool bOk, const QVector<double> &vecResults, const QString &strErr);
    // The answer to startClose: false with the reason when the finalizers
    // did not end in time.
    void siCloseFinished(bool bOk, const QString &strErr);
    // The host ended while none of this script's requests was out: its
    // state is gone, and it is loaded again at the next call.
    void siScriptLost(const QString &strWhy);

private:

    enum STATE_EN {
        STATE_EMPTY,   // no script, or its load failed
        STATE_LOADING, // a load is on its way
        STATE_LOADED,  // the host holds the state
        STATE_LOST,    // it was loaded and its host ended: load again first
    };
    struct OP_S
    {
        LUA_HOST_FRAME_EN enKind = LUA_HOST_CALL;
        quint64 nGeneration = 0; // of the load that the op belongs to
        bool bReload = false;    // a load after the host ended: nobody asked for it
        QVector<double> vecArgs;
    };

    void OnHostAnswer(const LUA_HOST_FRAME_S &stAnswer) override;
    void OnHostEnded(const HOST_END_S &stEnd) override;
    // Sends what waits, as far as it may.
    void SendPending();
    void LogScriptError(const QString &strErr);
    // The script ended its host: counted, logged, and paused or given up.
    void NoteCrash(const HOST_END_S &stEnd);
    // Why a call cannot run before the crash pause is over; empty when it may.
    QString CrashPauseText() const;

    bool checkDangerousCode(const QString &strScript, QString &strFound);
    void Schedule();
    bool AttachHost(QString &strErr);
    void DetachHost();
    void FailPending(const QString &strWhy);
    // strLogWhy: the reason in English, when strWhy is in the user's language.
    void FailLoad(const QString &strWhy, const QString &strLogWhy = QString());
    void FinishCall(bool bOk, const QVector<double> &vecResults, const QString &strErr);
    bool CallOut() const;
    bool LoadOnItsWay() const;
    // Sends and waits until nothing of this manager waits any more.
    void WaitForAnswers();

    HOST_EN m_enHost;
    STATE_EN m_enState = STATE_EMPTY;
    QString m_strScript;
    QString m_strLoadError;
    quint64 m_nGeneration = 0;
    QVector<OP_S> m_vecPending;
    std::deque<OP_S> m_dqSent;
    bool m_bFlushRequested = false;
    QString m_strLogName = QStringLiteral("(unnamed)");
    // When the script ended a host (the monotonic clock), those within
    // the window; whether the last of them was ended by the watchdog.
    std::deque<qint64> m_dqCrashAtMs;
    bool m_bLastEndOverrun = false;
    // When a script that ended its host may run again (the monotonic
    // clock of app/elapsedclock.h, which tests move).
    qint64 m_nRunAgainAtMs = 0;

    QPointer<CLuaHostProcess> m_pHost;
    quint32 m_nSlot = 0;
    // The pool's host index (shared or quarantine); -1 while none is taken.
    int m_nHostIndex = -1;
    bool m_bQuarantined = false;
    CLuaHostProcess *m_pPrivateHost = nullptr;

    int m_nBudgetMs = DEFAULT_TIME_BUDGET_MS;
    size_t m_nMemoryLimit = DEFAULT_MEMORY_LIMIT;

    // The outcome of the newest answers, for the waiting calls.
    quint64 m_nCallsAnswered = 0;
    bool m_bLastCallOk = false;
    QVector<double> m_vecLastResults;
    QString m_strLastCallErr;
    QString m_strCloseErr;
};

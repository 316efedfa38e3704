#pragma once

// The Lua script hosts of the program's flow, from the GUI thread. The
// scripts share a few host processes, each new script going to the one
// that holds the fewest, so that a host that ends resets few scripts'
// globals. A script whose run ended its host moves to a host apart, the
// quarantine, until it is loaded anew: a script that breaks its host once
// then resets only others that did the same. A host starts when a script
// first needs it, and again after it ended.
//
// All hosts together, the editor's test run included, stay under one
// memory limit, split evenly and set on each host by the system. The flow's
// hosts keep one processor budget: when they have used more than their
// share of a core (allowing a short burst), they are paused until the share
// has caught up. Budgets of scripts count processor time, so a pause fails
// no script; a manager's calls wait meanwhile, and past a few the newest
// replaces the last. The requests of one pass of the
// event loop (the runs of one tick) go out together, one write a host.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

class CLuaHostProcess;
class CLuaManager;

class CLuaHostPool : public QObject
{
    Q_OBJECT

public:
    static constexpr int SHARED_HOSTS = 3;
    // The index of the quarantine host, after the shared ones.
    static constexpr int QUARANTINE_HOST = SHARED_HOSTS;
    static constexpr quint64 MEMORY_LIMIT = 256ull * 1024ull * 1024ull;
    // Each host's share: the shared ones, the quarantine and the host of
    // the editor's test run (one at a time: the editor is modal).
    static constexpr quint64 HOST_MEMORY_LIMIT = MEMORY_LIMIT / (SHARED_HOSTS + 2);
    // Share of one core that the hosts may use together, and the burst
    // (seconds of processor time) they may take at once.
    static constexpr double CPU_SHARE = 0.5;
    static constexpr double CPU_BURST_SECONDS = 0.5;

    // The program's pool, made at first use; it ends its hosts when the
    // application quits.
    static CLuaHostPool *Instance();

    // Where the host program is. Has a real default: korvant-luahost beside
    // the running program (the build folder, a portable copy), else in
    // <program folder>/../libexec/korvant (the installed layout). A test
    // that is not the program names the one it built.
    static void SetHostProgram(const QString &strPath);
    // The host program to start; empty, with the reason, when there is none.
    static QString HostProgram(QString &strErr);
    // A host for one manager alone (the editor's test run), started now;
    // null with the reason when it cannot start.
    static CLuaHostProcess *StartPrivateHost(QObject *pParent, QString &strErr);

    // The shared host with the fewest scripts; the manager counts as one of
    // its scripts until it releases the index.
    int TakeSharedIndex();
    void TakeIndex(int nIndex);
    void ReleaseIndex(int nIndex);
    // The running host of the index, started when need be; null with the
    // reason when it cannot start.
    CLuaHostProcess *RunningHost(int nIndex, QString &strErr);

    // The manager has requests to send: they go at the next pass of the
    // event loop, or when the processor budget allows.
    void RequestFlush(CLuaManager *pClient);
    // Kills every host; nothing starts afterwards.
    void Shutdown();
    // Processor time of the shared hosts so far, ended ones included.
    double CpuSeconds() const;
    // Requests the shared hosts have not answered yet.
    int RequestsOut() const;

private slots:
    void slFlush();
    void slHostEnded();
    void slBudgetTick();

private:
    // How often the budget is looked at while the hosts work.
    static constexpr int BUDGET_TICK_MS = 100;

    explicit CLuaHostPool(QObject *pParent);
    ~CLuaHostPool() override;
    void PauseHosts(bool bPause);

    QPointer<CLuaHostProcess> m_apHosts[SHARED_HOSTS + 1];
    int m_anClients[SHARED_HOSTS + 1] = {};
    QVector<QPointer<CLuaManager>> m_vecDirty;
    bool m_bFlushQueued = false;
    QTimer m_objBudgetTick;
    bool m_bPaused = false;
    qint64 m_nResumeAtNs = 0;
    bool m_bShutDown = false;

    double m_fEndedCpu = 0.0;
    double m_fCountedCpu = 0.0;
    double m_fTokens = CPU_BURST_SECONDS;
    qint64 m_nCountedNs = 0;
};

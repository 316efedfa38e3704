#pragma once

// The Lua script hosts of the program's flow, from the GUI thread: which
// host processes run, their memory and their processor time. The scripts
// share a few hosts, each new script going to the one that holds the
// fewest, so that a host that ends resets few scripts' globals. A script
// whose run ended its host moves to a host apart, the quarantine, until it
// is loaded anew: a script that breaks its host once then resets only
// others that did the same. A host starts when a script first needs it,
// and again after it ended. The pool knows hosts, not scripts: the scripts'
// managers ask it for a host and talk to that host themselves.
//
// All hosts together, the editor's test run included, stay under one
// memory limit, split evenly and set on each host by the system; within a
// host each script has a bound of its own, below the host's share. The
// flow's hosts keep under half a core together, each host a share of its
// own (see CLuaHostBudget): a host that has used more than its share
// (allowing a short burst) is paused until its share has caught up, and
// only that one. What a host used counts against its place in the pool
// also after it ended, so a script that crashes host after host pauses only
// its own place. Budgets of scripts count processor time, so a pause fails
// no script.

#include "flow/luahostbudget.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CLuaHostProcess;

class CLuaHostPool : public QObject
{
    Q_OBJECT

public:
    static constexpr int SHARED_HOSTS = 3;
    // The index of the quarantine host, after the shared ones.
    static constexpr int QUARANTINE_HOST = SHARED_HOSTS;
    static constexpr int HOST_PLACES = SHARED_HOSTS + 1;
    static constexpr quint64 MEMORY_LIMIT = 256ull * 1024ull * 1024ull;
    // Each host's share: the shared ones, the quarantine and the host of
    // the editor's test run (one at a time: the editor is modal).
    static constexpr quint64 HOST_MEMORY_LIMIT = MEMORY_LIMIT / (HOST_PLACES + 1);
    // One script's own bound: below what a host's scripts may hold
    // together, so that a script can reach it.
    static constexpr quint64 SCRIPT_MEMORY_LIMIT = 32ull * 1024ull * 1024ull;
    // Share of one core that the hosts may use together, each host its part.
    static constexpr double CPU_SHARE = CLuaHostBudget::CPU_SHARE;
    static constexpr double HOST_CPU_SHARE = CPU_SHARE / HOST_PLACES;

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
    // A host for one script alone (the editor's test run), started now;
    // null with the reason when it cannot start.
    static CLuaHostProcess *StartPrivateHost(QObject *pParent, QString &strErr);

    // The shared host with the fewest scripts; the caller counts as one of
    // its scripts until it releases the index.
    int TakeSharedIndex();
    void TakeIndex(int nIndex);
    void ReleaseIndex(int nIndex);
    // The running host of the index, started when need be (paused while its
    // place has used more than its share); null with the reason when it
    // cannot start.
    CLuaHostProcess *RunningHost(int nIndex, QString &strErr);

    // Kills every host; nothing starts afterwards.
    void Shutdown();
    // Processor time of the shared hosts so far, ended ones included.
    double CpuSeconds() const;
    // Requests the shared hosts have not answered yet.
    int RequestsOut() const;

private slots:
    void slHostEnded();
    void slBudgetTick();

private:
    // A place of the pool: its host, and what its hosts that ended used,
    // which stays with the place when the next one starts.
    struct PLACE_S
    {
        QPointer<CLuaHostProcess> pHost;
        int nClients = 0;
        double fEndedCpu = 0.0;
    };

    explicit CLuaHostPool(QObject *pParent);
    ~CLuaHostPool() override;
    double PlaceCpuSeconds(const PLACE_S &stPlace) const;
    void PausePlace(const PLACE_S &stPlace, bool bPause);
    void StartBudgetTick();

    PLACE_S m_astPlaces[HOST_PLACES];
    CLuaHostBudget m_objBudget{HOST_PLACES};
    // Looks at the budget while the hosts work.
    QTimer m_objBudgetTick;
    bool m_bShutDown = false;
};

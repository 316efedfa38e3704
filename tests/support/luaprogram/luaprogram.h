#pragma once

// The korvant program with Lua nodes in its flow, for the program tests and
// the benchmark of the Lua script hosts: flow files built from scripts, the
// demo profile pointing at one, and what the program's processes use.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum LUA_FEED_EN {
    LUA_FEED_NONE,   // nothing feeds the nodes: only their main chunks run
    LUA_FEED_NUMBER, // a number node holding 1 feeds X2 of every node: each runs once
    LUA_FEED_TIMER,  // that number, and a timer of 100 ms on T: ten runs a second
};

// The script nCount times.
QStringList RepeatScript(int nCount, const QString &strScript);

// A flow file with one Lua node per script, fed as asked.
QByteArray LuaFlowFile(const QStringList &lstScripts, LUA_FEED_EN enFeed);

// A serialized flow with the scripts put into its Lua nodes, in their order,
// and its timers set running every 100 ms: done in the file only, since in a
// live model they would run.
QByteArray FlowFileWithScripts(const QByteArray &objSerialized, const QStringList &lstScripts);

// Copies the program (with its script host) into strDir and writes there the
// English demo profile "cfg_flow.kel" whose flow is "flow.klcc" holding
// objFlow. The demo's slave moves to nSlavePort; its master polls a port
// where nobody listens. False with the reason.
bool PrepareLuaFlowProgram(const QString &strDir, const QString &strProgram, const QByteArray &objFlow,
                           quint16 nSlavePort, QString &strErr);

// What the system says of a process: whether it runs (a zombie does not),
// its resident size now and at its peak in KiB, its processor time.
struct PROCESS_STAT_S
{
    bool bRunning = false;
    qint64 nRssKb = 0;
    qint64 nPeakKb = 0;
    double fCpuSeconds = 0.0;
    // Of its children that ended and were reaped.
    double fReapedChildCpuSeconds = 0.0;
};
PROCESS_STAT_S ReadProcessStat(qint64 nPid);

// The running processes whose parent is nPid (the program's script hosts).
QList<qint64> ChildProcesses(qint64 nPid);

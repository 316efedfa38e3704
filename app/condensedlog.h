#pragma once

// Trouble that a peer can cause at any rate (refused, replaced or timed-out
// connections, a master's timeouts, a script's errors) reaches the log
// condensed by key (a channel, a node): the first event of a quiet key goes
// to the log at once as its own line; later ones are counted by kind, and
// one line per key with the counts is written once its window (10 s) is
// over. So a flood writes a line per key every 10 s, not one per event.
//
// Safe from any thread. The counts are written by a sweep on the
// application's thread even when no further event comes, and by
// FlushCondensedLogs() at the end.

#include <QString>

#include <functional>
#include <memory>

class CCondensedLog
{
public:
    static constexpr qint64 DEFAULT_WINDOW_MS = 10000;

    // strTopic heads every line ("Channel", "Lua node").
    explicit CCondensedLog(const QString &strTopic, qint64 nWindowMs = DEFAULT_WINDOW_MS);
    ~CCondensedLog();
    CCondensedLog(const CCondensedLog &) = delete;
    CCondensedLog &operator=(const CCondensedLog &) = delete;

    // One event of strKey. strLine is what the log says when the event is the
    // first of a quiet key; strKind names it in a count ("refused connections").
    void Report(const QString &strKey, const QString &strKind, const QString &strLine);
    // The same for events that come with every connection: the line is made
    // only when it is written, not for an event that is only counted.
    void Report(const QString &strKey, const QString &strKind, const std::function<QString()> &fnLine);

    // Writes the counts of every window that is over. The sweep calls it;
    // tests that move the monotonic clock call it themselves.
    void Sweep();

    // Writes every pending count now, over or not.
    void Flush();

    struct STATE_S;

private:
    std::shared_ptr<STATE_S> m_pState;
};

// Writes the pending counts of every condensed log; main calls it at the end,
// before the log file closes.
void FlushCondensedLogs();

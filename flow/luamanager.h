#pragma once

// Runs one user script of the logic flow: a Lua 5.4 state with the base,
// math, string and table libraries only, whose script defines
// MainProc(x1, ..., x8) returning eight numbers. Scripts come from flow
// files that users share and that load at start-up, so each state runs
// under guards: a wall-clock budget for every load and call (checked by an
// instruction-count hook that keeps failing once the budget is spent, so
// pcall inside the script cannot swallow it), a cap on the state's memory,
// and text chunks only. A guard that trips is an ordinary failure with an
// error text; the GUI thread gets control back. GUI thread only.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

struct lua_State;

class CLuaManager : public QObject
{
    Q_OBJECT

public:
    // Budget of one load or call in a running flow; the editor's test run
    // may allow more.
    static constexpr int DEFAULT_TIME_BUDGET_MS = 200;
    static constexpr size_t DEFAULT_MEMORY_LIMIT = 64u * 1024u * 1024u;

    explicit CLuaManager(QObject *pParent = nullptr);
    ~CLuaManager() override;

    bool loadScript(const QString &strScript, QString &strErr);
    bool callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                      QString &strErr);

    void setTimeBudget(int nMs) { m_stGuard.nBudgetMs = nMs > 0 ? nMs : DEFAULT_TIME_BUDGET_MS; }
    void setMemoryLimit(size_t nBytes) { m_stGuard.nLimit = nBytes; }
    bool isLoaded() const { return m_pState != nullptr; }
    QString scriptText() const { return m_strScript; }

    // What a state's allocator and count hook share; plain data, since a
    // Lua error unwinds across the hook without running destructors.
    struct GUARD_S
    {
        size_t nUsed = 0;
        size_t nLimit = DEFAULT_MEMORY_LIMIT;
        int nBudgetMs = DEFAULT_TIME_BUDGET_MS;
        long long nDeadlineNs = 0;
        bool bExpired = false;
    };

private:
    bool checkDangerousCode(const QString &strScript, QString &strFound);
    bool checkMainProc(QString &strErr);
    bool getLuaError(int nStatus, QString &strErr);
    void closeState();
    // Runs the function on the stack top under the time guard.
    int guardedCall(int nArgs, int nResults);

    lua_State *m_pState = nullptr;
    QString m_strScript;
    QHash<QString, int> m_hashFunctions;
    GUARD_S m_stGuard;
};

#pragma once

// Runs one user script of the logic flow: a Lua 5.4 state with the base,
// math, string and table libraries only, whose script defines
// MainProc(x1, ..., x8) returning eight numbers. Scripts come from flow
// files that users share and that load at start-up, so each state runs
// under guards: a wall-clock budget for every load and call (checked by an
// instruction-count hook that keeps failing once the budget is spent, so
// pcall inside the script cannot swallow it), a cap on the state's memory,
// and text chunks only. A guard that trips is an ordinary failure with an
// error text.
//
// The state itself lives on a worker thread of its own (CLuaWorker), so
// that what no hook sees, a loop inside Lua's C library or in a finalizer,
// cannot hold the caller either: a load or call not back within its budget
// plus a short grace fails, and its state is abandoned; the script stays
// failed until it is loaded again. A quit signal (SIGTERM, SIGINT) ends
// such a wait at once, so that the program can end. Closing a state never
// waits: its thread closes it. The manager itself is used from the GUI
// thread only.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class CLuaWorker;

class CLuaManager : public QObject
{
    Q_OBJECT

public:
    // Budget of one load or call in a running flow; the editor's test run
    // may allow more.
    static constexpr int DEFAULT_TIME_BUDGET_MS = 200;
    // How long past its budget the caller waits for a load, call or close
    // before it gives the state up; covers the hook's interval and the
    // unwinding of the error. A sanitizer build runs every step several
    // times slower, and its grace grows alike.
#ifdef KORVANT_SANITIZED_BUILD
    static constexpr int OVERDUE_GRACE_MS = 250;
#else
    static constexpr int OVERDUE_GRACE_MS = 100;
#endif
    static constexpr size_t DEFAULT_MEMORY_LIMIT = 64u * 1024u * 1024u;

    explicit CLuaManager(QObject *pParent = nullptr);
    ~CLuaManager() override;

    bool loadScript(const QString &strScript, QString &strErr);
    bool callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                      QString &strErr);
    // Closes the loaded script's state now and waits, as for a call, for
    // the finalizers that closing runs; false with the reason when they do
    // not end in time. No script is loaded afterwards either way.
    bool closeScript(QString &strErr);

    void setTimeBudget(int nMs) { m_nBudgetMs = nMs > 0 ? nMs : DEFAULT_TIME_BUDGET_MS; }
    void setMemoryLimit(size_t nBytes) { m_nMemoryLimit = nBytes; }
    bool isLoaded() const { return m_pWorker != nullptr; }
    QString scriptText() const { return m_strScript; }

private:
    bool checkDangerousCode(const QString &strScript, QString &strFound);
    // Lets the state go without waiting; its thread closes it.
    void closeState();
    // The state's job did not come back in time: it is given up.
    void abandonState();
    int waitMs() const { return m_nBudgetMs + OVERDUE_GRACE_MS; }

    std::shared_ptr<CLuaWorker> m_pWorker;
    QString m_strScript;
    QHash<QString, int> m_hashFunctions;
    int m_nBudgetMs = DEFAULT_TIME_BUDGET_MS;
    size_t m_nMemoryLimit = DEFAULT_MEMORY_LIMIT;
    // A call overran and its state was given up: calls fail until the
    // next load.
    bool m_bStopped = false;
};

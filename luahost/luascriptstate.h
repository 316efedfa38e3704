#pragma once

// One user script of the logic flow inside the Lua script host: a Lua 5.4
// state with the base, math, string and table libraries only, whose script
// defines MainProc(x1, ..., x8) returning eight numbers. Each load and call
// runs under guards: a budget of processor time (checked by an
// instruction-count hook that keeps failing once the budget is spent, so
// pcall inside the script cannot swallow it; processor time, so that a busy
// machine or a host held by the program's processor budget fails no script
// that would have finished), a cap on the state's memory, and text chunks
// only. A guard that trips is an ordinary failure with an error text. What
// no guard reaches (a loop inside the C library or in a finalizer, a fault
// of the library) is the program's to end: it kills the whole host.

#include <cstddef>
#include <string>

struct lua_State;

class CLuaScriptState
{
public:
    // What the state's allocator and count hook share; plain data, since a
    // Lua error unwinds across the hook without running destructors.
    struct GUARD_S
    {
        size_t nUsed = 0;
        size_t nLimit = 0;
        int nBudgetMs = 0;
        unsigned long long nDeadlineCpuNs = 0;
        bool bExpired = false;
    };

    static constexpr int RESULT_COUNT = 8;

    CLuaScriptState() = default;
    ~CLuaScriptState();
    CLuaScriptState(const CLuaScriptState &) = delete;
    CLuaScriptState &operator=(const CLuaScriptState &) = delete;

    // Builds a fresh sandboxed state (closing the one before), runs the
    // script's main chunk under the budget and checks MainProc. A failed
    // load leaves no state. The budget counts from nStartCpuNs, the host's
    // processor time when the request started.
    bool Load(const std::string &strScript, int nBudgetMs, unsigned long long nStartCpuNs, size_t nMemoryLimit,
              std::string &strErr);
    // Calls MainProc with the arguments under the budget; on success the
    // eight results are in adResults. A failed call keeps the state as the
    // call left it.
    bool Call(const double *pArgs, size_t nArgs, int nBudgetMs, unsigned long long nStartCpuNs,
              double (&adResults)[RESULT_COUNT], std::string &strErr);
    // Closes the state, running its pending finalizers.
    void Close();
    bool IsLoaded() const { return m_pState != nullptr; }

private:
    int guardedCall(int nArgs, int nResults, unsigned long long nStartCpuNs);

    lua_State *m_pState = nullptr;
    int m_nMainProcRef = 0;
    GUARD_S m_stGuard;
};

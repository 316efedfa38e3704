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
//
// The scripts of one host share its memory without taking from each other:
// what a state holds is granted to it from the host's budget (in steps, as
// it grows) and stays its own until it is closed, so a script that grows
// finds the host's budget spent and fails alone, while its neighbours keep
// what they hold. print writes at most PRINT_BYTES_PER_REQUEST bytes a
// request to the host's standard output and counts the rest.

#include <cstddef>
#include <string>

struct lua_State;

class CLuaScriptState
{
public:
    // The memory a host's states are granted from; one per host.
    struct HOST_MEMORY_S
    {
        size_t nFree = 0;
    };
    // What the state's allocator, count hook and print share; plain data,
    // since a Lua error unwinds across them without running destructors.
    struct GUARD_S
    {
        size_t nUsed = 0;      // the heap its blocks take
        size_t nLimit = 0;     // its own bound
        size_t nGranted = 0;   // taken from the host's budget, at least nUsed
        HOST_MEMORY_S *pHost = nullptr;
        int nBudgetMs = 0;
        unsigned long long nDeadlineCpuNs = 0;
        bool bExpired = false;
        size_t nPrinted = 0;   // in the request that runs
        size_t nPrintLeftOut = 0;
        bool bPrintLineOpen = false; // what it printed last ends inside a line
    };

    static constexpr int RESULT_COUNT = 8;
    static constexpr size_t PRINT_BYTES_PER_REQUEST = 4096;
    // A state's grant grows by at least this much at a time.
    static constexpr size_t GRANT_STEP = 256 * 1024;

    // pHost: the host's budget; none (a test of one state) grants all asked.
    explicit CLuaScriptState(HOST_MEMORY_S *pHost = nullptr) : m_pHost(pHost) {}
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
    // Closes the state, running its pending finalizers, and gives its
    // grant back to the host.
    void Close();
    bool IsLoaded() const { return m_pState != nullptr; }

private:
    int guardedCall(int nArgs, int nResults, unsigned long long nStartCpuNs);

    HOST_MEMORY_S *m_pHost;
    lua_State *m_pState = nullptr;
    int m_nMainProcRef = 0;
    GUARD_S m_stGuard;
};

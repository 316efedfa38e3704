#include "flow/luaworker.h"

#include "app/platform/quitsignalnotifier.h"

#include <lua.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace {

using std::chrono::steady_clock;

// Instructions between two looks at the clock; small enough that a budget
// of 200 ms is kept within a few milliseconds, large enough to cost little.
constexpr int HOOK_COUNT = 10000;
// How long either side polls for the other before it sleeps: a small
// MainProc comes back well within it, while waking a sleeping thread would
// cost several times the call.
constexpr std::chrono::nanoseconds SPIN_TIME{50000};
// How often a long wait looks whether a quit signal has come, which ends
// the wait at once so that the program can end.
constexpr std::chrono::milliseconds QUIT_POLL{20};

long long NowNs()
{
    timespec stNow{};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return static_cast<long long>(stNow.tv_sec) * 1000000000LL + stNow.tv_nsec;
}

// The state's allocator: refuses to grow past the limit, which Lua turns
// into a "not enough memory" error.
void *GuardedAlloc(void *pUd, void *pBlock, size_t nOldSize, size_t nNewSize)
{
    auto *pGuard = static_cast<CLuaWorker::GUARD_S *>(pUd);
    const size_t nOld = pBlock != nullptr ? nOldSize : 0;
    if (nNewSize == 0) {
        std::free(pBlock);
        pGuard->nUsed -= nOld;
        return nullptr;
    }
    if (nNewSize > nOld && pGuard->nUsed - nOld + nNewSize > pGuard->nLimit)
        return nullptr;
    void *pNew = std::realloc(pBlock, nNewSize);
    if (pNew != nullptr)
        pGuard->nUsed = pGuard->nUsed - nOld + nNewSize;
    return pNew;
}

void CountHook(lua_State *pState, lua_Debug *)
{
    void *pUd = nullptr;
    lua_getallocf(pState, &pUd);
    auto *pGuard = static_cast<CLuaWorker::GUARD_S *>(pUd);
    if (!pGuard->bExpired && NowNs() < pGuard->nDeadlineNs)
        return;
    // From now on every instruction fails, so a pcall in the script can
    // catch the error but never run on.
    if (!pGuard->bExpired) {
        pGuard->bExpired = true;
        lua_sethook(pState, CountHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(pState, "the script ran longer than %d ms", pGuard->nBudgetMs);
}

QString ErrorText(lua_State *pState)
{
    size_t nLen = 0;
    const char *pText = lua_type(pState, -1) == LUA_TSTRING || lua_type(pState, -1) == LUA_TNUMBER
        ? lua_tolstring(pState, -1, &nLen) : nullptr;
    return pText != nullptr ? QString::fromUtf8(pText, int(nLen)) : QString();
}

// The steps of a load once the state exists, in one protected call: an
// error or a refused allocation anywhere, in a metamethod that the script
// put on its globals too, fails the load instead of ending the process.
// Argument: the script text; result: the registry reference of MainProc.
int LoadSteps(lua_State *pState)
{
    const auto *pScript = static_cast<const QByteArray *>(lua_touserdata(pState, 1));
    lua_settop(pState, 0);
    // Only these four; package (require, C modules), io, os, debug,
    // coroutine and utf8 are never opened.
    luaL_requiref(pState, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(pState, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(pState, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(pState, LUA_TABLIBNAME, luaopen_table, 1);
    lua_settop(pState, 0);
    for (const char *szName : {"io", "os", "debug", "load", "loadfile", "dofile"}) {
        lua_pushnil(pState);
        lua_setglobal(pState, szName);
    }
    // Text only: a precompiled chunk could break the interpreter. Named
    // after its own text, as luaL_loadstring names it.
    const char *pText = pScript->constData();
    if (luaL_loadbufferx(pState, pText, std::strlen(pText), pText, "t") != LUA_OK)
        return lua_error(pState);
    lua_call(pState, 0, 0);

    lua_getglobal(pState, "MainProc");
    if (lua_type(pState, -1) != LUA_TFUNCTION) {
        lua_pushliteral(pState, "The required 'MainProc' function was not found in the script.");
        return lua_error(pState);
    }
    lua_Debug stInfo;
    lua_getinfo(pState, ">u", &stInfo);
    if (stInfo.nparams != 8) {
        lua_pushfstring(pState, "The 'MainProc' function must accept 8 parameters, but it declares %d.",
                        int(stInfo.nparams));
        return lua_error(pState);
    }
    lua_getglobal(pState, "MainProc");
    int nRef = LUA_NOREF;
    if (lua_type(pState, -1) != LUA_TNIL)
        nRef = luaL_ref(pState, LUA_REGISTRYINDEX);
    else
        lua_pop(pState, 1);
    lua_pushinteger(pState, nRef);
    return 1;
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls fnDone for a short while; whether it came true.
template <typename Pred>
bool SpinFor(Pred fnDone)
{
    const steady_clock::time_point tEnd = steady_clock::now() + SPIN_TIME;
    do {
        for (int i = 0; i < 64; ++i) {
            if (fnDone())
                return true;
            CpuRelax();
        }
    } while (steady_clock::now() < tEnd);
    return fnDone();
}

// A thread that runs only when nothing else wants the processor: where a
// script is stuck for good, it costs the program nothing else. 0 names the
// calling thread.
void LowerToIdlePriority(pid_t nThreadID)
{
    sched_param stParam{};
    stParam.sched_priority = 0;
    sched_setscheduler(nThreadID, SCHED_IDLE, &stParam);
}

} // namespace

std::shared_ptr<CLuaWorker> CLuaWorker::Start(size_t nMemoryLimit)
{
    std::shared_ptr<CLuaWorker> pWorker(new CLuaWorker(nMemoryLimit));
    try {
        std::thread(&CLuaWorker::ThreadMain, pWorker).detach();
    } catch (const std::system_error &) {
        return nullptr;
    }
    return pWorker;
}

CLuaWorker::CLuaWorker(size_t nMemoryLimit)
{
    m_stGuard.nLimit = nMemoryLimit;
    m_vecResults.reserve(8);
}

CLuaWorker::~CLuaWorker()
{
    // The thread has ended or never started; either way nothing else
    // touches the state now.
    closeState();
}

CLuaWorker::JOB_EN CLuaWorker::Load(const QByteArray &baScript, int nBudgetMs, int nWaitMs, int &nRef,
                                    QString &strErr)
{
    m_baScript = baScript;
    m_stGuard.nBudgetMs = nBudgetMs;
    const JOB_EN enResult = Submit(JOB_LOAD, nWaitMs);
    if (enResult == JOB_OVERDUE)
        return enResult;
    m_baScript.clear();
    if (enResult == JOB_OK)
        nRef = m_nRef;
    else
        strErr = m_strErr;
    return enResult;
}

CLuaWorker::JOB_EN CLuaWorker::Call(int nRef, const QVector<double> &vecArgs, QVector<double> &vecResults,
                                    int nBudgetMs, int nWaitMs, QString &strErr)
{
    m_nRef = nRef;
    m_vecArgs.assign(vecArgs.cbegin(), vecArgs.cend());
    m_stGuard.nBudgetMs = nBudgetMs;
    const JOB_EN enResult = Submit(JOB_CALL, nWaitMs);
    if (enResult == JOB_OK) {
        vecResults.resize(0);
        for (double fResult : m_vecResults)
            vecResults.append(fResult);
    } else if (enResult == JOB_FAILED) {
        strErr = m_strErr;
    }
    return enResult;
}

CLuaWorker::JOB_EN CLuaWorker::Close(int nWaitMs)
{
    return Submit(JOB_CLOSE, nWaitMs);
}

void CLuaWorker::Release()
{
    {
        std::lock_guard<std::mutex> objGuard(m_objMutex);
        m_bReleased = true;
    }
    m_objJobReady.notify_one();
}

CLuaWorker::JOB_EN CLuaWorker::Submit(JOB_KIND_EN enKind, int nWaitMs)
{
    m_enKind = enKind;
    // Either this sees the thread asleep, or the thread sees the job
    // before it sleeps: both are sequentially consistent.
    m_nPhase.store(PHASE_QUEUED);
    if (m_bThreadAsleep.load()) {
        std::lock_guard<std::mutex> objGuard(m_objMutex);
        m_objJobReady.notify_one();
    }

    const auto isDone = [this] { return m_nPhase.load() == PHASE_DONE; };
    if (!SpinFor(isDone)) {
        const steady_clock::time_point tStart = steady_clock::now();
        const steady_clock::time_point tDeadline = tStart + std::chrono::milliseconds(nWaitMs);
        std::unique_lock<std::mutex> objLock(m_objMutex);
        m_bOwnerAsleep.store(true);
        while (!isDone()) {
            const steady_clock::time_point tNow = steady_clock::now();
            const bool bQuit = tNow - tStart >= QUIT_POLL && CQuitSignalNotifier::IsQuitRequested();
            if (tNow >= tDeadline || bQuit) {
                // The thread cannot end before it takes the lock, so its id
                // is still its own here.
                m_bOwnerAsleep.store(false);
                m_bAbandoned = true;
                if (m_nThreadID != 0)
                    LowerToIdlePriority(m_nThreadID);
                return JOB_OVERDUE;
            }
            m_objJobDone.wait_until(objLock, std::min(tDeadline, tNow + QUIT_POLL));
        }
        m_bOwnerAsleep.store(false);
    }
    m_nPhase.store(PHASE_IDLE, std::memory_order_relaxed);
    return m_bOk ? JOB_OK : JOB_FAILED;
}

void CLuaWorker::ThreadMain(std::shared_ptr<CLuaWorker> pSelf)
{
    pSelf->Serve();
}

void CLuaWorker::Serve()
{
    {
        std::lock_guard<std::mutex> objGuard(m_objMutex);
        m_nThreadID = gettid();
    }
    while (AwaitJob()) {
        RunJob();
        m_nPhase.store(PHASE_DONE);
        if (m_bOwnerAsleep.load()) {
            std::lock_guard<std::mutex> objGuard(m_objMutex);
            m_objJobDone.notify_one();
        }
    }
    // Released or abandoned: closing may run finalizers that never end, so
    // it runs only when nothing else wants the processor.
    LowerToIdlePriority(0);
    closeState();
}

bool CLuaWorker::AwaitJob()
{
    const auto isQueued = [this] { return m_nPhase.load() == PHASE_QUEUED; };
    // A node that runs again right away finds the thread awake.
    SpinFor(isQueued);
    std::unique_lock<std::mutex> objLock(m_objMutex);
    m_bThreadAsleep.store(true);
    m_objJobReady.wait(objLock, [&] { return isQueued() || m_bReleased || m_bAbandoned; });
    m_bThreadAsleep.store(false);
    return isQueued() && !m_bReleased && !m_bAbandoned;
}

void CLuaWorker::RunJob()
{
    switch (m_enKind) {
    case JOB_LOAD:
        RunLoad();
        break;
    case JOB_CALL:
        RunCall();
        break;
    case JOB_CLOSE:
        closeState();
        m_bOk = true;
        break;
    }
}

void CLuaWorker::RunLoad()
{
    m_bOk = false;
    closeState();
    m_stGuard.nUsed = 0;
    m_pState = lua_newstate(GuardedAlloc, &m_stGuard);
    if (m_pState == nullptr) {
        m_strErr = QStringLiteral("Unable to create Lua state machine!");
        return;
    }
    lua_pushcfunction(m_pState, LoadSteps);
    lua_pushlightuserdata(m_pState, &m_baScript);
    if (getLuaError(guardedCall(1, 1), m_strErr)) {
        closeState();
        return;
    }
    m_nRef = int(lua_tointeger(m_pState, -1));
    lua_settop(m_pState, 0);
    m_bOk = true;
}

void CLuaWorker::RunCall()
{
    m_bOk = false;
    const int nBase = lua_gettop(m_pState);
    const int nArgs = int(m_vecArgs.size());
    if (!lua_checkstack(m_pState, nArgs + 1)) {
        m_strErr = QStringLiteral("not enough memory");
        return;
    }
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, m_nRef);
    for (double fArg : m_vecArgs)
        lua_pushnumber(m_pState, fArg);
    const int nStatus = guardedCall(nArgs, LUA_MULTRET);
    if (nStatus != LUA_OK) {
        m_strErr = ErrorText(m_pState);
        lua_settop(m_pState, nBase);
        return;
    }
    const int nCount = lua_gettop(m_pState) - nBase;
    if (nCount != 8) {
        m_strErr = QStringLiteral("8 return values are required, but only %1 were returned.").arg(nCount);
        lua_settop(m_pState, nBase);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        if (!lua_isnumber(m_pState, nBase + 1 + i)) {
            m_strErr = QStringLiteral("Return value %1 is not numeric type.").arg(i + 1);
            lua_settop(m_pState, nBase);
            return;
        }
    }
    m_vecResults.clear();
    for (int i = 0; i < 8; ++i)
        m_vecResults.push_back(lua_tonumberx(m_pState, nBase + 1 + i, nullptr));
    lua_settop(m_pState, nBase);
    m_bOk = true;
}

int CLuaWorker::guardedCall(int nArgs, int nResults)
{
    m_stGuard.bExpired = false;
    m_stGuard.nDeadlineNs = NowNs() + static_cast<long long>(m_stGuard.nBudgetMs) * 1000000LL;
    lua_sethook(m_pState, CountHook, LUA_MASKCOUNT, HOOK_COUNT);
    const int nStatus = lua_pcall(m_pState, nArgs, nResults, 0);
    lua_sethook(m_pState, nullptr, 0, 0);
    return nStatus;
}

bool CLuaWorker::getLuaError(int nStatus, QString &strErr)
{
    if (nStatus == LUA_OK)
        return false;
    strErr = ErrorText(m_pState);
    lua_pop(m_pState, 1);
    return true;
}

void CLuaWorker::closeState()
{
    if (m_pState == nullptr)
        return;
    lua_close(m_pState);
    m_pState = nullptr;
}

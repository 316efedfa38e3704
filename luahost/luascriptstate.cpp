#include "luahost/luascriptstate.h"

#include "luahost/luahostprotocol.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Instructions between two looks at the clock; small enough that a budget
// of 200 ms is kept within a few milliseconds, large enough to cost little.
constexpr int HOOK_COUNT = 10000;

const char *const NOT_INITIALIZED = "Lua state machine not initialized.";

const char *const NO_ROOM = "The script host has no memory left for another script.";

// The heap a block of nSize bytes takes, as the C library lays it out: a
// header and 16-byte steps, whole pages for the large blocks it maps. Lua
// gives every block's size back when it frees it, so the count stays exact.
size_t BlockBytes(size_t nSize)
{
    constexpr size_t MAPPED_FROM = 256 * 1024; // the host's M_MMAP_THRESHOLD
    constexpr size_t PAGE = 4096;
    if (nSize >= MAPPED_FROM)
        return (nSize + 16 + PAGE - 1) & ~(PAGE - 1);
    return std::max<size_t>(32, (nSize + 8 + 15) & ~size_t(15));
}

// Takes what the state needs beyond its grant from the host's budget: a
// step at a time, or just what is needed when less than a step is left.
bool Grant(CLuaScriptState::GUARD_S &stGuard, size_t nNeeded)
{
    if (nNeeded <= stGuard.nGranted)
        return true;
    const size_t nShort = nNeeded - stGuard.nGranted;
    if (stGuard.pHost == nullptr) {
        stGuard.nGranted = nNeeded;
        return true;
    }
    size_t &nFree = stGuard.pHost->nFree;
    const size_t nStep = std::max(nShort, CLuaScriptState::GRANT_STEP);
    const size_t nTake = nStep <= nFree ? nStep : nShort;
    if (nTake > nFree)
        return false;
    nFree -= nTake;
    stGuard.nGranted += nTake;
    return true;
}

// The state's allocator: refuses to grow past the state's own limit or past
// what the host can grant it, which Lua turns into a "not enough memory"
// error (after a full collection of its own garbage).
void *GuardedAlloc(void *pUd, void *pBlock, size_t nOldSize, size_t nNewSize)
{
    auto *pGuard = static_cast<CLuaScriptState::GUARD_S *>(pUd);
    const size_t nOld = pBlock != nullptr ? BlockBytes(nOldSize) : 0;
    if (nNewSize == 0) {
        std::free(pBlock);
        pGuard->nUsed -= nOld;
        return nullptr;
    }
    const size_t nNew = BlockBytes(nNewSize);
    const size_t nAfter = pGuard->nUsed - nOld + nNew;
    if (nNew > nOld && (nAfter > pGuard->nLimit || !Grant(*pGuard, nAfter)))
        return nullptr;
    void *pNew = std::realloc(pBlock, nNewSize);
    if (pNew != nullptr)
        pGuard->nUsed = nAfter;
    return pNew;
}

// print, bounded: the arguments as the base library writes them, up to the
// request's share; the bytes past it are only counted.
int BoundedPrint(lua_State *pState)
{
    void *pUd = nullptr;
    lua_getallocf(pState, &pUd);
    auto *pGuard = static_cast<CLuaScriptState::GUARD_S *>(pUd);
    const int nArgs = lua_gettop(pState);
    const auto write = [pGuard](const char *pText, size_t nLen) {
        const size_t nRoom = CLuaScriptState::PRINT_BYTES_PER_REQUEST - std::min(pGuard->nPrinted,
                                                                                   CLuaScriptState::PRINT_BYTES_PER_REQUEST);
        const size_t nWrite = std::min(nRoom, nLen);
        if (nWrite > 0) {
            std::fwrite(pText, 1, nWrite, stdout);
            pGuard->bPrintLineOpen = pText[nWrite - 1] != '\n';
        }
        pGuard->nPrinted += nWrite;
        pGuard->nPrintLeftOut += nLen - nWrite;
    };
    for (int i = 1; i <= nArgs; ++i) {
        size_t nLen = 0;
        const char *pText = luaL_tolstring(pState, i, &nLen);
        if (i > 1)
            write("\t", 1);
        write(pText, nLen);
        lua_pop(pState, 1);
    }
    write("\n", 1);
    std::fflush(stdout);
    return 0;
}

void CountHook(lua_State *pState, lua_Debug *)
{
    void *pUd = nullptr;
    lua_getallocf(pState, &pUd);
    auto *pGuard = static_cast<CLuaScriptState::GUARD_S *>(pUd);
    if (!pGuard->bExpired && LuaHostCpuNs() < pGuard->nDeadlineCpuNs)
        return;
    // From now on every instruction fails, so a pcall in the script can
    // catch the error but never run on.
    if (!pGuard->bExpired) {
        pGuard->bExpired = true;
        lua_sethook(pState, CountHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(pState, "the script ran longer than %d ms", pGuard->nBudgetMs);
}

// The error value on the top as text: a value that is neither a string nor
// a number gives the empty text.
std::string ErrorText(lua_State *pState)
{
    size_t nLen = 0;
    const int nType = lua_type(pState, -1);
    const char *pText = nType == LUA_TSTRING || nType == LUA_TNUMBER ? lua_tolstring(pState, -1, &nLen) : nullptr;
    return pText != nullptr ? std::string(pText, nLen) : std::string();
}

// The steps of a load once the state exists, in one protected call: an
// error or a refused allocation anywhere, in a metamethod that the script
// put on its globals too, fails the load instead of ending the host.
// Argument: the script text; result: the registry reference of MainProc.
int LoadSteps(lua_State *pState)
{
    const auto *pScript = static_cast<const std::string *>(lua_touserdata(pState, 1));
    lua_settop(pState, 0);
    // Only these four; package (require, C modules), io, os, debug,
    // coroutine and utf8 are never opened.
    luaL_requiref(pState, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(pState, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(pState, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(pState, LUA_TABLIBNAME, luaopen_table, 1);
    lua_settop(pState, 0);
    lua_register(pState, "print", BoundedPrint);
    for (const char *szName : {"io", "os", "debug", "load", "loadfile", "dofile"}) {
        lua_pushnil(pState);
        lua_setglobal(pState, szName);
    }
    // Text only: a precompiled chunk could break the interpreter. Named
    // after its own text up to the first zero byte, as a C string names it.
    const char *pText = pScript->c_str();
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

} // namespace

CLuaScriptState::~CLuaScriptState()
{
    Close();
}

bool CLuaScriptState::Load(const std::string &strScript, int nBudgetMs, unsigned long long nStartCpuNs,
                           size_t nMemoryLimit, std::string &strErr)
{
    Close();
    m_stGuard = GUARD_S{};
    m_stGuard.nLimit = nMemoryLimit;
    m_stGuard.nBudgetMs = nBudgetMs;
    m_stGuard.pHost = m_pHost;
    // A state starts with a step of its own; a host that has not even that
    // left refuses the script rather than let it take from the others.
    if (!Grant(m_stGuard, GRANT_STEP)) {
        strErr = NO_ROOM;
        return false;
    }
    m_pState = lua_newstate(GuardedAlloc, &m_stGuard);
    if (m_pState == nullptr) {
        strErr = "Unable to create Lua state machine!";
        Close();
        return false;
    }
    lua_pushcfunction(m_pState, LoadSteps);
    lua_pushlightuserdata(m_pState, const_cast<std::string *>(&strScript));
    if (guardedCall(1, 1, nStartCpuNs) != LUA_OK) {
        strErr = ErrorText(m_pState);
        Close();
        return false;
    }
    m_nMainProcRef = int(lua_tointeger(m_pState, -1));
    lua_settop(m_pState, 0);
    return true;
}

bool CLuaScriptState::Call(const double *pArgs, size_t nArgs, int nBudgetMs, unsigned long long nStartCpuNs,
                           double (&adResults)[RESULT_COUNT], std::string &strErr)
{
    if (m_pState == nullptr) {
        strErr = NOT_INITIALIZED;
        return false;
    }
    m_stGuard.nBudgetMs = nBudgetMs;
    const int nBase = lua_gettop(m_pState);
    if (!lua_checkstack(m_pState, int(nArgs) + 1)) {
        strErr = "not enough memory";
        return false;
    }
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, m_nMainProcRef);
    for (size_t i = 0; i < nArgs; ++i)
        lua_pushnumber(m_pState, pArgs[i]);
    if (guardedCall(int(nArgs), LUA_MULTRET, nStartCpuNs) != LUA_OK) {
        strErr = ErrorText(m_pState);
        lua_settop(m_pState, nBase);
        return false;
    }
    const int nCount = lua_gettop(m_pState) - nBase;
    if (nCount != RESULT_COUNT) {
        strErr = "8 return values are required, but only " + std::to_string(nCount) + " were returned.";
        lua_settop(m_pState, nBase);
        return false;
    }
    for (int i = 0; i < RESULT_COUNT; ++i) {
        if (!lua_isnumber(m_pState, nBase + 1 + i)) {
            strErr = "Return value " + std::to_string(i + 1) + " is not numeric type.";
            lua_settop(m_pState, nBase);
            return false;
        }
    }
    for (int i = 0; i < RESULT_COUNT; ++i)
        adResults[i] = lua_tonumberx(m_pState, nBase + 1 + i, nullptr);
    lua_settop(m_pState, nBase);
    return true;
}

void CLuaScriptState::Close()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
    m_pState = nullptr;
    m_nMainProcRef = 0;
    if (m_stGuard.pHost != nullptr)
        m_stGuard.pHost->nFree += m_stGuard.nGranted;
    m_stGuard.nGranted = 0;
    m_stGuard.pHost = nullptr;
}

int CLuaScriptState::guardedCall(int nArgs, int nResults, unsigned long long nStartCpuNs)
{
    m_stGuard.bExpired = false;
    m_stGuard.nDeadlineCpuNs = nStartCpuNs + static_cast<unsigned long long>(m_stGuard.nBudgetMs) * 1000000ull;
    m_stGuard.nPrinted = 0;
    m_stGuard.nPrintLeftOut = 0;
    m_stGuard.bPrintLineOpen = false;
    lua_sethook(m_pState, CountHook, LUA_MASKCOUNT, HOOK_COUNT);
    const int nStatus = lua_pcall(m_pState, nArgs, nResults, 0);
    lua_sethook(m_pState, nullptr, 0, 0);
    if (m_stGuard.nPrintLeftOut > 0) {
        std::fprintf(stdout, "%s[print: %zu more bytes of this run left out]\n", m_stGuard.bPrintLineOpen ? "\n" : "",
                     m_stGuard.nPrintLeftOut);
        std::fflush(stdout);
    }
    return nStatus;
}

#include "luahost/luascriptstate.h"

#include "luahost/luahostprotocol.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

namespace {

// Instructions between two looks at the clock; small enough that a budget
// of 200 ms is kept within a few milliseconds, large enough to cost little.
constexpr int HOOK_COUNT = 10000;

const char *const NOT_INITIALIZED = "Lua state machine not initialized.";

// The state's allocator: refuses to grow past the limit, which Lua turns
// into a "not enough memory" error.
void *GuardedAlloc(void *pUd, void *pBlock, size_t nOldSize, size_t nNewSize)
{
    auto *pGuard = static_cast<CLuaScriptState::GUARD_S *>(pUd);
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
    m_pState = lua_newstate(GuardedAlloc, &m_stGuard);
    if (m_pState == nullptr) {
        strErr = "Unable to create Lua state machine!";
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
    if (m_pState == nullptr)
        return;
    lua_close(m_pState);
    m_pState = nullptr;
    m_nMainProcRef = 0;
}

int CLuaScriptState::guardedCall(int nArgs, int nResults, unsigned long long nStartCpuNs)
{
    m_stGuard.bExpired = false;
    m_stGuard.nDeadlineCpuNs = nStartCpuNs + static_cast<unsigned long long>(m_stGuard.nBudgetMs) * 1000000ull;
    lua_sethook(m_pState, CountHook, LUA_MASKCOUNT, HOOK_COUNT);
    const int nStatus = lua_pcall(m_pState, nArgs, nResults, 0);
    lua_sethook(m_pState, nullptr, 0, 0);
    return nStatus;
}

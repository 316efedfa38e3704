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

// The length of the UTF-8 sequence at pText (at most nLeft bytes) and its
// code point; 0 when it is no whole, shortest, valid sequence.
size_t Utf8Sequence(const unsigned char *pText, size_t nLeft, unsigned long &nCode)
{
    const unsigned char cLead = pText[0];
    size_t nLen = 0;
    unsigned long nMin = 0;
    if (cLead < 0x80) {
        nCode = cLead;
        return 1;
    } else if ((cLead & 0xE0) == 0xC0) {
        nLen = 2;
        nMin = 0x80;
        nCode = cLead & 0x1F;
    } else if ((cLead & 0xF0) == 0xE0) {
        nLen = 3;
        nMin = 0x800;
        nCode = cLead & 0x0F;
    } else if ((cLead & 0xF8) == 0xF0) {
        nLen = 4;
        nMin = 0x10000;
        nCode = cLead & 0x07;
    } else {
        return 0;
    }
    if (nLen > nLeft)
        return 0;
    for (size_t i = 1; i < nLen; ++i) {
        if ((pText[i] & 0xC0) != 0x80)
            return 0;
        nCode = (nCode << 6) | (pText[i] & 0x3F);
    }
    if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return 0;
    return nLen;
}

// What the log writes for a control character (C0, DEL, C1, and the two
// separators some readers take as line ends), as the log writes it; empty
// for any other character.
std::string ControlEscape(unsigned long nCode)
{
    if (nCode == '\n')
        return "\\n";
    if (nCode == '\r')
        return "\\r";
    if (nCode == '\t')
        return "\\t";
    const bool bControl = nCode < 0x20 || (nCode >= 0x7F && nCode <= 0x9F) || nCode == 0x2028 || nCode == 0x2029;
    if (!bControl)
        return std::string();
    char acEscape[8];
    std::snprintf(acEscape, sizeof(acEscape), nCode > 0xFF ? "\\u%04lx" : "\\x%02lx", nCode);
    return acEscape;
}

// What print writes to the host's standard output, which is the program's:
// up to the request's share, the rest only counted.
class CPrintOutput
{
public:
    explicit CPrintOutput(CLuaScriptState::GUARD_S &stGuard) : m_stGuard(stGuard) {}

    // print's own separators and line end, as they are.
    void Raw(const char *pText, size_t nLen)
    {
        for (size_t i = 0; i < nLen; ++i)
            Put(pText + i, 1, 1);
    }
    // A value's text: control characters written as the log writes them
    // (no text can clear the screen, retitle a terminal or end a line), and
    // a byte that is no UTF-8 as its \x escape.
    void Text(const char *pText, size_t nLen)
    {
        const auto *pBytes = reinterpret_cast<const unsigned char *>(pText);
        size_t nAt = 0;
        while (nAt < nLen) {
            // Past the share the rest is only counted, without a look at it.
            if (m_stGuard.nPrintLeftOut > 0) {
                m_stGuard.nPrintLeftOut += nLen - nAt;
                return;
            }
            unsigned long nCode = 0;
            const size_t nSeq = Utf8Sequence(pBytes + nAt, nLen - nAt, nCode);
            if (nSeq == 0) {
                char acEscape[8];
                std::snprintf(acEscape, sizeof(acEscape), "\\x%02x", unsigned(pBytes[nAt]));
                Put(acEscape, std::strlen(acEscape), 1);
                ++nAt;
                continue;
            }
            const std::string strEscape = ControlEscape(nCode);
            if (strEscape.empty())
                Put(pText + nAt, nSeq, nSeq);
            else
                Put(strEscape.data(), strEscape.size(), nSeq);
            nAt += nSeq;
        }
    }

private:
    // Writes the piece whole when it fits in what is left of the share;
    // else counts the nSource bytes it stands for as left out.
    void Put(const char *pPiece, size_t nLen, size_t nSource)
    {
        const size_t nShare = CLuaScriptState::PRINT_BYTES_PER_REQUEST;
        if (m_stGuard.nPrintLeftOut > 0 || m_stGuard.nPrinted + nLen > nShare) {
            m_stGuard.nPrintLeftOut += nSource;
            return;
        }
        std::fwrite(pPiece, 1, nLen, stdout);
        m_stGuard.bPrintLineOpen = pPiece[nLen - 1] != '\n';
        m_stGuard.nPrinted += nLen;
    }

    CLuaScriptState::GUARD_S &m_stGuard;
};

// print, bounded: the arguments as the base library writes them, escaped,
// up to the request's share; the bytes past it are only counted.
int BoundedPrint(lua_State *pState)
{
    void *pUd = nullptr;
    lua_getallocf(pState, &pUd);
    CPrintOutput objOut(*static_cast<CLuaScriptState::GUARD_S *>(pUd));
    const int nArgs = lua_gettop(pState);
    for (int i = 1; i <= nArgs; ++i) {
        size_t nLen = 0;
        const char *pText = luaL_tolstring(pState, i, &nLen);
        if (i > 1)
            objOut.Raw("\t", 1);
        objOut.Text(pText, nLen);
        lua_pop(pState, 1);
    }
    objOut.Raw("\n", 1);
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

// The error value on the top as text. Any other value gives a fixed text
// that names its type: its __tostring is the script's own code, which may
// loop or fail with the budget already spent, so it is never run here.
std::string ErrorText(lua_State *pState)
{
    size_t nLen = 0;
    const int nType = lua_type(pState, -1);
    const char *pText = nType == LUA_TSTRING || nType == LUA_TNUMBER ? lua_tolstring(pState, -1, &nLen) : nullptr;
    if (pText != nullptr)
        return std::string(pText, nLen);
    return std::string("(error object is a ") + lua_typename(pState, nType) + " value)";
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

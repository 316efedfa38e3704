#include "flow/luamanager.h"

#include <QStringList>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Instructions between two looks at the clock; small enough that a budget
// of 200 ms is kept within a few milliseconds, large enough to cost little.
constexpr int HOOK_COUNT = 10000;
// Room for the few allocations made outside protected calls.
constexpr size_t UNPROTECTED_SLACK = 1024u * 1024u;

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
    auto *pGuard = static_cast<CLuaManager::GUARD_S *>(pUd);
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
    auto *pGuard = static_cast<CLuaManager::GUARD_S *>(pUd);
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

const QStringList &DangerousKeywords()
{
    static const QStringList s_lstKeywords{QStringLiteral("os.execute"), QStringLiteral("io.popen"),
                                           QStringLiteral("debug.getlocal"), QStringLiteral("loadstring"),
                                           QStringLiteral("setfenv"), QStringLiteral("getfenv")};
    return s_lstKeywords;
}

QString ErrorText(lua_State *pState)
{
    size_t nLen = 0;
    const char *pText = lua_type(pState, -1) == LUA_TSTRING || lua_type(pState, -1) == LUA_TNUMBER
        ? lua_tolstring(pState, -1, &nLen) : nullptr;
    return pText != nullptr ? QString::fromUtf8(pText, int(nLen)) : QString();
}

} // namespace

CLuaManager::CLuaManager(QObject *pParent) : QObject(pParent) {}

CLuaManager::~CLuaManager()
{
    closeState();
}

void CLuaManager::closeState()
{
    for (auto it = m_hashFunctions.cbegin(); it != m_hashFunctions.cend(); ++it) {
        if (m_pState != nullptr)
            luaL_unref(m_pState, LUA_REGISTRYINDEX, it.value());
    }
    m_hashFunctions.clear();
    if (m_pState != nullptr) {
        lua_close(m_pState);
        m_pState = nullptr;
    }
    m_strScript.clear();
}

int CLuaManager::guardedCall(int nArgs, int nResults)
{
    m_stGuard.bExpired = false;
    m_stGuard.nDeadlineNs = NowNs() + static_cast<long long>(m_stGuard.nBudgetMs) * 1000000LL;
    lua_sethook(m_pState, CountHook, LUA_MASKCOUNT, HOOK_COUNT);
    const int nStatus = lua_pcall(m_pState, nArgs, nResults, 0);
    lua_sethook(m_pState, nullptr, 0, 0);
    return nStatus;
}

bool CLuaManager::checkDangerousCode(const QString &strScript, QString &strFound)
{
    for (const QString &strKeyword : DangerousKeywords()) {
        if (strScript.contains(strKeyword, Qt::CaseSensitive)) {
            strFound = strKeyword;
            return true;
        }
    }
    return false;
}

bool CLuaManager::getLuaError(int nStatus, QString &strErr)
{
    if (nStatus == LUA_OK)
        return false;
    strErr = ErrorText(m_pState);
    lua_pop(m_pState, 1);
    return true;
}

bool CLuaManager::checkMainProc(QString &strErr)
{
    lua_getglobal(m_pState, "MainProc");
    if (lua_type(m_pState, -1) != LUA_TFUNCTION) {
        strErr = QStringLiteral("The required 'MainProc' function was not found in the script.");
        lua_pop(m_pState, 1);
        return false;
    }
    lua_Debug stInfo;
    lua_getinfo(m_pState, ">u", &stInfo);
    if (stInfo.nparams == 8)
        return true;
    strErr = QStringLiteral("The 'MainProc' function must accept 8 parameters, but it declares %1.")
                 .arg(int(stInfo.nparams));
    return false;
}

bool CLuaManager::loadScript(const QString &strScript, QString &strErr)
{
    closeState();
    m_stGuard.nUsed = 0;
    m_pState = lua_newstate(GuardedAlloc, &m_stGuard);
    if (m_pState == nullptr) {
        strErr = QStringLiteral("Unable to create Lua state machine!");
        return false;
    }
    // Only these four; package (require, C modules), io, os, debug,
    // coroutine and utf8 are never opened.
    luaL_requiref(m_pState, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(m_pState, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(m_pState, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(m_pState, LUA_TABLIBNAME, luaopen_table, 1);
    lua_settop(m_pState, 0);
    for (const char *szName : {"io", "os", "debug", "load", "loadfile", "dofile"}) {
        lua_pushnil(m_pState);
        lua_setglobal(m_pState, szName);
    }

    QString strFound;
    if (checkDangerousCode(strScript, strFound)) {
        strErr = QStringLiteral("The script contains dangerous code: ") + strFound;
        closeState();
        return false;
    }
    // Text only: a precompiled chunk could break the interpreter. Named
    // after its own text, as luaL_loadstring names it.
    const QByteArray baScript = strScript.toUtf8();
    const int nLoad = luaL_loadbufferx(m_pState, baScript.constData(), std::strlen(baScript.constData()),
                                       baScript.constData(), "t");
    if (nLoad != LUA_OK) {
        strErr = ErrorText(m_pState);
        closeState();
        return false;
    }
    if (getLuaError(guardedCall(0, 0), strErr)) {
        closeState();
        return false;
    }
    // What follows runs outside a protected call, where a refused
    // allocation would end the process: the script may have used its
    // memory up to the limit, so this gets room of its own.
    const size_t nLimit = m_stGuard.nLimit;
    m_stGuard.nLimit = m_stGuard.nUsed + UNPROTECTED_SLACK;
    if (!checkMainProc(strErr)) {
        m_stGuard.nLimit = nLimit;
        closeState();
        return false;
    }
    lua_getglobal(m_pState, "MainProc");
    int nRef = LUA_NOREF;
    if (lua_type(m_pState, -1) != LUA_TNIL)
        nRef = luaL_ref(m_pState, LUA_REGISTRYINDEX);
    else
        lua_pop(m_pState, 1);
    m_stGuard.nLimit = nLimit;
    m_hashFunctions.insert(QStringLiteral("MainProc"), nRef);
    m_strScript = strScript;
    return true;
}

bool CLuaManager::callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                               QString &strErr)
{
    if (m_pState == nullptr) {
        strErr = QStringLiteral("Lua state machine not initialized.");
        return false;
    }
    const int nRef = m_hashFunctions.value(strName, LUA_NOREF);
    if (nRef == LUA_NOREF) {
        strErr = QStringLiteral("Function not found: ") + strName;
        return false;
    }
    const int nBase = lua_gettop(m_pState);
    if (!lua_checkstack(m_pState, vecArgs.size() + 1)) {
        strErr = QStringLiteral("not enough memory");
        return false;
    }
    lua_rawgeti(m_pState, LUA_REGISTRYINDEX, nRef);
    for (double fArg : vecArgs)
        lua_pushnumber(m_pState, fArg);
    const int nStatus = guardedCall(vecArgs.size(), LUA_MULTRET);
    if (nStatus != LUA_OK) {
        strErr = ErrorText(m_pState);
        lua_settop(m_pState, nBase);
        return false;
    }
    const int nCount = lua_gettop(m_pState) - nBase;
    if (nCount != 8) {
        strErr = QStringLiteral("8 return values are required, but only %1 were returned.").arg(nCount);
        lua_settop(m_pState, nBase);
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (!lua_isnumber(m_pState, nBase + 1 + i)) {
            strErr = QStringLiteral("Return value %1 is not numeric type.").arg(i + 1);
            lua_settop(m_pState, nBase);
            return false;
        }
    }
    vecResults.resize(0);
    for (int i = 0; i < 8; ++i)
        vecResults.append(lua_tonumberx(m_pState, nBase + 1 + i, nullptr));
    lua_settop(m_pState, nBase);
    return true;
}

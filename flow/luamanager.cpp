#include "flow/luamanager.h"

#include "app/msgtable.h"
#include "flow/luaworker.h"

#include <QStringList>

#include <lua.hpp>

namespace {

constexpr int MSG_SCRIPT_STOPPED = 1136;
constexpr int MSG_CLOSE_OVERDUE = 1137;

const QStringList &DangerousKeywords()
{
    static const QStringList s_lstKeywords{QStringLiteral("os.execute"), QStringLiteral("io.popen"),
                                           QStringLiteral("debug.getlocal"), QStringLiteral("loadstring"),
                                           QStringLiteral("setfenv"), QStringLiteral("getfenv")};
    return s_lstKeywords;
}

} // namespace

CLuaManager::CLuaManager(QObject *pParent) : QObject(pParent) {}

CLuaManager::~CLuaManager()
{
    closeState();
}

void CLuaManager::closeState()
{
    m_hashFunctions.clear();
    if (m_pWorker) {
        m_pWorker->Release();
        m_pWorker.reset();
    }
    m_strScript.clear();
}

void CLuaManager::abandonState()
{
    // The worker has already marked itself abandoned; it is only dropped.
    m_hashFunctions.clear();
    m_pWorker.reset();
    m_strScript.clear();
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

bool CLuaManager::loadScript(const QString &strScript, QString &strErr)
{
    closeState();
    m_bStopped = false;
    QString strFound;
    if (checkDangerousCode(strScript, strFound)) {
        strErr = QStringLiteral("The script contains dangerous code: ") + strFound;
        return false;
    }
    m_pWorker = CLuaWorker::Start(m_nMemoryLimit);
    if (!m_pWorker) {
        strErr = QStringLiteral("Unable to create Lua state machine!");
        return false;
    }
    int nRef = 0;
    switch (m_pWorker->Load(strScript.toUtf8(), m_nBudgetMs, waitMs(), nRef, strErr)) {
    case CLuaWorker::JOB_OK:
        m_hashFunctions.insert(QStringLiteral("MainProc"), nRef);
        m_strScript = strScript;
        return true;
    case CLuaWorker::JOB_FAILED:
        closeState();
        return false;
    case CLuaWorker::JOB_OVERDUE:
        abandonState();
        strErr = GetMsgText(MSG_SCRIPT_STOPPED);
        return false;
    }
    return false;
}

bool CLuaManager::callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                               QString &strErr)
{
    if (m_bStopped) {
        strErr = GetMsgText(MSG_SCRIPT_STOPPED);
        return false;
    }
    if (!m_pWorker) {
        strErr = QStringLiteral("Lua state machine not initialized.");
        return false;
    }
    const int nRef = m_hashFunctions.value(strName, LUA_NOREF);
    if (nRef == LUA_NOREF) {
        strErr = QStringLiteral("Function not found: ") + strName;
        return false;
    }
    switch (m_pWorker->Call(nRef, vecArgs, vecResults, m_nBudgetMs, waitMs(), strErr)) {
    case CLuaWorker::JOB_OK:
        return true;
    case CLuaWorker::JOB_FAILED:
        return false;
    case CLuaWorker::JOB_OVERDUE:
        abandonState();
        m_bStopped = true;
        strErr = GetMsgText(MSG_SCRIPT_STOPPED);
        return false;
    }
    return false;
}

bool CLuaManager::closeScript(QString &strErr)
{
    m_bStopped = false;
    if (!m_pWorker) {
        closeState();
        return true;
    }
    if (m_pWorker->Close(waitMs()) == CLuaWorker::JOB_OVERDUE) {
        abandonState();
        strErr = GetMsgText(MSG_CLOSE_OVERDUE);
        return false;
    }
    closeState();
    return true;
}

#include "flow/luamanager.h"

#include "app/condensedlog.h"
#include "app/elapsedclock.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/syspara.h"
#include "flow/luahostprocess.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int MSG_SCRIPT_TOO_LARGE = 1158;
constexpr int MSG_CRASHED = 1162;
constexpr int MSG_CRASH_PAUSE = 1163;
constexpr int MSG_CRASHED_STOPPED = 1164;
constexpr int MSG_OVERRAN = 1960;

const QString NOT_INITIALIZED = QStringLiteral("Lua state machine not initialized.");

const QStringList &DangerousKeywords()
{
    static const QStringList s_lstKeywords{QStringLiteral("os.execute"), QStringLiteral("io.popen"),
                                           QStringLiteral("debug.getlocal"), QStringLiteral("loadstring"),
                                           QStringLiteral("setfenv"), QStringLiteral("getfenv")};
    return s_lstKeywords;
}

// The scripts' errors and the hosts they ended, condensed per script. Never
// destroyed: the last counts are written at the end by FlushCondensedLogs.
CCondensedLog &ScriptLog()
{
    static auto *s_pLog = new CCondensedLog(QStringLiteral("Lua node"));
    return *s_pLog;
}

// How often the script ended its host in the window, named by how the last
// one ended: a crash, or the watchdog's end of a script past its time.
QString CrashedText(bool bOverrun, int nCrashes, int nTailMsg, int nLanguage)
{
    return GetMsgTextIn(bOverrun ? MSG_OVERRAN : MSG_CRASHED, nLanguage) + QString::number(nCrashes)
        + GetMsgTextIn(nTailMsg, nLanguage);
}

// Two sentences of the message table: a blank between English ones, none
// after a Chinese full stop. A first sentence that ends with a value joined
// to its text gets the full stop of the table's current language.
QString JoinSentences(const QString &strFirst, const QString &strSecond)
{
    if (strFirst.endsWith(QChar(0x3002)))
        return strFirst + strSecond;
    if (strFirst.endsWith(QLatin1Char('.')))
        return strFirst + QLatin1Char(' ') + strSecond;
    return g_stSysPara.Language == 0 ? strFirst + QChar(0x3002) + strSecond
                                     : strFirst + QStringLiteral(". ") + strSecond;
}

} // namespace

CLuaManager::CLuaManager(QObject *pParent, HOST_EN enHost)
    : QObject(pParent), m_enHost(enHost)
{
}

CLuaManager::~CLuaManager()
{
    m_vecPending.clear();
    m_dqSent.clear();
    DetachHost();
}

qint64 CLuaManager::hostPid() const
{
    return m_pHost && m_pHost->IsRunning() ? qint64(m_pHost->Pid()) : 0;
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

void CLuaManager::startLoad(const QString &strScript)
{
    m_strScript = strScript;
    ++m_nGeneration;
    // Loaded anew (edited, or its flow loaded again), a script starts over.
    m_dqCrashAtMs.clear();
    m_nRunAgainAtMs = 0;
    // Loaded anew, a script leaves the quarantine.
    if (m_bQuarantined) {
        m_bQuarantined = false;
        DetachHost();
    }
    // Only the newest load waiting to go is sent.
    for (int i = m_vecPending.size() - 1; i >= 0; --i) {
        if (m_vecPending.at(i).enKind == LUA_HOST_LOAD)
            m_vecPending.removeAt(i);
    }
    QString strFound;
    if (checkDangerousCode(strScript, strFound)) {
        FailLoad(QStringLiteral("The script contains dangerous code: ") + strFound);
        return;
    }
    const int nBytes = strScript.toUtf8().size();
    if (nBytes > MAX_SCRIPT_BYTES) {
        const QString strSizes = QString::number(nBytes) + QStringLiteral(" / ") + QString::number(MAX_SCRIPT_BYTES);
        FailLoad(GetMsgText(MSG_SCRIPT_TOO_LARGE) + strSizes,
                 GetMsgTextIn(MSG_SCRIPT_TOO_LARGE, MSG_LANGUAGE_ENGLISH) + strSizes);
        return;
    }
    m_enState = STATE_LOADING;
    OP_S stLoad;
    stLoad.enKind = LUA_HOST_LOAD;
    stLoad.nGeneration = m_nGeneration;
    m_vecPending.append(stLoad);
    Schedule();
}

void CLuaManager::FailLoad(const QString &strWhy, const QString &strLogWhy)
{
    LogScriptError(strLogWhy.isEmpty() ? strWhy : strLogWhy);
    // The host's state of an earlier script goes as well.
    if (m_pHost && m_enState != STATE_EMPTY)
        DetachHost();
    m_enState = STATE_EMPTY;
    m_strLoadError = strWhy;
    emit siLoadFinished(false, strWhy);
}

void CLuaManager::startCall(const QVector<double> &vecArgs)
{
    if (m_enState == STATE_EMPTY && !LoadOnItsWay()) {
        FinishCall(false, {}, NOT_INITIALIZED);
        return;
    }
    int nWaiting = 0;
    for (const OP_S &stOp : qAsConst(m_vecPending))
        nWaiting += stOp.enKind == LUA_HOST_CALL ? 1 : 0;
    if (nWaiting >= MAX_WAITING_CALLS && m_vecPending.last().enKind == LUA_HOST_CALL) {
        m_vecPending.last().vecArgs = vecArgs;
        return;
    }
    OP_S stCall;
    stCall.enKind = LUA_HOST_CALL;
    stCall.nGeneration = m_nGeneration;
    stCall.vecArgs = vecArgs;
    m_vecPending.append(stCall);
    Schedule();
}

bool CLuaManager::CallOut() const
{
    for (const OP_S &stOp : m_dqSent) {
        if (stOp.enKind == LUA_HOST_CALL)
            return true;
    }
    return false;
}

bool CLuaManager::LoadOnItsWay() const
{
    for (const OP_S &stOp : m_vecPending) {
        if (stOp.enKind == LUA_HOST_LOAD)
            return true;
    }
    for (const OP_S &stOp : m_dqSent) {
        if (stOp.enKind == LUA_HOST_LOAD && stOp.nGeneration == m_nGeneration)
            return true;
    }
    return false;
}

void CLuaManager::Schedule()
{
    // The requests of all scripts in this pass reach their hosts first; each
    // host then writes them at once.
    if (m_bFlushRequested)
        return;
    m_bFlushRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            SendPending();
            if (m_pHost)
                m_pHost->RequestFlush();
        },
        Qt::QueuedConnection);
}

bool CLuaManager::AttachHost(QString &strErr)
{
    if (m_pHost && m_pHost->IsRunning())
        return true;
    // A host that was stopped took the state with it.
    if (m_pHost && m_enState == STATE_LOADED)
        m_enState = STATE_LOST;
    m_pHost = nullptr;
    m_nSlot = 0;
    CLuaHostProcess *pHost = nullptr;
    if (m_enHost == HOST_PRIVATE) {
        delete m_pPrivateHost;
        m_pPrivateHost = CLuaHostPool::StartPrivateHost(this, strErr);
        pHost = m_pPrivateHost;
    } else {
        CLuaHostPool *pPool = CLuaHostPool::Instance();
        if (m_nHostIndex < 0) {
            if (m_bQuarantined) {
                m_nHostIndex = CLuaHostPool::QUARANTINE_HOST;
                pPool->TakeIndex(m_nHostIndex);
            } else {
                m_nHostIndex = pPool->TakeSharedIndex();
            }
        }
        pHost = pPool->RunningHost(m_nHostIndex, strErr);
    }
    if (!pHost)
        return false;
    m_pHost = pHost;
    m_nSlot = pHost->AddClient(this);
    return true;
}

void CLuaManager::DetachHost()
{
    if (m_pHost && m_nSlot != 0)
        m_pHost->RemoveClient(m_nSlot);
    m_pHost = nullptr;
    m_nSlot = 0;
    // Answers to what was sent no longer come.
    m_dqSent.clear();
    if (m_nHostIndex >= 0)
        CLuaHostPool::Instance()->ReleaseIndex(m_nHostIndex);
    m_nHostIndex = -1;
    delete m_pPrivateHost;
    m_pPrivateHost = nullptr;
}

void CLuaManager::SendPending()
{
    m_bFlushRequested = false;
    while (!m_vecPending.isEmpty()) {
        OP_S &stOp = m_vecPending.first();
        if (stOp.enKind == LUA_HOST_CALL) {
            // One call out at a time; the next goes with its answer.
            if (CallOut())
                return;
            if (m_enState == STATE_EMPTY) {
                m_vecPending.removeFirst();
                FinishCall(false, {}, m_strLoadError.isEmpty() ? NOT_INITIALIZED : m_strLoadError);
                continue;
            }
            // A script that ended its host waits out its pause before a
            // host is started for it again.
            const QString strPause = m_enState == STATE_LOST ? CrashPauseText() : QString();
            if (!strPause.isEmpty()) {
                m_vecPending.removeFirst();
                FinishCall(false, {}, strPause);
                continue;
            }
        }
        QString strErr;
        if (!AttachHost(strErr)) {
            FailPending(strErr);
            return;
        }
        if (stOp.enKind == LUA_HOST_CALL && m_enState == STATE_LOST) {
            // Its host ended since the script loaded: load it again first.
            OP_S stReload;
            stReload.enKind = LUA_HOST_LOAD;
            stReload.nGeneration = m_nGeneration;
            stReload.bReload = true;
            m_enState = STATE_LOADING;
            m_vecPending.prepend(stReload);
            continue;
        }
        if (stOp.enKind == LUA_HOST_CALL) {
            m_pHost->QueueCall(this, m_nSlot, m_nBudgetMs, stOp.vecArgs);
        } else {
            LUA_HOST_FRAME_S stFrame;
            stFrame.enKind = stOp.enKind;
            stFrame.nSlot = m_nSlot;
            stFrame.nBudgetMs = quint32(m_nBudgetMs);
            if (stOp.enKind == LUA_HOST_LOAD) {
                stFrame.nMemoryLimit = m_nMemoryLimit;
                stFrame.strText = m_strScript.toStdString();
            }
            m_pHost->Queue(this, stFrame);
        }
        m_dqSent.push_back(stOp);
        m_vecPending.removeFirst();
    }
}

void CLuaManager::FailPending(const QString &strWhy)
{
    const QVector<OP_S> vecPending = std::move(m_vecPending);
    m_vecPending.clear();
    for (const OP_S &stOp : vecPending) {
        if (stOp.enKind == LUA_HOST_LOAD && stOp.nGeneration == m_nGeneration) {
            m_enState = STATE_EMPTY;
            m_strLoadError = strWhy;
            if (!stOp.bReload)
                emit siLoadFinished(false, strWhy);
        } else if (stOp.enKind == LUA_HOST_CALL) {
            FinishCall(false, {}, strWhy);
        }
    }
}

void CLuaManager::FinishCall(bool bOk, const QVector<double> &vecResults, const QString &strErr)
{
    ++m_nCallsAnswered;
    m_bLastCallOk = bOk;
    m_vecLastResults = vecResults;
    m_strLastCallErr = strErr;
    emit siCallFinished(bOk, vecResults, strErr);
}

int CLuaManager::crashesInWindow() const
{
    const qint64 nSince = MonotonicMSecs() - CRASH_WINDOW_MS;
    return int(std::count_if(m_dqCrashAtMs.cbegin(), m_dqCrashAtMs.cend(),
                             [nSince](qint64 nAtMs) { return nAtMs > nSince; }));
}

QString CLuaManager::CrashPauseText() const
{
    if (m_enHost != HOST_SHARED || m_dqCrashAtMs.empty())
        return QString();
    const qint64 nLeftMs = m_nRunAgainAtMs - MonotonicMSecs();
    if (nLeftMs <= 0)
        return QString();
    const qint64 nSeconds = (nLeftMs + 999) / 1000;
    return CrashedText(m_bLastEndOverrun, crashesInWindow(), MSG_CRASH_PAUSE, g_stSysPara.Language)
        + QString::number(nSeconds);
}

void CLuaManager::LogScriptError(const QString &strErr)
{
    const QString &strKey = m_strLogName;
    ScriptLog().Report(strKey, QStringLiteral("script errors"),
                       QStringLiteral("Lua node %1: script error: %2").arg(strKey, strErr));
}

void CLuaManager::NoteCrash(const HOST_END_S &stEnd)
{
    const qint64 nNowMs = MonotonicMSecs();
    while (!m_dqCrashAtMs.empty() && m_dqCrashAtMs.front() <= nNowMs - CRASH_WINDOW_MS)
        m_dqCrashAtMs.pop_front();
    m_dqCrashAtMs.push_back(nNowMs);
    m_bLastEndOverrun = stEnd.enEnd == END_OVERRUN;
    const int nCrashes = int(m_dqCrashAtMs.size());
    const bool bCrash = stEnd.enEnd == END_EXITED;
    const QString &strKey = m_strLogName;
    ScriptLog().Report(strKey, bCrash ? QStringLiteral("host crashes") : QStringLiteral("host kills"),
                       QStringLiteral("Lua node %1: %2: %3")
                           .arg(strKey, bCrash ? QStringLiteral("host crash") : QStringLiteral("host killed"),
                                stEnd.strLogWhy));
    if (m_enHost != HOST_SHARED)
        return;
    if (nCrashes >= MAX_CRASHES_IN_WINDOW) {
        // Once per load of the script: a line of its own.
        qDebug().noquote() << QStringLiteral("Lua node %1: stopped: %2")
                                  .arg(strKey, CrashedText(m_bLastEndOverrun, nCrashes, MSG_CRASHED_STOPPED,
                                                           MSG_LANGUAGE_ENGLISH));
        return;
    }
    const qint64 nPauseMs = std::min(MAX_CRASH_PAUSE_MS, CRASH_PAUSE_MS << (nCrashes - 1));
    m_nRunAgainAtMs = nNowMs + nPauseMs;
}

void CLuaManager::OnHostAnswer(const LUA_HOST_FRAME_S &stAnswer)
{
    if (m_dqSent.empty())
        return;
    const OP_S stOp = m_dqSent.front();
    m_dqSent.pop_front();
    // Whatever the script raised, as a line that shows and logs as it is.
    const QString strErr = stAnswer.bOk ? QString() : PlainOutsideText(stAnswer.strText.data(), stAnswer.strText.size());
    if (!stAnswer.bOk && stAnswer.enKind != LUA_HOST_CLOSED)
        LogScriptError(strErr);
    switch (stAnswer.enKind) {
    case LUA_HOST_LOADED:
        // A load that a newer one replaced has no say.
        if (stOp.nGeneration != m_nGeneration)
            break;
        m_enState = stAnswer.bOk ? STATE_LOADED : STATE_EMPTY;
        m_strLoadError = strErr;
        if (!stOp.bReload)
            emit siLoadFinished(stAnswer.bOk, strErr);
        break;
    case LUA_HOST_CALLED: {
        QVector<double> vecResults;
        if (stAnswer.bOk)
            vecResults = QVector<double>(stAnswer.vecNumbers.cbegin(), stAnswer.vecNumbers.cend());
        FinishCall(stAnswer.bOk, vecResults, strErr);
        break;
    }
    case LUA_HOST_CLOSED:
        if (stOp.nGeneration == m_nGeneration)
            emit siCloseFinished(true, QString());
        break;
    default:
        break;
    }
    if (!m_vecPending.isEmpty())
        Schedule();
}

void CLuaManager::OnHostEnded(const HOST_END_S &stEnd)
{
    m_pHost = nullptr;
    m_nSlot = 0;
    const int nCauseOp = stEnd.nCauseOp;
    const QString &strWhy = stEnd.strWhy;
    const std::deque<OP_S> dqSent = std::move(m_dqSent);
    m_dqSent.clear();
    if (dqSent.empty() && m_enState == STATE_LOADED) {
        m_enState = STATE_LOST;
        emit siScriptLost(strWhy);
    }
    // The script itself ended its host (not the program's end).
    const bool bCrashed = nCauseOp >= 0 && nCauseOp < int(dqSent.size())
        && (stEnd.enEnd == END_OVERRUN || stEnd.enEnd == END_EXITED || stEnd.enEnd == END_BROKEN);
    if (bCrashed)
        NoteCrash(stEnd);
    const int nCrashes = bCrashed ? int(m_dqCrashAtMs.size()) : 0;
    const bool bStopped = bCrashed && m_enHost == HOST_SHARED && nCrashes >= MAX_CRASHES_IN_WINDOW;
    const QString strStopped = CrashedText(m_bLastEndOverrun, nCrashes, MSG_CRASHED_STOPPED, g_stSysPara.Language);
    for (int nOp = 0; nOp < int(dqSent.size()); ++nOp) {
        const OP_S &stOp = dqSent.at(size_t(nOp));
        const bool bCause = nOp == nCauseOp;
        // Requests of this manager that the host ran before the cause were
        // answered, but their answers went with it.
        const QString strOp = bCause || nCauseOp < 0 ? strWhy : GetMsgText(MSG_ENDED_BY_OTHER);
        switch (stOp.enKind) {
        case LUA_HOST_LOAD:
            if (stOp.nGeneration != m_nGeneration)
                break;
            // A main chunk that ended its host would do it again: it stays
            // failed until loaded anew. One that never ran loads again.
            m_enState = bCause ? STATE_EMPTY : STATE_LOST;
            m_strLoadError = strOp;
            if (!stOp.bReload)
                emit siLoadFinished(false, strOp);
            break;
        case LUA_HOST_CALL:
            if (m_enState == STATE_LOADED)
                m_enState = STATE_LOST;
            if (bCause && m_enHost == HOST_SHARED && stEnd.enEnd != END_QUIT) {
                // It broke its host: from now on it shares one only with
                // scripts that did the same.
                m_bQuarantined = true;
                CLuaHostPool::Instance()->ReleaseIndex(m_nHostIndex);
                m_nHostIndex = -1;
            }
            // A flow's script runs again, after its pause, or no more; a
            // private host's owner decides.
            if (bCause && bStopped)
                FinishCall(false, {}, JoinSentences(strOp, strStopped));
            else if (bCause && m_enHost == HOST_SHARED && m_enState == STATE_LOST)
                FinishCall(false, {}, JoinSentences(strOp, GetMsgText(MSG_LOADED_AGAIN)));
            else
                FinishCall(false, {}, strOp);
            break;
        case LUA_HOST_CLOSE:
            if (stOp.nGeneration != m_nGeneration)
                break;
            if (bCause)
                m_strCloseErr = stEnd.enEnd == END_OVERRUN ? GetMsgText(MSG_CLOSE_OVERDUE) : strOp;
            // A state that went with its host is closed all the same.
            emit siCloseFinished(!bCause, m_strCloseErr);
            break;
        default:
            break;
        }
    }
    if (m_enState == STATE_LOADED)
        m_enState = STATE_LOST;
    if (bStopped) {
        m_enState = STATE_EMPTY;
        m_strLoadError = strStopped;
    }
    if (!m_vecPending.isEmpty())
        Schedule();
}

void CLuaManager::WaitForAnswers()
{
    while (isBusy()) {
        SendPending();
        // Nothing went out: all that waited has failed already.
        if (m_dqSent.empty() || !m_pHost)
            break;
        m_pHost->Flush();
        QPointer<CLuaHostProcess> pHost = m_pHost;
        pHost->WaitUntil([this] { return m_dqSent.empty(); });
    }
}

bool CLuaManager::loadScript(const QString &strScript, QString &strErr)
{
    startLoad(strScript);
    WaitForAnswers();
    if (m_enState == STATE_LOADED)
        return true;
    strErr = m_strLoadError;
    return false;
}

bool CLuaManager::callFunction(const QString &strName, const QVector<double> &vecArgs, QVector<double> &vecResults,
                               QString &strErr)
{
    if (m_enState == STATE_EMPTY && !LoadOnItsWay()) {
        strErr = NOT_INITIALIZED;
        return false;
    }
    if (strName != QLatin1String("MainProc")) {
        strErr = QStringLiteral("Function not found: ") + strName;
        return false;
    }
    const quint64 nAnsweredBefore = m_nCallsAnswered;
    OP_S stCall;
    stCall.enKind = LUA_HOST_CALL;
    stCall.nGeneration = m_nGeneration;
    stCall.vecArgs = vecArgs;
    m_vecPending.append(stCall);
    WaitForAnswers();
    if (m_nCallsAnswered == nAnsweredBefore || !m_bLastCallOk) {
        strErr = m_strLastCallErr;
        return false;
    }
    vecResults.resize(0);
    for (double fResult : qAsConst(m_vecLastResults))
        vecResults.append(fResult);
    return true;
}

void CLuaManager::startClose()
{
    m_vecPending.clear();
    m_strCloseErr.clear();
    const bool bHeld = m_pHost && m_pHost->IsRunning() && m_enState != STATE_EMPTY;
    m_enState = STATE_EMPTY;
    m_strScript.clear();
    m_strLoadError.clear();
    ++m_nGeneration;
    if (!bHeld) {
        QMetaObject::invokeMethod(this, [this] { emit siCloseFinished(true, QString()); }, Qt::QueuedConnection);
        return;
    }
    OP_S stClose;
    stClose.enKind = LUA_HOST_CLOSE;
    stClose.nGeneration = m_nGeneration;
    m_vecPending.append(stClose);
    Schedule();
}

bool CLuaManager::closeScript(QString &strErr)
{
    startClose();
    WaitForAnswers();
    m_enState = STATE_EMPTY;
    if (!m_strCloseErr.isEmpty()) {
        strErr = m_strCloseErr;
        return false;
    }
    return true;
}

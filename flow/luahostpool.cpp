#include "flow/luahostpool.h"

#include "app/msgtable.h"
#include "flow/luahostprocess.h"
#include "flow/luamanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <ctime>

namespace {

const char *const HOST_PROGRAM = "korvant-luahost";

QString &ProgramOverride()
{
    static QString s_strProgram;
    return s_strProgram;
}

qint64 NowNs()
{
    timespec stNow{};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return qint64(stNow.tv_sec) * 1000000000LL + stNow.tv_nsec;
}

} // namespace

CLuaHostPool *CLuaHostPool::Instance()
{
    static QPointer<CLuaHostPool> s_pPool;
    if (!s_pPool) {
        QCoreApplication *pApp = QCoreApplication::instance();
        s_pPool = new CLuaHostPool(pApp);
        if (pApp)
            connect(pApp, &QCoreApplication::aboutToQuit, s_pPool.data(), &CLuaHostPool::Shutdown);
    }
    return s_pPool;
}

CLuaHostPool::CLuaHostPool(QObject *pParent) : QObject(pParent)
{
    m_objBudgetTick.setInterval(BUDGET_TICK_MS);
    connect(&m_objBudgetTick, &QTimer::timeout, this, &CLuaHostPool::slBudgetTick);
}

CLuaHostPool::~CLuaHostPool()
{
    Shutdown();
}

void CLuaHostPool::SetHostProgram(const QString &strPath)
{
    ProgramOverride() = strPath;
}

QString CLuaHostPool::HostProgram(QString &strErr)
{
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    const QString strDir = QCoreApplication::applicationDirPath();
    const QString strBeside = QDir(strDir).filePath(QLatin1String(HOST_PROGRAM));
    const QString strLibexec = QDir::cleanPath(strDir + QStringLiteral("/../libexec/korvant/") + HOST_PROGRAM);
    for (const QString &strPath : {strBeside, strLibexec}) {
        const QFileInfo objInfo(strPath);
        if (objInfo.isFile() && objInfo.isExecutable())
            return strPath;
    }
    strErr = GetMsgText(MSG_HOST_MISSING) + strBeside + QStringLiteral(", ") + strLibexec;
    return QString();
}

CLuaHostProcess *CLuaHostPool::StartPrivateHost(QObject *pParent, QString &strErr)
{
    if (Instance()->m_bShutDown) {
        strErr = GetMsgText(MSG_PROGRAM_ENDING);
        return nullptr;
    }
    const QString strProgram = HostProgram(strErr);
    if (strProgram.isEmpty())
        return nullptr;
    auto *pHost = new CLuaHostProcess(pParent);
    QString strWhy;
    if (!pHost->Start(strProgram, HOST_MEMORY_LIMIT, strWhy)) {
        delete pHost;
        strErr = GetMsgText(MSG_HOST_FAILED) + strProgram + QStringLiteral(": ") + strWhy;
        return nullptr;
    }
    return pHost;
}

int CLuaHostPool::TakeSharedIndex()
{
    int nBest = 0;
    for (int i = 1; i < SHARED_HOSTS; ++i) {
        if (m_anClients[i] < m_anClients[nBest])
            nBest = i;
    }
    ++m_anClients[nBest];
    return nBest;
}

void CLuaHostPool::TakeIndex(int nIndex)
{
    ++m_anClients[nIndex];
}

void CLuaHostPool::ReleaseIndex(int nIndex)
{
    if (nIndex >= 0 && nIndex <= SHARED_HOSTS && m_anClients[nIndex] > 0)
        --m_anClients[nIndex];
}

CLuaHostProcess *CLuaHostPool::RunningHost(int nIndex, QString &strErr)
{
    CLuaHostProcess *pHost = m_apHosts[nIndex];
    if (pHost && pHost->IsRunning())
        return pHost;
    if (m_bShutDown) {
        strErr = GetMsgText(MSG_PROGRAM_ENDING);
        return nullptr;
    }
    const QString strProgram = HostProgram(strErr);
    if (strProgram.isEmpty())
        return nullptr;
    pHost = new CLuaHostProcess(this);
    QString strWhy;
    if (!pHost->Start(strProgram, HOST_MEMORY_LIMIT, strWhy)) {
        delete pHost;
        strErr = GetMsgText(MSG_HOST_FAILED) + strProgram + QStringLiteral(": ") + strWhy;
        return nullptr;
    }
    connect(pHost, &CLuaHostProcess::siEnded, this, &CLuaHostPool::slHostEnded);
    m_apHosts[nIndex] = pHost;
    return pHost;
}

void CLuaHostPool::slHostEnded()
{
    auto *pHost = qobject_cast<CLuaHostProcess *>(sender());
    for (QPointer<CLuaHostProcess> &pSlot : m_apHosts) {
        if (pSlot == pHost)
            pSlot = nullptr;
    }
    if (pHost) {
        m_fEndedCpu += pHost->CpuSeconds();
        pHost->DeleteWhenReaped();
    }
}

void CLuaHostPool::RequestFlush(CLuaManager *pClient)
{
    if (pClient->m_bFlushRequested)
        return;
    pClient->m_bFlushRequested = true;
    m_vecDirty.append(pClient);
    if (m_bFlushQueued)
        return;
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CLuaHostPool::slFlush, Qt::QueuedConnection);
}

void CLuaHostPool::slFlush()
{
    m_bFlushQueued = false;
    // A manager that went meanwhile is skipped.
    const QVector<QPointer<CLuaManager>> vecDirty = std::move(m_vecDirty);
    m_vecDirty.clear();
    for (const QPointer<CLuaManager> &pClient : vecDirty) {
        if (!pClient)
            continue;
        pClient->m_bFlushRequested = false;
        pClient->SendPending();
    }
    for (const QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            pHost->Flush();
    }
    if (!m_objBudgetTick.isActive() && !m_bShutDown)
        m_objBudgetTick.start();
}

double CLuaHostPool::CpuSeconds() const
{
    double fCpu = m_fEndedCpu;
    for (const QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            fCpu += pHost->CpuSeconds();
    }
    return fCpu;
}

int CLuaHostPool::RequestsOut() const
{
    int nOut = 0;
    for (const QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            nOut += pHost->RequestsOut();
    }
    return nOut;
}

void CLuaHostPool::slBudgetTick()
{
    const qint64 nNow = NowNs();
    const double fCpu = CpuSeconds();
    if (m_nCountedNs != 0) {
        const double fElapsed = double(nNow - m_nCountedNs) / 1e9;
        m_fTokens = qMin(CPU_BURST_SECONDS, m_fTokens + fElapsed * CPU_SHARE) - qMax(0.0, fCpu - m_fCountedCpu);
    }
    m_nCountedNs = nNow;
    m_fCountedCpu = fCpu;
    if (m_bPaused && nNow >= m_nResumeAtNs)
        PauseHosts(false);
    if (!m_bPaused && m_fTokens < 0.0)
        // The share catches up with what was used beyond it.
        m_nResumeAtNs = nNow + qint64(-m_fTokens / CPU_SHARE * 1e9);
    // Hosts started meanwhile are paused too.
    if (m_bPaused || m_fTokens < 0.0)
        PauseHosts(true);
    // Idle, the bucket fills again by the time that passes until the next
    // tick, whenever that is.
    if (!m_bPaused && RequestsOut() == 0)
        m_objBudgetTick.stop();
}

void CLuaHostPool::PauseHosts(bool bPause)
{
    m_bPaused = bPause;
    for (const QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (!pHost)
            continue;
        if (bPause)
            pHost->Pause();
        else
            pHost->Resume();
    }
}

void CLuaHostPool::Shutdown()
{
    m_bShutDown = true;
    m_objBudgetTick.stop();
    for (QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            pHost->Stop();
    }
}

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

constexpr int MSG_HOST_FAILED = 1155;
constexpr int MSG_HOST_MISSING = 1156;
constexpr int MSG_PROGRAM_ENDING = 1157;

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
    m_objBudgetWait.setSingleShot(true);
    connect(&m_objBudgetWait, &QTimer::timeout, this, &CLuaHostPool::slFlush);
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
    strErr = GetMsgText(MSG_HOST_MISSING).arg(strBeside, strLibexec);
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
        strErr = GetMsgText(MSG_HOST_FAILED).arg(strProgram, strWhy);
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
        strErr = GetMsgText(MSG_HOST_FAILED).arg(strProgram, strWhy);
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
    if (m_bFlushQueued || m_objBudgetWait.isActive())
        return;
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CLuaHostPool::slFlush, Qt::QueuedConnection);
}

void CLuaHostPool::slFlush()
{
    m_bFlushQueued = false;
    int nWaitMs = 0;
    if (!BudgetAllows(nWaitMs)) {
        m_objBudgetWait.start(nWaitMs);
        return;
    }
    // A manager asked more than once sends once; one that went is skipped.
    const QVector<QPointer<CLuaManager>> vecDirty = std::move(m_vecDirty);
    m_vecDirty.clear();
    for (const QPointer<CLuaManager> &pClient : vecDirty) {
        if (pClient)
            pClient->SendPending();
    }
    for (const QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            pHost->Flush();
    }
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

bool CLuaHostPool::BudgetAllows(int &nWaitMs)
{
    const qint64 nNow = NowNs();
    const double fCpu = CpuSeconds();
    if (m_nCountedNs != 0) {
        const double fElapsed = double(nNow - m_nCountedNs) / 1e9;
        m_fTokens = qMin(CPU_BURST_SECONDS, m_fTokens + fElapsed * CPU_SHARE) - qMax(0.0, fCpu - m_fCountedCpu);
    }
    m_nCountedNs = nNow;
    m_fCountedCpu = fCpu;
    if (m_fTokens >= 0.0)
        return true;
    nWaitMs = int(std::ceil(-m_fTokens / CPU_SHARE * 1000.0));
    return false;
}

void CLuaHostPool::Shutdown()
{
    m_bShutDown = true;
    m_objBudgetWait.stop();
    for (QPointer<CLuaHostProcess> &pHost : m_apHosts) {
        if (pHost)
            pHost->Stop();
    }
}

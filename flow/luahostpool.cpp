/*
 * Holds a fixed row of places, each with at most one host process, and starts a place's host only
 * when RunningHost is asked for it. A host that sends work sets off a single-shot budget tick,
 * which charges the processor time of every place, pauses or resumes hosts, and rearms itself
 * while a place is paused or a request is out. When a host ends, its processor time moves into its
 * place, so a successor inherits the debt. Once Shutdown has set its flag, the pool starts neither
 * hosts nor ticks.
 */
#include "flow/luahostpool.h"

#include "app/msgtable.h"
#include "app/nowns.h"
#include "flow/luahostprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const char *const HOST_PROGRAM = "korvant-luahost";

QString &ProgramOverride()
{
    static QString s_strProgram;
    return s_strProgram;
}

} // namespace

CLuaHostPool *CLuaHostPool::Instance()
{
    // The application owns the pool as its parent, and the QPointer turns null when the pool is
    // deleted, so no dangling pointer is returned.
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
    m_objBudgetTick.setSingleShot(true);
    m_objBudgetTick.setTimerType(Qt::PreciseTimer);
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
    // A path set by SetHostProgram is returned unchecked; if it is wrong, the start of the host
    // reports it.
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    const QString strDir = QCoreApplication::applicationDirPath();
    const QString strBeside = QDir(strDir).filePath(QLatin1String(HOST_PROGRAM));
    // With the program in /usr/bin this gives /usr/libexec/korvant/korvant-luahost.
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
    // Only the shutdown flag is taken from the pool: a private host gets no place, so its
    // processor time is not charged and Shutdown does not kill it.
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
    // The quarantine lies past this range and is never picked. A tie goes to the lowest index:
    // counts of 2, 1, 1 give place 1.
    for (int i = 1; i < SHARED_HOSTS; ++i) {
        if (m_astPlaces[i].nClients < m_astPlaces[nBest].nClients)
            nBest = i;
    }
    ++m_astPlaces[nBest].nClients;
    return nBest;
}

void CLuaHostPool::TakeIndex(int nIndex)
{
    ++m_astPlaces[nIndex].nClients;
}

void CLuaHostPool::ReleaseIndex(int nIndex)
{
    // An index outside the places, such as -1, is ignored, and a count never drops below zero.
    if (nIndex >= 0 && nIndex < HOST_PLACES && m_astPlaces[nIndex].nClients > 0)
        --m_astPlaces[nIndex].nClients;
}

CLuaHostProcess *CLuaHostPool::RunningHost(int nIndex, QString &strErr)
{
    PLACE_S &stPlace = m_astPlaces[nIndex];
    CLuaHostProcess *pHost = stPlace.pHost;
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
    // Connected and stored only after a good start, so a host that failed can be deleted above
    // with nothing pointing at it.
    connect(pHost, &CLuaHostProcess::siEnded, this, &CLuaHostPool::slHostEnded);
    connect(pHost, &CLuaHostProcess::siWorkSent, this, &CLuaHostPool::StartBudgetTick);
    stPlace.pHost = pHost;
    // The place is still over its share: its new host waits as the old did.
    if (m_objBudget.IsPaused(nIndex))
        pHost->Pause();
    return pHost;
}

void CLuaHostPool::slHostEnded()
{
    auto *pHost = qobject_cast<CLuaHostProcess *>(sender());
    for (PLACE_S &stPlace : m_astPlaces) {
        if (stPlace.pHost != pHost)
            continue;
        // Were the pointer kept, PlaceCpuSeconds would count this host twice, once in the ended
        // sum and once as the current host.
        stPlace.pHost = nullptr;
        // What it used stays with its place.
        stPlace.fEndedCpu += pHost->CpuSeconds();
    }
    // The host is still inside the function that emitted the signal, so it must not be deleted
    // here directly.
    if (pHost)
        pHost->DeleteWhenReaped();
}

double CLuaHostPool::PlaceCpuSeconds(const PLACE_S &stPlace) const
{
    return stPlace.fEndedCpu + (stPlace.pHost ? stPlace.pHost->CpuSeconds() : 0.0);
}

double CLuaHostPool::CpuSeconds() const
{
    double fCpu = 0.0;
    for (const PLACE_S &stPlace : m_astPlaces)
        fCpu += PlaceCpuSeconds(stPlace);
    return fCpu;
}

int CLuaHostPool::RequestsOut() const
{
    int nOut = 0;
    for (const PLACE_S &stPlace : m_astPlaces) {
        if (stPlace.pHost)
            nOut += stPlace.pHost->RequestsOut();
    }
    return nOut;
}

void CLuaHostPool::StartBudgetTick()
{
    // A tick already due is left alone: restarting it at each flush would let steady requests put
    // the look off again and again.
    if (!m_objBudgetTick.isActive() && !m_bShutDown)
        m_objBudgetTick.start(m_objBudget.NextLookMs(NowNs()));
}

void CLuaHostPool::slBudgetTick()
{
    const qint64 nNow = NowNs();
    std::vector<double> vecUsed;
    vecUsed.reserve(HOST_PLACES);
    for (const PLACE_S &stPlace : m_astPlaces)
        vecUsed.push_back(PlaceCpuSeconds(stPlace));
    m_objBudget.Charge(nNow, vecUsed);
    // At each look: a host started meanwhile, or one a caller waiting for
    // its answer let go on, is held as well.
    for (int i = 0; i < HOST_PLACES; ++i)
        PausePlace(m_astPlaces[i], m_objBudget.IsPaused(i));
    // Idle, the buckets fill again by the time that passes until the next
    // look, whenever that is.
    if (m_objBudget.AnyPaused() || RequestsOut() > 0)
        m_objBudgetTick.start(m_objBudget.NextLookMs(nNow));
}

// Called at each look whatever the state: Pause and Resume return early when there is nothing to
// change.
void CLuaHostPool::PausePlace(const PLACE_S &stPlace, bool bPause)
{
    if (!stPlace.pHost)
        return;
    if (bPause)
        stPlace.pHost->Pause();
    else
        stPlace.pHost->Resume();
}

void CLuaHostPool::Shutdown()
{
    m_bShutDown = true;
    m_objBudgetTick.stop();
    // All are told to die first, so they end together, not one after the
    // other, while each is reaped.
    for (PLACE_S &stPlace : m_astPlaces) {
        if (stPlace.pHost)
            stPlace.pHost->Kill();
    }
    // Stop emits no siEnded, so the places keep their hosts, which go with the pool as its
    // children. Each Stop waits at most about 500 ms for the reaping, so four places block for
    // about two seconds at worst.
    for (PLACE_S &stPlace : m_astPlaces) {
        if (stPlace.pHost)
            stPlace.pHost->Stop();
    }
}

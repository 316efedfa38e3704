#include "comm/rawframerelay.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Dropped frames are reported at most this often.
constexpr qint64 DROP_REPORT_MS = 1000;

} // namespace

std::shared_ptr<CRawFrameRelay> CRawFrameRelay::Create(FrameSink fnSink)
{
    return std::shared_ptr<CRawFrameRelay>(new CRawFrameRelay(std::move(fnSink)));
}

CRawFrameRelay::CRawFrameRelay(FrameSink fnSink) : fnSink(std::move(fnSink))
{
}

void CRawFrameRelay::CountListeners(int nDelta)
{
    // Only counted: a listener that wants every frame gets those kept
    // meanwhile with the next frame.
    nListeners.fetch_add(nDelta, std::memory_order_acq_rel);
}

void CRawFrameRelay::CountLatestOnlyListeners(int nDelta)
{
    RelayLock objLock(objMutex);
    nLatestOnlyListeners += nDelta;
    PassWaitingFrames(objLock);
}

int CRawFrameRelay::LatestOnlyListeners()
{
    RelayLock objLock(objMutex);
    return nLatestOnlyListeners;
}

bool CRawFrameRelay::OnlyLatestWantedLocked() const
{
    return nLatestOnlyListeners > 0 && nLatestOnlyListeners >= nListeners.load(std::memory_order_acquire);
}

void CRawFrameRelay::PassWaitingFrames(RelayLock &objLock)
{
    if (bPassPosted || OnlyLatestWantedLocked() || nListeners.load(std::memory_order_acquire) <= 0)
        return;
    QueueLatestLocked();
    if (objFrames.empty())
        return;
    bPassPosted = true;
    objLock.unlock();
    PostPass();
}

void CRawFrameRelay::Relay(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
                           const QByteArray &objData, const QString &strLinkName)
{
    // Nothing is queued, and nobody woken, for a frame log nobody reads.
    if (nListeners.load(std::memory_order_acquire) <= 0)
        return;
    const FRAME_IN_S stFrame{{enType, objData.constData(), objData.size()}, &objData};
    Enqueue(strPortName, nAddr, nTime, &stFrame, 1, strLinkName);
}

void CRawFrameRelay::RelayPair(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFirst,
                               const FRAME_BYTES_S &stSecond, const QString &strLinkName)
{
    if (nListeners.load(std::memory_order_acquire) <= 0)
        return;
    const FRAME_IN_S arrFrames[] = {{stFirst, nullptr}, {stSecond, nullptr}};
    Enqueue(strPortName, nAddr, nTime, arrFrames, 2, strLinkName);
}

namespace {

// A name kept in a slot: taken again only when it is another string, so a
// steady sender touches no reference count.
void KeepName(QString &strKept, const QString &strName)
{
    if (!strKept.isSharedWith(strName))
        strKept = strName;
}

// A slot's own storage sized for nSize bytes, which it keeps for the next
// frames (reserved, so shorter ones do not shrink it).
void ReserveBytes(QByteArray &objKept, int nSize)
{
    constexpr int SLOT_ROOM = 128;
    if (!objKept.isDetached() || objKept.capacity() < nSize) {
        objKept = QByteArray();
        objKept.reserve(std::max(nSize, SLOT_ROOM));
    }
    objKept.resize(nSize);
}

} // namespace

void CRawFrameRelay::KeepLatestLocked(const QString &strPortName, quint16 nAddr, qint64 nTime,
                                      const FRAME_IN_S *pFrames, int nCount, const QString &strLinkName)
{
    // The oldest slots go while the frames after them, these included, are
    // still enough. The ring grows to the slots that takes, LATEST_KEPT_FRAMES
    // at most, and goes round from then on: a slot written again mostly
    // holds the names it gets already.
    while (nLatestCount > 0 && nLatestFrames + nCount - vecLatest[nLatestHead].nFrames >= LATEST_KEPT_FRAMES) {
        nLatestFrames -= vecLatest[nLatestHead].nFrames;
        --nLatestCount;
        if (++nLatestHead == vecLatest.size())
            nLatestHead = 0;
    }
    if (nLatestCount == vecLatest.size()) {
        std::rotate(vecLatest.begin(), vecLatest.begin() + std::ptrdiff_t(nLatestHead), vecLatest.end());
        nLatestHead = 0;
        vecLatest.emplace_back();
    }
    LATEST_SLOT_S &stSlot = vecLatest[(nLatestHead + nLatestCount++) % vecLatest.size()];
    nLatestFrames += nCount;
    KeepName(stSlot.strPortName, strPortName);
    KeepName(stSlot.strLinkName, strLinkName);
    stSlot.nAddr = nAddr;
    stSlot.nTime = nTime;
    stSlot.nFrames = nCount;
    int nBytes = 0;
    for (int i = 0; i < nCount; ++i) {
        stSlot.arrType[i] = pFrames[i].stBytes.enType;
        stSlot.arrSize[i] = pFrames[i].stBytes.nSize;
        nBytes += pFrames[i].stBytes.nSize;
    }
    char *pTo = stSlot.arrShort;
    if (nBytes > SHORT_BYTES) {
        ReserveBytes(stSlot.objLong, nBytes);
        pTo = stSlot.objLong.data();
    }
    for (int i = 0; i < nCount; ++i) {
        if (pFrames[i].stBytes.nSize > 0)
            std::memcpy(pTo, pFrames[i].stBytes.pData, size_t(pFrames[i].stBytes.nSize));
        pTo += pFrames[i].stBytes.nSize;
    }
}

void CRawFrameRelay::QueueLatestLocked()
{
    // A pair of which only the answer is among the latest frames keeps
    // its request back.
    int nSkip = std::max(0, nLatestFrames - LATEST_KEPT_FRAMES);
    for (; nLatestCount > 0; --nLatestCount) {
        const LATEST_SLOT_S &stSlot = vecLatest[nLatestHead];
        const char *pData =
            stSlot.arrSize[0] + (stSlot.nFrames > 1 ? stSlot.arrSize[1] : 0) > SHORT_BYTES ? stSlot.objLong.constData()
                                                                                            : stSlot.arrShort;
        for (int i = 0; i < stSlot.nFrames; ++i) {
            if (nSkip > 0) {
                --nSkip;
            } else {
                objFrames.push_back({stSlot.strPortName, stSlot.nAddr, stSlot.arrType[i], stSlot.nTime,
                                     QByteArray(pData, stSlot.arrSize[i]), stSlot.strLinkName});
            }
            pData += stSlot.arrSize[i];
        }
        nLatestHead = (nLatestHead + 1) % vecLatest.size();
    }
    nLatestHead = 0;
    nLatestFrames = 0;
}

void CRawFrameRelay::Enqueue(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_IN_S *pFrames,
                             int nCount, const QString &strLinkName)
{
    RelayLock objLock(objMutex);
    if (OnlyLatestWantedLocked()) {
        // Nobody looks now: the latest frames wait for whoever does, and
        // nobody is woken for them. Frames queued before are the oldest.
        while (!objFrames.empty()) {
            const RAW_FRAME_S &stOld = objFrames.front();
            const FRAME_IN_S stFrame{{stOld.enType, stOld.objData.constData(), stOld.objData.size()}, nullptr};
            KeepLatestLocked(stOld.strPortName, stOld.nAddr, stOld.nTime, &stFrame, 1, stOld.strLinkName);
            objFrames.pop_front();
        }
        KeepLatestLocked(strPortName, nAddr, nTime, pFrames, nCount, strLinkName);
        return;
    }
    QueueLatestLocked();
    bool bQueued = false;
    for (int i = 0; i < nCount; ++i) {
        if (objFrames.size() >= size_t(MAX_PENDING_FRAMES)) {
            ++nDropped;
            continue;
        }
        const FRAME_IN_S &stIn = pFrames[i];
        objFrames.push_back({strPortName, nAddr, stIn.stBytes.enType, nTime,
                             stIn.pShared ? *stIn.pShared : QByteArray(stIn.stBytes.pData, stIn.stBytes.nSize),
                             strLinkName});
        bQueued = true;
    }
    if (!bQueued || bPassPosted)
        return;
    bPassPosted = true;
    objLock.unlock();
    PostPass();
}

int CRawFrameRelay::PendingCount()
{
    RelayLock objLock(objMutex);
    return int(objFrames.size()) + std::min(nLatestFrames, int(LATEST_KEPT_FRAMES));
}

void CRawFrameRelay::Close()
{
    QWriteLocker objLock(&objSinkLock);
    fnSink = nullptr;
}

void CRawFrameRelay::PostPass(int nDelayMs)
{
    // The pass holds the relay: it may run after the owner has let it go.
    QCoreApplication *pApp = QCoreApplication::instance();
    if (!pApp)
        return;
    const auto fnPass = [pSelf = shared_from_this()] { pSelf->RunPass(); };
    if (nDelayMs > 0)
        QTimer::singleShot(nDelayMs, pApp, fnPass);
    else
        QMetaObject::invokeMethod(pApp, fnPass, Qt::QueuedConnection);
}

void CRawFrameRelay::RunPass()
{
    std::vector<RAW_FRAME_S> lstPass;
    quint64 nReportDropped = 0;
    bool bMore = false;
    {
        RelayLock objLock(objMutex);
        if (OnlyLatestWantedLocked()) {
            // The frames wait for someone who wants them; the series ends.
            bPassPosted = false;
            return;
        }
        QueueLatestLocked();
        const size_t nTake = std::min(objFrames.size(), size_t(FRAMES_PER_PASS));
        lstPass.reserve(nTake);
        for (size_t i = 0; i < nTake; ++i) {
            lstPass.push_back(std::move(objFrames.front()));
            objFrames.pop_front();
        }
        bMore = !objFrames.empty();
        // A pass that found frames is followed by another, which the port
        // threads then need not ask for; one that found none ends the series.
        bPassPosted = !lstPass.empty();
        if (nDropped != 0 && (!objDropReport.isValid() || objDropReport.elapsed() >= DROP_REPORT_MS)) {
            nReportDropped = nDropped;
            nDropped = 0;
            objDropReport.start();
        }
    }
    if (bMore)
        PostPass();
    else if (!lstPass.empty())
        PostPass(COLLECT_MS);
    if (nReportDropped != 0)
        qDebug().noquote() << "Frame Log Overflow, frames dropped:" << nReportDropped;

    QReadLocker objLock(&objSinkLock);
    if (!fnSink)
        return;
    for (const RAW_FRAME_S &stFrame : lstPass)
        fnSink(stFrame.strPortName, stFrame.nAddr, stFrame.enType, stFrame.nTime, stFrame.objData,
               stFrame.strLinkName);
}

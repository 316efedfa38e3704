/*
 * Collects frames from the port threads and hands them in batches to a sink in the application
 * object's thread. While some listener wants every frame, they go into a queue that a posted pass
 * delivers; while all listeners want only the latest, they go into a ring of reused slots and
 * nobody is woken. After the listener counts change, frames move from one store to the other,
 * oldest first. objMutex guards both stores, and bPassPosted keeps a second series of passes from
 * starting beside a running one. Close ends the delivery.
 */
#include "comm/rawframerelay.h"

#include "app/hotpath.h"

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
    // PostPass calls shared_from_this, which works only on an object that a shared_ptr already
    // owns.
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

// When the last latest-only listener turns to wanting every frame (count 1 to 0, with nListeners
// still 1), the kept frames are queued and passed on at once, without waiting for a new frame.
void CRawFrameRelay::CountLatestOnlyListeners(int nDelta)
{
    RelayLock objLock(objMutex);
    nLatestOnlyListeners += nDelta;
    if (nLatestOnlyListeners > 0 && vecLatest.empty()) {
        vecLatest.resize(LATEST_KEPT_FRAMES);
        vecNames.resize(LATEST_KEPT_FRAMES);
    }
    PassWaitingFrames(objLock);
}

int CRawFrameRelay::LatestOnlyListeners()
{
    RelayLock objLock(objMutex);
    return nLatestOnlyListeners;
}

bool CRawFrameRelay::OnlyLatestWantedLocked() const
{
    // A latest-only listener has to be counted in nListeners too: with 2 listeners and 1 of them
    // latest-only this is false, and frames are queued for the other.
    return nLatestOnlyListeners > 0 && nLatestOnlyListeners >= nListeners.load(std::memory_order_acquire);
}

void CRawFrameRelay::PassWaitingFrames(RelayLock &objLock)
{
    // A pass already posted fetches the kept frames itself. The lock may be released on return, so
    // a caller must not touch guarded state afterwards.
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
    // The pointer to objData lets the queue share its bytes instead of copying them.
    const FRAME_IN_S stFrame{{enType, objData.constData(), objData.size()}, &objData};
    RelayLock objLock(objMutex);
    EnqueueLocked(objLock, strPortName, nAddr, nTime, &stFrame, 1, strLinkName);
}

namespace {

// A slot's own storage sized for nSize bytes, which it keeps for the next
// frames (reserved, so shorter ones do not shrink it).
void ReserveBytes(QByteArray &objKept, int nSize)
{
    constexpr int SLOT_ROOM = 256;
    // A fresh array spares copying old bytes that are about to be overwritten. A slot with room
    // for 300 bytes takes 280 without allocating.
    if (!objKept.isDetached() || objKept.capacity() < nSize) {
        objKept = QByteArray();
        objKept.reserve(std::max(nSize, SLOT_ROOM));
    }
    objKept.resize(nSize);
}

// A frame that fits a slot, in whole words and no call: the last word
// overlaps the one before where the size is no multiple of it.
inline void CopyShort(char *pTo, const char *pFrom, int nSize)
{
    // No branch reads or writes past nSize: 40 bytes go as 0-31 and 8-39, 20 bytes as 0-15 and
    // 4-19.
    if (nSize > 32) {
        for (int i = 0; i < nSize - 32; i += 32)
            std::memcpy(pTo + i, pFrom + i, 32);
        std::memcpy(pTo + nSize - 32, pFrom + nSize - 32, 32);
    } else if (nSize >= 16) {
        std::memcpy(pTo, pFrom, 16);
        std::memcpy(pTo + nSize - 16, pFrom + nSize - 16, 16);
    } else if (nSize >= 8) {
        std::memcpy(pTo, pFrom, 8);
        std::memcpy(pTo + nSize - 8, pFrom + nSize - 8, 8);
    } else if (nSize >= 4) {
        std::memcpy(pTo, pFrom, 4);
        std::memcpy(pTo + nSize - 4, pFrom + nSize - 4, 4);
    } else {
        for (int i = 0; i < nSize; ++i)
            pTo[i] = pFrom[i];
    }
}

} // namespace

Q_ALWAYS_INLINE bool CRawFrameRelay::LastNamesLocked(const QString &strPortName, const QString &strLinkName) const
{
    // Compares buffers, not text, which is cheap; equal text in another buffer merely counts as a
    // new pair. The entry shares the buffer, so it cannot be freed and reused for another name
    // meanwhile.
    const NAME_PAIR_S &stLast = vecNames[nLastNames & LATEST_MASK];
    return strPortName.isSharedWith(stLast.strPortName) && strLinkName.isSharedWith(stLast.strLinkName);
}

quint32 CRawFrameRelay::NamesLocked(const QString &strPortName, const QString &strLinkName)
{
    if (LastNamesLocked(strPortName, strLinkName))
        return nLastNames;
    // There are as many name entries as slots, and a new pair is taken at most once per kept
    // frame. So an entry is overwritten only when the slots that refer to it are overwritten too.
    NAME_PAIR_S &stNext = vecNames[++nLastNames & LATEST_MASK];
    stNext.strPortName = strPortName;
    stNext.strLinkName = strLinkName;
    return nLastNames;
}

Q_ALWAYS_INLINE void CRawFrameRelay::WriteSlotHead(LATEST_SLOT_S &stSlot, quint32 nNames, quint16 nAddr,
                                                   qint64 nTime, const FRAME_BYTES_S &stFrame)
{
    stSlot.nTime = nTime;
    stSlot.nNames = nNames;
    stSlot.nAddr = nAddr;
    stSlot.nType = quint8(stFrame.enType);
    stSlot.nSize = stFrame.nSize;
}

void CRawFrameRelay::KeepLatestLocked(quint32 nNames, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFrame)
{
    LATEST_SLOT_S &stSlot = vecLatest[nLatestWritten++ & LATEST_MASK];
    WriteSlotHead(stSlot, nNames, nAddr, nTime, stFrame);
    // The size alone tells a reader which storage is valid; a short frame leaves the storage of
    // objLong in place for a later long one.
    if (stFrame.nSize <= SHORT_BYTES) {
        CopyShort(stSlot.arrShort, stFrame.pData, stFrame.nSize);
    } else {
        ReserveBytes(stSlot.objLong, stFrame.nSize);
        std::memcpy(stSlot.objLong.data(), stFrame.pData, size_t(stFrame.nSize));
    }
}

KV_HOT_PATH
void CRawFrameRelay::RelayPair(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFirst,
                               const FRAME_BYTES_S &stSecond, const QString &strLinkName)
{
    // The hidden log's every answer: a steady sender's short frames go into
    // the next two slots, and anything else goes the long way. No call
    // but at the end keeps the way short.
    if (Q_UNLIKELY(!objMutex.tryLock())) {
        RelayPairWaiting(strPortName, nAddr, nTime, stFirst, stSecond, strLinkName);
        return;
    }
    // The test for keeping comes first because vecNames is empty until a latest-only listener is
    // counted. RelayPairLocked takes over the held mutex and releases it.
    if (Q_UNLIKELY(!KeepsLatestLocked() || stFirst.nSize > SHORT_BYTES || stSecond.nSize > SHORT_BYTES
                   || !LastNamesLocked(strPortName, strLinkName))) {
        RelayPairLocked(strPortName, nAddr, nTime, stFirst, stSecond, strLinkName);
        return;
    }
    LATEST_SLOT_S *pSlots = vecLatest.data();
    // With nLatestWritten at 10 the pair becomes frames 10 and 11. Each number is masked by
    // itself, so a pair may wrap from the last slot to the first.
    const quint64 nAt = nLatestWritten;
    nLatestWritten = nAt + 2;
    const quint32 nNames = nLastNames;
    LATEST_SLOT_S &stFirstSlot = pSlots[nAt & LATEST_MASK];
    LATEST_SLOT_S &stSecondSlot = pSlots[(nAt + 1) & LATEST_MASK];
    WriteSlotHead(stFirstSlot, nNames, nAddr, nTime, stFirst);
    CopyShort(stFirstSlot.arrShort, stFirst.pData, stFirst.nSize);
    WriteSlotHead(stSecondSlot, nNames, nAddr, nTime, stSecond);
    CopyShort(stSecondSlot.arrShort, stSecond.pData, stSecond.nSize);
    objMutex.unlock();
}

void CRawFrameRelay::RelayPairWaiting(const QString &strPortName, quint16 nAddr, qint64 nTime,
                                      const FRAME_BYTES_S &stFirst, const FRAME_BYTES_S &stSecond,
                                      const QString &strLinkName)
{
    objMutex.lock();
    RelayPairLocked(strPortName, nAddr, nTime, stFirst, stSecond, strLinkName);
}

void CRawFrameRelay::RelayPairLocked(const QString &strPortName, quint16 nAddr, qint64 nTime,
                                     const FRAME_BYTES_S &stFirst, const FRAME_BYTES_S &stSecond,
                                     const QString &strLinkName)
{
    // Adopts the mutex the caller has locked, so every return below releases it.
    RelayLock objLock(objMutex, std::adopt_lock);
    if (KeepsLatestLocked()) {
        const quint32 nNames = NamesLocked(strPortName, strLinkName);
        KeepLatestLocked(nNames, nAddr, nTime, stFirst);
        KeepLatestLocked(nNames, nAddr, nTime, stSecond);
        return;
    }
    if (nListeners.load(std::memory_order_acquire) <= 0)
        return;
    // With no shared array to refer to, the bytes are copied if the frames are queued, as they are
    // only borrowed for this call.
    const FRAME_IN_S arrFrames[] = {{stFirst, nullptr}, {stSecond, nullptr}};
    EnqueueLocked(objLock, strPortName, nAddr, nTime, arrFrames, 2, strLinkName);
}

void CRawFrameRelay::QueueLatestLocked()
{
    // Oldest first: with 10 written and 4 kept, this queues frames 6, 7, 8 and 9.
    for (quint64 n = nLatestWritten - quint64(LatestCountLocked()); n < nLatestWritten; ++n) {
        const LATEST_SLOT_S &stSlot = vecLatest[n & LATEST_MASK];
        const NAME_PAIR_S &stNames = vecNames[stSlot.nNames & LATEST_MASK];
        objFrames.push_back({stNames.strPortName, stSlot.nAddr, LINK_PROC_ERR_EN(stSlot.nType), stSlot.nTime,
                             QByteArray(stSlot.nSize <= SHORT_BYTES ? stSlot.arrShort : stSlot.objLong.constData(),
                                        stSlot.nSize),
                             stNames.strLinkName});
    }
    nLatestWritten = 0;
}

void CRawFrameRelay::EnqueueLocked(RelayLock &objLock, const QString &strPortName, quint16 nAddr, qint64 nTime,
                                   const FRAME_IN_S *pFrames, int nCount, const QString &strLinkName)
{
    if (OnlyLatestWantedLocked()) {
        // Nobody looks now: the latest frames wait for whoever does, and
        // nobody is woken for them. Frames queued before are the oldest.
        while (!objFrames.empty()) {
            const RAW_FRAME_S &stOld = objFrames.front();
            KeepLatestLocked(NamesLocked(stOld.strPortName, stOld.strLinkName), stOld.nAddr, stOld.nTime,
                             {stOld.enType, stOld.objData.constData(), stOld.objData.size()});
            objFrames.pop_front();
        }
        const quint32 nNames = NamesLocked(strPortName, strLinkName);
        for (int i = 0; i < nCount; ++i)
            KeepLatestLocked(nNames, nAddr, nTime, pFrames[i].stBytes);
        return;
    }
    // Kept frames are older than the new ones, so they enter the queue first, and the limit below
    // does not apply to them.
    QueueLatestLocked();
    bool bQueued = false;
    for (int i = 0; i < nCount; ++i) {
        // A full queue drops the new frame, not the oldest. Checked per frame, so the first of a
        // pair may be queued and the second dropped.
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
    // Set before unlocking, so that no other thread posts a second pass in between.
    bPassPosted = true;
    objLock.unlock();
    PostPass();
}

int CRawFrameRelay::PendingCount()
{
    RelayLock objLock(objMutex);
    // Frames in the slots count too, so a result above zero does not mean that a pass is on its
    // way.
    return int(objFrames.size()) + LatestCountLocked();
}

void CRawFrameRelay::Close()
{
    // Waits for a delivery in progress, so the sink is not called after this returns. The sink
    // itself must not call Close: it would wait for its own read lock.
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
        // The limit lets the application's event loop serve other events between passes; the rest
        // follows in a pass posted without delay.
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
        // The first drops are reported at once. If 3 more come 400 ms later, they stay in nDropped
        // until a pass that runs at least 1000 ms after that report.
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

    // A lock apart from objMutex, so port threads can go on relaying while the sink works through
    // the batch.
    QReadLocker objLock(&objSinkLock);
    if (!fnSink)
        return;
    for (const RAW_FRAME_S &stFrame : lstPass)
        fnSink(stFrame.strPortName, stFrame.nAddr, stFrame.enType, stFrame.nTime, stFrame.objData,
               stFrame.strLinkName);
}

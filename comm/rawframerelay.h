#pragma once

// Carries the ports' frame log (every frame sent or received) to the
// application's GUI thread. Port threads hand frames over as they go; the
// GUI thread takes them from its event loop in passes of FRAMES_PER_PASS, so
// a flood reaches it in slices it interleaves with everything else (input,
// timers, a quit request). After a pass that emptied the queue the next one
// follows COLLECT_MS later, whatever arrives meanwhile: a port thread wakes
// the GUI thread only when frames come after a quiet spell, not for every
// few frames of a flood. Frames beyond MAX_PENDING_FRAMES are dropped and
// counted: a frame log that cannot keep up loses lines, not memory and
// responsiveness.
//
// While every listener wants only the latest frames once it shows them (the
// frame log hidden and writing no file), no pass runs: the relay keeps the
// last LATEST_KEPT_FRAMES frames, the older ones go without a word, and
// nobody is woken. Each frame is copied into the next slot of a fixed ring
// that holds short frames in place (longer ones in storage the slot keeps);
// its port and link names go into a ring of their own only when they are
// not those of the frame before, so a steady sender's answer costs a few
// stores and copies, no allocation and no reference count, and the senders
// may reuse their buffers. The frames kept go out as soon as anyone wants
// frames again.

#include "comm/runtimerecords.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CRawFrameRelay : public std::enable_shared_from_this<CRawFrameRelay>
{
public:
    static constexpr int MAX_PENDING_FRAMES = 20000;
    static constexpr int FRAMES_PER_PASS = 256;
    static constexpr int COLLECT_MS = 50;
    // Twice the lines a frame log shows.
    static constexpr int LATEST_KEPT_FRAMES = 4096;

    using FrameSink = std::function<void(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                                         qint64 nTime, const QByteArray &objData, const QString &strLinkName)>;

    // fnSink runs in the application's thread for every frame, in the order
    // the frames were handed over. Held by shared pointer only.
    static std::shared_ptr<CRawFrameRelay> Create(FrameSink fnSink);

    // Any thread: listeners come (+1) and go (-1). Frames are only taken
    // while someone listens.
    void CountListeners(int nDelta);
    // Any thread: listeners that want only the latest frames, once they
    // show them, start (+1) and stop (-1) being so.
    void CountLatestOnlyListeners(int nDelta);
    int LatestOnlyListeners();
    // Any thread: whether anyone listens, for senders that skip making
    // frames nobody takes.
    bool HasListeners() const { return nListeners.load(std::memory_order_acquire) > 0; }
    void Relay(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
               const QByteArray &objData, const QString &strLinkName = QString());
    // Two frames of one link at one time, in order and under one lock: a
    // request and the answer written for it. The bytes are copied: the
    // sender may reuse them at once.
    struct FRAME_BYTES_S
    {
        LINK_PROC_ERR_EN enType;
        const char *pData;
        int nSize;
    };
    void RelayPair(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFirst,
                   const FRAME_BYTES_S &stSecond, const QString &strLinkName);
    int PendingCount();
    // No sink call starts after this returns; one under way finishes first.
    void Close();

private:
    struct RAW_FRAME_S
    {
        QString strPortName;
        quint16 nAddr;
        LINK_PROC_ERR_EN enType;
        qint64 nTime;
        QByteArray objData;
        QString strLinkName;
    };

    // A slot of the latest frames: one frame, its bytes in arrShort when
    // they fit SHORT_BYTES, in objLong otherwise. 128 bytes, two cache lines.
    static constexpr int SHORT_BYTES = 96;
    struct LATEST_SLOT_S
    {
        qint64 nTime = 0;
        quint32 nNames = 0;     // the names' number: vecNames[nNames & LATEST_MASK]
        quint16 nAddr = 0;
        quint8 nType = 0;       // a LINK_PROC_ERR_EN
        int nSize = 0;
        QByteArray objLong;
        char arrShort[SHORT_BYTES];
    };
    static_assert((LATEST_KEPT_FRAMES & (LATEST_KEPT_FRAMES - 1)) == 0, "the rings' index is a mask");
    static constexpr quint64 LATEST_MASK = LATEST_KEPT_FRAMES - 1;

    // The port and link names of kept frames. A new pair is numbered one
    // past the last, so the slots kept, LATEST_KEPT_FRAMES at most, refer
    // to as many numbers at most, all still in their ring.
    struct NAME_PAIR_S
    {
        QString strPortName;
        QString strLinkName;
    };

    // A frame as handed over: its bytes, and the array holding them where
    // the sender gave one (shared while queued, not copied).
    struct FRAME_IN_S
    {
        FRAME_BYTES_S stBytes;
        const QByteArray *pShared;
    };

    // The mutex's own inline lock and unlock: a port thread takes it at
    // every answer, where QMutexLocker would call into QMutex both times.
    using RelayLock = std::unique_lock<QBasicMutex>;

    explicit CRawFrameRelay(FrameSink fnSink);
    // Under objMutex, which it may let go: queues the frames in order, or
    // keeps them as the latest after any queued before.
    void EnqueueLocked(RelayLock &objLock, const QString &strPortName, quint16 nAddr, qint64 nTime,
                       const FRAME_IN_S *pFrames, int nCount, const QString &strLinkName);
    // Under objMutex: whether new frames go to the ring, nothing being queued.
    bool KeepsLatestLocked() const
    {
        const int nAll = nListeners.load(std::memory_order_acquire);
        return nAll > 0 && nLatestOnlyListeners >= nAll && objFrames.empty();
    }
    // Under objMutex: the number of these names for the next slots, new
    // unless they are the sender's strings given last.
    quint32 NamesLocked(const QString &strPortName, const QString &strLinkName);
    // Under objMutex: whether these are the sender's strings given last.
    bool LastNamesLocked(const QString &strPortName, const QString &strLinkName) const;
    // All of a slot but the bytes.
    static void WriteSlotHead(LATEST_SLOT_S &stSlot, quint32 nNames, quint16 nAddr, qint64 nTime,
                              const FRAME_BYTES_S &stFrame);
    // Under objMutex: a frame copied into the next slot of the ring, which
    // takes the place of the oldest once the ring is full.
    void KeepLatestLocked(quint32 nNames, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFrame);
    // RelayPair's long way: the mutex taken first, or held and let go.
    void RelayPairWaiting(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFirst,
                          const FRAME_BYTES_S &stSecond, const QString &strLinkName);
    void RelayPairLocked(const QString &strPortName, quint16 nAddr, qint64 nTime, const FRAME_BYTES_S &stFirst,
                         const FRAME_BYTES_S &stSecond, const QString &strLinkName);
    int LatestCountLocked() const { return int(std::min(nLatestWritten, quint64(LATEST_KEPT_FRAMES))); }
    // Under objMutex: the latest frames kept in the ring join the queue, in
    // order, before anything queued after them.
    void QueueLatestLocked();
    void PostPass(int nDelayMs = 0);
    void RunPass();
    // Under objMutex: whether every listener wants only the latest frames.
    bool OnlyLatestWantedLocked() const;
    // Under objMutex, which it lets go: a pass now for frames that wait
    // without one.
    void PassWaitingFrames(RelayLock &objLock);

    QBasicMutex objMutex;           // the queue, the passes, the latest-only listeners and the drop count
    // In chunks, not a heap node a frame: the port threads queue and the
    // application's thread takes many thousands a second.
    std::deque<RAW_FRAME_S> objFrames;
    // The latest frames while nobody looks: the last min(nLatestWritten,
    // LATEST_KEPT_FRAMES) slots written, the next one at nLatestWritten &
    // LATEST_MASK. Sized once, when a listener first wants only the latest,
    // as are the names they refer to.
    std::vector<LATEST_SLOT_S> vecLatest;
    quint64 nLatestWritten = 0;
    std::vector<NAME_PAIR_S> vecNames;
    quint32 nLastNames = 0;
    bool bPassPosted = false;
    int nLatestOnlyListeners = 0;
    quint64 nDropped = 0;
    QElapsedTimer objDropReport;
    std::atomic<int> nListeners{0};
    QReadWriteLock objSinkLock;     // the sink against Close
    FrameSink fnSink;
};

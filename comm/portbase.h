#pragma once

// The abstract base of every communication channel object (a port): a queue
// of requests handed over by the devices, the bytes received and not yet
// parsed, and the small state machine that sends one request at a time
// (master work) or answers requests after their delay (slave work). Framing
// and the physical channel come from subclasses.
//
// A port lives in its port thread; only the send queue (objQueueMutex), the
// state (objStateMutex) and the slaves that answer in the port
// (objAnswerMutex) are touched by other threads. No two of the mutexes are
// held together and no signal is emitted while one is held.

#include "app/elapsedclock.h"
#include "comm/runtimerecords.h"
#include "comm/slaveanswerer.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

class CPostTarget;
class CRawFrameRelay;
class CSlaveAnswerer;
class QIODevice;
class QTimer;

// Channel states, shared by ports, devices and the channel tools.
enum : quint16 {
    PORT_STATE_CONNECTING = 0,
    PORT_STATE_CONNECTED = 1,
    PORT_STATE_CLOSED = 2,
    PORT_STATE_FAULT = 3,
};

// Work modes of a port.
enum : quint16 {
    PORT_WORK_MASTER = 0,
    PORT_WORK_SLAVE = 1,
    PORT_WORK_OTHER = 2,
};

// What a port keeps of the peer it reads from: the bytes not yet parsed and
// their flow control. A port serving several peers at once (a TCP server
// channel with several masters) keeps one for each and swaps it in while it
// reads, answers or looks after that peer, so each peer is held back,
// flushed and dropped on its own.
// A member added here is swapped in CPortBase::SwapPeerRecv too.
struct PEER_RECV_S
{
    QByteArray objRecvBuffer;
    bool bReadPaused = false;
    CElapsedClock objStallClock;  // on the monotonic source, which tests move
    qint64 nStallUnsent = 0;
    quint32 nLinkID = 0;          // stamped on every request read from the peer
    // A TLS client whose role allows reading only: its writes are denied.
    bool bReadOnly = false;
    bool bPassCut = false;        // requests wait that a pass left for the next
    // RTU slave work: when the peer's bytes left over began to wait for its
    // line to fall silent; 0 while none wait.
    qint64 nSilenceFromNs = 0;
    // Slave work, in monotonic ms (MonotonicMSecs): the last whole request
    // read from the peer (-1 before the first), and the first byte of the
    // request it has begun and not finished (-1 while none is begun).
    qint64 nLastRequestMs = -1;
    qint64 nPartialSinceMs = -1;
    // Requests of the peer handed to the devices and not yet taken; the
    // devices' thread counts them down.
    std::shared_ptr<QAtomicInt> pQueued = std::make_shared<QAtomicInt>(0);
};

// A request written and awaiting its reply (master), or an answer waiting
// out its delay (slave).
struct SEND_CONTEXT_S : LINK_SEND_DATA_S
{
    QByteArray objFrame;          // the exact bytes written to the channel
    QElapsedTimer objSendTime;    // started when written, or when a slave answer was parked
};

class CPortBase : public QObject
{
    Q_OBJECT

public:
    // A batch is accepted while the queue holds at most this many requests.
    static constexpr int MAX_SEND_QUEUE_SIZE = 50000;
    // Unparsed bytes beyond this are dropped, so a streaming peer cannot grow memory.
    static constexpr int MAX_RECV_BUFFER_SIZE = 4096;
    // Bytes a channel buffers before it stops reading: a flood is taken in
    // slices of this size, so the thread keeps ticking and can stop, and the
    // sender is held back by the channel's own flow control.
    static constexpr qint64 MAX_READ_SLICE = 16 * 1024;
    // Answers written in one pass; the rest follow in the next one.
    static constexpr int MAX_ANSWERS_PER_SLICE = 1024;
    // Slave flow control of a link: at most this many requests handed to the
    // devices and not yet taken by them, and at most this many answer bytes
    // the peer has not taken yet. Past either bound the port stops reading,
    // so the channel's own flow control holds the sender back.
    static constexpr int MAX_QUEUED_REQUESTS = 256;
    static constexpr qint64 MAX_UNSENT_BYTES = 64 * 1024;
    // A peer that takes none of its answers for this long is dropped.
    static constexpr qint64 UNSENT_STALL_MS = 10000;
    // Received bytes are cut into requests from a window of this size, taken
    // from the front of what was read, so a long read costs in proportion to
    // its length. It holds two frames of the longest kind.
    static constexpr int PARSE_WINDOW = 1024;
    // Slave work: requests are taken from what was read for at most this
    // long in one pass; the rest follow from the event loop, so a burst from
    // one peer does not hold up the other peers and channels of the thread.
    // Within a pass of the channel thread's loop, all links of the thread
    // share one such budget (CChannelEventDispatcher::PassEndNs).
    static constexpr qint64 SLAVE_PASS_NS = 2 * 1000 * 1000;
    static constexpr quint32 MIN_WORK_TIMER_MS = 5;
    // Slave work: a request that has begun is complete within this long from
    // its first byte, later bytes or not; past it its bytes are dropped, and
    // a TCP server closes the connection.
    static constexpr qint64 PARTIAL_REQUEST_MS = 2000;
    // Master work, back to back or with a window of requests out: results
    // of replies handed over together.
    static constexpr int MAX_HELD_RESULTS = 8;
    static constexpr int HOLD_RESULTS_MS = 2;
    // Results are held only while at least this many requests wait queued,
    // so the devices refill the queue before it runs dry.
    static constexpr int HOLD_QUEUE_MIN = 4;

    CPortBase(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);
    ~CPortBase() override;

    // Before the port starts: the thread of this target is the one the
    // devices take the port's results in; the port learns through it that
    // they have taken the requests it handed over.
    void SetResultTarget(const std::shared_ptr<CPostTarget> &pTarget);
    // Before the port starts: the relay that carries the port's frames to
    // the frame log, handed each frame directly. While nobody listens to
    // it the port makes no frame reports at all; a port without one emits
    // siRecvDataRaw for every frame.
    void SetFrameRelay(std::shared_ptr<CRawFrameRelay> pRelay);
    // Any thread: the slaves of the channel that answer in the port, in
    // registration order, and the number of devices registered on the
    // channel; unless every one of them is among the slaves, every request
    // goes to the devices.
    void SetSlaveAnswerers(const QList<std::shared_ptr<CSlaveAnswerer>> &lstAnswerers, int nDevices);

    virtual void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr);
    // Any thread: every connection served now, as "address:port"; empty on
    // channels without connections of their own.
    virtual QStringList ConnectedPeers();
    // 0 RTU, 1 ASCII, 2 MBAP, 3 MBAP asynchronous.
    virtual quint16 GetTransMode() = 0;
    // Opens the channel and sets the state itself.
    virtual bool OpenPort() = 0;
    virtual void ClosePort();
    virtual void ProcSend() = 0;
    virtual void ProcSlaveSend();
    virtual void ProcOtherSend();
    virtual bool TakeSendData(LINK_SEND_DATA_S &stData);
    virtual bool WriteBytes(const QByteArray &objData) = 0;
    virtual void Proc100ms();
    virtual void CheckTimerState();
    virtual void ParseRecvData() = 0;
    // Cuts one request off the buffer; an empty objFrame means the bytes so far are incomplete.
    virtual void ParseSlaveRequest(QByteArray &objBuffer, LINK_RECV_DATA_S &stData, QByteArray &objFrame) = 0;
    virtual void BuildFrame(const LINK_SEND_DATA_S &stData, QByteArray &objFrame) = 0;
    // Answer bytes written to the channel that the peer has not taken yet.
    virtual qint64 UnsentBytes();
    // Reads what the channel holds and runs the receive dispatcher.
    virtual void ReadChannel();
    // Ends the link of a peer that does not take its answers.
    virtual void DropPeer();
    // Writes an answer to the link its request came on (nLinkID, 0 for the
    // channel's only link); false when that link is gone or refuses it.
    virtual bool WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize);
    // The connection a frame belongs to as "address:port", for the frame
    // log; empty on channels that have no connections of their own. Kept by
    // the channel, valid until the link is dropped: every answer hands it on
    // without a copy.
    virtual const QString &LinkName(quint32 nLinkID);

    // Any thread. nPlace: SEND_AT_TAIL, SEND_AT_HEAD or SEND_AHEAD_IN_ORDER.
    void AddSendData(const QList<LINK_SEND_DATA_S> &objList, int nPlace);
    bool IsSendQueueEmpty();
    void RemoveQueuedData(quint16 nSN);
    quint16 GetState();
    void SetState(quint16 nState);
    // Any thread: why the channel is in its fault state, or why its last
    // link failed while none is connected (see SetLinkFailure); empty
    // otherwise.
    QString GetFaultReason();

    // The fault state with its reason, told again when the reason changes.
    // bRetried: the port tries again by itself (a listen), so it still runs
    // and a stop, not a start, is what the user can ask of it.
    void SetFault(const QString &strReason, bool bRetried = false);
    // Why the channel's last link failed (a TLS master's server refused, or
    // was refused): kept, and told as a state change, until a link connects.
    void SetLinkFailure(const QString &strReason);
    // Any thread: in a fault the port tries again by itself.
    bool IsFaultRetried();
    // Port thread. A slave TCP server's masters come and go: its link
    // coming up is told through siPortState up to STATE_SETTLE_MS late, and
    // at once with its going when that comes first, so a master that
    // connects for a few requests wakes the devices' thread once, not twice.
    // The frame log still gets every state as it happens.
    static constexpr int STATE_SETTLE_MS = 100;
    void SetStateSettle(bool bSettle) { bStateSettle = bSettle; }

    // Port thread only.
    void StartWork();
    void StopWork();
    void StartWorkTimer(quint32 nMs);
    // Master work one request at a time: the reply time-out of the request
    // just kept for its reply (see AddSendContext). A timer still running
    // for the request answered before, due no later, is left to run: it is
    // armed again for the rest of the time when it fires, so a poll does
    // not stop and start a timer at every reply.
    void ArmReplyTimer();
    // After a reply: the timer of its time-out is left running (see
    // ArmReplyTimer), and fires for nothing unless a request takes it over.
    void LeaveReplyTimer();
    // Whether the work timer runs for something that is still to come.
    bool IsWorkTimerBusy() const;
    bool WriteFrame(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame);
    // nLinkID 0: the peer being read, if any.
    void EmitRecvDataRaw(quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime, const QByteArray &objData,
                         quint32 nLinkID = 0);
    void ProcRecvBuffer();
    void ProcSlaveRecvBuffer();
    void OnRespTimeout();
    void Proc100msTick();
    // Whether the 100 ms tick has anything to look after; the port thread
    // lets its tick sleep while no port of it needs one, until a port says
    // through siTickWanted that it does again.
    virtual bool NeedsTick();

signals:
    void siTickWanted();
    // strLinkName: the connection the frame belongs to (see LinkName), or empty.
    void siRecvDataRaw(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
                       const QByteArray &objRevcData, const QString &strLinkName = QString());
    // Every result, in order, one at a time; and the same results as the
    // lists they go over in, which is what the devices take: one event of
    // their thread for the replies the port held back together.
    void siRecvData(const QString &strPortName, const LINK_RECV_DATA_S &stData);
    void siRecvDataList(const QString &strPortName, const QList<LINK_RECV_DATA_S> &lstResults);
    void siPortProc();
    void siPortState(const QString &strPortName, quint16 nState, qint64 nTime);
    // A connection refused, replaced or closed for time (strLinkName "address:port").
    void siLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName);

public slots:
    void slPortProc();
    void slWorkTimer();
    // Reading held back by the flow control goes on when the bounds allow.
    void slResumeRead();

protected:
    // What the armed work timer means.
    enum : int {
        TIMER_IDLE = 0,
        TIMER_WAIT_REPLY = 1,
        TIMER_WAIT_INTERVAL = 2,
    };

    // Drops every queued request (a channel that is not connected sends nothing).
    void ClearSendQueue();
    // Under objQueueMutex, after objSendQueue changed.
    void NoteSendQueueSizeLocked() { nSendQueueSize.store(objSendQueue.size(), std::memory_order_release); }
    // Writes a connection event to the log, condensed (unless bLogged: its
    // cause wrote its own line), and reports it.
    void ReportLinkEvent(LINK_EVENT_EN enEvent, const QString &strLinkName, const QString &strWhy,
                         bool bLogged = false);
    // Hands a result to the devices, after the one held back, if any.
    void EmitResult(const LINK_RECV_DATA_S &stResult);
    // A reply's result is held back while the next request goes out: handing
    // it over wakes the devices' thread, which would keep the next request
    // off the wire meanwhile. Results the send step makes itself follow it,
    // so the devices get every result in order.
    void HoldResult(const LINK_RECV_DATA_S &stResult);
    void ReleaseHeldResult();
    // After the send step that followed held results: while a request is
    // out (the next one, or others of a window) and more wait queued, the
    // results are kept to go over together
    // (one wake-up of the devices' thread for several replies), at most
    // MAX_HELD_RESULTS of them and for at most HOLD_RESULTS_MS; otherwise
    // they go now.
    void SettleHeldResults();
    // Master work one request at a time, port thread: whether a request
    // awaiting its reply is out, so that the port takes the next queued one
    // on its own when the reply or the time-out comes. Requests other threads
    // add meanwhile then need not wake the port thread: a fast poll does not
    // wake it twice a request. (An asynchronous window is refilled from the
    // queue whenever requests come; waiting for replies would starve it.)
    void SetNextSendDue(bool bDue);
    // Puts taken requests back at the head of the queue, in their order,
    // without running the send step.
    void PutBackAtHead(const QList<LINK_SEND_DATA_S> &lstTaken);
    // A channel that is not connected drops what waits to be written and
    // every request in flight; true then.
    bool DropUnlessConnected();
    // Keeps a written request for its reply, or an answer for its delay.
    void AddSendContext(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame);
    // Takes out the kept requests or answers whose time, by the given field
    // (nTimeout or nIntervalTime), is over, in the order they were kept.
    QList<SEND_CONTEXT_S> TakeExpiredContexts(quint32 LINK_SEND_DATA_S::*pLimit);
    // Slave work: false while the flow control holds reading back.
    bool MayRead();
    bool IsReadPaused() const { return stPeer.bReadPaused; }
    // Swaps the peer state in use with the given one: a port serving several
    // peers swaps each one's in while it deals with it, and back out after.
    void SwapPeerRecv(PEER_RECV_S &stOther);
    // Slave work, every 100 ms: a peer that takes no answers is dropped,
    // reading held back is tried again, a partial request past its bound is
    // dropped.
    virtual void SlaveTick();
    // The bytes of a request not complete within PARTIAL_REQUEST_MS have
    // just been dropped; a port with connections ends the peer's.
    virtual void OnPartialRequestTimeout();
    // Reading held back for requests the devices have not taken goes on.
    virtual void ResumeHeldReads();
    // The devices hold requests of this port they have not taken yet.
    bool DevicesHoldRequests() const;
    // How many of MAX_QUEUED_REQUESTS one peer may have with the devices at
    // once: a port serving several keeps room for the others.
    virtual int PeerRequestShare();
    // A pass over received requests (see SLAVE_PASS_NS): one that reads
    // several times begins it before the first read; a parse begins its own
    // unless one is under way. Begin gives whether this call began it.
    bool BeginPass() { return nPassEndNs == 0 && BeginPassNow(); }
    void EndPass(bool bBegun)
    {
        if (bBegun)
            nPassEndNs = 0;
    }
    bool IsPassOver() const;
    // Nothing handed to the devices, parked or queued is still to be sent.
    bool NothingOwed();
    // The peer took answers: reading held back for them may go on.
    void OnAnswersTaken();
    // Appends what the device holds to the receive buffer, read straight
    // into it (readAll would make and trim a 16 KiB array each time).
    void AppendReadable(QIODevice *pDevice);
    // Reports the unparsed bytes, if any, as a frame error and drops them.
    void DiscardRecvBuffer(quint16 nAddr = 0);
    // A result for the request without reply data, stamped now.
    static LINK_RECV_DATA_S ResultOf(const LINK_SEND_DATA_S &stData, LINK_PROC_ERR_EN enResult);
    static qint64 NowMSecs();
    // The one slave that answers a request to the unit in this thread, valid
    // until the next call; none when the request must go to the devices, and
    // then bNobody tells that no slave of the channel takes the unit.
    CSlaveAnswerer *InPortAnswerer(quint8 nUnit, bool bAnyUnit, bool &bNobody);
    // InPortAnswerer for a request in MBAP framing, which gives bAnyUnit
    // too (see TakesEveryUnit).
    CSlaveAnswerer *MbapInPortAnswerer(quint8 nUnit, bool &bAnyUnit, bool &bNobody);
    // Slave work: the channel frames Modbus TCP and holds one device, which
    // then takes every unit (see LINK_RECV_DATA_S::bAnyUnit).
    bool TakesEveryUnit();
    // Slave work: answers the request at the head of the buffer, and cuts it
    // off, when it is a read the slave answers as before (see
    // CSlaveAnswerer::AnswerKeptRead); false, with nothing done, otherwise.
    // The frames go to the frame log as those of any other answer.
    virtual bool AnswerKeptRead(QByteArray &objBuffer);
    // The same for bytes read that are exactly one request.
    virtual bool AnswerKeptRead(const char *pRequest, int nSize);
    // Slave work: a read taken as it came, answered straight from where it
    // was read when it is one whole request a kept answer serves and
    // nothing waits unparsed before it; false, with nothing done, otherwise
    // (the bytes then go the receive buffer's way). Only right after
    // MayRead allowed the read.
    bool AnswerReadAsItCame(const char *pData, int nSize);
    // Writes the answer to a request of the peer being read and logs both,
    // in order and at one time; the request as enRequest (received, or
    // denied). The bytes of both are only read, not kept.
    void WriteSlaveAnswerTo(quint16 nAddr, const char *pRequest, int nRequest, const char *pAnswer, int nAnswer,
                            LINK_PROC_ERR_EN enRequest = LINK_RECV_OK);
    // Port thread: the hints of the kept reads answered (see
    // CSlaveAnswerer::AnswerKeptRead), for the slaves in use.
    KEPT_READ_HINTS_S &KeptReadHints() { return stKeptReadHints; }

    QString strPortName;
    // The peer in use; its receive buffer under its own name.
    PEER_RECV_S stPeer;
    QByteArray &objRecvBuffer = stPeer.objRecvBuffer;
    quint16 nWorkMode = PORT_WORK_MASTER;
    QList<LINK_SEND_DATA_S> objSendQueue;
    // The first nHeadCount requests of the queue went in at the head or in
    // order; every other one went in at the tail.
    int nHeadCount = 0;
    QMutex objQueueMutex;
    // The size of objSendQueue, set under objQueueMutex at every change of
    // it, so whether it is empty is asked without the lock at every answer.
    std::atomic<int> nSendQueueSize{0};
    bool bNextSendDue = false;      // under objQueueMutex; see SetNextSendDue
    QList<SEND_CONTEXT_S> objSendContextBuffer;
    QTimer *pWorkTimer = nullptr;
    int nTimerMode = TIMER_IDLE;
    // The work timer runs for a request already answered (LeaveReplyTimer),
    // and when it is due, in monotonic ms, while it runs for a reply.
    bool bTimerLeft = false;
    qint64 nReplyTimerDueMs = 0;
    quint16 nPortState = PORT_STATE_CLOSED;
    QString strFaultReason;             // under objStateMutex
    QString strLinkFailure;             // under objStateMutex
    bool bFaultRetried = false;         // under objStateMutex
    QMutex objStateMutex;
    bool bStopped = true;

private:
    // The state to the frame relay's listeners, and through siPortState
    // (held back as SetStateSettle says).
    void TellState(quint16 nState);
    // The states held back go out, in order.
    void TellHeldStates();
    void WriteSlaveAnswer(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame);
    void DropWorkTimer();
    // BeginPass without a pass under way.
    bool BeginPassNow();
    // Runs slPortProc again from the event loop, once, for work cut short.
    void ResumeLater();

    struct SLAVE_ANSWERERS_S
    {
        QList<std::shared_ptr<CSlaveAnswerer>> lstAnswerers;
        bool bAll = false;
        int nDevices = 0;
        // Resolved when the list is handed over, not at every request: those
        // of lstAnswerers registered on this channel, and whether every one
        // of the list answers in the port.
        std::vector<CSlaveAnswerer *> vecOnPort;
        bool bAllInPort = true;
    };

    // The answerers this thread uses, taken again once they were replaced.
    const SLAVE_ANSWERERS_S *AnswerersInUse()
    {
        if (nAnswerersSerial.load(std::memory_order_acquire) != nAnswerersSeen)
            TakeNewAnswerers();
        return pAnswerersInUse.get();
    }
    void TakeNewAnswerers();
    CSlaveAnswerer *InPortAnswererOf(const SLAVE_ANSWERERS_S *pAnswerers, quint8 nUnit, bool bAnyUnit,
                                     bool &bNobody);
    // A request to a unit that none of several slaves of a Modbus TCP
    // channel takes gets exception 0x0B, as from a gateway.
    void AnswerNobodyTakes(const LINK_RECV_DATA_S &stData);

    // Answers a request in this thread when nothing handed to the devices is
    // still pending, so answers leave in the order of their requests; true
    // when the request needs nothing more.
    bool AnswerInPort(const LINK_RECV_DATA_S &stData);
    // A request the peer's TLS role does not allow: answered at once with
    // exception 01 (illegal function), as Modbus/TCP Security has it, and
    // logged and counted as denied. A broadcast gets no answer.
    void DenyRequest(const LINK_RECV_DATA_S &stData, const QByteArray &objRequest);
    // The devices have been handed nCount more requests.
    void CountQueuedRequests(int nCount);
    // After a parse of the peer's bytes: when it last sent a whole request,
    // and since when the bytes left begin an unfinished one.
    void NoteRequestProgress(bool bAnyCut, bool bAnyWhole);
    // Before MayRead sets the pause: reading held back from now on wakes the tick.
    void NoteReadHeld(bool bHold);
    void CheckUnsentStall();

    // Reading goes on from the event loop, once, for a peer a pass cut short.
    void ResumeReadLater();

    bool bResumePending = false;
    bool bReadResumePending = false;
    qint64 nPassEndNs = 0;          // 0: no pass under way
    QList<LINK_RECV_DATA_S> lstHeldResults;
    QElapsedTimer objHeldClock;       // since the first result held
    QTimer *pHeldTimer = nullptr;     // hands them over if no reply comes meanwhile
    std::shared_ptr<CPostTarget> pSelfTarget;
    std::shared_ptr<CPostTarget> pResultTarget;
    std::shared_ptr<CRawFrameRelay> pFrameRelay;
    bool bStateSettle = false;
    QVector<QPair<quint16, qint64>> vecHeldStates;    // state, time
    QTimer *pStateTimer = nullptr;
    // Requests handed to the devices and not yet taken; the devices' thread
    // counts them down.
    std::shared_ptr<QAtomicInt> pQueuedRequests;
    // Set by the port when it holds reading back for queued requests.
    std::shared_ptr<QAtomicInt> pResumeWanted;
    QMutex objAnswerMutex;    // swaps pSlaveAnswerers
    std::shared_ptr<const SLAVE_ANSWERERS_S> pSlaveAnswerers;
    // Counts the swaps; the port thread takes the list again when it moved.
    std::atomic<quint64> nAnswerersSerial{0};
    // Port thread: the list it answers with, taken at swap nAnswerersSeen.
    std::shared_ptr<const SLAVE_ANSWERERS_S> pAnswerersInUse;
    quint64 nAnswerersSeen = 0;
    // Emptied whenever the port thread takes other slaves.
    KEPT_READ_HINTS_S stKeptReadHints;
};

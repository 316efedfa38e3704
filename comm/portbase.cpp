#include "comm/portbase.h"

#include "app/elapsedclock.h"
#include "app/hotpath.h"
#include "app/nowns.h"
#include "app/threadstop.h"
#include "comm/channeleventdispatcher.h"
#include "comm/channellog.h"
#include "comm/posttarget.h"
#include "comm/rawframerelay.h"
#include "comm/slaveanswerer.h"
#include "model/tlsroles.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

CPortBase::CPortBase(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : QObject(parent), strPortName(strPortName), nWorkMode(nWorkMode)
{
    qDebug().noquote() << "New Port Obj:" << strPortName << nWorkMode;
    connect(this, &CPortBase::siPortProc, this, &CPortBase::slPortProc);
    pSelfTarget = CPostTarget::Create(this);
    pQueuedRequests = std::make_shared<QAtomicInt>(0);
    pResumeWanted = std::make_shared<QAtomicInt>(0);
}

CPortBase::~CPortBase()
{
    pSelfTarget->Clear();
    // The answerers came from the device-manager thread under the lock; the
    // port thread lets them go under it too.
    QMutexLocker objLock(&objAnswerMutex);
    pSlaveAnswerers.reset();
    pAnswerersInUse.reset();
}

void CPortBase::SetResultTarget(const std::shared_ptr<CPostTarget> &pTarget)
{
    pResultTarget = pTarget;
}

void CPortBase::SetFrameRelay(std::shared_ptr<CRawFrameRelay> pRelay)
{
    pFrameRelay = std::move(pRelay);
}

void CPortBase::SetSlaveAnswerers(const QList<std::shared_ptr<CSlaveAnswerer>> &lstAnswerers, int nDevices)
{
    auto pNew = std::make_shared<SLAVE_ANSWERERS_S>();
    pNew->lstAnswerers = lstAnswerers;
    pNew->bAll = lstAnswerers.size() == nDevices;
    pNew->nDevices = nDevices;
    for (const std::shared_ptr<CSlaveAnswerer> &pAnswerer : lstAnswerers) {
        pNew->bAllInPort = pNew->bAllInPort && pAnswerer->AnswersInPort();
        if (pAnswerer->RegisteredOn(strPortName))
            pNew->vecOnPort.push_back(pAnswerer.get());
    }
    QMutexLocker objLock(&objAnswerMutex);
    pSlaveAnswerers = std::move(pNew);
    nAnswerersSerial.fetch_add(1, std::memory_order_release);
}

void CPortBase::TakeNewAnswerers()
{
    // The list in use is taken again only once it was replaced; until then
    // this thread's hold keeps its slaves alive, so a slave given out stays
    // valid until the next call.
    QMutexLocker objLock(&objAnswerMutex);
    pAnswerersInUse = pSlaveAnswerers;
    nAnswerersSeen = nAnswerersSerial.load(std::memory_order_acquire);
    stKeptReadHints = KEPT_READ_HINTS_S();
}

bool CPortBase::TakesEveryUnit()
{
    // Modbus TCP framing (synchronous or not): a device reached by its own
    // address answers whatever unit the master names.
    const SLAVE_ANSWERERS_S *pAnswerers = AnswerersInUse();
    return pAnswerers && pAnswerers->nDevices == 1 && GetTransMode() >= 2;
}

CSlaveAnswerer *CPortBase::InPortAnswerer(quint8 nUnit, bool bAnyUnit, bool &bNobody)
{
    return InPortAnswererOf(AnswerersInUse(), nUnit, bAnyUnit, bNobody);
}

KV_HOT_PATH
CSlaveAnswerer *CPortBase::MbapInPortAnswerer(quint8 nUnit, bool &bAnyUnit, bool &bNobody)
{
    const SLAVE_ANSWERERS_S *pAnswerers = AnswerersInUse();
    bAnyUnit = pAnswerers && pAnswerers->nDevices == 1;
    // The channel's only slave, as a master polling one device finds it:
    // InPortAnswererOf's rules for a list of one, without the walk.
    if (pAnswerers && pAnswerers->bAll && pAnswerers->vecOnPort.size() == 1) {
        CSlaveAnswerer *pOnly = pAnswerers->vecOnPort.front();
        bNobody = !pOnly->Concerns(nUnit, bAnyUnit);
        return !bNobody && pAnswerers->bAllInPort && NothingOwed() ? pOnly : nullptr;
    }
    return InPortAnswererOf(pAnswerers, nUnit, bAnyUnit, bNobody);
}

CSlaveAnswerer *CPortBase::InPortAnswererOf(const SLAVE_ANSWERERS_S *pAnswerers, quint8 nUnit, bool bAnyUnit,
                                            bool &bNobody)
{
    bNobody = false;
    if (!pAnswerers || !pAnswerers->bAll)
        return nullptr;
    CSlaveAnswerer *pConcerned = nullptr;
    for (CSlaveAnswerer *pAnswerer : pAnswerers->vecOnPort) {
        if (!pAnswerer->Concerns(nUnit, bAnyUnit))
            continue;
        // Several slaves taking one request (a broadcast) are left to the devices.
        if (pConcerned)
            return nullptr;
        pConcerned = pAnswerer;
    }
    if (!pConcerned) {
        bNobody = true;
        return nullptr;
    }
    // A slave that forwards or merges another device's points sends every
    // request of its channels the devices' way; and while the devices still
    // owe an answer, or one waits out its delay, later requests go their
    // way too, so the answers keep the order that way gives.
    if (!pAnswerers->bAllInPort || !NothingOwed())
        return nullptr;
    return pConcerned;
}

bool CPortBase::AnswerInPort(const LINK_RECV_DATA_S &stData)
{
    bool bNobody = false;
    CSlaveAnswerer *pConcerned = InPortAnswerer(quint8(stData.nAddr), stData.bAnyUnit, bNobody);
    // No slave takes the unit: the devices would do nothing with it either.
    if (bNobody) {
        AnswerNobodyTakes(stData);
        return true;
    }
    if (!pConcerned)
        return false;
    LINK_SEND_DATA_S stAnswer;
    bool bHasAnswer = false;
    if (!pConcerned->AnswerInPort(strPortName, stData, stAnswer, bHasAnswer))
        return false;
    if (bHasAnswer) {
        stAnswer.nLinkID = stData.nLinkID;
        QByteArray objFrame;
        BuildFrame(stAnswer, objFrame);
        WriteSlaveAnswer(stAnswer, objFrame);
    }
    return true;
}

void CPortBase::AnswerNobodyTakes(const LINK_RECV_DATA_S &stData)
{
    // Serial framings keep their rule: another unit's request gets silence.
    const SLAVE_ANSWERERS_S *pAnswerers = AnswerersInUse();
    if (!pAnswerers || pAnswerers->nDevices < 2 || GetTransMode() < 2)
        return;
    constexpr quint8 EXCEPTION_FLAG = 0x80;
    constexpr char GATEWAY_TARGET_NO_RESPONSE = 0x0B;
    LINK_SEND_DATA_S stAnswer;
    stAnswer.nSN = stData.nSN;
    stAnswer.nAddr = stData.nAddr;
    stAnswer.nFuncCode = quint8(stData.nFuncCode | EXCEPTION_FLAG);
    stAnswer.nLinkID = stData.nLinkID;
    stAnswer.objData = QByteArray(1, GATEWAY_TARGET_NO_RESPONSE);
    QByteArray objFrame;
    BuildFrame(stAnswer, objFrame);
    WriteSlaveAnswer(stAnswer, objFrame);
}

bool CPortBase::AnswerKeptRead(QByteArray &objBuffer)
{
    Q_UNUSED(objBuffer)
    return false;
}

bool CPortBase::AnswerKeptRead(const char *pRequest, int nSize)
{
    Q_UNUSED(pRequest)
    Q_UNUSED(nSize)
    return false;
}

KV_HOT_PATH
bool CPortBase::AnswerReadAsItCame(const char *pData, int nSize)
{
    // What ProcSlaveRecvBuffer does for such a buffer, without the buffer:
    // a stopping thread answers nothing more.
    if (nWorkMode != PORT_WORK_SLAVE || !objRecvBuffer.isEmpty()
        || (AnyThreadStopAsked() && thread()->isInterruptionRequested())
        || !AnswerKeptRead(pData, nSize))
        return false;
    stPeer.bPassCut = false;
    NoteRequestProgress(true, true);
    return true;
}

KV_HOT_PATH
bool CPortBase::NothingOwed()
{
    return pQueuedRequests->loadAcquire() == 0 && objSendContextBuffer.isEmpty() && IsSendQueueEmpty();
}

qint64 CPortBase::UnsentBytes()
{
    return 0;
}

void CPortBase::ReadChannel()
{
    ProcRecvBuffer();
}

void CPortBase::DropPeer()
{
}

bool CPortBase::WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize)
{
    Q_UNUSED(nLinkID)
    return WriteBytes(QByteArray::fromRawData(pData, nSize));
}

const QString &CPortBase::LinkName(quint32 nLinkID)
{
    Q_UNUSED(nLinkID)
    static const QString s_strNone;
    return s_strNone;
}

void CPortBase::SwapPeerRecv(PEER_RECV_S &stOther)
{
    // Member by member, twice for every answer of a server channel: a swap
    // of the whole record moves each member three times.
    stPeer.objRecvBuffer.swap(stOther.objRecvBuffer);
    std::swap(stPeer.bReadPaused, stOther.bReadPaused);
    std::swap(stPeer.objStallClock, stOther.objStallClock);
    std::swap(stPeer.nStallUnsent, stOther.nStallUnsent);
    std::swap(stPeer.nLinkID, stOther.nLinkID);
    std::swap(stPeer.bReadOnly, stOther.bReadOnly);
    std::swap(stPeer.bPassCut, stOther.bPassCut);
    std::swap(stPeer.nSilenceFromNs, stOther.nSilenceFromNs);
    std::swap(stPeer.nLastRequestMs, stOther.nLastRequestMs);
    std::swap(stPeer.nPartialSinceMs, stOther.nPartialSinceMs);
    stPeer.pQueued.swap(stOther.pQueued);
}

bool CPortBase::DevicesHoldRequests() const
{
    return pQueuedRequests->loadAcquire() != 0;
}

int CPortBase::PeerRequestShare()
{
    return MAX_QUEUED_REQUESTS;
}

KV_HOT_PATH
bool CPortBase::BeginPassNow()
{
    // Within a pass of the channel thread's loop, the link's share of it:
    // the links of all channels of the thread have one budget together.
    const qint64 nLoopShareEndNs = CChannelEventDispatcher::PassEndNs();
    nPassEndNs = nLoopShareEndNs != 0 ? nLoopShareEndNs : NowNs() + SLAVE_PASS_NS;
    return true;
}

bool CPortBase::IsPassOver() const
{
    return nPassEndNs != 0 && NowNs() >= nPassEndNs;
}

void CPortBase::ResumeReadLater()
{
    if (bReadResumePending)
        return;
    bReadResumePending = true;
    QMetaObject::invokeMethod(this, &CPortBase::slResumeRead, Qt::QueuedConnection);
}

KV_HOT_PATH
bool CPortBase::MayRead()
{
    if (nWorkMode != PORT_WORK_SLAVE)
        return true;
    bool bHold = UnsentBytes() >= MAX_UNSENT_BYTES;
    // A peer with nothing queued is within any share: the share is asked
    // for only when it matters.
    const auto isFull = [&] {
        if (pQueuedRequests->loadAcquire() >= MAX_QUEUED_REQUESTS)
            return true;
        const int nPeerQueued = stPeer.pQueued->loadAcquire();
        return nPeerQueued > 0 && nPeerQueued >= PeerRequestShare();
    };
    if (!bHold && isFull()) {
        // Asked for first and tested again: a count-down between the two
        // either sees the wish or is seen here.
        pResumeWanted->storeRelease(1);
        bHold = isFull();
    }
    NoteReadHeld(bHold);
    stPeer.bReadPaused = bHold;
    return !bHold;
}

void CPortBase::AppendReadable(QIODevice *pDevice)
{
    const qint64 nAvailable = pDevice->bytesAvailable();
    if (nAvailable <= 0)
        return;
    const int nOld = objRecvBuffer.size();
    objRecvBuffer.resize(nOld + int(nAvailable));
    const qint64 nRead = pDevice->read(objRecvBuffer.data() + nOld, nAvailable);
    objRecvBuffer.resize(nOld + int(std::max<qint64>(0, nRead)));
}

void CPortBase::OnAnswersTaken()
{
    if (stPeer.bReadPaused)
        ReadChannel();
}

void CPortBase::slResumeRead()
{
    bReadResumePending = false;
    ResumeHeldReads();
}

void CPortBase::ResumeHeldReads()
{
    if (stPeer.bReadPaused || stPeer.bPassCut)
        ReadChannel();
}

void CPortBase::CountQueuedRequests(int nCount)
{
    std::shared_ptr<QAtomicInt> pQueued = pQueuedRequests;
    std::shared_ptr<QAtomicInt> pPeerQueued = stPeer.pQueued;
    std::shared_ptr<QAtomicInt> pWanted = pResumeWanted;
    std::shared_ptr<CPostTarget> pSelf = pSelfTarget;
    // Posted after the results, so it runs once the devices have taken them.
    const bool bPosted = pResultTarget && pResultTarget->Post([=](QObject *) {
        pPeerQueued->fetchAndAddOrdered(-nCount);
        pQueued->fetchAndAddOrdered(-nCount);
        if (pWanted->testAndSetOrdered(1, 0))
            pSelf->Post([](QObject *pPort) { static_cast<CPortBase *>(pPort)->slResumeRead(); });
    });
    // Nobody to count them down: not counted.
    if (!bPosted) {
        pPeerQueued->fetchAndAddOrdered(-nCount);
        pQueued->fetchAndAddOrdered(-nCount);
    }
}

void CPortBase::CheckUnsentStall()
{
    const qint64 nUnsent = UnsentBytes();
    if (nUnsent < MAX_UNSENT_BYTES) {
        stPeer.objStallClock = CElapsedClock();
        return;
    }
    if (!stPeer.objStallClock.isValid() || nUnsent < stPeer.nStallUnsent) {
        stPeer.objStallClock.start();
        stPeer.nStallUnsent = nUnsent;
        return;
    }
    if (stPeer.objStallClock.elapsed() > UNSENT_STALL_MS) {
        stPeer.objStallClock = CElapsedClock();
        qDebug().noquote() << "Peer Takes No Answers, Link Dropped:" << strPortName << LinkName(stPeer.nLinkID);
        DropPeer();
    }
}

void CPortBase::GetLinkInfo(quint16 &, quint16 &, QString &)
{
}

QStringList CPortBase::ConnectedPeers()
{
    return {};
}

void CPortBase::ReportLinkEvent(LINK_EVENT_EN enEvent, const QString &strLinkName, const QString &strWhy,
                                bool bLogged)
{
    if (!bLogged)
        LogLinkEvent(strPortName, enEvent, strLinkName, strWhy);
    emit siLinkEvent(strPortName, enEvent, strLinkName);
}

void CPortBase::ClosePort()
{
}

void CPortBase::ProcSlaveSend()
{
    if (DropUnlessConnected())
        return;

    // Parked answers whose delay is over go out in the order they were parked.
    // They leave the buffer before anything is written, so a listener that
    // queues more answers from the raw-frame signal finds it consistent.
    const QList<SEND_CONTEXT_S> objDue = TakeExpiredContexts(&LINK_SEND_DATA_S::nIntervalTime);
    for (const SEND_CONTEXT_S &stDue : objDue)
        WriteSlaveAnswer(stDue, stDue.objFrame);

    // A long queue is answered in slices; a thread asked to stop leaves the
    // rest, nobody waits for it any more.
    LINK_SEND_DATA_S stData;
    for (int nTaken = 0;; ++nTaken) {
        if (IsThreadStopRequested())
            return;
        if (nTaken == MAX_ANSWERS_PER_SLICE) {
            if (!IsSendQueueEmpty())
                ResumeLater();
            break;
        }
        if (!TakeSendData(stData))
            break;
        QByteArray objFrame;
        BuildFrame(stData, objFrame);
        if (stData.nIntervalTime == 0) {
            WriteSlaveAnswer(stData, objFrame);
            continue;
        }
        AddSendContext(stData, objFrame);
    }

    // Delayed answers are polled every few ms until the last has gone out.
    if (!objSendContextBuffer.isEmpty() && pWorkTimer && !pWorkTimer->isActive())
        pWorkTimer->start(int(MIN_WORK_TIMER_MS));
}

void CPortBase::ProcOtherSend()
{
}

bool CPortBase::TakeSendData(LINK_SEND_DATA_S &stData)
{
    QMutexLocker objLock(&objQueueMutex);
    if (objSendQueue.isEmpty())
        return false;
    stData = objSendQueue.takeFirst();
    NoteSendQueueSizeLocked();
    if (nHeadCount > 0)
        --nHeadCount;
    return true;
}

void CPortBase::Proc100ms()
{
}

void CPortBase::CheckTimerState()
{
    if (!pWorkTimer || pWorkTimer->isActive() || nTimerMode == TIMER_IDLE)
        return;
    qDebug().noquote() << "Error: Wrong Timer State:" << nTimerMode;
    nTimerMode = TIMER_IDLE;
    slPortProc();
}

void CPortBase::AddSendData(const QList<LINK_SEND_DATA_S> &objList, int nPlace)
{
    bool bRefused = false;
    bool bWasEmpty = false;
    bool bSendDue = false;
    {
        QMutexLocker objLock(&objQueueMutex);
        bWasEmpty = objSendQueue.isEmpty();
        bSendDue = bNextSendDue;
        // The size is tested before the batch goes in, so one batch may pass the limit.
        if (objSendQueue.size() > MAX_SEND_QUEUE_SIZE) {
            bRefused = true;
        } else if (nPlace == SEND_AT_TAIL) {
            objSendQueue.append(objList);
        } else {
            const int nAt = nPlace == SEND_AHEAD_IN_ORDER ? nHeadCount : 0;
            for (int i = 0; i < objList.size(); ++i)
                objSendQueue.insert(nAt + i, objList.at(i));
            nHeadCount += objList.size();
        }
        NoteSendQueueSizeLocked();
    }
    // A slave's send step writes all it finds queued, so answers added to a
    // queue that was not empty are taken by the step already on its way:
    // one wake-up of the port thread per burst instead of one per answer.
    // A master's port that awaits a reply sends the next request when the
    // reply or its time-out comes; what the port thread adds itself (a
    // resend) runs the step as before.
    const bool bWake = nWorkMode == PORT_WORK_SLAVE
                           ? bWasEmpty
                           : !bSendDue || QThread::currentThread() == thread();
    if (bWake)
        emit siPortProc();
    if (bRefused)
        qDebug().noquote() << "Biger Quen Size!";
}

KV_HOT_PATH
bool CPortBase::IsSendQueueEmpty()
{
    return nSendQueueSize.load(std::memory_order_acquire) == 0;
}

void CPortBase::RemoveQueuedData(quint16 nSN)
{
    QMutexLocker objLock(&objQueueMutex);
    const auto it = std::find_if(objSendQueue.begin(), objSendQueue.end(),
                                 [nSN](const LINK_SEND_DATA_S &stData) { return stData.nSN == nSN; });
    if (it == objSendQueue.end())
        return;
    if (it - objSendQueue.begin() < nHeadCount)
        --nHeadCount;
    objSendQueue.erase(it);
    NoteSendQueueSizeLocked();
}

quint16 CPortBase::GetState()
{
    QMutexLocker objLock(&objStateMutex);
    return nPortState;
}

void CPortBase::SetState(quint16 nState)
{
    {
        QMutexLocker objLock(&objStateMutex);
        if (nPortState == nState)
            return;
        nPortState = nState;
        strFaultReason.clear();
        if (nState == PORT_STATE_CONNECTED)
            strLinkFailure.clear();
        bFaultRetried = false;
    }
    TellState(nState);
}

void CPortBase::SetFault(const QString &strReason, bool bRetried)
{
    {
        QMutexLocker objLock(&objStateMutex);
        if (nPortState == PORT_STATE_FAULT && strFaultReason == strReason && bFaultRetried == bRetried)
            return;
        nPortState = PORT_STATE_FAULT;
        strFaultReason = strReason;
        bFaultRetried = bRetried;
    }
    TellState(PORT_STATE_FAULT);
}

QString CPortBase::GetFaultReason()
{
    QMutexLocker objLock(&objStateMutex);
    if (nPortState == PORT_STATE_FAULT && !strFaultReason.isEmpty())
        return strFaultReason;
    return nPortState == PORT_STATE_CONNECTED ? QString() : strLinkFailure;
}

void CPortBase::SetLinkFailure(const QString &strReason)
{
    quint16 nState = PORT_STATE_CLOSED;
    {
        QMutexLocker objLock(&objStateMutex);
        if (strLinkFailure == strReason)
            return;
        strLinkFailure = strReason;
        nState = nPortState;
    }
    TellState(nState);
}

void CPortBase::TellState(quint16 nState)
{
    const qint64 nNow = NowMSecs();
    if (pFrameRelay && pFrameRelay->HasListeners())
        pFrameRelay->Relay(strPortName, 0, LINK_PORT_STATE, nNow, QByteArray(1, char(nState)));
    if (bStateSettle && nState == PORT_STATE_CONNECTED) {
        vecHeldStates.append({nState, nNow});
        if (!pStateTimer) {
            pStateTimer = new QTimer(this);
            pStateTimer->setSingleShot(true);
            connect(pStateTimer, &QTimer::timeout, this, &CPortBase::TellHeldStates);
        }
        if (!pStateTimer->isActive())
            pStateTimer->start(STATE_SETTLE_MS);
        return;
    }
    TellHeldStates();
    emit siPortState(strPortName, nState, nNow);
}

void CPortBase::TellHeldStates()
{
    if (vecHeldStates.isEmpty())
        return;
    if (pStateTimer)
        pStateTimer->stop();
    const QVector<QPair<quint16, qint64>> vecStates = std::exchange(vecHeldStates, {});
    for (const auto &objState : vecStates)
        emit siPortState(strPortName, objState.first, objState.second);
}

bool CPortBase::IsFaultRetried()
{
    QMutexLocker objLock(&objStateMutex);
    return nPortState == PORT_STATE_FAULT && bFaultRetried;
}

void CPortBase::StartWork()
{
    SetState(PORT_STATE_CONNECTING);
    OpenPort();
    objRecvBuffer.clear();
    objSendContextBuffer.clear();
    // Nothing is in flight any more, so no old wait may hold the next send step.
    nTimerMode = TIMER_IDLE;
    DropWorkTimer();
    pWorkTimer = new QTimer(this);
    pWorkTimer->setSingleShot(true);
    // Reply time-outs, intervals and slave delays are millisecond figures.
    pWorkTimer->setTimerType(Qt::PreciseTimer);
    connect(pWorkTimer, &QTimer::timeout, this, &CPortBase::slWorkTimer);
    stPeer.nPartialSinceMs = -1;
    bStopped = false;
}

void CPortBase::StopWork()
{
    ReleaseHeldResult();
    ClosePort();
    SetState(PORT_STATE_CLOSED);
    nTimerMode = TIMER_IDLE;
    DropWorkTimer();
    bStopped = true;
}

void CPortBase::StartWorkTimer(quint32 nMs)
{
    bTimerLeft = false;
    if (pWorkTimer)
        pWorkTimer->start(int(std::min<quint32>(std::max(nMs, MIN_WORK_TIMER_MS), INT_MAX)));
}

void CPortBase::ArmReplyTimer()
{
    if (!pWorkTimer || objSendContextBuffer.isEmpty())
        return;
    const SEND_CONTEXT_S &stSent = objSendContextBuffer.last();
    const qint64 nDueMs =
        stSent.objSendTime.msecsSinceReference() + qint64(std::max(stSent.nTimeout, MIN_WORK_TIMER_MS));
    const bool bKeep = bTimerLeft && pWorkTimer->isActive() && nReplyTimerDueMs <= nDueMs;
    bTimerLeft = false;
    if (bKeep)
        return;
    StartWorkTimer(stSent.nTimeout);
    nReplyTimerDueMs = nDueMs;
}

void CPortBase::LeaveReplyTimer()
{
    bTimerLeft = pWorkTimer && pWorkTimer->isActive();
}

bool CPortBase::IsWorkTimerBusy() const
{
    return pWorkTimer && pWorkTimer->isActive() && !bTimerLeft;
}

bool CPortBase::WriteFrame(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame)
{
    if (WriteBytes(objFrame)) {
        EmitRecvDataRaw(stData.nAddr, LINK_SEND_OK, NowMSecs(), objFrame);
        return true;
    }
    EmitResult(ResultOf(stData, LINK_SEND_FAILED));
    EmitRecvDataRaw(stData.nAddr, LINK_SEND_FAILED, NowMSecs(), objFrame);
    return false;
}

void CPortBase::EmitRecvDataRaw(quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime, const QByteArray &objData,
                                quint32 nLinkID)
{
    // What a master meets reaches the log whether or not anyone watches the frames.
    if (nWorkMode == PORT_WORK_MASTER && enType >= LINK_RECV_ERR_REPLY)
        LogMasterTrouble(strPortName, nAddr, enType, objData);
    if (pFrameRelay && !pFrameRelay->HasListeners())
        return;
    const QString strLinkName = LinkName(nLinkID != 0 ? nLinkID : stPeer.nLinkID);
    if (pFrameRelay)
        pFrameRelay->Relay(strPortName, nAddr, enType, nTime, objData, strLinkName);
    else
        emit siRecvDataRaw(strPortName, nAddr, enType, nTime, objData, strLinkName);
}

KV_HOT_PATH
void CPortBase::ProcRecvBuffer()
{
    if (objRecvBuffer.isEmpty())
        return;
    switch (nWorkMode) {
    case PORT_WORK_MASTER:
        ParseRecvData();
        break;
    case PORT_WORK_SLAVE:
        ProcSlaveRecvBuffer();
        break;
    default:
        qDebug().noquote() << "Error Work Mode:" << nWorkMode;
        break;
    }
    // Bytes held back by the flow control are kept, as long as the channel
    // itself stops delivering, and so are those a pass left for the next.
    if (objRecvBuffer.size() > MAX_RECV_BUFFER_SIZE && !stPeer.bPassCut
        && !(stPeer.bReadPaused && objRecvBuffer.size() <= 2 * MAX_READ_SLICE))
        DiscardRecvBuffer();
}

void CPortBase::ProcSlaveRecvBuffer()
{
    // The bytes read are consumed from the front by an offset; the parser
    // only ever sees a small window of them.
    // A buffer that fits the window is parsed in place.
    QByteArray objInput;
    if (objRecvBuffer.size() > PARSE_WINDOW)
        objInput.swap(objRecvBuffer);
    int nInputPos = 0;
    const auto topUp = [&]() {
        const int nTake = std::min(PARSE_WINDOW, objInput.size() - nInputPos);
        objRecvBuffer.append(objInput.constData() + nInputPos, nTake);
        nInputPos += nTake;
    };
    int nQueued = 0;
    bool bAnyCut = false;
    bool bAnyWhole = false;
    const bool bPassBegun = BeginPass();
    stPeer.bPassCut = false;
    // The port lives in the thread that runs this: its own thread object
    // is at hand, where looking up the current one costs at every request.
    QThread *pThread = thread();
    for (;;) {
        if (objRecvBuffer.isEmpty() && nInputPos >= objInput.size())
            break;
        if (AnyThreadStopAsked() && pThread->isInterruptionRequested()) {
            objInput.clear();
            nInputPos = 0;
            objRecvBuffer.clear();
            break;
        }
        if (objRecvBuffer.size() < PARSE_WINDOW && nInputPos < objInput.size())
            topUp();
        if (objRecvBuffer.isEmpty() || !MayRead())
            break;
        if (AnswerKeptRead(objRecvBuffer)) {
            bAnyCut = bAnyWhole = true;
            // With nothing left the loop ends anyway: the clock is not read.
            if ((!objRecvBuffer.isEmpty() || nInputPos < objInput.size()) && IsPassOver()) {
                stPeer.bPassCut = true;
                break;
            }
            continue;
        }
        LINK_RECV_DATA_S stData;
        QByteArray objFrame;
        ParseSlaveRequest(objRecvBuffer, stData, objFrame);
        if (objFrame.isEmpty()) {
            // Incomplete so far: more of what was read may complete it.
            if (nInputPos >= objInput.size())
                break;
            topUp();
            continue;
        }
        bAnyCut = true;
        if (stData.enResult == LINK_RECV_OK && stPeer.bReadOnly
            && !TlsReadOnlyAllows(stData.nFuncCode, stData.objData)) {
            bAnyWhole = true;
            DenyRequest(stData, objFrame);
        } else {
            EmitRecvDataRaw(stData.nAddr, stData.enResult, NowMSecs(), objFrame);
            if (stData.enResult == LINK_RECV_OK) {
                bAnyWhole = true;
                stData.nTime = NowMSecs();
                stData.nLinkID = stPeer.nLinkID;
                stData.bAnyUnit = TakesEveryUnit();
                if (!AnswerInPort(stData)) {
                    EmitResult(stData);
                    pQueuedRequests->ref();
                    stPeer.pQueued->ref();
                    ++nQueued;
                }
            }
        }
        if (IsPassOver()) {
            stPeer.bPassCut = true;
            break;
        }
    }
    if (nInputPos < objInput.size())
        objRecvBuffer.append(objInput.constData() + nInputPos, objInput.size() - nInputPos);
    EndPass(bPassBegun);
    NoteRequestProgress(bAnyCut, bAnyWhole);
    if (stPeer.bPassCut) {
        if (objRecvBuffer.isEmpty())
            stPeer.bPassCut = false;
        else
            ResumeReadLater();
    }
    if (nQueued != 0)
        CountQueuedRequests(nQueued);
}

void CPortBase::OnRespTimeout()
{
    SetNextSendDue(false);
    if (objSendContextBuffer.size() != 1) {
        qDebug().noquote() << "Error: Wrong Size for SendContextBuffer" << objSendContextBuffer.size();
        objSendContextBuffer.clear();
        nTimerMode = TIMER_IDLE;
        slPortProc();
        return;
    }

    const SEND_CONTEXT_S stContext = objSendContextBuffer.first();
    LINK_RECV_DATA_S stResult = ResultOf(stContext, LINK_RECV_TIMEOUT);
    stResult.nRespTime = int(stContext.objSendTime.elapsed());

    DiscardRecvBuffer(stContext.nAddr);
    EmitRecvDataRaw(stContext.nAddr, LINK_RECV_TIMEOUT, NowMSecs(), stContext.objFrame);

    objSendContextBuffer.clear();
    nTimerMode = TIMER_IDLE;
    if (stContext.nResendCount > 0) {
        // The resend goes out at once from the head of the queue; the attempt
        // that timed out is not reported to the devices.
        LINK_SEND_DATA_S stResend = stContext;
        --stResend.nResendCount;
        AddSendData({stResend}, SEND_AT_HEAD);
        return;
    }
    EmitResult(stResult);
    slPortProc();
}

void CPortBase::Proc100msTick()
{
    switch (nWorkMode) {
    case PORT_WORK_MASTER:
        CheckTimerState();
        break;
    case PORT_WORK_SLAVE:
        SlaveTick();
        break;
    default:
        qDebug().noquote() << "Error Work Mode:" << nWorkMode;
        break;
    }
    Proc100ms();
}

bool CPortBase::NeedsTick()
{
    return true;
}

KV_HOT_PATH
void CPortBase::NoteRequestProgress(bool bAnyCut, bool bAnyWhole)
{
    // Within a pass of the channel's loop the pass's start is close enough
    // for bounds of seconds, and spares a clock read at every request.
    const qint64 nPassStartNs = CChannelEventDispatcher::PassStartNs();
    const qint64 nNow = nPassStartNs != 0 ? MonotonicMSecsAt(nPassStartNs) : MonotonicMSecs();
    if (bAnyWhole)
        stPeer.nLastRequestMs = nNow;
    // Bytes left after a frame was cut came with this read; bytes left
    // with nothing cut keep the time of their first byte.
    if (objRecvBuffer.isEmpty()) {
        stPeer.nPartialSinceMs = -1;
        return;
    }
    // The tick, which may sleep, watches the bound of a request begun.
    if (stPeer.nPartialSinceMs < 0)
        emit siTickWanted();
    if (bAnyCut || stPeer.nPartialSinceMs < 0)
        stPeer.nPartialSinceMs = nNow;
}

KV_HOT_PATH
void CPortBase::NoteReadHeld(bool bHold)
{
    // The tick, which may sleep, tries reading held back again.
    if (bHold && !stPeer.bReadPaused)
        emit siTickWanted();
}

void CPortBase::SlaveTick()
{
    CheckUnsentStall();
    // Bytes held back by the flow control are not stale; a resume that
    // came to nothing is tried again here.
    if (stPeer.bReadPaused) {
        ReadChannel();
        return;
    }
    if (stPeer.nPartialSinceMs >= 0 && MonotonicMSecs() - stPeer.nPartialSinceMs > PARTIAL_REQUEST_MS) {
        stPeer.nPartialSinceMs = -1;
        DiscardRecvBuffer();
        OnPartialRequestTimeout();
    }
}

void CPortBase::OnPartialRequestTimeout()
{
}

void CPortBase::slPortProc()
{
    bResumePending = false;
    SetNextSendDue(false);
    switch (nWorkMode) {
    case PORT_WORK_MASTER:
        ProcSend();
        break;
    case PORT_WORK_SLAVE:
        ProcSlaveSend();
        break;
    case PORT_WORK_OTHER:
        ProcOtherSend();
        break;
    default:
        qDebug().noquote() << "Error Work Mode:" << nWorkMode;
        break;
    }
}

void CPortBase::slWorkTimer()
{
    switch (nWorkMode) {
    case PORT_WORK_MASTER:
        if (bTimerLeft) {
            // Left running after its reply came, and taken over by no request.
            bTimerLeft = false;
        } else if (nTimerMode == TIMER_WAIT_REPLY) {
            // Armed for a request before this one, it may fire early: then
            // it runs again for the rest of this one's time.
            if (objSendContextBuffer.size() == 1) {
                const SEND_CONTEXT_S &stSent = objSendContextBuffer.first();
                const qint64 nLimitNs = qint64(std::max(stSent.nTimeout, MIN_WORK_TIMER_MS)) * 1000000;
                const qint64 nRestNs = nLimitNs - stSent.objSendTime.nsecsElapsed();
                if (nRestNs > 0) {
                    const qint64 nRestMs = (nRestNs + 999999) / 1000000;
                    pWorkTimer->start(int(std::min<qint64>(nRestMs, INT_MAX)));
                    nReplyTimerDueMs = stSent.objSendTime.msecsSinceReference() + nLimitNs / 1000000;
                    return;
                }
            }
            OnRespTimeout();
        } else if (nTimerMode == TIMER_WAIT_INTERVAL) {
            nTimerMode = TIMER_IDLE;
            slPortProc();
        } else {
            qDebug().noquote() << "Error Timer Mode:" << nTimerMode;
        }
        break;
    case PORT_WORK_SLAVE:
        slPortProc();
        break;
    default:
        qDebug().noquote() << "Error Work Mode:" << nWorkMode;
        break;
    }
}

void CPortBase::ClearSendQueue()
{
    QList<LINK_SEND_DATA_S> objDropped;
    QMutexLocker objLock(&objQueueMutex);
    objDropped.swap(objSendQueue);
    NoteSendQueueSizeLocked();
    bNextSendDue = false;
    nHeadCount = 0;
}

void CPortBase::EmitResult(const LINK_RECV_DATA_S &stResult)
{
    // After those held back, in one list with them.
    lstHeldResults.append(stResult);
    ReleaseHeldResult();
}

void CPortBase::HoldResult(const LINK_RECV_DATA_S &stResult)
{
    if (lstHeldResults.isEmpty())
        objHeldClock.start();
    lstHeldResults.append(stResult);
}

void CPortBase::ReleaseHeldResult()
{
    if (lstHeldResults.isEmpty())
        return;
    if (pHeldTimer)
        pHeldTimer->stop();
    QList<LINK_RECV_DATA_S> lstResults;
    lstResults.swap(lstHeldResults);
    emit siRecvDataList(strPortName, lstResults);
    for (const LINK_RECV_DATA_S &stResult : qAsConst(lstResults))
        emit siRecvData(strPortName, stResult);
}

void CPortBase::SettleHeldResults()
{
    if (lstHeldResults.isEmpty())
        return;
    int nQueued = 0;
    {
        QMutexLocker objLock(&objQueueMutex);
        nQueued = objSendQueue.size();
    }
    const bool bKeep = !objSendContextBuffer.isEmpty() && nQueued >= HOLD_QUEUE_MIN
                       && lstHeldResults.size() < MAX_HELD_RESULTS && objHeldClock.elapsed() < HOLD_RESULTS_MS;
    if (!bKeep) {
        ReleaseHeldResult();
        return;
    }
    if (!pHeldTimer) {
        pHeldTimer = new QTimer(this);
        pHeldTimer->setSingleShot(true);
        pHeldTimer->setTimerType(Qt::PreciseTimer);
        connect(pHeldTimer, &QTimer::timeout, this, &CPortBase::ReleaseHeldResult);
    }
    if (!pHeldTimer->isActive())
        pHeldTimer->start(HOLD_RESULTS_MS);
}

void CPortBase::SetNextSendDue(bool bDue)
{
    QMutexLocker objLock(&objQueueMutex);
    bNextSendDue = bDue;
}

void CPortBase::PutBackAtHead(const QList<LINK_SEND_DATA_S> &lstTaken)
{
    QMutexLocker objLock(&objQueueMutex);
    for (auto it = lstTaken.crbegin(); it != lstTaken.crend(); ++it)
        objSendQueue.prepend(*it);
    NoteSendQueueSizeLocked();
    nHeadCount += lstTaken.size();
}

bool CPortBase::DropUnlessConnected()
{
    if (GetState() == PORT_STATE_CONNECTED)
        return false;
    objSendContextBuffer.clear();
    ClearSendQueue();
    return true;
}

void CPortBase::AddSendContext(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame)
{
    SEND_CONTEXT_S stContext;
    static_cast<LINK_SEND_DATA_S &>(stContext) = stData;
    stContext.objFrame = objFrame;
    stContext.objSendTime.start();
    objSendContextBuffer.append(stContext);
}

QList<SEND_CONTEXT_S> CPortBase::TakeExpiredContexts(quint32 LINK_SEND_DATA_S::*pLimit)
{
    QList<SEND_CONTEXT_S> objExpired;
    for (auto it = objSendContextBuffer.begin(); it != objSendContextBuffer.end();) {
        if (it->objSendTime.elapsed() > qint64((*it).*pLimit)) {
            objExpired.append(*it);
            it = objSendContextBuffer.erase(it);
        } else {
            ++it;
        }
    }
    return objExpired;
}

void CPortBase::DiscardRecvBuffer(quint16 nAddr)
{
    if (objRecvBuffer.isEmpty())
        return;
    EmitRecvDataRaw(nAddr, LINK_RECV_FRAME_ERR, NowMSecs(), objRecvBuffer);
    objRecvBuffer.clear();
}

LINK_RECV_DATA_S CPortBase::ResultOf(const LINK_SEND_DATA_S &stData, LINK_PROC_ERR_EN enResult)
{
    LINK_RECV_DATA_S stResult;
    stResult.nSN = stData.nSN;
    stResult.nAddr = quint8(stData.nAddr);
    stResult.enResult = enResult;
    stResult.nTime = NowMSecs();
    return stResult;
}

KV_HOT_PATH
qint64 CPortBase::NowMSecs()
{
    return WallMSecs();
}

void CPortBase::WriteSlaveAnswer(const LINK_SEND_DATA_S &stData, const QByteArray &objFrame)
{
    // A failed answer is only logged: the master will time out and ask again.
    const bool bWritten = WriteLinkBytes(stData.nLinkID, objFrame.constData(), objFrame.size());
    EmitRecvDataRaw(stData.nAddr, bWritten ? LINK_SEND_OK : LINK_SEND_FAILED, NowMSecs(), objFrame, stData.nLinkID);
}

KV_HOT_PATH
void CPortBase::WriteSlaveAnswerTo(quint16 nAddr, const char *pRequest, int nRequest, const char *pAnswer,
                                   int nAnswer, LINK_PROC_ERR_EN enRequest)
{
    const LINK_PROC_ERR_EN enAnswer =
        WriteLinkBytes(stPeer.nLinkID, pAnswer, nAnswer) ? LINK_SEND_OK : LINK_SEND_FAILED;
    // The wall clock is read only where a frame is kept.
    if (!pFrameRelay) {
        const qint64 nTime = NowMSecs();
        EmitRecvDataRaw(nAddr, enRequest, nTime, QByteArray(pRequest, nRequest));
        EmitRecvDataRaw(nAddr, enAnswer, nTime, QByteArray(pAnswer, nAnswer));
    } else if (pFrameRelay->HasListeners()) {
        pFrameRelay->RelayPair(strPortName, nAddr, NowMSecs(), {enRequest, pRequest, nRequest},
                               {enAnswer, pAnswer, nAnswer}, LinkName(stPeer.nLinkID));
    }
}

void CPortBase::DenyRequest(const LINK_RECV_DATA_S &stData, const QByteArray &objRequest)
{
    LogDeniedRequest(strPortName, LinkName(stPeer.nLinkID), stData.nFuncCode);
    if (stData.nAddr == 0) {
        EmitRecvDataRaw(stData.nAddr, LINK_RECV_DENIED, NowMSecs(), objRequest);
        return;
    }
    LINK_SEND_DATA_S stAnswer;
    stAnswer.nSN = stData.nSN;
    stAnswer.nAddr = stData.nAddr;
    stAnswer.nFuncCode = quint8(stData.nFuncCode | 0x80);
    constexpr char ILLEGAL_FUNCTION = 0x01;
    stAnswer.objData = QByteArray(1, ILLEGAL_FUNCTION);
    stAnswer.nLinkID = stPeer.nLinkID;
    QByteArray objFrame;
    BuildFrame(stAnswer, objFrame);
    WriteSlaveAnswerTo(stData.nAddr, objRequest.constData(), objRequest.size(), objFrame.constData(), objFrame.size(),
                       LINK_RECV_DENIED);
}

void CPortBase::ResumeLater()
{
    if (bResumePending)
        return;
    bResumePending = true;
    QMetaObject::invokeMethod(this, &CPortBase::slPortProc, Qt::QueuedConnection);
}

void CPortBase::DropWorkTimer()
{
    // Without the timer no time-out will run the next send step.
    SetNextSendDue(false);
    bTimerLeft = false;
    if (!pWorkTimer)
        return;
    pWorkTimer->stop();
    pWorkTimer->deleteLater();
    pWorkTimer = nullptr;
}

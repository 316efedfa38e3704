#include "comm/portnettcpserver.h"

#include "app/elapsedclock.h"
#include "app/hotpath.h"
#include "app/msgtable.h"
#include "app/threadstop.h"
#include "comm/channellog.h"
#include "comm/netaddr.h"
#include "comm/portthread.h"
#include "comm/porttcpservermgr.h"
#include "comm/tcplink.h"
#include "comm/tlssession.h"

// A TLS handshake is bounded as a request begun is.
static_assert(CTcpLink::TLS_HANDSHAKE_MS == CPortBase::PARTIAL_REQUEST_MS, "the handshake's bound is a request's");

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int MSG_LISTEN_RETRY = 1385;

// An IPv4 client of the dual-stack listener shows as its IPv4 address.
QString AddressText(const QHostAddress &objAddr)
{
    bool bIsV4 = false;
    const quint32 nV4 = objAddr.toIPv4Address(&bIsV4);
    if (!bIsV4)
        return objAddr.toString();
    // Each connection's: written directly, where QHostAddress's own text
    // goes through its general IPv6-aware formatting.
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%u.%u.%u.%u", (nV4 >> 24) & 0xFF, (nV4 >> 16) & 0xFF, (nV4 >> 8) & 0xFF,
                  nV4 & 0xFF);
    return QString::fromLatin1(szText);
}

// "address:port", an IPv6 address in brackets; strAddr is AddressText's.
QString LinkNameOf(const QString &strAddr, quint16 nPort)
{
    return (strAddr.contains(QLatin1Char(':')) ? QLatin1Char('[') + strAddr + QLatin1Char(']') : strAddr)
           + QLatin1Char(':') + QString::number(nPort);
}

} // namespace

void CPortNetTCPServer::CLinkScope::Enter(SERVER_LINK_S *pLink)
{
    // A slave's link left in use after its scope makes room.
    if (pPort->pCur && pPort->nScopes == 1 && pPort->nWorkMode == PORT_WORK_SLAVE)
        pPort->LeaveLink();
    pPort->EnterLink(pLink);
    bEntered = true;
}

void CPortNetTCPServer::CLinkScope::Leave()
{
    if (!pPort->pCur)
        return;
    const bool bStays = pPort->nScopes == 0 && pPort->nWorkMode == PORT_WORK_SLAVE && pPort->vecLinks.size() == 1
                        && pPort->pCur->pLink;
    if (!bStays)
        pPort->LeaveLink();
}

CPortNetTCPServer::CPortNetTCPServer(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortNet(strPortName, nWorkMode, parent)
{
    SetStateSettle(nWorkMode == PORT_WORK_SLAVE);
}

CPortNetTCPServer::~CPortNetTCPServer()
{
    // The manager must forget the port before it goes.
    CPortTCPServerMgr *pMgr = CPortTCPServerMgr::IfAnyInThisThread();
    if (nRegPort != 0 && pMgr)
        pMgr->RegOneServer(false, nRegPort, this);
}

void CPortNetTCPServer::ReportRefused(const QString &strPeer, const QString &strWhy)
{
    ReportLinkEvent(LINK_EVENT_REFUSED, strPeer, strWhy);
}

void CPortNetTCPServer::GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr)
{
    QMutexLocker objLock(&objStateMutex);
    nLocalPort = nClientLocalPort;
    nRemotePort = nClientPeerPort;
    strRemoteAddr = strClientAddr;
}

QString CPortNetTCPServer::ListenIP()
{
    QMutexLocker objLock(&objStateMutex);
    return stNetPara.LocalIP;
}

int CPortNetTCPServer::LinkCount()
{
    QMutexLocker objLock(&objStateMutex);
    return nLinkCount;
}

QStringList CPortNetTCPServer::ConnectedPeers()
{
    QMutexLocker objLock(&objStateMutex);
    return lstPeerNames;
}

void CPortNetTCPServer::PublishPeerNames()
{
    QStringList lstNames;
    for (const LinkPtr &pEntry : vecLinks) {
        if (pEntry->pLink)
            lstNames << pEntry->strName + pEntry->strTlsPeer;
    }
    QMutexLocker objLock(&objStateMutex);
    lstPeerNames.swap(lstNames);
}

CPortNetTCPServer::OFFER_RESULT_EN CPortNetTCPServer::OfferLink(CTcpLink *pTempLink, bool bSharedPort,
                                                                bool bMayReplace)
{
    QMutexLocker objLock(&objStateMutex);
    if ((nPortState != PORT_STATE_CONNECTING && nPortState != PORT_STATE_CONNECTED)
        || !NetAddrFilterAdmits(stNetPara.cip, pTempLink->PeerAddress())
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempLink->LocalAddress()))
        return OFFER_REFUSED;
    const int nLimit = nWorkMode == PORT_WORK_MASTER ? 1 : NetServerLinkLimit(stNetPara.MaxLinkNum, bSharedPort);
    nLinkLimit = nLimit;
    if (nLinkCount + nReserved >= nLimit) {
        // A full slave channel makes room by closing its quietest link; the
        // port picks it when the connection arrives.
        const bool bReplace =
            bMayReplace && nWorkMode == PORT_WORK_SLAVE && nLinkCount > 0 && nReserved < nLinkCount;
        if (!bReplace)
            return OFFER_NO_ROOM;
    }
    if (IsTlsChannel(stNetPara)) {
        const qint64 nNow = MonotonicMSecs();
        constexpr qint64 SECOND_MS = 1000;
        while (!dqHandshakeStartsMs.empty() && nNow - dqHandshakeStartsMs.front() >= SECOND_MS)
            dqHandshakeStartsMs.pop_front();
        if (int(dqHandshakeStartsMs.size()) >= MAX_HANDSHAKES_PER_SECOND)
            return OFFER_HANDSHAKES_BUSY;
        dqHandshakeStartsMs.push_back(nNow);
    }
    ++nReserved;
    pTempLink->setParent(this);
    // Not from inside the listening socket's notification.
    QMetaObject::invokeMethod(this, [this, pTempLink] { TakeClientLink(pTempLink); }, Qt::QueuedConnection);
    return OFFER_TAKEN;
}

bool CPortNetTCPServer::OpenPort()
{
    LoadNetPara();
    ClosePort();
    // TLS files that do not make a setup: no connection could be served.
    bool bTlsFailed = false;
    TlsContext(bTlsFailed);
    if (bTlsFailed) {
        SetState(PORT_STATE_FAULT);
        return false;
    }

    const quint16 nPort = stNetPara.LocalPortID;
    // A port number changed in the settings leaves the old listing, so the
    // manager never keeps a port under a number it will not unregister.
    CPortTCPServerMgr *pMgr = CPortTCPServerMgr::OfThisThread();
    if (nRegPort != 0 && nRegPort != nPort) {
        pMgr->RegOneServer(false, nRegPort, this);
        nRegPort = 0;
    }
    QString strError;
    const bool bListed = pMgr->RegOneServer(true, nPort, this, &strError);
    objListenTry.start();
    if (!bListed) {
        SetFault(strError + GetMsgText(MSG_LISTEN_RETRY), true);
        return false;
    }
    nRegPort = nPort;
    SetState(PORT_STATE_CONNECTING);
    return true;
}

void CPortNetTCPServer::ClosePort()
{
    for (const LinkPtr &pLink : vecLinks) {
        CLinkScope objScope(this, pLink.get());
        EndLink(false);
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::EndReservation()
{
    QMutexLocker objLock(&objStateMutex);
    nReserved = std::max(0, nReserved - 1);
}

bool CPortNetTCPServer::InLinkScope() const
{
    return pCur && (nScopes > 0 || nWorkMode != PORT_WORK_SLAVE);
}

void CPortNetTCPServer::EnterLink(SERVER_LINK_S *pLink)
{
    Q_ASSERT(!pCur);
    SwapPeerRecv(pLink->stRecv);
    pCur = pLink;
}

void CPortNetTCPServer::LeaveLink()
{
    SwapPeerRecv(pCur->stRecv);
    pCur = nullptr;
}

CPortNetTCPServer::SERVER_LINK_S *CPortNetTCPServer::FindLink(const CTcpLink *pLink)
{
    for (const LinkPtr &pEntry : vecLinks) {
        if (pEntry->pLink == pLink)
            return pEntry.get();
    }
    return nullptr;
}

CPortNetTCPServer::SERVER_LINK_S *CPortNetTCPServer::FindLink(quint32 nLinkID)
{
    for (const LinkPtr &pEntry : vecLinks) {
        if (pEntry->nLinkID == nLinkID)
            return pEntry.get();
    }
    return nullptr;
}

CPortNetTCPServer::SERVER_LINK_S *CPortNetTCPServer::AnswerLink(quint32 nLinkID)
{
    // Answers mostly go to the link being read, or to the one before.
    if (nLinkID == 0)
        return vecLinks.size() == 1 ? vecLinks.front().get() : nullptr;
    if (pCur && pCur->nLinkID == nLinkID)
        return pCur;
    if (pLastWritten && pLastWritten->nLinkID == nLinkID)
        return pLastWritten;
    SERVER_LINK_S *pLink = FindLink(nLinkID);
    if (pLink)
        pLastWritten = pLink;
    return pLink;
}

bool CPortNetTCPServer::WriteBytes(const QByteArray &objData)
{
    return WriteLinkBytes(0, objData.constData(), objData.size());
}

KV_HOT_PATH
bool CPortNetTCPServer::WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize)
{
    // A link that has gone takes nothing: its master is not there to read it.
    // An answer to the link in use, the common case, needs no search.
    const SERVER_LINK_S *pLink = pCur && nLinkID != 0 && pCur->nLinkID == nLinkID ? pCur : AnswerLink(nLinkID);
    if (!pLink || !pLink->pLink)
        return false;
    if (!pLink->pLink->Write(pData, nSize)) {
        NoteWriteFailed(pLink);
        return false;
    }
    NoteLinkWritten(*pLink->pLink);
    return true;
}

Q_NEVER_INLINE void CPortNetTCPServer::NoteWriteFailed(const SERVER_LINK_S *pLink)
{
    qDebug().noquote() << "WriteData Error:" << strPortName << pLink->strName << pLink->pLink->ErrorString();
}

KV_HOT_PATH
const QString &CPortNetTCPServer::LinkName(quint32 nLinkID)
{
    if (pCur && nLinkID != 0 && pCur->nLinkID == nLinkID)
        return pCur->strName;
    const SERVER_LINK_S *pLink = nLinkID != 0 ? FindLink(nLinkID) : AnswerLink(0);
    return pLink ? pLink->strName : CPortBase::LinkName(0);
}

void CPortNetTCPServer::TakeClientLink(CTcpLink *pTempLink)
{
    // The port may have been stopped, or given other settings, since the manager chose it.
    if (bStopped || pTempLink->LocalPort() != stNetPara.LocalPortID
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempLink->LocalAddress())) {
        pTempLink->Close();
        EndReservation();
        return;
    }

    // The address's text once: QHostAddress makes it anew each time.
    const QString strAddr = AddressText(pTempLink->PeerAddress());
    const QString strName = LinkNameOf(strAddr, pTempLink->PeerPort());
    int nLimit = 1;
    {
        QMutexLocker objLock(&objStateMutex);
        nLimit = nLinkLimit;
    }
    if (nWorkMode == PORT_WORK_SLAVE && LiveLinkCount() >= nLimit) {
        SERVER_LINK_S *pQuietest = QuietestLink();
        if (!pQuietest) {
            pTempLink->Close();
            EndReservation();
            ReportLinkEvent(LINK_EVENT_REFUSED, strName,
                            QStringLiteral("every connection is owed an answer or has not had its time for a request"));
            return;
        }
        const QString strOld = pQuietest->strName;
        {
            CLinkScope objScope(this, pQuietest);
            EndLink(false);
        }
        ReportLinkEvent(LINK_EVENT_REPLACED, strOld, QStringLiteral("by ") + strName);
    }

    auto pEntry = std::make_unique<SERVER_LINK_S>();
    pEntry->pPort = this;
    pEntry->pLink = pTempLink;
    pEntry->nLinkID = nNextLinkID;
    pEntry->stRecv.nLinkID = nNextLinkID;
    pEntry->strName = strName;
    pEntry->nConnectMs = MonotonicMSecs();
    // Ids are not used again while an answer for an old link may still wait.
    nNextLinkID = nNextLinkID == std::numeric_limits<quint32>::max() ? 1 : nNextLinkID + 1;
    SERVER_LINK_S *pLink = pEntry.get();
    vecLinks.push_back(std::move(pEntry));

    pTempLink->setParent(this);
    pTempLink->SetLowDelay();
    connect(pTempLink, &CTcpLink::siBroken, this, [this, pTempLink] { OnLinkBroken(pTempLink); },
            Qt::DirectConnection);
    // The entry outlives the reader: a link ends (EndLink) before its entry goes.
    pTempLink->SetReader(&CPortNetTCPServer::LinkReadable, pLink);
    connect(pTempLink, &CTcpLink::siBytesTaken, this, [this, pTempLink] { OnLinkTaken(pTempLink); },
            Qt::DirectConnection);
    {
        // Only once the link counts may the manager hand this port the next one.
        QMutexLocker objLock(&objStateMutex);
        nLinkCount = int(vecLinks.size());
        nReserved = std::max(0, nReserved - 1);
        nClientLocalPort = pTempLink->LocalPort();
        nClientPeerPort = pTempLink->PeerPort();
        strClientAddr = strAddr;
    }
    // The link replaced, if any, goes now; the channel stays connected.
    RemoveEndedLinks();
    PublishPeerNames();
    SetState(PORT_STATE_CONNECTED);
    // A slave's link needs the tick only once something is begun or held
    // (what wakes it then); its hold time has a timer of its own, which
    // first looks no sooner than a tick would have: a master given no hold
    // time still has that long for its first request.
    if (nWorkMode == PORT_WORK_SLAVE)
        ArmHoldTimer(std::max(QuietSinceMs(pLink) + qint64(stNetPara.LinkHoldTime) * 1000 + 1,
                              pLink->nConnectMs + CPortThread::TICK_MS));
    else
        emit siTickWanted();
    LogLinkOpened(strPortName, pLink->strName);
    // A master's reply handling and time-outs work on its only link throughout.
    if (nWorkMode == PORT_WORK_MASTER)
        EnterLink(pLink);

    bool bTlsFailed = false;
    if (std::shared_ptr<CTlsContext> pContext = TlsContext(bTlsFailed)) {
        connect(pTempLink, &CTcpLink::siSecured, this, [this, pTempLink] { OnLinkSecured(pTempLink); },
                Qt::DirectConnection);
        pTempLink->StartTls(std::move(pContext));
    }
    // The link watches only from this thread on; what the client sent, or
    // its leaving, before the link reached it is read now.
    pTempLink->StartWatching();
    OnLinkReadable(pLink);
}

KV_HOT_PATH
void CPortNetTCPServer::LinkReadable(void *pEntry)
{
    auto *pLink = static_cast<SERVER_LINK_S *>(pEntry);
    pLink->pPort->OnLinkReadable(pLink);
}

KV_HOT_PATH
void CPortNetTCPServer::OnLinkReadable(SERVER_LINK_S *pEntry)
{
    if (!pEntry->pLink)
        return;
    {
        CLinkScope objScope(this, pEntry);
        ServeLink();
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::OnLinkSecured(CTcpLink *pLink)
{
    SERVER_LINK_S *pEntry = FindLink(pLink);
    if (!pEntry)
        return;
    {
        CLinkScope objScope(this, pEntry);
        // The role decides for requests from now on; a master's link has no requests to decide on.
        stPeer.bReadOnly = !OnTlsSecured(*pLink->Tls(), pEntry->nLinkID) && nWorkMode == PORT_WORK_SLAVE;
    }
    // The channel tools list the client with its certificate and role.
    pEntry->strTlsPeer = pLink->Tls()->PeerListText();
    PublishPeerNames();
}

void CPortNetTCPServer::OnLinkTaken(CTcpLink *pLink)
{
    SERVER_LINK_S *pEntry = FindLink(pLink);
    if (!pEntry)
        return;
    {
        CLinkScope objScope(this, pEntry);
        OnAnswersTaken();
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::OnLinkBroken(CTcpLink *pLink)
{
    SERVER_LINK_S *pEntry = FindLink(pLink);
    if (!pEntry)
        return;
    {
        CLinkScope objScope(this, pEntry);
        EndLink(true);
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::EndLink(bool bAbort)
{
    CTcpLink *pOld = pCur ? pCur->pLink : nullptr;
    if (!pOld)
        return;
    pCur->pLink = nullptr;
    bLinksEnded = true;
    if (const CTlsSession *pTls = pOld->Tls(); pTls && pTls->State() == CTlsSession::TLS_FAILED) {
        // A handshake refused, or never completed, is a connection the channel refused or closed for time.
        const bool bHandshake = !pTls->WasSecured();
        OnTlsFailed(*pTls, pCur->nLinkID, pCur->strName, bHandshake);
        if (bHandshake)
            ReportLinkEvent(pTls->Failure() == TLS_FAIL_HANDSHAKE_TIMEOUT ? LINK_EVENT_TIMED_OUT : LINK_EVENT_REFUSED,
                            pCur->strName, QStringLiteral("TLS: ") + pTls->FailureLogText(), true);
    }
    // Its reports are cut off first, so ending it reaches no slot.
    DisposeLink(pOld, bAbort);
    LogLinkClosed(strPortName, pCur->strName);
}

void CPortNetTCPServer::RemoveEndedLinksNow()
{
    bLinksEnded = false;
    const auto itEnded = std::stable_partition(vecLinks.begin(), vecLinks.end(),
                                               [](const LinkPtr &pEntry) { return pEntry->pLink != nullptr; });
    if (itEnded == vecLinks.end())
        return;
    for (auto it = itEnded; it != vecLinks.end(); ++it) {
        if (pCur == it->get())
            LeaveLink();
        if (pLastWritten == it->get())
            pLastWritten = nullptr;
    }
    vecLinks.erase(itEnded, vecLinks.end());
    {
        QMutexLocker objLock(&objStateMutex);
        nLinkCount = int(vecLinks.size());
    }
    PublishPeerNames();
    if (!vecLinks.empty())
        return;
    // No hold time is left to watch.
    if (pHoldTimer)
        pHoldTimer->stop();
    SetState(PORT_STATE_CONNECTING);
}

KV_HOT_PATH
void CPortNetTCPServer::ServeLink()
{
    if (!pCur || !pCur->pLink)
        return;
    const bool bPassBegun = BeginPass();
    ReadAvailable();
    EndPass(bPassBegun);
    // A held-back reader is told nothing until it may read again.
    if (pCur->pLink)
        pCur->pLink->WatchReads(!IsReadPaused());
}

KV_HOT_PATH
bool CPortNetTCPServer::ReadLink()
{
    // Read into the slice and appended: a frame cut off may take the receive
    // buffer's storage with it, so reading into the buffer itself would grow
    // a fresh one for such a request; and where the buffer has room of its
    // own, making it part of the bytes and trimming it again (two resizes)
    // costs more than the append. The buffer keeps a slice's room, which a
    // read answered in place leaves to the next request.
    const qint64 nRead = pCur->pLink->Read(arrSlice, MAX_READ_SLICE);
    // A master polling one read at a time: the read is answered from the
    // slice, with no buffer in between (ReadAvailable asked MayRead).
    if (nRead > 0 && !AnswerReadAsItCame(arrSlice, int(nRead))) {
        if (objRecvBuffer.capacity() < MAX_READ_SLICE)
            objRecvBuffer.reserve(int(MAX_READ_SLICE));
        objRecvBuffer.append(arrSlice, int(nRead));
    }
    if (nRead < 0) {
        // The bytes before the end still count; the link goes once they are taken.
        ProcRecvBuffer();
        EndLink(false);
        return false;
    }
    return nRead == MAX_READ_SLICE;
}

KV_HOT_PATH
void CPortNetTCPServer::ReadAvailable()
{
    // A slice is read only once less than a slice waits unparsed, so what
    // the flow control holds back stays within two slices and is never
    // dropped; what the system keeps meanwhile is read as soon as the
    // requests before it are taken. A pass that has run its time leaves the
    // rest to the event loop, where the link reports it again.
    bool bMore = false;
    do {
        bMore = objRecvBuffer.size() < MAX_READ_SLICE && MayRead() && ReadLink();
        ProcRecvBuffer();
    } while (pCur->pLink && bMore && !IsReadPaused() && !stPeer.bPassCut && objRecvBuffer.size() < MAX_READ_SLICE
             && !IsPassOver());
}

bool CPortNetTCPServer::IsLinkOwed(quint32 nLinkID, bool bQueueChecked, const QList<quint32> &lstQueued)
{
    // Requests of master work, and answers made for a channel's only link, carry 0.
    for (const SEND_CONTEXT_S &stContext : qAsConst(objSendContextBuffer)) {
        if (stContext.nLinkID == nLinkID || stContext.nLinkID == 0)
            return true;
    }
    return bQueueChecked && (lstQueued.contains(nLinkID) || lstQueued.contains(0));
}

const PEER_RECV_S &CPortNetTCPServer::RecvOf(const SERVER_LINK_S *pLink) const
{
    return pLink == pCur ? stPeer : pLink->stRecv;
}

bool CPortNetTCPServer::OwesAnswer(const SERVER_LINK_S *pLink, bool &bQueueChecked, QList<quint32> &lstQueued)
{
    if (RecvOf(pLink).pQueued->loadAcquire() > 0 || pLink->pLink->UnsentBytes() > 0)
        return true;
    // The queue is looked through once a tick, and only when it matters.
    if (!bQueueChecked) {
        bQueueChecked = true;
        QMutexLocker objLock(&objQueueMutex);
        for (const LINK_SEND_DATA_S &stData : qAsConst(objSendQueue)) {
            if (!lstQueued.contains(stData.nLinkID))
                lstQueued.append(stData.nLinkID);
        }
    }
    return IsLinkOwed(pLink->nLinkID, bQueueChecked, lstQueued);
}

qint64 CPortNetTCPServer::QuietSinceMs(const SERVER_LINK_S *pLink) const
{
    return std::max(pLink->nConnectMs, RecvOf(pLink).nLastRequestMs);
}

int CPortNetTCPServer::LiveLinkCount() const
{
    return int(std::count_if(vecLinks.cbegin(), vecLinks.cend(),
                             [](const LinkPtr &pEntry) { return pEntry->pLink != nullptr; }));
}

CPortNetTCPServer::SERVER_LINK_S *CPortNetTCPServer::QuietestLink()
{
    bool bQueueChecked = false;
    QList<quint32> lstQueued;
    SERVER_LINK_S *pQuietest = nullptr;
    // Links that never sent a whole request (idle or trickling ones) go
    // before any that did; among each, the one quiet longest.
    const auto rank = [this](const SERVER_LINK_S *pLink) {
        return std::make_pair(RecvOf(pLink).nLastRequestMs >= 0, QuietSinceMs(pLink));
    };
    const qint64 nNow = MonotonicMSecs();
    for (const LinkPtr &pEntry : vecLinks) {
        SERVER_LINK_S *pLink = pEntry.get();
        if (!pLink->pLink || !HasHadItsChance(pLink, nNow) || OwesAnswer(pLink, bQueueChecked, lstQueued))
            continue;
        if (!pQuietest || rank(pLink) < rank(pQuietest))
            pQuietest = pLink;
    }
    return pQuietest;
}

bool CPortNetTCPServer::HasHadItsChance(const SERVER_LINK_S *pLink, qint64 nNowMs) const
{
    // A master just connected, or still in its handshake, has not yet had the
    // time to send a request a partial one is given.
    const CTlsSession *pTls = pLink->pLink->Tls();
    return nNowMs - pLink->nConnectMs >= PARTIAL_REQUEST_MS && !(pTls && pTls->State() == CTlsSession::TLS_HANDSHAKING);
}

void CPortNetTCPServer::Proc100ms()
{
    if (!bStopped && nRegPort == 0 && objListenTry.isValid() && objListenTry.elapsed() >= RELISTEN_MS)
        OpenPort();
    CheckHoldTimes();
}

void CPortNetTCPServer::CheckHoldTimes()
{
    if (vecLinks.empty())
        return;
    // The hold time counts from the last whole request, so bytes that
    // never make one keep no link; a link still owed an answer stays, and
    // is looked at again shortly.
    constexpr qint64 OWED_RECHECK_MS = 100;
    const qint64 nHoldMs = qint64(stNetPara.LinkHoldTime) * 1000;
    const qint64 nNow = MonotonicMSecs();
    qint64 nNextDueMs = -1;
    const auto noteDue = [&nNextDueMs](qint64 nDueMs) {
        nNextDueMs = nNextDueMs < 0 ? nDueMs : std::min(nNextDueMs, nDueMs);
    };
    bool bQueueChecked = false;
    QList<quint32> lstQueued;
    for (const LinkPtr &pEntry : vecLinks) {
        SERVER_LINK_S *pLink = pEntry.get();
        if (!pLink->pLink || !pLink->pLink->IsConnected())
            continue;
        const qint64 nLastKeptMs = QuietSinceMs(pLink) + nHoldMs;
        if (nNow <= nLastKeptMs) {
            noteDue(nLastKeptMs + 1);
            continue;
        }
        if (OwesAnswer(pLink, bQueueChecked, lstQueued)) {
            noteDue(nNow + OWED_RECHECK_MS);
            continue;
        }
        const QString strName = pLink->strName;
        {
            CLinkScope objScope(this, pLink);
            EndLink(false);
        }
        ReportLinkEvent(LINK_EVENT_TIMED_OUT, strName,
                        QStringLiteral("no request for %1 s").arg(stNetPara.LinkHoldTime));
    }
    RemoveEndedLinks();
    if (nNextDueMs >= 0 && nWorkMode == PORT_WORK_SLAVE)
        ArmHoldTimer(nNextDueMs);
}

void CPortNetTCPServer::ArmHoldTimer(qint64 nDueMs)
{
    const qint64 nNow = MonotonicMSecs();
    const qint64 nWaitMs = std::clamp<qint64>(nDueMs - nNow, 0, HOLD_CHECK_MAX_MS);
    // A timer due no later is left to run; when it fires it arms itself
    // for the earliest hold time then, so requests never touch it.
    if (pHoldTimer && pHoldTimer->isActive() && nHoldDueMs <= nNow + nWaitMs)
        return;
    if (!pHoldTimer) {
        pHoldTimer = new QTimer(this);
        pHoldTimer->setSingleShot(true);
        connect(pHoldTimer, &QTimer::timeout, this, &CPortNetTCPServer::CheckHoldTimes);
    }
    pHoldTimer->start(int(nWaitMs));
    nHoldDueMs = nNow + nWaitMs;
}

void CPortNetTCPServer::OnPartialRequestTimeout()
{
    if (!pCur || !pCur->pLink)
        return;
    const QString strName = pCur->strName;
    EndLink(true);
    ReportLinkEvent(LINK_EVENT_TIMED_OUT, strName,
                    QStringLiteral("request not whole within %1 ms").arg(PARTIAL_REQUEST_MS));
}

void CPortNetTCPServer::OnLineSilence()
{
    if (InLinkScope()) {
        CPortNet::OnLineSilence();
        return;
    }
    // Each master's line falls silent on its own; the timer runs again for
    // the links whose silence is still to come.
    int nNextMs = -1;
    for (size_t i = 0; i < vecLinks.size(); ++i) {
        SERVER_LINK_S *pLink = vecLinks[i].get();
        if (!pLink->pLink || RecvOf(pLink).nSilenceFromNs == 0)
            continue;
        CLinkScope objScope(this, pLink);
        const int nDueMs = SilenceDueInMs();
        if (nDueMs == 0)
            CutAtSilence();
        else if (nDueMs > 0)
            nNextMs = nNextMs < 0 ? nDueMs : std::min(nNextMs, nDueMs);
    }
    RemoveEndedLinks();
    if (nNextMs > 0)
        ArmSilenceTimer(nNextMs);
}

bool CPortNetTCPServer::HasUnreadInput()
{
    return pCur && pCur->pLink && pCur->pLink->HasUnreadBytes();
}

bool CPortNetTCPServer::NeedsTick()
{
    if (nWorkMode != PORT_WORK_SLAVE || (!bStopped && nRegPort == 0))
        return true;
    // What wakes the tick again when one of these begins: NoteRequestProgress
    // for a request begun, NoteReadHeld and NoteLinkWritten for reading held
    // back and answers piling up.
    for (const LinkPtr &pEntry : vecLinks) {
        const SERVER_LINK_S *pLink = pEntry.get();
        if (!pLink->pLink)
            continue;
        const PEER_RECV_S &stRecv = RecvOf(pLink);
        if (stRecv.bReadPaused || stRecv.nPartialSinceMs >= 0 || stRecv.objStallClock.isValid()
            || pLink->pLink->UnsentBytes() >= MAX_UNSENT_BYTES)
            return true;
    }
    return false;
}

KV_HOT_PATH
void CPortNetTCPServer::NoteLinkWritten(const CTcpLink &objLink)
{
    if (objLink.UnsentBytes() >= MAX_UNSENT_BYTES)
        emit siTickWanted();
}

void CPortNetTCPServer::SlaveTick()
{
    // Each link is held back, flushed and dropped on its own.
    for (size_t i = 0; i < vecLinks.size(); ++i) {
        SERVER_LINK_S *pLink = vecLinks[i].get();
        if (!pLink->pLink)
            continue;
        CLinkScope objScope(this, pLink);
        CPortNet::SlaveTick();
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::ResumeHeldReads()
{
    if (InLinkScope()) {
        CPortNet::ResumeHeldReads();
        return;
    }
    // Each resumption starts with the next link, so none is always served last.
    const size_t nLinks = vecLinks.size();
    for (size_t i = 0; i < nLinks; ++i) {
        SERVER_LINK_S *pLink = vecLinks[(nResumeStart + i) % nLinks].get();
        const PEER_RECV_S &stRecv = RecvOf(pLink);
        if (!pLink->pLink || !(stRecv.bReadPaused || stRecv.bPassCut))
            continue;
        CLinkScope objScope(this, pLink);
        ServeLink();
    }
    ++nResumeStart;
    RemoveEndedLinks();
}

int CPortNetTCPServer::PeerRequestShare()
{
    return vecLinks.size() > 1 ? MAX_QUEUED_REQUESTS / 4 : MAX_QUEUED_REQUESTS;
}

KV_HOT_PATH
qint64 CPortNetTCPServer::UnsentBytes()
{
    return pCur && pCur->pLink ? pCur->pLink->UnsentBytes() : 0;
}

void CPortNetTCPServer::ReadChannel()
{
    if (InLinkScope()) {
        ServeLink();
        return;
    }
    for (size_t i = 0; i < vecLinks.size(); ++i) {
        CLinkScope objScope(this, vecLinks[i].get());
        ServeLink();
    }
    RemoveEndedLinks();
}

void CPortNetTCPServer::DropPeer()
{
    // Cut, not closed in order: the answers it did not take are dropped.
    if (InLinkScope()) {
        const QString strName = pCur->strName;
        const bool bLive = pCur->pLink != nullptr;
        EndLink(true);
        if (bLive)
            ReportLinkEvent(LINK_EVENT_TIMED_OUT, strName, QStringLiteral("takes no answers"));
        return;
    }
    for (const LinkPtr &pLink : vecLinks) {
        CLinkScope objScope(this, pLink.get());
        EndLink(true);
    }
    RemoveEndedLinks();
}

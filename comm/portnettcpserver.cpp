#include "comm/portnettcpserver.h"

#include "app/threadstop.h"
#include "comm/netaddr.h"
#include "comm/porttcpservermgr.h"
#include "comm/tcplink.h"

#include <QDebug>
#include <QThread>

namespace {

// An IPv4 client of the dual-stack listener shows as its IPv4 address.
QString AddressText(const QHostAddress &objAddr)
{
    bool bIsV4 = false;
    const quint32 nV4 = objAddr.toIPv4Address(&bIsV4);
    return bIsV4 ? QHostAddress(nV4).toString() : objAddr.toString();
}

} // namespace

CPortNetTCPServer::CPortNetTCPServer(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortNet(strPortName, nWorkMode, parent)
{
    objIdleTime.start();
    CPortTCPServerMgr *pMgr = CPortTCPServerMgr::GetInstance();
    connect(pMgr, &CPortTCPServerMgr::siNewClientLink, this, &CPortNetTCPServer::slNewClientLink);
    connect(this, &CPortNetTCPServer::siRegOneServer, pMgr, &CPortTCPServerMgr::slRegOneServer,
            Qt::BlockingQueuedConnection);
}

CPortNetTCPServer::~CPortNetTCPServer()
{
    // The manager must forget the port before it goes.
    if (nRegPort != 0)
        emit siRegOneServer(false, nRegPort, this);
}

void CPortNetTCPServer::GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr)
{
    QMutexLocker objLock(&objStateMutex);
    nLocalPort = nClientLocalPort;
    nRemotePort = nClientPeerPort;
    strRemoteAddr = strClientAddr;
}

bool CPortNetTCPServer::HandOverIfWaiting(CTcpLink *pTempLink, const std::function<void()> &fnHandOver)
{
    QMutexLocker objLock(&objStateMutex);
    if (nPortState != PORT_STATE_CONNECTING || bReserved || !NetAddrFilterAdmits(stNetPara.cip, pTempLink->PeerAddress())
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempLink->LocalAddress()))
        return false;
    bReserved = true;
    pTempLink->moveToThread(thread());
    fnHandOver();
    return true;
}

bool CPortNetTCPServer::OpenPort()
{
    LoadNetPara();
    ClosePort();

    const quint16 nPort = stNetPara.LocalPortID;
    // A port number changed in the settings leaves the old listing, so the
    // manager never keeps a port under a number it will not unregister.
    if (nRegPort != 0 && nRegPort != nPort) {
        emit siRegOneServer(false, nRegPort, this);
        nRegPort = 0;
    }
    const bool bListed = emit siRegOneServer(true, nPort, this);
    if (bListed)
        nRegPort = nPort;
    SetState(bListed ? PORT_STATE_CONNECTING : PORT_STATE_FAULT);
    return bListed;
}

void CPortNetTCPServer::EndReservation()
{
    QMutexLocker objLock(&objStateMutex);
    bReserved = false;
}

bool CPortNetTCPServer::HasClient() const
{
    return pLink && pLink->IsConnected();
}

void CPortNetTCPServer::ReleaseLink(bool bAbort)
{
    CTcpLink *pOld = pLink;
    if (!pOld)
        return;
    {
        QMutexLocker objLock(&objStateMutex);
        pLink = nullptr;
    }
    // Its reports are cut off first, so ending it reaches no slot.
    disconnect(pOld, nullptr, this, nullptr);
    if (bAbort)
        pOld->Abort();
    else
        pOld->Close();
    DropRecvBuffer();
}

void CPortNetTCPServer::ClosePort()
{
    if (!pLink)
        return;
    const bool bWasConnected = HasClient();
    ReleaseLink(false);
    if (bWasConnected)
        SetState(PORT_STATE_CONNECTING);
}

bool CPortNetTCPServer::WriteBytes(const QByteArray &objData)
{
    if (!pLink)
        return false;
    if (!pLink->Write(objData)) {
        qDebug().noquote() << "WriteData Error:" << strPortName << pLink->ErrorString();
        return false;
    }
    return true;
}

void CPortNetTCPServer::slNewClientLink(CTcpLink *pTempLink, QObject *pRecvObj)
{
    if (!pTempLink || pRecvObj != this)
        return;
    // The port may have been stopped since the manager chose it.
    if (HasClient() || bStopped || pTempLink->LocalPort() != stNetPara.LocalPortID
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempLink->LocalAddress())) {
        pTempLink->Close();
        EndReservation();
        return;
    }
    ClosePort();

    pTempLink->setParent(this);
    pTempLink->SetLowDelay();
    {
        QMutexLocker objLock(&objStateMutex);
        pLink = pTempLink;
        nClientLocalPort = pTempLink->LocalPort();
        nClientPeerPort = pTempLink->PeerPort();
        strClientAddr = AddressText(pTempLink->PeerAddress());
    }
    objIdleTime.start();
    connect(pLink, &CTcpLink::siBroken, this, &CPortNetTCPServer::slClientLinkBreak, Qt::DirectConnection);
    connect(pLink, &CTcpLink::siReadable, this, &CPortNetTCPServer::slRecvBuffData, Qt::DirectConnection);
    connect(pLink, &CTcpLink::siBytesTaken, this, [this] { OnAnswersTaken(); }, Qt::DirectConnection);
    SetState(PORT_STATE_CONNECTED);
    // Only now that the state shows the client may the manager look at the port again.
    EndReservation();
    qDebug().noquote() << "New Server Link: " << strPortName << stNetPara.DesIP << nClientPeerPort;

    // The link watches only from this thread on; what the client sent, or
    // its leaving, before the link reached it is read now.
    pLink->StartWatching();
    slRecvBuffData();
}

void CPortNetTCPServer::slClientLinkBreak()
{
    if (!pLink || (sender() && sender() != pLink))
        return;
    LinkEnded(true);
}

void CPortNetTCPServer::LinkEnded(bool bAbort)
{
    ReleaseLink(bAbort);
    SetState(PORT_STATE_CONNECTING);
    qDebug().noquote() << "Server Link Break: " << strPortName << stNetPara.DesIP;
}

bool CPortNetTCPServer::ReadLink()
{
    // Read on the stack and appended: each frame cut off takes the receive
    // buffer's storage with it, so reading into the buffer itself would grow
    // a fresh one for every request; a request fits the room it leaves.
    char arrSlice[MAX_READ_SLICE];
    const qint64 nRead = pLink->Read(arrSlice, MAX_READ_SLICE);
    if (nRead > 0) {
        objRecvBuffer.append(arrSlice, int(nRead));
        objIdleTime.start();
    }
    if (nRead < 0) {
        // The bytes before the end still count; the link goes once they are taken.
        ProcRecvBuffer();
        if (pLink)
            LinkEnded(false);
        return false;
    }
    return nRead == MAX_READ_SLICE;
}

void CPortNetTCPServer::slRecvBuffData()
{
    if (!pLink)
        return;
    const quint64 nAnswersBefore = InPortAnswerCount();
    ReadAvailable();
    if (InPortAnswerCount() != nAnswersBefore)
        ReadOnAfterAnswers();
    // A held-back reader is told nothing until it may read again.
    if (pLink)
        pLink->WatchReads(!IsReadPaused());
}

void CPortNetTCPServer::ReadAvailable()
{
    // A slice is read only once less than a slice waits unparsed, so what
    // the flow control holds back stays within two slices and is never
    // dropped; what the system keeps meanwhile is read as soon as the
    // requests before it are taken.
    bool bMore = false;
    do {
        bMore = objRecvBuffer.size() < MAX_READ_SLICE && MayRead() && ReadLink();
        ProcRecvBuffer();
    } while (pLink && bMore && !IsReadPaused() && objRecvBuffer.size() < MAX_READ_SLICE);
}

bool CPortNetTCPServer::MaySpin()
{
    // Only while the channel answers by itself: answers owed by the devices
    // or waiting out a delay need the event loop.
    return pLink && pLink->IsConnected() && pLink->UnsentBytes() == 0 && objRecvBuffer.size() < MAX_READ_SLICE
           && NothingOwed() && MayRead() && !IsThreadStopRequested();
}

void CPortNetTCPServer::ReadOnAfterAnswers()
{
    const qint64 nSliceEnd = CReadSpin::NowNs() + CReadSpin::SLICE_NS;
    while (MaySpin() && CReadSpin::NowNs() < nSliceEnd && objReadSpin.Due()) {
        const qint64 nWindowEnd = CReadSpin::NowNs() + CReadSpin::WINDOW_NS;
        for (bool bFirst = true;; bFirst = false) {
            const int nHeld = objRecvBuffer.size();
            ReadLink();
            if (!pLink)
                return;
            if (objRecvBuffer.size() != nHeld) {
                // Bytes already waiting are a flood or a pipelining master,
                // served as well from the event loop, between the other
                // channels of the thread.
                if (bFirst) {
                    ProcRecvBuffer();
                    return;
                }
                break;
            }
            const qint64 nNow = CReadSpin::NowNs();
            if (nNow >= nSliceEnd)
                return;
            if (nNow >= nWindowEnd) {
                objReadSpin.Missed();
                return;
            }
            // A master on the same processor gets to send meanwhile.
            QThread::yieldCurrentThread();
        }
        objReadSpin.Caught();
        ProcRecvBuffer();
    }
}

void CPortNetTCPServer::Proc100ms()
{
    if (!HasClient())
        return;
    if (!IsSendQueueEmpty() || !objRecvBuffer.isEmpty() || !objSendContextBuffer.isEmpty()) {
        objIdleTime.start();
        return;
    }
    if (objIdleTime.elapsed() > qint64(stNetPara.LinkHoldTime) * 1000) {
        objIdleTime.start();
        ClosePort();
    }
}

qint64 CPortNetTCPServer::UnsentBytes()
{
    return pLink ? pLink->UnsentBytes() : 0;
}

void CPortNetTCPServer::ReadChannel()
{
    slRecvBuffData();
}

void CPortNetTCPServer::DropPeer()
{
    // Cut, not closed in order: the answers it did not take are dropped.
    if (pLink)
        LinkEnded(true);
}

#include "comm/portnettcpserver.h"

#include "comm/netaddr.h"
#include "comm/porttcpservermgr.h"

#include <QDebug>
#include <QTcpSocket>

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

bool CPortNetTCPServer::HandOverIfWaiting(QTcpSocket *pTempSocket, const std::function<void()> &fnHandOver)
{
    QMutexLocker objLock(&objStateMutex);
    if (nPortState != PORT_STATE_CONNECTING || bReserved || !NetAddrFilterAdmits(stNetPara.cip, pTempSocket->peerAddress())
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempSocket->localAddress()))
        return false;
    bReserved = true;
    pTempSocket->moveToThread(thread());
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
    return pSocket && pSocket->state() == QAbstractSocket::ConnectedState;
}

void CPortNetTCPServer::ReleaseSocket()
{
    QTcpSocket *pOld = pSocket;
    if (!pOld)
        return;
    {
        QMutexLocker objLock(&objStateMutex);
        pSocket = nullptr;
    }
    DisposeSocket(pOld);
}

void CPortNetTCPServer::ClosePort()
{
    if (!pSocket)
        return;
    const bool bWasConnected = HasClient();
    ReleaseSocket();
    if (bWasConnected)
        SetState(PORT_STATE_CONNECTING);
}

bool CPortNetTCPServer::WriteBytes(const QByteArray &objData)
{
    if (!HasClient())
        return false;
    if (!WriteTcp(pSocket, objData)) {
        qDebug().noquote() << "WriteData Error:" << strPortName << pSocket->errorString();
        return false;
    }
    return true;
}

void CPortNetTCPServer::slNewClientLink(QTcpSocket *pTempSocket, QObject *pRecvObj)
{
    if (!pTempSocket || pRecvObj != this)
        return;
    // The port may have been stopped since the manager chose it.
    if (HasClient() || bStopped || pTempSocket->localPort() != stNetPara.LocalPortID
        || !NetAddrFilterAdmits(stNetPara.LocalIP, pTempSocket->localAddress())) {
        pTempSocket->close();
        pTempSocket->deleteLater();
        EndReservation();
        return;
    }
    ClosePort();

    pTempSocket->setParent(this);
    pTempSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    {
        QMutexLocker objLock(&objStateMutex);
        pSocket = pTempSocket;
        nClientLocalPort = pTempSocket->localPort();
        nClientPeerPort = pTempSocket->peerPort();
        strClientAddr = AddressText(pTempSocket->peerAddress());
    }
    objIdleTime.start();
    connect(pSocket, &QAbstractSocket::disconnected, this, &CPortNetTCPServer::slClientLinkBreak,
            Qt::DirectConnection);
    connect(pSocket, &QIODevice::readyRead, this, &CPortNetTCPServer::slRecvBuffData, Qt::DirectConnection);
    connect(pSocket, &QIODevice::bytesWritten, this, [this] { OnAnswersTaken(); }, Qt::DirectConnection);
    SetState(PORT_STATE_CONNECTED);
    // Only now that the state shows the client may the manager look at the port again.
    EndReservation();
    qDebug().noquote() << "New Server Link: " << strPortName << stNetPara.DesIP << nClientPeerPort;

    // What the client sent, or its leaving, before the socket reached this
    // thread raised no signal here.
    if (pSocket->bytesAvailable() > 0)
        slRecvBuffData();
    if (pSocket && pSocket->state() != QAbstractSocket::ConnectedState)
        slClientLinkBreak();
}

void CPortNetTCPServer::slClientLinkBreak()
{
    if (!pSocket || (sender() && sender() != pSocket))
        return;
    ReleaseSocket();
    SetState(PORT_STATE_CONNECTING);
    qDebug().noquote() << "Server Link Break: " << strPortName << stNetPara.DesIP;
}

void CPortNetTCPServer::slRecvBuffData()
{
    if (!pSocket)
        return;
    objIdleTime.start();
    // A slice is read only once less than a slice waits unparsed, so what
    // the flow control holds back stays within two slices and is never
    // dropped; what the socket keeps meanwhile is read as soon as the
    // requests before it are taken (the socket signals only new bytes).
    do {
        if (objRecvBuffer.size() < MAX_READ_SLICE && MayRead())
            AppendReadable(pSocket);
        ProcRecvBuffer();
    } while (pSocket && !IsReadPaused() && objRecvBuffer.size() < MAX_READ_SLICE && pSocket->bytesAvailable() > 0);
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
    return pSocket ? pSocket->bytesToWrite() : 0;
}

void CPortNetTCPServer::ReadChannel()
{
    slRecvBuffData();
}

void CPortNetTCPServer::DropPeer()
{
    // Cut, not closed in order: the answers it did not take are dropped.
    if (pSocket)
        pSocket->abort();
    if (pSocket)
        slClientLinkBreak();
}

#include "comm/portnettcpclient.h"

#include "app/byteorder.h"
#include "comm/channellog.h"
#include "comm/netaddr.h"
#include "comm/tcplink.h"
#include "comm/tlssession.h"

#include <QDebug>
#include <QPointer>
#include <QTcpSocket>

#include <fcntl.h>

CPortNetTCPClient::CPortNetTCPClient(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortNet(strPortName, nWorkMode, parent)
{
    objResetTime.start();
    objIdleTime.start();
}

void CPortNetTCPClient::GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr)
{
    QMutexLocker objLock(&objStateMutex);
    if (!bLinkInfoValid)
        return;
    nLocalPort = nLinkLocalPort;
    nRemotePort = nLinkPeerPort;
    strRemoteAddr = strLinkPeerAddr;
}

bool CPortNetTCPClient::OpenPort()
{
    ClosePort();
    LoadNetPara();
    // TLS files that do not make a setup fail the channel until it is started again.
    bool bTlsFailed = false;
    TlsContext(bTlsFailed);
    if (bTlsFailed) {
        nReconnTicks = MAX_RECONNECT_TICKS;
        SetState(PORT_STATE_FAULT);
        return false;
    }

    auto *pNewSocket = new QTcpSocket(this);
    pNewSocket->setReadBufferSize(MAX_READ_SLICE);
    connect(pNewSocket, &QAbstractSocket::stateChanged, this, &CPortNetTCPClient::slTCPStateChanged,
            Qt::DirectConnection);
    {
        QMutexLocker objLock(&objStateMutex);
        pSocket = pNewSocket;
        bLinkInfoValid = true;
        nLinkLocalPort = 0;
        nLinkPeerPort = 0;
        strLinkPeerAddr.clear();
    }

    if (IsNetAddrSet(stNetPara.LocalIP) && !pNewSocket->bind(QHostAddress(stNetPara.LocalIP.trimmed()), 0)) {
        qDebug().noquote() << "Connect Failed with: " << stNetPara.DesIP << ":" << stNetPara.DesPortID
                           << pNewSocket->errorString();
        ReleaseSocket();
        SetState(PORT_STATE_FAULT);
        return false;
    }
    SetState(PORT_STATE_CONNECTING);
    pNewSocket->connectToHost(stNetPara.DesIP, stNetPara.DesPortID, QIODevice::ReadWrite,
                              QAbstractSocket::AnyIPProtocol);
    return true;
}

void CPortNetTCPClient::ClosePort()
{
    // A link closes in order: its last bytes still go out.
    ReleaseLink(false);
    ReleaseSocket();
    SetState(PORT_STATE_CLOSED);
}

void CPortNetTCPClient::TakeOverLink(QTcpSocket *pConnected)
{
    if (pConnected != pSocket || pSocket->state() != QAbstractSocket::ConnectedState)
        return; // let go of, or lost, meanwhile
    // What the socket read before the take-over comes first.
    const QByteArray objEarly = pSocket->readAll();
    const int nDescriptor = ::fcntl(int(pSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    // Cut, not closed: the connection lives on in the copy of its descriptor.
    QTcpSocket *pOld = pSocket;
    pSocket = nullptr;
    disconnect(pOld, nullptr, this, nullptr);
    pOld->abort();
    pOld->deleteLater();
    auto *pNewLink = new CTcpLink(nDescriptor, this);
    if (!pNewLink->IsValid()) {
        qDebug().noquote() << "Connect Failed with: " << stNetPara.DesIP << ":" << stNetPara.DesPortID
                           << "the connection was lost";
        delete pNewLink;
        {
            QMutexLocker objLock(&objStateMutex);
            bLinkInfoValid = false;
        }
        SetState(PORT_STATE_CLOSED);
        return;
    }
    pLink = pNewLink;
    // Modbus frames are small and answered one by one: do not hold them back.
    pLink->SetLowDelay();
    pLink->SetReader([this] { slRecvBuffData(); });
    connect(pLink, &CTcpLink::siBytesTaken, this, [this] { OnAnswersTaken(); });
    connect(pLink, &CTcpLink::siBroken, this, [this] { EndLink(true); });
    nReconnTicks = 0;
    UpdateLinkInfo();
    objIdleTime.start();
    bool bTlsFailed = false;
    if (std::shared_ptr<CTlsContext> pContext = TlsContext(bTlsFailed)) {
        connect(pLink, &CTcpLink::siSecured, this, &CPortNetTCPClient::OnLinkReady, Qt::DirectConnection);
        // Whatever the server sent before the hand-over is the session's to
        // judge: Modbus frames ahead of the handshake would bypass it.
        pLink->StartTls(std::move(pContext), objEarly);
        pLink->StartWatching();
        if (!objEarly.isEmpty())
            slRecvBuffData();
        return;
    }
    OnLinkReady();
    pLink->StartWatching();
    if (!objEarly.isEmpty()) {
        objRecvBuffer.append(objEarly);
        ProcRecvBuffer();
    }
}

void CPortNetTCPClient::OnLinkReady()
{
    if (pLink->Tls())
        OnTlsSecured(*pLink->Tls(), 0);
    SetState(PORT_STATE_CONNECTED);
    SendSessionKey();
}

void CPortNetTCPClient::ReleaseLink(bool bAbort)
{
    CTcpLink *pOld = pLink;
    if (!pOld)
        return;
    {
        QMutexLocker objLock(&objStateMutex);
        pLink = nullptr;
        bLinkInfoValid = false;
    }
    DisposeLink(pOld, bAbort);
}

void CPortNetTCPClient::EndLink(bool bAbort)
{
    LogLinkBroken(strPortName, pLink ? pLink->ErrorString() : QString());
    if (pLink && pLink->Tls() && pLink->Tls()->State() == CTlsSession::TLS_FAILED)
        OnTlsFailed(*pLink->Tls(), 0, stNetPara.DesIP + QLatin1Char(':') + QString::number(stNetPara.DesPortID));
    ReleaseLink(bAbort);
    SetState(PORT_STATE_CLOSED);
}

void CPortNetTCPClient::ReleaseSocket()
{
    QTcpSocket *pOld = pSocket;
    if (!pOld)
        return;
    {
        QMutexLocker objLock(&objStateMutex);
        pSocket = nullptr;
        bLinkInfoValid = false;
    }
    DisposeSocket(pOld);
}

void CPortNetTCPClient::UpdateLinkInfo()
{
    const quint16 nLocal = pLink->LocalPort();
    const quint16 nPeer = pLink->PeerPort();
    const QString strPeer = pLink->PeerAddress().toString();
    QMutexLocker objLock(&objStateMutex);
    nLinkLocalPort = nLocal;
    nLinkPeerPort = nPeer;
    strLinkPeerAddr = strPeer;
}

bool CPortNetTCPClient::WriteBytes(const QByteArray &objData)
{
    return pLink && pLink->Write(objData);
}

void CPortNetTCPClient::slTCPStateChanged(QAbstractSocket::SocketState enNewState)
{
    if (!pSocket || sender() != pSocket)
        return;
    switch (enNewState) {
    case QAbstractSocket::UnconnectedState:
        ReleaseSocket();
        SetState(PORT_STATE_CLOSED);
        break;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        SetState(PORT_STATE_CONNECTING);
        break;
    case QAbstractSocket::ConnectedState: {
        // Taken over once the socket has finished its own reports.
        QPointer<QTcpSocket> pConnected(pSocket);
        QMetaObject::invokeMethod(
            this, [this, pConnected] { TakeOverLink(pConnected); }, Qt::QueuedConnection);
        break;
    }
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ClosingState:
        break;
    default:
        qDebug().noquote() << "Connect Failed with: " << stNetPara.DesIP << ":" << stNetPara.DesPortID
                           << enNewState;
        ReleaseSocket();
        SetState(PORT_STATE_FAULT);
        break;
    }
}

void CPortNetTCPClient::SendSessionKey()
{
    // The key is a secret of the peer's: it goes to the socket only, never
    // to the frame log or a debug line.
    const QString &strKey = stNetPara.SessionKey;
    if (!IsNetTextSet(strKey))
        return;
    if (strKey.startsWith(QLatin1String("HEX"))) {
        const QByteArray objBytes = HexStrToByteArray(strKey.mid(3));
        if (!objBytes.isEmpty())
            WriteBytes(objBytes);
        return;
    }
    WriteBytes(strKey.toLatin1());
}

void CPortNetTCPClient::slRecvBuffData()
{
    if (!pLink)
        return;
    if (objRecvBuffer.size() < MAX_READ_SLICE && MayRead()) {
        // Read on the stack and appended: each frame cut off takes the
        // receive buffer's storage with it.
        char arrSlice[MAX_READ_SLICE];
        const qint64 nRead = pLink->Read(arrSlice, MAX_READ_SLICE);
        if (nRead > 0)
            objRecvBuffer.append(arrSlice, int(nRead));
        if (nRead < 0) {
            // The bytes before the end still count.
            ProcRecvBuffer();
            EndLink(false);
            return;
        }
    }
    ProcRecvBuffer();
    // A held-back reader is told nothing until it may read again.
    if (pLink)
        pLink->WatchReads(!IsReadPaused());
}

bool CPortNetTCPClient::IsLinkIdle()
{
    return IsSendQueueEmpty() && objRecvBuffer.isEmpty() && objSendContextBuffer.isEmpty();
}

void CPortNetTCPClient::Proc100ms()
{
    if (bStopped)
        return;

    if (!pSocket && !pLink) {
        ++nReconnTicks;
        if (nReconnTicks >= MAX_RECONNECT_TICKS) {
            nReconnTicks = MAX_RECONNECT_TICKS;
            SetState(PORT_STATE_FAULT);
        } else if (nReconnTicks % RECONNECT_TICKS == 0) {
            OpenPort();
        }
    }

    if (stNetPara.LinkResetTime != 0) {
        if (objResetTime.elapsed() > qint64(stNetPara.LinkResetTime) * 1000) {
            objResetTime.start();
            ClosePort();
            OpenPort();
        }
    } else {
        objResetTime.start();
    }

    if (!pLink || !pLink->IsConnected())
        return;

    if (!IsLinkIdle()) {
        objIdleTime.start();
        return;
    }
    if (objIdleTime.elapsed() > qint64(stNetPara.LinkHoldTime) * 1000) {
        objIdleTime.start();
        ClosePort();
    }
}

qint64 CPortNetTCPClient::UnsentBytes()
{
    return pLink ? pLink->UnsentBytes() : 0;
}

void CPortNetTCPClient::ReadChannel()
{
    slRecvBuffData();
}

void CPortNetTCPClient::DropPeer()
{
    // Cut, not closed in order: the answers it did not take are dropped.
    if (!pLink)
        return;
    ReleaseLink(true);
    SetState(PORT_STATE_CLOSED);
}

#include "comm/portnettcpclient.h"

#include "app/byteorder.h"
#include "comm/netaddr.h"

#include <QDebug>
#include <QTcpSocket>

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

    auto *pNewSocket = new QTcpSocket(this);
    // Modbus frames are small and answered one by one: do not hold them back.
    pNewSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    pNewSocket->setReadBufferSize(MAX_READ_SLICE);
    connect(pNewSocket, &QAbstractSocket::stateChanged, this, &CPortNetTCPClient::slTCPStateChanged,
            Qt::DirectConnection);
    connect(pNewSocket, &QIODevice::readyRead, this, &CPortNetTCPClient::slRecvBuffData, Qt::DirectConnection);
    connect(pNewSocket, &QIODevice::bytesWritten, this, [this] { OnAnswersTaken(); }, Qt::DirectConnection);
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
    if (pSocket) {
        if (pSocket->state() == QAbstractSocket::ConnectedState) {
            // The socket reports the unconnected state once its last bytes
            // are out, and slTCPStateChanged releases it then.
            pSocket->disconnectFromHost();
        } else {
            ReleaseSocket();
        }
    }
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
    const quint16 nLocal = pSocket->localPort();
    const quint16 nPeer = pSocket->peerPort();
    const QString strPeer = pSocket->peerAddress().toString();
    QMutexLocker objLock(&objStateMutex);
    nLinkLocalPort = nLocal;
    nLinkPeerPort = nPeer;
    strLinkPeerAddr = strPeer;
}

bool CPortNetTCPClient::WriteBytes(const QByteArray &objData)
{
    return pSocket && WriteTcp(pSocket, objData);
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
    case QAbstractSocket::ConnectedState:
        nReconnTicks = 0;
        UpdateLinkInfo();
        SetState(PORT_STATE_CONNECTED);
        objIdleTime.start();
        SendSessionKey();
        break;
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
    if (!pSocket)
        return;
    if (MayRead())
        AppendReadable(pSocket);
    ProcRecvBuffer();
}

bool CPortNetTCPClient::IsLinkIdle()
{
    return IsSendQueueEmpty() && objRecvBuffer.isEmpty() && objSendContextBuffer.isEmpty();
}

void CPortNetTCPClient::Proc100ms()
{
    if (bStopped)
        return;

    if (!pSocket) {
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

    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState)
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
    return pSocket ? pSocket->bytesToWrite() : 0;
}

void CPortNetTCPClient::ReadChannel()
{
    slRecvBuffData();
}

void CPortNetTCPClient::DropPeer()
{
    // Cut, not closed in order: the answers it did not take are dropped.
    if (pSocket)
        pSocket->abort();
}

#include "comm/portnetudpunicast.h"

#include "app/threadstop.h"
#include "comm/netaddr.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>

CPortNetUDPUnicast::CPortNetUDPUnicast(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortNet(strPortName, nWorkMode, parent)
{
}

void CPortNetUDPUnicast::GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr)
{
    QMutexLocker objLock(&objStateMutex);
    if (!pSocket)
        return;
    nLocalPort = stNetPara.LocalPortID;
    nRemotePort = stNetPara.DesPortID;
    strRemoteAddr = stNetPara.DesIP;
}

void CPortNetUDPUnicast::SetSocket(QUdpSocket *pNewSocket)
{
    QMutexLocker objLock(&objStateMutex);
    pSocket = pNewSocket;
}

bool CPortNetUDPUnicast::OpenPort()
{
    ClosePort();
    LoadNetPara();
    objPeerAddr = QHostAddress(stNetPara.DesIP.trimmed());

    auto *pNewSocket = new QUdpSocket(this);
    const QHostAddress objLocal = IsNetAddrSet(stNetPara.LocalIP) ? QHostAddress(stNetPara.LocalIP.trimmed())
                                                                 : QHostAddress(QHostAddress::AnyIPv4);
    if (!pNewSocket->bind(objLocal, stNetPara.LocalPortID)) {
        qDebug().noquote() << strPortName << ":" << stNetPara.LocalPortID << ":" << pNewSocket->errorString();
        delete pNewSocket;
        SetState(PORT_STATE_FAULT);
        return false;
    }
    connect(pNewSocket, &QIODevice::readyRead, this, &CPortNetUDPUnicast::slRecvBuffData, Qt::DirectConnection);
    SetSocket(pNewSocket);
    qDebug().noquote() << "Start UDP:" << strPortName;
    SetState(PORT_STATE_CONNECTED);
    return true;
}

void CPortNetUDPUnicast::ClosePort()
{
    QUdpSocket *pOld = pSocket;
    if (!pOld)
        return;
    SetSocket(nullptr);
    DisposeSocket(pOld);
}

bool CPortNetUDPUnicast::WriteBytes(const QByteArray &objData)
{
    // A null address would go out as 0.0.0.0, that is to this very host.
    if (!pSocket || objPeerAddr.isNull())
        return false;
    return pSocket->writeDatagram(objData, objPeerAddr, stNetPara.DesPortID) >= 0;
}

void CPortNetUDPUnicast::slRecvBuffData()
{
    // Pending datagrams are taken a slice at a time; what is left is taken up
    // again from the event loop, so a flood cannot hold the thread.
    for (int nTaken = 0; pSocket && pSocket->hasPendingDatagrams(); ++nTaken) {
        if (IsThreadStopRequested())
            return;
        if (nTaken == MAX_DATAGRAMS_PER_SLICE) {
            if (!bRecvResumePending) {
                bRecvResumePending = true;
                QMetaObject::invokeMethod(this, [this] {
                    bRecvResumePending = false;
                    slRecvBuffData();
                }, Qt::QueuedConnection);
            }
            return;
        }
        const QNetworkDatagram objDatagram = pSocket->receiveDatagram();
        if (!objDatagram.isValid() || objPeerAddr.isNull() || objDatagram.senderPort() != int(stNetPara.DesPortID)
            || !objPeerAddr.isEqual(objDatagram.senderAddress(), QHostAddress::ConvertV4MappedToIPv4))
            continue;
        objRecvBuffer.append(objDatagram.data());
        ProcRecvBuffer();
    }
}

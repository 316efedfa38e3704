/*
 * Carries the datagrams of a UDP channel and, in slave work, remembers who sent them so that
 * answers find their way back. A readable socket leads to slRecvBuffData, which takes a datagram,
 * has Admits judge its sender, gets the sender's id from PeerID and passes the bytes to
 * ProcRecvBuffer; an answer returns through WriteLinkBytes with that id. hashPeers and hashPeerIDs
 * mirror each other and must change together. pSocket is null while the port is closed and is set
 * under objStateMutex, under which GetLinkInfo reads it.
 */
#include "comm/portnetudpunicast.h"

#include "app/threadstop.h"
#include "comm/netaddr.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <limits>

namespace {

// An IPv4 sender shows as its IPv4 address.
QHostAddress PlainAddress(const QHostAddress &objAddr)
{
    bool bIsV4 = false;
    const quint32 nV4 = objAddr.toIPv4Address(&bIsV4);
    return bIsV4 ? QHostAddress(nV4) : objAddr;
}

QString PeerKey(const QHostAddress &objAddr, quint16 nPort)
{
    const QString strAddr = objAddr.toString();
    return (strAddr.contains(QLatin1Char(':')) ? QLatin1Char('[') + strAddr + QLatin1Char(']') : strAddr)
           + QLatin1Char(':') + QString::number(nPort);
}

} // namespace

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
    if (nWorkMode == PORT_WORK_SLAVE) {
        nRemotePort = nLastPeerPort;
        strRemoteAddr = strLastPeerAddr;
        return;
    }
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
    objPeerAddr = IsNetAddrSet(stNetPara.DesIP) ? QHostAddress(stNetPara.DesIP.trimmed()) : QHostAddress();
    // Ids given before the port was opened again find no entry after this, so a late answer is
    // dropped in WriteLinkBytes. nNextPeerID runs on instead of starting at 1 again, which keeps a
    // new sender from getting such an id.
    hashPeers.clear();
    hashPeerIDs.clear();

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
    // pSocket is cleared before the socket is disposed of: the receive loop tests it before each
    // datagram and so ends if the port is closed while a datagram is being processed.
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

bool CPortNetUDPUnicast::WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize)
{
    // Id 0 stands for the configured peer. The bytes are wrapped, not copied, so pData must stay
    // valid until the write returns.
    if (nLinkID == 0)
        return WriteBytes(QByteArray::fromRawData(pData, nSize));
    const auto it = hashPeers.constFind(nLinkID);
    // A sender forgotten since has no answer coming.
    if (!pSocket || it == hashPeers.constEnd())
        return false;
    return pSocket->writeDatagram(pData, nSize, it->objAddr, it->nPort) >= 0;
}

const QString &CPortNetUDPUnicast::LinkName(quint32 nLinkID)
{
    const auto it = hashPeers.constFind(nLinkID);
    // The reference points into the table entry, so it must not be kept past the next change of
    // hashPeers.
    return it != hashPeers.constEnd() ? it->strKey : CPortBase::LinkName(0);
}

bool CPortNetUDPUnicast::Admits(const QHostAddress &objSender, quint16 nSenderPort) const
{
    const bool bAddrOk = objPeerAddr.isEqual(objSender, QHostAddress::ConvertV4MappedToIPv4);
    if (nWorkMode != PORT_WORK_SLAVE)
        return !objPeerAddr.isNull() && bAddrOk && nSenderPort == stNetPara.DesPortID;
    // A set DesIP that is no address literal admits nobody.
    return !IsNetAddrSet(stNetPara.DesIP) || (!objPeerAddr.isNull() && bAddrOk);
}

quint32 CPortNetUDPUnicast::PeerID(const QHostAddress &objSender, quint16 nSenderPort)
{
    const QHostAddress objAddr = PlainAddress(objSender);
    const QString strKey = PeerKey(objAddr, nSenderPort);
    // nHeard serves as a clock that ticks once per admitted datagram of a slave; comparing its
    // values orders the senders without reading the time.
    ++nHeard;
    const auto itID = hashPeerIDs.constFind(strKey);
    if (itID != hashPeerIDs.constEnd()) {
        hashPeers[*itID].nLastHeard = nHeard;
        return *itID;
    }
    if (hashPeers.size() >= MAX_PEERS) {
        const auto itOldest = std::min_element(hashPeers.begin(), hashPeers.end(),
                                               [](const UDP_PEER_S &a, const UDP_PEER_S &b) {
                                                   return a.nLastHeard < b.nLastHeard;
                                               });
        // Its answers still waiting go nowhere now: the log says whose.
        ReportLinkEvent(LINK_EVENT_REPLACED, itOldest->strKey,
                        QStringLiteral("the sender heard from longest ago of %1").arg(MAX_PEERS));
        // The key is read from the entry itself, so the reverse entry has to go before erase
        // destroys it.
        hashPeerIDs.remove(itOldest->strKey);
        hashPeers.erase(itOldest);
    }
    // Ids are not used again while an answer for an old sender may still wait.
    const quint32 nID = nNextPeerID;
    // After 4294967295 comes 1, since WriteLinkBytes takes 0 for the configured peer.
    nNextPeerID = nNextPeerID == std::numeric_limits<quint32>::max() ? 1 : nNextPeerID + 1;
    hashPeers.insert(nID, {objAddr, nSenderPort, nHeard, strKey});
    hashPeerIDs.insert(strKey, nID);
    return nID;
}

void CPortNetUDPUnicast::ReadChannel()
{
    // What is already buffered goes before newer datagrams; if that leaves reading paused or the
    // pass cut, the socket is not touched.
    ProcRecvBuffer();
    if (!IsReadPaused() && !stPeer.bPassCut)
        slRecvBuffData();
}

void CPortNetUDPUnicast::slRecvBuffData()
{
    // Pending datagrams are taken a slice at a time; what is left is taken up
    // again from the event loop, so a flood cannot hold the thread.
    for (int nTaken = 0; pSocket && pSocket->hasPendingDatagrams(); ++nTaken) {
        if (IsThreadStopRequested())
            return;
        if (nWorkMode == PORT_WORK_SLAVE && !objRecvBuffer.isEmpty()) {
            // Requests of the last datagram held back by the flow control
            // go first; the next datagrams wait in the socket meanwhile.
            if (IsReadPaused() || stPeer.bPassCut)
                return;
            // The rest of a datagram is no part of the next one.
            DiscardRecvBuffer();
        }
        // With 600 datagrams waiting, 256 are taken now, 256 in a queued call and 88 in a third.
        // The flag keeps a readyRead in between from queueing a second call.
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
        const quint16 nSenderPort = quint16(objDatagram.senderPort());
        // A refused datagram counts towards the slice too, so strangers' traffic also yields to
        // the event loop.
        if (!objDatagram.isValid() || !Admits(objDatagram.senderAddress(), nSenderPort))
            continue;
        if (nWorkMode == PORT_WORK_SLAVE) {
            // Set before ProcRecvBuffer runs, so what it parses belongs to this sender.
            stPeer.nLinkID = PeerID(objDatagram.senderAddress(), nSenderPort);
            QMutexLocker objLock(&objStateMutex);
            nLastPeerPort = nSenderPort;
            strLastPeerAddr = PlainAddress(objDatagram.senderAddress()).toString();
        }
        objRecvBuffer.append(objDatagram.data());
        ProcRecvBuffer();
    }
}

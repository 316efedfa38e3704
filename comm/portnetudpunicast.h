#pragma once

// The port of a UDP channel, bound to LocalIP:LocalPortID. A master talks
// to one peer: it sends each frame as one datagram to DesIP:DesPortID and
// takes datagrams from that peer only. A slave answers each datagram to the
// address and port it came from, as UDP servers do (a master sends from a
// port its system picks); a set DesIP still names the only address served.
// Each datagram is one whole message: what is left of it unparsed is junk.

#include "comm/portnet.h"

#include <QHash>
#include <QHostAddress>

class QUdpSocket;

class CPortNetUDPUnicast : public CPortNet
{
    Q_OBJECT

public:
    // Datagrams taken in one pass; the rest follow in the next one.
    static constexpr int MAX_DATAGRAMS_PER_SLICE = 256;
    // Senders a slave keeps an answer address for; the one heard from
    // longest ago makes room for a new one.
    static constexpr int MAX_PEERS = 256;

    CPortNetUDPUnicast(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);

    // A slave's last sender; the channel's peer otherwise.
    void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr) override;
    bool OpenPort() override;
    void ClosePort() override;
    bool WriteBytes(const QByteArray &objData) override;
    // A slave's answer goes to the sender of its request.
    bool WriteLinkBytes(quint32 nLinkID, const char *pData, int nSize) override;
    const QString &LinkName(quint32 nLinkID) override;
    void ReadChannel() override;

public slots:
    void slRecvBuffData();

private:
    struct UDP_PEER_S
    {
        QHostAddress objAddr;
        quint16 nPort = 0;
        quint64 nLastHeard = 0;     // datagram count when last heard from
        QString strKey;             // "address:port"
    };

    void SetSocket(QUdpSocket *pNewSocket);
    // Whether the datagram's sender is served: a master's peer exactly; for
    // a slave any sender, or only DesIP's when set.
    bool Admits(const QHostAddress &objSender, quint16 nSenderPort) const;
    // The id answers to the sender go by; a new sender may take the place
    // of the one heard from longest ago.
    quint32 PeerID(const QHostAddress &objSender, quint16 nSenderPort);

    QUdpSocket *pSocket = nullptr;
    // DesIP read as an address literal; null for a host name, which is never
    // looked up, or when not set.
    QHostAddress objPeerAddr;
    bool bRecvResumePending = false;
    QHash<quint32, UDP_PEER_S> hashPeers;         // by id
    QHash<QString, quint32> hashPeerIDs;          // "address:port" to id
    quint32 nNextPeerID = 1;
    quint64 nHeard = 0;
    // Under objStateMutex: the last sender a slave answered, for the channel tools.
    quint16 nLastPeerPort = 0;
    QString strLastPeerAddr;
};

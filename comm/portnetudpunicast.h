#pragma once

// The port of a UDP channel: bound to LocalIP:LocalPortID, it sends each
// frame as one datagram to DesIP:DesPortID and takes datagrams from that
// peer only.

#include "comm/portnet.h"

#include <QHostAddress>

class QUdpSocket;

class CPortNetUDPUnicast : public CPortNet
{
    Q_OBJECT

public:
    // Datagrams taken in one pass; the rest follow in the next one.
    static constexpr int MAX_DATAGRAMS_PER_SLICE = 256;

    CPortNetUDPUnicast(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);

    void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr) override;
    bool OpenPort() override;
    void ClosePort() override;
    bool WriteBytes(const QByteArray &objData) override;

public slots:
    void slRecvBuffData();

private:
    void SetSocket(QUdpSocket *pNewSocket);

    QUdpSocket *pSocket = nullptr;
    // DesIP read as an address literal; null for a host name, which is never looked up.
    QHostAddress objPeerAddr;
    bool bRecvResumePending = false;
};

#pragma once

// The port of a TCP client channel: connects to DesIP:DesPortID (from
// LocalIP when set), tries again every 2 s while it has no link, may send a
// session key right after connecting, relinks every LinkResetTime seconds
// and drops a link idle for LinkHoldTime seconds. With TLS the link counts
// as connected, and the session key goes, once the handshake completed.

#include "app/elapsedclock.h"
#include "comm/portnet.h"

#include <QAbstractSocket>

class CTcpLink;
class QTcpSocket;

class CPortNetTCPClient : public CPortNet
{
    Q_OBJECT

public:
    // Ticks without a socket between two connection attempts, and before
    // automatic attempts give up.
    static constexpr int RECONNECT_TICKS = 20;
    static constexpr int MAX_RECONNECT_TICKS = 6000;

    CPortNetTCPClient(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);

    void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr) override;
    bool OpenPort() override;
    void ClosePort() override;
    bool WriteBytes(const QByteArray &objData) override;
    void Proc100ms() override;
    qint64 UnsentBytes() override;
    void ReadChannel() override;
    void DropPeer() override;

public slots:
    void slTCPStateChanged(QAbstractSocket::SocketState enNewState);
    void slRecvBuffData();

private:
    // Takes the connection over from the socket that made it.
    void TakeOverLink(QTcpSocket *pConnected);
    // The link is ready for requests: connected, and secured with TLS.
    void OnLinkReady();
    // Lets the link go, in order or cut; its reports are cut off first.
    void ReleaseLink(bool bAbort);
    // The link has ended or failed: let go of, and the channel closed.
    void EndLink(bool bAbort);
    void ReleaseSocket();
    void UpdateLinkInfo();
    void SendSessionKey();
    bool IsLinkIdle();

    // The socket while it connects; the link once connected.
    QTcpSocket *pSocket = nullptr;
    CTcpLink *pLink = nullptr;
    CElapsedClock objResetTime;
    CElapsedClock objIdleTime;
    int nReconnTicks = 0;

    // Copies of the socket's addresses for other threads, under objStateMutex.
    bool bLinkInfoValid = false;
    quint16 nLinkLocalPort = 0;
    quint16 nLinkPeerPort = 0;
    QString strLinkPeerAddr;
};

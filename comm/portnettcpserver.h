#pragma once

// The port of a TCP server channel: serves one client at a time on a
// listening socket that the TCP server manager shares among all server
// channels of the same port number. Everything the port writes goes to its
// current client; without one its writes fail.

#include "app/elapsedclock.h"
#include "comm/portnet.h"
#include "comm/readspin.h"

#include <QHostAddress>

#include <functional>

class CTcpLink;

class CPortNetTCPServer : public CPortNet
{
    Q_OBJECT

public:
    CPortNetTCPServer(const QString &strPortName, quint16 nWorkMode, QObject *parent = nullptr);
    ~CPortNetTCPServer() override;

    void GetLinkInfo(quint16 &nLocalPort, quint16 &nRemotePort, QString &strRemoteAddr) override;
    bool OpenPort() override;
    void ClosePort() override;
    bool WriteBytes(const QByteArray &objData) override;
    void Proc100ms() override;
    qint64 UnsentBytes() override;
    void ReadChannel() override;
    void DropPeer() override;

    // Server-manager thread: when the port waits for a client (not serving
    // one, not stopped by the user, not failed, no hand-over on its way) and
    // its client and local address filters admit the connection, reserves
    // the port, moves the link into the port's thread, runs fnHandOver
    // (which posts the hand-over) and gives true. All of it happens under the
    // state lock, so a second connection accepted before the port has taken
    // the first goes to another channel, and a port being stopped, and then
    // deleted, still receives the hand-over before its deletion.
    bool HandOverIfWaiting(CTcpLink *pTempLink, const std::function<void()> &fnHandOver);

signals:
    bool siRegOneServer(bool bIsReg, quint16 nPort, QObject *pOperObj);

public slots:
    void slNewClientLink(CTcpLink *pTempLink, QObject *pRecvObj);
    void slClientLinkBreak();
    void slRecvBuffData();

private:
    bool HasClient() const;
    void EndReservation();
    // The client has gone, or its link is cut (bAbort): the port waits for
    // the next one. A client that only ended its sending still gets what
    // was written to it.
    void LinkEnded(bool bAbort);
    // Lets go of the link: closed in order, or cut when bAbort.
    void ReleaseLink(bool bAbort);
    // One read into the receive buffer; true when it filled the room asked
    // for, so more may wait.
    bool ReadLink();
    void ReadAvailable();
    // After answers given here, keeps reading for the next request for as
    // long as the spin policy says, so a master polling back to back is
    // answered without the thread going to sleep between its requests.
    void ReadOnAfterAnswers();
    bool MaySpin();

    CTcpLink *pLink = nullptr;
    CReadSpin objReadSpin;
    CElapsedClock objIdleTime;
    quint16 nClientLocalPort = 0;
    quint16 nClientPeerPort = 0;
    QString strClientAddr;
    // A hand-over is on its way to the port (objStateMutex).
    bool bReserved = false;
    // The port number the manager lists this port under; 0 while unlisted.
    quint16 nRegPort = 0;
};

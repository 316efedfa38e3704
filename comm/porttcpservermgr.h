#pragma once

// The TCP server manager of a thread's TCP server ports. It keeps one
// listening socket per port number in use and the ports registered on it,
// and hands every accepted connection to the first registered port that
// has room for it and whose filters admit it; when none has room, a full
// slave channel takes it in the place of its quietest link. The socket
// listens on the Local IP of the ports when they all name the same one,
// else on every address (the ports then take only connections made to
// their own). A connection that a port would take once one of its links
// ends (a master channel's one link) waits for that a moment; one nobody
// takes is closed, and counted as refused by the channel it was meant for.
// It lives in the thread of its ports: the first port that registers there
// makes it, and it goes with EndOfThisThread as the thread ends. So
// registration is a plain call, and an accepted connection reaches its
// port by one queued call within that thread: no other thread wakes for a
// new master.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>

class CKvTCPServer;
class CTcpLink;
class CSleepingTick;

struct TCP_SERVER_INFO_S
{
    quint16 nPort = 0;
    CKvTCPServer *pServer = nullptr;   // listens on the entry's port number
    QHostAddress objListenAddr;        // the address it listens on
    QList<QObject *> lstPortObj;       // registered ports, in registration order
};

class CPortTCPServerMgr : public QObject
{
    Q_OBJECT

public:
    // How long an accepted connection waits for a port with room, how many
    // wait at most, and how often they are offered again.
    static constexpr int PENDING_LINK_MS = 1000;
    static constexpr int MAX_PENDING_LINKS = 64;
    static constexpr int PENDING_RETRY_MS = 5;

    // The manager of the calling thread, made by the first call there.
    static CPortTCPServerMgr *OfThisThread();
    // The same, or null when the thread has none (it makes none).
    static CPortTCPServerMgr *IfAnyInThisThread();
    // Deletes the calling thread's manager, if any: its listening sockets
    // close and connections still waiting for a port are closed.
    static void EndOfThisThread();

    ~CPortTCPServerMgr() override;

    // Calling thread only (the one of the manager and its ports). pError,
    // when given, receives why a registration failed.
    bool RegOneServer(bool bIsReg, quint16 nPort, QObject *pOperObj, QString *pError = nullptr);

public slots:
    void slReadTCPLink(qintptr socketDescriptor);

private:
    struct PENDING_LINK_S
    {
        CTcpLink *pLink = nullptr;
        QElapsedTimer objWait;
        QString strChannel;         // the channel it waits for
    };
    enum HAND_OVER_EN {
        HANDED_OVER = 0,
        WAIT_FOR_ROOM,
        NOBODY_TAKES,
    };

    CPortTCPServerMgr();

    bool RegisterPort(quint16 nPort, QObject *pOperObj, QString &strError);
    void UnregisterPort(quint16 nPort, QObject *pOperObj);
    int FindEntry(quint16 nPort) const;
    // The address the ports' socket listens on: their Local IP when they all
    // name the same, else every address. False, with the reason, when the
    // Local IP of pNewPort is no address of this machine.
    bool WantedAddress(const QList<QObject *> &lstPorts, QObject *pNewPort, QHostAddress &objAddr,
                       QString &strError) const;
    // Listens anew on objAddr; the old address is kept when that fails.
    bool Relisten(TCP_SERVER_INFO_S &stInfo, const QHostAddress &objAddr, QString &strError);
    // strChannel: the channel that would take it once it had room, else
    // the first channel of its port number.
    // bHandshakesBusy: that channel waits only for its TLS handshakes of the second.
    HAND_OVER_EN HandOver(CTcpLink *pLink, QString &strChannel, bool &bHandshakesBusy);
    // Closes a connection nobody took and counts it as refused by the
    // channel named, when it is still registered.
    void Refuse(CTcpLink *pLink, const QString &strChannel, const QString &strWhy);
    // Hands waiting connections over again; false when none waits.
    bool slRetryPending();

    QList<TCP_SERVER_INFO_S> lstServerInfo;
    QList<PENDING_LINK_S> lstPending;
    CSleepingTick *pRetryTick = nullptr;
};

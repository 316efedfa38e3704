#pragma once

// The process-wide TCP server manager. It keeps one listening socket per
// port number in use and the TCP server ports registered on it, and hands
// every accepted connection to the first registered port that is waiting
// for a client and whose filters admit it; a connection nobody takes is
// closed at once. It lives in the server-manager thread and never waits for
// a port thread, so the ports' blocking registration cannot deadlock.

#include <QList>
#include <QObject>

class CKvTCPServer;
class CTcpLink;

struct TCP_SERVER_INFO_S
{
    CKvTCPServer *pServer = nullptr;   // listens on the entry's port number
    QList<QObject *> lstPortObj;       // registered ports, in registration order
};

class CPortTCPServerMgr : public QObject
{
    Q_OBJECT

public:
    // The manager, created by the first call (made by the server-manager thread).
    static CPortTCPServerMgr *GetInstance();
    static void DeleteInstance();

    ~CPortTCPServerMgr() override;

signals:
    // The link already belongs to pRecvObj's thread; only that port acts on it.
    void siNewClientLink(CTcpLink *pTempLink, QObject *pRecvObj);

public slots:
    bool slRegOneServer(bool bIsReg, quint16 nPort, QObject *pOperObj);
    void slReadTCPLink(qintptr socketDescriptor);

private:
    CPortTCPServerMgr();

    bool RegisterPort(quint16 nPort, QObject *pOperObj);
    void UnregisterPort(quint16 nPort, QObject *pOperObj);
    int FindEntry(quint16 nPort) const;

    QList<TCP_SERVER_INFO_S> lstServerInfo;
};

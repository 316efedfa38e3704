#pragma once

// The start-up status report to the maker's back-end server. The link is
// used once per run and only when a server host is set; the socket is
// dropped five seconds later and nothing retries.

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

class QTcpSocket;
class QTimer;

class CBackCommMgr : public QObject
{
    Q_OBJECT

public:
    // Created on the first call, in the calling thread; never deleted.
    static CBackCommMgr *GetInstance();

    void StartLink();
    void CreateSocket();
    void SendStatusReport();

    // The compact JSON of the report, before compression.
    static QByteArray BuildStatusReport();

public slots:
    void slTCPStateChanged(QAbstractSocket::SocketState enNewState);
    void slRecvBuffData();
    void slCheckLinkState();

private:
    CBackCommMgr();

    QTcpSocket *m_pSocket = nullptr;
    QTimer *m_pLinkTimer = nullptr;
    bool m_bReportPending = false;
};

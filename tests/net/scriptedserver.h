#pragma once

// A small Modbus TCP server whose answers the test scripts: it cuts the
// MBAP requests out of what each client sends, counts the requests still
// unanswered, and lets the test answer (or misanswer) them in any order.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct MbapRequest
{
    quint16 nTid = 0;
    quint8 nUnit = 0;
    QByteArray objPdu;  // function code and data

    quint16 StartAddress() const;
};

class ScriptedServer : public QObject
{
    Q_OBJECT

public:
    bool Listen(quint16 nPort = 0);
    quint16 Port() const { return objServer.serverPort(); }
    void Close();

    // Called for every complete request; without it requests are only recorded.
    std::function<void(const MbapRequest &)> fnOnRequest;
    // Called for every new client.
    std::function<void(QTcpSocket *)> fnOnConnect;

    // Writes an MBAP frame for the request with the given PDU (to the latest client).
    void Answer(const MbapRequest &stRequest, const QByteArray &objPdu);
    // Writes bytes as they are, to the latest client.
    void WriteRaw(const QByteArray &objBytes);
    static QByteArray Frame(quint16 nTid, quint16 nProtocol, quint8 nUnit, const QByteArray &objPdu);
    // A read reply whose registers hold the request's start address, then +1, ...
    static QByteArray EchoAddressPdu(const MbapRequest &stRequest);

    QTcpSocket *Client() const { return pClient; }

    QList<MbapRequest> lstRequests;
    QByteArray objReceived;      // every byte every client sent
    int nConnections = 0;
    int nDisconnections = 0;
    int nOutstanding = 0;
    int nMaxOutstanding = 0;

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket *pSocket);

    QTcpServer objServer;
    QTcpSocket *pClient = nullptr;
    QByteArray objPending;
};

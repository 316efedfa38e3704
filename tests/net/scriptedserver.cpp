/*
 * Accepts loopback clients, cuts their byte stream into MBAP requests and hands each one to
 * fnOnRequest, whose owner replies through Answer or WriteRaw. Only the latest client counts:
 * pClient is its socket, objPending holds its unfinished bytes, and writes go to it alone.
 * nOutstanding rises with each request and falls only in Answer, so a reply sent through WriteRaw
 * leaves it raised.
 */
#include "scriptedserver.h"

namespace {

quint16 Be16(const QByteArray &objBytes, int nPos)
{
    return quint16(quint8(objBytes.at(nPos)) << 8 | quint8(objBytes.at(nPos + 1)));
}

} // namespace

quint16 MbapRequest::StartAddress() const
{
    return objPdu.size() >= 3 ? Be16(objPdu, 1) : 0;
}

bool ScriptedServer::Listen(quint16 nPort)
{
    connect(&objServer, &QTcpServer::newConnection, this, &ScriptedServer::OnNewConnection, Qt::UniqueConnection);
    return objServer.listen(QHostAddress::LocalHost, nPort);
}

void ScriptedServer::Close()
{
    objServer.close();
    if (pClient)
        pClient->abort();
}

void ScriptedServer::OnNewConnection()
{
    while (QTcpSocket *pSocket = objServer.nextPendingConnection()) {
        ++nConnections;
        pClient = pSocket;
        // A partial frame of the previous client would shift the framing of the new one.
        objPending.clear();
        pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { OnReadyRead(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket]() {
            ++nDisconnections;
            // An older socket can end after a newer client has taken over; pClient must then stay
            // as it is.
            if (pClient == pSocket)
                pClient = nullptr;
            pSocket->deleteLater();
        });
        if (fnOnConnect)
            fnOnConnect(pSocket);
    }
}

void ScriptedServer::OnReadyRead(QTcpSocket *pSocket)
{
    const QByteArray objBytes = pSocket->readAll();
    objReceived.append(objBytes);
    if (pSocket != pClient)
        return;
    objPending.append(objBytes);
    // The length field counts the unit byte and the PDU, so a frame is 6 bytes longer: length 6
    // means 12 bytes, with a 5-byte PDU at offset 7.
    while (objPending.size() >= 8) {
        const int nLength = Be16(objPending, 4);
        if (objPending.size() < nLength + 6)
            break;
        MbapRequest stRequest;
        stRequest.nTid = Be16(objPending, 0);
        stRequest.nUnit = quint8(objPending.at(6));
        stRequest.objPdu = objPending.mid(7, nLength - 1);
        objPending.remove(0, nLength + 6);
        lstRequests.append(stRequest);
        // Counted before the callback, because the callback may call Answer at once.
        nMaxOutstanding = qMax(nMaxOutstanding, ++nOutstanding);
        if (fnOnRequest)
            fnOnRequest(stRequest);
    }
}

QByteArray ScriptedServer::Frame(quint16 nTid, quint16 nProtocol, quint8 nUnit, const QByteArray &objPdu)
{
    QByteArray objFrame;
    const quint16 nLength = quint16(objPdu.size() + 1);
    objFrame.append(char(nTid >> 8)).append(char(nTid & 0xFF));
    objFrame.append(char(nProtocol >> 8)).append(char(nProtocol & 0xFF));
    objFrame.append(char(nLength >> 8)).append(char(nLength & 0xFF));
    objFrame.append(char(nUnit)).append(objPdu);
    return objFrame;
}

QByteArray ScriptedServer::EchoAddressPdu(const MbapRequest &stRequest)
{
    const quint16 nStart = stRequest.StartAddress();
    const quint16 nCount = stRequest.objPdu.size() >= 5 ? Be16(stRequest.objPdu, 3) : 1;
    QByteArray objPdu;
    // Start 7 and count 2 after function 3 give 03 04 0007 0008. The byte count is a single byte,
    // so up to 127 registers fit.
    objPdu.append(stRequest.objPdu.at(0)).append(char(nCount * 2));
    for (quint16 i = 0; i < nCount; ++i) {
        const quint16 nValue = quint16(nStart + i);
        objPdu.append(char(nValue >> 8)).append(char(nValue & 0xFF));
    }
    return objPdu;
}

void ScriptedServer::Answer(const MbapRequest &stRequest, const QByteArray &objPdu)
{
    --nOutstanding;
    WriteRaw(Frame(stRequest.nTid, 0, stRequest.nUnit, objPdu));
}

void ScriptedServer::WriteRaw(const QByteArray &objBytes)
{
    if (pClient) {
        pClient->write(objBytes);
        pClient->flush();
    }
}

#pragma once

// A plain blocking Modbus TCP client on POSIX sockets, for tests whose
// clients run in threads of their own: connecting, read requests, and
// taking one answer frame.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mbapclient {

// A connected socket to 127.0.0.1:nPort, or -1. A receive buffer size
// other than 0 is set before connecting (a small one makes answers pile up
// on the server's side).
inline int ConnectTo(quint16 nPort, int nRecvBuffer = 0)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (nRecvBuffer > 0)
        ::setsockopt(nFd, SOL_SOCKET, SO_RCVBUF, &nRecvBuffer, sizeof(nRecvBuffer));
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        ::close(nFd);
        return -1;
    }
    const int nOne = 1;
    ::setsockopt(nFd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    return nFd;
}

// A read of holding registers.
inline QByteArray ReadRegisters(quint16 nTransaction, quint16 nStart, quint16 nCount, quint8 nUnit = 1)
{
    QByteArray objFrame = QByteArray::fromHex("000000000006010300000000");
    objFrame[6] = char(nUnit);
    objFrame[0] = char(nTransaction >> 8);
    objFrame[1] = char(nTransaction & 0xFF);
    objFrame[8] = char(nStart >> 8);
    objFrame[9] = char(nStart & 0xFF);
    objFrame[10] = char(nCount >> 8);
    objFrame[11] = char(nCount & 0xFF);
    return objFrame;
}

inline bool SendAll(int nFd, const QByteArray &objBytes)
{
    return ::send(nFd, objBytes.constData(), size_t(objBytes.size()), MSG_NOSIGNAL) == objBytes.size();
}

// One whole answer frame (header and PDU), or an empty array when none
// came within nWaitMs.
inline QByteArray TakeFrame(int nFd, int nWaitMs)
{
    QByteArray objFrame;
    int nWant = 6;
    while (objFrame.size() < nWant) {
        pollfd stPoll{nFd, POLLIN, 0};
        if (::poll(&stPoll, 1, nWaitMs) <= 0)
            return {};
        char arrBytes[260];
        const ssize_t nRead = ::recv(nFd, arrBytes, size_t(nWant - objFrame.size()), 0);
        if (nRead <= 0)
            return {};
        objFrame.append(arrBytes, int(nRead));
        if (objFrame.size() == 6)
            nWant = 6 + (quint8(objFrame.at(4)) << 8 | quint8(objFrame.at(5)));
    }
    return objFrame;
}

inline quint16 Transaction(const QByteArray &objFrame)
{
    return quint16(quint8(objFrame.at(0)) << 8 | quint8(objFrame.at(1)));
}

// The first register of a read answer; -1 for an exception or a short frame.
inline int FirstRegister(const QByteArray &objFrame)
{
    if (objFrame.size() < 11 || quint8(objFrame.at(7)) & 0x80)
        return -1;
    return quint8(objFrame.at(9)) << 8 | quint8(objFrame.at(10));
}

} // namespace mbapclient

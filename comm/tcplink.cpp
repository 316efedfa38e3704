#include "comm/tcplink.h"

#include "comm/descriptornotifier.h"

#include <QThread>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool AddressOf(const sockaddr_storage &stAddr, QHostAddress &objAddr, quint16 &nPort)
{
    if (stAddr.ss_family == AF_INET) {
        const auto &stV4 = reinterpret_cast<const sockaddr_in &>(stAddr);
        objAddr = QHostAddress(reinterpret_cast<const sockaddr *>(&stV4));
        nPort = ntohs(stV4.sin_port);
        return true;
    }
    if (stAddr.ss_family == AF_INET6) {
        const auto &stV6 = reinterpret_cast<const sockaddr_in6 &>(stAddr);
        objAddr = QHostAddress(reinterpret_cast<const sockaddr *>(&stV6));
        nPort = ntohs(stV6.sin6_port);
        return true;
    }
    return false;
}

bool IsTransient(int nErr)
{
    return nErr == EAGAIN || nErr == EWOULDBLOCK || nErr == EINTR;
}

} // namespace

CTcpLink::CTcpLink(qintptr nDescriptor, QObject *parent)
    : QObject(parent), nSocket(int(nDescriptor))
{
    if (nSocket < 0)
        return;
    sockaddr_storage stAddr {};
    socklen_t nLen = sizeof(stAddr);
    quint16 nPort = 0;
    if (::getpeername(nSocket, reinterpret_cast<sockaddr *>(&stAddr), &nLen) != 0
        || !AddressOf(stAddr, objPeerAddr, nPeerPort))
        return;
    nLen = sizeof(stAddr);
    if (::getsockname(nSocket, reinterpret_cast<sockaddr *>(&stAddr), &nLen) != 0
        || !AddressOf(stAddr, objLocalAddr, nPort))
        return;
    nLocalPort = nPort;
}

CTcpLink::~CTcpLink()
{
    ReleaseDescriptor();
}

void CTcpLink::SetLowDelay()
{
    const int nOn = 1;
    if (nSocket >= 0)
        ::setsockopt(nSocket, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof(nOn));
}

void CTcpLink::StartWatching()
{
    Q_ASSERT(thread() == QThread::currentThread());
    if (nSocket < 0 || pReadNotifier)
        return;
    pReadNotifier = new CDescriptorNotifier(nSocket, QSocketNotifier::Read, [this] { slReadNotified(); }, this);
    pReadNotifier->setEnabled(bWatchReads && IsConnected());
    pWriteNotifier = new CDescriptorNotifier(nSocket, QSocketNotifier::Write, [this] { slWriteNotified(); }, this);
    pWriteNotifier->setEnabled(!objUnsent.isEmpty() && !bBroken);
}

void CTcpLink::WatchReads(bool bWatch)
{
    bWatchReads = bWatch;
    const bool bOn = bWatch && IsConnected();
    if (pReadNotifier && pReadNotifier->isEnabled() != bOn)
        pReadNotifier->setEnabled(bOn);
}

bool CTcpLink::HasUnreadBytes() const
{
    int nPending = 0;
    return nSocket >= 0 && !bBroken && !bPeerEnded && ::ioctl(nSocket, FIONREAD, &nPending) == 0 && nPending > 0;
}

qint64 CTcpLink::Read(char *pData, qint64 nMax)
{
    if (nSocket < 0 || bBroken || bPeerEnded)
        return -1;
    const ssize_t nDone = ::recv(nSocket, pData, size_t(nMax), MSG_DONTWAIT);
    if (nDone > 0)
        return nDone;
    if (nDone == 0) {
        bPeerEnded = true;
        strError = QStringLiteral("The remote host closed the connection");
        WatchReads(false);
        return -1;
    }
    if (IsTransient(errno))
        return 0;
    Fail(errno);
    return -1;
}

bool CTcpLink::Write(const QByteArray &objData)
{
    // A peer that ended its sending may still read.
    if (nSocket < 0 || bBroken || bClosing)
        return false;
    qint64 nSent = 0;
    if (objUnsent.isEmpty()) {
        const ssize_t nDone = ::send(nSocket, objData.constData(), size_t(objData.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nDone < 0 && !IsTransient(errno)) {
            Fail(errno);
            // Reported from the event loop: the writer may be deep in its own work.
            QMetaObject::invokeMethod(this, &CTcpLink::siBroken, Qt::QueuedConnection);
            return false;
        }
        nSent = std::max<ssize_t>(0, nDone);
    }
    if (nSent < objData.size()) {
        objUnsent.append(objData.constData() + nSent, int(objData.size() - nSent));
        if (pWriteNotifier && !pWriteNotifier->isEnabled())
            pWriteNotifier->setEnabled(true);
    }
    return true;
}

bool CTcpLink::SendUnsent(qint64 &nTaken)
{
    nTaken = 0;
    while (nTaken < objUnsent.size()) {
        const ssize_t nDone = ::send(nSocket, objUnsent.constData() + nTaken, size_t(objUnsent.size() - nTaken),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nDone < 0) {
            if (IsTransient(errno))
                break;
            Fail(errno);
            objUnsent.clear();
            return false;
        }
        nTaken += nDone;
    }
    objUnsent.remove(0, int(nTaken));
    return true;
}

void CTcpLink::slReadNotified()
{
    if (!fnReader) {
        emit siReadable();
        return;
    }
    // A copy: the reader may let the link go, and its reader with it.
    const std::function<void()> fnNow = fnReader;
    fnNow();
}

void CTcpLink::slWriteNotified()
{
    if (nSocket < 0)
        return;
    qint64 nTaken = 0;
    const bool bSent = SendUnsent(nTaken);
    if (objUnsent.isEmpty() && pWriteNotifier)
        pWriteNotifier->setEnabled(false);
    if (bClosing) {
        if (!bSent || objUnsent.isEmpty())
            FinishClose();
        else if (nTaken > 0)
            pLingerTimer->start();
        return;
    }
    if (!bSent)
        emit siBroken();
    else if (nTaken > 0)
        emit siBytesTaken(nTaken);
}

void CTcpLink::Fail(int nErr)
{
    bBroken = true;
    strError = QString::fromLocal8Bit(std::strerror(nErr));
    WatchReads(false);
    if (pWriteNotifier)
        pWriteNotifier->setEnabled(false);
}

void CTcpLink::ReleaseDescriptor()
{
    // The notifiers stop before the descriptor goes; they are deleted with the link.
    if (pReadNotifier)
        pReadNotifier->setEnabled(false);
    if (pWriteNotifier)
        pWriteNotifier->setEnabled(false);
    if (pLingerTimer)
        pLingerTimer->stop();
    if (nSocket >= 0)
        ::close(nSocket);
    nSocket = -1;
    objUnsent.clear();
}

void CTcpLink::FinishClose()
{
    ReleaseDescriptor();
    deleteLater();
}

void CTcpLink::Close()
{
    if (bClosing)
        return;
    if (nSocket < 0 || bBroken || objUnsent.isEmpty() || !pWriteNotifier) {
        FinishClose();
        return;
    }
    bClosing = true;
    if (pReadNotifier)
        pReadNotifier->setEnabled(false);
    pWriteNotifier->setEnabled(true);
    pLingerTimer = new QTimer(this);
    pLingerTimer->setSingleShot(true);
    pLingerTimer->setInterval(LINGER_MS);
    connect(pLingerTimer, &QTimer::timeout, this, &CTcpLink::Abort);
    pLingerTimer->start();
}

void CTcpLink::Abort()
{
    FinishClose();
}

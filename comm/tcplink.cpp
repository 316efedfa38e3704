#include "comm/tcplink.h"

#include "app/hotpath.h"
#include "app/nowns.h"
#include "app/rawsyscall.h"
#include "comm/channeleventdispatcher.h"
#include "comm/descriptornotifier.h"
#include "comm/tlssession.h"

#include <QThread>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A request's recv() and its answer's send(), made straight: the C
// library's wrappers mark each a cancellation point, which no thread of
// the program uses and which costs more than the rest of the wrapper.
ssize_t RecvNow(int nSocket, char *pData, size_t nMax)
{
#if defined(__LP64__) && defined(SYS_recvfrom)
    return RawSyscall(SYS_recvfrom, nSocket, long(pData), long(nMax), MSG_DONTWAIT, 0, 0);
#else
    return ::recv(nSocket, pData, nMax, MSG_DONTWAIT);
#endif
}

ssize_t SendNow(int nSocket, const char *pData, size_t nSize)
{
#if defined(__LP64__) && defined(SYS_sendto)
    return RawSyscall(SYS_sendto, nSocket, long(pData), long(nSize), MSG_NOSIGNAL | MSG_DONTWAIT, 0, 0);
#else
    return ::send(nSocket, pData, nSize, MSG_NOSIGNAL | MSG_DONTWAIT);
#endif
}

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

// The share of the channel loop's pass the calling handler was given is
// over; never outside a pass of that loop.
bool IsLoopShareOver()
{
    const qint64 nShareEndNs = CChannelEventDispatcher::PassEndNs();
    return nShareEndNs != 0 && NowNs() >= nShareEndNs;
}

// The pass of the channel loop under way has used its whole budget.
bool IsLoopPassOver()
{
    const qint64 nPassStartNs = CChannelEventDispatcher::PassStartNs();
    return nPassStartNs != 0 && NowNs() >= nPassStartNs + CChannelEventDispatcher::PASS_BUDGET_NS;
}

bool IsTransient(int nErr)
{
    return nErr == EAGAIN || nErr == EWOULDBLOCK || nErr == EINTR;
}

// Bytes taken from the socket, or the TLS session, in one go: a TLS record
// and its header.
constexpr int TLS_SLICE = 16 * 1024 + 512;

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

void CTcpLink::StartTls(std::shared_ptr<CTlsContext> pContext, const QByteArray &objEarly)
{
    Q_ASSERT(thread() == QThread::currentThread());
    pTls = std::make_unique<CTlsSession>(std::move(pContext));
    objEarlyCipher = objEarly;
    pHandshakeTimer = new QTimer(this);
    pHandshakeTimer->setSingleShot(true);
    connect(pHandshakeTimer, &QTimer::timeout, this, &CTcpLink::OnHandshakeTimeout);
    pHandshakeTimer->start(TLS_HANDSHAKE_MS);
    // A client speaks first.
    FlushTls();
}

void CTcpLink::OnHandshakeTimeout()
{
    if (!pTls || pTls->State() != CTlsSession::TLS_HANDSHAKING || bClosing)
        return;
    pTls->FailHandshakeTimeout();
    strError = pTls->FailureLogText();
    bBroken = true;
    WatchReads(false);
    if (pWriteNotifier)
        pWriteNotifier->setEnabled(false);
    emit siBroken();
}

bool CTcpLink::FlushTls()
{
    // Sent straight from the session's buffer: only what the system does
    // not take now is copied, to be kept.
    int nSize = 0;
    while ((nSize = pTls->CipherSize()) > 0) {
        const bool bSent = SendBytes(pTls->CipherData(), nSize);
        pTls->DropCipher(nSize);
        if (!bSent)
            return false;
    }
    return true;
}

qint64 CTcpLink::EndTls()
{
    // An alert the session made on its way out still goes to the peer.
    FlushTls();
    if (pTls->State() == CTlsSession::TLS_FAILED)
        strError = pTls->FailureLogText();
    else
        strError = QStringLiteral("The remote host ended the TLS session");
    bPeerEnded = true;
    if (pHandshakeTimer)
        pHandshakeTimer->stop();
    WatchReads(false);
    return -1;
}

void CTcpLink::ReadAgainLater()
{
    // The socket tells of bytes it holds, not of records the session holds
    // already read from it: the reader is told once more from the event loop.
    if (bReadAgainPosted)
        return;
    bReadAgainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            bReadAgainPosted = false;
            if (bWatchReads && IsConnected())
                slReadNotified();
        },
        Qt::QueuedConnection);
}

qint64 CTcpLink::ReadTls(char *pData, qint64 nMax)
{
    const int nWant = int(std::min<qint64>(nMax, TLS_SLICE));
    int nGot = 0;
    bool bStepTaken = false;
    for (;;) {
        // Every whole record the session holds, up to the room given: a
        // record is a frame or a few, and more may have come in one read.
        const int nPlain = pTls->ReadPlain(pData + nGot, nWant - nGot);
        // Reading may answer the peer (a key update) or end the session with an alert.
        if (pTls->CipherSize() > 0 && !FlushTls())
            return -1;
        if (nPlain > 0) {
            nGot += nPlain;
            if (nGot < nWant)
                continue;
        }
        // Whole records may still wait in the session while the room is full,
        // or its end after what it gave now.
        bTlsMore = nPlain != 0;
        if (nGot > 0) {
            if (bTlsMore)
                ReadAgainLater();
            return nGot;
        }
        if (nPlain < 0)
            return EndTls();
        // A handshake step costs as much as a hundred requests, so TLS work
        // keeps to the channel loop's budget: a link whose share of the pass
        // has run out, or that comes after the pass has, leaves its bytes to
        // the next pass (the socket reports them again). The first step of a
        // share still begun is taken, so every link goes on.
        if (bStepTaken ? IsLoopShareOver() : IsLoopPassOver()) {
            // Bytes taken before the hand-over are no socket's to report.
            if (!objEarlyCipher.isEmpty())
                ReadAgainLater();
            return 0;
        }
        bStepTaken = true;
        // The socket is read straight into the session, which decrypts from there.
        char *pRoom = pTls->CipherRoom(TLS_SLICE);
        if (!objEarlyCipher.isEmpty()) {
            const int nEarly = std::min(objEarlyCipher.size(), TLS_SLICE);
            std::memcpy(pRoom, objEarlyCipher.constData(), size_t(nEarly));
            objEarlyCipher.remove(0, nEarly);
            if (!PutTlsCipher(nEarly))
                return IsConnected() ? EndTls() : -1;
            continue;
        }
        const ssize_t nDone = RecvNow(nSocket, pRoom, size_t(TLS_SLICE));
        if (nDone < 0) {
            if (IsTransient(errno))
                return 0;
            Fail(errno);
            return -1;
        }
        if (nDone == 0) {
            pTls->PeerEnded();
            return EndTls();
        }
        if (!PutTlsCipher(int(nDone)))
            return IsConnected() ? EndTls() : -1;
    }
}

bool CTcpLink::PutTlsCipher(int nSize)
{
    const bool bWasSecured = pTls->IsSecured();
    pTls->PutCipherRoom(nSize);
    if ((pTls->CipherSize() > 0 && !FlushTls()) || pTls->State() == CTlsSession::TLS_FAILED)
        return false;
    if (!bWasSecured && pTls->IsSecured()) {
        pHandshakeTimer->stop();
        emit siSecured();
        if (!IsConnected())
            return false;
    }
    return true;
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
    pReadNotifier = new CDescriptorNotifier(nSocket, QSocketNotifier::Read, &CTcpLink::ReadNotifiedOf, this, this);
    bReadsOn = bWatchReads && IsConnected();
    pReadNotifier->setEnabled(bReadsOn);
    pWriteNotifier = new CDescriptorNotifier(nSocket, QSocketNotifier::Write, [this] { slWriteNotified(); }, this);
    pWriteNotifier->setEnabled(!objUnsent.isEmpty() && !bBroken);
}

void CTcpLink::WatchReadsNow(bool bWatch)
{
    bWatchReads = bWatch;
    const bool bOn = bWatch && IsConnected();
    if (pReadNotifier && pReadNotifier->isEnabled() != bOn)
        pReadNotifier->setEnabled(bOn);
    bReadsOn = pReadNotifier && bOn;
    if (bOn && bTlsMore)
        ReadAgainLater();
}

bool CTcpLink::HasUnreadBytes() const
{
    if (nSocket < 0 || bBroken || bPeerEnded)
        return false;
    if (bTlsMore || !objEarlyCipher.isEmpty())
        return true;
    int nPending = 0;
    return ::ioctl(nSocket, FIONREAD, &nPending) == 0 && nPending > 0;
}

KV_HOT_PATH
qint64 CTcpLink::Read(char *pData, qint64 nMax)
{
    if (nSocket < 0 || bBroken || bPeerEnded)
        return -1;
    if (pTls)
        return ReadTls(pData, nMax);
    const ssize_t nDone = RecvNow(nSocket, pData, size_t(nMax));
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

KV_HOT_PATH
bool CTcpLink::Write(const char *pData, qint64 nSize)
{
    // A peer that ended its sending may still read.
    if (nSocket < 0 || bBroken || bClosing)
        return false;
    if (pTls)
        return pTls->WritePlain(pData, int(nSize)) && FlushTls();
    // Mostly the system takes the whole answer at once.
    if (!objUnsent.isEmpty())
        return KeepUnsent(pData, nSize, 0);
    const ssize_t nDone = SendNow(nSocket, pData, size_t(nSize));
    return nDone == nSize || KeepUnsent(pData, nSize, nDone);
}

bool CTcpLink::SendBytes(const char *pData, qint64 nSize)
{
    if (nSocket < 0 || bBroken)
        return false;
    if (!objUnsent.isEmpty())
        return KeepUnsent(pData, nSize, 0);
    return KeepUnsent(pData, nSize, SendNow(nSocket, pData, size_t(nSize)));
}

bool CTcpLink::KeepUnsent(const char *pData, qint64 nSize, qint64 nDone)
{
    if (nDone < 0 && !IsTransient(errno)) {
        Fail(errno);
        // Reported from the event loop: the writer may be deep in its own work.
        QMetaObject::invokeMethod(this, &CTcpLink::siBroken, Qt::QueuedConnection);
        return false;
    }
    const qint64 nSent = std::max<qint64>(0, nDone);
    if (nSent < nSize) {
        objUnsent.append(pData + nSent, int(nSize - nSent));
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

KV_HOT_PATH
void CTcpLink::ReadNotifiedOf(void *pLink)
{
    static_cast<CTcpLink *>(pLink)->slReadNotified();
}

KV_HOT_PATH
void CTcpLink::slReadNotified()
{
    // The reader may let the link go, and set another reader or none: the
    // one running stays until it returns.
    if (stReader.pfnCall) {
        bInReader = true;
        stReader.pfnCall(stReader.pContext);
    } else if (stReader.fnCall) {
        bInReader = true;
        stReader.fnCall();
    } else {
        emit siReadable();
        return;
    }
    bInReader = false;
    if (bReaderSet) {
        bReaderSet = false;
        stReader = std::move(stNextReader);
        stNextReader = READER_S();
    }
}

void CTcpLink::SetReader(std::function<void()> fnNewReader)
{
    READER_S stNew;
    stNew.fnCall = std::move(fnNewReader);
    SetReaderNow(std::move(stNew));
}

void CTcpLink::SetReader(void (*pfnNewReader)(void *), void *pContext)
{
    READER_S stNew;
    stNew.pfnCall = pfnNewReader;
    stNew.pContext = pContext;
    SetReaderNow(std::move(stNew));
}

void CTcpLink::SetReaderNow(READER_S &&stNewReader)
{
    if (!bInReader) {
        stReader = std::move(stNewReader);
        return;
    }
    stNextReader = std::move(stNewReader);
    bReaderSet = true;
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
    bReadsOn = false;
    if (pReadNotifier)
        pReadNotifier->setEnabled(false);
    if (pWriteNotifier)
        pWriteNotifier->setEnabled(false);
    if (pLingerTimer)
        pLingerTimer->stop();
    if (pHandshakeTimer)
        pHandshakeTimer->stop();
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
    // A secured session ends in order: its close_notify goes before the connection closes.
    if (pTls && nSocket >= 0 && !bBroken) {
        pTls->Shutdown();
        FlushTls();
    }
    if (nSocket < 0 || bBroken || objUnsent.isEmpty() || !pWriteNotifier) {
        FinishClose();
        return;
    }
    bClosing = true;
    bReadsOn = false;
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

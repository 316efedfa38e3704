#pragma once

// An accepted TCP connection served straight on its descriptor: a read is
// one recv() into the caller's buffer and a write one send() while nothing
// waits unsent, so an answered request costs no copy through an
// intermediate buffer and no size query. What the system does not take is
// kept here and sent when the socket is writable.
//
// The link is made in the thread that accepts and watches its descriptor
// only from StartWatching on, which must run in the thread it then lives in.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CTlsContext;
class CTlsSession;
class QSocketNotifier;
class QTimer;

class CTcpLink : public QObject
{
    Q_OBJECT

public:
    // Takes over the descriptor; it is closed when the link ends.
    explicit CTcpLink(qintptr nDescriptor, QObject *parent = nullptr);
    ~CTcpLink() override;

    // False when the descriptor is no connected socket.
    bool IsValid() const { return nSocket >= 0 && nLocalPort != 0; }
    // Neither ended by the peer or an error nor closed here.
    bool IsConnected() const { return nSocket >= 0 && !bBroken && !bPeerEnded && !bClosing; }
    QHostAddress PeerAddress() const { return objPeerAddr; }
    quint16 PeerPort() const { return nPeerPort; }
    QHostAddress LocalAddress() const { return objLocalAddr; }
    quint16 LocalPort() const { return nLocalPort; }
    QString ErrorString() const { return strError; }

    // Sends small frames at once instead of waiting to gather more.
    void SetLowDelay();
    // Modbus/TCP Security: from now on the link speaks TLS, as a client or a
    // server as the context says. Read gives the peer's bytes decrypted and
    // Write encrypts; the handshake runs under them (a client's first bytes
    // go at once) and siSecured tells when it completed. A handshake not
    // completed within TLS_HANDSHAKE_MS ends the link (siBroken). In the
    // link's own thread, before StartWatching. objEarly: bytes of the peer
    // read before the link took the connection over; the session takes them
    // before any from the socket, so nothing the peer sent bypasses it.
    void StartTls(std::shared_ptr<CTlsContext> pContext, const QByteArray &objEarly = QByteArray());
    // The link's TLS session; null on a plain link.
    const CTlsSession *Tls() const { return pTls.get(); }
    // In the link's own thread: starts the read notifications. Bytes or an
    // end that came before are reported then too.
    void StartWatching();
    // Read notifications while the reader wants them: a reader held back
    // turns them off (the socket would report the same bytes again and
    // again) and reads again when it may.
    void WatchReads(bool bWatch)
    {
        // Mostly asked to go on as it is, once a request.
        if (!(bWatch && bWatchReads && bReadsOn && !bTlsMore))
            WatchReadsNow(bWatch);
    }

    // Called in place of siReadable, straight from the read notification:
    // the port serving the link, which a signal hop per request would cost
    // more than the read itself. Empty: siReadable is emitted.
    void SetReader(std::function<void()> fnNewReader);
    // The same as a plain function of a context: a port serving many links
    // calls its own without a std::function and a search for the link.
    void SetReader(void (*pfnNewReader)(void *), void *pContext);

    // One recv() of at most nMax bytes: the count read, 0 when nothing waits
    // now, -1 when the peer has ended the connection or it failed.
    qint64 Read(char *pData, qint64 nMax);
    // Sends what the system takes now and keeps the rest, in order; false
    // when the connection has failed or is being closed.
    bool Write(const char *pData, qint64 nSize);
    bool Write(const QByteArray &objData) { return Write(objData.constData(), objData.size()); }
    // Bytes the system holds for a Read.
    bool HasUnreadBytes() const;
    // Bytes written and not yet taken by the system.
    qint64 UnsentBytes() const { return objUnsent.size(); }

    // Ends the link in order: what is unsent goes first (a peer that has
    // ended its sending may still take it), then the connection is closed.
    // The link deletes itself afterwards; it reports nothing more.
    void Close();
    // Ends the link at once; unsent bytes are dropped. The link deletes itself.
    void Abort();

    // A link closing in order gives up on a peer that takes nothing for this long.
    static constexpr int LINGER_MS = 10000;
    // A TLS handshake is complete within this long, as a request begun is.
    static constexpr int TLS_HANDSHAKE_MS = 2000;

signals:
    // The socket has bytes or an end to read.
    void siReadable();
    // The system took nBytes of those kept unsent.
    void siBytesTaken(qint64 nBytes);
    // The connection failed while sending, or its TLS handshake did not end in time.
    void siBroken();
    // The TLS handshake completed; emitted straight from the read that completed it.
    void siSecured();

private:
    // The reader, in one of its two forms; neither: siReadable is emitted.
    struct READER_S {
        void (*pfnCall)(void *) = nullptr;
        void *pContext = nullptr;
        std::function<void()> fnCall;
    };

    void slReadNotified();
    // The read notifier's handler, called with the link.
    static void ReadNotifiedOf(void *pLink);
    void WatchReadsNow(bool bWatch);
    void SetReaderNow(READER_S &&stNewReader);
    // What a send of nSize bytes left: nDone taken by the system, or -1
    // with errno; the rest is kept. False on a failure.
    bool KeepUnsent(const char *pData, qint64 nSize, qint64 nDone);
    void slWriteNotified();
    // Sends what the system takes now and keeps the rest; false on a failure.
    bool SendBytes(const char *pData, qint64 nSize);
    // Reads the socket through the TLS session (see Read).
    qint64 ReadTls(char *pData, qint64 nMax);
    // nSize bytes of the peer, put in the TLS session's room, into the
    // session, and what it answers to the socket; false when the link
    // cannot go on (failed, broken or let go).
    bool PutTlsCipher(int nSize);
    // Hands what the TLS session has to send to the socket.
    bool FlushTls();
    // The TLS session ended (failed, or the peer ended it): nothing more is read.
    qint64 EndTls();
    void OnHandshakeTimeout();
    void ReadAgainLater();
    // Sends what is kept; false on a failure (the link is broken then).
    bool SendUnsent(qint64 &nTaken);
    void Fail(int nErr);
    void ReleaseDescriptor();
    void FinishClose();

    int nSocket = -1;
    QHostAddress objPeerAddr;
    QHostAddress objLocalAddr;
    quint16 nPeerPort = 0;
    quint16 nLocalPort = 0;
    QString strError;
    QByteArray objUnsent;
    QSocketNotifier *pReadNotifier = nullptr;
    QSocketNotifier *pWriteNotifier = nullptr;
    QTimer *pLingerTimer = nullptr;
    READER_S stReader;
    // A reader set while stReader runs takes its place once it returned.
    READER_S stNextReader;
    bool bInReader = false;
    bool bReaderSet = false;
    std::unique_ptr<CTlsSession> pTls;
    QByteArray objEarlyCipher;      // see StartTls
    QTimer *pHandshakeTimer = nullptr;
    bool bReadAgainPosted = false;
    // The session holds whole records a read left for the next one.
    bool bTlsMore = false;
    bool bWatchReads = true;
    bool bReadsOn = false;      // the read notifier is on, as the link last set it
    bool bBroken = false;       // failed: nothing more goes either way
    bool bPeerEnded = false;    // the peer sends nothing more
    bool bClosing = false;
};

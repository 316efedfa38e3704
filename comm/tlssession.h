#pragma once

// One TLS connection over memory buffers: the bytes read from the socket go
// in, the application's bytes come out decrypted; the application's bytes
// go in, and what the socket must send comes out. It owns no socket, so it
// sits under the non-blocking descriptor links of the TCP channels, which
// read and write as they do for plain TCP.
//
// The buffers are the session's own, kept for its life: a link reads the
// socket straight into them and sends straight from them, so an answer
// costs no copy of its record and no allocation of ours (the library's
// record layer still makes its own small ones).
//
// A handshake failure, bytes that are not TLS, an oversized record or a
// peer that closes in the middle of a record end the session; Failure()
// says why, in the words the frame log and the log use.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>
#include <utility>

class CTlsContext;
typedef struct ssl_st SSL;
typedef struct bio_st BIO;

enum TLS_FAIL_EN {
    TLS_FAIL_NONE = 0,
    TLS_FAIL_UNKNOWN_CA,        // the peer's certificate does not chain to the CA
    TLS_FAIL_EXPIRED,           // the peer's certificate has expired
    TLS_FAIL_NOT_YET_VALID,     // the peer's certificate is not valid yet
    TLS_FAIL_NO_CERTIFICATE,    // the peer sent no certificate
    TLS_FAIL_WRONG_PIN,         // the server's certificate is not the pinned one
    TLS_FAIL_BAD_CERTIFICATE,   // the peer's certificate fails otherwise
    TLS_FAIL_PROTOCOL_VERSION,  // no TLS version both sides allow (1.2 at least)
    TLS_FAIL_PEER_REFUSED,      // the peer ended the handshake (its alert)
    TLS_FAIL_NOT_TLS,           // the peer's bytes are not TLS
    TLS_FAIL_OVERSIZED_RECORD,
    TLS_FAIL_CLOSED_MID_RECORD,
    TLS_FAIL_HANDSHAKE_TIMEOUT,
    TLS_FAIL_BAD_ROLE,          // the client's role extension has a form refused (FailureDetail)
    TLS_FAIL_OTHER,             // the library's own words (FailureDetail)
};

class CTlsSession
{
public:
    enum STATE_EN {
        TLS_HANDSHAKING = 0,
        TLS_SECURED,
        TLS_CLOSED,     // the peer ended the session in order
        TLS_FAILED,
    };

    // A client session starts its handshake at once: its first bytes wait in
    // TakeCipher. A client resumes the context's last session when it can.
    explicit CTlsSession(std::shared_ptr<CTlsContext> pContext);
    ~CTlsSession();
    CTlsSession(const CTlsSession &) = delete;
    CTlsSession &operator=(const CTlsSession &) = delete;

    // Bytes read from the socket; the handshake goes on with them. False
    // when the session failed (now or before).
    bool PutCipher(const char *pData, int nSize);
    // The socket reached its end. Without the peer's close_notify in the
    // middle of a record or the handshake, the session fails.
    void PeerEnded();
    // At most nMax decrypted bytes: the count, 0 when none wait now, -1 once
    // the session has failed or the peer ended it.
    int ReadPlain(char *pData, int nMax);
    // Encrypts the bytes; bytes written before the handshake has completed
    // go once it has. False once the session has failed or ended.
    bool WritePlain(const char *pData, int nSize);
    // Bytes for the socket: up to nMax are copied out and taken.
    int TakeCipher(char *pData, int nMax);
    // The same without a copy: all bytes waiting for the socket, to be
    // dropped once it took them. Valid until the session is used again.
    const char *CipherData() const { return objCipherOut.Data(); }
    int CipherSize() const { return objCipherOut.Size(); }
    void DropCipher(int nSize) { objCipherOut.Drop(nSize); }
    // Room for at least nMin bytes of the peer, for a read from the socket
    // straight into the session; PutCipherRoom then takes the nSize read,
    // as PutCipher takes bytes from elsewhere.
    char *CipherRoom(int nMin) { return objCipherIn.Room(nMin); }
    bool PutCipherRoom(int nSize);
    // Ends the session in order: the close_notify waits in TakeCipher.
    void Shutdown();
    // Ends a session that never completed its handshake in time.
    void FailHandshakeTimeout();

    STATE_EN State() const { return enState; }
    bool IsSecured() const { return enState == TLS_SECURED; }
    // The handshake completed once, whatever came after.
    bool WasSecured() const { return bWasSecured; }
    TLS_FAIL_EN Failure() const { return enFailure; }
    // The library's reason for TLS_FAIL_OTHER.
    QString FailureDetail() const { return strFailureDetail; }
    // The reason in the current language, for the frame log.
    QString FailureText() const;
    // The same in English, for the log.
    QString FailureLogText() const;
    // The frame log's line of a secured session: "TLS handshake: <subject>;
    // role: <role>; <version>; <cipher>", and "; resumed" for a resumed one.
    QString SecuredText() const;
    // The frame log's line of a failed session: the handshake failed, or a
    // secured link ended, and why.
    QString FailedText() const;
    // The peer of a secured session as the frame log names it: "<subject>;
    // role: <role>" (its control characters escaped).
    QString PeerText() const;
    // The same as the channel tools list it below the peer's address, a
    // line each: "\nrole: <role>\n<subject>".
    QString PeerListText() const;

    // Of a secured session.
    QString PeerSubject() const { return strPeerSubject; }
    bool HasPeerRole() const { return bHasPeerRole; }
    QString PeerRole() const { return strPeerRole; }
    QString Version() const;
    QString Cipher() const;
    bool IsResumed() const;

private:
    // Bytes on their way between the socket and the library, in order: the
    // library reads and writes them as its transport, the link hands them
    // over. A queue's storage grows to the largest flight and then stays.
    class CCipherQueue
    {
    public:
        const char *Data() const { return pBytes.get() + nHead; }
        int Size() const { return nTail - nHead; }
        void Drop(int nSize)
        {
            nHead += std::min(nSize, Size());
            if (nHead == nTail)
                nHead = nTail = 0;
        }
        char *Room(int nMin);
        void Commit(int nSize) { nTail += nSize; }
        void Append(const char *pData, int nSize);

    private:
        std::unique_ptr<char[]> pBytes;
        int nCapacity = 0;
        int nHead = 0;
        int nTail = 0;
    };

    // The library's transport over a cipher queue.
    static int QueueRead(BIO *pBio, char *pData, size_t nMax, size_t *pRead);
    static int QueueWrite(BIO *pBio, const char *pData, size_t nSize, size_t *pWritten);
    static long QueueCtrl(BIO *pBio, int nCmd, long nArg, void *pArg);
    static BIO *NewQueueBio(CCipherQueue *pQueue);

    // Runs the handshake, or reads records after it, with what was put in.
    void Advance();
    void CompleteHandshake();
    void Fail(TLS_FAIL_EN enWhy, const QString &strDetail = QString());
    // The reason of the library's error just met (handshake or record).
    void FailFromLibrary(int nSslError);
    void FlushPendingPlain();

    std::shared_ptr<CTlsContext> pContext;
    // Before the library's session, which reads and writes them to its end.
    CCipherQueue objCipherIn;
    CCipherQueue objCipherOut;
    SSL *pSsl = nullptr;
    BIO *pCipherIn = nullptr;    // owned by pSsl
    BIO *pCipherOut = nullptr;   // owned by pSsl
    // The library wants more of the peer's bytes than it has: nothing is
    // read until some come.
    bool bStarved = false;
    STATE_EN enState = TLS_HANDSHAKING;
    TLS_FAIL_EN enFailure = TLS_FAIL_NONE;
    QString strFailureDetail;
    bool bByPeer = false;       // the failure is the peer's alert
    int nRoleForm = 0;          // TLS_FAIL_BAD_ROLE: the form refused (TLS_ROLE_FORM_EN)
    bool bWasSecured = false;
    bool bAnyCipherIn = false;
    bool bShutdownSent = false;
    // The application's bytes written before the handshake completed.
    QByteArray objPendingPlain;
    QString strPeerSubject;
    QString strPeerRole;
    bool bHasPeerRole = false;
};

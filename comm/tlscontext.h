#pragma once

// The TLS setup of one channel (Modbus/TCP Security): this side's
// certificate and key, the CA every peer must chain to and, for a client,
// the pin of the server's certificate. TLS 1.2 at least, 1.3 preferred;
// the peer's certificate is always asked for and checked (chain, validity
// dates, and the pin when one is set); no renegotiation, no compression;
// sessions resume. One context serves every connection of a channel and is
// built when the channel opens, so a changed file is read at the next start.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

struct NET_LINK_PARA_S;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;
typedef struct ssl_st SSL;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

struct TLS_SETUP_S
{
    bool bServer = false;
    QString strCAFile;
    QString strCertFile;
    QString strKeyFile;
    QByteArray objKeyPassword;  // of an encrypted key; never logged, cleansed once the key is loaded
    QByteArray objPin;          // client: SHA-256 of the server's certificate; empty: none

    TLS_SETUP_S() = default;
    TLS_SETUP_S(const TLS_SETUP_S &) = default;
    TLS_SETUP_S &operator=(const TLS_SETUP_S &) = default;
    // The password's own copy is wiped as the setup goes.
    ~TLS_SETUP_S();
};

// Why a context could not be built.
enum TLS_SETUP_ERR_EN {
    TLS_SETUP_OK = 0,
    TLS_SETUP_FILES_MISSING,    // CA, certificate or key not named
    TLS_SETUP_CA_UNREADABLE,
    TLS_SETUP_CERT_UNREADABLE,
    TLS_SETUP_KEY_UNREADABLE,
    TLS_SETUP_KEY_LOCKED,       // an encrypted key the password does not open
    TLS_SETUP_KEY_MISMATCH,     // the key is not the certificate's
    TLS_SETUP_BAD_PIN,
    TLS_SETUP_LIBRARY,          // the library could not make a context
};

class CTlsContext
{
public:
    // The setup a channel's settings give (bServer from its link mode).
    static TLS_SETUP_S SetupOf(const NET_LINK_PARA_S &stPara);
    // Null, with the reason and the file concerned, when the files do not
    // make a working setup.
    static std::shared_ptr<CTlsContext> Create(const TLS_SETUP_S &stSetup, TLS_SETUP_ERR_EN &enError,
                                               QString &strFile);
    // The reason in the current language, with the file concerned.
    static QString SetupErrorText(TLS_SETUP_ERR_EN enError, const QString &strFile);
    // The same in English, for the log.
    static QString SetupErrorLogText(TLS_SETUP_ERR_EN enError, const QString &strFile);

    ~CTlsContext();
    CTlsContext(const CTlsContext &) = delete;
    CTlsContext &operator=(const CTlsContext &) = delete;

    // The SSL ex_data slot where a server's check leaves the form of a
    // client's role extension that it refused (TLS_ROLE_FORM_EN).
    static int RoleFormIndex();

    bool IsServer() const { return bServer; }
    SSL_CTX *Handle() const { return pCtx; }
    const QByteArray &Pin() const { return objPin; }

    // Client: the session a connection resumes, a new reference the caller
    // frees; null when there is none yet.
    SSL_SESSION *TakeSession();
    // Client: keeps the session of a connection to resume the next one with
    // (takes over the reference).
    void KeepSession(SSL_SESSION *pSession);

    // Server: sessions kept for resumption, and for how long.
    static constexpr long SERVER_SESSION_CACHE = 1000;
    static constexpr long SERVER_SESSION_SECS = 3600;
    // Server: the key that encrypts session tickets is made anew this often
    // (on the monotonic source); tickets of the key before still resume.
    static constexpr qint64 TICKET_KEY_MS = 12LL * 3600 * 1000;

private:
    struct TICKET_KEY_S
    {
        unsigned char arrName[16];
        unsigned char arrAes[32];
        unsigned char arrHmac[32];
    };

    CTlsContext() = default;
    // The library's ticket key callback (OpenSSL 3 form).
    static int TicketKeyOf(SSL *pSsl, unsigned char *pName, unsigned char *pIv, EVP_CIPHER_CTX *pCipher,
                           EVP_MAC_CTX *pMac, int nEncrypt);
    // Under objTicketMutex: a new key once TICKET_KEY_MS are over, the one
    // before kept; none kept after two periods.
    void RotateTicketKeys();
    static bool NewTicketKey(TICKET_KEY_S &stKey);

    SSL_CTX *pCtx = nullptr;
    bool bServer = false;
    QByteArray objPin;
    QMutex objSessionMutex;
    SSL_SESSION *pSession = nullptr;
    QMutex objTicketMutex;
    TICKET_KEY_S stTicketKey {};
    TICKET_KEY_S stPreviousTicketKey {};
    bool bHasTicketKey = false;
    bool bHasPreviousTicketKey = false;
    qint64 nTicketKeyBornMs = 0;
};

#include "comm/tlscontext.h"

#include "app/elapsedclock.h"
#include "app/msgtable.h"
#include "comm/tlscert.h"
#include "model/portparastore.h"
#include "model/profilesecret.h"

#include <QFile>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>

namespace {

constexpr int MSG_TLS_FILES_MISSING = 1770;
constexpr int MSG_TLS_CA_UNREADABLE = 1771;
constexpr int MSG_TLS_CERT_UNREADABLE = 1772;
constexpr int MSG_TLS_KEY_UNREADABLE = 1773;
constexpr int MSG_TLS_KEY_LOCKED = 1774;
constexpr int MSG_TLS_KEY_MISMATCH = 1775;
constexpr int MSG_TLS_BAD_PIN = 1776;
constexpr int MSG_TLS_LIBRARY = 1777;
constexpr int TLS_SETUP_LOG_LANGUAGE = 1;
// A PEM key is a few kilobytes; anything far larger is not one.
constexpr qint64 MAX_KEY_FILE_SIZE = 1024 * 1024;

// Every server context of the program names the same session context:
// resumed sessions are those a channel of this program made.
const unsigned char SESSION_ID_CONTEXT[] = "korvant-mbaps";

int SetupErrorMsgID(TLS_SETUP_ERR_EN enError)
{
    switch (enError) {
    case TLS_SETUP_FILES_MISSING:
        return MSG_TLS_FILES_MISSING;
    case TLS_SETUP_CA_UNREADABLE:
        return MSG_TLS_CA_UNREADABLE;
    case TLS_SETUP_CERT_UNREADABLE:
        return MSG_TLS_CERT_UNREADABLE;
    case TLS_SETUP_KEY_UNREADABLE:
        return MSG_TLS_KEY_UNREADABLE;
    case TLS_SETUP_KEY_LOCKED:
        return MSG_TLS_KEY_LOCKED;
    case TLS_SETUP_KEY_MISMATCH:
        return MSG_TLS_KEY_MISMATCH;
    case TLS_SETUP_BAD_PIN:
        return MSG_TLS_BAD_PIN;
    case TLS_SETUP_OK:
    case TLS_SETUP_LIBRARY:
        break;
    }
    return MSG_TLS_LIBRARY;
}

// The key's password as the library asks for it; no password fails the
// decryption instead of prompting on a terminal.
int KeyPasswordCallback(char *pBuf, int nSize, int, void *pUser)
{
    const auto *pPassword = static_cast<const QByteArray *>(pUser);
    if (!pPassword || pPassword->isEmpty() || pPassword->size() > nSize)
        return -1;
    std::memcpy(pBuf, pPassword->constData(), size_t(pPassword->size()));
    return pPassword->size();
}

// The library's file functions take a path in the local encoding.
QByteArray FilePathBytes(const QString &strPath)
{
    return QFile::encodeName(strPath.trimmed());
}

bool IsFileReadable(const QString &strPath)
{
    QFile objFile(strPath.trimmed());
    return objFile.open(QIODevice::ReadOnly);
}

// Client: the pin, checked on the server's own certificate once its chain holds.
int VerifyWithPin(int nPreverified, X509_STORE_CTX *pStore)
{
    if (nPreverified != 1 || X509_STORE_CTX_get_error_depth(pStore) != 0)
        return nPreverified;
    auto *pSsl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(pStore, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto *pContext = pSsl ? static_cast<const CTlsContext *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(pSsl)))
                                : nullptr;
    if (!pContext || pContext->Pin().isEmpty())
        return 1;
    if (TlsFingerprint(X509_STORE_CTX_get_current_cert(pStore)) == pContext->Pin())
        return 1;
    X509_STORE_CTX_set_error(pStore, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

// Server: a client's certificate whose role extension has any form but one
// plain UTF8String is refused, with that form for the reason, once its
// chain holds (or fails only on the role marked critical).
int VerifyClientRole(int nPreverified, X509_STORE_CTX *pStore)
{
    if (X509_STORE_CTX_get_error_depth(pStore) != 0)
        return nPreverified;
    QString strRole;
    const TLS_ROLE_FORM_EN enForm = TlsRoleFormOf(X509_STORE_CTX_get_current_cert(pStore), strRole);
    if (enForm == TLS_ROLE_NONE || enForm == TLS_ROLE_ONE)
        return nPreverified;
    if (nPreverified == 1 || X509_STORE_CTX_get_error(pStore) == X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION) {
        auto *pSsl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(pStore, SSL_get_ex_data_X509_STORE_CTX_idx()));
        if (pSsl)
            SSL_set_ex_data(pSsl, CTlsContext::RoleFormIndex(), reinterpret_cast<void *>(quintptr(enForm)));
        X509_STORE_CTX_set_error(pStore, X509_V_ERR_APPLICATION_VERIFICATION);
    }
    return 0;
}

int KeepNewSession(SSL *pSsl, SSL_SESSION *pSession)
{
    auto *pContext = static_cast<CTlsContext *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(pSsl)));
    if (!pContext)
        return 0;
    pContext->KeepSession(pSession);
    return 1;
}

} // namespace

TLS_SETUP_S::~TLS_SETUP_S()
{
    if (!objKeyPassword.isEmpty() && objKeyPassword.isDetached())
        OPENSSL_cleanse(objKeyPassword.data(), size_t(objKeyPassword.size()));
}

TLS_SETUP_S CTlsContext::SetupOf(const NET_LINK_PARA_S &stPara)
{
    TLS_SETUP_S stSetup;
    stSetup.bServer = stPara.LinkMode == 1;
    stSetup.strCAFile = stPara.TlsCA.trimmed();
    stSetup.strCertFile = stPara.TlsCert.trimmed();
    stSetup.strKeyFile = stPara.TlsKey.trimmed();
    QString strPassword = OpenTlsKeyPassword(stPara);
    stSetup.objKeyPassword = IsNetTextSet(strPassword) ? strPassword.toUtf8() : QByteArray();
    CleanseText(strPassword);
    // A pin that does not read is no reason to go on unpinned: the setup fails on it.
    if (!stSetup.bServer && !ParseTlsPin(stPara.TlsPin, stSetup.objPin))
        stSetup.objPin = QByteArray(1, '\0');
    return stSetup;
}

std::shared_ptr<CTlsContext> CTlsContext::Create(const TLS_SETUP_S &stSetup, TLS_SETUP_ERR_EN &enError,
                                                 QString &strFile)
{
    enError = TLS_SETUP_OK;
    strFile.clear();
    const auto fnFail = [&](TLS_SETUP_ERR_EN enWhy, const QString &strWhich) {
        enError = enWhy;
        strFile = strWhich;
        ERR_clear_error();
        return std::shared_ptr<CTlsContext>();
    };
    if (stSetup.strCAFile.isEmpty() || stSetup.strCertFile.isEmpty() || stSetup.strKeyFile.isEmpty())
        return fnFail(TLS_SETUP_FILES_MISSING, QString());
    if (!stSetup.bServer && !stSetup.objPin.isEmpty() && stSetup.objPin.size() != 32)
        return fnFail(TLS_SETUP_BAD_PIN, QString());

    std::shared_ptr<CTlsContext> pContext(new CTlsContext);
    pContext->bServer = stSetup.bServer;
    pContext->objPin = stSetup.objPin;
    ERR_clear_error();
    SSL_CTX *pCtx = SSL_CTX_new(stSetup.bServer ? TLS_server_method() : TLS_client_method());
    if (!pCtx)
        return fnFail(TLS_SETUP_LIBRARY, QString());
    pContext->pCtx = pCtx;
    SSL_CTX_set_app_data(pCtx, pContext.get());

    SSL_CTX_set_min_proto_version(pCtx, TLS1_2_VERSION);
    SSL_CTX_set_options(pCtx, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // Writes are handed over whole; a retried write need not be the same buffer.
    SSL_CTX_set_mode(pCtx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    if (!IsFileReadable(stSetup.strCAFile)
        || SSL_CTX_load_verify_locations(pCtx, FilePathBytes(stSetup.strCAFile).constData(), nullptr) != 1)
        return fnFail(TLS_SETUP_CA_UNREADABLE, stSetup.strCAFile);
    if (!IsFileReadable(stSetup.strCertFile)
        || SSL_CTX_use_certificate_chain_file(pCtx, FilePathBytes(stSetup.strCertFile).constData()) != 1)
        return fnFail(TLS_SETUP_CERT_UNREADABLE, stSetup.strCertFile);

    // Read here, not by path: whether it is encrypted decides the reason of a failure.
    QFile objKeyFile(stSetup.strKeyFile);
    if (!objKeyFile.open(QIODevice::ReadOnly) || objKeyFile.size() > MAX_KEY_FILE_SIZE)
        return fnFail(TLS_SETUP_KEY_UNREADABLE, stSetup.strKeyFile);
    QByteArray objKeyPem = objKeyFile.readAll();
    BIO *pKeyBio = BIO_new_mem_buf(objKeyPem.constData(), objKeyPem.size());
    QByteArray objPassword = stSetup.objKeyPassword;
    EVP_PKEY *pKey = pKeyBio ? PEM_read_bio_PrivateKey(pKeyBio, nullptr, KeyPasswordCallback, &objPassword)
                             : nullptr;
    BIO_free(pKeyBio);
    // The password's copy goes as soon as the key is read.
    if (!objPassword.isEmpty() && objPassword.isDetached())
        OPENSSL_cleanse(objPassword.data(), size_t(objPassword.size()));
    const bool bLocked = objKeyPem.contains("ENCRYPTED");
    // The key's text goes no further than this.
    OPENSSL_cleanse(objKeyPem.data(), size_t(objKeyPem.size()));
    if (!pKey)
        return fnFail(bLocked ? TLS_SETUP_KEY_LOCKED : TLS_SETUP_KEY_UNREADABLE, stSetup.strKeyFile);
    const bool bKeyTaken = SSL_CTX_use_PrivateKey(pCtx, pKey) == 1 && SSL_CTX_check_private_key(pCtx) == 1;
    EVP_PKEY_free(pKey);
    if (!bKeyTaken)
        return fnFail(TLS_SETUP_KEY_MISMATCH, stSetup.strKeyFile);

    if (stSetup.bServer) {
        // Mutual authentication: a client without a certificate is refused.
        SSL_CTX_set_verify(pCtx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT | SSL_VERIFY_CLIENT_ONCE,
                           VerifyClientRole);
        // Clients are told which CA their certificate must chain to.
        STACK_OF(X509_NAME) *pNames = SSL_load_client_CA_file(FilePathBytes(stSetup.strCAFile).constData());
        if (pNames)
            SSL_CTX_set_client_CA_list(pCtx, pNames);
        SSL_CTX_set_session_id_context(pCtx, SESSION_ID_CONTEXT, sizeof(SESSION_ID_CONTEXT) - 1);
        SSL_CTX_set_session_cache_mode(pCtx, SSL_SESS_CACHE_SERVER);
        SSL_CTX_sess_set_cache_size(pCtx, SERVER_SESSION_CACHE);
        SSL_CTX_set_timeout(pCtx, SERVER_SESSION_SECS);
        if (SSL_CTX_set_tlsext_ticket_key_evp_cb(pCtx, &CTlsContext::TicketKeyOf) != 1)
            return fnFail(TLS_SETUP_LIBRARY, QString());
    } else {
        SSL_CTX_set_verify(pCtx, SSL_VERIFY_PEER, VerifyWithPin);
        SSL_CTX_set_session_cache_mode(pCtx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(pCtx, KeepNewSession);
    }
    ERR_clear_error();
    return pContext;
}

QString CTlsContext::SetupErrorText(TLS_SETUP_ERR_EN enError, const QString &strFile)
{
    return GetMsgText(SetupErrorMsgID(enError)) + strFile;
}

QString CTlsContext::SetupErrorLogText(TLS_SETUP_ERR_EN enError, const QString &strFile)
{
    return GetMsgTextIn(SetupErrorMsgID(enError), TLS_SETUP_LOG_LANGUAGE) + strFile;
}

int CTlsContext::RoleFormIndex()
{
    static const int s_nIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return s_nIndex;
}

CTlsContext::~CTlsContext()
{
    OPENSSL_cleanse(&stTicketKey, sizeof(stTicketKey));
    OPENSSL_cleanse(&stPreviousTicketKey, sizeof(stPreviousTicketKey));
    if (pSession)
        SSL_SESSION_free(pSession);
    if (pCtx)
        SSL_CTX_free(pCtx);
}

SSL_SESSION *CTlsContext::TakeSession()
{
    QMutexLocker objLock(&objSessionMutex);
    if (!pSession || SSL_SESSION_is_resumable(pSession) != 1)
        return nullptr;
    SSL_SESSION_up_ref(pSession);
    return pSession;
}

void CTlsContext::KeepSession(SSL_SESSION *pNewSession)
{
    QMutexLocker objLock(&objSessionMutex);
    if (pSession)
        SSL_SESSION_free(pSession);
    pSession = pNewSession;
}

bool CTlsContext::NewTicketKey(TICKET_KEY_S &stKey)
{
    return RAND_bytes(stKey.arrName, int(sizeof(stKey.arrName))) == 1
           && RAND_priv_bytes(stKey.arrAes, int(sizeof(stKey.arrAes))) == 1
           && RAND_priv_bytes(stKey.arrHmac, int(sizeof(stKey.arrHmac))) == 1;
}

void CTlsContext::RotateTicketKeys()
{
    const qint64 nNow = MonotonicMSecs();
    if (bHasTicketKey && nNow - nTicketKeyBornMs < TICKET_KEY_MS)
        return;
    const qint64 nPeriods = bHasTicketKey ? (nNow - nTicketKeyBornMs) / TICKET_KEY_MS : 2;
    // The key before decrypts for one period more; one older than that goes.
    bHasPreviousTicketKey = nPeriods == 1;
    if (bHasPreviousTicketKey)
        stPreviousTicketKey = stTicketKey;
    else
        OPENSSL_cleanse(&stPreviousTicketKey, sizeof(stPreviousTicketKey));
    bHasTicketKey = NewTicketKey(stTicketKey);
    nTicketKeyBornMs = nNow;
}

int CTlsContext::TicketKeyOf(SSL *pSsl, unsigned char *pName, unsigned char *pIv, EVP_CIPHER_CTX *pCipher,
                             EVP_MAC_CTX *pMac, int nEncrypt)
{
    auto *pContext = static_cast<CTlsContext *>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(pSsl)));
    if (!pContext)
        return -1;
    QMutexLocker objLock(&pContext->objTicketMutex);
    pContext->RotateTicketKeys();
    const TICKET_KEY_S *pKey = nullptr;
    if (nEncrypt == 1) {
        if (!pContext->bHasTicketKey || RAND_bytes(pIv, EVP_CIPHER_iv_length(EVP_aes_256_cbc())) != 1)
            return -1;
        pKey = &pContext->stTicketKey;
        std::memcpy(pName, pKey->arrName, sizeof(pKey->arrName));
    } else if (pContext->bHasTicketKey
               && std::memcmp(pName, pContext->stTicketKey.arrName, sizeof(pContext->stTicketKey.arrName)) == 0) {
        pKey = &pContext->stTicketKey;
    } else if (pContext->bHasPreviousTicketKey
               && std::memcmp(pName, pContext->stPreviousTicketKey.arrName,
                              sizeof(pContext->stPreviousTicketKey.arrName)) == 0) {
        // Resumed, and a ticket of the current key is issued in its place.
        pKey = &pContext->stPreviousTicketKey;
    } else {
        // A ticket of a key gone: a full handshake.
        return 0;
    }
    char szDigest[] = "SHA256";
    OSSL_PARAM arrParams[] = {
        OSSL_PARAM_construct_octet_string(OSSL_MAC_PARAM_KEY, const_cast<unsigned char *>(pKey->arrHmac),
                                          sizeof(pKey->arrHmac)),
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, szDigest, 0), OSSL_PARAM_construct_end()};
    const int nInit = nEncrypt == 1 ? EVP_EncryptInit_ex(pCipher, EVP_aes_256_cbc(), nullptr, pKey->arrAes, pIv)
                                    : EVP_DecryptInit_ex(pCipher, EVP_aes_256_cbc(), nullptr, pKey->arrAes, pIv);
    if (nInit != 1 || EVP_MAC_CTX_set_params(pMac, arrParams) != 1)
        return -1;
    // A ticket that resumes is renewed (2): a client takes each ticket once,
    // so its next connection needs the one issued on this.
    return nEncrypt == 1 ? 1 : 2;
}

/*
 * Runs an OpenSSL session over a pair of in-memory queues and turns its results into a small state
 * machine with message texts. Peer bytes land in objCipherIn, where PutCipherRoom commits them and
 * drives the handshake; once secured, ReadPlain pulls the decrypted records out. The handshake and
 * WritePlain leave their output in objCipherOut until the owner takes it. A failure ends in Fail,
 * which keeps the first reason for the text methods at the bottom. The thread's OpenSSL error
 * queue is shared state: it has to be empty before a read or write, because those two do not clear
 * it themselves.
 */
#include "comm/tlssession.h"

#include "app/msgtable.h"
#include "comm/tlscert.h"
#include "comm/tlscontext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>

namespace {

// Numbers of entries in the message table, looked up through GetMsgText and GetMsgTextIn; a change
// here has to match the table.
constexpr int MSG_TLS_UNKNOWN_CA = 1868;
constexpr int MSG_TLS_EXPIRED = 1869;
constexpr int MSG_TLS_NOT_YET_VALID = 1870;
constexpr int MSG_TLS_NO_CERTIFICATE = 1871;
constexpr int MSG_TLS_WRONG_PIN = 1872;
constexpr int MSG_TLS_BAD_CERTIFICATE = 1873;
constexpr int MSG_TLS_PROTOCOL_VERSION = 1874;
constexpr int MSG_TLS_PEER_REFUSED = 1875;
constexpr int MSG_TLS_NOT_TLS = 1876;
constexpr int MSG_TLS_OVERSIZED_RECORD = 1877;
constexpr int MSG_TLS_CLOSED_MID_RECORD = 1878;
constexpr int MSG_TLS_HANDSHAKE_TIMEOUT = 1879;
constexpr int MSG_TLS_PEER_ALERT = 1880;
constexpr int MSG_TLS_BAD_ROLE = 1954;
constexpr int MSG_TLS_ROLE_TWICE = 1955;
constexpr int MSG_TLS_ROLE_CRITICAL = 1956;
constexpr int MSG_TLS_ROLE_TRAILING = 1957;
constexpr int MSG_TLS_ROLE_NOT_UTF8 = 1958;
constexpr int MSG_TLS_ROLE = 1778;
constexpr int MSG_TLS_HANDSHAKE = 1863;
constexpr int MSG_TLS_NO_ROLE = 1864;
constexpr int MSG_TLS_RESUMED = 1865;
constexpr int MSG_TLS_HANDSHAKE_FAILED = 1866;
constexpr int MSG_TLS_LINK_ENDED = 1867;
// The language passed to GetMsgTextIn, so that log lines do not follow the current language.
constexpr int TLS_FAIL_LOG_LANGUAGE = 1;

// TLS record content types: ChangeCipherSpec, alert, handshake, application data.
constexpr unsigned char RECORD_TYPE_FIRST = 20;
constexpr unsigned char RECORD_TYPE_LAST = 23;
constexpr unsigned char RECORD_TYPE_HANDSHAKE = 22;
constexpr unsigned char RECORD_TYPE_ALERT = 21;
constexpr unsigned char TLS_MAJOR_VERSION = 3;

// Gives 0 for TLS_FAIL_NONE and TLS_FAIL_OTHER, which have no text of their own; the callers then
// use strFailureDetail instead.
int FailureMsgID(TLS_FAIL_EN enFail)
{
    switch (enFail) {
    case TLS_FAIL_UNKNOWN_CA:
        return MSG_TLS_UNKNOWN_CA;
    case TLS_FAIL_EXPIRED:
        return MSG_TLS_EXPIRED;
    case TLS_FAIL_NOT_YET_VALID:
        return MSG_TLS_NOT_YET_VALID;
    case TLS_FAIL_NO_CERTIFICATE:
        return MSG_TLS_NO_CERTIFICATE;
    case TLS_FAIL_WRONG_PIN:
        return MSG_TLS_WRONG_PIN;
    case TLS_FAIL_BAD_CERTIFICATE:
        return MSG_TLS_BAD_CERTIFICATE;
    case TLS_FAIL_PROTOCOL_VERSION:
        return MSG_TLS_PROTOCOL_VERSION;
    case TLS_FAIL_PEER_REFUSED:
        return MSG_TLS_PEER_REFUSED;
    case TLS_FAIL_NOT_TLS:
        return MSG_TLS_NOT_TLS;
    case TLS_FAIL_OVERSIZED_RECORD:
        return MSG_TLS_OVERSIZED_RECORD;
    case TLS_FAIL_CLOSED_MID_RECORD:
        return MSG_TLS_CLOSED_MID_RECORD;
    case TLS_FAIL_HANDSHAKE_TIMEOUT:
        return MSG_TLS_HANDSHAKE_TIMEOUT;
    case TLS_FAIL_BAD_ROLE:
        return MSG_TLS_BAD_ROLE;
    case TLS_FAIL_NONE:
    case TLS_FAIL_OTHER:
        break;
    }
    return 0;
}

// What is wrong with a role extension refused.
int RoleFormMsgID(int nForm)
{
    // Three forms are named and any other value, 0 included, reads as the UTF-8 message.
    switch (nForm) {
    case TLS_ROLE_TWICE:
        return MSG_TLS_ROLE_TWICE;
    case TLS_ROLE_CRITICAL:
        return MSG_TLS_ROLE_CRITICAL;
    case TLS_ROLE_TRAILING:
        return MSG_TLS_ROLE_TRAILING;
    default:
        return MSG_TLS_ROLE_NOT_UTF8;
    }
}

// The reason the certificate check gave.
TLS_FAIL_EN FailureOfVerify(long nResult)
{
    // The first group gathers the ways a chain can fail to reach the CA, a self-signed certificate
    // and a bad signature among them. A result not listed becomes the general
    // TLS_FAIL_BAD_CERTIFICATE.
    switch (nResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return TLS_FAIL_UNKNOWN_CA;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return TLS_FAIL_EXPIRED;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return TLS_FAIL_NOT_YET_VALID;
    // A refused role extension arrives with this same code, so FailFromLibrary has to look at the
    // role form before it calls here.
    case X509_V_ERR_APPLICATION_VERIFICATION:
        return TLS_FAIL_WRONG_PIN;
    default:
        return TLS_FAIL_BAD_CERTIFICATE;
    }
}

// The reason of an alert the peer sent.
TLS_FAIL_EN FailureOfAlert(int nAlert)
{
    // Takes the bare alert number, with the library's offset already subtracted. An alert not
    // listed, such as handshake_failure, counts as a plain refusal by the peer.
    switch (nAlert) {
    case SSL_AD_UNKNOWN_CA:
        return TLS_FAIL_UNKNOWN_CA;
    case SSL_AD_CERTIFICATE_EXPIRED:
        return TLS_FAIL_EXPIRED;
    case SSL_AD_CERTIFICATE_REQUIRED:
        return TLS_FAIL_NO_CERTIFICATE;
    case SSL_AD_BAD_CERTIFICATE:
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
    case SSL_AD_CERTIFICATE_UNKNOWN:
    case SSL_AD_CERTIFICATE_REVOKED:
        return TLS_FAIL_BAD_CERTIFICATE;
    case SSL_AD_PROTOCOL_VERSION:
        return TLS_FAIL_PROTOCOL_VERSION;
    case SSL_AD_RECORD_OVERFLOW:
        return TLS_FAIL_OVERSIZED_RECORD;
    default:
        return TLS_FAIL_PEER_REFUSED;
    }
}

} // namespace

// Makes nMin bytes writable behind the waiting ones without changing Size(); the caller fills them
// and then calls Commit. With capacity 100, head 60 and tail 90, asking for 50 moves the 30
// waiting bytes to the front, while asking for 80 reallocates to max(200, 110) = 200. Both cases
// invalidate pointers obtained earlier from Data() or Room().
char *CTlsSession::CCipherQueue::Room(int nMin)
{
    if (nCapacity - nTail >= nMin)
        return pBytes.get() + nTail;
    const int nSize = Size();
    if (nCapacity - nSize >= nMin) {
        // The old and new places may overlap, which memcpy does not allow.
        std::memmove(pBytes.get(), Data(), size_t(nSize));
    } else {
        const int nNewCapacity = std::max(2 * nCapacity, nSize + nMin);
        std::unique_ptr<char[]> pNew(new char[size_t(nNewCapacity)]);
        // On first use there is no storage yet, so there is nothing to copy from.
        if (nSize > 0)
            std::memcpy(pNew.get(), Data(), size_t(nSize));
        pBytes = std::move(pNew);
        nCapacity = nNewCapacity;
    }
    nHead = 0;
    nTail = nSize;
    return pBytes.get() + nTail;
}

// pData must not point into this same queue, as Room may move or free the storage before the copy.
void CTlsSession::CCipherQueue::Append(const char *pData, int nSize)
{
    std::memcpy(Room(nSize), pData, size_t(nSize));
    Commit(nSize);
}

// Follows the contract of a BIO read_ex callback: 1 with the count in *pRead, or 0 with the retry
// flag telling the library that it may ask again.
int CTlsSession::QueueRead(BIO *pBio, char *pData, size_t nMax, size_t *pRead)
{
    auto *pQueue = static_cast<CCipherQueue *>(BIO_get_data(pBio));
    BIO_clear_retry_flags(pBio);
    // The minimum is taken in size_t, so the cast to int is bounded by the queue's size however
    // large nMax is.
    const int nTaken = int(std::min<size_t>(nMax, size_t(pQueue->Size())));
    *pRead = size_t(nTaken);
    if (nTaken == 0) {
        // An empty queue means "wait for more", not the end of the stream.
        BIO_set_retry_read(pBio);
        return 0;
    }
    std::memcpy(pData, pQueue->Data(), size_t(nTaken));
    pQueue->Drop(nTaken);
    return 1;
}

// Takes all the bytes at once by growing the queue and never asks for a retry. WritePlain relies
// on this when it treats a partial write as a failure.
int CTlsSession::QueueWrite(BIO *pBio, const char *pData, size_t nSize, size_t *pWritten)
{
    BIO_clear_retry_flags(pBio);
    static_cast<CCipherQueue *>(BIO_get_data(pBio))->Append(pData, int(nSize));
    *pWritten = nSize;
    return 1;
}

// Answers just the two commands that matter to a queue. Flush has to report success, because the
// handshake flushes its messages and would not go on after a 0.
long CTlsSession::QueueCtrl(BIO *pBio, int nCmd, long nArg, void *pArg)
{
    Q_UNUSED(nArg)
    Q_UNUSED(pArg)
    switch (nCmd) {
    case BIO_CTRL_PENDING:
        return static_cast<CCipherQueue *>(BIO_get_data(pBio))->Size();
    case BIO_CTRL_FLUSH:
        // Everything written is in the queue already.
        return 1;
    default:
        return 0;
    }
}

// Returns null when the method or the BIO could not be made. The BIO only borrows pQueue, which
// therefore has to outlive it.
BIO *CTlsSession::NewQueueBio(CCipherQueue *pQueue)
{
    // One method for every session of the process, made once; the queue is
    // the session's, so the transport frees nothing of its own.
    static BIO_METHOD *const s_pMethod = [] {
        BIO_METHOD *pMethod = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "korvant cipher queue");
        if (pMethod) {
            BIO_meth_set_read_ex(pMethod, &CTlsSession::QueueRead);
            BIO_meth_set_write_ex(pMethod, &CTlsSession::QueueWrite);
            BIO_meth_set_ctrl(pMethod, &CTlsSession::QueueCtrl);
            // A BIO not marked as initialised refuses reads and writes, so the mark is set as soon
            // as it is created.
            BIO_meth_set_create(pMethod, [](BIO *pBio) {
                BIO_set_init(pBio, 1);
                return 1;
            });
        }
        return pMethod;
    }();
    BIO *pBio = s_pMethod ? BIO_new(s_pMethod) : nullptr;
    if (pBio)
        BIO_set_data(pBio, pQueue);
    return pBio;
}

// Leaves a server waiting for the peer's first bytes and a client with its first flight already in
// objCipherOut. If something cannot be made, the object still exists but is in TLS_FAILED, so the
// owner has to check the state.
CTlsSession::CTlsSession(std::shared_ptr<CTlsContext> pNewContext) : pContext(std::move(pNewContext))
{
    ERR_clear_error();
    pSsl = pContext ? SSL_new(pContext->Handle()) : nullptr;
    pCipherIn = NewQueueBio(&objCipherIn);
    pCipherOut = NewQueueBio(&objCipherOut);
    if (!pSsl || !pCipherIn || !pCipherOut) {
        // Nothing owns the two BIOs yet, so they are freed here; BIO_free accepts null. A pSsl
        // that was made stays for the destructor.
        BIO_free(pCipherIn);
        BIO_free(pCipherOut);
        pCipherIn = nullptr;
        pCipherOut = nullptr;
        Fail(TLS_FAIL_OTHER, QStringLiteral("no TLS session could be made"));
        return;
    }
    // From here the SSL object owns both BIOs, and the two members are mere borrowed pointers.
    SSL_set_bio(pSsl, pCipherIn, pCipherOut);
    // Every byte read from the socket goes to the library in one read, not
    // a record's header and then its body, so a window of answers that came
    // in one read costs one hand-over.
    SSL_set_read_ahead(pSsl, 1);
    if (pContext->IsServer()) {
        SSL_set_accept_state(pSsl);
        return;
    }
    SSL_set_connect_state(pSsl);
    if (SSL_SESSION *pResume = pContext->TakeSession()) {
        // The library takes its own reference to the session, so the one TakeSession handed over
        // is released right after.
        SSL_set_session(pSsl, pResume);
        SSL_SESSION_free(pResume);
    }
    Advance();
}

CTlsSession::~CTlsSession()
{
    if (!pSsl)
        return;
    // Freed without a shutdown, a session is dropped from the caches and can
    // no longer be resumed: one that no alert ended (a link broken or cut)
    // is shut down quietly first, which sends nothing, so the next
    // connection resumes it.
    const bool bByAlert = enState == TLS_FAILED && enFailure != TLS_FAIL_CLOSED_MID_RECORD;
    // Skipped when a close_notify was already sent, since the library then regards the session as
    // properly shut down.
    if (bWasSecured && !bByAlert && (SSL_get_shutdown(pSsl) & SSL_SENT_SHUTDOWN) == 0) {
        SSL_set_quiet_shutdown(pSsl, 1);
        ERR_clear_error();
        SSL_shutdown(pSsl);
        ERR_clear_error();
    }
    // Frees the two BIOs as well. The queues they point to are members, destroyed only after this
    // body has run.
    SSL_free(pSsl);
}

// Copies the bytes to where CipherRoom would have had them read, then shares the rest of the path
// with PutCipherRoom.
bool CTlsSession::PutCipher(const char *pData, int nSize)
{
    if (enState == TLS_FAILED || enState == TLS_CLOSED)
        return false;
    if (nSize <= 0)
        return true;
    std::memcpy(objCipherIn.Room(nSize), pData, size_t(nSize));
    return PutCipherRoom(nSize);
}

// Expects nSize bytes already written at the pointer CipherRoom returned, with no other Room call
// in between. During the handshake they are processed at once; afterwards they just wait for
// ReadPlain, so a damaged record shows up there and not in this result.
bool CTlsSession::PutCipherRoom(int nSize)
{
    if (enState == TLS_FAILED || enState == TLS_CLOSED)
        return false;
    if (nSize <= 0)
        return true;
    // The first bytes of a peer show at once whether it speaks TLS at all:
    // a record of a known type with major version 3.
    if (!bAnyCipherIn && enState == TLS_HANDSHAKING) {
        // The new bytes are not committed yet, so they start just behind the queue's current end.
        const char *pData = objCipherIn.Data() + objCipherIn.Size();
        const auto nType = static_cast<unsigned char>(pData[0]);
        // A client has to open with a handshake record, whereas a server's first answer may also
        // be an alert, which the library then explains.
        const bool bTypeFits = pContext->IsServer() ? nType == RECORD_TYPE_HANDSHAKE
                                                    : nType >= RECORD_TYPE_FIRST && nType <= RECORD_TYPE_LAST;
        // If a single byte came, only the type can be judged. Plain text such as "GET" starts with
        // 71, outside 20 to 23, and gives TLS_FAIL_NOT_TLS; an alert sent to a server as its first
        // record gives TLS_FAIL_PEER_REFUSED.
        if (!bTypeFits || (nSize > 1 && static_cast<unsigned char>(pData[1]) != TLS_MAJOR_VERSION)) {
            Fail(nType == RECORD_TYPE_ALERT ? TLS_FAIL_PEER_REFUSED : TLS_FAIL_NOT_TLS);
            return false;
        }
    }
    bAnyCipherIn = true;
    bStarved = false;
    objCipherIn.Commit(nSize);
    if (enState == TLS_HANDSHAKING)
        Advance();
    return enState != TLS_FAILED;
}

// Call this after ReadPlain has been drained, because bytes still held here or in the library
// count as a record cut off. An end between two records, with nothing left over, is accepted as an
// orderly close even without a close_notify.
void CTlsSession::PeerEnded()
{
    if (enState == TLS_FAILED || enState == TLS_CLOSED)
        return;
    // Records already whole are still read; what is left is a record cut off.
    if (enState == TLS_HANDSHAKING || objCipherIn.Size() > 0 || SSL_has_pending(pSsl) == 1)
        Fail(enState == TLS_HANDSHAKING && !bAnyCipherIn ? TLS_FAIL_PEER_REFUSED : TLS_FAIL_CLOSED_MID_RECORD);
    else
        enState = TLS_CLOSED;
}

// Takes the handshake as far as the bytes at hand allow; what the library wants to send collects
// in objCipherOut. PutCipherRoom calls it again when more arrive.
void CTlsSession::Advance()
{
    ERR_clear_error();
    const int nResult = SSL_do_handshake(pSsl);
    if (nResult == 1) {
        CompleteHandshake();
        return;
    }
    const int nError = SSL_get_error(pSsl, nResult);
    // Wanting more bytes is the normal pause between flights, so the state stays TLS_HANDSHAKING.
    if (nError == SSL_ERROR_WANT_READ || nError == SSL_ERROR_WANT_WRITE)
        return;
    FailFromLibrary(nError);
}

void CTlsSession::CompleteHandshake()
{
    // The state changes before FlushPendingPlain runs; otherwise WritePlain would put the waiting
    // bytes back into the pending buffer.
    enState = TLS_SECURED;
    bWasSecured = true;
    // A borrowed pointer, owned by the session, so it is not freed here.
    X509 *pPeer = SSL_get0_peer_certificate(pSsl);
    strPeerSubject = TlsSubjectText(pPeer);
    bHasPeerRole = TlsRoleOf(pPeer, strPeerRole);
    strPeerRole.truncate(TLS_PEER_TEXT_MAX);
    // Reading the certificate may leave errors that reads and writes must not find.
    ERR_clear_error();
    FlushPendingPlain();
}

void CTlsSession::FlushPendingPlain()
{
    if (objPendingPlain.isEmpty())
        return;
    // The bytes are moved out and the member reset explicitly, since WritePlain may fail and Fail
    // then clears objPendingPlain while the bytes are in use.
    const QByteArray objWaiting = std::move(objPendingPlain);
    objPendingPlain = QByteArray();
    WritePlain(objWaiting.constData(), objWaiting.size());
}

// The first failure wins, and later calls change nothing. Plain bytes still waiting are dropped,
// but objCipherOut is kept, so an alert the library has written can still be sent. The error queue
// is emptied here, so its details must be read before the call.
void CTlsSession::Fail(TLS_FAIL_EN enWhy, const QString &strDetail)
{
    if (enState == TLS_FAILED)
        return;
    enState = TLS_FAILED;
    enFailure = enWhy;
    strFailureDetail = strDetail;
    objPendingPlain.clear();
    ERR_clear_error();
}

// Sorts the causes from specific to general: refused role, certificate check, missing certificate,
// the peer's alert, then the library's other reasons. The order matters because a refused role
// would otherwise be reported as a wrong pin.
void CTlsSession::FailFromLibrary(int nSslError)
{
    const unsigned long nErr = ERR_peek_last_error();
    // Reason numbers are only unique within one library, so a reason from outside the SSL part is
    // set to 0 and ends in the default case below.
    const int nReason = ERR_GET_LIB(nErr) == ERR_LIB_SSL ? ERR_GET_REASON(nErr) : 0;
    const long nVerify = SSL_get_verify_result(pSsl);
    QString strDetail;
    if (nErr != 0) {
        const char *pText = ERR_reason_error_string(nErr);
        // An error without a text is shown as its number in hexadecimal.
        strDetail = pText ? QString::fromLatin1(pText) : QString::number(nErr, 16);
    } else if (nSslError == SSL_ERROR_SYSCALL || nSslError == SSL_ERROR_ZERO_RETURN) {
        strDetail = QStringLiteral("the connection ended");
    }

    const auto nRoleFormSeen = quintptr(SSL_get_ex_data(pSsl, CTlsContext::RoleFormIndex()));
    if (nReason == SSL_R_CERTIFICATE_VERIFY_FAILED && nVerify == X509_V_ERR_APPLICATION_VERIFICATION
        && nRoleFormSeen != 0) {
        nRoleForm = int(nRoleFormSeen);
        Fail(TLS_FAIL_BAD_ROLE);
    } else if (nReason == SSL_R_CERTIFICATE_VERIFY_FAILED && nVerify != X509_V_OK) {
        Fail(FailureOfVerify(nVerify));
    } else if (nReason == SSL_R_PEER_DID_NOT_RETURN_A_CERTIFICATE) {
        Fail(TLS_FAIL_NO_CERTIFICATE);
    } else if (nReason >= SSL_AD_REASON_OFFSET) {
        // The peer's word, not this side's finding: its text says so.
        Fail(FailureOfAlert(nReason - SSL_AD_REASON_OFFSET), strDetail);
        // Makes the failure texts add that the peer raised this, as the same TLS_FAIL_EN values
        // also stand for this side's own findings.
        bByPeer = true;
    } else {
        switch (nReason) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
        case SSL_R_VERSION_TOO_LOW:
        case SSL_R_UNSUPPORTED_SSL_VERSION:
            Fail(TLS_FAIL_PROTOCOL_VERSION);
            break;
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_BAD_RECORD_TYPE:
        case SSL_R_WRONG_SSL_VERSION:
            Fail(TLS_FAIL_NOT_TLS);
            break;
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_ENCRYPTED_LENGTH_TOO_LONG:
        case SSL_R_DATA_LENGTH_TOO_LONG:
        case SSL_R_LENGTH_TOO_LONG:
            Fail(TLS_FAIL_OVERSIZED_RECORD);
            break;
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            Fail(TLS_FAIL_CLOSED_MID_RECORD);
            break;
        default:
            // With no queued error and no ended connection there is no detail, so the result of
            // SSL_get_error is shown, for example "error 1".
            Fail(TLS_FAIL_OTHER, strDetail.isEmpty() ? QStringLiteral("error %1").arg(nSslError) : strDetail);
            break;
        }
    }
}

// One call gives at most what one SSL_read returns, so a caller that wants everything repeats it
// until the result is not positive.
int CTlsSession::ReadPlain(char *pData, int nMax)
{
    if (enState == TLS_FAILED || enState == TLS_CLOSED)
        return -1;
    if (enState != TLS_SECURED || nMax <= 0)
        return 0;
    // Nothing to decrypt: no bytes came since the library last wanted more,
    // and it holds none. Asking it would cost more than the record did.
    if (objCipherIn.Size() == 0 && (bStarved || SSL_has_pending(pSsl) == 0))
        return 0;
    // The thread's error queue is not cleared first, which would cost a
    // fifth of a record: the sessions leave it empty after every failure,
    // and a read that only wants more bytes is told apart by the session's
    // own state, whatever the queue holds.
    const int nRead = SSL_read(pSsl, pData, nMax);
    if (nRead > 0)
        return nRead;
    // These ask for the session's own wait state, which a stale entry in the error queue cannot
    // distort as it could SSL_get_error.
    if (SSL_want_read(pSsl) || SSL_want_write(pSsl)) {
        // The library may hold half a record, which SSL_has_pending still reports. With the queue
        // empty, the flag keeps further calls from retrying that half until PutCipherRoom brings
        // more.
        bStarved = objCipherIn.Size() == 0;
        return 0;
    }
    const int nError = SSL_get_error(pSsl, nRead);
    // The peer's close_notify: no further data will come, and WritePlain refuses from now on, but
    // Shutdown can still answer it.
    if (nError == SSL_ERROR_ZERO_RETURN) {
        enState = TLS_CLOSED;
        return -1;
    }
    FailFromLibrary(nError);
    return -1;
}

// True means the bytes were accepted, not sent: they wait encrypted in objCipherOut or, during the
// handshake, as plain text in objPendingPlain.
bool CTlsSession::WritePlain(const char *pData, int nSize)
{
    if (enState == TLS_FAILED || enState == TLS_CLOSED || bShutdownSent)
        return false;
    if (nSize <= 0)
        return true;
    if (enState == TLS_HANDSHAKING) {
        objPendingPlain.append(pData, nSize);
        return true;
    }
    // The cipher queue takes everything: one call writes the whole of it,
    // and any other outcome is a failure, so the error queue, left empty
    // by every failure before, need not be cleared first.
    size_t nWritten = 0;
    if (SSL_write_ex(pSsl, pData, size_t(nSize), &nWritten) == 1 && nWritten == size_t(nSize))
        return true;
    // SSL_write_ex returns 0 on failure, and that is the value SSL_get_error has to be given.
    FailFromLibrary(SSL_get_error(pSsl, 0));
    return false;
}

// Does not look at the state, so the last alert or close_notify can still be fetched after the
// session has failed or closed.
int CTlsSession::TakeCipher(char *pData, int nMax)
{
    const int nTaken = std::min(nMax, objCipherOut.Size());
    if (nTaken <= 0)
        return 0;
    std::memcpy(pData, objCipherOut.Data(), size_t(nTaken));
    objCipherOut.Drop(nTaken);
    return nTaken;
}

void CTlsSession::Shutdown()
{
    if (!pSsl || bShutdownSent || enState == TLS_FAILED)
        return;
    // Set before the state is checked: a session still in its handshake sends no close_notify, but
    // refuses further writes all the same.
    bShutdownSent = true;
    if (enState != TLS_SECURED && enState != TLS_CLOSED)
        return;
    ERR_clear_error();
    // The result is not needed. A 0 only means that the peer's close_notify has not come yet, and
    // this side does not wait for it.
    SSL_shutdown(pSsl);
    ERR_clear_error();
}

// Has no effect once the handshake is done, so a timer that fires late cannot end a secured
// session.
void CTlsSession::FailHandshakeTimeout()
{
    if (enState == TLS_HANDSHAKING)
        Fail(TLS_FAIL_HANDSHAKE_TIMEOUT);
}

QString CTlsSession::FailureText() const
{
    const int nMsgID = FailureMsgID(enFailure);
    // Only failures without a message number show the stored detail; for a peer's alert that
    // detail is reachable through FailureDetail alone.
    QString strText = nMsgID != 0 ? GetMsgText(nMsgID) : strFailureDetail;
    if (enFailure == TLS_FAIL_BAD_ROLE)
        strText += GetMsgText(RoleFormMsgID(nRoleForm));
    if (bByPeer)
        strText += GetMsgText(MSG_TLS_PEER_ALERT);
    return strText;
}

// Has to stay in step with FailureText, which builds the same parts in the current language.
QString CTlsSession::FailureLogText() const
{
    const int nMsgID = FailureMsgID(enFailure);
    QString strText = nMsgID != 0 ? GetMsgTextIn(nMsgID, TLS_FAIL_LOG_LANGUAGE) : strFailureDetail;
    if (enFailure == TLS_FAIL_BAD_ROLE)
        strText += GetMsgTextIn(RoleFormMsgID(nRoleForm), TLS_FAIL_LOG_LANGUAGE);
    if (bByPeer)
        strText += GetMsgTextIn(MSG_TLS_PEER_ALERT, TLS_FAIL_LOG_LANGUAGE);
    return strText;
}

QString CTlsSession::PeerText() const
{
    return strPeerSubject + GetMsgText(MSG_TLS_ROLE)
           + (bHasPeerRole ? TlsShownText(strPeerRole) : GetMsgText(MSG_TLS_NO_ROLE));
}

QString CTlsSession::PeerListText() const
{
    // The role's label without the separator that joins it into a line.
    const QString strLabel = GetMsgText(MSG_TLS_ROLE).mid(1).trimmed();
    return QLatin1Char('\n') + strLabel + QLatin1Char(' ')
           + (bHasPeerRole ? TlsShownText(strPeerRole) : GetMsgText(MSG_TLS_NO_ROLE)) + QLatin1Char('\n')
           + strPeerSubject;
}

QString CTlsSession::SecuredText() const
{
    QString strText = GetMsgText(MSG_TLS_HANDSHAKE) + PeerText() + QStringLiteral("; ") + Version()
                      + QStringLiteral("; ") + Cipher();
    if (IsResumed())
        strText += GetMsgText(MSG_TLS_RESUMED);
    return strText;
}

QString CTlsSession::FailedText() const
{
    // Uses bWasSecured rather than the state, which is TLS_FAILED in both cases by then.
    return GetMsgText(bWasSecured ? MSG_TLS_LINK_ENDED : MSG_TLS_HANDSHAKE_FAILED) + FailureText();
}

QString CTlsSession::Version() const
{
    // pSsl is null when the constructor could not make a session, and the text is then empty.
    return pSsl ? QString::fromLatin1(SSL_get_version(pSsl)) : QString();
}

QString CTlsSession::Cipher() const
{
    return pSsl ? QString::fromLatin1(SSL_get_cipher_name(pSsl)) : QString();
}

bool CTlsSession::IsResumed() const
{
    return pSsl && SSL_session_reused(pSsl) == 1;
}

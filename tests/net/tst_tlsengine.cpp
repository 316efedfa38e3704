// The TLS engine of the TCP channels, two sessions talking through memory:
// the handshake rules of Modbus/TCP Security (mutual certificates chained
// to the CA, validity dates, the pin, TLS 1.2 at least) each failing with
// its reason; bytes that are not TLS, an oversized record, a peer closing
// mid-record and a handshake that never ends; data both ways, also written
// before the handshake completed; resumed sessions; the Modbus Role
// extension read from certificates made here and by openssl; the role
// table; the setup's own errors (missing or locked key, another key, a bad
// pin); and the test certificates a user makes, checked by openssl. A TLS
// 1.2 peer's renegotiation is refused either way: asked by a server made
// from the library, by such a client and by openssl s_client.

#include "app/elapsedclock.h"
#include "app/nowns.h"
#include "comm/channeleventdispatcher.h"
#include "comm/tcplink.h"
#include "comm/tlscert.h"
#include "comm/tlscontext.h"
#include "comm/tlssession.h"
#include "comm/tlstestcerts.h"
#include "model/portparastore.h"
#include "model/tlsroles.h"
#include "app/msgtable.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Day counts of certificate dates are multiples of this; a negative multiple lies in the past.
constexpr qint64 DAY_SECS = 86400;

// Certificates made once for every case, by this program's generator.
class CertSet
{
public:
    // Makes two CAs and then certificates under both, stopping at the first that fails. "server"
    // and "serverother", and likewise "operator" and "other", come from one request each and
    // differ in who signed them, so a case that swaps one for the other tests the issuer and
    // nothing else.
    bool Make()
    {
        if (!objDir.isValid())
            return false;
        TLS_CERT_REQ_S stCa;
        stCa.strCommonName = "Test CA";
        stCa.bCA = true;
        // Copied from the first CA's request, so this one is a CA too and only its name differs.
        TLS_CERT_REQ_S stOther = stCa;
        stOther.strCommonName = "Other CA";
        TLS_CERT_PAIR_S stCaPair, stOtherPair;
        if (!Make(stCa, nullptr, stCaPair, "ca") || !Make(stOther, nullptr, stOtherPair, "otherca"))
            return false;

        TLS_CERT_REQ_S stServer;
        stServer.strCommonName = "meter";
        stServer.bServer = true;
        stServer.lstHostNames = QStringList{"localhost", "127.0.0.1"};
        // Starts 30 days back and lasts one day, so it ended about 29 days ago. Names and the
        // server flag stay those of the good server, which leaves the date as the one fault.
        TLS_CERT_REQ_S stServerExpired = stServer;
        stServerExpired.nValidFromSecs = -30 * DAY_SECS;
        stServerExpired.nValidForSecs = DAY_SECS;
        TLS_CERT_REQ_S stOperator;
        stOperator.strCommonName = "operator station";
        stOperator.bWithRole = true;
        stOperator.strRole = "operator";
        // The copy keeps bWithRole set; without that flag carried over, the viewer's role text
        // would not be asked for.
        TLS_CERT_REQ_S stViewer = stOperator;
        stViewer.strCommonName = "viewer";
        stViewer.strRole = "viewer";
        TLS_CERT_REQ_S stNoRole;
        stNoRole.strCommonName = "plain client";
        TLS_CERT_REQ_S stExpired = stOperator;
        stExpired.nValidFromSecs = -30 * DAY_SECS;
        stExpired.nValidForSecs = DAY_SECS;
        // Begins ten days from now; its length is left as the request has it by default.
        TLS_CERT_REQ_S stFuture = stOperator;
        stFuture.nValidFromSecs = 10 * DAY_SECS;
        // Takes each pair that signs nothing further and is overwritten by the next call. The
        // tests use these certificates through their files; the two CA pairs are kept because they
        // sign the others.
        TLS_CERT_PAIR_S stUnused;
        return Make(stServer, &stCaPair, stUnused, "server") && Make(stServerExpired, &stCaPair, stUnused, "serverexpired")
               && Make(stServer, &stOtherPair, stUnused, "serverother")
               && Make(stOperator, &stCaPair, stUnused, "operator") && Make(stViewer, &stCaPair, stUnused, "viewer")
               && Make(stNoRole, &stCaPair, stUnused, "norole") && Make(stExpired, &stCaPair, stUnused, "expired")
               && Make(stFuture, &stCaPair, stUnused, "future") && Make(stOperator, &stOtherPair, stUnused, "other");
    }

    // Cert() and Key() take a bare name and add the ending, so "ca" becomes "ca.pem" and "ca.key".
    // Path() takes the whole file name, for files that follow another naming, such as
    // "locked.key".
    QString Cert(const QString &strName) const { return objDir.filePath(strName + ".pem"); }
    QString Key(const QString &strName) const { return objDir.filePath(strName + ".key"); }
    QString Path(const QString &strName) const { return objDir.filePath(strName); }

    // A setup with the CA file, and this side's certificate and key by name.
    TLS_SETUP_S Setup(bool bServer, const QString &strName, const QString &strCa = "ca") const
    {
        // Password and pin keep their defaults; a test that needs a pin sets objPin on the
        // returned copy.
        TLS_SETUP_S stSetup;
        stSetup.bServer = bServer;
        stSetup.strCAFile = Cert(strCa);
        stSetup.strCertFile = Cert(strName);
        stSetup.strKeyFile = Key(strName);
        return stSetup;
    }

    // Reads a certificate back from its file and gives its digest in the form objPin takes, so a
    // client can be made to pin any certificate of the set by name. Make() must have run before.
    QByteArray Fingerprint(const QString &strName) const
    {
        QFile objFile(Cert(strName));
        objFile.open(QIODevice::ReadOnly);
        const QByteArray objPem = objFile.readAll();
        // The BIO reads objPem's bytes in place and does not copy them, so objPem has to outlive
        // it.
        BIO *pBio = BIO_new_mem_buf(objPem.constData(), objPem.size());
        X509 *pCert = PEM_read_bio_X509(pBio, nullptr, nullptr, nullptr);
        const QByteArray objDigest = TlsFingerprint(pCert);
        X509_free(pCert);
        BIO_free(pBio);
        return objDigest;
    }

private:
    // Makes one certificate and writes it with its key under strName. pIssuer is null for the two
    // CAs, which stand at the top of their chains. The pair goes back through stMade so that a CA
    // can sign the next ones.
    bool Make(const TLS_CERT_REQ_S &stReq, const TLS_CERT_PAIR_S *pIssuer, TLS_CERT_PAIR_S &stMade,
              const QString &strName)
    {
        QString strError;
        if (!MakeTlsCertificate(stReq, pIssuer, stMade, strError)) {
            // The caller passes on a bare false, so the name and the reason are printed here,
            // where they are still known.
            qWarning("%s: %s", qPrintable(strName), qPrintable(strError));
            return false;
        }
        QFile objCert(Cert(strName));
        QFile objKey(Key(strName));
        // Comparing with the full size makes a short write count as a failure. Both files are
        // flushed and closed when the QFile objects go at the return, before anything reads them.
        return objCert.open(QIODevice::WriteOnly) && objCert.write(stMade.objCertPem) == stMade.objCertPem.size()
               && objKey.open(QIODevice::WriteOnly) && objKey.write(stMade.objKeyPem) == stMade.objKeyPem.size();
    }

    // Deletes the folder with all its files when the set is destroyed, so the set has to live as
    // long as the tests that name files in it.
    QTemporaryDir objDir;
};

// Builds a context from a setup that is expected to work. On failure it prints the reason and
// returns null, which the callers check with QVERIFY before they make a session. Tests that expect
// a setup error call CTlsContext::Create() themselves.
std::shared_ptr<CTlsContext> ContextOf(const TLS_SETUP_S &stSetup)
{
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    std::shared_ptr<CTlsContext> pContext = CTlsContext::Create(stSetup, enError, strFile);
    if (!pContext)
        qWarning("setup failed: %s", qPrintable(CTlsContext::SetupErrorLogText(enError, strFile)));
    return pContext;
}

// One side of a connection in memory: what it has to send, and what it is given.
struct ENDPOINT_S
{
    // Fills the buffer with up to that many bytes to send and returns how many; Pump() takes zero
    // or less as nothing to send for now.
    std::function<int(char *, int)> fnTake;
    // Hands over bytes that came from the other side. It returns nothing: whether they were
    // accepted shows afterwards in the state of the session or peer.
    std::function<void(const char *, int)> fnPut;
};

// Wraps a session so that Pump() can treat it like a RawPeer. Both functions hold a reference to
// the session, so the endpoint must not outlive it.
ENDPOINT_S EndpointOf(CTlsSession &objSession)
{
    return {[&objSession](char *pData, int nMax) { return objSession.TakeCipher(pData, nMax); },
            [&objSession](const char *pData, int nSize) { objSession.PutCipher(pData, nSize); }};
}

// Modbus Role extensions of a certificate: each its DER value and whether it is critical.
using RoleExtensions = QList<QPair<QByteArray, bool>>;

// A client certificate of the test CA, "<strName>.pem" and ".key", with the
// Modbus Role extensions given: each its DER value and whether it is
// critical. Made with the library, as no tool writes two of one extension.
bool MakeRoleCertificate(const CertSet &objCerts, const QString &strName, const RoleExtensions &lstExtensions)
{
    // Gives an empty array when the file cannot be opened. The PEM readers below then return null,
    // and the check before the build turns that into a false result.
    const auto readPem = [](const QString &strPath) {
        QFile objFile(strPath);
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
    };
    const QByteArray objCaCert = readPem(objCerts.Cert("ca"));
    const QByteArray objCaKey = readPem(objCerts.Key("ca"));
    BIO *pBio = BIO_new_mem_buf(objCaCert.constData(), objCaCert.size());
    X509 *pCa = PEM_read_bio_X509(pBio, nullptr, nullptr, nullptr);
    BIO_free(pBio);
    pBio = BIO_new_mem_buf(objCaKey.constData(), objCaKey.size());
    EVP_PKEY *pCaKey = PEM_read_bio_PrivateKey(pBio, nullptr, nullptr, nullptr);
    BIO_free(pBio);
    // A fresh key for the client itself; the CA's key is used for nothing but the signature.
    EVP_PKEY *pKey = EVP_EC_gen("P-256");
    X509 *pCert = X509_new();
    // All four objects must exist before any is used. When one is missing, both blocks below are
    // skipped and control falls to the frees at the end, which accept null.
    bool bMade = pCa && pCaKey && pKey && pCert;
    if (bMade) {
        // X.509 counts versions from zero, so 2 means version 3, the one that may carry
        // extensions.
        X509_set_version(pCert, 2);
        // The mask keeps 31 bits, so the serial number cannot come out negative whatever the hash
        // is.
        ASN1_INTEGER_set(X509_get_serialNumber(pCert), long(qHash(strName)) & 0x7fffffff);
        X509_NAME *pSubject = X509_get_subject_name(pCert);
        // The first -1 lets the library measure the text up to its terminating zero. The temporary
        // from toUtf8() lives until the end of this statement, which is long enough because the
        // name entry keeps its own copy.
        X509_NAME_add_entry_by_txt(pSubject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>(strName.toUtf8().constData()), -1, -1, 0);
        // The issuer must equal the CA's subject, as this is how a verifier finds the CA in its
        // file.
        X509_set_issuer_name(pCert, X509_get_subject_name(pCa));
        // Valid from an hour ago until a day ahead, so the dates hold for the whole run and the
        // role extension is what a case turns on.
        X509_gmtime_adj(X509_getm_notBefore(pCert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(pCert), DAY_SECS);
        X509_set_pubkey(pCert, pKey);
        // The 1 makes the library read the text as dotted numbers only, so the OID need not be
        // known to it by a name.
        ASN1_OBJECT *pOid = OBJ_txt2obj(MODBUS_ROLE_OID, 1);
        for (const auto &stExt : lstExtensions) {
            // The DER bytes go in as given, even malformed ones, with their size passed along
            // because they may hold a zero byte. Nothing here checks them; judging them is the
            // task of the session under test.
            ASN1_OCTET_STRING *pValue = ASN1_OCTET_STRING_new();
            ASN1_OCTET_STRING_set(pValue, reinterpret_cast<const unsigned char *>(stExt.first.constData()),
                                  stExt.first.size());
            X509_EXTENSION *pExt = X509_EXTENSION_create_by_OBJ(nullptr, pOid, stExt.second ? 1 : 0, pValue);
            // -1 appends, so the extensions stand in the order of the list, and two with the same
            // OID both stay. The certificate keeps a copy, which is why pExt can be freed right
            // after.
            bMade = bMade && pExt && X509_add_ext(pCert, pExt, -1) == 1;
            X509_EXTENSION_free(pExt);
            ASN1_OCTET_STRING_free(pValue);
        }
        ASN1_OBJECT_free(pOid);
        // Signing comes last because the signature covers everything set before; a later change
        // would make it invalid. X509_sign() returns the signature's length, hence the comparison
        // with zero.
        bMade = bMade && X509_sign(pCert, pCaKey, EVP_sha256()) > 0;
    }
    // Mode "w" empties an existing file, so a test may use one name for each of its rows and the
    // latest certificate replaces the one before.
    if (bMade) {
        BIO *pOut = BIO_new_file(objCerts.Cert(strName).toLocal8Bit().constData(), "w");
        bMade = pOut && PEM_write_bio_X509(pOut, pCert) == 1;
        BIO_free(pOut);
        pOut = BIO_new_file(objCerts.Key(strName).toLocal8Bit().constData(), "w");
        // A null cipher writes the key unencrypted, so the setup can load it without a password.
        // Testing bMade first keeps a failure of the certificate file from being covered by a good
        // key file.
        bMade = bMade && pOut && PEM_write_bio_PrivateKey(pOut, pKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        BIO_free(pOut);
    }
    X509_free(pCert);
    EVP_PKEY_free(pKey);
    EVP_PKEY_free(pCaKey);
    X509_free(pCa);
    return bMade;
}

// Both ends of a TCP connection on 127.0.0.1.
bool LoopbackPair(int &nClient, int &nServer)
{
    // The listening socket is needed just to make the pair and is closed again on both ways out;
    // an accepted connection does not depend on it.
    const int nListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in stAddr is still zero, so bind() picks a free one, and getsockname() below writes
    // it back into the same structure for connect().
    socklen_t nLen = sizeof(stAddr);
    if (::bind(nListen, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0 || ::listen(nListen, 1) != 0) {
        ::close(nListen);
        return false;
    }
    ::getsockname(nListen, reinterpret_cast<sockaddr *>(&stAddr), &nLen);
    nClient = ::socket(AF_INET, SOCK_STREAM, 0);
    // The kernel completes the connection from the listen queue before accept() is called, so one
    // thread can do both steps in turn without blocking itself.
    const bool bConnected = ::connect(nClient, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0;
    // Without a connection accept() would wait for ever, so it is skipped and -1 stands for the
    // failure.
    nServer = bConnected ? ::accept(nListen, nullptr, nullptr) : -1;
    ::close(nListen);
    return nServer >= 0;
}

// A peer made straight from the library, for what this program's sessions
// never do: offer no certificate, or an older protocol.
class RawPeer
{
public:
    // Makes one end of the connection and takes its first handshake step. strCert may be empty for
    // a peer that has no certificate. nMaxVersion 0 leaves the library's own protocol range; any
    // other value is the highest version the peer will speak.
    RawPeer(bool bServer, const QString &strCa, const QString &strCert, const QString &strKey, int nMaxVersion)
    {
        pCtx = SSL_CTX_new(bServer ? TLS_server_method() : TLS_client_method());
        if (nMaxVersion != 0) {
            // OpenSSL 3 does not use TLS 1.1 above security level 0. Left at the default level, a
            // peer limited to 1.1 could not even offer it, and the refusal under test would never
            // be reached.
            SSL_CTX_set_security_level(pCtx, 0);
            // The lower end is opened down to TLS 1.0, so the range is valid for each maximum the
            // tests pass.
            SSL_CTX_set_min_proto_version(pCtx, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(pCtx, nMaxVersion);
            SSL_CTX_set_cipher_list(pCtx, "DEFAULT@SECLEVEL=0");
        }
        SSL_CTX_load_verify_locations(pCtx, strCa.toLocal8Bit().constData(), nullptr);
        // A client without a certificate answers the server's request for one with an empty list,
        // which is the case of a client that cannot show who it is.
        if (!strCert.isEmpty()) {
            SSL_CTX_use_certificate_chain_file(pCtx, strCert.toLocal8Bit().constData());
            SSL_CTX_use_PrivateKey_file(pCtx, strKey.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        }
        pSsl = SSL_new(pCtx);
        pIn = BIO_new(BIO_s_mem());
        pOut = BIO_new(BIO_s_mem());
        // With -1 an empty buffer reads as "no bytes yet, try again"; with 0 the library would
        // take it for the end of the connection and give up the handshake.
        BIO_set_mem_eof_return(pIn, -1);
        BIO_set_mem_eof_return(pOut, -1);
        // The SSL object owns both BIOs from here on. pIn and pOut stay usable for feeding and
        // draining but must not be freed separately.
        SSL_set_bio(pSsl, pIn, pOut);
        if (bServer)
            SSL_set_accept_state(pSsl);
        else
            SSL_set_connect_state(pSsl);
        // A client writes its ClientHello into pOut here, ready for the first Pump(). A server
        // finds no input yet and just waits; the result is of no interest in either case.
        SSL_do_handshake(pSsl);
    }
    ~RawPeer()
    {
        // Frees the two BIOs along with the connection.
        SSL_free(pSsl);
        SSL_CTX_free(pCtx);
    }
    ENDPOINT_S Endpoint()
    {
        // BIO_read() gives -1 on an empty buffer, which is turned into the 0 that means nothing to
        // send.
        return {[this](char *pData, int nMax) { return std::max(0, BIO_read(pOut, pData, nMax)); },
                [this](const char *pData, int nSize) {
                    // Each delivery drives the peer one step further: the bytes go in, then the
                    // handshake or a read consumes them, and whatever that produces waits in pOut.
                    // The error queue is emptied in between because it is shared by the whole
                    // thread, so an error found afterwards belongs to this step.
                    BIO_write(pIn, pData, nSize);
                    ERR_clear_error();
                    // A server that asked for a renegotiation waits for it
                    // in its reads, as after any handshake.
                    char arrPlain[256];
                    // What is read is thrown away; the read is there to make the library process
                    // the records. After the first handshake it also handles alerts and the
                    // messages of a renegotiation.
                    const int nDone = SSL_is_init_finished(pSsl) ? SSL_read(pSsl, arrPlain, sizeof(arrPlain))
                                                                 : SSL_do_handshake(pSsl);
                    // A result of zero or less often means no more than that bytes are missing,
                    // and then the queue is empty. The reason is stored only with a real error,
                    // and a later good step does not clear it.
                    if (nDone <= 0 && ERR_peek_last_error() != 0)
                        nFailReason = ERR_GET_REASON(ERR_peek_last_error());
                }};
    }
    // The peer keeps ownership; the pointer is for the library's own calls, such as
    // SSL_renegotiate(), and ends with the peer.
    SSL *Ssl() const { return pSsl; }
    // The library's reason for the last handshake step that failed; 0: none did.
    int FailReason() const { return nFailReason; }

private:
    SSL_CTX *pCtx = nullptr;
    SSL *pSsl = nullptr;
    BIO *pIn = nullptr;
    BIO *pOut = nullptr;
    int nFailReason = 0;
};

// Moves what each side has to send to the other until neither has more.
void Pump(const ENDPOINT_S &stA, const ENDPOINT_S &stB)
{
    // Smaller than some handshake flights, which is harmless because each side is drained in a
    // loop.
    char arrBuf[4096];
    // The bound keeps two sides that go on answering each other from hanging the test. Reaching it
    // is not reported, so callers check the state they expect afterwards.
    for (int nRound = 0; nRound < 100; ++nRound) {
        bool bMoved = false;
        // A round empties A into B and then B into A, so B's answer crosses in the same round and
        // A's reply to it in the next. In a plain TLS 1.3 handshake round one carries the
        // ClientHello over and the server's flight back, and round two the client's certificate
        // and Finished.
        for (auto [pFrom, pTo] : {std::pair{&stA, &stB}, std::pair{&stB, &stA}}) {
            int nTaken = 0;
            while ((nTaken = pFrom->fnTake(arrBuf, sizeof(arrBuf))) > 0) {
                pTo->fnPut(arrBuf, nTaken);
                bMoved = true;
            }
        }
        // Neither side had anything in a full round. As nothing was delivered, nothing new can
        // come up, and the exchange is over.
        if (!bMoved)
            return;
    }
}

// Reads until the session gives 0 or -1, so the result does not tell "nothing more for now" from
// "ended"; callers look at State() or Failure() for that. Tests also call it just to have the
// session process what it was given.
QByteArray ReadAll(CTlsSession &objSession)
{
    QByteArray objData;
    char arrBuf[1000];
    int nRead = 0;
    while ((nRead = objSession.ReadPlain(arrBuf, sizeof(arrBuf))) > 0)
        objData.append(arrBuf, nRead);
    return objData;
}

// A client and a server session, handshaken as far as they get.
void Handshake(CTlsSession &objClient, CTlsSession &objServer)
{
    // In TLS 1.3 the client finishes before the server has judged its certificate. A refusal
    // therefore reaches a client that already counts its handshake as done, and it shows only when
    // the client reads.
    Pump(EndpointOf(objClient), EndpointOf(objServer));
    // The client takes what the server sent after its handshake (tickets, an alert).
    ReadAll(objClient);
    // Carries over what that reading produced, so both sides are at rest when the caller looks at
    // them.
    Pump(EndpointOf(objClient), EndpointOf(objServer));
}

// True only for a tool that started, ended within ten seconds and exited normally with code 0.
// objOut is filled as soon as the tool has ended, also with a failing exit code, so callers can
// show it as the failure message. It is left untouched when the tool did not start or did not end.
bool RunOpenssl(const QStringList &lstArgs, QByteArray &objOut)
{
    PeerProcess objTool;
    if (!objTool.start("openssl", lstArgs) || !objTool.waitForEnd(10000))
        return false;
    objOut = objTool.output();
    return objTool.process().exitStatus() == QProcess::NormalExit && objTool.process().exitCode() == 0;
}

// Serves a session over a connected socket: what arrives goes into the
// session, what it reads is dropped, what it sends goes out; until fnDone
// holds, the peer ends the connection or nWaitMs pass. Whether fnDone held.
bool ServeOverSocket(int nFd, CTlsSession &objSession, const std::function<bool()> &fnDone, int nWaitMs)
{
    // One limit for the whole call, not for each wait, so a peer that keeps sending cannot stretch
    // it.
    QDeadlineTimer objDeadline(nWaitMs);
    char arrBuf[4096];
    while (!fnDone()) {
        if (objDeadline.hasExpired())
            return false;
        int nTaken = 0;
        // Sending comes before waiting: the peer may itself be waiting for what the session has
        // ready, such as the answer to the bytes of the round before.
        while ((nTaken = objSession.TakeCipher(arrBuf, sizeof(arrBuf))) > 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal
            // that would end the test program. fnDone() is asked once more because the peer going
            // away may be the very thing waited for.
            if (::send(nFd, arrBuf, size_t(nTaken), MSG_NOSIGNAL) != nTaken)
                return fnDone();
        }
        // fnDone() may look at a child process, whose output and end reach Qt through the event
        // loop; without this call it could wait for them in vain.
        QCoreApplication::processEvents();
        pollfd stPoll {nFd, POLLIN, 0};
        // Waits 10 ms at most, so the events, fnDone() and the deadline get their turn even while
        // the peer is silent.
        if (::poll(&stPoll, 1, 10) != 1)
            continue;
        const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
        // Zero is the peer's orderly end and a negative value an error; both mean that no more
        // will come, and the session is told so.
        if (nRead <= 0) {
            objSession.PeerEnded();
            return fnDone();
        }
        objSession.PutCipher(arrBuf, int(nRead));
        // Reading makes the session process the records just given, and what it wants to answer
        // goes out at the top of the next round.
        ReadAll(objSession);
    }
    return true;
}

} // namespace

// Most cases follow one pattern: contexts from the certificate set, a session for each side,
// Handshake() to run them against each other, then a look at state, failure reason and texts.
// Contexts are made afresh in each test, as they carry tickets and sessions from one connection to
// the next.
class TestTlsEngine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before all others and skips the rest when it fails, so the tests can
    // rely on the certificates being there. A slot ending in _data fills the table for the slot of
    // the same name, which then runs once per row.
    void initTestCase();
    void handshakeFollowsTheRules_data();
    void handshakeFollowsTheRules();
    void peersOutsideTheRulesAreRefused_data();
    void peersOutsideTheRulesAreRefused();
    void badInputEndsTheSession_data();
    void badInputEndsTheSession();
    void dataGoesBothWaysInOrder();
    void recordsCutAnywhereAreReadOnceWhole_data();
    void recordsCutAnywhereAreReadOnceWhole();
    void clientResumesItsSession_data();
    void clientResumesItsSession();
    void serverTicketKeyTurnsEveryTwelveHours_data();
    void serverTicketKeyTurnsEveryTwelveHours();
    void handshakeKeepsToTheChannelLoopsBudget();
    void bytesBeforeTheHandOverGoThroughTheSession_data();
    void bytesBeforeTheHandOverGoThroughTheSession();
    void roleIsReadFromAnOpensslCertificate();
    void roleExtensionOfAnyOtherFormIsRefused_data();
    void roleExtensionOfAnyOtherFormIsRefused();
    void roleTableDecidesAccess_data();
    void roleTableDecidesAccess();
    void roleTableTextRoundTrips();
    void setupErrorsSayWhy_data();
    void setupErrorsSayWhy();
    void unreadablePinFailsTheSetup();
    void pinTextIsRead_data();
    void pinTextIsRead();
    void testCertificatesWork();

private:
    // Kept out of the slots so that Qt Test does not run it as a case of its own; one row of
    // peersOutsideTheRulesAreRefused() calls it.
    void RefuseOpensslClientRenegotiating();

    // Shared by the tests. Some add files of their own to its folder (the "rolecase", "ossl" and
    // "locked" ones), so a new file there needs a name not yet in use.
    CertSet objCerts;
};

void TestTlsEngine::initTestCase()
{
    QVERIFY(objCerts.Make());
}

void TestTlsEngine::handshakeFollowsTheRules_data()
{
    QTest::addColumn<QString>("strServer");
    QTest::addColumn<QString>("strClient");
    QTest::addColumn<QString>("strPinOf");    // the certificate the client pins, if any
    QTest::addColumn<int>("nServerFail");
    QTest::addColumn<int>("nClientFail");
    QTest::addColumn<bool>("bServerFinds");   // else the client finds the fault and the server hears its alert
    QTest::addColumn<QString>("strRole");     // the role the server sees; "-" none

    // Failure columns of 0 stand for TLS_FAIL_NONE. strRole matters in rows that succeed; the
    // failing ones leave it empty because the test returns before it looks at the role.
    QTest::newRow("mutual, with a role") << "server" << "operator" << "" << 0 << 0 << false << "operator";
    QTest::newRow("mutual, no role") << "server" << "norole" << "" << 0 << 0 << false << "-";
    QTest::newRow("pinned server") << "server" << "viewer" << "server" << 0 << 0 << false << "viewer";
    // The server's chain and dates are good and the pin belongs to another certificate, so the pin
    // alone decides. The server learns no more than that its peer refused.
    QTest::newRow("wrong pin") << "server" << "operator" << "serverother" << int(TLS_FAIL_PEER_REFUSED)
                               << int(TLS_FAIL_WRONG_PIN) << false << "";
    QTest::newRow("client of another CA")
        << "server" << "other" << "" << int(TLS_FAIL_UNKNOWN_CA) << int(TLS_FAIL_UNKNOWN_CA) << true << "";
    // TLS has an alert for an expired certificate, so the client can name the same reason as the
    // server that found it.
    QTest::newRow("expired client")
        << "server" << "expired" << "" << int(TLS_FAIL_EXPIRED) << int(TLS_FAIL_EXPIRED) << true << "";
    // The two sides differ here: TLS has no alert for a certificate that is not valid yet, so the
    // client hears the general "bad certificate" while the server knows the exact reason.
    QTest::newRow("client not valid yet")
        << "server" << "future" << "" << int(TLS_FAIL_NOT_YET_VALID) << int(TLS_FAIL_BAD_CERTIFICATE) << true << "";
    // Here the client finds the fault, as it checks the server's certificate first; the server
    // never gets as far as judging the client's.
    QTest::newRow("server of another CA")
        << "serverother" << "operator" << "" << int(TLS_FAIL_UNKNOWN_CA) << int(TLS_FAIL_UNKNOWN_CA) << false << "";
    QTest::newRow("expired server")
        << "serverexpired" << "operator" << "" << int(TLS_FAIL_EXPIRED) << int(TLS_FAIL_EXPIRED) << false << "";
}

void TestTlsEngine::handshakeFollowsTheRules()
{
    QFETCH(QString, strServer);
    QFETCH(QString, strClient);
    QFETCH(QString, strPinOf);
    QFETCH(int, nServerFail);
    QFETCH(int, nClientFail);
    QFETCH(bool, bServerFinds);
    QFETCH(QString, strRole);

    auto pServerCtx = ContextOf(objCerts.Setup(true, strServer));
    TLS_SETUP_S stClientSetup = objCerts.Setup(false, strClient);
    if (!strPinOf.isEmpty())
        stClientSetup.objPin = objCerts.Fingerprint(strPinOf);
    auto pClientCtx = ContextOf(stClientSetup);
    QVERIFY(pServerCtx && pClientCtx);

    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);

    QCOMPARE(int(objServer.Failure()), nServerFail);
    QCOMPARE(int(objClient.Failure()), nClientFail);
    // Ties the two together: a session without a failure must be secured, and one with a failure
    // must not be, even if its own handshake had completed before the alert came.
    QCOMPARE(objServer.IsSecured(), nServerFail == 0);
    QCOMPARE(objClient.IsSecured(), nClientFail == 0);
    if (nServerFail != 0) {
        QCOMPARE(objServer.State(), CTlsSession::TLS_FAILED);
        QVERIFY(!objServer.FailureLogText().isEmpty());
        // Log texts follow the program's language, so English is set for the fixed words compared
        // below.
        LanguageScope objEnglish(1);
        QCOMPARE(objServer.FailedText(), "TLS handshake failed: " + objServer.FailureLogText());
        // The side that found the fault names it; the other says it is the peer's word.
        QCOMPARE(objServer.FailureLogText().contains("the peer's alert"), !bServerFinds);
        QCOMPARE(objClient.FailureLogText().contains("the peer's alert"), bServerFinds);
        return;
    }
    // "-" asks for a client without any role, which is not the same as a role with an empty name.
    QCOMPARE(objServer.HasPeerRole(), strRole != "-");
    if (strRole != "-")
        QCOMPARE(objServer.PeerRole(), strRole);
    QVERIFY2(objServer.PeerSubject().startsWith("CN="), qPrintable(objServer.PeerSubject()));
    QCOMPARE(objClient.PeerSubject(), QString("CN=meter"));
    // Neither side limits the version upwards, so the two must settle on the newest one both know.
    QCOMPARE(objServer.Version(), QString("TLSv1.3"));
    QCOMPARE(objClient.Cipher(), objServer.Cipher());
    QVERIFY(!objServer.Cipher().isEmpty());
    // The frame log's line of the handshake, in English.
    LanguageScope objEnglish(1);
    // For the operator's row this is "TLS handshake: ", the subject, "; role: operator; TLSv1.3; "
    // and the cipher's name; a client without a role shows "(none)" in that place.
    QCOMPARE(objServer.SecuredText(), "TLS handshake: " + objServer.PeerSubject() + "; role: "
                                          + (strRole == "-" ? QString("(none)") : strRole) + "; TLSv1.3; "
                                          + objServer.Cipher());
}

void TestTlsEngine::peersOutsideTheRulesAreRefused_data()
{
    QTest::addColumn<bool>("bPeerIsServer");
    QTest::addColumn<bool>("bPeerHasCert");
    QTest::addColumn<int>("nPeerMaxVersion");
    QTest::addColumn<int>("nFail");
    QTest::addColumn<QString>("strVersion");   // of a session that holds
    // Then the peer asks for a renegotiation, which is refused: "library"
    // the peer made from the library, "s_client" openssl s_client (its R
    // command) in its place; "" none.
    QTest::addColumn<QString>("strRenegotiates");

    // Version 0 leaves the peer at the library's defaults, so the missing certificate is the only
    // thing wrong with it. The expected version is empty in rows that fail, where it is not
    // compared.
    QTest::newRow("client without a certificate") << false << false << 0 << int(TLS_FAIL_NO_CERTIFICATE) << ""
                                                  << "";
    QTest::newRow("client offering TLS 1.1") << false << true << int(TLS1_1_VERSION)
                                             << int(TLS_FAIL_PROTOCOL_VERSION) << "" << "";
    QTest::newRow("server offering TLS 1.1") << true << true << int(TLS1_1_VERSION)
                                             << int(TLS_FAIL_PROTOCOL_VERSION) << "" << "";
    // The two plain TLS 1.2 rows hold the lower limit from the other side: a rule tightened to TLS
    // 1.3 would show up here.
    QTest::newRow("server of TLS 1.2") << true << true << int(TLS1_2_VERSION) << 0 << "TLSv1.2" << "";
    QTest::newRow("client of TLS 1.2") << false << true << int(TLS1_2_VERSION) << 0 << "TLSv1.2" << "";
    QTest::newRow("server of TLS 1.2 renegotiating") << true << true << int(TLS1_2_VERSION) << 0 << "TLSv1.2"
                                                     << "library";
    QTest::newRow("client of TLS 1.2 renegotiating") << false << true << int(TLS1_2_VERSION) << 0 << "TLSv1.2"
                                                     << "library";
    QTest::newRow("openssl s_client of TLS 1.2 renegotiating") << false << true << int(TLS1_2_VERSION) << 0
                                                               << "TLSv1.2" << "s_client";
}

void TestTlsEngine::peersOutsideTheRulesAreRefused()
{
    QFETCH(bool, bPeerIsServer);
    QFETCH(bool, bPeerHasCert);
    QFETCH(int, nPeerMaxVersion);
    QFETCH(int, nFail);
    QFETCH(QString, strVersion);
    QFETCH(QString, strRenegotiates);

    // This row needs a real socket and a process instead of the peer in memory. A failed check
    // inside the helper leaves only the helper, so nothing may follow the call.
    if (strRenegotiates == "s_client") {
        RefuseOpensslClientRenegotiating();
        return;
    }
    // The peer's role picks its certificate, and the session under test takes the opposite part
    // with the other one. The peer without a certificate gets an empty path.
    const QString strPeerName = bPeerIsServer ? "server" : "operator";
    RawPeer objPeer(bPeerIsServer, objCerts.Cert("ca"), bPeerHasCert ? objCerts.Cert(strPeerName) : QString(),
                    objCerts.Key(strPeerName), nPeerMaxVersion);
    auto pContext = ContextOf(objCerts.Setup(!bPeerIsServer, bPeerIsServer ? "operator" : "server"));
    QVERIFY(pContext);
    CTlsSession objSession(pContext);
    // A client peer wrote its hello when it was made, so the exchange can start from either side.
    Pump(EndpointOf(objSession), objPeer.Endpoint());
    ReadAll(objSession);
    QCOMPARE(int(objSession.Failure()), nFail);
    if (nFail == 0) {
        QVERIFY(objSession.IsSecured());
        QCOMPARE(objSession.Version(), strVersion);
        // Asks the other end as well, so the version is what was agreed and not just what the
        // session reports.
        QCOMPARE(QString::fromLatin1(SSL_get_version(objPeer.Ssl())), strVersion);
    }
    if (strRenegotiates.isEmpty())
        return;
    // A server's renegotiation starts with its HelloRequest, a client's
    // with a new ClientHello; either is answered by a no_renegotiation alert.
    QCOMPARE(SSL_renegotiate(objPeer.Ssl()), 1);
    // SSL_renegotiate() has only marked the wish; this call writes the first message into the
    // peer's buffer.
    SSL_do_handshake(objPeer.Ssl());
    // One exchange is not enough: the session handles the request when it reads, after Pump() has
    // returned, so its alert leaves with the next Pump(). The third round leaves some room.
    for (int nRound = 0; nRound < 3; ++nRound) {
        Pump(EndpointOf(objSession), objPeer.Endpoint());
        ReadAll(objSession);
    }
    // The peer's library turns the no_renegotiation alert into this error, so the reason shows
    // that the request was answered and not merely ignored.
    QCOMPARE(objPeer.FailReason(), SSL_R_NO_RENEGOTIATION);
}

// openssl s_client with TLS 1.2 and a certificate of the CA connects to a
// server session, then asks for a renegotiation with its R command: the
// session refuses it, and s_client says so and ends.
void TestTlsEngine::RefuseOpensslClientRenegotiating()
{
    const int nListen = ::socket(AF_INET, SOCK_STREAM, 0);
    // A failed QVERIFY returns from the middle of the function; the guards close the sockets on
    // those ways out too.
    const auto closeListen = qScopeGuard([nListen] { ::close(nListen); });
    sockaddr_in stAddr {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLen = sizeof(stAddr);
    // Port 0 takes a free port, and getsockname() gives the number that s_client is told to
    // connect to. Listening starts before the process does, so its connection cannot come too
    // early.
    QVERIFY(::bind(nListen, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0
            && ::listen(nListen, 1) == 0
            && ::getsockname(nListen, reinterpret_cast<sockaddr *>(&stAddr), &nLen) == 0);
    PeerProcess objClient;
    QVERIFY2(objClient.start("openssl", {"s_client", "-tls1_2", "-connect",
                                         QString("127.0.0.1:%1").arg(ntohs(stAddr.sin_port)), "-CAfile",
                                         objCerts.Cert("ca"), "-cert", objCerts.Cert("operator"), "-key",
                                         objCerts.Key("operator")}),
             qPrintable(objClient.lastError()));
    // Waiting here first bounds the accept() below: if s_client never connects, the test fails
    // after ten seconds instead of hanging.
    pollfd stPoll {nListen, POLLIN, 0};
    QVERIFY(::poll(&stPoll, 1, 10000) == 1);
    const int nFd = ::accept(nListen, nullptr, nullptr);
    QVERIFY(nFd >= 0);
    const auto closeFd = qScopeGuard([nFd] { ::close(nFd); });

    auto pContext = ContextOf(objCerts.Setup(true, "server"));
    QVERIFY(pContext);
    CTlsSession objSession(pContext);
    // Stops as soon as the server side is secured. s_client may not have printed anything by then,
    // which is why its output is awaited separately below.
    QVERIFY2(ServeOverSocket(nFd, objSession, [&] { return objSession.IsSecured(); }, 10000),
             objClient.output().constData());
    QCOMPARE(objSession.Version(), QString("TLSv1.2"));
    // s_client reads its commands once its handshake is done.
    QVERIFY(ServeOverSocket(nFd, objSession, [&] { return objClient.output().contains("Verify return code"); },
                            10000));
    // s_client takes R as a command when it stands alone on a line, so the line end is part of it.
    objClient.process().write("R\n");
    // The result is not checked, as this only gives s_client time to react and end; the verdict
    // comes from what it printed.
    ServeOverSocket(nFd, objSession, [&] { return !objClient.isRunning(); }, 10000);
    const QByteArray objSaid = objClient.output();
    // Both texts are needed: the first shows that the command was carried out, the second that the
    // refusal came back.
    QVERIFY2(objSaid.contains("RENEGOTIATING") && objSaid.contains("no renegotiation"), objSaid.right(400).constData());
}

void TestTlsEngine::badInputEndsTheSession_data()
{
    QTest::addColumn<QByteArray>("objInput");   // hex; given to a server after the handshake unless bBefore
    QTest::addColumn<bool>("bBefore");
    QTest::addColumn<bool>("bEnd");             // then the peer ends the connection
    QTest::addColumn<int>("nFail");

    // A Modbus/TCP request where a ClientHello belongs.
    QTest::newRow("plain Modbus") << QByteArray("000100000006010300000001") << true << false << int(TLS_FAIL_NOT_TLS);
    QTest::newRow("HTTP") << QByteArray("474554202f20485454502f312e310d0a") << true << false << int(TLS_FAIL_NOT_TLS);
    // Looks like a handshake record apart from the major version, 4 instead of 3, so that byte
    // alone must be enough to refuse it.
    QTest::newRow("record of another major version") << QByteArray("1604030005") << true << false
                                                     << int(TLS_FAIL_NOT_TLS);
    // The header announces ffff, 65535 bytes, while TLS allows a little over 16384. No body
    // follows, so the session has to decide on the header alone and must not wait for the rest.
    QTest::newRow("record longer than TLS allows") << QByteArray("170303ffff") << false << false
                                                   << int(TLS_FAIL_OVERSIZED_RECORD);
    // The header announces hex 40, 64 bytes, and four are there when the connection ends.
    QTest::newRow("closed mid-record") << QByteArray("1703030040aabbccdd") << false << true
                                       << int(TLS_FAIL_CLOSED_MID_RECORD);
    // A handshake header announcing hex f0, 240 bytes, with none of them following.
    QTest::newRow("closed mid-handshake") << QByteArray("16030100f0") << true << true
                                          << int(TLS_FAIL_CLOSED_MID_RECORD);
    // Without a single byte there is no record to be cut, so the reason is that the peer refused.
    QTest::newRow("closed before a byte") << QByteArray() << true << true << int(TLS_FAIL_PEER_REFUSED);
}

void TestTlsEngine::badInputEndsTheSession()
{
    QFETCH(QByteArray, objInput);
    QFETCH(bool, bBefore);
    QFETCH(bool, bEnd);
    QFETCH(int, nFail);

    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    CTlsSession objServer(pServerCtx);
    // The client is there only to bring the server to the secured state and goes at the end of
    // this block; the bytes below then come to an established session.
    if (!bBefore) {
        CTlsSession objClient(pClientCtx);
        Handshake(objClient, objServer);
        QVERIFY(objServer.IsSecured());
    }
    const QByteArray objBytes = QByteArray::fromHex(objInput);
    objServer.PutCipher(objBytes.constData(), objBytes.size());
    char arrBuf[100];
    // The read makes the session act on the bytes. Its result is not checked here because in some
    // rows the failure comes only with PeerEnded().
    objServer.ReadPlain(arrBuf, sizeof(arrBuf));
    if (bEnd)
        objServer.PeerEnded();
    QCOMPARE(int(objServer.Failure()), nFail);
    LanguageScope objEnglish(1);
    // The text depends on how far the session had got: a fault before it was secured is a failed
    // handshake, a later one ends an existing link.
    QVERIFY2(objServer.FailedText().startsWith(bBefore ? "TLS handshake failed: " : "TLS link ended: "),
             qPrintable(objServer.FailedText()));
    // A failed session stays failed: reads go on giving -1 and writes are refused, so a caller
    // cannot send into it by mistake.
    QCOMPARE(objServer.ReadPlain(arrBuf, sizeof(arrBuf)), -1);
    QVERIFY(!objServer.WritePlain("x", 1));
}

void TestTlsEngine::dataGoesBothWaysInOrder()
{
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    // Written before the handshake: it goes once the session holds.
    QVERIFY(objClient.WritePlain("early", 5));
    // Larger than a record: it arrives whole and in order.
    QByteArray objBig(40000, Qt::Uninitialized);
    // 7 and 256 share no factor, so the bytes run through all 256 values before they repeat, and a
    // lost or swapped piece shows. The 40000 bytes need at least three records, as one holds 16384
    // at most.
    for (int i = 0; i < objBig.size(); ++i)
        objBig[i] = char(i * 7);
    Handshake(objClient, objServer);
    QVERIFY(objClient.IsSecured() && objServer.IsSecured());
    // Only the early bytes may be there, once, although they were written before any key existed.
    QCOMPARE(ReadAll(objServer), QByteArray("early"));
    QVERIFY(objServer.WritePlain(objBig.constData(), objBig.size()));
    Pump(EndpointOf(objClient), EndpointOf(objServer));
    QCOMPARE(ReadAll(objClient), objBig);

    // Ended in order: the server reads the end, not a failure.
    objClient.Shutdown();
    // After Shutdown() nothing more may be written, as the peer will take the closing alert for
    // the end of the data.
    QVERIFY(!objClient.WritePlain("late", 4));
    Pump(EndpointOf(objClient), EndpointOf(objServer));
    char arrBuf[10];
    // -1 stands for a good end as well as a failure; the state and the failure reason below tell
    // them apart.
    QCOMPARE(objServer.ReadPlain(arrBuf, sizeof(arrBuf)), -1);
    QCOMPARE(objServer.State(), CTlsSession::TLS_CLOSED);
    QCOMPARE(int(objServer.Failure()), int(TLS_FAIL_NONE));
    // The connection's own end after the closing alert is the normal sequence and must not turn
    // the closed state into a failure.
    objServer.PeerEnded();
    QCOMPARE(objServer.State(), CTlsSession::TLS_CLOSED);

    // A handshake that does not end in time fails with its own reason.
    CTlsSession objStuck(pServerCtx);
    // The session is told that time has run out, so the case needs no waiting.
    objStuck.FailHandshakeTimeout();
    QCOMPARE(int(objStuck.Failure()), int(TLS_FAIL_HANDSHAKE_TIMEOUT));
}

void TestTlsEngine::recordsCutAnywhereAreReadOnceWhole_data()
{
    // Bytes the socket gives at a time, the last size over and over.
    QTest::addColumn<QList<int>>("lstPieces");
    // A list gives the sizes of the pieces in turn, and its last size is repeated until all bytes
    // are delivered.
    QTest::newRow("byte by byte") << QList<int>{1};
    QTest::newRow("headers cut") << QList<int>{3};
    QTest::newRow("odd pieces") << QList<int>{7};
    // Longer than the shortest records and shorter than the longest, so a piece can end one record
    // and begin another.
    QTest::newRow("a record and a bit") << QList<int>{40};
    QTest::newRow("all records in one read") << QList<int>{100000};
    // The session waits for the rest of a header, then gets many records at once.
    QTest::newRow("a header cut, then all the rest") << QList<int>{3, 100000};
}

// The server is given a client's records in pieces as a socket might: each
// record is read as soon as its last byte came, never before, and a piece
// that completes none leaves the session waiting for more.
void TestTlsEngine::recordsCutAnywhereAreReadOnceWhole()
{
    QFETCH(QList<int>, lstPieces);
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);
    QVERIFY(objClient.IsSecured() && objServer.IsSecured());
    // Also lets the server process whatever is left of the handshake, so the bytes delivered below
    // are the frames' records and nothing else.
    QCOMPARE(ReadAll(objServer), QByteArray());
    // A record each, of sizes a frame has: where each ends in the bytes sent.
    QByteArray objCipher;
    QList<QPair<int, QByteArray>> lstRecords;
    char arrBuf[4096];
    for (int i = 0; i < 20; ++i) {
        // Gives frames of growing length: i = 0 makes "0" once, 1 byte; i = 12 makes "12" 37
        // times, 74 bytes; i = 19 makes "19" 58 times, 116 bytes.
        const QByteArray objFrame = QByteArray::number(i).repeated(1 + i * 3);
        QVERIFY(objClient.WritePlain(objFrame.constData(), objFrame.size()));
        // Drained after each write, so the size of objCipher at this point is where this frame's
        // record ends.
        int nTaken = 0;
        while ((nTaken = objClient.TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
            objCipher.append(arrBuf, nTaken);
        // The end offset paired with the frame lets the loop below work out what must be readable
        // after any number of bytes.
        lstRecords << qMakePair(objCipher.size(), objFrame);
    }
    QByteArray objRead;
    int nAt = 0;
    for (int nPiece = 0; nAt < objCipher.size(); ++nPiece) {
        // For the list {3, 100000} the first piece has 3 bytes and the second asks for 100000, cut
        // down to what is left.
        const int nSize = std::min(lstPieces.value(nPiece, lstPieces.last()), int(objCipher.size()) - nAt);
        // Must hold also for a piece that ends inside a header or a body: an incomplete record is
        // no error.
        QVERIFY(objServer.PutCipher(objCipher.constData() + nAt, nSize));
        objRead += ReadAll(objServer);
        QByteArray objWhole;
        // Expects each frame whose record ends within the bytes given so far. nAt is moved on only
        // after the comparison, so the end of the current piece is nAt + nSize. Building the whole
        // text anew catches a record read early, late or twice.
        for (const auto &stRecord : qAsConst(lstRecords)) {
            if (stRecord.first <= nAt + nSize)
                objWhole += stRecord.second;
        }
        QCOMPARE(objRead, objWhole);
        nAt += nSize;
    }
    QCOMPARE(objServer.State(), CTlsSession::TLS_SECURED);
}

void TestTlsEngine::clientResumesItsSession_data()
{
    QTest::addColumn<QString>("strEnd");   // how the session before ended
    QTest::addColumn<bool>("bResumed");
    QTest::newRow("closed in order") << "order" << true;
    // A link broken or cut: no alert ended the session.
    QTest::newRow("freed without a shutdown") << "freed" << true;
    // A session that ended in a fatal alert must not be taken up again, so the next connection
    // makes a full handshake.
    QTest::newRow("ended by an alert") << "alert" << false;
}

void TestTlsEngine::clientResumesItsSession()
{
    QFETCH(QString, strEnd);
    QFETCH(bool, bResumed);
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    {
        // The sessions of the first connection end with this block while the contexts live on;
        // what is needed to resume is kept there and not in the session.
        CTlsSession objServer(pServerCtx);
        CTlsSession objClient(pClientCtx);
        Handshake(objClient, objServer);
        QVERIFY(objClient.IsSecured() && objServer.IsSecured());
        // The first connection of a fresh client context has nothing to resume.
        QVERIFY(!objClient.IsResumed());
        if (strEnd == "order") {
            objClient.Shutdown();
        } else if (strEnd == "alert") {
            // An oversized record with some body makes the client fail and end the session with an
            // alert of its own; the read below is what has it processed.
            const QByteArray objOversized = QByteArray::fromHex("170303ffff") + QByteArray(64, 'x');
            objClient.PutCipher(objOversized.constData(), objOversized.size());
            ReadAll(objClient);
            QCOMPARE(objClient.State(), CTlsSession::TLS_FAILED);
        }
    }
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);
    QVERIFY(objClient.IsSecured() && objServer.IsSecured());
    // Both sides must agree, whether resumed or not.
    QCOMPARE(objClient.IsResumed(), bResumed);
    QCOMPARE(objServer.IsResumed(), bResumed);
    // The role of a resumed session is the certificate's as before.
    QCOMPARE(objServer.PeerRole(), QString("operator"));
    // The handshake's log line ends with this message exactly when the session was resumed.
    QCOMPARE(objServer.SecuredText().endsWith(GetMsgText(1865)), bResumed);

    // Another context (the channel restarted) begins afresh.
    auto pNewClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    // The server's context is the same as before, so a full handshake here comes from the client's
    // side having nothing stored.
    CTlsSession objNewServer(pServerCtx);
    CTlsSession objNewClient(pNewClientCtx);
    Handshake(objNewClient, objNewServer);
    QVERIFY(objNewClient.IsSecured());
    QVERIFY(!objNewClient.IsResumed());
}

void TestTlsEngine::serverTicketKeyTurnsEveryTwelveHours_data()
{
    QTest::addColumn<int>("nHoursLater");
    QTest::addColumn<bool>("bResumed");
    // With a turn every 12 hours, 11 hours later the ticket's key may still be the current one,
    // after 13 it has become the previous one, and after 25 two turns have passed and it is gone.
    QTest::newRow("same key") << 11 << true;
    QTest::newRow("the key before") << 13 << true;
    QTest::newRow("two keys on") << 25 << false;
}

// A ticket a client holds resumes while the key it was made with is the
// server's current or previous one.
void TestTlsEngine::serverTicketKeyTurnsEveryTwelveHours()
{
    QFETCH(int, nHoursLater);
    QFETCH(bool, bResumed);
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    // Reads the limits back from the library's own context, so the test shows that they were
    // applied there and not only defined.
    QCOMPARE(SSL_CTX_sess_get_cache_size(pServerCtx->Handle()), CTlsContext::SERVER_SESSION_CACHE);
    QCOMPARE(SSL_CTX_get_timeout(pServerCtx->Handle()), CTlsContext::SERVER_SESSION_SECS);
    {
        CTlsSession objServer(pServerCtx);
        CTlsSession objClient(pClientCtx);
        Handshake(objClient, objServer);
        QVERIFY(objClient.IsSecured());
        // Ends the session in order, so that its age is the only thing that can keep the ticket
        // from being used.
        objClient.Shutdown();
    }
    // Moves the clock on in milliseconds, 13 hours being 46,800,000, so the hours pass without
    // waiting.
    AdvanceMonotonicClock(qint64(nHoursLater) * 3600 * 1000);
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);
    QVERIFY(objClient.IsSecured());
    QCOMPARE(objClient.IsResumed(), bResumed);
}

// A TLS link of a channel thread, read in a pass of its loop that has used
// its budget, leaves the client's hello in the socket for the next pass;
// read in the next pass, it answers it.
void TestTlsEngine::handshakeKeepsToTheChannelLoopsBudget()
{
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pServerCtx && pClientCtx);
    int nClient = -1;
    int nServer = -1;
    QVERIFY(LoopbackPair(nClient, nServer));

    // A channel thread with the link; both end with the scope.
    struct LOOP_S
    {
        // Runs the channel's event loop, which the test reaches through Run().
        QThread objThread;
        // Lives in that thread and serves as the target that carries calls into its loop.
        QObject objHost;
        CTcpLink *pLink = nullptr;
        void Run(const std::function<void()> &fnDo)
        {
            // Blocks until the function has run in the thread, so it may use the caller's local
            // variables by reference. It must not be called from that thread itself, nor while the
            // loop is not running, as it would wait for ever.
            QMetaObject::invokeMethod(&objHost, fnDo, Qt::BlockingQueuedConnection);
        }
        ~LOOP_S()
        {
            // The link is deleted in the thread that made it, as its Qt objects belong there, and
            // before the loop stops, since a call could not get through afterwards. The thread is
            // then waited for, because a QThread must not be destroyed while it runs.
            Run([this] { delete pLink; });
            objThread.quit();
            objThread.wait();
        }
    } stLoop;
    // A thread takes an event dispatcher of one's own only before it starts; it then owns it.
    stLoop.objThread.setEventDispatcher(new CChannelEventDispatcher);
    stLoop.objThread.start();
    // Moved from the thread the object belongs to, as Qt requires, and before the first call that
    // goes through it.
    stLoop.objHost.moveToThread(&stLoop.objThread);
    const auto inLoop = [&stLoop](const std::function<void()> &fnDo) { stLoop.Run(fnDo); };
    // A reference, so the link made inside the loop is seen by the later calls.
    CTcpLink *&pLink = stLoop.pLink;
    inLoop([&] {
        // Made inside the thread, so what the link sets up belongs to the loop that will serve it.
        // The test leaves nServer to the link and closes just nClient itself.
        pLink = new CTcpLink(nServer);
        pLink->StartTls(pServerCtx);
    });

    CTlsSession objClient(pClientCtx);
    char arrBuf[4096];
    // A new client session has its ClientHello ready at the first call. The size is kept to
    // compare with what stays unread in the server's socket.
    const int nHello = objClient.TakeCipher(arrBuf, sizeof(arrBuf));
    QVERIFY(nHello > 0 && ::send(nClient, arrBuf, size_t(nHello), 0) == nHello);
    pollfd stServerPoll {nServer, POLLIN, 0};
    // Waits until the hello has arrived; otherwise a read that finds nothing could pass for one
    // that held back.
    QVERIFY(::poll(&stServerPoll, 1, 5000) == 1);

    // Does one read inside a single pass of the loop and returns its result with the number of
    // bytes still in the socket. Both are taken in the same call, so nothing else of the loop
    // comes between them.
    const auto readInPass = [&](bool bBudgetUsed) {
        // A value that differs from the expected 0 and from the -1 of an ended link, so a read
        // that did not run would be noticed.
        qint64 nRead = -2;
        int nUnread = 0;
        inLoop([&] {
            // Other work of the pass took its whole budget.
            while (bBudgetUsed && NowNs() < CChannelEventDispatcher::PassStartNs() + CChannelEventDispatcher::PASS_BUDGET_NS)
                ;
            nRead = pLink->Read(arrBuf, sizeof(arrBuf));
            ::ioctl(nServer, FIONREAD, &nUnread);
        });
        return qMakePair(nRead, nUnread);
    };
    const auto stLate = readInPass(true);
    // Zero, not -1: the link is fine and merely puts its work off. All bytes of the hello still
    // lie in the socket.
    QCOMPARE(stLate.first, qint64(0));
    QCOMPARE(stLate.second, nHello);
    pollfd stClientPoll {nClient, POLLIN, 0};
    // With no waiting time: nothing may have been sent to the client in that pass.
    QCOMPARE(::poll(&stClientPoll, 1, 0), 0);

    const auto stNext = readInPass(false);
    // Zero again, this time although the hello was consumed: handshake bytes are no data for the
    // caller. The empty socket tells the two cases apart.
    QCOMPARE(stNext.first, qint64(0));
    QCOMPARE(stNext.second, 0);
    // The server's hello and certificate went to the client.
    QCOMPARE(::poll(&stClientPoll, 1, 5000), 1);

    ::close(nClient);
}

void TestTlsEngine::bytesBeforeTheHandOverGoThroughTheSession_data()
{
    QTest::addColumn<QByteArray>("objEarly");
    // The first row is no TLS record at all; the second is a well-formed one, but not what a
    // server may begin with when all goes well.
    QTest::newRow("a Modbus answer") << QByteArray::fromHex("000100000005010302002A");
    QTest::newRow("a TLS alert") << QByteArray::fromHex("15030300020228");
}

// A client link handed bytes its socket read before the link took it over:
// the session judges them as the first bytes of the server, and what is no
// handshake ends the link instead of reading as Modbus.
void TestTlsEngine::bytesBeforeTheHandOverGoThroughTheSession()
{
    QFETCH(QByteArray, objEarly);
    auto pClientCtx = ContextOf(objCerts.Setup(false, "operator"));
    QVERIFY(pClientCtx);
    int nClient = -1;
    int nServer = -1;
    QVERIFY(LoopbackPair(nClient, nServer));
    // The link takes the client's end. Nothing is sent from the other end, so whatever the link
    // judges can only be the bytes handed over.
    CTcpLink objLink(nClient);
    objLink.StartTls(pClientCtx, objEarly);
    // The socket itself holds nothing to read, so a caller that waited on it alone would never get
    // to these bytes.
    QVERIFY(objLink.HasUnreadBytes());
    char arrBuf[512];
    QCOMPARE(objLink.Read(arrBuf, sizeof(arrBuf)), qint64(-1));
    QCOMPARE(objLink.Tls()->State(), CTlsSession::TLS_FAILED);
    // Either reason will do: the Modbus answer is not TLS, while an alert may count as the peer's
    // refusal.
    QVERIFY(objLink.Tls()->Failure() == TLS_FAIL_NOT_TLS || objLink.Tls()->Failure() == TLS_FAIL_PEER_REFUSED);
    ::close(nServer);
}

void TestTlsEngine::roleIsReadFromAnOpensslCertificate()
{
    // A role extension as openssl writes it from a configuration text, and one of another string type.
    QByteArray objOut;
    // One key serves all cases, while the certificate file is written anew for each.
    const QString strKey = objCerts.Path("ossl.key");
    QVERIFY2(RunOpenssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", strKey}, objOut),
             objOut.constData());
    // The extension as openssl's -addext takes it, whether a role is found, and its text. The case
    // with characters outside ASCII needs FORMAT:UTF8, because openssl otherwise reads the value
    // as ASCII. A PrintableString is no role even under the right OID, and the last case has no
    // such extension at all.
    const struct
    {
        const char *pExt;
        bool bHasRole;
        const char *pRole;
    } arrCases[] = {
        {"1.3.6.1.4.1.50316.802.1=ASN1:UTF8String:Operator Panel 3", true, "Operator Panel 3"},
        {"1.3.6.1.4.1.50316.802.1=ASN1:FORMAT:UTF8,UTF8String:\xe6\x93\x8d\xe4\xbd\x9c\xe5\x91\x98", true,
         "\xe6\x93\x8d\xe4\xbd\x9c\xe5\x91\x98"},
        {"1.3.6.1.4.1.50316.802.1=ASN1:PRINTABLESTRING:viewer", false, ""},
        {"subjectKeyIdentifier=hash", false, ""},
    };
    for (const auto &stCase : arrCases) {
        const QString strCert = objCerts.Path("ossl.pem");
        QVERIFY2(RunOpenssl({"req", "-new", "-x509", "-key", strKey, "-subj", "/CN=ossl", "-days", "2",
                             "-addext", QString::fromUtf8(stCase.pExt), "-out", strCert},
                            objOut),
                 objOut.constData());
        QFile objFile(strCert);
        QVERIFY(objFile.open(QIODevice::ReadOnly));
        const QByteArray objPem = objFile.readAll();
        BIO *pBio = BIO_new_mem_buf(objPem.constData(), objPem.size());
        X509 *pCert = PEM_read_bio_X509(pBio, nullptr, nullptr, nullptr);
        BIO_free(pBio);
        QVERIFY(pCert);
        QString strRole;
        // Where no role is found the text must be empty too, so a caller that overlooks the result
        // does not get a wrong role.
        QCOMPARE(TlsRoleOf(pCert, strRole), stCase.bHasRole);
        QCOMPARE(strRole, QString::fromUtf8(stCase.pRole));
        QCOMPARE(TlsSubjectText(pCert), QString("CN=ossl"));
        X509_free(pCert);
    }
}

void TestTlsEngine::roleExtensionOfAnyOtherFormIsRefused_data()
{
    QTest::addColumn<RoleExtensions>("lstExtensions");
    QTest::addColumn<QString>("strReason");   // empty: secured
    QTest::addColumn<QString>("strShownRole");

    // The values are DER written by hand: tag 0C for a UTF8String, then the length, then the text.
    // "viewer" has 6 characters and "operator" 8. The faulty rows each change one thing about such
    // a value, so each reason has a single cause.
    const QByteArray objViewer = QByteArray::fromHex("0C06") + "viewer";
    const QByteArray objOperator = QByteArray::fromHex("0C08") + "operator";
    QTest::newRow("one UTF8String") << RoleExtensions{{objViewer, false}} << "" << "viewer";
    QTest::newRow("two role extensions") << RoleExtensions{{objViewer, false}, {objOperator, false}}
                                         << "role extension refused: two role extensions" << "";
    QTest::newRow("marked critical") << RoleExtensions{{objViewer, true}}
                                     << "role extension refused: marked critical" << "";
    // The length still says 8, so the added zero byte stands outside the string.
    QTest::newRow("bytes after the string") << RoleExtensions{{objOperator + '\0', false}}
                                            << "role extension refused: bytes after the string" << "";
    // The same six characters under tag 13, a PrintableString, so only the type is wrong.
    QTest::newRow("printable string") << RoleExtensions{{QByteArray::fromHex("1306") + "viewer", false}}
                                      << "role extension refused: not a UTF8String" << "";
    // A tag without a length or content, which must be refused without reading past its end.
    QTest::newRow("no string at all") << RoleExtensions{{QByteArray::fromHex("0C"), false}}
                                      << "role extension refused: not a UTF8String" << "";
    // Shown escaped: a role cannot break the frame log's line.
    QTest::newRow("control characters") << RoleExtensions{{QByteArray::fromHex("0C07") + "op\n\x1b[1m", false}}
                                        << "" << "op\\x0A\\x1B[1m";
}

// A client whose certificate carries its role in any form but one plain
// UTF8String is refused by the server, with the form in words.
void TestTlsEngine::roleExtensionOfAnyOtherFormIsRefused()
{
    QFETCH(RoleExtensions, lstExtensions);
    QFETCH(QString, strReason);
    QFETCH(QString, strShownRole);
    // Set before the sessions are made and kept to the end, as the refusal's text is compared in
    // English.
    LanguageScope objEnglish(1);
    // Replaces the files of the row before under the same name, so the contexts have to be made
    // after this call.
    QVERIFY(MakeRoleCertificate(objCerts, "rolecase", lstExtensions));
    auto pServerCtx = ContextOf(objCerts.Setup(true, "server"));
    auto pClientCtx = ContextOf(objCerts.Setup(false, "rolecase"));
    QVERIFY(pServerCtx && pClientCtx);
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);
    if (strReason.isEmpty()) {
        QVERIFY(objServer.IsSecured());
        // Looked for with the separators around it, so that no raw control character next to the
        // role can slip through.
        QVERIFY2(objServer.SecuredText().contains("; role: " + strShownRole + "; "), qPrintable(objServer.SecuredText()));
        QVERIFY(objServer.PeerText().endsWith("; role: " + strShownRole));
        return;
    }
    QCOMPARE(objServer.State(), CTlsSession::TLS_FAILED);
    // A bad role has its own reason, apart from a bad certificate: the chain and the dates are
    // good here.
    QCOMPARE(objServer.Failure(), TLS_FAIL_BAD_ROLE);
    QCOMPARE(objServer.FailedText(), "TLS handshake failed: " + strReason);
    QCOMPARE(objServer.FailureLogText(), strReason);
    // The client is told by an alert, not left to wait.
    QCOMPARE(objClient.State(), CTlsSession::TLS_FAILED);
}

void TestTlsEngine::roleTableDecidesAccess_data()
{
    QTest::addColumn<QString>("strTable");
    QTest::addColumn<bool>("bHasRole");
    QTest::addColumn<QString>("strRole");
    // The access for a client without a role: 0 gives read, 1 read and write. It must have no
    // effect on a client that has one.
    QTest::addColumn<int>("nNoRole");
    QTest::addColumn<int>("nAccess");

    const QString strTable = "operator=rw;viewer=r";
    QTest::newRow("read and write role") << strTable << true << "operator" << 0 << int(TLS_ACCESS_READ_WRITE);
    // nNoRole is 1 here and the result still read only, so the listed role is what counts.
    QTest::newRow("read only role") << strTable << true << "viewer" << 1 << int(TLS_ACCESS_READ);
    QTest::newRow("no role, by default") << strTable << false << "" << 0 << int(TLS_ACCESS_READ);
    QTest::newRow("no role, read and write chosen") << strTable << false << "" << 1 << int(TLS_ACCESS_READ_WRITE);
    // A role the table does not know gets read access, as the cautious choice.
    QTest::newRow("role not listed") << strTable << true << "guest" << 0 << int(TLS_ACCESS_READ);
    QTest::newRow("role names differ in case") << strTable << true << "Operator" << 0 << int(TLS_ACCESS_READ);
    // The client has a role whose name is empty, and the table's entry without a name does not
    // give it more than reading.
    QTest::newRow("empty role is a role") << "=rw" << true << "" << 0 << int(TLS_ACCESS_READ);
    // With "a=r;a=rw" the search ends at the first "a", so a later duplicate cannot widen the
    // access.
    QTest::newRow("first entry of a role counts") << "a=r;a=rw" << true << "a" << 1 << int(TLS_ACCESS_READ);
    // The entry "a=x" is dropped, so "a" counts as a role not listed and falls back to reading.
    QTest::newRow("unknown access left out") << "a=x;b=rw" << true << "a" << 0 << int(TLS_ACCESS_READ);
}

void TestTlsEngine::roleTableDecidesAccess()
{
    QFETCH(QString, strTable);
    QFETCH(bool, bHasRole);
    QFETCH(QString, strRole);
    QFETCH(int, nNoRole);
    QFETCH(int, nAccess);
    QCOMPARE(int(TlsAccessOf(ParseTlsRoles(strTable), bHasRole, strRole, quint16(nNoRole))), nAccess);
}

void TestTlsEngine::roleTableTextRoundTrips()
{
    // The second name holds the characters the text form itself uses, "=", ";" and "%", and the
    // third is outside ASCII; each must come back unchanged.
    const QList<TLS_ROLE_S> lstRoles{{"operator", TLS_ACCESS_READ_WRITE},
                                     {"a=b;c%d", TLS_ACCESS_READ},
                                     {QString::fromUtf8("\xe6\x93\x8d\xe4\xbd\x9c\xe5\x91\x98"), TLS_ACCESS_READ_WRITE}};
    const QString strText = TlsRolesText(lstRoles);
    // Three entries need two separators, so the ";" inside the second name must have been escaped.
    QCOMPARE(strText.count(';'), 2);
    const QList<TLS_ROLE_S> lstBack = ParseTlsRoles(strText);
    QCOMPARE(lstBack.size(), lstRoles.size());
    for (int i = 0; i < lstRoles.size(); ++i) {
        QCOMPARE(lstBack.at(i).strRole, lstRoles.at(i).strRole);
        QCOMPARE(lstBack.at(i).enAccess, lstRoles.at(i).enAccess);
    }
    // What a read-only client may send: every code and MEI type, so a code
    // nobody thought of falls on the refused side.
    for (int nCode = 0; nCode < 256; ++nCode) {
        for (int nMei = 0; nMei < 256; ++nMei) {
            // The rule written out independently of the code under test: codes 1 to 4 and 17
            // whatever follows, and 43 only with MEI type 14. All other combinations of the 65536
            // tried must be refused.
            const bool bRead = (nCode >= 1 && nCode <= 4) || nCode == 17 || (nCode == 43 && nMei == 14);
            QCOMPARE(TlsReadOnlyAllows(quint8(nCode), QByteArray(1, char(nMei)) + QByteArray::fromHex("0100")),
                     bRead);
        }
    }
    // Without data, code 43 cannot show its MEI type and is refused, while code 3 does not depend
    // on it.
    QVERIFY(!TlsReadOnlyAllows(43, QByteArray()));
    QVERIFY(TlsReadOnlyAllows(3, QByteArray()));
}

void TestTlsEngine::setupErrorsSayWhy_data()
{
    QTest::addColumn<QString>("strCa");
    QTest::addColumn<QString>("strCert");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QByteArray>("objPassword");
    QTest::addColumn<int>("nError");

    QTest::newRow("all there") << "ca.pem" << "server.pem" << "server.key" << QByteArray() << int(TLS_SETUP_OK);
    // A file not named at all is a different error from one that is named and cannot be read, as
    // in the next row.
    QTest::newRow("no CA named") << "" << "server.pem" << "server.key" << QByteArray() << int(TLS_SETUP_FILES_MISSING);
    QTest::newRow("CA missing") << "nothing.pem" << "server.pem" << "server.key" << QByteArray()
                                << int(TLS_SETUP_CA_UNREADABLE);
    // The file exists and is proper PEM but holds a key, so being able to open it must not be
    // enough.
    QTest::newRow("CA not a certificate") << "server.key" << "server.pem" << "server.key" << QByteArray()
                                          << int(TLS_SETUP_CA_UNREADABLE);
    QTest::newRow("certificate missing") << "ca.pem" << "nothing.pem" << "server.key" << QByteArray()
                                         << int(TLS_SETUP_CERT_UNREADABLE);
    QTest::newRow("key missing") << "ca.pem" << "server.pem" << "nothing.key" << QByteArray()
                                 << int(TLS_SETUP_KEY_UNREADABLE);
    QTest::newRow("key of another certificate") << "ca.pem" << "server.pem" << "operator.key" << QByteArray()
                                                << int(TLS_SETUP_KEY_MISMATCH);
    QTest::newRow("locked key, no password") << "ca.pem" << "server.pem" << "locked.key" << QByteArray()
                                             << int(TLS_SETUP_KEY_LOCKED);
    // A wrong password gives the same error as none at all: the key stays locked.
    QTest::newRow("locked key, wrong password") << "ca.pem" << "server.pem" << "locked.key" << QByteArray("nope")
                                                << int(TLS_SETUP_KEY_LOCKED);
    QTest::newRow("locked key, its password") << "ca.pem" << "server.pem" << "locked.key"
                                              << QByteArray("s3cret pass") << int(TLS_SETUP_OK);
    // Both encrypted forms of a PEM key must open with the password given in the setup.
    QTest::newRow("old-style locked key, its password") << "ca.pem" << "server.pem" << "locked-trad.key"
                                                        << QByteArray("s3cret pass") << int(TLS_SETUP_OK);
}

void TestTlsEngine::setupErrorsSayWhy()
{
    QFETCH(QString, strCa);
    QFETCH(QString, strCert);
    QFETCH(QString, strKey);
    QFETCH(QByteArray, objPassword);
    QFETCH(int, nError);

    // The server's key locked by openssl, in the PKCS#8 and in the older form.
    QByteArray objOut;
    // Made by the first row that runs and used by the ones after it. Both are copies of the
    // server's key, so once unlocked they fit server.pem.
    if (!QFile::exists(objCerts.Path("locked.key"))) {
        QVERIFY2(RunOpenssl({"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", objCerts.Key("server"), "-passout",
                             "pass:s3cret pass", "-out", objCerts.Path("locked.key")},
                            objOut),
                 objOut.constData());
        QVERIFY2(RunOpenssl({"ec", "-aes256", "-in", objCerts.Key("server"), "-passout", "pass:s3cret pass",
                             "-out", objCerts.Path("locked-trad.key")},
                            objOut),
                 objOut.constData());
    }
    TLS_SETUP_S stSetup;
    stSetup.bServer = true;
    // Path("") would give the folder itself, so an empty name has to stay empty to mean that no CA
    // was named.
    stSetup.strCAFile = strCa.isEmpty() ? QString() : objCerts.Path(strCa);
    stSetup.strCertFile = objCerts.Path(strCert);
    stSetup.strKeyFile = objCerts.Path(strKey);
    stSetup.objKeyPassword = objPassword;
    // Starts with an error on purpose, so the rows that succeed also prove that Create() sets
    // TLS_SETUP_OK itself.
    TLS_SETUP_ERR_EN enError = TLS_SETUP_LIBRARY;
    QString strFile;
    const std::shared_ptr<CTlsContext> pContext = CTlsContext::Create(stSetup, enError, strFile);
    QCOMPARE(int(enError), nError);
    // A context exists exactly when there was no error; callers may test either.
    QCOMPARE(pContext != nullptr, nError == TLS_SETUP_OK);
    if (nError == TLS_SETUP_OK)
        return;
    const QString strText = CTlsContext::SetupErrorLogText(enError, strFile);
    QVERIFY(!strText.isEmpty());
    // The file concerned is named; the password never is.
    if (nError != TLS_SETUP_FILES_MISSING)
        QVERIFY2(strText.endsWith(strFile) && !strFile.isEmpty(), qPrintable(strText));
    if (!objPassword.isEmpty())
        QVERIFY(!strText.contains(QString::fromLatin1(objPassword)));
}

void TestTlsEngine::pinTextIsRead_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bValid");
    QTest::addColumn<int>("nBytes");

    // 64 digits make the 32 bytes of a SHA-256 digest. The capital F at index 10 among small
    // letters checks that case does not matter.
    const QString strHex = QString(64, 'a').replace(10, 1, "F");
    QTest::newRow("plain hex") << strHex << true << 32;
    // The same digits in pairs, parted by colons and all in capitals.
    QTest::newRow("colons, as openssl prints it") << QString(QByteArray::fromHex(strHex.toLatin1()).toHex(':')).toUpper()
                                                 << true << 32;
    QTest::newRow("blanks around") << "  " + strHex + " " << true << 32;
    // No pin is a valid choice and gives zero bytes, and so does "--". The rows that are not valid
    // also leave zero bytes, so the result must be looked at, not just the size.
    QTest::newRow("none") << "" << true << 0;
    QTest::newRow("unset") << "--" << true << 0;
    // 40 digits are proper hex but make only 20 bytes, so the length alone refuses them.
    QTest::newRow("SHA-1 length") << QString(40, 'a') << false << 0;
    QTest::newRow("not hex") << QString(63, 'a') + "g" << false << 0;
}

void TestTlsEngine::unreadablePinFailsTheSetup()
{
    // Rather than go on unpinned.
    NET_LINK_PARA_S stPara;
    // SetupOf() returns no error of its own, so a pin it cannot read has to travel on in objPin in
    // a form that Create() refuses.
    stPara.LinkMode = 0;
    stPara.TlsPin = "not a fingerprint";
    TLS_SETUP_S stSetup = objCerts.Setup(false, "operator");
    // Only the pin is taken over; the files stay the good ones of the set, so nothing but the pin
    // can fail the setup.
    stSetup.objPin = CTlsContext::SetupOf(stPara).objPin;
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    QVERIFY(!CTlsContext::Create(stSetup, enError, strFile));
    QCOMPARE(int(enError), int(TLS_SETUP_BAD_PIN));
}

void TestTlsEngine::pinTextIsRead()
{
    QFETCH(QString, strText);
    QFETCH(bool, bValid);
    QFETCH(int, nBytes);
    QByteArray objPin;
    QCOMPARE(ParseTlsPin(strText, objPin), bValid);
    QCOMPARE(objPin.size(), nBytes);
    // A valid pin is written out and read again, which shows that the program's own text form is
    // one it accepts.
    if (nBytes != 0) {
        QByteArray objBack;
        QVERIFY(ParseTlsPin(TlsPinText(objPin), objBack));
        QCOMPARE(objBack, objPin);
    }
}

void TestTlsEngine::testCertificatesWork()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    QString strError;
    // The second role has a blank and a slash, which may stand in a certificate but not both in a
    // plain file name.
    const QStringList lstRoles{"operator", "read only/viewer"};
    QVERIFY2(MakeTestCertificates(objDir.path(), "plc.local", lstRoles, strError), qPrintable(strError));
    const QStringList lstFiles = TestCertificateFiles(lstRoles);
    // Fixes names and order: blank and slash each become "_", so "read only/viewer" gives
    // "client-read_only_viewer". The slash would otherwise point into a folder that does not
    // exist.
    QCOMPARE(lstFiles, QStringList({"ca.pem", "server.pem", "server.key", "client-operator.pem", "client-operator.key",
                                    "client-read_only_viewer.pem", "client-read_only_viewer.key"}));
    for (const QString &strFile : lstFiles) {
        const QFileInfo objInfo(objDir.filePath(strFile));
        QVERIFY2(objInfo.exists(), qPrintable(strFile));
        // Keys are the user's alone.
        if (strFile.endsWith(".key"))
            QCOMPARE(objInfo.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                              | QFile::WriteOther),
                     QFile::Permissions());
    }

    // openssl agrees: the chain holds, the server answers to its names, the role is there.
    QByteArray objOut;
    // Checks the purpose along with the chain, so a certificate good for clients only would not
    // pass as the server's.
    QVERIFY2(RunOpenssl({"verify", "-CAfile", objDir.filePath("ca.pem"), "-purpose", "sslserver", "-verify_hostname",
                         "plc.local", objDir.filePath("server.pem")},
                        objOut),
             objOut.constData());
    QVERIFY2(RunOpenssl({"verify", "-CAfile", objDir.filePath("ca.pem"), "-purpose", "sslserver", "-verify_ip",
                         "127.0.0.1", objDir.filePath("server.pem")},
                        objOut),
             objOut.constData());
    QVERIFY2(RunOpenssl({"verify", "-CAfile", objDir.filePath("ca.pem"), "-purpose", "sslclient",
                         objDir.filePath("client-operator.pem")},
                        objOut),
             objOut.constData());
    QVERIFY2(RunOpenssl({"x509", "-noout", "-text", "-in", objDir.filePath("client-read_only_viewer.pem")}, objOut),
             objOut.constData());
    // openssl prints the OID in numbers as it has no name for it, and the role must stand there in
    // its own spelling, not in that of the file name.
    QVERIFY2(objOut.contains("1.3.6.1.4.1.50316.802.1:") && objOut.contains("read only/viewer"), objOut.constData());

    // And they make a session with the role.
    TLS_SETUP_S stServer;
    stServer.bServer = true;
    stServer.strCAFile = objDir.filePath("ca.pem");
    stServer.strCertFile = objDir.filePath("server.pem");
    stServer.strKeyFile = objDir.filePath("server.key");
    // The copy keeps the CA file, so both sides trust the same CA; certificate and key are then
    // replaced.
    TLS_SETUP_S stClient = stServer;
    stClient.bServer = false;
    stClient.strCertFile = objDir.filePath("client-read_only_viewer.pem");
    stClient.strKeyFile = objDir.filePath("client-read_only_viewer.key");
    auto pServerCtx = ContextOf(stServer);
    auto pClientCtx = ContextOf(stClient);
    QVERIFY(pServerCtx && pClientCtx);
    CTlsSession objServer(pServerCtx);
    CTlsSession objClient(pClientCtx);
    Handshake(objClient, objServer);
    QVERIFY(objServer.IsSecured());
    // The role comes from the certificate, so blank and slash are back.
    QCOMPARE(objServer.PeerRole(), QString("read only/viewer"));

    // pymodbus takes them as they are: its TLS server with the server's
    // certificate, its TLS client with a role's, each checking the other.
    PeerProcess objServerPeer;
    const quint16 nPort = peers::FreeTcpPort();
    // Starting counts as done when the script has printed READY, so the client below does not
    // connect before the port is open.
    QVERIFY2(objServerPeer.start(peers::Python(),
                                 {peers::Script("pymodbus_tls_server.py"), "--port", QString::number(nPort), "--ca",
                                  objDir.filePath("ca.pem"), "--cert", objDir.filePath("server.pem"), "--key",
                                  objDir.filePath("server.key")},
                                 [&objServerPeer] { return objServerPeer.output().contains("READY"); }),
             qPrintable(objServerPeer.lastError()));
    PeerProcess objClientPeer;
    QVERIFY(objClientPeer.start(peers::Python(),
                                {peers::Script("pymodbus_tls_client.py"), "--port", QString::number(nPort), "--ca",
                                 objDir.filePath("ca.pem"), "--cert", objDir.filePath("client-operator.pem"), "--key",
                                 objDir.filePath("client-operator.key"), "--op", "read:2:3"}));
    QVERIFY(objClientPeer.waitForEnd(10000));
    // Values come back only when both handshakes succeeded, each library having accepted the
    // certificate of the other script.
    QCOMPARE(objClientPeer.output().trimmed(), QByteArray("OK 20 30 40"));

    // A folder that is not there is refused with its name.
    QVERIFY(!MakeTestCertificates(objDir.filePath("missing"), "x", {}, strError));
    QVERIFY(strError.contains("missing"));
}

// Runs the slots with a QCoreApplication and no display, which is enough for the event loops and
// processes used here.
QTEST_GUILESS_MAIN(TestTlsEngine)
#include "tst_tlsengine.moc"

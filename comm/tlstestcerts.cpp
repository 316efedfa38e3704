/*
 * Makes a small set of X.509 certificates with OpenSSL and stores them as PEM files.
 * MakeTestCertificates drives the work: MakeTlsCertificate builds a self-signed CA, then takes
 * that pair back as issuer for the server and client certificates. Pairs travel between these
 * calls as PEM text, so the issuer is parsed again for each certificate it signs. The file names
 * from TestCertificateFiles and the collected contents are matched by position, so both lists must
 * keep the same order. A failure stops the run and leaves its reason in strError.
 */
#include "comm/tlstestcerts.h"

#include "comm/tlscert.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Overload resolution picks the release function by OpenSSL type. A new type needs an overload
// here before TlsOwned can hold it.
struct TLS_CERT_FREE_S
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(X509_EXTENSION *p) const { X509_EXTENSION_free(p); }
    void operator()(ASN1_OBJECT *p) const { ASN1_OBJECT_free(p); }
    // ASN1_STRING: octet and UTF-8 strings alike.
    void operator()(ASN1_STRING *p) const { ASN1_STRING_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
};
// Owners lend raw pointers with get(). The X509 setters used below copy the object or take their
// own reference, so the owner still frees its own.
template <typename T>
using TlsOwned = std::unique_ptr<T, TLS_CERT_FREE_S>;

constexpr int TLS_SERIAL_BYTES = 16;
constexpr qint64 TLS_SECONDS_PER_DAY = 86400;

// Reports the oldest queued error, usually the one nearest the cause, and drops the rest so they
// cannot turn up in a later message. Without a reason text the result is pWhat alone.
QString LibraryError(const char *pWhat)
{
    const unsigned long nErr = ERR_get_error();
    ERR_clear_error();
    const char *pReason = nErr != 0 ? ERR_reason_error_string(nErr) : nullptr;
    return QString::fromLatin1(pWhat) + (pReason ? QStringLiteral(": ") + QString::fromLatin1(pReason) : QString());
}

// pValue uses OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context supplies the
// certificates that "hash" and "keyid" values are computed from; with no configuration database, a
// value cannot refer to a section.
bool AddExtension(X509 *pCert, X509 *pIssuer, int nNid, const char *pValue)
{
    X509V3_CTX stCtx;
    X509V3_set_ctx_nodb(&stCtx);
    X509V3_set_ctx(&stCtx, pIssuer, pCert, nullptr, nullptr, 0);
    TlsOwned<X509_EXTENSION> pExt(X509V3_EXT_conf_nid(nullptr, &stCtx, nNid, pValue));
    return pExt && X509_add_ext(pCert, pExt.get(), -1) == 1;
}

bool AddRoleExtension(X509 *pCert, const QString &strRole)
{
    // The 1 accepts only the dotted numeric form of the OID, not a registered name.
    TlsOwned<ASN1_OBJECT> pOid(OBJ_txt2obj(MODBUS_ROLE_OID, 1));
    TlsOwned<ASN1_UTF8STRING> pRole(ASN1_UTF8STRING_new());
    const QByteArray objRole = strRole.toUtf8();
    if (!pOid || !pRole || ASN1_STRING_set(pRole.get(), objRole.constData(), objRole.size()) != 1)
        return false;
    // A null pDer makes the encoder allocate the buffer. The extension value is the DER form, tag
    // and length included: the role "Operator" has 8 bytes, so nDer is 10. The octet string copies
    // those bytes, so the buffer is freed before bSet is tested, on success and failure alike.
    unsigned char *pDer = nullptr;
    const int nDer = i2d_ASN1_UTF8STRING(pRole.get(), &pDer);
    if (nDer <= 0)
        return false;
    TlsOwned<ASN1_OCTET_STRING> pValue(ASN1_OCTET_STRING_new());
    const bool bSet = pValue && ASN1_OCTET_STRING_set(pValue.get(), pDer, nDer) == 1;
    OPENSSL_free(pDer);
    if (!bSet)
        return false;
    // The 0 marks the extension as not critical, so a peer that does not know it can still accept
    // the certificate.
    TlsOwned<X509_EXTENSION> pExt(X509_EXTENSION_create_by_OBJ(nullptr, pOid.get(), 0, pValue.get()));
    return pExt && X509_add_ext(pCert, pExt.get(), -1) == 1;
}

QString SubjectAltNames(const QStringList &lstHostNames)
{
    QStringList lstNames;
    for (const QString &strName : lstHostNames) {
        if (strName.isEmpty())
            continue;
        lstNames << (QHostAddress(strName).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + strName;
    }
    return lstNames.join(QLatin1Char(','));
}

// Runs one of the two writers below against a memory buffer; an empty result means failure. The
// returned array is a deep copy, needed because pData points into the BIO, which is freed on
// return.
QByteArray PemOf(int (*fnWrite)(BIO *, void *), void *pObject)
{
    TlsOwned<BIO> pOut(BIO_new(BIO_s_mem()));
    if (!pOut || fnWrite(pOut.get(), pObject) != 1)
        return QByteArray();
    char *pData = nullptr;
    const long nSize = BIO_get_mem_data(pOut.get(), &pData);
    return QByteArray(pData, int(nSize));
}

// Fits the void pointer signature PemOf expects. The compiler cannot check the cast, so the caller
// must pair this writer with an X509.
int WriteCertPem(BIO *pOut, void *pCert)
{
    return PEM_write_bio_X509(pOut, static_cast<X509 *>(pCert));
}

// No cipher and no passphrase are given, so the key is written unencrypted; WriteFile's bPrivate
// restricts who can read it.
int WriteKeyPem(BIO *pOut, void *pKey)
{
    return PEM_write_bio_PrivateKey(pOut, static_cast<EVP_PKEY *>(pKey), nullptr, nullptr, 0, nullptr, nullptr);
}

bool WriteFile(const QString &strPath, const QByteArray &objData, bool bPrivate, QString &strError)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a return
    // before that leaves an existing file as it was.
    QSaveFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly)) {
        strError = objFile.errorString() + QStringLiteral(": ") + strPath;
        return false;
    }
    // A key is the user's alone from the start, never readable by others for a moment.
    if (bPrivate)
        objFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (objFile.write(objData) != objData.size() || !objFile.commit()) {
        strError = objFile.errorString() + QStringLiteral(": ") + strPath;
        return false;
    }
    return true;
}

} // namespace

// Fills in names, dates and extensions, then signs, then converts to PEM. stMade is untouched
// until signing has succeeded.
bool MakeTlsCertificate(const TLS_CERT_REQ_S &stReq, const TLS_CERT_PAIR_S *pIssuer, TLS_CERT_PAIR_S &stMade,
                        QString &strError)
{
    // Errors left on this thread's queue by earlier calls would otherwise be reported as the
    // reason here.
    ERR_clear_error();
    TlsOwned<EVP_PKEY> pKey(EVP_EC_gen("P-256"));
    TlsOwned<X509> pCert(X509_new());
    if (!pKey || !pCert) {
        strError = LibraryError("no key could be made");
        return false;
    }

    // The issuer's certificate and key, or this one's own for a self-signed CA.
    TlsOwned<X509> pIssuerCert;
    TlsOwned<EVP_PKEY> pIssuerKey;
    if (pIssuer) {
        TlsOwned<BIO> pCertIn(BIO_new_mem_buf(pIssuer->objCertPem.constData(), pIssuer->objCertPem.size()));
        TlsOwned<BIO> pKeyIn(BIO_new_mem_buf(pIssuer->objKeyPem.constData(), pIssuer->objKeyPem.size()));
        pIssuerCert.reset(pCertIn ? PEM_read_bio_X509(pCertIn.get(), nullptr, nullptr, nullptr) : nullptr);
        pIssuerKey.reset(pKeyIn ? PEM_read_bio_PrivateKey(pKeyIn.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!pIssuerCert || !pIssuerKey) {
            strError = LibraryError("the issuer cannot be read");
            return false;
        }
    }
    // These pointers own nothing. For a self-signed certificate pSigner is the certificate still
    // being built, so its subject must be set before it is copied as issuer name.
    X509 *pSigner = pIssuer ? pIssuerCert.get() : pCert.get();
    EVP_PKEY *pSignKey = pIssuer ? pIssuerKey.get() : pKey.get();

    unsigned char arrSerial[TLS_SERIAL_BYTES];
    RAND_bytes(arrSerial, TLS_SERIAL_BYTES);
    arrSerial[0] &= 0x7F;   // a positive number
    TlsOwned<BIGNUM> pSerial(BN_bin2bn(arrSerial, TLS_SERIAL_BYTES, nullptr));
    // By default the span is 825 * 86400 = 71280000 seconds. It counts from the start date, so
    // with the default start an hour ago the certificate ends 71276400 seconds from now.
    const qint64 nValidFor = stReq.nValidForSecs != 0 ? stReq.nValidForSecs : TLS_TEST_CERT_DAYS * TLS_SECONDS_PER_DAY;
    const QByteArray objName = stReq.strCommonName.toUtf8();
    // This is the certificate's own name object: adding the entry changes the certificate
    // directly, and it must not be freed here.
    X509_NAME *pName = X509_get_subject_name(pCert.get());
    // The version field counts from zero, so 2 means X.509 v3, which extensions require. The chain
    // stops at the first step that fails.
    bool bDone = X509_set_version(pCert.get(), 2) == 1 && pSerial
                 && BN_to_ASN1_INTEGER(pSerial.get(), X509_get_serialNumber(pCert.get()))
                 && X509_gmtime_adj(X509_getm_notBefore(pCert.get()), long(stReq.nValidFromSecs))
                 && X509_gmtime_adj(X509_getm_notAfter(pCert.get()), long(stReq.nValidFromSecs + nValidFor))
                 && X509_set_pubkey(pCert.get(), pKey.get()) == 1
                 && X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_UTF8,
                                               reinterpret_cast<const unsigned char *>(objName.constData()),
                                               objName.size(), -1, 0) == 1
                 && X509_set_issuer_name(pCert.get(), X509_get_subject_name(pSigner)) == 1;
    if (bDone && stReq.bCA) {
        bDone = AddExtension(pCert.get(), pSigner, NID_basic_constraints, "critical,CA:TRUE")
                && AddExtension(pCert.get(), pSigner, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else if (bDone) {
        bDone = AddExtension(pCert.get(), pSigner, NID_basic_constraints, "critical,CA:FALSE")
                && AddExtension(pCert.get(), pSigner, NID_key_usage, "critical,digitalSignature")
                && AddExtension(pCert.get(), pSigner, NID_ext_key_usage, stReq.bServer ? "serverAuth" : "clientAuth");
        // An empty list adds no extension at all.
        const QString strAltNames = SubjectAltNames(stReq.lstHostNames);
        if (bDone && !strAltNames.isEmpty())
            bDone = AddExtension(pCert.get(), pSigner, NID_subject_alt_name, strAltNames.toLatin1().constData());
    }
    // The key identifier hashes the public key, so the key must already be set. "keyid:always"
    // fails if the issuer has no such identifier; a CA made here has one.
    if (bDone)
        bDone = AddExtension(pCert.get(), pSigner, NID_subject_key_identifier, "hash")
                && (!pIssuer || AddExtension(pCert.get(), pSigner, NID_authority_key_identifier, "keyid:always"));
    if (bDone && stReq.bWithRole)
        bDone = AddRoleExtension(pCert.get(), stReq.strRole);
    // The signature covers every field and extension, so nothing may change after it. X509_sign
    // returns the signature's size, hence the test against zero.
    if (!bDone || X509_sign(pCert.get(), pSignKey, EVP_sha256()) <= 0) {
        strError = LibraryError("the certificate cannot be made");
        return false;
    }
    stMade.objCertPem = PemOf(WriteCertPem, pCert.get());
    stMade.objKeyPem = PemOf(WriteKeyPem, pKey.get());
    if (stMade.objCertPem.isEmpty() || stMade.objKeyPem.isEmpty()) {
        strError = LibraryError("the certificate cannot be written");
        return false;
    }
    return true;
}

QString RoleFileName(const QString &strRole)
{
    QString strName = strRole;
    for (QChar &chValue : strName) {
        // The range test comes first because isLetterOrNumber also accepts letters outside ASCII.
        // "Plant A/2" becomes "Plant_A_2".
        const bool bKept = (chValue.unicode() < 0x80 && chValue.isLetterOrNumber()) || chValue == QLatin1Char('-')
                           || chValue == QLatin1Char('_');
        if (!bKept)
            chValue = QLatin1Char('_');
    }
    return strName;
}

// MakeTestCertificates relies on this order: three fixed files, then certificate before key for
// each client. Two roles give seven names.
QStringList TestCertificateFiles(const QStringList &lstRoles)
{
    QStringList lstFiles{QStringLiteral("ca.pem"), QStringLiteral("server.pem"), QStringLiteral("server.key")};
    if (lstRoles.isEmpty())
        return lstFiles << QStringLiteral("client.pem") << QStringLiteral("client.key");
    for (const QString &strRole : lstRoles) {
        const QString strBase = QStringLiteral("client-") + RoleFileName(strRole);
        lstFiles << strBase + QStringLiteral(".pem") << strBase + QStringLiteral(".key");
    }
    return lstFiles;
}

bool MakeTestCertificates(const QString &strFolder, const QString &strServerName, const QStringList &lstRoles,
                          QString &strError)
{
    const QDir objDir(strFolder);
    // The empty path is tested separately because QDir takes it as the current directory, which
    // would pass exists().
    if (strFolder.isEmpty() || !objDir.exists()) {
        strError = QStringLiteral("no such folder: ") + strFolder;
        return false;
    }
    const QStringList lstFiles = TestCertificateFiles(lstRoles);

    TLS_CERT_REQ_S stCaReq;
    stCaReq.strCommonName = QStringLiteral("Korvant Test CA");
    stCaReq.bCA = true;
    TLS_CERT_PAIR_S stCa;
    if (!MakeTlsCertificate(stCaReq, nullptr, stCa, strError))
        return false;

    TLS_CERT_REQ_S stServerReq;
    stServerReq.strCommonName = strServerName.isEmpty() ? QStringLiteral("localhost") : strServerName;
    stServerReq.bServer = true;
    stServerReq.lstHostNames << stServerReq.strCommonName << QStringLiteral("127.0.0.1");
    stServerReq.lstHostNames.removeDuplicates();
    TLS_CERT_PAIR_S stServer;
    if (!MakeTlsCertificate(stServerReq, &stCa, stServer, strError))
        return false;

    QList<TLS_CERT_PAIR_S> lstClients;
    // One empty entry makes the loop run once and produce the client without a role.
    const QStringList lstClientRoles = lstRoles.isEmpty() ? QStringList{QString()} : lstRoles;
    for (const QString &strRole : lstClientRoles) {
        TLS_CERT_REQ_S stClientReq;
        stClientReq.strCommonName = strRole.isEmpty() ? QStringLiteral("Korvant Test Client")
                                                      : QStringLiteral("Korvant Test Client ") + strRole;
        stClientReq.bWithRole = !strRole.isEmpty();
        stClientReq.strRole = strRole;
        TLS_CERT_PAIR_S stClient;
        if (!MakeTlsCertificate(stClientReq, &stCa, stClient, strError))
            return false;
        lstClients << stClient;
    }

    // Every certificate is made before the first file is written.
    QList<QPair<QByteArray, bool>> lstContents{{stCa.objCertPem, false},
                                               {stServer.objCertPem, false},
                                               {stServer.objKeyPem, true}};
    // Must follow the order of TestCertificateFiles; the flag marks keys for owner-only
    // permissions.
    for (const TLS_CERT_PAIR_S &stClient : qAsConst(lstClients))
        lstContents << qMakePair(stClient.objCertPem, false) << qMakePair(stClient.objKeyPem, true);
    // Stops at the first file that fails; the files before it stay written.
    for (int i = 0; i < lstFiles.size(); ++i) {
        if (!WriteFile(objDir.filePath(lstFiles.at(i)), lstContents.at(i).first, lstContents.at(i).second, strError))
            return false;
    }
    return true;
}

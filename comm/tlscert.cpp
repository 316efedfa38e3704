/*
 * Turns an X509 certificate into values the TLS setup and verify callbacks can compare or show:
 * subject text, role, SHA-256 digest. Role reading is strict: TlsRoleFormOf classifies the
 * extension, and TlsRoleOf reduces that to yes or no. ParseTlsPin and TlsPinText convert between
 * typed text and the raw bytes TlsFingerprint yields, so a pin can be compared byte for byte. The
 * functions share no state and leave the certificate with the caller.
 */
#include "comm/tlscert.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <memory>

namespace {

struct TLS_BIO_FREE_S
{
    void operator()(BIO *pBio) const { BIO_free(pBio); }
};

} // namespace

QString TlsSubjectText(X509 *pCert)
{
    if (!pCert)
        return QString();
    std::unique_ptr<BIO, TLS_BIO_FREE_S> pOut(BIO_new(BIO_s_mem()));
    if (!pOut)
        return QString();
    // RFC 2253 with UTF-8 kept as it is, not escaped byte by byte.
    X509_NAME_print_ex(pOut.get(), X509_get_subject_name(pCert), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *pData = nullptr;
    // pData points into the BIO's own memory, so the text must be copied out before pOut is freed.
    const long nSize = BIO_get_mem_data(pOut.get(), &pData);
    return QString::fromUtf8(pData, int(nSize)).left(TLS_PEER_TEXT_MAX);
}

// An empty strRole does not mean that no role is present: an empty UTF8String still gives
// TLS_ROLE_ONE, so go by the returned form.
TLS_ROLE_FORM_EN TlsRoleFormOf(X509 *pCert, QString &strRole)
{
    strRole.clear();
    if (!pCert)
        return TLS_ROLE_NONE;
    ASN1_OBJECT *pOid = OBJ_txt2obj(MODBUS_ROLE_OID, 1);
    if (!pOid)
        return TLS_ROLE_NONE;
    const int nIndex = X509_get_ext_by_OBJ(pCert, pOid, -1);
    // The search resumes after nIndex, so a hit here is a second extension.
    const bool bTwice = nIndex >= 0 && X509_get_ext_by_OBJ(pCert, pOid, nIndex) >= 0;
    ASN1_OBJECT_free(pOid);
    if (nIndex < 0)
        return TLS_ROLE_NONE;
    if (bTwice)
        return TLS_ROLE_TWICE;
    X509_EXTENSION *pExt = X509_get_ext(pCert, nIndex);
    if (X509_EXTENSION_get_critical(pExt) != 0)
        return TLS_ROLE_CRITICAL;
    const ASN1_OCTET_STRING *pValue = X509_EXTENSION_get_data(pExt);
    const unsigned char *pDer = ASN1_STRING_get0_data(pValue);
    const long nDer = ASN1_STRING_length(pValue);
    // Decoding moves pDer past the string: 0C 02 6F 70 gives "op" and advances 4 bytes. With a
    // fifth byte in the value, pDer stops short of the end and the form is TLS_ROLE_TRAILING.
    ASN1_UTF8STRING *pRole = d2i_ASN1_UTF8STRING(nullptr, &pDer, nDer);
    if (!pRole)
        return TLS_ROLE_NOT_UTF8;
    // The whole extension value is the one string, nothing after it.
    const bool bWhole = pDer == ASN1_STRING_get0_data(pValue) + nDer;
    if (bWhole)
        strRole = QString::fromUtf8(reinterpret_cast<const char *>(ASN1_STRING_get0_data(pRole)),
                                    ASN1_STRING_length(pRole));
    ASN1_UTF8STRING_free(pRole);
    return bWhole ? TLS_ROLE_ONE : TLS_ROLE_TRAILING;
}

bool TlsRoleOf(X509 *pCert, QString &strRole)
{
    if (TlsRoleFormOf(pCert, strRole) == TLS_ROLE_ONE)
        return true;
    strRole.clear();
    return false;
}

QString TlsShownText(const QString &strText)
{
    QString strShown;
    strShown.reserve(strText.size());
    for (const QChar chText : strText) {
        const ushort nCode = chText.unicode();
        if (nCode < 0x20 || (nCode >= 0x7F && nCode <= 0x9F))
            strShown += QStringLiteral("\\x") + QString::number(nCode, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            strShown += chText;
    }
    return strShown;
}

QByteArray TlsFingerprint(X509 *pCert)
{
    unsigned char arrDigest[EVP_MAX_MD_SIZE];
    unsigned int nSize = 0;
    // The empty result of a failure cannot equal a pin that is set, so VerifyWithPin then refuses
    // the certificate.
    if (!pCert || X509_digest(pCert, EVP_sha256(), arrDigest, &nSize) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(arrDigest), int(nSize));
}

// objPin is empty after a refusal too, so callers must check the result to tell a bad pin from
// none.
bool ParseTlsPin(const QString &strText, QByteArray &objPin)
{
    objPin.clear();
    QString strHex = strText.trimmed();
    if (strHex.isEmpty() || strHex == QLatin1String("--"))
        return true;
    strHex.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    constexpr int SHA256_HEX = 64;
    if (strHex.size() != SHA256_HEX)
        return false;
    for (const QChar chDigit : qAsConst(strHex)) {
        if (!std::isxdigit(chDigit.toLatin1()))
            return false;
    }
    // 64 digits make the 32 bytes CTlsContext::Create demands.
    objPin = QByteArray::fromHex(strHex.toLatin1());
    return true;
}

QString TlsPinText(const QByteArray &objPin)
{
    return QString::fromLatin1(objPin.toHex(':'));
}

/*
 * Derives a salted digest from a password and packs it, with all that is needed to repeat the
 * derivation, into one text. Verification takes that text apart, checks each field, derives a
 * digest from the candidate with the stored salt and work factor, and compares the two.
 */
#include "app/passwordhash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// Written into each stored form and compared on verifying, so changing it would make existing
// hashes fail.
const QString ALGORITHM_NAME = QStringLiteral("pbkdf2-sha256");
constexpr int SALT_SIZE = 16;
constexpr int DIGEST_SIZE = 32;
// Bounds on a stored work factor: below the minimum is too weak to accept,
// above the maximum would stall the program on a tampered file.
constexpr int MIN_ITERATIONS = 100000;
constexpr int MAX_ITERATIONS = 10000000;

bool DecodeBase64(const QString &strText, int nSize, QByteArray &objOut)
{
    // Strict decoding: by default Qt would skip illegal characters. A character outside Latin-1
    // becomes '?', which is not Base64 and fails too.
    const QByteArray::FromBase64Result objResult =
        QByteArray::fromBase64Encoding(strText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!objResult || objResult.decoded.size() != nSize)
        return false;
    objOut = objResult.decoded;
    return true;
}

// An empty result means that OpenSSL reported a failure.
QByteArray Pbkdf2Sha256(const QByteArray &objPassword, const QByteArray &objSalt, int nIterations)
{
    QByteArray objDigest(DIGEST_SIZE, '\0');
    const int nOk = PKCS5_PBKDF2_HMAC(objPassword.constData(), objPassword.size(),
                                      reinterpret_cast<const unsigned char *>(objSalt.constData()),
                                      objSalt.size(), nIterations, EVP_sha256(), DIGEST_SIZE,
                                      reinterpret_cast<unsigned char *>(objDigest.data()));
    return nOk == 1 ? objDigest : QByteArray();
}

} // namespace

QString HashPassword(const QString &strPassword)
{
    quint32 aSaltWords[SALT_SIZE / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(aSaltWords);
    const QByteArray objSalt(reinterpret_cast<const char *>(aSaltWords), SALT_SIZE);
    const QByteArray objDigest = Pbkdf2Sha256(strPassword.toUtf8(), objSalt, PASSWORD_HASH_ITERATIONS);
    // Base64 has no '$', so the fields can be split apart again without doubt.
    return QString("$%1$%2$%3$%4")
        .arg(ALGORITHM_NAME)
        .arg(PASSWORD_HASH_ITERATIONS)
        .arg(QString::fromLatin1(objSalt.toBase64()), QString::fromLatin1(objDigest.toBase64()));
}

bool VerifyPasswordHash(const QString &strStored, const QString &strCandidate)
{
    // "$name$iterations$salt$digest" splits into an empty first part and four fields.
    const QStringList objParts = strStored.split('$');
    if (objParts.size() != 5 || !objParts[0].isEmpty() || objParts[1] != ALGORITHM_NAME)
        return false;
    bool bOk = false;
    // The count comes from the stored text, so hashes made with another count within the bounds
    // still verify after PASSWORD_HASH_ITERATIONS changes.
    const int nIterations = objParts[2].toInt(&bOk);
    if (!bOk || nIterations < MIN_ITERATIONS || nIterations > MAX_ITERATIONS)
        return false;
    QByteArray objSalt;
    QByteArray objDigest;
    if (!DecodeBase64(objParts[3], SALT_SIZE, objSalt) || !DecodeBase64(objParts[4], DIGEST_SIZE, objDigest))
        return false;

    const QByteArray objCandidate = Pbkdf2Sha256(strCandidate.toUtf8(), objSalt, nIterations);
    // The size is checked first, because the comparison reads 32 bytes and a failed derivation has
    // none.
    return objCandidate.size() == DIGEST_SIZE
           && CRYPTO_memcmp(objCandidate.constData(), objDigest.constData(), DIGEST_SIZE) == 0;
}

#include "app/platform/secretprotect.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KEY_BYTES = 32;
constexpr int NONCE_BYTES = 12;
constexpr int TAG_BYTES = 16;
// Marks the blob layout: magic | nonce | ciphertext | tag.
const QByteArray BLOB_MAGIC = QByteArrayLiteral("KVS1");
// Binds every blob to this use, so a key file shared by accident with
// another program cannot open ours or be fed its blobs.
const QByteArray BLOB_AAD = QByteArrayLiteral("korvant secret v1");

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *pCtx) const { EVP_CIPHER_CTX_free(pCtx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Serialises the creation of the key file within the process. The key is
// read from its file on every use rather than cached, so a key file that is
// removed or replaced while the program runs is never outlived by a key
// that no later run could find.
QMutex g_mtxKeyFile;

bool ReadKeyFile(const QString &strPath, QByteArray &baKey)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Secret Key File Failed:" << strPath << objFile.errorString();
        return false;
    }
    baKey = objFile.read(KEY_BYTES + 1);
    if (baKey.size() != KEY_BYTES) {
        qDebug().noquote() << "Secret Key File Invalid:" << strPath;
        OPENSSL_cleanse(baKey.data(), size_t(baKey.size()));
        baKey.clear();
        return false;
    }
    return true;
}

bool MakeUserDir(const QString &strDir)
{
    QDir objDir;
    if (objDir.exists(strDir))
        return true;
    // Parents the user lacks (a fresh ~/.config) are made private as well.
    const mode_t nOldMask = ::umask(077);
    const bool bMade = objDir.mkpath(strDir);
    ::umask(nOldMask);
    return bMade;
}

// Writes a new random key beside the final name and links it into place, so
// a second process never reads a half-written key and the first key made
// wins; a key that exists is never replaced.
bool CreateKeyFile(const QString &strPath)
{
    const QString strDir = QFileInfo(strPath).absolutePath();
    if (!MakeUserDir(strDir)) {
        qDebug().noquote() << "Secret Key Folder Failed:" << strDir;
        return false;
    }

    unsigned char arrKey[KEY_BYTES];
    if (RAND_bytes(arrKey, KEY_BYTES) != 1)
        return false;

    QByteArray baTemp = QFile::encodeName(strDir + QStringLiteral("/.secret.key.XXXXXX"));
    const int nFd = ::mkstemp(baTemp.data()); // mode 0600
    bool bWritten = nFd >= 0;
    if (bWritten) {
        bWritten = ::write(nFd, arrKey, KEY_BYTES) == KEY_BYTES && ::fsync(nFd) == 0;
        bWritten = (::close(nFd) == 0) && bWritten;
    }
    OPENSSL_cleanse(arrKey, KEY_BYTES);

    bool bLinked = false;
    if (bWritten) {
        const QByteArray baFinal = QFile::encodeName(strPath);
        bLinked = ::link(baTemp.constData(), baFinal.constData()) == 0 || errno == EEXIST;
    }
    if (nFd >= 0)
        ::unlink(baTemp.constData());
    if (!bLinked)
        qDebug().noquote() << "Secret Key File Failed:" << strPath << std::strerror(errno);
    return bLinked;
}

bool UserKey(QByteArray &baKey)
{
    const QString strPath = SecretKeyFilePath();
    QMutexLocker objLock(&g_mtxKeyFile);
    if (!QFile::exists(strPath) && !CreateKeyFile(strPath))
        return false;
    return ReadKeyFile(strPath, baKey);
}

auto Bytes(const QByteArray &ba)
{
    return reinterpret_cast<const unsigned char *>(ba.constData());
}

auto Bytes(QByteArray &ba)
{
    return reinterpret_cast<unsigned char *>(ba.data());
}

} // namespace

QString SecretKeyFilePath()
{
    QString strBase = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the base-directory rules and ignored.
    if (strBase.isEmpty() || QDir::isRelativePath(strBase))
        strBase = QDir::homePath() + QStringLiteral("/.config");
    return strBase + QStringLiteral("/korvant/secret.key");
}

QByteArray ProtectSecret(const QByteArray &baPlain)
{
    QByteArray baKey;
    if (!UserKey(baKey))
        return QByteArray();

    QByteArray baBlob = BLOB_MAGIC;
    baBlob.resize(BLOB_MAGIC.size() + NONCE_BYTES + baPlain.size() + TAG_BYTES);
    unsigned char *pNonce = Bytes(baBlob) + BLOB_MAGIC.size();
    unsigned char *pCipher = pNonce + NONCE_BYTES;
    unsigned char *pTag = pCipher + baPlain.size();
    if (RAND_bytes(pNonce, NONCE_BYTES) != 1)
        return QByteArray();

    CipherCtx pCtx(EVP_CIPHER_CTX_new());
    int nLen = 0;
    const bool bSealed = pCtx
        && EVP_EncryptInit_ex(pCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(pCtx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1
        && EVP_EncryptInit_ex(pCtx.get(), nullptr, nullptr, Bytes(baKey), pNonce) == 1
        && EVP_EncryptUpdate(pCtx.get(), nullptr, &nLen, Bytes(BLOB_AAD), BLOB_AAD.size()) == 1
        && EVP_EncryptUpdate(pCtx.get(), pCipher, &nLen, Bytes(baPlain), baPlain.size()) == 1
        && EVP_EncryptFinal_ex(pCtx.get(), pCipher + nLen, &nLen) == 1
        && EVP_CIPHER_CTX_ctrl(pCtx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, pTag) == 1;
    OPENSSL_cleanse(baKey.data(), size_t(baKey.size()));
    return bSealed ? baBlob : QByteArray();
}

bool UnprotectSecret(const QByteArray &baBlob, QByteArray &baPlain)
{
    baPlain.clear();
    const int nCipherLen = baBlob.size() - BLOB_MAGIC.size() - NONCE_BYTES - TAG_BYTES;
    if (nCipherLen < 0 || !baBlob.startsWith(BLOB_MAGIC))
        return false;

    QByteArray baKey;
    if (!UserKey(baKey))
        return false;

    const unsigned char *pNonce = Bytes(baBlob) + BLOB_MAGIC.size();
    const unsigned char *pCipher = pNonce + NONCE_BYTES;
    QByteArray baTag = baBlob.right(TAG_BYTES);
    QByteArray baOut(nCipherLen, '\0');
    CipherCtx pCtx(EVP_CIPHER_CTX_new());
    int nLen = 0;
    const bool bOpened = pCtx
        && EVP_DecryptInit_ex(pCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(pCtx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1
        && EVP_DecryptInit_ex(pCtx.get(), nullptr, nullptr, Bytes(baKey), pNonce) == 1
        && EVP_DecryptUpdate(pCtx.get(), nullptr, &nLen, Bytes(BLOB_AAD), BLOB_AAD.size()) == 1
        && EVP_DecryptUpdate(pCtx.get(), Bytes(baOut), &nLen, pCipher, nCipherLen) == 1
        && EVP_CIPHER_CTX_ctrl(pCtx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, Bytes(baTag)) == 1
        // The tag is checked here: a foreign key or a changed byte fails.
        && EVP_DecryptFinal_ex(pCtx.get(), Bytes(baOut) + nLen, &nLen) == 1;
    OPENSSL_cleanse(baKey.data(), size_t(baKey.size()));
    if (!bOpened) {
        OPENSSL_cleanse(baOut.data(), size_t(baOut.size()));
        return false;
    }
    baPlain = baOut;
    return true;
}

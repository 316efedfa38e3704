/*
 * Turns secrets into sealed Base64 text for a profile and back: KeepProtectedText first tries the
 * text it was handed through UnprotectText, and seals anew only when that does not give the
 * current secret.
 */
#include "model/profilesecret.h"

#include "app/platform/secretprotect.h"

#include <QByteArray>
#include <QDebug>

QString KeepProtectedText(const QString &strPlain, QString &strKept)
{
    if (strPlain.isEmpty()) {
        strKept.clear();
        return QString();
    }
    QString strOpened;
    if (!strKept.isEmpty() && UnprotectText(strKept, strOpened) && strOpened == strPlain)
        return strKept;

    const QByteArray baBlob = ProtectSecret(strPlain.toUtf8());
    if (baBlob.isEmpty()) {
        // Better no secret in the file than a readable one.
        qDebug() << "Protect Secret Failed";
        strKept.clear();
        return QString();
    }
    strKept = QString::fromLatin1(baBlob.toBase64());
    return strKept;
}

void CleanseText(QString &strSecret)
{
    // Only this string's own copy is wiped: a shared one belongs to others too.
    if (!strSecret.isEmpty() && strSecret.isDetached()) {
        // Volatile keeps the compiler from dropping these writes as dead, since the string is
        // cleared right after.
        volatile ushort *pChars = reinterpret_cast<volatile ushort *>(strSecret.data());
        for (int i = 0; i < strSecret.size(); ++i)
            pChars[i] = 0;
    }
    strSecret.clear();
}

bool UnprotectText(const QString &strProtected, QString &strPlain)
{
    strPlain.clear();
    // With AbortOnBase64DecodingErrors a stray character makes the decoding fail; by default it
    // would be skipped and the rest decoded.
    const auto stDecoded = QByteArray::fromBase64Encoding(
        strProtected.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray baPlain;
    if (!stDecoded || !UnprotectSecret(stDecoded.decoded, baPlain))
        return false;
    strPlain = QString::fromUtf8(baPlain);
    return true;
}

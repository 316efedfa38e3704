/*
 * Turns the role table text into a list and back, and decides from that list what a client may do.
 * Parsing splits at the separators before decoding a name, which works because writing encodes
 * those characters inside names. The access found by TlsAccessOf tells a caller whether requests
 * need the TlsReadOnlyAllows check.
 */
#include "model/tlsroles.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace {

// The percent sign is reserved too, or a role literally named "a%3D" would come back as "a=".
const QByteArray RESERVED_CHARS = "%=;";

QString EncodeRole(const QString &strRole)
{
    QByteArray objOut;
    for (const char chByte : strRole.toUtf8()) {
        if (RESERVED_CHARS.contains(chByte))
            objOut += '%' + QByteArray(1, chByte).toHex().toUpper();
        else
            objOut += chByte;
    }
    return QString::fromUtf8(objOut);
}

QString DecodeRole(const QString &strText)
{
    return QUrl::fromPercentEncoding(strText.toUtf8());
}

} // namespace

QList<TLS_ROLE_S> ParseTlsRoles(const QString &strText)
{
    QList<TLS_ROLE_S> lstRoles;
    const QStringList lstEntries = strText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &strEntry : lstEntries) {
        // The last sign splits the entry, so a hand-written "a=b=rw" gives role "a=b". A missing
        // sign (-1) or an empty name (0) drops the entry.
        const int nSign = strEntry.lastIndexOf(QLatin1Char('='));
        if (nSign <= 0)
            continue;
        const QString strAccess = strEntry.mid(nSign + 1).trimmed();
        TLS_ROLE_S stRole;
        stRole.strRole = DecodeRole(strEntry.left(nSign));
        if (strAccess == QLatin1String("rw"))
            stRole.enAccess = TLS_ACCESS_READ_WRITE;
        else if (strAccess != QLatin1String("r"))
            continue;
        // The first valid entry wins: "a=r;a=rw" leaves a read only, while in "a=x;a=rw" the bad
        // entry was already skipped and a gets read and write.
        bool bListed = false;
        for (const TLS_ROLE_S &stOther : qAsConst(lstRoles))
            bListed = bListed || stOther.strRole == stRole.strRole;
        if (!bListed)
            lstRoles.append(stRole);
    }
    return lstRoles;
}

QString TlsRolesText(const QList<TLS_ROLE_S> &lstRoles)
{
    QStringList lstEntries;
    for (const TLS_ROLE_S &stRole : lstRoles) {
        // An empty name would be written as "=r", which parsing drops.
        if (stRole.strRole.isEmpty())
            continue;
        lstEntries << EncodeRole(stRole.strRole) + QLatin1Char('=')
                          + QLatin1String(stRole.enAccess == TLS_ACCESS_READ_WRITE ? "rw" : "r");
    }
    return lstEntries.join(QLatin1Char(';'));
}

TLS_ACCESS_EN TlsAccessOf(const QList<TLS_ROLE_S> &lstRoles, bool bHasRole, const QString &strRole,
                          quint16 nNoRole)
{
    if (bHasRole) {
        for (const TLS_ROLE_S &stRole : lstRoles) {
            if (stRole.strRole == strRole)
                return stRole.enAccess;
        }
    }
    // Any value other than 1 counts as read only, so an unexpected number never grants writing.
    return nNoRole == TLS_ACCESS_READ_WRITE ? TLS_ACCESS_READ_WRITE : TLS_ACCESS_READ;
}

bool TlsReadOnlyAllows(quint8 nFuncCode, const QByteArray &objData)
{
    constexpr quint8 ENCAPSULATED_INTERFACE = 43;
    constexpr quint8 MEI_READ_DEVICE_ID = 14;
    switch (nFuncCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 17:
        return true;
    case ENCAPSULATED_INTERFACE:
        // The MEI type is the first data byte; a request without it is refused.
        return !objData.isEmpty() && quint8(objData.at(0)) == MEI_READ_DEVICE_ID;
    default:
        return false;
    }
}

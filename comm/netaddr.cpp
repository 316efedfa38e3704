/*
 * Turns the address texts of network channels into decisions: which peers a filter lets in, which
 * address to listen on, and what to log when listening fails. Texts are trimmed before they are
 * judged, and an unset filter is settled before any parsing. Nothing is kept between calls; the
 * local-address test asks the system through a short-lived socket.
 */
#include "comm/netaddr.h"

#include "app/utility.h"
#include "model/portparastore.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

bool IsNetAddrSet(const QString &strAddr)
{
    return IsNetTextSet(strAddr.trimmed());
}

bool NetAddrFilterAdmits(const QString &strFilter, const QHostAddress &objAddr)
{
    if (!IsNetAddrSet(strFilter))
        return true;
    const QHostAddress objFilter(strFilter.trimmed());
    // Tested before the comparison, because two null addresses compare equal and a mistyped filter
    // would then match a null peer.
    if (objFilter.isNull())
        return false;
    return objFilter.isEqual(objAddr, QHostAddress::ConvertV4MappedToIPv4);
}

QHostAddress ListenAddressOf(const QString &strLocalIP)
{
    const QString strText = strLocalIP.trimmed();
    if (!strText.contains(QLatin1Char(':')) && !IsValidIPv4(strText))
        return QHostAddress();
    return QHostAddress(strText);
}

bool IsLocalAddress(const QHostAddress &objAddr)
{
    // Zeroed, so the port stays 0 and the system picks a free one: a port in use cannot fail the
    // test.
    sockaddr_storage stAddr{};
    socklen_t nLen = 0;
    bool bIsV4 = false;
    // Also succeeds for an IPv4-mapped IPv6 address, which is therefore tested as IPv4.
    const quint32 nV4 = objAddr.toIPv4Address(&bIsV4);
    if (bIsV4) {
        auto &stV4 = reinterpret_cast<sockaddr_in &>(stAddr);
        stV4.sin_family = AF_INET;
        stV4.sin_addr.s_addr = htonl(nV4);
        nLen = sizeof(stV4);
    } else if (objAddr.protocol() == QAbstractSocket::IPv6Protocol) {
        auto &stV6 = reinterpret_cast<sockaddr_in6 &>(stAddr);
        stV6.sin6_family = AF_INET6;
        const Q_IPV6ADDR stIPv6 = objAddr.toIPv6Address();
        // Already in network byte order, unlike the IPv4 number above.
        std::memcpy(&stV6.sin6_addr, &stIPv6, sizeof(stV6.sin6_addr));
        stV6.sin6_scope_id = objAddr.scopeId().toUInt();
        nLen = sizeof(stV6);
    } else {
        return false;
    }
    // The system knows its own addresses best: binding to another fails.
    const int nFd = ::socket(stAddr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0)
        return false;
    const bool bBound = ::bind(nFd, reinterpret_cast<const sockaddr *>(&stAddr), nLen) == 0;
    ::close(nFd);
    return bBound;
}

QString ListenErrorText(quint16 nPort, QAbstractSocket::SocketError enError, const QString &strError)
{
    // Ports below 1024 (502, 802) are the system's to give: a program
    // without the capability is refused them whatever else is free.
    constexpr quint16 FIRST_UNPRIVILEGED_PORT = 1024;
    // Port 502 refused for access gets the hint; 502 already in use, or port 1024, keeps the
    // system's words alone.
    if (nPort != 0 && nPort < FIRST_UNPRIVILEGED_PORT && enError == QAbstractSocket::SocketAccessError)
        return strError + QStringLiteral(" (port ") + QString::number(nPort)
               + QStringLiteral(" is below 1024: the program needs CAP_NET_BIND_SERVICE, e.g. setcap "
                                "cap_net_bind_service=+ep on it, or a port of 1024 or above)");
    return strError;
}

#pragma once

// Address texts of network channels: "--" or empty means "not set", and a
// set text names exactly one address.

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

bool IsNetAddrSet(const QString &strAddr);

// Whether the filter admits the address: an unset filter admits every
// address, a set one only the address it names (an IPv4-mapped IPv6 address
// counts as its IPv4 form). A text that is no address admits nothing.
bool NetAddrFilterAdmits(const QString &strFilter, const QHostAddress &objAddr);

// The address a set Local IP names: a dotted quad, or an IPv6 address; a
// null address for any other text (short forms such as "127.1" included).
QHostAddress ListenAddressOf(const QString &strLocalIP);

// Whether a socket can be bound to the address here: an address of one of
// this machine's interfaces, or one of the loopback range.
bool IsLocalAddress(const QHostAddress &objAddr);

// The reason a server channel could not listen on its port, as the log
// says it: the system's words, and for a port below 1024 refused to this
// user, what the program needs to listen there.
QString ListenErrorText(quint16 nPort, QAbstractSocket::SocketError enError, const QString &strError);

#pragma once

// Address texts of network channels: "--" or empty means "not set", and a
// set text names exactly one address.

#include <QHostAddress>
#include <QString>

bool IsNetAddrSet(const QString &strAddr);

// Whether the filter admits the address: an unset filter admits every
// address, a set one only the address it names (an IPv4-mapped IPv6 address
// counts as its IPv4 form). A text that is no address admits nothing.
bool NetAddrFilterAdmits(const QString &strFilter, const QHostAddress &objAddr);

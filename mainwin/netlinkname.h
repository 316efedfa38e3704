#pragma once

// Numbers and names of network channels: NET001, NET002, ...

#include <QString>
#include <QStringList>

constexpr int MAX_NET_LINK_ROWS = 999;

// The name with "NET" removed, read as a decimal number; 0 when that fails.
int GetNetLinkNumber(const QString &strName);
// The name for a new network channel, given the listed names in ascending
// number: the first free number after a gap, else one above the highest.
QString ProposeNetLinkName(const QStringList &objNames);

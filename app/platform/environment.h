#pragma once

// The Windows session variables the machine identity is made of. A Linux
// session has none of them, so an unset COMPUTERNAME or USERDOMAIN yields
// the host name, as Windows reports them for a machine outside a domain.

#include <QString>

QString GetSessionVariable(const char *pName);

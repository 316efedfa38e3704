#include "comm/netaddr.h"

bool IsNetAddrSet(const QString &strAddr)
{
    const QString strTrimmed = strAddr.trimmed();
    return !strTrimmed.isEmpty() && strTrimmed != QLatin1String("--");
}

bool NetAddrFilterAdmits(const QString &strFilter, const QHostAddress &objAddr)
{
    if (!IsNetAddrSet(strFilter))
        return true;
    const QHostAddress objFilter(strFilter.trimmed());
    if (objFilter.isNull())
        return false;
    return objFilter.isEqual(objAddr, QHostAddress::ConvertV4MappedToIPv4);
}

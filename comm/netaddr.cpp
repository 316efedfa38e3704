#include "comm/netaddr.h"

#include "model/portparastore.h"

bool IsNetAddrSet(const QString &strAddr)
{
    return IsNetTextSet(strAddr.trimmed());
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

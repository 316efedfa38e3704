/*
 * Looks up an environment variable, with the host name standing in for two names; one set to empty
 * text still counts as set.
 */
#include "app/platform/environment.h"

#include <QSysInfo>

#include <cstring>

QString GetSessionVariable(const char *pName)
{
    if (qEnvironmentVariableIsSet(pName))
        return qEnvironmentVariable(pName);
    if (std::strcmp(pName, "COMPUTERNAME") == 0 || std::strcmp(pName, "USERDOMAIN") == 0)
        return QSysInfo::machineHostName();
    return QString();
}

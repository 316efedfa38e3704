/*
 * Takes the program's folder from /proc/self/exe, or from argv[0], resolved against the current
 * directory, when that link does not resolve.
 */
#include "app/platform/executabledir.h"

#include <QFileInfo>

QString GetExecutableDir(const char *pArgv0)
{
    const QString strExe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!strExe.isEmpty())
        return QFileInfo(strExe).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(pArgv0)).absolutePath();
}

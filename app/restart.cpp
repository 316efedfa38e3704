#include "app/restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

bool StartNewInstance()
{
    // arguments() begins with the program path; passed on whole, every
    // restart would add one more copy of it.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1), QDir::currentPath());
}

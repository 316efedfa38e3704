/*
 * Launches the running executable again as a process independent of this one.
 */
#include "app/restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

bool StartNewInstance(const QStringList &lstArgs)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), lstArgs, QDir::currentPath());
}

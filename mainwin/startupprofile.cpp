#include "mainwin/startupprofile.h"

#include <QtDebug>

// Profile files cannot be read yet: the start-up only records which one
// it was given.
void OpenStartupProfile(const QString &strPath)
{
    qDebug().noquote() << "Startup profile:" << strPath;
}

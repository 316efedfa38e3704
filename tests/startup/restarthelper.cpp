// Appends "working directory|argument|argument..." to the file named by
// KORVANT_RESTART_RECORD; the first instance then restarts itself the way
// korvant does on its restart exit code.
#include "app/restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    QFile objRecord(qEnvironmentVariable("KORVANT_RESTART_RECORD"));
    if (!objRecord.open(QIODevice::ReadWrite | QIODevice::Append))
        return 2;
    const bool bFirst = objRecord.size() == 0;
    const QStringList objLine = QStringList{QDir::currentPath()} + QCoreApplication::arguments().mid(1);
    objRecord.write((objLine.join('|') + "\n").toUtf8());
    objRecord.close();
    if (bFirst && !StartNewInstance(QCoreApplication::arguments().mid(1)))
        return 3;
    return 0;
}

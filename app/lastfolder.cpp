/*
 * Remembers one folder per file kind in g_stSysPara and builds dialog start paths from it; whether
 * the folder still exists is checked at each read.
 */
#include "app/lastfolder.h"

#include "app/syspara.h"

#include <QDir>
#include <QFileInfo>

QString LastFolder(FILE_KIND_EN enKind)
{
    if (enKind < 0 || enKind >= FILE_KIND_COUNT)
        return QString();
    const QString &strFolder = g_stSysPara.LastFolders[enKind];
    return !strFolder.isEmpty() && QFileInfo(strFolder).isDir() ? strFolder : QString();
}

void SetLastFolder(FILE_KIND_EN enKind, const QString &strPath)
{
    if (enKind < 0 || enKind >= FILE_KIND_COUNT || strPath.trimmed().isEmpty())
        return;
    const QFileInfo objInfo(strPath);
    // A path that is no existing directory counts as a file, so its parent is kept.
    g_stSysPara.LastFolders[enKind] =
        QDir::cleanPath(objInfo.isDir() ? objInfo.absoluteFilePath() : objInfo.absolutePath());
}

QString StartPathFor(FILE_KIND_EN enKind, const QString &strProposed)
{
    const QString strFolder = LastFolder(enKind);
    if (strFolder.isEmpty())
        return strProposed;
    const QFileInfo objProposed(strProposed);
    if (strProposed.isEmpty() || objProposed.isDir())
        return strFolder;
    // With /data/out kept, a proposed /home/a.csv gives /data/out/a.csv.
    return QDir(strFolder).filePath(objProposed.fileName());
}

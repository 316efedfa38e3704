/*
 * Converts a flow file's path between the whole form and the form relative to the profile's
 * folder, and builds names for copies. All the work is on path text, without asking the disk
 * whether anything exists.
 */
#include "model/profileflowpath.h"

#include <QDir>
#include <QFileInfo>

QString FlowPathForProfile(const QString &strFlowPath, const QString &strProfileDir)
{
    if (strFlowPath.isEmpty() || strProfileDir.isEmpty() || QDir::isRelativePath(strFlowPath)
        || !LiesInFolder(strFlowPath, strProfileDir))
        return strFlowPath;
    return QDir(QDir::cleanPath(strProfileDir)).relativeFilePath(QDir::cleanPath(strFlowPath));
}

QString FlowPathFromProfile(const QString &strWritten, const QString &strProfileDir)
{
    if (strWritten.isEmpty() || !QDir::isRelativePath(strWritten))
        return strWritten;
    return QDir::cleanPath(QDir(strProfileDir).absoluteFilePath(strWritten));
}

bool LiesInFolder(const QString &strPath, const QString &strDir)
{
    if (strPath.isEmpty() || strDir.isEmpty())
        return false;
    QString strFolder = QDir::cleanPath(strDir);
    // The closing slash keeps /a/plant from matching /a/plant2/x.klcc; a root folder already ends
    // in one.
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return QDir::cleanPath(strPath).startsWith(strFolder);
}

QString FlowCopyName(const QString &strProfile, int nTry)
{
    const QFileInfo objProfile(strProfile);
    QString strBase = objProfile.completeBaseName();
    // A profile named just .kel has an empty complete base name, so its copy becomes flow.klcc,
    // then flow-2.klcc.
    if (strBase.isEmpty())
        strBase = QStringLiteral("flow");
    if (nTry > 1)
        strBase += QLatin1Char('-') + QString::number(nTry);
    return objProfile.absoluteDir().filePath(strBase + QStringLiteral(".klcc"));
}

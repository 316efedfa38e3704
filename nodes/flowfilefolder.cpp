/*
 * Builds the path offered for an unsaved flow; the overload without arguments feeds in the open
 * profile and creates the folder.
 */
#include "nodes/flowfilefolder.h"

#include "app/appfiles.h"
#include "app/syspara.h"

#include <QDir>
#include <QFileInfo>

namespace QtNodes {

QString proposedFlowFilePath(const QString &strProfile, const QString &strUserDataDir)
{
    const QFileInfo objProfile(strProfile);
    // A profile "a.b.json" gives "a.b.klcc", as only the last suffix is cut; one named ".json" has
    // no base name and gives "flow.klcc".
    const QString strName =
        (strProfile.isEmpty() || objProfile.completeBaseName().isEmpty() ? QStringLiteral("flow")
                                                                          : objProfile.completeBaseName())
        + QStringLiteral(".klcc");
    const QFileInfo objFolder(objProfile.absolutePath());
    const bool bBesideProfile = !strProfile.isEmpty() && objFolder.isDir() && objFolder.isWritable();
    return QDir(bBesideProfile ? objFolder.absoluteFilePath() : strUserDataDir).filePath(strName);
}

QString proposedFlowFilePath()
{
    // mkpath also succeeds when the folder already exists.
    const QString strPath = proposedFlowFilePath(g_stSysPara.ConfigFile, GetUserFilesDir());
    // The data folder is made when a flow is first offered there.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    return strPath;
}

} // namespace QtNodes

#include "app/appfiles.h"

#include "app/msgtable.h"
#include "app/syspara.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <optional>

namespace {

const QString PROGRAM_FOLDER = QStringLiteral("korvant");

QMutex g_mtxFiles;
std::optional<APP_FILES_S> g_optFiles;

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder.
QString XdgFolder(const QProcessEnvironment &objEnv, const QString &strVariable, const QString &strHome,
                  const QString &strDefault)
{
    const QString strValue = objEnv.value(strVariable);
    if (!strValue.isEmpty() && QDir::isAbsolutePath(strValue))
        return QDir::cleanPath(strValue);
    return QDir::cleanPath(strHome + "/" + strDefault);
}

} // namespace

APP_FILES_S PortableAppFiles(const QString &strProgramDir)
{
    APP_FILES_S stFiles;
    stFiles.strProgramDir = strProgramDir;
    stFiles.strShareDir = strProgramDir;
    stFiles.strConfigDir = strProgramDir;
    stFiles.strDataDir = strProgramDir;
    stFiles.strStateDir = strProgramDir;
    return stFiles;
}

APP_FILES_S LocateAppFiles(const QString &strProgramDir, const QProcessEnvironment &objEnv)
{
    // Decided by the layout, not by write access: root running an installed
    // program still keeps its files out of the prefix.
    const QString strShareDir = QDir::cleanPath(strProgramDir + "/../share/" + PROGRAM_FOLDER);
    if (QFileInfo(strProgramDir).fileName() != QLatin1String("bin") || !QFileInfo(strShareDir).isDir())
        return PortableAppFiles(strProgramDir);

    QString strHome = objEnv.value(QStringLiteral("HOME"));
    if (strHome.isEmpty())
        strHome = QDir::homePath();
    APP_FILES_S stFiles;
    stFiles.bInstalled = true;
    stFiles.strProgramDir = strProgramDir;
    stFiles.strShareDir = strShareDir;
    stFiles.strConfigDir = XdgFolder(objEnv, "XDG_CONFIG_HOME", strHome, ".config") + "/" + PROGRAM_FOLDER;
    stFiles.strDataDir = XdgFolder(objEnv, "XDG_DATA_HOME", strHome, ".local/share") + "/" + PROGRAM_FOLDER;
    stFiles.strStateDir = XdgFolder(objEnv, "XDG_STATE_HOME", strHome, ".local/state") + "/" + PROGRAM_FOLDER;
    return stFiles;
}

APP_FILES_S OwnFolderAppFiles(const APP_FILES_S &stFiles, const QString &strDir)
{
    APP_FILES_S stOwn = stFiles;
    const QString strClean = QDir::cleanPath(QDir::current().absoluteFilePath(strDir));
    stOwn.strConfigDir = strClean;
    stOwn.strDataDir = strClean;
    stOwn.strStateDir = strClean;
    return stOwn;
}

void SetAppFiles(const APP_FILES_S &stFiles)
{
    QMutexLocker objLock(&g_mtxFiles);
    g_optFiles = stFiles;
}

APP_FILES_S GetAppFiles()
{
    {
        QMutexLocker objLock(&g_mtxFiles);
        if (g_optFiles)
            return *g_optFiles;
    }
    return PortableAppFiles(QCoreApplication::applicationDirPath());
}

QString GetUserFilesDir()
{
    // Beside a portable program the profiles would sit in the program's
    // folder, which the profile commands warn against.
    return GetAppFiles().bInstalled ? GetDataPath() : GetDesktopPath();
}

void KeepQtSettingsInConfigDir()
{
    // Qt names the file after its organization, "QtProject", in the user
    // scope's folder; the native format is the INI format on Linux.
    const QString strDir = GetAppFiles().strConfigDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strDir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strDir);
}

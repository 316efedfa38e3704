/*
 * Resolves file paths from two folders, the build folder and the sources, worked out anew on each
 * call. An environment variable decides each folder if it is not empty. Otherwise the build folder
 * is searched for upwards from the executable, and the sources are read from the cache file found
 * there.
 */
#include "support/buildtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace buildtree {

namespace {

// The running executable: /proc works before and without an application object.
QString ExecutableDir()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString FolderWithCache()
{
    QDir objDir(ExecutableDir());
    // With the executable in /b/tests/support and the cache in /b, this climbs twice. cdUp() fails
    // at the root, which ends the search with an empty result.
    while (!objDir.exists(QStringLiteral("CMakeCache.txt"))) {
        if (!objDir.cdUp())
            return QString();
    }
    return objDir.absolutePath();
}

// The sources the build folder was configured from, as CMake noted them.
QString ConfiguredSources(const QString &strBuildDir)
{
    QFile objCache(strBuildDir + QStringLiteral("/CMakeCache.txt"));
    if (!objCache.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray objKey("CMAKE_HOME_DIRECTORY:INTERNAL=");
    while (!objCache.atEnd()) {
        // trimmed() drops the line end, which would otherwise become part of the path.
        const QByteArray objLine = objCache.readLine().trimmed();
        if (objLine.startsWith(objKey))
            return QString::fromLocal8Bit(objLine.mid(objKey.size()));
    }
    return QString();
}

} // namespace

QString BuildDir()
{
    const QString strDir = qEnvironmentVariable("KORVANT_TEST_BIN_DIR");
    return strDir.isEmpty() ? FolderWithCache() : strDir;
}

QString SourceDir()
{
    const QString strDir = qEnvironmentVariable("KORVANT_SOURCE_DIR");
    // The fallback goes through BuildDir(), so KORVANT_TEST_BIN_DIR also decides whose cache names
    // the sources.
    return strDir.isEmpty() ? ConfiguredSources(BuildDir()) : strDir;
}

QString BuiltFile(const QString &strRelative)
{
    return BuildDir() + QLatin1Char('/') + strRelative;
}

QString SourceFile(const QString &strRelative)
{
    return SourceDir() + QLatin1Char('/') + strRelative;
}

QString Program()
{
    return BuiltFile(QStringLiteral("korvant"));
}

QString LuaHost()
{
    return BuiltFile(QStringLiteral("korvant-luahost"));
}

QString ModbusRtuPeer()
{
    return BuiltFile(QStringLiteral("tests/support/modbusrtupeer"));
}

QString ModbusTcpPeer()
{
    return BuiltFile(QStringLiteral("tests/support/modbustcppeer"));
}

QString Beside(const QString &strName)
{
    return ExecutableDir() + QLatin1Char('/') + strName;
}

} // namespace buildtree

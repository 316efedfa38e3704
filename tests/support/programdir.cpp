#include "support/programdir.h"

#include <QDir>
#include <QFile>

bool PrepareProgramDir(const QString &strDir, const QString &strProgram, int nLanguage)
{
    const QDir objDir(strDir);
    if (!QFile::copy(strProgram, objDir.filePath("korvant")))
        return false;
    QFile objIni(objDir.filePath("app_para.ini"));
    if (!objIni.open(QIODevice::WriteOnly))
        return false;
    const QByteArray objText = QString("[syspara]\nLanguage=%1\n").arg(nLanguage).toUtf8();
    return objIni.write(objText) == objText.size();
}

QString TestBuildDir()
{
    const QString strDir = qEnvironmentVariable("KORVANT_TEST_BIN_DIR");
    return strDir.isEmpty() ? QStringLiteral(KORVANT_TEST_BUILD_ROOT) : strDir;
}

QString ProgramScreenshotDir(const QString &strArea)
{
    const QString strDir = TestBuildDir() + "/screenshots/" + strArea;
    return QDir().mkpath(strDir) ? strDir : QString();
}

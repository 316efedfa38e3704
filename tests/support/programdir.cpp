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

QString ProgramScreenshotDir(const QString &strArea)
{
    const QString strDir =
        qEnvironmentVariable("KORVANT_TEST_BIN_DIR", QDir::currentPath()) + "/screenshots/" + strArea;
    return QDir().mkpath(strDir) ? strDir : QString();
}

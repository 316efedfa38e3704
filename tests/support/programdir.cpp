/*
 * Prepares a folder with a copy of the program, runs it there and judges its progress by the log
 * it writes. PrepareProgramDir() has to come before StartProgramUntilUp(), which expects the
 * program inside the folder. The other functions supply the profile text, environment and output
 * folders for such a run.
 */
#include "support/programdir.h"
#include "support/buildtree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

bool PrepareProgramDir(const QString &strDir, const QString &strProgram, int nLanguage)
{
    const QDir objDir(strDir);
    // QFile::copy() does not overwrite, so a folder that already holds a copy makes this fail.
    if (!QFile::copy(strProgram, objDir.filePath("korvant")) || !CopyLuaHostBeside(strProgram, strDir))
        return false;
    QFile objIni(objDir.filePath("app_para.ini"));
    if (!objIni.open(QIODevice::WriteOnly))
        return false;
    const QByteArray objText = QString("[syspara]\nLanguage=%1\n").arg(nLanguage).toUtf8();
    return objIni.write(objText) == objText.size();
}

bool CopyLuaHostBeside(const QString &strProgram, const QString &strDir)
{
    const QString strHost = QFileInfo(strProgram).absoluteDir().filePath(QStringLiteral("korvant-luahost"));
    // A missing host counts as success; only a failed copy gives false.
    return !QFile::exists(strHost) || QFile::copy(strHost, QDir(strDir).filePath(QStringLiteral("korvant-luahost")));
}

QString TestBuildDir()
{
    return buildtree::BuildDir();
}

QString ProgramScreenshotDir(const QString &strArea)
{
    const QString strDir = TestBuildDir() + "/screenshots/" + strArea;
    return QDir().mkpath(strDir) ? strDir : QString();
}

QString ProgramLogText(const QString &strDir)
{
    QString strText;
    const QDir objLogDir(strDir + "/log_file");
    // Sorting by name fixes the order in which the files are joined. Without a log folder the
    // list, and so the text, is empty.
    for (const QString &strName : objLogDir.entryList({"Korvant_Log_*.txt"}, QDir::Files, QDir::Name)) {
        QFile objFile(objLogDir.filePath(strName));
        if (objFile.open(QIODevice::ReadOnly))
            strText += QString::fromUtf8(objFile.readAll());
    }
    return strText;
}

bool MoveDemoSlaveTo(QByteArray &objXml, quint16 nSlavePort)
{
    // Both counts are checked before the first replacement, so a false return leaves the text
    // untouched.
    if (objXml.count("LocalPortID=\"5020\"") != 1 || objXml.count("DesPortID=\"5020\"") != 1)
        return false;
    objXml.replace("LocalPortID=\"5020\"", "LocalPortID=\"" + QByteArray::number(nSlavePort) + '"');
    objXml.replace("DesPortID=\"5020\"", "DesPortID=\"" + QByteArray::number(peers::FreeTcpPort()) + '"');
    return true;
}

QProcessEnvironment HeadlessEnvironment()
{
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    return objEnv;
}

bool StartProgramUntilUp(PeerProcess &objProgram, const QString &strDir, const QStringList &lstArgs,
                         const QProcessEnvironment &objEnv, int nWaitMs)
{
    // Folder and environment only affect a process started afterwards.
    objProgram.process().setWorkingDirectory(strDir);
    objProgram.process().setProcessEnvironment(objEnv);
    if (!objProgram.start(QDir(strDir).filePath("korvant"), lstArgs))
        return false;
#ifdef KORVANT_SANITIZED_BUILD
    // The program starts several times slower under a sanitizer.
    nWaitMs *= 4;
#endif
    // The line break is part of the search, so a half-written line does not count.
    const QString strUp = QStringLiteral("::Startup Finished\n");
    // In a sanitized build a wait of 60000 ms has become 240000 ms here.
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired() && objProgram.isRunning() && !ProgramLogText(strDir).contains(strUp))
        QTest::qWait(50);
    // The log is read once more because the program may have written the line and ended between
    // two polls.
    return ProgramLogText(strDir).contains(strUp);
}

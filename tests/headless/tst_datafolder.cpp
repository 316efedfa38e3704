// The korvant program run headless with --data-dir, as the simulator
// service runs it, on profiles whose flow file is named every way a profile
// names it: present (by its whole path, or by its name beside the profile)
// it loads; missing, it is said in one line on stderr and the program runs
// without it. Ended by SIGTERM with 0, the run has written nothing outside
// its data folder: no flow file made in place of a missing one, no folder,
// no file of its own anywhere else. A second run of the installed program
// that shares its settings, data or state folder with the first ends with
// exit code 3 and names the folder, before it writes anything.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/profileedit.h"
#include "support/programdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int MSG_FLOW_NOT_FOUND = 1959;
// The demo's flow: seven nodes, among them a Lua script.
constexpr int DEMO_FLOW_NODES = 7;

// Every file and folder under strRoot but those under strSkip: files with
// their size and time of change, folders by name alone (a folder's time
// changes with what is made in it, its data folder among them).
QStringList Snapshot(const QString &strRoot, const QString &strSkip)
{
    QStringList lstEntries;
    QDirIterator it(strRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo objInfo(it.next());
        const QString strPath = objInfo.filePath();
        if (strPath == strSkip || strPath.startsWith(strSkip + '/'))
            continue;
        lstEntries << (objInfo.isDir() ? strPath + '/'
                                       : QString("%1 %2 %3").arg(strPath).arg(objInfo.size())
                                             .arg(objInfo.lastModified().toMSecsSinceEpoch()));
    }
    lstEntries.sort();
    return lstEntries;
}

bool WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) == objBytes.size();
}

QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    // English, as the runs below.
    void initTestCase() { g_stSysPara.Language = 1; }
    void runWritesOnlyIntoItsDataFolder_data();
    void runWritesOnlyIntoItsDataFolder();
    void secondInstanceOnAFolderOfTheFirstEnds_data();
    void secondInstanceOnAFolderOfTheFirstEnds();
};

void TestDataFolder::runWritesOnlyIntoItsDataFolder_data()
{
    QTest::addColumn<QString>("strFlowNamed");  // the profile's fwpath; <root> for the test's folder
    QTest::addColumn<QString>("strFlowFile");   // where the flow file is put, empty for nowhere
    QTest::addColumn<bool>("bLoads");
    QTest::newRow("whole path, present") << "<root>/flows/plant.klcc" << "flows/plant.klcc" << true;
    QTest::newRow("name, present beside the profile") << "plant.klcc" << "profiles/plant.klcc" << true;
    QTest::newRow("name, missing") << "plant.klcc" << "" << false;
    QTest::newRow("none") << "" << "" << false;
    QTest::newRow("in a missing folder") << "<root>/gone/plant.klcc" << "" << false;
}

void TestDataFolder::runWritesOnlyIntoItsDataFolder()
{
    QFETCH(QString, strFlowNamed);
    QFETCH(QString, strFlowFile);
    QFETCH(bool, bLoads);
    QTemporaryDir objRoot;
    QVERIFY(objRoot.isValid());
    const QString strRoot = objRoot.path();
    strFlowNamed.replace("<root>", strRoot);
    const QString strData = strRoot + "/data";
    const QString strProfile = strRoot + "/profiles/line1.kel";

    // The program, its profile and flow, a home, a working folder, and the
    // folders a session names, all in the test's folder.
    QVERIFY(QDir().mkpath(strRoot + "/program"));
    QVERIFY(PrepareProgramDir(strRoot + "/program", buildtree::Program(), 0));
    for (const char *szDir : {"/home", "/work", "/tmp", "/run"})
        QVERIFY(QDir().mkpath(strRoot + szDir));
    QFile::setPermissions(strRoot + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray objXml = ReadFile(buildtree::BuiltFile("cfg_demo_en.kel"));
    const quint16 nPort = peers::FreeTcpPort();
    QVERIFY(MoveDemoSlaveTo(objXml, nPort));
    QVERIFY(profileedit::SetFlowPath(objXml, strFlowNamed));
    QVERIFY(WriteFile(strProfile, objXml));
    if (!strFlowFile.isEmpty())
        QVERIFY(WriteFile(strRoot + '/' + strFlowFile, ReadFile(buildtree::BuiltFile("cfg_demo_en.klcc"))));
    const QStringList lstBefore = Snapshot(strRoot, strData);

    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    for (const char *szName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                               "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        objEnv.remove(szName);
    objEnv.insert("HOME", strRoot + "/home");
    objEnv.insert("TMPDIR", strRoot + "/tmp");
    objEnv.insert("XDG_RUNTIME_DIR", strRoot + "/run");
    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(strRoot + "/work");
    objProgram.process().setProcessEnvironment(objEnv);
    QVERIFY2(objProgram.start(strRoot + "/program/korvant", {"--headless", "--lang", "en", "--data-dir", strData,
                                                              strProfile},
                              [&] { return ProgramLogText(strData).contains("::Startup Finished\n"); },
                              PROGRAM_START_WAIT_MS, false),
             qPrintable(objProgram.lastError() + '\n' + ProgramLogText(strData)));
    // Its slave answers: the run is up and working.
    QVERIFY(peers::WaitForTcpPort(nPort, PROGRAM_START_WAIT_MS));
    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(PROGRAM_START_WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);

    const QString strLog = ProgramLogText(strData);
    QCOMPARE(strLog.contains(QString("::Flow Loaded: %1 nodes").arg(DEMO_FLOW_NODES)), bLoads);
    // A flow named but not found is said once on stderr, with its whole path.
    const QString strErrors = QString::fromLocal8Bit(objProgram.process().readAllStandardError());
    const bool bMissing = !strFlowNamed.isEmpty() && !bLoads;
    const QString strTold = GetMsgText(MSG_FLOW_NOT_FOUND) + QDir(strRoot + "/profiles").absoluteFilePath(strFlowNamed);
    QVERIFY2(strErrors.count(GetMsgText(MSG_FLOW_NOT_FOUND)) == (bMissing ? 1 : 0), qPrintable(strErrors));
    if (bMissing)
        QVERIFY2(strErrors.contains(strTold + '\n'), qPrintable(strErrors));

    // Nothing made or changed outside the data folder.
    QCOMPARE(Snapshot(strRoot, strData), lstBefore);
    QVERIFY(QFileInfo(strData + "/app_para.ini").isFile());
}

void TestDataFolder::secondInstanceOnAFolderOfTheFirstEnds_data()
{
    // Two runs of one installed program, each with XDG folders of its own
    // but the ones a row shares: the second ends with 3 where it would
    // write into a folder the first holds, and names that folder.
    QTest::addColumn<QStringList>("lstShared");   // of "config", "data", "state"
    QTest::addColumn<QString>("strHeld");         // the folder named; empty: the second runs
    QTest::newRow("settings folder shared") << QStringList{"config"} << "config";
    QTest::newRow("data folder shared") << QStringList{"data"} << "data";
    QTest::newRow("state folder shared") << QStringList{"state"} << "state";
    QTest::newRow("no folder shared") << QStringList{} << "";
}

void TestDataFolder::secondInstanceOnAFolderOfTheFirstEnds()
{
    QFETCH(QStringList, lstShared);
    QFETCH(QString, strHeld);
    QTemporaryDir objRoot;
    QVERIFY(objRoot.isValid());
    const QString strRoot = objRoot.path();
    // The layout a package installs: bin, share/korvant and libexec/korvant under one prefix.
    for (const char *szDir : {"/usr/bin", "/usr/share/korvant", "/usr/libexec/korvant", "/home"})
        QVERIFY(QDir().mkpath(strRoot + szDir));
    QVERIFY(QFile::copy(buildtree::Program(), strRoot + "/usr/bin/korvant"));
    QVERIFY(CopyLuaHostBeside(buildtree::Program(), strRoot + "/usr/libexec/korvant"));

    const auto folderOf = [&](int nRun, const QString &strKind) {
        return strRoot + (lstShared.contains(strKind) ? QString("/shared/") : QString("/run%1/").arg(nRun)) + strKind;
    };
    const auto start = [&](int nRun, PeerProcess &objProgram) {
        QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
        for (const char *szName : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CACHE_HOME"})
            objEnv.remove(szName);
        objEnv.insert("HOME", strRoot + "/home");
        objEnv.insert("XDG_CONFIG_HOME", folderOf(nRun, "config"));
        objEnv.insert("XDG_DATA_HOME", folderOf(nRun, "data"));
        objEnv.insert("XDG_STATE_HOME", folderOf(nRun, "state"));
        // Each run's slave on a port of its own.
        QByteArray objXml = ReadFile(buildtree::BuiltFile("cfg_demo_en.kel"));
        const QString strProfile = strRoot + QString("/profiles/line%1.kel").arg(nRun);
        if (!MoveDemoSlaveTo(objXml, peers::FreeTcpPort()) || !profileedit::SetFlowPath(objXml, "")
            || !WriteFile(strProfile, objXml))
            return false;
        objProgram.process().setProcessEnvironment(objEnv);
        const QString strLog = folderOf(nRun, "state") + "/korvant";
        // Up, or ended.
        return objProgram.start(strRoot + "/usr/bin/korvant", {"--headless", "--lang", "en", strProfile},
                                [&] {
                                    return ProgramLogText(strLog).contains("::Startup Finished\n")
                                           || objProgram.process().state() == QProcess::NotRunning;
                                },
                                PROGRAM_START_WAIT_MS)
               || objProgram.process().state() == QProcess::NotRunning;
    };
    PeerProcess objFirst;
    QVERIFY2(start(1, objFirst) && objFirst.isRunning(),
             qPrintable(objFirst.lastError() + ProgramLogText(folderOf(1, "state") + "/korvant")));
    PeerProcess objSecond;
    QVERIFY2(start(2, objSecond), qPrintable(objSecond.lastError()));
    if (strHeld.isEmpty()) {
        QVERIFY2(objSecond.isRunning(), objSecond.output().constData());
        QVERIFY(::kill(pid_t(objSecond.process().processId()), SIGTERM) == 0);
        QVERIFY(objSecond.waitForEnd(PROGRAM_START_WAIT_MS));
        QCOMPARE(objSecond.process().exitCode(), 0);
    } else {
        QVERIFY(objSecond.waitForEnd(PROGRAM_START_WAIT_MS));
        QCOMPARE(objSecond.process().exitCode(), 3);
        const QString strSaid = QString::fromLocal8Bit(objSecond.output());
        QVERIFY2(strSaid.contains(QString::number(objFirst.process().processId()))
                     && strSaid.contains(folderOf(2, strHeld) + "/korvant"),
                 qPrintable(strSaid));
        // It ended before it wrote a file into its own folders.
        for (const QString &strKind : {QString("config"), QString("data"), QString("state")}) {
            if (!lstShared.contains(strKind))
                QVERIFY2(!QDirIterator(folderOf(2, strKind), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories)
                              .hasNext(),
                         qPrintable(strKind));
        }
    }
    QVERIFY(objFirst.isRunning());
    QVERIFY(::kill(pid_t(objFirst.process().processId()), SIGTERM) == 0);
    QVERIFY(objFirst.waitForEnd(PROGRAM_START_WAIT_MS));
    QCOMPARE(objFirst.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"

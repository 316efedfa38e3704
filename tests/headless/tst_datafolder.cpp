// The korvant program run headless with --data-dir, as the simulator
// service runs it, on profiles whose flow file is named every way a profile
// names it: present (by its whole path, or by its name beside the profile)
// it loads; missing, it is said in one line on stderr and the program runs
// without it. Ended by SIGTERM with 0, the run has written nothing outside
// its data folder: no flow file made in place of a missing one, no folder,
// no file of its own anywhere else.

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

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"

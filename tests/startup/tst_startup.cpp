#include "app/msgtable.h"
#include "support/buildtree.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int START_WAIT_MS = 20000;
constexpr int MSG_PROFILE_OPEN_FAILED = 341;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";

// A toast's box across the middle of the window: dark on the light window,
// 500 px wide at the least; no other part of the empty window is.
bool ShowsToast(const QImage &objShot)
{
    for (int nY = 0; nY < objShot.height(); nY += 4) {
        bool bDark = true;
        for (int nX = objShot.width() / 2 - 200; bDark && nX <= objShot.width() / 2 + 200; nX += 20)
            bDark = objShot.pixelColor(nX, nY).lightness() < 100;
        if (bDark)
            return true;
    }
    return false;
}

} // namespace

// Runs copies of the built program, each in a temporary folder of its own
// (app_para.ini and log_file live beside the program file).
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsHeadlessAndEndsCleanlyOnSignal_data();
    void startsHeadlessAndEndsCleanlyOnSignal();
    void profileArgumentBecomesConfigFile_data();
    void profileArgumentBecomesConfigFile();
    void profileArgumentIsImported();
    void unreadableProfileIsReportedAndStartupGoesOn();
    void garbageParametersStillStartAndAreRepaired();
    void unknownOptionEndsBeforeAnyWindow();
    void unwritableParametersAreReportedAndProgramStillEnds();
    void signalClosesOpenBoxOnDisplay_data();
    void signalClosesOpenBoxOnDisplay();
    void unusableDataFolderIsToldOverTheWindow();
    void restartStartsOneInstanceWithSameArguments();
    void outputReaderGoneIsNoEnd();

private:
    QString Dir() const { return m_pDir->path(); }
    bool Start(const QStringList &objArgs);
    QString LogText() const;
    bool WaitForLog(const QString &strText, int nWaitMs = START_WAIT_MS);
    bool Signal(int nSignal);
    QSettings *Ini();

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<QProcess> m_pProc;
    std::unique_ptr<QSettings> m_pIni;
};

void StartupTest::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QVERIFY(QFile::copy(buildtree::Program(), Dir() + "/korvant"));
    m_pProc = std::make_unique<QProcess>();
    m_pProc->setWorkingDirectory(Dir());
    // Nothing is stored at a first start, so the program speaks the
    // system's language: Chinese here, the language these checks read.
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.remove("LC_ALL");
    objEnv.remove("LC_MESSAGES");
    objEnv.insert("LANG", "zh_CN.UTF-8");
    m_pProc->setProcessEnvironment(objEnv);
}

void StartupTest::cleanup()
{
    if (m_pProc->state() != QProcess::NotRunning) {
        m_pProc->kill();
        m_pProc->waitForFinished(5000);
    }
    m_pIni.reset();
    m_pProc.reset();
    m_pDir.reset();
}

bool StartupTest::Start(const QStringList &objArgs)
{
    m_pProc->start(Dir() + "/korvant", objArgs);
    return m_pProc->waitForStarted(START_WAIT_MS);
}

QString StartupTest::LogText() const
{
    return ProgramLogText(Dir());
}

// The line is in the log; the program's output is kept for the failure text.
bool StartupTest::WaitForLog(const QString &strText, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired()) {
        if (LogText().contains(strText))
            return true;
        if (m_pProc->state() == QProcess::NotRunning)
            break;
        m_pProc->waitForFinished(20);
    }
    qWarning("log so far:\n%s\nprogram output:\n%s", qPrintable(LogText()),
             m_pProc->readAllStandardError().constData());
    return LogText().contains(strText);
}

bool StartupTest::Signal(int nSignal)
{
    return ::kill(pid_t(m_pProc->processId()), nSignal) == 0;
}

QSettings *StartupTest::Ini()
{
    m_pIni = std::make_unique<QSettings>(Dir() + "/app_para.ini", QSettings::IniFormat);
    m_pIni->setIniCodec("UTF-8");
    return m_pIni.get();
}

void StartupTest::startsHeadlessAndEndsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("nSignal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void StartupTest::startsHeadlessAndEndsCleanlyOnSignal()
{
    QFETCH(int, nSignal);
    const QString strMonthBefore = QDate::currentDate().toString("yyyyMM");
    QVERIFY(Start({}));
    QVERIFY(WaitForLog("::Startup Finished\n"));
    QVERIFY(Signal(nSignal));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pProc->exitCode(), 0);
    const QString strMonthAfter = QDate::currentDate().toString("yyyyMM");

    // The parameters were written back, every group of them.
    QSettings *pIni = Ini();
    QCOMPARE(pIni->value("syspara/ConfigFile").toString(), Dir() + "/cfg_demo.kel");
    QCOMPARE(pIni->value("syspara/Language").toString(), QString("0"));
    QCOMPARE(pIni->childGroups(),
             (QStringList{"AlarmData", "CShower", "FileFolders", "HShower", "HisData", "UserData", "syspara"}));
    QVERIFY(QDir(Dir() + "/db_file").exists());

    // One monthly file, whole lines, the worker threads ended before the log closed.
    const QStringList objFiles = QDir(Dir() + "/log_file").entryList(QDir::Files);
    QCOMPARE(objFiles.size(), 1);
    QVERIFY2(objFiles.first() == "Korvant_Log_" + strMonthBefore + ".txt"
                 || objFiles.first() == "Korvant_Log_" + strMonthAfter + ".txt",
             qPrintable(objFiles.first()));
    const QString strLog = LogText();
    QVERIFY(strLog.endsWith('\n') && !strLog.contains('\r'));
    const QRegularExpression objLine("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d::.*$");
    for (const QString &strLine : strLog.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(objLine.match(strLine).hasMatch(), qPrintable(strLine));
    QVERIFY(strLog.contains("::Core Func Thread Exit!\n"));
}

void StartupTest::profileArgumentBecomesConfigFile_data()
{
    QTest::addColumn<QStringList>("objArgs");
    QTest::addColumn<QString>("strConfigFile");   // made as an empty profile, unless it is the demo
    QTest::newRow("profile") << QStringList{"a.kel"} << "a.kel";
    QTest::newRow("any name") << QStringList{"P.KEL.bak"} << "P.KEL.bak";
    QTest::newRow("after the options") << QStringList{"--lang", "en", "--", "-a.kel"} << "-a.kel";
    QTest::newRow("no argument") << QStringList{} << "<dir>/cfg_demo.kel";
}

void StartupTest::profileArgumentBecomesConfigFile()
{
    QFETCH(QStringList, objArgs);
    QFETCH(QString, strConfigFile);
    if (!strConfigFile.startsWith("<dir>")) {
        QFile objProfile(Dir() + "/" + strConfigFile);
        QVERIFY(objProfile.open(QIODevice::WriteOnly));
        objProfile.write("<?xml version=\"1.0\"?>\n<Korvant/>\n");
    }
    QVERIFY(Start(objArgs));
    QVERIFY(WaitForLog("Codec For Locale: UTF-8"));
    QVERIFY(Signal(SIGTERM));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitCode(), 0);
    // Kept whole, so the next start finds it from any folder.
    if (!strConfigFile.startsWith("<dir>"))
        strConfigFile.prepend("<dir>/");
    QCOMPARE(Ini()->value("syspara/ConfigFile").toString(), strConfigFile.replace("<dir>", Dir()));
}

void StartupTest::profileArgumentIsImported()
{
    QFile objProfile(Dir() + "/p.kel");
    QVERIFY(objProfile.open(QIODevice::WriteOnly));
    objProfile.write("<?xml version=\"1.0\"?>\n<Korvant/>\n");
    objProfile.close();
    QVERIFY(Start({"p.kel"}));
    QVERIFY(WaitForLog("::Import Profile: " + Dir() + "/p.kel\n"));
    QVERIFY(WaitForLog("Back-end link"));
    QVERIFY(Signal(SIGTERM));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitCode(), 0);
    QCOMPARE(Ini()->value("syspara/ConfigFile").toString(), Dir() + "/p.kel");
}

void StartupTest::unreadableProfileIsReportedAndStartupGoesOn()
{
    QFile objProfile(Dir() + "/broken.kel");
    QVERIFY(objProfile.open(QIODevice::WriteOnly));
    objProfile.write("<Korvant><unclosed>");
    objProfile.close();
    QVERIFY(Start({"broken.kel"}));
    QVERIFY(WaitForLog("Failed to parse cfg file"));

    // Nobody can answer a box without a display: its text goes to stderr and
    // the log, and the program goes on with an empty project.
    QVERIFY(WaitForLog("Back-end link"));
    QVERIFY(WaitForLog("::Message: " + GetMsgText(MSG_PROFILE_OPEN_FAILED)));
    QTest::qWait(200);
    QVERIFY(m_pProc->state() == QProcess::Running);
    QVERIFY(!LogText().contains("New Device Obj"));

    QVERIFY(Signal(SIGTERM));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pProc->exitCode(), 0);
    // The same line on stderr and in the log: the message, the reason, the file.
    const QStringList lstBoxLines = QString::fromLocal8Bit(m_pProc->readAllStandardError())
                                        .split('\n').filter(QRegularExpression("^Message: "));
    QCOMPARE(lstBoxLines.size(), 1);
    QVERIFY2(lstBoxLines.first().startsWith("Message: " + GetMsgText(MSG_PROFILE_OPEN_FAILED))
                 && lstBoxLines.first().endsWith("broken.kel"),
             qPrintable(lstBoxLines.first()));
    QVERIFY(LogText().contains("::" + lstBoxLines.first() + "\n"));
    QVERIFY(LogText().contains("Core Func Thread Exit!"));
    QCOMPARE(Ini()->value("syspara/ConfigFile").toString(), Dir() + "/broken.kel");
}

void StartupTest::garbageParametersStillStartAndAreRepaired()
{
    QFile objFile(Dir() + "/app_para.ini");
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write("[syspara]\nfontsize=abc\nfontfmly=\nLanguage=9\nswlog=1\nScaling=x\n"
                  "[CShower]\nSplitNum=-3\nMaxRecordTime1=1e9\nCShower_LY_Top1=oops\n"
                  "[HisData]\nDataPath=\n[UserData]\nAdminPwd=$pbkdf2-sha256$1$$\n");
    objFile.close();
    QVERIFY(Start({}));
    QVERIFY(WaitForLog("Codec For Locale: UTF-8"));
    QVERIFY(Signal(SIGTERM));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitCode(), 0);

    QSettings *pIni = Ini();
    QCOMPARE(pIni->value("syspara/fontsize").toString(), QString("15"));
    QCOMPARE(pIni->value("syspara/fontfmly").toString(), QString("Microsoft Yahei"));
    QCOMPARE(pIni->value("syspara/Language").toString(), QString("0"));
    QCOMPARE(pIni->value("CShower/SplitNum").toString(), QString("1"));
    QCOMPARE(pIni->value("CShower/MaxRecordTime1").toString(), QString("1"));
    QCOMPARE(pIni->value("CShower/CShower_LY_Top1").toString(), QString("0"));
    // A stored password in a form that verifies nothing is kept, not replaced.
    QCOMPARE(pIni->value("UserData/AdminPwd").toString(), QString("$pbkdf2-sha256$1$$"));
}

void StartupTest::unknownOptionEndsBeforeAnyWindow()
{
    QVERIFY(Start({"-x"}));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitCode(), 2);
    QVERIFY(QString::fromUtf8(m_pProc->readAllStandardError()).startsWith("korvant: " + GetMsgText(1321) + "-x"));
    QVERIFY(!QFile::exists(Dir() + "/app_para.ini"));
    QVERIFY(!LogText().contains("Core Func Thread Exit!"));
}

void StartupTest::unwritableParametersAreReportedAndProgramStillEnds()
{
    QVERIFY(Start({}));
    QVERIFY(WaitForLog("Codec For Locale: UTF-8"));
    // The folder cannot take the file any more: a folder in its place stops
    // every write, even as root.
    QVERIFY(QDir(Dir()).mkdir("app_para.ini"));
    QVERIFY(Signal(SIGTERM));

    // One signal ends the program: the failure is reported, not waited on.
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pProc->exitCode(), 0);
    const QString strBoxLine = "Message: " + GetMsgText(MSG_SAVE_PARA_FAILED);
    QVERIFY(QString::fromLocal8Bit(m_pProc->readAllStandardError()).contains(strBoxLine + "\n"));
    const QString strLog = LogText();
    QVERIFY(strLog.contains("::Failed to save the system parameters\n"));
    QVERIFY(strLog.contains("::" + strBoxLine + "\n"));
}

void StartupTest::unusableDataFolderIsToldOverTheWindow()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    XvfbDisplay objDisplay;
    QVERIFY2(objDisplay.start(), "no X display could be started");
    // The data folder's db_file is a plain file: no database can be made there.
    const QString strData = Dir() + "/data";
    QVERIFY(QDir().mkpath(strData));
    QFile objBlock(strData + "/db_file");
    QVERIFY(objBlock.open(QIODevice::WriteOnly));
    objBlock.close();
    Ini()->setValue("syspara/Language", 1);
    Ini()->setValue("HisData/DataPath", strData);
    Ini()->sync();

    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(Dir());
    objProgram.process().setProcessEnvironment(objDisplay.environment());
    QVERIFY2(objProgram.start(Dir() + "/korvant", {}), qPrintable(objProgram.lastError()));
    const QByteArray objWindow = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, START_WAIT_MS);
    QVERIFY2(!objWindow.isEmpty(), objProgram.output().constData());
    // Start-up found the alarm database unusable before the window was
    // there; the window says so once it shows.
    const QString strShot = Dir() + "/shot.png";
    QImage objShot;
    // The toast shows for 3 s; a loaded machine may take a while to raise it.
    QDeadlineTimer objDeadline(START_WAIT_MS);
    do {
        QTest::qWait(200);
        objDisplay.saveWindowShot(objWindow, strShot);
        objShot.load(strShot);
    } while (!objDeadline.hasExpired() && !(objShot.width() > 600 && ShowsToast(objShot)));
    const QString strDir = ProgramScreenshotDir("startup");
    QVERIFY(!strDir.isEmpty());
    objShot.save(strDir + "/unusable-data-folder-en.png");
    QVERIFY2(ShowsToast(objShot), qPrintable(LogText()));
    QVERIFY(LogText().contains("Alarm DB Failed"));

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(START_WAIT_MS));
}

void StartupTest::signalClosesOpenBoxOnDisplay_data()
{
    QTest::addColumn<int>("nSignal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void StartupTest::signalClosesOpenBoxOnDisplay()
{
    QFETCH(int, nSignal);
    XvfbDisplay objDisplay;
    QVERIFY(objDisplay.start());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "xcb");
    objEnv.insert("DISPLAY", objDisplay.display());
    m_pProc->setProcessEnvironment(objEnv);

    QFile objProfile(Dir() + "/broken.kel");
    QVERIFY(objProfile.open(QIODevice::WriteOnly));
    objProfile.write("<Korvant><unclosed>");
    objProfile.close();
    QVERIFY(Start({"broken.kel"}));
    QVERIFY(WaitForLog("Failed to parse cfg file"));

    // With a display the box waits for the user and holds the start-up.
    QDeadlineTimer objDeadline(START_WAIT_MS);
    bool bBoxShown = false;
    while (!bBoxShown && !objDeadline.hasExpired()) {
        bBoxShown = !objDisplay.run("xdotool", {"search", "--onlyvisible", "--pid",
                                                QString::number(m_pProc->processId())}).isEmpty();
        if (!bBoxShown)
            QTest::qWait(50);
    }
    QVERIFY(bBoxShown);
    QVERIFY(m_pProc->state() == QProcess::Running);
    QVERIFY(!LogText().contains("Back-end link"));

    // The signal closes the box with its safe answer and ends the program
    // there, through the normal shut-down.
    QVERIFY(Signal(nSignal));
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pProc->exitCode(), 0);
    QVERIFY(!LogText().contains("Back-end link"));
    QCOMPARE(Ini()->value("syspara/ConfigFile").toString(), Dir() + "/broken.kel");
}

void StartupTest::restartStartsOneInstanceWithSameArguments()
{
    const QString strRecord = Dir() + "/record";
    QTemporaryDir objWorkDir;
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("KORVANT_RESTART_RECORD", strRecord);
    m_pProc->setProcessEnvironment(objEnv);
    m_pProc->setWorkingDirectory(objWorkDir.path());
    const QStringList objArgs = {"one", "two words", "p.kel"};
    m_pProc->start(buildtree::Beside("restarthelper"), objArgs);
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    QCOMPARE(m_pProc->exitCode(), 0);

    auto Lines = [&strRecord] {
        QFile objFile(strRecord);
        return objFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(objFile.readAll()).split('\n', Qt::SkipEmptyParts)
                                                 : QStringList();
    };
    QTRY_COMPARE_WITH_TIMEOUT(Lines().size(), 2, START_WAIT_MS);
    const QString strExpected = (QStringList{QDir(objWorkDir.path()).canonicalPath()} + objArgs).join('|');
    QCOMPARE(Lines().at(0), strExpected);
    QCOMPARE(Lines().at(1), strExpected);
}

void StartupTest::outputReaderGoneIsNoEnd()
{
    // The program's output goes into a pipe whose reader ends at once, as
    // when the terminal or the reader of a restarted instance goes away.
    // Every log line written after that must not end the program.
    const QString strPidFile = Dir() + "/korvant.pid";
    m_pProc->start("bash", {"-o", "pipefail", "-c",
                            QString("sh -c 'echo $$ > \"%1\"; exec ./korvant' 2>&1 | true").arg(strPidFile)});
    QVERIFY(m_pProc->waitForStarted(START_WAIT_MS));
    QVERIFY(WaitForLog("::Startup Finished\n"));
    QFile objPidFile(strPidFile);
    QVERIFY(objPidFile.open(QIODevice::ReadOnly));
    const pid_t nPid = pid_t(objPidFile.readAll().trimmed().toInt());
    QVERIFY(nPid > 0);
    QTest::qWait(300);
    QCOMPARE(::kill(nPid, 0), 0);
    QCOMPARE(::kill(nPid, SIGTERM), 0);
    QVERIFY(m_pProc->waitForFinished(START_WAIT_MS));
    // With pipefail the shell ends with the program's own status.
    QCOMPARE(m_pProc->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pProc->exitCode(), 0);
    QVERIFY(QFile::exists(Dir() + "/app_para.ini"));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"

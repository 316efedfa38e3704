// The korvant program on a real X display (Xvfb), driven through its own
// "More..." menu with the keyboard and the mouse: Open Profile with the demo
// profile typed into the file selection dialog, Save As typed into the file
// dialog, the saved file opened again; the program's log names each step,
// and the saved file reads back in xmllint with the demo's devices. A
// profile that fails to load at start is never written over by Save Profile
// unasked. Skipped when Xvfb or the X tools are not installed.

#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";

bool WaitFor(const std::function<bool()> &fnReady, int nWaitMs = WAIT_MS)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!fnReady()) {
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

QByteArray XmlLint(const QStringList &lstArgs, int *pExitCode = nullptr)
{
    QProcess objLint;
    objLint.start(XvfbDisplay::findTool("xmllint"), lstArgs);
    objLint.waitForFinished(WAIT_MS);
    if (pExitCode != nullptr)
        *pExitCode = objLint.exitCode();
    return objLint.readAllStandardOutput().trimmed();
}

} // namespace

class TstMainMenuProgram : public QObject
{
    Q_OBJECT

private:
    XvfbDisplay m_objDisplay;
    QByteArray m_objWindowID;

    QByteArray WindowNamed(const QString &strName)
    {
        return m_objDisplay.run("xdotool", {"search", "--onlyvisible", "--name", strName}).split('\n').value(0);
    }

    // Opens the main menu with a click on the More button and picks the
    // entry nDowns steps down from the top.
    void PickMenuEntry(int nDowns, const QString &strShotName = QString())
    {
        const QByteArray objGeometry = m_objDisplay.run("xdotool", {"getwindowgeometry", "--shell", m_objWindowID});
        int nWidth = 0;
        for (const QByteArray &objLine : objGeometry.split('\n')) {
            if (objLine.startsWith("WIDTH="))
                nWidth = objLine.mid(6).toInt();
        }
        QVERIFY(nWidth > 100);
        // The button is 32 px square, 10 px from the right edge and 5 from the top.
        m_objDisplay.run("xdotool", {"mousemove", "--window", m_objWindowID, QString::number(nWidth - 26), "21",
                                     "click", "1"});
        QTest::qWait(400);
        if (!strShotName.isEmpty())
            SaveMenuPicture(nWidth, strShotName);
        QStringList lstKeys = {"key", "--delay", "80"};
        for (int i = 0; i < nDowns; ++i)
            lstKeys << "Down";
        lstKeys << "Return";
        m_objDisplay.run("xdotool", lstKeys);
    }

    // The open menu as the display shows it, about the window's top right corner.
    void SaveMenuPicture(int nWidth, const QString &strName)
    {
        QTemporaryDir objDir;
        const QString strRoot = objDir.filePath("root.png");
        m_objDisplay.run("import", {"-window", "root", strRoot});
        const QImage objRoot(strRoot);
        if (objRoot.isNull())
            return;
        const QString strDir = ProgramScreenshotDir("mainmenu");
        if (strDir.isEmpty())
            return;
        objRoot.copy(QRect(qMax(0, nWidth - 420), 0, 700, 560)).save(strDir + "/" + strName + ".png");
    }

    // Starts the program copied into strDir on the display, until its main
    // window shows; the display is started by the first test that needs it.
    void StartUntilWindow(PeerProcess &objProgram, const QString &strDir, const QStringList &lstArgs)
    {
        if (m_objDisplay.display().isEmpty())
            QVERIFY2(m_objDisplay.start(), "no X display could be started");
        objProgram.process().setWorkingDirectory(strDir);
        objProgram.process().setProcessEnvironment(m_objDisplay.environment());
        QVERIFY2(objProgram.start(strDir + "/korvant", lstArgs), qPrintable(objProgram.lastError()));
        m_objWindowID = m_objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!m_objWindowID.isEmpty(), objProgram.output().constData());
        QTest::qWait(500);
    }

    // SIGTERM ends the program with exit code 0.
    static void EndOnSigterm(PeerProcess &objProgram)
    {
        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitCode(), 0);
    }

    // Types a path into the dialog that has the focus: all of the line
    // replaced, then the given keys.
    void TypePath(const QString &strPath, const QStringList &lstThen)
    {
        m_objDisplay.run("xdotool", {"key", "ctrl+a"});
        m_objDisplay.run("xdotool", {"type", "--delay", "10", strPath});
        m_objDisplay.run("xdotool", QStringList{"key", "--delay", "80"} + lstThen);
    }

private slots:
    void profileOpensSavesAsAndReopensThroughTheMenu()
    {
        for (const char *pTool : {"Xvfb", "xdotool", "import", "xmllint"}) {
            if (XvfbDisplay::findTool(pTool).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed (packages xvfb, xdotool, imagemagick, libxml2-utils)").arg(pTool)));
        }

        QTemporaryDir objAppDir;
        QTemporaryDir objWorkDir;
        QVERIFY(objAppDir.isValid() && objWorkDir.isValid());
        QVERIFY(QFile::copy(buildtree::Program(), objAppDir.filePath("korvant")));
        const QString strDemo = objWorkDir.filePath("demo.kel");
        const QString strSaved = objWorkDir.filePath("saved copy.kel");
        QVERIFY(QFile::copy(qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/profiles/cfg_demo_en.kel",
                            strDemo));
        // Debug log on, English, and a profile path that names no file: the
        // program starts with an empty project and asks nothing at the open.
        QFile objIni(objAppDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::WriteOnly));
        objIni.write(QString("[syspara]\nLanguage=1\nswlog=1\nConfigFile=%1\n")
                         .arg(objWorkDir.filePath("none.kel"))
                         .toUtf8());
        objIni.close();
        const QString strLog = objAppDir.filePath(
            QString("log_file/Korvant_Log_%1.txt").arg(QDate::currentDate().toString("yyyyMM")));

        PeerProcess objProgram;
        StartUntilWindow(objProgram, objAppDir.path(), {});
        if (QTest::currentTestFailed())
            return;

        // Open Profile: the second entry; the path typed into the selection
        // dialog, then Tab past the browse button to OK.
        PickMenuEntry(2, "menu-program-en");
        QVERIFY2(WaitFor([&] { return !WindowNamed("Select Profile Path...").isEmpty(); }),
                 objProgram.output().constData());
        TypePath(strDemo, {"Tab", "Tab", "Return"});
        QVERIFY2(WaitFor([&] { return ReadFile(strLog).contains("Import Profile: \"" + strDemo.toUtf8()); }),
                 ReadFile(strLog).constData());

        // Save as Profile: the third entry; Qt's own file dialog takes the
        // whole path in its file name line.
        PickMenuEntry(3);
        QVERIFY2(WaitFor([&] { return !WindowNamed("Save as Profile").isEmpty(); }),
                 objProgram.output().constData());
        QTest::qWait(300);
        TypePath(strSaved, {"Return"});
        QVERIFY2(WaitFor([&] { return ReadFile(strLog).contains("Save Other Profile: \"" + strSaved.toUtf8()); }),
                 ReadFile(strLog).constData());
        QVERIFY(QFile::exists(strSaved));

        // Open the saved file again through the menu.
        PickMenuEntry(2);
        QVERIFY(WaitFor([&] { return !WindowNamed("Select Profile Path...").isEmpty(); }));
        TypePath(strSaved, {"Tab", "Tab", "Return"});
        QVERIFY2(WaitFor([&] { return ReadFile(strLog).contains("Import Profile: \"" + strSaved.toUtf8()); }),
                 ReadFile(strLog).constData());
        QVERIFY(!ReadFile(strLog).contains("Import Profile Failed"));

        // An independent parser reads the saved file, with the demo's devices.
        int nExit = -1;
        XmlLint({"--noout", strSaved}, &nExit);
        QCOMPARE(nExit, 0);
        const QStringList lstQuery = {"--xpath", "//DEVICE/@Name"};
        const QByteArray objSavedNames = XmlLint(lstQuery + QStringList{strSaved});
        QVERIFY(!objSavedNames.isEmpty());
        QCOMPARE(objSavedNames, XmlLint(lstQuery + QStringList{strDemo}));

        EndOnSigterm(objProgram);
    }

    // The program started on a profile with one malformed element near its
    // end: the error box, then an empty project, then main menu > Save
    // Profile. The file must come through byte for byte: the save asks for
    // a path (cancelled here), and ConfigFile still names the file.
    void brokenStartProfileIsNotSavedOver()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        // The display of the test before may still be up: one per run.
        if (m_objDisplay.display().isEmpty())
            QVERIFY2(m_objDisplay.start(), "no X display could be started");
        QTemporaryDir objAppDir;
        QTemporaryDir objWorkDir;
        QVERIFY(objAppDir.isValid() && objWorkDir.isValid());
        QVERIFY(PrepareProgramDir(objAppDir.path(), buildtree::Program(), 1));
        QByteArray objBroken =
            ReadFile(qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/profiles/cfg_demo_en.kel");
        QVERIFY(objBroken.contains("\t</DEVICE_LIST>\n</Korvant>"));
        objBroken.replace("\t</DEVICE_LIST>\n</Korvant>",
                          "\t</DEVICE_LIST>\n\t<CHIPV ExtroPara=\"a<b & c\">\n</Korvant>");
        const QString strBroken = objWorkDir.filePath("broken.kel");
        {
            QFile objFile(strBroken);
            QVERIFY(objFile.open(QIODevice::WriteOnly));
            QCOMPARE(objFile.write(objBroken), qint64(objBroken.size()));
        }

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objAppDir.path());
        objProgram.process().setProcessEnvironment(m_objDisplay.environment());
        QVERIFY2(objProgram.start(objAppDir.filePath("korvant"), {strBroken}), qPrintable(objProgram.lastError()));

        // The error box comes before the main window; OK is its default button.
        QByteArray objBox;
        QVERIFY2(WaitFor([&] {
                     objBox = m_objDisplay.run("xdotool", {"search", "--onlyvisible", "--class", "korvant"})
                                  .split('\n')
                                  .value(0);
                     return !objBox.isEmpty() || !objProgram.isRunning();
                 }) && !objBox.isEmpty(),
                 objProgram.output().constData());
        QVERIFY(WindowNamed(WINDOW_TITLE).isEmpty());
        QTest::qWait(300);
        m_objDisplay.run("xdotool", {"windowfocus", "--sync", objBox});
        m_objDisplay.run("xdotool", {"key", "Return"});
        m_objWindowID = m_objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!m_objWindowID.isEmpty(), objProgram.output().constData());
        QTest::qWait(500);

        // Save Profile, the fourth entry: a path is asked for; Escape cancels.
        PickMenuEntry(4);
        QVERIFY2(WaitFor([&] { return !WindowNamed("Save Profile").isEmpty() || !objProgram.isRunning(); })
                     && !WindowNamed("Save Profile").isEmpty(),
                 qPrintable(QString("no file dialog; the file is now %1 bytes").arg(ReadFile(strBroken).size())));
        QTest::qWait(300);
        m_objDisplay.run("xdotool", {"key", "Escape"});
        QVERIFY(WaitFor([&] { return WindowNamed("Save Profile").isEmpty(); }));
        QTest::qWait(300);
        QVERIFY(ReadFile(strBroken) == objBroken);

        EndOnSigterm(objProgram);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ReadFile(strBroken) == objBroken);
        // Remembered for the next start, once the user has mended the file.
        const QSettings objIni(objAppDir.filePath("app_para.ini"), QSettings::IniFormat);
        QCOMPARE(objIni.value("syspara/ConfigFile").toString(), strBroken);
    }

    // In the Chinese interface Qt's own file dialog speaks Chinese too (its
    // picture is kept to be looked at: Qt draws the buttons, X cannot read them).
    void qtFileDialogFollowsTheChineseInterface()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        if (!QFile::exists("/usr/share/qt5/translations/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese translations are not installed (package qttranslations5-l10n)");
        QTemporaryDir objAppDir;
        QVERIFY(objAppDir.isValid());
        QVERIFY(PrepareProgramDir(objAppDir.path(), buildtree::Program(), 0));
        PeerProcess objProgram;
        StartUntilWindow(objProgram, objAppDir.path(), {});
        if (QTest::currentTestFailed())
            return;

        // Save as Profile, the third entry, opens Qt's file dialog.
        PickMenuEntry(3);
        QByteArray objDialog;
        QVERIFY2(WaitFor([&] { return !(objDialog = WindowNamed(QString::fromUtf8("另存为工程文件"))).isEmpty(); }),
                 objProgram.output().constData());
        QTest::qWait(500);
        const QString strDir = ProgramScreenshotDir("mainmenu");
        QVERIFY(!strDir.isEmpty());
        QVERIFY(m_objDisplay.saveWindowShot(objDialog, strDir + "/qt-file-dialog-zh.png"));
        m_objDisplay.run("xdotool", {"key", "Escape"});

        EndOnSigterm(objProgram);
    }

    // Link Count and Frame Test, opened from the menu on a 1920 x 1080
    // screen, come up wide enough for every column of their tables.
    void toolWindowsOpenWideEnoughForTheirColumns()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        QTemporaryDir objAppDir;
        QVERIFY(objAppDir.isValid());
        QVERIFY(PrepareProgramDir(objAppDir.path(), buildtree::Program(), 1));
        PeerProcess objProgram;
        StartUntilWindow(objProgram, objAppDir.path(), {});
        if (QTest::currentTestFailed())
            return;

        // The eleventh and twelfth entries; columns of 1220 and 1190 px, the
        // frame and the scroll bar beside them.
        const struct
        {
            int nDowns;
            const char *pTitle;
            int nColumns;
            const char *pShot;
        } astWindows[] = {{11, "Link Count", 1220, "linkcount-opened-en"}, {12, "Frame Test", 1190, "frametest-opened-en"}};
        for (const auto &stWindow : astWindows) {
            PickMenuEntry(stWindow.nDowns);
            QByteArray objTool;
            QVERIFY2(WaitFor([&] { return !(objTool = WindowNamed(stWindow.pTitle)).isEmpty(); }),
                     objProgram.output().constData());
            QTest::qWait(300);
            int nWidth = 0;
            const QByteArray objGeometry = m_objDisplay.run("xdotool", {"getwindowgeometry", "--shell", objTool});
            for (const QByteArray &objLine : objGeometry.split('\n')) {
                if (objLine.startsWith("WIDTH="))
                    nWidth = objLine.mid(6).toInt();
            }
            QVERIFY2(nWidth >= stWindow.nColumns + 22 && nWidth <= 1280, objGeometry.constData());
            const QString strDir = ProgramScreenshotDir("mainmenu");
            QVERIFY(!strDir.isEmpty());
            QVERIFY(m_objDisplay.saveWindowShot(objTool, strDir + "/" + stWindow.pShot + ".png"));
            // Out of the way of the main window's menu button.
            m_objDisplay.run("xdotool", {"windowmove", objTool, "1900", "1060"});
            QTest::qWait(200);
        }

        EndOnSigterm(objProgram);
    }
};

QTEST_GUILESS_MAIN(TstMainMenuProgram)
#include "tst_mainmenuprogram.moc"

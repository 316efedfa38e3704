// The "More..." menu and the profile commands of the main window: the menu's
// entries, the recent list and its file, the save question before an open,
// the warning against profiles in the program's folder, failed imports, the
// refresh after an open, the administrator-only entries, the tool windows
// made once, and F1.

#include "app/appfiles.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "app/platform/secretprotect.h"
#include "app/platform/snackbar.h"
#include "app/syspara.h"
#include "device/deviceagent.h"
#include "mainwin/dlgcommtools.h"
#include "mainwin/dlgfilesel.h"
#include "mainwin/dlglinkcount.h"
#include "mainwin/standindialog.h"
#include "mainwin/startupprofile.h"
#include "mainwin/wtmainwidget.h"
#include "model/mqttstore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The numbers below are keys for GetMsgText, so the checks compare against the text of the
// language in force instead of a fixed string.
constexpr int MSG_IN_APP_DIR = 615;
constexpr int MSG_IN_APP_DIR_TIP = 616;
constexpr int MSG_SAVE_CAPTION = 617;
constexpr int MSG_MANUAL = 734;
// Expected as the second argument of siProcCtrlCMD after a profile is opened; the first argument
// is then 0.
constexpr int RELOAD_ALL = 15;

// The folder of the test executable. It plays the part of the program's folder here, because
// cleanup() installs PortableAppFiles(AppDir()). Files a case puts here lie outside the temporary
// folder, so the case has to remove them itself.
QString AppDir()
{
    return QCoreApplication::applicationDirPath();
}

// The recent list lies beside the test executable and not in the temporary folder, so it would
// carry over from one case to the next; init() and cleanup() both delete it for that reason.
QString RecentFile()
{
    return AppDir() + "/recent";
}

// A failed open is recorded as a test failure, but QVERIFY2 returns from this helper only; the
// case that called it runs on.
void WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    QVERIFY2(objFile.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(strPath));
    objFile.write(objBytes);
}

// A missing or unreadable file gives an empty array, the same as an empty file. Checks such as
// contains("Kept") are then simply false, so where the difference matters a case asks
// QFile::exists as well.
QByteArray ReadFile(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

// A device list, pages and a frame-test window that count what the window
// asks of them after an open.
class CountingDeviceList : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    int nRefresh = 0;
    int nChannelMgr = 0;

signals:
    void siCurrActvDeviceChanged(quint32 nDeviceID);
    void siDevListUpdated();

public slots:
    void slRefreshDeviceList()
    {
        // The count goes up before the signal, and the signal is what should carry the news to the
        // frame-test window: the tool window case calls this slot directly and expects
        // slDevListChanged to have run once.
        ++nRefresh;
        emit siDevListUpdated();
    }
    // Only counts and opens nothing, so a case can tell that the menu entry reached the list and
    // did not open a dialog of its own.
    void slShowChnnlMgrDlg() { ++nChannelMgr; }
};

class CountingWindow : public QWidget
{
    Q_OBJECT

public:
    // A window of some size, as the real one: an empty one never shows.
    CountingWindow() { resize(300, 200); }
    int nDevListChanged = 0;

public slots:
    void slDevListChanged() { ++nDevListChanged; }
};

// The factories and hooks made by CountingParts hold a reference to this struct, so it has to
// outlive the window. The cases declare it before the window, which makes it the later of the two
// to be destroyed. The widget pointers are QPointers and turn null once the widgets are deleted.
struct Counters
{
    int nBoardReload = 0;
    int nFlowReload = 0;
    int nCurveLoad = 0;
    int nFrameTestMade = 0;
    QPointer<CountingDeviceList> pList;
    QPointer<CountingWindow> pFrameTest;
};

CMainWinParts CountingParts(Counters &stCounters, bool bWithChannelSlot)
{
    CMainWinParts objParts;
    objParts.SetFactory(WIN_PART_PAGE_BOARD, [&stCounters](QWidget *) {
        WIN_PART_S stPart(new QWidget);
        // The reload hook belongs to the part and not to the widget, so a plain QWidget is enough
        // as the page and only the calls are counted.
        stPart.fnReload = [&stCounters] { ++stCounters.nBoardReload; };
        return stPart;
    });
    objParts.SetFactory(WIN_PART_PAGE_FLOW, [&stCounters](QWidget *) {
        WIN_PART_S stPart(new QWidget);
        stPart.fnReload = [&stCounters] { ++stCounters.nFlowReload; };
        return stPart;
    });
    if (bWithChannelSlot) {
        objParts.SetFactory(WIN_PART_DEVICE_LIST, [&stCounters](QWidget *pParent) {
            // Kept so that the case can read the counts and call the refresh slot on the very
            // widget the window uses.
            stCounters.pList = new CountingDeviceList(pParent);
            return WIN_PART_S(stCounters.pList);
        });
    }
    objParts.SetFactory(WIN_PART_FRAME_TEST, [&stCounters](QWidget *) {
        // Counts constructions, not showings: triggering the entry twice must leave this at 1.
        ++stCounters.nFrameTestMade;
        // Made without a parent, since the tool window case requires a top-level window whose
        // parentWidget() is null.
        stCounters.pFrameTest = new CountingWindow;
        return WIN_PART_S(stCounters.pFrameTest);
    });
    CURVE_WIN_HOOKS_S stCurves;
    stCurves.fnLoadCurveCfg = [&stCounters] { ++stCounters.nCurveLoad; };
    objParts.SetCurveWindows(stCurves);
    return objParts;
}

// Finds an entry by its object name, which does not depend on the language or on the order of the
// menu. findChild gives null for an unknown name and the callers trigger the result at once, so a
// renamed action has to be renamed here too.
QAction *Entry(CWTMainWidget &objWindow, const char *pName)
{
    return objWindow.MainMenu()->findChild<QAction *>(pName);
}

// Reads the paths from the actions' data and not from their texts, as the data holds the plain
// path. The case using it emits the main menu's aboutToShow first, so that the submenu reflects
// the files as they are at that moment.
QStringList RecentEntries(CWTMainWidget &objWindow)
{
    QMenu *pRecent = objWindow.MainMenu()->findChild<QMenu *>("recentMenu");
    QStringList lstTexts;
    for (QAction *pAction : pRecent->actions())
        lstTexts << pAction->data().toString();
    return lstTexts;
}

// The first toast shown since the window made the toast; later ones wait.
QString CurrentToast()
{
    return g_pSnackbar ? g_pSnackbar->currentMessage() : QString();
}

// Answers the file selection dialog with a path and OK.
ScriptedPrompts::DialogAction ChooseFile(const QString &strPath)
{
    // The path is captured by value because the action runs later, while the triggered entry has
    // its dialog open. A dialog of another class is rejected, so it cannot pass for a file
    // selection.
    return [strPath](QDialog *pDialog) {
        auto *pFileSel = qobject_cast<CDlgFileSel *>(pDialog);
        if (pFileSel == nullptr)
            return int(QDialog::Rejected);
        pFileSel->findChild<QLineEdit *>()->setText(strPath);
        return int(QDialog::Accepted);
    };
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot with a _data partner
// once for each row of it. init() and cleanup() enclose every such row, while initTestCase() runs
// once before them all.
class TstMainMenu : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so files written by one case are still there for the next.
    // Cases therefore use names of their own or remove the file before they start.
    QTemporaryDir m_objDir;
    QString m_strDemo;

    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }

    // A copy of the demo profile under a name of the case's own.
    QString DemoCopy(const QString &strName)
    {
        const QString strPath = Path(strName);
        // QFile::copy refuses to overwrite, and a case with several rows asks for the same name
        // again, so an old copy has to go first. A failed copy returns a null string.
        QFile::remove(strPath);
        if (!QFile::copy(m_strDemo, strPath))
            return QString();
        return strPath;
    }

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        // The cases show and close main windows again and again. Qt would otherwise take the
        // closing of the last one as a request to quit, which could end the event loops that later
        // cases wait in.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_objDir.isValid());
        // Secrets are sealed under a key of this run, never the user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_objDir.filePath("config")));
        // The environment must name the source tree. Without the variable the path starts at
        // "/resources", the check below fails, and QtTest then runs none of the cases.
        m_strDemo = qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/profiles/cfg_demo_en.kel";
        QVERIFY2(QFile::exists(m_strDemo), qPrintable(m_strDemo));
    }

    // Profile, user type and project are global state that outlives a window, so each row starts
    // from the same point: no profile path, an administrator, an empty project and no recent list.
    // Cases rely on this and set only what differs.
    void init()
    {
        g_stSysPara.ShowPages1 = "0-1-2-3-4";
        g_stSysPara.HideMainMenu = 0;
        g_stSysPara.ConfigFile.clear();
        SetUserType(USER_TYPE_ADMIN);
        ClearProjectCfg();
        // The case of a profile that failed at start leaves this flag false in some rows, and Save
        // then asks for a path instead of writing to ConfigFile. Setting it here keeps that from
        // reaching later cases.
        SetProjectFromConfigFile(true);
        QFile::remove(RecentFile());
    }

    // QtTest calls this after a failed row as well, so what is undone here needs no care in the
    // cases themselves.
    void cleanup()
    {
        QFile::remove(RecentFile());
        // The opener set in the F1 case writes to a list local to that case and must not stay
        // installed once the list is gone.
        SetDesktopOpener(DesktopOpener());
        // The installed-program case points the file locations into a temporary folder that is
        // deleted when it ends; this returns them to the program's folder.
        SetAppFiles(PortableAppFiles(AppDir()));
    }

    void menuHoldsEveryEntryInOrder()
    {
        CWTMainWidget objWindow;
        // Message numbers in menu order, with 0 standing for a separator. The checks further down
        // use positions in this list: 4 is message 349, 16 and 17 are 732 and 1061, and 19 is
        // 1895. An inserted entry shifts them all.
        const QList<int> lstExpected = {347, 348, 720, 721, 349, 0,   559, 817, 707, 693,
                                        0,   815, 728, 727, 729, 0,   732, 1061, 0,  1895};
        const QList<QAction *> lstActions = objWindow.MainMenu()->actions();
        // Has to come before the loop: QCOMPARE leaves the case on a mismatch, so
        // lstExpected.at(i) is never asked for an index beyond its end.
        QCOMPARE(lstActions.size(), lstExpected.size());
        for (int i = 0; i < lstActions.size(); ++i) {
            const int nMsg = lstExpected.at(i);
            QCOMPARE(lstActions.at(i)->isSeparator(), nMsg == 0);
            if (nMsg == 0)
                continue;
            QCOMPARE(lstActions.at(i)->text(), GetMsgText(nMsg));
            QVERIFY2(!lstActions.at(i)->icon().isNull(), qPrintable(lstActions.at(i)->text()));
        }
        // Position 4 must carry a submenu, the two after the third separator must be checkable and
        // start unchecked.
        QVERIFY(lstActions.at(4)->menu() != nullptr);
        QVERIFY(lstActions.at(16)->isCheckable() && !lstActions.at(16)->isChecked());
        QVERIFY(lstActions.at(17)->isCheckable() && !lstActions.at(17)->isChecked());
        // Quit's shortcut works with the menu closed: the window holds it too.
        QCOMPARE(lstActions.at(19)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(objWindow.actions().contains(lstActions.at(19)));
    }

    // Quit, from the menu or by its shortcut, closes the window as its own
    // close does: a modified project is asked about first, and Cancel keeps it.
    void quitRunsTheWindowsClose_data()
    {
        QTest::addColumn<bool>("bShortcut");
        QTest::addColumn<int>("nAnswer"); // 1 yes, 0 no, -1 cancel
        QTest::newRow("menu entry, cancel") << false << -1;
        QTest::newRow("menu entry, no") << false << 0;
        QTest::newRow("Ctrl+Q, cancel") << true << -1;
        QTest::newRow("Ctrl+Q, yes saves") << true << 1;
    }
    void quitRunsTheWindowsClose()
    {
        QFETCH(bool, bShortcut);
        QFETCH(int, nAnswer);
        const QString strCurrent = Path("quit.kel");
        QVERIFY(CreateNewProfile(strCurrent) == "OK");
        g_stSysPara.ConfigFile = strCurrent;
        // The device is added after the profile file was written, so the project differs from its
        // file and closing has something to ask about. Its name "Kept" can get into the file only
        // by a save, which the last check uses.
        storefixture::SeedDevices("S COM1 7 =Kept");
        CWTMainWidget objWindow;
        objWindow.show();
        // Qt delivers a shortcut only in the active window, so the Ctrl+Q rows would do nothing if
        // the key were sent before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&objWindow));
        ScriptedPrompts objPrompts;
        objPrompts.answer(PROMPT_YES_NO_CANCEL, nAnswer);
        if (bShortcut)
            QTest::keyClick(&objWindow, Qt::Key_Q, Qt::ControlModifier);
        else
            Entry(objWindow, "quitAction")->trigger();
        QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(MSG_ASK_SAVE)});
        // Cancel (-1) is the one answer that leaves the window open. No (0) closes it with the
        // file untouched, and Yes (1) closes it after "Kept" was written.
        QCOMPARE(objWindow.isVisible(), nAnswer < 0);
        QCOMPARE(ReadFile(strCurrent).contains("Kept"), nAnswer == 1);
    }

    void recentFileLoads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        const QString strA = Path("a.kel");
        const QString strB = Path("b.kel");
        // Differs from a.kel only in the case of one letter. The row that uses it expects two
        // entries, which needs a file system that tells the two names apart.
        const QString strUpper = Path("A.kel");
        QByteArray objTwenty;
        QStringList lstFifteen;
        for (int i = 0; i < 20; ++i) {
            const QString strPath = Path(QString("p%1.kel").arg(i));
            // The last path gets no line break, the form in which the window itself writes the
            // list.
            objTwenty += strPath.toUtf8() + (i < 19 ? "\n" : "");
            if (i < 15)
                lstFifteen << strPath;
        }
        QTest::newRow("20 paths load as the first 15") << objTwenty << lstFifteen;
        // The lines are blank, a.kel between spaces, blank, b.kel, a.kel again, a file that does
        // not exist, and b.kel again. Trimming and dropping leave a.kel and b.kel in the order of
        // their first appearance.
        QTest::newRow("blank, missing and duplicate lines skipped")
            << QString("\n  %1  \n\n%2\n%1\n%3/gone.kel\n%2").arg(strA, strB, m_objDir.path()).toUtf8()
            << QStringList{strA, strB};
        QTest::newRow("letter case makes another path")
            << QString("%1\n%2").arg(strA, strUpper).toUtf8() << QStringList{strA, strUpper};
        // The first and last lines hold byte sequences that are not valid UTF-8. They must be
        // dropped without taking the good line between them along.
        QTest::newRow("invalid UTF-8 lines name no file")
            << QByteArray("\xff\xfe\x80\n") + strA.toUtf8() + "\n\xc3\x28" << QStringList{strA};
        QTest::newRow("Windows line ends") << QString("%1\r\n%2\r\n").arg(strA, strB).toUtf8()
                                           << QStringList{strA, strB};
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void recentFileLoads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        // Loading drops paths whose file does not exist, so all names used by the rows are created
        // first. The content "x" is no profile, which shows that loading the list does not try to
        // read the files.
        for (int i = 0; i < 20; ++i)
            WriteFile(Path(QString("p%1.kel").arg(i)), "x");
        for (const char *pName : {"a.kel", "b.kel", "A.kel"})
            WriteFile(Path(pName), "x");
        // Must be written before the window is made, since the window reads the list while it is
        // constructed.
        WriteFile(RecentFile(), content);

        CWTMainWidget objWindow;
        QCOMPARE(objWindow.RecentProfiles(), expected);
    }

    void recentFileIsUtf8LinesWithoutFinalBreak()
    {
        const QString strFirst = Path("Anlage Süd 工程.kel");
        const QString strSecond = Path("b.kel");
        WriteFile(strFirst, "x");
        WriteFile(strSecond, "x");
        {
            // The window is destroyed before the file is read, so the comparison also covers
            // anything its destruction may write.
            CWTMainWidget objWindow;
            // Added in reverse, because a new path goes to the front: strSecond and then strFirst
            // gives the order strFirst, strSecond.
            objWindow.AddRecentProfile(strSecond);
            objWindow.AddRecentProfile(strFirst);
            objWindow.SaveRecentProfiles();
        }
        QCOMPARE(ReadFile(RecentFile()), (strFirst + "\n" + strSecond).toUtf8());
        CWTMainWidget objAgain;
        QCOMPARE(objAgain.RecentProfiles(), (QStringList{strFirst, strSecond}));
    }

    // A deleted profile is not offered, yet stays listed until it drops off.
    void submenuOffersOnlyExistingProfiles()
    {
        const QString strKept = Path("kept.kel");
        const QString strGone = Path("gone.kel");
        WriteFile(strKept, "x");
        WriteFile(strGone, "x");
        CWTMainWidget objWindow;
        objWindow.AddRecentProfile(strKept);
        objWindow.AddRecentProfile(strGone);
        QVERIFY(QFile::remove(strGone));
        // Emitted by hand to bring the submenu up to date without popping the menu up. The
        // deletion happened after the paths were added, so the check for existence has to be made
        // at this point and not when a path is added.
        emit objWindow.MainMenu()->aboutToShow();
        QCOMPARE(RecentEntries(objWindow), QStringList{strKept});
        QCOMPARE(objWindow.RecentProfiles(), (QStringList{strGone, strKept}));
    }

    void saveMovesThePathToTheFront()
    {
        const QString strA = DemoCopy("front-a.kel");
        const QString strB = DemoCopy("front-b.kel");
        const QString strC = DemoCopy("front-c.kel");
        WriteFile(RecentFile(), (strA + "\n" + strB + "\n" + strC).toUtf8());
        CWTMainWidget objWindow;
        QCOMPARE(objWindow.RecentProfiles(), (QStringList{strA, strB, strC}));
        // The path of the current profile decides which entry moves. Saving b turns a, b, c into
        // b, a, c: the entry is moved, not added a second time, and the others keep their order.
        g_stSysPara.ConfigFile = strB;
        Entry(objWindow, "saveAction")->trigger();
        QCOMPARE(objWindow.RecentProfiles(), (QStringList{strB, strA, strC}));
        QVERIFY(CurrentToast().endsWith(strB));
    }

    void openAsksToSaveOnlyAModifiedProject_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("savedBefore");
        // An answer of -1 means that none is scripted, so a question put in this row would show up
        // as unexpected.
        QTest::newRow("unchanged: no question") << false << -1 << false;
        QTest::newRow("modified, yes saves first") << true << 1 << true;
        QTest::newRow("modified, no drops the changes") << true << 0 << false;
    }
    void openAsksToSaveOnlyAModifiedProject()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, savedBefore);
        const QString strCurrent = Path("current.kel");
        QVERIFY(CreateNewProfile(strCurrent) == "OK");
        g_stSysPara.ConfigFile = strCurrent;
        // CreateNewProfile left project and file equal, so adding a device is what makes the
        // project count as modified.
        if (modified)
            storefixture::SeedDevices("S COM1 7 =Kept");
        QCOMPARE(IsProfileModified(), modified);
        const QString strDemo = DemoCopy("open-demo.kel");

        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        // The save question comes before the file dialog.
        if (answer >= 0)
            objPrompts.answer(PROMPT_YES_NO, answer);
        objPrompts.onDialog(ChooseFile(strDemo));
        Entry(objWindow, "openAction")->trigger();

        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(objPrompts.boxTexts(), modified ? QStringList{GetMsgText(MSG_ASK_SAVE)} : QStringList());
        // Looks into the old profile, not the opened one: only after Yes may the added device have
        // reached it.
        QCOMPARE(ReadFile(strCurrent).contains("Kept"), savedBefore);
        QCOMPARE(g_stSysPara.ConfigFile, strDemo);
        QCOMPARE(objWindow.RecentProfiles().value(0), strDemo);
        QVERIFY(!IsProfileModified());
        // Device 1 comes from the demo, so a name here shows that the file was loaded and not just
        // made the current path.
        QVERIFY(!GetDeviceName(1).isEmpty());
    }

    // An open refreshes devices, pages and curves, in that spirit once each.
    void openRefreshesDevicesPagesAndCurves()
    {
        Counters stCounters;
        CWTMainWidget objWindow(CountingParts(stCounters, true));
        // Making the window may load curves too, so only the difference caused by the open is
        // checked. The page and list counts below are absolute, which also demands that
        // construction alone refreshes none of them.
        const int nCurvesAtStart = stCounters.nCurveLoad;
        // Attached after the window is made, so that only commands sent by the open are recorded.
        QSignalSpy objCommands(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
        objWindow.OpenProfile(DemoCopy("refresh.kel"));
        QCOMPARE(stCounters.nBoardReload, 1);
        QCOMPARE(stCounters.nFlowReload, 1);
        QCOMPARE(stCounters.pList->nRefresh, 1);
        QCOMPARE(stCounters.nCurveLoad, nCurvesAtStart + 1);
        QCOMPARE(objCommands.size(), 1);
        QCOMPARE(objCommands.at(0).at(0).toUInt(), 0u);
        QCOMPARE(objCommands.at(0).at(1).toInt(), RELOAD_ALL);
    }

    void failedImportKeepsProfilePathAndRecentList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "missing.kel" << QByteArray();
        // The content of this row and the one above is not used: the case makes a folder for one
        // and no file at all for the other, going by the start of the name.
        QTest::newRow("a folder, unreadable as a file") << "folder.kel" << QByteArray();
        QTest::newRow("empty") << "empty.kel" << QByteArray("");
        QTest::newRow("corrupt XML") << "corrupt.kel" << QByteArray("<?xml version=\"1.0\"?><Korvant><DEVICE_LIST><DEV");
        QTest::newRow("XML but no profile") << "other.kel" << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
        // The length is given because the literal contains zero bytes, at which the constructor
        // would otherwise stop. It is 8 bytes of signature plus 3 zeros, so 11.
        QTest::newRow("binary") << "binary.kel" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
    }
    void failedImportKeepsProfilePathAndRecentList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString strBad = Path(name);
        // Clears a file left by an earlier run of the name. It does not remove a folder, but
        // mkpath also succeeds when the folder is already there.
        QFile::remove(strBad);
        if (name.startsWith("folder"))
            QVERIFY(QDir().mkpath(strBad));
        else if (!name.startsWith("missing"))
            WriteFile(strBad, content);
        const QString strCurrent = DemoCopy("current-good.kel");
        // Loads a good profile first, so that there is a device name, a path and an unmodified
        // state that the failed import could damage.
        QCOMPARE(ImportProfile(strCurrent), QString("OK"));
        g_stSysPara.ConfigFile = strCurrent;
        const QString strName = GetDeviceName(1);

        Counters stCounters;
        CWTMainWidget objWindow(CountingParts(stCounters, true));
        const QStringList lstRecent = objWindow.RecentProfiles();
        // init() deleted the recent file, so this one entry comes from the window taking
        // ConfigFile into its list when it is made.
        QCOMPARE(lstRecent, QStringList{strCurrent});
        ScriptedPrompts objPrompts;
        objPrompts.onDialog(ChooseFile(strBad));
        objPrompts.answer(PROMPT_MSG_BOX, 0);
        Entry(objWindow, "openAction")->trigger();

        QCOMPARE(objPrompts.unexpected(), 0);
        // Exactly one message box: the failure has to be reported, and only once.
        QCOMPARE(objPrompts.boxTexts().size(), 1);
        QCOMPARE(g_stSysPara.ConfigFile, strCurrent);
        QCOMPARE(objWindow.RecentProfiles(), lstRecent);
        QCOMPARE(GetDeviceName(1), strName);
        QVERIFY(!IsProfileModified());
        // Nothing was loaded, so the device list must not be told to refresh.
        QCOMPARE(stCounters.pList->nRefresh, 0);
    }

    void saveWithoutPathWarnsAboutTheProgramFolder_data()
    {
        QTest::addColumn<QStringList>("paths");   // file dialog answers in order
        QTest::addColumn<QList<int>>("answers");  // answers to message 615
        QTest::addColumn<int>("savedAt");         // index of the path saved, -1 none
        QTest::newRow("outside: saved, no question") << QStringList{"out"} << QList<int>{} << 0;
        QTest::newRow("inside, yes: saved there") << QStringList{"in"} << QList<int>{1} << 0;
        QTest::newRow("inside, no: asked again, then outside")
            << QStringList{"in", "out"} << QList<int>{0} << 1;
        // Each No leads back to the file dialog. Here it opens three times, and cancelling the
        // third ends the save with no path set.
        QTest::newRow("inside, no, inside, no, cancel")
            << QStringList{"in", "in", ""} << QList<int>{0, 0} << -1;
    }
    void saveWithoutPathWarnsAboutTheProgramFolder()
    {
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, answers);
        QFETCH(int, savedAt);
        const QString strInside = AppDir() + "/inside-save.kel";
        const QString strOutside = Path("outside-save.kel");
        QFile::remove(strInside);
        QFile::remove(strOutside);
        // ConfigFile is still empty from init(), which is what makes Save ask for a path.
        storefixture::SeedDevices("S COM1 3");
        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        // Queues the answers in the order they are used up: a path for the dialog, and for a path
        // inside the program's folder a Yes or No right behind it. The row "in", "out" thus
        // becomes path, No, path.
        for (int i = 0; i < paths.size(); ++i) {
            const QString &strWhich = paths.at(i);
            objPrompts.answerPath(PROMPT_SAVE_FILE,
                                  strWhich == "in" ? strInside : strWhich == "out" ? strOutside : QString());
            if (strWhich == "in" && !answers.isEmpty())
                objPrompts.answer(PROMPT_YES_NO, answers.takeFirst());
        }
        Entry(objWindow, "saveAction")->trigger();
        // Comes before the checks, because a failing QCOMPARE leaves the case at once and the file
        // would stay in the program's folder.
        QFile::remove(strInside);

        QCOMPARE(objPrompts.unexpected(), 0);
        // Together the two checks pin down the course exactly: no prompt without an answer, and no
        // answer left over.
        QCOMPARE(objPrompts.pending(), 0);
        int nSaveDialogs = 0;
        for (const ScriptedPrompts::Seen &stSeen : objPrompts.seen()) {
            if (stSeen.enKind == PROMPT_SAVE_FILE) {
                ++nSaveDialogs;
                QCOMPARE(stSeen.strText, GetMsgText(MSG_SAVE_CAPTION));
            } else {
                QCOMPARE(stSeen.strText, GetMsgText(MSG_IN_APP_DIR));
            }
        }
        QCOMPARE(nSaveDialogs, paths.size());
        // An index of -1 expects an empty path, so a cancelled save must not make the rejected
        // path the current one.
        const QString strExpected =
            savedAt < 0 ? QString() : (paths.at(savedAt) == "in" ? strInside : strOutside);
        QCOMPARE(g_stSysPara.ConfigFile, strExpected);
    }

    void newAndSaveAsWarnOnceAboutTheProgramFolder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("answer");
        // Unlike Save without a path, these two commands do not open the file dialog again after
        // No; the single scripted path and the single question below show it.
        QTest::newRow("new, yes") << "newAction" << 1;
        QTest::newRow("new, no ends it") << "newAction" << 0;
        QTest::newRow("save as, yes") << "saveAsAction" << 1;
        QTest::newRow("save as, no ends it") << "saveAsAction" << 0;
    }
    void newAndSaveAsWarnOnceAboutTheProgramFolder()
    {
        QFETCH(QString, entry);
        QFETCH(int, answer);
        const QString strInside = AppDir() + "/inside-" + entry + ".kel";
        QFile::remove(strInside);
        const QString strCurrent = DemoCopy("current-" + entry + ".kel");
        // Project and file agree after the import, so New has no changes to ask about and the
        // folder warning is the only box.
        QCOMPARE(ImportProfile(strCurrent), QString("OK"));
        g_stSysPara.ConfigFile = strCurrent;
        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_SAVE_FILE, strInside).answer(PROMPT_YES_NO, answer);
        Entry(objWindow, qPrintable(entry))->trigger();
        // Noted before the file is removed, which in turn has to happen before the checks that may
        // leave the case early.
        const bool bWritten = QFile::exists(strInside);
        QFile::remove(strInside);

        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(MSG_IN_APP_DIR)});
        QCOMPARE(bWritten, answer == 1);
        QCOMPARE(g_stSysPara.ConfigFile, answer == 1 ? strInside : strCurrent);
        // New empties the project; Save As keeps it.
        QCOMPARE(GetDeviceName(1).isEmpty(), answer == 1 && entry == "newAction");
    }

    void saveAsSwitchesToTheNewFile()
    {
        const QString strCurrent = DemoCopy("saveas-from.kel");
        const QString strTarget = Path("saveas-to.kel");
        QFile::remove(strTarget);
        QCOMPARE(ImportProfile(strCurrent), QString("OK"));
        g_stSysPara.ConfigFile = strCurrent;
        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_SAVE_FILE, strTarget);
        Entry(objWindow, "saveAsAction")->trigger();
        // For a file prompt strInfo holds the path the dialog starts with; Save As starts at the
        // current profile.
        QCOMPARE(objPrompts.seen().value(0).strInfo, strCurrent);
        QCOMPARE(g_stSysPara.ConfigFile, strTarget);
        QCOMPARE(objWindow.RecentProfiles().value(0), strTarget);
        QCOMPARE(CurrentToast(), GetMsgText(621) + strTarget);
    }

    // A save that fails leaves the profile path and recent list alone.
    void failedSaveAsKeepsTheProfilePath()
    {
        const QString strCurrent = DemoCopy("saveas-fail.kel");
        QCOMPARE(ImportProfile(strCurrent), QString("OK"));
        g_stSysPara.ConfigFile = strCurrent;
        CWTMainWidget objWindow;
        const QStringList lstRecent = objWindow.RecentProfiles();
        ScriptedPrompts objPrompts;
        // The folder does not exist, so the file cannot be created and the save has to fail after
        // the dialog was answered.
        objPrompts.answerPath(PROMPT_SAVE_FILE, Path("no-such-folder/x.kel"));
        Entry(objWindow, "saveAsAction")->trigger();
        QCOMPARE(g_stSysPara.ConfigFile, strCurrent);
        QCOMPARE(objWindow.RecentProfiles(), lstRecent);
        // Only the beginning is compared, as a reason may follow the message.
        QVERIFY(CurrentToast().startsWith(GetMsgText(622)));
    }

    // A profile that fails to load at start stays ConfigFile (the next
    // start tries it again), but the empty project on screen is not its
    // content: Save and the question on close ask for a path, and the file
    // is written only when the user picks it again.
    void profileFailedAtStartIsNeverSavedOverUnasked_data()
    {
        QTest::addColumn<QString>("how");          // "save" or "close"
        QTest::addColumn<bool>("content");         // the user made something meanwhile
        QTest::addColumn<QString>("chosen");       // save dialog answer: "", "other" or "broken"
        QTest::addColumn<bool>("asked");           // the save question was put
        QTest::addColumn<bool>("closed");
        QTest::newRow("save, dialog cancelled") << "save" << false << "" << false << false;
        QTest::newRow("save, another file chosen") << "save" << false << "other" << false << false;
        QTest::newRow("save, the broken file chosen again") << "save" << false << "broken" << false << false;
        QTest::newRow("close, nothing made: no question") << "close" << false << "" << false << true;
        QTest::newRow("close, yes, dialog cancelled") << "close" << true << "" << true << false;
        QTest::newRow("close, yes, another file chosen") << "close" << true << "other" << true << true;
    }
    void profileFailedAtStartIsNeverSavedOverUnasked()
    {
        QFETCH(QString, how);
        QFETCH(bool, content);
        QFETCH(QString, chosen);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QByteArray objBroken = ReadFile(m_strDemo);
        // Makes sure the text to be replaced is there; otherwise replace() would change nothing
        // and the "broken" file would load.
        QVERIFY(objBroken.contains("\t</DEVICE_LIST>\n</Korvant>"));
        // Puts an element behind the complete device list that is never closed and has a bare <
        // and & in its attribute, which XML forbids. The devices before it are well formed, so the
        // error comes only after they could have been read.
        objBroken.replace("\t</DEVICE_LIST>\n</Korvant>",
                          "\t</DEVICE_LIST>\n\t<CHIPV ExtroPara=\"a<b & c\">\n</Korvant>");
        const QString strBroken = Path("broken.kel");
        const QString strOther = Path("mended-elsewhere.kel");
        QFile::remove(strOther);
        WriteFile(strBroken, objBroken);
        {
            // What start-up does with the file named on the command line.
            ScriptedPrompts objStart;
            objStart.answer(PROMPT_MSG_BOX, 0);
            g_stSysPara.ConfigFile = strBroken;
            OpenStartupProfile(strBroken);
            QCOMPARE(objStart.boxTexts().size(), 1);
            QVERIFY(objStart.boxTexts().at(0).startsWith(GetMsgText(341)));
        }
        // This flag is what keeps Save from writing to ConfigFile, although that still names the
        // broken file.
        QVERIFY(!IsProjectFromConfigFile());

        CWTMainWidget objWindow;
        objWindow.show();
        // Seeded after the failed start, so the device is the user's own work and gives the close
        // something to ask about.
        if (content)
            storefixture::SeedDevices("S COM1 7 =Made");
        ScriptedPrompts objPrompts;
        if (asked)
            objPrompts.answer(PROMPT_YES_NO_CANCEL, 1);
        const QString strChosenPath = chosen == "other" ? strOther : chosen == "broken" ? strBroken : QString();
        // Queued in all rows, also where no dialog should open. In the row "close, nothing made"
        // it must be left over, which is why one pending answer is expected there.
        objPrompts.answerPath(PROMPT_SAVE_FILE, strChosenPath);
        if (how == "save")
            Entry(objWindow, "saveAction")->trigger();
        else
            QCOMPARE(objWindow.close(), closed);

        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(objPrompts.boxTexts(), asked ? QStringList{GetMsgText(MSG_ASK_SAVE)} : QStringList());
        const bool bDialog = how == "save" || asked;
        QCOMPARE(objPrompts.pending(), bDialog ? 0 : 1);
        if (bDialog) {
            const ScriptedPrompts::Seen &stDialog = objPrompts.seen().last();
            QCOMPARE(stDialog.enKind, PROMPT_SAVE_FILE);
            QCOMPARE(stDialog.strText, GetMsgText(MSG_SAVE_CAPTION));
            // The dialog starts in the folder of the broken file but does not propose its name, so
            // overwriting it takes a deliberate choice.
            QCOMPARE(stDialog.strInfo, m_objDir.path());
        }
        // The broken file may differ afterwards only in the row where the user picked it again in
        // a dialog.
        QCOMPARE(ReadFile(strBroken) == objBroken, chosen != "broken" || !bDialog);
        QCOMPARE(QFile::exists(strOther), chosen == "other");
        // Cancelling, or never being asked, keeps the broken path for the next start; choosing a
        // file makes that one current.
        const QString strNowConfig = chosen.isEmpty() || !bDialog ? strBroken : strChosenPath;
        QCOMPARE(g_stSysPara.ConfigFile, strNowConfig);
        // True once a save has made project and file agree, be it in another file or in the broken
        // one picked again. After a cancelled dialog it stays false, so the next Save asks again.
        QCOMPARE(IsProjectFromConfigFile(), strNowConfig != strBroken || chosen == "broken");
        QFile::remove(strBroken);
    }

    // A project whose secrets cannot be sealed is not written: the toast
    // says so and names the key file.
    void refusedSaveNamesTheKeyFile_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("failureMsg");
        QTest::newRow("save") << "saveAction" << 619;
        QTest::newRow("save as") << "saveAsAction" << 622;
    }
    void refusedSaveNamesTheKeyFile()
    {
        QFETCH(QString, entry);
        QFETCH(int, failureMsg);
        const QString strTarget = Path("refused-" + entry + ".kel");
        QFile::remove(strTarget);
        // Save is given a path and writes there without a dialog. Save As starts with none and
        // takes the scripted path, so that answer remains unused in the Save row.
        if (entry == "saveAction")
            g_stSysPara.ConfigFile = strTarget;
        MQTT_LINK_PARA_S stLink;
        QVERIFY(AddMqttLinkCfg(stLink));
        // The password is the secret in this project; it is what makes saving depend on the key.
        stLink.psw = "broker-password";
        SetMqttLinkCfg(stLink);
        // A key folder below a plain file can be neither read nor made.
        const QByteArray objKeyHome = qgetenv("XDG_CONFIG_HOME");
        WriteFile(Path("blocker"), "not a folder");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path("blocker/config")));

        CWTMainWidget objWindow;
        const QStringList lstRecent = objWindow.RecentProfiles();
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_SAVE_FILE, strTarget);
        Entry(objWindow, qPrintable(entry))->trigger();
        // Asked for while the environment still points to the blocked folder, since the path
        // expected in the toast is the one that failed.
        const QString strKeyFile = SecretKeyFilePath();
        // Restored before the first check, because a failing one leaves the case and later cases
        // would go on with a key folder that cannot be made.
        qputenv("XDG_CONFIG_HOME", objKeyHome);

        QVERIFY(!QFile::exists(strTarget));
        QCOMPARE(CurrentToast(), GetMsgText(failureMsg) + "\n" + GetProfileSaveError());
        QVERIFY2(CurrentToast().contains(strKeyFile), qPrintable(CurrentToast()));
        QCOMPARE(objWindow.RecentProfiles(), lstRecent);
        // In the Save As row the path was empty before and stays so: a refused target does not
        // become the current profile.
        QCOMPARE(g_stSysPara.ConfigFile, entry == "saveAction" ? strTarget : QString());
    }

    void openRecentEntryOpensItsPath()
    {
        // An & in a menu text marks a shortcut letter and is not shown as such. Opening this name
        // works only if the path is taken unchanged and not from the displayed text.
        const QString strDemo = DemoCopy("recent & co.kel");
        WriteFile(RecentFile(), strDemo.toUtf8());
        CWTMainWidget objWindow;
        emit objWindow.MainMenu()->aboutToShow();
        QMenu *pRecent = objWindow.MainMenu()->findChild<QMenu *>("recentMenu");
        QCOMPARE(pRecent->actions().size(), 1);
        pRecent->actions().first()->trigger();
        QCOMPARE(g_stSysPara.ConfigFile, strDemo);
        QVERIFY(!GetDeviceName(1).isEmpty());
    }

    void normalUserIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("System Parameter") << "sysParaAction";
        QTest::newRow("Custom Menu") << "customMenuAction";
        QTest::newRow("MQTT Forwarding") << "mqttAction";
        QTest::newRow("Channels Management without the list's action") << "channelsAction";
    }
    void normalUserIsRefused()
    {
        QFETCH(QString, entry);
        CWTMainWidget objWindow;
        // Lowered after the window was made, so the right has to be checked when the entry is
        // triggered and not once at construction.
        SetUserType(USER_TYPE_NORMAL);
        ScriptedPrompts objPrompts;
        Entry(objWindow, qPrintable(entry))->trigger();
        // No dialog or box of any kind may open; the toast is the whole answer.
        QVERIFY(objPrompts.seen().isEmpty());
        QCOMPARE(CurrentToast(), GetMsgText(MSG_ADMIN_ONLY));
    }

    void adminEntriesOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("System Parameter") << "sysParaAction" << "CDlgSysPara";
        QTest::newRow("Custom Menu stand-in") << "customMenuAction" << "CStandInDialog";
        QTest::newRow("MQTT stand-in") << "mqttAction" << "CStandInDialog";
        QTest::newRow("User Management") << "userAction" << "CDlgUserMgr";
        QTest::newRow("Channels Management") << "channelsAction" << "CDlgLinkMgr";
    }
    void adminEntriesOpenTheirDialogs()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dialogClass);
        CWTMainWidget objWindow;
        QSignalSpy objUserChanged(&objWindow, &CWTMainWidget::siUserChanged);
        ScriptedPrompts objPrompts;
        // The dialogs are modal and would wait for a user; the script closes them and notes their
        // class name for the check.
        objPrompts.answer(PROMPT_DIALOG, QDialog::Rejected);
        Entry(objWindow, qPrintable(entry))->trigger();
        QCOMPARE(objPrompts.seen().size(), 1);
        QCOMPARE(objPrompts.seen().first().strDialogClass, dialogClass);
        // User Management reports a possible change of user once it has closed, even if it was
        // rejected as here. The other entries must not send the signal.
        QCOMPARE(objUserChanged.size(), entry == "userAction" ? 1 : 0);
    }

    void channelEntryGoesThroughTheDeviceList()
    {
        Counters stCounters;
        // With a device list that has slShowChnnlMgrDlg, the window calls the slot instead of
        // opening CDlgLinkMgr itself, as it does in the rows above.
        CWTMainWidget objWindow(CountingParts(stCounters, true));
        ScriptedPrompts objPrompts;
        Entry(objWindow, "channelsAction")->trigger();
        QCOMPARE(stCounters.pList->nChannelMgr, 1);
        QVERIFY(objPrompts.seen().isEmpty());
    }

    void toolWindowsAreMadeOnceAndGoWithTheWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("windowName");
        QTest::newRow("Link Count") << "linkCountAction" << "linkCountWindow";
        QTest::newRow("Frame Test") << "frameTestAction" << "frameTestWindow";
        QTest::newRow("Assist Tools") << "toolsAction" << "toolsWindow";
    }
    void toolWindowsAreMadeOnceAndGoWithTheWindow()
    {
        QFETCH(QString, entry);
        QFETCH(QString, windowName);
        Counters stCounters;
        auto pWindow = std::make_unique<CWTMainWidget>(CountingParts(stCounters, true));
        pWindow->show();
        Entry(*pWindow, qPrintable(entry))->trigger();
        QPointer<QWidget> pTool;
        // The tool windows have no parent, so they cannot be found as children of the main window;
        // the search goes through all top-level windows by object name.
        for (QWidget *pTop : QApplication::topLevelWidgets()) {
            if (pTop->objectName() == windowName)
                pTool = pTop;
        }
        QVERIFY(pTool);
        QVERIFY(pTool->isVisible());
        QVERIFY(pTool->parentWidget() == nullptr);
        // Escape closes it: without a window manager it has no other close.
        QApplication::setActiveWindow(pTool);
        QVERIFY(QTest::qWaitForWindowActive(pTool));
        QTest::keyClick(pTool, Qt::Key_Escape);
        QTRY_VERIFY(!pTool->isVisible());
        Entry(*pWindow, qPrintable(entry))->trigger();
        // The pointer still refers to the first window, so seeing it visible shows that the entry
        // brought the closed window back instead of making another.
        QVERIFY(pTool->isVisible());
        if (entry == "frameTestAction") {
            QCOMPARE(stCounters.nFrameTestMade, 1);
            stCounters.pList->slRefreshDeviceList();
            // One call for one refresh, although the entry was triggered twice: the connection
            // must not be made anew at each showing.
            QCOMPARE(stCounters.pFrameTest->nDevListChanged, 1);
        }

        ScriptedPrompts objPrompts;
        QVERIFY(pWindow->close());
        // Without a parent the tool window is not deleted by Qt's object tree, so the main window
        // has to see to it on closing. The QPointer turning null shows that it did; the check
        // waits because the deletion may come through the event loop.
        QTRY_VERIFY(pTool.isNull());
    }

    // A tool window may stand over the main window's title band, where the
    // program's toast shows: what it says shows over itself, also while the
    // main window is the active one (the user clicked back into it, and the
    // tool window's notice comes from a button pressed without activating it).
    void toolWindowNoticesShowOverTheToolWindow_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<int>("nButtonMsg");
        QTest::addColumn<int>("nNoticeMsg");
        QTest::newRow("Link Count: Reset with no row") << "linkCountAction" << "linkCountWindow" << 190 << 417;
        QTest::newRow("Assist Tools: Export without a source") << "toolsAction" << "toolsWindow" << 376 << 405;
    }
    void toolWindowNoticesShowOverTheToolWindow()
    {
        QFETCH(QString, entry);
        QFETCH(QString, windowName);
        QFETCH(int, nButtonMsg);
        QFETCH(int, nNoticeMsg);
        Counters stCounters;
        auto pWindow = std::make_unique<CWTMainWidget>(CountingParts(stCounters, true));
        pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
        Entry(*pWindow, qPrintable(entry))->trigger();
        QWidget *pTool = nullptr;
        for (QWidget *pTop : QApplication::topLevelWidgets()) {
            if (pTop->objectName() == windowName)
                pTool = pTop;
        }
        QVERIFY(pTool != nullptr);
        // Makes the main window active again, so that the notice cannot find its place merely by
        // asking for the active window.
        QApplication::setActiveWindow(pWindow.get());
        QCOMPARE(QApplication::activeWindow(), pWindow.get());
        QPushButton *pButton = nullptr;
        // The button is known only by its label, looked up by message number so that it matches in
        // the language in force.
        for (QPushButton *pCandidate : pTool->findChildren<QPushButton *>()) {
            if (pCandidate->text() == GetMsgText(nButtonMsg))
                pButton = pCandidate;
        }
        QVERIFY(pButton != nullptr);
        // QTest sends the click straight to the button without activating its window; the next
        // line makes sure of that, as the case means nothing otherwise.
        QTest::mouseClick(pButton, Qt::LeftButton);
        QCOMPARE(QApplication::activeWindow(), pWindow.get());
        // Where the notice shows: over the tool window, not in the main window's title band.
        const auto fnOverTool = [pTool] {
            QStringList lstShown;
            // Direct children only: the toast has to belong to the tool window itself, not to a
            // widget somewhere inside it.
            for (const CSnackbar *pToast : pTool->findChildren<CSnackbar *>(QString(), Qt::FindDirectChildrenOnly))
                lstShown << pToast->currentMessage();
            return lstShown;
        };
        QTRY_COMPARE(fnOverTool(), QStringList{GetMsgText(nNoticeMsg)});
        // The main window's toast has to stay empty, so the notice is shown in one place and not
        // in both.
        QCOMPARE(CurrentToast(), QString());
        ScriptedPrompts objPrompts;
        QVERIFY(pWindow->close());
    }

    // An installed program's demo profile is among its shipped files, which
    // no user may write: Save asks for a path as for a profile without one,
    // New, Save and Save as start in the user's data folder, and a path
    // among the shipped files is warned about like the program's folder.
    void shippedProfileOfAnInstalledProgramIsNotWrittenOver_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("paths");   // file dialog answers: "shipped", "user", "" (cancel)
        QTest::addColumn<QList<int>>("answers");  // answers to message 615
        QTest::addColumn<QString>("savedAt");     // the ConfigFile afterwards: "shipped", "user"
        QTest::newRow("save asks") << "saveAction" << QStringList{"user"} << QList<int>{} << "user";
        QTest::newRow("save cancelled") << "saveAction" << QStringList{""} << QList<int>{} << "shipped";
        QTest::newRow("save among the shipped files, no, then the user's")
            << "saveAction" << QStringList{"shipped", "user"} << QList<int>{0} << "user";
        QTest::newRow("save as") << "saveAsAction" << QStringList{"user"} << QList<int>{} << "user";
        QTest::newRow("save as among the shipped files, no")
            << "saveAsAction" << QStringList{"shipped"} << QList<int>{0} << "shipped";
        QTest::newRow("new") << "newAction" << QStringList{"user"} << QList<int>{} << "user";
    }
    void shippedProfileOfAnInstalledProgramIsNotWrittenOver()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, answers);
        QFETCH(QString, savedAt);
        QTemporaryDir objPrefix;
        QVERIFY(objPrefix.isValid());
        // Together with the share folder below this forms the layout of an installed program, by
        // which LocateAppFiles is expected to set bInstalled.
        QVERIFY(QDir().mkpath(objPrefix.filePath("usr/bin")));
        QVERIFY(QDir().mkpath(objPrefix.filePath("usr/share/korvant")));
        // Starts empty and gets nothing but HOME, so settings of the user running the test cannot
        // lead the data folder out of the temporary one.
        QProcessEnvironment objEnv;
        objEnv.insert("HOME", objPrefix.filePath("home"));
        const APP_FILES_S stFiles = LocateAppFiles(objPrefix.filePath("usr/bin"), objEnv);
        QVERIFY(stFiles.bInstalled);
        QVERIFY(QDir().mkpath(stFiles.strDataDir));
        SetAppFiles(stFiles);
        const QString strShipped = stFiles.strShareDir + "/cfg_demo_en.kel";
        QVERIFY(QFile::copy(m_strDemo, strShipped));
        // Kept to show at the end that no row changed a single byte of the shipped profile.
        const QByteArray objShipped = ReadFile(strShipped);
        const QString strUser = stFiles.strDataDir + "/mine.kel";
        // Has the same file name as the user's target, so only the folder can decide whether the
        // warning comes.
        const QString strOtherShipped = stFiles.strShareDir + "/mine.kel";
        QCOMPARE(ImportProfile(strShipped), QString("OK"));
        g_stSysPara.ConfigFile = strShipped;

        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        for (const QString &strWhich : qAsConst(paths)) {
            objPrompts.answerPath(PROMPT_SAVE_FILE,
                                  strWhich == "user" ? strUser : strWhich == "shipped" ? strOtherShipped : QString());
            // A path among the shipped files brings up the question, so each of these needs an
            // entry in answers; takeFirst() must not be called on an empty list.
            if (strWhich == "shipped")
                objPrompts.answer(PROMPT_YES_NO, answers.takeFirst());
        }
        Entry(objWindow, qPrintable(entry))->trigger();

        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(objPrompts.pending(), 0);
        QCOMPARE(objPrompts.seen().value(0).enKind, PROMPT_SAVE_FILE);
        // The first dialog proposes the name of the current profile, but in the user's data folder
        // instead of the folder it was loaded from.
        QCOMPARE(objPrompts.seen().value(0).strInfo, stFiles.strDataDir + "/cfg_demo_en.kel");
        QCOMPARE(objPrompts.boxTexts(),
                 QStringList(paths.contains("shipped") ? QStringList{GetMsgText(MSG_IN_APP_DIR)} : QStringList{}));
        QCOMPARE(g_stSysPara.ConfigFile, savedAt == "user" ? strUser : strShipped);
        QCOMPARE(QFile::exists(strUser), savedAt == "user");
        QCOMPARE(ReadFile(strShipped), objShipped);
        // Each row that names this path answers the warning with No, so the file must not exist.
        QVERIFY(!QFile::exists(strOtherShipped));
    }

    void f1OpensTheManual_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void f1OpensTheManual()
    {
        QFETCH(int, language);
        LanguageScope objLanguage(language);
        QList<QUrl> lstOpened;
        // Takes the place of the desktop's own opener, so no viewer starts and the address can be
        // checked. Returning true reports success.
        SetDesktopOpener([&lstOpened](const QUrl &objUrl) {
            lstOpened << objUrl;
            return true;
        });
        CWTMainWidget objWindow;
        QTest::keyClick(&objWindow, Qt::Key_F1);
        // F2 is the counter-check: still only one address may have been opened, so the window does
        // not react to just any key.
        QTest::keyClick(&objWindow, Qt::Key_F2);
        QCOMPARE(lstOpened.size(), 1);
        // The message text is appended to the folder as it is, so it has to begin with the slash
        // itself, as "/User Manual.pdf" does in English.
        QCOMPARE(lstOpened.first(), QUrl::fromLocalFile(AppDir() + GetMsgText(MSG_MANUAL)));
        if (language == 1)
            QCOMPARE(lstOpened.first().toLocalFile(), AppDir() + "/User Manual.pdf");
    }

    void openInTheProgramFolderWarnsWithAToast()
    {
        const QString strInside = AppDir() + "/inside-open.kel";
        QFile::remove(strInside);
        QVERIFY(QFile::copy(m_strDemo, strInside));
        CWTMainWidget objWindow;
        ScriptedPrompts objPrompts;
        // Opening from the program's folder is not held up by a question as saving is: no Yes or
        // No is scripted, the profile is opened, and a toast gives the hint.
        objPrompts.onDialog(ChooseFile(strInside));
        Entry(objWindow, "openAction")->trigger();
        QFile::remove(strInside);
        QCOMPARE(CurrentToast(), GetMsgText(MSG_IN_APP_DIR_TIP));
        QCOMPARE(g_stSysPara.ConfigFile, strInside);
    }

    // The user's round trip through the menu: open the demo, rename a
    // device, save as a new file, open that file again.
    void renamedDeviceSurvivesSaveAsAndReopen()
    {
        const QString strDemo = DemoCopy("roundtrip-demo.kel");
        const QString strSaved = Path("roundtrip saved.kel");
        QFile::remove(strSaved);
        CWTMainWidget objWindow;
        {
            ScriptedPrompts objPrompts;
            objPrompts.onDialog(ChooseFile(strDemo));
            Entry(objWindow, "openAction")->trigger();
            QCOMPARE(objPrompts.unexpected(), 0);
        }
        QCOMPARE(g_stSysPara.ConfigFile, strDemo);
        DEVICE_PARA_S stDevice;
        QVERIFY(GetDeviceCfg(1, stDevice));
        const QString strOldName = stDevice.Name;
        // Contains the characters XML has to escape (&, <, > and the quotation mark) and a letter
        // beyond ASCII, so a mistake in writing or reading the attribute changes the name.
        stDevice.Name = QString::fromUtf8("Kessel & <Süd> \"1\"");
        SetDeviceCfg(stDevice);
        QVERIFY(IsProfileModified());
        {
            ScriptedPrompts objPrompts;
            objPrompts.answerPath(PROMPT_SAVE_FILE, strSaved);
            Entry(objWindow, "saveAsAction")->trigger();
            QCOMPARE(objPrompts.unexpected(), 0);
        }
        QCOMPARE(g_stSysPara.ConfigFile, strSaved);
        {
            // Away to the demo and back to the saved file.
            ScriptedPrompts objPrompts;
            // Answers for the two opens in this order. No save question is scripted, so Save As
            // must have left the project unmodified.
            objPrompts.onDialog(ChooseFile(strDemo)).onDialog(ChooseFile(strSaved));
            Entry(objWindow, "openAction")->trigger();
            // The old name shows that the demo file was not changed, and that the new name found
            // afterwards was read from the saved file and not left over in memory.
            QCOMPARE(GetDeviceName(1), strOldName);
            Entry(objWindow, "openAction")->trigger();
            QCOMPARE(objPrompts.unexpected(), 0);
        }
        QCOMPARE(GetDeviceName(1), stDevice.Name);
        // The path opened last stands in front. Only the first two entries are compared, so older
        // ones do not matter.
        QCOMPARE(objWindow.RecentProfiles().mid(0, 2), (QStringList{strSaved, strDemo}));

        const QString strLint = QStandardPaths::findExecutable("xmllint");
        // Skips just what follows; the round trip above has been checked by then. QtTest reports
        // the case as skipped all the same.
        if (strLint.isEmpty())
            QSKIP("xmllint is not installed (package libxml2-utils)");
        QProcess objLint;
        // Reads the name with a second XML parser, so an error that writing and loading make alike
        // would still be noticed. xmllint ends its output with a line break, which trimmed() takes
        // off below.
        objLint.start(strLint, {"--xpath", "string(//DEVICE[@ID='1']/@Name)", strSaved});
        QVERIFY(objLint.waitForFinished(10000));
        QCOMPARE(objLint.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(objLint.readAllStandardOutput()).trimmed(), stDevice.Name);
    }

    void menuScreenshots_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void menuScreenshots()
    {
        QFETCH(int, language);
        LanguageScope objLanguage(language);
        const QString strDemo = DemoCopy("shot.kel");
        // Gives the recent list one existing profile, so the submenu is not empty.
        WriteFile(RecentFile(), strDemo.toUtf8());
        CWTMainWidget objWindow;
        QMenu *pMenu = objWindow.MainMenu();
        emit pMenu->aboutToShow();
        // A popup sizes itself when it pops up; shown for the picture it is sized here.
        pMenu->resize(pMenu->sizeHint());
        const QString strShot = SaveScreenshot(pMenu, "mainmenu", "menu");
        QVERIFY(!strShot.isEmpty());
        // Every entry's text fits the menu's width.
        const QFontMetrics objMetrics(pMenu->font());
        for (QAction *pAction : pMenu->actions()) {
            // A translated text that is too long would be cut off in the menu. Separators have no
            // text and are left out.
            if (!pAction->isSeparator())
                QVERIFY2(objMetrics.horizontalAdvance(pAction->text()) < pMenu->width(), qPrintable(pAction->text()));
        }
        pMenu->hide();

        // What an entry of a dialog still to come opens.
        CStandInDialog objStandIn(":/img/mqtt", 815);
        QVERIFY(!SaveScreenshot(&objStandIn, "mainmenu", "standin").isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because classes with Q_OBJECT are defined in this .cpp, and their generated code has to see
// those definitions.
QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"

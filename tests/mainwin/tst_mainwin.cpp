// The main window and its title band: pages and tabs from the page list,
// page turning, the edit button, the frame log's pop-out and dock, Pin to
// Top, the major-alarm pop-up, the run modes, the More button and the close
// sequence, with recording parts in place of the upper libraries.

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/snackbar.h"
#include "app/syspara.h"
#include "mainwin/dlglinkframe.h"
#include "mainwin/platform/tabrow.h"
#include "mainwin/stayontop.h"
#include "mainwin/wtitlewidget.h"
#include "mainwin/wtmainwidget.h"
#include "mainwinfixture.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Marks a row that turns no page. It can't be -1, because -1 is itself tested as a position out of
// range.
constexpr int NO_TURN = -99;
constexpr int MSG_NORMAL_USER_REFUSED = 468;

// The recent list lies beside the test executable. Its existence after a close tells the tests
// that the close sequence ran to its end.
QString RecentFile()
{
    return QCoreApplication::applicationDirPath() + "/recent";
}

// The page list has to be set before the constructor runs, since the tests expect the finished
// window to have its pages already. Declare the fixture before the returned pointer, so that the
// window is destroyed first and the hooks it holds stay valid.
std::unique_ptr<CWTMainWidget> MakeWindow(MainWinFixture &objFixture, const QString &strPages)
{
    g_stSysPara.ShowPages1 = strPages;
    return std::make_unique<CWTMainWidget>(objFixture.Parts());
}

// The page ids in page-stack order, read from the pages' object names.
QList<int> StackedPageIDs(CWTMainWidget &objWindow)
{
    QList<int> lstIDs;
    auto *pStack = objWindow.findChild<QStackedWidget *>("pageStack");
    for (int i = 0; i < pStack->count(); ++i) {
        auto *pArea = qobject_cast<QScrollArea *>(pStack->widget(i));
        // Each stack entry is a scroll area around the page. Cutting the four letters of "page"
        // leaves the id: "page3" gives 3.
        lstIDs.append(pArea->widget()->objectName().mid(4).toInt());
    }
    return lstIDs;
}

// Gives the id of the page shown, not its position: with the list "4-0" and stack index 0 it
// returns 4.
int CurrentPageID(CWTMainWidget &objWindow)
{
    auto *pStack = objWindow.findChild<QStackedWidget *>("pageStack");
    auto *pArea = qobject_cast<QScrollArea *>(pStack->currentWidget());
    return pArea->widget()->objectName().mid(4).toInt();
}

// The texts depend on the language in force, so a caller comparing them sets a LanguageScope
// before it builds the window.
QStringList TabTexts(CWTMainWidget &objWindow)
{
    QStringList lstTexts;
    auto *pTabs = objWindow.findChild<CTabRow *>("pageTabs");
    for (int i = 0; i < pTabs->count(); ++i)
        lstTexts.append(pTabs->tabText(i));
    return lstTexts;
}

// An entry of the main menu behind the More button.
QAction *MenuEntry(CWTMainWidget &objWindow, const char *pName)
{
    return objWindow.findChild<QPushButton *>("moreButton")->menu()->findChild<QAction *>(pName);
}

// Waits until the window is exposed, because tab rectangles, positions and visibility are only
// meaningful once it is laid out on screen. It returns void because QVERIFY leaves with a bare
// return.
void ShowAt(QWidget &objWindow, const QRect &objGeometry)
{
    objWindow.setGeometry(objGeometry);
    objWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objWindow));
}

} // namespace

// Each test builds its own fixture and window, while the settings, the project and the user type
// are global. init() puts those back before every test and every data row, so a test only sets
// what differs from the defaults there and no row depends on the one before.
class TstMainWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        // Otherwise closing a test's last window could ask the application to quit in the middle
        // of the run. One test switches this on for itself and must switch it off again.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        g_stSysPara.ShowPages1 = "0-1-2-3-4";
        g_stSysPara.HideMainMenu = 0;
        g_stSysPara.AlarmDataPopUp = 1;
        g_stSysPara.RunMode = 0;
        g_stSysPara.ConfigFile.clear();
        SetUserType(USER_TYPE_ADMIN);
        // Leaves an empty, unmodified project; the close tests check this with IsProfileModified()
        // before they start.
        ClearProjectCfg();
        QFile::remove(RecentFile());
    }

    // Runs after a failed test too, so no recent list is left behind for a later run.
    void cleanup() { QFile::remove(RecentFile()); }

    void pagesAndTabsFollowTheCleanedPageList_data()
    {
        QTest::addColumn<QString>("showPages");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QList<int>>("pages");
        const QStringList lstAll{"Data", "System", "Alarm", "History", "Flow"};
        const QList<int> lstAllIDs{0, 1, 2, 3, 4};
        QTest::newRow("flow then data") << "4-0" << QStringList{"Flow", "Data"} << QList<int>{4, 0};
        QTest::newRow("dashboard first") << "1-0" << QStringList{"System", "Data"} << QList<int>{1, 0};
        QTest::newRow("default") << "0-1-2-3-4" << lstAll << lstAllIDs;
        QTest::newRow("unknown id dropped") << "9-1" << QStringList{"System"} << QList<int>{1};
        QTest::newRow("repeated id once") << "1-1" << QStringList{"System"} << QList<int>{1};
        QTest::newRow("not a number: default") << "abc" << lstAll << lstAllIDs;
        QTest::newRow("empty: default") << "" << lstAll << lstAllIDs;
        QTest::newRow("only unknown ids: default") << "7-9" << lstAll << lstAllIDs;
        // The second and the last 4 are repeats, 9 and 5 are unknown ids and "abc" is no number,
        // which leaves 4 and 0 in the order they first appear.
        QTest::newRow("mixed") << "4-4-9-abc-0-5-4" << QStringList{"Flow", "Data"} << QList<int>{4, 0};
    }
    void pagesAndTabsFollowTheCleanedPageList()
    {
        QFETCH(QString, showPages);
        QFETCH(QStringList, tabs);
        QFETCH(QList<int>, pages);
        // The expected tab texts are the English ones.
        LanguageScope objEnglish(1);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, showPages);
        QCOMPARE(TabTexts(*pWindow), tabs);
        QCOMPARE(StackedPageIDs(*pWindow), pages);
        // A page outside the list must not be built at all, not merely left out of the stack; a
        // listed one is built exactly once, even if the list repeats it.
        for (int nPageID = 0; nPageID <= 4; ++nPageID)
            QCOMPARE(objFixture.mapCreated.value(nPageID), pages.contains(nPageID) ? 1 : 0);
        QCOMPARE(CurrentPageID(*pWindow), pages.first());
    }

    // turnTo is a position in the page list, not a page id: in "1-0", position 1 is page 0. The
    // edit button belongs to page 1 and an administrator, the device list to page 0.
    void editButtonAndDeviceListFollowThePage_data()
    {
        QTest::addColumn<QString>("showPages");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("turnTo");
        QTest::addColumn<bool>("editShown");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<int>("currentPage");
        QTest::newRow("start on dashboard, admin") << "1-0" << USER_TYPE_ADMIN << NO_TURN << true << false << 1;
        QTest::newRow("start on dashboard, normal") << "1-0" << USER_TYPE_NORMAL << NO_TURN << false << false << 1;
        QTest::newRow("start on data") << "0-1" << USER_TYPE_ADMIN << NO_TURN << false << true << 0;
        QTest::newRow("turn to dashboard, admin") << "0-1" << USER_TYPE_ADMIN << 1 << true << false << 1;
        QTest::newRow("turn to dashboard, normal") << "0-1" << USER_TYPE_NORMAL << 1 << false << false << 1;
        QTest::newRow("turn to data") << "1-0" << USER_TYPE_ADMIN << 1 << false << true << 0;
        QTest::newRow("turn to alarms") << "1-2" << USER_TYPE_ADMIN << 1 << false << false << 2;
        QTest::newRow("no data page") << "2-3" << USER_TYPE_ADMIN << 1 << false << false << 3;
        // A position outside the list, here -1 and below it 2 for two pages, leaves page 1
        // standing but hides the edit button, even though an administrator on that page would
        // otherwise see it.
        QTest::newRow("position -1") << "1-0" << USER_TYPE_ADMIN << -1 << false << false << 1;
        QTest::newRow("position past the end") << "1-0" << USER_TYPE_ADMIN << 2 << false << false << 1;
    }
    void editButtonAndDeviceListFollowThePage()
    {
        QFETCH(QString, showPages);
        QFETCH(int, userType);
        QFETCH(int, turnTo);
        QFETCH(bool, editShown);
        QFETCH(bool, listShown);
        QFETCH(int, currentPage);
        // Set before the window is built, so the first page's button state is already decided for
        // this user.
        SetUserType(userType);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, showPages);
        if (turnTo != NO_TURN)
            pWindow->slTurnPage(turnTo);
        // The window is never shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the widget itself was hidden.
        QCOMPARE(!pWindow->findChild<QPushButton *>("editButton")->isHidden(), editShown);
        QCOMPARE(!objFixture.pDeviceList->isHidden(), listShown);
        QCOMPARE(CurrentPageID(*pWindow), currentPage);
    }

    void clickOnTabTurnsPageEvenWhenCurrent()
    {
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "4-0");
        ShowAt(*pWindow, QRect(50, 50, 1230, 760));
        auto *pTabs = pWindow->findChild<CTabRow *>("pageTabs");
        // Counts the turns the title band asks for, apart from what the page stack does with them.
        QSignalSpy objTurns(pWindow->findChild<CWTitleWidget *>("titleWidget"), &CWTitleWidget::turnPage);

        // The list is "4-0", so tab 1 stands for page 0 and tab 0 for page 4.
        QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(1).center());
        QCOMPARE(CurrentPageID(*pWindow), 0);
        // The page shown is changed behind the tabs' back; a click on the
        // current tab must still turn to it.
        pWindow->findChild<QStackedWidget *>("pageStack")->setCurrentIndex(0);
        // The tab row still has tab 1 as current while the stack shows page 4, so a signal sent
        // only on a change of tab would not bring page 0 back.
        QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(1).center());
        QCOMPARE(CurrentPageID(*pWindow), 0);
        QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(0).center());
        QCOMPARE(CurrentPageID(*pWindow), 4);

        // Three clicks give three turns, to positions 1, 1 and 0. The middle one is the click on
        // the tab that was already current.
        QCOMPARE(objTurns.count(), 3);
        QCOMPARE(objTurns.at(0).at(0).toInt(), 1);
        QCOMPARE(objTurns.at(1).at(0).toInt(), 1);
        QCOMPARE(objTurns.at(2).at(0).toInt(), 0);
    }

    void editStateReachesTheDashboardOnlyForAdministrator_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QList<bool>>("modes");
        QTest::addColumn<bool>("buttonShown");
        // The administrator's two state changes arrive in order, on and then off; for a normal
        // user neither gets through.
        QTest::newRow("administrator") << USER_TYPE_ADMIN << QList<bool>{true, false} << true;
        QTest::newRow("normal user") << USER_TYPE_NORMAL << QList<bool>{} << false;
    }
    void editStateReachesTheDashboardOnlyForAdministrator()
    {
        QFETCH(int, userType);
        QFETCH(QList<bool>, modes);
        QFETCH(bool, buttonShown);
        MainWinFixture objFixture;
        // Built as administrator, the type set by init(), so the edit button is there at first.
        auto pWindow = MakeWindow(objFixture, "1-0");
        // The role changes after the band was built, as the user manager does.
        SetUserType(userType);
        auto *pTitle = pWindow->findChild<CWTitleWidget *>("titleWidget");
        QSignalSpy objEditing(pTitle, &CWTitleWidget::siEditing);
        pTitle->slEditStateChanged(true);
        pTitle->slEditStateChanged(false);
        QCOMPARE(objFixture.arrPages[1]->lstModes, modes);
        // Page 1 and the band's own signal must agree: two notices for the administrator, none for
        // a normal user.
        QCOMPARE(objEditing.count(), modes.size());
        // For the normal user the button shown at construction must be gone by now, so the state
        // change also brings the button in line with the current user type.
        QCOMPARE(!pWindow->findChild<QPushButton *>("editButton")->isHidden(), buttonShown);
    }

    void frameLogPopsOutCentredAndDocksBack()
    {
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));
        auto *pSplitter = pWindow->findChild<QSplitter *>("verticalSplitter");
        QPointer<CDlgLinkFrame> pLog = pWindow->findChild<CDlgLinkFrame *>("frameLog");
        QVERIFY(pLog);
        QVERIFY(pLog->isHidden());
        // The log starts hidden, yet it already holds the second place in the splitter. The checks
        // below use that index to see what stands there.
        QCOMPARE(pSplitter->widget(1), pLog.data());

        pLog->findChild<QAction *>("dockAction")->trigger();
        QVERIFY(pLog->isWindow());
        QVERIFY(pLog->isVisible());
        QCOMPARE(pLog->size(), QSize(800, 500));
        // Compares the centres of the whole frames, window decoration included. Two pixels are
        // allowed because centres are rounded to whole pixels.
        const QPoint objOffset = pLog->frameGeometry().center() - pWindow->frameGeometry().center();
        QVERIFY2(objOffset.manhattanLength() <= 2, qPrintable(QString("offset %1,%2").arg(objOffset.x()).arg(objOffset.y())));
        // While the log is out, a hidden placeholder keeps index 1 in the splitter, so that the
        // log can return to the same place.
        QWidget *pPlaceholder = pSplitter->widget(1);
        QVERIFY(pPlaceholder != pLog);
        QVERIFY(pPlaceholder->isHidden());

        // A second pop-out leaves the window where the user put it.
        pLog->move(10, 10);
        // Emits the log's own signal, as the dock action would lead to. Being out already, the log
        // must not be centred or resized again.
        emit pLog->siCtrlWindPopup(true);
        QCOMPARE(pLog->pos(), QPoint(10, 10));
        QCOMPARE(pLog->size(), QSize(800, 500));
        QCOMPARE(pSplitter->widget(1), pPlaceholder);

        emit pLog->siCtrlWindPopup(false);
        QCOMPARE(pSplitter->widget(1), pLog.data());
        QVERIFY(!pLog->isWindow());
        QVERIFY(pLog->isVisible());
        // The placeholder is hidden again but not deleted when the log takes its place back.
        QVERIFY(pPlaceholder->isHidden());
        // Docking a docked log must change nothing: still two widgets in the splitter, with the
        // log second and visible.
        emit pLog->siCtrlWindPopup(false);
        QCOMPARE(pSplitter->count(), 2);
        QCOMPARE(pSplitter->widget(1), pLog.data());
        QVERIFY(pLog->isVisible());
    }

    void pinToTopFlagsEveryWindowItNames_data()
    {
        QTest::addColumn<bool>("poppedOut");
        QTest::newRow("frame log docked") << false;
        QTest::newRow("frame log popped out") << true;
    }
    // Takes the hint on and off again with the log docked or popped out, and checks each time that
    // no window vanished, since Qt hides a widget whose window flags change.
    void pinToTopFlagsEveryWindowItNames()
    {
        QFETCH(bool, poppedOut);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));
        QPointer<CDlgLinkFrame> pLog = pWindow->findChild<CDlgLinkFrame *>("frameLog");
        // The log starts hidden; showing it first lets the test see whether it stays visible.
        pWindow->slCtrlFrameWind(true);
        if (poppedOut)
            emit pLog->siCtrlWindPopup(true);
        auto *pTopAction = MenuEntry(*pWindow, "topAction");

        for (bool bOn : {true, false}) {
            pTopAction->setChecked(bOn);
            // setChecked() sends toggled() but not triggered(), so the signal a menu click would
            // send is emitted by hand. Calling trigger() instead would flip the check mark once
            // more.
            emit pTopAction->triggered(bOn);
            const auto hasHint = [](QWidget *pWidget) {
                return pWidget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            };
            QCOMPARE(hasHint(pWindow.get()), bOn);
            QVERIFY(pWindow->isVisible());
            QCOMPARE(pTopAction->isChecked(), bOn);
            // The fixture makes the curve windows inside the hook, so their existence proves that
            // the hook was called.
            QVERIFY(objFixture.pRealCurves && objFixture.pHisCurve);
            QCOMPARE(hasHint(objFixture.pRealCurves.get()), bOn);
            QCOMPARE(hasHint(objFixture.pHisCurve.get()), bOn);
            QCOMPARE(hasHint(pLog), bOn);
            QVERIFY(pLog->isVisible());
            // Even a docked log gets the hint, but it must stay a child and not turn into a
            // window.
            QCOMPARE(pLog->isWindow(), poppedOut);
        }
        // One call to the curve hook for each click, with the value of that click.
        QCOMPARE(objFixture.lstWindTop, (QList<bool>{true, false}));
    }

    void majorAlarmReusesOnePopupUntilConfirmed_data()
    {
        QTest::addColumn<bool>("popUpOn");
        QTest::addColumn<int>("popups");
        // Two pop-ups for three alarms: both pump alarms share the first, and "tank low" needs a
        // second because the first was confirmed.
        QTest::newRow("pop-ups on") << true << 2;
        QTest::newRow("pop-ups off") << false << 0;
    }
    void majorAlarmReusesOnePopupUntilConfirmed()
    {
        QFETCH(bool, popUpOn);
        QFETCH(int, popups);
        g_stSysPara.AlarmDataPopUp = popUpOn ? 1 : 0;
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-2");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));

        // The alarms come from the core services' thread.
        QThread objThread;
        // An object can only be moved by the thread it lives in, so this happens here and the way
        // back is run in the worker thread.
        objFixture.objAlarmSource.moveToThread(&objThread);
        objThread.start();
        // The blocking call returns once the signal has been emitted in the worker thread, which
        // must be running or the call would wait for ever. The short wait then turns the main
        // event loop, so that a queued delivery can reach the window.
        const auto raise = [&objFixture](const QString &strText) {
            QMetaObject::invokeMethod(
                &objFixture.objAlarmSource, [&objFixture, strText] { emit objFixture.objAlarmSource.siMajorAlarm(strText); },
                Qt::BlockingQueuedConnection);
            QTest::qWait(20);
        };
        raise("pump 1 over pressure");
        raise("pump 2 over pressure");
        if (popUpOn) {
            QTRY_COMPARE(objFixture.lstPopups.size(), 1);
            QPointer<FakeAlarmPopup> pFirst = objFixture.lstPopups.first();
            // The second alarm replaced the text in the open pop-up instead of opening another.
            QCOMPARE(pFirst->strText, QString("pump 2 over pressure"));
            QVERIFY(pFirst->isVisible());
            emit pFirst->siConfirmed();
            // Confirming deletes the pop-up. The check retries because the deletion may wait for
            // the event loop.
            QTRY_VERIFY(pFirst.isNull());
        }
        raise("tank low");
        // With pop-ups off there is no event to wait for, so a late one gets some time to appear
        // before the count is taken.
        QTest::qWait(50);
        QCOMPARE(objFixture.mapCreated.value(WIN_PART_ALARM_POPUP), popups);
        if (popUpOn)
            QCOMPARE(objFixture.lstPopups.last()->strText, QString("tank low"));

        // The source is a member of the fixture, which is destroyed in the main thread. It has to
        // come back while the worker's event loop still runs, since this call is carried out
        // there.
        QMetaObject::invokeMethod(
            &objFixture.objAlarmSource, [&objFixture] { objFixture.objAlarmSource.moveToThread(qApp->thread()); },
            Qt::BlockingQueuedConnection);
        objThread.quit();
        // Destroying a QThread that is still running ends the program, so the test waits for it to
        // finish.
        objThread.wait();
    }

    // answer: 1 YES, 0 NO, -1 Cancel to the save question; 9 when none is
    // expected. The flow page is asked first: a new flow saved there names
    // its file in the profile, which the profile's question then keeps.
    void closeSequenceStopsWhereTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<bool>("flowSaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("flowCancels");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unmodified") << false << false << false << 9 << false << true;
        QTest::newRow("cancel in the save question") << true << false << false << -1 << false << false;
        // The flow page's refusal ends the close before the save question, although the profile is
        // modified; that is why no answer is expected.
        QTest::newRow("the flow page cancels first") << true << false << false << 9 << true << false;
        QTest::newRow("no, the flow page agrees") << true << false << false << 0 << false << true;
        QTest::newRow("yes saves to the profile") << true << true << false << 1 << false << true;
        QTest::newRow("yes, but no path chosen") << true << false << false << 1 << false << false;
        // The profile starts unmodified. Saving the flow sets its path during the close, which
        // modifies the profile, so the question comes after all and YES writes the new path.
        QTest::newRow("a new flow's file is kept in the profile") << false << true << true << 1 << false << true;
    }
    void closeSequenceStopsWhereTheUserSaysSo()
    {
        QFETCH(bool, modified);
        QFETCH(bool, withPath);
        QFETCH(bool, flowSaved);
        QFETCH(int, answer);
        QFETCH(bool, flowCancels);
        QFETCH(bool, closed);
        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        if (withPath)
            g_stSysPara.ConfigFile = objDir.filePath("plant.kel");
        // Seeding a device is what makes the profile modified; the check below confirms it either
        // way.
        if (modified)
            storefixture::SeedDevices("S COM1 1");
        QCOMPARE(IsProfileModified(), modified);

        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-4");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));
        objFixture.arrPages[4]->bCancelClose = flowCancels;
        if (flowSaved)
            objFixture.arrPages[4]->strSavesFlowAs = objDir.filePath("plant.klcc");
        ScriptedPrompts objPrompts;
        // Scripted before close(), because the question is asked and answered inside that call.
        if (answer != 9)
            objPrompts.answer(PROMPT_YES_NO_CANCEL, answer);

        // close() returns whether the window accepted it, and a refused close must also leave the
        // window visible.
        QCOMPARE(pWindow->close(), closed);
        QCOMPARE(pWindow->isVisible(), !closed);
        // A leftover answer would mean that the question was never asked.
        QCOMPARE(objPrompts.pending(), 0);
        QCOMPARE(objPrompts.boxTexts(), answer == 9 ? QStringList() : QStringList{GetMsgText(MSG_ASK_SAVE)});
        // Exactly one check in every row, including those that end in the save question, so the
        // flow page is asked each time and never twice.
        QCOMPARE(objFixture.arrPages[4]->nCheckClose, 1);
        // The recent list and the destruction of the curve windows belong to a close that goes
        // through; a cancelled one must leave both undone.
        QCOMPARE(QFile::exists(RecentFile()), closed);
        QCOMPARE(objFixture.nCurveDestroy, closed ? 1 : 0);
        // Both rows with a path answer YES, so the profile must be on disk and count as
        // unmodified.
        if (withPath) {
            QVERIFY(QFile::exists(g_stSysPara.ConfigFile));
            QVERIFY(!IsProfileModified());
            // The saved profile heads the recent list written at the close.
            QFile objRecent(RecentFile());
            QVERIFY(objRecent.open(QIODevice::ReadOnly));
            // The whole file must equal the one path, with no other entry and no line end after
            // it.
            QCOMPARE(QString::fromUtf8(objRecent.readAll()), g_stSysPara.ConfigFile);
            QFile objProfile(g_stSysPara.ConfigFile);
            QVERIFY(objProfile.open(QIODevice::ReadOnly));
            // Beside the profile, the flow is named by its name.
            QCOMPARE(objProfile.readAll().contains("fwpath=\"plant.klcc\""), flowSaved);
        }
    }

    // The popped-out frame log is part of the window: closing the window is
    // closing the last window, so the event loop ends.
    void closingTheWindowEndsTheProgramWithTheLogPoppedOut()
    {
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));
        QPointer<CDlgLinkFrame> pLog = pWindow->findChild<CDlgLinkFrame *>("frameLog");
        emit pLog->siCtrlWindPopup(true);
        QVERIFY(pLog->isWindow() && pLog->isVisible());

        // Switched on for this test only, since the end of the event loop is the thing tested.
        QApplication::setQuitOnLastWindowClosed(true);
        bool bHung = false;
        QTimer objGuard;
        objGuard.setSingleShot(true);
        connect(&objGuard, &QTimer::timeout, qApp, [&bHung] {
            bHung = true;
            QCoreApplication::quit();
        });
        // If the popped-out log kept the program alive, exec() would not return. After three
        // seconds the guard ends it and leaves a mark, so the test fails instead of hanging.
        objGuard.start(3000);
        // The close has to happen inside exec(), because a quit asked for before the loop starts
        // has no effect on it.
        QTimer::singleShot(0, pWindow.get(), [&pWindow] { pWindow->close(); });
        QApplication::exec();
        objGuard.stop();
        // Put back before the checks: a failed QVERIFY returns at once, and initTestCase() would
        // not run again to restore it.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(!pWindow->isVisible());
        QVERIFY(!bHung);
    }

    void closeWaitsForAnOpenModalDialog()
    {
        // A modified profile makes a save question due, so its absence below shows that the close
        // stopped earlier.
        storefixture::SeedDevices("S COM1 1");
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-4");
        ShowAt(*pWindow, QRect(100, 80, 1230, 760));
        ScriptedPrompts objPrompts;
        {
            // The inner scope destroys the dialog at its end, which is how the modal state is
            // lifted for the second close.
            QDialog objDialog(pWindow.get());
            objDialog.setModal(true);
            // show() with the modal flag blocks input like exec() would, but returns, so the test
            // can go on to close the window.
            objDialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objDialog));
            QCOMPARE(QApplication::activeModalWidget(), &objDialog);
            QVERIFY(!pWindow->close());
            QVERIFY(pWindow->isVisible());
            QVERIFY(objPrompts.seen().isEmpty());
            // Not even the flow page is asked while the dialog stands; the close is turned down
            // before its first step.
            QCOMPARE(objFixture.arrPages[4]->nCheckClose, 0);
            QVERIFY(!QFile::exists(RecentFile()));
        }
        // With the dialog gone the close asks its question as usual.
        objPrompts.answer(PROMPT_YES_NO_CANCEL, 0);
        // NO to the save question lets the close go through without writing a profile.
        QVERIFY(pWindow->close());
        QCOMPARE(objPrompts.seen().size(), 1);
    }

    void moreButtonSitsAtTheTopRight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("size hint") << QSize(1230, 760);
        QTest::newRow("small") << QSize(800, 600);
        QTest::newRow("large") << QSize(1920, 1080);
    }
    void moreButtonSitsAtTheTopRight()
    {
        QFETCH(QSize, size);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        QCOMPARE(pWindow->sizeHint(), QSize(1230, 760));
        ShowAt(*pWindow, QRect(QPoint(20, 20), size));
        auto *pMore = pWindow->findChild<QPushButton *>("moreButton");
        QCOMPARE(pMore->size(), QSize(32, 32));
        // The button is 32 wide and keeps 10 pixels to the right edge, so it starts 42 from it: at
        // x 1188 in a window 1230 wide.
        QCOMPARE(pMore->pos(), QPoint(size.width() - 42, 5));
    }

    // With the title band hidden a release near the button shows it and one
    // elsewhere hides it; with the band shown releases change nothing.
    void moreButtonComesBackNearItsCorner_data()
    {
        QTest::addColumn<bool>("bandHidden");
        QTest::addColumn<QPoint>("fromRight");     // x counted from the right edge
        QTest::addColumn<bool>("shown");
        // The button covers 42 down to 11 pixels from the right edge and rows 5 to 36. So 62 from
        // the right is 20 left of it and row 86 is 50 below it, the last places that count as
        // near; 63 and 87 are one pixel too far.
        QTest::newRow("on the button") << true << QPoint(30, 20) << true;
        QTest::newRow("20 px left of it") << true << QPoint(62, 10) << true;
        QTest::newRow("21 px left of it") << true << QPoint(63, 10) << false;
        QTest::newRow("50 px below it") << true << QPoint(30, 86) << true;
        QTest::newRow("51 px below it") << true << QPoint(30, 87) << false;
        QTest::newRow("right edge") << true << QPoint(1, 40) << true;
        QTest::newRow("far away") << true << QPoint(900, 400) << false;
        QTest::newRow("band shown, far away") << false << QPoint(900, 400) << true;
    }
    void moreButtonComesBackNearItsCorner()
    {
        QFETCH(bool, bandHidden);
        QFETCH(QPoint, fromRight);
        QFETCH(bool, shown);
        // Set before the window is built, so the band is hidden from the start.
        g_stSysPara.HideMainMenu = bandHidden ? 1 : 0;
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(20, 20, 1230, 760));
        QCOMPARE(pWindow->findChild<CWTitleWidget *>("titleWidget")->isVisible(), !bandHidden);
        auto *pMore = pWindow->findChild<QPushButton *>("moreButton");
        // Turns the distance from the right edge into window coordinates: 62 in a window 1230 wide
        // gives x 1168.
        const QPoint objPos(pWindow->width() - fromRight.x(), fromRight.y());
        // Sent to the window itself, not to the child under the point, so that its own release
        // handler decides.
        QTest::mouseRelease(pWindow.get(), Qt::LeftButton, {}, objPos);
        QCOMPARE(pMore->isVisible(), shown);
    }

    // The band coming back brings the button back, whatever the last click.
    void menuButtonReturnsWithTheTitleBand()
    {
        g_stSysPara.HideMainMenu = 1;
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(20, 20, 1230, 760));
        auto *pMore = pWindow->findChild<QPushButton *>("moreButton");
        // Far from the corner, so the release hides the button and the test starts from that
        // state.
        QTest::mouseRelease(pWindow.get(), Qt::LeftButton, {}, QPoint(300, 400));
        QVERIFY(!pMore->isVisible());
        g_stSysPara.HideMainMenu = 0;
        // The slot goes by the setting and not by its name: with HideMainMenu at 0 it shows the
        // band.
        pWindow->slHideMainMenu();
        QVERIFY(pWindow->findChild<CWTitleWidget *>("titleWidget")->isVisible());
        QVERIFY(pMore->isVisible());
    }

    void runModeShowsFullScreenOnlyForOne_data()
    {
        QTest::addColumn<quint32>("runMode");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("PAD mode") << quint32(1) << true;
        QTest::newRow("normal") << quint32(0) << false;
        QTest::newRow("2") << quint32(2) << false;
        // Only the value 1 means full screen; every other value, even the largest, falls back to
        // maximised.
        QTest::newRow("outside the choices") << quint32(0xFFFFFFFF) << false;
    }
    void runModeShowsFullScreenOnlyForOne()
    {
        QFETCH(quint32, runMode);
        QFETCH(bool, fullScreen);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        g_stSysPara.RunMode = runMode;
        // The mode is changed after construction and takes effect through this slot. The test
        // never shows the window, so the slot must do that as well.
        pWindow->slRunModeChanged();
        QVERIFY(pWindow->isVisible());
        QCOMPARE(pWindow->windowState().testFlag(Qt::WindowFullScreen), fullScreen);
        QCOMPARE(pWindow->windowState().testFlag(Qt::WindowMaximized), !fullScreen);
    }

    void displayMessageEntryFollowsTheFrameLog()
    {
        LanguageScope objEnglish(1);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, "0-1");
        ShowAt(*pWindow, QRect(20, 20, 1230, 760));
        auto *pEntry = MenuEntry(*pWindow, "messageAction");
        auto *pLog = pWindow->findChild<CDlgLinkFrame *>("frameLog");
        // The entry names what a click will do: "display" while the log is hidden and "hide" while
        // it is visible.
        QCOMPARE(pEntry->text(), GetMsgText(MSG_DISPLAY_MESSAGE));

        pEntry->trigger();
        QVERIFY(pLog->isVisible());
        QVERIFY(pEntry->isChecked());
        QCOMPARE(pEntry->text(), GetMsgText(MSG_HIDE_MESSAGE));
        // The log hidden by its own means: the entry follows.
        pLog->hide();
        QVERIFY(!pEntry->isChecked());
        QCOMPARE(pEntry->text(), GetMsgText(MSG_DISPLAY_MESSAGE));
        // Showing the log through the window's slot must check the entry too, though the menu was
        // not used.
        pWindow->slFrameDataShow(true);
        QVERIFY(pLog->isVisible());
        QVERIFY(pEntry->isChecked());
    }

    void partsAreWiredByTheirSignals_data()
    {
        QTest::addColumn<QString>("showPages");
        QTest::newRow("every page") << "0-1-2-3-4";
        // Without pages 0 and 3 the window has to skip their connections and still wire pages 1
        // and 4.
        QTest::newRow("no data and no history page") << "1-4";
    }
    void partsAreWiredByTheirSignals()
    {
        QFETCH(QString, showPages);
        MainWinFixture objFixture;
        auto pWindow = MakeWindow(objFixture, showPages);
        QCOMPARE(objFixture.pDeviceList->nInit, 1);
        QCOMPARE(objFixture.nLoadCurveCfg, 1);
        emit objFixture.pDeviceList->siCurrActvDeviceChanged(7);
        emit pWindow->siUserChanged();
        if (objFixture.arrPages[0]) {
            // The list holds just the 7 sent above, so no other device was announced while the
            // window was being built.
            QCOMPARE(objFixture.arrPages[0]->lstDevices, QList<quint32>{7});
            QCOMPARE(objFixture.arrPages[0]->nUserChanged, 1);
        }
        // Nothing in this test emits the list update. The single one comes from InitDeviceList()
        // during construction, so page 3 must be connected before the list is initialised.
        if (objFixture.arrPages[3])
            QCOMPARE(objFixture.arrPages[3]->nDevListChanged, 1);
        // Pages 4 and 1 are in both rows, so they are checked without a test for null.
        QCOMPARE(objFixture.arrPages[4]->nUserChanged, 1);
        // The dashboard hears it too, to leave edit mode for a normal user.
        QCOMPARE(objFixture.arrPages[1]->nUserChanged, 1);
    }

    // The hint is set or cleared whatever the widget is, and a widget keeps
    // its visibility: changing a window's flags hides it on its own.
    void stayOnTopKeepsTheWidgetAsItWas_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible window") << false << true;
        QTest::newRow("hidden window") << false << false;
        QTest::newRow("visible child") << true << true;
        QTest::newRow("hidden child") << true << false;
    }
    void stayOnTopKeepsTheWidgetAsItWas()
    {
        QFETCH(bool, child);
        QFETCH(bool, visible);
        QWidget objWindow;
        objWindow.resize(300, 200);
        objWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objWindow));
        QWidget *pWidget = child ? new QWidget(&objWindow) : new QWidget;
        // A child is deleted by its parent, a window by this pointer; holding the child here as
        // well would give it two owners.
        std::unique_ptr<QWidget> pOwn(child ? nullptr : pWidget);
        pWidget->setVisible(visible);
        // Setting the hint a second time must change nothing, and clearing it must work after
        // that.
        for (bool bOn : {true, true, false}) {
            SetWidgetStayOnTop(pWidget, bOn);
            QCOMPARE(pWidget->windowFlags().testFlag(Qt::WindowStaysOnTopHint), bOn);
            QCOMPARE(pWidget->isVisible(), visible);
            // A change of flags must not tear the child out of its parent and make it a window.
            QCOMPARE(pWidget->isWindow(), !child);
        }
        // A null widget is accepted, and the call simply has to return.
        SetWidgetStayOnTop(nullptr, true);
    }

    void windowLooksRight_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void windowLooksRight()
    {
        QFETCH(int, language);
        LanguageScope objLanguage(language);
        // The stand-in pages the window shows before the pages are built.
        g_stSysPara.ShowPages1 = "1-0-2-3-4";
        // Built without any parts, unlike in the other tests, so no fixture is needed.
        CWTMainWidget objWindow;
        ShowAt(objWindow, QRect(0, 0, 1230, 760));
        objWindow.slCtrlFrameWind(true);
        // An empty result would mean that no picture was saved.
        QVERIFY(!SaveScreenshot(&objWindow, "mainwin", "standin-window").isEmpty());
        // The toast stands over the title band.
        ShowToast(GetMsgText(MSG_NORMAL_USER_REFUSED));
        QTRY_VERIFY(g_pSnackbar && g_pSnackbar->isStanding());
        QVERIFY(!SaveScreenshot(&objWindow, "mainwin", "window-toast").isEmpty());
        // A notice of two lines stays inside the band, clear of its top edge.
        QTest::mouseClick(g_pSnackbar.data(), Qt::LeftButton);
        ShowToast(GetMsgText(MSG_NORMAL_USER_REFUSED) + "\n/home/user/Documents/plant/line 2/export.csv");
        // The wait also looks for the line break, so the first toast, still standing for a moment,
        // can't pass for the second.
        QTRY_VERIFY(g_pSnackbar->isStanding() && g_pSnackbar->currentMessage().contains('\n'));
        const QRect objBox = g_pSnackbar->geometry();
        // Checked in the parent's coordinates, with two pixels kept free at both edges: in a
        // parent 50 high the box may reach from row 2 to row 47.
        QVERIFY2(objBox.top() >= 2 && objBox.bottom() < g_pSnackbar->parentWidget()->height() - 2,
                 qPrintable(QString("box from %1 to %2").arg(objBox.top()).arg(objBox.bottom())));
        QVERIFY(!SaveScreenshot(&objWindow, "mainwin", "window-toast-two-lines").isEmpty());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it for the
// signals, slots and test list to link.
QTEST_MAIN(TstMainWin)
#include "tst_mainwin.moc"

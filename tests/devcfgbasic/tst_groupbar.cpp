/*
 * Drives CKvGroupBar, a bar of group tabs with three views: all data, ungrouped data, and the one
 * group of the current tab. The tests load a group list, switch views through the tool bar actions
 * and edit groups through the right-click menu, then compare the tabs, the view and the emitted
 * signals as short strings. A spy sees only what is emitted after its creation, so the place where
 * it is created decides which reports count. The user type is set outside the bars and decides
 * whether the menu opens, so a test that changes it has to put it back.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "devcfg/kvgroupbar.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "toastrecorder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

constexpr int USER_ADMIN = 1;
constexpr int USER_NORMAL = 2;

// Matches the text in the current language, so the bar has to be built under that same language.
// The result is nullptr when nothing matches.
QAction *BarAction(CKvGroupBar &objBar, int nMsgID)
{
    for (QAction *pAction : objBar.findChildren<QAction *>()) {
        if (pAction->text() == GetMsgText(nMsgID))
            return pAction;
    }
    return nullptr;
}

QTabBar *Tabs(CKvGroupBar &objBar)
{
    return objBar.findChild<QTabBar *>();
}

QStringList TabTexts(CKvGroupBar &objBar)
{
    QStringList objTexts;
    for (int i = 0; i < Tabs(objBar)->count(); ++i)
        objTexts << Tabs(objBar)->tabText(i);
    return objTexts;
}

// One siCurrGroupChanged as "all,non,name", e.g. "0,0,B".
QString Report(const QList<QVariant> &objArgs)
{
    // Three forms occur: "1,0," for all data, "0,1," for ungrouped data and "0,0,B" for group B.
    // Without any tab the group view gives "0,0,".
    return QString("%1,%2,%3").arg(int(objArgs.at(0).toBool())).arg(int(objArgs.at(1).toBool())).arg(objArgs.at(2).toString());
}

QStringList Reports(const QSignalSpy &objSpy)
{
    QStringList objReports;
    for (const QList<QVariant> &objArgs : objSpy)
        objReports << Report(objArgs);
    return objReports;
}

// The view as "all", "ungrouped" or "group:<name>", read through the queries.
QString View(const CKvGroupBar &objBar)
{
    // The two flag queries come first, and the group name counts only when both are false. In the
    // group view without tabs this gives "group:".
    if (objBar.IsAllData())
        return "all";
    if (objBar.IsUngroupedData())
        return "ungrouped";
    return "group:" + objBar.GetCurrGroupName();
}

// Steps of a user: "view" and "ungrouped" trigger the two tool bar
// actions, "tab:N" makes tab N current.
void RunSteps(CKvGroupBar &objBar, const QStringList &objSteps)
{
    // "tab:1" sets the index by code, which works on a disabled tab bar as well; the all-data row
    // relies on that. A step that matches none of the three is skipped without notice.
    for (const QString &strStep : objSteps) {
        if (strStep == "view")
            BarAction(objBar, MSG_GROUP_VIEW_MODE)->trigger();
        else if (strStep == "ungrouped")
            BarAction(objBar, MSG_UNGROUPED_DATA)->trigger();
        else if (strStep.startsWith("tab:"))
            Tabs(objBar)->setCurrentIndex(strStep.mid(4).toInt());
    }
}

struct MenuResult
{
    // "none" stays when no menu opens, which keeps it apart from "", a menu whose three entries
    // are all disabled.
    QString strOffered = "none"; // enabled entries, "add,del,rename"
    QList<int> objAnchors;       // the tab index each entry carries
};

// Right-clicks tab nTab (or, for -1, the empty part of the bar), reads the
// menu and chooses the entry with that message (0: closes the menu).
MenuResult RightClickAndChoose(CKvGroupBar &objBar, int nTab, int nEntryMsg)
{
    MenuResult stResult;
    // Queued before the click, so that it runs from the event loop while the menu is open, even if
    // sendEvent does not return until the menu has closed.
    QTimer::singleShot(0, [&stResult, nEntryMsg] {
        auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        QStringList objOffered;
        QAction *pChoice = nullptr;
        const QList<QAction *> objActions = pMenu->actions();
        // The entries are expected at positions 0 to 2 in this order, and the menu must have at
        // least three. An entry with another text at its position is left out of the offer and
        // cannot be chosen.
        const int arrMsgs[] = {MSG_ADD_GROUP, MSG_DEL_GROUP, MSG_RENAME_GROUP};
        const char *arrNames[] = {"add", "del", "rename"};
        for (int i = 0; i < 3; ++i) {
            QAction *pAction = objActions.at(i);
            if (pAction->text() != GetMsgText(arrMsgs[i]))
                continue;
            if (pAction->isEnabled())
                objOffered << arrNames[i];
            stResult.objAnchors << pAction->data().toInt();
            if (arrMsgs[i] == nEntryMsg)
                pChoice = pAction;
        }
        stResult.strOffered = objOffered.join(',');
        // A disabled entry is not pressed: the menu is closed instead, as in the row that asks for
        // delete in the ungrouped view. Closing also lets a menu with its own event loop return.
        if (pChoice != nullptr && pChoice->isEnabled()) {
            pMenu->setActiveAction(pChoice);
            QTest::keyClick(pMenu, Qt::Key_Return);
        } else {
            pMenu->close();
        }
    });
    // A disabled tab bar takes no context-menu event: Qt hands the click on
    // to the bar under it, in the bar's coordinates.
    QTabBar *pTabs = Tabs(objBar);
    QWidget *pTarget = &objBar;
    // For a bar of 700 by 34 this is the point (350, 17), which has to lie outside the tabs for
    // the click to count as away from them.
    QPoint objPos(objBar.width() / 2, objBar.height() / 2);
    if (nTab >= 0 && pTabs->isEnabled()) {
        pTarget = pTabs;
        objPos = pTabs->tabRect(nTab).center();
    } else if (nTab >= 0) {
        objPos = pTabs->mapTo(&objBar, pTabs->tabRect(nTab).center());
    }
    QContextMenuEvent objEvent(QContextMenuEvent::Mouse, objPos, pTarget->mapToGlobal(objPos));
    QApplication::sendEvent(pTarget, &objEvent);
    // Runs the timer if no menu opened and no nested event loop has done so. The lambda refers to
    // the local stResult, so it must have run before this function returns.
    QCoreApplication::processEvents();
    return stResult;
}

// Answers the name dialog: types the text over the selected one and clicks
// OK, or Cancel when bAccept is false.
void AnswerNameDialog(ScriptedPrompts &objPrompts, const QString &strTyped, bool bAccept)
{
    // The text and the flag are captured by value because the handler runs later, when this
    // function has returned and its parameters are gone.
    objPrompts.onDialog([strTyped, bAccept](QDialog *pDialog) {
        pDialog->show();
        auto *pEdit = pDialog->findChild<QLineEdit *>();
        // Emptied first, so that an empty strTyped really hands over an empty name and not the
        // text the field started with.
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Backspace);
        QTest::keyClicks(pEdit, strTyped);
        const QString strButton = GetMsgText(bAccept ? MSG_OK : MSG_CANCEL);
        for (QPushButton *pButton : pDialog->findChildren<QPushButton *>()) {
            if (pButton->text() == strButton)
                QTest::mouseClick(pButton, Qt::LeftButton);
        }
        return pDialog->result();
    });
}

} // namespace

class TstGroupBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        SetUserType(USER_ADMIN);
    }

    void loadingChoosesTheView_data();
    void loadingChoosesTheView();
    void toolBarActionsSwitchViews_data();
    void toolBarActionsSwitchViews();
    void menuEditsGroups_data();
    void menuEditsGroups();
    void normalUserGetsNoMenu();
    void draggingATabReportsTheNewOrderOnly();
    void screenshots();
};

void TstGroupBar::loadingChoosesTheView_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("lastReport");
    QTest::addColumn<bool>("tabsEnabled");

    // A group is opened only on an exact match of its name; otherwise all data is shown and the
    // tabs are disabled. Loaded names are neither trimmed nor made unique, so " A " and two tabs
    // "a" stay.
    QTest::newRow("current group found") << QStringList{"A", "B"} << "B" << "group:B" << "0,0,B" << true;
    QTest::newRow("current group unknown") << QStringList{"A"} << "C" << "all" << "1,0," << false;
    QTest::newRow("no current group") << QStringList{"A"} << "" << "all" << "1,0," << false;
    QTest::newRow("no groups") << QStringList{} << "" << "all" << "1,0," << false;
    QTest::newRow("loaded names are taken as they are")
        << QStringList{" A ", "a", "a"} << "a" << "group:a" << "0,0,a" << true;
    QTest::newRow("current group differs in case only") << QStringList{"Pumps"} << "pumps" << "all" << "1,0," << false;
}

void TstGroupBar::loadingChoosesTheView()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    QFETCH(QString, view);
    QFETCH(QString, lastReport);
    QFETCH(bool, tabsEnabled);

    CKvGroupBar objBar;
    QSignalSpy objCurr(&objBar, &CKvGroupBar::siCurrGroupChanged);
    QSignalSpy objList(&objBar, &CKvGroupBar::siUpdateGroupList);
    objBar.SetGroupList(groups, current);
    QCOMPARE(TabTexts(objBar), groups);
    QCOMPARE(View(objBar), view);
    // last() needs a non-empty list, so this check has to come first. The number of reports is
    // left open; only the final one has to fit the view.
    QVERIFY(!objCurr.isEmpty());
    QCOMPARE(Reports(objCurr).last(), lastReport);
    QCOMPARE(Tabs(objBar)->isEnabled(), tabsEnabled);
    QVERIFY(!BarAction(objBar, MSG_UNGROUPED_DATA)->isChecked());
    QCOMPARE(objList.count(), 0);
}

void TstGroupBar::toolBarActionsSwitchViews_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<bool>("ungroupedEnabled");

    const QStringList objAB{"A", "B"};
    // "view" switches between all data and the groups, "ungrouped" between one group and the
    // ungrouped data. Loading with "" starts in all data, so a single "view" opens the first tab,
    // A.
    QTest::newRow("all data -> one group") << objAB << "" << QStringList{"view"} << "group:A"
                                           << QStringList{"0,0,A"} << true;
    QTest::newRow("one group, no tabs") << QStringList{} << "" << QStringList{"view"} << "group:"
                                        << QStringList{"0,0,"} << true;
    QTest::newRow("one group -> ungrouped") << objAB << "B" << QStringList{"ungrouped"} << "ungrouped"
                                            << QStringList{"0,1,"} << true;
    QTest::newRow("ungrouped -> one group") << objAB << "B" << QStringList{"ungrouped", "ungrouped"} << "group:B"
                                            << QStringList{"0,1,", "0,0,B"} << true;
    QTest::newRow("ungrouped -> all data unchecks ungrouped")
        << objAB << "B" << QStringList{"ungrouped", "view"} << "all" << QStringList{"0,1,", "1,0,"} << false;
    // Entering all data also unchecks and disables the ungrouped action. So the second "view"
    // comes back to group B and not to the ungrouped view that the steps passed through.
    QTest::newRow("all data -> one group starts grouped")
        << objAB << "B" << QStringList{"ungrouped", "view", "view"} << "group:B"
        << QStringList{"0,1,", "1,0,", "0,0,B"} << true;
    QTest::newRow("tab change in the group view") << objAB << "A" << QStringList{"tab:1"} << "group:B"
                                                  << QStringList{"0,0,B"} << true;
    QTest::newRow("tab change in the ungrouped view is silent")
        << objAB << "A" << QStringList{"ungrouped", "tab:1"} << "ungrouped" << QStringList{"0,1,"} << true;
    QTest::newRow("tab change in the all-data view is silent")
        << objAB << "" << QStringList{"tab:1"} << "all" << QStringList{} << false;
}

void TstGroupBar::toolBarActionsSwitchViews()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    QFETCH(QStringList, steps);
    QFETCH(QString, view);
    QFETCH(QStringList, reports);
    QFETCH(bool, ungroupedEnabled);

    CKvGroupBar objBar;
    objBar.SetGroupList(groups, current);
    // Created after SetGroupList, unlike in the loading test, so that the loading report does not
    // appear in the expected list.
    QSignalSpy objCurr(&objBar, &CKvGroupBar::siCurrGroupChanged);
    RunSteps(objBar, steps);
    QCOMPARE(View(objBar), view);
    QCOMPARE(Reports(objCurr), reports);
    QCOMPARE(BarAction(objBar, MSG_UNGROUPED_DATA)->isEnabled(), ungroupedEnabled);
}

void TstGroupBar::menuEditsGroups_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("steps");     // before the right-click
    QTest::addColumn<int>("tab");               // right-clicked tab, -1 away from the tabs
    QTest::addColumn<int>("entry");             // message of the chosen entry
    QTest::addColumn<QString>("typed");         // into the name dialog; "<cancel>" cancels
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QStringList>("after");     // the tabs afterwards
    QTest::addColumn<int>("toast");             // message shown as toast, 0 none
    QTest::addColumn<QStringList>("renames");   // siGroupNameChanged as "old>new"
    QTest::addColumn<QStringList>("lists");     // siUpdateGroupList, joined by "|"
    QTest::addColumn<QStringList>("reports");   // siCurrGroupChanged

    const QStringList objAB{"A", "B"};
    const QStringList objNone;
    const int nAdd = MSG_ADD_GROUP;
    const int nDel = MSG_DEL_GROUP;
    const int nRen = MSG_RENAME_GROUP;

    QTest::newRow("add right after the clicked tab")
        << objAB << "A" << objNone << 0 << nAdd << "C" << "add,del,rename" << QStringList{"A", "C", "B"} << 0
        << objNone << QStringList{"A|C|B"} << objNone;
    QTest::newRow("add away from the tabs appends")
        << objAB << "A" << objNone << -1 << nAdd << "C" << "add" << QStringList{"A", "B", "C"} << 0 << objNone
        << QStringList{"A|B|C"} << objNone;
    QTest::newRow("add trims the name")
        << objAB << "A" << objNone << 1 << nAdd << "  C  " << "add,del,rename" << QStringList{"A", "B", "C"} << 0
        << objNone << QStringList{"A|B|C"} << objNone;
    // Toast 645 goes with a blank name and 646 with a name in use; in both cases the list stays as
    // it was and no signal is sent.
    QTest::newRow("add a blank name") << objAB << "A" << objNone << 0 << nAdd << "   " << "add,del,rename" << objAB
                                      << 645 << objNone << objNone << objNone;
    QTest::newRow("add an empty name") << objAB << "A" << objNone << -1 << nAdd << "" << "add" << objAB << 645
                                       << objNone << objNone << objNone;
    QTest::newRow("add a used name") << objAB << "A" << objNone << 0 << nAdd << "B" << "add,del,rename" << objAB
                                     << 646 << objNone << objNone << objNone;
    // The blanks are trimmed before the name is looked up, so " B " collides with B. Case counts,
    // so the next row may put "b" beside "B".
    QTest::newRow("add a used name with blanks") << objAB << "A" << objNone << 0 << nAdd << " B " << "add,del,rename"
                                                 << objAB << 646 << objNone << objNone << objNone;
    QTest::newRow("add a name differing in case only")
        << objAB << "A" << objNone << 0 << nAdd << "b" << "add,del,rename" << QStringList{"A", "b", "B"} << 0
        << objNone << QStringList{"A|b|B"} << objNone;
    QTest::newRow("add cancelled") << objAB << "A" << objNone << 0 << nAdd << "<cancel>" << "add,del,rename"
                                   << objAB << 0 << objNone << objNone << objNone;
    // With no tabs before, the new one becomes current and its view is reported. Adding beside
    // existing groups leaves the current group alone.
    QTest::newRow("add the first group in the group view")
        << objNone << "" << QStringList{"view"} << -1 << nAdd << "G" << "add" << QStringList{"G"} << 0 << objNone
        << QStringList{"G"} << QStringList{"0,0,G"};
    // Same click and entry as in the first row, but C lands at the end: the tabs are disabled in
    // this view, so the click reaches the bar itself and names no tab to insert after.
    QTest::newRow("tab of the all-data view offers only add")
        << objAB << "" << objNone << 0 << nAdd << "C" << "add" << QStringList{"A", "B", "C"} << 0 << objNone
        << QStringList{"A|B|C"} << objNone;
    QTest::newRow("tab of the ungrouped view offers only add")
        << objAB << "A" << QStringList{"ungrouped"} << 0 << nDel << "" << "add" << objAB << 0 << objNone << objNone
        << objNone;
    // A deletion is sent as a rename to the empty name, "B>". Deleting the current group also
    // reports the group that takes its place, here A.
    QTest::newRow("delete the current group")
        << objAB << "B" << objNone << 1 << nDel << "" << "add,del,rename" << QStringList{"A"} << 0
        << QStringList{"B>"} << QStringList{"A"} << QStringList{"0,0,A"};
    QTest::newRow("delete another group")
        << objAB << "B" << objNone << 0 << nDel << "" << "add,del,rename" << QStringList{"B"} << 0
        << QStringList{"A>"} << QStringList{"B"} << objNone;
    // The bar stays in the group view without a group, "0,0,". The single "" in the lists column
    // is one signal with an empty list, unlike objNone, which is no signal.
    QTest::newRow("delete the last group")
        << QStringList{"A"} << "A" << objNone << 0 << nDel << "" << "add,del,rename" << objNone << 0
        << QStringList{"A>"} << QStringList{""} << QStringList{"0,0,"};
    QTest::newRow("rename the current group")
        << objAB << "A" << objNone << 0 << nRen << "X" << "add,del,rename" << QStringList{"X", "B"} << 0
        << QStringList{"A>X"} << QStringList{"X|B"} << QStringList{"0,0,X"};
    QTest::newRow("rename another group")
        << objAB << "A" << objNone << 1 << nRen << " Y " << "add,del,rename" << QStringList{"A", "Y"} << 0
        << QStringList{"B>Y"} << QStringList{"A|Y"} << objNone;
    // After trimming, the new name equals the old one, which is neither a conflict nor a change:
    // no toast and no signal.
    QTest::newRow("rename to its own name with blanks")
        << objAB << "A" << objNone << 0 << nRen << " A " << "add,del,rename" << objAB << 0 << objNone << objNone
        << objNone;
    QTest::newRow("rename to blanks") << objAB << "A" << objNone << 0 << nRen << "  " << "add,del,rename" << objAB
                                      << 645 << objNone << objNone << objNone;
    QTest::newRow("rename to a used name") << objAB << "A" << objNone << 0 << nRen << "B" << "add,del,rename"
                                           << objAB << 646 << objNone << objNone << objNone;
    QTest::newRow("rename differing in case only")
        << objAB << "B" << objNone << 0 << nRen << "a" << "add,del,rename" << QStringList{"a", "B"} << 0
        << QStringList{"A>a"} << QStringList{"a|B"} << objNone;
    QTest::newRow("rename cancelled") << objAB << "A" << objNone << 0 << nRen << "<cancel>" << "add,del,rename"
                                      << objAB << 0 << objNone << objNone << objNone;
}

void TstGroupBar::menuEditsGroups()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, current);
    QFETCH(QStringList, steps);
    QFETCH(int, tab);
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QString, offered);
    QFETCH(QStringList, after);
    QFETCH(int, toast);
    QFETCH(QStringList, renames);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, reports);

    ToastRecorder objToasts;
    CKvGroupBar objBar;
    // Sized and shown first, because the click position is worked out from the bar's size and the
    // tab rectangles.
    objBar.resize(700, 34);
    objBar.show();
    objBar.SetGroupList(groups, current);
    RunSteps(objBar, steps);

    // Created after the steps, so that their view reports stay out of the expected lists.
    QSignalSpy objCurr(&objBar, &CKvGroupBar::siCurrGroupChanged);
    QSignalSpy objList(&objBar, &CKvGroupBar::siUpdateGroupList);
    QSignalSpy objName(&objBar, &CKvGroupBar::siGroupNameChanged);
    ScriptedPrompts objPrompts;
    // Delete is expected to work without a name dialog, so those rows script no answer. "<cancel>"
    // types nothing and presses Cancel.
    if (entry != MSG_DEL_GROUP)
        AnswerNameDialog(objPrompts, typed == "<cancel>" ? QString() : typed, typed != "<cancel>");
    const MenuResult stMenu = RightClickAndChoose(objBar, tab, entry);

    QCOMPARE(stMenu.strOffered, offered);
    QCOMPARE(TabTexts(objBar), after);
    QCOMPARE(objToasts.shown(), toast == 0 ? QStringList{} : QStringList{GetMsgText(toast)});
    QStringList objRenames;
    for (const QList<QVariant> &objArgs : objName)
        objRenames << objArgs.at(0).toString() + ">" + objArgs.at(1).toString();
    QCOMPARE(objRenames, renames);
    QStringList objLists;
    for (const QList<QVariant> &objArgs : objList)
        objLists << QStringList(objArgs.at(0).value<QList<QString>>()).join('|');
    QCOMPARE(objLists, lists);
    QCOMPARE(Reports(objCurr), reports);
    QCOMPARE(objPrompts.unexpected(), 0);
}

void TstGroupBar::normalUserGetsNoMenu()
{
    SetUserType(USER_NORMAL);
    CKvGroupBar objBar;
    objBar.resize(700, 34);
    objBar.show();
    objBar.SetGroupList({"A", "B"}, "A");
    QSignalSpy objList(&objBar, &CKvGroupBar::siUpdateGroupList);
    ScriptedPrompts objPrompts;
    const MenuResult stOnTab = RightClickAndChoose(objBar, 0, MSG_ADD_GROUP);
    const MenuResult stAway = RightClickAndChoose(objBar, -1, MSG_ADD_GROUP);
    // Put back before the first QCOMPARE, because a failing one returns at once and would leave
    // the later tests with a user who gets no menu.
    SetUserType(USER_ADMIN);
    QCOMPARE(stOnTab.strOffered, QString("none"));
    QCOMPARE(stAway.strOffered, QString("none"));
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(objList.count(), 0);
}

void TstGroupBar::draggingATabReportsTheNewOrderOnly()
{
    CKvGroupBar objBar;
    objBar.SetGroupList({"A", "B", "C"}, "A");
    QSignalSpy objCurr(&objBar, &CKvGroupBar::siCurrGroupChanged);
    QSignalSpy objList(&objBar, &CKvGroupBar::siUpdateGroupList);
    // Moves A from index 0 to 2, as a drag would, which gives B, C, A. A stays the current tab at
    // its new index, so there is a list report but no view report.
    Tabs(objBar)->moveTab(0, 2);
    QCOMPARE(objList.count(), 1);
    QCOMPARE(objList.at(0).at(0).value<QList<QString>>(), (QList<QString>{"B", "C", "A"}));
    QCOMPARE(objCurr.count(), 0);
    QCOMPARE(objBar.GetCurrGroupName(), QString("A"));
}

void TstGroupBar::screenshots()
{
    CKvGroupBar objIcons;
    // An icon without an image gives a null pixmap, so this catches a missing icon, which saving a
    // picture would not fail on.
    for (int nMsgID : {MSG_GROUP_VIEW_MODE, MSG_UNGROUPED_DATA})
        QVERIFY(!BarAction(objIcons, nMsgID)->icon().pixmap(28, 28).isNull());
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        CKvGroupBar objGroupView;
        objGroupView.resize(700, 34);
        objGroupView.SetGroupList({nLang == 0 ? QString::fromUtf8("泵站") : QString("Pumps"), "Tank 1", "Valves"},
                                  "Tank 1");
        QVERIFY(!SaveScreenshot(&objGroupView, "devcfg", "groupbar-group").isEmpty());
        CKvGroupBar objAllView;
        objAllView.resize(700, 34);
        // With no current group the bar opens in the all-data view, so this picture shows the tabs
        // disabled.
        objAllView.SetGroupList({"Pumps", "Valves"}, "");
        QVERIFY(!SaveScreenshot(&objAllView, "devcfg", "groupbar-all").isEmpty());
    }
}

QTEST_MAIN(TstGroupBar)
#include "tst_groupbar.moc"

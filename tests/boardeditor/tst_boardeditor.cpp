// The dashboard page on a project store fixture: chips shown at their
// places, run and edit mode, and every editing command of the board.

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "board/boardfixture.h"
#include "board/chipdatalabel.h"
#include "board/chippagetab.h"
#include "board/dlgchipspara.h"
#include "board/dlgsysboard.h"
#include "board/dlgsysdata.h"
#include "board/selectwidget.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "store/storefixture.h"
#include "widgets/kvtablewidget.h"
#include "widgets/treecontents.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

namespace {

// Reads the placement from the store and not from the widget, so tests can tell what was saved
// from what is drawn. A chip without a placement on the page gives a null rectangle, which tests
// check with isNull().
QRect StoredPlace(quint32 nPageID, quint32 nChipID)
{
    CHIP_PLACE_S stPlace;
    if (!GetChipPlace(nPageID, nChipID, stPlace))
        return QRect();
    return QRect(stPlace.PosX, stPlace.PosY, stPlace.Width, stPlace.Height);
}

// Chip IDs in the order of the store's list. The stacking test compares it with FrameOrder, since
// that list also stands for the order from bottom to top.
QList<quint32> StoredChipOrder()
{
    QList<quint32> lstIDs;
    for (const CHIP_PARA_S &stChip : GetChipCfgList())
        lstIDs << stChip.ID;
    return lstIDs;
}

// Chip IDs in the order in which the board lists its frames, including frames of chips that are
// not on the shown page. Expects each frame to hold a live chip that is a CChipData.
QList<quint32> FrameOrder(CDlgSysBoard *pBoard)
{
    QList<quint32> lstIDs;
    for (SelectWidget *pFrame : pBoard->GetFrames())
        lstIDs << dynamic_cast<CChipData *>(pFrame->getWidget())->GetChipID();
    return lstIDs;
}

// Two host devices of ten data points each: bindings must name points
// that exist, or the board drops them when it loads the chips.
QList<quint32> g_lstDevices;
// Point IDs by device index, then point index, parallel to g_lstDevices. Both lists are valid
// until the project is cleared and must then be filled again by SeedPoints.
QList<QList<quint32>> g_lstPoints;

// Fills the store with the devices and their points and keeps the IDs it handed out, so tests can
// name points by index. The point list is emptied first because this runs again for each test, and
// a leftover entry would shift the device index.
void SeedPoints()
{
    g_lstDevices = storefixture::SeedDevices("H Tank; H Pump");
    g_lstPoints.clear();
    // qAsConst keeps the loop from detaching the implicitly shared list.
    for (quint32 nDeviceID : qAsConst(g_lstDevices)) {
        QList<DEVICE_DATA_PARA_S> lstData;
        for (quint16 nAddr = 0; nAddr < 10; ++nAddr)
            lstData << storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
        g_lstPoints << storefixture::AppendDataPoints(nDeviceID, lstData);
    }
}

// Turns a device index, 0 or 1, into the ID that the store gave. An index outside the seeded range
// trips the assertion in at().
quint32 Dev(int nDevice)
{
    return g_lstDevices.at(nDevice);
}

// Data(1, 4) is the ID of the fifth point of the second device.
quint32 Data(int nDevice, int nPoint)
{
    return g_lstPoints.at(nDevice).at(nPoint);
}

// A report item for point nPoint of device nDevice.
KV_DEV_DATA_MAP_S Item(int nDevice, int nPoint, const QString &strValue)
{
    return {Dev(nDevice), Data(nDevice, nPoint), strValue};
}

// Binds the chip to {device index, point index} pairs of the seeded points.
void BindChip(quint32 nChipID, const QList<QPair<int, int>> &lstPoints)
{
    // Works on a copy of the record and writes it back whole, so the chip's other settings stay.
    // Old bindings are cleared first, which makes a second call replace them and not add to them.
    CHIP_PARA_S stChip = StoredChip(nChipID);
    stChip.DeviceData.clear();
    for (const auto &objPoint : lstPoints) {
        CHIP_DATA_BIND_S stBind;
        stBind.DeviceID = Dev(objPoint.first);
        stBind.DataID = Data(objPoint.first, objPoint.second);
        stChip.DeviceData << stBind;
    }
    // This changes the store alone. A board that is already open learns of it through
    // slChipParaChanged or ReloadChips, as the tests below do.
    SetChipCfg(stChip);
}

// Delivers a move with the left button held, straight to the given widget and before returning.
// The position is in that widget's own coordinates.
void SendMouseMove(QWidget *pWidget, const QPoint &objPos)
{
    QMouseEvent objMove(QEvent::MouseMove, objPos, pWidget->mapToGlobal(objPos), Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &objMove);
}

// Changes the stored record, so the test that uses it calls it before building the page and the
// board then loads the chip already locked.
void LockChip(quint32 nChipID)
{
    CHIP_PARA_S stChip = StoredChip(nChipID);
    stChip.lock = 1;
    SetChipCfg(stChip);
}

// Sends a drag of that text over the board and drops it at the point.
bool DropText(CDlgSysBoard *pBoard, const QString &strText, const QPoint &objPoint)
{
    // The events keep only a pointer to this data. It may live on the stack because both events
    // are handled before sendEvent returns.
    QMimeData objData;
    objData.setText(strText);
    // Sent first, as in a real drag. Since the drop is sent directly as well, it reaches the board
    // even if the board refuses the enter event.
    QDragEnterEvent objEnter(objPoint, Qt::CopyAction, &objData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pBoard, &objEnter);
    QDropEvent objDrop(objPoint, Qt::CopyAction, &objData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pBoard, &objDrop);
    // Qt creates drop events as ignored, so true means that the board accepted this one.
    return objDrop.isAccepted();
}

// The data page shown, with the board in edit mode when asked.
class BoardPage
{
public:
    // Builds the page from whatever the store holds at that moment, so pages and chips must be
    // added before it. Pass false to stay in run mode.
    explicit BoardPage(bool bEdit = true)
    {
        // Edit mode is closed to a normal user, so the type is set before the page is asked to
        // enter it.
        SetUserType(USER_TYPE_ADMIN);
        m_objPage.resize(1200, 760);
        m_objPage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_objPage));
        if (bEdit)
            m_objPage.slOperModeChaned(true);
    }
    CDlgSysData *page() { return &m_objPage; }
    CDlgSysBoard *board() { return m_objPage.GetBoard(); }
    // Gives null for a chip that has no frame on the board. The helpers click and drag use the
    // result directly, so they need a chip that the board has loaded.
    SelectWidget *frame(quint32 nChipID) { return board()->FindChipFrame(nChipID); }
    // Clicks the middle of the frame, away from the resize handles, so the click counts as one on
    // the chip's body.
    void click(quint32 nChipID, Qt::KeyboardModifiers enMods = Qt::NoModifier)
    {
        SelectWidget *pFrame = frame(nChipID);
        QTest::mouseClick(pFrame, Qt::LeftButton, enMods, pFrame->rect().center());
    }
    // A mouse drag of the chip's frame by (dx, dy) on the board.
    void drag(quint32 nChipID, int dx, int dy)
    {
        SelectWidget *pFrame = frame(nChipID);
        const QPoint objStart = pFrame->rect().center();
        // The start is mapped to board coordinates before the press, while the frame is still at
        // its old place.
        const QPoint objOnBoard = pFrame->mapTo(board(), objStart);
        QTest::mousePress(pFrame, Qt::LeftButton, Qt::NoModifier, objStart);
        const QPoint objEnd = objOnBoard + QPoint(dx, dy);
        // The press goes to the frame but the moves go to the board, which moves the whole
        // selection.
        SendMouseMove(board(), objEnd);
        // Mapped back only now, after the move. A frame that followed the mouse gets its release
        // at the same local point as its press, while a locked or stopped frame gets a different
        // one.
        QTest::mouseRelease(pFrame, Qt::LeftButton, Qt::NoModifier, pFrame->mapFrom(board(), objEnd));
    }
    // Lists the selected chips in the order of the board's frames and not in the order of the
    // clicks, so expected lists are written from bottom to top.
    QList<quint32> selected()
    {
        QList<quint32> lstIDs;
        for (SelectWidget *pFrame : board()->GetFrames()) {
            if (pFrame->IsSelected())
                lstIDs << dynamic_cast<CChipData *>(pFrame->getWidget())->GetChipID();
        }
        return lstIDs;
    }

private:
    // Held by value, so the page with its board and timers is gone when the helper leaves scope,
    // before the next test clears the project.
    CDlgSysData m_objPage;
};

} // namespace

// Each test fills the project store, builds a BoardPage on it, acts through keys, mouse events or
// slots, and then compares the store, the widgets and the undo count. The store and the user type
// are global, so tests stay independent only through init().
class TestBoardEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
    }
    // Qt Test calls this before each test and before each data row. Clearing comes first, as the
    // points have to be seeded into the emptied project. A test that clears the project again must
    // also seed again before it binds chips.
    void init()
    {
        ClearProjectCfg();
        SeedPoints();
        // One test ends with a normal user, and the type outlives the test.
        SetUserType(USER_TYPE_ADMIN);
    }

    void chipsShownAtPlacementsOfCurrentPage();
    void projectWithoutPageOneShowsNoPage();
    void placementBeyondBoardPulledBackAndCut();
    void unknownChipTypeCreatesNoChip();
    void editModeShowsPanesAndStopsPolling();
    void editModeLeftWhenUserBecomesNormal();
    void pageListSelectsPage();
    void pageTabsShowWhichPageIsShown();
    void toolbarOffersPageManagerAndBoardCommands();
    void pageManagerRefillsListAndDropsChipsOfDeletedPage();
    void reloadProfileShowsNewPagesInRunMode();
    void dropCreatesDefaultChipOnTop();
    void dropIgnored_data();
    void dropIgnored();
    void selectByClickCtrlClickBandAndCtrlA();
    void movesStoredAsPlacements();
    void lockedChipNeitherMovesNorCounts();
    void alignAndSizeCommands_data();
    void alignAndSizeCommands();
    void distributeMovesMiddleCentre();
    void stackingMirroredInStore_data();
    void stackingMirroredInStore();
    void copyToOtherPageAsksForReference_data();
    void copyToOtherPageAsksForReference();
    void copyOnSamePageAddsNewChipAtClick();
    void deleteKeepsChipPlacedElsewhere();
    void undoRestoresLast128Drags();
    void undoAfterDeleteSkipsDeletedChip();
    void refreshAsksEachDuePointOnce();
    void reportReachesChipsByCurrentBindings();
    void refreshSleepsUntilAChipIsBound_data();
    void refreshSleepsUntilAChipIsBound();
    void paletteShowsWholeNames_data();
    void paletteShowsWholeNames();
    void editorFitsASmallWindow_data();
    void editorFitsASmallWindow();
    void screenshots();
};

// Two pages share chip A while chip B lies on the second one only. The test follows both across a
// page change in run mode.
void TestBoardEditor::chipsShownAtPlacementsOfCurrentPage()
{
    const quint32 nP1 = AddTestPage("Main", 800, 600);
    const quint32 nP2 = AddTestPage("Pump", 640, 480);
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(10, 20, 200, 50));
    const quint32 nB = AddTestChip(nP2, 18, QString(), QRect(30, 40, 100, 60));
    // The fields are chip ID, x, y, width and height. This gives chip A a second placement without
    // making a second chip.
    CHIP_PLACE_S stRef{nA, 300, 200, 120, 40};
    SetChipPlace(nP2, stRef);

    BoardPage objPage(false);
    CDlgSysBoard *pBoard = objPage.board();
    QCOMPARE(pBoard->GetCurrPageID(), 1);
    QCOMPARE(pBoard->size(), QSize(800, 600));
    // Three placements but two frames: the board makes one frame for each chip and loads chips of
    // other pages as well, keeping them hidden.
    QCOMPARE(pBoard->GetFrames().size(), 2);
    QCOMPARE(objPage.frame(nA)->getWidget()->geometry(), QRect(10, 20, 200, 50));
    QVERIFY(objPage.frame(nA)->getWidget()->isVisible());
    QVERIFY(!objPage.frame(nB)->getWidget()->isVisible());

    // A chip placed on two pages exists once and takes each page's placement.
    pBoard->slPageChanged(nP2);
    QCOMPARE(pBoard->size(), QSize(640, 480));
    QCOMPARE(objPage.frame(nA)->getWidget()->geometry(), QRect(300, 200, 120, 40));
    QVERIFY(objPage.frame(nB)->getWidget()->isVisible());
    // Editing tools stay hidden in run mode, even for an administrator and after a page change.
    QVERIFY(!objPage.page()->GetToolBar()->isVisible());
    QVERIFY(!objPage.page()->GetPalette()->isVisible());
}

// The board starts on page 1 and nowhere else. With that page deleted it reports page 0 and does
// not fall back to page 2, which still exists.
void TestBoardEditor::projectWithoutPageOneShowsNoPage()
{
    AddTestPage("First");
    AddTestPage("Second");
    DeletePageCfg(1);
    // Must come before the page is built. Qt Test fails the test if an announced message never
    // arrives, so this line also checks that the board logs it.
    QTest::ignoreMessage(QtDebugMsg, "Error Page Cfg. 0");
    BoardPage objPage(false);
    QCOMPARE(objPage.board()->GetCurrPageID(), 0);
}

// Each axis gives the same result here: the position goes no further than 40 pixels from the far
// edge, and the size is then cut to the room left.
void TestBoardEditor::placementBeyondBoardPulledBackAndCut()
{
    const quint32 nP1 = AddTestPage("Main", 400, 300);
    const quint32 nRight = AddTestChip(nP1, 15, QString(), QRect(390, 10, 100, 50));
    const quint32 nBottom = AddTestChip(nP1, 15, QString(), QRect(10, 280, 50, 100));
    const quint32 nLarge = AddTestChip(nP1, 15, QString(), QRect(100, 100, 500, 500));
    BoardPage objPage(false);
    // On a board 400 wide, x = 390 is pulled back to 360, and the width of 100 is cut to 400 - 360
    // = 40.
    QCOMPARE(objPage.frame(nRight)->getWidget()->geometry(), QRect(360, 10, 40, 50));
    QCOMPARE(objPage.frame(nBottom)->getWidget()->geometry(), QRect(10, 260, 50, 40));
    // Here the position (100, 100) fits and stays, and only the size is cut: 400 - 100 = 300 and
    // 300 - 100 = 200.
    QCOMPARE(objPage.frame(nLarge)->getWidget()->geometry(), QRect(100, 100, 300, 200));
    // The stored placement is left as it was.
    QCOMPARE(StoredPlace(nP1, nRight), QRect(390, 10, 100, 50));
}

void TestBoardEditor::unknownChipTypeCreatesNoChip()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nGood = AddTestChip(nP1, 15, QString(), QRect(10, 10, 200, 50));
    CHIP_PARA_S stStrange;
    // No chip class answers to this type, so the board has to pass over the record without losing
    // the good chip next to it.
    stStrange.Type = 77;
    stStrange.Intvl = 10;
    AddChipCfg(stStrange);
    SetChipPlace(nP1, {stStrange.ID, 50, 50, 100, 100});
    QTest::ignoreMessage(QtDebugMsg, "Error Chip Data for Init:  77");
    BoardPage objPage;
    QCOMPARE(FrameOrder(objPage.board()), QList<quint32>{nGood});
    // The record stays, to be saved back whole.
    QCOMPARE(GetChipCfgCount(), 2);
}

// Each page tab is checked while its page shows, whatever was pressed:
// pressing "Go P2" shows page 2 and checks it, "Go P1" there shows page 1
// again and leaves "Go P2" unchecked; a tab to a page that does not exist
// changes neither the page nor any check.
void TestBoardEditor::pageTabsShowWhichPageIsShown()
{
    const quint32 nP1 = AddTestPage("Main", 800, 600);
    const quint32 nP2 = AddTestPage("Pump", 800, 600);
    // Chip settings are one text of name::value pairs, each ended by a semicolon. The page ID is
    // filled in from the store and not assumed.
    const quint32 nGoP1 = AddTestChip(nP1, 22, QString("text::Go P1;pageid::%1;").arg(nP1), QRect(10, 10, 150, 50));
    const quint32 nGoP2 = AddTestChip(nP1, 22, QString("text::Go P2;pageid::%1;").arg(nP2), QRect(200, 10, 150, 50));
    const quint32 nGoNowhere = AddTestChip(nP1, 22, "text::Go P9;pageid::9;", QRect(400, 10, 150, 50));
    // The same two tabs on page 2, as a tab row on every page is made.
    SetChipPlace(nP2, {nGoP1, 10, 10, 150, 50});
    SetChipPlace(nP2, {nGoP2, 200, 10, 150, 50});
    BoardPage objPage(false);
    CDlgSysBoard *pBoard = objPage.board();
    // Collects the texts of the checked tabs over all frames, also those off the shown page, so a
    // check left behind on a hidden tab would be found. Chips that are not tabs give null in the
    // cast and are skipped.
    const auto fnChecked = [&objPage]() {
        QStringList lstChecked;
        for (SelectWidget *pFrame : objPage.board()->GetFrames()) {
            const auto *pTab = qobject_cast<CChipPageTab *>(pFrame->getWidget());
            if (pTab != nullptr && pTab->isChecked())
                lstChecked << pTab->text();
        }
        return lstChecked;
    };
    // Clicks the tab itself and not its frame, since in run mode the chip takes its own input.
    const auto fnPress = [&objPage](quint32 nChipID) {
        QWidget *pTab = objPage.frame(nChipID)->getWidget();
        QTest::mouseClick(pTab, Qt::LeftButton, Qt::NoModifier, pTab->rect().center());
    };
    // The right tab is already checked when the page first shows, before any press.
    QCOMPARE(fnChecked(), QStringList{"Go P1"});
    fnPress(nGoP2);
    QCOMPARE(pBoard->GetCurrPageID(), int(nP2));
    QCOMPARE(fnChecked(), QStringList{"Go P2"});
    // A second press on the checked tab must leave it checked, where an ordinary checkable button
    // would switch itself off.
    fnPress(nGoP2);
    QCOMPARE(fnChecked(), QStringList{"Go P2"});
    fnPress(nGoP1);
    QCOMPARE(pBoard->GetCurrPageID(), int(nP1));
    QCOMPARE(fnChecked(), QStringList{"Go P1"});
    fnPress(nGoNowhere);
    QCOMPARE(pBoard->GetCurrPageID(), int(nP1));
    QCOMPARE(fnChecked(), QStringList{"Go P1"});
    // The page list of the editor shows a page too.
    objPage.page()->slOperModeChaned(true);
    // The list follows the order of the pages, so index 1 is the second page. This path involves
    // no tab press, yet the checks must follow.
    objPage.page()->GetPageList()->setCurrentIndex(1);
    QCOMPARE(pBoard->GetCurrPageID(), int(nP2));
    QCOMPARE(fnChecked(), QStringList{"Go P2"});
}

void TestBoardEditor::editModeShowsPanesAndStopsPolling()
{
    const quint32 nP1 = AddTestPage("Main");
    // The last argument is the refresh period in ticks. With 1 the chip is due at each tick, so a
    // single CollectRefreshData is enough to see its point.
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(10, 10, 200, 50), 1);
    BindChip(nA, {{0, 0}});
    BoardPage objPage(false);
    objPage.board()->CollectRefreshData();
    QCOMPARE(objPage.board()->GetRefreshData().size(), 1);

    // Entering edit mode must show the toolbar, the palette and the settings panel together and
    // make the chip frames active. Leaving it takes the toolbar and the active frames away again.
    objPage.page()->slOperModeChaned(true);
    QVERIFY(objPage.board()->IsEditing());
    QVERIFY(objPage.page()->GetToolBar()->isVisible());
    QVERIFY(objPage.page()->GetPalette()->isVisible());
    QVERIFY(objPage.page()->GetChipsPara()->isVisible());
    QVERIFY(objPage.frame(nA)->IsActive());

    objPage.page()->slOperModeChaned(false);
    QVERIFY(!objPage.board()->IsEditing());
    QVERIFY(!objPage.page()->GetToolBar()->isVisible());
    QVERIFY(!objPage.frame(nA)->IsActive());
}

void TestBoardEditor::editModeLeftWhenUserBecomesNormal()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(10, 10, 200, 50));
    BoardPage objPage;
    objPage.click(nA);
    QCOMPARE(objPage.selected(), QList<quint32>{nA});

    // The user is still an administrator here, so the same notice must leave edit mode as it is.
    objPage.page()->slUserChanged();
    QVERIFY(objPage.board()->IsEditing());
    SetUserType(USER_TYPE_NORMAL);
    // Changing the user type alone does nothing to the page. It is this call that makes the page
    // read the new type, leave edit mode and drop the selection.
    objPage.page()->slUserChanged();
    QVERIFY(!objPage.board()->IsEditing());
    QVERIFY(objPage.selected().isEmpty());
    QVERIFY(!objPage.page()->GetPalette()->isVisible());
    QVERIFY(!objPage.frame(nA)->IsActive());
}

void TestBoardEditor::pageListSelectsPage()
{
    AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Boiler", 500, 400);
    BoardPage objPage;
    QComboBox *pList = objPage.page()->GetPageList();
    QCOMPARE(pList->count(), 2);
    // Entries read as the page name, a hyphen and the page ID, so two pages of the same name can
    // be told apart.
    QCOMPARE(pList->itemText(1), QString("Boiler-%1").arg(nP2));
    // Changing the index is all it takes: the page switches the board in response, and the board
    // takes on the new page's size.
    pList->setCurrentIndex(1);
    QCOMPARE(objPage.board()->GetCurrPageID(), int(nP2));
    QCOMPARE(objPage.board()->size(), QSize(500, 400));
}

void TestBoardEditor::toolbarOffersPageManagerAndBoardCommands()
{
    AddTestPage("Main");
    BoardPage objPage;
    QStringList lstTexts;
    int nSeparators = 0;
    // Sorts the toolbar's actions into separators and commands with text. Actions that have
    // neither are passed over.
    for (QAction *pAction : objPage.page()->GetToolBar()->actions()) {
        if (pAction->isSeparator())
            ++nSeparators;
        else if (!pAction->text().isEmpty())
            lstTexts << pAction->text();
    }
    QStringList lstExpected;
    // The numbers stand in toolbar order, so the comparison checks the order of the sixteen
    // commands as well as their presence. Texts are looked up by number and hold in whatever
    // language is set.
    for (int nMsgID : {860, 676, 677, 678, 679, 680, 681, 684, 685, 686, 687, 688, 689, 690, 691, 692})
        lstExpected << GetMsgText(nMsgID);
    QCOMPARE(lstTexts, lstExpected);
    QCOMPARE(nSeparators, 4);
    for (QAction *pAction : objPage.page()->GetToolBar()->actions())
        QVERIFY2(pAction->isSeparator() || pAction->text().isEmpty() || !pAction->icon().isNull(),
                 qPrintable(pAction->text()));

    // Pressing a palette entry in run mode starts no drag.
    objPage.page()->slOperModeChaned(false);
    // In run mode this has to return without doing anything, and the store still holds no chip
    // afterwards.
    objPage.page()->slSelectedChips(15);
    QCOMPARE(GetChipCfgCount(), 0);
}

void TestBoardEditor::pageManagerRefillsListAndDropsChipsOfDeletedPage()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Gone");
    const quint32 nKept = AddTestChip(nP1, 15, "", QRect(10, 10, 200, 50));
    const quint32 nGone = AddTestChip(nP2, 15, "", QRect(10, 10, 200, 50));
    BoardPage objPage;
    // Shows the page that survives, so that deleting the other one must not change what is on the
    // board.
    objPage.page()->GetPageList()->setCurrentIndex(0);
    ScriptedPrompts objPrompts;
    // Plays the user inside the page manager. It has to be set before the manager opens, since a
    // modal dialog would otherwise wait for input that never comes. It swaps one page for another,
    // so the list still has two entries but one of them is new.
    objPrompts.onDialog([nP2](QDialog *) {
        DeletePageCfg(nP2);
        PAGE_PARA_S stPage;
        stPage.Name = "New";
        stPage.width = 800;
        stPage.hight = 600;
        AddPageCfg(stPage);
        return int(QDialog::Accepted);
    });
    objPage.page()->slShowPageMgr();
    QCOMPARE(objPrompts.seen().size(), 1);
    QComboBox *pList = objPage.page()->GetPageList();
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->currentText(), QString("Main-%1").arg(nP1));
    QCOMPARE(objPage.board()->GetCurrPageID(), int(nP1));
    // The chip that was placed on the deleted page alone has lost its frame too, not just its
    // visibility.
    QCOMPARE(FrameOrder(objPage.board()), QList<quint32>{nKept});

    // A new chip may take the freed ID; it has no stale twin on the board.
    QVERIFY(DropText(objPage.board(), "DRAG_CHIP15", QPoint(300, 300)));
    const quint32 nNew = GetChipCfgList().last().ID;
    // The store hands the freed ID out again. If the old frame were still on the board, a lookup
    // by this ID could find the wrong chip.
    QCOMPARE(nNew, nGone);
    QCOMPARE(FrameOrder(objPage.board()), (QList<quint32>{nKept, nNew}));
    QCOMPARE(objPage.frame(nNew)->getWidget()->geometry().topLeft(), QPoint(300, 300));
}

void TestBoardEditor::reloadProfileShowsNewPagesInRunMode()
{
    AddTestPage("Old");
    AddTestChip(1, 15, "", QRect(10, 10, 200, 50));
    BoardPage objPage;
    // Leaves the old board in edit mode with a selection, state that the reload has to discard.
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);

    // The project is replaced beneath a page that is still open, so its frames refer to chips that
    // are gone until ReloadProfile runs.
    ClearProjectCfg();
    SeedPoints();
    const quint32 nP1 = AddTestPage("Fresh", 700, 500);
    AddTestPage("Spare");
    const quint32 nA = AddTestChip(nP1, 18, "", QRect(20, 30, 200, 50));
    const quint32 nB = AddTestChip(nP1, 36, "", QRect(300, 30, 200, 100));
    objPage.page()->ReloadProfile();
    // Objects given to deleteLater are freed by the event loop, which does not run by itself here.
    // Sending these events now frees them before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(!objPage.board()->IsEditing());
    QVERIFY(!objPage.page()->GetPalette()->isVisible());
    QCOMPARE(objPage.page()->GetPageList()->count(), 2);
    QCOMPARE(objPage.page()->GetPageList()->itemText(0), QString("Fresh-%1").arg(nP1));
    QCOMPARE(objPage.board()->GetCurrPageID(), 1);
    QCOMPARE(objPage.board()->size(), QSize(700, 500));
    QCOMPARE(FrameOrder(objPage.board()), (QList<quint32>{nA, nB}));
    QVERIFY(!objPage.frame(nA)->IsActive());
}

void TestBoardEditor::dropCreatesDefaultChipOnTop()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nOld = AddTestChip(nP1, 18, QString(), QRect(10, 10, 200, 50));
    BoardPage objPage;
    // Created after the page is built, so signals sent while it loads are not recorded.
    QSignalSpy objShown(objPage.board(), &CDlgSysBoard::siShowChipPara);
    // The digits after the prefix are the chip type, 36 here.
    QVERIFY(DropText(objPage.board(), "DRAG_CHIP36", QPoint(120, 80)));

    QCOMPARE(GetChipCfgCount(), 2);
    const CHIP_PARA_S stNew = GetChipCfgList().last();
    QCOMPARE(stNew.Type, 36);
    QCOMPARE(stNew.Intvl, 10);
    QCOMPARE(stNew.lock, 0);
    QVERIFY(stNew.DeviceData.isEmpty());
    CHIP_EXTRO_PARA_LIST lstDefaults;
    GetChipDefaultParas(36, lstDefaults);
    // The new record stores the type's default settings as text, not an empty string that would be
    // filled in later.
    QCOMPARE(stNew.ExtroPara, FormatExtroParas(lstDefaults));
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(36);
    // The drop point becomes the top left corner, and the size comes from the registry entry of
    // the type.
    QCOMPARE(StoredPlace(nP1, stNew.ID), QRect(120, 80, pInfo->nDefWidth, pInfo->nDefHeight));
    // The new chip is last in the list, which is the top of the stack, and it becomes the sole
    // selection.
    QCOMPARE(FrameOrder(objPage.board()), (QList<quint32>{nOld, stNew.ID}));
    QCOMPARE(objPage.selected(), QList<quint32>{stNew.ID});
    QVERIFY(objPage.frame(stNew.ID)->getWidget()->isVisible());
    QCOMPARE(objShown.last().at(1).toUInt(), stNew.ID);
}

// Only a drop before any page exists tells the user why nothing happened. The texts that name no
// usable chip are ignored silently.
void TestBoardEditor::dropIgnored_data()
{
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toast");
    QTest::newRow("before any page") << false << "DRAG_CHIP15" << true;
    QTest::newRow("other text") << true << "hello" << false;
    QTest::newRow("unknown chip type") << true << "DRAG_CHIP39" << false;
    // The prefix is matched with regard to case.
    QTest::newRow("prefix in lower case") << true << "drag_chip15" << false;
    QTest::newRow("no number") << true << "DRAG_CHIPx" << false;
    QTest::newRow("prefix alone") << true << "DRAG_CHIP" << false;
}

void TestBoardEditor::dropIgnored()
{
    QFETCH(bool, withPage);
    QFETCH(QString, text);
    QFETCH(bool, toast);
    if (withPage)
        AddTestPage("Main");
    BoardPage objPage;
    // Made before the drop so that a message shown during it is caught.
    ToastLog objToasts;
    DropText(objPage.board(), text, QPoint(50, 50));
    QCOMPARE(GetChipCfgCount(), 0);
    QVERIFY(objPage.board()->GetFrames().isEmpty());
    QCOMPARE(objToasts.has(861), toast);
}

void TestBoardEditor::selectByClickCtrlClickBandAndCtrlA()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(50, 50, 100, 40));
    const quint32 nB = AddTestChip(nP1, 15, QString(), QRect(200, 50, 100, 40));
    const quint32 nC = AddTestChip(nP1, 15, QString(), QRect(400, 300, 100, 40));
    // Lies on another page but overlaps chip A's place, so it would be picked by the band or by
    // Ctrl+A if hidden chips were not left out.
    const quint32 nHidden = AddTestChip(AddTestPage("Other"), 15, QString(), QRect(60, 60, 100, 40));
    BoardPage objPage;
    QSignalSpy objShown(objPage.board(), &CDlgSysBoard::siShowChipPara);

    objPage.click(nA);
    QCOMPARE(objPage.selected(), QList<quint32>{nA});
    // The signal carries 1 and the chip's ID when exactly one chip is selected. For two chips, and
    // for none, it carries two zeros.
    QCOMPARE(objShown.last(), (QList<QVariant>{1u, nA}));
    objPage.click(nB, Qt::ControlModifier);
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB}));
    QCOMPARE(objShown.last(), (QList<QVariant>{0u, 0u}));
    // A click on one chip of a selection keeps the selection, to drag the group.
    objPage.click(nA);
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB}));
    objPage.click(nC);
    QCOMPARE(objPage.selected(), QList<quint32>{nC});

    // A band dragged from bottom right to top left selects what lies wholly inside.
    QTest::mousePress(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 100));
    // The band spans (30, 30) to (320, 100). The frames of A and B together span (45, 45) to (305,
    // 95) and fit inside, while C lies far below.
    SendMouseMove(objPage.board(), QPoint(30, 30));
    QTest::mouseRelease(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB}));

    // With Shift held as well the key is not the select-all command, so the selection stays as it
    // was.
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB}));
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB, nC}));
    QVERIFY(!objPage.selected().contains(nHidden));

    // A press on the empty board clears the selection.
    QTest::mouseClick(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 600));
    QVERIFY(objPage.selected().isEmpty());
    QCOMPARE(objShown.last(), (QList<QVariant>{0u, 0u}));
}

// Compares the two ways to move a selection. Arrow keys store new placements without an undo step,
// while a drag records one step for the whole group.
void TestBoardEditor::movesStoredAsPlacements()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(50, 50, 100, 40));
    const quint32 nB = AddTestChip(nP1, 15, QString(), QRect(200, 50, 100, 40));
    BoardPage objPage;
    QSignalSpy objMoved(objPage.board(), &CDlgSysBoard::siChipPosChanged);
    objPage.click(nA);
    objPage.click(nB, Qt::ControlModifier);

    QTest::keyClick(objPage.board(), Qt::Key_Right);
    // Shift does not change the step: the chips go down by one pixel, as they went right by one.
    QTest::keyClick(objPage.board(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(StoredPlace(nP1, nA), QRect(51, 51, 100, 40));
    QCOMPARE(StoredPlace(nP1, nB), QRect(201, 51, 100, 40));
    // Each press on a chip may begin a drag and records a step; the keys record none.
    const int nUndoSteps = objPage.board()->GetUndoCount();
    QCOMPARE(nUndoSteps, 2);
    // Two chips moved by two keys must each report their new place.
    QVERIFY(objMoved.count() >= 4);

    // A drag of one chip of the selection moves the group and records one undo step.
    objPage.drag(nA, 30, 20);
    QCOMPARE(StoredPlace(nP1, nA), QRect(81, 71, 100, 40));
    QCOMPARE(StoredPlace(nP1, nB), QRect(231, 71, 100, 40));
    QCOMPARE(objPage.board()->GetUndoCount(), nUndoSteps + 1);
    // Undo goes back to (51, 51), where the drag began, and not to (50, 50), because the key moves
    // left no step behind.
    QTest::keyClick(objPage.board(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StoredPlace(nP1, nA), QRect(51, 51, 100, 40));
    QCOMPARE(StoredPlace(nP1, nB), QRect(201, 51, 100, 40));
    QCOMPARE(objPage.frame(nB)->getWidget()->geometry(), QRect(201, 51, 100, 40));
}

void TestBoardEditor::lockedChipNeitherMovesNorCounts()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(50, 50, 100, 40));
    const quint32 nB = AddTestChip(nP1, 15, QString(), QRect(200, 90, 100, 40));
    LockChip(nB);
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(objPage.selected(), (QList<quint32>{nA, nB}));
    // The locked chip can be selected, but the key moves only the free one, from x = 50 to 49.
    QTest::keyClick(objPage.board(), Qt::Key_Left);
    QCOMPARE(StoredPlace(nP1, nA), QRect(49, 50, 100, 40));
    QCOMPARE(StoredPlace(nP1, nB), QRect(200, 90, 100, 40));
    // One operand left: align does nothing, not even an undo step.
    objPage.board()->slAlignTop();
    QCOMPARE(StoredPlace(nP1, nB), QRect(200, 90, 100, 40));
    QCOMPARE(objPage.board()->GetUndoCount(), 0);
}

void TestBoardEditor::alignAndSizeCommands_data()
{
    // Holds the name of the slot, which the test calls by name.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QRect>("placeA");
    QTest::addColumn<QRect>("placeB");
    // A at (100,100 50x40), B at (200,150 60x30); frames 5 px larger each side.
    QTest::newRow("top") << "slAlignTop" << QRect(100, 100, 50, 40) << QRect(200, 100, 60, 30);
    // Edges go by the outermost chip: B ends at 150 + 30 = 180, so A moves down to 180 - 40 = 140.
    QTest::newRow("bottom") << "slAlignBottom" << QRect(100, 140, 50, 40) << QRect(200, 150, 60, 30);
    QTest::newRow("left") << "slAlignLeft" << QRect(100, 100, 50, 40) << QRect(100, 150, 60, 30);
    // The far right edge is 200 + 60 = 260, so A goes to 260 - 50 = 210.
    QTest::newRow("right") << "slAlignRight" << QRect(210, 100, 50, 40) << QRect(200, 150, 60, 30);
    // Centres go by A. Its middle is at y = 100 + 20 = 120, so B, 30 high, moves to 120 - 15 =
    // 105.
    QTest::newRow("horizontal centres") << "slAlignHrzmid" << QRect(100, 100, 50, 40) << QRect(200, 105, 60, 30);
    // A's middle is at x = 125, so B, 60 wide, moves to 125 - 30 = 95.
    QTest::newRow("vertical centres") << "slAlignVermid" << QRect(100, 100, 50, 40) << QRect(95, 150, 60, 30);
    // The size commands take A's size and leave both positions alone.
    QTest::newRow("same width") << "slSameWidth" << QRect(100, 100, 50, 40) << QRect(200, 150, 50, 30);
    QTest::newRow("same height") << "slSameHeight" << QRect(100, 100, 50, 40) << QRect(200, 150, 60, 40);
    QTest::newRow("same rectangle") << "slSameHW" << QRect(100, 100, 50, 40) << QRect(200, 150, 50, 40);
}

void TestBoardEditor::alignAndSizeCommands()
{
    QFETCH(QString, command);
    QFETCH(QRect, placeA);
    QFETCH(QRect, placeB);
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(100, 100, 50, 40));
    const quint32 nB = AddTestChip(nP1, 15, QString(), QRect(200, 150, 60, 30));
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    // Fails if the board has no slot of that name, so a mistyped row cannot pass unnoticed. Both
    // objects live in one thread, so the slot has finished when the call returns.
    QVERIFY(QMetaObject::invokeMethod(objPage.board(), command.toLatin1().constData()));
    QCOMPARE(StoredPlace(nP1, nA), placeA);
    QCOMPARE(StoredPlace(nP1, nB), placeB);
    QCOMPARE(objPage.frame(nB)->getWidget()->geometry(), placeB);
    // Ctrl+A records nothing, so the one step belongs to the command and covers both chips.
    QCOMPARE(objPage.board()->GetUndoCount(), 1);

    QTest::keyClick(objPage.board(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StoredPlace(nP1, nA), QRect(100, 100, 50, 40));
    QCOMPARE(StoredPlace(nP1, nB), QRect(200, 150, 60, 30));
}

void TestBoardEditor::distributeMovesMiddleCentre()
{
    const quint32 nP1 = AddTestPage("Main");
    // Frames 40 wide with centres at 100, 110 and 131.
    const quint32 nA = AddTestChip(nP1, 15, QString(), QRect(85, 50, 30, 30));
    const quint32 nB = AddTestChip(nP1, 15, QString(), QRect(95, 150, 30, 30));
    const quint32 nC = AddTestChip(nP1, 15, QString(), QRect(116, 250, 30, 30));
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    objPage.board()->slAlignHrzmiDist();
    QCOMPARE(StoredPlace(nP1, nA), QRect(85, 50, 30, 30));
    // The outer centres 100 and 131 stay. Halfway is 115.5, taken as 115, and 115 - 15 puts the
    // middle chip at x = 100. Its y does not change.
    QCOMPARE(StoredPlace(nP1, nB), QRect(100, 150, 30, 30));
    QCOMPARE(StoredPlace(nP1, nC), QRect(116, 250, 30, 30));
}

// The column picked lists chips in the order of the clicks, and order is the expected stack from
// bottom to top.
void TestBoardEditor::stackingMirroredInStore_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<QList<int>>("picked");
    QTest::addColumn<QList<int>>("order");
    // Chips 0, 1, 2, 3 from bottom to top.
    QTest::newRow("bottom A, B leaves B lowest") << false << QList<int>{0, 1} << QList<int>{1, 0, 2, 3};
    // Each chip is sent to the bottom in turn: 2 gives 2, 0, 1, 3 and then 3 gives 3, 2, 0, 1. The
    // picked chips end up reversed.
    QTest::newRow("bottom two upper") << false << QList<int>{2, 3} << QList<int>{3, 2, 0, 1};
    // Raising in turn keeps their order: 0 gives 1, 2, 3, 0 and then 2 gives 1, 3, 0, 2.
    QTest::newRow("top keeps relative order") << true << QList<int>{0, 2} << QList<int>{1, 3, 0, 2};
}

void TestBoardEditor::stackingMirroredInStore()
{
    QFETCH(bool, top);
    QFETCH(QList<int>, picked);
    QFETCH(QList<int>, order);
    const quint32 nP1 = AddTestPage("Main");
    QList<quint32> lstIDs;
    for (int i = 0; i < 4; ++i)
        lstIDs << AddTestChip(nP1, 15, QString(), QRect(50 + 120 * i, 50, 100, 40));
    BoardPage objPage;
    // The first click is plain and starts a new selection. The later ones hold Ctrl and add to it.
    for (int i = 0; i < picked.size(); ++i)
        objPage.click(lstIDs.at(picked.at(i)), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    if (top)
        objPage.board()->slPlaceTopLayer();
    else
        objPage.board()->slPlaceBottomLayer();
    QList<quint32> lstExpected;
    for (int nIndex : order)
        lstExpected << lstIDs.at(nIndex);
    QCOMPARE(StoredChipOrder(), lstExpected);
    QCOMPARE(FrameOrder(objPage.board()), lstExpected);
    // The widgets stack the same way: a later chip lies above an earlier one.
    const QObjectList &lstChildren = objPage.board()->children();
    // Child indexes must rise along the expected order. Frames and other children may lie between
    // the chips, so the indexes need not be consecutive.
    int nLastAt = -1;
    for (quint32 nID : lstExpected) {
        const int nAt = lstChildren.indexOf(objPage.frame(nID)->getWidget());
        QVERIFY(nAt > nLastAt);
        nLastAt = nAt;
    }
}

void TestBoardEditor::copyToOtherPageAsksForReference_data()
{
    QTest::addColumn<bool>("reference");
    QTest::newRow("yes: same chip placed twice") << true;
    QTest::newRow("no: new chip at the click") << false;
}

void TestBoardEditor::copyToOtherPageAsksForReference()
{
    QFETCH(bool, reference);
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Second");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(100, 100, 50, 40));
    const quint32 nB = AddTestChip(nP1, 18, "", QRect(200, 160, 80, 30));
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(objPage.board(), Qt::Key_C, Qt::ControlModifier);
    // Copying only marks the selection. Nothing is placed until the next click on the board, and
    // the pending copy has to survive the page change below.
    QVERIFY(objPage.board()->IsCopyPending());
    objPage.page()->GetPageList()->setCurrentIndex(1);
    QCOMPARE(objPage.board()->GetCurrPageID(), int(nP2));

    ScriptedPrompts objPrompts;
    // Set before the click, because the question is asked while the click is being handled.
    objPrompts.answer(PROMPT_YES_NO, reference ? 1 : 0);
    QTest::mouseClick(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(859)});
    QVERIFY(!objPage.board()->IsCopyPending());
    if (reference) {
        QCOMPARE(GetChipCfgCount(), 2);
        // A reference keeps the place that the chip had on the first page. The click at (300, 200)
        // has no say in it.
        QCOMPARE(StoredPlace(nP2, nA), QRect(100, 100, 50, 40));
        QCOMPARE(StoredPlace(nP2, nB), QRect(200, 160, 80, 30));
        QVERIFY(objPage.frame(nA)->getWidget()->isVisible());
    } else {
        QCOMPARE(GetChipCfgCount(), 4);
        const QList<CHIP_PARA_S> lstChips = GetChipCfgList();
        QCOMPARE(lstChips.at(2).Type, 15);
        QCOMPARE(lstChips.at(3).Type, 18);
        QCOMPARE(StoredPlace(nP2, lstChips.at(2).ID), QRect(300, 200, 50, 40));
        // The first copy goes to the click and the second keeps its distance from the first: 300 +
        // (200 - 100) = 400 and 200 + (160 - 100) = 260.
        QCOMPARE(StoredPlace(nP2, lstChips.at(3).ID), QRect(400, 260, 80, 30));
        // Answering no leaves the original chips off the second page.
        QVERIFY(StoredPlace(nP2, nA).isNull());
    }
}

void TestBoardEditor::copyOnSamePageAddsNewChipAtClick()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(100, 100, 50, 40));
    BindChip(nA, {{1, 3}});
    BoardPage objPage;
    objPage.click(nA);
    objPage.board()->slCopyChip();
    ScriptedPrompts objPrompts;
    QTest::mouseClick(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    // On the chip's own page a reference would make no sense, so no question may be asked and a
    // new chip is made at once.
    QVERIFY(objPrompts.seen().isEmpty());
    QCOMPARE(GetChipCfgCount(), 2);
    const CHIP_PARA_S stNew = GetChipCfgList().last();
    QVERIFY(stNew.ID != nA);
    // The copy takes the data binding of its original with it.
    QCOMPARE(stNew.DeviceData.size(), 1);
    QCOMPARE(StoredPlace(nP1, stNew.ID), QRect(500, 300, 50, 40));
    QCOMPARE(objPage.frame(stNew.ID)->getWidget()->geometry(), QRect(500, 300, 50, 40));
}

void TestBoardEditor::deleteKeepsChipPlacedElsewhere()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Second");
    const quint32 nShared = AddTestChip(nP1, 15, "", QRect(100, 100, 50, 40));
    SetChipPlace(nP2, {nShared, 10, 10, 50, 40});
    const quint32 nOwn = AddTestChip(nP1, 15, "", QRect(300, 100, 50, 40));
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    {
        // Scoped on its own so that the script answering no is gone before the one answering yes
        // is created.
        ScriptedPrompts objPrompts;
        objPrompts.answerNo();
        QTest::keyClick(objPage.board(), Qt::Key_Delete);
        QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(675)});
        QCOMPARE(GetChipCfgCount(), 2);
    }
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    QTest::keyClick(objPage.board(), Qt::Key_Delete);
    // The chip placed on both pages loses just its placement on this page. The chip without
    // another placement leaves the store.
    QCOMPARE(StoredChipOrder(), QList<quint32>{nShared});
    QCOMPARE(FrameOrder(objPage.board()), QList<quint32>{nShared});
    // The frame of the deleted chip can no longer be found, while the shared chip keeps its frame
    // and is merely hidden until page 2 shows.
    QVERIFY(objPage.frame(nOwn) == nullptr);
    QVERIFY(!objPage.frame(nShared)->getWidget()->isVisible());
    objPage.board()->slPageChanged(nP2);
    QVERIFY(objPage.frame(nShared)->getWidget()->isVisible());
}

void TestBoardEditor::undoRestoresLast128Drags()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(100, 100, 50, 40));
    BoardPage objPage;
    objPage.click(nA);
    // With the click before it, this makes 131 recorded steps, three more than the history holds.
    for (int i = 0; i < 130; ++i)
        objPage.drag(nA, 1, 0);
    QCOMPARE(StoredPlace(nP1, nA).x(), 230);
    QCOMPARE(objPage.board()->GetUndoCount(), 128);
    // Two more undos than there are steps, so the last two find an empty history and must do
    // nothing.
    for (int i = 0; i < 130; ++i)
        QTest::keyClick(objPage.board(), Qt::Key_Z, Qt::ControlModifier);
    // The two oldest starting positions (100, 101) fell out of the history.
    QCOMPARE(StoredPlace(nP1, nA).x(), 102);
    QCOMPARE(objPage.board()->GetUndoCount(), 0);
}

void TestBoardEditor::undoAfterDeleteSkipsDeletedChip()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(100, 100, 50, 40));
    const quint32 nB = AddTestChip(nP1, 15, "", QRect(300, 100, 50, 40));
    BoardPage objPage;
    QTest::keyClick(objPage.board(), Qt::Key_A, Qt::ControlModifier);
    // Both chips are selected, so dragging A takes B along and the one step recorded holds the
    // places of both.
    objPage.drag(nA, 20, 10);
    QCOMPARE(StoredPlace(nP1, nB), QRect(320, 110, 50, 40));

    // Clears the group first. A click on a chip that is already part of a selection keeps the
    // whole selection, and the deletion would then take B as well.
    QTest::mouseClick(objPage.board(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
    objPage.click(nA);
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objPage.board()->slDelChip();
    // Frees the deleted chip for real, so that the undo steps below run with the old widget gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(FrameOrder(objPage.board()), QList<quint32>{nB});

    // Three steps back (the press on B, the press on A, the drag) reach B's
    // place before the drag; the deleted chip's entries are skipped.
    objPage.click(nB);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(objPage.board(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(StoredPlace(nP1, nB), QRect(300, 100, 50, 40));
    QCOMPARE(objPage.frame(nB)->getWidget()->geometry(), QRect(300, 100, 50, 40));
    // Undo restores places only and does not bring the deleted chip back.
    QCOMPARE(GetChipCfgCount(), 1);
}

// The two rows are the two ways in which an open board learns about a new binding.
void TestBoardEditor::refreshSleepsUntilAChipIsBound_data()
{
    QTest::addColumn<QString>("strWake");
    QTest::newRow("a chip's settings changed") << "settings";
    QTest::newRow("chips loaded again") << "reload";
}

// With no chip bound to a data point the board's refresh timer stops at its
// own tick; a chip given a binding (every chip is set up through one step)
// starts it again.
void TestBoardEditor::refreshSleepsUntilAChipIsBound()
{
    QFETCH(QString, strWake);
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nChip = AddTestChip(nP1, 15, "", QRect(10, 10, 200, 50), 1);
    BoardPage objPage(false);
    CDlgSysBoard *pBoard = objPage.board();
    // Found by its object name, so renaming the timer in the board breaks this lookup.
    QTimer *pTimer = pBoard->findChild<QTimer *>(QStringLiteral("boardRefreshTimer"));
    QVERIFY(pTimer != nullptr);
    // Runs the event loop until the timer has stopped by itself, or fails after the time limit.
    QTRY_VERIFY(!pTimer->isActive());

    if (strWake == QLatin1String("settings")) {
        // The binding is only in the store at this point. The call after it is what makes the
        // board read it and start the timer.
        BindChip(nChip, {{0, 0}});
        pBoard->slChipParaChanged(nChip);
    } else {
        BindChip(nChip, {{0, 0}});
        pBoard->ReloadChips();
    }
    // Checked with no event loop in between, so the timer must have been started within the call
    // itself.
    QVERIFY(pTimer->isActive());
}

void TestBoardEditor::refreshAsksEachDuePointOnce()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Other");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(10, 10, 200, 50), 1);
    const quint32 nB = AddTestChip(nP1, 36, "", QRect(10, 100, 200, 100), 1);
    const quint32 nSlow = AddTestChip(nP1, 15, "", QRect(10, 300, 200, 50), 3);
    const quint32 nOff = AddTestChip(nP2, 15, "", QRect(10, 10, 200, 50), 1);
    BindChip(nA, {{0, 0}});
    // Shares its first point with chip A. The board may ask for that point only once in each tick.
    BindChip(nB, {{0, 0}, {1, 4}});
    BindChip(nSlow, {{0, 8}});
    BindChip(nOff, {{1, 6}});
    BoardPage objPage(false);
    CDlgSysBoard *pBoard = objPage.board();
    // The board's own timer may have ticked while the page was shown: the
    // ticks below are the only ones, from full countdowns.
    for (QTimer *pTimer : pBoard->findChildren<QTimer *>())
        pTimer->stop();
    for (quint32 nChipID : {nA, nB, nSlow}) {
        auto *pChip = dynamic_cast<CChipData *>(objPage.frame(nChipID)->getWidget());
        QVERIFY(pChip != nullptr);
        // Setting the period to the value it already has starts the countdown afresh, which makes
        // the tick on which the slow chip falls due predictable.
        pChip->SetRefreshPeriod(pChip->GetRefreshPeriod());
    }

    QList<int> lstSizes;
    for (int i = 0; i < 3; ++i) {
        pBoard->CollectRefreshData();
        lstSizes << pBoard->GetRefreshData().size();
    }
    // {1,1} once for two chips, {2,5}; the slow chip joins on its third tick; page 2 never.
    QCOMPARE(lstSizes, (QList<int>{2, 2, 3}));
    // Points come in the order of the chips that need them: A's point, then the one that B adds,
    // then the slow chip's.
    const QList<KV_DEV_DATA_S> lstLast = pBoard->GetRefreshData();
    QCOMPARE(lstLast.at(0).nDataID, Data(0, 0));
    QCOMPARE(lstLast.at(1).nDataID, Data(1, 4));
    QCOMPARE(lstLast.at(1).nDeviceID, Dev(1));
    QCOMPARE(lstLast.at(2).nDataID, Data(0, 8));

    // With the page hidden nothing is due.
    objPage.page()->hide();
    // Each collection starts a new list, so the three points of the last tick do not linger.
    pBoard->CollectRefreshData();
    QVERIFY(pBoard->GetRefreshData().isEmpty());
}

void TestBoardEditor::reportReachesChipsByCurrentBindings()
{
    const quint32 nP1 = AddTestPage("Main");
    const quint32 nP2 = AddTestPage("Other");
    const quint32 nA = AddTestChip(nP1, 15, "", QRect(10, 10, 200, 50));
    const quint32 nOff = AddTestChip(nP2, 15, "", QRect(10, 10, 200, 50));
    BindChip(nA, {{0, 0}});
    BindChip(nOff, {{0, 1}});
    BoardPage objPage;
    // The cast is valid because both chips asked about are of type 15, which is a CChipDataLabel.
    // The text is trimmed so that padding around the value does not matter.
    auto fnShown = [&objPage](quint32 nChipID) {
        return static_cast<CChipDataLabel *>(objPage.frame(nChipID)->getWidget())->text().trimmed();
    };
    // No chip is bound to the last item, which must pass without effect.
    objPage.board()->slMulDataReport({Item(0, 0, "12.5"), Item(0, 1, "off"), Item(1, 9, "x")});
    QCOMPARE(fnShown(nA), QString("12.5"));
    // A chip off the shown page hears its values too.
    QCOMPARE(fnShown(nOff), QString("off"));

    // Rebinding through the panel reaches the index at once.
    BindChip(nA, {{1, 3}});
    objPage.board()->slChipParaChanged(nA);
    // Both the old and the new point are reported. Showing 7 and not 99 proves that the old
    // binding is gone and the new one in force.
    objPage.board()->slMulDataReport({Item(0, 0, "99"), Item(1, 3, "7")});
    QCOMPARE(fnShown(nA), QString("7"));

    // A deleted chip hears nothing more: a report after its deletion
    // reaches no freed chip.
    objPage.click(nA);
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objPage.board()->slDelChip();
    // Destroys the chip before the next report, so an index that still listed it would lead to
    // freed memory.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    objPage.board()->slMulDataReport({Item(1, 3, "9")});
    QCOMPARE(fnShown(nOff), QString("off"));
}

// The data page as the main window holds it at its size hint and maximised
// on a 1920-pixel screen: every chip name in the palette, in either
// language, fits beside its icon without an ellipsis.
void TestBoardEditor::paletteShowsWholeNames_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::newRow("zh 1230x720") << 0 << QSize(1230, 720);
    QTest::newRow("en 1230x720") << 1 << QSize(1230, 720);
    QTest::newRow("zh 1920x1000") << 0 << QSize(1920, 1000);
    QTest::newRow("en 1920x1000") << 1 << QSize(1920, 1000);
}

// Works out, for each palette entry, the room that the style gives its text and compares it with
// the width of the full name.
void TestBoardEditor::paletteShowsWholeNames()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    // Must precede the page, which takes its texts in the language set while it is built.
    LanguageScope objLanguage(language);
    ClearProjectCfg();
    AddTestPage("Main", 1000, 620);
    BoardPage objPage;
    objPage.page()->resize(size);
    CTreeContents *pPalette = objPage.page()->GetPalette();
    // Entries inside a closed branch have no rectangle to measure.
    pPalette->expandAll();
    // Lets the resize and the expansion take effect before anything is measured.
    QApplication::processEvents();
    int nEntries = 0;
    for (QTreeWidgetItemIterator it(pPalette); *it != nullptr; ++it) {
        pPalette->scrollToItem(*it);
        // Rebuilds by hand the option that the view gives its style for this row, so that
        // subElementRect answers as it would when drawing. Text, icon and both feature flags are
        // needed, or no room would be kept for the icon.
        QStyleOptionViewItem objOption;
        objOption.initFrom(pPalette->viewport());
        objOption.rect = pPalette->visualItemRect(*it);
        objOption.font = pPalette->font();
        objOption.text = (*it)->text(0);
        objOption.icon = (*it)->icon(0);
        // An icon size that was never set is invalid, and the view then uses the style's small
        // icon size.
        objOption.decorationSize = pPalette->iconSize().isValid()
                                       ? pPalette->iconSize()
                                       : QSize(pPalette->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                               pPalette->style()->pixelMetric(QStyle::PM_SmallIconSize));
        objOption.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        const QRect objText = pPalette->style()->subElementRect(QStyle::SE_ItemViewItemText, &objOption, pPalette);
        const int nNeeded = QFontMetrics(pPalette->font()).horizontalAdvance(objOption.text);
        // The room for the text must itself end within the visible width, or a horizontal scroll
        // would be needed to read the name.
        QVERIFY2(objText.right() <= pPalette->viewport()->width(), qPrintable(objOption.text));
        // Item text is drawn with this margin on both sides, so the margin is taken off twice
        // before comparing.
        QVERIFY2(nNeeded <= objText.width() - 2 * pPalette->style()->pixelMetric(QStyle::PM_FocusFrameHMargin),
                 qPrintable(QString("%1 needs %2, has %3").arg(objOption.text).arg(nNeeded).arg(objText.width())));
        ++nEntries;
    }
    // Counts branches as well as chips. Without this check an empty palette would pass, since the
    // loop would test nothing.
    QCOMPARE(nEntries, 6 + 39);
    if (size.width() == 1230) {
        pPalette->scrollToTop();
        QVERIFY(!SaveScreenshot(objPage.page(), "board", "dashboard-edit-palette-1230x720").isEmpty());
    }
}

// The page below the main window's 70-pixel title bar, in the first window
// on a 1920x1080 screen (1230x720) and on a 1366x768 screen: the toolbar
// shows every command, the page needs no more room than it has (the main
// window would scroll the whole editor), and the panel shows its bound
// points and their Add and Remove without being scrolled.
void TestBoardEditor::editorFitsASmallWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    // The row name gives the window and the value gives the page inside it: 720 - 70 = 650.
    QTest::newRow("zh 1230x720") << 0 << QSize(1230, 650);
    QTest::newRow("en 1230x720") << 1 << QSize(1230, 650);
    QTest::newRow("zh 1366x768") << 0 << QSize(1366, 698);
    QTest::newRow("en 1366x768") << 1 << QSize(1366, 698);
}

void TestBoardEditor::editorFitsASmallWindow()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    LanguageScope objLanguage(language);
    ClearProjectCfg();
    const quint32 nPage = AddTestPage("Main", 1000, 620);
    // The ring has one of the longest parameter lists.
    const quint32 nRing = AddTestChip(nPage, 27, "", QRect(40, 40, 400, 300));
    // The project was cleared above, and the points seeded by init() went with it. The bindings
    // below need points that exist.
    SeedPoints();
    BindChip(nRing, {{0, 0}, {0, 1}, {0, 2}});
    BoardPage objPage;
    CDlgSysData *pPage = objPage.page();
    pPage->resize(size);
    // Selecting the chip is what fills the settings panel.
    objPage.click(nRing);
    QApplication::processEvents();
    CDlgChipsPara *pPanel = pPage->GetChipsPara();
    QCOMPARE(pPanel->GetChipID(), nRing);

    // A layout cannot shrink below its minimum size hint, so a larger hint would force the window
    // around it to scroll.
    QVERIFY2(pPage->minimumSizeHint().height() <= size.height(),
             qPrintable(QString("the page needs %1 pixels").arg(pPage->minimumSizeHint().height())));
    QVERIFY2(pPage->minimumSizeHint().width() <= size.width(),
             qPrintable(QString("the page needs %1 pixels").arg(pPage->minimumSizeHint().width())));
    // The name that Qt gives the button which opens the commands that do not fit on a toolbar. It
    // may be missing or hidden, and both mean that all commands fit.
    const QWidget *pOverflow = pPage->GetToolBar()->findChild<QWidget *>("qt_toolbar_ext_button");
    QVERIFY2(pOverflow == nullptr || !pOverflow->isVisible(), "the toolbar hides commands behind its extension");

    auto *pScroll = pPage->findChild<QScrollArea *>("chipParaScroll");
    QVERIFY(pScroll != nullptr);
    QVERIFY(pScroll->isAncestorOf(pPanel));
    // Adds the title bar back, so the file is named after the window size: 650 + 70 = 720.
    QVERIFY(!SaveScreenshot(pPage, "board", QString("dashboard-edit-%1x%2").arg(size.width()).arg(size.height() + 70))
                 .isEmpty());
    // As it opens, unscrolled, the whole of each control shows.
    QCOMPARE(pScroll->verticalScrollBar()->value(), 0);
    const QRect objShown = pScroll->viewport()->rect();
    const QList<QWidget *> lstControls{pPanel->GetDataTable(), pPanel->GetAddButton(), pPanel->GetDelButton()};
    for (QWidget *pControl : lstControls) {
        // The control's rectangle is moved into the viewport's coordinates, so a part cut off
        // below or beside the viewport makes the containment check fail.
        const QRect objControl(pControl->mapTo(pScroll->viewport(), QPoint(0, 0)), pControl->size());
        QVERIFY2(objShown.contains(objControl), qPrintable(QString("%1 at %2,%3 %4x%5 in %6 pixels")
                                                              .arg(pControl->metaObject()->className())
                                                              .arg(objControl.x()).arg(objControl.y())
                                                              .arg(objControl.width()).arg(objControl.height())
                                                              .arg(objShown.height())));
    }
    // The bound points' table shows more than one of them.
    CKvTableWidget *pData = pPanel->GetDataTable();
    // Three points are bound to the chip, so a table this high shows at least two of them at once.
    QVERIFY2(pData->viewport()->height() >= 2 * pData->rowHeight(0),
             qPrintable(QString("%1 pixels for the bound points").arg(pData->viewport()->height())));
    // And the parameters a few rows of their own, scrolling within their table.
    CKvTableWidget *pParas = pPanel->GetExtroTable();
    QVERIFY(pParas != nullptr);
    QVERIFY2(pParas->viewport()->height() >= 4 * pParas->rowHeight(0),
             qPrintable(QString("%1 pixels for the parameters").arg(pParas->viewport()->height())));
}

void TestBoardEditor::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        // init() ran once for the whole test, so the second language has to clear the first one's
        // project itself.
        ClearProjectCfg();
        const quint32 nP1 = AddTestPage(nLanguage == 0 ? QString::fromUtf8("主页") : "Main", 1000, 620);
        AddTestPage(nLanguage == 0 ? QString::fromUtf8("泵站") : "Pumps");
        const quint32 nA = AddTestChip(nP1, 15, "", QRect(40, 40, 200, 50));
        const quint32 nB = AddTestChip(nP1, 36, "", QRect(280, 40, 200, 100));
        AddTestChip(nP1, 6, "", QRect(40, 180, 200, 200));
        AddTestChip(nP1, 28, "", QRect(280, 200, 300, 60));
        // Chips at their registry sizes, as dropped from the palette.
        AddTestChip(nP1, 5, "", QRect(620, 40, 300, 50));
        AddTestChip(nP1, 26, "", QRect(620, 120, 200, 300));
        AddTestChip(nP1, 0, "", QRect(40, 420, 200, 150));
        AddTestChip(nP1, 31, "", QRect(280, 300, 200, 50));
        // Needed again after the clearing above and before the bindings, for the same reason.
        SeedPoints();
        BindChip(nA, {{0, 0}});
        BindChip(nB, {{0, 1}});
        BoardPage objPage;
        objPage.page()->resize(1400, 800);
        // Gives the two bound chips values to show in the pictures.
        objPage.board()->slMulDataReport({Item(0, 0, "23.5"), Item(0, 1, "101")});
        // The selected chip fills the settings panel, so the first picture shows it in use.
        objPage.click(nB);
        // Runs the event loop briefly so that layout and painting are finished before the picture
        // is taken.
        QTest::qWait(50);
        QVERIFY(!SaveScreenshot(objPage.page(), "board", "dashboard-edit").isEmpty());
        // The same page and values are saved a second time without the editing panes.
        objPage.page()->slOperModeChaned(false);
        QTest::qWait(50);
        QVERIFY(!SaveScreenshot(objPage.page(), "board", "dashboard-run").isEmpty());
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc file below belongs to the
// Q_OBJECT class defined in this source file.
QTEST_MAIN(TestBoardEditor)
#include "tst_boardeditor.moc"

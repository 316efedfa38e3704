// The channel and device tree with the add and change device dialogs, on a
// project in the store and the real device-manager thread.

// Qt's own test hook: the shared pixmap cache's size.
#define Q_TEST_QPIXMAPCACHE

#include "devicelistfixture.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "comm/portmgr.h"
#include "comm/tlstestcerts.h"
#include "devcfg/devicechannels.h"
#include "devcfg/dlgadddevice.h"
#include "devcfg/dlgchangedeviceinfo.h"
#include "devcfg/dlgdevicelist.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgenumselect.h"
#include "mainwin/dlglinkmgr.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "store/storefixture.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/sizedicon.h"
#include "widgets/treecommon.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace devicelistfixture;

namespace {

// Icons are compared through their pixels because QIcon has no equality operator, and two icons
// built from one file are still different objects. Rendering at one fixed size, 28 by 28, lets a
// result read from the tree be compared directly with one read from a resource.
QImage IconImage(const QIcon &objIcon)
{
    return objIcon.pixmap(28, 28).toImage();
}

// The expected picture takes the same route through IconImage as the icon found in the tree, so
// scaling and pixel format cannot make the two differ.
QImage ResourceImage(const QString &strPath)
{
    return IconImage(QIcon(strPath));
}

// Counts the rows measured through it.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A view asks its delegate for this hint when it lays out rows, so the count tells whether a
    // state change led to text being measured. The result is the stock one, which keeps the layout
    // identical to that of an uncounted list.
    QSize sizeHint(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const override
    {
        ++nMeasured;
        return QStyledItemDelegate::sizeHint(objOption, objIndex);
    }
    // Mutable because sizeHint is const in the base class. Tests take a baseline after the list is
    // set up and compare against it, since the first layout adds to the count as well.
    mutable int nMeasured = 0;
};

// The labels of the channel items, in tree order.
QStringList ChannelLabels(const CDlgDeviceList &objList)
{
    // Top-level items are the channels and their children the devices, so the walk stays on the
    // first level. The order is part of what moveDevicesAndChannels checks.
    QStringList lstLabels;
    for (int i = 0; i < objList.Tree()->topLevelItemCount(); ++i)
        lstLabels << objList.Tree()->topLevelItem(i)->text(CDlgDeviceList::COL_NAME);
    return lstLabels;
}

// Names of the visible actions of a menu, by their texts.
QStringList VisibleActions(const QMenu *pMenu)
{
    // Separators are QActions too and would add entries without text, so they are left out. The
    // actions' own visibility is read, which works on a menu that has been prepared but never
    // opened.
    QStringList lstTexts;
    for (QAction *pAction : pMenu->actions()) {
        if (!pAction->isSeparator() && pAction->isVisible())
            lstTexts << pAction->text();
    }
    return lstTexts;
}

// The ids are resolved when this is called, so the texts come out in the language in use at that
// moment, like the menu texts they are compared with.
QStringList MsgTexts(std::initializer_list<int> lstIDs)
{
    QStringList lstTexts;
    for (int nID : lstIDs)
        lstTexts << GetMsgText(nID);
    return lstTexts;
}

// Where a cell of the tree's item stands in its viewport.
QRect TreeCell(const QTreeWidget *pTree, QTreeWidgetItem *pItem, int nColumn)
{
    // The item's rectangle gives the vertical extent and the header gives the horizontal one, with
    // any scrolling already counted in. The item must be laid out: a row under a collapsed parent
    // has an empty rectangle, and a hidden column has width 0.
    const QRect objRow = pTree->visualItemRect(pItem);
    return QRect(pTree->header()->sectionViewportPosition(nColumn), objRow.top(), pTree->header()->sectionSize(nColumn),
                 objRow.height());
}

void SetCell(QTableWidget *pTable, int nRow, const QString &strText)
{
    // Column 1 holds the values. Setting the text raises the table's change signal, so the
    // dialog's own corrections run before this returns; unitRangeCorrections depends on that. The
    // cell must already have an item, because item() returns null for one never set.
    pTable->item(nRow, 1)->setText(strText);
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds a test from the slot of the same
// name ending in _data. The tests share one project store and one runtime, so a test seeds its own
// devices, builds its list afterwards, and takes devices it started in the runtime out again. A
// failing check returns from the test function at once, so settings that must be put back are held
// by scope objects.
class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each data row too, not just once for a test function, so rows of
    // one table do not see each other's devices or channels.
    void init();
    void cleanupTestCase();

    void channelLabelsAndIcons_data();
    void channelLabelsAndIcons();
    void channelTroubleShowsItsReasonInTheToolTip_data();
    void channelTroubleShowsItsReasonInTheToolTip();
    void stateReportsSetIconsOfEveryItem_data();
    void stateReportsSetIconsOfEveryItem();
    void stateIconsPaintLikeStockIconsWithoutTheSharedCache_data();
    void stateIconsPaintLikeStockIconsWithoutTheSharedCache();
    void stateBurstRepaintsTheListAFewTimes();
    void hiddenListMeasuresChangedRowsOnceShown();
    void shownListChangesStatesWithoutMeasuringRows();
    void rebuildAsksStatesOfTheRuntime();
    void emptyProjectAnnouncesNoDevice();
    void currentDeviceHighlightedAndReannounced();
    void currentDeviceSurvivesRebuildOrFallsToFirst();
    void detailsToggleSetsWidths();
    void channelLabelsShowWholeWithoutABareScrollBar();
    void addDialogListsChannelsWithTheirNicknames();
    void deviceMenuFollowsTypeAndSelection_data();
    void deviceMenuFollowsTypeAndSelection();
    void channelMenuOfHostAndNetChannels();
    void pollingGoesToSelectedMastersOnly_data();
    void pollingGoesToSelectedMastersOnly();
    void pollingChoiceIsKeptForTheNextStart_data();
    void pollingChoiceIsKeptForTheNextStart();
    void addRangeCreatesEachNewDevice();
    void addHostCreatesRunningDevice();
    void deleteSendsDeleteAndRemovesRecords();
    void deviceSelectedByAnyOfItsCellsIsDeleted_data();
    void deviceSelectedByAnyOfItsCellsIsDeleted();
    void editSendsUpdateAndRebuilds();
    void normalUserChangesNothing_data();
    void normalUserChangesNothing();
    void moveDevicesAndChannels();
    void channelDialogsOfTheAdministrator_data();
    void channelDialogsOfTheAdministrator();

    void unitRangeCorrections_data();
    void unitRangeCorrections();
    void addDialogRefusals_data();
    void addDialogRefusals();
    void addDialogPresetsChannelType();
    void changeDialogRowsByType_data();
    void changeDialogRowsByType();
    void changeDialogUnitChecks_data();
    void changeDialogUnitChecks();
    void changeDialogStoreRefusals_data();
    void changeDialogStoreRefusals();
    void formatChannelList_data();
    void formatChannelList();
    void channelChoiceByType();
    void bindDeviceChoiceNeedsOneMaster();
    void switchChannelMovesSelectedDevices();

    void currentDeviceKeepsItsMarkWhileSelected();
    void screenshots();

private:
    // Held by pointer so that initTestCase and cleanupTestCase decide its lifetime: it is built
    // after the channels are set and destroyed before the project configuration is cleared. The
    // tests reach it through ProcCtrlCMD and the port manager, not through this member.
    std::unique_ptr<Runtime> m_pRuntime;
};

void TestDeviceList::initTestCase()
{
    InitGuiTestLook();
    // The channels are put in place before the runtime is built, so it comes up on the same known
    // set that init restores later.
    ResetChannels();
    m_pRuntime = std::make_unique<Runtime>();
}

void TestDeviceList::init()
{
    // Tests add the channel NET3, give NET1 a nickname and leave device records behind.
    // emptyProjectAnnouncesNoDevice seeds nothing and expects an empty tree, so this reset has to
    // remove devices as well as channels.
    ResetChannels();
    // The operations under test are refused for a normal user, so tests start as administrator.
    // normalUserChangesNothing lowers the right through a scope object of its own.
    SetUserType(USER_TYPE_ADMIN);
}

void TestDeviceList::cleanupTestCase()
{
    // The runtime goes first, so that it is no longer there when the project configuration is
    // emptied.
    m_pRuntime.reset();
    ClearProjectCfg();
}

void TestDeviceList::channelLabelsAndIcons_data()
{
    // In the seed text a semicolon separates devices. Each one starts with its type, M for master,
    // S for slave or H for host, followed by channel and unit; a host has just its name. Channels
    // joined by a plus belong to one device, and "=Pump" sets a device name. The nickname "pump"
    // on NET2 comes from the channel reset, not from the seed.
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::newRow("net with remarks") << "M NET2 1" << "[TC][NET2] pump" << ":/img/portnet";
    QTest::newRow("net without remarks") << "M NET1 1" << "[TC]NET1" << ":/img/portnet";
    QTest::newRow("host") << "H Tank" << "HOST" << ":/img/host";
    QTest::newRow("serial") << "S COM7 1" << "COM7" << ":/img/portcom";
}

void TestDeviceList::channelLabelsAndIcons()
{
    QFETCH(QString, devices);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    storefixture::SeedDevices(devices);
    // The list is created after seeding because InitDeviceList builds the tree from the store. The
    // comparison with a one-entry list also shows that channels without a device get no item.
    CDlgDeviceList objList;
    objList.InitDeviceList();
    QCOMPARE(ChannelLabels(objList), QStringList{label});
    QCOMPARE(IconImage(objList.Tree()->topLevelItem(0)->icon(CDlgDeviceList::COL_ICON)), ResourceImage(icon));
}

void TestDeviceList::stateReportsSetIconsOfEveryItem_data()
{
    // The number in front of each row name is the state value sent. State 6 has no icon of its
    // own, and its empty string makes the test expect the icon of the report before it.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("icon"); // empty: the icon stays as it was
    QTest::newRow("0 no answer yet") << 0 << ":/img/link_null";
    QTest::newRow("1 answered") << 1 << ":/img/link_ok";
    QTest::newRow("2 failed") << 2 << ":/img/link_error";
    QTest::newRow("3 stopped") << 3 << ":/img/link_forbid";
    QTest::newRow("4 initial") << 4 << ":/img/link_break";
    QTest::newRow("5 polling") << 5 << ":/img/link_polling";
    QTest::newRow("6 unknown") << 6 << "";
}

void TestDeviceList::stateReportsSetIconsOfEveryItem()
{
    QFETCH(int, state);
    QFETCH(QString, icon);
    // A slave on two channels has an item under each.
    const quint32 nSlave = storefixture::SeedDevices("S NET1+NET2 3").at(0);
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The items come in tree order, so the one under NET1 is first and the one under NET2 second.
    // currentDeviceSurvivesRebuildOrFallsToFirst relies on the same order.
    const QList<QTreeWidgetItem *> lstItems = objList.FindDeviceItems(nSlave);
    QCOMPARE(lstItems.size(), 2);
    // State 3 goes in first to give both items a known icon. For the unknown state 6 the number in
    // the key column then changes to 6 while the icon must still be link_forbid.
    objList.slDeviceStateChanged(nSlave, 3);
    // The first report shows at once, the next one a moment later.
    QCOMPARE(lstItems.at(0)->text(CDlgDeviceList::COL_KEY), QString("3"));
    objList.slDeviceStateChanged(nSlave, quint16(state));
    for (QTreeWidgetItem *pItem : lstItems) {
        // The key column holds the state as a number. The check polls because a second report soon
        // after the first may be shown by a timer; once the text has changed, the icon is compared
        // without waiting.
        QTRY_COMPARE(pItem->text(CDlgDeviceList::COL_KEY), QString::number(state));
        const QString strExpected = icon.isEmpty() ? QString(":/img/link_forbid") : icon;
        QCOMPARE(IconImage(pItem->icon(CDlgDeviceList::COL_ICON)), ResourceImage(strExpected));
    }
    // A report for a device without item changes nothing and does not fail.
    objList.slDeviceStateChanged(0, 1);
    // 0 stands for no device, and 987654 is an id the store did not hand out here. Passing means
    // the slot copes with finding no item.
    objList.slDeviceStateChanged(987654, 1);
}

void TestDeviceList::stateIconsPaintLikeStockIconsWithoutTheSharedCache_data()
{
    // The mode is a QIcon mode stored as int, ratio is the device pixel ratio of the target, and
    // side is the edge of the painted square in logical pixels. Sides 20 and 40 lie on either side
    // of the drawn 28, so both kinds of size mismatch are covered.
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::newRow("normal") << int(QIcon::Normal) << 1.0 << 28;
    QTest::newRow("selected") << int(QIcon::Selected) << 1.0 << 28;
    QTest::newRow("disabled") << int(QIcon::Disabled) << 1.0 << 28;
    QTest::newRow("normal, twice the pixels") << int(QIcon::Normal) << 2.0 << 28;
    QTest::newRow("selected, twice the pixels") << int(QIcon::Selected) << 2.0 << 28;
    QTest::newRow("smaller than drawn") << int(QIcon::Normal) << 1.0 << 20;
    QTest::newRow("larger than drawn") << int(QIcon::Normal) << 1.0 << 40;
}

void TestDeviceList::stateIconsPaintLikeStockIconsWithoutTheSharedCache()
{
    QFETCH(int, mode);
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    const bool bHighDpi = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // The attribute belongs to the whole application and would change how later tests draw their
    // icons. The guard puts it back even when a check below ends the test early.
    auto objRestore = qScopeGuard([bHighDpi] { QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, bHighDpi); });
    const QString strPath = QStringLiteral(":/img/link_ok");
    // Both icons are built from this size: the stock one gets a 28 and a 56 pixel pixmap, and the
    // other is asked for the same size with a largest ratio of 2.0.
    const QSize objDrawn(28, 28);
    // What the list held before: the same two drawings in a stock icon.
    QIcon objStock;
    objStock.addPixmap(QIcon(strPath).pixmap(objDrawn));
    objStock.addPixmap(QIcon(strPath).pixmap(objDrawn * 2));
    // Paints an icon into a fresh image the way a row would. With side 28 and ratio 2.0 the image
    // has 56 by 56 pixels, while the painter still works in 28 logical units, because the ratio is
    // set on the image before painting begins.
    const auto painted = [&](const QIcon &objIcon) {
        QImage objImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        objImage.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so without this fill the comparison of the two
        // results could fail at random around the drawing.
        objImage.fill(Qt::transparent);
        QPainter objPainter(&objImage);
        // Twice, as a list repaints a row.
        for (int i = 0; i < 2; ++i)
            objIcon.paint(&objPainter, QRect(0, 0, side, side), Qt::AlignCenter, QIcon::Mode(mode));
        return objImage;
    };

    // Drawing the file may file its rendering there; painting is what matters.
    const QIcon objHeldIcon = SizedIcon(strPath, objDrawn, 2.0);
    // The cache is emptied after the icon is built and before it is painted, so whatever is
    // counted next was put there by painting alone.
    QPixmapCache::clear();
    // The held icon has to be painted and counted before the stock icon is touched. The stock icon
    // fills the shared cache, and the count of 0 could not be checked after that.
    const QImage objHeld = painted(objHeldIcon);
    QCOMPARE(QPixmapCache::totalUsed(), 0);
    const QImage objFromStock = painted(objStock);
    // The stock icon files its pixmap there: the count above can see it.
    QVERIFY(QPixmapCache::totalUsed() > 0);
    // Staying out of the cache must not change the look: the two images have to agree pixel for
    // pixel in this mode, ratio and size.
    QCOMPARE(objHeld, objFromStock);
}

void TestDeviceList::stateBurstRepaintsTheListAFewTimes()
{
    // A slave answering masters that connect for each request changes state
    // thousands of times a second: the list shows the last state, and
    // changes its rows a few times, not at every report.
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1 3; S NET1 4");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The model emits dataChanged for each changed piece of data, so the number of signals stands
    // for the number of times the view was told to repaint something.
    QSignalSpy objChanges(objList.Tree()->model(), &QAbstractItemModel::dataChanged);
    QElapsedTimer objTimer;
    objTimer.start();
    // Two devices times 2000 rounds make 4000 reports. The two get opposite states, so every round
    // changes both, and the last round, i = 1999, is odd: it leaves the first device running and
    // the second answered.
    for (int i = 0; i < 2000; ++i) {
        objList.slDeviceStateChanged(lstIDs.at(0), quint16(i % 2 == 0 ? DEV_STATE_REPLY_OK : DEV_STATE_RUNNING));
        objList.slDeviceStateChanged(lstIDs.at(1), quint16(i % 2 == 0 ? DEV_STATE_RUNNING : DEV_STATE_REPLY_OK));
        // The event loop runs at i = 0, 200 and so on up to 1800, ten pauses of at least 40 ms, so
        // that timers can fire in the middle of the storm as they would in a live window.
        if (i % 200 == 0)
            QTest::qWait(40);
    }
    // The last state must win even if it arrived between two showings, so the check polls until
    // the timer has brought it to the row.
    for (int i = 0; i < 2; ++i)
        QTRY_COMPARE(objList.FindDeviceItems(lstIDs.at(i)).value(0)->text(CDlgDeviceList::COL_KEY),
                     QString::number(i == 0 ? DEV_STATE_RUNNING : DEV_STATE_REPLY_OK));
    // Two devices, text and icon each, a short burst at once and then at
    // most every STATE_SHOW_MS over the storm and the wait for its last state.
    const qint64 nShowings =
        CDlgDeviceList::STATE_SHOW_BURST + 1 + objTimer.elapsed() / CDlgDeviceList::STATE_SHOW_MS;
    // The factor 4 is two devices times two changes, text and icon. The limit grows with the time
    // really spent, so a slow machine, which allows more showings, does not break the test.
    QVERIFY2(objChanges.count() <= 4 * nShowings, qPrintable(QString::number(objChanges.count())));
    // The same state again changes no row.
    const int nBefore = objChanges.count();
    // The pause lets another showing fall due. An unchanged count straight after the report then
    // means that the repeated state was recognised, not that its showing was merely held back.
    QTest::qWait(CDlgDeviceList::STATE_SHOW_MS + 20);
    objList.slDeviceStateChanged(lstIDs.at(0), DEV_STATE_RUNNING);
    QCOMPARE(objChanges.count(), nBefore);
    // After a quiet spell, a master connecting, answered and leaving: each
    // state shows as it comes, no showing waits for a timer.
    const struct
    {
        // The time to wait before this report, counted from the one before. The first entry is
        // long enough to win back the whole burst allowance; the last needs one show interval.
        int nAfterMs;
        quint16 nState;
    } arrVisit[] = {{CDlgDeviceList::STATE_SHOW_BURST * CDlgDeviceList::STATE_SHOW_MS + 20, DEV_STATE_RUNNING},
                    {100, DEV_STATE_REPLY_OK},
                    {CDlgDeviceList::STATE_SHOW_MS, DEV_STATE_INITIAL}};
    // The second device was left in the answered state, so running, answered and initial are three
    // real changes. QCOMPARE is used rather than a polling check because the text must be there
    // when the slot returns.
    for (const auto &stVisit : arrVisit) {
        QTest::qWait(stVisit.nAfterMs);
        objList.slDeviceStateChanged(lstIDs.at(1), stVisit.nState);
        QCOMPARE(objList.FindDeviceItems(lstIDs.at(1)).value(0)->text(CDlgDeviceList::COL_KEY),
                 QString::number(stVisit.nState));
    }
}

void TestDeviceList::hiddenListMeasuresChangedRowsOnceShown()
{
    // A window never shown (headless) takes every state change without
    // shaping a row's text; once shown, its rows are laid out as those of a
    // list that was shown throughout.
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1 3; S NET1 4");
    // Both lists read the same store and get the same reports. The shown one is the reference for
    // the final layout, the other stays hidden until the reports are over.
    CDlgDeviceList objShown;
    CDlgDeviceList objHidden;
    CountingDelegate objShownCount;
    CountingDelegate objHiddenCount;
    objShown.InitDeviceList();
    objHidden.InitDeviceList();
    // A view does not take ownership of its delegate, so the counters stay local objects of the
    // test and can be read directly.
    objShown.Tree()->setItemDelegate(&objShownCount);
    objHidden.Tree()->setItemDelegate(&objHiddenCount);
    // Equal sizes are needed because the row rectangles of the two lists are compared later, and
    // their width depends on the window.
    objShown.resize(400, 300);
    objHidden.resize(400, 300);
    objShown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objShown));
    // Taken after building, resizing and installing the delegate, so that measuring done during
    // the setup is not blamed on the state reports.
    const int nMeasuredBefore = objHiddenCount.nMeasured;
    // Neighbouring entries differ, so each round is a real change. Repeating a state would be
    // skipped and would prove nothing about measuring.
    const quint16 arrStates[] = {DEV_STATE_REPLY_OK, DEV_STATE_RUNNING, DEV_STATE_REPLY_OK};
    for (const quint16 nState : arrStates) {
        for (CDlgDeviceList *pList : {&objShown, &objHidden}) {
            pList->slDeviceStateChanged(lstIDs.at(0), nState);
            pList->slDeviceStateChanged(lstIDs.at(1), nState);
        }
        QTest::qWait(CDlgDeviceList::STATE_SHOW_MS + 20);
    }
    for (const quint32 nID : lstIDs)
        QCOMPARE(objHidden.FindDeviceItems(nID).value(0)->text(CDlgDeviceList::COL_KEY),
                 QString::number(DEV_STATE_REPLY_OK));
    // The check before this one shows that the hidden list did take the new states, so a count
    // that has not moved cannot come from reports being ignored.
    QCOMPARE(objHiddenCount.nMeasured, nMeasuredBefore);
    objHidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objHidden));
    for (const quint32 nID : lstIDs) {
        // Equal rectangles mean that the late layout gave each row the same place and height as in
        // the list that was visible all along. It polls because the layout may follow the window's
        // exposure.
        QTRY_COMPARE(objHidden.Tree()->visualItemRect(objHidden.FindDeviceItems(nID).value(0)),
                     objShown.Tree()->visualItemRect(objShown.FindDeviceItems(nID).value(0)));
    }
    // Shows that the counter is really in use: had the delegate never been asked at all, the
    // unchanged count above would have passed for the wrong reason.
    QVERIFY(objHiddenCount.nMeasured > nMeasuredBefore);
}

void TestDeviceList::shownListChangesStatesWithoutMeasuringRows()
{
    // A master that connects to a slave changes the slave's state twice: the
    // shown list changes the icon without measuring the row's texts, and
    // every row, channel or device, still holds its texts and icon whole.
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1 3; M COM1 4; H Tank");
    CDlgDeviceList objList;
    CountingDelegate objCount;
    objList.InitDeviceList();
    // Installed before the list is shown, so that the first layout already goes through the
    // counting delegate.
    objList.Tree()->setItemDelegate(&objCount);
    objList.resize(400, 300);
    objList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objList));
    // Rows under a collapsed channel are not laid out. Expanding them and letting the event loop
    // run brings the device rows into the baseline count, so later measuring can only come from
    // the state changes.
    objList.Tree()->expandAll();
    QTest::qWait(20);
    const int nMeasuredBefore = objCount.nMeasured;
    for (const quint16 nState : {DEV_STATE_REPLY_OK, DEV_STATE_RUNNING, DEV_STATE_REPLY_FAILED}) {
        for (const quint32 nID : lstIDs)
            objList.slDeviceStateChanged(nID, nState);
        QTest::qWait(CDlgDeviceList::STATE_SHOW_MS + 20);
    }
    QCOMPARE(objList.FindDeviceItems(lstIDs.at(0)).value(0)->text(CDlgDeviceList::COL_KEY),
             QString::number(DEV_STATE_REPLY_FAILED));
    // This has to be compared before the loop further down, because asking the tree for size hints
    // goes through the same delegate and raises the count.
    QCOMPARE(objCount.nMeasured, nMeasuredBefore);
    // Channels, then each channel's devices.
    const QTreeWidget *pTree = objList.Tree();
    // The walk uses the model rather than the items because the size hints and rectangles asked
    // for below are addressed by model index.
    const QAbstractItemModel *pModel = pTree->model();
    QList<QModelIndex> lstRows;
    for (int i = 0; i < pModel->rowCount(); ++i) {
        const QModelIndex objChannel = pModel->index(i, 0);
        lstRows << objChannel;
        for (int j = 0; j < pModel->rowCount(objChannel); ++j)
            lstRows << pModel->index(j, 0, objChannel);
    }
    // Three devices on three different channels give three channel rows and three device rows. The
    // exact number guards against a loop that passes because it visited nothing.
    QCOMPARE(lstRows.size(), 6);
    for (const QModelIndex &objRow : qAsConst(lstRows)) {
        // A row has one height for all its columns, so the rectangle of the first cell is enough
        // to compare the other cells with.
        const int nRowHeight = pTree->visualRect(objRow).height();
        for (int nColumn = 0; nColumn < pModel->columnCount(); ++nColumn) {
            const QModelIndex objCell = objRow.siblingAtColumn(nColumn);
            // Hidden columns take no part in the row's height, so their hints are not required to
            // fit.
            if (!pTree->isColumnHidden(nColumn))
                QVERIFY2(pTree->sizeHintForIndex(objCell).height() <= nRowHeight,
                         qPrintable(QString("%1, column %2").arg(objRow.data().toString()).arg(nColumn)));
        }
    }
}

void TestDeviceList::channelTroubleShowsItsReasonInTheToolTip_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<int>("nLanguage");
    // The language index is 0 for Chinese and 1 for English. With the two kinds of trouble this
    // makes four rows.
    for (const int nLanguage : {0, 1}) {
        const char *szLanguage = nLanguage == 0 ? "Chinese" : "English";
        QTest::addRow("server cannot listen, %s", szLanguage) << "listen" << nLanguage;
        QTest::addRow("TLS master's server fails the check, %s", szLanguage) << "tls" << nLanguage;
    }
}

// A channel whose port is taken, and a TLS master whose server answers in
// plain bytes: the tree shows the warning icon, and every column's tool tip
// gives the reason the channel manager shows, in the language in use.
void TestDeviceList::channelTroubleShowsItsReasonInTheToolTip()
{
    QFETCH(QString, strCase);
    QFETCH(int, nLanguage);
    // Set before the certificates, the channel and the list are made, so that the reason, the
    // state text and the tool tips are all produced in the same language. The scope object puts
    // the language back.
    LanguageScope objLanguage(nLanguage);
    const bool bListen = strCase == "listen";
    QTcpServer objOther;
    // Without a port argument the system picks a free one. That one port serves both cases: it is
    // the port already taken for the listening channel and the port the master connects to.
    QVERIFY(objOther.listen(QHostAddress::Any));
    // Whoever connects gets a plain line of text. A client that expects a TLS handshake cannot
    // accept it, which produces the second kind of trouble.
    connect(&objOther, &QTcpServer::newConnection, &objOther, [&objOther] {
        while (QTcpSocket *pSocket = objOther.nextPendingConnection())
            pSocket->write("Welcome, this is not TLS\r\n");
    });
    QTemporaryDir objPki;
    QString strError;
    // Real certificate files are made so that the TLS master can load its own side. The failure
    // then comes from the server's answer and not from missing files.
    QVERIFY2(MakeTestCertificates(objPki.path(), "localhost", {}, strError), qPrintable(strError));
    NET_LINK_PARA_S stPara;
    stPara.Name = "NET3";
    stPara.cip = "--";
    // The listening case uses mode 1 together with the occupied local port. The TLS case uses mode
    // 0 and takes the same port number as its destination.
    stPara.LinkMode = bListen ? 1 : 0;
    stPara.TransMode = 2;
    stPara.LocalPortID = objOther.serverPort();
    stPara.DesIP = "127.0.0.1";
    stPara.DesPortID = objOther.serverPort();
    stPara.Tls = bListen ? 0 : 1;
    stPara.TlsCA = objPki.filePath("ca.pem");
    stPara.TlsCert = objPki.filePath(TestCertificateFiles({}).at(3));
    stPara.TlsKey = objPki.filePath(TestCertificateFiles({}).at(4));
    SetNetLinkCfg(stPara);
    storefixture::SeedDevices(bListen ? "S NET3 1" : "M NET3 1");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    QTreeWidgetItem *pChannel = objList.FindChannelItem("NET3");
    QVERIFY(pChannel != nullptr);
    // A bare QObject is enough to register on the channel, so the test sees the port manager's
    // trouble without starting a device in the runtime.
    QObject objDevice;
    CPortMgr *pMgr = CPortMgr::GetInstance();
    QVERIFY(pMgr->RegDevice("NET3", bListen ? 1 : 0, &objDevice));
    // The guard is declared after the object it unregisters, so it runs first when the test ends,
    // and the port manager does not keep a pointer to a destroyed device.
    const auto objDone = qScopeGuard([&] { pMgr->DisconnnectDev("NET3", &objDevice); });
    // The listening case puts no demand on the wording: its string is empty and is contained in
    // any text, so the loop below just waits for some reason. The TLS case requires message 1866
    // directly followed by 1876.
    const QString strReason = bListen ? QString() : GetMsgText(1866) + GetMsgText(1876);
    QTRY_VERIFY_WITH_TIMEOUT(!pMgr->GetPortFaultReason("NET3").isEmpty()
                                 && pMgr->GetPortFaultReason("NET3").contains(strReason),
                             5000);
    // The channel manager's state text, and the tool tips below the channel's name.
    const QString strWhy = pMgr->GetPortFaultReason("NET3");
    // The channel manager's text and the tool tip are both checked for the same ending, a colon, a
    // space and the reason, so the two places cannot drift apart.
    QVERIFY(CDlgLinkMgr::PortStateText("NET3", pMgr->GetPortState("NET3")).endsWith(": " + strWhy));
    const QString strName = pChannel->text(CDlgDeviceList::COL_NAME);
    for (int nColumn = 0; nColumn < CDlgDeviceList::COL_NUM; ++nColumn) {
        // The trouble is found in the port manager and reaches the tree a little later, so the
        // first line is waited for. Once it is there, the ending is checked at once.
        QTRY_VERIFY(pChannel->toolTip(nColumn).startsWith(strName + '\n'));
        QVERIFY2(pChannel->toolTip(nColumn).endsWith(": " + strWhy), qPrintable(pChannel->toolTip(nColumn)));
    }
    QCOMPARE(IconImage(pChannel->icon(CDlgDeviceList::COL_ICON)),
             IconImage(objList.style()->standardIcon(QStyle::SP_MessageBoxWarning)));
    // A rebuild of the list keeps the reason.
    objList.slRefreshDeviceList();
    // The item is looked up again because the refresh rebuilds the tree, and the pointer from
    // before must not be used any more.
    pChannel = objList.FindChannelItem("NET3");
    QVERIFY(pChannel->toolTip(CDlgDeviceList::COL_NAME).endsWith(": " + strWhy));
}

void TestDeviceList::rebuildAsksStatesOfTheRuntime()
{
    const quint32 nHost = storefixture::SeedDevices("H Tank").at(0);
    // The host is started in the runtime before the list exists, so there is a live device to
    // answer when the list asks for states.
    ProcCtrlCMD(nHost, CTRL_CMD_CREATE_DEVICE);
    // Created after the device was started, so that what it records comes from building the list.
    Recorder objRec;
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // Building the tree from the store says nothing about live states, so the list has to ask. One
    // device with one item leads to exactly one request.
    QCOMPARE(objRec.devicesOf(CTRL_CMD_EMIT_STATE), QList<quint32>{nHost});
    QTreeWidgetItem *pItem = objList.FindDeviceItems(nHost).value(0);
    QVERIFY(pItem != nullptr);
    // The request is answered by the device-manager thread, so the state is polled for. A running
    // host reports itself as answered, although it has no channel partner.
    QTRY_COMPARE(pItem->text(CDlgDeviceList::COL_KEY), QString::number(DEV_STATE_REPLY_OK));
    QCOMPARE(IconImage(pItem->icon(CDlgDeviceList::COL_ICON)), ResourceImage(":/img/link_ok"));
    // The runtime outlives this test, so the host is taken out of it again; resetting the project
    // in init does not replace this command.
    ProcCtrlCMD(nHost, CTRL_CMD_DELETE_DEVICE);
}

void TestDeviceList::emptyProjectAnnouncesNoDevice()
{
    CDlgDeviceList objList;
    // Both spies are attached before InitDeviceList, so they count its signals and those of the
    // refresh: two of each. The announced id is 0, which is how listeners learn that there is no
    // current device.
    QSignalSpy objCurr(&objList, &CDlgDeviceList::siCurrActvDeviceChanged);
    QSignalSpy objUpdated(&objList, &CDlgDeviceList::siDevListUpdated);
    objList.InitDeviceList();
    objList.slRefreshDeviceList();
    QCOMPARE(objList.Tree()->topLevelItemCount(), 0);
    QCOMPARE(objCurr.size(), 2);
    QCOMPARE(objCurr.at(1).at(0).toUInt(), 0u);
    QCOMPARE(objUpdated.size(), 2);
}

void TestDeviceList::currentDeviceHighlightedAndReannounced()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // After the first build the first device is current without a click. The spy is made after
    // this, so that announcement is not counted.
    QCOMPARE(objList.GetCurrDeviceID(), lstIDs.at(0));
    QSignalSpy objCurr(&objList, &CDlgDeviceList::siCurrActvDeviceChanged);
    QTreeWidgetItem *pFirst = objList.FindDeviceItems(lstIDs.at(0)).at(0);
    QTreeWidgetItem *pSecond = objList.FindDeviceItems(lstIDs.at(1)).at(0);

    // A click makes a device current only in the name column, and a channel item does not count as
    // a device. Neither of these two calls may announce anything.
    objList.slActvDevice(pSecond, CDlgDeviceList::COL_TYPE);
    QCOMPARE(objCurr.size(), 0);
    objList.slActvDevice(pSecond->parent(), CDlgDeviceList::COL_NAME);
    QCOMPARE(objCurr.size(), 0);
    // The same device is activated twice and must be announced twice: the second signal lets a
    // window that was closed meanwhile open again even though the current device did not change.
    objList.slActvDevice(pSecond, CDlgDeviceList::COL_NAME);
    objList.slActvDevice(pSecond, CDlgDeviceList::COL_NAME);
    QCOMPARE(objCurr.size(), 2);
    QCOMPARE(objCurr.at(1).at(0).toUInt(), lstIDs.at(1));
    // The cyan background marks the current device. The row that had the mark before must be back
    // to no brush at all, so that there are never two marked devices here.
    QCOMPARE(pSecond->background(CDlgDeviceList::COL_NAME).color(), QColor("#00FFFF"));
    QCOMPARE(pFirst->background(CDlgDeviceList::COL_NAME).style(), Qt::NoBrush);
}

void TestDeviceList::currentDeviceSurvivesRebuildOrFallsToFirst()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1+NET2 4; S NET2 5");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The slave's item under NET2 becomes current and stays so over a rebuild.
    QTreeWidgetItem *pUnderNet2 = objList.FindDeviceItems(lstIDs.at(0)).at(1);
    // The device id alone does not tell the two items apart, so the list has to remember the
    // channel as well. After the refresh both the id and NET2 are checked.
    objList.SetCurrentDevice(pUnderNet2);
    objList.slRefreshDeviceList();
    QCOMPARE(objList.GetCurrDeviceID(), lstIDs.at(0));
    QCOMPARE(objList.GetCurrPortName(), QString("NET2"));

    // After the current device is deleted the first device of the first channel is announced.
    objList.SetCurrentDevice(objList.FindDeviceItems(lstIDs.at(1)).at(0));
    QSignalSpy objCurr(&objList, &CDlgDeviceList::siCurrActvDeviceChanged);
    // The record is deleted directly in the store, behind the list's back. The refresh has to
    // notice that its current device is gone and fall back to the first slave under NET1, with a
    // single announcement.
    DeleteDeviceCfg(lstIDs.at(1));
    objList.slRefreshDeviceList();
    QCOMPARE(objCurr.size(), 1);
    QCOMPARE(objCurr.at(0).at(0).toUInt(), lstIDs.at(0));
    QCOMPARE(objList.GetCurrPortName(), QString("NET1"));
}

// A channel's nickname shows whole in the list at its narrowest, and the
// short list shows no scroll bar with nothing to scroll.
void TestDeviceList::channelLabelsShowWholeWithoutABareScrollBar()
{
    storefixture::SeedDevices("M NET1 1; S NET2 1");
    // The nickname is set before the list is built, and is long on purpose: it must be wider than
    // the space the short layout would otherwise give the name column.
    SetNetLinkRemarks("NET1", "Boiler house, second floor, east wing");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    objList.resize(objList.minimumWidth(), 400);
    objList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objList));
    CTreeCommon *pTree = objList.Tree();
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *pChannel = pTree->topLevelItem(i);
        // The text is measured with the item's own font, since a channel row may be drawn in a
        // different font from the rest of the tree.
        const int nText = QFontMetrics(pChannel->font(CDlgDeviceList::COL_NAME))
                              .horizontalAdvance(pChannel->text(CDlgDeviceList::COL_NAME));
        QVERIFY2(pTree->columnWidth(CDlgDeviceList::COL_NAME) >= nText, qPrintable(pChannel->text(CDlgDeviceList::COL_NAME)));
        // The whole column lies in the view.
        QVERIFY(pTree->header()->sectionViewportPosition(CDlgDeviceList::COL_NAME) + pTree->columnWidth(CDlgDeviceList::COL_NAME)
                <= pTree->viewport()->width());
    }
    // The last words of the nickname are looked for, so a label shortened in its text would fail
    // here even though it fits the column.
    QVERIFY(pTree->topLevelItem(0)->text(CDlgDeviceList::COL_NAME).contains("east wing"));
    QVERIFY(!pTree->verticalScrollBar()->isVisible());
}

// The channel list of Add Device names each channel with its nickname and
// adds the device to the channel chosen.
void TestDeviceList::addDialogListsChannelsWithTheirNicknames()
{
    storefixture::SeedDevices("M NET1 1");
    SetNetLinkRemarks("NET1", "Line A");
    // The constructor is given the bare channel name, while the box shows the label with the
    // nickname, so the preset must be matched by name.
    CDlgAddDevice objDlg("NET1");
    QStringList lstShown;
    for (int i = 0; i < objDlg.ChannelBox()->count(); ++i)
        lstShown << objDlg.ChannelBox()->itemText(i);
    QVERIFY2(lstShown.contains("[NET1] Line A"), qPrintable(lstShown.join('|')));
    QCOMPARE(objDlg.ChannelBox()->currentText(), QString("[NET1] Line A"));
    // The end unit is set before the start unit. Entering a start above the end would raise the
    // end by itself, as unitRangeCorrections shows, and the order used here keeps that correction
    // out of the way.
    SetCell(objDlg.Table(), CDlgAddDevice::ROW_END_UNIT, "5");
    SetCell(objDlg.Table(), CDlgAddDevice::ROW_START_UNIT, "5");
    ScriptedPrompts objPrompts;
    objDlg.slAddDevice();
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    DEVICE_PARA_S stNew;
    // The stored record must carry the bare name NET1. Had the text shown in the box been saved,
    // the device would belong to a channel that does not exist.
    QVERIFY(GetDeviceCfg(objDlg.GetNewDeviceIDs().value(0), stNew));
    QCOMPARE(stNew.PORTS, QStringList{"NET1"});
}

void TestDeviceList::detailsToggleSetsWidths()
{
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The list starts in its short form: the tree may grow to the full width, but its minimum is
    // the short one. The window is 14 wider than the tree in both forms.
    QCOMPARE(objList.Tree()->maximumWidth(), CDlgDeviceList::TREE_FULL_WIDTH);
    QCOMPARE(objList.Tree()->minimumWidth(), CDlgDeviceList::TREE_SHORT_WIDTH);
    QCOMPARE(objList.minimumWidth(), CDlgDeviceList::TREE_SHORT_WIDTH + 14);
    QVERIFY(objList.Tree()->isColumnHidden(CDlgDeviceList::COL_TYPE));
    QVERIFY(objList.Tree()->isColumnHidden(CDlgDeviceList::COL_KEY));

    // The action is a toggle. The first trigger raises the minimum width to the full value and
    // shows the extra columns, and the second one further down goes back to the short form.
    objList.DetailsAction()->trigger();
    QCOMPARE(objList.Tree()->minimumWidth(), CDlgDeviceList::TREE_FULL_WIDTH);
    QCOMPARE(objList.minimumWidth(), CDlgDeviceList::TREE_FULL_WIDTH + 14);
    for (int nColumn : {CDlgDeviceList::COL_TYPE, CDlgDeviceList::COL_DEVICE_ID, CDlgDeviceList::COL_UNIT})
        QVERIFY(!objList.Tree()->isColumnHidden(nColumn));
    QCOMPARE(IconImage(objList.DetailsAction()->icon()), ResourceImage(":/img/left"));

    objList.DetailsAction()->trigger();
    QCOMPARE(objList.Tree()->minimumWidth(), CDlgDeviceList::TREE_SHORT_WIDTH);
    QVERIFY(objList.Tree()->isColumnHidden(CDlgDeviceList::COL_UNIT));
}

void TestDeviceList::deviceMenuFollowsTypeAndSelection_data()
{
    QTest::addColumn<QString>("devices");    // the first device gets the menu
    QTest::addColumn<int>("selected");    // devices selected, from the first
    QTest::addColumn<QList<int>>("shown"); // message ids of the visible actions, in menu order
    // The rows differ by type and by number selected. Entries 479 and 480 appear for masters; a
    // host also lacks 478, 477 and 386; and with two devices selected the entries 1051, 1052 and
    // 739 disappear because they apply to a single device.
    QTest::newRow("master alone") << "M NET1 1; M NET1 2" << 1
                                  << QList<int>{479, 480, 478, 477, 1051, 1052, 476, 386, 739};
    QTest::newRow("slave alone") << "S NET1 1; S NET1 2" << 1 << QList<int>{478, 477, 1051, 1052, 476, 386, 739};
    QTest::newRow("host alone") << "H A; H B" << 1 << QList<int>{1051, 1052, 476, 739};
    QTest::newRow("two masters") << "M NET1 1; M NET1 2" << 2 << QList<int>{479, 480, 478, 477, 476, 386};
    QTest::newRow("nothing selected") << "S NET1 1; S NET1 2" << 0
                                      << QList<int>{478, 477, 1051, 1052, 476, 386, 739};
}

void TestDeviceList::deviceMenuFollowsTypeAndSelection()
{
    QFETCH(QString, devices);
    QFETCH(int, selected);
    QFETCH(QList<int>, shown);
    const QList<quint32> lstIDs = storefixture::SeedDevices(devices);
    CDlgDeviceList objList;
    objList.InitDeviceList();
    objList.resize(600, 400);
    objList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objList));
    // Selection and the clicked item are set separately: the menu always belongs to the first
    // device, while this loop selects none, one or two.
    for (int i = 0; i < selected; ++i)
        objList.FindDeviceItems(lstIDs.at(i)).at(0)->setSelected(true);
    QTreeWidgetItem *pItem = objList.FindDeviceItems(lstIDs.at(0)).at(0);
    const QPoint objPos = objList.Tree()->visualItemRect(pItem).center();
    // Preparing the menu is separate from opening it, so the test can look at the result without a
    // popup that would block the event loop.
    QMenu *pMenu = objList.PrepareContextMenu(objPos);
    QCOMPARE(pMenu, objList.DeviceMenu());
    QStringList lstExpected;
    for (int nID : shown)
        lstExpected << GetMsgText(nID);
    QCOMPARE(VisibleActions(pMenu), lstExpected);
    // The clicked item travels to the slot as a plain pointer in the action's data. Other tests
    // set the same data by hand and trigger the action without opening a menu.
    QCOMPARE(objList.DeviceAction(CDlgDeviceList::DEV_ACT_EDIT)->data().value<void *>(), static_cast<void *>(pItem));
    // Below the last item there is no item and no menu.
    QCOMPARE(objList.PrepareContextMenu(QPoint(5, objList.Tree()->viewport()->height() - 2)), nullptr);
}

void TestDeviceList::channelMenuOfHostAndNetChannels()
{
    storefixture::SeedDevices("H Tank; M NET1 1");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    objList.resize(600, 400);
    objList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objList));
    // Takes the middle of the channel's row as the click position, so the menu is found through
    // the tree's own hit test and not by passing an item.
    auto menuOf = [&objList](const QString &strPort) {
        const QPoint objPos = objList.Tree()->visualItemRect(objList.FindChannelItem(strPort)).center();
        return objList.PrepareContextMenu(objPos);
    };
    QCOMPARE(menuOf("HOST"), objList.ChannelMenu());
    // HOST offers neither 572, 575 nor 739, which the network channel below does. The texts are
    // compared in menu order.
    QCOMPARE(VisibleActions(objList.ChannelMenu()), MsgTexts({469, 1051, 1052}));
    QCOMPARE(menuOf("NET1"), objList.ChannelMenu());
    QCOMPARE(VisibleActions(objList.ChannelMenu()), MsgTexts({572, 575, 469, 1051, 1052, 739}));
    // A channel that is not connected offers Connect, not Close.
    QVERIFY(objList.ChannelAction(CDlgDeviceList::CHN_ACT_CONNECT)->isEnabled());
    QVERIFY(!objList.ChannelAction(CDlgDeviceList::CHN_ACT_CLOSE)->isEnabled());
}

void TestDeviceList::pollingGoesToSelectedMastersOnly_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<int>("masters"); // the first n devices are the masters
    QTest::addColumn<int>("toast");
    // The devices are seeded with the masters in front, so the expected receivers are simply the
    // first n ids. In the second row n is 0, the expected list is empty and message 486 takes its
    // place.
    QTest::newRow("masters and a slave") << "M NET1 1; M NET1 2; S NET2 1" << 2 << 0;
    QTest::newRow("slaves only") << "S NET2 1; S NET2 2" << 0 << 486;
}

void TestDeviceList::pollingGoesToSelectedMastersOnly()
{
    QFETCH(QString, devices);
    QFETCH(int, masters);
    QFETCH(int, toast);
    const QList<quint32> lstIDs = storefixture::SeedDevices(devices);
    CDlgDeviceList objList;
    objList.InitDeviceList();
    for (quint32 nID : lstIDs)
        objList.FindDeviceItems(nID).at(0)->setSelected(true);
    Recorder objRec;
    // Start and stop are called one after the other on the same selection. The recorder keeps the
    // commands apart by kind, so each list can be checked on its own.
    objList.slBngrCycleRead();
    objList.slStopCycleRead();
    QCOMPARE(objRec.devicesOf(CTRL_CMD_START_CYCLIC), lstIDs.mid(0, masters));
    QCOMPARE(objRec.devicesOf(CTRL_CMD_STOP_CYCLIC), lstIDs.mid(0, masters));
    QCOMPARE(objRec.firstToast(), toast == 0 ? QString() : GetMsgText(toast));
    // Restore and disable go to every selected device.
    objList.slMenuDevEnableCtrl();
    objList.slMenuDevDisableCtrl();
    // Unlike polling, these two commands make no difference between masters and slaves, so the
    // whole list of ids is expected.
    QCOMPARE(objRec.devicesOf(CTRL_CMD_START), lstIDs);
    QCOMPARE(objRec.devicesOf(CTRL_CMD_STOP), lstIDs);
}

// What the user starts or stops is what the saved profile opens with: the
// masters' poll after start-up follows; a slave's stays as it is.
void TestDeviceList::pollingChoiceIsKeptForTheNextStart_data()
{
    QTest::addColumn<bool>("bStart");
    QTest::addColumn<int>("nBefore");
    QTest::addColumn<int>("nMasterAfter");
    // The mode before and after is the stored BathReadMode. Starting always ends at 2, stopping
    // turns 2 into 0, and stopping leaves a 1 alone because there is no cyclic poll to take back.
    QTest::newRow("start a master that did not poll") << true << 0 << 2;
    QTest::newRow("start a master that read once") << true << 1 << 2;
    QTest::newRow("stop a polling master") << false << 2 << 0;
    QTest::newRow("stop keeps a single read") << false << 1 << 1;
}

void TestDeviceList::pollingChoiceIsKeptForTheNextStart()
{
    QFETCH(bool, bStart);
    QFETCH(int, nBefore);
    QFETCH(int, nMasterAfter);
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2; S NET2 1");
    // All three devices get the same starting mode, so a change that reached the unselected master
    // or the slave would be visible. The records are written before the list is built.
    for (quint32 nID : lstIDs) {
        DEVICE_PARA_S stDevice;
        QVERIFY(GetDeviceCfg(nID, stDevice));
        stDevice.BathReadMode = quint16(nBefore);
        SetDeviceCfg(stDevice);
    }
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The first master and the slave are selected; the second master is not.
    objList.FindDeviceItems(lstIDs.at(0)).at(0)->setSelected(true);
    objList.FindDeviceItems(lstIDs.at(2)).at(0)->setSelected(true);
    Recorder objRec;
    if (bStart)
        objList.slBngrCycleRead();
    else
        objList.slStopCycleRead();
    // Reads the record anew from the store each time, because the store, not the list, is what the
    // next start will use.
    const auto fnMode = [](quint32 nID) {
        DEVICE_PARA_S stDevice;
        GetDeviceCfg(nID, stDevice);
        return int(stDevice.BathReadMode);
    };
    QCOMPARE(fnMode(lstIDs.at(0)), nMasterAfter);
    // The second master was not selected and the slave does not poll, so both must still have the
    // mode they were given at the start.
    QCOMPARE(fnMode(lstIDs.at(1)), nBefore);
    QCOMPARE(fnMode(lstIDs.at(2)), nBefore);
}

void TestDeviceList::addRangeCreatesEachNewDevice()
{
    // Unit 2 on NET1 is taken beforehand. The range 1 to 3 entered below must skip it and create
    // units 1 and 3.
    storefixture::SeedDevices("M NET1 2");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    Recorder objRec;
    ScriptedPrompts objPrompts;
    // The dialog is modal and would block the test, so the handler is registered before the slot
    // that opens it. It fills in the fields, presses OK through the slot and hands the dialog's
    // own result back.
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pDlg = qobject_cast<CDlgAddDevice *>(pDialog);
        pDlg->ChannelBox()->setCurrentText("NET1");
        SetCell(pDlg->Table(), CDlgAddDevice::ROW_END_UNIT, "3");
        SetCell(pDlg->Table(), CDlgAddDevice::ROW_START_UNIT, "1");
        pDlg->slAddDevice();
        return pDlg->result();
    });
    objList.slAddDevice();
    QCOMPARE(objPrompts.unexpected(), 0);
    const QList<quint32> lstCreated = objRec.devicesOf(CTRL_CMD_CREATE_DEVICE);
    QCOMPARE(lstCreated.size(), 2);
    QStringList lstNames;
    for (quint32 nID : lstCreated)
        lstNames << GetDeviceName(nID);
    // The default name is made of the type, the channel and the unit padded to three digits, so
    // unit 1 becomes [M]NET1-001. The two names also show which units were created.
    QCOMPARE(lstNames, QStringList({"[M]NET1-001", "[M]NET1-003"}));
    QCOMPARE(objList.FindChannelItem("NET1")->childCount(), 3);
    // Adding through the list starts the devices in the shared runtime. They are taken out again
    // so that later tests do not meet them.
    for (quint32 nID : lstCreated)
        ProcCtrlCMD(nID, CTRL_CMD_DELETE_DEVICE);
}

void TestDeviceList::addHostCreatesRunningDevice()
{
    CDlgDeviceList objList;
    objList.InitDeviceList();
    Recorder objRec;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pDlg = qobject_cast<CDlgAddDevice *>(pDialog);
        // The type is picked by the text shown for it, enum group 23, so the choice does not
        // depend on the order of the entries in the box.
        pDlg->TypeBox()->setCurrentIndex(pDlg->TypeBox()->findText(GetEnumName(23, DEV_TYPE_HOST)));
        // The blanks around the name are there on purpose: the stored name must come out trimmed
        // as "Boiler".
        SetCell(pDlg->Table(), CDlgAddDevice::ROW_NAME, "  Boiler ");
        pDlg->slAddDevice();
        return pDlg->result();
    });
    objList.slAddDevice();
    const QList<quint32> lstCreated = objRec.devicesOf(CTRL_CMD_CREATE_DEVICE);
    QCOMPARE(lstCreated.size(), 1);
    QCOMPARE(GetDeviceName(lstCreated.at(0)), QString("Boiler"));
    // A device that has just been added becomes the current one, so its window can be opened
    // straight away.
    QCOMPARE(objList.GetCurrDeviceID(), lstCreated.at(0));
    QTreeWidgetItem *pItem = objList.FindDeviceItems(lstCreated.at(0)).value(0);
    QVERIFY(pItem != nullptr);
    QTRY_COMPARE(pItem->text(CDlgDeviceList::COL_KEY), QString::number(DEV_STATE_REPLY_OK));
    ProcCtrlCMD(lstCreated.at(0), CTRL_CMD_DELETE_DEVICE);
}

void TestDeviceList::deleteSendsDeleteAndRemovesRecords()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1+NET2 1; S NET2 2; H Tank");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    Recorder objRec;
    {
        ScriptedPrompts objPrompts;
        // With nothing selected the user gets message 483 and is not asked for confirmation.
        objList.slRemoveDevice();
        QCOMPARE(objRec.firstToast(), GetMsgText(483));
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    // Both items of the two-channel slave selected: one device, deleted once.
    for (QTreeWidgetItem *pItem : objList.FindDeviceItems(lstIDs.at(0)))
        pItem->setSelected(true);
    objList.FindDeviceItems(lstIDs.at(1)).at(0)->setSelected(true);
    {
        ScriptedPrompts objPrompts;
        // The answer No has to stop everything: the question was asked once, and no delete command
        // may have gone out.
        objPrompts.answerNo();
        objList.slRemoveDevice();
        QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(484)});
        QVERIFY(objRec.devicesOf(CTRL_CMD_DELETE_DEVICE).isEmpty());
    }
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    // The curve windows hear of each deletion while the record still exists.
    QList<quint32> lstAnnounced;
    QList<bool> lstStillStored;
    // The slot checks the store at the very moment of the signal. GetDeviceCfg returning true
    // shows that the record is still there, so a listener can still read the device it is about to
    // close.
    connect(&objList, &CDlgDeviceList::siDeviceDeleted, this, [&](quint32 nDeviceID) {
        lstAnnounced << nDeviceID;
        DEVICE_PARA_S stDevice;
        lstStillStored << GetDeviceCfg(nDeviceID, stDevice);
    });
    objList.slRemoveDevice();
    // Three items were selected but they stand for two devices, so two ids are expected, in
    // selection order, and the host is not among them.
    QCOMPARE(lstAnnounced, lstIDs.mid(0, 2));
    QCOMPARE(lstStillStored, (QList<bool>{true, true}));
    QCOMPARE(objRec.devicesOf(CTRL_CMD_DELETE_DEVICE), lstIDs.mid(0, 2));
    QCOMPARE(storefixture::DeviceOrder(), QList<quint32>{lstIDs.at(2)});
    // With both slaves gone, NET1 and NET2 have no device left and lose their items. The host's
    // channel remains.
    QCOMPARE(objList.Tree()->topLevelItemCount(), 1);
}

// The tree selects cells, not rows: whichever cells of a device the user
// clicked last, the device counts as selected.
void TestDeviceList::deviceSelectedByAnyOfItsCellsIsDeleted_data()
{
    QTest::addColumn<QList<int>>("lstClicks"); // the columns clicked in turn, on the second device
    QTest::newRow("name cell") << QList<int>{CDlgDeviceList::COL_NAME};
    QTest::newRow("type cell, then name cell") << QList<int>{CDlgDeviceList::COL_TYPE, CDlgDeviceList::COL_NAME};
    QTest::newRow("name cell, then device id cell")
        << QList<int>{CDlgDeviceList::COL_NAME, CDlgDeviceList::COL_DEVICE_ID};
    QTest::newRow("unit cell, then icon cell") << QList<int>{CDlgDeviceList::COL_UNIT, CDlgDeviceList::COL_ICON};
}

void TestDeviceList::deviceSelectedByAnyOfItsCellsIsDeleted()
{
    QFETCH(QList<int>, lstClicks);
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // The type, id and unit columns are hidden in the short form and could not be clicked, so the
    // details are switched on first.
    objList.slShowDevicePara(true);
    objList.resize(objList.minimumWidth(), 300);
    objList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objList));
    CTreeCommon *pTree = objList.Tree();
    QTreeWidgetItem *pItem = objList.FindDeviceItems(lstIDs.at(1)).value(0);
    QVERIFY(pItem != nullptr);
    // Real mouse clicks are used because they go through the view's own selection. A plain click
    // replaces the selection, so after the last one just that cell is selected, and the device
    // must be recognised from it.
    for (int nColumn : lstClicks)
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, TreeCell(pTree, pItem, nColumn).center());
    Recorder objRec;
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objList.slRemoveDevice();
    // Message 483 here would mean that the list found no selected device.
    QCOMPARE(objRec.firstToast(), QString());
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(484)});
    QCOMPARE(objRec.devicesOf(CTRL_CMD_DELETE_DEVICE), QList<quint32>{lstIDs.at(1)});
    QCOMPARE(storefixture::DeviceOrder(), QList<quint32>{lstIDs.at(0)});
}

void TestDeviceList::editSendsUpdateAndRebuilds()
{
    const quint32 nMaster = storefixture::SeedDevices("M NET1 1 =Pump").at(0);
    CDlgDeviceList objList;
    objList.InitDeviceList();
    Recorder objRec;
    ScriptedPrompts objPrompts;
    // One handler is registered for two calls. The first call must not open the dialog and leaves
    // the handler pending; the second uses it up.
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pDlg = qobject_cast<CDlgChangeDeviceInfo *>(pDialog);
        SetCell(pDlg->Table(), CDlgChangeDeviceInfo::ROW_NAME, "Feed pump");
        SetCell(pDlg->Table(), CDlgChangeDeviceInfo::ROW_UNIT, "7");
        pDlg->slChanging();
        return pDlg->result();
    });
    QTreeWidgetItem *pItem = objList.FindDeviceItems(nMaster).at(0);
    objList.slChangedDeviceInfo(pItem, CDlgDeviceList::COL_TYPE);
    QCOMPARE(objPrompts.pending(), 1);
    objList.slChangedDeviceInfo(pItem, CDlgDeviceList::COL_NAME);
    QCOMPARE(objPrompts.pending(), 0);
    QCOMPARE(objRec.devicesOf(CTRL_CMD_UPDATE_ATTR), QList<quint32>{nMaster});
    // The item is looked up again after the edit because the update rebuilds the tree.
    QCOMPARE(objList.FindDeviceItems(nMaster).at(0)->text(CDlgDeviceList::COL_NAME), QString("Feed pump"));
    QCOMPARE(objList.FindDeviceItems(nMaster).at(0)->text(CDlgDeviceList::COL_UNIT), QString("7"));
}

void TestDeviceList::normalUserChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("toast");
    // Changes to devices and moves are refused with message 475, the two operations on channel
    // settings with 468.
    QTest::newRow("add") << "add" << 475;
    QTest::newRow("add on channel") << "addByChannel" << 475;
    QTest::newRow("delete") << "delete" << 475;
    QTest::newRow("edit") << "edit" << 475;
    QTest::newRow("switch channel") << "switch" << 475;
    QTest::newRow("move device") << "moveDevice" << 475;
    QTest::newRow("move channel") << "moveChannel" << 475;
    QTest::newRow("channel manager") << "channels" << 468;
    QTest::newRow("channel parameters") << "channelParams" << 468;
}

void TestDeviceList::normalUserChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, toast);
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2; S NET2 1");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // Everything is selected so that delete and switch channel cannot stop early for lack of a
    // selection; the user's right must be what stops them.
    for (quint32 nID : lstIDs)
        objList.FindDeviceItems(nID).at(0)->setSelected(true);
    // The second device and the second channel are used because they could really move up. With
    // the first ones an unchanged order would prove nothing.
    QTreeWidgetItem *pDevice = objList.FindDeviceItems(lstIDs.at(1)).at(0);
    QTreeWidgetItem *pChannel = objList.FindChannelItem("NET2");
    const QVariant objDevice = QVariant::fromValue(static_cast<void *>(pDevice));
    const QVariant objChannel = QVariant::fromValue(static_cast<void *>(pChannel));
    // Each action gets its item the way the context menu would set it, so that triggering it
    // reaches the check of the user's right and does not end at a missing item.
    for (int i = 0; i < CDlgDeviceList::DEV_ACT_NUM; ++i)
        objList.DeviceAction(CDlgDeviceList::DEVICE_ACTION_EN(i))->setData(objDevice);
    for (int i = 0; i < CDlgDeviceList::CHN_ACT_NUM; ++i)
        objList.ChannelAction(CDlgDeviceList::CHANNEL_ACTION_EN(i))->setData(objChannel);

    // The right is lowered after the list is built and the actions are prepared. It is restored
    // when the scope object goes, whichever check ends the test.
    UserScope objUser(USER_TYPE_NORMAL);
    Recorder objRec;
    ScriptedPrompts objPrompts;
    if (operation == "add")
        objList.slAddDevice();
    else if (operation == "addByChannel")
        objList.ChannelAction(CDlgDeviceList::CHN_ACT_ADD_DEVICE)->trigger();
    else if (operation == "delete")
        objList.slRemoveDevice();
    else if (operation == "edit")
        objList.DeviceAction(CDlgDeviceList::DEV_ACT_EDIT)->trigger();
    else if (operation == "switch")
        objList.DeviceAction(CDlgDeviceList::DEV_ACT_SWITCH_CHANNEL)->trigger();
    else if (operation == "moveDevice")
        objList.DeviceAction(CDlgDeviceList::DEV_ACT_MOVE_UP)->trigger();
    else if (operation == "moveChannel")
        objList.ChannelAction(CDlgDeviceList::CHN_ACT_MOVE_UP)->trigger();
    else if (operation == "channels")
        objList.slShowChnnlMgrDlg();
    else if (operation == "channelParams")
        objList.ChannelAction(CDlgDeviceList::CHN_ACT_EDIT)->trigger();

    QCOMPARE(objRec.firstToast(), GetMsgText(toast));
    // The refusal must come before any dialog or question, so no prompt may have been seen. The
    // order and the labels then show that nothing changed in the store or the tree.
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(storefixture::DeviceOrder(), lstIDs);
    QCOMPARE(ChannelLabels(objList), QStringList({"[TC]NET1", "[TC][NET2] pump"}));
    QVERIFY(objRec.devicesOf(CTRL_CMD_DELETE_DEVICE).isEmpty());
}

void TestDeviceList::moveDevicesAndChannels()
{
    // The slave on NET2 stands between the two masters of NET1 in the stored order. Moving a
    // master must therefore swap it with its neighbour on the same channel and not with the next
    // record.
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; S NET2 1; M NET1 2");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // A move rebuilds the tree, so callers look the item up afresh for every use of this helper.
    auto trigger = [&objList](QAction *pAction, QTreeWidgetItem *pItem) {
        pAction->setData(QVariant::fromValue(static_cast<void *>(pItem)));
        pAction->trigger();
    };
    // The ids are read from the device id column, which holds them as text even while the column
    // is hidden.
    auto childIDs = [&objList](const QString &strPort) {
        QList<quint32> lstChildren;
        QTreeWidgetItem *pChannel = objList.FindChannelItem(strPort);
        for (int j = 0; j < pChannel->childCount(); ++j)
            lstChildren << pChannel->child(j)->text(CDlgDeviceList::COL_DEVICE_ID).toUInt();
        return lstChildren;
    };
    // The first device of a channel moved up stays first.
    trigger(objList.DeviceAction(CDlgDeviceList::DEV_ACT_MOVE_UP), objList.FindDeviceItems(lstIDs.at(0)).at(0));
    QCOMPARE(childIDs("NET1"), QList<quint32>({lstIDs.at(0), lstIDs.at(2)}));
    trigger(objList.DeviceAction(CDlgDeviceList::DEV_ACT_MOVE_DOWN), objList.FindDeviceItems(lstIDs.at(0)).at(0));
    QCOMPARE(childIDs("NET1"), QList<quint32>({lstIDs.at(2), lstIDs.at(0)}));
    // The last channel moved down stays last; moved up it comes first.
    trigger(objList.ChannelAction(CDlgDeviceList::CHN_ACT_MOVE_DOWN), objList.FindChannelItem("NET2"));
    QCOMPARE(ChannelLabels(objList), QStringList({"[TC]NET1", "[TC][NET2] pump"}));
    trigger(objList.ChannelAction(CDlgDeviceList::CHN_ACT_MOVE_UP), objList.FindChannelItem("NET2"));
    QCOMPARE(ChannelLabels(objList), QStringList({"[TC][NET2] pump", "[TC]NET1"}));
    // An action that carries an item of a tree since rebuilt does nothing.
    QTreeWidgetItem objStray;
    trigger(objList.ChannelAction(CDlgDeviceList::CHN_ACT_MOVE_UP), &objStray);
    QCOMPARE(ChannelLabels(objList), QStringList({"[TC][NET2] pump", "[TC]NET1"}));
}

void TestDeviceList::channelDialogsOfTheAdministrator_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("toast");
    QTest::addColumn<int>("rebuilds");
    // Toast 0 means that none is expected, and rebuilds counts the announcements of a refreshed
    // list. Saving parameters gives message 569 without a rebuild. The manager may have changed
    // channels before it was closed, so the list is rebuilt even on a rejected result.
    QTest::newRow("parameters saved") << "params" << int(QDialog::Accepted) << "CDlgLinkParaSet" << 569 << 0;
    QTest::newRow("parameters cancelled") << "params" << int(QDialog::Rejected) << "CDlgLinkParaSet" << 0 << 0;
    QTest::newRow("manager, any result") << "manager" << int(QDialog::Rejected) << "CDlgLinkMgr" << 0 << 1;
}

void TestDeviceList::channelDialogsOfTheAdministrator()
{
    QFETCH(QString, operation);
    QFETCH(int, answer);
    QFETCH(QString, dialog);
    QFETCH(int, toast);
    QFETCH(int, rebuilds);
    storefixture::SeedDevices("M NET1 1");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    QSignalSpy objUpdated(&objList, &CDlgDeviceList::siDevListUpdated);
    Recorder objRec;
    ScriptedPrompts objPrompts;
    // The dialog is answered with a result code alone and none of its fields are touched, so the
    // test covers what the list does with the result.
    objPrompts.answer(PROMPT_DIALOG, answer);
    if (operation == "params") {
        QAction *pEdit = objList.ChannelAction(CDlgDeviceList::CHN_ACT_EDIT);
        pEdit->setData(QVariant::fromValue(static_cast<void *>(objList.FindChannelItem("NET1"))));
        pEdit->trigger();
    } else {
        objList.slShowChnnlMgrDlg();
    }
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().at(0).strDialogClass, dialog);
    QCOMPARE(objRec.firstToast(), toast == 0 ? QString() : GetMsgText(toast));
    QCOMPARE(objUpdated.size(), rebuilds);
}

void TestDeviceList::unitRangeCorrections_data()
{
    QTest::addColumn<QStringList>("edits"); // "S=5" or "E=300", in order
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // In the first row the start becomes 5 above the initial end, so the end follows to 5. An end
    // of 300 is above 255 and is replaced by the start, 5. An end of 3 is allowed but below the
    // start, so the start comes down to 3.
    QTest::newRow("start above end raises end") << QStringList{"S=5"} << 5 << 5;
    QTest::newRow("end out of range takes start") << QStringList{"S=5", "E=300"} << 5 << 5;
    QTest::newRow("end below start lowers start") << QStringList{"S=5", "E=300", "E=3"} << 3 << 3;
    QTest::newRow("start out of range takes end") << QStringList{"E=9", "S=-1"} << 9 << 9;
    // 70000 does not fit 16 bits, and cut down it would be 4464. Either way it is outside 0 to
    // 255, so the start takes the end's value, 4.
    QTest::newRow("start beyond 16 bits") << QStringList{"E=4", "S=70000"} << 4 << 4;
    QTest::newRow("a plain range") << QStringList{"E=255", "S=0"} << 0 << 255;
}

void TestDeviceList::unitRangeCorrections()
{
    QFETCH(QStringList, edits);
    QFETCH(int, start);
    QFETCH(int, end);
    CDlgAddDevice objDlg{QString()};
    for (const QString &strEdit : edits) {
        const int nRow = strEdit.startsWith('S') ? CDlgAddDevice::ROW_START_UNIT : CDlgAddDevice::ROW_END_UNIT;
        // The text after the two characters "S=" or "E=" is the value. Each edit triggers the
        // dialog's correction before the next one is made, which is why the order in the table
        // matters.
        SetCell(objDlg.Table(), nRow, strEdit.mid(2));
    }
    QCOMPARE(objDlg.Table()->item(CDlgAddDevice::ROW_START_UNIT, 1)->text(), QString::number(start));
    QCOMPARE(objDlg.Table()->item(CDlgAddDevice::ROW_END_UNIT, 1)->text(), QString::number(end));
}

void TestDeviceList::addDialogRefusals_data()
{
    QTest::addColumn<QString>("devices");     // devices before
    QTest::addColumn<QString>("type");     // M, S, H, or - for no type chosen
    QTest::addColumn<QString>("channel");  // "" leaves the box as it is; "none" deletes every channel
    QTest::addColumn<QString>("units");    // "start-end"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("toast");
    QTest::newRow("host without name") << "" << "H" << "" << "1-1" << "" << 645;
    // A channel that already carries a slave does not accept a master. In the row after it, unit 2
    // is taken and the range 2 to 2 leaves nothing to create.
    QTest::newRow("master on a slave channel") << "S NET1 1" << "M" << "NET1" << "1-1" << "" << 326;
    QTest::newRow("every unit used") << "M NET1 2" << "M" << "NET1" << "2-2" << "" << 327;
    QTest::newRow("no channel") << "" << "M" << "none" << "1-1" << "" << 470;
    QTest::newRow("no type") << "" << "-" << "" << "1-1" << "" << 471;
}

void TestDeviceList::addDialogRefusals()
{
    QFETCH(QString, devices);
    QFETCH(QString, type);
    QFETCH(QString, channel);
    QFETCH(QString, units);
    QFETCH(QString, name);
    QFETCH(int, toast);
    storefixture::SeedDevices(devices);
    const QList<quint32> lstBefore = storefixture::DeviceOrder();
    Recorder objRec;
    CDlgAddDevice objDlg{QString()};
    if (type == "-") {
        objDlg.TypeBox()->setCurrentIndex(-1);
    } else {
        const quint32 nType = type == "M" ? DEV_TYPE_MB_MASTER : type == "S" ? DEV_TYPE_MB_SLAVE : DEV_TYPE_HOST;
        // Fills the box with the device types of group 23 and selects the wanted one, independent
        // of the type the dialog chose by itself.
        objDlg.TypeBox()->SetEnumItems(23, quint16(nType));
    }
    if (channel == "none")
        objDlg.ChannelBox()->clear();
    else if (!channel.isEmpty())
        objDlg.ChannelBox()->setCurrentText(channel);
    // The part after the dash, the end, goes in first so that the start does not push it up: "2-2"
    // becomes end 2, then start 2.
    SetCell(objDlg.Table(), CDlgAddDevice::ROW_END_UNIT, units.section('-', 1, 1));
    SetCell(objDlg.Table(), CDlgAddDevice::ROW_START_UNIT, units.section('-', 0, 0));
    SetCell(objDlg.Table(), CDlgAddDevice::ROW_NAME, name);
    objDlg.slAddDevice();
    QCOMPARE(objRec.firstToast(), GetMsgText(toast));
    // Rejected is also the result a dialog has before it is closed, so this shows that the refusal
    // did not accept it. The empty id list and the unchanged order show that nothing was half
    // created.
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    QVERIFY(objDlg.GetNewDeviceIDs().isEmpty());
    QCOMPARE(storefixture::DeviceOrder(), lstBefore);
}

void TestDeviceList::addDialogPresetsChannelType()
{
    storefixture::SeedDevices("H Tank; S NET2 1");
    // The channel name handed to the constructor decides the type: HOST selects a host, whose
    // channel and unit rows are hidden and whose name row is shown.
    CDlgAddDevice objHost("HOST");
    QCOMPARE(objHost.TypeBox()->GetCurrItemID(), int(DEV_TYPE_HOST));
    QVERIFY(objHost.Table()->isRowHidden(CDlgAddDevice::ROW_CHANNEL));
    QVERIFY(objHost.Table()->isRowHidden(CDlgAddDevice::ROW_START_UNIT));
    QVERIFY(!objHost.Table()->isRowHidden(CDlgAddDevice::ROW_NAME));
    CDlgAddDevice objSlave("NET2");
    QCOMPARE(objSlave.TypeBox()->GetCurrItemID(), int(DEV_TYPE_MB_SLAVE));
    // Shown with its nickname, chosen by its name.
    QCOMPARE(objSlave.ChannelBox()->currentText(), QString("[NET2] pump"));
    QCOMPARE(objSlave.ChannelBox()->currentData().toString(), QString("NET2"));
    QVERIFY(objSlave.Table()->isRowHidden(CDlgAddDevice::ROW_NAME));
    // A channel that is not in the project gives no hint about the type, so the dialog falls back
    // to master and to the first channel in the box.
    CDlgAddDevice objNone("COM99");
    QCOMPARE(objNone.TypeBox()->GetCurrItemID(), int(DEV_TYPE_MB_MASTER));
    QCOMPARE(objNone.ChannelBox()->currentIndex(), 0);
    QCOMPARE(objNone.Table()->maximumWidth(), 402);
}

void TestDeviceList::changeDialogRowsByType_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QList<int>>("shown");
    // The numbers are the table rows left visible. A host has just row 0; a slave has rows 3 and 4
    // in addition to those of a master.
    QTest::newRow("master") << "M NET1 1" << QList<int>{0, 1, 2};
    QTest::newRow("slave") << "S NET1 1" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("host") << "H Tank" << QList<int>{0};
}

void TestDeviceList::changeDialogRowsByType()
{
    QFETCH(QString, devices);
    QFETCH(QList<int>, shown);
    const quint32 nID = storefixture::SeedDevices(devices).at(0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nID, stDevice);
    CDlgChangeDeviceInfo objDlg(nID, stDevice);
    QList<int> lstShown;
    for (int nRow = 0; nRow < CDlgChangeDeviceInfo::ROW_NUM; ++nRow) {
        if (!objDlg.Table()->isRowHidden(nRow))
            lstShown << nRow;
    }
    QCOMPARE(lstShown, shown);
    QCOMPARE(objDlg.size(), QSize(412, 300));
}

void TestDeviceList::changeDialogUnitChecks_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("toast"); // 0: accepted
    // The device under test has unit 1 and its neighbour unit 2. Values outside 0 to 255 and text
    // give 333, the neighbour's unit gives 335, and entering 1 again gives 337 because nothing has
    // changed. 0 and 255 are the accepted limits.
    QTest::newRow("300") << "300" << 333;
    QTest::newRow("70000") << "70000" << 333;
    QTest::newRow("-1") << "-1" << 333;
    QTest::newRow("not a number") << "x1" << 333;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("255") << "255" << 0;
    QTest::newRow("used by another device") << "2" << 335;
    QTest::newRow("unchanged") << "1" << 337;
}

void TestDeviceList::changeDialogUnitChecks()
{
    QFETCH(QString, unit);
    QFETCH(int, toast);
    const quint32 nID = storefixture::SeedDevices("M NET1 1; M NET1 2").at(0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nID, stDevice);
    Recorder objRec;
    CDlgChangeDeviceInfo objDlg(nID, stDevice);
    SetCell(objDlg.Table(), CDlgChangeDeviceInfo::ROW_UNIT, unit);
    objDlg.slChanging();
    DEVICE_PARA_S stAfter;
    GetDeviceCfg(nID, stAfter);
    if (toast == 0) {
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
        // The value is read back from the store, which must agree with the text typed, and the
        // runtime must have been told about this one device.
        QCOMPARE(int(stAfter.Addr), unit.toInt());
        QCOMPARE(objRec.devicesOf(CTRL_CMD_UPDATE_ATTR), QList<quint32>{nID});
    } else {
        QCOMPARE(objRec.firstToast(), GetMsgText(toast));
        QCOMPARE(objDlg.result(), int(QDialog::Rejected));
        // A refused change has to leave the record as it was and must not bother the runtime with
        // an update.
        QCOMPARE(stAfter.Addr, stDevice.Addr);
        QVERIFY(objRec.devicesOf(CTRL_CMD_UPDATE_ATTR).isEmpty());
    }
}

void TestDeviceList::changeDialogStoreRefusals_data()
{
    QTest::addColumn<QString>("change"); // what happens between opening and OK
    QTest::addColumn<int>("toast");
    QTest::newRow("name emptied") << "emptyName" << 332;
    QTest::newRow("device deleted meanwhile") << "deleted" << 334;
    QTest::newRow("unit taken meanwhile") << "unitTaken" << 335;
}

void TestDeviceList::changeDialogStoreRefusals()
{
    QFETCH(QString, change);
    QFETCH(int, toast);
    const quint32 nID = storefixture::SeedDevices("M NET1 1").at(0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nID, stDevice);
    Recorder objRec;
    CDlgChangeDeviceInfo objDlg(nID, stDevice);
    // Unit 9 is a valid change when it is entered. Without it the dialog could stop because
    // nothing was changed, before it reached the case under test.
    SetCell(objDlg.Table(), CDlgChangeDeviceInfo::ROW_UNIT, "9");
    if (change == "emptyName")
        SetCell(objDlg.Table(), CDlgChangeDeviceInfo::ROW_NAME, "");
    else if (change == "deleted")
        DeleteDeviceCfg(nID);
    else if (change == "unitTaken")
        storefixture::SeedDevices("M NET1 9");
    // The store is changed after the dialog has opened, so passing requires the dialog to look at
    // the store again on OK instead of trusting the data it was opened with.
    objDlg.slChanging();
    QCOMPARE(objRec.firstToast(), GetMsgText(toast));
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    QVERIFY(objRec.devicesOf(CTRL_CMD_UPDATE_ATTR).isEmpty());
}

void TestDeviceList::formatChannelList_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("none") << QStringList{} << "" << "";
    QTest::newRow("one") << QStringList{"COM1"} << "COM1" << "COM1";
    // Two or more channels are shown as the first name with a star, and the tool tip lists them
    // all in the given order.
    QTest::newRow("two") << QStringList{"COM1", "COM3"} << "COM1*" << "COM1, COM3";
    QTest::newRow("three") << QStringList{"NET1", "COM2", "NET4"} << "NET1*" << "NET1, COM2, NET4";
}

void TestDeviceList::formatChannelList()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    // Both strings start with old text, so the case without channels also proves that the function
    // clears its outputs.
    QString strText = "old";
    QString strTip = "old";
    FormatChannelList(ports, strText, strTip);
    QCOMPARE(strText, text);
    QCOMPARE(strTip, tip);
}

void TestDeviceList::channelChoiceByType()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; S COM1+COM3 1");
    AddNetChannel("NET3");
    // The slave's dialog shows its two channels as COM1*.
    DEVICE_PARA_S stSlave;
    GetDeviceCfg(lstIDs.at(1), stSlave);
    CDlgChangeDeviceInfo objSlaveDlg(lstIDs.at(1), stSlave);
    const QTableWidgetItem *pCell = objSlaveDlg.Table()->item(CDlgChangeDeviceInfo::ROW_CHANNEL, 1);
    QCOMPARE(pCell->text(), QString("COM1*"));
    QCOMPARE(pCell->toolTip(), QString("COM1, COM3"));

    {
        // A master gets option buttons and yields one channel.
        ScriptedPrompts objPrompts;
        // The handler accepts only if the dialog opens with NET1 already chosen, so a wrong preset
        // turns into a failed call.
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pDlg = qobject_cast<CDlgEnumSelect *>(pDialog);
            if (pDlg == nullptr)
                return int(QDialog::Rejected);
            return pDlg->GetSelText() == "NET1" ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QStringList lstChosen;
        QVERIFY(SelectDeviceChannels(DEV_TYPE_MB_MASTER, lstIDs.at(0), {"NET1"}, lstChosen));
        QCOMPARE(lstChosen, QStringList{"NET1"});
    }
    {
        // A slave's ticks all removed: message 388 and no choice.
        Recorder objRec;
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pDlg = qobject_cast<CDlgItemSel *>(pDialog);
            if (pDlg == nullptr)
                return int(QDialog::Rejected);
            QList<SEL_ITEM_S> lstItems;
            pDlg->GetItems(lstItems);
            for (SEL_ITEM_S &stItem : lstItems)
                stItem.bChecked = false;
            pDlg->SetItems(lstItems);
            return int(QDialog::Accepted);
        });
        // The output starts with a marker, so a refused choice can be seen to leave the caller's
        // list untouched.
        QStringList lstChosen{"kept"};
        QVERIFY(!SelectDeviceChannels(DEV_TYPE_MB_SLAVE, lstIDs.at(1), stSlave.PORTS, lstChosen));
        QCOMPARE(lstChosen, QStringList{"kept"});
        QCOMPARE(objRec.firstToast(), GetMsgText(388));
    }
    {
        // A slave's choice: the ticked candidates, in candidate order.
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pDlg = qobject_cast<CDlgItemSel *>(pDialog);
            QList<SEL_ITEM_S> lstItems;
            pDlg->GetItems(lstItems);
            // The ticks are set by a test that is true for two names, while the expected result is
            // NET2 before NET3, the order in which the dialog offered them.
            for (SEL_ITEM_S &stItem : lstItems)
                stItem.bChecked = stItem.strName == "NET3" || stItem.strName == "NET2";
            pDlg->SetItems(lstItems);
            return int(QDialog::Accepted);
        });
        QStringList lstChosen;
        QVERIFY(SelectDeviceChannels(DEV_TYPE_MB_SLAVE, lstIDs.at(1), stSlave.PORTS, lstChosen));
        QCOMPARE(lstChosen, QStringList({"NET2", "NET3"}));
    }
    // No current channel: no dialog at all.
    ScriptedPrompts objPrompts;
    QStringList lstChosen;
    // A device without any channel gives the chooser nothing to start from, so it returns false at
    // once and no prompt is recorded.
    QVERIFY(!SelectDeviceChannels(DEV_TYPE_MB_SLAVE, lstIDs.at(1), {}, lstChosen));
    QCOMPARE(objPrompts.seen().size(), 0);
}

void TestDeviceList::bindDeviceChoiceNeedsOneMaster()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2; S NET2 1");
    // The picker lists devices on the runtime's channels: the masters run.
    ProcCtrlCMD(lstIDs.at(0), CTRL_CMD_CREATE_DEVICE);
    ProcCtrlCMD(lstIDs.at(1), CTRL_CMD_CREATE_DEVICE);
    GetDeviceState(lstIDs.at(1));
    DEVICE_PARA_S stSlave;
    GetDeviceCfg(lstIDs.at(2), stSlave);
    CDlgChangeDeviceInfo objDlg(lstIDs.at(2), stSlave);
    // Builds a dialog handler that ticks the first nCount entries. The count is captured by value
    // because the handler runs after this call has returned.
    auto tickMasters = [](int nCount) {
        return [nCount](QDialog *pDialog) {
            auto *pDlg = qobject_cast<CDlgDeviceSel *>(pDialog);
            // Single selection is switched off so that the ticks given below stand as they are and
            // the caller's own check of their number is tested.
            pDlg->SetSingleSelect(false);
            QList<SEL_ITEM_S> lstItems;
            pDlg->GetItems(lstItems);
            for (int i = 0; i < lstItems.size(); ++i)
                lstItems[i].bChecked = i < nCount;
            pDlg->SetItems(lstItems);
            return int(QDialog::Accepted);
        };
    };
    {
        Recorder objRec;
        ScriptedPrompts objPrompts;
        objPrompts.onDialog(tickMasters(0));
        objDlg.slDeviceTblcellDoubleClicked(CDlgChangeDeviceInfo::ROW_BIND_DEVICE, 1);
        // No ticked master is refused with message 390. The next block ticks one, and the cell
        // then shows that master's name.
        QCOMPARE(objRec.firstToast(), GetMsgText(390));
    }
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog(tickMasters(1));
        objDlg.slDeviceTblcellDoubleClicked(CDlgChangeDeviceInfo::ROW_BIND_DEVICE, 1);
        QCOMPARE(objDlg.Table()->item(CDlgChangeDeviceInfo::ROW_BIND_DEVICE, 1)->text(), GetDeviceName(lstIDs.at(0)));
    }
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pDlg = qobject_cast<CDlgEnumSelect *>(pDialog);
            // Rejecting happens while the preselected value is 0. Had the dialog opened with
            // another value it would be accepted, and the text check below would notice.
            return pDlg->GetSelValue() == 0 ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        // Rejected: the mode stays None.
        objDlg.slDeviceTblcellDoubleClicked(CDlgChangeDeviceInfo::ROW_BIND_MODE, 1);
        QCOMPARE(objDlg.Table()->item(CDlgChangeDeviceInfo::ROW_BIND_MODE, 1)->text(), GetEnumName(13, 0));
    }
    Recorder objRec;
    // Until now the choice has only been visible in the dialog's table. This call saves it, and
    // the record read afterwards must hold the id of the master, not its name.
    objDlg.slChanging();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    DEVICE_PARA_S stAfter;
    GetDeviceCfg(lstIDs.at(2), stAfter);
    QCOMPARE(stAfter.BindDeviceID, lstIDs.at(0));
    ProcCtrlCMD(lstIDs.at(0), CTRL_CMD_DELETE_DEVICE);
    ProcCtrlCMD(lstIDs.at(1), CTRL_CMD_DELETE_DEVICE);
}

void TestDeviceList::switchChannelMovesSelectedDevices()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1 1; S NET1 2; M NET2 1");
    CDlgDeviceList objList;
    objList.InitDeviceList();
    // All three devices are selected but the action belongs to the first slave. The type of that
    // device decides which of the selected ones move along.
    for (quint32 nID : lstIDs)
        objList.FindDeviceItems(nID).at(0)->setSelected(true);
    QAction *pSwitch = objList.DeviceAction(CDlgDeviceList::DEV_ACT_SWITCH_CHANNEL);
    pSwitch->setData(QVariant::fromValue(static_cast<void *>(objList.FindDeviceItems(lstIDs.at(0)).at(0))));
    Recorder objRec;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pDlg = qobject_cast<CDlgItemSel *>(pDialog);
        QList<SEL_ITEM_S> lstItems;
        pDlg->GetItems(lstItems);
        for (SEL_ITEM_S &stItem : lstItems)
            stItem.bChecked = stItem.strName == "NET3";
        pDlg->SetItems(lstItems);
        return int(QDialog::Accepted);
    });
    // The channel is added after the list was built, so it can be offered only if the candidates
    // are read when the dialog opens.
    AddNetChannel("NET3");
    pSwitch->trigger();
    // Only the slaves move; the master is of another type.
    QCOMPARE(GetDevicePortNames(lstIDs.at(0)), QStringList{"NET3"});
    QCOMPARE(GetDevicePortNames(lstIDs.at(1)), QStringList{"NET3"});
    QCOMPARE(GetDevicePortNames(lstIDs.at(2)), QStringList{"NET2"});
    QCOMPARE(objRec.devicesOf(CTRL_CMD_UPDATE_ATTR), lstIDs.mid(0, 2));
    // NET3 had no device and therefore no item before. Finding one now shows that the tree was
    // rebuilt after the move.
    QVERIFY(objList.FindChannelItem("NET3") != nullptr);
}

void TestDeviceList::currentDeviceKeepsItsMarkWhileSelected()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; M NET1 2");
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgDeviceList objList;
        objList.InitDeviceList();
        objList.resize(objList.minimumWidth(), 300);
        objList.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objList));
        CTreeCommon *pTree = objList.Tree();
        QTreeWidgetItem *pItem = objList.FindDeviceItems(lstIDs.at(1)).value(0);
        QVERIFY(pItem != nullptr);
        // A click on the second device's name selects it and makes it current.
        const QRect objCell = TreeCell(pTree, pItem, CDlgDeviceList::COL_NAME);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, objCell.center());
        // The click reaches the list through the tree's signals, and the current device is polled
        // for so that a delayed reaction is accepted as well.
        QTRY_COMPARE(objList.GetCurrDeviceID(), lstIDs.at(1));
        QVERIFY(pItem->isSelected());
        QVERIFY(!SaveScreenshot(&objList, "devicelist", "devicelist-current-selected").isEmpty());

        // Past the name's text the cell still shows the cyan mark (a hover tint
        // under the pointer aside), framed by the selection.
        const QImage objImage = pTree->viewport()->grab().toImage();
        // The sample lies 6 pixels inside the right edge at half the row's height, past the text
        // and clear of the frame.
        const QColor objMark = objImage.pixelColor(objCell.right() - 6, objCell.center().y());
        // Pure cyan would be red 0, green 255 and blue 255. The limits leave room for a light tint
        // but rule out a cell filled with the selection colour.
        QVERIFY2(objMark.red() < 24 && objMark.green() > 230 && objMark.blue() > 230, qPrintable(objMark.name()));
        const QColor objHighlight = pTree->palette().color(QPalette::Highlight);
        // The frame may begin at any of the first three pixels, since styles differ in how far
        // they inset it. One pixel of exactly the highlight colour is enough.
        bool bFramed = false;
        for (int nX = objCell.left(); nX < objCell.left() + 3; ++nX)
            bFramed = bFramed || objImage.pixelColor(nX, objCell.center().y()) == objHighlight;
        QVERIFY(bFramed);
    }
}

void TestDeviceList::screenshots()
{
    storefixture::SeedDevices("M NET1 1; M NET1 2; S NET2 1 =Pump; S COM1+COM3 4; H Tank");
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgDeviceList objList;
        objList.InitDeviceList();
        QList<DEVICE_PARA_S> lstDevices;
        GetDeviceCfgs(lstDevices);
        // Five devices with i modulo 6 get the states 0 to 4, so the picture shows five different
        // icons.
        for (int i = 0; i < lstDevices.size(); ++i)
            objList.slDeviceStateChanged(lstDevices.at(i).ID, quint16(i % 6));
        objList.resize(objList.minimumWidth(), 420);
        // An empty return value means that no picture was saved, so the test fails if a screenshot
        // is missing.
        QVERIFY(!SaveScreenshot(&objList, "devicelist", "devicelist").isEmpty());
        objList.DetailsAction()->trigger();
        objList.resize(objList.minimumWidth(), 420);
        QVERIFY(!SaveScreenshot(&objList, "devicelist", "devicelist-details").isEmpty());

        CDlgAddDevice objAdd("NET1");
        QVERIFY(!SaveScreenshot(&objAdd, "devicelist", "adddevice").isEmpty());
        objAdd.TypeBox()->SetEnumItems(23, DEV_TYPE_HOST);
        // Called directly so that the table shows the rows of a host before the picture is taken.
        objAdd.slDevTypeChanged();
        QVERIFY(!SaveScreenshot(&objAdd, "devicelist", "adddevice-host").isEmpty());

        DEVICE_PARA_S stSlave;
        // Index 3 is the slave on COM1 and COM3, the fourth device seeded. Its dialog shows the
        // starred channel text and the rows for the bound device, so changing the seed order would
        // change the picture.
        GetDeviceCfg(lstDevices.at(3).ID, stSlave);
        CDlgChangeDeviceInfo objChange(stSlave.ID, stSlave);
        QVERIFY(!SaveScreenshot(&objChange, "devicelist", "changedevice").isEmpty());
    }
}

// Supplies a main that creates the QApplication the widgets need and then runs the test class. The
// moc output is included after it because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"

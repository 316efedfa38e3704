// The board editor's geometry rules, its refresh bookkeeping and its undo
// history, without any window.

#include "board/boardlayoutrules.h"
#include "board/boardundohistory.h"
#include "board/chipdata.h"
#include "board/chippalette.h"
#include "board/chipregistry.h"
#include "board/chipvalueindex.h"
#include "board/selectwidget.h"

#include <QtTest>

namespace {

// Feeds small hand-made inputs to the board's layout, refresh, dispatch and undo code and compares
// the results with worked answers. The geometry tests come in pairs: a _data function fills a
// table, and its partner runs once per row, fetching the columns by name. The remaining tests
// build their own objects, so no test depends on another having run. Device and data id pairs come
// from one helper, and a recording chip turns deliveries into strings, so that one list comparison
// checks address, value and order.
CHIP_DATA_BIND_S Bind(quint32 nDeviceID, quint32 nDataID)
{
    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = nDeviceID;
    stBind.DataID = nDataID;
    return stBind;
}

// Records every value a chip hears.
class RecordingChip : public CChipData
{
public:
    QStringList lstHeard;
    // Device 2, data 7 and the value "on" are recorded as "2/7=on".
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override
    {
        // The value is filled in last, so a percent marker inside it is not taken for a
        // placeholder by a later arg call.
        lstHeard << QString("%1/%2=%3").arg(nDeviceID).arg(nDataID).arg(strValue);
    }
};

} // namespace

class TestBoardLayout : public QObject
{
    Q_OBJECT

private slots:
    void placementFittedToBoard_data();
    void placementFittedToBoard();
    void alignMovesFramesToReference_data();
    void alignMovesFramesToReference();
    void distributeSpacesCentresEvenly_data();
    void distributeSpacesCentresEvenly();
    void paletteHoldsEveryChipTypeOnce();
    void refreshRequestHoldsEachPointOnce();
    void reportReachesOnlyBoundChipsOnce();
    void undoKeepsNewest128Snapshots();
    void undoForgetsDeletedFrames();
};

void TestBoardLayout::placementFittedToBoard_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("fitted");
    // Board 400 x 300: left edges beyond 360 and top edges beyond 260 are pulled back.
    QTest::newRow("inside") << QRect(10, 20, 100, 50) << QRect(10, 20, 100, 50);
    // The left edge moves from 390 to 360 and the width is cut to 40, so the frame ends at the
    // board edge, 360 + 40 = 400.
    QTest::newRow("left beyond size-40") << QRect(390, 10, 100, 50) << QRect(360, 10, 40, 50);
    // The limit itself is allowed: 360 stays, and the width of 30 ends at 390, inside the board.
    QTest::newRow("left exactly size-40") << QRect(360, 10, 30, 50) << QRect(360, 10, 30, 50);
    QTest::newRow("top beyond size-40") << QRect(10, 280, 50, 100) << QRect(10, 260, 50, 40);
    // The frame is cut, not shifted: its right end stays at -20 + 100 = 80, so the width shrinks
    // from 100 to 80.
    QTest::newRow("left of 0 keeps right edge") << QRect(-20, 10, 100, 50) << QRect(0, 10, 80, 50);
    QTest::newRow("top above 0 keeps bottom edge") << QRect(10, -30, 50, 100) << QRect(10, 0, 50, 70);
    // The frame would reach 600 on both axes; it keeps its corner and loses what lies past 400 and
    // 300.
    QTest::newRow("larger than board cut at edges") << QRect(100, 100, 500, 500) << QRect(100, 100, 300, 200);
    // The frame grows from 10 x 10 to 40 x 40, because the left and top edges move alone and the
    // far edges are then cut at the board.
    QTest::newRow("far beyond both edges") << QRect(1000, 1000, 10, 10) << QRect(360, 260, 40, 40);
}

void TestBoardLayout::placementFittedToBoard()
{
    QFETCH(QRect, place);
    QFETCH(QRect, fitted);
    // The rows are worked out for this board size; another size would move the limits of 360 and
    // 260.
    QCOMPARE(FitPlaceToBoard(place, QSize(400, 300)), fitted);
}

void TestBoardLayout::alignMovesFramesToReference_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QList<QPoint>>("positions");
    // Frames A (95,95 60x50) and B (195,145 70x40); bottoms and rights inclusive.
    QTest::newRow("top") << int(BOARD_ALIGN_TOP) << QList<QPoint>{{95, 95}, {195, 95}};
    // A ends at 95 + 50 - 1 = 144 and B at 145 + 40 - 1 = 184. A moves down to end at 184 too, so
    // its top becomes 184 - 50 + 1 = 135.
    QTest::newRow("bottom") << int(BOARD_ALIGN_BOTTOM) << QList<QPoint>{{95, 135}, {195, 145}};
    QTest::newRow("left") << int(BOARD_ALIGN_LEFT) << QList<QPoint>{{95, 95}, {95, 145}};
    // B's last column is 195 + 70 - 1 = 264, so A's left edge becomes 264 - 60 + 1 = 205.
    QTest::newRow("right") << int(BOARD_ALIGN_RIGHT) << QList<QPoint>{{205, 95}, {195, 145}};
    // The first frame stays as the reference. Its centre is 95 + 25 = 120, and B, 40 high, goes to
    // 120 - 20 = 100.
    QTest::newRow("horizontal centre of first") << int(BOARD_ALIGN_HRZMID) << QList<QPoint>{{95, 95}, {195, 100}};
    // A's centre is 95 + 30 = 125, so B, 70 wide, starts at 125 - 35 = 90.
    QTest::newRow("vertical centre of first") << int(BOARD_ALIGN_VERMID) << QList<QPoint>{{95, 95}, {90, 145}};
}

void TestBoardLayout::alignMovesFramesToReference()
{
    QFETCH(int, align);
    QFETCH(QList<QPoint>, positions);
    const QList<QRect> lstFrames{QRect(95, 95, 60, 50), QRect(195, 145, 70, 40)};
    // The table carries the alignment as an int, which needs no type registration, and it becomes
    // the enum again here.
    QCOMPARE(AlignFramePositions(BOARD_ALIGN_EN(align), lstFrames), positions);
}

void TestBoardLayout::distributeSpacesCentresEvenly_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<QRect>>("frames");
    QTest::addColumn<QList<QPoint>>("positions");
    // Centres 0, 10, 31: step 15, the middle centre moves to 15.
    QTest::newRow("three across") << true << QList<QRect>{{-10, 0, 20, 10}, {0, 50, 20, 10}, {21, 9, 20, 10}}
                                  << QList<QPoint>{{-10, 0}, {5, 50}, {21, 9}};
    // Frames are ordered by centre for the spacing, but the positions come back in the order of
    // the input list.
    QTest::newRow("listed out of order") << true
                                         << QList<QRect>{{21, 9, 20, 10}, {-10, 0, 20, 10}, {0, 50, 20, 10}}
                                         << QList<QPoint>{{21, 9}, {-10, 0}, {5, 50}};
    // Down the board only y changes: the middle centre goes from 10 to 15, its top to 10, and its
    // x of 7 stays.
    QTest::newRow("three down") << false << QList<QRect>{{0, -5, 10, 10}, {7, 5, 10, 10}, {3, 26, 10, 10}}
                                << QList<QPoint>{{0, -5}, {7, 10}, {3, 26}};
    // Centres 5 and 15 are 10 apart, and 10 / 3 gives a step of 3. The inner centres become 8 and
    // 11, while the last frame stays put and takes the remainder in its gap of 4.
    QTest::newRow("four, integer step") << true
                                        << QList<QRect>{{0, 0, 10, 10}, {1, 0, 10, 10}, {2, 0, 10, 10}, {10, 0, 10, 10}}
                                        << QList<QPoint>{{0, 0}, {3, 0}, {6, 0}, {10, 0}};
    // Centres are 5, 35 and 35. The frame listed second counts as the middle one and moves to
    // centre 20; with the tie broken the other way, the third would move instead.
    QTest::newRow("equal centres keep list order") << true
                                                   << QList<QRect>{{0, 0, 10, 10}, {30, 0, 10, 10}, {30, 5, 10, 10}}
                                                   << QList<QPoint>{{0, 0}, {15, 0}, {30, 5}};
    QTest::newRow("two stay") << true << QList<QRect>{{0, 0, 10, 10}, {50, 0, 10, 10}}
                              << QList<QPoint>{{0, 0}, {50, 0}};
}

void TestBoardLayout::distributeSpacesCentresEvenly()
{
    QFETCH(bool, horizontal);
    QFETCH(QList<QRect>, frames);
    QFETCH(QList<QPoint>, positions);
    QCOMPARE(DistributeFramePositions(horizontal, frames), positions);
}

void TestBoardLayout::paletteHoldsEveryChipTypeOnce()
{
    int nGroups = 0;
    int nEntries = 0;
    const TREE_GROUP_CFG_S *pGroups = GetChipPaletteGroups(nGroups);
    const TREE_ENTRY_CFG_S *pEntries = GetChipPaletteEntries(nEntries);
    QCOMPARE(nGroups, 6);
    // The right number of entries, no id twice and each id known to the registry together show
    // that no chip type is left out.
    QCOMPARE(nEntries, CHIP_TYPE_NUM);
    QSet<int> setTypes;
    for (int i = 0; i < nEntries; ++i) {
        const TREE_ENTRY_CFG_S &stEntry = pEntries[i];
        QVERIFY2(!setTypes.contains(stEntry.nEntryID), qPrintable(QString::number(stEntry.nEntryID)));
        setTypes.insert(stEntry.nEntryID);
        const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(stEntry.nEntryID);
        // A failed check leaves the test here, before the pointer is read.
        QVERIFY(pInfo != nullptr);
        // The palette names a chip as the parameter panel titles it.
        QCOMPARE(stEntry.nNameMsgID, pInfo->nNameMsgID);
        QVERIFY(stEntry.nGroupID >= 0 && stEntry.nGroupID < nGroups);
    }
    // Groups shown in table order, the first three open.
    for (int i = 0; i < nGroups; ++i) {
        QCOMPARE(pGroups[i].bExpanded, i < 3);
        QCOMPARE(pGroups[i].strIcon, QString(":/img/ctrlt_io"));
    }
}

void TestBoardLayout::refreshRequestHoldsEachPointOnce()
{
    QList<KV_DEV_DATA_S> lstRequest;
    // The list and the set are shared by both calls, so the second batch is also checked against
    // the first: it adds 2/1 and drops 1/2.
    QSet<quint64> setSeen;
    AppendRefreshPairs({Bind(1, 1), Bind(1, 2), Bind(1, 1)}, lstRequest, setSeen);
    AppendRefreshPairs({Bind(2, 1), Bind(1, 2)}, lstRequest, setSeen);
    // Same data id on another device is another point; order of first appearance kept.
    QCOMPARE(lstRequest.size(), 3);
    QCOMPARE(lstRequest.at(0).nDeviceID, 1u);
    QCOMPARE(lstRequest.at(0).nDataID, 1u);
    QCOMPARE(lstRequest.at(1).nDataID, 2u);
    QCOMPARE(lstRequest.at(2).nDeviceID, 2u);
}

void TestBoardLayout::reportReachesOnlyBoundChipsOnce()
{
    RecordingChip objA;
    RecordingChip objB;
    RecordingChip objNone;
    // The same point is bound twice, yet each report of it must be heard once.
    objA.SetBindDatas({Bind(1, 1), Bind(1, 1), Bind(2, 7)});
    objB.SetBindDatas({Bind(2, 7)});
    CChipValueIndex objIndex;
    // A null entry and a chip without bindings must both be accepted.
    objIndex.Rebuild({&objA, nullptr, &objB, &objNone});
    // Nobody is bound to 9/9, so that report reaches no chip. The two reports for 1/1 are not
    // merged: both 5 and 6 arrive, in order.
    objIndex.Dispatch({{1, 1, "5"}, {2, 7, "on"}, {9, 9, "x"}, {1, 1, "6"}});
    QCOMPARE(objA.lstHeard, (QStringList{"1/1=5", "2/7=on", "1/1=6"}));
    QCOMPARE(objB.lstHeard, QStringList{"2/7=on"});
    QVERIFY(objNone.lstHeard.isEmpty());
}

void TestBoardLayout::undoKeepsNewest128Snapshots()
{
    SelectWidget objFrame;
    CBoardUndoHistory objUndo;
    // An empty snapshot is not stored, so it never becomes an undo step.
    objUndo.Push({});
    QCOMPARE(objUndo.Count(), 0);
    for (int i = 0; i < 130; ++i)
        objUndo.Push({{&objFrame, QRect(i, 0, 10, 10)}});
    // Of the pushes 0 to 129, the two oldest drop out, leaving 2 to 129.
    QCOMPARE(objUndo.Count(), BOARD_UNDO_MAX);
    QCOMPARE(objUndo.TakeLast().first().objChipRect.x(), 129);
    int nOldest = -1;
    while (objUndo.Count() > 0)
        nOldest = objUndo.TakeLast().first().objChipRect.x();
    QCOMPARE(nOldest, 2);
    // Taking from an empty history gives an empty snapshot.
    QVERIFY(objUndo.TakeLast().isEmpty());
}

void TestBoardLayout::undoForgetsDeletedFrames()
{
    auto *pGone = new SelectWidget;
    SelectWidget objKept;
    CBoardUndoHistory objUndo;
    objUndo.Push({{pGone, QRect(1, 1, 10, 10)}, {&objKept, QRect(2, 2, 10, 10)}});
    objUndo.Push({{pGone, QRect(3, 3, 10, 10)}});
    // Purging comes before the delete, while the pointer still names a living frame.
    objUndo.Purge(pGone);
    delete pGone;
    const BOARD_UNDO_SNAPSHOT lstNewest = objUndo.TakeLast();
    // The newer snapshot held only the purged frame. It stays in the history as an empty step, so
    // one take returns nothing and the next returns the older snapshot.
    QVERIFY(lstNewest.isEmpty());
    const BOARD_UNDO_SNAPSHOT lstOlder = objUndo.TakeLast();
    QCOMPARE(lstOlder.size(), 1);
    QCOMPARE(lstOlder.first().pFrame.data(), &objKept);
}

QTEST_MAIN(TestBoardLayout)
#include "tst_boardlayout.moc"

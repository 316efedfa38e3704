/*
 * Puts pages and chips into the project store through its free functions and checks how IDs are
 * given out, when a chip goes with its pages, the order chips lie in and how unknown IDs are
 * answered. The store is shared by the tests, so init() empties it before each test and each data
 * row. IDs then start at 1 again, which is why literal IDs such as 1, 2 and 3 can be expected. The
 * helpers create records with the same calls that are under test and read back only the IDs, in
 * list order.
 */
#include "storefixture.h"

#include <QtTest>

using namespace storefixture;

typedef QList<quint32> IdList;

namespace {

IdList PageIDs()
{
    IdList lstIDs;
    for (const PAGE_PARA_S &stPage : GetPageCfgList())
        lstIDs.append(stPage.ID);
    return lstIDs;
}

IdList ChipIDs()
{
    IdList lstIDs;
    for (const CHIP_PARA_S &stChip : GetChipCfgList())
        lstIDs.append(stChip.ID);
    return lstIDs;
}

// AddChipCfg writes the new ID into stChip, so the chip has to be added before its place can name
// it.
quint32 NewChipOn(quint32 nPageID)
{
    CHIP_PARA_S stChip;
    AddChipCfg(stChip);
    SetChipPlace(nPageID, CHIP_PLACE_S{stChip.ID, 10, 20, 100, 50});
    return stChip.ID;
}

quint32 NewPage()
{
    PAGE_PARA_S stPage;
    AddPageCfg(stPage);
    return stPage.ID;
}

} // namespace

class TestPageStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { ClearProjectCfg(); }

    void pageIdsFollowTheLargest();
    void chipPlacedOnTwoPagesLivesUntilTheLast();
    void deletingAPageDeletesOnlyItsOwnChips();
    void drawingOrder_data();
    void drawingOrder();
    void placingAppendsThenOverwrites();
    void setAndGetAnswerFalseForUnknownIds();
    void purgeDropsBindingsToDeletedPoints();
};

// A new page gets the largest ID in the list plus one: after 5 comes 6, and once 6 is deleted it
// is given out again. With 0xFFFFFFFF in the list that sum would wrap to 0, so the lowest unused
// ID is expected instead: 1 and 2 are taken, which gives 3.
void TestPageStore::pageIdsFollowTheLargest()
{
    QCOMPARE(NewPage(), 1u);
    QCOMPARE(NewPage(), 2u);
    PAGE_PARA_S stPage;
    stPage.ID = 5;
    GetPageCfgList().append(stPage); // as the profile reader fills it
    QCOMPARE(NewPage(), 6u);
    DeletePageCfg(6);
    QCOMPARE(NewPage(), 6u);
    stPage.ID = 0xFFFFFFFF;
    GetPageCfgList().append(stPage);
    QCOMPARE(NewPage(), 3u);
    // The list keeps the order of adding and is not sorted by ID, so 3 stands last.
    QCOMPARE(PageIDs(), (IdList{1, 2, 5, 6, 0xFFFFFFFF, 3}));
}

// DeleteChipCfg takes the chip off one page and answers whether the chip itself is gone. It is
// false for the first page, because nPage2 still places the chip, and true for the second.
void TestPageStore::chipPlacedOnTwoPagesLivesUntilTheLast()
{
    const quint32 nPage1 = NewPage();
    const quint32 nPage2 = NewPage();
    const quint32 nChip = NewChipOn(nPage1);
    SetChipPlace(nPage2, CHIP_PLACE_S{nChip, 0, 0, 10, 10});

    QVERIFY(!DeleteChipCfg(nPage1, nChip));
    QCOMPARE(ChipIDs(), IdList{nChip});
    CHIP_PLACE_S stPlace;
    QVERIFY(!GetChipPlace(nPage1, nChip, stPlace));
    QVERIFY(DeleteChipCfg(nPage2, nChip));
    QVERIFY(ChipIDs().isEmpty());
    QVERIFY(DeleteChipCfg(nPage2, nChip)); // already gone: true with a debug line
}

// The first page holds chips 1, 2 and 3, and chip 2 is also on the second page with chip 4.
// Deleting the first page must remove 1 and 3 and leave 2 and 4. The shared chip lies between the
// two others, so a removal that stops or skips there would show.
void TestPageStore::deletingAPageDeletesOnlyItsOwnChips()
{
    const quint32 nPage1 = NewPage();
    const quint32 nPage2 = NewPage();
    NewChipOn(nPage1);
    const quint32 nShared = NewChipOn(nPage1);
    NewChipOn(nPage1);
    const quint32 nOther = NewChipOn(nPage2);
    SetChipPlace(nPage2, CHIP_PLACE_S{nShared, 1, 1, 1, 1});

    DeletePageCfg(nPage1);
    // An unknown page ID must leave both lists as they are.
    DeletePageCfg(77);

    QCOMPARE(PageIDs(), IdList{nPage2});
    QCOMPARE(ChipIDs(), (IdList{nShared, nOther}));
}

// The end of the chip list is the top. Each row starts from {1, 2, 3}, so chip 1 moved to the top
// gives {2, 3, 1}. A chip already at its end and an unknown ID leave the order alone.
void TestPageStore::drawingOrder_data()
{
    QTest::addColumn<bool>("bTop");
    QTest::addColumn<quint32>("nChip");
    QTest::addColumn<IdList>("lstOrder");
    QTest::newRow("to top") << true << 1u << IdList{2, 3, 1};
    QTest::newRow("last to top") << true << 3u << IdList{1, 2, 3};
    QTest::newRow("to bottom") << false << 3u << IdList{3, 1, 2};
    QTest::newRow("first to bottom") << false << 1u << IdList{1, 2, 3};
    QTest::newRow("unknown chip") << true << 9u << IdList{1, 2, 3};
}

void TestPageStore::drawingOrder()
{
    QFETCH(bool, bTop);
    QFETCH(quint32, nChip);
    QFETCH(IdList, lstOrder);
    const quint32 nPage = NewPage();
    for (int i = 0; i < 3; ++i)
        NewChipOn(nPage);
    if (bTop)
        MoveChipToTop(nChip);
    else
        MoveChipToBottom(nChip);
    QCOMPARE(ChipIDs(), lstOrder);
}

// Within a page a place is found by its chip ID, so the second call replaces the first and one
// entry remains. Chip 4 was never added to the chip list, and SetChipPlace accepts it all the
// same. The unknown page 99 is not created.
void TestPageStore::placingAppendsThenOverwrites()
{
    const quint32 nPage = NewPage();
    SetChipPlace(nPage, CHIP_PLACE_S{4, 1, 2, 3, 4});
    SetChipPlace(nPage, CHIP_PLACE_S{4, 5, 6, 7, 8});
    SetChipPlace(99, CHIP_PLACE_S{4, 0, 0, 0, 0});
    PAGE_PARA_S stPage;
    QVERIFY(GetPageCfg(nPage, stPage));
    QCOMPARE(stPage.CHIPV.size(), 1);
    CHIP_PLACE_S stPlace;
    QVERIFY(GetChipPlace(nPage, 4, stPlace));
    QCOMPARE(stPlace.PosX, 5);
    QCOMPARE(stPlace.Height, 8);
    QVERIFY(!GetChipPlace(99, 4, stPlace));
}

void TestPageStore::setAndGetAnswerFalseForUnknownIds()
{
    PAGE_PARA_S stPage;
    stPage.Name = "HOME";
    AddPageCfg(stPage);
    stPage.Name = "Main";
    QVERIFY(SetPageCfg(stPage));
    QCOMPARE(GetPageName(stPage.ID), QString("Main"));
    stPage.ID = 42;
    QVERIFY(!SetPageCfg(stPage));
    QVERIFY(!GetPageCfg(42, stPage));
    QVERIFY(GetPageName(42).isEmpty());
    QCOMPARE(GetPageCfgList().size(), 1);

    CHIP_PARA_S stChip;
    stChip.Type = 3;
    AddChipCfg(stChip);
    stChip.Intvl = 5;
    QVERIFY(SetChipCfg(stChip));
    QVERIFY(GetChipCfg(stChip.ID, stChip));
    QCOMPARE(stChip.Intvl, 5);
    stChip.ID = 42;
    QVERIFY(!SetChipCfg(stChip));
    QVERIFY(!GetChipCfg(42, stChip));
    QCOMPARE(GetChipCfgCount(), 1);
}

// Two of the four bindings stay, points 1 and 2 of the first device. The one to the deleted device
// goes, and so does 0xFFFFF001, which is not in the device's list of points.
void TestPageStore::purgeDropsBindingsToDeletedPoints()
{
    const IdList lstDevices = SeedDevices("M COM1 1; M COM1 2");
    AppendDataPoints(lstDevices[0], {DataPoint(2, 0), DataPoint(2, 1)});
    AppendDataPoints(lstDevices[1], {DataPoint(2, 0)});
    CHIP_PARA_S stChip;
    stChip.DeviceData = {CHIP_DATA_BIND_S{lstDevices[0], 1, ""}, CHIP_DATA_BIND_S{lstDevices[1], 1, ""},
                         CHIP_DATA_BIND_S{lstDevices[0], 0xFFFFF001, ""}, CHIP_DATA_BIND_S{lstDevices[0], 2, "k::v;"}};
    AddChipCfg(stChip);

    DeleteDeviceCfg(lstDevices[1]);
    // The purge has to follow the deletion, as it judges by the points that exist when it runs.
    PurgeChipDataBinds();

    QVERIFY(GetChipCfg(stChip.ID, stChip));
    QCOMPARE(stChip.DeviceData.size(), 2);
    QCOMPARE(stChip.DeviceData.at(0).DataID, 1u);
    QCOMPARE(stChip.DeviceData.at(1).ExtroPara, QString("k::v;"));
}

QTEST_GUILESS_MAIN(TestPageStore)
#include "tst_pagestore.moc"

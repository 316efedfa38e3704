/*
 * Checks how the project store keeps the data points of a device: their IDs and rows, their
 * defaults, lookups by ID, name and address range, and sorting, reordering, copying and deleting.
 * init() empties the project and seeds one master, whose ID the cases share through m_nDevice; as
 * the first device it gets ID 1, which rows with a literal 1u rely on. Points mostly enter through
 * AppendDataPoints and are read back through DataIDs or the store's getters, so list order and row
 * numbers are checked together. A few cases edit the stored hash directly, under its mutex, to set
 * up unusual IDs. The long-list case compares the range lookup with a plain scan before and after
 * each kind of change.
 */
#include "storefixture.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/devicestore.h"
#include "model/selfdata.h"
#include "model/storecontainers.h"

#include <QtTest>

using namespace storefixture;

typedef QList<quint32> IdList;

class TestDataStore : public QObject
{
    Q_OBJECT

private slots:
    // Set once before the first case, because the expected labels are English texts such as
    // "Holding Reg. 40" and "Device Name".
    void initTestCase() { g_stSysPara.Language = 1; }
    void init();

    void pastedRecordsGetConsecutiveIdsAndRows();
    void insertRowOutsideTheListGoesToTheNearestEnd_data();
    void insertRowOutsideTheListGoesToTheNearestEnd();
    void newDataIdStaysBelowTheSelfRange();
    void defaultsByBlock_data();
    void defaultsByBlock();
    void newRowCopiesTheRowOrTakesDefaults_data();
    void newRowCopiesTheRowOrTakesDefaults();
    void changingARecordKeepsItsRow();
    void recordsInAnAddressRange_data();
    void recordsInAnAddressRange();
    void rangeLookupFollowsEveryChangeOfALongList_data();
    void rangeLookupFollowsEveryChangeOfALongList();
    void bitFieldsSharingRegisters_data();
    void bitFieldsSharingRegisters();
    void lookupsByIdIncludingSelfData_data();
    void lookupsByIdIncludingSelfData();
    void lookupsByIds();
    void pointWithoutANameIsCalledByItsAddress_data();
    void pointWithoutANameIsCalledByItsAddress();
    void findingByDeviceNameAndDataName();
    void sortBlockOrdersByAddressThenBits();
    void sortDeviceGroupsByBlockAndKeepsUnknownBlocks();
    void reorder_data();
    void reorder();
    void renumberGivesRowPlusOne();
    void learntPointsStopAtTheLimit();
    void deletingKeepsAnEmptiedHistoryEntry();
    void syncCopiesPointsAndGroups();

private:
    quint32 m_nDevice = 0;
};

void TestDataStore::init()
{
    ClearProjectCfg();
    // Seeding has to follow the clearing: only in an empty project does the new device get ID 1.
    m_nDevice = SeedDevices("M COM1 1").first();
}

void TestDataStore::pastedRecordsGetConsecutiveIdsAndRows()
{
    // These five points get IDs 1 to 5 in rows 0 to 4.
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2), DataPoint(2, 3), DataPoint(2, 4)});
    {
        QMutexLocker objLock(&store::g_mtxDataCfg); // a profile may hold any IDs
        // Row 1 changes from ID 2 to ID 9, so the largest ID is no longer in the last row.
        store::g_hashDataCfg[m_nDevice][1].ID = 9;
    }
    QList<DEVICE_DATA_PARA_S> lstPasted{DataPoint(3, 10), DataPoint(3, 11), DataPoint(3, 12)};

    InsertDeviceDataCfgs(m_nDevice, lstPasted, 2);

    // The new IDs are written into the caller's list. They run on from the largest stored ID, 9,
    // and not from the last row's 5.
    QCOMPARE(lstPasted.at(0).ID, 10u);
    QCOMPARE(lstPasted.at(1).ID, 11u);
    QCOMPARE(lstPasted.at(2).ID, 12u);
    // The pasted block takes rows 2 to 4 and pushes 3, 4 and 5 down to rows 5 to 7.
    QCOMPARE(DataIDs(m_nDevice), (IdList{1, 9, 10, 11, 12, 3, 4, 5}));
    QList<DEVICE_DATA_PARA_S> lstStored;
    QVERIFY(GetDeviceDataCfgs(m_nDevice, lstStored));
    for (int i = 0; i < lstStored.size(); ++i)
        QCOMPARE(lstStored.at(i).nRowIndex, i);
    // Rows are renewed on both sides of the insertion: 11 is the middle pasted point in row 3, and
    // 5 has moved from row 4 to row 7.
    QCOMPARE(GetDataRowIndex(m_nDevice, 11), 3);
    QCOMPARE(GetDataRowIndex(m_nDevice, 5), 7);
}

void TestDataStore::insertRowOutsideTheListGoesToTheNearestEnd_data()
{
    QTest::addColumn<int>("nRow");
    QTest::addColumn<IdList>("lstOrder");
    // A row below 0 is taken as 0, so the new point 3 comes first.
    QTest::newRow("negative row") << -3 << IdList{3, 1, 2};
    QTest::newRow("past the end") << 99 << IdList{1, 2, 3};
    // With two points stored, row 2 is the first place after the end and means append, as 99 does.
    QTest::newRow("at the end") << 2 << IdList{1, 2, 3};
}

void TestDataStore::insertRowOutsideTheListGoesToTheNearestEnd()
{
    QFETCH(int, nRow);
    QFETCH(IdList, lstOrder);
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1)});
    DEVICE_DATA_PARA_S stData = DataPoint(2, 5);
    InsertDeviceDataCfg(m_nDevice, stData, nRow);
    QCOMPARE(stData.ID, 3u);
    QCOMPARE(DataIDs(m_nDevice), lstOrder);
}

void TestDataStore::newDataIdStaysBelowTheSelfRange()
{
    DEVICE_DATA_PARA_S stData = DataPoint(2, 0);
    InsertDeviceDataCfg(0, stData, 0); // device 0 is never a device
    // Nothing was stored for device 0, so the point keeps the ID 0 it had from its defaults.
    QCOMPARE(stData.ID, 0u);
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(!GetDeviceDataCfgs(0, lstData));

    QList<DEVICE_DATA_PARA_S> lstList{DataPoint(2, 0), DataPoint(2, 1)};
    // One past this ID is 0xFFFFF000, which belongs to the range reserved for self points and may
    // not be given out.
    lstList[0].ID = 0xFFFFEFFF;
    lstList[1].ID = 4;
    // The large ID is passed over and counting goes on from the next largest: 4 + 1 = 5.
    QCOMPARE(NewDataID(lstList), 5u);
    lstList[1].ID = 0xFFFFEFFE;
    // One past 0xFFFFEFFE is taken by the first point, and one past that is reserved, so the
    // search falls back to 1.
    QCOMPARE(NewDataID(lstList), 1u);
    QCOMPARE(NewDataID({}), 1u);
}

void TestDataStore::defaultsByBlock_data()
{
    QTest::addColumn<quint16>("nBlock");
    // False means that the block is not known and the record must stay as it was; the expected
    // numbers of such a row are not compared.
    QTest::addColumn<bool>("bChanged");
    QTest::addColumn<quint16>("nBitNum");
    QTest::addColumn<quint16>("nPointNum");
    QTest::addColumn<quint16>("nShowType");
    QTest::addColumn<quint16>("nPrtcType");
    QTest::addColumn<quint16>("nWordOder");
    QTest::newRow("coils") << quint16(0) << true << quint16(1) << quint16(0) << quint16(1) << quint16(4) << quint16(0);
    QTest::newRow("discrete inputs") << quint16(1) << true << quint16(1) << quint16(0) << quint16(1) << quint16(4) << quint16(0);
    QTest::newRow("holding registers") << quint16(2) << true << quint16(16) << quint16(1) << quint16(0) << quint16(1) << quint16(1);
    QTest::newRow("input registers") << quint16(3) << true << quint16(16) << quint16(1) << quint16(0) << quint16(1) << quint16(1);
    QTest::newRow("unknown block") << quint16(7) << false << quint16(0) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
}

void TestDataStore::defaultsByBlock()
{
    QFETCH(quint16, nBlock);
    QFETCH(bool, bChanged);
    QFETCH(quint16, nBitNum);
    QFETCH(quint16, nPointNum);
    QFETCH(quint16, nShowType);
    QFETCH(quint16, nPrtcType);
    QFETCH(quint16, nWordOder);
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = nBlock;
    // ID and address get values that differ from the defaults, so a reset and an untouched record
    // can be told apart.
    stData.ID = 33;
    stData.Addr = 9;
    // Enum items and groups are set here because the defaults must leave them alone, whatever the
    // block.
    stData.ENUMS = {DATA_ENUM_ITEM_S{1, "on", 0}};
    stData.GROUPS = QStringList{"g"};

    SetDataCfgDefaults(stData);

    QCOMPARE(stData.BLOCK, nBlock);
    QCOMPARE(stData.ENUMS.size(), 1);
    QCOMPARE(stData.GROUPS, QStringList{"g"});
    if (!bChanged) {
        QCOMPARE(stData.ID, 33u);
        QCOMPARE(stData.Addr, quint16(9));
        QVERIFY(stData.Name.isEmpty());
        return;
    }
    // The defaults also clear ID and address. A caller therefore sets BLOCK before asking for
    // defaults and the address afterwards, as DataPoint does.
    QCOMPARE(stData.ID, 0u);
    QCOMPARE(stData.Addr, quint16(0));
    QCOMPARE(stData.Size, quint16(1));
    QCOMPARE(stData.BitNum, nBitNum);
    QCOMPARE(stData.PointNum, nPointNum);
    QCOMPARE(stData.ShowType, nShowType);
    QCOMPARE(stData.PrtcTYPE, nPrtcType);
    QCOMPARE(stData.WordOder, nWordOder);
    QCOMPARE(stData.ByteOder, quint16(0));
    QCOMPARE(stData.IsBRead, quint16(1));
    QCOMPARE(stData.Gain, 1.0);
    QCOMPARE(stData.Time, 2000u);
    QCOMPARE(stData.ResendCount, quint16(0));
    QCOMPARE(stData.Name, QString("--"));
    QCOMPARE(stData.Unit, QString("--"));
    QCOMPARE(stData.Range, QString("--"));
    QCOMPARE(stData.CmdValue, QString("--"));
    QVERIFY(stData.Color.isEmpty());
    QCOMPARE(stData.VALUE.Coef_a, QString("0"));
    QCOMPARE(stData.VALUE.Coef_e, QString("0"));
    QCOMPARE(stData.VALUE.XInvl, 1000u);
}

void TestDataStore::newRowCopiesTheRowOrTakesDefaults_data()
{
    QTest::addColumn<int>("nPoints");
    QTest::addColumn<int>("nRow");
    QTest::addColumn<int>("nCopiedAddr"); // -1: defaults of a holding register
    // Points 0 to 4 exist, so row 7 copies the last one, at address 4.
    QTest::newRow("row past the end") << 5 << 7 << 4;
    QTest::newRow("row inside") << 5 << 2 << 2;
    // A negative row is not moved to row 0, as it is for an insert; it gives the defaults.
    QTest::newRow("negative row") << 5 << -1 << -1;
    QTest::newRow("no data points") << 0 << 0 << -1;
}

void TestDataStore::newRowCopiesTheRowOrTakesDefaults()
{
    QFETCH(int, nPoints);
    QFETCH(int, nRow);
    QFETCH(int, nCopiedAddr);
    // Each address equals its row, so the copied address tells which row was used. Block 3 also
    // keeps a copy apart from the defaults, which use block 2.
    for (int i = 0; i < nPoints; ++i)
        AppendDataPoints(m_nDevice, {DataPoint(3, quint16(i))});

    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(m_nDevice, stData, nRow);

    if (nCopiedAddr >= 0) {
        QCOMPARE(int(stData.Addr), nCopiedAddr);
        QCOMPARE(stData.BLOCK, quint16(3));
        // The copy brings along the row number of its source; the row the new point will get is
        // set when it is inserted.
        QCOMPARE(stData.nRowIndex, nCopiedAddr);
        return;
    }
    QCOMPARE(stData.BLOCK, quint16(2));
    QCOMPARE(stData.Name, QString("--"));
    QCOMPARE(stData.Size, quint16(1));
    QCOMPARE(stData.BitNum, quint16(16));
    QCOMPARE(stData.PointNum, quint16(1));
    QCOMPARE(stData.Gain, 1.0);
    QCOMPARE(stData.Time, 2000u);
    QCOMPARE(stData.VALUE.XInvl, 1000u);
}

void TestDataStore::changingARecordKeepsItsRow()
{
    const IdList lstIDs = AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1)});
    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(m_nDevice, lstIDs[1], stData));
    // The position in the list decides the row, so this 40 must be ignored while the name is taken
    // over.
    stData.nRowIndex = 40;
    stData.Name = "flow";
    QVERIFY(SetDeviceDataCfg(m_nDevice, stData));
    QVERIFY(GetDeviceDataCfg(m_nDevice, lstIDs[1], stData));
    QCOMPARE(stData.nRowIndex, 1);
    QCOMPARE(stData.Name, QString("flow"));

    stData.ID = 77;
    // Setting changes existing points only: an unknown ID fails and adds nothing.
    QVERIFY(!SetDeviceDataCfg(m_nDevice, stData));
    QVERIFY(!SetDeviceDataCfg(999, stData));
    QCOMPARE(DataIDs(m_nDevice), lstIDs);

    SetDeviceDataColor(m_nDevice, lstIDs[0], "#00ff00");
    // A colour for an unknown point or device is dropped without an error; point 0 must still be
    // green below.
    SetDeviceDataColor(m_nDevice, 77, "#ff0000");
    SetDeviceDataColor(999, lstIDs[0], "#ff0000");
    QVERIFY(GetDeviceDataCfg(m_nDevice, lstIDs[0], stData));
    QCOMPARE(stData.Color, QString("#00ff00"));
}

void TestDataStore::recordsInAnAddressRange_data()
{
    // A point is in the range only if it fits completely: it starts at nFirst or later and ends no
    // later than nFirst + nCount. For 100 and 10 the end is 110, so the point at 108 (108 + 2 =
    // 110) is in and the one at 109 (111) is out.
    QTest::addColumn<quint16>("nFirst");
    QTest::addColumn<quint16>("nCount");
    QTest::addColumn<QList<int>>("lstAddrs");
    // Holding registers: 100, 108 (two registers), 109 (two), 65534 (two), 65535.
    QTest::newRow("registers 100 to 109") << quint16(100) << quint16(10) << QList<int>{100, 108};
    // The end, 65530 + 10 = 65540, does not fit into 16 bits; cut to 4 it would exclude both
    // points.
    QTest::newRow("range past 65535 does not wrap") << quint16(65530) << quint16(10) << QList<int>{65534, 65535};
    QTest::newRow("last register") << quint16(65535) << quint16(1) << QList<int>{65535};
    // 65534 + 2 = 65536 lies past the end 65535, so the two-register point is left out.
    QTest::newRow("point running past the range end") << quint16(65534) << quint16(1) << QList<int>{};
    QTest::newRow("empty range") << quint16(100) << quint16(0) << QList<int>{};
    // A 16-bit count reaches 65535 at most, so the range ends before the last register: the points
    // at 65534 and 65535 are both missing.
    QTest::newRow("whole area") << quint16(0) << quint16(65535) << QList<int>{100, 108, 109};
}

void TestDataStore::recordsInAnAddressRange()
{
    QFETCH(quint16, nFirst);
    QFETCH(quint16, nCount);
    QFETCH(QList<int>, lstAddrs);
    // The last point has a matching address in another block and must not turn up in a lookup of
    // block 2.
    AppendDataPoints(m_nDevice, {DataPoint(2, 100), DataPoint(2, 108, 2), DataPoint(2, 109, 2),
                                 DataPoint(2, 65534, 2), DataPoint(2, 65535), DataPoint(3, 100)});

    QList<int> lstFound;
    for (const DEVICE_DATA_PARA_S &stData : GetDeviceDataCfgsInRange(m_nDevice, 2, nFirst, nCount))
        lstFound.append(stData.Addr);
    QCOMPARE(lstFound, lstAddrs);
    // An unknown device gives an empty list, whatever the range.
    QVERIFY(GetDeviceDataCfgsInRange(999, 2, nFirst, nCount).isEmpty());
}

namespace {

// The changes a long list (one looked up through its address index) can
// go through between two range lookups.
enum LIST_CHANGE_E {
    MOVE_POINTS,
    INSERT_POINTS,
    DELETE_POINTS,
    SORT_BY_BLOCK,
    REORDER,
    SYNC_FROM_OTHER,
    CLEAR_AND_REFILL,
    DELETE_DEVICE,
    CLEAR_PROJECT,
};

// 150 holding registers 0, 2, ..., 298 (some two wide) and 50 coils 0..49,
// interleaved, so the list order is not the address order.
QList<DEVICE_DATA_PARA_S> LongList(quint16 nShift)
{
    // Register addresses fall while the list grows: i = 0 gives 298, i = 1 gives 296 and i = 149
    // gives 0. Every third register is two wide and is followed by a coil, i = 3 by coil 1. nShift
    // moves all addresses, so lists with different shifts answer the same range differently.
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 150; ++i) {
        lstPoints.append(DataPoint(2, quint16(nShift + 2 * (149 - i)), i % 3 ? 1 : 2));
        if (i % 3 == 0)
            lstPoints.append(DataPoint(0, quint16(nShift + i / 3)));
    }
    return lstPoints;
}

// The points of the range, in list order, found by going through the list.
QList<quint32> ScanRange(quint32 nDeviceID, quint16 nBlock, quint16 nFirst, quint16 nCount)
{
    QList<DEVICE_DATA_PARA_S> lstAll;
    GetDeviceDataCfgs(nDeviceID, lstAll);
    QList<quint32> lstIDs;
    // qAsConst keeps the loop from detaching the list, which would copy it.
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstAll)) {
        // This states the range rule directly and uses no index, so it serves as the reference for
        // the lookup. The end is computed in 32 bits and cannot wrap.
        if (stData.BLOCK == nBlock && stData.Addr >= nFirst && quint32(stData.Addr) + stData.Size <= quint32(nFirst) + nCount)
            lstIDs.append(stData.ID);
    }
    return lstIDs;
}

QList<quint32> LookUpRange(quint32 nDeviceID, quint16 nBlock, quint16 nFirst, quint16 nCount)
{
    // The IDs stay in the order the lookup returned them, so the comparison with the scan also
    // covers the order.
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : GetDeviceDataCfgsInRange(nDeviceID, nBlock, nFirst, nCount))
        lstIDs.append(stData.ID);
    return lstIDs;
}

} // namespace

void TestDataStore::rangeLookupFollowsEveryChangeOfALongList_data()
{
    // The change travels as an int, so the local enum needs no registration as a Qt meta type.
    QTest::addColumn<int>("nChange");
    QTest::newRow("points moved to other addresses and blocks") << int(MOVE_POINTS);
    QTest::newRow("points inserted at the top") << int(INSERT_POINTS);
    QTest::newRow("points deleted") << int(DELETE_POINTS);
    QTest::newRow("sorted by block") << int(SORT_BY_BLOCK);
    QTest::newRow("reordered") << int(REORDER);
    QTest::newRow("copied over from another device") << int(SYNC_FROM_OTHER);
    QTest::newRow("cleared and filled again") << int(CLEAR_AND_REFILL);
    QTest::newRow("device deleted") << int(DELETE_DEVICE);
    QTest::newRow("project cleared") << int(CLEAR_PROJECT);
}

void TestDataStore::rangeLookupFollowsEveryChangeOfALongList()
{
    QFETCH(int, nChange);
    // The second device holds the same pattern shifted by 7; its registers have odd addresses, so
    // copying it over changes the answers.
    const quint32 nOther = SeedDevices("M COM1 2").first();
    AppendDataPoints(m_nDevice, LongList(0));
    AppendDataPoints(nOther, LongList(7));
    // The ranges cover a whole block, inner parts and its top end. Address 3 matches no register
    // while all addresses are even, and block 1 is empty until a change puts a point there.
    const QList<std::tuple<quint16, quint16, quint16>> lstRanges{
        {2, 0, 65535}, {2, 100, 20}, {2, 3, 1}, {2, 290, 10}, {0, 0, 100}, {0, 10, 5}, {1, 0, 65535}};
    const auto checkRanges = [&](const char *szWhen) {
        for (const auto &objRange : lstRanges) {
            const auto [nBlock, nFirst, nCount] = objRange;
            // A failed check returns from the lambda only; Qt Test still records the case as
            // failed.
            QVERIFY2(LookUpRange(m_nDevice, nBlock, nFirst, nCount) == ScanRange(m_nDevice, nBlock, nFirst, nCount),
                     qPrintable(QString("%1: block %2 from %3, %4 addresses").arg(szWhen).arg(nBlock).arg(nFirst).arg(nCount)));
        }
    };
    // Looking up before the change matters: an index built by these lookups would go stale if the
    // change did not renew it.
    checkRanges("before the change");
    // Two empty results would also compare equal, so this makes sure that the lookup finds
    // something at all.
    QVERIFY(!LookUpRange(m_nDevice, 2, 0, 65535).isEmpty());

    QList<DEVICE_DATA_PARA_S> lstAll;
    GetDeviceDataCfgs(m_nDevice, lstAll);
    switch (nChange) {
    case MOVE_POINTS: {
        DEVICE_DATA_PARA_S stMoved = lstAll.at(10);
        // Row 10 holds the register at 284; at 101 it leaves the range from 290's neighbourhood
        // and joins the one from 100 to 119.
        stMoved.Addr = 101;
        QVERIFY(SetDeviceDataCfg(m_nDevice, stMoved));
        stMoved = lstAll.at(20);
        // Row 20, the two-wide register at 268, moves to block 1, so it must vanish from one block
        // and appear in another.
        stMoved.BLOCK = 1;
        QVERIFY(SetDeviceDataCfg(m_nDevice, stMoved));
        break;
    }
    case INSERT_POINTS: {
        QList<DEVICE_DATA_PARA_S> lstNew{DataPoint(2, 105), DataPoint(2, 107, 2), DataPoint(1, 3)};
        // Inserting at row 0 shifts all 200 old points by three rows, so any remembered position
        // is wrong afterwards.
        InsertDeviceDataCfgs(m_nDevice, lstNew, 0);
        break;
    }
    case DELETE_POINTS:
        // These are the register at 298, the coil at 1 and the two-wide register at 148, taken
        // from the start and the middle of the list.
        DeleteDeviceDataCfgs(m_nDevice, {lstAll.at(0).ID, lstAll.at(5).ID, lstAll.at(100).ID});
        break;
    case SORT_BY_BLOCK:
        SortDeviceDataCfgsByBlock(m_nDevice);
        break;
    case REORDER: {
        QList<quint32> lstIDs = DataIDs(m_nDevice);
        // The points stay the same and only their positions change, so the same IDs must come back
        // in the opposite order.
        std::reverse(lstIDs.begin(), lstIDs.end());
        ReorderDeviceDataCfgs(m_nDevice, lstIDs);
        break;
    }
    case SYNC_FROM_OTHER:
        QVERIFY(SyncDeviceDataCfgs(nOther, m_nDevice));
        break;
    case CLEAR_AND_REFILL:
        ClearDeviceDataCfgs(m_nDevice);
        // The emptied list is looked up before it is filled again, so old points must be gone at
        // once and not only after the next insert.
        checkRanges("cleared");
        // With a shift of 3 the range holding just address 3 now finds a register.
        AppendDataPoints(m_nDevice, LongList(3));
        break;
    case DELETE_DEVICE:
        DeleteDeviceCfg(m_nDevice);
        // The device is gone, so there is nothing left to compare and the case ends here.
        QVERIFY(LookUpRange(m_nDevice, 2, 0, 65535).isEmpty());
        return;
    case CLEAR_PROJECT:
        ClearProjectCfg();
        QVERIFY(LookUpRange(m_nDevice, 2, 0, 65535).isEmpty());
        // The member is set again because the clearing removed the device it named; a new shift
        // tells the new points from the old.
        m_nDevice = SeedDevices("M COM1 1").first();
        AppendDataPoints(m_nDevice, LongList(11));
        break;
    }
    checkRanges("after the change");
}

void TestDataStore::bitFieldsSharingRegisters_data()
{
    // Points 1..6: reg 5 bits 0-3, reg 5 bits 4-7, reg 5 two registers,
    // reg 6 bits 0-3, reg 5 bits 8-15, input reg 5 bits 4-7.
    QTest::addColumn<IdList>("lstAsked");
    QTest::addColumn<bool>("bResult");
    QTest::addColumn<IdList>("lstOut");
    // Point 1 shares block, address and size with 2 and 5. Point 3 differs in size, 4 in address
    // and 6 in block.
    QTest::newRow("one bit field") << IdList{1} << true << IdList{1, 2, 5};
    // The asked points come first. Then the sharing points follow in list order, once for each
    // asked point they share with: 1 through 2, 2 through 1, and 5 through both.
    QTest::newRow("two fields of one register") << IdList{1, 2} << true << IdList{1, 2, 1, 2, 5, 5};
    QTest::newRow("alone in its register") << IdList{4} << true << IdList{4};
    // One missing ID fails the whole call and leaves the caller's list as it was, here the point
    // 42.
    QTest::newRow("a missing id") << IdList{1, 99} << false << IdList{42};
    // Asking for nothing succeeds and empties the caller's list.
    QTest::newRow("nothing asked") << IdList{} << true << IdList{};
}

void TestDataStore::bitFieldsSharingRegisters()
{
    QFETCH(IdList, lstAsked);
    QFETCH(bool, bResult);
    QFETCH(IdList, lstOut);
    AppendDataPoints(m_nDevice, {DataPoint(2, 5, 1, 0, 4), DataPoint(2, 5, 1, 4, 4), DataPoint(2, 5, 2, 0, 4),
                                 DataPoint(2, 6, 1, 0, 4), DataPoint(2, 5, 1, 8, 8), DataPoint(3, 5, 1, 4, 4)});

    QList<DEVICE_DATA_PARA_S> lstData{DataPoint(2, 0)};
    // The marker ID shows whether the call replaced the list or left it alone.
    lstData[0].ID = 42;
    QCOMPARE(GetSameRegisterDataCfgs(m_nDevice, lstAsked, lstData), bResult);
    IdList lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        lstIDs.append(stData.ID);
    QCOMPARE(lstIDs, lstOut);
    QVERIFY(!GetSameRegisterDataCfgs(999, lstAsked, lstData));
}

void TestDataStore::pointWithoutANameIsCalledByItsAddress_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<int>("nBlock");
    QTest::addColumn<int>("nDevType");
    QTest::addColumn<int>("nAddrUIMode");
    QTest::addColumn<QString>("strLabel");
    QTest::newRow("named") << "level" << 2 << 1 << 0 << "level";
    // The "--" that new points get as their default name counts as no name, so block text and
    // address are used.
    QTest::newRow("a new point's name") << "--" << 2 << 1 << 0 << "Holding Reg. 40";
    QTest::newRow("empty name") << "" << 3 << 2 << 0 << "Input Reg. 40";
    QTest::newRow("blank name") << "  " << 0 << 1 << 0 << "Coils 40";
    // 40 is 28 in hexadecimal, padded to four digits and marked with H.
    QTest::newRow("hexadecimal addresses") << "--" << 1 << 1 << 1 << "Discrete Input 0028H";
    // For device type 4 the label gives the point's ID instead of block and address.
    QTest::newRow("host device") << "--" << 2 << 4 << 0 << "ID 7";
    // Only a name that is exactly "--" counts as missing, not one that begins with it.
    QTest::newRow("a name with dashes inside") << "--x" << 2 << 1 << 0 << "--x";
}

void TestDataStore::pointWithoutANameIsCalledByItsAddress()
{
    QFETCH(QString, strName);
    QFETCH(int, nBlock);
    QFETCH(int, nDevType);
    QFETCH(int, nAddrUIMode);
    QFETCH(QString, strLabel);
    DEVICE_DATA_PARA_S stData = DataPoint(quint16(nBlock), 40);
    stData.ID = 7;
    stData.Name = strName;
    QCOMPARE(DataPointLabel(stData, nDevType, quint16(nAddrUIMode)), strLabel);
    // Through the store, as pickers and bound tables ask (the seeded device
    // is a master showing decimal addresses).
    if (nDevType == 1 && nAddrUIMode == 0) {
        // The store gives the point a new ID in place of 7. The label does not change, because for
        // a master it is built from the address.
        const quint32 nDataID = AppendDataPoints(m_nDevice, {stData}).first();
        QCOMPARE(GetDataLabel(m_nDevice, nDataID), strLabel);
    }
}

void TestDataStore::lookupsByIdIncludingSelfData_data()
{
    QTest::addColumn<quint32>("nDeviceID");
    QTest::addColumn<quint32>("nDataID");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<int>("nRow");
    QTest::addColumn<int>("nShowType");
    QTest::addColumn<bool>("bExists");
    QTest::newRow("configured point") << 1u << 2u << "level" << 1 << 3 << true;
    // Self points have a fixed name and show type but are not stored, so the row is -1 and they do
    // not count as existing.
    QTest::newRow("device name point") << 1u << 0xFFFFF001u << "Device Name" << -1 << 5 << false;
    QTest::newRow("device unit point") << 1u << 0xFFFFF004u << "Device Unit" << -1 << 2 << false;
    // Self points are recognised by their ID alone; the device need not exist.
    QTest::newRow("self point of an unknown device") << 999u << 0xFFFFF003u << "Device Status" << -1 << 2 << false;
    // The tested self points begin at 0xFFFFF001. The reserved ID just below gives an empty name
    // and -1, like any unknown point.
    QTest::newRow("reserved id without a row") << 1u << 0xFFFFF000u << "" << -1 << -1 << false;
    QTest::newRow("id above the self points") << 1u << 0xFFFFF006u << "" << -1 << -1 << false;
    QTest::newRow("unknown data id") << 1u << 99u << "" << -1 << -1 << false;
    QTest::newRow("unknown device") << 999u << 2u << "" << -1 << -1 << false;
}

void TestDataStore::lookupsByIdIncludingSelfData()
{
    QFETCH(quint32, nDeviceID);
    QFETCH(quint32, nDataID);
    QFETCH(QString, strName);
    QFETCH(int, nRow);
    QFETCH(int, nShowType);
    QFETCH(bool, bExists);
    // The rows name the device as 1u, so a different seeded ID would make them meaningless.
    QCOMPARE(m_nDevice, 1u);
    DEVICE_DATA_PARA_S stLevel = DataPoint(2, 1, 1, 0, 16, "level");
    stLevel.ShowType = 3;
    // With cyclic reading off for point 2, the check for no cyclic read holds in every row; point
    // 1 keeps the default 1 and is the counterexample at the end.
    stLevel.IsBRead = 0;
    AppendDataPoints(m_nDevice, {DataPoint(2, 0, 1, 0, 16, "flow"), stLevel});

    QCOMPARE(GetDataName(nDeviceID, nDataID), strName);
    QCOMPARE(GetDataRowIndex(nDeviceID, nDataID), nRow);
    QCOMPARE(GetDataShowType(nDeviceID, nDataID), nShowType);
    QCOMPARE(IsDataCfgExist(nDeviceID, nDataID), bExists);
    QVERIFY(!IsDataCycleRead(nDeviceID, nDataID));
    DEVICE_DATA_PARA_S stData;
    QCOMPARE(GetDeviceDataCfg(nDeviceID, nDataID, stData), bExists);
    QVERIFY(IsDataCycleRead(m_nDevice, 1));
}

void TestDataStore::lookupsByIds()
{
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2)});
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(GetDeviceDataCfgsByIDs(m_nDevice, {3, 1}, lstData));
    QCOMPARE(lstData.size(), 2);
    // The result follows the order of the asked IDs and not that of the list.
    QCOMPARE(lstData.at(0).ID, 3u);
    // A self point ID is not found among the stored points, so the call returns false, yet point 2
    // is still added to the two already in the list.
    QVERIFY(!GetDeviceDataCfgsByIDs(m_nDevice, {2, 0xFFFFF001}, lstData));
    QCOMPARE(lstData.size(), 3); // appended: the found one
    QVERIFY(!GetDeviceDataCfgsByIDs(999, {1}, lstData));

    ClearDeviceDataCfgs(m_nDevice);
    // A cleared device still has a list, an empty one, and the call succeeds; for a device that
    // does not exist it fails.
    QVERIFY(GetDeviceDataCfgs(m_nDevice, lstData));
    QVERIFY(lstData.isEmpty());
    ClearDeviceDataCfgs(999);
    QVERIFY(!GetDeviceDataCfgs(999, lstData));
}

void TestDataStore::findingByDeviceNameAndDataName()
{
    SeedDevices("M COM1 2 =Boiler");
    const quint32 nBoiler = GetDeviceIDByName("Boiler");
    // Both points sit at address 7, so only the block tells them apart when searching by address.
    AppendDataPoints(nBoiler, {DataPoint(2, 7, 1, 0, 16, "temp"), DataPoint(0, 7, 1, 0, 1, "pump")});

    // The odd start value shows that the search writes the device ID itself.
    quint32 nDeviceID = 55;
    DEVICE_DATA_PARA_S stData;
    QVERIFY(FindDataCfgByName("Boiler", "pump", nDeviceID, stData));
    QCOMPARE(nDeviceID, nBoiler);
    QCOMPARE(stData.BLOCK, quint16(0));
    QVERIFY(FindDataCfgByAddr("Boiler", 2, 7, nDeviceID, stData));
    QCOMPARE(stData.Name, QString("temp"));

    nDeviceID = 55;
    QVERIFY(!FindDataCfgByName("Boiler", "fan", nDeviceID, stData));
    // The device was found although the point was not, so its ID is still handed out; with an
    // unknown device the ID becomes 0.
    QCOMPARE(nDeviceID, nBoiler);
    QVERIFY(!FindDataCfgByAddr("Boiler", 3, 7, nDeviceID, stData));
    QVERIFY(!FindDataCfgByName("Nobody", "temp", nDeviceID, stData));
    QCOMPARE(nDeviceID, 0u);
}

void TestDataStore::sortBlockOrdersByAddressThenBits()
{
    // IDs 1 to 6 follow this order. In block 2, points 5 and 3 share address 1 with bit offsets 0
    // and 8, 6 and 4 are equal at address 2, and 1 is at address 3.
    QList<DEVICE_DATA_PARA_S> lstData{DataPoint(2, 3), DataPoint(3, 0), DataPoint(2, 1, 1, 8, 8),
                                      DataPoint(2, 2), DataPoint(2, 1, 1, 0, 8), DataPoint(2, 2)};
    for (int i = 0; i < lstData.size(); ++i)
        lstData[i].ID = quint32(i) + 1;

    IdList lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : SortBlockDataCfgs(2, lstData))
        lstIDs.append(stData.ID);
    // Equal keys (4 and 6) come out in reverse list order.
    QCOMPARE(lstIDs, (IdList{5, 3, 6, 4, 1}));
    QVERIFY(SortBlockDataCfgs(1, lstData).isEmpty());
}

void TestDataStore::sortDeviceGroupsByBlockAndKeepsUnknownBlocks()
{
    DEVICE_DATA_PARA_S stOdd = DataPoint(2, 0);
    // The block is changed after DataPoint has run, because defaults are not filled in for an
    // unknown block.
    stOdd.BLOCK = 7;
    AppendDataPoints(m_nDevice, {DataPoint(3, 9), stOdd, DataPoint(2, 4), DataPoint(0, 2), DataPoint(2, 1)});

    SortDeviceDataCfgsByBlock(m_nDevice);
    SortDeviceDataCfgsByBlock(999);

    // Coil 4 comes first, then holding registers 5 (address 1) and 3 (address 4), then input
    // register 1; the point of block 7 goes to the end and is not dropped.
    QCOMPARE(DataIDs(m_nDevice), (IdList{4, 5, 3, 1, 2}));
    QCOMPARE(GetDataRowIndex(m_nDevice, 2), 4);
}

void TestDataStore::reorder_data()
{
    QTest::addColumn<quint32>("nDeviceID");
    QTest::addColumn<IdList>("lstGiven");
    QTest::addColumn<IdList>("lstOrder");
    QTest::newRow("new order") << 1u << IdList{3, 1, 2} << IdList{3, 1, 2};
    // A point learnt by a slave after the caller read the list is not lost.
    QTest::newRow("an omitted id stays, after the others") << 1u << IdList{2, 3} << IdList{2, 3, 1};
    QTest::newRow("a repeated id is kept once") << 1u << IdList{2, 2, 1, 3} << IdList{2, 1, 3};
    // IDs that are not in the device's list, self points included, are passed over and leave no
    // gap.
    QTest::newRow("unknown ids skipped") << 1u << IdList{9, 1, 0xFFFFF001, 2, 3} << IdList{1, 2, 3};
    // The call names device 0, so the points of device 1 must keep their order.
    QTest::newRow("device 0") << 0u << IdList{3, 2, 1} << IdList{1, 2, 3};
}

void TestDataStore::reorder()
{
    QFETCH(quint32, nDeviceID);
    QFETCH(IdList, lstGiven);
    QFETCH(IdList, lstOrder);
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2)});

    ReorderDeviceDataCfgs(nDeviceID, lstGiven);

    QCOMPARE(DataIDs(m_nDevice), lstOrder);
    // The row of the last ID shows that row numbers were renewed along with the order.
    QCOMPARE(GetDataRowIndex(m_nDevice, lstOrder.last()), lstOrder.size() - 1);
}

void TestDataStore::learntPointsStopAtTheLimit()
{
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1)});
    // Point 2 is left alone in row 0, so count and largest ID differ: one point, but the next ID
    // is 3.
    DeleteDeviceDataCfgs(m_nDevice, {1});
    QList<DEVICE_DATA_PARA_S> lstLearnt{DataPoint(2, 5), DataPoint(2, 6), DataPoint(2, 7)};
    // Room for two beside the one point left.
    QVERIFY(!AppendLearntDataCfgs(m_nDevice, lstLearnt, 3));
    // The caller's list is cut to what was stored: the limit 3 less one existing point leaves room
    // for two.
    QCOMPARE(lstLearnt.size(), 2);
    QCOMPARE(lstLearnt.at(0).ID, 3u);
    QCOMPARE(lstLearnt.at(1).nRowIndex, 2);
    QCOMPARE(DataIDs(m_nDevice), (IdList{2, 3, 4}));
    QList<DEVICE_DATA_PARA_S> lstMore{DataPoint(2, 8)};
    // The device is full, so the point is refused and the list comes back empty.
    QVERIFY(!AppendLearntDataCfgs(m_nDevice, lstMore, 3));
    QVERIFY(lstMore.isEmpty());
    // False means that points were left out; an empty list loses nothing and succeeds even at the
    // limit.
    QVERIFY(AppendLearntDataCfgs(m_nDevice, lstMore, 3));
    QCOMPARE(DataIDs(m_nDevice), (IdList{2, 3, 4}));
}

void TestDataStore::renumberGivesRowPlusOne()
{
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2)});
    // The reordering makes IDs and rows disagree before the renumbering.
    ReorderDeviceDataCfgs(m_nDevice, {3, 1, 2});
    {
        QMutexLocker objLock(&store::g_mtxDataCfg);
        // The stored IDs become 4, 9, 2, so the renumbering has to change all three to reach 1, 2,
        // 3.
        store::g_hashDataCfg[m_nDevice][0].ID = 4;
        store::g_hashDataCfg[m_nDevice][1].ID = 9;
    }
    RenumberDeviceDataCfgs(m_nDevice);
    RenumberDeviceDataCfgs(999);
    QCOMPARE(DataIDs(m_nDevice), (IdList{1, 2, 3}));
    QCOMPARE(GetDataRowIndex(m_nDevice, 3), 2);
}

void TestDataStore::deletingKeepsAnEmptiedHistoryEntry()
{
    AppendDataPoints(m_nDevice, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2)});
    // Points 1 and 3 are recorded as history, and they are exactly the ones deleted below.
    AddHisDataCfg(m_nDevice, 1);
    AddHisDataCfg(m_nDevice, 3);

    DeleteDeviceDataCfgs(m_nDevice, {1, 3, 77});
    DeleteDeviceDataCfgs(999, {2});

    QCOMPARE(DataIDs(m_nDevice), IdList{2});
    // Point 2 moves up from row 1 to row 0, as the rows close after a delete.
    QCOMPARE(GetDataRowIndex(m_nDevice, 2), 0);
    // The leftover 5 shows that the call empties the list. It still returns true, because the
    // device keeps its history entry after the last point is gone.
    QList<quint32> lstHis{5};
    QVERIFY(GetDeviceHisDataCfg(m_nDevice, lstHis));
    QVERIFY(lstHis.isEmpty());
}

void TestDataStore::syncCopiesPointsAndGroups()
{
    const quint32 nOther = SeedDevices("M COM1 2").first();
    SetDeviceGroups(m_nDevice, {"a", "b"});
    DEVICE_DATA_PARA_S stData = DataPoint(2, 0);
    stData.GROUPS = QStringList{"a"};
    AppendDataPoints(m_nDevice, {stData, DataPoint(2, 1)});

    QVERIFY(SyncDeviceDataCfgs(m_nDevice, nOther));
    // The copied points keep their IDs, so both devices list 1 and 2.
    QCOMPARE(DataIDs(nOther), DataIDs(m_nDevice));
    QCOMPARE(GetDeviceGroups(nOther), (QStringList{"a", "b"}));

    QVERIFY(!SyncDeviceDataCfgs(999, nOther));
    // A copy from an unknown device fails before touching the target, which keeps the points of
    // the first copy.
    QCOMPARE(DataIDs(nOther), (IdList{1, 2}));
}

// Needs no GUI, only a QCoreApplication; the .moc include below supplies the meta-object code of
// the class defined here.
QTEST_GUILESS_MAIN(TestDataStore)
#include "tst_datastore.moc"

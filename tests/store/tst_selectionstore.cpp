/*
 * Checks the choices a project keeps about its data points: curves by window, history points by
 * device, group names and the path of the flow file. Curve and history entries refer to points by
 * ID alone and are accepted without such a point, so PurgeHisDataCfg has to drop the history
 * entries whose point is gone. init() clears the project before each test and data row, so lists,
 * counts and the path start empty.
 */
#include "storefixture.h"

#include "model/storecontainers.h"

#include <QtTest>

using namespace storefixture;

typedef QList<quint32> IdList;

class TestSelectionStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { ClearProjectCfg(); }

    void curveSelectionKeyedByWindowDeviceAndData();
    void historySelectionAddsEachPairOnce();
    void purgeDropsDeletedPointsAndEmptyDevices();
    void renameDataGroup_data();
    void renameDataGroup();
    void deviceGroupsOfUnknownDevicesAreEmpty();
    void flowFilePath();
};

// A curve is identified by window, device and data ID together. Adding the same three again keeps
// the first record with its colour, and an update changes colour and axis of an existing record
// but never adds one.
void TestSelectionStore::curveSelectionKeyedByWindowDeviceAndData()
{
    AddCurveDataCfg(CURVE_DATA_PARA_S{0, 2, 5, 0, "#ff0000"});
    AddCurveDataCfg(CURVE_DATA_PARA_S{0, 2, 5, 1, "#00ff00"}); // same triple: ignored
    AddCurveDataCfg(CURVE_DATA_PARA_S{1, 2, 5, 0, "#0000ff"});
    QList<CURVE_DATA_PARA_S> lstCurves;
    GetCurveDataCfgs(lstCurves);
    QCOMPARE(lstCurves.size(), 2);
    QCOMPARE(lstCurves.at(0).Color, QString("#ff0000"));

    UpdateCurveDataCfg(CURVE_DATA_PARA_S{0, 2, 5, 1, "#123456"});
    UpdateCurveDataCfg(CURVE_DATA_PARA_S{3, 2, 5, 1, "#abcdef"}); // no such record
    GetCurveDataCfgs(lstCurves);
    QCOMPARE(lstCurves.size(), 2);
    QCOMPARE(lstCurves.at(0).Color, QString("#123456"));
    QCOMPARE(lstCurves.at(0).IsRightY, quint16(1));

    QVERIFY(IsCurveDataSelected(2, 5));
    // The IDs are swapped, so this fails if device and data ID are mixed up in the lookup.
    QVERIFY(!IsCurveDataSelected(5, 2));
    DeleteCurveDataCfg(0, 2, 5);
    // The question is asked across windows: window 1 still shows the point after window 0 has
    // dropped it.
    QVERIFY(IsCurveDataSelected(2, 5));
    DeleteCurveDataCfg(1, 2, 5);
    QVERIFY(!IsCurveDataSelected(2, 5));
    // Deleting a curve that is already gone must do no harm.
    DeleteCurveDataCfg(1, 2, 5);
}

// Four calls leave three pairs, as (2, 3) comes twice. Devices are listed in ascending order, but
// a device's data IDs keep the order of adding, so device 2 gives {3, 1}.
void TestSelectionStore::historySelectionAddsEachPairOnce()
{
    AddHisDataCfg(2, 3);
    AddHisDataCfg(2, 3);
    AddHisDataCfg(2, 1);
    // IDs of the reserved range, a device's own data, can be selected like ordinary points.
    AddHisDataCfg(1, 0xFFFFF003);
    QCOMPARE(GetHisDataCfgCount(), 3);

    HIS_DATA_SEL_MAP mapHis;
    GetHisDataCfgs(mapHis);
    QCOMPARE(mapHis.keys(), (IdList{1, 2}));
    QCOMPARE(mapHis.value(2), (IdList{3, 1}));

    // The 9 shows that a failed read leaves the caller's list alone and a successful one replaces
    // it.
    IdList lstIDs{9};
    QVERIFY(!GetDeviceHisDataCfg(7, lstIDs));
    QCOMPARE(lstIDs, IdList{9});
    QVERIFY(GetDeviceHisDataCfg(2, lstIDs));
    QCOMPARE(lstIDs, (IdList{3, 1}));

    ClearHisDataCfg();
    QCOMPARE(GetHisDataCfgCount(), 0);
}

// The second device's points have IDs 1 to 5. removeLast() takes 5 and removeAt(2) takes 3, which
// are its two selected ones, so the device loses its whole entry. Device 99 goes as well, and only
// point 2 of the first device stays.
void TestSelectionStore::purgeDropsDeletedPointsAndEmptyDevices()
{
    const IdList lstDevices = SeedDevices("M COM1 1; M COM1 2");
    const quint32 nDev1 = lstDevices[0];
    const quint32 nDev2 = lstDevices[1];
    AppendDataPoints(nDev1, {DataPoint(2, 0), DataPoint(2, 1)});
    AppendDataPoints(nDev2, {DataPoint(2, 0), DataPoint(2, 1), DataPoint(2, 2), DataPoint(2, 3), DataPoint(2, 4)});
    AddHisDataCfg(nDev1, 2);
    AddHisDataCfg(nDev2, 3);
    AddHisDataCfg(nDev2, 5);
    AddHisDataCfg(99, 1); // a device that does not exist

    {
        // The block frees the mutex before PurgeHisDataCfg runs, which has to look at the same
        // data points.
        QMutexLocker objLock(&store::g_mtxDataCfg); // removed behind the selection's back
        store::g_hashDataCfg[nDev2].removeLast();
        store::g_hashDataCfg[nDev2].removeAt(2);
    }
    PurgeHisDataCfg();

    HIS_DATA_SEL_MAP mapHis;
    GetHisDataCfgs(mapHis);
    QCOMPARE(mapHis.keys(), IdList{nDev1});
    QCOMPARE(mapHis.value(nDev1), IdList{2});
}

// A new name replaces only the first match, so {a, b, a} becomes {c, b, a}. An empty name removes
// both matches and leaves {b}.
void TestSelectionStore::renameDataGroup_data()
{
    QTest::addColumn<QString>("strNewName");
    QTest::addColumn<QStringList>("lstFirst");
    QTest::addColumn<QStringList>("lstSecond");
    // Before: first point {a, b, a}, second point {b}.
    QTest::newRow("rename replaces the first entry") << "c" << QStringList{"c", "b", "a"} << QStringList{"b"};
    QTest::newRow("empty name removes every entry") << "" << QStringList{"b"} << QStringList{"b"};
}

void TestSelectionStore::renameDataGroup()
{
    QFETCH(QString, strNewName);
    QFETCH(QStringList, lstFirst);
    QFETCH(QStringList, lstSecond);
    const quint32 nDevice = SeedDevices("M COM1 1").first();
    DEVICE_DATA_PARA_S stFirst = DataPoint(2, 0);
    stFirst.GROUPS = QStringList{"a", "b", "a"};
    DEVICE_DATA_PARA_S stSecond = DataPoint(2, 1);
    stSecond.GROUPS = QStringList{"b"};
    AppendDataPoints(nDevice, {stFirst, stSecond});
    SetDeviceGroups(nDevice, {"a", "b"});

    RenameDataGroup(nDevice, "a", strNewName);
    // The device is unknown, so group "b" of the real device's points must stay.
    RenameDataGroup(999, "b", strNewName);

    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(nDevice, 1, stData));
    QCOMPARE(stData.GROUPS, lstFirst);
    QVERIFY(GetDeviceDataCfg(nDevice, 2, stData));
    QCOMPARE(stData.GROUPS, lstSecond);
    QCOMPARE(GetDeviceGroups(nDevice), (QStringList{"a", "b"})); // the caller changes these
}

// A device without a record reads as having no groups and no current group, both for the next ID
// and for the largest one.
void TestSelectionStore::deviceGroupsOfUnknownDevicesAreEmpty()
{
    const quint32 nDevice = SeedDevices("S COM1 1").first();
    SetDeviceGroups(nDevice, {"x", "y"});
    SetDeviceCurrentGroup(nDevice, "y");
    QCOMPARE(GetDeviceGroups(nDevice), (QStringList{"x", "y"}));
    QCOMPARE(GetDeviceCurrentGroup(nDevice), QString("y"));
    QVERIFY(GetDeviceGroups(nDevice + 1).isEmpty());
    QVERIFY(GetDeviceCurrentGroup(0xFFFFFFFF).isEmpty());
}

void TestSelectionStore::flowFilePath()
{
    QVERIFY(GetFlowFilePath().isEmpty());
    SetFlowFilePath("/data/line 1.klcc");
    QCOMPARE(GetFlowFilePath(), QString("/data/line 1.klcc"));
}

QTEST_GUILESS_MAIN(TestSelectionStore)
#include "tst_selectionstore.moc"

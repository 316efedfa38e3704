/*
 * Checks the project's device store through its public functions: adding, naming, changing,
 * deleting, ordering and looking up devices, and the channel queries that depend on them. Most
 * tests seed the store from a short text such as "S COM1 1; M COM2 1", call one operation and then
 * read the result back through the store's getters. The containers are process-wide state, so they
 * are emptied before each test function and each data row. Because of that, rows can rely on IDs
 * starting at 1 in seed order. A few tests write straight into the containers to create states
 * that the add functions would not produce, and they hold the matching mutex while doing so.
 */
#include "storefixture.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/projectstore.h"
#include "model/storecontainers.h"

#include <QtTest>

using namespace storefixture;

typedef QList<quint32> IdList;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it supplies the rows for the slot of the same name, which then runs once per row.
class TestDeviceStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. Language 1 selects the English message table, which
    // failureTextsAreTheEnglishMessages compares with literal text.
    void initTestCase() { g_stSysPara.Language = 1; }
    // Qt Test calls this before each data row as well, not just before each function. Without it,
    // devices from one row would take units and IDs that the next row expects to be free.
    void init() { ClearProjectCfg(); }

    void addDeviceCfgsChecksUnitsAndChannels_data();
    void addDeviceCfgsChecksUnitsAndChannels();
    void addDeviceCfgsFillsAFreeChannelWithAllUnits();
    void newDevicesTakeTheDefaults();
    void failureTextsAreTheEnglishMessages();
    void defaultNames_data();
    void defaultNames();
    void modifyModbusDeviceCfg_data();
    void modifyModbusDeviceCfg();
    void modifyHostDeviceChangesOnlyItsName();
    void advancedParametersKeepTheIdentity();
    void deletingTheLargestIdFreesItWithNothingLeft();
    void newDeviceIdNeverRepeatsNearTheReservedRange_data();
    void newDeviceIdNeverRepeatsNearTheReservedRange();
    void readsRegroupByFirstChannel();
    void moves_data();
    void moves();
    void userCommandListsPerDevice();
    void unknownIdsAnswerEmptyAndChangeNothing_data();
    void unknownIdsAnswerEmptyAndChangeNothing();
    void channelQueriesListComThenNetworkChannels();
    void compatibleChannelsCarryNoOtherType();
    void clearEmptiesEveryContainer();
};

void TestDeviceStore::addDeviceCfgsChecksUnitsAndChannels_data()
{
    QTest::addColumn<QString>("strSeed");
    QTest::addColumn<QStringList>("lstPorts");
    QTest::addColumn<quint32>("nType");
    QTest::addColumn<quint16>("nFirst");
    QTest::addColumn<quint16>("nLast");
    QTest::addColumn<int>("nMsgID");       // 0: "OK"
    QTest::addColumn<QList<int>>("lstAddedUnits");

    const quint32 S = DEV_TYPE_MB_SLAVE;
    const quint32 M = DEV_TYPE_MB_MASTER;
    // In these rows an expected message means that nothing is added at all. Here first unit 5 is
    // above last unit 3.
    QTest::newRow("last below first") << "" << QStringList{"COM1"} << S << quint16(5) << quint16(3) << 324 << QList<int>{};
    QTest::newRow("last unit 256") << "" << QStringList{"COM1"} << S << quint16(0) << quint16(256) << 325 << QList<int>{};
    // First and last are equal, so the order check passes and the upper limit of 255 has to refuse
    // the call. A quint16 counter running up to and including 65535 would wrap to 0 and never end.
    QTest::newRow("both units 65535") << "" << QStringList{"COM1"} << S << quint16(65535) << quint16(65535) << 325 << QList<int>{};
    QTest::newRow("no channel") << "" << QStringList{} << S << quint16(1) << quint16(1) << 328 << QList<int>{};
    QTest::newRow("master onto slave channel") << "S COM1 9" << QStringList{"COM1"} << M << quint16(1) << quint16(1) << 326 << QList<int>{};
    // COM1 is free, but the master on COM2 is enough to refuse the whole call. A channel carries
    // either masters or slaves, not both.
    QTest::newRow("slave where one of two channels has masters") << "M COM2 9" << QStringList{"COM1", "COM2"} << S << quint16(1) << quint16(1) << 326 << QList<int>{};
    // A taken unit inside the range is not an error as long as another one is free: with 2 in use,
    // 1 to 3 adds 1 and 3 and still answers "OK".
    QTest::newRow("taken unit skipped") << "S COM1 2" << QStringList{"COM1"} << S << quint16(1) << quint16(3) << 0 << QList<int>{1, 3};
    QTest::newRow("all units taken") << "S COM1 1; S COM1 2; S COM1 3" << QStringList{"COM1"} << S << quint16(1) << quint16(3) << 327 << QList<int>{};
    // A new device sits on both channels, so its unit must be free on both. Unit 4 is held on COM2
    // alone and is still skipped, which leaves 5.
    QTest::newRow("unit taken on a second channel") << "S COM2 4" << QStringList{"COM1", "COM2"} << S << quint16(4) << quint16(5) << 0 << QList<int>{5};
    // Units are unique per channel, not across the project, so 4 on COM2 does not block 4 on COM1.
    QTest::newRow("same unit on another channel") << "S COM2 4" << QStringList{"COM1"} << S << quint16(4) << quint16(4) << 0 << QList<int>{4};
    QTest::newRow("unit 255") << "" << QStringList{"NET001"} << M << quint16(255) << quint16(255) << 0 << QList<int>{255};
}

void TestDeviceStore::addDeviceCfgsChecksUnitsAndChannels()
{
    QFETCH(QString, strSeed);
    QFETCH(QStringList, lstPorts);
    QFETCH(quint32, nType);
    QFETCH(quint16, nFirst);
    QFETCH(quint16, nLast);
    QFETCH(int, nMsgID);
    QFETCH(QList<int>, lstAddedUnits);
    const IdList lstBefore = SeedDevices(strSeed);

    IdList lstNew{77}; // the out list is appended to, never cleared
    const QString strResult = AddDeviceCfgs(lstPorts, lstNew, nType, nFirst, nLast);

    QCOMPARE(strResult, nMsgID ? GetMsgText(nMsgID) : QString("OK"));
    // For a failing row this proves that the out list still holds only the 77. QCOMPARE leaves the
    // function on a mismatch, so the loop below cannot index past the end.
    QCOMPARE(lstNew.size(), 1 + lstAddedUnits.size());
    for (int i = 0; i < lstAddedUnits.size(); ++i) {
        DEVICE_PARA_S stCfg;
        // Index 0 is the 77 put in beforehand, so the device for the first added unit is at index
        // 1.
        QVERIFY(GetDeviceCfg(lstNew.at(i + 1), stCfg));
        QCOMPARE(int(stCfg.Addr), lstAddedUnits.at(i));
        QCOMPARE(stCfg.PORTS, lstPorts);
        QCOMPARE(stCfg.DeviceType, nType);
    }
    // The store must grow by exactly the reported devices; a refused call must leave the count as
    // it was.
    QCOMPARE(DeviceOrder().size(), lstBefore.size() + lstAddedUnits.size());
}

void TestDeviceStore::addDeviceCfgsFillsAFreeChannelWithAllUnits()
{
    IdList lstNew;
    QCOMPARE(AddDeviceCfgs({"COM1"}, lstNew, DEV_TYPE_MB_SLAVE, 0, 255), QString("OK"));
    // Units 0 to 255 inclusive make 256 devices. The store was empty, so their IDs run from 1 to
    // 256, one above the unit number.
    QCOMPARE(lstNew.size(), 256);
    QCOMPARE(lstNew.first(), 1u);
    QCOMPARE(lstNew.last(), 256u);
    QCOMPARE(GetDeviceName(lstNew.first()), QString("[S]COM1-000"));
    QCOMPARE(GetDeviceName(lstNew.last()), QString("[S]COM1-255"));
    // With the whole range in use, the same call has no unit left to add and reports that instead
    // of answering "OK" with nothing done.
    QCOMPARE(AddDeviceCfgs({"COM1"}, lstNew, DEV_TYPE_MB_SLAVE, 0, 255), GetMsgText(327));
}

void TestDeviceStore::newDevicesTakeTheDefaults()
{
    const IdList lstIDs = SeedDevices("M COM1 3; H Pump");
    // A Modbus master and a host device go through the same checks, because these defaults do not
    // depend on the device type.
    for (quint32 nID : lstIDs) {
        DEVICE_PARA_S stCfg;
        QVERIFY(GetDeviceCfg(nID, stCfg));
        QCOMPARE(stCfg.CRCByteOder, quint16(1));
        QCOMPARE(stCfg.PackWay, quint16(1));
        QCOMPARE(stCfg.RegGap, quint16(5));
        QCOMPARE(stCfg.BitGap, quint16(0));
        QCOMPARE(stCfg.mr_reg, quint16(125));
        QCOMPARE(stCfg.mr_bit, quint16(2000));
        QCOMPARE(stCfg.BindMode, quint16(0));
        QVERIFY(stCfg.GROUPS.isEmpty());
    }
    DEVICE_PARA_S stHost;
    QVERIFY(GetDeviceCfg(lstIDs.at(1), stHost));
    QCOMPARE(stHost.Name, QString("Pump"));
    // A host device has no real channel: its list holds the fixed word HOST and its unit is 0.
    QCOMPARE(stHost.PORTS, QStringList{"HOST"});
    QCOMPARE(stHost.DeviceType, quint32(DEV_TYPE_HOST));
    QCOMPARE(stHost.Addr, quint16(0));
}

void TestDeviceStore::failureTextsAreTheEnglishMessages()
{
    IdList lstNew;
    // The other tests compare with GetMsgText itself, so a wrong language or text would go
    // unnoticed there. Literal strings pin the wording.
    QCOMPARE(AddDeviceCfgs({"COM1"}, lstNew, DEV_TYPE_MB_SLAVE, 5, 3),
             QString("Failed to add device, start unit should be less than or equal to end unit!"));
    DEVICE_PARA_S stCfg;
    // The store is empty, so 42 is unknown. Name and channel are filled in because an empty one is
    // refused with a different message.
    stCfg.ID = 42;
    stCfg.Name = "x";
    stCfg.PORTS = QStringList{"COM1"};
    QCOMPARE(ModifyDeviceCfg(stCfg), QString("Failed to modify device parameters, device not found!"));
}

void TestDeviceStore::defaultNames_data()
{
    QTest::addColumn<quint32>("nType");
    QTest::addColumn<QStringList>("lstPorts");
    QTest::addColumn<quint16>("nUnit");
    QTest::addColumn<QString>("strName");
    QTest::newRow("master") << 1u << QStringList{"COM3"} << quint16(7) << "[M]COM3-007";
    QTest::newRow("slave") << 2u << QStringList{"COM3"} << quint16(7) << "[S]COM3-007";
    // With more than one channel, a slave's name uses the first channel followed by "e"; the
    // second channel does not appear.
    QTest::newRow("slave on two channels") << 2u << QStringList{"COM3", "COM4"} << quint16(7) << "[S]COM3e-007";
    // An empty result means that no default name exists for this combination. Callers must expect
    // that, as the last row of modifyModbusDeviceCfg_data shows.
    QTest::newRow("master on two channels") << 1u << QStringList{"COM3", "COM4"} << quint16(7) << "";
    QTest::newRow("master without channel") << 1u << QStringList{} << quint16(7) << "";
    QTest::newRow("host") << 4u << QStringList{"HOST"} << quint16(0) << "";
    QTest::newRow("unknown type") << 3u << QStringList{"COM3"} << quint16(7) << "";
    // Three digits is a minimum width, not a cut: 7 becomes 007, while 1000 keeps its four digits.
    QTest::newRow("unit wider than three digits") << 2u << QStringList{"NET001"} << quint16(1000) << "[S]NET001-1000";
}

void TestDeviceStore::defaultNames()
{
    QFETCH(quint32, nType);
    QFETCH(QStringList, lstPorts);
    QFETCH(quint16, nUnit);
    QFETCH(QString, strName);
    QCOMPARE(MakeDefaultDeviceName(nType, lstPorts, nUnit), strName);
}

void TestDeviceStore::modifyModbusDeviceCfg_data()
{
    // The first seeded device is changed; "=" keeps a field, -1 keeps a number.
    QTest::addColumn<QString>("strSeed");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strPorts");
    QTest::addColumn<int>("nAddr");
    QTest::addColumn<int>("nBindMode");
    QTest::addColumn<int>("nBindDevice");
    QTest::addColumn<int>("nMsgID");
    QTest::addColumn<QString>("strStoredName");

    // The test always alters PackWay too, so this row also shows that a difference in a field the
    // call does not take over still counts as no change.
    QTest::newRow("no change") << "S COM1 1" << "=" << "=" << -1 << -1 << -1 << 337 << "[S]COM1-001";
    QTest::newRow("only the bound device") << "S COM1 1" << "=" << "=" << -1 << -1 << 5 << 0 << "[S]COM1-001";
    // Bind mode is refused on a master, while the next row accepts it on a slave.
    QTest::newRow("bind mode on a master") << "M COM1 1" << "=" << "=" << -1 << 1 << -1 << 336 << "[M]COM1-001";
    QTest::newRow("bind mode on a slave") << "S COM1 1" << "=" << "=" << -1 << 2 << -1 << 0 << "[S]COM1-001";
    QTest::newRow("unit 256") << "S COM1 1" << "=" << "=" << 256 << -1 << -1 << 333 << "[S]COM1-001";
    QTest::newRow("empty name") << "S COM1 1" << "" << "=" << -1 << -1 << -1 << 332 << "[S]COM1-001";
    // Splitting an empty text with empty parts skipped gives a list with no entries, which is
    // refused just like an empty name.
    QTest::newRow("empty channel list") << "S COM1 1" << "=" << "" << -1 << -1 << -1 << 332 << "[S]COM1-001";
    // Asking for a unit held by another device on the same channel gives 335. When the unit stays
    // and an added channel already has it, the answer is 331, as two rows further down.
    QTest::newRow("unit taken") << "S COM1 1; S COM1 2" << "=" << "=" << 2 << -1 << -1 << 335 << "[S]COM1-001";
    QTest::newRow("channel of masters") << "S COM1 1; M COM2 1" << "=" << "COM1+COM2" << -1 << -1 << -1 << 330 << "[S]COM1-001";
    QTest::newRow("added channel has the unit") << "S COM1 1; S COM2 1" << "=" << "COM1+COM2" << -1 << -1 << -1 << 331 << "[S]COM1-001";
    // The request still carries the old name [S]COM1-001. As that is the default for the old unit,
    // it is rebuilt for unit 5 instead of being kept as a user's choice.
    QTest::newRow("default name follows the unit") << "S COM1 1" << "=" << "=" << 5 << -1 << -1 << 0 << "[S]COM1-005";
    QTest::newRow("default name follows the channels") << "S COM3 7" << "=" << "COM3+COM4" << -1 << -1 << -1 << 0 << "[S]COM3e-007";
    // Pump is not a default name, so the change of unit leaves it alone.
    QTest::newRow("user name kept") << "S COM1 1 =Pump" << "=" << "=" << 9 << -1 << -1 << 0 << "Pump";
    QTest::newRow("requested name wins") << "S COM1 1" << "Boiler" << "=" << 9 << -1 << -1 << 0 << "Boiler";
    QTest::newRow("rename only") << "M COM1 1" << "Boiler" << "=" << -1 << -1 << -1 << 0 << "Boiler";
    // A master on two channels has no default name. The old name must stay, since renewing it
    // would store an empty one.
    QTest::newRow("master onto two channels keeps its name") << "M COM1 1" << "=" << "COM1+COM2" << -1 << -1 << -1 << 0 << "[M]COM1-001";
}

void TestDeviceStore::modifyModbusDeviceCfg()
{
    QFETCH(QString, strSeed);
    QFETCH(QString, strName);
    QFETCH(QString, strPorts);
    QFETCH(int, nAddr);
    QFETCH(int, nBindMode);
    QFETCH(int, nBindDevice);
    QFETCH(int, nMsgID);
    QFETCH(QString, strStoredName);
    // Later devices in the seed only serve as obstacles, for example by holding a unit or a
    // channel.
    const quint32 nID = SeedDevices(strSeed).first();

    DEVICE_PARA_S stBefore;
    QVERIFY(GetDeviceCfg(nID, stBefore));
    DEVICE_PARA_S stCfg = stBefore;
    stCfg.PackWay = 2; // not one of the fields a change takes over
    if (strName != "=")
        stCfg.Name = strName;
    if (strPorts != "=")
        stCfg.PORTS = strPorts.split('+', Qt::SkipEmptyParts);
    if (nAddr >= 0)
        stCfg.Addr = quint16(nAddr);
    if (nBindMode >= 0)
        stCfg.BindMode = quint16(nBindMode);
    if (nBindDevice >= 0)
        stCfg.BindDeviceID = quint32(nBindDevice);

    QCOMPARE(ModifyDeviceCfg(stCfg), nMsgID ? GetMsgText(nMsgID) : QString("OK"));

    DEVICE_PARA_S stAfter;
    QVERIFY(GetDeviceCfg(nID, stAfter));
    QCOMPARE(stAfter.Name, strStoredName);
    QCOMPARE(stAfter.PackWay, stBefore.PackWay);
    // A refused change must leave the stored record whole, so the expected values come from the
    // copy taken before the call. The name has its own column because a successful change may
    // derive it.
    const DEVICE_PARA_S &stExpected = nMsgID ? stBefore : stCfg;
    QCOMPARE(stAfter.PORTS, stExpected.PORTS);
    QCOMPARE(stAfter.Addr, stExpected.Addr);
    QCOMPARE(stAfter.BindMode, stExpected.BindMode);
    QCOMPARE(stAfter.BindDeviceID, stExpected.BindDeviceID);
}

void TestDeviceStore::modifyHostDeviceChangesOnlyItsName()
{
    const quint32 nID = SeedDevices("H Tank").first();
    DEVICE_PARA_S stCfg;
    QVERIFY(GetDeviceCfg(nID, stCfg));
    stCfg.Name = "Tank 2";
    // Channel, unit and both modes differ from the stored values on purpose. For a host device
    // they are ignored rather than refused, so the call still answers "OK".
    stCfg.PORTS = QStringList{"COM1"};
    stCfg.Addr = 12;
    stCfg.BindMode = 1;
    stCfg.AddrUIMode = 1;

    QCOMPARE(ModifyDeviceCfg(stCfg), QString("OK"));

    DEVICE_PARA_S stAfter;
    QVERIFY(GetDeviceCfg(nID, stAfter));
    QCOMPARE(stAfter.Name, QString("Tank 2"));
    QCOMPARE(stAfter.PORTS, QStringList{"HOST"});
    QCOMPARE(stAfter.Addr, quint16(0));
    QCOMPARE(stAfter.AddrUIMode, quint16(0));
    QCOMPARE(stAfter.BindMode, quint16(0));
}

void TestDeviceStore::advancedParametersKeepTheIdentity()
{
    const quint32 nID = SeedDevices("S COM1 4").first();
    // Gives the device a real group list, so that the attempt to replace it with "x" below would
    // show.
    SetDeviceGroups(nID, {"g1"});
    DEVICE_PARA_S stCfg;
    QVERIFY(GetDeviceCfg(nID, stCfg));
    // The fields from here to GROUPS identify or bind the device and must survive the call. Those
    // after it are the advanced parameters expected to be stored.
    stCfg.Name = "other";
    stCfg.PORTS = QStringList{"COM9"};
    stCfg.DeviceType = 1;
    stCfg.Addr = 99;
    stCfg.BindMode = 2;
    stCfg.BindDeviceID = 8;
    stCfg.GROUPS = QStringList{"x"};
    stCfg.cGp = "g1";
    stCfg.mr_reg = 10;
    stCfg.AddrOffset = -1;

    SetDeviceAdvCfg(stCfg);

    DEVICE_PARA_S stAfter;
    QVERIFY(GetDeviceCfg(nID, stAfter));
    QCOMPARE(stAfter.Name, QString("[S]COM1-004"));
    QCOMPARE(stAfter.PORTS, QStringList{"COM1"});
    QCOMPARE(stAfter.DeviceType, quint32(2));
    QCOMPARE(stAfter.Addr, quint16(4));
    QCOMPARE(stAfter.BindMode, quint16(0));
    QCOMPARE(stAfter.BindDeviceID, 0u);
    QCOMPARE(stAfter.GROUPS, QStringList{"g1"});
    QCOMPARE(stAfter.cGp, QString("g1"));
    QCOMPARE(stAfter.mr_reg, quint16(10));
    // The offset is signed, so -1 must come back as -1 and not as 65535.
    QCOMPARE(stAfter.AddrOffset, qint16(-1));

    stCfg.ID = 999; // unknown: nothing changes, nothing is added
    SetDeviceAdvCfg(stCfg);
    QCOMPARE(DeviceOrder(), IdList{nID});
}

void TestDeviceStore::deletingTheLargestIdFreesItWithNothingLeft()
{
    const IdList lstIDs = SeedDevices("S COM1 1; S COM1 2");
    const quint32 nLast = lstIDs.last();
    // Data points, commands and history entries are kept by device ID, apart from the device
    // record. Each is filled here so that a leftover in one of them would be found.
    AppendDataPoints(nLast, {DataPoint(2, 0)});
    SetDeviceSelfCmds(nLast, {SELF_CMD_PARA_S{1, 1, "0300000001", "read", 100, 0}});
    AddHisDataCfg(nLast, 1);

    DeleteDeviceCfg(nLast);
    const quint32 nNew = SeedDevices("S COM1 2").first();

    // A new ID is the largest plus one: after 2 is deleted, 1 remains and 2 is given out again.
    // Anything left under 2 would silently belong to the new device.
    QCOMPARE(nNew, nLast);
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(!GetDeviceDataCfgs(nNew, lstData));
    QList<SELF_CMD_PARA_S> lstCmds;
    QVERIFY(!GetDeviceSelfCmds(nNew, lstCmds));
    QList<quint32> lstHis;
    QVERIFY(!GetDeviceHisDataCfg(nNew, lstHis));
}

void TestDeviceStore::newDeviceIdNeverRepeatsNearTheReservedRange_data()
{
    QTest::addColumn<IdList>("lstStored");
    QTest::addColumn<quint32>("nExpected");
    QTest::newRow("empty") << IdList{} << 1u;
    // Gaps are not filled: 3 and 4 are free, yet the answer is 6.
    QTest::newRow("largest plus one") << IdList{1, 2, 5} << 6u;
    QTest::newRow("last id below the reserved range") << IdList{3, 0xFFFFEFFE} << 0xFFFFEFFFu;
    // One more than 0xFFFFEFFF would be 0xFFFFF000, the start of the reserved range, so the answer
    // falls back to 8, the free successor of 7.
    QTest::newRow("largest at the limit") << IdList{7, 0xFFFFEFFF, 2} << 8u;
    // The successors of 2 and 1 are 3 and 2, both stored already; 4, after 3, is the first that is
    // free.
    QTest::newRow("a successor held earlier in the list") << IdList{2, 1, 3, 0xFFFFEFFF} << 4u;
    QTest::newRow("reserved id from a profile") << IdList{0xFFFFF003} << 1u;
    // Adding one to 0xFFFFFFFF wraps to 0, which is not a usable ID, so the answer is 2, after the
    // stored 1.
    QTest::newRow("largest unsigned id") << IdList{0xFFFFFFFF, 1} << 2u;
    QTest::newRow("every successor taken") << IdList{0xFFFFFFFF, 0xFFFFEFFF, 1, 2} << 3u;
}

void TestDeviceStore::newDeviceIdNeverRepeatsNearTheReservedRange()
{
    QFETCH(IdList, lstStored);
    QFETCH(quint32, nExpected);
    for (quint32 nID : lstStored) {
        DEVICE_PARA_S stCfg;
        stCfg.ID = nID;
        // The lock lives for one pass of the loop and is released before NewDeviceID runs, so it
        // cannot block a store function that takes the same mutex.
        QMutexLocker objLock(&store::g_mtxDeviceCfg); // as the profile reader fills it
        store::g_lstDeviceCfg.append(stCfg);
    }
    QCOMPARE(NewDeviceID(), nExpected);
    QVERIFY(nExpected < 0xFFFFF000u);
    QVERIFY(!lstStored.contains(nExpected));
}

void TestDeviceStore::readsRegroupByFirstChannel()
{
    // COM2's second device sits after a COM1 device; one without channels stays alone.
    const IdList lstIDs = SeedDevices("S COM2 1; S COM1 1; S COM2+COM3 2; S COM1 2");
    DEVICE_PARA_S stLoose;
    stLoose.ID = 50;
    {
        QMutexLocker objLock(&store::g_mtxDeviceCfg);
        store::g_lstDeviceCfg.insert(1, stLoose);
    }
    // Stored order is 1, 50, 2, 3, 4. Device 3 has COM2 as its first channel and moves up behind
    // 1; the groups keep the order in which they first appear. The extra parentheses stop the
    // macro from splitting the list at its commas.
    QCOMPARE(DeviceOrder(), (IdList{lstIDs[0], lstIDs[2], 50, lstIDs[1], lstIDs[3]}));
    // COM3 is only the second channel of device 3. Lookups by channel search the whole list, while
    // the grouping above looks at the first entry.
    QCOMPARE(GetPortDeviceType("COM3"), quint32(DEV_TYPE_MB_SLAVE));
    QCOMPARE(GetPortDeviceType("COM9"), 0u);
    QCOMPARE(GetDeviceIDByPortAddr("COM3", 2), lstIDs[2]);
    QCOMPARE(GetDeviceIDByPortAddr("COM3", 1), 0u);
}

void TestDeviceStore::moves_data()
{
    // Devices a1 a2 on COM1, b1 b2 on COM2, c1 on COM3 (IDs 1 to 5).
    QTest::addColumn<QString>("strMove");
    QTest::addColumn<QString>("strPort");
    QTest::addColumn<quint32>("nDevice");
    QTest::addColumn<IdList>("lstOrder");
    QTest::newRow("device down") << "device down" << "COM1" << 1u << IdList{2, 1, 3, 4, 5};
    // A device moves only among those of its own channel, so the last one on COM1 does not change
    // places with the first on COM2.
    QTest::newRow("last of its channel down") << "device down" << "COM1" << 2u << IdList{1, 2, 3, 4, 5};
    QTest::newRow("device up") << "device up" << "COM2" << 4u << IdList{1, 2, 4, 3, 5};
    QTest::newRow("first of its channel up") << "device up" << "COM2" << 3u << IdList{1, 2, 3, 4, 5};
    QTest::newRow("unknown device") << "device down" << "COM1" << 99u << IdList{1, 2, 3, 4, 5};
    // A block moves past the whole neighbouring block, not past a single device: 1 2 and 3 4
    // change places. Block moves ignore the device column, hence the 0.
    QTest::newRow("block down") << "block down" << "COM1" << 0u << IdList{3, 4, 1, 2, 5};
    QTest::newRow("last block down") << "block down" << "COM3" << 0u << IdList{1, 2, 3, 4, 5};
    QTest::newRow("block up") << "block up" << "COM2" << 0u << IdList{3, 4, 1, 2, 5};
    // Blocks may differ in size: the single device 5 passes both 3 and 4.
    QTest::newRow("single-device block up") << "block up" << "COM3" << 0u << IdList{1, 2, 5, 3, 4};
    QTest::newRow("first block up") << "block up" << "COM1" << 0u << IdList{1, 2, 3, 4, 5};
    QTest::newRow("unknown channel up") << "block up" << "COM7" << 0u << IdList{1, 2, 3, 4, 5};
}

void TestDeviceStore::moves()
{
    QFETCH(QString, strMove);
    QFETCH(QString, strPort);
    QFETCH(quint32, nDevice);
    QFETCH(IdList, lstOrder);
    SeedDevices("S COM1 1; S COM1 2; S COM2 1; S COM2 2; S COM3 1");

    if (strMove == "device down")
        MoveDeviceDown(strPort, nDevice);
    else if (strMove == "device up")
        MoveDeviceUp(strPort, nDevice);
    else if (strMove == "block down")
        MovePortDevicesDown(strPort);
    else
        MovePortDevicesUp(strPort);

    QCOMPARE(DeviceOrder(), lstOrder);
}

void TestDeviceStore::userCommandListsPerDevice()
{
    QList<SELF_CMD_PARA_S> lstCmds{SELF_CMD_PARA_S{1, 1, "0300000002", "a", 500, 10}};
    // No list was ever set for device 3, so the call fails and must leave the caller's list with
    // its one entry.
    QVERIFY(!GetDeviceSelfCmds(3, lstCmds));
    QCOMPARE(lstCmds.size(), 1);

    // An empty list that was set differs from no list at all: the read now succeeds and clears the
    // caller's old entry.
    SetDeviceSelfCmds(3, {});
    QVERIFY(GetDeviceSelfCmds(3, lstCmds));
    QVERIFY(lstCmds.isEmpty());

    // Setting replaces the stored list, and reading replaces the caller's; neither appends.
    SetDeviceSelfCmds(3, {SELF_CMD_PARA_S{0, 2, "0500010000", "b", 1000, 0}});
    QVERIFY(GetDeviceSelfCmds(3, lstCmds));
    QCOMPARE(lstCmds.size(), 1);
    QCOMPARE(lstCmds.first().cmd, QString("0500010000"));
}

void TestDeviceStore::unknownIdsAnswerEmptyAndChangeNothing_data()
{
    QTest::addColumn<quint32>("nID");
    QTest::newRow("zero") << 0u;
    QTest::newRow("never used") << 999u;
    QTest::newRow("first reserved") << 0xFFFFF000u;
    QTest::newRow("self data range") << 0xFFFFF001u;
    QTest::newRow("largest") << 0xFFFFFFFFu;
}

void TestDeviceStore::unknownIdsAnswerEmptyAndChangeNothing()
{
    QFETCH(quint32, nID);
    SeedDevices("S COM1 1; M COM2 1");
    QList<DEVICE_PARA_S> lstBefore;
    GetDeviceCfgs(lstBefore);

    DEVICE_PARA_S stCfg;
    stCfg.Name = "untouched";
    QVERIFY(!GetDeviceCfg(nID, stCfg));
    // A failed read must not touch the caller's record.
    QCOMPARE(stCfg.Name, QString("untouched"));
    QVERIFY(!IsDeviceCfgExist(nID));
    QVERIFY(GetDeviceName(nID).isEmpty());
    // An unknown device gives -1 here, whereas a channel without devices gives 0 from
    // GetPortDeviceType.
    QCOMPARE(GetDeviceType(nID), -1);
    QVERIFY(GetDevicePortNames(nID).isEmpty());
    QVERIFY(GetCompatiblePortNames(nID).isEmpty());
    QVERIFY(RenewDefaultDeviceName(nID, {"COM1"}, 1).isEmpty());
    QVERIFY(GetDeviceGroups(nID).isEmpty());
    QVERIFY(GetDeviceCurrentGroup(nID).isEmpty());

    stCfg.ID = nID;
    stCfg.PORTS = QStringList{"COM1"};
    stCfg.Addr = 7;
    // ID 0 counts as a missing field and gives 332, like an empty name. Other unknown IDs give
    // 334. Name, channel and unit are valid, so the ID alone decides the answer.
    QCOMPARE(ModifyDeviceCfg(stCfg), GetMsgText(nID ? 334 : 332));
    // None of these setters may add a record for an ID they do not find. They return nothing to
    // check, so the lists before and after are compared.
    SetDeviceCfg(stCfg);
    SetDeviceAdvCfg(stCfg);
    SetDeviceGroups(nID, {"g"});
    SetDeviceCurrentGroup(nID, "g");
    MoveDeviceDown("COM1", nID);
    MoveDeviceUp("COM2", nID);
    DeleteDeviceCfg(nID);

    QList<DEVICE_PARA_S> lstAfter;
    GetDeviceCfgs(lstAfter);
    QCOMPARE(lstAfter.size(), lstBefore.size());
    for (int i = 0; i < lstAfter.size(); ++i) {
        QCOMPARE(lstAfter.at(i).ID, lstBefore.at(i).ID);
        QCOMPARE(lstAfter.at(i).Name, lstBefore.at(i).Name);
        QVERIFY(lstAfter.at(i).GROUPS.isEmpty());
    }
}

void TestDeviceStore::channelQueriesListComThenNetworkChannels()
{
    {
        // The store functions hand out the container itself, so the caller has to hold the mutex.
        // The block ends before SetNetLinkCfg is called.
        QMutexLocker objLock(&PortCfgMutex());
        COM_PORT_PARA_S stCom;
        stCom.Name = "COM1";
        stCom.Remarks = "gone";
        ComPortCfgStore().append(stCom);
        // The same variable is reused: the first append stored a copy, so COM1 keeps its own name
        // and stays marked as not present.
        stCom.Name = "COM2";
        stCom.Remarks = "plugged";
        stCom.bPresent = 1;
        ComPortCfgStore().append(stCom);
    }
    NET_LINK_PARA_S stNet;
    stNet.Name = "NET001";
    stNet.Remarks = "plc";
    QVERIFY(SetNetLinkCfg(stNet));

    const QList<PORT_INFO_PAIR> lstAll{{"COM1", "gone"}, {"COM2", "plugged"}, {"NET001", "plc"}};
    QCOMPARE(GetAllPortInfos(), lstAll);
    // COM1 drops out because it is not present. The network channel has no such mark set and is
    // listed all the same.
    const QList<PORT_INFO_PAIR> lstPresent{{"COM2", "plugged"}, {"NET001", "plc"}};
    QCOMPARE(GetPresentPortInfos(), lstPresent);
    QCOMPARE(GetPortRemarks("NET001"), QString("plc"));
    QCOMPARE(GetPortRemarks("COM1"), QString("gone"));
    QVERIFY(GetPortRemarks("COM9").isEmpty());
}

void TestDeviceStore::compatibleChannelsCarryNoOtherType()
{
    for (const char *pName : {"COM1", "COM2", "COM3"}) {
        NET_LINK_PARA_S stNet; // the name alone matters here
        stNet.Name = QString(pName);
        // Taken anew on each pass and released before SeedDevices starts.
        QMutexLocker objLock(&PortCfgMutex());
        NetLinkCfgStore().append(stNet);
    }
    const IdList lstIDs = SeedDevices("S COM1 1; M COM2 1");

    // The slave on COM1 may use its own channel and the empty COM3, but not COM2, which carries a
    // master. The next line is the mirror case.
    QCOMPARE(GetCompatiblePortNames(lstIDs[0]), (QStringList{"COM1", "COM3"}));
    QCOMPARE(GetCompatiblePortNames(lstIDs[1]), (QStringList{"COM2", "COM3"}));
    // One clashing channel in the list is enough, and an empty list clashes with nothing.
    QVERIFY(IsPortUsedByOtherType({"COM3", "COM2"}, DEV_TYPE_MB_SLAVE));
    QVERIFY(!IsPortUsedByOtherType({}, DEV_TYPE_MB_SLAVE));
    QVERIFY(IsUnitUsedOnPorts({"COM1"}, 1));
    QVERIFY(!IsUnitUsedOnPorts({}, 1));
    QVERIFY(!IsUnitUsedOnPorts({"COM1"}, 2));
}

void TestDeviceStore::clearEmptiesEveryContainer()
{
    const quint32 nID = SeedDevices("S COM1 1").first();
    AppendDataPoints(nID, {DataPoint(2, 0)});
    // Even an empty list counts as an entry, so the failing read after the clear proves that the
    // entry itself is gone.
    SetDeviceSelfCmds(nID, {});
    AddHisDataCfg(nID, 1);
    AddCurveDataCfg(CURVE_DATA_PARA_S{0, nID, 1, 0, "#ff0000"});
    ALARM_PARA_S stAlarm;
    AddAlarmCfg(stAlarm);
    SetAlarmTypeList({"t"});
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    PAGE_PARA_S stPage;
    AddPageCfg(stPage);
    CHIP_PARA_S stChip;
    AddChipCfg(stChip);
    SetFlowFilePath("/tmp/a.klcc");
    NET_LINK_PARA_S stNet;
    stNet.Name = "NET001";
    SetNetLinkCfg(stNet);

    // The same call runs before each test, so a container missed here would also carry data from
    // one test into the next.
    ClearProjectCfg();

    QVERIFY(DeviceOrder().isEmpty());
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(!GetDeviceDataCfgs(nID, lstData));
    QList<SELF_CMD_PARA_S> lstCmds;
    QVERIFY(!GetDeviceSelfCmds(nID, lstCmds));
    QCOMPARE(GetHisDataCfgCount(), 0);
    QList<CURVE_DATA_PARA_S> lstCurves;
    GetCurveDataCfgs(lstCurves);
    QVERIFY(lstCurves.isEmpty());
    QCOMPARE(GetAlarmCfgCount(), 0);
    QVERIFY(GetAlarmTypeList().isEmpty());
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    QVERIFY(lstLinks.isEmpty());
    QVERIFY(GetPageCfgList().isEmpty());
    QCOMPARE(GetChipCfgCount(), 0);
    QVERIFY(GetFlowFilePath().isEmpty());
    // Covers the network channel stored above, since this list joins COM and network channels.
    QVERIFY(GetAllPortInfos().isEmpty());
}

// Starts the tests without a GUI application object, so no display is needed. The .moc include
// must follow because the Q_OBJECT class is declared in a source file, and its generated code
// needs the full class.
QTEST_GUILESS_MAIN(TestDeviceStore)
#include "tst_devicestore.moc"

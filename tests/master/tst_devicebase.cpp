/*
 * Checks what a device does by itself, without a protocol: which channels it registers on, how its
 * state follows them, what it stores about itself, and how the device registry owns such objects.
 * A test writes a device configuration, builds a CDeviceBase from its ID and then moves it through
 * channel states set on a FakePortLink or through control commands. The outcome is read from the
 * link's records, the real-value store and the state signal. Configuration, store and registry are
 * shared by the whole process, so init() and cleanup() empty them around each test. The link has
 * to exist before a device is built, since registration happens in the constructor.
 */
#include "comm/portbase.h"
#include "device/devicebase.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "model/selfdata.h"
#include "store/storefixture.h"
#include "support/fakeportlink.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A device that counts the results its base lets through.
class CountingDevice : public CDeviceBase
{
public:
    using CDeviceBase::CDeviceBase;

    // Counts before the base decides, so a refused frame counts too. A count of zero therefore
    // shows that slRecvData() gave up before it even asked whose frame it was.
    bool IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData) override
    {
        ++nFrames;
        return CDeviceBase::IsMyFrame(strPortName, stData);
    }

    int nFrames = 0;
};

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

// Gives an empty text as long as no state was stored, which tells a device whose state never
// changed from one that returned to state 4.
QString StoredState(quint32 nDeviceID)
{
    return Store()->GetValue(nDeviceID, SELF_DATA_ID_STATUS);
}

// A master device on the channels, joined by "+".
quint32 MasterOn(const QString &strPorts, quint16 nUnit = 1)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs(strPorts.split('+'), lstIDs, DEV_TYPE_MB_MASTER, nUnit, nUnit);
    // value(0) gives 0 when no configuration was created, where first() would assert on the empty
    // list.
    return lstIDs.value(0);
}

} // namespace

class TestDeviceBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void registersOnChannelsUpToHost_data();
    void registersOnChannelsUpToHost();
    void missingConfigurationLeavesBareDevice();
    void selfDataWrittenAtStartAndStateOnlyOnChange();
    void sameStateTwiceAnnouncedOnce();
    void stoppedDeviceIgnoresChannelsAndResultsUntilStart();
    void lostChannelGivesInitialStateOnlyWhenNoneConnected();
    void refusedRegistrationRetriedOnStart();
    void updateAttrReregistersOnlyWhenChannelSetChanges_data();
    void updateAttrReregistersOnlyWhenChannelSetChanges();
    void controlCommandsOfTheBase();
    void frameFilterByChannelAndUnit_data();
    void frameFilterByChannelAndUnit();
    void registryFindsDeletesAndClears();
    void destructionLeavesEveryChannel();

private:
    // Made anew for each test, so its lists of registrations and disconnections start empty.
    // Devices are not handed this pointer; they get nothing but their ID.
    std::unique_ptr<FakePortLink> m_pLink;
};

void TestDeviceBase::init()
{
    ClearProjectCfg();
    Store()->Clear();
    m_pLink.reset(new FakePortLink);
}

// The devices go before the link because a device disconnects from its channels when it is
// destroyed and needs the link for that.
void TestDeviceBase::cleanup()
{
    ClearDeviceObjs();
    m_pLink.reset();
}

void TestDeviceBase::registersOnChannelsUpToHost_data()
{
    QTest::addColumn<QStringList>("lstPorts");
    QTest::addColumn<QStringList>("lstConnected");
    QTest::addColumn<QStringList>("lstRegistered");
    QTest::addColumn<int>("nState");
    QTest::addColumn<bool>("bListens");

    QTest::newRow("connected channel") << QStringList{"COM1"} << QStringList{"COM1"} << QStringList{"COM1"} << 0
                                       << true;
    // A closed channel is registered and listened to like an open one; the device just stays in
    // its initial state 4 until the channel reports a connection.
    QTest::newRow("closed channel") << QStringList{"COM1"} << QStringList{} << QStringList{"COM1"} << 4 << true;
    // The channel list is read up to the entry HOST. With nothing before it there is no channel to
    // register, and the device does not connect to the state signal either.
    QTest::newRow("host only") << QStringList{"HOST"} << QStringList{} << QStringList{} << 4 << false;
    // COM2 is connected but stands behind HOST, so it is not registered and cannot bring the
    // device to state 0.
    QTest::newRow("stops at host") << QStringList{"COM1", "HOST", "COM2"} << QStringList{"COM2"}
                                   << QStringList{"COM1"} << 4 << true;
    // The state after registration follows the last channel registered.
    QTest::newRow("last channel decides") << QStringList{"COM1", "COM2"} << QStringList{"COM1"}
                                          << QStringList{"COM1", "COM2"} << 4 << true;
}

void TestDeviceBase::registersOnChannelsUpToHost()
{
    QFETCH(QStringList, lstPorts);
    QFETCH(QStringList, lstConnected);
    QFETCH(QStringList, lstRegistered);
    QFETCH(int, nState);
    QFETCH(bool, bListens);

    // COM9 merely gets a configuration created. The list is replaced before the device is built,
    // so COM9 must not show up among the registrations.
    quint32 nID = MasterOn("COM9");
    DEVICE_PARA_S stCfg;
    QVERIFY(GetDeviceCfg(nID, stCfg));
    stCfg.PORTS = lstPorts;
    SetDeviceCfg(stCfg);
    // Written straight into the map, before the device exists and without a signal. The
    // constructor has to ask for the states itself.
    for (const QString &strPort : qAsConst(lstConnected))
        m_pLink->mapState[strPort] = PORT_STATE_CONNECTED;

    CDeviceBase objDevice(nID);
    QCOMPARE(m_pLink->lstRegistered, lstRegistered);
    QCOMPARE(int(objDevice.GetState()), nState);
    QCOMPARE(m_pLink->lstListeners.size(), bListens ? 1 : 0);
    if (!lstRegistered.isEmpty())
        QCOMPARE(m_pLink->mapWorkMode.value(lstRegistered.first()), quint16(PORT_WORK_MASTER));
}

// ID 42 has no configuration. The device still comes into being in state 4, but without channels
// and without an entry in the store, so GetDeviceValues() returns false and not an empty list.
void TestDeviceBase::missingConfigurationLeavesBareDevice()
{
    CDeviceBase objDevice(42);
    QCOMPARE(objDevice.GetState(), quint16(4));
    QVERIFY(objDevice.GetPortNames().isEmpty());
    QVERIFY(m_pLink->lstRegistered.isEmpty());
    DTL_DATA_VALUE objValues;
    QVERIFY(!Store()->GetDeviceValues(42, objValues));
}

void TestDeviceBase::selfDataWrittenAtStartAndStateOnlyOnChange()
{
    const quint32 nID = MasterOn("COM1", 7);
    CDeviceBase objDevice(nID);

    QCOMPARE(Store()->GetValue(nID, SELF_DATA_ID_NAME), QString("[M]COM1-007"));
    QCOMPARE(Store()->GetValue(nID, SELF_DATA_ID_TYPE), QString("1"));
    QCOMPARE(Store()->GetValue(nID, SELF_DATA_ID_UNIT), QString("7"));
    // The initial state 4 is not a change, so nothing is stored for it.
    QVERIFY(StoredState(nID).isEmpty());
    QVERIFY(Store()->GetValue(nID, SELF_DATA_ID_CTRL).isEmpty());

    // Going from 4 to 3 is the first real change, and with it the state reaches the store.
    objDevice.Stop();
    QCOMPARE(StoredState(nID), QString("3"));
}

void TestDeviceBase::sameStateTwiceAnnouncedOnce()
{
    const quint32 nID = MasterOn("COM1");
    CDeviceBase objDevice(nID);
    QSignalSpy objSpy(&objDevice, &CDeviceBase::siDeviceStateChanged);

    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    const qint64 nFirstStart = objDevice.GetStartTime();
    QVERIFY(nFirstStart > 0);
    // Lets the clock move on, so a start time wrongly taken again at the second report would
    // differ from the first.
    QTest::qWait(2);
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);

    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.at(0).at(0).value<quint32>(), nID);
    QCOMPARE(objSpy.at(0).at(1).value<quint16>(), quint16(0));
    QCOMPARE(objDevice.GetStartTime(), nFirstStart);
    QCOMPARE(StoredState(nID), QString("0"));
}

void TestDeviceBase::stoppedDeviceIgnoresChannelsAndResultsUntilStart()
{
    const quint32 nID = MasterOn("COM1");
    CountingDevice objDevice(nID);
    LINK_RECV_DATA_S stResult;
    stResult.nAddr = 1;

    objDevice.Stop();
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    objDevice.slRecvData("COM1", stResult);
    QCOMPARE(objDevice.GetState(), quint16(3));
    QCOMPARE(objDevice.nFrames, 0);

    // Starting reads the channel state afresh. COM1 connected while the device was stopped and
    // sends no second report, yet the state has to become 0.
    objDevice.ProcCtrlCMD(CTRL_CMD_START);
    QCOMPARE(objDevice.GetState(), quint16(0));
    objDevice.slRecvData("COM1", stResult);
    QCOMPARE(objDevice.nFrames, 1);

    // Changed in the map without a signal, so nothing but the reading done by Start() can find the
    // channel closed.
    m_pLink->mapState["COM1"] = PORT_STATE_CLOSED;
    objDevice.Start();
    QCOMPARE(objDevice.GetState(), quint16(4));
}

void TestDeviceBase::lostChannelGivesInitialStateOnlyWhenNoneConnected()
{
    const quint32 nID = MasterOn("COM1+COM2");
    CDeviceBase objDevice(nID);
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    m_pLink->SetPortState("COM2", PORT_STATE_CONNECTED);
    QCOMPARE(objDevice.GetState(), quint16(0));

    // One of two channels is lost and COM2 still carries the device, so state 0 stays. Only when
    // COM2 goes as well does it fall back to 4.
    m_pLink->SetPortState("COM1", PORT_STATE_FAULT);
    QCOMPARE(objDevice.GetState(), quint16(0));
    m_pLink->SetPortState("COM2", PORT_STATE_CLOSED);
    QCOMPARE(objDevice.GetState(), quint16(4));
    // A channel the device does not use changes nothing.
    m_pLink->SetPortState("COM3", PORT_STATE_CONNECTED);
    QCOMPARE(objDevice.GetState(), quint16(4));
}

void TestDeviceBase::refusedRegistrationRetriedOnStart()
{
    const quint32 nID = MasterOn("COM1");
    m_pLink->lstRefused << "COM1";
    // The expectation has to be set before the constructor prints the message, and the test fails
    // if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, "ERROR:Device Register Port Failed.[M]COM1-001:COM1");
    CDeviceBase objDevice(nID);
    QVERIFY(m_pLink->lstRegistered.isEmpty());

    m_pLink->lstRefused.clear();
    m_pLink->mapState["COM1"] = PORT_STATE_CONNECTED;
    objDevice.Start();
    QCOMPARE(m_pLink->lstRegistered, QStringList{"COM1"});
    QCOMPARE(objDevice.GetState(), quint16(0));

    // Registered now: a second start only reads the channel states.
    objDevice.Start();
    QCOMPARE(m_pLink->lstRegistered, QStringList{"COM1"});
}

void TestDeviceBase::updateAttrReregistersOnlyWhenChannelSetChanges_data()
{
    QTest::addColumn<QStringList>("lstNewPorts");
    QTest::addColumn<QStringList>("lstDisconnected");
    QTest::addColumn<QStringList>("lstRegistered");

    QTest::newRow("same set reordered") << QStringList{"COM2", "COM1"} << QStringList{}
                                        << QStringList{"COM1", "COM2"};
    // A changed set means leaving both old channels and registering the whole new list: two
    // registrations from construction plus three new ones make the five entries. A mere change of
    // order does neither.
    QTest::newRow("one channel added") << QStringList{"COM1", "COM2", "COM3"} << QStringList{"COM1", "COM2"}
                                       << QStringList{"COM1", "COM2", "COM1", "COM2", "COM3"};
}

void TestDeviceBase::updateAttrReregistersOnlyWhenChannelSetChanges()
{
    QFETCH(QStringList, lstNewPorts);
    QFETCH(QStringList, lstDisconnected);
    QFETCH(QStringList, lstRegistered);

    const quint32 nID = MasterOn("COM1+COM2");
    CDeviceBase objDevice(nID);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nID, stCfg);
    stCfg.PORTS = lstNewPorts;
    stCfg.Name = "Renamed";
    stCfg.Addr = 9;
    // Writing the configuration does not touch the living device; it takes over name, unit and
    // channels when the update command arrives.
    SetDeviceCfg(stCfg);

    objDevice.ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    QCOMPARE(m_pLink->lstDisconnected, lstDisconnected);
    QCOMPARE(m_pLink->lstRegistered, lstRegistered);
    QCOMPARE(objDevice.GetPortNames(), lstNewPorts);
    QCOMPARE(objDevice.GetUnitAddr(), quint16(9));
    QCOMPARE(Store()->GetValue(nID, SELF_DATA_ID_NAME), QString("Renamed"));
    QCOMPARE(Store()->GetValue(nID, SELF_DATA_ID_UNIT), QString("9"));
    // The state signal is connected once, at construction.
    QCOMPARE(m_pLink->lstListeners.size(), 1);
}

void TestDeviceBase::controlCommandsOfTheBase()
{
    const quint32 nID = MasterOn("COM1");
    CDeviceBase objDevice(nID);
    QSignalSpy objSpy(&objDevice, &CDeviceBase::siDeviceStateChanged);

    // This command announces the present state even though it has not changed, so a signal with
    // state 4 comes from a device that has done nothing yet.
    objDevice.ProcCtrlCMD(CTRL_CMD_EMIT_STATE);
    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.at(0).at(1).value<quint16>(), quint16(4));

    objDevice.ProcCtrlCMD(CTRL_CMD_STOP);
    QCOMPARE(objDevice.GetState(), quint16(3));

    // Numbers the base does not handle end in a message and nothing else. Each call needs its own
    // expectation, as one expectation covers one message.
    for (int nCmd : {0, 1, 4, 15, 99}) {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Invalid CMD: %1").arg(nCmd)));
        objDevice.ProcCtrlCMD(nCmd);
    }

    // Without a configuration to read, the update leaves the device as it was, so COM1 is still
    // its channel.
    DeleteDeviceCfg(nID);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Update Attr Err: %1").arg(nID)));
    objDevice.ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    QCOMPARE(objDevice.GetPortNames(), QStringList{"COM1"});

    QCOMPARE(objDevice.ReadData({1}), QString("OK"));
    QCOMPARE(objDevice.WriteData({DATA_VALUE_S{1, "1"}}), QString("OK"));
    quint16 nSN = 0;
    QVERIFY(!objDevice.SendRawRequest(1, QByteArray("\x03", 1), nSN));
    QVERIFY(!objDevice.IsCycleSelfData());
}

void TestDeviceBase::frameFilterByChannelAndUnit_data()
{
    QTest::addColumn<QString>("strPort");
    QTest::addColumn<int>("nUnit");
    QTest::addColumn<bool>("bMine");

    // COM2 is the second channel of the device, so a match with one of its channels is enough; the
    // unit has to match as well.
    QTest::newRow("own channel and unit") << "COM2" << 3 << true;
    QTest::newRow("other unit") << "COM1" << 4 << false;
    QTest::newRow("other channel") << "COM3" << 3 << false;
}

void TestDeviceBase::frameFilterByChannelAndUnit()
{
    QFETCH(QString, strPort);
    QFETCH(int, nUnit);
    QFETCH(bool, bMine);

    CDeviceBase objDevice(MasterOn("COM1+COM2", 3));
    LINK_RECV_DATA_S stResult;
    stResult.nAddr = quint8(nUnit);
    QCOMPARE(objDevice.IsMyFrame(strPort, stResult), bMine);
}

void TestDeviceBase::registryFindsDeletesAndClears()
{
    const quint32 nFirst = MasterOn("COM1", 1);
    const quint32 nSecond = MasterOn("COM1", 2);
    AddDeviceObj(nullptr);
    QVERIFY(GetDeviceObjList().isEmpty());

    // A QPointer turns null when its object is destroyed. It shows below that DelDeviceObj()
    // destroys the device before it returns.
    QPointer<CDeviceBase> pFirst = new CDeviceBase(nFirst);
    QPointer<CDeviceBase> pSecond = new CDeviceBase(nSecond);
    AddDeviceObj(pFirst);
    AddDeviceObj(pSecond);
    Store()->SetValue(nSecond, 1, "12");
    QCOMPARE(FindDeviceObj(nSecond), pSecond.data());
    QCOMPARE(FindDeviceObj(999), static_cast<CDeviceBase *>(nullptr));

    DelDeviceObj(999);
    QCOMPARE(GetDeviceObjList().size(), 2);

    DelDeviceObj(nSecond);
    QVERIFY(pSecond.isNull());
    QCOMPARE(GetDeviceObjList().size(), 1);
    DTL_DATA_VALUE objValues;
    // Deleting one device empties its values but keeps its entry in the store: the call succeeds
    // with an empty list. ClearDeviceObjs() at the end removes the entry too, and there the same
    // call returns false.
    QVERIFY(Store()->GetDeviceValues(nSecond, objValues));
    QVERIFY(objValues.isEmpty());

    // The list is handed out by reference, so a null pointer can get into it. The search has to
    // report it, step over it and still find the device behind it.
    GetDeviceObjList().prepend(nullptr);
    QTest::ignoreMessage(QtDebugMsg, "Invalid Device Obj PTR.");
    DelDeviceObj(nFirst);
    QVERIFY(pFirst.isNull());
    GetDeviceObjList().clear();

    AddDeviceObj(new CDeviceBase(nFirst));
    ClearDeviceObjs();
    QVERIFY(GetDeviceObjList().isEmpty());
    QVERIFY(!Store()->GetDeviceValues(nFirst, objValues));
}

void TestDeviceBase::destructionLeavesEveryChannel()
{
    {
        CDeviceBase objDevice(MasterOn("COM1+COM2"));
        QCOMPARE(m_pLink->mapDevices.value("COM1").size(), 1);
    }
    QCOMPARE(m_pLink->lstDisconnected, (QStringList{"COM1", "COM2"}));
    QVERIFY(m_pLink->mapDevices.value("COM1").isEmpty());
}

QTEST_GUILESS_MAIN(TestDeviceBase)
#include "tst_devicebase.moc"

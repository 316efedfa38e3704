/*
 * Drives the device manager in the test thread by calling its slots directly, with a fake port
 * link in place of real channels. Configuration goes into the project store, the manager builds
 * device objects from it, and the tests look at the object list, the value store, the requests the
 * link was given and the signals the manager passes on. A second theme is the cycle timer, which
 * gathers reports, sleeps when no device has work and is woken by a slave's answer. The manager,
 * the store and the update flag are global, so init() and cleanup() bring each test back to a
 * known start.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/portbase.h"
#include "device/devicebase.h"
#include "device/devicemgr.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "model/selfdata.h"
#include "store/storefixture.h"
#include "support/fakeportlink.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

// The first call in a test makes the manager and cleanup() deletes it, so a pointer to it must not
// be kept from one test to the next.
CDeviceMgr *Mgr()
{
    return CDeviceMgr::GetInstance();
}

// A device that counts its 100 ms calls.
class TickingDevice : public CDeviceBase
{
public:
    using CDeviceBase::CDeviceBase;
    // Replaces the device's own cycle work, so the count shows nothing but the manager's calls.
    void CycleProc() override { ++nTicks; }
    int nTicks = 0;
};

// The states announced by the manager, as "id:state" texts.
QStringList Announced(QSignalSpy &objSpy)
{
    QStringList lstStates;
    for (const QList<QVariant> &lstArgs : qAsConst(objSpy))
        lstStates << QString("%1:%2").arg(lstArgs.at(0).toUInt()).arg(lstArgs.at(1).toUInt());
    return lstStates;
}

// The IDs in list order, with 0 for a null entry, so a comparison notices gaps and a changed order
// as well as missing devices.
QList<quint32> ObjectIDs()
{
    QList<quint32> lstIDs;
    for (CDeviceBase *pDevice : qAsConst(GetDeviceObjList()))
        lstIDs << (pDevice ? pDevice->GetDeviceID() : 0);
    return lstIDs;
}

// With nCycleRead 1 a master polls the register, with 0 it reads it on request. The command value
// gives a host its starting value.
DEVICE_DATA_PARA_S Register(quint16 nAddr, quint16 nCycleRead, const QString &strCmdValue = QString())
{
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
    stPoint.IsBRead = nCycleRead;
    stPoint.CmdValue = strCmdValue;
    return stPoint;
}

// The device cycle ticked by the test alone while this lives: its timer,
// still started and stopped by the manager, runs an hour a turn.
class CHandTicks
{
public:
    // The old interval is taken before it is changed. Setting an interval does not start a timer
    // at rest, so a sleeping cycle stays asleep.
    explicit CHandTicks(QTimer *pTimer) : pTimer(pTimer), nInterval(pTimer->interval())
    {
        pTimer->setInterval(3600 * 1000);
    }
    ~CHandTicks() { pTimer->setInterval(nInterval); }
    // A copy would put the old interval back when destroyed and let real ticks in while the
    // original is still in use.
    CHandTicks(const CHandTicks &) = delete;
    CHandTicks &operator=(const CHandTicks &) = delete;
    // The signal is private to QTimer, so it is raised by name. Sender and receiver share this
    // thread, so the tick's work is done on return. It fires even when the timer is stopped, so
    // tests check isActive() separately.
    void Tick() { QVERIFY(QMetaObject::invokeMethod(pTimer, "timeout")); }

private:
    QTimer *pTimer;
    int nInterval;
};

} // namespace

class TestDeviceMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void addRefusalsLeaveEverythingUnchanged_data();
    void addRefusalsLeaveEverythingUnchanged();
    void loadRefusesWhatAddingOneByOneRefuses();
    void newDevicesAreAnnouncedWithTheirRealState();
    void reloadRecreatesEveryDeviceAndEmptiesValues();
    void createAndDeleteCommands();
    void commandsForDevicesAndForTheManager();
    void storedValuesReportedAgain();
    void writesAndReadsByDevice();
    void writeToSeveralDevicesReturnsFirstFailure_data();
    void writeToSeveralDevicesReturnsFirstFailure();
    void multiValuePullReadsOnlyPointsNotPolled();
    void queriesOfMissingDevices();
    void cycleTimerDrivesEveryDevice();
    void deviceSignalsAreRelayed();
    void valueReportsGatheredForTheTick();
    void slaveAnswerInPortWakesTheSleepingCycle();
    void slaveCycleRunsOnWhileAnswersKeepComing();
    void slaveCycleSleepsOnceTheAnswersSettle();
    void answersTakenAfterTheMasterLeftLeaveTheSlaveIdle();

private:
    // A slave on COM1 with holding register 4, loaded, answering in the port.
    struct IN_PORT_SLAVE_S
    {
        quint32 nID = 0;
        // Null if the manager has no timer under the expected object name; the tests check this
        // before using it.
        QTimer *pCycleTimer = nullptr;
        // Shared with the link, which holds the slave's answerer by channel name; null if the
        // slave did not register one.
        std::shared_ptr<CSlaveAnswerer> pAnswerer;
    };
    IN_PORT_SLAVE_S LoadInPortSlave();
    // The slave's answer in the port to a read of its register 4.
    static bool AnswerRegister4(CSlaveAnswerer &objAnswerer);

    std::unique_ptr<FakePortLink> m_pLink;
};

void TestDeviceMgr::init()
{
    ClearProjectCfg();
    Store()->Clear();
    g_stSysPara.DataUpdateFlag = 1;
    m_pLink = std::make_unique<FakePortLink>();
    // COM1 alone is up. Devices on other channels start without a connection unless a test sets
    // their state before loading.
    m_pLink->mapState["COM1"] = PORT_STATE_CONNECTED;
}

void TestDeviceMgr::cleanup()
{
    // The manager goes before the link, so devices can still reach the link while they are being
    // taken down.
    CDeviceMgr::DeleteInstance();
    QVERIFY(GetDeviceObjList().isEmpty());
    m_pLink.reset();
    ClearProjectCfg();
    Store()->Clear();
    g_stSysPara.DataUpdateFlag = 1;
}

void TestDeviceMgr::addRefusalsLeaveEverythingUnchanged_data()
{
    QTest::addColumn<QString>("strPorts");
    QTest::addColumn<quint32>("nType");
    QTest::addColumn<quint16>("nUnit");
    QTest::addColumn<QString>("strLog");

    // The runtime already holds unit 1 on COM1 and unit 5 on COM3, both slaves. Each row breaks
    // one rule against that and names the log line expected.
    QTest::newRow("repeated id") << "COM1" << quint32(DEV_TYPE_MB_SLAVE) << quint16(1)
                                 << "AddDeviceErr:Repeat Device ID: 1";
    // The empty text is split with empty parts skipped, so the device is given no channels at all,
    // not one with an empty name.
    QTest::newRow("no channel") << "" << quint32(DEV_TYPE_MB_SLAVE) << quint16(7) << "AddDeviceErr:Null Port";
    // 256 is the first value above the limit, and COM2 is free, so nothing but the unit can be the
    // reason.
    QTest::newRow("unit above 255") << "COM2" << quint32(DEV_TYPE_MB_SLAVE) << quint16(256)
                                    << "AddDeviceErr:Invalid Device Cfg: 256";
    // COM2 alone would do, but COM1 carries slaves: one unsuitable channel refuses the whole
    // device.
    QTest::newRow("channel of another type") << "COM2+COM1" << quint32(DEV_TYPE_MB_MASTER) << quint16(7)
                                             << "AddDeviceErr:Invalid Device Type: 1";
    // Unit 1 is free on COM2 but taken on COM1, and the device would have to answer on both.
    QTest::newRow("unit taken on a channel") << "COM2+COM1" << quint32(DEV_TYPE_MB_SLAVE) << quint16(1)
                                             << "AddDeviceErr: Repeat Device Addr: 1";
}

void TestDeviceMgr::addRefusalsLeaveEverythingUnchanged()
{
    QFETCH(QString, strPorts);
    QFETCH(quint32, nType);
    QFETCH(quint16, nUnit);
    QFETCH(QString, strLog);
    const QList<quint32> lstIDs = storefixture::SeedDevices("S COM1 1; S COM3 5");
    Mgr()->LoadAllDevices();
    QCOMPARE(ObjectIDs(), lstIDs);
    QSignalSpy objState(Mgr(), &CDeviceMgr::siDeviceStateChanged);
    // The repeated ID row reuses the first device's ID; the others need an unused one, so that the
    // ID check does not refuse them first.
    const quint32 nNewID = strLog.contains("Repeat Device ID") ? lstIDs.at(0) : 9;

    QTest::ignoreMessage(QtDebugMsg, qPrintable(strLog));
    Mgr()->AddDevice(nNewID, strPorts.split('+', Qt::SkipEmptyParts), nType, nUnit);
    QCOMPARE(ObjectIDs(), lstIDs);
    // A refused device must not be announced either, since listeners would then show a device that
    // does not exist.
    QVERIFY(objState.isEmpty());
}

void TestDeviceMgr::loadRefusesWhatAddingOneByOneRefuses()
{
    // Records edited behind the store's checks: a unit taken twice on COM1,
    // a master beside a slave on COM4.
    const QList<quint32> lstIDs = storefixture::SeedDevices("S COM1 1; S COM2 1; S COM4 3; M COM5 2; H Tank; S COM6 7");
    // Saves the changed channels straight into the configuration, so the loader meets records that
    // break the rules for adding a device.
    const auto edit = [](quint32 nID, const QStringList &lstPorts) {
        DEVICE_PARA_S stCfg;
        QVERIFY(GetDeviceCfg(nID, stCfg));
        stCfg.PORTS = lstPorts;
        SetDeviceCfg(stCfg);
    };
    edit(lstIDs.at(1), {"COM3", "COM1"});
    edit(lstIDs.at(3), {"COM4"});

    Mgr()->LoadAllDevices();
    const QList<quint32> lstLoaded = ObjectIDs();
    // The objects of the first load have to go, or each device added below would be refused as a
    // repeated ID.
    ClearDeviceObjs();
    QList<DEVICE_PARA_S> lstCfgs;
    GetDeviceCfgs(lstCfgs);
    for (const DEVICE_PARA_S &stCfg : qAsConst(lstCfgs))
        Mgr()->AddDevice(stCfg.ID, stCfg.PORTS, stCfg.DeviceType, stCfg.Addr);
    QCOMPARE(lstLoaded, ObjectIDs());
    // On COM1 the first slave stays and the later one with the same unit is dropped. On COM4
    // neither device is loaded, not even the slave that was listed first.
    QCOMPARE(lstLoaded, (QList<quint32>{lstIDs.at(0), lstIDs.at(4), lstIDs.at(5)}));
}

void TestDeviceMgr::newDevicesAreAnnouncedWithTheirRealState()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S COM1 1; M COM2 1; H Tank");
    QSignalSpy objState(Mgr(), &CDeviceMgr::siDeviceStateChanged);
    Mgr()->LoadAllDevices();
    // The slave's channel is up, so it is announced with 0; the master's channel is down, which
    // gives 4; the host has 1.
    QCOMPARE(Announced(objState), (QStringList{QString("%1:0").arg(lstIDs.at(0)), QString("%1:4").arg(lstIDs.at(1)),
                                               QString("%1:1").arg(lstIDs.at(2))}));
    // Being announced does not fill the state point: the master was announced with 4, yet its
    // point is empty, while the slave's holds 0.
    QCOMPARE(Store()->GetValue(lstIDs.at(1), SELF_DATA_ID_STATUS), QString());
    QCOMPARE(Store()->GetValue(lstIDs.at(0), SELF_DATA_ID_STATUS), QString("0"));

    // ID 0 belongs to no device: commands use it to address the manager. Creation gives a null
    // pointer that callers must check.
    QTest::ignoreMessage(QtDebugMsg, "Creat Device Failed: 0");
    QVERIFY(!Mgr()->CreateDeviceObj(0));
}

void TestDeviceMgr::reloadRecreatesEveryDeviceAndEmptiesValues()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("H Tank; S COM1 1");
    storefixture::AppendDataPoints(lstIDs.at(0), {Register(0, 1, "5"), Register(1, 1)});
    Mgr()->LoadAllDevices();
    const QList<quint32> lstHostData = storefixture::DataIDs(lstIDs.at(0));
    QCOMPARE(Mgr()->slWriteData(lstIDs.at(0), lstHostData.at(1), "8"), QString(RESULT_OK));
    // A value for a device that does not exist, to show that a reload empties the whole store and
    // not just the loaded devices.
    Store()->SetValue(4242, 1, "stale");
    // The guarded pointer turns null when the object is destroyed, which tells a new slave with
    // the same ID from the old one.
    QPointer<CDeviceBase> pOldSlave = FindDeviceObj(lstIDs.at(1));

    QSignalSpy objState(Mgr(), &CDeviceMgr::siDeviceStateChanged);
    Mgr()->slProcCtrlCMD(0, CTRL_CMD_RELOAD_ALL);
    // No events have run since the command, so the old object was destroyed during the call.
    QVERIFY(pOldSlave.isNull());
    QCOMPARE(ObjectIDs(), lstIDs);
    QCOMPARE(Announced(objState), (QStringList{QString("%1:1").arg(lstIDs.at(0)), QString("%1:0").arg(lstIDs.at(1))}));
    QCOMPARE(Store()->GetValue(4242, 1), QString());
    // The first point is seeded again from its command value 5. The second had 8 written to it and
    // has no command value, so it ends up empty.
    QCOMPARE(Store()->GetValue(lstIDs.at(0), lstHostData.at(0)), QString("5"));
    QCOMPARE(Store()->GetValue(lstIDs.at(0), lstHostData.at(1)), QString());
}

void TestDeviceMgr::createAndDeleteCommands()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S COM1 1; S COM1 2");
    Mgr()->slProcCtrlCMD(lstIDs.at(1), CTRL_CMD_CREATE_DEVICE);
    // Both devices are configured, but the command loads just the one it names.
    QCOMPARE(ObjectIDs(), QList<quint32>{lstIDs.at(1)});

    // The second create is refused, yet the "Add Device" line is still logged after the refusal;
    // the list stays at one object.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("AddDeviceErr:Repeat Device ID: %1").arg(lstIDs.at(1))));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Add Device: %1").arg(lstIDs.at(1))));
    Mgr()->slProcCtrlCMD(lstIDs.at(1), CTRL_CMD_CREATE_DEVICE);
    QCOMPARE(ObjectIDs(), QList<quint32>{lstIDs.at(1)});

    // 77 has no configuration, so there is nothing to build the device from.
    QTest::ignoreMessage(QtDebugMsg, "Add Device Err: 77");
    QTest::ignoreMessage(QtDebugMsg, "Add Device: 77");
    Mgr()->slProcCtrlCMD(77, CTRL_CMD_CREATE_DEVICE);

    // Deleting an unknown device logs the same line as a real deletion, so the log does not prove
    // that something was removed; the unchanged list does.
    QTest::ignoreMessage(QtDebugMsg, "Delete Device: 77");
    Mgr()->slProcCtrlCMD(77, CTRL_CMD_DELETE_DEVICE);
    QCOMPARE(ObjectIDs().size(), 1);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Delete Device: %1").arg(lstIDs.at(1))));
    Mgr()->slProcCtrlCMD(lstIDs.at(1), CTRL_CMD_DELETE_DEVICE);
    QVERIFY(ObjectIDs().isEmpty());
    DTL_DATA_VALUE objValues;
    // The query still succeeds for the deleted device, so its result cannot serve as a test of
    // existence; the values are gone.
    QVERIFY(Store()->GetDeviceValues(lstIDs.at(1), objValues));
    QVERIFY(objValues.isEmpty());
    QCOMPARE(Mgr()->slGetDeviceState(lstIDs.at(1)), quint16(DEV_STATE_INITIAL));
}

void TestDeviceMgr::commandsForDevicesAndForTheManager()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("S COM1 1; M COM2 1");
    storefixture::AppendDataPoints(lstIDs.at(1), {Register(0, 1)});
    // Set before loading, so the master finds its channel up and can send when polling starts.
    m_pLink->mapState["COM2"] = PORT_STATE_CONNECTED;
    Mgr()->LoadAllDevices();
    CDeviceBase *pMaster = FindDeviceObj(lstIDs.at(1));

    // Polling without a pause: the round and copies of it up to 16 requests.
    Mgr()->slProcCtrlCMD(lstIDs.at(1), CTRL_CMD_START_CYCLIC);
    QCOMPARE(m_pLink->TakeSent().size(), 16);
    // Command 4 at the manager goes to every device; the slave ignores it.
    Mgr()->slProcCtrlCMD(0, CTRL_CMD_STOP_CYCLIC);
    // All 16 requests sent above are taken back from the link, while the master itself stays in
    // the running state.
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
    QCOMPARE(pMaster->GetState(), quint16(DEV_STATE_RUNNING));

    Mgr()->slProcCtrlCMD(lstIDs.at(0), CTRL_CMD_STOP);
    QCOMPARE(Mgr()->slGetDeviceState(lstIDs.at(0)), quint16(DEV_STATE_STOPPED));
    Mgr()->slProcCtrlCMD(lstIDs.at(0), CTRL_CMD_START);
    QCOMPARE(Mgr()->slGetDeviceState(lstIDs.at(0)), quint16(DEV_STATE_RUNNING));
    // A command for an unknown device has to be passed over without using an object that is not
    // there.
    Mgr()->slProcCtrlCMD(4242, CTRL_CMD_STOP);

    // These two commands need a device, so at the manager, under ID 0, they are logged by number
    // and not handed on to all devices.
    QTest::ignoreMessage(QtDebugMsg, "Proc Ctrl CMD Err: 3");
    Mgr()->slProcCtrlCMD(0, CTRL_CMD_WRITE_CMD_VALUES);
    QTest::ignoreMessage(QtDebugMsg, "Proc Ctrl CMD Err: 16");
    Mgr()->slProcCtrlCMD(0, CTRL_CMD_REPORT_VALUES);
}

void TestDeviceMgr::storedValuesReportedAgain()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("H Tank; S COM1 1");
    storefixture::AppendDataPoints(lstIDs.at(0), {Register(0, 1, "5"), Register(1, 1, "6")});
    Mgr()->LoadAllDevices();
    const QList<quint32> lstData = storefixture::DataIDs(lstIDs.at(0));
    // Stored without a configured point. The report below has two values and not three because
    // this one is left out.
    Store()->SetValue(lstIDs.at(0), 999, "orphan");
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);

    Mgr()->slProcCtrlCMD(lstIDs.at(0), CTRL_CMD_REPORT_VALUES);
    QCOMPARE(objData.size(), 1);
    // Taking the entry out empties the spy, so the final check covers the three later commands
    // together.
    const auto lstValues = objData.takeFirst().at(1).value<QList<KV_REAL_DATA_S>>();
    QCOMPARE(lstValues.size(), 2);
    QCOMPARE(lstValues.at(0).nDataID, lstData.at(0));
    QCOMPARE(lstValues.at(1).nRowIndex, 1);
    QCOMPARE(lstValues.at(1).strValue, QString("6"));

    // The slave holds only self data points; an unknown device nothing.
    Mgr()->slProcCtrlCMD(lstIDs.at(1), CTRL_CMD_REPORT_VALUES);
    Mgr()->slProcCtrlCMD(4242, CTRL_CMD_REPORT_VALUES);
    // The flag also holds back a report asked for by command, not just those caused by a write.
    g_stSysPara.DataUpdateFlag = 0;
    Mgr()->slProcCtrlCMD(lstIDs.at(0), CTRL_CMD_REPORT_VALUES);
    QVERIFY(objData.isEmpty());
}

void TestDeviceMgr::writesAndReadsByDevice()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("H Tank; M COM2 1");
    storefixture::AppendDataPoints(lstIDs.at(0), {Register(0, 1)});
    Mgr()->LoadAllDevices();
    const quint32 nHostData = storefixture::DataIDs(lstIDs.at(0)).at(0);
    const QString strNotFound = GetMsgText(323);

    QCOMPARE(Mgr()->slWriteData(lstIDs.at(0), nHostData, "4.5"), QString(RESULT_OK));
    QString strValue;
    Mgr()->slGetDeviceData(lstIDs.at(0), nHostData, strValue);
    QCOMPARE(strValue, QString("4.5"));
    // The value is checked before the device: an unknown device with an empty value gives the
    // empty data text, and with "1" the "not found" text.
    QCOMPARE(Mgr()->slWriteData(4242, 1, QString()), QString(RESULT_EMPTY_DATA));
    QCOMPARE(Mgr()->slWriteData(4242, 1, "1"), strNotFound);
    QCOMPARE(Mgr()->slWriteMultiData(lstIDs.at(0), {}), QString(RESULT_EMPTY_DATA));
    QCOMPARE(Mgr()->slWriteMultiData(4242, {{1, "1"}}), strNotFound);
    // One point twice in a list is allowed; the values are written in order, so the later 2
    // remains.
    QCOMPARE(Mgr()->slWriteMultiData(lstIDs.at(0), {{nHostData, "1"}, {nHostData, "2"}}), QString(RESULT_OK));
    Mgr()->slGetDeviceData(lstIDs.at(0), nHostData, strValue);
    QCOMPARE(strValue, QString("2"));

    QCOMPARE(Mgr()->slReadData(4242, {1}), strNotFound);
    // A host accepts the read request although there is no channel to read from.
    QCOMPARE(Mgr()->slReadData(lstIDs.at(0), {nHostData}), QString(RESULT_OK));
    // A master whose channel is down refuses with its own text.
    QCOMPARE(Mgr()->slReadData(lstIDs.at(1), {1}), GetMsgText(319));
}

void TestDeviceMgr::writeToSeveralDevicesReturnsFirstFailure_data()
{
    // The devices are given as seed text. A master on COM2 is down and refuses writes, and
    // "missing" stands for an ID that was never created.
    QTest::addColumn<QString>("strDevices");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("all written") << "H A; H B" << QString(RESULT_OK);
    QTest::newRow("failure of the first device") << "M COM2 1; H B" << GetMsgText(319);
    QTest::newRow("failure of the last device") << "H A; M COM2 1" << GetMsgText(319);
    QTest::newRow("failure of a missing device") << "H A; missing" << GetMsgText(323);
}

void TestDeviceMgr::writeToSeveralDevicesReturnsFirstFailure()
{
    QFETCH(QString, strDevices);
    QFETCH(QString, strExpected);
    const bool bMissing = strDevices.endsWith("missing");
    // For "H A; missing" the part before the semicolon is seeded and 4242 added by hand, so each
    // row ends up with two IDs.
    QList<quint32> lstIDs = storefixture::SeedDevices(strDevices.section(';', 0, bMissing ? 0 : 1));
    if (bMissing)
        lstIDs << 4242;
    Mgr()->LoadAllDevices();
    for (quint32 nDeviceID : qAsConst(lstIDs))
        storefixture::AppendDataPoints(nDeviceID, {Register(0, 1)});

    // Given highest id first: the writes still go in ascending device order.
    const DT_LIST_DEV_DATA_MAP lstWrites{{lstIDs.at(1), 1, "2"}, {lstIDs.at(0), 1, "1"}, {lstIDs.at(1), 1, "3"}};
    // The result is the text of the first device that fails, in whichever place it stands.
    QCOMPARE(Mgr()->slWriteMultiDevData(lstWrites), strExpected);
    // Hosts alone are compared, as masters never reach this state here. The second device was
    // given 2 and then 3, so 3 must remain. In the row "M COM2 1; H B" this also shows that a
    // failure does not stop the writes to later devices.
    for (int i = 0; i < 2; ++i) {
        CDeviceBase *pDevice = FindDeviceObj(lstIDs.at(i));
        if (pDevice && pDevice->GetState() == DEV_STATE_REPLY_OK)
            QCOMPARE(Store()->GetValue(lstIDs.at(i), 1), QString(i == 0 ? "1" : "3"));
    }
    QCOMPARE(Mgr()->slWriteMultiDevData({}), QString());
}

void TestDeviceMgr::multiValuePullReadsOnlyPointsNotPolled()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M COM1 1; H Tank");
    // The points get the IDs 1, 2 and 3: register 0 is polled, registers 5 and 9 are not.
    storefixture::AppendDataPoints(lstIDs.at(0), {Register(0, 1), Register(5, 0), Register(9, 0)});
    storefixture::AppendDataPoints(lstIDs.at(1), {Register(0, 0, "7")});
    Mgr()->LoadAllDevices();
    QCOMPARE(FindDeviceObj(lstIDs.at(0))->GetState(), quint16(DEV_STATE_RUNNING));
    // Put into the store by hand to stand for a polled value; the pull has to answer with it at
    // once.
    Store()->SetValue(lstIDs.at(0), 1, "11");
    QSignalSpy objReport(Mgr(), &CDeviceMgr::siRefreshMulDeviceData);

    Mgr()->slGetMultiDeviceData({{lstIDs.at(0), 1}, {lstIDs.at(1), 1}, {lstIDs.at(0), 3}, {lstIDs.at(0), 2},
                                 {lstIDs.at(0), SELF_DATA_ID_NAME}});
    QCOMPARE(objReport.size(), 1);
    const auto lstReport = objReport.takeFirst().at(0).value<QList<KV_DEV_DATA_MAP_S>>();
    // The answer has an entry for each point asked for, in the order of the request and across
    // devices; point 3 has no value yet and comes back empty.
    QCOMPARE(lstReport.size(), 5);
    QCOMPARE(lstReport.at(0).strValue, QString("11"));
    QCOMPARE(lstReport.at(1).strValue, QString("7"));
    QCOMPARE(lstReport.at(2).strValue, QString());
    QCOMPARE(lstReport.at(4).nDataID, SELF_DATA_ID_NAME);

    // The pull names a data point without configuration (the self data
    // point): the master refuses that read as a whole.
    QVERIFY(m_pLink->TakeSent().isEmpty());

    // Polled points start no read; the others one read per device.
    Mgr()->slGetMultiDeviceData({{lstIDs.at(0), 1}});
    QVERIFY(m_pLink->TakeSent().isEmpty());
    Mgr()->slGetMultiDeviceData({{lstIDs.at(0), 3}, {lstIDs.at(1), 1}, {lstIDs.at(0), 2}});
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    // Two master points and one host point lead to a single request: the host needs none, and the
    // master's two share one.
    QCOMPARE(lstSent.size(), 1);
    // Start address 5 and a count of 5, so registers 5 to 9 are read in one go, which covers
    // points 2 and 3 although 9 was asked for first.
    QCOMPARE(lstSent.at(0).objData.toHex(), QByteArray("00050005"));
    Mgr()->slGetMultiDeviceData({});
    // The first report was taken out of the spy, so the three pulls since then gave one report
    // each, the empty one included.
    QCOMPARE(objReport.size(), 3);
    QVERIFY(objReport.last().at(0).value<QList<KV_DEV_DATA_MAP_S>>().isEmpty());
}

void TestDeviceMgr::queriesOfMissingDevices()
{
    QCOMPARE(Mgr()->slGetDeviceState(4242), quint16(DEV_STATE_INITIAL));
    QVERIFY(!CDeviceBase::IsRunState(Mgr()->slGetDeviceState(4242)));
    QVERIFY(!Mgr()->slIsCycleSelfData(4242));
    // Starts with a text so that the check proves the output is overwritten with an empty value
    // and not just left alone.
    QString strValue = "old";
    Mgr()->slGetDeviceData(4242, 1, strValue);
    QCOMPARE(strValue, QString());
}

void TestDeviceMgr::cycleTimerDrivesEveryDevice()
{
    const quint32 nID = storefixture::SeedDevices("H Tank").at(0);
    // The manager has to exist before the device is added by hand, as its timer makes the calls
    // counted here.
    Mgr();
    auto *pDevice = new TickingDevice(nID);
    // A null entry ahead of the device: the cycle has to step over it and still reach the one
    // behind.
    GetDeviceObjList().append(nullptr);
    AddDeviceObj(pDevice);
    // At 100 ms a call, three ticks take about 300 ms; the two second limit leaves room for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(pDevice->nTicks >= 3, 2000);
}

void TestDeviceMgr::deviceSignalsAreRelayed()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("H Tank; S COM1 1");
    storefixture::AppendDataPoints(lstIDs.at(0), {Register(0, 1)});
    Mgr()->LoadAllDevices();
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);
    QSignalSpy objState(Mgr(), &CDeviceMgr::siDeviceStateChanged);
    QSignalSpy objSelf(Mgr(), &CDeviceMgr::siRefreshSelfDeviceData);

    Mgr()->slWriteData(lstIDs.at(0), 1, "3");
    QCOMPARE(objData.size(), 1);
    // Closing the channel on the link reaches the slave, whose new state 4 the manager passes on.
    m_pLink->SetPortState("COM1", PORT_STATE_CLOSED);
    QCOMPARE(Announced(objState), QStringList{QString("%1:4").arg(lstIDs.at(1))});
    // Both devices send the same signal, but the spy counts one: the slave's is passed on, the
    // host's is not.
    emit FindDeviceObj(lstIDs.at(1))->siRefreshSelfDeviceData(lstIDs.at(1), 5, 20);
    emit FindDeviceObj(lstIDs.at(0))->siRefreshSelfDeviceData(lstIDs.at(0), 5, 20);
    QCOMPARE(objSelf.size(), 1);
    QCOMPARE(objSelf.at(0).at(0).toUInt(), lstIDs.at(1));
}

void TestDeviceMgr::valueReportsGatheredForTheTick()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M COM2 1; S COM1 1; H Tank");
    Mgr()->LoadAllDevices();
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);
    // Sends a report in a device's name. Each text is "id=value" and the row is the ID plus 10, so
    // "2=b" becomes point 2 with value b in row 12.
    const auto report = [&](int nDevice, const QStringList &lstValues) {
        QList<KV_REAL_DATA_S> lstReport;
        for (const QString &strValue : lstValues)
            AppendRealData(lstReport, strValue.section('=', 0, 0).toUInt(), strValue.section('=', 0, 0).toInt() + 10,
                           strValue.section('=', 1));
        emit FindDeviceObj(lstIDs.at(nDevice))->siRefreshDeviceData(lstIDs.at(nDevice), lstReport);
    };
    // Turns a relayed report back into text, "device:id=value@row", so that order, values and rows
    // are compared in one step.
    const auto reported = [](const QList<QVariant> &lstArgs) {
        QStringList lstValues;
        for (const KV_REAL_DATA_S &stValue : lstArgs.at(1).value<QList<KV_REAL_DATA_S>>())
            lstValues << QString("%1=%2@%3").arg(stValue.nDataID).arg(stValue.strValue).arg(stValue.nRowIndex);
        return QString("%1:").arg(lstArgs.at(0).toUInt()) + lstValues.join(' ');
    };

    // Polled devices' reports wait for the tick; a host's goes at once.
    report(0, {"1=a", "2=b"});
    report(1, {"7=x"});
    report(0, {"2=c", "3=d"});
    report(0, {"1=e"});
    QVERIFY(objData.isEmpty());
    report(2, {"5=h", "5=i"});
    QCOMPARE(objData.size(), 1);
    // The host's report is passed on as it came: point 5 appears twice, as nothing is merged on
    // this path.
    QCOMPARE(reported(objData.takeFirst()), QString("%1:5=h@15 5=i@15").arg(lstIDs.at(2)));

    // One report per device in the order they first reported, each point
    // once with its latest value, in the order it first came.
    Mgr()->slCycleTimer();
    QCOMPARE(objData.size(), 2);
    // Point 1 came as a and then e, point 2 as b and then c, point 3 once as d. The latest values
    // stand in the places where the points first appeared.
    QCOMPARE(reported(objData.at(0)), QString("%1:1=e@11 2=c@12 3=d@13").arg(lstIDs.at(0)));
    QCOMPARE(reported(objData.at(1)), QString("%1:7=x@17").arg(lstIDs.at(1)));
    objData.clear();
    // The first tick emptied what was gathered, so a tick without new reports sends nothing.
    Mgr()->slCycleTimer();
    QVERIFY(objData.isEmpty());
    // A device that was emptied by a tick must be able to gather again.
    report(1, {"7=y"});
    Mgr()->slCycleTimer();
    QCOMPARE(objData.size(), 1);
    QCOMPARE(reported(objData.at(0)), QString("%1:7=y@17").arg(lstIDs.at(1)));

    // A poll reports one kept list again and again: each time its values
    // are the latest, after another list and after a tick alike.
    QList<KV_REAL_DATA_S> lstKept;
    AppendRealData(lstKept, 7, 17, "k");
    QList<KV_REAL_DATA_S> lstOther;
    AppendRealData(lstOther, 7, 17, "o");
    const auto reportList = [&](const QList<KV_REAL_DATA_S> &lstReport) {
        emit FindDeviceObj(lstIDs.at(1))->siRefreshDeviceData(lstIDs.at(1), lstReport);
    };
    // The first run returns to the kept list after another, so k must win over o. The second sends
    // that same list right after a tick, and it must not be taken for already reported. The third
    // ends with the other list, so o wins.
    const QList<QList<KV_REAL_DATA_S>> lstRuns[] = {
        {lstKept, lstOther, lstKept}, {lstKept}, {lstKept, lstKept, lstOther}};
    const QString arrLatest[] = {"k", "k", "o"};
    for (int nRun = 0; nRun < 3; ++nRun) {
        objData.clear();
        for (const QList<KV_REAL_DATA_S> &lstReport : lstRuns[nRun])
            reportList(lstReport);
        Mgr()->slCycleTimer();
        QCOMPARE(objData.size(), 1);
        QCOMPARE(reported(objData.at(0)), QString("%1:7=%2@17").arg(lstIDs.at(1)).arg(arrLatest[nRun]));
    }
}

// Seeds the slave and its register before loading, because the answerer and the running state come
// from loading it on the connected COM1.
TestDeviceMgr::IN_PORT_SLAVE_S TestDeviceMgr::LoadInPortSlave()
{
    IN_PORT_SLAVE_S stSlave;
    stSlave.nID = storefixture::SeedDevices("S COM1 1").at(0);
    storefixture::AppendDataPoints(stSlave.nID, {Register(4, 1)});
    Mgr()->LoadAllDevices();
    stSlave.pCycleTimer = Mgr()->findChild<QTimer *>(QStringLiteral("deviceCycleTimer"));
    stSlave.pAnswerer = m_pLink->mapAnswerers.value("COM1");
    return stSlave;
}

// Plays the port's part by calling the answerer directly. The request is for unit 1, function 3,
// with start address 4 and a count of 1. The result is true just when the slave took the request
// and also produced an answer.
bool TestDeviceMgr::AnswerRegister4(CSlaveAnswerer &objAnswerer)
{
    LINK_RECV_DATA_S stReq;
    stReq.nAddr = 1;
    stReq.nFuncCode = 3;
    stReq.objData = QByteArray::fromHex("00040001");
    stReq.enResult = LINK_RECV_OK;
    LINK_SEND_DATA_S stAnswer;
    bool bHasAnswer = false;
    return objAnswerer.AnswerInPort("COM1", stReq, stAnswer, bHasAnswer) && bHasAnswer;
}

// A slave answering in the port thread leaves its report in its box; the
// first answer after the cycle took the last report wakes the cycle, asleep
// while no device has work, and the next tick reports the served value.
void TestDeviceMgr::slaveAnswerInPortWakesTheSleepingCycle()
{
    const IN_PORT_SLAVE_S stSlave = LoadInPortSlave();
    QVERIFY(stSlave.pCycleTimer != nullptr);
    QVERIFY(stSlave.pAnswerer != nullptr);
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);

    // The second round shows that the wake-up works again after the cycle has gone back to sleep,
    // and not just for the first answer.
    for (int nRound = 0; nRound < 2; ++nRound) {
        QTRY_VERIFY(!stSlave.pCycleTimer->isActive());
        objData.clear();
        QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
        // Checked without waiting, so the answer itself must have started the timer before
        // returning.
        QVERIFY(stSlave.pCycleTimer->isActive());
        QTRY_COMPARE(objData.size(), 1);
        QCOMPARE(objData.first().at(0).toUInt(), stSlave.nID);
    }
}

// A master polling a slave that answers in the port: each tick reports what
// was answered since the last, and the cycle keeps running without being
// woken for each; once the answers stop it goes back to sleep. The register
// changes each time (the same value shown twice is reported no more).
void TestDeviceMgr::slaveCycleRunsOnWhileAnswersKeepComing()
{
    const IN_PORT_SLAVE_S stSlave = LoadInPortSlave();
    QVERIFY(stSlave.pCycleTimer != nullptr);
    QVERIFY(stSlave.pAnswerer != nullptr);
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);
    QTRY_VERIFY(!stSlave.pCycleTimer->isActive());
    const quint32 nRegister4 = storefixture::DataIDs(stSlave.nID).at(0);

    for (int nRound = 1; nRound <= 4; ++nRound) {
        CRealValueStore::GetInstance()->SetValue(stSlave.nID, nRegister4, QString::number(nRound));
        QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
        // Waiting for each report before the next answer keeps the count equal to the round, as
        // two answers within one tick would be gathered into one report.
        QTRY_COMPARE(objData.size(), nRound);
        QVERIFY2(stSlave.pCycleTimer->isActive(), qPrintable(QString("stopped after report %1").arg(nRound)));
    }
    QTRY_VERIFY(!stSlave.pCycleTimer->isActive());
    // Going back to sleep sends no further report: four changed values, four reports.
    QCOMPARE(objData.size(), 4);
}

// A master polling a range that does not change: the first take reports
// the value, the second shows it settled, and the cycle sleeps right after
// that tick though the master polls on: nothing is left for a third tick,
// and the settled answers wake nobody.
void TestDeviceMgr::slaveCycleSleepsOnceTheAnswersSettle()
{
    const IN_PORT_SLAVE_S stSlave = LoadInPortSlave();
    QVERIFY(stSlave.pCycleTimer != nullptr);
    QVERIFY(stSlave.pAnswerer != nullptr);
    QTRY_VERIFY(!stSlave.pCycleTimer->isActive());
    // Made while the timer sleeps, so no real tick can fall between the steps and the counts below
    // are exact.
    CHandTicks objTicks(stSlave.pCycleTimer);
    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);

    QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
    QVERIFY(stSlave.pCycleTimer->isActive());
    objTicks.Tick();
    QCOMPARE(objData.size(), 1);
    // After the first report the cycle stays awake for one more look, as it cannot yet tell
    // whether the value is settled.
    QVERIFY(stSlave.pCycleTimer->isActive());
    QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
    objTicks.Tick();
    // The same value is reported a second time, and this tick stops the timer.
    QCOMPARE(objData.size(), 2);
    QVERIFY(!stSlave.pCycleTimer->isActive());
    // Further answers with the unchanged value are still served to the master, but neither start
    // the timer nor add a report.
    for (int i = 0; i < 3; ++i)
        QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
    QVERIFY(!stSlave.pCycleTimer->isActive());
    QCOMPARE(objData.size(), 2);
}

void TestDeviceMgr::answersTakenAfterTheMasterLeftLeaveTheSlaveIdle()
{
    // A master asks once and leaves before the cycle's next tick takes the
    // answer: the answer is shown as the master leaves, not on a later tick,
    // but the slave is no longer answering anyone, and no tick waits for
    // more answers.
    const IN_PORT_SLAVE_S stSlave = LoadInPortSlave();
    QVERIFY(stSlave.pCycleTimer != nullptr);
    QVERIFY(stSlave.pAnswerer != nullptr);
    QTRY_VERIFY(!stSlave.pCycleTimer->isActive());
    CHandTicks objTicks(stSlave.pCycleTimer);
    QCOMPARE(Mgr()->slGetDeviceState(stSlave.nID), quint16(DEV_STATE_RUNNING));

    QSignalSpy objData(Mgr(), &CDeviceMgr::siRefreshDeviceData);
    QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
    QVERIFY(stSlave.pCycleTimer->isActive());
    // Leaving the connected state is how the slave learns that its master has gone.
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTING);
    QCOMPARE(Mgr()->slGetDeviceState(stSlave.nID), quint16(DEV_STATE_INITIAL));
    // The timer is held to an hour and no tick is made by hand, so this report must come from the
    // change of the channel.
    QTRY_COMPARE(objData.size(), 1);
    // Asked again after the report: handing out the late answer must not move the slave back to
    // the answering state.
    QCOMPARE(Mgr()->slGetDeviceState(stSlave.nID), quint16(DEV_STATE_INITIAL));
    QVERIFY(!stSlave.pCycleTimer->isActive());

    // The next master is answered again, and its answer wakes the cycle.
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    QVERIFY(AnswerRegister4(*stSlave.pAnswerer));
    QVERIFY(stSlave.pCycleTimer->isActive());
    objTicks.Tick();
    // The tick that takes the answer moves the state to REPLY_OK, so the earlier loss of the
    // master leaves nothing behind that blocks it.
    QCOMPARE(Mgr()->slGetDeviceState(stSlave.nID), quint16(DEV_STATE_REPLY_OK));
}

QTEST_GUILESS_MAIN(TestDeviceMgr)
#include "tst_devicemgr.moc"

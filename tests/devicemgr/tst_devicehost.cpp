/*
 * Checks a host device directly, without a manager or a thread: its values live in the program's
 * value store and no channel is involved. Each test gets a fresh configuration with one host and
 * two data points, builds the host on it, and then compares the store with the signals the host
 * sends. Writes go to the store first of all, while reports depend on the point being configured
 * and on the global update flag. The store and that flag outlive a single test, so both are reset
 * before and after each one.
 */
#include "app/syspara.h"
#include "device/devicehost.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "model/selfdata.h"
#include "store/storefixture.h"
#include "support/fakeportlink.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

} // namespace

class TestDeviceHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void startsInStateOneSilentlyWithCommandValuesSeeded();
    void writeStoresEveryValueAndReportsConfiguredPoints();
    void writeOfEmptyListFails();
    void reportsFollowUpdateFlagButCurveAlwaysGoes();
    void stateStaysOneThroughCommands_data();
    void stateStaysOneThroughCommands();

private:
    quint32 m_nHostID = 0;
    QList<quint32> m_lstDataIDs;
    // Stands in for the port side and records what devices register there; the host is expected to
    // leave it empty.
    FakePortLink m_objLink;
};

void TestDeviceHost::init()
{
    ClearProjectCfg();
    // The store is a single instance, so values of an earlier test would otherwise show up under
    // the same IDs.
    Store()->Clear();
    g_stSysPara.DataUpdateFlag = 1;
    m_nHostID = storefixture::SeedDevices("H Tank").value(0);
    DEVICE_DATA_PARA_S stLevel = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stLevel.CmdValue = "12.5";
    DEVICE_DATA_PARA_S stMode = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 1);
    // The second point has no command value, which lets the start test tell a seeded point from
    // one left empty.
    stMode.CmdValue.clear();
    m_lstDataIDs = storefixture::AppendDataPoints(m_nHostID, {stLevel, stMode});
}

void TestDeviceHost::cleanup()
{
    ClearProjectCfg();
    Store()->Clear();
    // One test switches the flag off, and a failed check leaves that test early, so it is restored
    // here and not at its end.
    g_stSysPara.DataUpdateFlag = 1;
}

void TestDeviceHost::startsInStateOneSilentlyWithCommandValuesSeeded()
{
    // Construction alone seeds the store; no start command is given.
    CDeviceHost objHost(m_nHostID);
    QCOMPARE(objHost.GetState(), quint16(DEV_STATE_REPLY_OK));
    QCOMPARE(Store()->GetValue(m_nHostID, m_lstDataIDs.at(0)), QString("12.5"));
    QCOMPARE(Store()->GetValue(m_nHostID, m_lstDataIDs.at(1)), QString());
    // The state self data point is written only by a state change.
    QCOMPARE(Store()->GetValue(m_nHostID, SELF_DATA_ID_STATUS), QString());
    QCOMPARE(Store()->GetValue(m_nHostID, SELF_DATA_ID_NAME), QString("Tank"));
    QVERIFY(m_objLink.lstRegistered.isEmpty());
    QVERIFY(m_objLink.lstListeners.isEmpty());
}

void TestDeviceHost::writeStoresEveryValueAndReportsConfiguredPoints()
{
    // The curve watches the second point, which is later given the text "auto", so the conversion
    // of a non-numeric value is covered too.
    AddCurveDataCfg({1, m_nHostID, m_lstDataIDs.at(1), 0, QString()});
    CDeviceHost objHost(m_nHostID);
    QSignalSpy objData(&objHost, &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(&objHost, &CDeviceBase::siRefreshDeviceCurveData);

    // Two configured points, an ID without configuration and a self data point. All four values
    // are stored, but the report holds just the two configured points.
    const DTL_DATA_VALUE objValues{{m_lstDataIDs.at(0), "7"}, {999, "orphan"}, {m_lstDataIDs.at(1), "auto"},
                                   {SELF_DATA_ID_NAME, "Renamed"}};
    QCOMPARE(objHost.WriteData(objValues), QString(RESULT_OK));

    QCOMPARE(Store()->GetValue(m_nHostID, m_lstDataIDs.at(0)), QString("7"));
    QCOMPARE(Store()->GetValue(m_nHostID, 999), QString("orphan"));
    QCOMPARE(Store()->GetValue(m_nHostID, SELF_DATA_ID_NAME), QString("Renamed"));
    QCOMPARE(objData.size(), 1);
    const auto lstValues = objData.at(0).at(1).value<QList<KV_REAL_DATA_S>>();
    QCOMPARE(lstValues.size(), 2);
    QCOMPARE(lstValues.at(0).nDataID, m_lstDataIDs.at(0));
    QCOMPARE(lstValues.at(0).nRowIndex, 0);
    QCOMPARE(lstValues.at(1).strValue, QString("auto"));
    // The row index is the point's place in the configuration, not in the written list: this point
    // is third in the list but has row 1.
    QCOMPARE(lstValues.at(1).nRowIndex, 1);
    QCOMPARE(objCurve.size(), 1);
    const auto lstCurve = objCurve.at(0).at(1).value<QList<KV_CRV_DATA_S>>();
    QCOMPARE(lstCurve.size(), 1);
    QCOMPARE(lstCurve.at(0).nDataID, m_lstDataIDs.at(1));
    // A text that is not a number goes to the curve as 0 and is not left out.
    QCOMPARE(lstCurve.at(0).fValue, 0.0);
    QVERIFY(lstCurve.at(0).nTime > 0);

    // The attribute update rewrites the name self data point.
    objHost.ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    // "Renamed" had reached the store but not the configuration, so the update brings "Tank" back.
    QCOMPARE(Store()->GetValue(m_nHostID, SELF_DATA_ID_NAME), QString("Tank"));
}

void TestDeviceHost::writeOfEmptyListFails()
{
    CDeviceHost objHost(m_nHostID);
    QSignalSpy objData(&objHost, &CDeviceBase::siRefreshDeviceData);
    // An empty list is an error for the device itself and sends no report.
    QCOMPARE(objHost.WriteData({}), QString(RESULT_WRITE_DATA_ERR));
    QVERIFY(objData.isEmpty());
}

void TestDeviceHost::reportsFollowUpdateFlagButCurveAlwaysGoes()
{
    AddCurveDataCfg({1, m_nHostID, m_lstDataIDs.at(0), 0, QString()});
    // The flag holds back the value report alone; the store and the curve still get 3.25.
    g_stSysPara.DataUpdateFlag = 0;
    CDeviceHost objHost(m_nHostID);
    QSignalSpy objData(&objHost, &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(&objHost, &CDeviceBase::siRefreshDeviceCurveData);
    QCOMPARE(objHost.WriteData({{m_lstDataIDs.at(0), "3.25"}}), QString(RESULT_OK));
    QCOMPARE(Store()->GetValue(m_nHostID, m_lstDataIDs.at(0)), QString("3.25"));
    QVERIFY(objData.isEmpty());
    QCOMPARE(objCurve.size(), 1);
    QCOMPARE(objCurve.at(0).at(1).value<QList<KV_CRV_DATA_S>>().at(0).fValue, 3.25);
}

void TestDeviceHost::stateStaysOneThroughCommands_data()
{
    // Each row gives a command, how many state signals it may send, and the log line it must
    // cause, empty for none.
    QTest::addColumn<int>("nCommand");
    QTest::addColumn<int>("nStateSignals");
    QTest::addColumn<QString>("strLog");

    QTest::newRow("stop") << int(CTRL_CMD_STOP) << 0 << QString();
    QTest::newRow("start") << int(CTRL_CMD_START) << 0 << QString();
    // The state is sent again although it has not changed, which is why this row expects one
    // signal.
    QTest::newRow("re-announce") << int(CTRL_CMD_EMIT_STATE) << 1 << QString();
    QTest::newRow("stop cyclic ignored") << int(CTRL_CMD_STOP_CYCLIC) << 0 << QString();
    QTest::newRow("stop user commands ignored") << int(CTRL_CMD_STOP_USER_CMDS) << 0 << QString();
    QTest::newRow("resume cyclic ignored") << int(CTRL_CMD_RESUME_CYCLIC) << 0 << QString();
    // The cyclic commands above are passed over silently, while this one is reported as invalid
    // with its number.
    QTest::newRow("master command logged") << int(CTRL_CMD_START_CYCLIC) << 0 << QString("Invalid CMD: 1");
}

void TestDeviceHost::stateStaysOneThroughCommands()
{
    QFETCH(int, nCommand);
    QFETCH(int, nStateSignals);
    QFETCH(QString, strLog);
    CDeviceHost objHost(m_nHostID);
    QSignalSpy objState(&objHost, &CDeviceBase::siDeviceStateChanged);
    // This also makes the message compulsory: Qt Test fails the test if an announced message never
    // comes.
    if (!strLog.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(strLog));
    objHost.ProcCtrlCMD(nCommand);
    QCOMPARE(objHost.GetState(), quint16(DEV_STATE_REPLY_OK));
    QCOMPARE(objState.size(), nStateSignals);
    if (nStateSignals)
        QCOMPARE(objState.at(0).at(1).value<quint16>(), quint16(DEV_STATE_REPLY_OK));
}

QTEST_GUILESS_MAIN(TestDeviceHost)
#include "tst_devicehost.moc"

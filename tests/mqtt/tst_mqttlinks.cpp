// MQTT links of the core services against a mosquitto broker started by the
// test: publications at their periods (read by mosquitto_sub), zipped
// payloads (read by Python's zlib), commands from mosquitto_pub written
// through the real device manager, protocol levels, passwords, state
// reports, a broker restart, retained commands and refused encryption.

#include "brokerfixture.h"

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/mqttstore.h"
#include "model/projectstore.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"
#include "services/mqttmessages.h"
#include "store/storefixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Used as the ID of a link that does not exist.
constexpr quint32 NO_LINK = 0;

// Messages caught by CollectLog(). It is shared by the tests and not emptied between them, so each
// test that reads it clears it first.
QStringList g_lstLog;
// The handler that was active before CollectLog(): it still gets the messages and is put back when
// collecting ends.
QtMessageHandler g_fnQtHandler = nullptr;

void CollectLog(QtMsgType enType, const QMessageLogContext &stContext, const QString &strMsg)
{
    g_lstLog.append(strMsg);
    g_fnQtHandler(enType, stContext, strMsg);
}

// The state reports of the core services, as the dialog sees them.
class StateLog : public QObject
{
public:
    // Pairs of link ID and state code, oldest first. In these tests 1 is reported before 0, 0
    // means connected, 2 disconnected or refused, and 4 that the link has no client.
    QList<QPair<quint32, int>> lstReports;
    // Searches from the newest report back. With {5,1}, {5,0}, {6,2} stored, Last(5) is 0 and
    // Last(7) is -1. As -1 is none of the codes the tests wait for, a wait cannot succeed before a
    // report has come.
    int Last(quint32 nLinkID) const
    {
        for (int i = lstReports.size() - 1; i >= 0; --i) {
            if (lstReports.at(i).first == nLinkID)
                return lstReports.at(i).second;
        }
        return -1;
    }
};

} // namespace

// Runs the core services against a real broker and checks them from outside: through the clients'
// output, the real value store, the state reports and the log. The device, its two points and the
// device thread are set up once for all tests, while broker, links and CCoreFunc are new for each
// test and each data row. A test starts the broker first, then adds links, since a link copies the
// broker's port, and starts the services last.
class TestMqttLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void publishesAtEachTopicsPeriod();
    void zippedPublicationDecodesWithZlib();
    void commandsWriteThroughTheDeviceManager_data();
    void commandsWriteThroughTheDeviceManager();
    void retainedCommandsAreIgnored();
    void onlyFailedWritesAreLogged();
    void protocolLevelsConnect_data();
    void protocolLevelsConnect();
    void passwordsAreCheckedByTheBroker_data();
    void passwordsAreCheckedByTheBroker();
    void stateReportsFollowTheLink();
    void linkComesBackAfterTheBrokerRestarts();
    void encryptionThatCannotBeHadRefusesToConnect();
    void tickSleepsWithoutLinks_data();
    void tickSleepsWithoutLinks();

private:
    quint32 AddLink(quint32 nVersion = 1, const QString &strUser = QString(), const QString &strPassword = QString());
    // A version 1 link subscribed to the one command topic; fnTopic sets
    // the topic's further parameters.
    quint32 AddCommandLink(const QString &strTopic, const std::function<void(MQTT_SUB_TOPIC_S &)> &fnTopic = {});
    void Tick(int nCount);
    void StopMqttTimer();

    QTemporaryDir m_objDir;
    // Serves all tests; ended in cleanupTestCase().
    std::unique_ptr<CDeviceMgrThread> m_pDeviceThread;
    // Made by init() and deleted by cleanup(), so it is valid only while a test runs.
    BrokerFixture *m_pBroker = nullptr;
    // Also the context object of the report connection, so it has to outlive the CCoreFunc of each
    // test.
    StateLog m_objStates;
    quint32 m_nHostID = 0;
    // IDs of the points: index 0 is Temp, holding register 100, and index 1 is Pump, coil 7.
    QList<quint32> m_lstData;
};

void TestMqttLinks::initTestCase()
{
    RegisterRuntimeMetaTypes();
    QVERIFY(m_objDir.isValid());
    QDir().mkpath(m_objDir.path() + QStringLiteral("/db_file"));
    // Set before the first project or link call, with the db_file folder already in place below
    // it.
    g_stSysPara.DataPath.Set(m_objDir.path());
    SetAlarmSoundSink([](int) {});
    ClearProjectCfg();
    // The ID of the device that the JSON texts in the tests call "Boiler".
    m_nHostID = storefixture::SeedDevices("H Boiler").at(0);
    DEVICE_DATA_PARA_S stTemp = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 100);
    stTemp.Name = QStringLiteral("Temp");
    stTemp.IsBRead = 0;
    DEVICE_DATA_PARA_S stPump = storefixture::DataPoint(DATA_BLOCK_COILS, 7);
    stPump.Name = QStringLiteral("Pump");
    stPump.IsBRead = 0;
    m_lstData = storefixture::AppendDataPoints(m_nHostID, {stTemp, stPump});
    m_pDeviceThread = std::make_unique<CDeviceMgrThread>();
    m_pDeviceThread->start();
    // The command tests write through this thread, so none may begin before it is up.
    QTRY_VERIFY_WITH_TIMEOUT(m_pDeviceThread->bStarted, 5000);
    CDeviceAgent::GetInstance();
}

void TestMqttLinks::cleanupTestCase()
{
    m_pDeviceThread->quit();
    // The thread has to be over before the unique_ptr deletes it: destroying a running QThread
    // aborts the program.
    QVERIFY(m_pDeviceThread->wait(5000));
    SetAlarmSoundSink({});
}

// Runs before each test and each data row. It removes the links of the test before and makes a
// broker object without starting it, because the tests differ in the user and password they start
// it with.
void TestMqttLinks::init()
{
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks))
        DeleteMqttLinkCfg(stLink.ID);
    m_pBroker = new BrokerFixture;
    m_objStates.lstReports.clear();
}

// QtTest calls this after a failed test too. The services go first, while the broker object still
// exists, and the next GetInstance() begins with a new object that has no connection to
// m_objStates left.
void TestMqttLinks::cleanup()
{
    CCoreFunc::DeleteInstance();
    delete m_pBroker;
    m_pBroker = nullptr;
}

quint32 TestMqttLinks::AddLink(quint32 nVersion, const QString &strUser, const QString &strPassword)
{
    MQTT_LINK_PARA_S stLink;
    // Fills in the ID, which the client ID below and the final SetMqttLinkCfg() depend on.
    AddMqttLinkCfg(stLink);
    stLink.host = QStringLiteral("127.0.0.1");
    stLink.port = m_pBroker->Port();
    // A broker drops the older of two clients with the same ID, so each link gets its own.
    stLink.clientid = QStringLiteral("korvant-test-%1").arg(stLink.ID);
    stLink.vsion = nVersion;
    stLink.kpav = 30;
    stLink.clnssn = 1;
    stLink.user = strUser;
    stLink.psw = strPassword;
    SetMqttLinkCfg(stLink);
    return stLink.ID;
}

quint32 TestMqttLinks::AddCommandLink(const QString &strTopic, const std::function<void(MQTT_SUB_TOPIC_S &)> &fnTopic)
{
    const quint32 nLink = AddLink(1);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(nLink, stSub);
    MQTT_LINK_PARA_S stLink;
    // Read back after the topic was added: only this copy of the link holds the TOPICSUB entry to
    // change, and the link is stored again as a whole.
    GetMqttLinkCfg(nLink, stLink);
    stLink.TOPICSUB[0].Name = strTopic;
    // Calling an empty std::function would throw, and most of these links need only the name.
    if (fnTopic)
        fnTopic(stLink.TOPICSUB[0]);
    SetMqttLinkCfg(stLink);
    return nLink;
}

// Ends the services' own ticks so that a test decides through Tick() how many there are. The timer
// is found by its object name, and a missing one fails the test before it is used.
void TestMqttLinks::StopMqttTimer()
{
    QTimer *pTimer = CCoreFunc::GetInstance()->findChild<QTimer *>(QStringLiteral("mqttTimer"));
    QVERIFY(pTimer != nullptr);
    pTimer->stop();
}

// Calls the timer slot directly, so time passes by the number of calls and not by the clock: 10
// calls stand for one second of 100 ms ticks.
void TestMqttLinks::Tick(int nCount)
{
    for (int i = 0; i < nCount; ++i)
        CCoreFunc::GetInstance()->slMqttTimer();
}

// Starts the services with the links of the store and waits until link
// nLinkID reports state nState.
#define START_AND_WAIT(nLinkID, nState)                                                                     \
    do {                                                                                                    \
        connect(CCoreFunc::GetInstance(), &CCoreFunc::siMqttLinkState, &m_objStates,                       \
                [this](quint32 nID, int nCode) { m_objStates.lstReports.append({nID, nCode}); });           \
        CCoreFunc::GetInstance()->Init();                                                                   \
        QTRY_COMPARE_WITH_TIMEOUT(m_objStates.Last(nLinkID), (nState), 10000);                              \
    } while (false)

// Checks how often topics are sent and what they contain, with hand-made ticks so that the counts
// are exact. The three topics differ in period, format and content.
void TestMqttLinks::publishesAtEachTopicsPeriod()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink();
    MQTT_PUB_TOPIC_S stFast;
    AddMqttPubTopic(nLink, stFast);
    MQTT_PUB_TOPIC_S stSlow;
    AddMqttPubTopic(nLink, stSlow);
    MQTT_PUB_TOPIC_S stEmpty;
    AddMqttPubTopic(nLink, stEmpty);
    MQTT_LINK_PARA_S stLink;
    // The link read back has the topics in the order they were added, so 0, 1 and 2 are stFast,
    // stSlow and stEmpty.
    GetMqttLinkCfg(nLink, stLink);
    stLink.TOPICPUB[0].Name = QStringLiteral("plant/fast");
    stLink.TOPICPUB[0].period = 250;
    stLink.TOPICPUB[0].DATAS = {{m_nHostID, m_lstData.at(0)}};
    stLink.TOPICPUB[1].Name = QStringLiteral("plant/slow");
    stLink.TOPICPUB[1].period = 1000;
    // Format 1 identifies a point by address and type, where the default used by the fast topic
    // gives its name; see the two texts compared at the end.
    stLink.TOPICPUB[1].format = 1;
    // 9999 is the ID of no point and stands for one deleted after the topic was set up.
    stLink.TOPICPUB[1].DATAS = {{m_nHostID, m_lstData.at(0)}, {m_nHostID, 9999}};
    stLink.TOPICPUB[2].Name = QStringLiteral("plant/empty");
    stLink.TOPICPUB[2].period = 100;
    // A tag but no data points: such a topic must stay silent, although its period makes it due at
    // each tick.
    stLink.TOPICPUB[2].TAGS = {{1, 0, QStringLiteral("site"), QStringLiteral("north")}};
    SetMqttLinkCfg(stLink);
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(0), QStringLiteral("21.5"));

    PeerProcess objSub;
    // Subscribed before the services start, since a message that is not retained is lost to a
    // later subscriber.
    QVERIFY(m_pBroker->Subscribe(objSub, QStringLiteral("plant/#"), {QStringLiteral("-v")}));
    // A macro and not a function, so that a failed wait returns from the test itself.
    START_AND_WAIT(nLink, 0);
    StopMqttTimer();
    // The first tick sees the topics; twenty more are two seconds of ticks.
    Tick(21);
    // 12 is the 10 fast and 2 slow lines expected below. The short wait after it lets surplus
    // lines arrive, which would then break the exact counts.
    QTRY_VERIFY_WITH_TIMEOUT(objSub.output().count('\n') >= 12, 5000);
    QTest::qWait(200);
    const QStringList lstLines = QString::fromUtf8(objSub.output()).split('\n', Qt::SkipEmptyParts);
    // Periods count in whole ticks: 250 ms come to 2 ticks of 100 ms, so 20 ticks give 10 messages
    // and not 8. The slow topic's 1000 ms are 10 ticks, which gives 2.
    QCOMPARE(lstLines.filter(QStringLiteral("plant/fast ")).size(), 10);
    QCOMPARE(lstLines.filter(QStringLiteral("plant/slow ")).size(), 2);
    // Matched without the space after the topic, so a line with any kind of payload would count.
    QCOMPARE(lstLines.filter(QStringLiteral("plant/empty")).size(), 0);
    QCOMPARE(lstLines.filter(QStringLiteral("plant/fast ")).first(),
             QStringLiteral("plant/fast {\"datas\":[{\"device\":\"Boiler\",\"name\":\"Temp\",\"value\":\"21.5\"}]}"));
    // The deleted point is left out.
    QCOMPARE(lstLines.filter(QStringLiteral("plant/slow ")).first(),
             QStringLiteral("plant/slow {\"datas\":[{\"addr\":\"100\",\"device\":\"Boiler\",\"type\":\"2\",\"value\":\"21.5\"}]}"));
}

// Has an independent zlib unpack what the link sends, so an error made alike in packing and
// unpacking cannot hide.
void TestMqttLinks::zippedPublicationDecodesWithZlib()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink(2);
    MQTT_PUB_TOPIC_S stTopic;
    AddMqttPubTopic(nLink, stTopic);
    MQTT_LINK_PARA_S stLink;
    GetMqttLinkCfg(nLink, stLink);
    stLink.TOPICPUB[0].Name = QStringLiteral("plant/zip");
    stLink.TOPICPUB[0].period = 100;
    stLink.TOPICPUB[0].zip = 1;
    stLink.TOPICPUB[0].DATAS = {{m_nHostID, m_lstData.at(1)}};
    SetMqttLinkCfg(stLink);
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(1), QStringLiteral("1"));

    PeerProcess objSub;
    // -C 1 ends the client after one message, which waitForEnd() relies on, and -N leaves out the
    // newline, so the output is the payload byte for byte.
    QVERIFY(m_pBroker->Subscribe(objSub, QStringLiteral("plant/zip"), {QStringLiteral("-C"), QStringLiteral("1"), QStringLiteral("-N")}));
    START_AND_WAIT(nLink, 0);
    StopMqttTimer();
    // The first tick sees the topic, the second completes its period of 100 ms.
    Tick(2);
    QVERIFY(objSub.waitForEnd(5000));
    const QString strZipped = m_pBroker->Path(QStringLiteral("zipped.bin"));
    QFile objFile(strZipped);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.write(objSub.output());
    objFile.close();
    QProcess objPython;
    // The payload is laid out as qCompress() does it: four bytes with the plain length, high byte
    // first, then the zlib stream. The JSON expected here has 57 bytes, so it starts with 00 00 00
    // 39 in hex. A wrong length trips the assert and shows as a nonzero exit code.
    objPython.start(peers::Python(), {QStringLiteral("-c"),
        QStringLiteral("import sys,zlib,struct; d=open(sys.argv[1],'rb').read(); "
                       "n=struct.unpack('>I',d[:4])[0]; p=zlib.decompress(d[4:]); "
                       "assert len(p)==n; sys.stdout.write(p.decode())"), strZipped});
    QVERIFY(objPython.waitForFinished(10000));
    QCOMPARE(objPython.exitCode(), 0);
    QCOMPARE(objPython.readAllStandardOutput(),
             QByteArray("{\"datas\":[{\"device\":\"Boiler\",\"name\":\"Pump\",\"value\":\"1\"}]}"));
}

void TestMqttLinks::commandsWriteThroughTheDeviceManager_data()
{
    QTest::addColumn<quint16>("format");
    QTest::addColumn<bool>("zipped");
    QTest::addColumn<QByteArray>("command");
    // The value the Temp point must end up with; empty means that it must keep its old one.
    QTest::addColumn<QString>("written");
    QTest::newRow("by name") << quint16(0) << false
                             << QByteArray(R"({"cmd":[{"devicename":"Boiler","dataName":"Temp","value":"42"}]})") << "42";
    // Type 2 and address 100 are the Temp point. The numbers are unquoted, unlike the strings in
    // the other rows.
    QTest::newRow("by address with JSON numbers, zipped") << quint16(1) << true
        << QByteArray(R"({"cmd":[{"devicename":"Boiler","dataType":2,"dataAddr":100,"value":43}]})") << "43";
    QTest::newRow("missing address never writes address 0") << quint16(1) << false
        << QByteArray(R"({"cmd":[{"devicename":"Boiler","dataType":2,"value":"44"}]})") << "";
    QTest::newRow("unknown device") << quint16(0) << false
        << QByteArray(R"({"cmd":[{"devicename":"Nope","dataName":"Temp","value":"45"}]})") << "";
    // Text that does not parse has to be dropped without a write.
    QTest::newRow("not JSON") << quint16(0) << false << QByteArray("<<<") << "";
}

// Sends each row's command from outside and looks for its effect in the real value store, the far
// end of the way through link, parser and device thread.
void TestMqttLinks::commandsWriteThroughTheDeviceManager()
{
    QFETCH(quint16, format);
    QFETCH(bool, zipped);
    QFETCH(QByteArray, command);
    QFETCH(QString, written);
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddCommandLink(QStringLiteral("plant/cmd"), [&](MQTT_SUB_TOPIC_S &stTopic) {
        stTopic.format = format;
        stTopic.unzip = zipped ? 1 : 0;
    });
    // The store keeps values from one row to the next, so each begins from "0", which no row
    // writes.
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(0), QStringLiteral("0"));
    START_AND_WAIT(nLink, 0);
    QTest::qWait(300);  // the subscription reaches the broker
    // A zipped row is packed here and unpacked by the link, whose unzip flag was set from the same
    // column.
    QVERIFY(m_pBroker->Publish(QStringLiteral("plant/cmd"), zipped ? ZipMqttPayload(command) : command));
    // Nothing signals that a command was ignored, so the test gives it time to act and then checks
    // that the value is unchanged.
    if (written.isEmpty()) {
        QTest::qWait(500);
        QCOMPARE(CRealValueStore::GetInstance()->GetValue(m_nHostID, m_lstData.at(0)), QStringLiteral("0"));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(CRealValueStore::GetInstance()->GetValue(m_nHostID, m_lstData.at(0)), written, 5000);
}

// A broker hands a retained message to each new subscriber, so a link that obeyed it would repeat
// an old command at every connect.
void TestMqttLinks::retainedCommandsAreIgnored()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddCommandLink(QStringLiteral("plant/retained"));
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(0), QStringLiteral("0"));
    // Published before the services start, so that it reaches the link as a retained message and
    // not as a live one.
    QVERIFY(m_pBroker->Publish(QStringLiteral("plant/retained"),
                               R"({"cmd":[{"devicename":"Boiler","dataName":"Temp","value":"77"}]})", true));
    START_AND_WAIT(nLink, 0);
    QTest::qWait(700);
    QCOMPARE(CRealValueStore::GetInstance()->GetValue(m_nHostID, m_lstData.at(0)), QStringLiteral("0"));
}

void TestMqttLinks::onlyFailedWritesAreLogged()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddCommandLink(QStringLiteral("plant/log"));
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(0), QStringLiteral("0"));
    CRealValueStore::GetInstance()->SetValue(m_nHostID, m_lstData.at(1), QStringLiteral("0"));
    START_AND_WAIT(nLink, 0);
    QTest::qWait(300);
    // Cleared once the link is up, which leaves messages of the start out of the counts.
    g_lstLog.clear();
    g_fnQtHandler = qInstallMessageHandler(CollectLog);
    // Two writes the device takes, two it refuses (an empty value) the same way.
    QVERIFY(m_pBroker->Publish(QStringLiteral("plant/log"),
                               R"({"cmd":[{"devicename":"Boiler","dataName":"Temp","value":"51"},)"
                               R"({"devicename":"Boiler","dataName":"Temp","value":""},)"
                               R"({"devicename":"Boiler","dataName":"Temp","value":""},)"
                               R"({"devicename":"Boiler","dataName":"Pump","value":"1"}]})"));
    // Pump is the last command of the message, so its new value is the sign that the three before
    // it have been handled.
    QTRY_COMPARE_WITH_TIMEOUT(CRealValueStore::GetInstance()->GetValue(m_nHostID, m_lstData.at(1)),
                              QStringLiteral("1"), 5000);
    qInstallMessageHandler(g_fnQtHandler);
    // Still the first value: the two refused writes that followed did not replace it with an empty
    // text.
    QCOMPARE(CRealValueStore::GetInstance()->GetValue(m_nHostID, m_lstData.at(0)), QStringLiteral("51"));
    const QStringList lstFailed = g_lstLog.filter(QStringLiteral("Mqtt Write Failed:"));
    // One text for the same failure, so the log writes it once and a count.
    QCOMPARE(lstFailed.size(), 2);
    QCOMPARE(lstFailed.at(0), lstFailed.at(1));
    QVERIFY2(lstFailed.at(0).contains(QStringLiteral("Boiler Temp")), qPrintable(lstFailed.at(0)));
    // The colon keeps this filter apart from "Mqtt Write Failed:", so it finds only reports of
    // writes that worked, and there must be none.
    QCOMPARE(g_lstLog.filter(QStringLiteral("Mqtt Write:")), QStringList{});
}

void TestMqttLinks::protocolLevelsConnect_data()
{
    QTest::addColumn<quint32>("version");
    // The suffix u matters: QtTest compares the type of the value with the column's quint32, and a
    // plain 0 is an int.
    QTest::newRow("MQTT 3.1") << 0u;
    QTest::newRow("MQTT 3.1.1") << 1u;
    QTest::newRow("MQTT 5.0") << 2u;
}

void TestMqttLinks::protocolLevelsConnect()
{
    QFETCH(quint32, version);
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink(version);
    START_AND_WAIT(nLink, 0);
    // The macro connects to the signal before Init(), so the very first report is caught: 1, ahead
    // of the 0 just waited for.
    QCOMPARE(m_objStates.lstReports.first(), qMakePair(nLink, 1));
}

void TestMqttLinks::passwordsAreCheckedByTheBroker_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("state");
    QTest::newRow("right password") << "s3cret-pw" << 0;
    // The password is unusual enough not to turn up in a log line by chance, which the search in
    // the test depends on.
    QTest::newRow("wrong password") << "Wr0ng-pw-9931" << 2;
}

// Checks two things in one run: the state that a right or wrong password leads to, and that the
// password stays out of the log either way.
void TestMqttLinks::passwordsAreCheckedByTheBroker()
{
    QFETCH(QString, password);
    QFETCH(int, state);
    QVERIFY2(m_pBroker->Start(QStringLiteral("plant"), QStringLiteral("s3cret-pw")), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink(1, QStringLiteral("plant"), password);
    g_lstLog.clear();
    // Installed before the services start, so that the messages of the connection attempt are
    // collected too.
    g_fnQtHandler = qInstallMessageHandler(CollectLog);
    START_AND_WAIT(nLink, state);
    QTest::qWait(300);
    // Asks for one more report while messages are still being collected.
    CCoreFunc::GetInstance()->slMqttLinkStateReport(nLink);
    qInstallMessageHandler(g_fnQtHandler);
    // Without a single message the search below would pass and prove nothing.
    QVERIFY(!g_lstLog.isEmpty());
    QVERIFY(g_lstLog.filter(password).isEmpty());
}

void TestMqttLinks::stateReportsFollowTheLink()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink();
    MQTT_LINK_PARA_S stNoHost;
    // A link left without a host gets no client, so its report is 4, the same as for an ID that
    // does not exist.
    AddMqttLinkCfg(stNoHost);
    START_AND_WAIT(nLink, 0);
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    // Called and compared without a wait: slot, signal and the lambda that stores the report all
    // run within this call.
    pCore->slMqttLinkStateReport(stNoHost.ID);
    QCOMPARE(m_objStates.Last(stNoHost.ID), 4);
    pCore->slMqttLinkStateReport(NO_LINK);
    QCOMPARE(m_objStates.Last(NO_LINK), 4);
    // The broker goes away: disconnected.
    m_pBroker->Stop();
    QTRY_COMPARE_WITH_TIMEOUT(m_objStates.Last(nLink), 2, 10000);
    // Dropped: 2, and no client afterwards.
    pCore->slConnectMqtt(nLink, false);
    QCOMPARE(m_objStates.Last(nLink), 2);
    // The report now changes from 2 to 4, which tells a link without a client from one that has
    // merely lost its broker.
    pCore->slMqttLinkStateReport(nLink);
    QCOMPARE(m_objStates.Last(nLink), 4);
}

void TestMqttLinks::linkComesBackAfterTheBrokerRestarts()
{
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink();
    START_AND_WAIT(nLink, 0);
    m_pBroker->Stop();
    // The loss must be seen before the broker returns. Otherwise the last report would still be
    // the 0 of the first connect, and the check at the end would pass at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_objStates.Last(nLink), 2, 10000);
    // Start() reuses the port, so the stored link still fits. The test makes no call to reconnect;
    // state 0 has to come from the link's own attempts.
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    QTRY_COMPARE_WITH_TIMEOUT(m_objStates.Last(nLink), 0, 15000);
}

void TestMqttLinks::encryptionThatCannotBeHadRefusesToConnect()
{
    // Started without a user, this broker accepts plain connections, so a link that fell back to
    // an unencrypted one would get through and report 0.
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    const quint32 nLink = AddLink(1, QStringLiteral("plant"), QStringLiteral("never-in-clear"));
    MQTT_LINK_PARA_S stLink;
    GetMqttLinkCfg(nLink, stLink);
    stLink.ssl = 1;     // and no CA file to verify the broker with
    SetMqttLinkCfg(stLink);
    START_AND_WAIT(nLink, 2);
    // Leaves time for a later attempt, which must not connect either.
    QTest::qWait(500);
    QVERIFY(m_objStates.Last(nLink) != 0);
}

void TestMqttLinks::tickSleepsWithoutLinks_data()
{
    QTest::addColumn<bool>("bLinkAtStart");
    QTest::newRow("a link connected later") << false;
    QTest::newRow("a link of the project at start") << true;
}

// With no link the 100 ms tick has nothing to count and stops; a link, at
// start or connected later, keeps it running for its attempts and periods.
void TestMqttLinks::tickSleepsWithoutLinks()
{
    QFETCH(bool, bLinkAtStart);
    // The broker is not started in this test, so the link has port 0 and cannot connect. That is
    // enough, as a link still trying must keep the tick alive too.
    if (bLinkAtStart)
        AddLink();
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    pCore->Init();
    QTimer *pTimer = pCore->findChild<QTimer *>(QStringLiteral("mqttTimer"));
    QVERIFY(pTimer != nullptr);
    if (bLinkAtStart) {
        // Longer than three ticks, so a timer that meant to stop itself would have done so.
        QTest::qWait(350);
        QVERIFY(pTimer->isActive());
        return;
    }
    // The timer may run at first and stops from within a tick, hence the repeated check.
    QTRY_VERIFY(!pTimer->isActive());
    pCore->slConnectMqtt(AddLink(), true);
    // Checked at once, as slConnectMqtt() itself has to start the timer again; the check after the
    // wait shows that the next ticks leave it running.
    QVERIFY(pTimer->isActive());
    QTest::qWait(350);
    QVERIFY(pTimer->isActive());
}

// Makes the main() that runs the private slots as tests. The class with Q_OBJECT is defined in a
// source file, so its moc output has to be included below it.
QTEST_MAIN(TestMqttLinks)
#include "tst_mqttlinks.moc"

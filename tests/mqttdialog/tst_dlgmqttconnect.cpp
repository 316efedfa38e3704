// The MQTT dialog's Connect button against a mosquitto broker started by
// the test, with the core services in the test's own thread: the button
// reads "Connected" only once the services report the link connected, and
// goes back when they report it dropped.

#include "mqttdlgdriver.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "model/mqttstore.h"
#include "model/projectstore.h"
#include "mqtt/brokerfixture.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QTemporaryDir>

using namespace mqttdlg;

// Every test, and every row of a table, runs between init and cleanup, so each has its own broker
// and its own instance of the core services and no connection carries over.
class TestDlgMqttConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void connectFollowsTheBroker_data();
    void connectFollowsTheBroker();
    void linkWithoutHostNeverReadsConnected();
    void connectedLinkScreenshot();

private:
    quint32 AddLink(const QString &strHost);

    // Deleted with the test object, after the last cleanup has taken the services down.
    QTemporaryDir m_objDir;
    // Valid only between init and cleanup.
    BrokerFixture *m_pBroker = nullptr;
};

void TestDlgMqttConnect::initTestCase()
{
    InitGuiTestLook();
    QVERIFY(m_objDir.isValid());
    QDir().mkpath(m_objDir.path() + QStringLiteral("/db_file"));
    g_stSysPara.DataPath.Set(m_objDir.path());
    // Swallows alarm sounds while the services run; cleanupTestCase takes this sink out again.
    SetAlarmSoundSink([](int) {});
    ClearProjectCfg();
}

void TestDlgMqttConnect::cleanupTestCase()
{
    SetAlarmSoundSink({});
}

// Old links go first: a link left from the previous test has a host and would be there when the
// services start.
void TestDlgMqttConnect::init()
{
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks))
        DeleteMqttLinkCfg(stLink.ID);
    m_pBroker = new BrokerFixture;
    QVERIFY2(m_pBroker->Start(), qPrintable(m_pBroker->Error()));
    // No link has a host yet, so the services start without a client.
    QVERIFY(CCoreFunc::GetInstance()->Init());
}

// The services go before the broker, so that no client is left to see its broker vanish and act on
// it during the teardown.
void TestDlgMqttConnect::cleanup()
{
    CCoreFunc::DeleteInstance();
    delete m_pBroker;
    m_pBroker = nullptr;
}

// Stores a link and returns its ID. An empty host gives a link that cannot connect yet.
quint32 TestDlgMqttConnect::AddLink(const QString &strHost)
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.Name = QStringLiteral("Boiler house");
    stLink.host = strHost;
    // The ID makes the client name unique per link; a broker drops the earlier of two clients that
    // use the same name.
    stLink.clientid = QStringLiteral("korvant-dialog-%1").arg(stLink.ID);
    stLink.vsion = 1;
    SetMqttLinkCfg(stLink);
    return stLink.ID;
}

void TestDlgMqttConnect::connectFollowsTheBroker_data()
{
    QTest::addColumn<int>("nVersion");
    QTest::newRow("MQTT 3.1") << 0;
    QTest::newRow("MQTT 3.1.1") << 1;
    QTest::newRow("MQTT 5.0") << 2;
}

void TestDlgMqttConnect::connectFollowsTheBroker()
{
    QFETCH(int, nVersion);
    const quint32 nLink = AddLink(QString());
    MQTT_LINK_PARA_S stLink;
    // The whole record is read back before one field is changed, because SetMqttLinkCfg is given
    // the complete link.
    GetMqttLinkCfg(nLink, stLink);
    stLink.vsion = quint32(nVersion);
    SetMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    QPushButton *pButton = ConnectButton(objDlg);
    QVERIFY(!pButton->isChecked());

    // The broker's address is typed in the dialog and goes to the store.
    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), 1, 1, QStringLiteral("127.0.0.1")));
    // Rows 1 and 2 of the parameter table are host and port.
    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), 2, 1, QString::number(m_pBroker->Port())));
    QTest::mouseClick(pButton, Qt::LeftButton);
    // Checked straight after the click, before events are processed again: the click itself must
    // not switch the button. Only the wait below lets the report arrive.
    QVERIFY(!pButton->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(pButton->isChecked(), 10000);
    QCOMPARE(pButton->text(), GetMsgText(MSG_CONNECTED));
    QVERIFY(!LinkParaTable(objDlg)->isEnabled());

    QTest::mouseClick(pButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isChecked(), 10000);
    QCOMPARE(pButton->text(), GetMsgText(MSG_CONNECT));
    QVERIFY(LinkParaTable(objDlg)->isEnabled());

    // A dialog opened later on a connected link shows it connected, with
    // its parameters read-only also when more links follow in the list.
    QTest::mouseClick(pButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(pButton->isChecked(), 10000);
    // The extra link has no host and follows the connected one, so showing it must not enable the
    // parameter table again.
    AddLink(QString());
    CDlgMqttParaMgr objLater;
    // This dialog was never clicked; it can learn the state only by asking for it.
    QTRY_VERIFY_WITH_TIMEOUT(ConnectButton(objLater)->isChecked(), 5000);
    QVERIFY(!LinkParaTable(objLater)->isEnabled());
    QCOMPARE(objLater.CurrentLinkID(), nLink);

    // The broker going away is reported and the button follows.
    m_pBroker->Stop();
    // Nobody clicks here, so the change can come only from the services noticing the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!pButton->isChecked(), 10000);
    QCOMPARE(pButton->text(), GetMsgText(MSG_CONNECT));
}

void TestDlgMqttConnect::linkWithoutHostNeverReadsConnected()
{
    AddLink(QString());
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    QPushButton *pButton = ConnectButton(objDlg);
    QTest::mouseClick(pButton, Qt::LeftButton);
    // There is no event to wait for when nothing should happen, so events simply run for half a
    // second.
    QTest::qWait(500);
    QVERIFY(!pButton->isChecked());
    QCOMPARE(pButton->text(), GetMsgText(MSG_CONNECT));
    // Has to stay editable, or the missing host could not be entered.
    QVERIFY(LinkParaTable(objDlg)->isEnabled());
}

void TestDlgMqttConnect::connectedLinkScreenshot()
{
    const quint32 nLink = AddLink(QStringLiteral("127.0.0.1"));
    MQTT_LINK_PARA_S stLink;
    GetMqttLinkCfg(nLink, stLink);
    stLink.port = m_pBroker->Port();
    stLink.user = QStringLiteral("operator");
    stLink.psw = QStringLiteral("do-not-show");
    SetMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    // The same struct serves for both topics; each call adds another one to the link.
    AddMqttPubTopic(nLink, stPub);
    AddMqttPubTopic(nLink, stPub);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(nLink, stSub);
    MQTT_LINK_PARA_S stSecond;
    AddMqttLinkCfg(stSecond);
    // Connects through the services and not through a button, so both dialogs below have to find
    // out the state on their own.
    CCoreFunc::GetInstance()->slConnectMqtt(nLink, true);
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgMqttParaMgr objDlg;
        objDlg.resize(1024, 600);
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        QTRY_VERIFY_WITH_TIMEOUT(ConnectButton(objDlg)->isChecked(), 10000);
        QVERIFY(!LinkParaTable(objDlg)->isEnabled());
        // Row 4 is the password. "do-not-show" contains "show", so the check fails if the plain
        // text appears.
        QVERIFY(!LinkParaTable(objDlg)->item(4, 1)->text().contains(QStringLiteral("show")));
        QVERIFY(!SaveScreenshot(&objDlg, QStringLiteral("mqtt"), QStringLiteral("connected-link")).isEmpty());
    }
}

// Widgets need the full QApplication, which this macro creates.
QTEST_MAIN(TestDlgMqttConnect)
#include "tst_dlgmqttconnect.moc"

// The MQTT configuration dialog against the project store: typed numbers,
// the masked password, topic renames, field types, topic data, links added
// and deleted, and a Connect button that only follows state reports.

#include "mqttdlgdriver.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfgbasic/toastrecorder.h"
#include "model/mqttstore.h"
#include "model/projectstore.h"
#include "services/corefunc.h"
#include "services/mqttdlgrules.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QToolBar>

using namespace mqttdlg;

namespace {

// The message expected when removal of topic data is asked for with no row checked.
constexpr int MSG_SELECT_DATA = 666;

// Walks a list filled beforehand, so deleting links from the store does not disturb the loop.
void DeleteAllLinks()
{
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks))
        DeleteMqttLinkCfg(stLink.ID);
}

// Reads the link afresh from the store, so the tests check what was saved and not what the dialog
// holds. The result of the lookup is dropped, so the ID must be that of an existing link.
MQTT_LINK_PARA_S StoredLink(quint32 nLinkID)
{
    MQTT_LINK_PARA_S stLink;
    GetMqttLinkCfg(nLinkID, stLink);
    return stLink;
}

// Picks the choice at nIndex in the next pick-one dialog and accepts it.
void PickChoice(ScriptedPrompts &objPrompts, int nIndex)
{
    // The handler runs only when the dialog opens, after this function has returned, so the index
    // is captured by value. It has to be queued before the click that opens the dialog.
    objPrompts.onDialog([nIndex](QDialog *pDialog) {
        QList<QAbstractButton *> lstChoices;
        for (QAbstractButton *pButton : pDialog->findChildren<QAbstractButton *>()) {
            // Push buttons are left out, as they are the dialog's own buttons and not choices;
            // what remains is counted from 0 in the order the children are found.
            if (qobject_cast<QPushButton *>(pButton) == nullptr)
                lstChoices << pButton;
        }
        // Sets every choice, not just the wanted one, so that an earlier selection does not
        // survive. With an index past the end none is checked.
        for (int i = 0; i < lstChoices.size(); ++i)
            lstChoices.at(i)->setChecked(i == nIndex);
        return int(QDialog::Accepted);
    });
}

// Finds the tool bar beside a table through their common parent. In this dialog action 0 adds and
// action 1 removes. Gives null when there is no bar or no such action.
QAction *ToolAction(QWidget *pTable, int nIndex)
{
    const QList<QToolBar *> lstBars = pTable->parentWidget()->findChildren<QToolBar *>();
    return lstBars.isEmpty() ? nullptr : lstBars.first()->actions().value(nIndex);
}

} // namespace

// The device and its three points are created once and shared, while the links are deleted before
// every test and every row. Most tests follow one path: store a link, open the dialog on it, act
// through its widgets, then compare both the stored record and the cell.
class TestDlgMqttParaMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedNumbersAreStoredOrZero_data();
    void typedNumbersAreStoredOrZero();
    void fieldTypeDefaults_data();
    void fieldTypeDefaults();

    void firstLinkIsSelectedAndAskedForItsState();
    void linkParametersGoStraightIntoTheStore_data();
    void linkParametersGoStraightIntoTheStore();
    void linkAndFieldNamesAreStoredOrPutBack_data();
    void linkAndFieldNamesAreStoredOrPutBack();
    void passwordIsMaskedInCellAndEditor();
    void versionIsChosenFromItsTable();
    void topicRenamesRefuseDuplicateOrEmptyNames_data();
    void topicRenamesRefuseDuplicateOrEmptyNames();
    void checkedTopicsAreRemoved();
    void fieldTypeChoiceSetsNameAndValue_data();
    void fieldTypeChoiceSetsNameAndValue();
    void publicationParametersAreStored();
    void subscriptionPageShowsOnlyItsRows();
    void removingTopicDataNeedsUncheckedAndCheckedRows_data();
    void removingTopicDataNeedsUncheckedAndCheckedRows();
    void topicDataIsPickedFromTheDevices_data();
    void topicDataIsPickedFromTheDevices();
    void deletingCurrentLinkSelectsTheFirstLeft();
    void connectButtonMovesOnlyOnStateReports_data();
    void connectButtonMovesOnlyOnStateReports();
    void topicPageScreenshot();

private:
    quint32 m_nHostID = 0;
    // Point IDs in the order Temp, Pump, Level. The tables further down name points by their index
    // in this list, not by ID.
    QList<quint32> m_lstData;
};

void TestDlgMqttParaMgr::initTestCase()
{
    // The project is cleared before the seeding, since clearing it later would take the device and
    // points away again.
    InitGuiTestLook();
    ClearProjectCfg();
    m_nHostID = storefixture::SeedDevices("H Boiler").at(0);
    DEVICE_DATA_PARA_S stTemp = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 100);
    stTemp.Name = QStringLiteral("Temp");
    DEVICE_DATA_PARA_S stPump = storefixture::DataPoint(DATA_BLOCK_COILS, 7);
    stPump.Name = QStringLiteral("Pump");
    DEVICE_DATA_PARA_S stLevel = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 102);
    stLevel.Name = QStringLiteral("Level");
    m_lstData = storefixture::AppendDataPoints(m_nHostID, {stTemp, stPump, stLevel});
}

// Starting without links also fixes the names: rows that expect "Link-1" rely on the first link
// added to an empty store getting ID 1.
void TestDlgMqttParaMgr::init()
{
    DeleteAllLinks();
}

void TestDlgMqttParaMgr::cleanup()
{
    // The dialog reached for the services; no thread runs them here.
    CCoreFunc::DeleteInstance();
}

// One text goes through both parsers, and whatever is not a plain decimal number in range becomes
// 0. 70000 is past 65535, so it is 0 as a port but stays 70000 as an unsigned number; 4294967296
// is 2 to the power 32, one past the largest 32-bit value. Spaces around a number are ignored.
void TestDlgMqttParaMgr::typedNumbersAreStoredOrZero_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nPort");
    QTest::addColumn<quint32>("nUnsigned");
    QTest::newRow("plain port") << "1883" << 1883 << 1883u;
    QTest::newRow("largest port") << "65535" << 65535 << 65535u;
    QTest::newRow("beyond 16 bits") << "70000" << 0 << 70000u;
    QTest::newRow("text") << "abc" << 0 << 0u;
    QTest::newRow("empty") << "" << 0 << 0u;
    QTest::newRow("negative") << "-1" << 0 << 0u;
    QTest::newRow("decimal fraction") << "8.5" << 0 << 0u;
    QTest::newRow("hex is not decimal") << "0x50" << 0 << 0u;
    QTest::newRow("beyond 32 bits") << "4294967296" << 0 << 0u;
    QTest::newRow("spaces around") << " 8883 " << 8883 << 8883u;
}

void TestDlgMqttParaMgr::typedNumbersAreStoredOrZero()
{
    QFETCH(QString, strText);
    QFETCH(int, nPort);
    QFETCH(quint32, nUnsigned);
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(int(ParseMqttPort(strText)), nPort);
    QCOMPARE(ParseMqttUnsigned(strText), nUnsigned);
}

void TestDlgMqttParaMgr::fieldTypeDefaults_data()
{
    QTest::addColumn<quint32>("nType");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strValue");
    QTest::newRow("fixed") << 0u << "" << "";
    QTest::newRow("time in seconds") << 1u << "time" << "yyyy-MM-dd hh:mm:ss";
    QTest::newRow("time in milliseconds") << 2u << "time" << "yyyy-MM-dd hh:mm:ss:zzz";
    // A type without an entry behaves like the fixed one: both texts become empty.
    QTest::newRow("unknown type") << 9u << "" << "";
}

void TestDlgMqttParaMgr::fieldTypeDefaults()
{
    QFETCH(quint32, nType);
    QFETCH(QString, strName);
    QFETCH(QString, strValue);
    // Both texts start as "old", so a function that left them alone for types with empty defaults
    // would be caught.
    QString strGotName = QStringLiteral("old");
    QString strGotValue = QStringLiteral("old");
    GetMqttFieldDefaults(nType, strGotName, strGotValue);
    QCOMPARE(strGotName, strName);
    QCOMPARE(strGotValue, strValue);
}

void TestDlgMqttParaMgr::firstLinkIsSelectedAndAskedForItsState()
{
    CDlgMqttParaMgr objDlg;
    // The spy can be attached after the dialog is built because there is no link yet whose state
    // could have been asked for.
    QSignalSpy objAsked(&objDlg, &CDlgMqttParaMgr::siCallLinkState);
    QCOMPARE(LinkTable(objDlg)->rowCount(), 0);
    QVERIFY(!LinkParaTable(objDlg)->isEnabled());
    // 0 stands for no link being selected.
    QCOMPARE(objDlg.CurrentLinkID(), 0u);

    QAction *pAdd = ToolAction(LinkTable(objDlg), 0);
    QVERIFY(pAdd != nullptr);
    pAdd->trigger();
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    QCOMPARE(lstLinks.size(), 1);
    QCOMPARE(objDlg.CurrentLinkID(), lstLinks.at(0).ID);
    QVERIFY(LinkParaTable(objDlg)->isEnabled());
    // Becoming the current link triggers exactly one question about its state, and the signal
    // carries that link's ID.
    QCOMPARE(objAsked.size(), 1);
    QCOMPARE(objAsked.at(0).at(0).toUInt(), lstLinks.at(0).ID);
    QCOMPARE(LinkTable(objDlg)->item(0, 0)->text(), QStringLiteral("Link-%1").arg(lstLinks.at(0).ID));
    // Defaults of a new link: row 6 is the keep-alive time, and the switch in row 7 starts on.
    QCOMPARE(LinkParaTable(objDlg)->item(6, 1)->text(), QStringLiteral("60"));
    QVERIFY(CellSwitch(LinkParaTable(objDlg), 7)->checked());

    // A second link does not move the mark.
    pAdd->trigger();
    // The count of state questions stays at 1 as well, since the current link did not change.
    QCOMPARE(objDlg.CurrentLinkID(), lstLinks.at(0).ID);
    QCOMPARE(objAsked.size(), 1);
}

// The row number selects the cell, the field name the member to compare. Numbers that do not parse
// are stored as 0 and not refused: 70000 as a port, "soon" as a keep-alive.
void TestDlgMqttParaMgr::linkParametersGoStraightIntoTheStore_data()
{
    QTest::addColumn<int>("nRow");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<QString>("strField");
    QTest::addColumn<QString>("strStored");
    QTest::newRow("client id") << 0 << "plant-7" << "clientid" << "plant-7";
    QTest::newRow("host") << 1 << "broker.example" << "host" << "broker.example";
    QTest::newRow("port") << 2 << "8883" << "port" << "8883";
    QTest::newRow("port beyond 16 bits") << 2 << "70000" << "port" << "0";
    QTest::newRow("port as text") << 2 << "mqtt" << "port" << "0";
    QTest::newRow("user") << 3 << "operator" << "user" << "operator";
    QTest::newRow("keep-alive") << 6 << "15" << "kpav" << "15";
    QTest::newRow("keep-alive as text") << 6 << "soon" << "kpav" << "0";
}

void TestDlgMqttParaMgr::linkParametersGoStraightIntoTheStore()
{
    QFETCH(int, nRow);
    QFETCH(QString, strTyped);
    QFETCH(QString, strField);
    QFETCH(QString, strStored);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.port = 1883;
    // The password is shown only masked and the certificate settings have no row here. An edit
    // that rebuilt the record from the cells would destroy them, which the last checks would show.
    stLink.psw = QStringLiteral("kept");
    stLink.ssl = 1;
    stLink.sslcap = QStringLiteral("/etc/ca.pem");
    SetMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));

    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), nRow, 1, strTyped));
    const MQTT_LINK_PARA_S stStored = StoredLink(stLink.ID);
    // Turns the field name of the row into the stored value as text, so that one test can serve
    // text and number fields alike.
    const QMap<QString, QString> mapFields{
        {"clientid", stStored.clientid}, {"host", stStored.host}, {"port", QString::number(stStored.port)},
        {"user", stStored.user},         {"kpav", QString::number(stStored.kpav)}};
    QCOMPARE(mapFields.value(strField), strStored);
    // The typed text stays until the link is shown again.
    QCOMPARE(LinkParaTable(objDlg)->item(nRow, 1)->text(), strTyped);
    // What this page does not edit keeps its stored value.
    QCOMPARE(stStored.psw, QStringLiteral("kept"));
    QCOMPARE(int(stStored.ssl), 1);
    QCOMPARE(stStored.sslcap, QStringLiteral("/etc/ca.pem"));
    QCOMPARE(int(stStored.clnssn), 1);
}

// Rows with bField edit a tag of a publication, the others the link itself. An empty name is not
// accepted; the previous one returns to the cell and stays in the store.
void TestDlgMqttParaMgr::linkAndFieldNamesAreStoredOrPutBack_data()
{
    QTest::addColumn<bool>("bField");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<QString>("strStored");
    QTest::newRow("link renamed") << false << "North plant" << "North plant";
    QTest::newRow("link name emptied") << false << "" << "Link-1";
    QTest::newRow("field renamed") << true << "site" << "site";
    QTest::newRow("field name emptied") << true << "" << "area";
}

void TestDlgMqttParaMgr::linkAndFieldNamesAreStoredOrPutBack()
{
    QFETCH(bool, bField);
    QFETCH(QString, strTyped);
    QFETCH(QString, strStored);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    MQTT_SELF_FLAG_S stFlag;
    AddMqttSelfFlag(stLink.ID, stPub.ID, stFlag);
    // Gives the field a known name to fall back to, which the row with the emptied name expects.
    stFlag.Name = QStringLiteral("area");
    SetMqttSelfFlag(stLink.ID, stPub.ID, stFlag);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // Recording starts before the edit, or a toast shown by it would be missed.
    ToastRecorder objToasts;
    if (bField) {
        // Column 1 of a topic row opens the topic's page; the field table is filled for that
        // topic.
        ClickCell(PubTable(objDlg), 0, 1);
        QVERIFY(TypeIntoCell(FieldTable(objDlg), 0, 2, strTyped));
        // Overwrites the local struct with the stored field, so the comparison below does not look
        // at the value set above.
        QVERIFY(GetMqttSelfFlag(stLink.ID, stPub.ID, stFlag.ID, stFlag));
        QCOMPARE(stFlag.Name, strStored);
        QCOMPARE(FieldTable(objDlg)->item(0, 2)->text(), strStored);
    } else {
        // Column 0 of the link table holds the name and is edited in place.
        QVERIFY(TypeIntoCell(LinkTable(objDlg), 0, 0, strTyped));
        QCOMPARE(StoredLink(stLink.ID).Name, strStored);
        QCOMPARE(LinkTable(objDlg)->item(0, 0)->text(), strStored);
    }
    // Put back silently.
    QCOMPARE(objToasts.count(), 0);
}

void TestDlgMqttParaMgr::passwordIsMaskedInCellAndEditor()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.psw = QStringLiteral("first-secret");
    SetMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    QTableWidgetItem *pCell = LinkParaTable(objDlg)->item(4, 1);
    QVERIFY(!pCell->text().contains(QStringLiteral("secret")));
    // Masked but not blank: the user can tell that a password is set.
    QVERIFY(!pCell->text().isEmpty());

    // Starts as Normal, so the check for Password proves that the editor's mode was really read.
    QLineEdit::EchoMode enEcho = QLineEdit::Normal;
    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), 4, 1, QStringLiteral("second-secret"), &enEcho));
    QCOMPARE(enEcho, QLineEdit::Password);
    QCOMPARE(StoredLink(stLink.ID).psw, QStringLiteral("second-secret"));
    // The cell shows the same mask whatever the length, and a copy of the
    // table's cells cannot carry the password either.
    QCOMPARE(pCell->text(), QString(8, QChar(0x25CF)));
    // Copying works on the current cell, so the password cell is selected first. The clipboard may
    // contain the mask but not the text.
    LinkParaTable(objDlg)->setCurrentItem(pCell);
    QTest::keyClick(LinkParaTable(objDlg), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("secret")));

    // Another parameter edit writes the password back unchanged.
    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), 3, 1, QStringLiteral("op")));
    QCOMPARE(StoredLink(stLink.ID).psw, QStringLiteral("second-secret"));
    // Emptying the cell is a valid edit: it removes the password, and the mask disappears with it.
    QVERIFY(TypeIntoCell(LinkParaTable(objDlg), 4, 1, QString()));
    QCOMPARE(StoredLink(stLink.ID).psw, QString());
    QCOMPARE(pCell->text(), QString());
}

void TestDlgMqttParaMgr::versionIsChosenFromItsTable()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    QCOMPARE(LinkParaTable(objDlg)->item(5, 1)->text(), QStringLiteral("MQ_V3.1"));
    ScriptedPrompts objPrompts;
    // Queued before the double click, because the dialog is answered from within that click.
    // Choice 2 is the third entry, stored as 2 and shown as "MQ_V5.0".
    PickChoice(objPrompts, 2);
    DoubleClickCell(LinkParaTable(objDlg), 5, 1);
    QCOMPARE(objPrompts.seen().size(), 1);
    // Confirms that the queued answer went to the pick-one dialog and not to some other prompt.
    QCOMPARE(objPrompts.seen().at(0).strDialogClass, QStringLiteral("CDlgEnumSelect"));
    QCOMPARE(StoredLink(stLink.ID).vsion, 2u);
    QCOMPARE(LinkParaTable(objDlg)->item(5, 1)->text(), QStringLiteral("MQ_V5.0"));
    // Other rows offer nothing.
    DoubleClickCell(LinkParaTable(objDlg), 5, 0);
    // Still one dialog: the name column next to the version opens nothing.
    QCOMPARE(objPrompts.seen().size(), 1);
}

// Names must be unique among publications and among subscriptions, but the two kinds do not
// exclude each other, since a client may publish and subscribe on the same topic. Typing a topic's
// own name again is no duplicate.
void TestDlgMqttParaMgr::topicRenamesRefuseDuplicateOrEmptyNames_data()
{
    QTest::addColumn<bool>("bPublication");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<QString>("strStored");
    QTest::addColumn<bool>("bRefused");
    QTest::newRow("publication, new name") << true << "plant/out" << "plant/out" << false;
    QTest::newRow("publication, name of another publication") << true << "pubTopic-2" << "pubTopic-1" << true;
    QTest::newRow("publication, empty") << true << "" << "pubTopic-1" << true;
    QTest::newRow("publication, name of a subscription") << true << "subTopic-1" << "subTopic-1" << false;
    QTest::newRow("publication, its own name") << true << "pubTopic-1" << "pubTopic-1" << false;
    QTest::newRow("subscription, name of another subscription") << false << "subTopic-2" << "subTopic-1" << true;
    QTest::newRow("subscription, empty") << false << "" << "subTopic-1" << true;
    QTest::newRow("subscription, name of a publication") << false << "pubTopic-1" << "pubTopic-1" << false;
}

void TestDlgMqttParaMgr::topicRenamesRefuseDuplicateOrEmptyNames()
{
    QFETCH(bool, bPublication);
    QFETCH(QString, strTyped);
    QFETCH(QString, strStored);
    QFETCH(bool, bRefused);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    // A second call with the same struct adds a second topic, so the link holds pubTopic-1 and
    // pubTopic-2, the names the rows refer to.
    AddMqttPubTopic(stLink.ID, stPub);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(stLink.ID, stSub);
    AddMqttSubTopic(stLink.ID, stSub);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    CKvTableWidget *pTable = bPublication ? PubTable(objDlg) : SubTable(objDlg);
    QCOMPARE(pTable->rowCount(), 2);

    ToastRecorder objToasts;
    // Always renames the first topic of the chosen table, so a refused name leaves "pubTopic-1" or
    // "subTopic-1" behind.
    QVERIFY(TypeIntoCell(pTable, 0, 0, strTyped));
    MQTT_LINK_PARA_S stStored = StoredLink(stLink.ID);
    QCOMPARE(bPublication ? stStored.TOPICPUB.at(0).Name : stStored.TOPICSUB.at(0).Name, strStored);
    // The cell must agree with the store, so a refused text may not stay visible.
    QCOMPARE(pTable->item(0, 0)->text(), strStored);
    // A refusal gives exactly one message. The comparison is retried while events run, as the
    // toast need not be recorded at once.
    if (bRefused)
        QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(MSG_TOPIC_NAME_TAKEN)});
    else
        QCOMPARE(objToasts.count(), 0);
}

void TestDlgMqttParaMgr::checkedTopicsAreRemoved()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    for (int i = 0; i < 3; ++i)
        AddMqttPubTopic(stLink.ID, stPub);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(stLink.ID, stSub);
    CDlgMqttParaMgr objDlg;
    // Nothing checked: nothing removed, nothing asked.
    ToolAction(PubTable(objDlg), 1)->trigger();
    QCOMPARE(StoredLink(stLink.ID).TOPICPUB.size(), 3);
    // Checks the first and last of three rows. Removal has to cope with row numbers that shift:
    // topics 1 and 3 go and topic 2 remains.
    PubTable(objDlg)->item(0, 0)->setCheckState(Qt::Checked);
    PubTable(objDlg)->item(2, 0)->setCheckState(Qt::Checked);
    ToolAction(PubTable(objDlg), 1)->trigger();
    const MQTT_LINK_PARA_S stStored = StoredLink(stLink.ID);
    QCOMPARE(stStored.TOPICPUB.size(), 1);
    QCOMPARE(stStored.TOPICPUB.at(0).ID, 2u);
    QCOMPARE(PubTable(objDlg)->rowCount(), 1);
    // Column 2 shows the topic's ID, which does not change when the row moves up from 1 to 0.
    QCOMPARE(PubTable(objDlg)->item(0, 2)->text(), QStringLiteral("2"));
    // Removing publications leaves the subscriptions of the same link alone.
    QCOMPARE(stStored.TOPICSUB.size(), 1);
    ToolAction(SubTable(objDlg), 0)->trigger();
    QCOMPARE(StoredLink(stLink.ID).TOPICSUB.size(), 2);
    QCOMPARE(SubTable(objDlg)->item(1, 0)->text(), QStringLiteral("subTopic-2"));
}

// The picks are made one after another on the same field. {2, 0} first fills in the time texts and
// then clears them on the way back to a fixed field; {0} picks the type the field already has, so
// the typed "site" and "north" must survive.
void TestDlgMqttParaMgr::fieldTypeChoiceSetsNameAndValue_data()
{
    QTest::addColumn<QList<int>>("lstPicks");
    QTest::addColumn<quint32>("nType");
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QString>("strValue");
    QTest::newRow("time in milliseconds") << QList<int>{2} << 2u << "time" << "yyyy-MM-dd hh:mm:ss:zzz";
    QTest::newRow("time in seconds") << QList<int>{1} << 1u << "time" << "yyyy-MM-dd hh:mm:ss";
    QTest::newRow("fixed after a time") << QList<int>{2, 0} << 0u << "" << "";
    QTest::newRow("the same type keeps the texts") << QList<int>{0} << 0u << "site" << "north";
}

void TestDlgMqttParaMgr::fieldTypeChoiceSetsNameAndValue()
{
    QFETCH(QList<int>, lstPicks);
    QFETCH(quint32, nType);
    QFETCH(QString, strName);
    QFETCH(QString, strValue);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    ClickCell(PubTable(objDlg), 0, 1);
    QVERIFY(FieldTable(objDlg)->isVisible());
    // The new field starts with type 0, which is what makes the row with the single pick 0 a
    // choice without a change.
    ToolAction(FieldTable(objDlg), 0)->trigger();
    QCOMPARE(FieldTable(objDlg)->rowCount(), 1);
    QVERIFY(TypeIntoCell(FieldTable(objDlg), 0, 2, QStringLiteral("site")));
    QVERIFY(TypeIntoCell(FieldTable(objDlg), 0, 3, QStringLiteral("north")));

    ScriptedPrompts objPrompts;
    // Every click consumes one queued answer, so the two are issued in pairs.
    for (int nPick : qAsConst(lstPicks)) {
        PickChoice(objPrompts, nPick);
        ClickCell(FieldTable(objDlg), 0, 1);
    }
    // A leftover answer would mean that a click opened no dialog.
    QCOMPARE(objPrompts.pending(), 0);
    MQTT_SELF_FLAG_S stFlag;
    // The only field of the topic, so its ID is 1.
    QVERIFY(GetMqttSelfFlag(stLink.ID, stPub.ID, 1, stFlag));
    QCOMPARE(stFlag.Type, nType);
    QCOMPARE(stFlag.Name, strName);
    QCOMPARE(stFlag.Value, strValue);
    // Both the cells and the store have to follow the choice of type.
    QCOMPARE(FieldTable(objDlg)->item(0, 2)->text(), strName);
    QCOMPARE(FieldTable(objDlg)->item(0, 3)->text(), strValue);
}

void TestDlgMqttParaMgr::publicationParametersAreStored()
{
    // The expected cell texts below are English words, so the language is fixed before the dialog
    // is built.
    LanguageScope objEnglish(1);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    AddMqttPubTopic(stLink.ID, stPub);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // Opens the second topic on purpose: an edit that went to the first one would show up in the
    // last store check.
    ClickCell(PubTable(objDlg), 1, 1);
    CKvTableWidget *pPara = TopicParaTable(objDlg);
    QVERIFY(pPara->isVisible());
    // The topic page takes the place of the link page; they are not visible together.
    QVERIFY(!LinkTable(objDlg)->isVisible());
    QCOMPARE(objDlg.findChild<QLabel *>(QStringLiteral("mqttTopicTitle"))->text(), QStringLiteral("pubTopic-2"));
    QCOMPARE(pPara->item(0, 1)->text(), QStringLiteral("1000"));
    QCOMPARE(pPara->item(1, 1)->text(), QStringLiteral("At Most Once"));

    QVERIFY(TypeIntoCell(pPara, 0, 1, QStringLiteral("250")));
    QCOMPARE(StoredLink(stLink.ID).TOPICPUB.at(1).period, 250u);
    QVERIFY(TypeIntoCell(pPara, 0, 1, QStringLiteral("often")));
    // Text that is no number is stored as a period of 0 instead of keeping the 250 entered before.
    QCOMPARE(StoredLink(stLink.ID).TOPICPUB.at(1).period, 0u);
    // These two switches stand for compression and retain, which are both off until clicked.
    QTest::mouseClick(CellSwitch(pPara, 2), Qt::LeftButton);
    QTest::mouseClick(CellSwitch(pPara, 3), Qt::LeftButton);
    ScriptedPrompts objPrompts;
    // One answer is queued per dialog, right before the double click that opens it: choice 2 for
    // the quality of service, then choice 1 for the format.
    PickChoice(objPrompts, 2);
    DoubleClickCell(pPara, 1, 1);
    PickChoice(objPrompts, 1);
    DoubleClickCell(pPara, 4, 1);
    // Read once after all the edits, so it also shows that no later edit wrote back an older copy
    // of the topic.
    const MQTT_PUB_TOPIC_S stStored = StoredLink(stLink.ID).TOPICPUB.at(1);
    QCOMPARE(int(stStored.zip), 1);
    QCOMPARE(int(stStored.retain), 1);
    QCOMPARE(int(stStored.qos), 2);
    QCOMPARE(int(stStored.format), 1);
    QCOMPARE(pPara->item(1, 1)->text(), QStringLiteral("Exactly Once"));
    QCOMPARE(pPara->item(4, 1)->text(), QStringLiteral("JSON(Addr.)"));
    // The other topic is untouched.
    QCOMPARE(StoredLink(stLink.ID).TOPICPUB.at(0).period, 1000u);

    // Leads back to the link page.
    QPushButton *pBack = objDlg.findChild<QPushButton *>(QStringLiteral("picBtn"));
    QTest::mouseClick(pBack, Qt::LeftButton);
    QVERIFY(!pPara->isVisible());
    QVERIFY(LinkTable(objDlg)->isVisible());
}

void TestDlgMqttParaMgr::subscriptionPageShowsOnlyItsRows()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_SUB_TOPIC_S stSub;
    AddMqttSubTopic(stLink.ID, stSub);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    ClickCell(SubTable(objDlg), 0, 1);
    CKvTableWidget *pPara = TopicParaTable(objDlg);
    // Publications and subscriptions share one parameter table of eight rows: 0 to 4 belong to
    // publications and are hidden here, 5 to 7 belong to subscriptions.
    for (int nRow = 0; nRow < 8; ++nRow)
        QCOMPARE(pPara->isRowHidden(nRow), nRow < 5);
    // Fields and topic data describe what is published, so a subscription has no use for their
    // tables.
    QVERIFY(!FieldTable(objDlg)->isVisible());
    QVERIFY(!TopicDataTable(objDlg)->isVisible());
    // Row 6 is the switch for unpacking and row 7 the format, at other positions than on the
    // publication page.
    QTest::mouseClick(CellSwitch(pPara, 6), Qt::LeftButton);
    ScriptedPrompts objPrompts;
    PickChoice(objPrompts, 1);
    DoubleClickCell(pPara, 7, 1);
    const MQTT_SUB_TOPIC_S stStored = StoredLink(stLink.ID).TOPICSUB.at(0);
    QCOMPARE(int(stStored.unzip), 1);
    QCOMPARE(int(stStored.format), 1);
    // Row 5 was not touched, so its quality of service stays at the default.
    QCOMPARE(int(stStored.qos), 0);
}

// Only an empty selection is turned away, with a toast and an unchanged list. Checking every row
// is allowed and leaves the topic without data.
void TestDlgMqttParaMgr::removingTopicDataNeedsUncheckedAndCheckedRows_data()
{
    QTest::addColumn<QList<int>>("lstChecked");
    QTest::addColumn<QList<int>>("lstKept");
    QTest::addColumn<bool>("bToast");
    QTest::newRow("nothing checked") << QList<int>{} << QList<int>{0, 1, 2} << true;
    QTest::newRow("one checked") << QList<int>{1} << QList<int>{0, 2} << false;
    QTest::newRow("all checked") << QList<int>{0, 1, 2} << QList<int>{} << false;
}

void TestDlgMqttParaMgr::removingTopicDataNeedsUncheckedAndCheckedRows()
{
    QFETCH(QList<int>, lstChecked);
    QFETCH(QList<int>, lstKept);
    QFETCH(bool, bToast);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    // The topic was added in the store, not in this local copy. Without reading the link again
    // TOPICPUB would be empty here, and storing the copy would lose the topic.
    GetMqttLinkCfg(stLink.ID, stLink);
    for (quint32 nDataID : qAsConst(m_lstData))
        stLink.TOPICPUB[0].DATAS.append({m_nHostID, nDataID});
    SetMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    ClickCell(PubTable(objDlg), 0, 1);
    CKvTableWidget *pData = TopicDataTable(objDlg);
    QCOMPARE(pData->rowCount(), 3);
    // Column 0 shows the device and column 1 the point, looked up from the two IDs that the topic
    // stores.
    QCOMPARE(pData->item(0, 0)->text(), QStringLiteral("Boiler"));
    QCOMPARE(pData->item(1, 1)->text(), QStringLiteral("Pump"));

    for (int nRow : qAsConst(lstChecked))
        pData->item(nRow, 0)->setCheckState(Qt::Checked);
    ToastRecorder objToasts;
    ToolAction(pData, 1)->trigger();
    // Compared by position as well as by ID, so the remaining points must keep their order: with
    // row 1 checked, Temp and Level are left.
    QList<DEVICE_DATA_REF_S> lstStored = StoredLink(stLink.ID).TOPICPUB.at(0).DATAS;
    QCOMPARE(lstStored.size(), lstKept.size());
    for (int i = 0; i < lstKept.size(); ++i)
        QCOMPARE(lstStored.at(i).DataID, m_lstData.at(lstKept.at(i)));
    QCOMPARE(pData->rowCount(), lstKept.size());
    // The message appears only when nothing was checked; a successful removal is silent.
    if (bToast)
        QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(MSG_SELECT_DATA)});
    else
        QCOMPARE(objToasts.count(), 0);
}

// The same clicks are made in both rows; only the way the picker is closed differs. Cancelling has
// to discard the point ticked in it.
void TestDlgMqttParaMgr::topicDataIsPickedFromTheDevices_data()
{
    QTest::addColumn<bool>("bAccept");
    QTest::addColumn<QList<int>>("lstStored");
    QTest::newRow("accepted") << true << QList<int>{0, 2};
    QTest::newRow("cancelled") << false << QList<int>{0};
}

void TestDlgMqttParaMgr::topicDataIsPickedFromTheDevices()
{
    QFETCH(bool, bAccept);
    QFETCH(QList<int>, lstStored);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    GetMqttLinkCfg(stLink.ID, stLink);
    // Puts Temp into the topic beforehand, so that the picker opens with one point already chosen.
    stLink.TOPICPUB[0].DATAS = {{m_nHostID, m_lstData.at(0)}};
    SetMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    ClickCell(PubTable(objDlg), 0, 1);

    ScriptedPrompts objPrompts;
    objPrompts.onDialog([this, bAccept](QDialog *pDialog) {
        // Any other dialog is closed as rejected; the class name is then checked after the click.
        auto *pPicker = qobject_cast<CDlgMultiDataSel *>(pDialog);
        if (pPicker == nullptr)
            return int(QDialog::Rejected);
        // The cells are clicked at their place on the screen, so the picker has to be visible and
        // laid out first.
        pPicker->show();
        if (!QTest::qWaitForWindowExposed(pPicker))
            return int(QDialog::Rejected);
        // Selecting the device lists its points in the data table.
        ClickCell(pPicker->DeviceTable(), 0, 1);
        // The point preselected stays ticked; Level is added.
        for (int nRow = 0; nRow < pPicker->DataTable()->rowCount(); ++nRow) {
            // Finds the row of Level by the ID in column 0, so the test does not depend on how the
            // points are sorted.
            if (pPicker->DataTable()->item(nRow, 0)->text().toUInt() == m_lstData.at(2))
                ClickCell(pPicker->DataTable(), nRow, 2);
        }
        return int(bAccept ? QDialog::Accepted : QDialog::Rejected);
    });
    ToolAction(TopicDataTable(objDlg), 0)->trigger();
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().at(0).strDialogClass, QStringLiteral("CDlgMultiDataSel"));
    const QList<DEVICE_DATA_REF_S> lstDatas = StoredLink(stLink.ID).TOPICPUB.at(0).DATAS;
    // Collected in a set because the order in which the picker returns points is not checked here.
    QSet<quint32> setStored;
    for (const DEVICE_DATA_REF_S &stRef : lstDatas) {
        QCOMPARE(stRef.DeviceID, m_nHostID);
        setStored.insert(stRef.DataID);
    }
    QSet<quint32> setExpected;
    for (int nIndex : qAsConst(lstStored))
        setExpected.insert(m_lstData.at(nIndex));
    // A set hides duplicates, so the length is compared too: a point stored twice would pass the
    // set comparison alone.
    QCOMPARE(lstDatas.size(), lstStored.size());
    QCOMPARE(setStored, setExpected);
    QCOMPARE(TopicDataTable(objDlg)->rowCount(), lstStored.size());
}

void TestDlgMqttParaMgr::deletingCurrentLinkSelectsTheFirstLeft()
{
    QList<quint32> lstIDs;
    for (int i = 0; i < 3; ++i) {
        MQTT_LINK_PARA_S stLink;
        AddMqttLinkCfg(stLink);
        lstIDs << stLink.ID;
    }
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    QSignalSpy objDeleted(&objDlg, &CDlgMqttParaMgr::siDelLink);
    // Picks the middle link, so that "the first left" is neither the deleted one nor the one that
    // moves into its row.
    ClickCell(LinkTable(objDlg), 1, 0);
    QCOMPARE(objDlg.CurrentLinkID(), lstIDs.at(1));
    QAction *pDelete = ToolAction(LinkTable(objDlg), 1);
    pDelete->trigger();
    QCOMPARE(objDeleted.size(), 1);
    // The signal names the deleted link, which can no longer be looked up in the store.
    QCOMPARE(objDeleted.at(0).at(0).toUInt(), lstIDs.at(1));
    MQTT_LINK_PARA_S stGone;
    QVERIFY(!GetMqttLinkCfg(lstIDs.at(1), stGone));
    // The mark goes to the first link in the list, not to the neighbour of the deleted one.
    QCOMPARE(objDlg.CurrentLinkID(), lstIDs.at(0));
    QCOMPARE(LinkTable(objDlg)->rowCount(), 2);

    // Each deletion selects another link, so the action can be triggered again until the list is
    // empty.
    pDelete->trigger();
    pDelete->trigger();
    QCOMPARE(objDeleted.size(), 3);
    QCOMPARE(objDlg.CurrentLinkID(), 0u);
    QVERIFY(!LinkParaTable(objDlg)->isEnabled());
    // With no link left the handlers do nothing.
    pDelete->trigger();
    ToolAction(PubTable(objDlg), 0)->trigger();
    QTest::mouseClick(ConnectButton(objDlg), Qt::LeftButton);
    // Still three signals after the extra clicks, so a deletion without a current link reports
    // nothing.
    QCOMPARE(objDeleted.size(), 3);
    QVERIFY(!ConnectButton(objDlg)->isChecked());
}

// Only state 0 counts as connected; connecting, disconnected and having no client all look the
// same on the button. A report for another link must change nothing, even if it says connected.
void TestDlgMqttParaMgr::connectButtonMovesOnlyOnStateReports_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<bool>("bForThisLink");
    QTest::addColumn<bool>("bConnected");
    QTest::newRow("connected") << 0 << true << true;
    QTest::newRow("connecting") << 1 << true << false;
    QTest::newRow("disconnected") << 2 << true << false;
    QTest::newRow("no client") << 4 << true << false;
    QTest::newRow("connected, another link") << 0 << false << false;
}

void TestDlgMqttParaMgr::connectButtonMovesOnlyOnStateReports()
{
    QFETCH(int, nState);
    QFETCH(bool, bForThisLink);
    QFETCH(bool, bConnected);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    CDlgMqttParaMgr objDlg;
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // No services answer in this test, so the spy shows the request itself and the button waits
    // for the report sent below.
    QSignalSpy objAsked(&objDlg, &CDlgMqttParaMgr::siLinkConnect);
    QPushButton *pButton = ConnectButton(objDlg);

    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(objAsked.size(), 1);
    QCOMPARE(objAsked.at(0).at(0).toUInt(), stLink.ID);
    QCOMPARE(objAsked.at(0).at(1).toBool(), true);
    // The click only asks for a connection; the button must not check itself.
    QVERIFY(!pButton->isChecked());

    // Reports the state as the services would. The ID plus 1 belongs to no link here, as only one
    // was added.
    objDlg.slLinkState(bForThisLink ? stLink.ID : stLink.ID + 1, nState);
    QCOMPARE(pButton->isChecked(), bConnected);
    QCOMPARE(pButton->text(), GetMsgText(bConnected ? MSG_CONNECTED : MSG_CONNECT));
    // The parameters can be edited exactly as long as the link is not connected.
    QCOMPARE(LinkParaTable(objDlg)->isEnabled(), !bConnected);

    // A click on a connected link asks to disconnect and still waits.
    QTest::mouseClick(pButton, Qt::LeftButton);
    QCOMPARE(objAsked.size(), 2);
    // The request is the opposite of what is shown: a connected link asks for false, any other
    // asks for true again.
    QCOMPARE(objAsked.at(1).at(1).toBool(), !bConnected);
    // The second click does not move the button either; that would take another report.
    QCOMPARE(pButton->isChecked(), bConnected);
}

void TestDlgMqttParaMgr::topicPageScreenshot()
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    MQTT_PUB_TOPIC_S stPub;
    AddMqttPubTopic(stLink.ID, stPub);
    // Fetches the topic that was just added to the store, since the local copy was taken before it
    // existed.
    GetMqttLinkCfg(stLink.ID, stLink);
    stLink.TOPICPUB[0].Name = QStringLiteral("plant/boiler");
    for (quint32 nDataID : qAsConst(m_lstData))
        stLink.TOPICPUB[0].DATAS.append({m_nHostID, nDataID});
    // One fixed field and one time field, so the picture shows both kinds; the time's value is its
    // format pattern.
    stLink.TOPICPUB[0].TAGS = {{1, 0, QStringLiteral("site"), QStringLiteral("north")},
                               {2, 2, QStringLiteral("time"), QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")}};
    SetMqttLinkCfg(stLink);
    // A new dialog is built for each language, after the language has been set.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgMqttParaMgr objDlg;
        objDlg.resize(1024, 600);
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        // Opens the topic's page, which is the one to be pictured.
        ClickCell(PubTable(objDlg), 0, 1);
        QVERIFY(TopicDataTable(objDlg)->isVisible());
        QVERIFY(!SaveScreenshot(&objDlg, QStringLiteral("mqtt"), QStringLiteral("topic-page")).isEmpty());
    }
}

// Creates a QApplication, as the dialog, its editors and the clipboard all need one.
QTEST_MAIN(TestDlgMqttParaMgr)
#include "tst_dlgmqttparamgr.moc"

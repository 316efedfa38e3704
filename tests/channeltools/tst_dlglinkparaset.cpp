// The channel parameter dialog: rows per link mode and framing, typed
// numbers, address checks and store refusals, the masked session key, the
// local IP choice, the live link information from a real port on
// 127.0.0.1, and the restart of a channel in use after a save. Its TLS
// part: the rows TLS brings, the port it proposes, the files tried on
// saving, the masked key password, the role table and the test
// certificates it makes and takes.

#include "app/msgtable.h"
#include "comm/portmgr.h"
#include "comm/tlstestcerts.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlglinkparaset.h"
#include "mainwin/dlgtlsroles.h"
#include "mainwin/dlgtlstestcerts.h"
#include "mainwin/linkpararules.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "net/netfixture.h"
#include "net/scriptedserver.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Name of the serial record that the helpers below add and delete. Tests open it by passing 0 as
// the dialog's first argument, where network channels pass 1. The record sits in the process-wide
// store, so a test that adds it also removes it before the next one runs.
const char *const COM_NAME = "ttyKV9";

// Puts one serial record straight into the store, without going through a dialog. Nothing here
// looks for an existing record of that name, so a second call without RemoveComRecord() between
// would append a duplicate. Speed, remark and break time get recognisable values, so a test can
// tell a kept value from a default one.
void AddComRecord(quint16 nTransMode, quint32 nBreakTime)
{
    // The locker frees the mutex on return, so the caller does not hold it while it opens a dialog
    // or reads the store.
    QMutexLocker objLock(&PortCfgMutex());
    COM_PORT_PARA_S stPara;
    stPara.bPresent = 1;
    stPara.Name = COM_NAME;
    stPara.TransMode = nTransMode;
    stPara.BreakTime = nBreakTime;
    stPara.Baund = 19200;
    stPara.Remarks = "line A";
    ComPortCfgStore().append(stPara);
}

// Counterpart of AddComRecord(). It deletes by name, so it also clears the record after a dialog
// has rewritten its other values.
void RemoveComRecord()
{
    DeleteComPortCfgs({COM_NAME});
}

// Writes the value column directly, with no cell editor involved. The QVariant keeps its type, so
// a test can hand in the number 1502 or the text "abc". This helper emits no siCellEdited; a test
// that wants the reaction to a finished edit emits that signal itself.
void SetCell(CDlgLinkParaSet &objDlg, int nRow, const QVariant &objValue)
{
    objDlg.Table()->item(nRow, 1)->setData(Qt::EditRole, objValue);
}

// Reads the value column as text. A table widget item shares one value between its edit and
// display roles, so this gives back what SetCell() wrote. The cell must have an item, as item()
// returns null otherwise; rows set through a combo box are read with RowCombo() instead.
QString Cell(const CDlgLinkParaSet &objDlg, int nRow)
{
    return objDlg.Table()->item(nRow, 1)->text();
}

// Collects the row numbers that are not hidden, in ascending order, so expected lists have to be
// ascending too. Hidden rows are a state of the table itself, so this works on a dialog that has
// not been shown.
QList<int> ShownRows(const CDlgLinkParaSet &objDlg)
{
    QList<int> objRows;
    for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow) {
        if (!objDlg.Table()->isRowHidden(nRow))
            objRows << nRow;
    }
    return objRows;
}

// Network channels made by a test, removed again afterwards.
class NetRecords
{
public:
    // Cleans up when the test function returns, which includes the early return QCOMPARE and
    // QVERIFY make on failure. The tests declare this object ahead of the dialog that opens its
    // channels, so the dialog is destroyed first and the records go after it.
    ~NetRecords()
    {
        for (const QString &strName : qAsConst(m_objNames))
            DeleteNetLinkCfg(strName);
    }
    // For a channel the test stores itself: written first, then noted for deletion.
    void Add(const NET_LINK_PARA_S &stPara)
    {
        SetNetLinkCfg(stPara);
        Track(stPara.Name);
    }
    // For a channel the dialog is going to store. The name is noted before the save is tried, so
    // cleanup also runs for a name whose save was refused.
    void Track(const QString &strName) { m_objNames << strName; }

private:
    QStringList m_objNames;
};

} // namespace

// QtTest calls the private slots, and feeds a test from the function of the same name ending in
// _data, one run per row. The configuration stores are shared by the whole process, so tests that
// store channels delete them again. NET950 is opened by several tests but saved by none: it has to
// stay unknown, because those tests count on seeing a new channel's defaults.
class TestDlgLinkParaSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsShownPerLinkModeAndProtocol_data();
    void rowsShownPerLinkModeAndProtocol();
    void newChannelShowsDefaults();
    void serialFrameSilenceIsKept_data();
    void serialFrameSilenceIsKept();
    void serverChannelListsEveryConnectedClient();
    void serialRowsFollowProtocolAndKeepBreakTime();
    void serialWithoutRecordRefusesSave();
    void editedNumbersSnapToTheirFloor_data();
    void editedNumbersSnapToTheirFloor();
    void saveChecksInputs_data();
    void saveChecksInputs();
    void secondUdpOnSameAddressConflicts();
    void serverConnectionsSavedWithTheChannel();
    void sessionKeyStaysMasked_data();
    void sessionKeyStaysMasked();
    void localIpPickedFromList_data();
    void localIpPickedFromList();
    void unusedChannelShowsNoLinkInfo();
    void realTcpClientShowsItsLocalPort();
    void saveRestartsChannelInUse();
    void tlsRowsShowWhileOn_data();
    void tlsRowsShowWhileOn();
    void tlsProposesItsPortToNewChannels_data();
    void tlsProposesItsPortToNewChannels();
    void tlsSaveTriesTheFiles_data();
    void tlsSaveTriesTheFiles();
    void tlsKeyPasswordStaysMasked();
    void tlsRolesEditedInTheirTable();
    void tlsTestCertificatesAreMadeAndTaken_data();
    void tlsTestCertificatesAreMadeAndTaken();
    void tlsRowsAllShowOnCommonScreens_data();
    void tlsRowsAllShowOnCommonScreens();
    void screenshots_data();
    void screenshots();
};

// QtTest runs this once ahead of the tests. Custom types have to be registered as meta types
// before Qt can carry them through queued signals, so this precedes the tests that start a port
// manager.
void TestDlgLinkParaSet::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
}

// Expected rows by mode and protocol. Rows 6, 11 and 12 belong to the TCP client, 9, 10 and 16 to
// the TCP server, and 5 to server and UDP. Row 3 comes with protocol 1, row 15 with protocol 3,
// and row 17 with protocol 2 over TCP but not over UDP.
void TestDlgLinkParaSet::rowsShownPerLinkModeAndProtocol_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<int>("nProtocol");
    QTest::addColumn<QList<int>>("objRows");

    QTest::newRow("TCP client, TCP sync") << 0 << 2 << QList<int>{0, 1, 2, 4, 6, 7, 8, 11, 12, 13, 14, 17};
    QTest::newRow("TCP server, TCP sync") << 1 << 2 << QList<int>{0, 1, 2, 4, 5, 9, 10, 13, 14, 16, 17};
    QTest::newRow("UDP, TCP sync") << 2 << 2 << QList<int>{0, 1, 2, 4, 5, 7, 8, 14};
    QTest::newRow("TCP client, ASCII") << 0 << 1 << QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 11, 12, 13, 14};
    QTest::newRow("UDP, TCP async") << 2 << 3 << QList<int>{0, 1, 2, 4, 5, 7, 8, 14, 15};
    QTest::newRow("TCP server, RTU") << 1 << 0 << QList<int>{0, 1, 2, 4, 5, 9, 10, 13, 14, 16};
}

// Checks the rows twice: after switching the combos of an unsaved channel, and on opening a
// channel already stored with the same mode and protocol. The first covers the reaction to a
// change, the second the setup on opening.
void TestDlgLinkParaSet::rowsShownPerLinkModeAndProtocol()
{
    QFETCH(int, nLinkMode);
    QFETCH(int, nProtocol);
    QFETCH(QList<int>, objRows);
    CDlgLinkParaSet objDlg(1, "NET950");
    // Switched by the user, the other way first, so each switch has to act.
    objDlg.RowCombo(NET_ROW_PROTOCOL)->setCurrentIndex(nProtocol == 3 ? 1 : 3);
    // A combo box reports a change only when its index really changes, and a new channel already
    // stands on mode 0. The modulo picks a different valid mode: for 0 it sets 1 and then 0 again,
    // for 2 it sets 0 and then 2.
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex((nLinkMode + 1) % 3);
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    objDlg.RowCombo(NET_ROW_PROTOCOL)->setCurrentIndex(nProtocol);
    QCOMPARE(ShownRows(objDlg), objRows);
    // The live information no longer applies once the mode changed.
    QCOMPARE(Cell(objDlg, NET_ROW_LOCAL_PORT), QString("--"));
    QCOMPARE(Cell(objDlg, NET_ROW_CLIENT_PORT), QString("--"));

    // A stored channel opens with the same rows.
    NetRecords objRecords;
    // The last two arguments are the receive port and the target port, here 1502 and 1503.
    NET_LINK_PARA_S stPara = NetChannel("NET951", quint16(nLinkMode), quint16(nProtocol), 1502, 1503);
    objRecords.Add(stPara);
    CDlgLinkParaSet objStored(1, "NET951");
    QCOMPARE(ShownRows(objStored), objRows);
}

// Pins what a channel without a record shows, in English because titles and combo texts are
// compared literally. "--" is the dialog's text for an unset value.
void TestDlgLinkParaSet::newChannelShowsDefaults()
{
    LanguageScope objEnglish(1);
    CDlgLinkParaSet objDlg(1, "NET950");
    QCOMPARE(objDlg.windowTitle(), QString("NET Parameter Configuration"));
    QCOMPARE(objDlg.Table()->rowCount(), int(NET_ROW_NUM));
    QCOMPARE(Cell(objDlg, NET_ROW_NAME), QString("NET950"));
    QCOMPARE(objDlg.RowCombo(NET_ROW_LINK_MODE)->currentText(), QString("TCP Client"));
    QCOMPARE(objDlg.RowCombo(NET_ROW_PROTOCOL)->currentText(), QString("MODBUS-TCP(Sync.)"));
    QCOMPARE(Cell(objDlg, NET_ROW_LOCAL_IP), QString("--"));
    QCOMPARE(Cell(objDlg, NET_ROW_RECV_PORT), QString("502"));
    QCOMPARE(Cell(objDlg, NET_ROW_DES_IP), QString("127.0.0.1"));
    QCOMPARE(Cell(objDlg, NET_ROW_DES_PORT), QString("502"));
    QCOMPARE(Cell(objDlg, NET_ROW_CLIENT_IP), QString("--"));
    QCOMPARE(Cell(objDlg, NET_ROW_SESSION_KEY), QString("--"));
    QCOMPARE(Cell(objDlg, NET_ROW_HOLD_TIME), QString("6000"));
    QCOMPARE(Cell(objDlg, NET_ROW_MIN_INTERVAL), QString("5"));
    QCOMPARE(Cell(objDlg, NET_ROW_MAX_ASYNC), QString("15"));
    QCOMPARE(Cell(objDlg, NET_ROW_MAX_LINKS), QString("0"));
    QCOMPARE(objDlg.Table()->item(NET_ROW_MAX_LINKS, 0)->text(), QString("Max. Connections (0: Auto)"));
    // Qt reads an eight-digit colour as alpha, red, green, blue, so 73 is the alpha: 7 * 16 + 3 =
    // 115 of 255. The comparison includes it, so the same yellow drawn opaque would fail.
    QCOMPARE(objDlg.Table()->item(NET_ROW_RECV_PORT, 1)->background().color(), QColor("#73eeed00"));
    // No flags at all means the cell is neither enabled, selectable nor editable: the local port
    // is information, not input.
    QCOMPARE(objDlg.Table()->item(NET_ROW_LOCAL_PORT, 1)->flags(), Qt::NoItemFlags);
    // Cancel leaves no channel behind.
    objDlg.reject();
    NET_LINK_PARA_S stPara;
    // Taken after reject() has returned. Being declared later than the dialog, the locker is
    // destroyed earlier, so the dialog's destructor runs with the mutex free again.
    QMutexLocker objLock(&PortCfgMutex());
    for (const NET_LINK_PARA_S &stLink : qAsConst(GetNetLinkCfgs()))
        QVERIFY(stLink.Name != "NET950");
}

// The saved value is a quint32 column and QtTest insists on the exact type when a row is filled,
// hence 0u and 20u. Text that is no number gives 0, the standard silence, and 99999 is cut to the
// longest allowed.
void TestDlgLinkParaSet::serialFrameSilenceIsKept_data()
{
    QTest::addColumn<QVariant>("objTyped");
    QTest::addColumn<quint32>("nSaved");
    QTest::newRow("standard") << QVariant(0) << 0u;
    QTest::newRow("20 ms") << QVariant(20) << 20u;
    QTest::newRow("no number: standard") << QVariant("abc") << 0u;
    QTest::newRow("above the longest") << QVariant(99999) << COM_MAX_FRAME_SILENCE_MS;
}

// Types a frame silence, saves, then checks the stored record and a freshly opened dialog. With
// "abc" typed, the record holds 0 and the new dialog shows "0". The 10 given to AddComRecord() is
// a break time; in the cell calls, 10 is the row of the silence.
void TestDlgLinkParaSet::serialFrameSilenceIsKept()
{
    QFETCH(QVariant, objTyped);
    QFETCH(quint32, nSaved);
    AddComRecord(0, 10);
    {
        // The inner block destroys this dialog before the store is read and a second dialog opens,
        // so the later check sees what was saved rather than a leftover of this one.
        CDlgLinkParaSet objDlg(0, COM_NAME);
        QCOMPARE(Cell(objDlg, 10), QString("0"));
        SetCell(objDlg, 10, objTyped);
        objDlg.OkButton()->click();
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    }
    COM_PORT_PARA_S stPara;
    QVERIFY(GetComPortCfg(COM_NAME, stPara));
    QCOMPARE(stPara.FrameSilence, nSaved);
    CDlgLinkParaSet objAgain(0, COM_NAME);
    QCOMPARE(Cell(objAgain, 10), QString::number(nSaved));
    RemoveComRecord();
}

// Every master a server channel serves is listed, one a line, not only the
// last one taken.
void TestDlgLinkParaSet::serverChannelListsEveryConnectedClient()
{
    PortMgrScope objScope;
    ResultSink objSink;
    // The port is picked at run time instead of fixed, so the test does not depend on a certain
    // number being unused on the machine.
    const quint16 nPort = peers::FreeTcpPort();
    objScope.AddChannel(NetChannel("NET001", 1, 2, nPort, 0));
    QVERIFY(objScope.Mgr()->RegDevice("NET001", PORT_WORK_SLAVE, &objSink));
    // The listening socket may open after RegDevice() has returned. QTRY_VERIFY keeps the event
    // loop running while it waits; connecting earlier could be refused.
    QTRY_VERIFY(IsListening(nPort));
    // Sockets cannot be copied, so the vector holds owning pointers. It also keeps the clients
    // connected until the test ends or disconnects one.
    std::vector<std::unique_ptr<QTcpSocket>> vecClients;
    QStringList lstNames;
    for (int i = 0; i < 3; ++i) {
        vecClients.emplace_back(new QTcpSocket);
        vecClients.back()->connectToHost(QHostAddress::LocalHost, nPort);
        QVERIFY(vecClients.back()->waitForConnected(3000));
        // A client's local port is what the server sees as its peer port, so this is the exact
        // line the dialog has to list.
        lstNames << QString("127.0.0.1:%1").arg(vecClients.back()->localPort());
    }
    // waitForConnected() proves only that the system completed the connection on the client's
    // side. The channel may take it up later, so the test waits until the port manager counts
    // three before opening a dialog.
    QTRY_COMPARE(objScope.Mgr()->GetConnectedPeers("NET001").size(), 3);
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgLinkParaSet objDlg(1, "NET001");
        // Found by object name, so renaming the list in the dialog breaks this lookup.
        auto *pList = objDlg.findChild<QListWidget *>("connectedClients");
        QVERIFY(pList);
        QStringList lstShown;
        for (int i = 0; i < pList->count(); ++i)
            lstShown << pList->item(i)->text();
        // The order in which the server took the clients is not part of the check, so both lists
        // are sorted before they are compared.
        lstShown.sort();
        lstNames.sort();
        QCOMPARE(lstShown, lstNames);
        // The list shows whole lines, as many as fit its row.
        QVERIFY(objDlg.Table()->rowHeight(NET_ROW_CLIENT_PORT) >= 3 * pList->sizeHintForRow(0));
        objDlg.show();
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "linkparaset-clients").isEmpty());
    }
    // A client that leaves is gone from the list the next time.
    vecClients.front()->disconnectFromHost();
    // The disconnect reaches the server through the event loop. The dialog is opened only after
    // the count has dropped to 2, as its list is checked right after construction.
    QTRY_COMPARE(objScope.Mgr()->GetConnectedPeers("NET001").size(), 2);
    CDlgLinkParaSet objAfter(1, "NET001");
    QCOMPARE(objAfter.findChild<QListWidget *>("connectedClients")->count(), 2);
}

// Drives the serial dialog through its protocol combo, then saves and compares the record. It also
// checks that values not entered here, the break time 37 and the remark, come through the save
// unchanged.
void TestDlgLinkParaSet::serialRowsFollowProtocolAndKeepBreakTime()
{
    AddComRecord(0, 37);
    LanguageScope objEnglish(1);
    {
        CDlgLinkParaSet objDlg(0, COM_NAME);
        QCOMPARE(objDlg.windowTitle(), QString("COM Parameter Configuration"));
        // RTU shows its inter-frame silence (row 10), ASCII its letter case.
        QCOMPARE(ShownRows(objDlg), (QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 10}));
        // Index 1 is ASCII: row 2 appears and row 10 goes. Switching back and forth shows that the
        // rows follow the change in both directions, not just the state on opening.
        objDlg.RowCombo(1)->setCurrentIndex(1);
        QCOMPARE(ShownRows(objDlg), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        objDlg.RowCombo(1)->setCurrentIndex(0);
        QVERIFY(objDlg.Table()->isRowHidden(2));
        objDlg.RowCombo(1)->setCurrentIndex(1);
        // The values differ from the ones a record starts with, so a row that was not saved would
        // show. Index 2 in row 4 has to come back as the parity, and 115200 in row 3 as the speed
        // in place of 19200.
        objDlg.RowCombo(2)->setCurrentIndex(1);
        objDlg.RowCombo(4)->setCurrentIndex(2);
        objDlg.RowCombo(6)->setCurrentIndex(1);
        objDlg.RowCombo(8)->setCurrentIndex(1);
        SetCell(objDlg, 3, 115200);
        // Attached after the combos were changed, so the one signal counted belongs to the save.
        // Its argument names the channel.
        QSignalSpy objChanged(&objDlg, &CDlgLinkParaSet::siLinkParaChanged);
        objDlg.OkButton()->click();
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
        QCOMPARE(objChanged.size(), 1);
        QCOMPARE(objChanged.first().first().toString(), QString(COM_NAME));
    }
    COM_PORT_PARA_S stPara;
    QVERIFY(GetComPortCfg(COM_NAME, stPara));
    QCOMPARE(stPara.TransMode, quint16(1));
    QCOMPARE(stPara.CharType, quint16(1));
    QCOMPARE(stPara.Parity, quint16(2));
    QCOMPARE(stPara.StopBit, quint16(1));
    QCOMPARE(stPara.DTR, quint16(1));
    QCOMPARE(stPara.Baund, 115200);
    // Neither the break time nor the remark was set in this dialog. Finding 37 and "line A" again
    // shows that saving carries over the stored values instead of starting from an empty record.
    QCOMPARE(stPara.BreakTime, 37u);
    QCOMPARE(stPara.Remarks, QString("line A"));
    RemoveComRecord();
}

// Opens a serial name that has no record: the table stays empty and OK is refused with message
// 578. A dialog's result is Rejected from the start, so the toast is what proves that the save was
// tried and turned down.
void TestDlgLinkParaSet::serialWithoutRecordRefusesSave()
{
    LanguageScope objEnglish(1);
    ToastRecorder objToasts;
    CDlgLinkParaSet objDlg(0, "ttyNONE");
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    objDlg.OkButton()->click();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(578)});
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
}

// The limits applied as soon as an edit ends. Ports of 0, below 0 or without a number fall back to
// 502; max async is raised to at least 2; connections are held between 0 and 256, so -2 gives 0
// and 300 gives 256. The last row shows that a 0 elsewhere stays.
void TestDlgLinkParaSet::editedNumbersSnapToTheirFloor_data()
{
    QTest::addColumn<int>("nRow");
    QTest::addColumn<QVariant>("objTyped");
    QTest::addColumn<QString>("strAfter");

    QTest::newRow("receive port 0") << int(NET_ROW_RECV_PORT) << QVariant(0) << "502";
    QTest::newRow("receive port -1") << int(NET_ROW_RECV_PORT) << QVariant(-1) << "502";
    QTest::newRow("target port abc") << int(NET_ROW_DES_PORT) << QVariant("abc") << "502";
    QTest::newRow("target port 1502") << int(NET_ROW_DES_PORT) << QVariant(1502) << "1502";
    // Left for the save to refuse, not cut at once.
    QTest::newRow("target port 70000") << int(NET_ROW_DES_PORT) << QVariant(70000) << "70000";
    QTest::newRow("max async 1") << int(NET_ROW_MAX_ASYNC) << QVariant(1) << "2";
    QTest::newRow("max async -3") << int(NET_ROW_MAX_ASYNC) << QVariant(-3) << "2";
    QTest::newRow("max async 9") << int(NET_ROW_MAX_ASYNC) << QVariant(9) << "9";
    QTest::newRow("connections -2 leave it to the port number") << int(NET_ROW_MAX_LINKS) << QVariant(-2) << "0";
    QTest::newRow("connections 300 cut to 256") << int(NET_ROW_MAX_LINKS) << QVariant(300) << "256";
    QTest::newRow("connections 4") << int(NET_ROW_MAX_LINKS) << QVariant(4) << "4";
    QTest::newRow("other row untouched") << int(NET_ROW_RELINK) << QVariant(0) << "0";
}

// Sets the cell and then emits siCellEdited, as a finished edit would, because the correction
// hangs on that signal. Without the emit the raw value would still stand in the cell.
void TestDlgLinkParaSet::editedNumbersSnapToTheirFloor()
{
    QFETCH(int, nRow);
    QFETCH(QVariant, objTyped);
    QFETCH(QString, strAfter);
    CDlgLinkParaSet objDlg(1, "NET950");
    SetCell(objDlg, nRow, objTyped);
    emit objDlg.Table()->siCellEdited(nRow, 1);
    QCOMPARE(Cell(objDlg, nRow), strAfter);
}

// One save attempt per row. Either the last three columns give the stored numbers, or nMsgID names
// the refusal. Rows with bNumberRefused use -1, since their message is checked another way, and
// the saved numbers of refused rows are placeholders that are not compared.
void TestDlgLinkParaSet::saveChecksInputs_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<QString>("strLocalIP");
    QTest::addColumn<QVariant>("objRecvPort");
    QTest::addColumn<QString>("strDesIP");
    QTest::addColumn<QVariant>("objDesPort");
    QTest::addColumn<QString>("strCip");
    QTest::addColumn<QVariant>("objMaxAsync");
    QTest::addColumn<int>("nMsgID");        // 0 saved
    QTest::addColumn<bool>("bNumberRefused");
    QTest::addColumn<int>("nSavedRecvPort");
    QTest::addColumn<int>("nSavedDesPort");
    QTest::addColumn<int>("nSavedMaxAsync");

    QTest::newRow("defaults") << 0 << "--" << QVariant(502) << "127.0.0.1" << QVariant(502) << "--" << QVariant(15)
                              << 0 << false << 502 << 502 << 15;
    QTest::newRow("port 0 and -1 become 502") << 2 << "--" << QVariant(0) << "10.0.0.5" << QVariant(-1) << "--"
                                              << QVariant(15) << 0 << false << 502 << 502 << 15;
    // A host name is accepted as target here, while "localhost" further down is refused with 581.
    // Max async 1 is raised to 2 by the save itself, as this test emits no edit signal.
    QTest::newRow("port abc becomes 502") << 0 << "--" << QVariant("abc") << "plc.local" << QVariant("abc") << "--"
                                          << QVariant(1) << 0 << false << 502 << 502 << 2;
    // 65535 is the largest number a 16-bit port can hold. The target address is unset and still
    // accepted, because a server has no target to reach.
    QTest::newRow("port 65535 kept") << 1 << "--" << QVariant(65535) << "--" << QVariant(1) << "--" << QVariant(65535)
                                     << 0 << false << 65535 << 1 << 65535;
    // Kept in 16 bits, 65536 would wrap to 0 and 70000 to 4464 (70000 - 65536). These rows
    // therefore expect a refusal rather than a silently changed number.
    QTest::newRow("receive port 65536 refused") << 1 << "--" << QVariant(65536) << "--" << QVariant(502) << "--"
                                                << QVariant(15) << -1 << true << 0 << 0 << 0;
    QTest::newRow("target port 70000 refused") << 0 << "--" << QVariant(502) << "127.0.0.1" << QVariant(70000)
                                               << "--" << QVariant(15) << -1 << true << 0 << 0 << 0;
    QTest::newRow("max async 70000 refused") << 0 << "--" << QVariant(502) << "127.0.0.1" << QVariant(502) << "--"
                                             << QVariant(70000) << -1 << true << 0 << 0 << 0;
    QTest::newRow("local 1.2.3") << 0 << "1.2.3" << QVariant(502) << "127.0.0.1" << QVariant(502) << "--"
                                 << QVariant(15) << 579 << false << 0 << 0 << 0;
    QTest::newRow("local 256.1.1.1") << 2 << "256.1.1.1" << QVariant(502) << "127.0.0.1" << QVariant(502) << "--"
                                     << QVariant(15) << 579 << false << 0 << 0 << 0;
    // A well-formed address, refused with 580 instead of 579 because the machine does not own it.
    // The row relies on the test host not having this address.
    QTest::newRow("local not on host") << 2 << "10.254.253.252" << QVariant(502) << "127.0.0.1" << QVariant(502)
                                       << "--" << QVariant(15) << 580 << false << 0 << 0 << 0;
    QTest::newRow("local on host, blanks") << 2 << " 127.0.0.1 " << QVariant(1502) << "127.0.0.1" << QVariant(502)
                                           << "--" << QVariant(15) << 0 << false << 1502 << 502 << 15;
    QTest::newRow("target unset") << 0 << "--" << QVariant(502) << "--" << QVariant(502) << "--" << QVariant(15)
                                  << 581 << false << 0 << 0 << 0;
    QTest::newRow("target localhost") << 0 << "--" << QVariant(502) << "localhost" << QVariant(502) << "--"
                                      << QVariant(15) << 581 << false << 0 << 0 << 0;
    QTest::newRow("server client 1.2.3") << 1 << "--" << QVariant(502) << "--" << QVariant(502) << "1.2.3"
                                         << QVariant(15) << 579 << false << 0 << 0 << 0;
}

// Fills the dialog from the data row, clicks OK and looks into the store itself, so a refusal has
// to show in four places: nothing stored, no change signal, a rejected result and exactly one
// toast. A successful save must give the opposite, with no toast.
void TestDlgLinkParaSet::saveChecksInputs()
{
    QFETCH(int, nLinkMode);
    QFETCH(QString, strLocalIP);
    QFETCH(QVariant, objRecvPort);
    QFETCH(QString, strDesIP);
    QFETCH(QVariant, objDesPort);
    QFETCH(QString, strCip);
    QFETCH(QVariant, objMaxAsync);
    QFETCH(int, nMsgID);
    QFETCH(bool, bNumberRefused);
    QFETCH(int, nSavedRecvPort);
    QFETCH(int, nSavedDesPort);
    QFETCH(int, nSavedMaxAsync);

    LanguageScope objEnglish(1);
    NetRecords objRecords;
    objRecords.Track("NET952");
    ToastRecorder objToasts;
    CDlgLinkParaSet objDlg(1, "NET952");
    QSignalSpy objChanged(&objDlg, &CDlgLinkParaSet::siLinkParaChanged);
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    objDlg.RowCombo(NET_ROW_PROTOCOL)->setCurrentIndex(3);
    objDlg.Table()->item(NET_ROW_LOCAL_IP, 1)->setText(strLocalIP);
    SetCell(objDlg, NET_ROW_RECV_PORT, objRecvPort);
    objDlg.Table()->item(NET_ROW_DES_IP, 1)->setText(strDesIP);
    SetCell(objDlg, NET_ROW_DES_PORT, objDesPort);
    objDlg.Table()->item(NET_ROW_CLIENT_IP, 1)->setText(strCip);
    SetCell(objDlg, NET_ROW_MAX_ASYNC, objMaxAsync);
    objDlg.OkButton()->click();

    NET_LINK_PARA_S stSaved;
    // The record is copied out while the mutex is held, and the comparisons run after it is
    // released. The flag is needed because an untouched stSaved cannot be told from a stored
    // record full of defaults.
    bool bStored = false;
    {
        QMutexLocker objLock(&PortCfgMutex());
        for (const NET_LINK_PARA_S &stLink : qAsConst(GetNetLinkCfgs())) {
            if (stLink.Name == "NET952") {
                stSaved = stLink;
                bStored = true;
            }
        }
    }
    if (nMsgID == 0 && !bNumberRefused) {
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
        QVERIFY(bStored);
        QCOMPARE(objChanged.size(), 1);
        QCOMPARE(int(stSaved.LocalPortID), nSavedRecvPort);
        QCOMPARE(int(stSaved.DesPortID), nSavedDesPort);
        QCOMPARE(int(stSaved.MaxAsynNum), nSavedMaxAsync);
        QCOMPARE(stSaved.LinkMode, quint16(nLinkMode));
        QCOMPARE(stSaved.LocalIP, strLocalIP.trimmed());
        QCOMPARE(objToasts.count(), 0);
        return;
    }
    QVERIFY(!bStored);
    QCOMPARE(objChanged.size(), 0);
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    QTRY_COMPARE(objToasts.shown().size(), 1);
    // A refused number is reported with text in front of message 705, so only the end is compared.
    // The other refusals show their message alone and are compared whole.
    if (bNumberRefused)
        QVERIFY(objToasts.shown().first().endsWith(GetMsgText(705)));
    else
        QCOMPARE(objToasts.shown().first(), GetMsgText(nMsgID));
}

// Saves a limit of 4 connections on a stored server channel, then reads it from the record and
// from a second dialog. The label of that row must also carry a tool tip.
void TestDlgLinkParaSet::serverConnectionsSavedWithTheChannel()
{
    NetRecords objRecords;
    objRecords.Add(NetChannel("NET953", 1, 2, 1502, 502));
    {
        CDlgLinkParaSet objDlg(1, "NET953");
        SetCell(objDlg, NET_ROW_MAX_LINKS, 4);
        objDlg.OkButton()->click();
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    }
    NET_LINK_PARA_S stSaved;
    GetNetLinkCfg("NET953", stSaved);
    QCOMPARE(int(stSaved.MaxLinkNum), 4);
    CDlgLinkParaSet objAgain(1, "NET953");
    QCOMPARE(Cell(objAgain, NET_ROW_MAX_LINKS), QString("4"));
    QVERIFY(!objAgain.Table()->item(NET_ROW_MAX_LINKS, 0)->toolTip().isEmpty());
}

// NET953 already receives UDP on 1602, so NET954 on the same port is refused with 582. The same
// dialog is then given 1603 and saves, which shows that a refusal leaves it usable and that the
// port made the conflict.
void TestDlgLinkParaSet::secondUdpOnSameAddressConflicts()
{
    LanguageScope objEnglish(1);
    NetRecords objRecords;
    objRecords.Add(NetChannel("NET953", 2, 2, 1602, 502));
    objRecords.Track("NET954");
    ToastRecorder objToasts;
    CDlgLinkParaSet objDlg(1, "NET954");
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(2);
    SetCell(objDlg, NET_ROW_RECV_PORT, 1602);
    objDlg.OkButton()->click();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(582)});
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    SetCell(objDlg, NET_ROW_RECV_PORT, 1603);
    objDlg.OkButton()->click();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
}

// An empty strTyped means the cell is not touched, so blanking the key is expressed with a single
// space. Left alone, the mask keeps the stored key; a typed text replaces it; a blank turns it
// into "--".
void TestDlgLinkParaSet::sessionKeyStaysMasked_data()
{
    QTest::addColumn<QString>("strStored");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<QString>("strTyped"); // empty: left as shown
    QTest::addColumn<QString>("strSaved");

    QTest::newRow("kept through a save") << "s3cret-Key" << "******" << "" << "s3cret-Key";
    QTest::newRow("hex key kept") << "HEX0102" << "******" << "" << "HEX0102";
    QTest::newRow("typed over the mask") << "s3cret-Key" << "******" << "newkey" << "newkey";
    QTest::newRow("blank becomes unset") << "s3cret-Key" << "******" << " " << "--";
    QTest::newRow("unset shows unset") << "--" << "--" << "" << "--";
}

// Opens a channel with a stored key and checks that the key appears neither in the table nor in
// the log, and that saving the mask does not store the asterisks as the new key.
void TestDlgLinkParaSet::sessionKeyStaysMasked()
{
    QFETCH(QString, strStored);
    QFETCH(QString, strShown);
    QFETCH(QString, strTyped);
    QFETCH(QString, strSaved);

    NetRecords objRecords;
    NET_LINK_PARA_S stPara = NetChannel("NET955", 0, 2, 502, 502);
    stPara.SessionKey = strStored;
    objRecords.Add(stPara);

    QStringList objLogged;
    // qInstallMessageHandler() takes a plain function pointer, so the lambda cannot capture the
    // local list and reaches it through this static pointer. It is set anew for each data row, as
    // the list is a new object in each run.
    static QStringList *s_pLogged = nullptr;
    s_pLogged = &objLogged;
    const QtMessageHandler fnPrev = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &strMsg) { s_pLogged->append(strMsg); });
    {
        CDlgLinkParaSet objDlg(1, "NET955");
        QCOMPARE(Cell(objDlg, NET_ROW_SESSION_KEY), strShown);
        // Looks through the whole value column, not just the key's row. Cells without an item are
        // passed over, and so is the stored value "--", which other unset rows show as well.
        for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow)
            QVERIFY(!objDlg.Table()->item(nRow, 1) || Cell(objDlg, nRow) != strStored || strStored == "--");
        if (!strTyped.isEmpty()) {
            objDlg.Table()->item(NET_ROW_SESSION_KEY, 1)->setText(strTyped);
            emit objDlg.Table()->siCellEdited(NET_ROW_SESSION_KEY, 1);
        }
        objDlg.OkButton()->click();
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    }
    // The previous handler goes back after the dialog is destroyed, so messages from its
    // destructor are captured too.
    qInstallMessageHandler(fnPrev);
    NET_LINK_PARA_S stSaved;
    GetNetLinkCfg("NET955", stSaved);
    QCOMPARE(stSaved.SessionKey, strSaved);
    if (strStored != "--")
        QVERIFY(objLogged.filter(strStored).isEmpty());
}

// Row 0 of the choice list is ANY, which the table shows as "--"; addresses start at row 1.
// value(0) gives an empty string on a host without addresses, and the test then stops at its own
// check that there is one.
void TestDlgLinkParaSet::localIpPickedFromList_data()
{
    QTest::addColumn<int>("nPick");  // row of the choice list
    QTest::addColumn<QString>("strAfter");
    QTest::newRow("ANY") << 0 << "--";
    QTest::newRow("first address") << 1 << GetLocalIPv4Addrs().value(0);
}

void TestDlgLinkParaSet::localIpPickedFromList()
{
    QFETCH(int, nPick);
    QFETCH(QString, strAfter);
    QVERIFY(!GetLocalIPv4Addrs().isEmpty());
    CDlgLinkParaSet objDlg(1, "NET950");
    // Starts from the first address instead of the unset state. Picking ANY thus has to change the
    // cell, and the list has an entry to show as ticked.
    objDlg.Table()->item(NET_ROW_LOCAL_IP, 1)->setText(GetLocalIPv4Addrs().first());
    QList<SEL_ITEM_S> objOffered;
    ScriptedPrompts objPrompts;
    // The choice dialog opens and closes inside slParaCellDoubleClicked(), so its answer has to be
    // scripted beforehand. The offered items are read ahead of the click, which keeps the tick
    // that was there on opening.
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
        pSel->GetItems(objOffered);
        pSel->Table()->slInfoTblcellClicked(nPick, 2);
        pSel->accept();
        return int(QDialog::Accepted);
    });
    objDlg.slParaCellDoubleClicked(NET_ROW_LOCAL_IP, 1);
    QCOMPARE(objOffered.first().strName, QString("ANY"));
    QCOMPARE(objOffered.size(), GetLocalIPv4Addrs().size() + 1);
    // The current address is the one ticked on opening.
    QVERIFY(objOffered.at(1).bChecked);
    QCOMPARE(Cell(objDlg, NET_ROW_LOCAL_IP), strAfter);
    // Only this cell opens the list.
    objDlg.slParaCellDoubleClicked(NET_ROW_DES_IP, 1);
    // Still 1 after the second double click, so the target address row opened no dialog.
    QCOMPARE(objPrompts.seen().size(), 1);
}

// With no port running under the name, both live cells must read "--".
void TestDlgLinkParaSet::unusedChannelShowsNoLinkInfo()
{
    CDlgLinkParaSet objClient(1, "NET950");
    QCOMPARE(Cell(objClient, NET_ROW_LOCAL_PORT), QString("--"));
    // No client yet: unset, in both languages, not an address of separators.
    for (const int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgLinkParaSet objDlg(1, "NET950");
        QCOMPARE(Cell(objDlg, NET_ROW_CLIENT_PORT), QString("--"));
    }
}

// Compares the dialog with the other end of a real connection: the port the server sees as its
// peer is the channel's own local port. Receive port 0 is configured, so the number cannot have
// come from the settings.
void TestDlgLinkParaSet::realTcpClientShowsItsLocalPort()
{
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel("NET001", 0, 2, 0, objServer.Port()), &objSink));
    QTRY_VERIFY(objServer.Client() != nullptr);
    CDlgLinkParaSet objDlg(1, "NET001");
    QCOMPARE(Cell(objDlg, NET_ROW_LOCAL_PORT), QString::number(objServer.Client()->peerPort()));
    QVERIFY(Cell(objDlg, NET_ROW_LOCAL_PORT) != "--");
}

// Moves a running UDP channel from one receive port to another by saving the dialog. The port
// manager must then report the new port as the one in use, and still know the channel.
void TestDlgLinkParaSet::saveRestartsChannelInUse()
{
    PortMgrScope objScope;
    ResultSink objSink;
    const quint16 nOldPort = peers::FreeUdpPort();
    QVERIFY(objScope.ConnectMaster(NetChannel("NET001", 2, 2, nOldPort, peers::FreeUdpPort()), &objSink));
    const quint16 nNewPort = peers::FreeUdpPort();
    {
        CDlgLinkParaSet objDlg(1, "NET001");
        SetCell(objDlg, NET_ROW_RECV_PORT, nNewPort);
        objDlg.OkButton()->click();
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    }
    // The port manager hears the change queued and opens the channel anew.
    QTRY_VERIFY([&] {
        // GetLinkPortInfo() answers through its parameters, so it is wrapped in a lambda called on
        // the spot, and QTRY_VERIFY repeats the whole call. Starting from 0 keeps the check false
        // until the reopened port reports its number.
        quint16 nLocal = 0;
        quint16 nPeer = 0;
        QString strAddr;
        objScope.Mgr()->GetLinkPortInfo("NET001", nLocal, nPeer, strAddr);
        return nLocal == nNewPort;
    }());
    QVERIFY(objScope.Mgr()->IsPortExist("NET001"));
}

// The lists give the rows with TLS on. NET_ROW_TLS has to stay first, because the test takes the
// first entry as the list for TLS off. A client adds the pin, a server the role table and the
// choice for peers without a role; other framings and UDP get nothing.
void TestDlgLinkParaSet::tlsRowsShowWhileOn_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<int>("nProtocol");
    QTest::addColumn<QList<int>>("objTlsRows");   // with TLS switched on
    QTest::addColumn<bool>("bButton");

    const QList<int> objFiles{NET_ROW_TLS, NET_ROW_TLS_CA, NET_ROW_TLS_CERT, NET_ROW_TLS_KEY, NET_ROW_TLS_KEY_PASS};
    QTest::newRow("TCP client, sync") << 0 << 2 << (objFiles + QList<int>{NET_ROW_TLS_PIN}) << true;
    QTest::newRow("TCP client, async") << 0 << 3 << (objFiles + QList<int>{NET_ROW_TLS_PIN}) << true;
    QTest::newRow("TCP server, sync")
        << 1 << 2 << (objFiles + QList<int>{NET_ROW_TLS_ROLES, NET_ROW_TLS_NO_ROLE}) << true;
    QTest::newRow("TCP server, RTU framing") << 1 << 0 << QList<int>{} << false;
    QTest::newRow("TCP client, ASCII framing") << 0 << 1 << QList<int>{} << false;
    QTest::newRow("UDP, TCP framing") << 2 << 2 << QList<int>{} << false;
}

void TestDlgLinkParaSet::tlsRowsShowWhileOn()
{
    QFETCH(int, nLinkMode);
    QFETCH(int, nProtocol);
    QFETCH(QList<int>, objTlsRows);
    QFETCH(bool, bButton);

    // Keeps just the rows from NET_ROW_TLS on, so changes among the ordinary rows do not disturb
    // this test.
    const auto fnTlsRows = [](const CDlgLinkParaSet &objDlg) {
        QList<int> objRows;
        for (int nRow : ShownRows(objDlg)) {
            if (nRow >= NET_ROW_TLS)
                objRows << nRow;
        }
        return objRows;
    };
    CDlgLinkParaSet objDlg(1, "NET950");
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    objDlg.RowCombo(NET_ROW_PROTOCOL)->setCurrentIndex(nProtocol);
    // Off by default: only the switch itself shows, where TLS is offered.
    QCOMPARE(objDlg.RowCombo(NET_ROW_TLS)->currentIndex(), 0);
    // mid(0, 1) is the switch alone where TLS is offered, and an empty list where it is not.
    QCOMPARE(fnTlsRows(objDlg), objTlsRows.mid(0, 1));
    // isHidden() is used because the dialog is not on screen: isVisible() would be false whether
    // or not the button had been hidden.
    QVERIFY(objDlg.TestCertsButton()->isHidden());
    // The combo exists even where its row is hidden. For UDP this switches on something the user
    // cannot see, and still no TLS row or button may appear.
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    QCOMPARE(fnTlsRows(objDlg), objTlsRows);
    QCOMPARE(!objDlg.TestCertsButton()->isHidden(), bButton);
    // A framing without TLS hides it again, and the files with it.
    objDlg.RowCombo(NET_ROW_PROTOCOL)->setCurrentIndex(1);
    QCOMPARE(fnTlsRows(objDlg), QList<int>{});
    QVERIFY(objDlg.TestCertsButton()->isHidden());
}

// Turning TLS on moves a new channel's ports from 502 to 802, each judged by itself: with a target
// port of 1502 typed, the target stays and the receive port still becomes 802. A stored channel
// keeps 502, although that equals the default.
void TestDlgLinkParaSet::tlsProposesItsPortToNewChannels_data()
{
    QTest::addColumn<bool>("bStored");
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<QVariant>("objTypedPort");  // invalid: left as it is
    QTest::addColumn<QString>("strRecvPort");
    QTest::addColumn<QString>("strDesPort");

    QTest::newRow("new client") << false << 0 << QVariant() << "802" << "802";
    QTest::newRow("new server") << false << 1 << QVariant() << "802" << "802";
    QTest::newRow("new client, port typed") << false << 0 << QVariant(1502) << "802" << "1502";
    QTest::newRow("stored channel") << true << 0 << QVariant() << "502" << "502";
}

void TestDlgLinkParaSet::tlsProposesItsPortToNewChannels()
{
    QFETCH(bool, bStored);
    QFETCH(int, nLinkMode);
    QFETCH(QVariant, objTypedPort);
    QFETCH(QString, strRecvPort);
    QFETCH(QString, strDesPort);

    NetRecords objRecords;
    if (bStored)
        objRecords.Add(NetChannel("NET957", quint16(nLinkMode), 2, 502, 502));
    // For the rows with bStored false no record exists under this name, which is what makes the
    // dialog treat the channel as new.
    CDlgLinkParaSet objDlg(1, "NET957");
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    if (objTypedPort.isValid())
        SetCell(objDlg, NET_ROW_DES_PORT, objTypedPort);
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    QCOMPARE(Cell(objDlg, NET_ROW_RECV_PORT), strRecvPort);
    QCOMPARE(Cell(objDlg, NET_ROW_DES_PORT), strDesPort);
    // Off and on again proposes nothing more.
    SetCell(objDlg, NET_ROW_RECV_PORT, 1700);
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(0);
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    QCOMPARE(Cell(objDlg, NET_ROW_RECV_PORT), QString("1700"));
}

namespace {

// Test certificates in a folder of their own, made once.
const QTemporaryDir &CertDir()
{
    // Lives until the program ends, and QTemporaryDir then deletes the folder with its content. A
    // path handed out by this function therefore stays valid through all tests.
    static QTemporaryDir s_objDir;
    // The initializer of a local static runs on the first call only, so the certificates are made
    // once and shared. The single role "operator" gives the files client-operator.pem and
    // client-operator.key that the tests name.
    static const bool s_bMade = [] {
        QString strError;
        return MakeTestCertificates(s_objDir.path(), "localhost", {"operator"}, strError);
    }();
    Q_UNUSED(s_bMade)
    return s_objDir;
}

// Turns a file name of a data row into what the cell shows: the full path, or "--" for a file left
// unset.
QString CertFile(const QString &strName)
{
    return strName.isEmpty() ? QString("--") : CertDir().filePath(strName);
}

} // namespace

// Refusals are told apart by message: 1770 for missing files, 1771 for a CA file that holds a key,
// 1775 for a key that does not fit the certificate, 1776 for a bad pin. The key in the 1775 row is
// itself sound; it just belongs to the client's certificate.
void TestDlgLinkParaSet::tlsSaveTriesTheFiles_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<QString>("strCa");
    QTest::addColumn<QString>("strCert");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QString>("strPin");
    QTest::addColumn<int>("nMsgID");        // 0: saved
    QTest::addColumn<QString>("strSavedPin");

    const QString strPin = QString(64, 'A');
    // The pin is typed as 64 capital hex digits and stored in one form: 32 bytes in lower case,
    // joined by colons. "AAAA..." becomes "aa:aa:...", 95 characters, made of 64 digits and 31
    // colons.
    const QString strPinText = QString(QByteArray::fromHex(QString(64, 'a').toLatin1()).toHex(':'));
    QTest::newRow("server, own files") << 1 << "ca.pem" << "server.pem" << "server.key" << "--" << 0 << "";
    QTest::newRow("client, pinned") << 0 << "ca.pem" << "client-operator.pem" << "client-operator.key" << strPin << 0
                                    << strPinText;
    QTest::newRow("no files") << 0 << "" << "" << "" << "--" << 1770 << "";
    QTest::newRow("no CA") << 0 << "" << "client-operator.pem" << "client-operator.key" << "--" << 1770 << "";
    QTest::newRow("CA is no certificate") << 0 << "server.key" << "client-operator.pem" << "client-operator.key"
                                          << "--" << 1771 << "";
    QTest::newRow("key of another certificate") << 1 << "ca.pem" << "server.pem" << "client-operator.key" << "--"
                                                << 1775 << "";
    QTest::newRow("pin too short") << 0 << "ca.pem" << "client-operator.pem" << "client-operator.key" << "abcd"
                                   << 1776 << "";
}

// Enters real files and clicks OK. The files are tried during the save, so a bad set leaves no
// record, while a good one is stored with its paths unchanged.
void TestDlgLinkParaSet::tlsSaveTriesTheFiles()
{
    QFETCH(int, nLinkMode);
    QFETCH(QString, strCa);
    QFETCH(QString, strCert);
    QFETCH(QString, strKey);
    QFETCH(QString, strPin);
    QFETCH(int, nMsgID);
    QFETCH(QString, strSavedPin);

    LanguageScope objEnglish(1);
    NetRecords objRecords;
    objRecords.Track("NET958");
    ToastRecorder objToasts;
    CDlgLinkParaSet objDlg(1, "NET958");
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    objDlg.Table()->item(NET_ROW_TLS_CA, 1)->setText(CertFile(strCa));
    objDlg.Table()->item(NET_ROW_TLS_CERT, 1)->setText(CertFile(strCert));
    objDlg.Table()->item(NET_ROW_TLS_KEY, 1)->setText(CertFile(strKey));
    objDlg.Table()->item(NET_ROW_TLS_PIN, 1)->setText(strPin);
    objDlg.OkButton()->click();

    NET_LINK_PARA_S stSaved;
    GetNetLinkCfg("NET958", stSaved);
    // Whether the channel exists is read from its mode tag, which is empty for an unknown name;
    // stSaved alone could not tell a missing channel from default values.
    const bool bStored = !GetNetLinkModeTag("NET958").isEmpty();
    if (nMsgID != 0) {
        QVERIFY(!bStored);
        QCOMPARE(objDlg.result(), int(QDialog::Rejected));
        QTRY_COMPARE(objToasts.shown().size(), 1);
        // Only the start is compared, as details may follow the message.
        QVERIFY2(objToasts.shown().first().startsWith(GetMsgText(nMsgID)), qPrintable(objToasts.shown().first()));
        return;
    }
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    QVERIFY(bStored);
    QCOMPARE(int(stSaved.Tls), 1);
    // No port was typed: 802 is the proposal made when TLS was switched on for this new channel,
    // carried through to the record.
    QCOMPARE(stSaved.LocalPortID, quint16(802));
    QCOMPARE(stSaved.TlsCA, CertFile(strCa));
    QCOMPARE(stSaved.TlsCert, CertFile(strCert));
    QCOMPARE(stSaved.TlsKey, CertFile(strKey));
    QCOMPARE(stSaved.TlsPin, strSavedPin);
    QVERIFY(stSaved.TlsKeyPass.isEmpty());
}

// Opens the same channel four times: without a password, with a wrong one, with the right one, and
// with the mask left as shown. Refused saves store nothing, so the third opening still shows "--"
// and only the fourth shows the mask.
void TestDlgLinkParaSet::tlsKeyPasswordStaysMasked()
{
    // The client's key locked by openssl with a password.
    const QString strLocked = CertDir().filePath("locked.key");
    if (!QFile::exists(strLocked)) {
        PeerProcess objTool;
        // The arguments go to the program as a list, without a shell, so "pass:key pass 1" stays
        // one argument in spite of its blanks. The password is the part after "pass:". The tool
        // has to be installed for this test.
        QVERIFY(objTool.start("openssl", {"pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in",
                                          CertFile("client-operator.key"), "-passout", "pass:key pass 1", "-out",
                                          strLocked}));
        QVERIFY(objTool.waitForEnd(10000));
    }
    LanguageScope objEnglish(1);
    NetRecords objRecords;
    objRecords.Track("NET961");
    ToastRecorder objToasts;
    QStringList objLogged;
    static QStringList *s_pLogged = nullptr;
    s_pLogged = &objLogged;
    const QtMessageHandler fnPrev = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &strMsg) { s_pLogged->append(strMsg); });
    // One visit to the dialog. It returns the password cell as it stood before typing, together
    // with the result, so a single comparison covers both the display and the save.
    const auto fnOpen = [&](const QString &strTyped) {
        CDlgLinkParaSet objDlg(1, "NET961");
        objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
        objDlg.Table()->item(NET_ROW_TLS_CA, 1)->setText(CertFile("ca.pem"));
        objDlg.Table()->item(NET_ROW_TLS_CERT, 1)->setText(CertFile("client-operator.pem"));
        objDlg.Table()->item(NET_ROW_TLS_KEY, 1)->setText(strLocked);
        const QString strShown = Cell(objDlg, NET_ROW_TLS_KEY_PASS);
        if (!strTyped.isEmpty())
            objDlg.Table()->item(NET_ROW_TLS_KEY_PASS, 1)->setText(strTyped);
        objDlg.OkButton()->click();
        return qMakePair(strShown, objDlg.result());
    };
    // Without it, and with a wrong one, the key does not open: the dialog says so and stays.
    QCOMPARE(fnOpen(QString()).second, int(QDialog::Rejected));
    QCOMPARE(fnOpen("key pass 2").second, int(QDialog::Rejected));
    // One toast for each of the two refusals. Index 1 belongs to the wrong password and has to
    // start with message 1774.
    QTRY_COMPARE(objToasts.shown().size(), 2);
    QVERIFY2(objToasts.shown().at(1).startsWith(GetMsgText(1774)), qPrintable(objToasts.shown().at(1)));
    // With it, saved; shown masked after, and kept through a save that leaves the mask.
    QCOMPARE(fnOpen("key pass 1"), qMakePair(QString("--"), int(QDialog::Accepted)));
    // The mask is saved back untouched and the save still succeeds, which needs the real password,
    // as the locked key would not open with asterisks.
    QCOMPARE(fnOpen(QString()), qMakePair(QString("******"), int(QDialog::Accepted)));
    NET_LINK_PARA_S stSaved;
    GetNetLinkCfg("NET961", stSaved);
    // Kept sealed only, opened to load the key.
    QVERIFY(stSaved.TlsKeyPass.isEmpty());
    QCOMPARE(OpenTlsKeyPassword(stSaved), QString("key pass 1"));
    qInstallMessageHandler(fnPrev);
    // "key pass" is common to the right and the wrong password, so this covers both, in the log
    // and in the toasts.
    QVERIFY(objLogged.filter("key pass").isEmpty());
    QVERIFY(objToasts.shown().filter("key pass").isEmpty());
}

// Follows the role table through its three forms: "viewer=r" in the record, "viewer: Read Only" in
// the cell, and editable rows in its own dialog. A confirmed edit reaches the cell at once but the
// record only when the channel is saved.
void TestDlgLinkParaSet::tlsRolesEditedInTheirTable()
{
    LanguageScope objEnglish(1);
    NetRecords objRecords;
    NET_LINK_PARA_S stPara = NetChannel("NET959", 1, 2, 1802, 502);
    stPara.Tls = 1;
    stPara.TlsCA = CertFile("ca.pem");
    stPara.TlsCert = CertFile("server.pem");
    stPara.TlsKey = CertFile("server.key");
    stPara.TlsRoles = "viewer=r";
    objRecords.Add(stPara);

    CDlgLinkParaSet objDlg(1, "NET959");
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_ROLES), QString("viewer: Read Only"));
    QCOMPARE(objDlg.RowCombo(NET_ROW_TLS_NO_ROLE)->currentText(), QString("Read Only"));
    ScriptedPrompts objPrompts;
    QStringList objOffered;
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pRoles = qobject_cast<CDlgTlsRoles *>(pDialog);
        // Another kind of dialog would give a null pointer here; rejecting it makes the test fail
        // on its comparisons instead of crashing.
        if (!pRoles)
            return int(QDialog::Rejected);
        objOffered << pRoles->Table()->item(0, 0)->text();
        // The stored viewer is row 0, so the added row is row 1. Its second column holds a combo
        // box, where index 1 is "Read and Write" and ends up as "rw".
        pRoles->AddButton()->click();
        pRoles->Table()->item(1, 0)->setText("operator");
        qobject_cast<QComboBox *>(pRoles->Table()->cellWidget(1, 1))->setCurrentIndex(1);
        // A blank row is no role.
        pRoles->AddButton()->click();
        pRoles->OkButton()->click();
        return pRoles->result();
    });
    objDlg.slParaCellDoubleClicked(NET_ROW_TLS_ROLES, 1);
    QCOMPARE(objOffered, QStringList{"viewer"});
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_ROLES), QString("viewer: Read Only; operator: Read and Write"));
    objDlg.RowCombo(NET_ROW_TLS_NO_ROLE)->setCurrentIndex(1);
    objDlg.OkButton()->click();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    NET_LINK_PARA_S stSaved;
    GetNetLinkCfg("NET959", stSaved);
    QCOMPARE(stSaved.TlsRoles, QString("viewer=r;operator=rw"));
    QCOMPARE(int(stSaved.TlsNoRole), 1);

    // A cancelled table changes nothing.
    CDlgLinkParaSet objAgain(1, "NET959");
    ScriptedPrompts objCancel;
    objCancel.onDialog([](QDialog *pDialog) {
        // Removes the viewer and then cancels. The cell must still list both roles, so the table
        // works on its own copy until it is confirmed.
        auto *pRoles = qobject_cast<CDlgTlsRoles *>(pDialog);
        pRoles->Table()->setCurrentCell(0, 0);
        pRoles->RemoveButton()->click();
        return int(QDialog::Rejected);
    });
    objAgain.slParaCellDoubleClicked(NET_ROW_TLS_ROLES, 1);
    QCOMPARE(Cell(objAgain, NET_ROW_TLS_ROLES), QString("viewer: Read Only; operator: Read and Write"));
}

// The typed roles name viewer twice and the saved table lists it once. "plant operator" gets "r",
// as only the role named exactly "operator" is given "rw". In file names its blank becomes an
// underscore. A client takes the files of the first role and saves no role table.
void TestDlgLinkParaSet::tlsTestCertificatesAreMadeAndTaken_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<QString>("strCert");
    QTest::addColumn<bool>("bExisting");   // the folder already holds the files: the user is asked
    QTest::addColumn<QString>("strRoles");   // typed; empty: the roles offered
    QTest::addColumn<QString>("strTable");   // the role table saved
    const QString strTyped = "plant operator, viewer, viewer";
    // A server's role table names the roles made: an operator reads and writes, others read.
    QTest::newRow("server, the roles offered") << 1 << "server.pem" << false << "" << "operator=rw;viewer=r";
    QTest::newRow("server, roles of the user's") << 1 << "server.pem" << false << strTyped
                                                 << "plant operator=r;viewer=r";
    QTest::newRow("client, first role") << 0 << "client-plant_operator.pem" << false << strTyped << "";
    QTest::newRow("over files already there") << 1 << "server.pem" << true << strTyped << "plant operator=r;viewer=r";
}

// Makes certificates from the channel dialog and checks that it fills in the three paths, clears
// the old key password and can save straight away. It then checks where another channel's file
// picker starts, and finally what happens when overwriting is declined.
void TestDlgLinkParaSet::tlsTestCertificatesAreMadeAndTaken()
{
    QFETCH(int, nLinkMode);
    QFETCH(QString, strCert);
    QFETCH(bool, bExisting);
    QFETCH(QString, strRoles);
    QFETCH(QString, strTable);

    LanguageScope objEnglish(1);
    QTemporaryDir objFolder;
    QVERIFY(objFolder.isValid());
    QString strError;
    if (bExisting)
        QVERIFY(MakeTestCertificates(objFolder.path(), "old", {"plant operator", "viewer"}, strError));
    // The bytes of the earlier CA, or nothing when the folder was empty. In both cases the CA read
    // later must differ: from old files because they were replaced, from nothing because a file
    // now exists.
    const QByteArray objOldCa = [&] {
        QFile objFile(objFolder.filePath("ca.pem"));
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
    }();
    NetRecords objRecords;
    objRecords.Track("NET960");
    ToastRecorder objToasts;
    CDlgLinkParaSet objDlg(1, "NET960");
    objDlg.RowCombo(NET_ROW_LINK_MODE)->setCurrentIndex(nLinkMode);
    objDlg.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    // A password left from other files. The new keys are not locked, so taking them has to reset
    // this cell to "--".
    objDlg.Table()->item(NET_ROW_TLS_KEY_PASS, 1)->setText("old password");

    ScriptedPrompts objPrompts;
    QStringList objRolesOffered;
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pMake = qobject_cast<CDlgTlsTestCerts *>(pDialog);
        if (!pMake)
            return int(QDialog::Rejected);
        // Read before the role field is filled, so this is what the dialog offers by itself.
        objRolesOffered = pMake->Roles();
        pMake->FolderEdit()->setText(objFolder.path());
        if (!strRoles.isEmpty())
            pMake->RolesEdit()->setText(strRoles);
        pMake->OkButton()->click();
        return pMake->result();
    });
    if (bExisting)
        objPrompts.answerYes();
    objDlg.TestCertsButton()->click();
    // Had the overwrite question come up for an empty folder, it would be counted here, since a
    // yes is scripted only when files exist.
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(objRolesOffered, QStringList({"operator", "viewer"}));
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_CA), objFolder.filePath("ca.pem"));
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_CERT), objFolder.filePath(strCert));
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_KEY), objFolder.filePath(QString(strCert).replace(".pem", ".key")));
    QCOMPARE(Cell(objDlg, NET_ROW_TLS_KEY_PASS), QString("--"));
    QTRY_VERIFY(!objToasts.shown().isEmpty());
    QVERIFY(objToasts.shown().first().contains(objFolder.path()));
    // New files, and the channel takes them.
    QFile objCa(objFolder.filePath("ca.pem"));
    QVERIFY(objCa.open(QIODevice::ReadOnly));
    QVERIFY(objCa.readAll() != objOldCa);
    // The viewer is not the first role, so this file shows that a client pair is made for the
    // further roles too, not just for the one the channel takes.
    QVERIFY(QFile::exists(objFolder.filePath("client-viewer.key")));
    objDlg.OkButton()->click();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    NET_LINK_PARA_S stSaved;
    QVERIFY(GetNetLinkCfg("NET960", stSaved));
    QCOMPARE(stSaved.TlsRoles, strTable);
    // The file pickers of a channel without files start where the certificates are.
    CDlgLinkParaSet objOther(1, "NET962");
    objOther.RowCombo(NET_ROW_TLS)->setCurrentIndex(1);
    ScriptedPrompts objPicker;
    // The empty path stands for a cancelled file picker. What counts is the folder the picker was
    // opened in, which the script records as strInfo.
    objPicker.answerPath(PROMPT_OPEN_FILE, QString());
    emit objOther.Table()->cellDoubleClicked(NET_ROW_TLS_CA, 1);
    QCOMPARE(objPicker.seen().size(), 1);
    QCOMPARE(objPicker.seen().first().strInfo, objFolder.path());

    // Files already there and the user says no: nothing is written, nothing taken.
    if (!bExisting)
        return;
    CDlgLinkParaSet objAgain(1, "NET960");
    // Cleared first, as the saved channel already names the CA in this very folder; a file taken
    // by mistake would otherwise go unnoticed.
    objAgain.Table()->item(NET_ROW_TLS_CA, 1)->setText("--");
    ScriptedPrompts objDecline;
    objDecline.onDialog([&](QDialog *pDialog) {
        auto *pMake = qobject_cast<CDlgTlsTestCerts *>(pDialog);
        pMake->FolderEdit()->setText(objFolder.path());
        pMake->RolesEdit()->setText("plant operator");
        // This click raises the overwrite question, which is answered with no. The dialog is then
        // closed by hand, and the two prompts counted below are the dialog and that question.
        pMake->OkButton()->click();
        pMake->reject();
        return pMake->result();
    });
    objDecline.answerNo();
    objAgain.TestCertsButton()->click();
    QCOMPARE(objDecline.seen().size(), 2);
    QCOMPARE(Cell(objAgain, NET_ROW_TLS_CA), QString("--"));
}

// Two screen heights, two languages and two modes make eight rows. Both languages are needed
// because the length of the labels decides whether they fit.
void TestDlgLinkParaSet::tlsRowsAllShowOnCommonScreens_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<int>("nScreenHeight");
    for (const int nScreen : {768, 1080}) {
        for (const int nLanguage : {0, 1}) {
            const char *szLanguage = nLanguage == 0 ? "Chinese" : "English";
            QTest::addRow("TLS server, %s, %d px high", szLanguage, nScreen) << 1 << nLanguage << nScreen;
            QTest::addRow("TLS client, %s, %d px high", szLanguage, nScreen) << 0 << nLanguage << nScreen;
        }
    }
}

// The whole table of a TLS channel, its last row included, fits a screen of
// 1366 x 768 with a desktop panel, beside the title bar and the buttons,
// and every label and value shows whole in its column.
void TestDlgLinkParaSet::tlsRowsAllShowOnCommonScreens()
{
    QFETCH(int, nLinkMode);
    QFETCH(int, nLanguage);
    QFETCH(int, nScreenHeight);
    // Pixels set aside for a desktop panel. On a 768 px screen this leaves 768 - 40 = 728 px for
    // the table and its surroundings, on 1080 px it leaves 1040.
    constexpr int DESKTOP_PANEL = 40;
    constexpr int TITLE_BAR = 32;
    LanguageScope objLanguage(nLanguage);
    NetRecords objRecords;
    NET_LINK_PARA_S stPara = NetChannel("NET957", quint16(nLinkMode), 3, 1502, 502);
    stPara.Tls = 1;
    stPara.TlsCA = "/home/engineer/plant-pki/ca.pem";
    stPara.TlsCert = "/home/engineer/plant-pki/server.pem";
    stPara.TlsKey = "/home/engineer/plant-pki/server.key";
    stPara.TlsRoles = "operator=rw;viewer=r";
    objRecords.Add(stPara);
    CDlgLinkParaSet objDlg(1, "NET957");
    objDlg.show();
    // Lets the pending layout and resize events run, so the heights and widths read below are the
    // final ones.
    QApplication::processEvents();
    CKvTableWidget *pTable = objDlg.Table();
    // The table's full height is added up by hand: header, frame above and below, then the rows
    // that show. Its height on screen would not do, as a table too tall for its window simply
    // scrolls.
    int nTable = pTable->horizontalHeader()->height() + 2 * pTable->frameWidth();
    int nLastRow = -1;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        if (pTable->isRowHidden(nRow))
            continue;
        nTable += pTable->rowHeight(nRow);
        nLastRow = nRow;
        // Labels and texts whole in their columns.
        for (int nColumn = 0; nColumn < 2; ++nColumn) {
            const QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
            // Paths show their end, the role table its summary: both whole in their tool tips.
            const bool bElided = nColumn == 1 && ((nRow >= NET_ROW_TLS_CA && nRow <= NET_ROW_TLS_KEY) || nRow == NET_ROW_TLS_ROLES);
            if (pItem == nullptr || pTable->cellWidget(nRow, nColumn) != nullptr || bElided)
                continue;
            // Compares the width of the text plus 8 px of margin with the column. Cells with a
            // widget were passed over above, since their item's text is not what is drawn.
            QVERIFY2(pTable->fontMetrics().horizontalAdvance(pItem->text()) + 8 <= pTable->columnWidth(nColumn),
                     qPrintable(pItem->text()));
        }
    }
    // Confirms that the sum went down to the last TLS row of the mode, so a row hidden by mistake
    // cannot make the table seem to fit.
    QCOMPARE(nLastRow, int(nLinkMode == 1 ? NET_ROW_TLS_NO_ROLE : NET_ROW_TLS_PIN));
    // The dialog keeps room for what it shows beside the table, and no more
    // than that: the rest of the screen is the table's.
    const int nButtons = objDlg.OkButton()->height() + objDlg.layout()->spacing() + objDlg.layout()->contentsMargins().top()
                         + objDlg.layout()->contentsMargins().bottom();
    // The reserve is checked from both sides: at least the buttons, margins and title bar here,
    // and in the next check small enough for the whole table to fit beside it.
    QVERIFY(objDlg.ScreenReserve() >= nButtons + TITLE_BAR);
    QVERIFY2(nTable + objDlg.ScreenReserve() <= nScreenHeight - DESKTOP_PANEL,
             qPrintable(QString("table %1 + %2 px").arg(nTable).arg(objDlg.ScreenReserve())));
}

// Negative modes mean the serial dialog: -1 with ASCII, -2 with RTU. The others are the link modes
// of a network channel.
void TestDlgLinkParaSet::screenshots_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<bool>("bTls");
    QTest::addColumn<QString>("strName");
    QTest::newRow("serial") << -1 << false << "linkpara-serial";
    QTest::newRow("serial RTU") << -2 << false << "linkpara-serial-rtu";
    QTest::newRow("TCP client") << 0 << false << "linkpara-tcpclient";
    QTest::newRow("TCP server") << 1 << false << "linkpara-tcpserver";
    QTest::newRow("UDP") << 2 << false << "linkpara-udp";
    QTest::newRow("TLS client") << 0 << true << "linkpara-tlsclient";
    QTest::newRow("TLS server") << 1 << true << "linkpara-tlsserver";
}

// Draws the dialog in both languages, and for the TLS server its role table and certificate
// dialogs as well. The paths name files that need not exist: the dialog is opened but not saved,
// so nothing here tries them.
void TestDlgLinkParaSet::screenshots()
{
    QFETCH(int, nLinkMode);
    QFETCH(bool, bTls);
    QFETCH(QString, strName);
    // The serial record is added for the network rows too, where it is not opened, so the removal
    // at the end needs no condition.
    AddComRecord(nLinkMode == -2 ? 0 : 1, 10);
    NetRecords objRecords;
    if (nLinkMode >= 0) {
        NET_LINK_PARA_S stPara = NetChannel("NET956", quint16(nLinkMode), nLinkMode == 2 ? 3 : 2, 1502, 502);
        stPara.SessionKey = "s3cret";
        if (bTls) {
            stPara.Tls = 1;
            stPara.TlsCA = "/home/engineer/plant-pki/ca.pem";
            stPara.TlsCert = nLinkMode == 1 ? "/home/engineer/plant-pki/server.pem"
                                            : "/home/engineer/plant-pki/client-operator.pem";
            stPara.TlsKey = QString(stPara.TlsCert).replace(".pem", ".key");
            stPara.TlsKeyPass = "locked";
            // 32 equal bytes written as "5a:5a:...", the same colon-separated form in which a
            // saved pin is stored.
            stPara.TlsPin = QString(QByteArray(32, '\x5a').toHex(':'));
            stPara.TlsRoles = "operator=rw;viewer=r";
        }
        objRecords.Add(stPara);
    }
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgLinkParaSet objDlg(nLinkMode >= 0 ? 1 : 0, nLinkMode >= 0 ? "NET956" : COM_NAME);
        if (bTls) {
            // The test screen (800 x 600) is lower than the dialog: its TLS part scrolled into view.
            objDlg.show();
            QApplication::processEvents();
            objDlg.Table()->scrollToBottom();
        }
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", strName).isEmpty());
        if (!bTls || nLinkMode != 1)
            continue;
        // Both extra dialogs have the channel dialog as parent and are declared after it. They are
        // therefore destroyed first and have left the parent by the time it deletes its children.
        CDlgTlsRoles objRoles("operator=rw;viewer=r;maintenance=rw", &objDlg);
        QVERIFY(!SaveScreenshot(&objRoles, "channeltools", "tlsroles").isEmpty());
        CDlgTlsTestCerts objMake("localhost", {"operator", "viewer"}, &objDlg);
        objMake.FolderEdit()->setText("/home/engineer/korvant-test-certificates");
        QVERIFY(!SaveScreenshot(&objMake, "channeltools", "tlstestcerts").isEmpty());
    }
    RemoveComRecord();
}

// Generates main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDlgLinkParaSet)
#include "tst_dlglinkparaset.moc"

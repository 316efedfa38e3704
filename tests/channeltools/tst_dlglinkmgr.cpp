// The channel manager: the serial and network views, names proposed for
// new network channels, the 999-row limit, deleting, nicknames, the state
// cells fed by a scripted source and by real channels on 127.0.0.1, and
// starting and stopping channels.

#include "app/msgtable.h"
#include "comm/portmgr.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlglinkmgr.h"
#include "mainwin/dlglinkparaset.h"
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
#include "widgets/kvtablewidget.h"
#include "widgets/sdpushbutton.h"

#include <QAction>
#include <QTcpServer>
#include <QtTest>

namespace {

// Column positions in the manager's table, used for both the serial and the network view. They
// must match the order in which the dialog builds its columns. COL_PARA and COL_CTRL hold button
// widgets rather than items, so they are read through Button() and not through item().
constexpr int COL_NAME = 0;
constexpr int COL_REMARKS = 1;
constexpr int COL_STATUS = 2;
constexpr int COL_PARA = 3;
constexpr int COL_CTRL = 4;

// Every network channel of the store is removed when the scope ends, so
// the tests see only their own.
class NetStoreScope
{
public:
    // Clearing at the start as well as at the end drops channels that were in the store before the
    // test. Tests declare this scope ahead of the port manager scope and the dialog, so both of
    // those are destroyed before the channels are removed.
    NetStoreScope() { Clear(); }
    ~NetStoreScope() { Clear(); }
    // Ports 502 are placeholders here, because the tests that use Add() never get as far as
    // opening the channel. Tests that open one build it with NetChannel() and real ports.
    static void Add(const QString &strName, quint16 nLinkMode = 0)
    {
        SetNetLinkCfg(NetChannel(strName, nLinkMode, 2, 502, 502));
    }
    static QStringList Names()
    {
        QStringList objNames;
        // The lock covers the walk over the shared list. The caller receives copied names and can
        // use them after the lock is released.
        QMutexLocker objLock(&PortCfgMutex());
        for (const NET_LINK_PARA_S &stLink : qAsConst(GetNetLinkCfgs()))
            objNames << stLink.Name;
        return objNames;
    }

private:
    static void Clear()
    {
        // Names() hands back its own list, so deleting channels inside the loop does not disturb
        // the iteration, and the configuration mutex is no longer held by Names() when
        // DeleteNetLinkCfg() runs.
        for (const QString &strName : Names())
            DeleteNetLinkCfg(strName);
    }
};

// Looks a row up by exact name and gives -1 if there is none. Rows shift when channels are added,
// deleted or refreshed, so a row number should be looked up again after such a step. Callers that
// pass the result straight to item() rely on the name being listed, because item(-1, ...) is null.
int FindRow(const CDlgLinkMgr &objDlg, const QString &strName)
{
    for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow) {
        if (objDlg.Table()->item(nRow, COL_NAME)->text() == strName)
            return nRow;
    }
    return -1;
}

// Null if the cell holds no widget or one of another type. The tests call this afresh for each use
// instead of keeping the pointer, so they do not depend on a button outliving a rebuild of the
// rows.
CSDPushButton *Button(const CDlgLinkMgr &objDlg, int nRow, int nColumn)
{
    return qobject_cast<CSDPushButton *>(objDlg.Table()->cellWidget(nRow, nColumn));
}

QString Status(const CDlgLinkMgr &objDlg, int nRow)
{
    return objDlg.Table()->item(nRow, COL_STATUS)->text();
}

// Names from top to bottom, so comparing the result with a list checks the order as well as the
// content.
QStringList RowNames(const CDlgLinkMgr &objDlg)
{
    QStringList objNames;
    for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow)
        objNames << objDlg.Table()->item(nRow, COL_NAME)->text();
    return objNames;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own dialog and puts back or removes
// what it stored, so no test relies on an earlier one.
class TestDlgLinkMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewsSwitchTheirActions();
    void netViewListsByNumber();
    void addNetProposesFirstFreeName_data();
    void addNetProposesFirstFreeName();
    void addNetRefusedAt999Rows();
    void deleteNetChecksUseAndSelection();
    void nicknameEditsStoreRemarks();
    void longNicknamesShowWhole();
    void stateReportsPaintStatusAndButton_data();
    void stateReportsPaintStatusAndButton();
    void startWithoutDevicesIsRefused();
    void closeAsksFirstAndStartReopens();
    void listenTriedAgainIsClosedNotStarted_data();
    void listenTriedAgainIsClosedNotStarted();
    void realTcpClientConnectsAndShowsLocalPort();
    void missingSerialPortShownDisabledAndRefreshed();
    void screenshots();
};

void TestDlgLinkMgr::initTestCase()
{
    // initTestCase runs once, before the first test, so this setup is in place before any dialog
    // is built.
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
}

void TestDlgLinkMgr::viewsSwitchTheirActions()
{
    NetStoreScope objStore;
    CDlgLinkMgr objDlg;
    QVERIFY(objDlg.ComAction()->isChecked());
    QVERIFY(!objDlg.NetAction()->isChecked());
    // QAction::isVisible() reports the action's own flag, not whether its window is on screen, so
    // the check works although the dialog is never shown.
    QVERIFY(!objDlg.AddNetAction()->isVisible());
    objDlg.NetAction()->trigger();
    QVERIFY(!objDlg.ComAction()->isChecked());
    QVERIFY(objDlg.NetAction()->isChecked());
    QVERIFY(objDlg.AddNetAction()->isVisible());
    QVERIFY(objDlg.DelNetAction()->isVisible());
    // The current view's action shows that view again and stays checked.
    objDlg.NetAction()->trigger();
    QVERIFY(objDlg.NetAction()->isChecked());
    objDlg.ComAction()->trigger();
    QVERIFY(objDlg.ComAction()->isChecked());
    QVERIFY(!objDlg.DelNetAction()->isVisible());
}

void TestDlgLinkMgr::netViewListsByNumber()
{
    NetStoreScope objStore;
    // Added in descending order, so the ascending list expected below cannot come from the order
    // of insertion.
    for (const char *pName : {"NET010", "NET002", "NET001"})
        NetStoreScope::Add(pName);
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    QCOMPARE(RowNames(objDlg), (QStringList{"NET001", "NET002", "NET010"}));
    const QTableWidgetItem *pName = objDlg.Table()->item(0, COL_NAME);
    // The check box in the name cell is what marks a channel for deletion; see
    // deleteNetChecksUseAndSelection().
    QVERIFY(pName->flags() & Qt::ItemIsUserCheckable);
    QCOMPARE(pName->checkState(), Qt::Unchecked);
    QVERIFY(objDlg.Table()->item(0, COL_REMARKS)->flags() & Qt::ItemIsEditable);
    // The caption is looked up by message number, so the check holds in whichever language is
    // active.
    QCOMPARE(Button(objDlg, 0, COL_PARA)->text(), GetMsgText(373));
}

void TestDlgLinkMgr::addNetProposesFirstFreeName_data()
{
    QTest::addColumn<QStringList>("objExisting");
    QTest::addColumn<QString>("strProposed");
    // The lowest free number wins, not the one after the highest: with 1, 2 and 4 taken the
    // proposal is NET003, not NET005. The next row shows that the search starts at 1 and not at
    // the lowest existing channel.
    QTest::newRow("gap at 3") << QStringList{"NET001", "NET002", "NET004"} << "NET003";
    QTest::newRow("gap at 1") << QStringList{"NET002", "NET003"} << "NET001";
    QTest::newRow("none") << QStringList{} << "NET001";
}

void TestDlgLinkMgr::addNetProposesFirstFreeName()
{
    QFETCH(QStringList, objExisting);
    QFETCH(QString, strProposed);
    NetStoreScope objStore;
    for (const QString &strName : objExisting)
        NetStoreScope::Add(strName);
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();

    QString strSeen;
    ScriptedPrompts objPrompts;
    // The handler stands in for the user while the dialog would be open. It has run by the time
    // trigger() returns, so strSeen can be compared directly afterwards. Column 1 of the parameter
    // table holds the value.
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pPara = qobject_cast<CDlgLinkParaSet *>(pDialog);
        strSeen = pPara->Table()->item(NET_ROW_NAME, 1)->text();
        pPara->reject();
        return int(QDialog::Rejected);
    });
    objDlg.AddNetAction()->trigger();
    QCOMPARE(strSeen, strProposed);
    // Cancelled: no channel was made.
    QCOMPARE(NetStoreScope::Names().size(), objExisting.size());
    QCOMPARE(objDlg.Table()->rowCount(), objExisting.size());

    // Accepted: the new channel is listed in its place.
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pPara = qobject_cast<CDlgLinkParaSet *>(pDialog);
        pPara->OkButton()->click();
        return pPara->result();
    });
    objDlg.AddNetAction()->trigger();
    QVERIFY(RowNames(objDlg).contains(strProposed));
    QCOMPARE(objDlg.Table()->rowCount(), objExisting.size() + 1);
}

void TestDlgLinkMgr::addNetRefusedAt999Rows()
{
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    // One channel short of the limit, so a single test covers both sides of it: the first add goes
    // from 998 to 999 and succeeds, the second is refused. The %03d padding gives names such as
    // NET007.
    for (int i = 1; i <= 998; ++i)
        NetStoreScope::Add(QString::asprintf("NET%03d", i));
    ToastRecorder objToasts;
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    QCOMPARE(objDlg.Table()->rowCount(), 998);

    QString strSeen;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pPara = qobject_cast<CDlgLinkParaSet *>(pDialog);
        strSeen = pPara->Table()->item(NET_ROW_NAME, 1)->text();
        pPara->OkButton()->click();
        return pPara->result();
    });
    objDlg.AddNetAction()->trigger();
    QCOMPARE(strSeen, QString("NET999"));
    QCOMPARE(objDlg.Table()->rowCount(), 999);

    // The accepting handler is still installed, so a dialog opened by mistake would be counted in
    // seen(). The count staying at 1 shows that the refusal comes before any dialog.
    objDlg.AddNetAction()->trigger();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(565)});
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objDlg.Table()->rowCount(), 999);
}

void TestDlgLinkMgr::deleteNetChecksUseAndSelection()
{
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    PortMgrScope objScope;
    ResultSink objSink;
    // AddChannel() also puts the channels in the store that the dialog lists, so objStore removes
    // them at the end.
    for (const char *pName : {"NET001", "NET002", "NET003"})
        objScope.AddChannel(NetChannel(pName, 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    // Registering a device puts NET002 in use. The other two have none and may be deleted.
    QVERIFY(objScope.Mgr()->RegDevice("NET002", PORT_WORK_MASTER, &objSink));
    ToastRecorder objToasts;
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();

    // With nothing checked, the action only shows a message.
    objDlg.DelNetAction()->trigger();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(568)});

    // One checked channel is in use and the other is free. The refusal of NET002 must not hold
    // back the deletion of NET003, and the message names only the channel that stayed.
    objDlg.Table()->item(FindRow(objDlg, "NET002"), COL_NAME)->setCheckState(Qt::Checked);
    objDlg.Table()->item(FindRow(objDlg, "NET003"), COL_NAME)->setCheckState(Qt::Checked);
    objDlg.DelNetAction()->trigger();
    // The count includes the message from the first attempt. Waiting until two are shown ensures
    // that index 1 exists before at(1) reads it.
    QTRY_COMPARE(objToasts.count(), 2);
    QTRY_COMPARE(objToasts.shown().size(), 2);
    QCOMPARE(objToasts.shown().at(1), GetMsgText(566) + "NET002");
    QCOMPARE(RowNames(objDlg), (QStringList{"NET001", "NET002"}));
    QCOMPARE(NetStoreScope::Names().size(), 2);
    // The rebuilt rows start unchecked.
    QCOMPARE(objDlg.Table()->item(1, COL_NAME)->checkState(), Qt::Unchecked);
}

void TestDlgLinkMgr::nicknameEditsStoreRemarks()
{
    NetStoreScope objStore;
    NetStoreScope::Add("NET001");
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    // Setting the item's text makes the table report a changed item just as a typed edit does, so
    // no editor has to be opened.
    objDlg.Table()->item(0, COL_REMARKS)->setText("boiler room");
    QCOMPARE(GetPortRemarks("NET001"), QString("boiler room"));
    // A state report writes the status cell, not the nickname.
    emit CPortMgr::GetInstance()->siPortState("NET001", 1, 0);
    QCOMPARE(GetPortRemarks("NET001"), QString("boiler room"));
    objDlg.NetAction()->trigger();
    QCOMPARE(objDlg.Table()->item(0, COL_REMARKS)->text(), QString("boiler room"));
}

// The nickname column widens to the longest nickname, and the dialog with
// it, so no nickname is cut.
void TestDlgLinkMgr::longNicknamesShowWhole()
{
    NetStoreScope objStore;
    NetStoreScope::Add("NET001");
    NetStoreScope::Add("NET002");
    // Set before the dialog exists, so the width is first tested for nicknames that are loaded,
    // and further down for one that is edited.
    SetNetLinkRemarks("NET001", "Demo slave (TCP server)");
    SetNetLinkRemarks("NET002", "Boiler house, second floor");
    CDlgLinkMgr objDlg;
    objDlg.show();
    // Sizes are final only once the window is exposed and its layout has run. The processEvents()
    // calls below let pending layout work finish before anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    objDlg.NetAction()->trigger();
    QCoreApplication::processEvents();
    CKvTableWidget *pTable = objDlg.Table();
    // A nickname made longer in the table shows whole at once.
    pTable->item(0, COL_REMARKS)->setText("Demo slave (TCP server), boiler house, second floor");
    QCoreApplication::processEvents();
    const QFontMetrics objMetrics(pTable->font());
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const QString strNickname = pTable->item(nRow, COL_REMARKS)->text();
        // The column needs the text's own width plus 8 pixels. On failure the nickname that does
        // not fit is printed.
        QVERIFY2(pTable->columnWidth(COL_REMARKS) >= objMetrics.horizontalAdvance(strNickname) + 8, qPrintable(strNickname));
    }
    // Every column lies inside the table, and the table inside the dialog.
    int nColumns = 0;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        nColumns += pTable->isColumnHidden(nColumn) ? 0 : pTable->columnWidth(nColumn);
    // The viewport is the area left for cells, without frame, headers or scroll bars. A wider sum
    // would mean that part of a column is out of sight.
    QVERIFY2(nColumns <= pTable->viewport()->width(), qPrintable(QString("%1 > %2").arg(nColumns).arg(pTable->viewport()->width())));
    // geometry() is in the coordinates of the table's parent and rect() in those of the dialog, so
    // the comparison holds as long as the table is a direct child of the dialog.
    QVERIFY(objDlg.rect().contains(pTable->geometry()));
}

void TestDlgLinkMgr::stateReportsPaintStatusAndButton_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<QString>("strStatus");
    QTest::addColumn<QColor>("objBackground");
    QTest::addColumn<QString>("strButton");

    // Columns are the reported state, the status text, the cell colour and the button caption. An
    // invalid QColor() stands for a cell with no background brush.
    QTest::newRow("connecting") << 0 << "Connecting" << QColor(0, 191, 255) << "Close";
    QTest::newRow("connected") << 1 << "Connected" << QColor(60, 179, 113) << "Close";
    QTest::newRow("closed") << 2 << "Closed" << QColor() << "Start";
    QTest::newRow("fault") << 3 << "Fault" << QColor(255, 127, 80) << "Start";
    // Any other state leaves the cell as the report before left it.
    QTest::newRow("unknown state") << 9 << "Fault" << QColor(255, 127, 80) << "Start";
}

void TestDlgLinkMgr::stateReportsPaintStatusAndButton()
{
    QFETCH(int, nState);
    QFETCH(QString, strStatus);
    QFETCH(QColor, objBackground);
    QFETCH(QString, strButton);
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    NetStoreScope::Add("NET001");
    NetStoreScope::Add("NET002");
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    QCOMPARE(Status(objDlg, 1), QString("Closed"));
    // A fault is reported first so that every row starts from a coloured cell. The "closed" row
    // then proves that the colour is removed, and the unknown state 9 proves that the fault
    // display is kept.
    emit CPortMgr::GetInstance()->siPortState("NET002", 3, 0);
    emit CPortMgr::GetInstance()->siPortState("NET002", quint16(nState), 0);
    // No row has this name. The report must be ignored, and NET001, checked at the end, must stay
    // as it was.
    emit CPortMgr::GetInstance()->siPortState("NET404", 1, 0);
    // No waiting is needed: the signal is emitted in the dialog's own thread, so the cell is
    // updated before emit returns.
    QCOMPARE(Status(objDlg, 1), strStatus);
    const QBrush objBrush = objDlg.Table()->item(1, COL_STATUS)->background();
    if (objBackground.isValid())
        QCOMPARE(objBrush.color(), objBackground);
    else
        QCOMPARE(objBrush.style(), Qt::NoBrush);
    QCOMPARE(Button(objDlg, 1, COL_CTRL)->text(), strButton);
    QCOMPARE(Status(objDlg, 0), QString("Closed"));
}

void TestDlgLinkMgr::startWithoutDevicesIsRefused()
{
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    // The channel is configured but no device is registered on it, which is the reason for the
    // refusal.
    NetStoreScope::Add("NET001");
    ToastRecorder objToasts;
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    QCOMPARE(Button(objDlg, 0, COL_CTRL)->text(), QString("Start"));
    Button(objDlg, 0, COL_CTRL)->click();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(1099)});
    QCOMPARE(Status(objDlg, 0), QString("Closed"));
}

void TestDlgLinkMgr::closeAsksFirstAndStartReopens()
{
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    PortMgrScope objScope;
    ResultSink objSink;
    // The channel is connected before the dialog is created. The first status therefore has to
    // come from the manager's current state, not from a report that the dialog received.
    QVERIFY(objScope.ConnectMaster(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()),
                                   &objSink));
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    QCOMPARE(Status(objDlg, 0), QString("Connected"));

    ScriptedPrompts objPrompts;
    objPrompts.answerNo();
    Button(objDlg, 0, COL_CTRL)->click();
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(571)});
    // A fixed wait, because the test is that nothing happens: a close started in spite of the "no"
    // gets 200 ms to show up in the state and in the cell.
    QTest::qWait(200);
    QCOMPARE(objScope.Mgr()->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));
    QCOMPARE(Status(objDlg, 0), QString("Connected"));

    objPrompts.answerYes();
    Button(objDlg, 0, COL_CTRL)->click();
    // Closing and reopening finish some time after the click, so the status is polled. Once it has
    // changed, the caption can be compared directly.
    QTRY_COMPARE(Status(objDlg, 0), QString("Closed"));
    QCOMPARE(Button(objDlg, 0, COL_CTRL)->text(), QString("Start"));

    // objSink is still registered after the close, so this start is not refused as in
    // startWithoutDevicesIsRefused().
    Button(objDlg, 0, COL_CTRL)->click();
    QTRY_COMPARE(Status(objDlg, 0), QString("Connected"));
    QCOMPARE(Button(objDlg, 0, COL_CTRL)->text(), QString("Close"));
    QCOMPARE(objPrompts.unexpected(), 0);
}

void TestDlgLinkMgr::listenTriedAgainIsClosedNotStarted_data()
{
    QTest::addColumn<int>("nLanguage");
    // Both languages are run because the expected texts are looked up by number and the status is
    // matched by its beginning.
    QTest::newRow("zh") << 0;
    QTest::newRow("en") << 1;
}

void TestDlgLinkMgr::listenTriedAgainIsClosedNotStarted()
{
    QFETCH(int, nLanguage);
    LanguageScope objLanguage(nLanguage);
    NetStoreScope objStore;
    // Another program holds the port: the server channel fails its listen
    // and tries again every 2 s, so it runs, and CTRL stops it.
    QTcpServer objHolder;
    // Keeping objHolder listening for the whole test makes every attempt by the channel fail. Its
    // actual port is then given to the channel as the local port.
    QVERIFY(objHolder.listen(QHostAddress::LocalHost, peers::FreeTcpPort()));
    PortMgrScope objScope;
    objScope.AddChannel(NetChannel("NET001", 1, 2, objHolder.serverPort(), 502));
    ResultSink objSlave;
    QVERIFY(objScope.Mgr()->RegDevice("NET001", PORT_WORK_SLAVE, &objSlave));
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    // Only the beginning is compared, since the cell may carry more text after the fault word.
    QTRY_VERIFY(Status(objDlg, 0).startsWith(GetMsgText(556)));
    // This flag separates a fault that is still being retried from one that has ended. A plain
    // fault shows the "Start" caption, as in the state report rows, while a retried one must offer
    // the caption for closing.
    QVERIFY(objScope.Mgr()->IsPortFaultRetried("NET001"));
    QCOMPARE(Button(objDlg, 0, COL_CTRL)->text(), GetMsgText(575));

    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    Button(objDlg, 0, COL_CTRL)->click();
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(571)});
    QTRY_COMPARE(objScope.Mgr()->GetPortState("NET001"), quint16(PORT_STATE_CLOSED));
    QTRY_COMPARE(Button(objDlg, 0, COL_CTRL)->text(), GetMsgText(415));
    // Closing must end the retries too, otherwise the channel could listen again after the user
    // stopped it.
    QVERIFY(!objScope.Mgr()->IsPortFaultRetried("NET001"));
}

void TestDlgLinkMgr::realTcpClientConnectsAndShowsLocalPort()
{
    LanguageScope objEnglish(1);
    NetStoreScope objStore;
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    // Local port 0 lets the system choose one, and the last argument is the server's port. The end
    // of the test checks that the dialog shows the chosen port and not the configured 0.
    objScope.AddChannel(NetChannel("NET001", 0, 2, 0, objServer.Port()));
    CDlgLinkMgr objDlg;
    objDlg.NetAction()->trigger();
    QCOMPARE(Status(objDlg, 0), QString("Closed"));

    // Every text the status cell shows, in order.
    QStringList objShown;
    // Polling the cell could miss a short "Connecting", so the changes themselves are recorded.
    // Colour changes are filtered out by role and repeated texts are stored once. The connection
    // is made before RegDevice(), which opens the channel, so that the first report is not lost.
    connect(objDlg.Table()->model(), &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &objTop, const QModelIndex &, const QVector<int> &objRoles) {
                if (objTop.row() == 0 && objTop.column() == COL_STATUS && objRoles.contains(Qt::DisplayRole)) {
                    const QString strText = objTop.data().toString();
                    if (objShown.isEmpty() || objShown.last() != strText)
                        objShown << strText;
                }
            });
    ResultSink objSink;
    QVERIFY(objScope.Mgr()->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(Status(objDlg, 0), QString("Connected"));
    // The cell follows the reports as they come: connecting first, connected last.
    QVERIFY2(objShown.first() == "Connecting" && objShown.last() == "Connected" && objShown.count("Connected") == 1,
             qPrintable(objShown.join(',')));
    // The client can see the connection as established before the server has accepted it, so the
    // server's socket is awaited before its peer port is read.
    QTRY_VERIFY(objServer.Client() != nullptr);

    QString strLocalPort;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pPara = qobject_cast<CDlgLinkParaSet *>(pDialog);
        strLocalPort = pPara->Table()->item(NET_ROW_LOCAL_PORT, 1)->text();
        pPara->reject();
        return int(QDialog::Rejected);
    });
    Button(objDlg, 0, COL_PARA)->click();
    // The peer port seen by the server is the client's local port, which gives an independent
    // value to compare with.
    QCOMPARE(strLocalPort, QString::number(objServer.Client()->peerPort()));
}

void TestDlgLinkMgr::missingSerialPortShownDisabledAndRefreshed()
{
    {
        // The inner block releases the mutex before the port manager and the dialog are used.
        QMutexLocker objLock(&PortCfgMutex());
        // Stored ports with no matching device on the machine, which is how an unplugged adapter
        // looks to the dialog.
        for (const char *pName : {"/dev/kvgone1", "/dev/kvgone2"}) {
            COM_PORT_PARA_S stPara;
            stPara.Name = pName;
            ComPortCfgStore().append(stPara);
        }
    }
    PortMgrScope objScope;
    ResultSink objSink;
    // A device still uses the second one: its channel has a port object.
    QVERIFY(objScope.Mgr()->RegDevice("/dev/kvgone2", PORT_WORK_MASTER, &objSink));
    CDlgLinkMgr objDlg;
    // The dialog opens in the serial view, so no view action is needed.
    const int nRow = FindRow(objDlg, "/dev/kvgone1");
    QVERIFY(nRow >= 0);
    // No flags at all means that the cell cannot be selected, checked or edited.
    QCOMPARE(objDlg.Table()->item(nRow, COL_NAME)->flags(), Qt::NoItemFlags);
    QCOMPARE(objDlg.Table()->item(nRow, COL_REMARKS)->flags(), Qt::NoItemFlags);
    QVERIFY(!Button(objDlg, nRow, COL_PARA)->isEnabled());
    QVERIFY(!Button(objDlg, nRow, COL_CTRL)->isEnabled());

    // Refreshing drops a missing port only if nothing uses it: kvgone1 goes, while kvgone2 stays
    // until its device is disconnected below.
    objDlg.RefreshAction()->trigger();
    QCOMPARE(FindRow(objDlg, "/dev/kvgone1"), -1);
    QVERIFY(FindRow(objDlg, "/dev/kvgone2") >= 0);
    objScope.Mgr()->DisconnnectDev("/dev/kvgone2", &objSink);
    objDlg.RefreshAction()->trigger();
    QCOMPARE(FindRow(objDlg, "/dev/kvgone2"), -1);
}

void TestDlgLinkMgr::screenshots()
{
    NetStoreScope objStore;
    for (const char *pName : {"NET001", "NET002", "NET003", "NET004", "NET005"})
        NetStoreScope::Add(pName);
    SetNetLinkRemarks("NET001", "Boiler PLC");
    SetNetLinkRemarks("NET003", "Meter bus");
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        // The nickname typed at the end of the first pass was stored, so it is cleared to let the
        // second language start from the same picture.
        SetNetLinkRemarks("NET002", QString());
        CDlgLinkMgr objDlg;
        objDlg.NetAction()->trigger();
        // The reports give the picture a connected, a connecting and a faulted channel, while
        // NET003 and NET005 stay closed. Row 4 is NET005, checked to show a marked channel.
        emit CPortMgr::GetInstance()->siPortState("NET001", 1, 0);
        emit CPortMgr::GetInstance()->siPortState("NET002", 0, 0);
        emit CPortMgr::GetInstance()->siPortState("NET004", 3, 0);
        objDlg.Table()->item(4, COL_NAME)->setCheckState(Qt::Checked);
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "linkmgr").isEmpty());
        // A nickname just typed, longer than the column was.
        objDlg.Table()->item(1, COL_REMARKS)->setText(nLanguage == 0 ? QString::fromUtf8("二号锅炉房，配电柜三号")
                                                                      : "Boiler house 2, switchboard 3");
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "linkmgr-nickname-edited").isEmpty());
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDlgLinkMgr)
#include "tst_dlglinkmgr.moc"

// The host-device table and the data-table manager: cells, edits, writes
// through the real device-manager thread, adding points, and the routing
// of tables, values and user rights by the manager.

#include "devicelistfixture.h"

#include "app/msgtable.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatahost.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgdevicedatamgr.h"
#include "devcfg/dlgoneedit.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QMenu>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

using namespace devicelistfixture;
using Col = CDlgDeviceDataHost;

namespace {

// A host device with named string points holding the given command texts,
// running in the device runtime.
quint32 SeedHost(const QString &strName, const QStringList &lstCmds, QList<quint32> *pDataIDs = nullptr)
{
    // SeedDevices returns the IDs in the order of the entries in its text. This text holds a
    // single entry, so index 0 is the new host.
    const quint32 nDeviceID = storefixture::SeedDevices("H " + strName).at(0);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < lstCmds.size(); ++i) {
        // The index serves as register address and as name, so point i is "Pi" at address i and
        // the tests can treat list index and table row as the same number.
        DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, quint16(i), 1, 0, 16,
                                                            QString("P%1").arg(i));
        // A string point keeps its CMD cell editable. The cell of an enum point is not, as
        // hostColumnsAndCells checks.
        stData.ShowType = SHOW_TYPE_STRING;
        stData.CmdValue = lstCmds.at(i);
        lstData.append(stData);
    }
    // The points are stored before the create command below, so the runtime finds the complete
    // device when it serves that command.
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(nDeviceID, lstData);
    if (pDataIDs != nullptr)
        *pDataIDs = lstIDs;
    ProcCtrlCMD(nDeviceID, CTRL_CMD_CREATE_DEVICE);
    GetDeviceState(nDeviceID); // waits until the runtime has served the command
    return nDeviceID;
}

// Reads the value the device holds now, not the text in a table cell. The result of the call is
// not checked, so a failed read shows up only as a wrong string in the caller's comparison.
QString StoredValue(quint32 nDeviceID, quint32 nDataID)
{
    QString strValue;
    GetDeviceData(nDeviceID, nDataID, strValue);
    return strValue;
}

// Answers the count dialog with a text, or cancels it.
ScriptedPrompts::DialogAction AnswerCount(const QString &strCount)
{
    // The text is captured by value because the returned function runs later, when the dialog
    // opens and AnswerCount has long returned.
    return [strCount](QDialog *pDialog) {
        // An empty text stands for Cancel, so this helper cannot play a user who accepts the
        // dialog with an empty field.
        if (strCount.isEmpty())
            return int(QDialog::Rejected);
        // The dialog must hold a line edit; the first one found gets the text.
        pDialog->findChild<QLineEdit *>()->setText(strCount);
        // The result code is returned without running the dialog, so no event loop of its own is
        // entered. The progress dialogs in largeFirstDeviceShowsItsTableWhenTheWindowShows are run
        // with exec() instead.
        return int(QDialog::Accepted);
    };
}

} // namespace

// Runs all cases against one device-manager thread that lives from initTestCase to
// cleanupTestCase. What keeps the cases apart is the pair init and cleanup: the first rebuilds the
// channels and resets role and update flag, the second tells the runtime to delete the devices
// still listed in the store. A slot ending in _data fills the table of rows for the slot of the
// same name.
class TestDeviceDataMgr : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once, but init and cleanup around every test
    // function and again around every data row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hostColumnsAndCells();
    void hostCellEditsStoreTheRecord_data();
    void hostCellEditsStoreTheRecord();
    void hostWriteSkipsEmptyCommands_data();
    void hostWriteSkipsEmptyCommands();
    void hostWriteCellAndRights();
    void hostAddDataCount_data();
    void hostAddDataCount();
    void hostAddScrollsToTheLastNewRow_data();
    void hostAddScrollsToTheLastNewRow();
    void hostAddBeforeAndAfterRow();
    void hostHeaderCopiesValuesToCommands();
    void hostContextMenuAndBatch_data();
    void hostContextMenuAndBatch();
    void hostDeviceIdZeroAndUnknown();

    void managerKeepsOneTablePerKind();
    void largeFirstDeviceShowsItsTableWhenTheWindowShows_data();
    void largeFirstDeviceShowsItsTableWhenTheWindowShows();
    void managerWithoutTableForUnknownType();
    void managerRoutesLiveValues();
    void managerStopsValuesWhenUpdatesOff();
    void tableBuiltAgainShowsWhatItsRowsShowedLast_data();
    void tableBuiltAgainShowsWhatItsRowsShowedLast();
    void managerGivesEveryTableTheNewRights();

    void screenshots();

private:
    // Built in initTestCase rather than with the object, so the channels are in the store before
    // the thread starts. It is released by hand before the store is cleared for the last time.
    std::unique_ptr<Runtime> m_pRuntime;
    QList<quint32> m_lstRunning;
};

void TestDeviceDataMgr::initTestCase()
{
    InitGuiTestLook();
    ResetChannels();
    m_pRuntime = std::make_unique<Runtime>();
}

// Clearing the store also drops the devices of the previous case, so each data row starts with the
// two channels and no device.
void TestDeviceDataMgr::init()
{
    ResetChannels();
    // Administrator is the starting role for every case. Cases about rights lower it with a
    // UserScope, which puts it back.
    SetUserType(USER_TYPE_ADMIN);
    // Value reports reach the table only while this flag is set; managerStopsValuesWhenUpdatesOff
    // shows the difference.
    g_stSysPara.DataUpdateFlag = 1;
}

void TestDeviceDataMgr::cleanup()
{
    // The IDs come from the store, so this has to happen before the next init clears it. The list
    // also includes devices that were only seeded and for which no create command was sent.
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    for (const DEVICE_PARA_S &stDevice : lstDevices)
        ProcCtrlCMD(stDevice.ID, CTRL_CMD_DELETE_DEVICE);
    // Set here as well as in init, because some cases switch the flag off and a failed comparison
    // returns before they could switch it on again.
    g_stSysPara.DataUpdateFlag = 1;
}

void TestDeviceDataMgr::cleanupTestCase()
{
    // Releasing the runtime ends the thread and waits up to 5 seconds for it, so the store is
    // emptied after the thread was asked to stop and not while it is at work.
    m_pRuntime.reset();
    ClearProjectCfg();
}

void TestDeviceDataMgr::hostColumnsAndCells()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1", "2"}, &lstData);
    DEVICE_DATA_PARA_S stEnum;
    // The second point is changed in the store before the table is given the device, so its row is
    // drawn from the changed record: an enum point with a red name. The first point stays a plain
    // string point for comparison.
    GetDeviceDataCfg(nHost, lstData.at(1), stEnum);
    stEnum.ShowType = SHOW_TYPE_ENUM;
    stEnum.Color = "#ff0000";
    SetDeviceDataCfg(nHost, stEnum);

    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    CKvTableWidget *pTable = objTable.Table();
    QStringList lstTitles;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        lstTitles << pTable->horizontalHeaderItem(nColumn)->text();
    // Titles are compared with the message table and not with literal words, so the check holds in
    // whichever language is set.
    QCOMPARE(lstTitles, QStringList({GetMsgText(115), GetMsgText(116), GetMsgText(114), GetMsgText(118),
                                     GetMsgText(119), GetMsgText(5)}));
    // No maximum: the columns fill the page.
    QCOMPARE(pTable->maximumWidth(), QWIDGETSIZE_MAX);
    QCOMPARE(objTable.GetColumnTitle(Col::COL_UNIT), GetMsgText(5));
    // The columns run from 0 to 5. Index 6 is the first one past the end and gives an empty title.
    QCOMPARE(objTable.GetColumnTitle(6), QString());
    QCOMPARE(pTable->rowCount(), 2);
    QCOMPARE(pTable->item(0, Col::COL_ID)->text(), QString::number(lstData.at(0)));
    // The point has the command text "1", but no value report has been shown yet, so the value
    // cell holds the placeholder.
    QCOMPARE(pTable->item(0, Col::COL_VALUE)->text(), QString("--"));
    // The comparison is exact: the cell is enabled but can be neither selected nor edited, since
    // it works as a button.
    QCOMPARE(pTable->item(0, Col::COL_WRITE)->flags(), Qt::ItemIsEnabled);
    QVERIFY(pTable->item(0, Col::COL_CMD)->flags() & Qt::ItemIsEditable);
    // Same column, other show type: the command of an enum point cannot be typed into the cell.
    QVERIFY(!(pTable->item(1, Col::COL_CMD)->flags() & Qt::ItemIsEditable));
    // The colour of the record goes to the name cell; the two checks below cover the fixed colours
    // of the command and write cells.
    QCOMPARE(pTable->item(1, Col::COL_NAME)->background().color(), QColor("#ff0000"));
    QCOMPARE(pTable->item(0, Col::COL_CMD)->background().color(), QColor(224, 255, 255));
    QCOMPARE(pTable->item(0, Col::COL_WRITE)->background().color(), QColor(0, 255, 255));
    // This loop and the next name all six columns between them, so a column changing from one
    // group to the other is noticed.
    for (int nColumn : {1, 3, 5})
        QVERIFY(objTable.IsTextColumn(nColumn));
    for (int nColumn : {0, 2, 4})
        QVERIFY(!objTable.IsTextColumn(nColumn));
}

void TestDeviceDataMgr::hostCellEditsStoreTheRecord_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // The cast to int is needed because the streamed type must match the type the column was
    // declared with.
    QTest::newRow("name") << int(Col::COL_NAME) << "Level" << "Level";
    // A name is never stored empty here: clearing the cell stores the placeholder, and the cell
    // shows it too.
    QTest::newRow("empty name") << int(Col::COL_NAME) << "" << "--";
    // The line feed is removed, not replaced by a space, so the two halves join to "Level".
    QTest::newRow("name with line feed") << int(Col::COL_NAME) << "Le\nvel" << "Level";
    QTest::newRow("command") << int(Col::COL_CMD) << "42" << "42";
    QTest::newRow("unit") << int(Col::COL_UNIT) << "m3" << "m3";
}

void TestDeviceDataMgr::hostCellEditsStoreTheRecord()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1"}, &lstData);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    // Created after the device was chosen, because choosing a device asks for its values as well.
    // Recording from here on leaves just the request caused by the edit.
    Recorder objRec;
    // Setting the text from code opens no editor, so the signal that follows an edit by hand is
    // emitted in the next line.
    objTable.Table()->item(0, column)->setText(text);
    emit objTable.Table()->siCellEdited(0, column);
    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(nHost, lstData.at(0), stData));
    // Picks the field of the record that belongs to the edited column. Whatever is neither name
    // nor command is read as the unit, so a new row for another column needs its own branch.
    const QString strField = column == Col::COL_NAME ? stData.Name : column == Col::COL_CMD ? stData.CmdValue
                                                                                           : stData.Unit;
    QCOMPARE(strField, stored);
    // The cell must show the stored form and not the typed one: after "Le\nvel" it reads "Level".
    QCOMPARE(objTable.Table()->item(0, column)->text(), stored);
    // The redraw shows "--"; the device is asked for its values again.
    QCOMPARE(objRec.devicesOf(CTRL_CMD_REPORT_VALUES), QList<quint32>{nHost});
}

void TestDeviceDataMgr::hostWriteSkipsEmptyCommands_data()
{
    QTest::addColumn<QStringList>("cmds");   // CMD cells as typed
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("values"); // stored afterwards; every point starts at "0"
    QTest::addColumn<int>("toast");
    // Row 1 holds "abc" but is not selected, so its point stays at "0".
    QTest::newRow("two written") << QStringList{"5", "abc", "7"} << QList<int>{0, 2}
                                 << QStringList{"5", "0", "7"} << 0;
    QTest::newRow("empty and dashes skipped") << QStringList{"", "--", "9"} << QList<int>{0, 1, 2}
                                              << QStringList{"0", "0", "9"} << 0;
    // Both selected commands are skipped, which leaves nothing to write and raises message 442.
    // The "9" is usable but not selected, so it stays unwritten.
    QTest::newRow("nothing to write") << QStringList{"", "--", "9"} << QList<int>{0, 1}
                                      << QStringList{"0", "0", "0"} << 442;
    QTest::newRow("no selection") << QStringList{"1"} << QList<int>{} << QStringList{"0"} << 442;
}

void TestDeviceDataMgr::hostWriteSkipsEmptyCommands()
{
    QFETCH(QStringList, cmds);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, values);
    QFETCH(int, toast);
    QList<quint32> lstData;
    QStringList lstStart;
    // One "0" for each command under test, so every point starts from the same value and a skipped
    // write can be told from a done one.
    for (int i = 0; i < cmds.size(); ++i)
        lstStart << "0";
    const quint32 nHost = SeedHost("Tank", lstStart, &lstData);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    // The texts go into the cells only and siCellEdited is not emitted, while the records were
    // seeded with "0". A "5" found afterwards was therefore taken from the cell.
    for (int nRow = 0; nRow < cmds.size(); ++nRow)
        objTable.Table()->item(nRow, Col::COL_CMD)->setText(cmds.at(nRow));
    for (int nRow : selected)
        objTable.Table()->item(nRow, Col::COL_CMD)->setSelected(true);
    Recorder objRec;
    objTable.WriteSelectedData();
    // The IDs are in row order, so the collected list can be compared with the expected values row
    // by row.
    QStringList lstStored;
    for (quint32 nDataID : lstData)
        lstStored << StoredValue(nHost, nDataID);
    QCOMPARE(lstStored, values);
    // 0 in the data means that no toast is expected; firstToast() then returns an empty string.
    QCOMPARE(objRec.firstToast(), toast == 0 ? QString() : GetMsgText(toast));
}

void TestDeviceDataMgr::hostWriteCellAndRights()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"0", "0"}, &lstData);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    // Sets the edit triggers for the administrator, the state the later checks are compared with.
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(nHost);
    // Both rows get a command different from the stored "0", so a write that hits the wrong row,
    // or both, is seen.
    objTable.Table()->item(0, Col::COL_CMD)->setText("3");
    objTable.Table()->item(1, Col::COL_CMD)->setText("4");
    QCOMPARE(objTable.Table()->editTriggers(), QAbstractItemView::DoubleClicked);
    {
        // The role is lowered until the closing brace. Changing it does not alter the table by
        // itself, hence the call to UpdateUserRights() that follows.
        UserScope objUser(USER_TYPE_NORMAL);
        objTable.UpdateUserRights();
        QCOMPARE(objTable.Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        Recorder objRec;
        // The edit triggers do not cover this cell, which acts on a click. The refusal has to come
        // from EditCell itself, with message 468 and an unchanged value.
        objTable.EditCell(1, Col::COL_WRITE);
        QCOMPARE(objRec.firstToast(), GetMsgText(468));
        QCOMPARE(StoredValue(nHost, lstData.at(1)), QString("0"));
        // A normal user's header double-click is refused as well.
        ScriptedPrompts objPrompts;
        objTable.HeaderOperation(Col::COL_CMD);
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    // The role is back to administrator, but UpdateUserRights() was not called again. The write
    // still goes through, so the right to write follows the current role and not what the last
    // update left in the table.
    objTable.EditCell(1, Col::COL_WRITE);
    QCOMPARE(StoredValue(nHost, lstData.at(1)), QString("4"));
    // Only the row of the clicked cell is written; row 0 keeps its value although its cell holds
    // "3".
    QCOMPARE(StoredValue(nHost, lstData.at(0)), QString("0"));
}

void TestDeviceDataMgr::hostAddDataCount_data()
{
    QTest::addColumn<QString>("answer"); // empty: Cancel
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("toast");
    // The accepted range is 1 to 10000. The rows test both ends and the first number outside each:
    // 0 and 10001 add nothing and raise message 513.
    QTest::newRow("one") << "1" << 1 << 0;
    QTest::newRow("ten thousand") << "10000" << 10000 << 0;
    QTest::newRow("zero") << "0" << 0 << 513;
    QTest::newRow("ten thousand and one") << "10001" << 0 << 513;
    // Cancel also adds nothing, but without a toast, since the user gave no wrong number.
    QTest::newRow("cancel") << "" << 0 << 0;
}

void TestDeviceDataMgr::hostAddDataCount()
{
    QFETCH(QString, answer);
    QFETCH(int, added);
    QFETCH(int, toast);
    const quint32 nHost = SeedHost("Empty", {});
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    Recorder objRec;
    ScriptedPrompts objPrompts;
    // The answer must be queued first, because trigger() returns only after the dialog has been
    // dealt with.
    objPrompts.onDialog(AnswerCount(answer));
    objTable.AddDataAction()->trigger();
    // No answer left over proves that the dialog did open. Without this check the "cancel" row
    // would pass even if the action did nothing.
    QCOMPARE(objPrompts.pending(), 0);
    QCOMPARE(storefixture::DataIDs(nHost).size(), added);
    QCOMPARE(objTable.Table()->rowCount(), added);
    QCOMPARE(objRec.firstToast(), toast == 0 ? QString() : GetMsgText(toast));
    // When nothing was added there is no last record to look at, and last() must not be called on
    // an empty list.
    if (added > 0) {
        DEVICE_DATA_PARA_S stData;
        GetDeviceDataCfg(nHost, storefixture::DataIDs(nHost).last(), stData);
        // The casts give both sides the same type, which QCOMPARE demands.
        QCOMPARE(int(stData.ShowType), int(SHOW_TYPE_STRING));
        QCOMPARE(int(stData.Size), 0);
        QCOMPARE(objTable.Table()->item(added - 1, Col::COL_VALUE)->text(), QString("--"));
    }
}

// After a batch is added the view goes to it: the last new row's Name is at
// the top, or as near as the table can scroll.
void TestDeviceDataMgr::hostAddScrollsToTheLastNewRow_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("count");
    // The three rows differ in what follows the batch: old rows below a short batch, nothing below
    // it, and old rows below a long one.
    QTest::newRow("5 onto 100") << 100 << 5;
    QTest::newRow("5000 onto an empty table") << 0 << 5000;
    QTest::newRow("5000 onto 100") << 100 << 5000;
}

void TestDeviceDataMgr::hostAddScrollsToTheLastNewRow()
{
    QFETCH(int, existing);
    QFETCH(int, count);
    QStringList lstCmds;
    for (int i = 0; i < existing; ++i)
        lstCmds.append(QString::number(i));
    const quint32 nHost = SeedHost("Scrolled", lstCmds);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    // The fixed size keeps the view much smaller than the table, so the last new row is in view
    // only if the table scrolled.
    objTable.resize(900, 500);
    objTable.show();
    // Row positions and viewport height are meaningful only once the window has been laid out, so
    // the test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&objTable));
    objTable.SetCurrDevice(nHost);
    // The reference row is the first: the batch goes right behind it.
    if (existing > 0)
        objTable.Table()->setCurrentCell(0, Col::COL_NAME);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog(AnswerCount(QString::number(count)));
    // The first argument is the reference row, or -1 in an empty table. The second names no row to
    // insert at, so a count is asked and the answer queued above is used.
    objTable.AddNewDataCfgs(existing > 0 ? 0 : -1, -1, QString());
    // Lets work still waiting in the event queue, such as a delayed layout or scroll, finish
    // before positions are read.
    QCoreApplication::processEvents();
    // Behind row 0 the batch fills rows 1 to count, in an empty table rows 0 to count - 1. So 5
    // onto 100 ends at row 5, and 5000 onto an empty table at row 4999.
    const int nLastNew = existing > 0 ? count : count - 1;
    QCOMPARE(objTable.Table()->rowCount(), existing + count);
    QTableWidget *pTable = objTable.Table();
    // The rectangle is in viewport coordinates, so it can be compared with the viewport directly.
    // Testing its centre allows for a cell cut off at the edge.
    const QRect objName = pTable->visualItemRect(pTable->item(nLastNew, Col::COL_NAME));
    QVERIFY2(pTable->viewport()->rect().contains(objName.center()),
             qPrintable(QString("row %1 is not in view; the top row is %2").arg(nLastNew).arg(pTable->rowAt(0))));
    // At the top, unless the table ends before a page of rows follows it.
    const int nRowsBelow = pTable->rowCount() - 1 - nLastNew;
    // For 5 onto 100 there are 105 - 1 - 5 = 99 rows below, usually more than a page, so the new
    // row must be on top. For 5000 onto an empty table there are none, and being in view is
    // enough.
    if (nRowsBelow * pTable->rowHeight(0) >= pTable->viewport()->height())
        QCOMPARE(pTable->rowAt(0), nLastNew);
}

void TestDeviceDataMgr::hostAddBeforeAndAfterRow()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"a", "b", "c", "d", "e", "f"}, &lstData);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    ScriptedPrompts objPrompts;
    // Inserts one record at row 4, in front of "e", which moves from index 4 to 5.
    objTable.AddNewDataCfgs(4, 4, QString());
    QCOMPARE(storefixture::DataIDs(nHost).indexOf(lstData.at(4)), 5);
    // Row 4 is now the record just added, and the next one goes to row 5. The order becomes a, b,
    // c, d, new, new "Extra", e, f, which is why index 5 and index 6 are checked below.
    objTable.AddNewDataCfgs(4, 5, "Extra");
    // Inserting at an existing row adds exactly one record and asks for no count.
    QCOMPARE(objPrompts.seen().size(), 0);
    const QList<quint32> lstAfter = storefixture::DataIDs(nHost);
    QCOMPARE(lstAfter.size(), 8);
    QCOMPARE(objTable.Table()->rowCount(), 8);
    DEVICE_DATA_PARA_S stNew;
    GetDeviceDataCfg(nHost, lstAfter.at(5), stNew);
    QCOMPARE(stNew.GROUPS, QStringList{"Extra"});
    QCOMPARE(objTable.Table()->item(5, Col::COL_ID)->text(), QString::number(lstAfter.at(5)));
    QCOMPARE(lstAfter.at(6), lstData.at(4));
    // After the last row there is no row to insert at: a count is asked.
    objPrompts.onDialog(AnswerCount("2"));
    // With 8 records the last row is 7, so row 8 does not exist. The answer 2 brings the total to
    // 10.
    objTable.AddNewDataCfgs(7, 8, QString());
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(storefixture::DataIDs(nHost).size(), 10);
}

void TestDeviceDataMgr::hostHeaderCopiesValuesToCommands()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1", "2"}, &lstData);
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    // Only row 0 gets a value; row 1 keeps the placeholder, which gives the copy one case of each
    // kind.
    objTable.UpdateValueCell(nHost, lstData.at(0), 0, "17");
    ScriptedPrompts objPrompts;
    // Queued before the call, since the question is answered while HeaderOperation is still
    // running.
    objPrompts.answerYes();
    objTable.HeaderOperation(Col::COL_CMD);
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(438)});
    DEVICE_DATA_PARA_S stFirst;
    DEVICE_DATA_PARA_S stSecond;
    GetDeviceDataCfg(nHost, lstData.at(0), stFirst);
    GetDeviceDataCfg(nHost, lstData.at(1), stSecond);
    QCOMPARE(stFirst.CmdValue, QString("17"));
    // The displayed text is copied as it is, so the placeholder replaces the earlier command "2"
    // where no value was shown.
    QCOMPARE(stSecond.CmdValue, QString("--"));
    // The ID header renumbers after its question.
    objPrompts.answerYes();
    objTable.HeaderOperation(Col::COL_ID);
    // The records are numbered from 1 whatever IDs they had, so IDs kept from before, like those
    // in lstData, must not be used after this.
    QCOMPARE(storefixture::DataIDs(nHost), QList<quint32>({1, 2}));
    // No answer is queued for this header. A question here would be counted as unexpected, so the
    // next line shows that it does nothing of the kind.
    objTable.HeaderOperation(Col::COL_UNIT);
    QCOMPARE(objPrompts.unexpected(), 0);
}

void TestDeviceDataMgr::hostContextMenuAndBatch_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("batchToast"); // toast of a batch modification on the column; -1 opens its dialog
    // On the value column the menu depends on the selection: none for one row, one for two rows. A
    // batch modification is refused in both cases.
    QTest::newRow("value one row") << int(Col::COL_VALUE) << 1 << false << 987;
    QTest::newRow("value two rows") << int(Col::COL_VALUE) << 2 << true << 987;
    QTest::newRow("write") << int(Col::COL_WRITE) << 2 << false << 987;
    QTest::newRow("command") << int(Col::COL_CMD) << 1 << true << -1;
    QTest::newRow("unit two rows") << int(Col::COL_UNIT) << 2 << true << -1;
    QTest::newRow("id") << int(Col::COL_ID) << 1 << true << 987;
    QTest::newRow("name") << int(Col::COL_NAME) << 1 << true << 987;
}

void TestDeviceDataMgr::hostContextMenuAndBatch()
{
    QFETCH(int, column);
    QFETCH(int, rows);
    QFETCH(bool, menu);
    QFETCH(int, batchToast);
    const quint32 nHost = SeedHost("Tank", {"1", "2", "3"});
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nHost);
    objTable.resize(800, 400);
    objTable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objTable));
    // Selects whole rows from 0 to rows - 1; the bounds of the range are inclusive, hence the two
    // subtractions.
    objTable.Table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, rows - 1, Col::COL_NUM - 1), true);
    const QPoint objPos = objTable.Table()->visualItemRect(objTable.Table()->item(0, column)).center();
    objTable.slShowContextMenu(objPos);
    QMenu *pMenu = objTable.ContextMenu();
    // The pointer may be null when no menu was made, so it is tested before the visibility.
    QCOMPARE(pMenu != nullptr && pMenu->isVisible(), menu);
    if (pMenu != nullptr)
        pMenu->hide();
    Recorder objRec;
    ScriptedPrompts objPrompts;
    // Always given rows 0 and 1, whatever was selected for the menu check, so the result depends
    // on the column alone.
    objTable.BatchModifyColumn(column, {0, 1});
    if (batchToast > 0) {
        QCOMPARE(objRec.firstToast(), GetMsgText(batchToast));
        QCOMPARE(objPrompts.seen().size(), 0);
    } else {
        // Only the opening of the dialog is checked; no answer is queued and no changed value is
        // expected.
        QCOMPARE(objPrompts.seen().size(), 1);
    }
}

void TestDeviceDataMgr::hostDeviceIdZeroAndUnknown()
{
    CDlgDeviceDataHost objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(0);
    QVERIFY(!objTable.isEnabled());
    // Must be announced before the call that prints it. Qt Test also fails the case if the message
    // does not come.
    QTest::ignoreMessage(QtDebugMsg, "Invalid Device ID: 4242");
    objTable.SetCurrDevice(4242);
    // An unknown ID empties the table but enables it again after the 0 above had disabled it.
    QVERIFY(objTable.isEnabled());
    QCOMPARE(objTable.Table()->rowCount(), 0);
    // Values for an unknown device or outside the table change nothing.
    objTable.UpdateValueCell(4242, 1, 0, "1");
    // Row 5 lies outside a table of 0 rows. There is no result to compare: the check is that the
    // call returns.
    objTable.UpdateValueCell(0, 1, 5, "1");
}

void TestDeviceDataMgr::managerKeepsOneTablePerKind()
{
    // Two devices of each kind, so the test can change device within a kind as well as between
    // kinds.
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; S NET2 1; H Tank; H Well");
    CDlgDeviceDataMgr objMgr;
    QVERIFY(objMgr.CurrentTable() == nullptr);
    Recorder objRec;
    objMgr.slCurrActvDeviceChanged(lstIDs.at(0));
    CDlgDeviceDataBase *pModbus = objMgr.CurrentTable();
    QVERIFY(qobject_cast<CDlgDeviceDataMB *>(pModbus) != nullptr);
    objMgr.slCurrActvDeviceChanged(lstIDs.at(1));
    // Master and slave share one table. Changing between them only changes the device it shows.
    QCOMPARE(objMgr.CurrentTable(), pModbus);
    QCOMPARE(pModbus->GetCurrDeviceID(), lstIDs.at(1));
    objMgr.slCurrActvDeviceChanged(lstIDs.at(2));
    CDlgDeviceDataBase *pHost = objMgr.CurrentTable();
    QVERIFY(qobject_cast<CDlgDeviceDataHost *>(pHost) != nullptr);
    // The manager itself is never shown, so isVisible() would be false for every table. isHidden()
    // tells which one was hidden explicitly.
    QVERIFY(pModbus->isHidden());
    QVERIFY(!pHost->isHidden());
    objMgr.slCurrActvDeviceChanged(lstIDs.at(3));
    // Chosen twice on purpose; the list of value requests below must contain this ID twice.
    objMgr.slCurrActvDeviceChanged(lstIDs.at(3));
    objMgr.slCurrActvDeviceChanged(lstIDs.at(0));
    QCOMPARE(objMgr.CurrentTable(), pModbus);
    QVERIFY(pHost->isHidden());
    QCOMPARE(objMgr.Tables().size(), 2);
    // Every choice reloads the table, the same device twice included.
    QCOMPARE(objRec.devicesOf(CTRL_CMD_REPORT_VALUES),
             QList<quint32>({lstIDs.at(0), lstIDs.at(1), lstIDs.at(2), lstIDs.at(3), lstIDs.at(3), lstIDs.at(0)}));
    // An id without a device stays with the current table; so does 0.
    objMgr.slCurrActvDeviceChanged(4242);
    QCOMPARE(objMgr.CurrentTable(), pModbus);
    objMgr.slCurrActvDeviceChanged(0);
    QCOMPARE(objMgr.CurrentTable(), pModbus);
    // With 0 the table stays current but is disabled.
    QVERIFY(!pModbus->isEnabled());
}

// The first device is chosen while the main window is still being built,
// so its table is not on screen yet; a device large enough to load in
// batches must not leave the page without a table once the window shows,
// for that device nor for the next.
void TestDeviceDataMgr::largeFirstDeviceShowsItsTableWhenTheWindowShows_data()
{
    QTest::addColumn<int>("count");
    // The smallest number of rows that no longer loads in one pass.
    QTest::newRow("one over one pass") << CDlgDeviceDataBase::MAX_ONE_PASS_ROWS + 1;
    QTest::newRow("fifty thousand") << 50000;
}

void TestDeviceDataMgr::largeFirstDeviceShowsItsTableWhenTheWindowShows()
{
    QFETCH(int, count);
    const QList<quint32> lstIDs = storefixture::SeedDevices("S NET1 1; S NET1 2");
    QList<DEVICE_DATA_PARA_S> lstBig;
    // The address is a 16-bit number; up to 65536 points get different ones, which covers the
    // 50000 used here.
    for (int i = 0; i < count; ++i)
        lstBig.append(storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, quint16(i), 1, 0, 16, QString("P%1").arg(i)));
    storefixture::AppendDataPoints(lstIDs.at(0), lstBig);
    storefixture::AppendDataPoints(lstIDs.at(1), {storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0)});
    ScriptedPrompts objPrompts;
    // Runs the progress dialog for real, so its event loop turns while the batches load, instead
    // of ending it with a ready-made answer.
    const auto fnRunProgress = [](QDialog *pDialog) { return pDialog->exec(); };
    // Two handlers, because the large device is loaded twice: at first and again after the small
    // one.
    objPrompts.onDialog(fnRunProgress).onDialog(fnRunProgress);

    CDlgDeviceDataMgr objMgr;
    objMgr.resize(800, 500);
    // The device is chosen before show(). This order is the point of the case and must not be
    // swapped.
    objMgr.slCurrActvDeviceChanged(lstIDs.at(0));
    objMgr.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objMgr));
    CDlgDeviceDataBase *pTable = objMgr.CurrentTable();
    QVERIFY(pTable != nullptr);
    QVERIFY(pTable->isVisible());
    QCOMPARE(pTable->Table()->rowCount(), count);

    objMgr.slCurrActvDeviceChanged(lstIDs.at(1));
    // Both devices are slaves and use the same table, so the pointer taken above stays the one to
    // watch.
    QVERIFY(pTable->isVisible());
    QCOMPARE(pTable->Table()->rowCount(), 1);
    objMgr.slCurrActvDeviceChanged(lstIDs.at(0));
    QVERIFY(pTable->isVisible());
    QCOMPARE(pTable->Table()->rowCount(), count);
    // The two progress dialogs belong to the large device; the device with one point opened none.
    QCOMPARE(objPrompts.seen().size(), 2);
    QCOMPARE(objPrompts.unexpected(), 0);
}

void TestDeviceDataMgr::managerWithoutTableForUnknownType()
{
    CDlgDeviceDataMgr objMgr;
    QTest::ignoreMessage(QtDebugMsg, "Failed To Creat DEV Data Widget: 4294967295");
    objMgr.slCurrActvDeviceChanged(4242);
    // Without an earlier table there is nothing to stay with, so the manager ends up with none.
    // managerKeepsOneTablePerKind covers the same ID when a table exists.
    QVERIFY(objMgr.CurrentTable() == nullptr);
    QVERIFY(objMgr.Tables().isEmpty());
    // A report that arrives while no table exists must be ignored; the check is that the call
    // returns.
    objMgr.slRefreshDeviceData(4242, {{1, 0, "5"}});
}

void TestDeviceDataMgr::managerRoutesLiveValues()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1", "2"}, &lstData);
    const quint32 nOther = SeedHost("Well", {"1"});
    CDlgDeviceDataMgr objMgr;
    objMgr.slCurrActvDeviceChanged(nHost);
    CKvTableWidget *pTable = objMgr.CurrentTable()->Table();
    // The value is written through the runtime and the test does not call the refresh slot itself.
    // The cell therefore fills only when the report has come back through the event loop, which is
    // why the next line waits.
    QCOMPARE(WriteDeviceData(nHost, lstData.at(1), "33.5"), QString("OK"));
    QTRY_COMPARE(pTable->item(1, Col::COL_VALUE)->text(), QString("33.5"));
    // Reports of a device not shown change nothing.
    const QString strBefore = pTable->item(0, Col::COL_VALUE)->text();
    // The report carries the ID of a point that is on screen but names the other device, so the
    // manager has to compare the device and not just the point.
    objMgr.slRefreshDeviceData(nOther, {{lstData.at(0), 0, "99"}});
    QCOMPARE(pTable->item(0, Col::COL_VALUE)->text(), strBefore);
}

void TestDeviceDataMgr::managerStopsValuesWhenUpdatesOff()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1"}, &lstData);
    CDlgDeviceDataMgr objMgr;
    objMgr.slCurrActvDeviceChanged(nHost);
    g_stSysPara.DataUpdateFlag = 0;
    objMgr.slRefreshDeviceData(nHost, {{lstData.at(0), 0, "12"}});
    QCOMPARE(objMgr.CurrentTable()->Table()->item(0, Col::COL_VALUE)->text(), QString("--"));
    g_stSysPara.DataUpdateFlag = 1;
    // The same report as before, now with updates on. It is not kept from the first time but has
    // to be sent again.
    objMgr.slRefreshDeviceData(nHost, {{lstData.at(0), 0, "12"}});
    QCOMPARE(objMgr.CurrentTable()->Table()->item(0, Col::COL_VALUE)->text(), QString("12"));
}

// A table built again (another device chosen and this one again) shows
// from its first paint what each row showed last: the last value report the
// window received, not the value store, which runs ahead of the reports in
// flight; "--" where nothing was reported or the device holds no value any
// more (removed, the profile opened again); a slave's fixed value until a
// report brings another.
void TestDeviceDataMgr::tableBuiltAgainShowsWhatItsRowsShowedLast_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("strategy");
    // The value report the row showed (none when null), then the store's
    // value when the table is built again (none when null).
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("frozenAfterReport");
    QTest::addColumn<QString>("expected");
    QTest::newRow("master, reported") << "M NET1 1" << 0 << "21.50" << "21.50" << false << "21.50";
    // The store already holds 22.75, but the row last showed 21.50, and that is what must come
    // back.
    QTest::newRow("master, store ahead of the report") << "M NET1 1" << 0 << "21.50" << "22.75" << false << "21.50";
    QTest::newRow("master, read but not reported yet") << "M NET1 1" << 0 << QString() << "22.75" << false << "--";
    QTest::newRow("master, never read") << "M NET1 1" << 0 << QString() << QString() << false << "--";
    // The row did show 21.50, but the device holds no value any more, so the old report must not
    // be shown.
    QTest::newRow("master, values gone with the device") << "M NET1 1" << 0 << "21.50" << QString() << false << "--";
    QTest::newRow("master, page frozen after the report") << "M NET1 1" << 0 << "21.50" << "22.75" << true << "21.50";
    // The stored text is the word "null", a value like any other, and not the missing value that
    // QString() stands for in the other rows.
    QTest::newRow("master, Enum value without label") << "M NET1 1" << 0 << "7" << "null" << false << "7";
    QTest::newRow("slave simulated, reported") << "S NET1 1" << 3 << "21.50" << "21.50" << false << "21.50";
    QTest::newRow("slave simulated, never reported") << "S NET1 1" << 3 << QString() << "21.50" << false << "--";
    QTest::newRow("slave fixed, written by a master") << "S NET1 1" << 0 << "7" << "7" << false << "7";
    // The 5 is the fixed value the test gives the point through Coef_a, shown although no report
    // ever came.
    QTest::newRow("slave fixed, never reported") << "S NET1 1" << 0 << QString() << "5" << false << "5";
}

void TestDeviceDataMgr::tableBuiltAgainShowsWhatItsRowsShowedLast()
{
    QFETCH(QString, device);
    QFETCH(int, strategy);
    QFETCH(QString, reported);
    QFETCH(QString, stored);
    QFETCH(bool, frozenAfterReport);
    QFETCH(QString, expected);
    // The host is there to switch to: it uses the other kind of table, so coming back builds the
    // first one again.
    const QList<quint32> lstIDs = storefixture::SeedDevices(device + "; H Tank");
    const quint32 nDevice = lstIDs.at(0);
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 0, 16, "Level");
    stPoint.VALUE.Stategy = quint16(strategy);
    stPoint.VALUE.Coef_a = "5";
    const quint32 nData = storefixture::AppendDataPoints(nDevice, {stPoint}).at(0);
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    // The value store is a single object shared by all cases. The guard removes the device's
    // values even if a comparison returns early.
    const auto fnForget = qScopeGuard([&] { pStore->RemoveDevice(nDevice); });

    CDlgDeviceDataMgr objMgr;
    objMgr.slCurrActvDeviceChanged(nDevice);
    // Tested with isNull() because a null string in the data means that no report was made.
    if (!reported.isNull()) {
        pStore->SetValue(nDevice, nData, reported);
        objMgr.slRefreshDeviceData(nDevice, {{nData, 0, reported}});
        QCOMPARE(objMgr.CurrentTable()->Table()->item(0, MB_COL_VALUE)->text(), reported);
    }
    if (frozenAfterReport) {
        // A frozen page shows no report, so its rows never showed this one.
        g_stSysPara.DataUpdateFlag = 0;
        // No row of the data expects "99", so a frozen page that took this report is recognised at
        // once.
        objMgr.slRefreshDeviceData(nDevice, {{nData, 0, "99"}});
    }
    // Removing the device first makes the store hold exactly what the data row asks for: the new
    // value, or nothing when it is null.
    pStore->RemoveDevice(nDevice);
    if (!stored.isNull())
        pStore->SetValue(nDevice, nData, stored);
    objMgr.slCurrActvDeviceChanged(lstIDs.at(1));
    // No event is handled in between, as none is before the first paint.
    objMgr.slCurrActvDeviceChanged(nDevice);
    QCOMPARE(objMgr.CurrentTable()->Table()->item(0, MB_COL_VALUE)->text(), expected);
}

void TestDeviceDataMgr::managerGivesEveryTableTheNewRights()
{
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET1 1; H Tank");
    CDlgDeviceDataMgr objMgr;
    // The host is chosen first and the master second, so both tables exist and the host's is the
    // hidden one.
    objMgr.slCurrActvDeviceChanged(lstIDs.at(1));
    CDlgDeviceDataBase *pHost = objMgr.CurrentTable();
    objMgr.slCurrActvDeviceChanged(lstIDs.at(0));
    QVERIFY(pHost->isHidden());
    {
        UserScope objUser(USER_TYPE_NORMAL);
        objMgr.slUserChanged();
        // The hidden table follows the new role as well as the shown one.
        QCOMPARE(pHost->Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(objMgr.CurrentTable()->Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // The role is restored by the end of the block, but the tables learn of it only through this
    // second call.
    objMgr.slUserChanged();
    QCOMPARE(pHost->Table()->editTriggers(), QAbstractItemView::DoubleClicked);
}

void TestDeviceDataMgr::screenshots()
{
    QList<quint32> lstData;
    const quint32 nHost = SeedHost("Tank", {"1", "20.5", "--", "on"}, &lstData);
    WriteDeviceData(nHost, lstData.at(0), "1");
    for (int nLanguage : {0, 1}) {
        // Set before the manager is built, so its texts are made in this language. It is declared
        // first and so destroyed last, after the window.
        LanguageScope objLanguage(nLanguage);
        CDlgDeviceDataMgr objMgr;
        objMgr.slCurrActvDeviceChanged(nHost);
        objMgr.slRefreshDeviceData(nHost, {{lstData.at(0), 0, "1"}, {lstData.at(1), 1, "20.5"}});
        objMgr.resize(760, 360);
        // Only a non-empty result is required; the picture itself is not compared with anything.
        QVERIFY(!SaveScreenshot(&objMgr, "devicelist", "hosttable").isEmpty());
    }
}

// The test class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestDeviceDataMgr)
#include "tst_devicedatamgr.moc"

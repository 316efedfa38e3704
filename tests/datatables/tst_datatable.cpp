// The Modbus data-point table on a project-store fixture: which columns a
// master and a slave show, live values and their colour, loading in one pass
// or in batches, moving, pasting, the copy buffer, the context menu, the
// user-role rule, writes of the selected commands and the header actions.

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdatacolor.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/kvgroupbar.h"
#include "device/realvaluestore.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlgprogress.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblitemdelegate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace datatablefixture;

namespace {

// Returns a readable mark when no item exists, either because the position is outside the table or
// because the cell was not filled. A comparison then fails with that text instead of dereferencing
// a null pointer.
QString Cell(CDlgDeviceDataMB &objTable, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = objTable.Table()->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QString("<none>");
}

// Walks the columns from left to right, so the result is ascending and can be compared directly
// with a written list of column numbers.
QList<int> HiddenColumns(CDlgDeviceDataMB &objTable)
{
    QList<int> objHidden;
    for (int nColumn = 0; nColumn < MB_COL_NUM; ++nColumn) {
        if (objTable.Table()->isColumnHidden(nColumn))
            objHidden << nColumn;
    }
    return objHidden;
}

// Filters the recorded signals by their first argument, the device ID, and returns the second, the
// command, in the order of emission. Comparing the whole list checks both which commands were sent
// and how often.
QList<int> ControlCommands(const QSignalSpy &objSpy, quint32 nDeviceID)
{
    QList<int> objCmds;
    for (const QList<QVariant> &objArgs : objSpy) {
        if (objArgs.at(0).toUInt() == nDeviceID)
            objCmds << objArgs.at(1).toInt();
    }
    return objCmds;
}

// Selects cells of one column in the given rows and makes the first of them current. The rows must
// exist and hold an item in that column, since the items are used without a null check. An empty
// list just clears the selection.
void SelectCells(CDlgDeviceDataMB &objTable, const QList<int> &objRows, int nColumn)
{
    CKvTableWidget *pTable = objTable.Table();
    // Selecting by single items keeps the selection inside nColumn. With whole rows selected, code
    // that asks which column is selected would see all the others as well.
    pTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    pTable->clearSelection();
    for (int nRow : objRows)
        pTable->item(nRow, nColumn)->setSelected(true);
    // NoUpdate moves the current cell without touching the selection. The default would select the
    // new current item alone and undo the loop above.
    if (!objRows.isEmpty())
        pTable->setCurrentItem(pTable->item(objRows.first(), nColumn), QItemSelectionModel::NoUpdate);
}

} // namespace

// Drives the real table widget against the project store and a running device thread. The thread
// lives for the whole run, while init() puts the store and the process-wide settings back before
// each test. A test therefore seeds its points first, then builds the table, and only then calls
// SetCurrDevice to load them.
class TestDataTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() before each test and again before each data row, but initTestCase() and
    // cleanupTestCase() only once, at the beginning and at the end of the run.
    void init();
    void cleanupTestCase();

    void columnsFollowDeviceTypeAndSettings_data();
    void columnsFollowDeviceTypeAndSettings();
    void tableFillsItsWidthWithTextsWhole_data();
    void tableFillsItsWidthWithTextsWhole();
    void tableHasItsColumnsAndEmptyDevices();
    void rowShowsRecordAndCellRights();
    void liveValueColourMarksChanges();
    void liveValuesOfOtherDevicesAndRowsIgnored_data();
    void liveValuesOfOtherDevicesAndRowsIgnored();
    void tenThousandRowsLoadInOnePass();
    void largerDeviceLoadsInBatchesUnderProgress();
    void draggedAddressRowsMoveTogether();
    void clipboardPasteFillsOneColumn_data();
    void clipboardPasteFillsOneColumn();
    void typedCellGoesThroughRulesAndRestartsPolling();
    void editsOfRowsPastTheEndIgnored();
    void normalUserEditIsUndone();
    void normalUserGetsNoMenuAndNoEditing();
    void contextMenuEntriesByColumn_data();
    void contextMenuEntriesByColumn();
    void emptyAreaMenuOffersPasteOnlyForSameType();
    void copiedPointsPasteWithNewIDsAndKnownGroups();
    void deleteAsksAndRemoves();
    void writeSelectedSkipsUnusableCommands();
    void writeSelectedSendsUsableCommands();
    void writeCellWritesOnAClick_data();
    void writeCellWritesOnAClick();
    void headerRenumbersIDs();
    void headerCopiesValuesToCommands();
    void headerWritesAllCommands();
    void headerSortsByBlockThenAddress();
    void blockFilterHidesRows();
    void columnFilterStoresHiddenColumns();
    void ungroupedViewHidesGroupedRows();
    void editGroupAssignsCheckedGroups();
    void batchModifySetsEverySelectedRow();
    void addDataAfterRowStepsAddress();
    void nameColourTakenAwayFromSelectedRows();
    void blockPickMakesRegisterACoil();
    void batchAddressShiftKeepsOnlyFittingAddresses();
    void slaveFixedValueIsWritten();
    void slaveValueUnderOtherStrategyRefused();

private:
    // Started once in initTestCase() and stopped in cleanupTestCase(). Many table actions ask the
    // device side and wait for the reply, so it has to be running before a table is used.
    CDeviceMgrThread m_objThread;
    // Both IDs are assigned again by init(), so they belong to the current test only. 0 is no
    // device, as tableHasItsColumnsAndEmptyDevices relies on.
    quint32 m_nMaster = 0;
    quint32 m_nSlave = 0;
};

// Prepares what the tests share, in a fixed order: the look and the meta types first, then the
// runtime thread, then the agent. A failure of the wait ends this function, and Qt Test then skips
// the tests instead of running them without a runtime.
void TestDataTable::initTestCase()
{
    InitGuiTestLook();
    // Qt can pass an argument through a queued signal only if its type is registered, so this
    // comes before the thread that exchanges such signals with the table.
    RegisterRuntimeMetaTypes();
    // The runtime first, so that its manager lives in its own thread.
    m_objThread.start();
    // start() returns before the thread has done any work. The wait holds back the agent call
    // below until the thread reports that it has started, for at most five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();
}

// Ends the thread's event loop and waits for it before the member is destroyed, because Qt aborts
// the program when a QThread object is destroyed while still running. The store is cleared after
// that wait.
void TestDataTable::cleanupTestCase()
{
    m_objThread.quit();
    m_objThread.wait(5000);
    ClearProjectCfg();
}

// Brings the process-wide state to a known start: an empty store, an empty copy buffer, no live
// values, an administrator and no hidden columns. These outlive a table object, so without the
// reset one test would change the outcome of the next.
void TestDataTable::init()
{
    ClearProjectCfg();
    CDlgDeviceDataBase::ClearCopiedDataCfgs();
    CRealValueStore::GetInstance()->Clear();
    // Some tests switch to a normal user, and a failed check leaves a test before its own line
    // that switches back. The reset here keeps such a failure from spreading.
    SetUserType(USER_TYPE_ADMIN);
    SetHideColumnList({});
    // The seeded IDs come back in the order of the text, so the first belongs to the master and
    // the second to the slave. Neither has data points yet; each test adds its own.
    const QList<quint32> objIDs = storefixture::SeedDevices("M NET2 1; S NET3 1");
    m_nMaster = objIDs.at(0);
    m_nSlave = objIDs.at(1);
}

// The expected lists are ascending because HiddenColumns builds them that way, so the lists put
// together with + have to keep that order too.
void TestDataTable::columnsFollowDeviceTypeAndSettings_data()
{
    QTest::addColumn<bool>("bSlave");
    QTest::addColumn<bool>("bMore");
    QTest::addColumn<QList<int>>("objHideSetting");
    QTest::addColumn<QList<int>>("objHidden");

    // These are the columns that More Columns brings in. Column 25 comes and goes with them but is
    // listed apart, because the slave's 24 lies between. A slave keeps 20, 22 and 23 hidden even
    // with More Columns on.
    const QList<int> objMore{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    // A master has no learnt mark; a slave shows it with the first columns.
    // The read/write mark comes with the more columns.
    QTest::newRow("master") << false << false << QList<int>{} << (QList<int>{5} + objMore + QList<int>{24, 25});
    QTest::newRow("master more columns") << false << true << QList<int>{} << QList<int>{5, 24};
    QTest::newRow("slave more columns") << true << true << QList<int>{} << QList<int>{3, 4, 20, 22, 23};
    QTest::newRow("slave") << true << false << QList<int>{} << (QList<int>{3, 4} + objMore + QList<int>{25});
    // Column 7 belongs to the basic set and 14 to the additional one. Both stay hidden although
    // More Columns is on, so the setting has the last word for either kind.
    QTest::newRow("hidden setting wins over more columns")
        << false << true << QList<int>{7, 14} << QList<int>{5, 7, 14, 24};
    QTest::newRow("hidden learnt mark") << true << false << QList<int>{24}
                                        << (QList<int>{3, 4} + objMore + QList<int>{24, 25});
}

// The setting is stored before the table is built, and More Columns is checked before the device
// is chosen. The visible columns are thus the outcome of device type, switch and setting together.
void TestDataTable::columnsFollowDeviceTypeAndSettings()
{
    QFETCH(bool, bSlave);
    QFETCH(bool, bMore);
    QFETCH(QList<int>, objHideSetting);
    QFETCH(QList<int>, objHidden);
    SetHideColumnList(objHideSetting);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.MoreColumnsAction()->setChecked(bMore);
    objTable.SetCurrDevice(bSlave ? m_nSlave : m_nMaster);
    QCOMPARE(HiddenColumns(objTable), objHidden);
    // The heading's tooltip depends on the device type as well, so it has to change when a device
    // is chosen and not just when the table is built.
    const QString strTip = objTable.Table()->model()->headerData(MB_COL_VALUE, Qt::Horizontal, Qt::ToolTipRole).toString();
    QCOMPARE(strTip, GetMsgText(bSlave ? 994 : 993));
}

// The wide rows leave more room than the texts need, so the columns have to be stretched. At 600
// pixels the texts need more than the view offers, and the table may then run past its right edge.
void TestDataTable::tableFillsItsWidthWithTextsWhole_data()
{
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("1920 px page, English") << 1560 << 1;
    QTest::newRow("1920 px page, Chinese") << 1560 << 0;
    QTest::newRow("1366 px page, English") << 1000 << 1;
    QTest::newRow("narrow, English") << 600 << 1;
}

// The columns share a wide page rather than stopping short of its right
// edge, and every text shows whole in the table's own font: a column is
// widened, never its text shrunk ("Square Wave" in the strategy column).
void TestDataTable::tableFillsItsWidthWithTextsWhole()
{
    QFETCH(int, nWidth);
    QFETCH(int, nLanguage);
    // The language is chosen before the table is built and filled, so that headings and labels are
    // measured in the language of the row.
    LanguageScope objLanguage(nLanguage);
    DEVICE_DATA_PARA_S stWave = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 0, 16, "Wave");
    // One point has a long strategy label and the other a long name, so two different columns need
    // extra width in the same table.
    stWave.VALUE.Stategy = 4;
    DEVICE_DATA_PARA_S stLong = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 1, 1, 0, 16,
                                                        "Outlet temperature of the second heat exchanger");
    stLong.VALUE.Stategy = 2;
    storefixture::AppendDataPoints(m_nSlave, {stWave, stLong});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    CKvTableWidget *pTable = objTable.Table();
    objTable.SetCurrDevice(m_nSlave);
    QCOMPARE(pTable->item(0, MB_COL_STRATEGY)->text(), GetMsgText(249));
    // Column widths depend on the real size of the view, which is settled only after the window is
    // shown and laid out. Hence the wait for exposure, and then the wait until the table takes up
    // more than half of the window.
    objTable.resize(nWidth, 500);
    objTable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objTable));
    QTRY_VERIFY(pTable->width() > nWidth / 2);

    int nSum = 0;
    const auto *pDelegate = qobject_cast<const CTblItemDelegate *>(pTable->itemDelegate());
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        // Hidden columns take up no room in the view, and their texts need not fit, so they count
        // neither for the sum nor for the check of the texts.
        if (pTable->isColumnHidden(nColumn))
            continue;
        nSum += pTable->columnWidth(nColumn);
        for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
            const QModelIndex objIndex = pTable->model()->index(nRow, nColumn);
            // The delegate judges a text by the option it is given, so the option is filled as for
            // painting: state from the viewport, the table's own font and the real column width.
            // The font is set after initFrom, which would otherwise overwrite it with the
            // viewport's.
            QStyleOptionViewItem objOption;
            objOption.initFrom(pTable->viewport());
            objOption.widget = pTable;
            objOption.font = pTable->font();
            objOption.rect = QRect(0, 0, pTable->columnWidth(nColumn), 30);
            QVERIFY2(pDelegate->TextFits(objOption, objIndex),
                     qPrintable(QString("%1 in %2 px").arg(objIndex.data().toString()).arg(pTable->columnWidth(nColumn))));
        }
    }
    // Filled to the view's right edge, or past it where the texts need more.
    QVERIFY2(nSum >= pTable->viewport()->width(), qPrintable(QString("%1 of %2").arg(nSum).arg(pTable->viewport()->width())));
}

// The table has 26 columns, 0 to 25, so a title asked for 26 must come back empty. A few titles
// are compared with their message texts to catch headings that slipped by a column.
void TestDataTable::tableHasItsColumnsAndEmptyDevices()
{
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    QCOMPARE(objTable.Table()->columnCount(), 26);
    QCOMPARE(objTable.GetColumnTitle(MB_COL_RETRIES), GetMsgText(138));
    QCOMPARE(objTable.GetColumnTitle(MB_COL_LEARNT), GetMsgText(1849));
    QCOMPARE(objTable.GetColumnTitle(MB_COL_ACCESS), GetMsgText(1846));
    QVERIFY(objTable.GetColumnTitle(26).isEmpty());
    // A device that is not there leaves an empty, disabled table.
    objTable.SetCurrDevice(0);
    QVERIFY(!objTable.isEnabled());
    // No device with this ID was seeded. The lookup fails, and the table must show no rows.
    objTable.SetCurrDevice(777);
    QCOMPARE(objTable.Table()->rowCount(), 0);
}

// One table with three kinds of point: a read-only input register in row 0, a coil in row 1 and a
// two-register float in row 2. Differences in cell rights between the rows come from the block and
// the size of the point.
void TestDataTable::rowShowsRecordAndCellRights()
{
    DEVICE_DATA_PARA_S stInput = storefixture::DataPoint(DATA_BLOCK_INPUT_REGS, 40, 1, 0, 16, "Temp");
    stInput.PrtcTYPE = PRTC_TYPE_UINT;
    DEVICE_DATA_PARA_S stBit = storefixture::DataPoint(DATA_BLOCK_COILS, 3, 1, 0, 1, "Valve");
    DEVICE_DATA_PARA_S stFloat = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 10, 2, 0, 32, "Flow");
    stFloat.PrtcTYPE = PRTC_TYPE_FLOAT;
    stFloat.ShowType = SHOW_TYPE_FLOAT;
    stFloat.Color = "#ff8800";
    storefixture::AppendDataPoints(m_nMaster, {stInput, stBit, stFloat});
    DEVICE_PARA_S stDevice;
    // The device record is read, changed and written back, so the other fields keep their seeded
    // values. With mode 1 the address 40 is shown as 0028H.
    GetDeviceCfg(m_nMaster, stDevice);
    stDevice.AddrUIMode = 1;
    SetDeviceCfg(stDevice);

    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    CKvTableWidget *pTable = objTable.Table();
    QCOMPARE(Cell(objTable, 0, MB_COL_ADDR), QString("0028H"));
    QCOMPARE(Cell(objTable, 0, MB_COL_BLOCK), GetEnumName(1, DATA_BLOCK_INPUT_REGS));
    QCOMPARE(Cell(objTable, 0, MB_COL_VALUE), QString("--"));
    // Read-only block: CMD and Write disabled; a coil has no byte or word order.
    QCOMPARE(pTable->item(0, MB_COL_CMD)->flags(), Qt::NoItemFlags);
    QCOMPARE(pTable->item(0, MB_COL_WRITE)->flags(), Qt::NoItemFlags);
    QCOMPARE(pTable->item(0, MB_COL_WORD_ORDER)->flags(), Qt::NoItemFlags);
    // One register has two bytes that can be swapped but no second word, so its byte order is open
    // and its word order is not. The float in row 2 has two registers and gets both.
    QVERIFY(pTable->item(0, MB_COL_BYTE_ORDER)->flags() & Qt::ItemIsEnabled);
    QCOMPARE(pTable->item(1, MB_COL_BYTE_ORDER)->flags(), Qt::NoItemFlags);
    QVERIFY(pTable->item(1, MB_COL_CMD)->flags() & Qt::ItemIsEditable);
    // The flags are compared as a whole: the Write cell is enabled but neither selectable nor
    // editable, which suits a cell that acts as a button.
    QCOMPARE(pTable->item(1, MB_COL_WRITE)->flags(), Qt::ItemIsEnabled);
    QVERIFY(pTable->item(2, MB_COL_WORD_ORDER)->flags() & Qt::ItemIsEnabled);
    QCOMPARE(pTable->item(2, MB_COL_NAME)->background().color(), QColor("#ff8800"));
    // Numbers are kept as int and double in the item, not as text. Their type has to survive the
    // filling of the table, which a comparison of the displayed text would not show.
    QCOMPARE(pTable->item(2, MB_COL_QUANTITY)->data(Qt::DisplayRole).type(), QVariant::Int);
    QCOMPARE(pTable->item(2, MB_COL_GAIN)->data(Qt::DisplayRole).type(), QVariant::Double);
    QVERIFY(!(pTable->item(2, MB_COL_ID)->flags() & Qt::ItemIsEditable));
}

// A value is coloured when it differs from the text shown before and black when it repeats. The
// first 17 replaces the dashes and counts as a change, the second 17 does not, and 18 does again.
void TestDataTable::liveValueColourMarksChanges()
{
    SeedPoints(m_nMaster, 3);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    const quint32 nDataID = Cell(objTable, 1, MB_COL_ID).toUInt();
    // The pointer is fetched once and used after each update, so the test also requires that the
    // cell's item is changed in place and not replaced.
    const QTableWidgetItem *pValue = objTable.Table()->item(1, MB_COL_VALUE);
    objTable.UpdateValueCell(m_nMaster, nDataID, 1, "17");
    QCOMPARE(pValue->text(), QString("17"));
    QCOMPARE(pValue->foreground().color(), QColor("#B5004A"));
    objTable.UpdateValueCell(m_nMaster, nDataID, 1, "17");
    QCOMPARE(pValue->foreground().color(), QColor("#000000"));
    objTable.UpdateValueCell(m_nMaster, nDataID, 1, "18");
    QCOMPARE(pValue->foreground().color(), QColor("#B5004A"));
}

// Each row breaks one condition and keeps the others valid. With three points the rows are 0 to 2,
// so 3 is the first index past the end.
void TestDataTable::liveValuesOfOtherDevicesAndRowsIgnored_data()
{
    QTest::addColumn<bool>("bOtherDevice");
    QTest::addColumn<quint32>("nDataID");
    QTest::addColumn<int>("nRow");

    QTest::newRow("other device") << true << quint32(1) << 0;
    QTest::newRow("self data point") << false << quint32(0xFFFFF001) << 0;
    QTest::newRow("row at the count") << false << quint32(1) << 3;
    QTest::newRow("negative row") << false << quint32(1) << -1;
}

void TestDataTable::liveValuesOfOtherDevicesAndRowsIgnored()
{
    QFETCH(bool, bOtherDevice);
    QFETCH(quint32, nDataID);
    QFETCH(int, nRow);
    SeedPoints(m_nMaster, 3);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // Updates come with a device ID, a data ID and a row, and may arrive for a device that is no
    // longer shown. None of these may reach a cell, so the dashes must still stand in all three
    // rows.
    objTable.UpdateValueCell(bOtherDevice ? m_nSlave : m_nMaster, nDataID, nRow, "99");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Cell(objTable, i, MB_COL_VALUE), QString("--"));
}

// Loads exactly the largest number of rows that is still handled in one pass. No dialog may open
// and no progress may be reported, which separates this case from the next test with one row more.
void TestDataTable::tenThousandRowsLoadInOnePass()
{
    SeedPoints(m_nMaster, CDlgDeviceDataBase::MAX_ONE_PASS_ROWS);
    ScriptedPrompts objPrompts;
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    // The spy is attached before the device is chosen, because the loading happens inside that
    // call.
    QSignalSpy objProgress(&objTable, &CDlgDeviceDataBase::siCfgLoadProgress);
    objTable.SetCurrDevice(m_nMaster);
    QCOMPARE(objTable.Table()->rowCount(), 10000);
    QCOMPARE(Cell(objTable, 9999, MB_COL_NAME), QString("P9999"));
    QVERIFY(objPrompts.seen().isEmpty());
    QCOMPARE(objProgress.count(), 0);
}

// One row above the limit switches to loading in batches under a progress dialog. The last row is
// checked by name as well, because the row count alone would not show that the final, smallest
// batch was filled.
void TestDataTable::largerDeviceLoadsInBatchesUnderProgress()
{
    SeedPoints(m_nMaster, CDlgDeviceDataBase::MAX_ONE_PASS_ROWS + 1);
    ScriptedPrompts objPrompts;
    // The handler runs the dialog for real instead of just returning a result, so its event loop
    // turns while the batches are loaded and it closes by itself at the end.
    objPrompts.onDialog([](QDialog *pDlg) { return pDlg->exec(); });
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.show();
    QSignalSpy objProgress(&objTable, &CDlgDeviceDataBase::siCfgLoadProgress);
    objTable.SetCurrDevice(m_nMaster);
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().first().strDialogClass, QString("CDlgProgress"));
    QCOMPARE(objTable.Table()->rowCount(), 10001);
    QCOMPARE(Cell(objTable, 10000, MB_COL_NAME), QString("P10000"));
    // At least two reports prove that the work was split. The last must be 100.
    QVERIFY(objProgress.count() >= 2);
    QCOMPARE(objProgress.first().at(0).toInt(), 9);
    QCOMPARE(objProgress.last().at(0).toInt(), 100);
    QVERIFY(objTable.isVisible());
}

// Rows 2 and 5 are dropped at row 7. Taking them out leaves P0, P1, P3, P4, P6, P7, P8, P9, and
// the two rows removed above the target shift the insertion point from 7 to 5. They land there
// side by side in their old order.
void TestDataTable::draggedAddressRowsMoveTogether()
{
    const QList<quint32> objIDs = SeedPoints(m_nMaster, 10);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.slDragNewDataCfg({2, 5}, MB_COL_ADDR, 7, MB_COL_ADDR);
    QCOMPARE(Cell(objTable, 5, MB_COL_NAME), QString("P2"));
    QCOMPARE(Cell(objTable, 6, MB_COL_NAME), QString("P5"));
    QCOMPARE(StoredNames(m_nMaster),
             (QStringList{"P0", "P1", "P3", "P4", "P6", "P2", "P5", "P7", "P8", "P9"}));
    // The whole list is compared: moving two rows restarts the polling once, not once per row.
    QCOMPARE(ControlCommands(objCmds, m_nMaster), QList<int>{CTRL_CMD_RESUME_CYCLIC});
    // The selection has to follow the moved rows to their new place, so that a second drag takes
    // the same points.
    QVERIFY(objTable.Table()->item(5, MB_COL_ID)->isSelected());
}

// Each clipboard line goes to one row, beginning at the current cell. The expected lists cover all
// six names, so rows that should stay untouched are checked along with the changed ones.
void TestDataTable::clipboardPasteFillsOneColumn_data()
{
    QTest::addColumn<QString>("strClip");
    QTest::addColumn<int>("nStartRow");
    QTest::addColumn<QStringList>("objNames");
    QTest::addColumn<bool>("bToast");   // told that the text went line by line

    // The empty middle line uses up row 4 without clearing its name, so 20 lands in row 5 and not
    // directly below 10.
    QTest::newRow("empty line leaves a row") << "10\n\n20" << 3
                                             << QStringList{"P0", "P1", "P2", "10", "P4", "20"} << false;
    // The quoted cell is flattened to text with a space at both ends, and the stored name has lost
    // those outer spaces.
    QTest::newRow("quoted cell with a line feed") << "\"a\nb\"\nc" << 0
                                                  << QStringList{"a b", "c", "P2", "P3", "P4", "P5"} << false;
    // From row 4 only two rows are left, so the last two lines are dropped and no new points are
    // added for them.
    QTest::newRow("more lines than rows") << "x\ny\nz\nw" << 4 << QStringList{"P0", "P1", "P2", "P3", "x", "y"}
                                          << false;
    QTest::newRow("an unmatched mark: one line per row")
        << "5\" pipe\nB\nC\nD\n\"E\"\nF" << 0 << QStringList{"5\" pipe", "B", "C", "D", "\"E\"", "F"} << true;
}

// Sends two key presses to the table. Ctrl+Shift+V comes first and must leave the names alone;
// only the plain Ctrl+V pastes. Checking the names between the two keeps the presses apart.
void TestDataTable::clipboardPasteFillsOneColumn()
{
    QFETCH(QString, strClip);
    QFETCH(int, nStartRow);
    QFETCH(QStringList, objNames);
    QFETCH(bool, bToast);
    SeedPoints(m_nMaster, 6);
    ToastRecorder objToasts;
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // The current cell sets both the first row and the column of the paste.
    objTable.Table()->setCurrentCell(nStartRow, MB_COL_NAME);
    QApplication::clipboard()->setText(strClip);
    QKeyEvent objShiftPaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(objTable.Table(), &objShiftPaste);
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"P0", "P1", "P2", "P3", "P4", "P5"}));
    QKeyEvent objPaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    // Typed into the table: the table leaves the key to the widget around it.
    QApplication::sendEvent(objTable.Table(), &objPaste);
    QCOMPARE(StoredNames(m_nMaster), objNames);
    QCOMPARE(objToasts.count(), bToast ? 1 : 0);
    // The count grows as soon as a notice is raised, but its text appears later through the event
    // loop, so the text is polled for and the count is not.
    if (bToast)
        QTRY_COMPARE(objToasts.shown().value(0), GetMsgText(1147));
}

// Follows one edit from the cell to the rules and back. The typed 200 is limited to 123, and both
// the quantity cell and the bit count cell, 123 * 16 = 1968, must show the corrected numbers. The
// edit restarts the polling once.
void TestDataTable::typedCellGoesThroughRulesAndRestartsPolling()
{
    SeedPoints(m_nMaster, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.Table()->item(1, MB_COL_QUANTITY)->setText("200");
    objTable.slInfoTblcellChanged(1, MB_COL_QUANTITY);
    QCOMPARE(Cell(objTable, 1, MB_COL_QUANTITY), QString("123"));
    QCOMPARE(Cell(objTable, 1, MB_COL_BIT_COUNT), QString("1968"));
    QCOMPARE(ControlCommands(objCmds, m_nMaster), QList<int>{CTRL_CMD_RESUME_CYCLIC});
    // The data ID column is never taken from the cell.
    objTable.Table()->item(1, MB_COL_ID)->setText("1");
    // The same route for the ID column must do nothing further, so the command count stays at the
    // one from the quantity edit.
    objTable.slInfoTblcellChanged(1, MB_COL_ID);
    QCOMPARE(objCmds.count(), 1);
}

// The table has rows 0 and 1, so 5, -1 and 9 lie outside it on either side. These calls have to
// return before they reach an item or a record.
void TestDataTable::editsOfRowsPastTheEndIgnored()
{
    SeedPoints(m_nMaster, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.ApplyCellEdit(5, MB_COL_NAME);
    objTable.ApplyCellEdit(-1, MB_COL_NAME);
    objTable.EditCell(9, MB_COL_WRITE);
    // A row that names a self data point has no record to change.
    objTable.Table()->item(1, MB_COL_ID)->setText(QString::number(0xFFFFF001u));
    objTable.Table()->item(1, MB_COL_NAME)->setText("Self");
    // The row exists and its cell has new text, but the ID in it leads to no stored point. The
    // stored names must stay as they were, and no command may go out.
    objTable.ApplyCellEdit(1, MB_COL_NAME);
    QCOMPARE(objCmds.count(), 0);
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"P0", "P1"}));
}

// Tries an edit, a drag and a paste as a normal user. Each is refused with a notice of its own,
// hence the count of three, and neither the store nor the devices may notice anything.
void TestDataTable::normalUserEditIsUndone()
{
    SeedPoints(m_nMaster, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // The role changes after the table was loaded, so the right has to be checked at the moment of
    // the edit and not just when the table is built.
    SetUserType(USER_TYPE_NORMAL);
    ToastRecorder objToasts;
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.Table()->item(0, MB_COL_NAME)->setText("Hacked");
    objTable.slInfoTblcellChanged(0, MB_COL_NAME);
    // The refused text was already in the cell, so the stored name has to be put back there.
    // Looking at the store alone would miss a cell that still shows the rejected text.
    QCOMPARE(Cell(objTable, 0, MB_COL_NAME), QString("P0"));
    QCOMPARE(StoredNames(m_nMaster).first(), QString("P0"));
    // Nor is a drag or a paste taken.
    objTable.slDragNewDataCfg({0}, MB_COL_ADDR, 2, MB_COL_ADDR);
    objTable.Table()->setCurrentCell(1, MB_COL_NAME);
    QApplication::clipboard()->setText("Pasted");
    QKeyEvent objPaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(objTable.Table(), &objPaste);
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"P0", "P1"}));
    QCOMPARE(objCmds.count(), 0);
    // The toast shows its notices one after another; the later two wait.
    QCOMPARE(objToasts.count(), 3);
    QTRY_COMPARE(objToasts.shown().value(0), GetMsgText(468));
    SetUserType(USER_TYPE_ADMIN);
}

// Covers what a normal user can start with: no in-place editor, disabled administrator actions, no
// context menu and a refused double-click.
void TestDataTable::normalUserGetsNoMenuAndNoEditing()
{
    SeedPoints(m_nMaster, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    SetUserType(USER_TYPE_NORMAL);
    // A change of the user type doesn't reach an existing table by itself in this test; this call
    // adapts the edit triggers and actions. It is called again after the switch back, where
    // in-place editing must return.
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(m_nMaster);
    QCOMPARE(objTable.Table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (QAction *pAction : objTable.AdminActions())
        QVERIFY(!pAction->isEnabled());
    objTable.resize(900, 400);
    objTable.show();
    objTable.slShowContextMenu(objTable.Table()->visualItemRect(objTable.Table()->item(0, 0)).center());
    // The menu is created only when it is asked for by someone entitled to it, so after a refusal
    // the pointer is still null.
    QVERIFY(objTable.ContextMenu() == nullptr);
    ToastRecorder objToasts;
    objTable.EditCell(0, MB_COL_BLOCK);
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(468)});
    SetUserType(USER_TYPE_ADMIN);
    objTable.UpdateUserRights();
    QCOMPARE(objTable.Table()->editTriggers(), QAbstractItemView::DoubleClicked);
}

// The message IDs stand in the order in which the menu lists its entries. Which entries appear
// depends on the column clicked and on whether one or several rows are selected: 984, for
// instance, needs at least two.
void TestDataTable::contextMenuEntriesByColumn_data()
{
    QTest::addColumn<int>("nColumn");
    QTest::addColumn<int>("nRows");
    QTest::addColumn<bool>("bShown");
    QTest::addColumn<QList<int>>("objMsgIDs");

    QTest::newRow("ID one row") << int(MB_COL_ID) << 1 << true << QList<int>{424, 425, 1095, 423, 1044};
    QTest::newRow("ID several rows") << int(MB_COL_ID) << 2 << true << QList<int>{1095, 423, 1044};
    QTest::newRow("Name") << int(MB_COL_NAME) << 1 << true << QList<int>{418};
    // A column without entries still has a menu object, but it isn't opened. The same holds for
    // Unit with one row selected.
    QTest::newRow("Value") << int(MB_COL_VALUE) << 1 << false << QList<int>{};
    QTest::newRow("CMD one row") << int(MB_COL_CMD) << 1 << true << QList<int>{481};
    QTest::newRow("CMD several rows") << int(MB_COL_CMD) << 2 << true << QList<int>{481, 984};
    QTest::newRow("Gain one row") << int(MB_COL_GAIN) << 1 << true << QList<int>{1076};
    QTest::newRow("Gain several rows") << int(MB_COL_GAIN) << 2 << true << QList<int>{984};
    QTest::newRow("Unit one row") << int(MB_COL_UNIT) << 1 << false << QList<int>{};
    QTest::newRow("Unit several rows") << int(MB_COL_UNIT) << 2 << true << QList<int>{984};
}

// Opens the menu at the centre of a cell in row 0 and collects the entries that are visible. The
// selection is made through the ID column, while the click position decides which column the menu
// is for.
void TestDataTable::contextMenuEntriesByColumn()
{
    QFETCH(int, nColumn);
    QFETCH(int, nRows);
    QFETCH(bool, bShown);
    QFETCH(QList<int>, objMsgIDs);
    SeedPoints(m_nMaster, 3);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.MoreColumnsAction()->setChecked(true);
    objTable.SetCurrDevice(m_nMaster);
    // The window is made wide and the additional columns are turned on so that the cells to be
    // clicked lie inside the view. The menu slot gets a position and not a column, so a cell
    // without a visible rectangle could not be hit.
    objTable.resize(2300, 400);
    objTable.show();
    QList<int> objRows;
    for (int i = 0; i < nRows; ++i)
        objRows << i;
    CKvTableWidget *pTable = objTable.Table();
    pTable->clearSelection();
    for (int nRow : objRows)
        pTable->item(nRow, MB_COL_ID)->setSelected(true);
    objTable.slShowContextMenu(pTable->visualItemRect(pTable->item(0, nColumn)).center());
    QMenu *pMenu = objTable.ContextMenu();
    QVERIFY(pMenu != nullptr);
    QCOMPARE(pMenu->isVisible(), bShown);
    QList<int> objVisible;
    // The outer loop runs over the menu and the inner one over the known messages, so the result
    // has the order of the menu. Separators and hidden actions drop out.
    for (QAction *pAction : pMenu->actions()) {
        for (int nMsgID : {481, 422, 424, 425, 1095, 1096, 1097, 423, 418, 984, 1044, 1076}) {
            if (pAction->isVisible() && pAction->text() == GetMsgText(nMsgID))
                objVisible << nMsgID;
        }
    }
    QCOMPARE(objVisible, objMsgIDs);
    pMenu->hide();
}

// Copies a slave point and asks for the menu in both devices. The paste entry may appear only in
// the slave, because the two device types don't share data points.
void TestDataTable::emptyAreaMenuOffersPasteOnlyForSameType()
{
    SeedPoints(m_nMaster, 2);
    SeedPoints(m_nSlave, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    objTable.resize(900, 500);
    objTable.show();
    // A point five pixels above the lower edge lies below the two short rows. The check after it
    // makes sure that no item is there, since the test would otherwise open the menu of a row.
    const QPoint objEmpty(20, objTable.Table()->viewport()->height() - 5);
    QVERIFY(objTable.Table()->itemAt(objEmpty) == nullptr);
    // The menu is asked for anew on each call instead of being kept in a variable, so the texts
    // belong to the menu that was opened last.
    auto visibleTexts = [&objTable]() {
        QStringList objTexts;
        for (QAction *pAction : objTable.ContextMenu()->actions())
            if (pAction->isVisible())
                objTexts << pAction->text();
        return objTexts;
    };
    objTable.slShowContextMenu(objEmpty);
    QCOMPARE(visibleTexts(), QStringList{GetMsgText(422)});
    objTable.ContextMenu()->hide();

    objTable.SetCurrDevice(m_nSlave);
    SelectCells(objTable, {0}, MB_COL_ID);
    objTable.slCopySelectedDataCfg();
    objTable.SetCurrDevice(m_nMaster);
    objTable.slShowContextMenu(objEmpty);
    QCOMPARE(visibleTexts(), QStringList{GetMsgText(422)});
    objTable.ContextMenu()->hide();
    objTable.SetCurrDevice(m_nSlave);
    objTable.slShowContextMenu(objEmpty);
    QCOMPARE(visibleTexts(), (QStringList{GetMsgText(422), GetMsgText(1097)}));
    objTable.ContextMenu()->hide();
}

// The source point is in groups A and B, but the target device knows only B, so the pasted point
// keeps B alone. The copies are appended behind the target's own points with fresh IDs, and names
// may occur twice.
void TestDataTable::copiedPointsPasteWithNewIDsAndKnownGroups()
{
    const quint32 nOther = storefixture::SeedDevices("M NET4 2").at(0);
    SetDeviceGroups(m_nMaster, {"A", "B"});
    SetDeviceGroups(nOther, {"B"});
    const QList<quint32> objIDs = SeedPoints(m_nMaster, 3);
    DEVICE_DATA_PARA_S stData;
    // Reads the whole record, changes its groups and writes it back, so the rest of the seeded
    // point stays as it was.
    GetDeviceDataCfg(m_nMaster, objIDs.at(1), stData);
    stData.GROUPS = QStringList{"A", "B"};
    SetDeviceDataCfg(m_nMaster, stData);
    SeedPoints(nOther, 2);

    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {1, 2}, MB_COL_ID);
    objTable.slCopySelectedDataCfg();
    QCOMPARE(CDlgDeviceDataBase::CopiedDataCfgs().size(), 2);

    objTable.SetCurrDevice(nOther);
    objTable.slPasteCopiedDataCfg();
    QCOMPARE(StoredNames(nOther), (QStringList{"P0", "P1", "P1", "P2"}));
    QList<DEVICE_DATA_PARA_S> lstOther;
    GetDeviceDataCfgs(nOther, lstOther);
    QCOMPARE(lstOther.at(2).GROUPS, QStringList{"B"});
    QVERIFY(lstOther.at(2).ID != lstOther.at(0).ID && lstOther.at(2).ID != lstOther.at(1).ID);
    // The unknown group is removed from the copy buffer itself and not just from the pasted point.
    // Pasting once more into a device that has A would therefore not bring A back.
    QCOMPARE(CDlgDeviceDataBase::CopiedDataCfgs().at(0).GROUPS, QStringList{"B"});

    // Another device type takes nothing.
    objTable.SetCurrDevice(m_nSlave);
    // The buffer still holds points of a master. The slave was seeded without points, so a row
    // count of 0 shows that nothing was added.
    objTable.slPasteCopiedDataCfg();
    QCOMPARE(objTable.Table()->rowCount(), 0);
}

// Three attempts: without a selection there is a notice and no question, with the answer No
// nothing is removed, and with Yes rows 1 and 3 go. The table has to drop the rows as well as the
// store.
void TestDataTable::deleteAsksAndRemoves()
{
    SeedPoints(m_nMaster, 4);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    {
        ToastRecorder objToasts;
        objTable.Table()->clearSelection();
        objTable.slDelDataCfg();
        QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(452)});
    }
    // The selection is made once for both questions, so it has to survive the answer No.
    SelectCells(objTable, {1, 3}, MB_COL_ID);
    ScriptedPrompts objPrompts;
    // The answers are used up in this order, one for each question. boxTexts() later confirms that
    // exactly two questions were asked.
    objPrompts.answerNo().answerYes();
    objTable.slDelDataCfg();
    QCOMPARE(StoredNames(m_nMaster).size(), 4);
    objTable.slDelDataCfg();
    QCOMPARE(objPrompts.boxTexts(), (QStringList{GetMsgText(453), GetMsgText(453)}));
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"P0", "P2"}));
    QCOMPARE(objTable.Table()->rowCount(), 2);
    QCOMPARE(Cell(objTable, 1, MB_COL_NAME), QString("P2"));
}

// Four points that have nothing to write, each for another reason: dashes as the command, a part
// of a register without a live value, a read-only block and an empty command. If none is left, a
// notice appears and no request is sent.
void TestDataTable::writeSelectedSkipsUnusableCommands()
{
    DEVICE_DATA_PARA_S stDashes = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 0, 16, "dashes");
    stDashes.CmdValue = "--";
    // Bits 4 to 7 of a register can be written only together with the other twelve bits, and these
    // come from the live value. No live value exists here, so the command can't be used; the next
    // test supplies one.
    DEVICE_DATA_PARA_S stPartial = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 1, 1, 4, 4, "partial");
    stPartial.CmdValue = "3";
    DEVICE_DATA_PARA_S stInput = storefixture::DataPoint(DATA_BLOCK_INPUT_REGS, 2, 1, 0, 16, "input");
    stInput.CmdValue = "5";
    DEVICE_DATA_PARA_S stEmpty = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 3, 1, 0, 16, "empty");
    storefixture::AppendDataPoints(m_nMaster, {stDashes, stPartial, stInput, stEmpty});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {0, 1, 2, 3}, MB_COL_CMD);
    QSignalSpy objWrites(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteMultiData);
    ToastRecorder objToasts;
    objTable.WriteSelectedData();
    QCOMPARE(objWrites.count(), 0);
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(442)});
}

// The counterpart with usable commands: a whole register and a partial one that has a live value.
// A third point has a valid command too, but its row is hidden by the group view, and a hidden row
// must not be written even if it is selected.
void TestDataTable::writeSelectedSendsUsableCommands()
{
    DEVICE_DATA_PARA_S stWhole = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 0, 16, "whole");
    stWhole.CmdValue = "12";
    DEVICE_DATA_PARA_S stPartial = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 1, 1, 4, 4, "partial");
    stPartial.CmdValue = "3";
    DEVICE_DATA_PARA_S stHidden = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 2, 1, 0, 16, "hidden");
    stHidden.CmdValue = "9";
    stHidden.GROUPS = QStringList{"G"};
    const QList<quint32> objIDs = storefixture::AppendDataPoints(m_nMaster, {stWhole, stPartial, stHidden});
    CRealValueStore::GetInstance()->SetValue(m_nMaster, objIDs.at(1), "1");
    SetDeviceGroups(m_nMaster, {"G"});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // The ungrouped view hides the grouped row.
    for (QAction *pAction : objTable.GroupBar()->findChildren<QAction *>()) {
        if (pAction->text() == GetMsgText(1043) && !pAction->isChecked())
            pAction->trigger();
    }
    for (QAction *pAction : objTable.GroupBar()->findChildren<QAction *>()) {
        if (pAction->text() == GetMsgText(1094) && !pAction->isChecked())
            pAction->trigger();
    }
    QVERIFY(objTable.Table()->isRowHidden(2));
    SelectCells(objTable, {0, 1}, MB_COL_CMD);
    // SelectCells takes the visible rows; the hidden one is added by hand. Without this the test
    // would not tell a skipped hidden row from one that was never selected.
    objTable.Table()->item(2, MB_COL_CMD)->setSelected(true);
    QList<DTL_DATA_VALUE> objWrites;
    // The direct connection runs the lambda inside the emission, so the values are recorded by the
    // time WriteSelectedData() returns. It writes to a local list, so it is disconnected as soon
    // as the call is over.
    const QMetaObject::Connection objWatch =
        connect(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteMultiData, this,
                [&objWrites](quint32, const DTL_DATA_VALUE &objValues) { objWrites << objValues; },
                Qt::DirectConnection);
    ToastRecorder objToasts;
    objTable.WriteSelectedData();
    disconnect(objWatch);
    // Both values travel in one request instead of one request per row, and they keep the order of
    // the rows.
    QCOMPARE(objWrites.count(), 1);
    const DTL_DATA_VALUE objSent = objWrites.first();
    QCOMPARE(objSent.size(), 2);
    QCOMPARE(objSent.at(0).nDataID, objIDs.at(0));
    QCOMPARE(objSent.at(0).strValue, QString("12"));
    QCOMPARE(objSent.at(1).nDataID, objIDs.at(1));
    // The device is not running here: its answer is shown as it came.
    QTRY_COMPARE(objToasts.shown().size(), 1);
    QVERIFY(objToasts.shown().first() != "OK");
}

// The cyan Write cell is a button: a click writes the row's command, the
// second press of a double-click does not write it again.
void TestDataTable::writeCellWritesOnAClick_data()
{
    QTest::addColumn<QString>("strPresses"); // "c" a click, "d" a double-click, in turn
    QTest::addColumn<int>("nUserType");
    QTest::addColumn<int>("nBlock");
    QTest::addColumn<int>("nWrites");
    QTest::addColumn<QStringList>("lstToasts");
    // Stands for the device's own answer, whose wording the test doesn't fix. The test below
    // accepts a text there that is neither OK nor the notice for nothing to write.
    const QStringList lstNotRunning{"<answer>"};
    QTest::newRow("a click writes") << "c" << int(USER_TYPE_ADMIN) << int(DATA_BLOCK_HOLDING_REGS) << 1 << lstNotRunning;
    QTest::newRow("a double-click writes once") << "d" << int(USER_TYPE_ADMIN) << int(DATA_BLOCK_HOLDING_REGS) << 1
                                                << lstNotRunning;
    QTest::newRow("two clicks write twice") << "cc" << int(USER_TYPE_ADMIN) << int(DATA_BLOCK_HOLDING_REGS) << 2
                                            << (lstNotRunning + lstNotRunning);
    QTest::newRow("a normal user is refused") << "c" << int(USER_TYPE_NORMAL) << int(DATA_BLOCK_HOLDING_REGS) << 0
                                              << QStringList{GetMsgText(468)};
    // Tries a click and a double-click. An input register can't be written, so its Write cell
    // stays silent: no request and no notice either.
    QTest::newRow("a read-only block has no Write") << "cd" << int(USER_TYPE_ADMIN) << int(DATA_BLOCK_INPUT_REGS) << 0
                                                    << QStringList{};
}

// Sends real mouse events to the viewport, so the path from the press to the write request is
// covered, including the user's role. Requests are counted at the agent and notices at the
// recorder.
void TestDataTable::writeCellWritesOnAClick()
{
    QFETCH(QString, strPresses);
    QFETCH(int, nUserType);
    QFETCH(int, nBlock);
    QFETCH(int, nWrites);
    QFETCH(QStringList, lstToasts);
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(quint16(nBlock), 0, 1, 0, 16, "point");
    stPoint.CmdValue = "12";
    storefixture::AppendDataPoints(m_nMaster, {stPoint});
    SetUserType(nUserType);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    // Called after the role was set and before the device is loaded, so the table is in the state
    // a user of that role would meet.
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(m_nMaster);
    objTable.resize(1200, 400);
    objTable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objTable));
    QWidget *pViewport = objTable.Table()->viewport();
    // The rectangle is taken after the window is exposed, because the column positions may still
    // change until then.
    const QPoint objAt = objTable.Table()->visualItemRect(objTable.Table()->item(0, MB_COL_WRITE)).center();
    int nSent = 0;
    const QMetaObject::Connection objWatch =
        connect(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteMultiData, this,
                [&nSent](quint32, const DTL_DATA_VALUE &) { ++nSent; }, Qt::DirectConnection);
    ToastRecorder objToasts;
    for (const QChar cPress : strPresses) {
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, objAt);
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, objAt);
        // A double-click reaches a widget as press, release, double-click and release. The first
        // pair is therefore sent in both cases, and the write belongs to it; the second pair must
        // add nothing.
        if (cPress == 'd') {
            QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, objAt);
            QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, objAt);
        }
    }
    disconnect(objWatch);
    QCOMPARE(nSent, nWrites);
    // The device does not run here: each write is answered with why, as it came.
    QTRY_COMPARE(objToasts.count(), lstToasts.size());
    if (!lstToasts.isEmpty()) {
        QTRY_VERIFY(!objToasts.shown().isEmpty());
        if (lstToasts.first() == "<answer>")
            QVERIFY(objToasts.shown().first() != "OK" && objToasts.shown().first() != GetMsgText(442));
        else
            QCOMPARE(objToasts.shown().first(), lstToasts.first());
    }
}

// The first of three points is deleted before the table is loaded, so the remaining IDs no longer
// start with the first one given. After the question is confirmed they must be 1 and 2 in row
// order.
void TestDataTable::headerRenumbersIDs()
{
    SeedPoints(m_nMaster, 3);
    DEVICE_DATA_PARA_S stData;
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    DeleteDeviceDataCfgs(m_nMaster, {lstData.at(0).ID});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.slTblHeaderOper(MB_COL_ID);
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(440)});
    QCOMPARE(Cell(objTable, 0, MB_COL_ID), QString("1"));
    QCOMPARE(Cell(objTable, 1, MB_COL_ID), QString("2"));
    // The new IDs make the polling start again. Only its presence is checked, since other commands
    // may go with it.
    QVERIFY(ControlCommands(objCmds, m_nMaster).contains(CTRL_CMD_RESUME_CYCLIC));
}

// The live values 40, 41 and 42 are put into the rows and then copied to the commands through the
// heading. The third point is an input register, which can't be written, so its command remains
// two dashes.
void TestDataTable::headerCopiesValuesToCommands()
{
    SeedPoints(m_nMaster, 2);
    storefixture::AppendDataPoints(m_nMaster, {storefixture::DataPoint(DATA_BLOCK_INPUT_REGS, 9, 1, 0, 16, "in")});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    for (int nRow = 0; nRow < 3; ++nRow)
        objTable.UpdateValueCell(m_nMaster, Cell(objTable, nRow, MB_COL_ID).toUInt(), nRow, QString::number(nRow + 40));
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objTable.slTblHeaderOper(MB_COL_CMD);
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(lstData.at(0).CmdValue, QString("40"));
    QCOMPARE(lstData.at(1).CmdValue, QString("41"));
    QCOMPARE(lstData.at(2).CmdValue, QString("--"));
}

// Answering No sends nothing and answering Yes sends one command for the whole device. The runtime
// is told to write the stored commands; the table doesn't send them row by row.
void TestDataTable::headerWritesAllCommands()
{
    SeedPoints(m_nMaster, 1);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    objPrompts.answerNo().answerYes();
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.slTblHeaderOper(MB_COL_WRITE);
    objTable.slTblHeaderOper(MB_COL_WRITE);
    QCOMPARE(objPrompts.boxTexts(), (QStringList{GetMsgText(751), GetMsgText(751)}));
    QCOMPARE(ControlCommands(objCmds, m_nMaster), QList<int>{CTRL_CMD_WRITE_CMD_VALUES});
}

// By block and address the points are S0 (3, 5), S1 (2, 9), S2 (0, 4), S3 (2, 1) and S4 (2, 9).
// Sorting gives S2, S3, S1, S4, S0: the equal pair S1 and S4 keeps its order. The new order has to
// be in the store and not just in the view.
void TestDataTable::headerSortsByBlockThenAddress()
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    const quint16 objBlocks[] = {3, 2, 0, 2, 2};
    const quint16 objAddrs[] = {5, 9, 4, 1, 9};
    for (int i = 0; i < 5; ++i)
        lstPoints << storefixture::DataPoint(objBlocks[i], objAddrs[i], 1, 0, objBlocks[i] >= 2 ? 16 : 1,
                                             QString("S%1").arg(i));
    storefixture::AppendDataPoints(m_nMaster, lstPoints);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objTable.slTblHeaderOper(MB_COL_ADDR);
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(439)});
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"S2", "S3", "S1", "S4", "S0"}));
    QCOMPARE(Cell(objTable, 0, MB_COL_NAME), QString("S2"));
}

// Rows 0 and 1 are holding registers and 2 and 3 are coils. Turning off one block in the dialog
// has to hide exactly its rows.
void TestDataTable::blockFilterHidesRows()
{
    SeedPoints(m_nMaster, 2);
    SeedPoints(m_nMaster, 2, DATA_BLOCK_COILS);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDlg);
        // The dialog lists the blocks in the order of their numbers, so the block constant serves
        // as the row. Column 2 holds the check mark.
        pSel->Table()->SetCellChecked(DATA_BLOCK_HOLDING_REGS, 2, false);
        return int(QDialog::Accepted);
    });
    objTable.FilterBlocksAction()->trigger();
    QVERIFY(objTable.FilterBlocksAction()->isChecked());
    QVERIFY(objTable.Table()->isRowHidden(0));
    QVERIFY(objTable.Table()->isRowHidden(1));
    QVERIFY(!objTable.Table()->isRowHidden(2));
    // The filter stays when another device is shown.
    objTable.SetCurrDevice(m_nMaster);
    QVERIFY(objTable.Table()->isRowHidden(0));
    QVERIFY(!objTable.BlockFilter().at(DATA_BLOCK_HOLDING_REGS).bChecked);
}

// Unchecks two columns in the dialog and follows the result into the stored setting, the table and
// the More Columns switch.
void TestDataTable::columnFilterStoresHiddenColumns()
{
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDlg);
        QList<SEL_ITEM_S> objItems;
        pSel->GetItems(objItems);
        for (int i = 0; i < objItems.size(); ++i) {
            // The entries are found by their title, so the test doesn't depend on the dialog
            // listing the columns by their number.
            if (objItems.at(i).strName == GetMsgText(126) || objItems.at(i).strName == GetMsgText(5))
                pSel->Table()->SetCellChecked(i, 2, false);
        }
        return int(QDialog::Accepted);
    });
    objTable.FilterColumnsAction()->trigger();
    QCOMPARE(GetHideColumnList(), (QList<int>{MB_COL_UNIT, MB_COL_GAIN}));
    QVERIFY(objTable.FilterColumnsAction()->isChecked());
    QVERIFY(objTable.Table()->isColumnHidden(MB_COL_UNIT));
    // Every other column shows, the additional ones too, until More Columns is turned off.
    QVERIFY(objTable.MoreColumnsAction()->isChecked());
    QVERIFY(objTable.Table()->isColumnHidden(MB_COL_GAIN));
    QVERIFY(!objTable.Table()->isColumnHidden(MB_COL_OFFSET));
    // Turning More Columns off hides the offset column although it isn't in the stored list. The
    // switch and the setting each hide columns on their own.
    objTable.MoreColumnsAction()->trigger();
    QVERIFY(objTable.Table()->isColumnHidden(MB_COL_OFFSET));
}

// The current group is stored before the table is built, so loading the device has to pick it up
// and show only row 1, the one member of A. The change of the bar afterwards must clear the stored
// group.
void TestDataTable::ungroupedViewHidesGroupedRows()
{
    const QList<quint32> objIDs = SeedPoints(m_nMaster, 3);
    SetDeviceGroups(m_nMaster, {"A"});
    SetDeviceCurrentGroup(m_nMaster, "A");
    DEVICE_DATA_PARA_S stData;
    GetDeviceDataCfg(m_nMaster, objIDs.at(1), stData);
    stData.GROUPS = QStringList{"A"};
    SetDeviceDataCfg(m_nMaster, stData);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    QCOMPARE(objTable.GroupBar()->GetCurrGroupName(), QString("A"));
    QVERIFY(objTable.Table()->isRowHidden(0));
    QVERIFY(!objTable.Table()->isRowHidden(1));
    objTable.slGroupBarChanged(true, false, QString());
    QVERIFY(GetDeviceCurrentGroup(m_nMaster).isEmpty());
}

// Assigns groups to rows 0 and 2 through the menu entry. Row 1 isn't selected and must stay
// without a group, which shows that the dialog's result goes to the selection only.
void TestDataTable::editGroupAssignsCheckedGroups()
{
    SeedPoints(m_nMaster, 3);
    SetDeviceGroups(m_nMaster, {"A", "B"});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    objTable.resize(900, 400);
    objTable.show();
    SelectCells(objTable, {0, 2}, MB_COL_ID);
    objTable.slShowContextMenu(objTable.Table()->visualItemRect(objTable.Table()->item(0, MB_COL_ID)).center());
    // The menu is opened so that its entries are set up for this selection, and then hidden again.
    // The action is triggered from the code below once the answer to its dialog is prepared.
    objTable.ContextMenu()->hide();
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        // Row 1 of the dialog is the second group, B, and column 2 is the check mark.
        qobject_cast<CDlgItemSel *>(pDlg)->Table()->SetCellChecked(1, 2, true);
        return int(QDialog::Accepted);
    });
    for (QAction *pAction : objTable.ContextMenu()->actions()) {
        if (pAction->text() == GetMsgText(1044))
            pAction->trigger();
    }
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(lstData.at(0).GROUPS, QStringList{"B"});
    QVERIFY(lstData.at(1).GROUPS.isEmpty());
    QCOMPARE(lstData.at(2).GROUPS, QStringList{"B"});
}

// One dialog supplies the value for all selected rows, and each row then goes through the same
// rule as a typed cell, so 200 becomes 123. Row 1 keeps its quantity of 1.
void TestDataTable::batchModifySetsEverySelectedRow()
{
    SeedPoints(m_nMaster, 3);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {0, 2}, MB_COL_QUANTITY);
    ScriptedPrompts objPrompts;
    QString strEditorType;
    objPrompts.onDialog([&strEditorType](QDialog *pDlg) {
        auto *pEdit = pDlg->findChild<QLineEdit *>();
        strEditorType = pEdit->validator() != nullptr ? pEdit->validator()->metaObject()->className() : "";
        // Setting the text from code bypasses the line edit's validator, so the limit to 123 has
        // to come from the field rules.
        pEdit->setText("200");
        return int(QDialog::Accepted);
    });
    objTable.slBatchModify();
    QCOMPARE(strEditorType, QString("QIntValidator"));
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(int(lstData.at(0).Size), 123);
    QCOMPARE(int(lstData.at(1).Size), 1);
    QCOMPARE(int(lstData.at(2).Size), 123);

    ToastRecorder objToasts;
    // The Value column can't be changed in a batch, and an empty selection has nothing to change.
    // Both end with a notice of their own and without a dialog, so no further handler is prepared.
    SelectCells(objTable, {0, 1}, MB_COL_VALUE);
    objTable.slBatchModify();
    objTable.Table()->clearSelection();
    objTable.slBatchModify();
    QCOMPARE(objToasts.count(), 2);
    QTRY_COMPARE(objToasts.shown().value(0), GetMsgText(987));
    // The second notice is shown only after the first has had its time, hence the longer limit.
    QTRY_COMPARE_WITH_TIMEOUT(objToasts.shown().value(1), GetMsgText(985), 10000);
}

// The points start at addresses 0 and 1. Adding after row 0 puts a copy with address 1 at index 1;
// adding before row 0 then puts one with address 0 at the top. The addresses are now 0, 0, 1, 1,
// so index 2 is the first copy.
void TestDataTable::addDataAfterRowStepsAddress()
{
    SeedPoints(m_nMaster, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    objTable.AddNewDataCfgs(0, 1, QString());
    objTable.AddNewDataCfgs(0, 0, QString());
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(lstData.size(), 4);
    // Before row 0 (address 0): the copy gets address 0; after it: 1.
    QCOMPARE(int(lstData.at(0).Addr), 0);
    QCOMPARE(int(lstData.at(2).Addr), 1);
    QCOMPARE(objTable.Table()->rowCount(), 4);
}

// On a slave the Value cell is editable, and an accepted entry has two effects: one write request
// with the text as its third argument, and the same text as the stored coefficient.
void TestDataTable::slaveFixedValueIsWritten()
{
    SeedPoints(m_nSlave, 2);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    QVERIFY(objTable.Table()->item(0, MB_COL_VALUE)->flags() & Qt::ItemIsEditable);
    QSignalSpy objWrites(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteData);
    objTable.Table()->item(0, MB_COL_VALUE)->setText("321");
    objTable.slInfoTblcellChanged(0, MB_COL_VALUE);
    QCOMPARE(objWrites.count(), 1);
    QCOMPARE(objWrites.first().at(2).toString(), QString("321"));
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nSlave, lstData);
    QCOMPARE(lstData.at(0).VALUE.Coef_a, QString("321"));
}

// With strategy 3 the slave works out the value itself, so a double-click on the cell is answered
// with a notice. The strategy is stored before the table is loaded, since the table reads it from
// the record.
void TestDataTable::slaveValueUnderOtherStrategyRefused()
{
    const QList<quint32> objIDs = SeedPoints(m_nSlave, 1);
    DEVICE_DATA_PARA_S stData;
    GetDeviceDataCfg(m_nSlave, objIDs.first(), stData);
    stData.VALUE.Stategy = 3;
    SetDeviceDataCfg(m_nSlave, stData);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    QCOMPARE(Cell(objTable, 0, MB_COL_VALUE), QString("--"));
    ToastRecorder objToasts;
    objTable.EditCell(0, MB_COL_VALUE);
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(1053)});
}

// All three points start coloured, and only rows 0 and 2 are selected. Row 1 keeping its colour
// shows that the reset follows the selection.
void TestDataTable::nameColourTakenAwayFromSelectedRows()
{
    const QList<quint32> objIDs = SeedPoints(m_nMaster, 3);
    for (quint32 nDataID : objIDs)
        SetDeviceDataColor(m_nMaster, nDataID, "#ff0000");
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {0, 2}, MB_COL_NAME);
    ScriptedPrompts objPrompts;
    QColor objOffered;
    objPrompts.onDialog([&objOffered](QDialog *pDlg) {
        auto *pColorDlg = qobject_cast<CDlgDataColor *>(pDlg);
        // The dialog's colour is read before it is reset, so the test can check that it opened
        // with the colour the rows already had.
        objOffered = pColorDlg->GetColor();
        pColorDlg->slResetColor();
        return int(QDialog::Accepted);
    });
    objTable.slMenuSetNameBackColor();
    QCOMPARE(objOffered, QColor("#ff0000"));
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QVERIFY(lstData.at(0).Color.isEmpty());
    QCOMPARE(lstData.at(1).Color, QString("#ff0000"));
    QVERIFY(lstData.at(2).Color.isEmpty());
    // Without a colour the item must carry no background at all. A stored white or empty brush
    // would still be painted over the table's own background.
    QVERIFY(!objTable.Table()->item(0, MB_COL_NAME)->data(Qt::BackgroundRole).isValid());
}

// A two-register float turned into a coil can't keep its old shape. Size, bit range, transfer type
// and display type all have to change with the block, to a single bit shown as binary.
void TestDataTable::blockPickMakesRegisterACoil()
{
    DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 4, 2, 0, 32, "Flow");
    stData.PrtcTYPE = PRTC_TYPE_FLOAT;
    stData.ShowType = SHOW_TYPE_FLOAT;
    const quint32 nDataID = storefixture::AppendDataPoints(m_nMaster, {stData}).first();
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    QString strTitle;
    objPrompts.onDialog([&strTitle](QDialog *pDlg) {
        strTitle = pDlg->windowTitle();
        // The choice is made by the button's label, as a user would make it, so the order of the
        // buttons doesn't matter.
        for (QAbstractButton *pButton : pDlg->findChildren<QAbstractButton *>()) {
            if (pButton->text() == GetEnumName(1, DATA_BLOCK_COILS))
                pButton->click();
        }
        return int(QDialog::Accepted);
    });
    objTable.EditCell(0, MB_COL_BLOCK);
    QCOMPARE(strTitle, QString("%1 (ID:%2 Flow)").arg(GetMsgText(462)).arg(nDataID));
    DEVICE_DATA_PARA_S stStored;
    QVERIFY(GetDeviceDataCfg(m_nMaster, nDataID, stStored));
    QCOMPARE(int(stStored.BLOCK), int(DATA_BLOCK_COILS));
    QCOMPARE(int(stStored.Size), 1);
    QCOMPARE(int(stStored.BitOffset), 0);
    QCOMPARE(int(stStored.BitNum), 1);
    QCOMPARE(int(stStored.PrtcTYPE), int(PRTC_TYPE_BIT));
    QCOMPARE(int(stStored.ShowType), int(SHOW_TYPE_BINARY));
    // The other cells of the row have to be refreshed too, because the edit went through the Block
    // column only.
    QCOMPARE(Cell(objTable, 0, MB_COL_TRANS_TYPE), GetEnumName(2, PRTC_TYPE_BIT));
}

// Shifts addresses by typing a signed number into the batch dialog. 5 - 10 stops at 0, and 65530 +
// 10 is 65540, which wraps to 4.
void TestDataTable::batchAddressShiftKeepsOnlyFittingAddresses()
{
    DEVICE_DATA_PARA_S stLow = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 5, 1, 0, 16, "low");
    DEVICE_DATA_PARA_S stHigh = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 65530, 1, 0, 16, "high");
    DEVICE_DATA_PARA_S stTop = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 65534, 2, 0, 32, "top");
    storefixture::AppendDataPoints(m_nMaster, {stLow, stHigh, stTop});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    // The two handlers answer the dialogs in the order they were added: -10 belongs to the first
    // batch, with row 0, and 10 to the second, with rows 1 and 2.
    objPrompts.onDialog([](QDialog *pDlg) {
        pDlg->findChild<QLineEdit *>()->setText("-10");
        return int(QDialog::Accepted);
    });
    objPrompts.onDialog([](QDialog *pDlg) {
        pDlg->findChild<QLineEdit *>()->setText("10");
        return int(QDialog::Accepted);
    });
    SelectCells(objTable, {0}, MB_COL_ADDR);
    objTable.slBatchModify();
    SelectCells(objTable, {1, 2}, MB_COL_ADDR);
    objTable.slBatchModify();
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    QCOMPARE(int(lstData.at(0).Addr), 0);
    QCOMPARE(int(lstData.at(1).Addr), 4);
    // 65534 + 10 wraps to 8, which fits a two-register point.
    QCOMPARE(int(lstData.at(2).Addr), 8);
}

// The widgets need a full application object, which this main function creates before it runs the
// slots. The moc output is included after it because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestDataTable)
#include "tst_datatable.moc"

// The data-point tools of the Modbus table on a project-store fixture: the
// add dialog and the points it makes, copies inserted before and after a
// row, the option pickers with the enumeration hand-over, the bit-offset
// shift, drags that duplicate points or copy a simulation, the enumeration
// editor, and the frame parse test with its entry dialog.

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "datatables/datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgadddevdata.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgenumcfg.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgnamescfg.h"
#include "devcfgbasic/toastrecorder.h"
#include "model/devicestore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

// Drives the Modbus table and its dialogs against the project store and reads the outcome back
// from the store, the table cells and the recorded messages. A device manager thread runs for the
// whole suite, while the store is emptied and seeded with one master and one slave before each
// row. A test stores its points first, then builds the table with BuildUI() and SetCurrDevice().
// Dialog answers are queued in ScriptedPrompts before the action that opens the dialogs, because
// the action returns only when they are done.
Q_DECLARE_METATYPE(QList<int>)

using namespace datatablefixture;

namespace {

QString Cell(CDlgDeviceDataMB &objTable, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = objTable.Table()->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QString("<none>");
}

QList<DEVICE_DATA_PARA_S> Stored(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);
    return lstData;
}

// Addresses come in stored order, so comparing them also checks where new points were inserted.
QList<int> StoredAddrs(quint32 nDeviceID)
{
    QList<int> objAddrs;
    for (const DEVICE_DATA_PARA_S &stData : Stored(nDeviceID))
        objAddrs << stData.Addr;
    return objAddrs;
}

// Selects one column's cells in the given rows, as the batch functions expect. Each of those cells
// must already have an item, since the pointers are not checked.
void SelectCells(CDlgDeviceDataMB &objTable, const QList<int> &objRows, int nColumn)
{
    CKvTableWidget *pTable = objTable.Table();
    pTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    pTable->clearSelection();
    for (int nRow : objRows)
        pTable->item(nRow, nColumn)->setSelected(true);
    // NoUpdate makes the first cell current without touching the selection; the plain call could
    // reduce it to that one cell.
    if (!objRows.isEmpty())
        pTable->setCurrentItem(pTable->item(objRows.first(), nColumn), QItemSelectionModel::NoUpdate);
}

// Clicks the choice of that text in a pick-one dialog.
void ClickChoice(QDialog *pDlg, const QString &strText)
{
    // A text that matches no button clicks nothing and reports nothing; the test then fails only
    // where it compares the result.
    for (QAbstractButton *pButton : pDlg->findChildren<QAbstractButton *>()) {
        if (pButton->text() == strText)
            pButton->click();
    }
}

// Push buttons are left out because they belong to the dialog itself, not to its choices. The
// order is that of the child widgets, and callers compare it too.
QStringList EnabledChoices(QDialog *pDlg)
{
    QStringList objTexts;
    for (QAbstractButton *pButton : pDlg->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QPushButton *>(pButton) == nullptr && pButton->isEnabled())
            objTexts << pButton->text();
    }
    return objTexts;
}

// Fills an enumeration editor with value and name pairs.
void FillEnums(CDlgEnumCfg *pDlg, const QList<QPair<int, QString>> &lstEntries)
{
    // Each new row is added at the end, hence the last index. Column 0 takes the value as a
    // number, replacing the one suggested by the editor, and column 1 takes the name.
    for (const auto &stEntry : lstEntries) {
        pDlg->slNewName();
        const int nRow = pDlg->Table()->rowCount() - 1;
        pDlg->Table()->item(nRow, 0)->setData(Qt::DisplayRole, stEntry.first);
        pDlg->Table()->item(nRow, 1)->setText(stEntry.second);
    }
}

// A holding register point that uses all its bits: size 2 gives 32. It is therefore never a bit
// field and steps by its size.
DEVICE_DATA_PARA_S RegisterPoint(quint16 nAddr, quint16 nSize, const QString &strName)
{
    DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, nSize, 0,
                                                        quint16(16 * nSize), strName);
    stData.ShowType = SHOW_TYPE_DEC;
    stData.PointNum = 0;
    return stData;
}

} // namespace

// Qt Test runs initTestCase() and cleanupTestCase() once, but init() before every data row, so no
// row sees the points of another.
class TestDataPointTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void addDialogChecksCountAndStartAddress_data();
    void addDialogChecksCountAndStartAddress();
    void addDialogMakesPointsBehindTheRows_data();
    void addDialogMakesPointsBehindTheRows();
    void copyInsertedBeforeOrAfterRow_data();
    void copyInsertedBeforeOrAfterRow();
    void pickerChangesRowsThroughTheRules_data();
    void pickerChangesRowsThroughTheRules();
    void singleRowPickerOffersFittingChoices_data();
    void singleRowPickerOffersFittingChoices();
    void pickerWithoutChoiceChangesNothing_data();
    void pickerWithoutChoiceChangesNothing();
    void enumDisplayTypeTakesEditedEntries_data();
    void enumDisplayTypeTakesEditedEntries();
    void bitOffsetShiftGoesThroughBitRules();
    void draggedBlockCellsInsertSelectedCopies();
    void draggedStrategyCopiesSimulationAfterAsking_data();
    void draggedStrategyCopiesSimulationAfterAsking();
    void enumEditorAddsAndRemovesRows();
    void nameEditorKeepsNamesAsTyped();
    void parsedFrameFillsValueColumn_data();
    void parsedFrameFillsValueColumn();
    void parseDialogClosesOnlyOnSuccess();

private:
    CDeviceMgrThread m_objThread;
    // Set anew by init(), so an ID must not be carried over from one row to the next.
    quint32 m_nMaster = 0;
    quint32 m_nSlave = 0;
};

// Runs once; if it fails, Qt Test runs none of the tests.
void TestDataPointTools::initTestCase()
{
    InitGuiTestLook();
    // Comes before the thread starts, because Qt can queue a signal between threads only when its
    // argument types are registered.
    RegisterRuntimeMetaTypes();
    m_objThread.start();
    // start() returns before the thread is at work, so the suite waits up to five seconds for its
    // flag.
    QTRY_VERIFY_WITH_TIMEOUT(m_objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();
}

// The thread is stopped and waited for before the store is emptied. It is also a member of this
// object, and a QThread destroyed while still running aborts the program.
void TestDataPointTools::cleanupTestCase()
{
    m_objThread.quit();
    m_objThread.wait(5000);
    ClearProjectCfg();
}

void TestDataPointTools::init()
{
    ClearProjectCfg();
    SetUserType(USER_TYPE_ADMIN);
    SetHideColumnList({});
    // Seeds two devices; the IDs come back in the order of the text, master first and slave
    // second.
    const QList<quint32> objIDs = storefixture::SeedDevices("M NET2 1; S NET3 1");
    m_nMaster = objIDs.at(0);
    m_nSlave = objIDs.at(1);
}

void TestDataPointTools::addDialogChecksCountAndStartAddress_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("addrRead");
    // The notation follows the given address: "10" makes the cell decimal, "000AH" hexadecimal.
    // refusal is the message number shown, or 0, and addrRead is what the address cell holds after
    // typing.
    QTest::newRow("count 1") << "10" << "1" << "10" << 0 << "10";
    QTest::newRow("count 10000") << "10" << "10000" << "10" << 0 << "10";
    QTest::newRow("count 0") << "10" << "0" << "10" << 513 << "10";
    QTest::newRow("count 10001") << "10" << "10001" << "10" << 513 << "10";
    QTest::newRow("count text") << "10" << "many" << "10" << 513 << "10";
    // Five digits pass the cell, so the text stays readable and only the final check refuses it.
    QTest::newRow("start 99999") << "10" << "3" << "99999" << 1135 << "99999";
    QTest::newRow("start 65536") << "10" << "3" << "65536" << 1135 << "65536";
    // The cell has already turned the text into 0 when the check runs, so the dialog accepts it.
    QTest::newRow("decimal letters become 0") << "10" << "3" << "12a" << 0 << "0";
    QTest::newRow("hex digits get their H") << "000AH" << "3" << "1f" << 0 << "1fH";
    QTest::newRow("five hex digits become 0000H") << "000AH" << "3" << "12345" << 0 << "0000H";
    QTest::newRow("hex with H stays") << "000AH" << "3" << "00AH" << 0 << "00AH";
}

void TestDataPointTools::addDialogChecksCountAndStartAddress()
{
    QFETCH(QString, given);
    QFETCH(QString, count);
    QFETCH(QString, addr);
    QFETCH(int, refusal);
    QFETCH(QString, addrRead);
    ToastRecorder objToasts;
    CDlgAddDevData objDlg(DATA_BLOCK_INPUT_REGS, given);
    QCOMPARE(objDlg.GetStartAddrText(), given);
    QCOMPARE(int(objDlg.GetCount()), 1);
    QCOMPARE(int(objDlg.GetBlock()), int(DATA_BLOCK_INPUT_REGS));
    // Column 1 holds the values: the count is in row 0 and the start address in row 2.
    objDlg.Table()->item(0, 1)->setText(count);
    objDlg.Table()->item(2, 1)->setText(addr);
    // Read before slCheckValue(), which shows that the cell corrects itself on entry and not on
    // confirmation.
    QCOMPARE(objDlg.GetStartAddrText(), addrRead);
    objDlg.slCheckValue();
    if (refusal == 0) {
        QCOMPARE(objDlg.result(), int(QDialog::Accepted));
        QCOMPARE(objToasts.count(), 0);
        QCOMPARE(QString::number(objDlg.GetCount()), count);
    } else {
        // Rejected is also the result a fresh dialog has, so this says that it was not accepted;
        // the message below proves the refusal.
        QCOMPARE(objDlg.result(), int(QDialog::Rejected));
        QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(refusal)});
    }
}

void TestDataPointTools::addDialogMakesPointsBehindTheRows_data()
{
    QTest::addColumn<int>("seeded");
    QTest::addColumn<int>("uiMode");
    QTest::addColumn<int>("srcRow");
    QTest::addColumn<QString>("offeredAddr");
    QTest::addColumn<int>("offeredBlock");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<int>>("addrs");
    QTest::addColumn<int>("newBlock");
    // srcRow -1 means that there is no row to follow; the dialog then offers address 0 and the
    // points start at row 0. An empty addr keeps the offered address, and an empty count cancels
    // the dialog.
    QTest::newRow("empty table, three points") << 0 << 0 << -1 << "0" << 2 << "3" << "" << 2 << QList<int>{0, 1, 2}
                                               << 2;
    QTest::newRow("after the last row") << 2 << 0 << 1 << "2" << 2 << "2" << "" << 2 << QList<int>{0, 1, 2, 3} << 2;
    // The position follows the source row, not the address: 40 is stored between 0 and 1.
    QTest::newRow("after the first row goes below it") << 2 << 0 << 0 << "1" << 2 << "1" << "40" << 2
                                                       << QList<int>{0, 40, 1} << 2;
    QTest::newRow("coils from 100") << 1 << 0 << 0 << "1" << 2 << "5" << "100" << 0
                                    << QList<int>{0, 100, 101, 102, 103, 104} << 0;
    // Mode 1 offers the address with an H, and "1f" is then read as hexadecimal: 31 and 32.
    QTest::newRow("hexadecimal addresses") << 2 << 1 << 1 << "0002H" << 2 << "2" << "1f" << 2
                                           << QList<int>{0, 1, 31, 32} << 2;
    QTest::newRow("cancelled") << 2 << 0 << 1 << "2" << 2 << "" << "" << 2 << QList<int>{0, 1} << 2;
}

void TestDataPointTools::addDialogMakesPointsBehindTheRows()
{
    QFETCH(int, seeded);
    QFETCH(int, uiMode);
    QFETCH(int, srcRow);
    QFETCH(QString, offeredAddr);
    QFETCH(int, offeredBlock);
    QFETCH(QString, count);
    QFETCH(QString, addr);
    QFETCH(int, block);
    QFETCH(QList<int>, addrs);
    QFETCH(int, newBlock);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(m_nMaster, stDevice);
    // Written to the store before the table loads the device, so that the dialog offers addresses
    // in this notation.
    stDevice.AddrUIMode = quint16(uiMode);
    SetDeviceAdvCfg(stDevice);
    SeedPoints(m_nMaster, seeded);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    QString strOfferedAddr;
    int nOfferedBlock = -1;
    // Runs while AddNewDataCfgs() waits in its dialog. It notes what was offered before changing
    // anything, and its return value becomes the answer of the dialog.
    objPrompts.onDialog([&](QDialog *pDlg) {
        auto *pAdd = qobject_cast<CDlgAddDevData *>(pDlg);
        strOfferedAddr = pAdd->GetStartAddrText();
        nOfferedBlock = pAdd->GetBlock();
        if (count.isEmpty())
            return int(QDialog::Rejected);
        pAdd->Table()->item(0, 1)->setText(count);
        if (!addr.isEmpty())
            pAdd->Table()->item(2, 1)->setText(addr);
        // The block number serves as list index, so the box must list the blocks in the order of
        // their numbers.
        pAdd->BlockBox()->setCurrentIndex(block);
        // The dialog's own check decides: a refused entry would come back as Rejected and add no
        // points.
        pAdd->slCheckValue();
        return pAdd->result();
    });
    // With -1 as insertion row the dialog is opened; a real row, as in
    // copyInsertedBeforeOrAfterRow(), inserts a copy without asking.
    objTable.AddNewDataCfgs(srcRow, -1, QString());
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(strOfferedAddr, offeredAddr);
    QCOMPARE(nOfferedBlock, offeredBlock);
    QCOMPARE(StoredAddrs(m_nMaster), addrs);
    QCOMPARE(objTable.Table()->rowCount(), addrs.size());
    const QList<DEVICE_DATA_PARA_S> lstData = Stored(m_nMaster);
    // A set drops repeats, so equal sizes prove that no two points share an ID.
    QSet<quint32> objIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        objIDs.insert(stData.ID);
    QCOMPARE(objIDs.size(), lstData.size());
    if (lstData.size() > seeded) {
        // The first new point sits right below the source row; for srcRow -1 that is row 0. The
        // cancelled row never gets here.
        const DEVICE_DATA_PARA_S &stNew = lstData.at(srcRow + 1);
        QCOMPARE(int(stNew.BLOCK), newBlock);
        // The dialog offered holding registers, the block of the source row. Choosing coils must
        // also turn type, display and bit count into those of a single bit.
        if (IsBitBlock(stNew.BLOCK)) {
            QCOMPARE(int(stNew.PrtcTYPE), int(PRTC_TYPE_BIT));
            QCOMPARE(int(stNew.ShowType), int(SHOW_TYPE_BINARY));
            QCOMPARE(int(stNew.BitNum), 1);
        }
    }
}

void TestDataPointTools::copyInsertedBeforeOrAfterRow_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitNum");
    QTest::addColumn<int>("addr");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("copyAddr");
    // The copy moves by the size of its source: 10 becomes 11 or 9. Two registers at 1 stop at 0,
    // and a bit field stays in register 10.
    QTest::newRow("after a register at 10") << 1 << 16 << 10 << true << 11;
    QTest::newRow("before a register at 10") << 1 << 16 << 10 << false << 9;
    QTest::newRow("before two registers at 1") << 2 << 32 << 1 << false << 0;
    QTest::newRow("after a bit field") << 1 << 8 << 10 << true << 10;
}

void TestDataPointTools::copyInsertedBeforeOrAfterRow()
{
    QFETCH(int, size);
    QFETCH(int, bitNum);
    QFETCH(int, addr);
    QFETCH(bool, after);
    QFETCH(int, copyAddr);
    DEVICE_DATA_PARA_S stSrc = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, quint16(addr), quint16(size), 0,
                                                       quint16(bitNum), "Src");
    storefixture::AppendDataPoints(m_nMaster, {stSrc, RegisterPoint(50, 1, "Other")});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    // The source is row 0 either way. Insertion row 1 puts the copy below it; insertion row 0
    // gives the copy its place and pushes the source down to row 1.
    objTable.AddNewDataCfgs(0, after ? 1 : 0, QString("Pumps"));
    QCOMPARE(objPrompts.seen().size(), 0);
    const int nCopyRow = after ? 1 : 0;
    const QList<DEVICE_DATA_PARA_S> lstData = Stored(m_nMaster);
    QCOMPARE(lstData.size(), 3);
    QCOMPARE(int(lstData.at(nCopyRow).Addr), copyAddr);
    QCOMPARE(lstData.at(nCopyRow).Name, QString("Src"));
    // The copy belongs to exactly the group passed in.
    QCOMPARE(lstData.at(nCopyRow).GROUPS, QStringList{"Pumps"});
    QCOMPARE(Cell(objTable, nCopyRow, MB_COL_ADDR), QString::number(copyAddr));
    // The row shown must carry the ID of the stored copy, or later edits in that row would reach
    // another point.
    QCOMPARE(Cell(objTable, nCopyRow, MB_COL_ID), QString::number(lstData.at(nCopyRow).ID));
}

void TestDataPointTools::pickerChangesRowsThroughTheRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QList<int>>("expected"); // Size, BitOffset, BitNum, PrtcTYPE, ShowType of both rows
    // Row 0: two-register Float point; row 1: a coil.
    QTest::newRow("both to coils") << int(MB_COL_BLOCK) << GetEnumName(1, DATA_BLOCK_COILS)
                                   << QList<int>{1, 0, 1, 4, 1, 1, 0, 1, 4, 1};
    // The Float point is already in this block and stays as it was; the coil grows from 1 to 16
    // bits and gets type 1.
    QTest::newRow("both to holding") << int(MB_COL_BLOCK) << GetEnumName(1, DATA_BLOCK_HOLDING_REGS)
                                     << QList<int>{2, 0, 32, 2, 0, 1, 0, 16, 1, 1};
    // Only the Float point can become Bytes, and its display changes along with it, from 0 to 4.
    // The coil keeps all five numbers.
    QTest::newRow("both to Bytes") << int(MB_COL_TRANS_TYPE) << GetEnumName(2, PRTC_TYPE_BYTES)
                                   << QList<int>{2, 0, 32, 3, 4, 1, 0, 1, 4, 1};
    // Neither point can be shown as HEX, so the choice is skipped for both and every number stays.
    QTest::newRow("both shown as HEX") << int(MB_COL_UI_TYPE) << GetEnumName(0, SHOW_TYPE_HEX)
                                       << QList<int>{2, 0, 32, 2, 0, 1, 0, 1, 4, 1};
}

void TestDataPointTools::pickerChangesRowsThroughTheRules()
{
    QFETCH(int, column);
    QFETCH(QString, choice);
    QFETCH(QList<int>, expected);
    DEVICE_DATA_PARA_S stFlow = RegisterPoint(4, 2, "Flow");
    stFlow.PrtcTYPE = PRTC_TYPE_FLOAT;
    stFlow.ShowType = SHOW_TYPE_FLOAT;
    DEVICE_DATA_PARA_S stCoil = storefixture::DataPoint(DATA_BLOCK_COILS, 9, 1, 0, 1, "Valve");
    storefixture::AppendDataPoints(m_nMaster, {stFlow, stCoil});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {0, 1}, column);
    ScriptedPrompts objPrompts;
    // The picker appears once for both rows; its one choice is then tried on each point
    // separately.
    objPrompts.onDialog([&choice](QDialog *pDlg) {
        ClickChoice(pDlg, choice);
        return int(QDialog::Accepted);
    });
    objTable.slBatchModify();
    QList<int> objGot;
    for (const DEVICE_DATA_PARA_S &stData : Stored(m_nMaster))
        objGot << stData.Size << stData.BitOffset << stData.BitNum << stData.PrtcTYPE << stData.ShowType;
    QCOMPARE(objGot, expected);
}

void TestDataPointTools::singleRowPickerOffersFittingChoices_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitNum");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("offered");
    // Eighty bits fit no number type, so only Bytes remains.
    QTest::newRow("five registers: only Bytes") << 5 << 80 << int(MB_COL_TRANS_TYPE)
                                               << QStringList{GetEnumName(2, PRTC_TYPE_BYTES)};
    QTest::newRow("one register: no Float, no BIT")
        << 1 << 16 << int(MB_COL_TRANS_TYPE)
        << QStringList{GetEnumName(2, PRTC_TYPE_INT), GetEnumName(2, PRTC_TYPE_UINT), GetEnumName(2, PRTC_TYPE_BYTES)};
    QTest::newRow("bit field: INT and UINT") << 1 << 8 << int(MB_COL_TRANS_TYPE)
        << QStringList{GetEnumName(2, PRTC_TYPE_INT), GetEnumName(2, PRTC_TYPE_UINT)};
    // HEX and Bytes are not on offer for eight bits of a register.
    QTest::newRow("bit field shown as Enum among others")
        << 1 << 8 << int(MB_COL_UI_TYPE)
        << QStringList{GetEnumName(0, SHOW_TYPE_FLOAT), GetEnumName(0, SHOW_TYPE_BINARY), GetEnumName(0, SHOW_TYPE_DEC),
                       GetEnumName(0, SHOW_TYPE_STRING), GetEnumName(0, SHOW_TYPE_ENUM)};
}

void TestDataPointTools::singleRowPickerOffersFittingChoices()
{
    QFETCH(int, size);
    QFETCH(int, bitNum);
    QFETCH(int, column);
    QFETCH(QStringList, offered);
    DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, quint16(size), 0,
                                                        quint16(bitNum), "Block");
    // The point starts with a type and display that suit its size, so the picker opens on a
    // consistent point.
    stData.PrtcTYPE = size == 5 ? PRTC_TYPE_BYTES : PRTC_TYPE_UINT;
    stData.ShowType = size == 5 ? SHOW_TYPE_BYTES : SHOW_TYPE_DEC;
    storefixture::AppendDataPoints(m_nMaster, {stData});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    QStringList objOffered;
    objPrompts.onDialog([&objOffered](QDialog *pDlg) {
        objOffered = EnabledChoices(pDlg);
        return int(QDialog::Rejected);
    });
    // Editing one cell opens the picker for that row alone, so the choices can be cut to what fits
    // this point. The dialog is rejected, as only the offer matters.
    objTable.EditCell(0, column);
    QCOMPARE(objOffered, offered);
}

void TestDataPointTools::pickerWithoutChoiceChangesNothing_data()
{
    QTest::addColumn<int>("column");
    for (int nColumn : {MB_COL_BLOCK, MB_COL_TRANS_TYPE, MB_COL_UI_TYPE, MB_COL_BYTE_ORDER, MB_COL_WORD_ORDER})
        QTest::newRow(qPrintable(QString::number(nColumn))) << nColumn;
}

void TestDataPointTools::pickerWithoutChoiceChangesNothing()
{
    QFETCH(int, column);
    DEVICE_DATA_PARA_S stData = RegisterPoint(3, 2, "Level");
    stData.PrtcTYPE = PRTC_TYPE_INT;
    storefixture::AppendDataPoints(m_nMaster, {stData, RegisterPoint(7, 2, "Speed")});
    // The stored points serve as reference, so the test need not know their default byte and word
    // order.
    const QList<DEVICE_DATA_PARA_S> lstBefore = Stored(m_nMaster);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    SelectCells(objTable, {0, 1}, column);
    ScriptedPrompts objPrompts;
    // OK forced while no choice is checked.
    objPrompts.onDialog([](QDialog *pDlg) {
        for (QAbstractButton *pButton : pDlg->findChildren<QAbstractButton *>()) {
            // Qt does not let the checked button of an exclusive set be unchecked; exclusivity has
            // to go first or the current choice would remain.
            pButton->setAutoExclusive(false);
            pButton->setChecked(false);
        }
        return int(QDialog::Accepted);
    });
    objTable.slBatchModify();
    // Without this check the test would also pass if no picker had opened at all.
    QCOMPARE(objPrompts.seen().size(), 1);
    const QList<DEVICE_DATA_PARA_S> lstAfter = Stored(m_nMaster);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(lstAfter.at(i).BLOCK, lstBefore.at(i).BLOCK);
        QCOMPARE(lstAfter.at(i).PrtcTYPE, lstBefore.at(i).PrtcTYPE);
        QCOMPARE(lstAfter.at(i).ShowType, lstBefore.at(i).ShowType);
        QCOMPARE(lstAfter.at(i).ByteOder, lstBefore.at(i).ByteOder);
        QCOMPARE(lstAfter.at(i).WordOder, lstBefore.at(i).WordOder);
    }
}

void TestDataPointTools::enumDisplayTypeTakesEditedEntries_data()
{
    QTest::addColumn<bool>("slave");
    QTest::addColumn<bool>("editorOk");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("written");
    // written is the text sent out for each point; an empty text means that nothing may be sent.
    QTest::newRow("master") << false << true << true << "";
    QTest::newRow("slave becomes Fixed Off") << true << true << true << "Off";
    QTest::newRow("editor cancelled") << true << false << false << "";
}

void TestDataPointTools::enumDisplayTypeTakesEditedEntries()
{
    QFETCH(bool, slave);
    QFETCH(bool, editorOk);
    QFETCH(bool, changed);
    QFETCH(QString, written);
    const quint32 nDeviceID = slave ? m_nSlave : m_nMaster;
    DEVICE_DATA_PARA_S stRun = RegisterPoint(0, 1, "Run");
    // Starts away from 0 so that the switch to strategy 0 can be seen on the slave, and its
    // absence after a cancel.
    stRun.VALUE.Stategy = 3;
    storefixture::AppendDataPoints(nDeviceID, {stRun, RegisterPoint(1, 1, "Stop")});
    const QList<DEVICE_DATA_PARA_S> lstBefore = Stored(nDeviceID);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nDeviceID);
    SelectCells(objTable, {0, 1}, MB_COL_UI_TYPE);
    // Has to listen before the action, as a QSignalSpy records only what is emitted after it was
    // made.
    QSignalSpy objWrites(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteData);
    ScriptedPrompts objPrompts;
    // The two answers are used in the order they are queued: first the display picker, then the
    // enumeration editor it leads to.
    objPrompts.onDialog([](QDialog *pDlg) {
        ClickChoice(pDlg, GetEnumName(0, SHOW_TYPE_ENUM));
        return int(QDialog::Accepted);
    });
    QString strEditorTitle;
    objPrompts.onDialog([&](QDialog *pDlg) {
        strEditorTitle = pDlg->windowTitle();
        // The entries are typed in even when the editor is then cancelled, so that case shows that
        // they are thrown away.
        FillEnums(qobject_cast<CDlgEnumCfg *>(pDlg), {{0, "Off"}, {1, "On"}});
        return int(editorOk ? QDialog::Accepted : QDialog::Rejected);
    });
    objTable.slBatchModify();
    QCOMPARE(strEditorTitle, GetMsgText(832));
    const QList<DEVICE_DATA_PARA_S> lstAfter = Stored(nDeviceID);
    for (int i = 0; i < 2; ++i) {
        const DEVICE_DATA_PARA_S &stData = lstAfter.at(i);
        // Cancelling the editor also takes back the display type picked before it.
        if (!changed) {
            QCOMPARE(stData.ShowType, lstBefore.at(i).ShowType);
            QCOMPARE(stData.ENUMS.size(), 0);
            QCOMPARE(stData.VALUE.Stategy, lstBefore.at(i).VALUE.Stategy);
            continue;
        }
        QCOMPARE(int(stData.ShowType), int(SHOW_TYPE_ENUM));
        // The editor opened once, yet both points carry the two entries.
        QCOMPARE(stData.ENUMS.size(), 2);
        QCOMPARE(stData.ENUMS.at(1).Name, QString("On"));
        if (slave) {
            // On a slave the point becomes fixed at the name of its first entry, so its value is
            // one the list contains.
            QCOMPARE(int(stData.VALUE.Stategy), 0);
            QCOMPARE(stData.VALUE.Coef_a, QString("Off"));
        }
    }
    // One write for each of the two points on the slave, none on the master or after a cancel.
    QCOMPARE(objWrites.count(), written.isEmpty() ? 0 : 2);
    for (const QList<QVariant> &objArgs : objWrites)
        QCOMPARE(objArgs.at(2).toString(), written);
}

void TestDataPointTools::bitOffsetShiftGoesThroughBitRules()
{
    // Offset and bit count of the three points are 2 and 4, 0 and 16, 3 and 2.
    storefixture::AppendDataPoints(m_nMaster, {storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 2, 4, "a"),
                                               storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 1, 1, 0, 16, "b"),
                                               storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 2, 1, 3, 2, "c")});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ScriptedPrompts objPrompts;
    QString strLabel;
    objPrompts.onDialog([&strLabel](QDialog *pDlg) {
        strLabel = pDlg->findChild<QLabel *>()->text();
        // The number is a shift added to each offset, not a new offset for all.
        pDlg->findChild<QLineEdit *>()->setText("13");
        return int(QDialog::Accepted);
    });
    SelectCells(objTable, {0, 1, 2}, MB_COL_BIT_OFFSET);
    objTable.slBatchModify();
    QCOMPARE(strLabel, QString("%1(%2)(%3)").arg(GetMsgText(988), GetMsgText(124), GetMsgText(127)));
    QList<int> objRanges;
    for (const DEVICE_DATA_PARA_S &stData : Stored(m_nMaster))
        objRanges << stData.BitOffset << stData.BitNum;
    // Shifted past the register the offset stops at bit 15; the counts
    // shrink to what the register still holds.
    QCOMPARE(objRanges, (QList<int>{15, 1, 13, 3, 15, 1}));
}

void TestDataPointTools::draggedBlockCellsInsertSelectedCopies()
{
    SeedPoints(m_nMaster, 3);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // Rows 1 and 2 are dropped on row 0; their copies go in above it, in the same order.
    objTable.DragCells({1, 2}, MB_COL_BLOCK, 0, MB_COL_BLOCK);
    QCOMPARE(StoredNames(m_nMaster), (QStringList{"P1", "P2", "P0", "P1", "P2"}));
    // The copies keep addresses 1 and 2, unlike those of AddNewDataCfgs(), which step on.
    QCOMPARE(StoredAddrs(m_nMaster), (QList<int>{1, 2, 0, 1, 2}));
    QCOMPARE(objTable.Table()->rowCount(), 5);
    // Several cells of a row can be selected, so the rows are gathered in a set.
    QSet<int> objSelectedRows;
    for (QTableWidgetItem *pItem : objTable.Table()->selectedItems())
        objSelectedRows.insert(pItem->row());
    // The selection has moved to the copies; their sources now sit in rows 3 and 4.
    QCOMPARE(objSelectedRows, (QSet<int>{0, 1}));
    // The name cell is selected too, so the selection is wider than the dragged column.
    QVERIFY(objTable.Table()->item(1, MB_COL_NAME)->isSelected());
}

void TestDataPointTools::draggedStrategyCopiesSimulationAfterAsking_data()
{
    QTest::addColumn<bool>("slave");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("copied");
    // questions counts the message boxes. A master is not even asked and copies nothing.
    QTest::newRow("slave, yes") << true << true << 1 << true;
    QTest::newRow("slave, no") << true << false << 1 << false;
    QTest::newRow("master") << false << true << 0 << false;
}

void TestDataPointTools::draggedStrategyCopiesSimulationAfterAsking()
{
    QFETCH(bool, slave);
    QFETCH(bool, yes);
    QFETCH(int, questions);
    QFETCH(bool, copied);
    const quint32 nDeviceID = slave ? m_nSlave : m_nMaster;
    DEVICE_DATA_PARA_S stSine = RegisterPoint(0, 1, "Sine");
    stSine.VALUE.Stategy = 3;
    stSine.VALUE.Coef_a = "50";
    stSine.VALUE.XInvl = 250;
    stSine.VALUE.datarry = QStringList{"1", "2"};
    DEVICE_DATA_PARA_S stFixed = RegisterPoint(1, 1, "Fixed");
    stFixed.VALUE.Coef_a = "7";
    const QList<quint32> objIDs = storefixture::AppendDataPoints(nDeviceID, {stSine, stFixed});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nDeviceID);
    ScriptedPrompts objPrompts;
    // The answer has to be in place before the drag, which opens the question and waits for it.
    yes ? objPrompts.answerYes() : objPrompts.answerNo();
    objTable.DragCells({0}, MB_COL_STRATEGY, 1, MB_COL_STRATEGY);
    QCOMPARE(objPrompts.boxTexts().size(), questions);
    if (questions > 0)
        QCOMPARE(objPrompts.boxTexts().first(), GetMsgText(450) + QString::number(objIDs.at(1)) + "?");
    const DEVICE_DATA_PARA_S stTarget = Stored(nDeviceID).at(1);
    // Comparing the test with copied covers both outcomes in one line: the value must arrive, or
    // must not.
    QCOMPARE(stTarget.VALUE.Stategy == 3, copied);
    QCOMPARE(stTarget.VALUE.XInvl == 250, copied);
    QCOMPARE(stTarget.VALUE.datarry == (QStringList{"1", "2"}), copied);
    // Only the simulation moves over. The target keeps its name, and no point is added, in
    // contrast to a drag in the block column.
    QCOMPARE(stTarget.Name, QString("Fixed"));
    QCOMPARE(Stored(nDeviceID).size(), 2);
}

void TestDataPointTools::enumEditorAddsAndRemovesRows()
{
    ToastRecorder objToasts;
    CDlgEnumCfg objDlg(GetMsgText(832), {{3, "Low", 0}, {7, "High", 0}});
    objDlg.slNewName();
    QList<DATA_ENUM_ITEM_S> lstItems;
    objDlg.GetEnumItems(lstItems);
    QCOMPARE(lstItems.size(), 3);
    // The suggested value is one above the existing 7, which keeps a new row from repeating a
    // value.
    QCOMPARE(lstItems.at(2).Value, 8);
    QVERIFY(lstItems.at(2).Name.isEmpty());
    // An empty name is refused; named, the list is taken.
    objDlg.slConfirm();
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    objDlg.Table()->item(2, 1)->setText("Trip");
    // No row ticked: Remove does nothing.
    objDlg.slDelName();
    QCOMPARE(objDlg.Table()->rowCount(), 3);
    objDlg.Table()->item(0, 0)->setCheckState(Qt::Checked);
    // Rows 0 and 2 go in one call. Removing the first shifts the others up, so the loop behind it
    // must still hit "Trip" and spare "High".
    objDlg.Table()->item(2, 0)->setCheckState(Qt::Checked);
    objDlg.slDelName();
    // The same list is passed again and must come back with one entry, so GetEnumItems() replaces
    // its content instead of adding to it.
    objDlg.GetEnumItems(lstItems);
    QCOMPARE(lstItems.size(), 1);
    QCOMPARE(lstItems.first().Name, QString("High"));
    objDlg.Table()->item(0, 0)->setCheckState(Qt::Checked);
    objDlg.slDelName();
    // An enumeration without rows is refused, whereas nameEditorKeepsNamesAsTyped() shows an empty
    // name list being taken.
    objDlg.slConfirm();
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    objDlg.slNewName();
    // With no row left to count on from, the suggestion starts at 0.
    QCOMPARE(objDlg.Table()->item(0, 0)->text(), QString("0"));
    objDlg.Table()->item(0, 1)->setText("Idle");
    objDlg.slConfirm();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    QTRY_COMPARE(objToasts.shown().value(0), GetMsgText(830));
    // Messages are expected in the order of the refusals. The second gets up to ten seconds, twice
    // the usual wait; value() gives an empty text until it is there.
    QTRY_COMPARE_WITH_TIMEOUT(objToasts.shown().value(1), GetMsgText(829), 10000);
}

void TestDataPointTools::nameEditorKeepsNamesAsTyped()
{
    ToastRecorder objToasts;
    CDlgNamesCfg objDlg(QStringLiteral("Types"), {"A", "B"});
    objDlg.slNewName();
    objDlg.Table()->item(2, 0)->setText("A ");
    // Nothing is ticked, so all three names must survive.
    objDlg.slDelName();
    QStringList lstNames;
    objDlg.GetNames(lstNames);
    QCOMPARE(lstNames, (QStringList{"A", "B", "A "}));
    objDlg.slConfirm();
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    // The first confirmation left Accepted behind; without the reset, the check after the refused
    // one would read that old result.
    objDlg.setResult(QDialog::Rejected);
    objDlg.Table()->item(2, 0)->setText("A");
    objDlg.slConfirm();
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    // The list holds exactly one message, so the first confirmation showed none.
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(646)});
    // Every row ticked: the list empties, and an empty list is taken.
    for (int nRow = 0; nRow < 3; ++nRow)
        objDlg.Table()->item(nRow, 0)->setCheckState(Qt::Checked);
    objDlg.slDelName();
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    objDlg.slConfirm();
    // The result was still Rejected from the repeat, so Accepted can only come from this
    // confirmation.
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
}

void TestDataPointTools::parsedFrameFillsValueColumn_data()
{
    // Points in row order: coils at 0, 1, 2 and 16; registers at 100, 101
    // and a two-register point at 101.
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("addrOffset");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("deviceGone");
    const QStringList objNone{"--", "--", "--", "--", "--", "--", "--"};
    // Starts from a column of "--" and fills in the given rows, so every row not named is checked
    // for staying empty.
    auto with = [&objNone](std::initializer_list<QPair<int, QString>> lstSet) {
        QStringList objValues = objNone;
        for (const auto &stSet : lstSet)
            objValues[stSet.first] = stSet.second;
        return objValues;
    };
    // fromHex() skips characters that are not hex digits, so the blanks in some frames only group
    // the bytes.
    auto pdu = [](const char *pHex) { return QByteArray::fromHex(pHex); };
    // Coils are packed from the lowest bit up: 05 is binary 101, which gives 1, 0, 1 for coils 0
    // to 2.
    QTest::newRow("01 01 05 at 0") << pdu("010105") << 0 << 0 << 0 << with({{0, "1"}, {1, "0"}, {2, "1"}}) << false;
    // The third byte begins at coil 16, and its lowest bit fills row 3.
    QTest::newRow("01 03 05 00 01 at 0") << pdu("0103050001") << 0 << 0 << 0
                                      << with({{0, "1"}, {1, "0"}, {2, "1"}, {3, "1"}}) << false;
    // The registers reach 100 and 101. The pair needs 101 and 102, so it stays empty instead of
    // showing half a value.
    QTest::newRow("03 04 00 0A 00 0B at 100") << pdu("0304000a000b") << 100 << 0 << 0
                                              << with({{4, "10"}, {5, "11"}}) << false;
    // The frame now covers 99 and 100, so register 100 gets the second value, 11.
    QTest::newRow("same with AddrOffset 1") << pdu("0304000a000b") << 100 << 1 << 0 << with({{4, "11"}}) << false;
    QTest::newRow("one register leaves the pair out") << pdu("0302000a") << 100 << 0 << 0 << with({{4, "10"}}) << false;
    // The first register is the low word of the pair: 2 * 65536 + 1 = 131073.
    QTest::newRow("two registers at 101") << pdu("03040001 0002") << 101 << 0 << 0
                                          << with({{5, "1"}, {6, "131073"}}) << false;
    QTest::newRow("05 coil on") << pdu("050010ff00") << 0 << 0 << 0 << with({{3, "1"}}) << false;
    QTest::newRow("05 coil off") << pdu("0500100000") << 0 << 0 << 0 << with({{3, "0"}}) << false;
    // A single coil is written with FF00 or 0000; any other value is shown as it stands, in
    // hexadecimal.
    QTest::newRow("05 other value") << pdu("0500101234") << 0 << 0 << 0 << with({{3, "0X1234"}}) << false;
    // 0x0065 is register 101. The pair at 101 stays empty, since one register does not cover it.
    QTest::newRow("06 register") << pdu("0600650007") << 0 << 0 << 0 << with({{5, "7"}}) << false;
    QTest::newRow("0F three coils") << pdu("0f0000000301 05") << 0 << 0 << 0
                                    << with({{0, "1"}, {1, "0"}, {2, "1"}}) << false;
    QTest::newRow("10 two registers") << pdu("1000640002040001 0002") << 0 << 0 << 0
                                      << with({{4, "1"}, {5, "2"}}) << false;
    // 449 stands for a byte count that cannot be right, 447 for a frame shorter than it announces.
    QTest::newRow("03 odd byte count") << pdu("0303000a00") << 100 << 0 << 449 << objNone << false;
    QTest::newRow("03 truncated") << pdu("0304000a") << 100 << 0 << 447 << objNone << false;
    QTest::newRow("01 without data") << pdu("0101") << 0 << 0 << 447 << objNone << false;
    QTest::newRow("05 truncated") << pdu("050010ff") << 0 << 0 << 447 << objNone << false;
    QTest::newRow("0F truncated") << pdu("0f00000010 02 ff") << 0 << 0 << 447 << objNone << false;
    QTest::newRow("10 odd byte count") << pdu("100000000203000100") << 0 << 0 << 449 << objNone << false;
    // Two registers need four bytes, but the frame says two.
    QTest::newRow("10 byte count not twice the quantity")
        << pdu("1000000002020001") << 0 << 0 << 449 << objNone << false;
    QTest::newRow("10 four bytes announced, two present")
        << pdu("1000000002040001") << 0 << 0 << 447 << objNone << false;
    // 446 covers a function code that is not handled and also an empty frame, which has none.
    QTest::newRow("function 07") << pdu("0700") << 0 << 0 << 446 << objNone << false;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 446 << objNone << false;
    QTest::newRow("no point in range") << pdu("0302000a") << 500 << 0 << 448 << objNone << false;
    // The frame is sound and address 0 exists, but only as a coil; points of another block do not
    // count, hence 448.
    QTest::newRow("no discrete inputs") << pdu("020101") << 0 << 0 << 448 << objNone << false;
    QTest::newRow("offset moves the frame out") << pdu("0302000a") << 65535 << -1 << 448 << objNone << false;
    // The table's device has gone from the store meanwhile.
    QTest::newRow("device record gone") << pdu("0304000a000b") << 100 << 0 << 445 << objNone << true;
}

void TestDataPointTools::parsedFrameFillsValueColumn()
{
    QFETCH(QByteArray, pdu);
    QFETCH(int, start);
    QFETCH(int, addrOffset);
    QFETCH(int, refusal);
    QFETCH(QStringList, values);
    QFETCH(bool, deviceGone);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(m_nMaster, stDevice);
    stDevice.AddrOffset = qint16(addrOffset);
    SetDeviceAdvCfg(stDevice);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // Fixes the row numbers the expected values refer to: coils in rows 0 to 3, then R100, R101
    // and Pair in rows 4 to 6.
    for (quint16 nAddr : {0, 1, 2, 16})
        lstPoints << storefixture::DataPoint(DATA_BLOCK_COILS, nAddr, 1, 0, 1, QString("C%1").arg(nAddr));
    lstPoints << RegisterPoint(100, 1, "R100") << RegisterPoint(101, 1, "R101") << RegisterPoint(101, 2, "Pair");
    lstPoints.last().PrtcTYPE = PRTC_TYPE_UINT;
    storefixture::AppendDataPoints(m_nMaster, lstPoints);
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // Deleted only after the table has loaded the device, so its seven rows are still there and
    // must stay empty.
    if (deviceGone)
        DeleteDeviceCfg(m_nMaster);
    // The answer is a text for the caller: "OK", or the message that explains the refusal.
    const QString strAnswer = objTable.slParseRawFrame(quint16(start), pdu);
    QCOMPARE(strAnswer, refusal == 0 ? QString("OK") : GetMsgText(refusal));
    QStringList objShown;
    for (int nRow = 0; nRow < objTable.Table()->rowCount(); ++nRow)
        objShown << Cell(objTable, nRow, MB_COL_VALUE);
    QCOMPARE(objShown, values);
}

void TestDataPointTools::parseDialogClosesOnlyOnSuccess()
{
    storefixture::AppendDataPoints(m_nMaster, {RegisterPoint(100, 1, "R100")});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ToastRecorder objToasts;
    ScriptedPrompts objPrompts;
    // -1 is neither Accepted nor Rejected, so a script that never ran cannot pass for a refusal.
    int nResultAfterBadPdu = -1;
    objPrompts.onDialog([&](QDialog *pDlg) {
        auto *pSubmit = pDlg->findChild<QPushButton *>();
        pDlg->findChild<QSpinBox *>()->setValue(100);
        // Function 07 is refused, and the dialog must stay open for the second try below.
        pDlg->findChild<QTextEdit *>()->setPlainText("07 00 01");
        pSubmit->click();
        nResultAfterBadPdu = pDlg->result();
        // Two data bytes, 0x04D2 = 1234, for the register at the start address 100 set above.
        pDlg->findChild<QTextEdit *>()->setPlainText("03 02 04 D2");
        pSubmit->click();
        return pDlg->result();
    });
    objTable.slShowDlgParseFrame();
    QCOMPARE(objPrompts.seen().size(), 1);
    // Taken between the two tries, since the final result would hide whether the bad frame had
    // closed the dialog.
    QCOMPARE(nResultAfterBadPdu, int(QDialog::Rejected));
    QTRY_COMPARE(objToasts.shown().value(0), GetMsgText(446));
    QCOMPARE(Cell(objTable, 0, MB_COL_VALUE), QString("1234"));
}

QTEST_MAIN(TestDataPointTools)
#include "tst_datapointtools.moc"

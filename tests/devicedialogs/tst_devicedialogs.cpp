// The device dialogs on a project-store fixture: the simulation editor's
// rows, corrections and read-back, the advanced parameters and their copy
// to other devices, the frame test window's commands, rights and sending,
// the scaling assistant from the data table, and screenshots of each.

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "app/utility.h"
#include "comm/runtimerecords.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgcoefassit.h"
#include "devcfg/advpararules.h"
#include "devcfg/dlgdevadvpara.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgselfdef.h"
#include "devcfg/dlgsimuldata.h"
#include "devcfg/simulrules.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/simulation.h"
#include "devcfgbasic/toastrecorder.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "widgets/dlgitemsel.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/customplot.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QComboBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

namespace {

// Reads argument 0 of each recorded siProcCtrlCMD as the device ID and argument 1 as the command,
// and keeps the order they were emitted in. A test can therefore compare the whole sequence one
// device received, or count a single command, without the other devices' traffic getting in.
QList<int> Commands(const QSignalSpy &objSpy, quint32 nDeviceID)
{
    QList<int> objCmds;
    for (const QList<QVariant> &objArgs : objSpy) {
        if (objArgs.at(0).toUInt() == nDeviceID)
            objCmds << objArgs.at(1).toInt();
    }
    return objCmds;
}

// Builds a point whose coefficients suit the given strategy. Coefficients a case doesn't set, and
// those of a strategy with no case, stay as storefixture::DataPoint left them. Tests overwrite
// single fields afterwards to reach an edge value.
DEVICE_DATA_PARA_S SimulPoint(quint16 nStrategy, int nShowType = SHOW_TYPE_FLOAT)
{
    DEVICE_DATA_PARA_S stData = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 2, 0, 32, "Level");
    stData.ShowType = quint16(nShowType);
    stData.VALUE.Stategy = nStrategy;
    stData.VALUE.XInvl = 1000;
    switch (nStrategy) {
    // Coefficients are texts in the record, so the tests compare them as written: "1" and "1.0"
    // are different results.
    case SIMUL_FIXED:
        stData.VALUE.Coef_a = "12.5";
        break;
    case SIMUL_LINE:
        stData.VALUE.Coef_a = "0";
        stData.VALUE.Coef_b = "100";
        stData.VALUE.Coef_c = "1";
        break;
    case SIMUL_PARABOLA:
        stData.VALUE.Coef_a = "80";
        stData.VALUE.Coef_b = "0.2";
        stData.VALUE.Coef_c = "10";
        stData.VALUE.Coef_d = "1";
        break;
    case SIMUL_SINE:
        stData.VALUE.Coef_a = "40";
        stData.VALUE.Coef_b = "1";
        stData.VALUE.Coef_c = "50";
        stData.VALUE.Coef_d = "0";
        break;
    case SIMUL_SQUARE:
        stData.VALUE.Coef_a = "10";
        stData.VALUE.Coef_b = "0.5";
        stData.VALUE.Coef_c = "60";
        stData.VALUE.Coef_d = "0.25";
        break;
    case SIMUL_PRESET:
        stData.VALUE.datarry = QStringList{"5", "20", "12", "30"};
        break;
    default:
        break;
    }
    // Upper and lower limit differ, so a dialog that swapped the two on read-back would fail
    // simulRowsFollowStrategy.
    stData.VALUE.MaxValue = 1000;
    stData.VALUE.MinValue = -1000;
    return stData;
}

// The device selection lists the devices of channels the program runs, and
// none run here: the answer is given as the ticked list it would return.
void TickDevices(QDialog *pSel, const QList<quint32> &objIDs)
{
    // pSel has to be the selection dialog that slSynDevice opens. The cast result is used
    // directly, so this helper belongs only in handlers that answer that dialog.
    auto *pItems = qobject_cast<CDlgItemSel *>(pSel);
    QList<SEL_ITEM_S> objItems;
    for (quint32 nID : objIDs)
        objItems.append({QString::number(nID), GetDeviceName(nID), true});
    pItems->SetItems(objItems);
}

// Stands in for a user's edit: the new text goes into the value column (1; column 0 holds the
// labels) and siCellEdited is then emitted by hand. The text must be in place first, so that a
// slot reading the cell on the signal finds the new value and can correct it.
void EditCell(CKvTableWidget *pTable, int nRow, const QString &strText)
{
    pTable->item(nRow, 1)->setText(strText);
    emit pTable->siCellEdited(nRow, 1);
}

} // namespace

// Each test starts from the same three devices, which init() seeds afresh, while the device
// manager thread is shared by the whole run. Tests may therefore change the store and the user's
// rights freely without putting them back.
class TestDeviceDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test gives these three names a meaning: initTestCase runs once before the first test,
    // init before each test or data row, and cleanupTestCase once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // A slot ending in _data isn't a test itself. It fills the table from which the slot of the
    // same name runs once per row.
    void simulRowsFollowStrategy_data();
    void simulRowsFollowStrategy();
    void simulEditsAreCorrected();
    void simulNumberCellsTakeNumbersOnly_data();
    void simulNumberCellsTakeNumbersOnly();
    void simulEmptyDataSetReadsBackEmpty();
    void simulStrategyChoicesByShowType_data();
    void simulStrategyChoicesByShowType();
    void simulExampleHasThousandPoints();
    void simulExampleStartsAtMidnight();
    void simulFromSlaveTableIsStored();
    void advancedClampsAndReadBack();
    void advancedSlaveKeepsPolling();
    void advancedCopiesToOtherDevices();
    void advancedRefusedForNormalUser();
    void advancedDeviceChoiceCancelledEmpties();
    void frameTestAddRemoveIDs();
    void frameTestNormalUserCannotEdit();
    void frameTestNothingToSend();
    void frameTestSendOnceAndLoop();
    void frameTestResponseTimesAndCurve();
    void scalingDialogResults();
    void scalingFromTableStoresGainOffset();
    void screenshots();

private:
    CDeviceMgrThread m_objThread;
    // The IDs are valid for the current test only, as init() clears the store and assigns them
    // again.
    quint32 m_nMaster = 0;
    quint32 m_nMaster2 = 0;
    quint32 m_nSlave = 0;
};

// One-time setup. The meta types are registered before the thread starts, so that runtime records
// can travel in queued signals from the first moment on.
void TestDeviceDialogs::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    m_objThread.start();
    // start() returns before the new thread has got going, so the flag is polled for up to 5 s.
    // Without the wait the first test could run ahead of the thread.
    QTRY_VERIFY_WITH_TIMEOUT(m_objThread.bStarted, 5000);
    // The result is dropped on purpose: the call makes sure the agent exists before a test
    // attaches a signal spy to it.
    CDeviceAgent::GetInstance();
}

// quit() asks the thread's event loop to end and wait() blocks for up to 5 s until it has. This
// comes before the store is cleared and before the member is destroyed, since Qt aborts the
// program when a QThread object is destroyed while still running.
void TestDeviceDialogs::cleanupTestCase()
{
    m_objThread.quit();
    m_objThread.wait(5000);
    ClearProjectCfg();
}

// Puts the store and the rights back to a known state. The administrator right is set again each
// time because some tests switch to the normal user and leave it so.
void TestDeviceDialogs::init()
{
    ClearProjectCfg();
    SetUserType(USER_TYPE_ADMIN);
    // The IDs come back in the order of the entries, so the text and the three assignments below
    // must stay in step. Tests also depend on the details: advancedCopiesToOtherDevices expects
    // the second device to be named "Valve" at address 2.
    const QList<quint32> objIDs = storefixture::SeedDevices("M NET2 1 =Pump; M NET2 2 =Valve; S NET3 1 =Sim");
    m_nMaster = objIDs.at(0);
    m_nMaster2 = objIDs.at(1);
    m_nSlave = objIDs.at(2);
}

void TestDeviceDialogs::simulRowsFollowStrategy_data()
{
    QTest::addColumn<int>("nStrategy");
    for (int nStrategy = 0; nStrategy <= 6; ++nStrategy)
        QTest::newRow(qPrintable(QString::number(nStrategy))) << nStrategy;
}

// Compares the dialog with the rule functions from simulrules.h instead of repeating a table of
// expected rows here, then checks that opening and reading back changes nothing.
void TestDeviceDialogs::simulRowsFollowStrategy()
{
    QFETCH(int, nStrategy);
    const DEVICE_DATA_PARA_S stData = SimulPoint(quint16(nStrategy));
    CDlgSimulData objDlg(&stData);
    for (int nRow = 0; nRow < SIMUL_ROW_COUNT; ++nRow)
        QCOMPARE(!objDlg.Table()->isRowHidden(nRow), IsSimulRowVisible(nStrategy, nRow));
    // The list holds one message number for each of the five rows that follow the strategy row, so
    // entry k belongs to table row 1 + k. A number of 0 or less means the row has no label and its
    // text must be empty.
    const QList<int> objLabels = GetSimulCoefLabels(nStrategy);
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(objDlg.Table()->item(1 + k, 0)->text(), objLabels.at(k) > 0 ? GetMsgText(objLabels.at(k)) : QString());
    }
    // An untouched dialog gives back what it was opened with.
    const DATA_SIMUL_PARA_S stBack = objDlg.GetSimulPara();
    QCOMPARE(int(stBack.Stategy), nStrategy);
    QCOMPARE(stBack.Coef_a, stData.VALUE.Coef_a);
    QCOMPARE(stBack.XInvl, stData.VALUE.XInvl);
    QCOMPARE(stBack.datarry, stData.VALUE.datarry);
    QCOMPARE(stBack.MaxValue, stData.VALUE.MaxValue);
    QCOMPARE(stBack.MinValue, stData.VALUE.MinValue);
}

// Follows corrections made at two moments: when the dialog opens on a bad record, and when a cell
// is edited.
void TestDeviceDialogs::simulEditsAreCorrected()
{
    DEVICE_DATA_PARA_S stData = SimulPoint(SIMUL_LINE);
    // A third coefficient of "0" isn't accepted for the line strategy; the dialog shows and
    // returns "1.0" in its place.
    stData.VALUE.Coef_c = "0";
    CDlgSimulData objDlg(&stData);
    CKvTableWidget *pTable = objDlg.Table();
    // Shown corrected at once.
    QCOMPARE(pTable->item(SIMUL_ROW_COEF_C, 1)->text(), QString("1.0"));
    // The order of the edits matters. With the maximum at 5, a minimum of 10 is above it, so the
    // cell just edited gives way and becomes 5. The maximum isn't raised, which is why both read
    // back as 5 below.
    EditCell(pTable, SIMUL_ROW_RANDOM_MAX, "5");
    EditCell(pTable, SIMUL_ROW_RANDOM_MIN, "10");
    QCOMPARE(pTable->item(SIMUL_ROW_RANDOM_MIN, 1)->text(), QString("5"));
    // A negative refresh interval is raised to 0. The 500 set afterwards is accepted as it stands
    // and is what the read-back returns.
    EditCell(pTable, SIMUL_ROW_REFRESH, "-3");
    QCOMPARE(pTable->item(SIMUL_ROW_REFRESH, 1)->text(), QString("0"));
    EditCell(pTable, SIMUL_ROW_REFRESH, "500");
    const DATA_SIMUL_PARA_S stBack = objDlg.GetSimulPara();
    QCOMPARE(stBack.Coef_c, QString("1.0"));
    QCOMPARE(stBack.MinRadom, 5.0);
    QCOMPARE(stBack.MaxRadom, 5.0);
    QCOMPARE(stBack.XInvl, 500u);
    // The record itself is never written.
    QCOMPARE(stData.VALUE.Coef_c, QString("0"));

    // The sine strategy replaces a first coefficient of "0" too, but with the text "1", not the
    // "1.0" used for the line.
    stData = SimulPoint(SIMUL_SINE);
    stData.VALUE.Coef_a = "0";
    CDlgSimulData objSine(&stData);
    QCOMPARE(objSine.GetSimulPara().Coef_a, QString("1"));
}

// Typed through the cell's own editor: a number cell lets no letter in,
// and a text that is no number when the editor closes changes nothing.
void TestDeviceDialogs::simulNumberCellsTakeNumbersOnly_data()
{
    QTest::addColumn<int>("nStrategy");
    QTest::addColumn<int>("nRow");
    QTest::addColumn<QString>("strTyped");   // typed key by key
    QTest::addColumn<QString>("strPasted");  // then set as a paste would, when not empty
    QTest::addColumn<QString>("strShown");
    // The expected text is the cell's old value wherever the edit ends without a number. Here each
    // letter is refused, the editor is left empty, and 1000 stays.
    QTest::newRow("refresh: letters never enter") << 1 << int(SIMUL_ROW_REFRESH) << "abc" << "" << "1000";
    // Keys are judged one at a time: from "2a5b0" the 2, 5 and 0 get in and the letters don't,
    // which leaves 250.
    QTest::newRow("refresh: digits among letters") << 1 << int(SIMUL_ROW_REFRESH) << "2a5b0" << "" << "250";
    QTest::newRow("refresh: pasted letters") << 1 << int(SIMUL_ROW_REFRESH) << "" << "abc" << "1000";
    QTest::newRow("max: a lone sign is kept out") << 1 << int(SIMUL_ROW_MAX) << "-" << "" << "100";
    // An exponent counts as a number and the cell keeps it as typed; it isn't rewritten as 2000.
    QTest::newRow("max: exponent") << 1 << int(SIMUL_ROW_MAX) << "2e3" << "" << "2e3";
    // The counterpart to the rows above: the fixed value is free text, so letters must get
    // through.
    QTest::newRow("fixed value takes text") << 0 << int(SIMUL_ROW_COEF_A) << "abc" << "" << "abc";
}

void TestDeviceDialogs::simulNumberCellsTakeNumbersOnly()
{
    QFETCH(int, nStrategy);
    QFETCH(int, nRow);
    QFETCH(QString, strTyped);
    QFETCH(QString, strPasted);
    QFETCH(QString, strShown);
    DEVICE_DATA_PARA_S stData = SimulPoint(quint16(nStrategy));
    // Sets the starting values that the data rows name as the unchanged result, 1000 for refresh
    // and 100 for the maximum. SimulPoint alone would give a maximum of 1000.
    stData.VALUE.XInvl = 1000;
    stData.VALUE.MaxValue = 100;
    CDlgSimulData objDlg(&stData);
    objDlg.show();
    // The cell editor is found through the application's focus widget, which exists only while one
    // of its windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&objDlg));
    CKvTableWidget *pTable = objDlg.Table();
    QTableWidgetItem *pItem = pTable->item(nRow, 1);
    pTable->setCurrentItem(pItem);
    pTable->editItem(pItem);
    auto *pEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(pEditor != nullptr);
    // Empties the editor first. Otherwise the row that types only letters would still hold a valid
    // 1000 when it closes, and would prove nothing about closing without a number.
    pEditor->selectAll();
    QTest::keyClick(pEditor, Qt::Key_Delete);
    QTest::keyClicks(pEditor, strTyped);
    // QLineEdit applies its validator to key presses, but setText() puts the text in regardless.
    // That is how an invalid text can still be there when the editor closes.
    if (!strPasted.isEmpty())
        pEditor->setText(strPasted);
    QTest::keyClick(pEditor, Qt::Key_Return);
    // Return keeps an editor whose text is no number open: the user leaves it.
    if (QApplication::focusWidget() == pEditor)
        pTable->setFocus();
    // Polled, because closing the editor and moving the focus may need a few rounds of the event
    // loop.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) == nullptr);
    QCOMPARE(pItem->text(), strShown);
    const DATA_SIMUL_PARA_S stBack = objDlg.GetSimulPara();
    // Only the interval is compared as a number. The maximum may be shown as "2e3", which a number
    // turned back into text wouldn't match.
    if (nRow == SIMUL_ROW_REFRESH)
        QCOMPARE(QString::number(stBack.XInvl), strShown);
}

// The "--" shown for an empty data set is a placeholder. It must not come back as a list with the
// single entry "--".
void TestDeviceDialogs::simulEmptyDataSetReadsBackEmpty()
{
    DEVICE_DATA_PARA_S stData = SimulPoint(SIMUL_PRESET);
    stData.VALUE.datarry.clear();
    CDlgSimulData objDlg(&stData);
    QCOMPARE(objDlg.Table()->item(SIMUL_ROW_DATA_SET, 1)->text(), QString("--"));
    QCOMPARE(objDlg.GetSimulPara().datarry, QStringList());
}

// Each list holds the positions of the choices that stay enabled for a show type. Text points lose
// some strategies and enum points lose more: 0, 4 and 6 against 0 and 6.
void TestDeviceDialogs::simulStrategyChoicesByShowType_data()
{
    QTest::addColumn<int>("nShowType");
    QTest::addColumn<QList<int>>("objEnabled");
    QTest::newRow("float") << int(SHOW_TYPE_FLOAT) << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("string") << int(SHOW_TYPE_STRING) << QList<int>{0, 4, 6};
    QTest::newRow("enum") << int(SHOW_TYPE_ENUM) << QList<int>{0, 6};
}

void TestDeviceDialogs::simulStrategyChoicesByShowType()
{
    QFETCH(int, nShowType);
    QFETCH(QList<int>, objEnabled);
    const DEVICE_DATA_PARA_S stData = SimulPoint(SIMUL_FIXED, nShowType);
    CDlgSimulData objDlg(&stData);
    QList<int> objSeen;
    ScriptedPrompts objPrompts;
    // The handler has to be in place before the double click below, because that call opens the
    // choice dialog and doesn't come back until it is answered.
    objPrompts.onDialog([&objSeen](QDialog *pDlg) {
        const QList<QAbstractButton *> objButtons = pDlg->findChildren<QAbstractButton *>();
        // Counts checkable buttons only, which leaves out plain push buttons. The counter also
        // advances on disabled choices, so that a button's position remains equal to its strategy
        // number; for a string point positions 1, 2, 3 and 5 are counted but not recorded.
        int nValue = 0;
        for (QAbstractButton *pButton : objButtons) {
            if (pButton->isCheckable()) {
                if (pButton->isEnabled())
                    objSeen << nValue;
                ++nValue;
            }
        }
        return int(QDialog::Rejected);
    });
    objDlg.slTblInfoDClicked(SIMUL_ROW_STRATEGY, 1);
    QCOMPARE(objSeen, objEnabled);
    // The choice dialog was rejected, so the strategy must still be the one the dialog opened
    // with.
    QCOMPARE(int(objDlg.CurrStrategy()), int(SIMUL_FIXED));
}

void TestDeviceDialogs::simulExampleHasThousandPoints()
{
    DEVICE_DATA_PARA_S stData = SimulPoint(SIMUL_SINE);
    // A period of 500 ms: 2P is below 1002 ms, so the points are 1 ms apart.
    stData.VALUE.Coef_b = "0.000138889";
    QCOMPARE(CalcSimulPeriod(stData.VALUE), qint64(500));
    CDlgSimulData objDlg(&stData);
    QCPGraph *pGraph = objDlg.Graph();
    QVERIFY(pGraph != nullptr);
    QCOMPARE(pGraph->data()->size(), 1000);
    const double dFirst = pGraph->data()->at(0)->key;
    // Keys are in seconds. 1000 points 1 ms apart have 999 gaps, hence 0.999 s from first to last;
    // the tolerance absorbs the rounding of large time values held as doubles.
    QVERIFY(qAbs(pGraph->data()->at(999)->key - dFirst - 0.999) < 1e-6);
    // A day-long line still gives 1000 points, spread over two periods.
    DEVICE_DATA_PARA_S stLine = SimulPoint(SIMUL_LINE);
    stLine.VALUE.Coef_c = "24";
    CDlgSimulData objLine(&stLine);
    QCOMPARE(objLine.Graph()->data()->size(), 1000);
    // 24 hours are 86,400 s, so two periods make an axis of 172,800 s. With 1000 points the
    // spacing is about 173 s instead of 1 ms.
    QCOMPARE(objLine.Plot()->xAxis->range().size(), 2 * 24 * 3600.0);

    // A text value can't be drawn as a curve, so the graph exists but holds no points.
    const DEVICE_DATA_PARA_S stString = SimulPoint(SIMUL_FIXED, SHOW_TYPE_STRING);
    CDlgSimulData objString(&stString);
    QCOMPARE(objString.Graph()->data()->size(), 0);
}

// TimeBngrWay decides where the example's time axis begins: 2 takes today's midnight, 0 the start
// of the program. Both sources are in milliseconds and the graph keys in seconds, hence the
// division by 1000.0.
void TestDeviceDialogs::simulExampleStartsAtMidnight()
{
    DEVICE_DATA_PARA_S stData = SimulPoint(SIMUL_SINE);
    stData.VALUE.TimeBngrWay = 2;
    CDlgSimulData objDlg(&stData);
    QCOMPARE(objDlg.Graph()->data()->at(0)->key, double(GetTodayStartMSecs()) / 1000.0);
    stData.VALUE.TimeBngrWay = 0;
    CDlgSimulData objApp(&stData);
    QCOMPARE(objApp.Graph()->data()->at(0)->key, double(GetAppStartMSecs()) / 1000.0);
}

// Runs the whole path: two rows chosen in the slave's table, one simulation dialog, the strategy
// picked in a second dialog on top of it, and the result written to both points in the store.
void TestDeviceDialogs::simulFromSlaveTableIsStored()
{
    storefixture::AppendDataPoints(m_nSlave, {SimulPoint(SIMUL_FIXED), SimulPoint(SIMUL_FIXED)});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nSlave);
    QCOMPARE(objTable.Table()->rowCount(), 2);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        auto *pSimul = qobject_cast<CDlgSimulData *>(pDlg);
        if (pSimul == nullptr)
            return int(QDialog::Rejected);
        // The double click opens a dialog from inside this handler, so a second recorder answers
        // it. It must stay alive until slTblInfoDClicked has returned.
        ScriptedPrompts objInner;
        objInner.onDialog([](QDialog *pPick) {
            auto *pEnum = qobject_cast<CDlgEnumSelect *>(pPick);
            // Buttons are picked by position: the fourth one stands for strategy 3, which the
            // check on the store below expects to be SIMUL_SINE.
            pEnum->findChildren<QAbstractButton *>().at(3)->click();
            return int(QDialog::Accepted);
        });
        pSimul->slTblInfoDClicked(SIMUL_ROW_STRATEGY, 1);
        return int(QDialog::Accepted);
    });
    objTable.BatchModifyColumn(MB_COL_STRATEGY, {0, 1});
    // Read from the store and not from the table, to show that the change was saved. The table's
    // own text is checked separately at the end.
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nSlave, lstData);
    QCOMPARE(lstData.size(), 2);
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        QCOMPARE(int(stData.VALUE.Stategy), int(SIMUL_SINE));
    QCOMPARE(objTable.Table()->item(1, MB_COL_STRATEGY)->text(), GetEnumName(3, SIMUL_SINE));
}

void TestDeviceDialogs::advancedClampsAndReadBack()
{
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nMaster, stDevice));
    // A value with no edit in this test, set only to see that it comes back unchanged.
    stDevice.BathReadMode = 2;
    CDlgDevAdvPara objDlg("Adv", m_nMaster, DEV_TYPE_MB_MASTER, &stDevice);
    CKvTableWidget *pTable = objDlg.Table();
    QVERIFY(pTable->isRowHidden(4) && pTable->isRowHidden(5) && !pTable->isRowHidden(16));
    // Texts are written straight into the cells, so the limits have to be applied when GetAdvPara
    // reads them. Row 10 is the register count, 9 the bit count, 16 the polling interval, 0 the
    // address offset and 7 the bit gap. The upper limits of 125 registers and 2000 bits are those
    // of a single Modbus read request.
    pTable->item(10, 1)->setText("200");
    pTable->item(9, 1)->setText("5000");
    pTable->item(16, 1)->setText("99999");
    pTable->item(0, 1)->setText("-1");
    // A text that is no number reads back as 0.
    pTable->item(7, 1)->setText("text");
    DEVICE_PARA_S stBack;
    objDlg.GetAdvPara(stBack);
    QCOMPARE(int(stBack.mr_reg), 125);
    QCOMPARE(int(stBack.mr_bit), 2000);
    QCOMPARE(stBack.p_invl, 36000u);
    QCOMPARE(int(stBack.AddrOffset), -1);
    QCOMPARE(int(stBack.BitGap), 0);
    QCOMPARE(int(stBack.BathReadMode), 2);
    // The other end of the ranges. A register count of 0 is raised to 1, while an offset of 40000
    // isn't cut to the nearest limit but falls back to 0; the -1 above was within range and
    // stayed.
    pTable->item(10, 1)->setText("0");
    pTable->item(0, 1)->setText("40000");
    objDlg.GetAdvPara(stBack);
    QCOMPARE(int(stBack.mr_reg), 1);
    QCOMPARE(int(stBack.AddrOffset), 0);
}

// A slave doesn't show the polling rows, yet their values must survive. The record is given
// unusual values such as 17 and 60, so that a read-back which took defaults or empty cells for
// hidden rows would be noticed.
void TestDeviceDialogs::advancedSlaveKeepsPolling()
{
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(m_nSlave, stDevice));
    stDevice.p_invl = 17;
    stDevice.mr_reg = 60;
    stDevice.BCast1 = 3;
    stDevice.UnmappedZero = 1;
    CDlgDevAdvPara objDlg("Adv", m_nSlave, DEV_TYPE_MB_SLAVE, &stDevice);
    // Of the 17 rows, 0 to 5 are visible for a slave and 6 to 16 hidden.
    for (int nRow = 0; nRow < 17; ++nRow)
        QCOMPARE(objDlg.Table()->isRowHidden(nRow), nRow > 5);
    // The slave's answer to addresses without a point shows, as it is set.
    QVERIFY(!objDlg.Table()->isRowHidden(ADV_ROW_UNMAPPED_ZERO));
    DEVICE_PARA_S stBack;
    objDlg.GetAdvPara(stBack);
    QCOMPARE(stBack.p_invl, 17u);
    QCOMPARE(int(stBack.mr_reg), 60);
    QCOMPARE(int(stBack.BCast1), 3);
    QCOMPARE(int(stBack.UnmappedZero), 1);
    // This row holds a combo box instead of text, so the test changes its index; index 0 reads
    // back as 0.
    auto *pChoice = qobject_cast<QComboBox *>(objDlg.Table()->cellWidget(ADV_ROW_UNMAPPED_ZERO, 1));
    QVERIFY(pChoice);
    pChoice->setCurrentIndex(0);
    objDlg.GetAdvPara(stBack);
    QCOMPARE(int(stBack.UnmappedZero), 0);
}

// Two dialogs are nested here. The advanced parameters change the register count to 50, then
// slSynDevice opens the device selection, where the second master is ticked. Accepting the outer
// dialog stores the value for both devices.
void TestDeviceDialogs::advancedCopiesToOtherDevices()
{
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    QSignalSpy objSpy(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([this](QDialog *pDlg) {
        auto *pAdv = qobject_cast<CDlgDevAdvPara *>(pDlg);
        if (pAdv == nullptr)
            return int(QDialog::Rejected);
        pAdv->Table()->item(10, 1)->setText("50");
        // Answers the selection that slSynDevice opens while the outer dialog is still being
        // handled, so it must exist before that call.
        ScriptedPrompts objInner;
        objInner.onDialog([this](QDialog *pSel) {
            TickDevices(pSel, {m_nMaster2});
            return int(QDialog::Accepted);
        });
        pAdv->slSynDevice();
        return int(QDialog::Accepted);
    });
    objTable.slShowDlgAdvancedPara();
    DEVICE_PARA_S stOther;
    QVERIFY(GetDeviceCfg(m_nMaster2, stOther));
    DEVICE_PARA_S stOwn;
    QVERIFY(GetDeviceCfg(m_nMaster, stOwn));
    QCOMPARE(int(stOwn.mr_reg), 50);
    // Exactly one update for each master: none would leave the running device on its old values,
    // and two would mean the change was announced twice.
    QCOMPARE(Commands(objSpy, m_nMaster).count(CTRL_CMD_UPDATE_ATTR), 1);
    QCOMPARE(int(stOther.mr_reg), 50);
    // Name and address identify the target device and must not be overwritten by the copy, even
    // though the register count is.
    QCOMPARE(stOther.Name, QString("Valve"));
    QCOMPARE(int(stOther.Addr), 2);
    QCOMPARE(Commands(objSpy, m_nMaster2).count(CTRL_CMD_UPDATE_ATTR), 1);
    QVERIFY(!Commands(objSpy, m_nSlave).contains(CTRL_CMD_UPDATE_ATTR));
}

void TestDeviceDialogs::advancedRefusedForNormalUser()
{
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // The right is taken away after the table is set up. The dialog still opens and is accepted,
    // so the refusal has to come when the change would be stored.
    SetUserType(USER_TYPE_NORMAL);
    ToastRecorder objToasts;
    QSignalSpy objSpy(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        if (auto *pAdv = qobject_cast<CDlgDevAdvPara *>(pDlg))
            pAdv->Table()->item(10, 1)->setText("50");
        return int(QDialog::Accepted);
    });
    objTable.slShowDlgAdvancedPara();
    DEVICE_PARA_S stOwn;
    QVERIFY(GetDeviceCfg(m_nMaster, stOwn));
    // Relies on a freshly seeded device not having a register count of 50, the value typed in the
    // dialog.
    QVERIFY(stOwn.mr_reg != 50);
    QVERIFY(!Commands(objSpy, m_nMaster).contains(CTRL_CMD_UPDATE_ATTR));
    QCOMPARE(objToasts.shown().value(0), GetMsgText(468));
}

void TestDeviceDialogs::advancedDeviceChoiceCancelledEmpties()
{
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(m_nMaster, stDevice);
    CDlgDevAdvPara objDlg("Adv", m_nMaster, DEV_TYPE_MB_MASTER, &stDevice);
    ScriptedPrompts objPrompts;
    // The two handlers answer the two calls of slSynDevice in the order they were added: the first
    // ticks a device, the second cancels.
    objPrompts.onDialog([this](QDialog *pSel) {
        TickDevices(pSel, {m_nMaster2});
        return int(QDialog::Accepted);
    });
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    objDlg.slSynDevice();
    QCOMPARE(objDlg.GetSynDeviceIDs(), QList<quint32>{m_nMaster2});
    objDlg.slSynDevice();
    // Cancelling clears the earlier choice instead of keeping it, so nothing is copied when the
    // dialog is accepted later.
    QVERIFY(objDlg.GetSynDeviceIDs().isEmpty());
}

// Edits in this window have no save step: each one is read back from the store straight after it
// is made.
void TestDeviceDialogs::frameTestAddRemoveIDs()
{
    CDlgSelfDef objWnd;
    QCOMPARE(objWnd.CurrDeviceID(), m_nMaster);
    objWnd.AddAction()->trigger();
    objWnd.AddAction()->trigger();
    QList<SELF_CMD_PARA_S> lstCmds;
    GetDeviceSelfCmds(m_nMaster, lstCmds);
    QCOMPARE(lstCmds.size(), 2);
    QCOMPARE(lstCmds.at(0).ID, 1u);
    QCOMPARE(lstCmds.at(1).ID, 2u);
    QCOMPARE(lstCmds.at(0).timeout, 5000u);
    QCOMPARE(lstCmds.at(0).timedelay, 0u);
    // The check mark in column 0 selects rows for removal. With row 1 gone, ID 2 is free, and the
    // next added command must take it again rather than 3.
    objWnd.Table()->item(1, 0)->setCheckState(Qt::Checked);
    objWnd.RemoveAction()->trigger();
    objWnd.AddAction()->trigger();
    GetDeviceSelfCmds(m_nMaster, lstCmds);
    QCOMPARE(lstCmds.size(), 2);
    QCOMPARE(lstCmds.at(1).ID, 2u);
    // Name, PDU and time-out are stored as typed.
    objWnd.Table()->item(0, 1)->setText("Read ten");
    objWnd.PduEdit(0)->setText("03/00/00/00/0A");
    objWnd.Table()->item(0, 4)->setText("800");
    GetDeviceSelfCmds(m_nMaster, lstCmds);
    QCOMPARE(lstCmds.at(0).Name, QString("Read ten"));
    QCOMPARE(lstCmds.at(0).cmd, QString("03/00/00/00/0A"));
    QCOMPARE(lstCmds.at(0).timeout, 800u);
    // The validator refuses what is not hex.
    QLineEdit *pEdit = objWnd.PduEdit(0);
    pEdit->clear();
    // Typed key by key so that the validator sees each character. The "g", "," and "z" are dropped
    // while hex digits and spaces stay, which turns "03 0g,z 0A" into "03 0 0A".
    QTest::keyClicks(pEdit, "03 0g,z 0A");
    QCOMPARE(pEdit->text(), QString("03 0 0A"));
}

void TestDeviceDialogs::frameTestNormalUserCannotEdit()
{
    // The braces give the check state, ID, PDU, name, time-out and delay, in this order. The state
    // is a Qt::CheckState, so 0 is unticked and 2 ticked.
    SetDeviceSelfCmds(m_nMaster, {{0, 1, "03 00 00 00 01", "One", 1000, 0}});
    SetUserType(USER_TYPE_NORMAL);
    ToastRecorder objToasts;
    CDlgSelfDef objWnd;
    QSignalSpy objSpy(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objWnd.AddAction()->trigger();
    // setText() from code ignores the item's read-only flag, so this reaches the window as a
    // change. It must be refused in the store and the old name put back in the cell, as the checks
    // below demand.
    objWnd.Table()->item(0, 1)->setText("Changed");
    objWnd.PduEdit(0)->setText("06 00 01 00 05");
    QList<SELF_CMD_PARA_S> lstCmds;
    GetDeviceSelfCmds(m_nMaster, lstCmds);
    QCOMPARE(lstCmds.size(), 1);
    QCOMPARE(lstCmds.at(0).Name, QString("One"));
    QCOMPARE(lstCmds.at(0).cmd, QString("03 00 00 00 01"));
    QCOMPARE(objWnd.Table()->item(0, 1)->text(), QString("One"));
    QVERIFY(objToasts.count() >= 1);
    QCOMPARE(objToasts.shown().value(0), GetMsgText(468));
    QVERIFY(!(objWnd.Table()->item(0, 4)->flags() & Qt::ItemIsEditable));
    QVERIFY(objWnd.PduEdit(0)->isReadOnly());
    const int nToasts = objToasts.count();
    // A double click on a locked cell explains itself with exactly one more toast.
    emit objWnd.Table()->cellDoubleClicked(0, 4);
    QCOMPARE(objToasts.count(), nToasts + 1);
    // Ticking and sending stay open.
    objWnd.Table()->item(0, 0)->setCheckState(Qt::Checked);
    objWnd.SendAction()->trigger();
    // The list must hold the send command and nothing else, which also shows that the refused
    // edits sent nothing to the device.
    QTRY_COMPARE(Commands(objSpy, m_nMaster), QList<int>{CTRL_CMD_USER_CMDS_ONCE});
}

void TestDeviceDialogs::frameTestNothingToSend()
{
    // Each row misses one condition: the first is ticked but empty, the second is ticked but holds
    // only spaces, and the third has a PDU but isn't ticked.
    SetDeviceSelfCmds(m_nMaster, {{2, 1, "", "", 1000, 0}, {2, 2, "  ", "", 1000, 0}, {0, 3, "0300000001", "", 1000, 0}});
    ToastRecorder objToasts;
    CDlgSelfDef objWnd;
    QSignalSpy objSpy(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objWnd.SendAction()->trigger();
    // The send button must spring back and the editing actions stay enabled, or the window would
    // look busy with nothing running.
    QVERIFY(!objWnd.SendAction()->isChecked());
    QCOMPARE(objToasts.shown().value(0), GetMsgText(641));
    QVERIFY(Commands(objSpy, m_nMaster).isEmpty());
    QVERIFY(objWnd.AddAction()->isEnabled());
}

// Without the loop, sending is a single command and the button doesn't stay pressed. With the loop
// on, the button stays pressed and locks the table and the other actions until a second press
// stops the sending.
void TestDeviceDialogs::frameTestSendOnceAndLoop()
{
    SetDeviceSelfCmds(m_nMaster, {{2, 1, "03 00 00 00 0A", "Read", 1000, 0}});
    CDlgSelfDef objWnd;
    QSignalSpy objSpy(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objWnd.SendAction()->trigger();
    QVERIFY(!objWnd.SendAction()->isChecked());
    objWnd.LoopAction()->setChecked(true);
    objWnd.SendAction()->trigger();
    QVERIFY(objWnd.SendAction()->isChecked());
    QVERIFY(!objWnd.AddAction()->isEnabled());
    QVERIFY(!objWnd.RemoveAction()->isEnabled());
    QVERIFY(!objWnd.LoopAction()->isEnabled());
    QVERIFY(!objWnd.Table()->isEnabled());
    objWnd.SendAction()->trigger();
    QVERIFY(objWnd.AddAction()->isEnabled());
    // The list is in parentheses because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    QCOMPARE(Commands(objSpy, m_nMaster),
             (QList<int>{CTRL_CMD_USER_CMDS_ONCE, CTRL_CMD_USER_CMDS_REPEAT, CTRL_CMD_STOP_USER_CMDS}));
}

void TestDeviceDialogs::frameTestResponseTimesAndCurve()
{
    // IDs 1 and 4 sit in rows 0 and 1, so code that mixed up row and ID would fail. The second
    // master has an ID 4 as well, to show that answers are matched by device and ID together.
    SetDeviceSelfCmds(m_nMaster, {{0, 1, "0300000001", "A", 1000, 0}, {0, 4, "0300000002", "B", 1000, 0}});
    SetDeviceSelfCmds(m_nMaster2, {{0, 4, "0300000002", "C", 1000, 0}});
    CDlgSelfDef objWnd;
    QSignalSpy objLegends(&objWnd, &CDlgSelfDef::siAddLegend);
    QSignalSpy objDropped(&objWnd, &CDlgSelfDef::siDelLegend);
    QSignalSpy objPoints(&objWnd, &CDlgSelfDef::siAddCurveData);
    // The table toggles the check cell on a click, then the window follows.
    emit objWnd.Table()->cellClicked(1, 6);
    QCOMPARE(objLegends.size(), 1);
    QCOMPARE(objLegends.at(0).at(1).toUInt(), 4u);
    QCOMPARE(objLegends.at(0).at(2).toString(), GetMsgText(180));
    // Three answers arrive. The first two go to their rows, but only ID 4 is plotted, so a single
    // curve point of 37 is expected. The third belongs to the other device and must leave the
    // table at 37, not 99.
    objWnd.slRefreshSelfDeviceData(m_nMaster, 4, 37);
    objWnd.slRefreshSelfDeviceData(m_nMaster, 1, 12);
    objWnd.slRefreshSelfDeviceData(m_nMaster2, 4, 99);
    QCOMPARE(objWnd.Table()->item(1, 3)->text(), QString("37"));
    QCOMPARE(objWnd.Table()->item(0, 3)->text(), QString("12"));
    QCOMPARE(objPoints.size(), 1);
    QCOMPARE(objPoints.at(0).at(4).toDouble(), 37.0);
    // Removing the plotted row removes its legend.
    objWnd.Table()->item(1, 0)->setCheckState(Qt::Checked);
    objWnd.RemoveAction()->trigger();
    QCOMPARE(objDropped.size(), 1);
    QCOMPARE(objDropped.at(0).at(1).toUInt(), 4u);
}

void TestDeviceDialogs::scalingDialogResults()
{
    ToastRecorder objToasts;
    CDlgCoefAssit objDlg;
    QVERIFY(objDlg.ResultLabel()->text().isEmpty());
    // The defaults are valid but not yet confirmed by an edit.
    objDlg.OkButton()->click();
    QCOMPARE(objToasts.shown().value(0), GetMsgText(1079));
    QCOMPARE(objDlg.result(), int(QDialog::Rejected));
    // The default target range is 0 to 100, as the result shows: the gain is 100 / (20000 - 4000)
    // = 0.00625 and the offset 0 - 4000 x 0.00625 = -25.
    objDlg.RawMinEdit()->setText("4000");
    objDlg.RawMaxEdit()->setText("20000");
    QVERIFY(objDlg.ResultLabel()->text().contains("0.00625"));
    QVERIFY(objDlg.ResultLabel()->text().contains("-25"));
    double dGain = 0;
    double dOffset = 0;
    QVERIFY(objDlg.GetCoefs(dGain, dOffset));
    QCOMPARE(dOffset, -25.0);
    // Equal raw limits would mean a division by zero, and reversed ones are refused as well. In
    // both cases the message takes the place of the result, and GetCoefs returns false.
    objDlg.RawMaxEdit()->setText("4000");
    QCOMPARE(objDlg.ResultLabel()->text(), GetMsgText(1077));
    objDlg.RawMaxEdit()->setText("3000");
    QCOMPARE(objDlg.ResultLabel()->text(), GetMsgText(1077));
    QVERIFY(!objDlg.GetCoefs(dGain, dOffset));
}

void TestDeviceDialogs::scalingFromTableStoresGainOffset()
{
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0, 1, 0, 16, "Flow");
    stPoint.ShowType = SHOW_TYPE_DEC;
    // The second point differs in name and show type only, so the refusal further down can be put
    // down to the hex display.
    DEVICE_DATA_PARA_S stHex = stPoint;
    stHex.ShowType = SHOW_TYPE_HEX;
    stHex.Name = "Hex";
    storefixture::AppendDataPoints(m_nMaster, {stPoint, stHex});
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    ToastRecorder objToasts;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDlg) {
        auto *pCoef = qobject_cast<CDlgCoefAssit *>(pDlg);
        pCoef->RawMinEdit()->setText("4000");
        pCoef->RawMaxEdit()->setText("20000");
        return int(QDialog::Accepted);
    });
    // The row number travels as the data of the action that was triggered, so the slot is reached
    // through a real action instead of being called directly.
    QAction objAction;
    connect(&objAction, &QAction::triggered, &objTable, &CDlgDeviceDataMB::slCoefAssist);
    // Row 1 is the hex point: it gets a message, and its gain is unchanged at the end. Row 0 then
    // goes through the scripted dialog and is stored.
    objAction.setData(1);
    objAction.trigger();
    QCOMPARE(objToasts.shown().value(0), GetMsgText(1078));
    objAction.setData(0);
    objAction.trigger();
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(m_nMaster, lstData);
    // The gain is compared with a tolerance because 0.00625 has no exact binary form; -25 has one
    // and is compared directly.
    QVERIFY(qAbs(lstData.at(0).Gain - 0.00625) < 1e-12);
    QCOMPARE(lstData.at(0).Offset, -25.0);
    QCOMPARE(lstData.at(1).Gain, stHex.Gain);
}

void TestDeviceDialogs::screenshots()
{
    for (int nLanguage : {0, 1}) {
        // Declared inside the loop, so each language covers one pass, and the windows are built
        // after it so that their texts are created in that language.
        LanguageScope objLanguage(nLanguage);
        for (int nStrategy = 0; nStrategy <= 6; ++nStrategy) {
            const DEVICE_DATA_PARA_S stData = SimulPoint(quint16(nStrategy));
            CDlgSimulData objDlg(&stData);
            objDlg.resize(1000, 600);
            SaveScreenshot(&objDlg, "devicedialogs", QString("simuldata-%1-picture").arg(nStrategy));
            objDlg.TabBar()->setCurrentIndex(1);
            // Draws the plot before the picture is taken, now that its tab is the visible one.
            objDlg.Plot()->replot();
            SaveScreenshot(&objDlg, "devicedialogs", QString("simuldata-%1-example").arg(nStrategy));
        }
        DEVICE_PARA_S stDevice;
        GetDeviceCfg(m_nMaster, stDevice);
        CDlgDevAdvPara objMaster(GetMsgText(436), m_nMaster, DEV_TYPE_MB_MASTER, &stDevice);
        SaveScreenshot(&objMaster, "devicedialogs", "advpara-master");
        GetDeviceCfg(m_nSlave, stDevice);
        CDlgDevAdvPara objSlave(GetMsgText(436), m_nSlave, DEV_TYPE_MB_SLAVE, &stDevice);
        SaveScreenshot(&objSlave, "devicedialogs", "advpara-slave");

        SetDeviceSelfCmds(m_nMaster, {{2, 1, "03 00 00 00 0A", "Read ten", 1000, 0},
                                      {0, 2, "06/00/01/00/05", "Write one", 800, 100},
                                      {0, 3, "", "", 5000, 0}});
        CDlgSelfDef objWnd;
        // At the size the window opens at: every column whole, and within
        // the two thirds of a 1920 x 1080 screen that a new window may take.
        objWnd.resize(objWnd.sizeHint());
        // 1280 is two thirds of 1920.
        QVERIFY(objWnd.sizeHint().width() <= 1280);
        objWnd.slRefreshSelfDeviceData(m_nMaster, 1, 23);
        SaveScreenshot(&objWnd, "devicedialogs", "frametest");
        // The column widths add up to 1190 pixels. The viewport must be at least that wide and the
        // scroll bar have no range, so a new or wider column means changing this figure and
        // checking the window's size hint.
        QCOMPARE(objWnd.Table()->horizontalHeader()->length(), 1190);
        QVERIFY(objWnd.Table()->viewport()->width() >= 1190);
        QCOMPARE(objWnd.Table()->horizontalScrollBar()->maximum(), 0);

        CDlgCoefAssit objCoef;
        objCoef.RawMinEdit()->setText("4000");
        objCoef.RawMaxEdit()->setText("20000");
        SaveScreenshot(&objCoef, "devicedialogs", "scaling");
        // A maximum of 10 is below the minimum of 4000, which brings up the error text for the
        // second picture.
        objCoef.RawMaxEdit()->setText("10");
        SaveScreenshot(&objCoef, "devicedialogs", "scaling-error");
    }
}

// Generates main() with a QApplication, which the widgets need. The class is declared in a source
// file with Q_OBJECT, so the moc output has to be included here.
QTEST_MAIN(TestDeviceDialogs)
#include "tst_devicedialogs.moc"

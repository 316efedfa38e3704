/*
 * Qt Test suite for three chips that show bound data points as table rows: the value table (type
 * 0), the command list that writes its rows in timed batches (type 26) and the parameter list that
 * holds edits until they are applied (type 38). A typical test adds a device and points to the
 * project model, makes a chip bound to them, and drives it through UpdateValue, button clicks or
 * direct slot calls. Results are read back from table cells, from the batches a RecordingAgent
 * logs and from the texts a ToastLog collects. The last test only saves pictures.
 */
#include "app/msgtable.h"
#include "board/chipcmdtable.h"
#include "board/chipmulticmd.h"
#include "board/chiptableflat.h"
#include "chipfixture.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/colorbutton.h"
#include "widgets/kvtablewidget.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Adds a data point to the device and answers its ID.
quint32 AddPoint(quint32 nDevice, const QString &strName, const QString &strUnit, const QString &strRange)
{
    // InitNewDataCfg gets the record first and the three fields are set after it, so nothing it
    // fills in can replace them. The ID is read last, after the insert.
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(nDevice, stData, 0);
    stData.Name = strName;
    stData.Unit = strUnit;
    stData.Range = strRange;
    InsertDeviceDataCfg(nDevice, stData, 0);
    return stData.ID;
}

QString CellText(const QTableWidget *pTable, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QStringLiteral("<none>");
}

// A device "Pump" with points a, b, c, d (units u, --, empty, V); answers
// the device ID and the point IDs in order.
quint32 AddPump(QList<quint32> &lstPoints)
{
    quint32 nDevice = 0;
    AddHostDeviceCfg("Pump", nDevice);
    // A braced list is evaluated from left to right, so the points are created in the order a, b,
    // c, d and index i here is row i in the tests that bind the whole list.
    lstPoints = {AddPoint(nDevice, "a", "u", "0-9"), AddPoint(nDevice, "b", "--", ""),
                 AddPoint(nDevice, "c", "", ""), AddPoint(nDevice, "d", "V", "")};
    return nDevice;
}

// "cmd" and "intvl" of each row, as "cmd/intvl" texts.
QList<CHIP_DATA_BIND_S> CmdBinds(quint32 nDevice, const QList<quint32> &lstPoints, const QStringList &lstRows)
{
    // Row i is bound to point i, so lstRows must not be longer than lstPoints. "2/500" becomes
    // "cmd::2;intvl::500;", and "/0" becomes "cmd::;intvl::0;", which is a row with an empty
    // command.
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (int i = 0; i < lstRows.size(); ++i)
        lstBinds << Bind(nDevice, lstPoints[i],
                         QString("cmd::%1;intvl::%2;").arg(lstRows[i].section('/', 0, 0), lstRows[i].section('/', 1)));
    return lstBinds;
}

// Builds the text expected from RecordingAgent for one batch, so that a test row can name table
// rows instead of IDs known only at run time. The number before the colon indexes lstPoints and
// must be in its range.
QString Batch(quint32 nDevice, const QList<quint32> &lstPoints, const QString &strRows)
{
    // "0:1 1:2" → "dev/id0=1 dev/id1=2"
    QStringList lstParts;
    // Empty parts are skipped, so an empty strRows gives an empty text rather than a lookup with a
    // missing index.
    for (const QString &strPart : strRows.split(' ', Qt::SkipEmptyParts))
        lstParts << QString("%1/%2=%3").arg(nDevice).arg(lstPoints[strPart.section(':', 0, 0).toInt()]).arg(
            strPart.section(':', 1));
    return lstParts.join(' ');
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a test once for each row that its
// "_data" partner adds. The pairing goes by name alone, so renaming a test means renaming its
// partner too.
class TestTableChips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // Runs before each test function and again before each data row, so devices and points left by
    // one case cannot turn up in the next.
    void init() { ClearProjectCfg(); }

    void dataTableRowsAndValues();
    void dataTableHeightFollowsBindings_data();
    void dataTableHeightFollowsBindings();
    void dataTableKeys_data();
    void dataTableKeys();
    void rowNamesCarryUnits_data();
    void rowNamesCarryUnits();
    void commandListSchedule_data();
    void commandListSchedule();
    void commandListStopsOnSecondClick();
    void commandListToastsFailureOncePerRun_data();
    void commandListToastsFailureOncePerRun();
    void commandListStoresEditedCells();
    void parameterListKeepsEditsUntilApply();
    void parameterListApplySkipsRowsWithoutValue_data();
    void parameterListApplySkipsRowsWithoutValue();
    void tableChipsShowEveryColumn_data();
    void tableChipsShowEveryColumn();
    void screenshotsAtDefaults();
};

void TestTableChips::dataTableRowsAndValues()
{
    quint32 nDevice = 0;
    AddHostDeviceCfg("Pump", nDevice);
    const quint32 nFlow = AddPoint(nDevice, "Flow", "m3/h", "0-100");
    const quint32 nTemp = AddPoint(nDevice, "Temp", "C", "-20-80");
    // Binding 1 has no data point record; bindings 0 and 3 name the same point.
    std::unique_ptr<CChipTableFlat> pChip(MakeChip<CChipTableFlat>(
        0, QString(), {Bind(nDevice, nFlow), Bind(nDevice, 999), Bind(nDevice, nTemp), Bind(nDevice, nFlow)}));
    QVERIFY(pChip);
    // Every binding gets a row, including the one without a record and the repeated one. Row
    // numbers therefore equal binding indexes.
    QCOMPARE(pChip->rowCount(), 4);
    QCOMPARE(CellText(pChip.get(), 0, 0), QString("Flow"));
    QCOMPARE(CellText(pChip.get(), 0, 2), QString("m3/h"));
    QCOMPARE(CellText(pChip.get(), 0, 3), QString("0-100"));
    QCOMPARE(CellText(pChip.get(), 1, 0), QString("<none>"));
    // Column 1 holds the live value. The user can neither select nor edit it in this chip, unlike
    // in the parameter list, where edits in that column are the purpose.
    QVERIFY(!(pChip->item(0, 1)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(pChip->item(0, 1)->flags() & Qt::ItemIsEditable));

    pChip->UpdateValue(nDevice, nFlow, "12.5");
    pChip->UpdateValue(nDevice, nTemp, "21");
    // Point 999 has a binding but no item to write to, so its value must be dropped without
    // creating a cell. The next call uses a bound point ID with another device's ID, which must
    // not match either: row 0 still reads 12.5 afterwards, not 66.
    pChip->UpdateValue(nDevice, 999, "7");
    pChip->UpdateValue(nDevice + 1, nFlow, "66");
    QCOMPARE(CellText(pChip.get(), 0, 1), QString("12.5"));
    QCOMPARE(CellText(pChip.get(), 1, 1), QString("<none>"));
    QCOMPARE(CellText(pChip.get(), 2, 1), QString("21"));
    QCOMPARE(CellText(pChip.get(), 3, 1), QString(""));   // only the first row of a point
}

void TestTableChips::dataTableHeightFollowsBindings_data()
{
    // The height is 30 pixels a row plus 2: 0 rows give 2, 1 row gives 32 and 1000 rows give
    // 30002. The last case shows that the minimum height has no upper limit at that size.
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<int>("nHeight");
    QTest::newRow("none") << 0 << 2;
    QTest::newRow("one") << 1 << 32;
    QTest::newRow("thousand") << 1000 << 30002;
}

void TestTableChips::dataTableHeightFollowsBindings()
{
    QFETCH(int, nBinds);
    QFETCH(int, nHeight);
    QList<CHIP_DATA_BIND_S> lstBinds;
    // Device 1 has no records after init(), so these bindings are all unknown points. They still
    // count as rows and add to the height.
    for (int i = 0; i < nBinds; ++i)
        lstBinds << Bind(1, quint32(i));
    std::unique_ptr<CChipTableFlat> pChip(MakeChip<CChipTableFlat>(0, QString(), lstBinds));
    QVERIFY(pChip);
    QCOMPARE(pChip->rowCount(), nBinds);
    QCOMPARE(pChip->minimumHeight(), nHeight);
}

void TestTableChips::dataTableKeys_data()
{
    // The columns after strParas say what must be visible once the keys are applied. Units are
    // shown by default, ranges and column titles are not, and only the exact text "ON" switches
    // one of them on, so "uint=on" hides the units.
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<bool>("bUnitShown");
    QTest::addColumn<bool>("bRangeShown");
    QTest::addColumn<bool>("bHeadShown");
    QTest::addColumn<bool>("bGrid");
    QTest::newRow("defaults, opaque grid") << "" << true << false << false << true;
    QTest::newRow("all on, opaque grid")
        << "uint=OFF;vrange=ON;vcolmnHead=ON;gdcolor=#FF000000" << false << true << true << true;
    QTest::newRow("on is case-sensitive") << "uint=on;vrange=On;vcolmnHead=on" << false << false << false << true;
    // The colour is written as #AARRGGBB. Here the alpha byte is 00, so the grid is switched off
    // altogether, whatever the other three bytes say; FF in the other rows keeps it on.
    QTest::newRow("transparent grid") << "gdcolor=#00112233" << true << false << false << false;
    QTest::newRow("unknown key ignored") << "bogus=1;gdcolor=#FF808080" << true << false << false << true;
}

void TestTableChips::dataTableKeys()
{
    QFETCH(QString, strParas);
    QFETCH(bool, bUnitShown);
    QFETCH(bool, bRangeShown);
    QFETCH(bool, bHeadShown);
    QFETCH(bool, bGrid);
    std::unique_ptr<CChipTableFlat> pChip(MakeChip<CChipTableFlat>(0));
    QVERIFY(pChip);
    // The pairs use "=" only inside this test. Each one goes through setExtroParaValue on a chip
    // that already exists, so the keys must take effect at once and not just at creation.
    for (const QString &strPair : strParas.split(';', Qt::SkipEmptyParts))
        pChip->setExtroParaValue(strPair.section('=', 0, 0), strPair.section('=', 1));
    // Column 2 is the unit and column 3 the range. Both stay in the table and are merely hidden,
    // so the column indexes do not shift with the settings.
    QCOMPARE(!pChip->isColumnHidden(2), bUnitShown);
    QCOMPARE(!pChip->isColumnHidden(3), bRangeShown);
    QCOMPARE(!pChip->horizontalHeader()->isHidden(), bHeadShown);
    QCOMPARE(pChip->showGrid(), bGrid);
}

void TestTableChips::rowNamesCarryUnits_data()
{
    // Point a has the unit "u" and d has "V", so they become "a (u)" and "d (V)". The unit "--" of
    // b and the empty one of c count as no unit and add no brackets.
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<QStringList>("lstNames");
    QTest::newRow("command list, units on") << 26 << "" << QStringList{"a (u)", "b", "c", "d (V)"};
    QTest::newRow("command list, units off") << 26 << "uint::OFF;" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("parameter list, units on") << 38 << "" << QStringList{"a (u)", "b", "c", "d (V)"};
    // Lower-case "on" is not "ON", so the units disappear just as they do with OFF.
    QTest::newRow("parameter list, lower-case on") << 38 << "uint::on;" << QStringList{"a", "b", "c", "d"};
}

void TestTableChips::rowNamesCarryUnits()
{
    QFETCH(int, nType);
    QFETCH(QString, strParas);
    QFETCH(QStringList, lstNames);
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (quint32 nPoint : lstPoints)
        lstBinds << Bind(nDevice, nPoint);
    // The chip is created by its type number so that one test body serves both list chips. The
    // unique_ptr owns the widget; the CChipData pointer is a second view of the same object and
    // must not be deleted.
    std::unique_ptr<QWidget> pWidget(CreateChipByType(nType, nullptr));
    auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
    QVERIFY(pChip != nullptr);
    // The chip is first given its own current parameters and then those of the case, so keys the
    // case does not name keep their starting values. Bindings come last, once the unit setting is
    // known.
    pChip->SetExtroParas(pChip->GetExtroParas());
    pChip->SetExtroParas(strParas);
    pChip->SetBindDatas(lstBinds);
    QTableWidget *pTable = pWidget->findChild<QTableWidget *>();
    QVERIFY(pTable != nullptr);
    QStringList lstShown;
    for (int i = 0; i < pTable->rowCount(); ++i)
        lstShown << CellText(pTable, i, 0);
    QCOMPARE(lstShown, lstNames);
    // Four rows of 30 pixels plus 2 make 122, the same rule as for the plain value table.
    QCOMPARE(pWidget->minimumHeight(), 30 * 4 + 2);
}

void TestTableChips::commandListSchedule_data()
{
    QTest::addColumn<QStringList>("lstRows");     // "cmd/intvl" per row
    QTest::addColumn<bool>("bCyclic");
    QTest::addColumn<int>("nSteps");              // timer steps after the click
    QTest::addColumn<QStringList>("lstBatches");  // "row:cmd ..." per batch
    QTest::addColumn<int>("nTimer");              // the timer's interval afterwards, -1 stopped
    QTest::addColumn<bool>("bIdle");
    // Rows are gathered into one batch until a row with a pause closes it. Row 0 has pause 0, so
    // it goes out together with row 1, whose pause of 500 then sets the timer. Row 2 has no
    // command and is skipped, which leaves row 3 alone in the second batch.
    const QStringList lstMixed{"1/0", "2/500", "/0", "3/0"};
    // With 0 steps the first batch is already expected, so it is written inside the click itself
    // and not on the first timeout.
    QTest::newRow("single, first batch") << lstMixed << false << 0 << QStringList{"0:1 1:2"} << 500 << false;
    QTest::newRow("single, last batch ends the run")
        << lstMixed << false << 1 << QStringList{"0:1 1:2", "3:3"} << -1 << true;
    QTest::newRow("cycle waits 100 ms and wraps")
        << lstMixed << true << 1 << QStringList{"0:1 1:2", "3:3"} << 100 << false;
    QTest::newRow("cycle starts again at row 0")
        << lstMixed << true << 2 << QStringList{"0:1 1:2", "3:3", "0:1 1:2"} << 500 << false;
    // Nothing can be sent, so a single run ends within the click. The pause of 5 belongs to a row
    // without a command and does not start the timer.
    QTest::newRow("single, all empty") << QStringList{"/0", "/5"} << false << 0 << QStringList{} << -1 << true;
    QTest::newRow("cycle, all empty keeps stepping")
        << QStringList{"/0", "/5"} << true << 3 << QStringList{} << 100 << false;
    // "x" and "-4" both count as 0, so rows 0 and 1 do not close the batch and the three rows go
    // out together. The pause of 20 on the last row does not keep a single run alive: the timer is
    // stopped and the chip is idle.
    QTest::newRow("pause that is not a number counts as 0")
        << QStringList{"1/x", "2/-4", "3/20"} << false << 0 << QStringList{"0:1 1:2 2:3"} << -1 << true;
}

void TestTableChips::commandListSchedule()
{
    QFETCH(QStringList, lstRows);
    QFETCH(bool, bCyclic);
    QFETCH(int, nSteps);
    QFETCH(QStringList, lstBatches);
    QFETCH(int, nTimer);
    QFETCH(bool, bIdle);
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    // The agent and the toast log must exist before the click, since the first batch and its toast
    // come while click() is still running.
    RecordingAgent objAgent;
    ToastLog objToasts;
    std::unique_ptr<CChipCMDTable> pChip(
        MakeChip<CChipCMDTable>(26, QString(), CmdBinds(nDevice, lstPoints, lstRows)));
    QVERIFY(pChip);
    (bCyclic ? pChip->cycleButton() : pChip->singleButton())->click();
    // The test drives the timer's steps itself.
    for (int i = 0; i < nSteps; ++i) {
        // An inactive timer here means that the run ended sooner than the case says. Stopping it
        // before the direct call also lets the next check prove that the step itself started it
        // again.
        QVERIFY(pChip->stepTimer()->isActive());
        pChip->stepTimer()->stop();
        pChip->slCmdStateCtrl();
    }
    QStringList lstExpected;
    for (const QString &strBatch : lstBatches)
        lstExpected << Batch(nDevice, lstPoints, strBatch);
    QCOMPARE(objAgent.m_lstBatches, lstExpected);
    // An inactive timer is mapped to -1, because its interval() would still return the last value
    // set and hide the stop.
    QCOMPARE(pChip->stepTimer()->isActive() ? pChip->stepTimer()->interval() : -1, nTimer);
    // currentRow() is -1 exactly when no run is going on. The two checks below tie the buttons to
    // that state: when idle, neither is checked and both can be clicked.
    QCOMPARE(pChip->currentRow() == -1, bIdle);
    QCOMPARE(!pChip->singleButton()->isChecked() && !pChip->cycleButton()->isChecked(), bIdle);
    QVERIFY(!bIdle || (pChip->singleButton()->isEnabled() && pChip->cycleButton()->isEnabled()));
    // This message is expected in every case, even in those where no batch is written.
    QVERIFY(objToasts.texts().contains(GetMsgText(789)));
}

// The button that started a run also ends it. While the run lasts the other button is disabled, so
// a single run and a cycle cannot overlap.
void TestTableChips::commandListStopsOnSecondClick()
{
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    RecordingAgent objAgent;
    ToastLog objToasts;
    std::unique_ptr<CChipCMDTable> pChip(
        MakeChip<CChipCMDTable>(26, QString(), CmdBinds(nDevice, lstPoints, {"1/0", "2/500", "/0", "3/0"})));
    pChip->singleButton()->click();
    QVERIFY(!pChip->cycleButton()->isEnabled());
    pChip->singleButton()->click();
    QVERIFY(!pChip->stepTimer()->isActive());
    QCOMPARE(pChip->currentRow(), -1);
    QVERIFY(pChip->cycleButton()->isEnabled());
    // A timeout may already be under way when the user stops the run, so the slot must check for
    // itself that a run is active. The batch count of 1 shows that only the batch from the first
    // click was written.
    pChip->slCmdStateCtrl();   // a late step after the stop writes nothing
    QCOMPARE(objAgent.m_lstBatches.size(), 1);
}

void TestTableChips::commandListToastsFailureOncePerRun_data()
{
    // Every write gets the same answer. A cycle could repeat the same failure at each step, so the
    // toast must appear once for the whole run and not once for each batch.
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<int>("nFailureToasts");
    QTest::newRow("all OK") << "OK" << 0;
    QTest::newRow("device timed out") << "Timeout" << 1;
}

void TestTableChips::commandListToastsFailureOncePerRun()
{
    QFETCH(QString, strAnswer);
    QFETCH(int, nFailureToasts);
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    RecordingAgent objAgent;
    objAgent.m_strDefaultAnswer = strAnswer;
    ToastLog objToasts;
    std::unique_ptr<CChipCMDTable> pChip(MakeChip<CChipCMDTable>(26, QString(), CmdBinds(nDevice, lstPoints, {"1/0"})));
    // With a single row each step wraps round and writes it again: one batch from the click and
    // three from the loop make the 4 expected below. These passes still count as one run.
    pChip->cycleButton()->click();
    for (int i = 0; i < 3; ++i) {
        pChip->stepTimer()->stop();
        pChip->slCmdStateCtrl();
    }
    QCOMPARE(objAgent.m_lstBatches.size(), 4);
    // Only toasts that equal the answer are counted, so other messages shown during the run do not
    // disturb the result.
    QCOMPARE(objToasts.texts().count("Timeout"), nFailureToasts);
}

void TestTableChips::commandListStoresEditedCells()
{
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    std::unique_ptr<CChipCMDTable> pChip(
        MakeChip<CChipCMDTable>(26, QString(), CmdBinds(nDevice, lstPoints, {"1/0", "2/7"})));
    // In this chip column 2 holds the command and column 4 the pause. The pause is stored as a
    // number under DisplayRole, not as text, so it is read and written with data() and setData().
    QCOMPARE(CellText(pChip->table(), 1, 2), QString("2"));
    QCOMPARE(pChip->table()->item(1, 4)->data(Qt::DisplayRole).toUInt(), 7u);
    // The blanks around the 9 must be trimmed before storing, because the check below looks for
    // exactly "cmd::9;".
    pChip->table()->item(1, 2)->setText("  9 ");
    pChip->slTblChanged(1, 2);
    pChip->table()->item(1, 4)->setData(Qt::DisplayRole, 250u);
    pChip->slTblChanged(1, 4);
    // There are only two bindings, so row 5 lies outside the list and the slot must return without
    // touching any of them.
    pChip->slTblChanged(5, 2);   // no such binding: ignored
    const CHIP_DATA_BIND_S stBind = pChip->GetBindDatas().at(1);
    // Only the two edited keys are looked for, so the order of the keys and further ones in the
    // text do not matter. Both edits must be there: storing the pause may not undo the command
    // stored before it.
    QVERIFY2(stBind.ExtroPara.contains("cmd::9;"), qPrintable(stBind.ExtroPara));
    QVERIFY2(stBind.ExtroPara.contains("intvl::250;"), qPrintable(stBind.ExtroPara));
}

void TestTableChips::parameterListKeepsEditsUntilApply()
{
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    RecordingAgent objAgent;
    ToastLog objToasts;
    std::unique_ptr<CChipMultiCMD> pChip(
        MakeChip<CChipMultiCMD>(38, QString(), {Bind(nDevice, lstPoints[0]), Bind(nDevice, lstPoints[1])}));
    QVERIFY(pChip);
    // Column 3 is the hidden mark of an edited row, with "1" for edited. The test sets it by hand
    // below, next to the value in column 1.
    QVERIFY(pChip->table()->isColumnHidden(3));
    pChip->UpdateValue(nDevice, lstPoints[0], "4");
    pChip->UpdateValue(nDevice, lstPoints[1], "5");
    // The user's edit marks the row; live values no longer replace it.
    pChip->table()->item(0, 1)->setText("8");
    pChip->table()->item(0, 3)->setText("1");
    // The device still reports the old value 4. Without the mark this update would overwrite the 8
    // before the user could apply it.
    pChip->UpdateValue(nDevice, lstPoints[0], "4");
    QCOMPARE(CellText(pChip->table(), 0, 1), QString("8"));
    // Emitting the signal runs the connected slot directly, so the batch is already logged on the
    // next line. It holds the edited 8 and also the live 5 of the row nobody touched: apply writes
    // each row that has a value, not only the edited ones.
    emit pChip->applyButton()->clicked();
    QCOMPARE(objAgent.m_lstBatches,
             QStringList{QString("%1/%2=8 %1/%3=5").arg(nDevice).arg(lstPoints[0]).arg(lstPoints[1])});
    QCOMPARE(objToasts.texts(), QStringList{GetMsgText(1120)});
    // Applying has cleared the mark, so live values flow into the row again and 8.5 replaces the
    // 8.
    pChip->UpdateValue(nDevice, lstPoints[0], "8.5");
    QCOMPARE(CellText(pChip->table(), 0, 1), QString("8.5"));
}

void TestTableChips::parameterListApplySkipsRowsWithoutValue_data()
{
    // Rows showing an empty text or "--" have no value and are left out of the batch. If no row is
    // left, there is no batch and no toast at all. A failure shows the answer word for word, once
    // for the batch and not once for each point.
    QTest::addColumn<QStringList>("lstValues");   // shown value of rows a, b, c
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<QString>("strBatch");        // "row:value ..."; empty: nothing written
    QTest::addColumn<QString>("strToast");
    QTest::newRow("all written") << QStringList{"1", "2", "3"} << "OK" << "0:1 1:2 2:3" << GetMsgText(1120);
    QTest::newRow("empty and -- left out") << QStringList{"1", "", "--"} << "OK" << "0:1" << GetMsgText(1120);
    QTest::newRow("nothing to write") << QStringList{"", "--", ""} << "OK" << "" << "";
    QTest::newRow("failure told as answered") << QStringList{"1", "2", "3"} << "Device offline" << "0:1 1:2 2:3"
                                              << "Device offline";
}

void TestTableChips::parameterListApplySkipsRowsWithoutValue()
{
    QFETCH(QStringList, lstValues);
    QFETCH(QString, strAnswer);
    QFETCH(QString, strBatch);
    QFETCH(QString, strToast);
    QList<quint32> lstPoints;
    const quint32 nDevice = AddPump(lstPoints);
    RecordingAgent objAgent;
    objAgent.m_strDefaultAnswer = strAnswer;
    ToastLog objToasts;
    // The fourth binding has no data point record: an empty row, never written.
    std::unique_ptr<CChipMultiCMD> pChip(MakeChip<CChipMultiCMD>(
        38, QString(), {Bind(nDevice, lstPoints[0]), Bind(nDevice, lstPoints[1]), Bind(nDevice, lstPoints[2]),
                        Bind(nDevice, 999)}));
    for (int i = 0; i < lstValues.size(); ++i)
        pChip->UpdateValue(nDevice, lstPoints[i], lstValues[i]);
    pChip->slStartSendCmd();
    // An empty strBatch means that no batch was logged, which differs from a list holding one
    // empty batch.
    QCOMPARE(objAgent.m_lstBatches, strBatch.isEmpty() ? QStringList{} : QStringList{Batch(nDevice, lstPoints, strBatch)});
    QCOMPARE(objToasts.texts(), strToast.isEmpty() ? QStringList{} : QStringList{strToast});
}

// The three table chips at their registry size (200 x 300) and wider, in
// both languages, with and without the column titles: every shown column
// lies inside the table (no sideways scroll bar), values, commands and
// pauses show whole, and names, ranges and titles give way with an
// ellipsis and show whole as tooltips.
void TestTableChips::tableChipsShowEveryColumn_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("titles");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bound");
    // For each of the 2 languages and 3 chip types there are 2 x 2 cases with bindings and 1
    // without, 30 in total. Language 0 is Chinese and 1 is English.
    for (int nLanguage : {0, 1}) {
        for (int nType : {0, 26, 38}) {
            for (bool bTitles : {false, true}) {
                for (int nWidth : {200, 500}) {
                    QTest::addRow("%s type %d %s %d", nLanguage == 0 ? "zh" : "en", nType,
                                  bTitles ? "titles" : "no titles", nWidth)
                        << nLanguage << nType << bTitles << nWidth << true;
                }
            }
            // As dropped from the palette, before any data point is bound.
            QTest::addRow("%s type %d unbound", nLanguage == 0 ? "zh" : "en", nType)
                << nLanguage << nType << false << 200 << false;
        }
    }
}

void TestTableChips::tableChipsShowEveryColumn()
{
    QFETCH(int, language);
    QFETCH(int, type);
    QFETCH(bool, titles);
    QFETCH(int, width);
    QFETCH(bool, bound);
    LanguageScope objLanguage(language);
    ClearProjectCfg();
    quint32 nDevice = 0;
    AddHostDeviceCfg("Pump", nDevice);
    const bool bZh = language == 0;
    const quint32 nFlow = AddPoint(nDevice, bZh ? QString::fromUtf8("一号泵出口流量") : "Pump 1 outlet flow", "m3/h",
                                   "0-1000");
    const quint32 nTemp = AddPoint(nDevice, bZh ? QString::fromUtf8("温度") : "Temp", "C", "-20-80");
    // The command keys matter to the command list only. The second binding has none, so that chip
    // is also measured with a row lacking a command.
    QList<CHIP_DATA_BIND_S> lstBinds{Bind(nDevice, nFlow, "cmd::20;intvl::500;"), Bind(nDevice, nTemp)};
    if (!bound)
        lstBinds.clear();
    const QString strParas = QString("vcolmnHead::%1;vrange::ON;").arg(titles ? "ON" : "OFF");
    // pChip owns the widget while pTable only points into it: for type 0 the chip is itself the
    // table, for the other two the table is reached through table().
    std::unique_ptr<QWidget> pChip;
    QTableWidget *pTable = nullptr;
    // Column 1 is the live value in all three chips. The command list adds its command (2) and
    // pause (4), which would mislead if they were cut.
    QList<int> lstWhole; // the columns that must show whole
    if (type == 0) {
        auto *pFlat = MakeChip<CChipTableFlat>(type, strParas, lstBinds);
        pChip.reset(pFlat);
        pTable = pFlat;
        lstWhole = {1};
        pFlat->UpdateValue(nDevice, nFlow, "1234.56");
    } else if (type == 26) {
        auto *pCmd = MakeChip<CChipCMDTable>(type, strParas, lstBinds);
        pChip.reset(pCmd);
        pTable = pCmd->table();
        lstWhole = {1, 2, 4};
        pCmd->UpdateValue(nDevice, nFlow, "1234.56");
    } else {
        auto *pMulti = MakeChip<CChipMultiCMD>(type, strParas, lstBinds);
        pChip.reset(pMulti);
        pTable = pMulti->table();
        lstWhole = {1};
        pMulti->UpdateValue(nDevice, nFlow, "1234.56");
    }
    QVERIFY(pChip);
    pChip->resize(width, 300);
    pChip->show();
    // Column widths are final only after the window is shown and pending layout events have run.
    // Measured earlier, the checks below could see sizes from before the resize.
    QVERIFY(QTest::qWaitForWindowExposed(pChip.get()));
    QCoreApplication::processEvents();
    QCOMPARE(pTable->horizontalScrollBar()->maximum(), 0);
    // The space an item view keeps free beside its text is the focus frame margin plus 1 on both
    // sides. A margin of 2 gives 2 * (2 + 1) = 6 pixels in all.
    const int nMargin = 2 * (pTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTable) + 1);
    const QFontMetricsF objMetrics(pTable->font());
    for (int c = 0; c < pTable->columnCount(); ++c) {
        if (pTable->isColumnHidden(c))
            continue;
        const QString strWhere = QString("column %1").arg(c);
        QVERIFY2(pTable->columnViewportPosition(c) >= 0, qPrintable(strWhere));
        QVERIFY2(pTable->columnViewportPosition(c) + pTable->columnWidth(c) <= pTable->viewport()->width(),
                 qPrintable(strWhere));
        // A visible column must leave room for at least one average character, so fitting the
        // table by squeezing a column to nothing fails. Without bindings there is no text to
        // protect, so the check is dropped.
        QVERIFY2(!bound || pTable->columnWidth(c) >= nMargin + objMetrics.averageCharWidth(), qPrintable(strWhere));
        if (!lstWhole.contains(c))
            continue;
        for (int r = 0; r < pTable->rowCount(); ++r) {
            const QString strCell = CellText(pTable, r, c);
            // The text width is fractional and the column width whole, so it is rounded up: 40.2
            // counts as 41 and, with a margin of 6, needs a column of at least 47.
            QVERIFY2(std::ceil(objMetrics.horizontalAdvance(strCell)) + nMargin <= pTable->columnWidth(c),
                     qPrintable(strWhere + " " + strCell));
        }
    }
    // Cut names and titles keep their whole text as a tooltip.
    if (bound)
        QCOMPARE(pTable->item(0, 0)->toolTip(), pTable->item(0, 0)->text());
    if (titles) {
        for (int c = 0; c < pTable->columnCount(); ++c) {
            // Hidden columns are passed over, because their titles are never cut on screen and
            // need no tooltip.
            if (!pTable->isColumnHidden(c))
                QCOMPARE(pTable->horizontalHeaderItem(c)->toolTip(), pTable->horizontalHeaderItem(c)->text());
        }
    }
    // The command list's two buttons share the chip's width: each text fits
    // its button, stepped down or cut with the whole text as the tooltip.
    for (QPushButton *pButton : pChip->findChildren<QPushButton *>()) {
        // initFrom() copies the button's size and state into the option, and the style then
        // answers the area left inside the frame. The full button width would be too generous a
        // limit.
        QStyleOptionButton objOption;
        objOption.initFrom(pButton);
        objOption.text = pButton->text();
        const QRect objRoom = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &objOption, pButton);
        const QString strWhere = pButton->text() + " in " + QString::number(objRoom.width());
        QVERIFY2(QFontMetrics(pButton->font()).horizontalAdvance(pButton->text()) <= objRoom.width(),
                 qPrintable(strWhere));
        // QRect::right() is the last pixel inside the rectangle, so it must be smaller than the
        // chip's width, not equal to it.
        QVERIFY2(pButton->geometry().right() < pChip->width(), qPrintable(strWhere));
        // A tooltip is allowed only on a button whose text was really cut and so ends with the
        // ellipsis character U+2026.
        QVERIFY(pButton->toolTip().isEmpty() || pButton->text().endsWith(QChar(0x2026)));
    }
}

// Compares no pixels: it renders the three chips in both languages and saves the pictures. The
// scope object holds the language for one pass of the loop, so chips must be created and saved
// inside it.
void TestTableChips::screenshotsAtDefaults()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        ClearProjectCfg();
        quint32 nDevice = 0;
        AddHostDeviceCfg("Pump", nDevice);
        const quint32 nFlow = AddPoint(nDevice, "Flow", "m3/h", "0-100");
        const quint32 nTemp = AddPoint(nDevice, "Temp", "C", "-20-80");
        std::unique_ptr<CChipTableFlat> pChip(
            MakeChip<CChipTableFlat>(0, "vcolmnHead::ON;vrange::ON;", {Bind(nDevice, nFlow), Bind(nDevice, nTemp)}));
        QVERIFY(pChip);
        pChip->UpdateValue(nDevice, nFlow, "12.5");
        pChip->resize(300, 120);
        SaveScreenshot(pChip.get(), "chips", "datatable");

        // The same bindings serve both lists. The cmd and intvl keys fill the command list, and
        // only the first row has them.
        const QList<CHIP_DATA_BIND_S> lstBinds{Bind(nDevice, nFlow, "cmd::20;intvl::500;"), Bind(nDevice, nTemp)};
        std::unique_ptr<CChipCMDTable> pCmd(MakeChip<CChipCMDTable>(26, QString(), lstBinds));
        pCmd->UpdateValue(nDevice, nFlow, "12.5");
        pCmd->resize(500, 160);
        SaveScreenshot(pCmd.get(), "chips", "commandlist");

        std::unique_ptr<CChipMultiCMD> pMulti(MakeChip<CChipMultiCMD>(38, QString(), lstBinds));
        pMulti->UpdateValue(nDevice, nFlow, "12.5");
        pMulti->resize(400, 160);
        SaveScreenshot(pMulti.get(), "chips", "parameterlist");

        // At the registry's size, as a chip dropped from the palette stands, once with column titles.
        const quint32 nLong = AddPoint(nDevice, nLanguage == 0 ? QString::fromUtf8("一号泵出口流量") : "Pump 1 outlet flow",
                                       "m3/h", "0-1000");
        // The longer point name and the four-digit value are there to fill the narrow 200-pixel
        // chips, where the columns compete for space.
        const QList<CHIP_DATA_BIND_S> lstDefault{Bind(nDevice, nLong, "cmd::20;intvl::500;"), Bind(nDevice, nTemp)};
        for (bool bTitles : {false, true}) {
            // As dropped (no titles, no ranges), and with both shown.
            const QString strParas = bTitles ? "vcolmnHead::ON;vrange::ON;" : "";
            const QString strTail = bTitles ? "-200x300-titles-ranges" : "-200x300";
            std::unique_ptr<CChipTableFlat> pFlat(MakeChip<CChipTableFlat>(0, strParas, lstDefault));
            pFlat->UpdateValue(nDevice, nLong, "1234.56");
            pFlat->resize(200, 300);
            SaveScreenshot(pFlat.get(), "chips", "datatable" + strTail);
            std::unique_ptr<CChipCMDTable> pList(MakeChip<CChipCMDTable>(26, strParas, lstDefault));
            pList->UpdateValue(nDevice, nLong, "1234.56");
            pList->resize(200, 300);
            SaveScreenshot(pList.get(), "chips", "commandlist" + strTail);
            std::unique_ptr<CChipMultiCMD> pParams(MakeChip<CChipMultiCMD>(38, strParas, lstDefault));
            pParams->UpdateValue(nDevice, nLong, "1234.56");
            pParams->resize(200, 300);
            SaveScreenshot(pParams.get(), "chips", "parameterlist" + strTail);
        }
    }
}

// Supplies main() with the application object the widgets need. The include below it is required
// because the Q_OBJECT class is declared in a .cpp file; without it the meta-object code would be
// missing at link time.
QTEST_MAIN(TestTableChips)
#include "tst_tablechips.moc"

// The alarm configuration dialog and the condition editor: edits reach the
// store at once, rows are added and removed, type and level are picked,
// the condition editor's rows follow its switches and mode and its OK
// refuses incomplete conditions, a normal user changes nothing, and an
// edit the store did not keep is reported.

#include "coreservices/alarmfixture.h"
#include "devcfgbasic/toastrecorder.h"

#include "app/msgtable.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/dlgnamescfg.h"
#include "services/dlgalarmcfg.h"
#include "services/dlgalarmcondition.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"
#include "widgets/platform/kvradiobutton.h"
#include "widgets/pubcombobox.h"
#include "widgets/switchbutton.h"
#include "widgets/textfit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace alarmfixture;

namespace {

// Checks the option of that text in a pick-one dialog and accepts it.
int PickOption(QDialog *pDialog, const QString &strText)
{
    // If no option has the text, nothing is checked and the dialog is still accepted with its own
    // choice; a mistyped text therefore shows up only in the caller's later comparison.
    for (CKvRadioButton *pButton : pDialog->findChildren<CKvRadioButton *>()) {
        if (pButton->text() == strText)
            pButton->setChecked(true);
    }
    pDialog->accept();
    // Handed back to the prompt script as the dialog's outcome, read after accept() so that it is
    // the result the dialog really ended with.
    return pDialog->result();
}

// Ticks the data rows (of the device shown first) and accepts.
int TickDataRows(QDialog *pDialog, const QList<int> &lstRows)
{
    // The cast gives null for another dialog class and is used unchecked, so this helper fits only
    // prompts known to open the data selection dialog.
    auto *pSel = qobject_cast<CDlgMultiDataSel *>(pDialog);
    // Shown before the clicks, because their positions come from the laid-out table.
    pSel->show();
    for (int nRow : lstRows) {
        QTableWidgetItem *pItem = pSel->DataTable()->item(nRow, 2);
        // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
        // coordinates, so both must refer to the same widget. Rows are clicked in list order,
        // which matters where the order of the picked points is checked.
        QTest::mouseClick(pSel->DataTable()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pSel->DataTable()->visualItemRect(pItem).center());
    }
    pDialog->accept();
    return pDialog->result();
}

// Reads the alarm back from the store rather than from a dialog, so a comparison proves what was
// saved and not merely what a table shows.
ALARM_PARA_S Stored(quint32 nID)
{
    ALARM_PARA_S stAlarm;
    GetAlarmCfg(nID, stAlarm);
    return stAlarm;
}

} // namespace

// The slots drive the dialogs through their public slots and widgets and then compare the store,
// the toasts and the table. Modal dialogs are answered by a ScriptedPrompts object that must exist
// before the slot that opens them is called.
class TestAlarmCfg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test pairs a _data slot with the test of the same name and runs that test once for each
    // row.
    void tableEditsAreStoredAtOnce_data();
    void tableEditsAreStoredAtOnce();
    void rowsAreAddedAndRemoved();
    void typeAndLevelArePicked();
    void typeNamesAreEditedInTheirList();
    void summaryCellsShowConditionsAndOutputs();
    void popUpActionSwitchesTheSetting();
    void conditionRowsFollowSwitchesAndMode();
    void conditionOkRefusesIncompleteTables_data();
    void conditionOkRefusesIncompleteTables();
    void acceptedConditionsAreStored();
    void pointsArePickedInTheDataDialog();
    void normalUserChangesNothing();
    void editOfAVanishedAlarmIsReported();
    void screenshots();

private:
    // Device ID of the project built by the latest init(); conditions and outputs must use this
    // one, as the project is built anew for each test.
    quint32 m_nDevice = 0;
};

void TestAlarmCfg::initTestCase()
{
    InitGuiTestLook();
}

// Qt Test calls this before every test function and every data row, so alarms added by one run do
// not count in the next.
void TestAlarmCfg::init()
{
    g_stSysPara.Language = 1;
    // User type 1 may edit. Setting it here also covers a test that switched to type 2 and left
    // early on a failed comparison, since QCOMPARE returns from the function at once.
    SetUserType(1);
    m_nDevice = BuildAlarmProject();
    // Starts without type names; a test that needs some sets its own list.
    SetAlarmTypeList({});
}

// An empty "typed" stands for a click on the cell instead of a text edit; "field" names the stored
// member to compare and "stored" its expected value as text.
void TestAlarmCfg::tableEditsAreStoredAtOnce_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // Both kinds of quotes must come back from the store unchanged.
    QTest::newRow("name") << 1 << "Pump 'A' \"hot\"" << "Name" << "Pump 'A' \"hot\"";
    QTest::newRow("trigger delay") << 6 << "5" << "GenTime" << "5";
    // Text that is no number is stored as 0, and so is a negative delay in the next row.
    QTest::newRow("trigger delay not a number") << 6 << "abc" << "GenTime" << "0";
    QTest::newRow("negative delay") << 6 << "-3" << "GenTime" << "0";
    // Blanks around the number are dropped on storing: " 12 " becomes 12.
    QTest::newRow("recovery delay") << 7 << " 12 " << "ClearTime" << "12";
    QTest::newRow("manual confirm clicked") << 4 << "" << "Confirm" << "1";
    QTest::newRow("voice prompt clicked") << 5 << "" << "Sound" << "1";
}

// There is no OK or save step between the edit and the read from the store, which is what shows
// that an edit is stored at once.
void TestAlarmCfg::tableEditsAreStoredAtOnce()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    const quint32 nID = AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false, 2, 3);
    CDlgAlarmCfg objDlg;
    CKvTableWidget *pTable = objDlg.Table();
    QCOMPARE(pTable->rowCount(), 1);
    // The signal is raised directly, which reaches the dialog's click handling without needing a
    // visible table; setText below goes through the table's change signals instead.
    if (typed.isEmpty())
        emit pTable->cellClicked(0, column);
    else
        pTable->item(0, column)->setText(typed);
    const ALARM_PARA_S stAlarm = Stored(nID);
    // Numbers are turned into text so one string column can serve every field. A field name
    // missing from the map would give an empty string and fail the comparison.
    const QMap<QString, QString> mapFields{{"Name", stAlarm.Name},
                                           {"GenTime", QString::number(stAlarm.GenTime)},
                                           {"ClearTime", QString::number(stAlarm.ClearTime)},
                                           {"Confirm", QString::number(stAlarm.Confirm)},
                                           {"Sound", QString::number(stAlarm.Sound)}};
    QCOMPARE(mapFields.value(field), stored);
    // The cell keeps the text as typed even where the store holds something else: "abc" stays in
    // view while 0 is stored.
    if (!typed.isEmpty())
        QCOMPARE(pTable->item(0, column)->text(), typed);
}

// Each stage has its own ScriptedPrompts in its own block, so seen() counts the prompts of that
// stage alone.
void TestAlarmCfg::rowsAreAddedAndRemoved()
{
    ToastRecorder objToasts;
    CDlgAlarmCfg objDlg;
    CKvTableWidget *pTable = objDlg.Table();
    objDlg.slNewAlarm();
    objDlg.slNewAlarm();
    objDlg.slNewAlarm();
    QCOMPARE(pTable->rowCount(), 3);
    QCOMPARE(GetAlarmCfgCount(), 3);
    // Column 0 shows the alarm's ID; it equals the row number only until a row is removed.
    QCOMPARE(pTable->item(2, 0)->text(), QStringLiteral("3"));
    QCOMPARE(pTable->item(2, 3)->text(), GetMsgText(156));

    {
        ScriptedPrompts objPrompts;
        objDlg.slDelAlarm();
        QCOMPARE(objPrompts.seen().size(), 0);
        // With no row checked, the user gets a toast and no question is asked.
        QCOMPARE(objToasts.shown(), QStringList{GetMsgText(356)});
    }
    // The check mark that selects a row for removal sits on the name cell, column 1. Rows 0 and 2
    // are taken so that the one left is in the middle.
    pTable->item(0, 1)->setCheckState(Qt::Checked);
    pTable->item(2, 1)->setCheckState(Qt::Checked);
    {
        ScriptedPrompts objPrompts;
        // Answering No must leave all three alarms in the store.
        objPrompts.answerNo();
        objDlg.slDelAlarm();
        QCOMPARE(objPrompts.seen().size(), 1);
        QCOMPARE(GetAlarmCfgCount(), 3);
    }
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerYes();
        objDlg.slDelAlarm();
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(357));
    }
    QCOMPARE(GetAlarmCfgCount(), 1);
    QCOMPARE(pTable->rowCount(), 1);
    // IDs 1 and 3 are gone and the remaining alarm keeps ID 2, though it is now in row 0.
    QCOMPARE(pTable->item(0, 0)->text(), QStringLiteral("2"));
    // The refilled row must not inherit the check mark that the removed first row had, or the next
    // removal would take the wrong alarm.
    QCOMPARE(pTable->item(0, 1)->checkState(), Qt::Unchecked);
}

void TestAlarmCfg::typeAndLevelArePicked()
{
    const quint32 nID = AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false);
    SetAlarmTypeList({});
    CDlgAlarmCfg objDlg;
    {
        // No type names: nothing to pick from.
        ScriptedPrompts objPrompts;
        // Column 2 is the type and column 3 the level; both open the pick-one dialog on a double
        // click.
        objDlg.slAlarmCfgTblDoubleClicked(0, 2);
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    SetAlarmTypeList({QStringLiteral("Process"), QStringLiteral("Safety")});
    {
        ScriptedPrompts objPrompts;
        // The function runs on the dialog that slAlarmCfgTblDoubleClicked opens, before that call
        // returns, so the store can be compared right after it.
        objPrompts.onDialog([](QDialog *pDialog) { return PickOption(pDialog, QStringLiteral("Safety")); });
        objDlg.slAlarmCfgTblDoubleClicked(0, 2);
        QCOMPARE(objPrompts.seen().first().strDialogClass, QStringLiteral("CDlgEnumSelect"));
    }
    QCOMPARE(Stored(nID).Type, QStringLiteral("Safety"));
    QCOMPARE(objDlg.Table()->item(0, 2)->text(), QStringLiteral("Safety"));
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) { return PickOption(pDialog, GetMsgText(158)); });
        objDlg.slAlarmCfgTblDoubleClicked(0, 3);
    }
    // The level is stored as a number while the cell shows its name: the option with message 158
    // is level 2.
    QCOMPARE(Stored(nID).Level, 2u);
    QCOMPARE(objDlg.Table()->item(0, 3)->text(), GetMsgText(158));
    {
        // Cancelled: the level stays.
        ScriptedPrompts objPrompts;
        objPrompts.answer(PROMPT_DIALOG, QDialog::Rejected);
        objDlg.slAlarmCfgTblDoubleClicked(0, 3);
    }
    QCOMPARE(Stored(nID).Level, 2u);
    {
        // Columns edited in place or by a click open nothing.
        ScriptedPrompts objPrompts;
        // The remaining columns, 2, 3, 8 and 9, are the ones that open a dialog.
        for (int nColumn : {0, 1, 4, 5, 6, 7})
            objDlg.slAlarmCfgTblDoubleClicked(0, nColumn);
        QCOMPARE(objPrompts.seen().size(), 0);
    }
}

void TestAlarmCfg::typeNamesAreEditedInTheirList()
{
    SetAlarmTypeList({QStringLiteral("Process")});
    ToastRecorder objToasts;
    CDlgAlarmCfg objDlg;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pNames = qobject_cast<CDlgNamesCfg *>(pDialog);
        CKvTableWidget *pTable = pNames->Table();
        // A repeated name, then an empty one, are refused; the dialog stays.
        pNames->slNewName();
        // slNewName added row 1 below the existing "Process", so this text repeats row 0.
        pTable->item(1, 0)->setText(QStringLiteral("Process"));
        pNames->slConfirm();
        pTable->item(1, 0)->setText(QString());
        pNames->slConfirm();
        pTable->item(1, 0)->setText(QStringLiteral("Safety"));
        pTable->item(0, 0)->setText(QStringLiteral("Power"));
        // The third confirm finds two different, non-empty names and closes the dialog, so the
        // result read next is that of an accepted dialog.
        pNames->slConfirm();
        return pDialog->result();
    });
    objDlg.slCfgAlarmType();
    // The renamed entry keeps its place and the new one follows it.
    QCOMPARE(GetAlarmTypeList(), (QStringList{"Power", "Safety"}));
    // One toast for each refused confirm; the accepted one adds none.
    QCOMPARE(objToasts.count(), 2);
    QTRY_COMPARE(objToasts.shown().first(), GetMsgText(646));
}

// Columns 8 and 9 sum up the conditions and the outputs: message 366 where there are none, message
// 365 where some are set.
void TestAlarmCfg::summaryCellsShowConditionsAndOutputs()
{
    AddAlarm(QStringLiteral("Quiet"), ALARM_CONDITION_S(), 0, false);
    AddAlarm(QStringLiteral("Loud"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false, 0, 0,
             {{m_nDevice, OUT_POINT}, {m_nDevice, LIMIT_POINT}, {m_nDevice, HEX_POINT}});
    CDlgAlarmCfg objDlg;
    CKvTableWidget *pTable = objDlg.Table();
    QCOMPARE(pTable->item(0, 8)->text(), GetMsgText(366));
    QCOMPARE(pTable->item(0, 9)->text(), GetMsgText(366));
    QCOMPARE(pTable->item(0, 9)->toolTip(), QString());
    QCOMPARE(pTable->item(1, 8)->text(), GetMsgText(365));
    QCOMPARE(pTable->item(1, 8)->background().color(), QColor(0, 255, 255));
    QCOMPARE(pTable->item(1, 9)->text(), GetMsgText(365));
    // The tooltip names only the first output as device::point and shows dots for the rest; here
    // three outputs are set and Horn is the first.
    QCOMPARE(pTable->item(1, 9)->toolTip(), QStringLiteral("Boiler::Horn..."));
}

void TestAlarmCfg::popUpActionSwitchesTheSetting()
{
    // Set before the dialog is built, because the action takes its first check state from the
    // setting.
    g_stSysPara.AlarmDataPopUp = 0;
    CDlgAlarmCfg objDlg;
    QVERIFY(!objDlg.PopUpAction()->isChecked());
    objDlg.PopUpAction()->trigger();
    QCOMPARE(g_stSysPara.AlarmDataPopUp, 1u);
    objDlg.PopUpAction()->trigger();
    QCOMPARE(g_stSysPara.AlarmDataPopUp, 0u);
}

void TestAlarmCfg::conditionRowsFollowSwitchesAndMode()
{
    ALARM_PARA_S stAlarm;
    stAlarm.Condition1 = Condition(m_nDevice, DEC_POINT, 0, "10", "2");
    CDlgAlarmCondition objDlg(stAlarm);
    objDlg.show();
    // Gives one character for each condition row from the top, 1 for shown and 0 for hidden. The
    // expected strings therefore depend on the order and number of the COND_ROW values and must
    // change with them.
    auto shownRows = [&](int nTable) {
        QString strRows;
        for (int nRow = 0; nRow < COND_ROW_COUNT; ++nRow)
            strRows += objDlg.ConditionTable(nTable)->isRowHidden(nRow) ? QLatin1Char('0') : QLatin1Char('1');
        return strRows;
    };
    // Mode 0 with a fixed threshold shows rows 0 to 4, 9 and 11, counted from 0.
    QCOMPARE(shownRows(0), QStringLiteral("1111100001010"));
    // A table that is switched off shows only its first row; the second condition was left at its
    // defaults.
    QCOMPARE(shownRows(1), QStringLiteral("1000000000000"));
    QCOMPARE(objDlg.ConditionTable(0)->item(COND_ROW_DEVICE, 1)->text(), QStringLiteral("Boiler"));
    QCOMPARE(objDlg.ConditionTable(0)->item(COND_ROW_DATA, 1)->text(), QStringLiteral("Level"));

    // A click on the switches and a mode chosen by the user, as a user does them.
    QTest::mouseClick(objDlg.DynamicSwitch(0), Qt::LeftButton);
    // The dynamic switch brings in rows 5 and 6 and hides row 9, as the threshold now comes from a
    // point instead of a typed value.
    QCOMPARE(shownRows(0), QStringLiteral("1111111000010"));
    objDlg.ModeBox(0)->setCurrentIndex(6);
    // Mode 6 compares with two thresholds, so a second pair of point rows, 7 and 8, appears along
    // with row 12.
    QCOMPARE(shownRows(0), QStringLiteral("1111111110011"));
    objDlg.ModeBox(0)->setCurrentIndex(2);
    // Mode 2 leaves only rows 0 to 6: the second pair goes, and so do rows 11 and 12.
    QCOMPARE(shownRows(0), QStringLiteral("1111111000000"));
    QTest::mouseClick(objDlg.EnableSwitch(1), Qt::LeftButton);
    QCOMPARE(shownRows(1), QStringLiteral("1111100001010"));
    QTest::mouseClick(objDlg.EnableSwitch(0), Qt::LeftButton);
    // Switching the table off hides its rows whatever mode and dynamic setting were chosen before.
    QCOMPARE(shownRows(0), QStringLiteral("1000000000000"));

    // Relations toggle and come back.
    objDlg.RelationButton(0)->click();
    QCOMPARE(objDlg.RelationButton(0)->text(), QStringLiteral("OR"));
    objDlg.RelationButton(0)->click();
    QCOMPARE(objDlg.RelationButton(0)->text(), QStringLiteral("AND"));
}

// "table" is the condition table that gets the values of the row, and "toast" the expected message
// number, with 0 meaning that OK accepts.
void TestAlarmCfg::conditionOkRefusesIncompleteTables_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("th1");
    QTest::addColumn<QString>("th2");
    QTest::addColumn<bool>("point");
    QTest::addColumn<int>("toast");
    QTest::newRow("complete first table") << 0 << 0 << "10" << "" << true << 0;
    QTest::newRow("no watched point") << 0 << 0 << "10" << "" << false << 343;
    QTest::newRow("no threshold 1") << 0 << 0 << "" << "" << true << 344;
    // Mode 6 needs both thresholds: "10" alone passes the first check and is refused for the
    // second with message 345.
    QTest::newRow("band without threshold 2") << 0 << 6 << "10" << "" << true << 345;
    QTest::newRow("second table incomplete") << 1 << 0 << "" << "" << true << 344;
    // Both thresholds are given, so only the missing point can cause the refusal, which also shows
    // that the third table is checked.
    QTest::newRow("third table without point") << 2 << 7 << "1" << "2" << false << 343;
}

void TestAlarmCfg::conditionOkRefusesIncompleteTables()
{
    QFETCH(int, table);
    QFETCH(int, mode);
    QFETCH(QString, th1);
    QFETCH(QString, th2);
    QFETCH(bool, point);
    QFETCH(int, toast);
    ALARM_PARA_S stAlarm;
    // The first condition is complete by default, so a refusal in the rows for table 1 or 2 can
    // come only from that table. For table 0 it is overwritten below.
    stAlarm.Condition1 = Condition(m_nDevice, DEC_POINT, 0, "10");
    // The arguments after the mode are threshold 1, the value kept in Rd1, and threshold 2; Rd1
    // stays empty here.
    ALARM_CONDITION_S stCond = point ? Condition(m_nDevice, DEC_POINT, quint32(mode), th1, QString(), th2)
                                     : Condition(0, 0, quint32(mode), th1, QString(), th2);
    (table == 0 ? stAlarm.Condition1 : (table == 1 ? stAlarm.Condition2 : stAlarm.Condition3)) = stCond;
    ToastRecorder objToasts;
    CDlgAlarmCondition objDlg(stAlarm);
    objDlg.show();
    objDlg.OkButton()->click();
    QCOMPARE(objToasts.shown(), toast == 0 ? QStringList{} : QStringList{GetMsgText(toast)});
    // A dialog that was never closed also has the result Rejected, so this alone cannot tell a
    // refusal from a close; the visibility check below does.
    QCOMPARE(objDlg.result(), toast == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(objDlg.isVisible(), toast != 0);
}

void TestAlarmCfg::acceptedConditionsAreStored()
{
    // Starts in mode 2 with "4" in Rd1, a value whose row that mode hides, to see whether it
    // survives the edit.
    const quint32 nID = AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 2, "10", "4"), 0, false);
    CDlgAlarmCfg objDlg;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pCond = qobject_cast<CDlgAlarmCondition *>(pDialog);
        pCond->ConditionTable(0)->item(COND_ROW_TH1, 1)->setText(QStringLiteral("25"));
        // The mode changes before threshold 2 is typed, following the order in which a user would
        // see the row appear.
        pCond->ModeBox(0)->setCurrentIndex(6);
        pCond->ConditionTable(0)->item(COND_ROW_TH2, 1)->setText(QStringLiteral("50"));
        pCond->RelationButton(1)->click();
        pCond->OkButton()->click();
        return pDialog->result();
    });
    // Column 8 opens the condition editor, and the result is stored before this call returns.
    objDlg.slAlarmCfgTblDoubleClicked(0, 8);
    const ALARM_PARA_S stAlarm = Stored(nID);
    QCOMPARE(stAlarm.Condition1.Type, 6u);
    QCOMPARE(stAlarm.Condition1.Th1, QStringLiteral("25"));
    QCOMPARE(stAlarm.Condition1.Th2, QStringLiteral("50"));
    // Hidden in mode "? = T" but kept.
    QCOMPARE(stAlarm.Condition1.Rd1, QStringLiteral("4"));
    // Only the second relation button was clicked: the untouched relation stays 0, AND, and the
    // clicked one becomes 1, OR.
    QCOMPARE(stAlarm.Ralation12, 0u);
    QCOMPARE(stAlarm.Ralation23, 1u);
    // Storing the conditions must leave the other settings of the alarm as they were.
    QCOMPARE(stAlarm.Name, QStringLiteral("Overflow"));

    // Cancel keeps the stored conditions.
    ScriptedPrompts objCancel;
    objCancel.onDialog([](QDialog *pDialog) {
        auto *pCond = qobject_cast<CDlgAlarmCondition *>(pDialog);
        pCond->ConditionTable(0)->item(COND_ROW_TH1, 1)->setText(QStringLiteral("99"));
        pDialog->reject();
        return pDialog->result();
    });
    objDlg.slAlarmCfgTblDoubleClicked(0, 8);
    // The text was changed to 99 before the cancel, yet the store still holds the 25 accepted
    // earlier.
    QCOMPARE(Stored(nID).Condition1.Th1, QStringLiteral("25"));
}

void TestAlarmCfg::pointsArePickedInTheDataDialog()
{
    ALARM_PARA_S stAlarm;
    stAlarm.Condition1 = Condition(m_nDevice, DEC_POINT, 6, "1", "", "9");
    // Thresholds are taken from points, so the target rows are in use and the typed "1" and "9"
    // are not what the pick changes.
    stAlarm.Condition1.isDes = true;
    CDlgAlarmCondition objCond(stAlarm);
    {
        // Threshold 2 from the Limit point: the five self points come first here.
        ScriptedPrompts objPrompts;
        // Row 10 less the five self points is index 5 among the device's own points, which is
        // Limit.
        objPrompts.onDialog([](QDialog *pDialog) { return TickDataRows(pDialog, {10}); });
        objCond.slCont1TblDoubleClicked(COND_ROW_TARGET_DATA2, 1);
        QCOMPARE(objPrompts.seen().first().strDialogClass, QStringLiteral("CDlgMultiDataSel"));
    }
    QCOMPARE(objCond.ConditionTable(0)->item(COND_ROW_TARGET_DEV2, 1)->text(), QStringLiteral("Boiler"));
    QCOMPARE(objCond.ConditionTable(0)->item(COND_ROW_TARGET_DATA2, 1)->text(), QStringLiteral("Limit"));
    {
        // The label column and the threshold rows open nothing.
        ScriptedPrompts objPrompts;
        objCond.slCont1TblDoubleClicked(COND_ROW_TARGET_DATA2, 0);
        objCond.slCont1TblDoubleClicked(COND_ROW_TH1, 1);
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    // Read without pressing OK, so it reflects the tables as they stand after the pick.
    const ALARM_PARA_S stResult = objCond.GetResult();
    QCOMPARE(stResult.Condition1.desDv2, m_nDevice);
    QCOMPARE(stResult.Condition1.desData2, LIMIT_POINT);
    // Picking a threshold point must not touch the watched point.
    QCOMPARE(stResult.Condition1.DataID, DEC_POINT);

    const quint32 nID = AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false);
    CDlgAlarmCfg objDlg;
    {
        ScriptedPrompts objPrompts;
        // The output dialog has no self points in front, so rows 4 and 1 are the device's points
        // directly: Horn and the float point.
        objPrompts.onDialog([](QDialog *pDialog) { return TickDataRows(pDialog, {4, 1}); });
        objDlg.slAlarmCfgTblDoubleClicked(0, 9);
    }
    const QList<DEVICE_DATA_REF_S> lstOut = Stored(nID).OUT;
    QCOMPARE(lstOut.size(), 2);
    // Outputs are stored in the order they were ticked, row 4 before row 1, not in table order;
    // the tooltip below depends on this as it names the first.
    QCOMPARE(lstOut[0].DataID, OUT_POINT);
    QCOMPARE(lstOut[1].DataID, FLOAT_POINT);
    QCOMPARE(objDlg.Table()->item(0, 9)->toolTip(), QStringLiteral("Boiler::Horn..."));
}

void TestAlarmCfg::normalUserChangesNothing()
{
    const quint32 nID = AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false);
    SetAlarmTypeList({QStringLiteral("Process")});
    // Must come before the dialog is built, since the toast and the disabled actions are checked
    // straight after construction.
    SetUserType(2);
    ToastRecorder objToasts;
    CDlgAlarmCfg objDlg;
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(367)});
    for (QAction *pAction : objDlg.EditActions())
        QVERIFY(!pAction->isEnabled());
    QCOMPARE(objDlg.Table()->editTriggers(), QAbstractItemView::NoEditTriggers);

    ScriptedPrompts objPrompts;
    // The slots are called directly, past the disabled actions, so each of them has to refuse by
    // itself.
    objDlg.slNewAlarm();
    objDlg.slCfgAlarmType();
    objDlg.slAlarmCfgTblDoubleClicked(0, 3);
    objDlg.slAlarmCfgTblDoubleClicked(0, 8);
    // setText ignores the edit triggers and still raises the change signal, so this checks that
    // the change handler refuses as well.
    objDlg.Table()->item(0, 1)->setText(QStringLiteral("Renamed"));
    emit objDlg.Table()->cellClicked(0, 4);
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(GetAlarmCfgCount(), 1);
    QCOMPARE(Stored(nID).Name, QStringLiteral("Overflow"));
    QCOMPARE(Stored(nID).Confirm, 0u);
    // The cell must not show a check mark that the store does not have.
    QVERIFY(!objDlg.Table()->IsCellChecked(0, 4));

    // The condition editor opened by itself stores nothing either.
    CDlgAlarmCondition objCond(Stored(nID));
    QVERIFY(!objCond.OkButton()->isEnabled());
    SetUserType(1);
}

void TestAlarmCfg::editOfAVanishedAlarmIsReported()
{
    // The first alarm of a new project gets ID 1, the ID deleted below.
    AddAlarm(QStringLiteral("Gone"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false);
    const quint32 nKept = AddAlarm(QStringLiteral("Kept"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, false);
    ToastRecorder objToasts;
    CDlgAlarmCfg objDlg;
    QCOMPARE(objDlg.Table()->rowCount(), 2);
    // Removed behind the dialog's back (another window, a profile reload).
    DeleteAlarmCfgs({1});
    // Row 0 still stands for the deleted alarm, because the dialog was filled before the deletion.
    objDlg.Table()->item(0, 1)->setText(QStringLiteral("Renamed"));
    // The edit had no configuration to go to: nothing stored under any ID,
    // the user told, and the table shows what is stored.
    QCOMPARE(GetAlarmCfgCount(), 1);
    // The edit must not land on the alarm that has moved up to the first place.
    QCOMPARE(Stored(nKept).Name, QStringLiteral("Kept"));
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(830)});
    QCOMPARE(objDlg.Table()->rowCount(), 1);
    QCOMPARE(objDlg.Table()->item(0, 1)->text(), QStringLiteral("Kept"));

    // Removed while the level was being picked: the store does not take the
    // pick, the user hears so and the table shows what is stored.
    ScriptedPrompts objPrompts;
    // The deletion runs while the dialog is open, between the double click and the storing of the
    // picked level, which is the only moment that brings out this case.
    objPrompts.onDialog([nKept](QDialog *pDialog) {
        DeleteAlarmCfgs({nKept});
        return PickOption(pDialog, GetMsgText(157));
    });
    objDlg.slAlarmCfgTblDoubleClicked(0, 3);
    // The count includes the toast from the first edit, so the failed pick adds exactly one.
    QCOMPARE(objToasts.count(), 2);
    QCOMPARE(GetAlarmCfgCount(), 0);
    QCOMPARE(objDlg.Table()->rowCount(), 0);
}

void TestAlarmCfg::screenshots()
{
    SetAlarmTypeList({QStringLiteral("Process"), QStringLiteral("Safety")});
    AddAlarm(QStringLiteral("Overflow"), Condition(m_nDevice, DEC_POINT, 0, "10"), 0, true, 2, 0,
             {{m_nDevice, OUT_POINT}});
    AddAlarm(QStringLiteral("Low level"), Condition(m_nDevice, FLOAT_POINT, 5, "1.5"), 1, false);
    AddAlarm(QStringLiteral("Spare"), ALARM_CONDITION_S(), 2, false);
    for (int nLanguage : {0, 1}) {
        // Created before the dialogs of each pass, as they take their texts when they are built.
        LanguageScope objLanguage(nLanguage);
        CDlgAlarmCfg objCfg;
        QVERIFY(!SaveScreenshot(&objCfg, QStringLiteral("alarms"), QStringLiteral("alarmcfg")).isEmpty());
        // Every column fits beside the vertical scroll bar.
        QCOMPARE(objCfg.Table()->horizontalScrollBar()->maximum(), 0);

        ALARM_PARA_S stAlarm;
        // ID 1 is "Overflow", the first alarm added to the project that init() built.
        GetAlarmCfg(1, stAlarm);
        stAlarm.Condition2 = Condition(m_nDevice, HEX_POINT, 6, "1", "", "9");
        stAlarm.Condition2.isDes = true;
        stAlarm.Condition2.desDv1 = m_nDevice;
        stAlarm.Condition2.desData1 = LIMIT_POINT;
        // Makes the first button read OR while the second stays at AND, so the picture shows both
        // words.
        stAlarm.Ralation12 = 1;
        CDlgAlarmCondition objCond(stAlarm);
        QVERIFY(!SaveScreenshot(&objCond, QStringLiteral("alarms"), QStringLiteral("alarmcondition")).isEmpty());
        // The narrow relation buttons keep their size and show either word whole.
        for (int nButton : {0, 1}) {
            QPushButton *pButton = objCond.RelationButton(nButton);
            QCOMPARE(pButton->size(), QSize(40, 200));
            const QFontMetrics objMetrics(pButton->font());
            for (const char *pText : {"AND", "OR"})
                QVERIFY2(objMetrics.horizontalAdvance(QLatin1String(pText)) <= PushButtonTextWidth(pButton),
                         qPrintable(QString("%1 needs %2 of %3 px").arg(pText)
                                        .arg(objMetrics.horizontalAdvance(QLatin1String(pText)))
                                        .arg(PushButtonTextWidth(pButton))));
        }

        CDlgNamesCfg objNames(GetMsgText(358), GetAlarmTypeList());
        QVERIFY(!SaveScreenshot(&objNames, QStringLiteral("alarms"), QStringLiteral("alarmtypes")).isEmpty());
    }
}

// Supplies main() with the application object that widgets need. The moc file included after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAlarmCfg)
#include "tst_alarmcfg.moc"

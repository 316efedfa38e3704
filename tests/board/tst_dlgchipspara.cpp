#include "app/msgtable.h"
#include "board/chipdataselector.h"
#include "board/chipregistry.h"
#include "board/dlgchipspara.h"
#include "boardfixture.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/customcolordialog.h"
#include "widgets/kvswitchbutton.h"
#include "widgets/kvtablewidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int COL_VALUE = CDlgChipsPara::COL_VALUE;

// Searches by the key in COL_KEY and not by the row name, which changes with the language. The
// result is -1 when the chip type has no such key, and passing that on to item() would give a null
// pointer.
int RowOfKey(CDlgChipsPara &objPanel, const QString &strKey)
{
    CKvTableWidget *pTable = objPanel.GetExtroTable();
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        if (pTable->item(nRow, CDlgChipsPara::COL_KEY)->text() == strKey)
            return nRow;
    }
    return -1;
}

// A missing row yields a marker text, so the comparison fails with a readable message instead of
// dereferencing a null item.
QString ExtroCell(CDlgChipsPara &objPanel, const QString &strKey)
{
    const int nRow = RowOfKey(objPanel, strKey);
    return nRow >= 0 ? objPanel.GetExtroTable()->item(nRow, COL_VALUE)->text() : QString("<no row>");
}

// Types into a cell and commits, as the table reports a finished edit.
void TypeInto(CKvTableWidget *pTable, int nRow, const QString &strText)
{
    // The text has to be in the cell before the signal goes out, because the signal carries only
    // row and column and the panel must read the value from the table.
    pTable->item(nRow, COL_VALUE)->setText(strText);
    emit pTable->siCellEdited(nRow, COL_VALUE);
}

// Reads from the store, never from the panel. The tests expect an empty string both for a cleared
// value and for a key that is not in the stored text.
QString StoredValue(quint32 nChipID, const QString &strKey)
{
    return GetChipExtroParaValue(nChipID, strKey);
}

// The data-point picker stand-in: records its calls and answers a script.
struct PickerStandIn
{
    int nCalls = 0;
    // Stays at -1 until the first call, so a maximum of 0 that was passed in can be told from no
    // call at all.
    int nLastMax = -1;
    QList<CHIP_DATA_BIND_S> lstLastPre;
    bool bAccept = true;
    // The complete new selection and not just the additions: a test that wants to keep existing
    // bindings must put them in here too.
    QList<CHIP_DATA_BIND_S> lstAnswer;
    ChipDataSelector fnPrevious;

    PickerStandIn()
    {
        // The lambda holds this, so the object must stay at its address for as long as it is
        // installed. A copy would not receive the calls and would restore the selector a second
        // time.
        fnPrevious = SetChipDataSelector([this](QWidget *, int nMax, const QList<CHIP_DATA_BIND_S> &lstPre,
                                                QList<CHIP_DATA_BIND_S> &lstSel) {
            ++nCalls;
            nLastMax = nMax;
            lstLastPre = lstPre;
            lstSel = lstAnswer;
            return bAccept;
        });
    }
    ~PickerStandIn() { SetChipDataSelector(fnPrevious); }
};

CHIP_DATA_BIND_S Bind(quint32 nDevice, quint32 nData, const QString &strParas = QString())
{
    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = nDevice;
    stBind.DataID = nData;
    stBind.ExtroPara = strParas;
    return stBind;
}

// Reads the whole record first and replaces only the binding list, so that the other fields
// survive the write. The tests call it before ShowChipPara, which then loads the new list.
void SetBindings(quint32 nChipID, const QList<CHIP_DATA_BIND_S> &lstBinds)
{
    CHIP_PARA_S stChip = StoredChip(nChipID);
    stChip.DeviceData = lstBinds;
    SetChipCfg(stChip);
}

} // namespace

class TestDlgChipsPara : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // chips or bindings left by the one before.
    void init()
    {
        // Clearing comes first, since it would otherwise remove the page just added.
        ClearProjectCfg();
        m_nPage = AddTestPage("Main");
    }

    void noChipOrMissingChipEmptiesPanel();
    void chipShownWithPlaceParametersAndBindings_data();
    void chipShownWithPlaceParametersAndBindings();
    void standardRowsClampedAndStored_data();
    void standardRowsClampedAndStored();
    void parameterTypedValueClampedAndStored_data();
    void parameterTypedValueClampedAndStored();
    void textTheStoredFormCannotCarryRefused_data();
    void textTheStoredFormCannotCarryRefused();
    void switchRowToggledByDoubleClick();
    void enumerationPickedAndStored_data();
    void enumerationPickedAndStored();
    void colourPickedAsArgb_data();
    void colourPickedAsArgb();
    void imagePathKeptOnCancelAndClearedOnRequest();
    void keptRowHiddenAndStoredValueStays();
    void bindingsAddedUpToTheMaximum_data();
    void bindingsAddedUpToTheMaximum();
    void checkedBindingsRemoved_data();
    void checkedBindingsRemoved();
    void lockDisablesEditingAndIsStoredAtOnce();
    void badStoredValuesShownWithoutHarm();
    void boardMoveRefreshesPlace();
    void screenshots();

private:
    // The page on which the tests place their chips, set anew by init() for each run.
    quint32 m_nPage = 0;
};

void TestDlgChipsPara::noChipOrMissingChipEmptiesPanel()
{
    CDlgChipsPara objPanel;
    QVERIFY(!objPanel.isEnabled());
    // The band over the empty panel says why it is empty.
    QCOMPARE(objPanel.GetTitleLabel()->text(), GetMsgText(1289));
    // A valid chip is loaded first, so the checks further down prove that old rows and the title
    // are really removed and were not just empty from the start.
    const quint32 nChip = AddTestChip(m_nPage, 22, "", QRect(1, 2, 3, 4));
    objPanel.ShowChipPara(m_nPage, nChip);
    QVERIFY(objPanel.isEnabled());
    QVERIFY(objPanel.GetExtroTable()->rowCount() > 0);

    // The log begins after the valid load, so toast 667 can only come from the missing chip.
    ToastLog objToasts;
    objPanel.ShowChipPara(m_nPage, 999);
    QVERIFY(objToasts.has(667));
    QVERIFY(!objPanel.isEnabled());
    QCOMPARE(objPanel.GetExtroTable()->rowCount(), 0);
    QCOMPARE(objPanel.GetTitleLabel()->text(), GetMsgText(1289));
    QVERIFY(objPanel.GetStdTable()->item(0, COL_VALUE)->text().isEmpty());
    // ID 0 stands for no chip, so later actions cannot reach the chip shown before.
    QCOMPARE(objPanel.GetChipID(), 0u);
}

void TestDlgChipsPara::chipShownWithPlaceParametersAndBindings_data()
{
    QTest::addColumn<int>("type");
    // The stored period counts tenths, while the panel shows it as a decimal number: 10 is shown
    // as 1.0, 5 as 0.5 and 25 as 2.5.
    QTest::addColumn<int>("intvl");
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("hasData");
    QTest::newRow("page tab: no bindings") << 22 << 10 << "1.0" << 8 << false;
    QTest::newRow("dial gauge") << 6 << 5 << "0.5" << 6 << true;
    // This type has no parameters, so the expected table is empty and hidden. Its stored period of
    // 0 is shown as 0.1, one tick, and not as 0.0.
    QTest::newRow("alarm statistics: nothing to set") << 2 << 0 << "0.1" << 0 << false;
    QTest::newRow("data table") << 0 << 25 << "2.5" << 7 << true;
}

void TestDlgChipsPara::chipShownWithPlaceParametersAndBindings()
{
    QFETCH(int, type);
    QFETCH(int, intvl);
    QFETCH(QString, period);
    QFETCH(int, rows);
    QFETCH(bool, hasData);
    const quint32 nChip = AddTestChip(m_nPage, type, "", QRect(12, 34, 210, 120), intvl);
    CDlgChipsPara objPanel;
    // isVisible() is false for any child of a window that is not shown, so without this call the
    // visibility checks below would fail for every chip with rows or data.
    objPanel.show();
    objPanel.ShowChipPara(m_nPage, nChip);
    QCOMPARE(objPanel.GetTitleLabel()->text(), GetMsgText(FindChipTypeInfo(type)->nNameMsgID));
    const QStringList lstPlace = {"12", "34", "210", "120", period};
    // The five fixed rows are left, top, width, height and period, in this order; the row numbers
    // used in the other tests rely on it.
    for (int nRow = 0; nRow < 5; ++nRow)
        QCOMPARE(objPanel.GetStdTable()->item(nRow, COL_VALUE)->text(), lstPlace.at(nRow));
    QCOMPARE(objPanel.GetExtroTable()->rowCount(), rows);
    // A table without rows is hidden altogether instead of leaving an empty frame.
    QCOMPARE(objPanel.GetExtroTable()->isVisible(), rows > 0);
    QCOMPARE(objPanel.GetDataTable()->isVisible(), hasData);
    QCOMPARE(objPanel.GetAddButton()->isVisible(), hasData);
    QCOMPARE(objPanel.GetDelButton()->isVisible(), hasData);
}

void TestDlgChipsPara::standardRowsClampedAndStored_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("intvl");
    // Placed at (10, 20), 200 x 100, period 10 ticks.
    QTest::newRow("negative left") << 0 << "-20" << "0" << QRect(0, 20, 200, 100) << 10;
    QTest::newRow("new width") << 2 << "260" << "260" << QRect(10, 20, 260, 100) << 10;
    // Half a tick is too short to store, and the row ends at 1.0 with 10 ticks, the same result as
    // for text that is no number.
    QTest::newRow("period 0.05") << 4 << "0.05" << "1.0" << QRect(10, 20, 200, 100) << 10;
    // 0.15 is one and a half ticks. The fraction is dropped and 1 is stored, yet the cell keeps
    // the text as typed.
    QTest::newRow("period 0.15 one tick") << 4 << "0.15" << "0.15" << QRect(10, 20, 200, 100) << 1;
    QTest::newRow("period not a number") << 4 << "soon" << "1.0" << QRect(10, 20, 200, 100) << 10;
    // 2.3 has no exact binary form, so a careless conversion can end just below 23 and be cut to
    // 22. The row pins the result to 23.
    QTest::newRow("period 2.3") << 4 << "2.3" << "2.3" << QRect(10, 20, 200, 100) << 23;
}

void TestDlgChipsPara::standardRowsClampedAndStored()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QRect, place);
    QFETCH(int, intvl);
    const quint32 nChip = AddTestChip(m_nPage, 15, "", QRect(10, 20, 200, 100));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    // Attached after the load, so that only signals caused by the edit are counted.
    QSignalSpy objChanged(&objPanel, &CDlgChipsPara::siChipParaChanged);
    TypeInto(objPanel.GetStdTable(), row, typed);
    QCOMPARE(objPanel.GetStdTable()->item(row, COL_VALUE)->text(), shown);
    CHIP_PLACE_S stPlace;
    QVERIFY(GetChipPlace(m_nPage, nChip, stPlace));
    // The full rectangle is compared to show that an edit in one row leaves the other three values
    // alone.
    QCOMPARE(QRect(stPlace.PosX, stPlace.PosY, stPlace.Width, stPlace.Height), place);
    QCOMPARE(StoredChip(nChip).Intvl, intvl);
    // One edit gives one signal even if the typed text was corrected: writing the corrected text
    // back into the cell must not count as another edit.
    QCOMPARE(objChanged.count(), 1);
    QCOMPARE(objChanged.at(0).at(0).toUInt(), nChip);
    // Whatever was typed, the stored text still holds every key of the type.
    QCOMPARE(StoredValue(nChip, "tpos"), QString("3"));
}

void TestDlgChipsPara::parameterTypedValueClampedAndStored_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Page IDs are held between 1 and 9999, so 0 is raised to 1 and 12000 is lowered to 9999.
    QTest::newRow("page id 0") << 22 << "pageid" << "0" << "1";
    QTest::newRow("page id 12000") << 22 << "pageid" << "12000" << "9999";
    QTest::newRow("switch button radius 150") << 37 << "rd_b" << "150" << "100";
    // The limits belong to type and key together. The same key fsize stops at 100 for type 15, is
    // raised from 0 to 1 for type 18 and takes 500 unchanged for type 24.
    QTest::newRow("integer max 100: 250") << 15 << "fsize" << "250" << "100";
    // A number without bounds is stored as it is, negative values included.
    QTest::newRow("switch default without bounds") << 11 << "default" << "-77" << "-77";
    QTest::newRow("static text font 0") << 18 << "fsize" << "0" << "1";
    QTest::newRow("status LED font 500") << 24 << "fsize" << "500" << "500";
    QTest::newRow("text taken as typed") << 22 << "text" << "Boiler room" << "Boiler room";
}

void TestDlgChipsPara::parameterTypedValueClampedAndStored()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const quint32 nChip = AddTestChip(m_nPage, type, "", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    const int nRow = RowOfKey(objPanel, key);
    // Stops here if the type lacks the key, because TypeInto would go on to use a null item.
    QVERIFY(nRow >= 0);
    TypeInto(objPanel.GetExtroTable(), nRow, typed);
    // Cell and store must agree after the correction; otherwise the user would see a value that is
    // not the one kept.
    QCOMPARE(ExtroCell(objPanel, key), stored);
    QCOMPARE(StoredValue(nChip, key), stored);
}

void TestDlgChipsPara::textTheStoredFormCannotCarryRefused_data()
{
    QTest::addColumn<QString>("typed");
    // Parameters are stored as key::value pairs, each ended by a semicolon, so a value holding
    // either separator would be cut or split when read back.
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("pair separator") << "x::y";
    // Written as it is, this would be read back as the text XXX followed by a page ID of 5, so one
    // typed field would change another.
    QTest::newRow("whole pair") << "XXX;pageid::5";
}

void TestDlgChipsPara::textTheStoredFormCannotCarryRefused()
{
    QFETCH(QString, typed);
    const quint32 nChip = AddTestChip(m_nPage, 22, "text::Main;", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    // The whole parameter text is kept for the comparison, so a change to any other key would be
    // noticed as well.
    const QString strBefore = StoredChip(nChip).ExtroPara;
    QSignalSpy objChanged(&objPanel, &CDlgChipsPara::siChipParaChanged);
    ToastLog objToasts;
    TypeInto(objPanel.GetExtroTable(), RowOfKey(objPanel, "text"), typed);
    QVERIFY(objToasts.has(705));
    // A refused edit puts the stored text back into the cell, so the panel does not go on showing
    // something that was not saved.
    QCOMPARE(ExtroCell(objPanel, "text"), QString("Main"));
    QCOMPARE(StoredChip(nChip).ExtroPara, strBefore);
    QCOMPARE(objChanged.count(), 0);
}

void TestDlgChipsPara::switchRowToggledByDoubleClick()
{
    // Only vrange is given a value here, and one that is neither ON nor OFF. The first double
    // click on uint yields OFF, so a switch without a stored value starts as ON for this key.
    const quint32 nChip = AddTestChip(m_nPage, 0, "vrange::maybe;", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "uint"), COL_VALUE);
    QCOMPARE(StoredValue(nChip, "uint"), QString("OFF"));
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "uint"), COL_VALUE);
    QCOMPARE(StoredValue(nChip, "uint"), QString("ON"));
    // Any other text counts as off and turns on.
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "vrange"), COL_VALUE);
    QCOMPARE(StoredValue(nChip, "vrange"), QString("ON"));
    // The name column does nothing.
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "uint"), CDlgChipsPara::COL_NAME);
    QCOMPARE(StoredValue(nChip, "uint"), QString("ON"));
}

void TestDlgChipsPara::enumerationPickedAndStored_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("writes");
    QTest::newRow("picked") << true << 4 << "4" << 1;
    // Accepting the dialog counts as a write even when the value stays the same. Only a rejected
    // dialog leaves the store and the signal untouched.
    QTest::newRow("same value") << true << 3 << "3" << 1;
    QTest::newRow("cancelled") << false << 4 << "3" << 0;
}

void TestDlgChipsPara::enumerationPickedAndStored()
{
    QFETCH(bool, accept);
    QFETCH(int, pick);
    QFETCH(QString, stored);
    QFETCH(int, writes);
    // The cell shows a translated name while the store holds the number, so the language is fixed
    // before names such as Center Left are compared.
    LanguageScope objEnglish(1);
    const quint32 nChip = AddTestChip(m_nPage, 15, "", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    QCOMPARE(ExtroCell(objPanel, "tpos"), QString("Center Left"));
    QSignalSpy objChanged(&objPanel, &CDlgChipsPara::siChipParaChanged);
    ScriptedPrompts objPrompts;
    // The handler is registered before the double click, because the slot opens a modal dialog and
    // returns only after it has been answered.
    objPrompts.onDialog([accept, pick](QDialog *pDialog) {
        QList<QAbstractButton *> lstChoices;
        // The choices are the buttons that are not QPushButtons. Their order in the dialog gives
        // the number to store: ticking index 4 must store 4.
        for (QAbstractButton *pButton : pDialog->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(pButton) == nullptr)
                lstChoices << pButton;
        }
        for (int i = 0; i < lstChoices.size(); ++i)
            lstChoices.at(i)->setChecked(i == pick);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "tpos"), COL_VALUE);
    QCOMPARE(objPrompts.seen().size(), 1);
    // Checks that the key opened the enumeration dialog; without this, another dialog answered by
    // the same handler might go unnoticed.
    QCOMPARE(objPrompts.seen().at(0).strDialogClass, QString("CDlgEnumSelect"));
    QCOMPARE(StoredValue(nChip, "tpos"), stored);
    QCOMPARE(objChanged.count(), writes);
    QCOMPARE(ExtroCell(objPanel, "tpos"), QString(stored == "4" ? "Center Center" : "Center Left"));
}

void TestDlgChipsPara::colourPickedAsArgb_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    // The text form puts alpha first: red 10, green 20, blue 30 with alpha 80 becomes #80102030.
    QTest::newRow("picked") << true << "#80102030";
    // The stored text mixes upper and lower case on purpose, so a cancel that formatted the colour
    // again instead of leaving it alone could show up as a difference.
    QTest::newRow("cancelled keeps the stored text") << false << "#FF20c080";
}

void TestDlgChipsPara::colourPickedAsArgb()
{
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    const quint32 nChip = AddTestChip(m_nPage, 25, "backcolor::#FF20c080;", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([accept](QDialog *pDialog) {
        // The colour is set even when the dialog is then rejected, so the cancelled row proves
        // that the choice is dropped.
        qobject_cast<CustomColorDialog *>(pDialog)->setColor(QColor(0x10, 0x20, 0x30, 0x80));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    objPanel.slExtroParaTblCellDoubleClicked(RowOfKey(objPanel, "backcolor"), COL_VALUE);
    QCOMPARE(StoredValue(nChip, "backcolor"), stored);
    QCOMPARE(ExtroCell(objPanel, "backcolor"), stored);
    const QTableWidgetItem *pCell = objPanel.GetExtroTable()->item(RowOfKey(objPanel, "backcolor"), COL_VALUE);
    // QColor reads eight hex digits as alpha, red, green and blue, the same order as the stored
    // text, so the painted cell can be compared directly.
    QCOMPARE(pCell->background().color(), QColor(stored));
}

void TestDlgChipsPara::imagePathKeptOnCancelAndClearedOnRequest()
{
    const quint32 nChip = AddTestChip(m_nPage, 4, "path::/data/old.png;", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    // The row number can be reused below because the edits change only the value of this row, not
    // the set of rows.
    const int nRow = RowOfKey(objPanel, "path");
    {
        // Each step has its own scope, so the script of one step is gone before the next is set up
        // and seen().at(0) is the prompt of this step.
        ScriptedPrompts objPrompts;
        // An empty path is what a cancelled file dialog returns. It must not be taken as a request
        // to clear the image.
        objPrompts.answerPath(PROMPT_OPEN_FILE, "");
        objPanel.slExtroParaTblCellDoubleClicked(nRow, COL_VALUE);
        QCOMPARE(objPrompts.seen().at(0).strText, GetMsgText(411));
        // The current path is handed to the file dialog as its starting point.
        QCOMPARE(objPrompts.seen().at(0).strInfo, QString("/data/old.png"));
    }
    QCOMPARE(StoredValue(nChip, "path"), QString("/data/old.png"));
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, "/data/new.png");
        objPanel.slExtroParaTblCellDoubleClicked(nRow, COL_VALUE);
    }
    QCOMPARE(StoredValue(nChip, "path"), QString("/data/new.png"));
    {
        // A path the stored form cannot carry is refused.
        ToastLog objToasts;
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, "/data/a;b.png");
        objPanel.slExtroParaTblCellDoubleClicked(nRow, COL_VALUE);
        QVERIFY(objToasts.has(705));
    }
    QCOMPARE(StoredValue(nChip, "path"), QString("/data/new.png"));

    // Delete acts on the current cell, so the path cell has to be selected before the key is sent.
    objPanel.GetExtroTable()->setCurrentCell(nRow, COL_VALUE);
    QKeyEvent objDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key at once and straight to the table, so the test needs neither
    // focus nor a shown window.
    QApplication::sendEvent(objPanel.GetExtroTable(), &objDelete);
    QVERIFY(StoredValue(nChip, "path").isEmpty());
    QVERIFY(ExtroCell(objPanel, "path").isEmpty());
}

void TestDlgChipsPara::keptRowHiddenAndStoredValueStays()
{
    const quint32 nChip = AddTestChip(m_nPage, 17, "pinfo::10,10/50,50;width::5;", QRect(0, 0, 100, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    const int nRow = RowOfKey(objPanel, "pinfo");
    // The row exists, so the key can be found, but the user cannot see or edit it.
    QVERIFY(objPanel.GetExtroTable()->isRowHidden(nRow));
    // The board changes the path meanwhile; the panel's next write keeps it.
    CHIP_PARA_S stChip = StoredChip(nChip);
    stChip.ExtroPara.replace("10,10/50,50", "1,1/9,9");
    SetChipCfg(stChip);
    // No signal follows this text. It is a trap: if the panel built its next write from all cells,
    // stale would reach the store.
    objPanel.GetExtroTable()->item(nRow, COL_VALUE)->setText("stale");
    // Editing the width rewrites the parameter text. The width must come from the cell, 8, but the
    // hidden pinfo from the store, 1,1/9,9.
    TypeInto(objPanel.GetExtroTable(), RowOfKey(objPanel, "width"), "8");
    QCOMPARE(StoredValue(nChip, "pinfo"), QString("1,1/9,9"));
    QCOMPARE(StoredValue(nChip, "width"), QString("8"));
}

void TestDlgChipsPara::bindingsAddedUpToTheMaximum_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bound");
    QTest::addColumn<bool>("viaButton");
    QTest::addColumn<int>("pickerCalls");
    QTest::addColumn<bool>("toast664");
    QTest::newRow("gauge with room") << 6 << 0 << true << 1 << false;
    // A gauge holds one binding. Add at that limit shows toast 664 and does not call the picker,
    // while a double click still opens it so that the existing binding can be changed.
    QTest::newRow("gauge full: Add refuses") << 6 << 1 << true << 0 << true;
    QTest::newRow("gauge full: double click opens") << 6 << 1 << false << 1 << false;
    QTest::newRow("data table") << 0 << 2 << true << 1 << false;
}

void TestDlgChipsPara::bindingsAddedUpToTheMaximum()
{
    QFETCH(int, type);
    QFETCH(int, bound);
    QFETCH(bool, viaButton);
    QFETCH(int, pickerCalls);
    QFETCH(bool, toast664);
    const quint32 nChip = AddTestChip(m_nPage, type, "", QRect(0, 0, 100, 50));
    QList<CHIP_DATA_BIND_S> lstBound;
    for (int i = 0; i < bound; ++i)
        lstBound << Bind(1, quint32(i + 1), QString("k::%1;").arg(i));
    SetBindings(nChip, lstBound);

    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    QCOMPARE(objPanel.GetDataTable()->rowCount(), bound);
    PickerStandIn objPicker;
    objPicker.lstAnswer = lstBound;
    // The answer is the old list plus one new point, so the expected count is bound + 1.
    objPicker.lstAnswer << Bind(2, 9);
    ToastLog objToasts;
    if (viaButton)
        objPanel.slAddData();
    else
        objPanel.slDataParaTblCellDoubleClicked(0, 1);
    QCOMPARE(objPicker.nCalls, pickerCalls);
    QCOMPARE(objToasts.has(664), toast664);
    // With the picker refused there is no maximum and no preselection to compare.
    if (pickerCalls == 0)
        return;
    QCOMPARE(objPicker.nLastMax, GetChipMaxBindCount(type));
    QCOMPARE(objPicker.lstLastPre.size(), bound);
    const CHIP_PARA_S stChip = StoredChip(nChip);
    // The panel stores the picker's list as it comes.
    QCOMPARE(stChip.DeviceData.size(), objPicker.lstAnswer.size());
    QCOMPARE(stChip.DeviceData.last().DeviceID, 2u);
    if (bound > 0)
        QCOMPARE(stChip.DeviceData.first().ExtroPara, QString("k::0;"));
    QCOMPARE(objPanel.GetDataTable()->rowCount(), objPicker.lstAnswer.size());
}

void TestDlgChipsPara::checkedBindingsRemoved_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<quint32>>("kept");
    QTest::addColumn<bool>("toast666");
    QTest::newRow("none checked") << QList<int>{} << QList<quint32>{1, 2, 3} << true;
    // Rows count from 0 and data IDs from 1: checking row 1 removes ID 2 and leaves 1 and 3.
    QTest::newRow("middle") << QList<int>{1} << QList<quint32>{1, 3} << false;
    QTest::newRow("all") << QList<int>{0, 1, 2} << QList<quint32>{} << false;
}

void TestDlgChipsPara::checkedBindingsRemoved()
{
    QFETCH(QList<int>, checked);
    QFETCH(QList<quint32>, kept);
    QFETCH(bool, toast666);
    const quint32 nChip = AddTestChip(m_nPage, 0, "", QRect(0, 0, 100, 50));
    // No device 5 is set up here, yet each binding still gets its own row, so it can be checked
    // and removed.
    SetBindings(nChip, {Bind(5, 1), Bind(5, 2), Bind(5, 3)});
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    for (int nRow : checked)
        objPanel.GetDataTable()->item(nRow, 0)->setCheckState(Qt::Checked);
    ToastLog objToasts;
    objPanel.slDelData();
    QCOMPARE(objToasts.has(666), toast666);
    QList<quint32> lstLeft;
    for (const CHIP_DATA_BIND_S &stBind : StoredChip(nChip).DeviceData)
        lstLeft << stBind.DataID;
    // The list comparison also covers order, so the bindings left must keep their sequence.
    QCOMPARE(lstLeft, kept);
    QCOMPARE(objPanel.GetDataTable()->rowCount(), kept.size());
}

void TestDlgChipsPara::lockDisablesEditingAndIsStoredAtOnce()
{
    const quint32 nChip = AddTestChip(m_nPage, 6, "", QRect(0, 0, 100, 50));
    CHIP_PARA_S stChip = StoredChip(nChip);
    stChip.lock = 1;
    // The lock is stored before the panel loads the chip, so the panel has to take the state from
    // the record.
    SetChipCfg(stChip);

    CDlgChipsPara objPanel;
    objPanel.show();
    objPanel.ShowChipPara(m_nPage, nChip);
    QVERIFY(objPanel.GetLockSwitch()->getOpenState());
    QVERIFY(!objPanel.GetStdTable()->isEnabled());
    QVERIFY(!objPanel.GetExtroTable()->isEnabled());
    QVERIFY(!objPanel.GetAddButton()->isEnabled());
    // The switch itself must stay usable, or a locked chip could not be unlocked from this panel.
    QVERIFY(objPanel.GetLockSwitch()->isEnabled());

    QSignalSpy objChanged(&objPanel, &CDlgChipsPara::siChipParaChanged);
    // A press without a release is enough to flip the switch.
    QTest::mousePress(objPanel.GetLockSwitch(), Qt::LeftButton);
    QVERIFY(!objPanel.GetLockSwitch()->getOpenState());
    // Nothing else was edited, so the new lock state must have been written by the switch itself.
    QCOMPARE(StoredChip(nChip).lock, 0);
    QVERIFY(objPanel.GetStdTable()->isEnabled());
    QVERIFY(objPanel.GetDelButton()->isEnabled());
    QCOMPARE(objChanged.count(), 1);
}

void TestDlgChipsPara::badStoredValuesShownWithoutHarm()
{
    // A record from a damaged profile: colour text that is no colour, a
    // number that is none, unknown keys and a pair without separator.
    const quint32 nChip = AddTestChip(m_nPage, 15, "", QRect(-40, -10, 100, 50));
    CHIP_PARA_S stDamaged = StoredChip(nChip);
    // The semicolon ends the first value at red. The piece after it and junk have no separator, so
    // they form no pair, and zz is a key this type does not know.
    stDamaged.ExtroPara = "bodercolor::red;} QLabel{x;backcolor::nope;fsize::big;zz::1;junk;";
    SetChipCfg(stDamaged);
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    QCOMPARE(ExtroCell(objPanel, "backcolor"), QString("nope"));
    // Text that is no colour is still shown, but the cell stays unpainted.
    QCOMPARE(objPanel.GetExtroTable()->item(RowOfKey(objPanel, "backcolor"), COL_VALUE)->background().style(),
             Qt::NoBrush);
    QCOMPARE(ExtroCell(objPanel, "fsize"), QString("0"));
    // Type 15 has 13 parameters. Keys missing from the record still get their rows, and unknown
    // keys add none.
    QCOMPARE(objPanel.GetExtroTable()->rowCount(), 13);
    // Loading shows the stored position uncorrected; only an edit brings it into range.
    QCOMPARE(objPanel.GetStdTable()->item(0, COL_VALUE)->text(), QString("-40"));

    // The next edit writes every key of the type, and only those.
    TypeInto(objPanel.GetStdTable(), 0, "-40");
    CHIP_EXTRO_PARA_LIST lstStored;
    ParseExtroParas(StoredChip(nChip).ExtroPara, lstStored);
    QCOMPARE(lstStored.size(), 13);
    QVERIFY(StoredValue(nChip, "zz").isEmpty());
    CHIP_PLACE_S stPlace;
    QVERIFY(GetChipPlace(m_nPage, nChip, stPlace));
    // Typing -40 over the same -40 still counts as an edit, so the left position is raised to 0.
    QCOMPARE(stPlace.PosX, 0);
}

void TestDlgChipsPara::boardMoveRefreshesPlace()
{
    const quint32 nChip = AddTestChip(m_nPage, 15, "", QRect(10, 20, 200, 50));
    const quint32 nOther = AddTestChip(m_nPage, 15, "", QRect(0, 0, 200, 50));
    CDlgChipsPara objPanel;
    objPanel.ShowChipPara(m_nPage, nChip);
    CHIP_PLACE_S stPlace;
    GetChipPlace(m_nPage, nChip, stPlace);
    // The place is changed in the store only, as the board would do it, and the panel learns of it
    // through the slot alone.
    stPlace.PosX = 300;
    SetChipPlace(m_nPage, stPlace);
    // A notice about another chip must be ignored: the cell still says 10 although the store
    // already holds 300 for the chip shown.
    objPanel.slChipPosChanged(m_nPage, nOther);
    QCOMPARE(objPanel.GetStdTable()->item(0, COL_VALUE)->text(), QString("10"));
    objPanel.slChipPosChanged(m_nPage, nChip);
    QCOMPARE(objPanel.GetStdTable()->item(0, COL_VALUE)->text(), QString("300"));
}

void TestDlgChipsPara::screenshots()
{
    quint32 nDevice = 0;
    QCOMPARE(AddHostDeviceCfg("Boiler", nDevice), QString("OK"));
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (const char *pszName : {"Temperature", "Pressure"}) {
        DEVICE_DATA_PARA_S stData;
        InitNewDataCfg(nDevice, stData, 0);
        stData.Name = pszName;
        InsertDeviceDataCfg(nDevice, stData, 0);
        lstBinds << Bind(nDevice, stData.ID);
    }
    const quint32 nTag = AddTestChip(m_nPage, 15, "", QRect(40, 60, 200, 50));
    SetBindings(nTag, lstBinds.mid(0, 1));
    const quint32 nTab = AddTestChip(m_nPage, 22, "text::Boiler;pageid::2;", QRect(10, 10, 200, 50));
    const quint32 nTable = AddTestChip(m_nPage, 0, "", QRect(300, 80, 200, 300), 5);
    SetBindings(nTable, lstBinds);
    // The record is read again after the bindings were set, so writing the lock does not put back
    // a copy without them.
    CHIP_PARA_S stLocked = StoredChip(nTable);
    stLocked.lock = 1;
    SetChipCfg(stLocked);

    const struct { quint32 nChip; const char *pszName; } arrShots[] = {
        {nTag, "panel-datatag"}, {nTab, "panel-pagetab"}, {nTable, "panel-datatable-locked"}};
    for (int nLanguage : {0, 1}) {
        // The language is switched before the panel is built, so its texts are created in that
        // language.
        LanguageScope objLanguage(nLanguage);
        for (const auto &stShot : arrShots) {
            CDlgChipsPara objPanel;
            // The fixed size gives the same column widths on each run, on which the check of the
            // row names depends.
            objPanel.resize(340, 1000);
            objPanel.ShowChipPara(m_nPage, stShot.nChip);
            QVERIFY(!SaveScreenshot(&objPanel, "board", stShot.pszName).isEmpty());
            // Row names fit their column in both languages.
            for (CKvTableWidget *pTable : {objPanel.GetStdTable(), objPanel.GetExtroTable()}) {
                for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
                    const QString strName = pTable->item(nRow, 0)->text();
                    QVERIFY2(pTable->fontMetrics().horizontalAdvance(strName) < pTable->columnWidth(0),
                             qPrintable(strName));
                }
            }
        }
    }
}

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here; without it the program would not link.
QTEST_MAIN(TestDlgChipsPara)
#include "tst_dlgchipspara.moc"

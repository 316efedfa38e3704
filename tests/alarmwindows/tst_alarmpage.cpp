// The alarm page over alarm tables written by the sqlite3 tool: the active
// and history views, paging, confirm one and all, clear and configure by
// role, CSV export read back by Python, and a database that cannot answer.
// Change reports reload the active view only while the page is visible, at
// most once a 100 ms tick, and a hidden page catches up when it is shown.

#include "alarmdbfixture.h"
#include "devcfgbasic/toastrecorder.h"

#include "app/msgtable.h"
#include "services/dlgalarmdata.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "support/pythoncsv.h"
#include "widgets/dbpage.h"
#include "widgets/kvtableview.h"
#include "widgets/navpage.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>

using namespace alarmdb;

namespace {

// Gives the stored form of a time, with a colon before the milliseconds: Time(5) is "2026-12-14
// 10:05:00:000". The export test expects a dot there instead. The minute is padded to two digits,
// so these texts sort in time order as long as nMinute stays between 0 and 59.
QString Time(int nMinute)
{
    return QStringLiteral("2026-12-14 10:%1:00:000").arg(nMinute, 2, 10, QLatin1Char('0'));
}

// Active: 1 (YES/NO), 2 (YES/YES), 3 (NO/NO); history: 4 and 5 (NO/YES).
QList<ROW_S> MixedRows()
{
    // The fields run ID, name, level, triggered, confirmed, trigger time, recovery time, snapshot.
    // The trigger times are out of step with the IDs on purpose: newest first, the active alarms
    // come as 2 (10:05), 3 (10:03), 1 (10:01), so table row 0 is alarm 2 and table row 2 is alarm
    // 1. Tests that address rows by number rest on this. Alarm 2 has quotes, a comma and a
    // semicolon in its name, and the snapshot of alarm 1 ends in a blank; both matter to the
    // export test.
    return {
        {1, QStringLiteral("Overflow"), QStringLiteral("Major"), "YES", "NO", Time(1), QString(), "Level;1:12; ok "},
        {2, QStringLiteral("Pump \"A\"; 'hot', 5"), QStringLiteral("Minor"), "YES", "YES", Time(5)},
        {3, QStringLiteral("Low level"), QStringLiteral("Tip"), "NO", "NO", Time(3), Time(4)},
        {4, QStringLiteral("Old one"), QStringLiteral("Major"), "NO", "YES", Time(2), Time(9)},
        {5, QStringLiteral("Older"), QStringLiteral("Minor"), "NO", "YES", Time(0), Time(7)},
    };
}

// Collects the Name column (1) of the rows the model holds at the moment, so with paging it
// returns one page, not the whole view.
QStringList ShownNames(const CDlgAlarmData &objPage)
{
    QStringList lstNames;
    const QAbstractItemModel *pModel = objPage.TableView()->model();
    // A view without a model gives an empty list as well, so comparing with QStringList{} does not
    // tell a missing model from a model without rows.
    for (int nRow = 0; pModel != nullptr && nRow < pModel->rowCount(); ++nRow)
        lstNames << pModel->index(nRow, 1).data().toString();
    return lstNames;
}

} // namespace

// Each test writes its own alarm table and then builds a fresh page over it, since the page loads
// the active view while it is constructed. WriteAlarmDb replaces what was there before, so no test
// depends on the rows of another.
class TestAlarmPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void viewsSplitTheTable();
    void activeViewFollowsReportsHistoryDoesNot();
    void reportsReloadOnlyWhatIsSeen();
    void pagesOfThirtyRows();
    void doubleClickOnConfirmedConfirmsThatAlarm_data();
    void doubleClickOnConfirmedConfirmsThatAlarm();
    void confirmAllAlwaysAsks();
    void clearAndConfigureByRole_data();
    void clearAndConfigureByRole();
    void exportWritesTheShownView_data();
    void exportWritesTheShownView();
    void exportFailureNamesTheFile();
    void exportOfAnEmptyViewWritesNothing();
    void unreadableDatabaseShowsEmptyViews_data();
    void unreadableDatabaseShowsEmptyViews();
    void columnsSpanTheTableAndFitTheirTexts_data();
    void columnsSpanTheTableAndFitTheirTexts();
    void screenshots();

private:
    // Made once in initTestCase and shared by all tests, so a CSV file written by one data row is
    // still there for the next. Tests that check whether a file exists therefore remove it first.
    DataFolder *m_pFolder = nullptr;
};

void TestAlarmPage::initTestCase()
{
    InitGuiTestLook();
    m_pFolder = new DataFolder;
}

// Qt Test calls this before each test function and each of its data rows. It undoes the normal
// user set by clearAndConfigureByRole, and it sets the language in which the literal English
// questions and CSV titles are expected.
void TestAlarmPage::init()
{
    g_stSysPara.Language = 1;
    SetUserType(1);
}

// Checks the rule that divides the table: an alarm is history once it is both recovered (triggered
// NO) and confirmed (YES); the other three combinations stay active. The page is not shown here,
// which proves that construction and the two actions load a view without waiting for visibility.
void TestAlarmPage::viewsSplitTheTable()
{
    WriteAlarmDb(MixedRows());
    CDlgAlarmData objPage;
    QVERIFY(objPage.ActiveAction()->isChecked());
    QVERIFY(!objPage.HistoryAction()->isChecked());
    // Newest trigger first.
    QCOMPARE(ShownNames(objPage), (QStringList{"Pump \"A\"; 'hot', 5", "Low level", "Overflow"}));
    QCOMPARE(objPage.TableView()->model()->headerData(9, Qt::Horizontal).toString(), GetMsgText(970));
    objPage.HistoryAction()->trigger();
    QVERIFY(!objPage.ActiveAction()->isChecked());
    QVERIFY(objPage.HistoryAction()->isChecked());
    // Latest recovery first.
    QCOMPARE(ShownNames(objPage), (QStringList{"Old one", "Older"}));
    objPage.ActiveAction()->trigger();
    QCOMPARE(ShownNames(objPage).size(), 3);
}

// A report must not move the rows under a user who reads the history, while the active view has to
// follow it.
void TestAlarmPage::activeViewFollowsReportsHistoryDoesNot()
{
    WriteAlarmDb(MixedRows());
    CDlgAlarmData objPage;
    // Reports are ignored by a hidden page, so without this the last check of the test would still
    // find the old rows.
    objPage.show();
    objPage.slTransToHisAlarm();
    QList<ROW_S> lstRows = MixedRows();
    // Recovered at 10:30, this alarm would head the history if the report reloaded it; its absence
    // after the report is the proof. Alarm 7, triggered at 10:40, does the same job for the active
    // view.
    lstRows << ROW_S{6, QStringLiteral("Newest"), QStringLiteral("Major"), "NO", "YES", Time(20), Time(30)};
    lstRows << ROW_S{7, QStringLiteral("Fresh"), QStringLiteral("Major"), "YES", "NO", Time(40)};
    WriteAlarmDb(lstRows);
    objPage.slAlarmRecordChanged();
    QCOMPARE(ShownNames(objPage), (QStringList{"Old one", "Older"}));
    objPage.slTransToActAlarm();
    QCOMPARE(ShownNames(objPage).first(), QStringLiteral("Fresh"));
    WriteAlarmDb({});
    // A single report is served at once, so the emptied table can be checked without waiting for a
    // tick.
    objPage.slAlarmRecordChanged();
    QCOMPARE(ShownNames(objPage), QStringList{});
}

// Counts receivePage, which the page model emits once per reload, to pin down the throttling: one
// reload at the start of a burst, one at its end, none while hidden.
void TestAlarmPage::reportsReloadOnlyWhatIsSeen()
{
    WriteAlarmDb(MixedRows());
    CDlgAlarmData objPage;
    // Attached after the page is built, so the load done by the constructor is not counted.
    QSignalSpy objReloads(objPage.PageModel(), &DbPage::receivePage);
    QList<ROW_S> lstRows = MixedRows();
    lstRows << ROW_S{7, QStringLiteral("Fresh"), QStringLiteral("Major"), "YES", "NO", Time(40)};
    WriteAlarmDb(lstRows);
    // Hidden: the reports cost nothing; showing the page brings it up to date.
    for (int i = 0; i < 50; ++i)
        objPage.slAlarmRecordChanged();
    QCOMPARE(objReloads.count(), 0);
    objPage.show();
    QCOMPARE(objReloads.count(), 1);
    QCOMPARE(ShownNames(objPage).first(), QStringLiteral("Fresh"));
    // Visible: a burst of reports is one reload at once and one at the end
    // of the tick.
    lstRows << ROW_S{8, QStringLiteral("Fresher"), QStringLiteral("Major"), "YES", "NO", Time(50)};
    WriteAlarmDb(lstRows);
    // Longer than the 100 ms tick, so a tick that is still running has ended and the first report
    // of the burst below is served at once instead of being held back.
    QTest::qWait(150);
    objReloads.clear();
    for (int i = 0; i < 50; ++i)
        objPage.slAlarmRecordChanged();
    // No events run during the loop, so the other 49 reports can only have been noted for the end
    // of the tick.
    QCOMPARE(objReloads.count(), 1);
    QCOMPARE(ShownNames(objPage).first(), QStringLiteral("Fresher"));
    // Three ticks long: the count of 2 shows that the noted reports make one reload together and
    // that no further reload follows it.
    QTest::qWait(300);
    QCOMPARE(objReloads.count(), 2);
    // The wait after hiding shows that the report is not merely delayed by a tick but causes no
    // reload as long as the page is hidden.
    objPage.hide();
    objPage.slAlarmRecordChanged();
    QTest::qWait(300);
    QCOMPARE(objReloads.count(), 2);
}

// 65 alarms at 30 a page make pages of 30, 30 and 5. With the newest first, page 1 starts at A64,
// page 2 at A34 and page 3 holds A04 down to A00.
void TestAlarmPage::pagesOfThirtyRows()
{
    QList<ROW_S> lstRows;
    // The index serves as the seconds field, so A64 carries the latest trigger text. Values from
    // 60 up are no clock seconds; the rows need nothing more than texts that increase.
    for (int i = 0; i < 65; ++i)
        lstRows << ROW_S{quint32(i + 1), QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), "Major", "YES", "NO",
                         QStringLiteral("2026-12-14 10:00:%1:000").arg(i, 2, 10, QLatin1Char('0'))};
    WriteAlarmDb(lstRows);
    CDlgAlarmData objPage;
    objPage.show();
    QSignalSpy objPages(objPage.PageModel(), &DbPage::receivePage);
    // Loads the view again so that the spy, which was attached after the first load, has a signal
    // to look at. Argument 1 is the number of pages and argument 2 the number of rows in all.
    objPage.slTransToActAlarm();
    QCOMPARE(objPages.last().at(1).toUInt(), 3u);
    QCOMPARE(objPages.last().at(2).toUInt(), 65u);
    QCOMPARE(ShownNames(objPage).size(), 30);
    QCOMPARE(ShownNames(objPage).first(), QStringLiteral("A64"));
    // The buttons are used by position: 0 goes to the first page, 1 one page back, 2 one page on,
    // 3 to the last. The clicks below walk through pages 2, 3, 2 and 1.
    const QList<QPushButton *> lstMoves = objPage.NavBar()->getBtnMoves();
    lstMoves[2]->click();
    QCOMPARE(objPage.PageModel()->pageCurrent(), 2);
    QCOMPARE(ShownNames(objPage).first(), QStringLiteral("A34"));
    lstMoves[3]->click();
    QCOMPARE(ShownNames(objPage), (QStringList{"A04", "A03", "A02", "A01", "A00"}));
    lstMoves[1]->click();
    QCOMPARE(objPage.PageModel()->pageCurrent(), 2);
    lstMoves[0]->click();
    QCOMPARE(objPage.PageModel()->pageCurrent(), 1);
    // Emits the signal of the navigation bar itself, which tests the connection to the page model
    // without driving the control that normally sends it.
    emit objPage.NavBar()->selectPage(3);
    QCOMPARE(objPage.PageModel()->pageCurrent(), 3);
    // A change report shows the active view again from its first page.
    objPage.slAlarmRecordChanged();
    QCOMPARE(objPage.PageModel()->pageCurrent(), 1);
}

// Rows count from the newest trigger, so row 2 is "Overflow" (ID 1) and row 0 the quoted name (ID
// 2); column 5 is Confirmed. An empty question means that no box may open, and alarm -1 that
// siAlarmConfirm must not be emitted.
void TestAlarmPage::doubleClickOnConfirmedConfirmsThatAlarm_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("alarm");
    QTest::newRow("Confirmed cell, yes") << 2 << 5 << 1 << "Confirm alarm:Overflow?" << 1;
    QTest::newRow("Confirmed cell, no") << 2 << 5 << 0 << "Confirm alarm:Overflow?" << -1;
    QTest::newRow("quoted name") << 0 << 5 << 1 << "Confirm alarm:Pump \"A\"; 'hot', 5?" << 2;
    QTest::newRow("already confirmed still asks") << 0 << 5 << 0 << "Confirm alarm:Pump \"A\"; 'hot', 5?" << -1;
    QTest::newRow("Name cell does nothing") << 2 << 1 << 1 << "" << -1;
    QTest::newRow("Triggered cell does nothing") << 2 << 4 << 1 << "" << -1;
}

void TestAlarmPage::doubleClickOnConfirmedConfirmsThatAlarm()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, alarm);
    WriteAlarmDb(MixedRows());
    CDlgAlarmData objPage;
    QSignalSpy objSpy(&objPage, &CDlgAlarmData::siAlarmConfirm);
    ScriptedPrompts objPrompts;
    // Has to be queued before the double click, because the question is asked and answered inside
    // the emit. Data rows that expect no question leave the answer unused.
    objPrompts.answer(PROMPT_YES_NO, answer);
    emit objPage.TableView()->doubleClicked(objPage.TableView()->model()->index(row, column));
    QCOMPARE(objPrompts.boxTexts(), question.isEmpty() ? QStringList{} : QStringList{question});
    QCOMPARE(objSpy.count(), alarm < 0 ? 0 : 1);
    // Without a signal the spy is empty and first() would be out of range.
    if (alarm >= 0)
        QCOMPARE(objSpy.first().first().toUInt(), quint32(alarm));
}

// Confirming everything sends the ID 0 in place of an alarm's own ID. The question comes even with
// an empty table, and the first answer, No, must send nothing.
void TestAlarmPage::confirmAllAlwaysAsks()
{
    WriteAlarmDb({});
    CDlgAlarmData objPage;
    QSignalSpy objSpy(&objPage, &CDlgAlarmData::siAlarmConfirm);
    ScriptedPrompts objPrompts;
    objPrompts.answerNo().answerYes();
    objPage.slConfirmAllAlarm();
    QCOMPARE(objSpy.count(), 0);
    objPage.slConfirmAllAlarm();
    QCOMPARE(objPrompts.boxTexts(), (QStringList{GetMsgText(370), GetMsgText(370)}));
    QCOMPARE(objSpy.count(), 1);
    QCOMPARE(objSpy.first().first().toUInt(), 0u);
}

// The toast column holds a message number, with 0 for no toast; prompts counts the boxes and
// dialogs opened, clears the siClearAllAlarm signals. A normal user must be turned away with a
// toast before anything is asked.
void TestAlarmPage::clearAndConfigureByRole_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("toast");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<int>("clears");
    QTest::newRow("administrator clears") << 1 << "clear" << 0 << 1 << 1;
    QTest::newRow("normal user may not clear") << 2 << "clear" << 368 << 0 << 0;
    QTest::newRow("administrator configures") << 1 << "configure" << 0 << 1 << 0;
    QTest::newRow("normal user may not configure") << 2 << "configure" << 367 << 0 << 0;
}

void TestAlarmPage::clearAndConfigureByRole()
{
    QFETCH(int, user);
    QFETCH(QString, command);
    QFETCH(int, toast);
    QFETCH(int, prompts);
    QFETCH(int, clears);
    WriteAlarmDb(MixedRows());
    SetUserType(user);
    ToastRecorder objToasts;
    CDlgAlarmData objPage;
    QSignalSpy objSpy(&objPage, &CDlgAlarmData::siClearAllAlarm);
    ScriptedPrompts objPrompts;
    if (command == QLatin1String("clear")) {
        objPrompts.answerYes();
        objPage.slClearAllAlarmInfo();
    } else {
        // Configuring opens a modal dialog; rejecting it lets the slot return, and the class name
        // recorded below shows which dialog it was.
        objPrompts.answer(PROMPT_DIALOG, QDialog::Rejected);
        objPage.slCfgAlarmInfo();
    }
    QCOMPARE(objToasts.shown(), toast == 0 ? QStringList{} : QStringList{GetMsgText(toast)});
    QCOMPARE(objPrompts.seen().size(), prompts);
    if (prompts > 0 && command == QLatin1String("clear"))
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(369));
    if (prompts > 0 && command == QLatin1String("configure"))
        QCOMPARE(objPrompts.seen().first().strDialogClass, QStringLiteral("CDlgAlarmCfg"));
    QCOMPARE(objSpy.count(), clears);
}

// The names are in file order, which for these rows is ascending ID and not the newest-first order
// of the table: the active view shows alarms 2, 3, 1 but is written as 1, 2, 3.
void TestAlarmPage::exportWritesTheShownView_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("active view") << false << QStringList{"Overflow", "Pump \"A\"; 'hot', 5", "Low level"};
    QTest::newRow("history view") << true << QStringList{"Old one", "Older"};
}

// Exports twice: first with the file dialog cancelled, which must leave neither file nor toast,
// then to a real path.
void TestAlarmPage::exportWritesTheShownView()
{
    QFETCH(bool, history);
    QFETCH(QStringList, names);
    WriteAlarmDb(MixedRows());
    ToastRecorder objToasts;
    CDlgAlarmData objPage;
    if (history)
        objPage.slTransToHisAlarm();
    const QString strFile = m_pFolder->path() + QStringLiteral("/alarms.csv");
    // The folder outlives the data row, so a file left by the previous one would fail the check
    // that cancelling writes nothing.
    QFile::remove(strFile);
    {
        // The block ends this set of scripted answers before the second set is made.
        ScriptedPrompts objPrompts;
        // An empty path is what a cancelled save dialog gives.
        objPrompts.answerPath(PROMPT_SAVE_FILE, QString());
        objPage.slExportfTblData();
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(379));
        QCOMPARE(objToasts.count(), 0);
        QVERIFY(!QFile::exists(strFile));
    }
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_SAVE_FILE, strFile);
    objPage.slExportfTblData();
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(382)});

    bool bRead = false;
    // A separate CSV reader decides whether the quoting holds: the name with quotes and a comma
    // must come back as one field, or the count of 10 fields below fails. The file is read as GBK.
    const QList<QStringList> lstRows = ReadCsvWithPython(strFile, QStringLiteral(","), QStringLiteral("gbk"), &bRead);
    QVERIFY(bRead);
    QCOMPARE(lstRows.size(), names.size() + 1);
    QCOMPARE(lstRows.first(), (QStringList{"ID", "Name", "Type", "Level", "Triggered", "Confirmed", "Trigger Time",
                                           "Confirmed Time", "Recovery Time", "Snapshot"}));
    QStringList lstNames;
    for (int i = 1; i < lstRows.size(); ++i) {
        QCOMPARE(lstRows[i].size(), 10);
        lstNames << lstRows[i][1];
    }
    QCOMPARE(lstNames, names);
    // Times with a dot before the milliseconds, as other programs read them;
    // the snapshot of an earlier version without its closing blank.
    if (!history)
        QCOMPARE(lstRows[1], (QStringList{"1", "Overflow", "Process", "Major", "YES", "NO", "2026-12-14 10:01:00.000",
                                          "", "", "Level;1:12; ok"}));
    else
        QCOMPARE(lstRows[1].mid(6, 3),
                 (QStringList{"2026-12-14 10:02:00.000", "2026-12-14 10:02:00.000", "2026-12-14 10:09:00.000"}));
}

// The one row written is "Old one", recovered and confirmed, so the table is not empty but the
// active view is.
void TestAlarmPage::exportOfAnEmptyViewWritesNothing()
{
    // No active alarm: no file with a header only, and the toast says why.
    WriteAlarmDb({MixedRows().at(3)});
    ToastRecorder objToasts;
    CDlgAlarmData objPage;
    const QString strFile = m_pFolder->path() + QStringLiteral("/empty.csv");
    QFile::remove(strFile);
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_SAVE_FILE, strFile);
    objPage.slExportfTblData();
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(1148)});
    QVERIFY(!QFile::exists(strFile));
}

// The parent folder does not exist, so the file cannot be opened. The toast has to contain the
// whole path and must differ from the success message.
void TestAlarmPage::exportFailureNamesTheFile()
{
    WriteAlarmDb(MixedRows());
    ToastRecorder objToasts;
    CDlgAlarmData objPage;
    const QString strFile = m_pFolder->path() + QStringLiteral("/no such folder/alarms.csv");
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_SAVE_FILE, strFile);
    objPage.slExportfTblData();
    QCOMPARE(objToasts.shown().size(), 1);
    QVERIFY(objToasts.shown().first() != GetMsgText(382));
    QVERIFY2(objToasts.shown().first().contains(strFile), qPrintable(objToasts.shown().first()));
}

void TestAlarmPage::unreadableDatabaseShowsEmptyViews_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("file missing") << "missing";
    QTest::newRow("not a database") << "garbage";
}

// Covers the load in the constructor, both view changes and a change report against a database
// that cannot be read: the views are empty and nothing is created.
void TestAlarmPage::unreadableDatabaseShowsEmptyViews()
{
    QFETCH(QString, damage);
    if (damage == QLatin1String("missing"))
        RemoveAlarmDb();
    else
        WriteGarbageDb();
    CDlgAlarmData objPage;
    QCOMPARE(ShownNames(objPage), QStringList{});
    objPage.slTransToHisAlarm();
    QCOMPARE(ShownNames(objPage), QStringList{});
    objPage.slAlarmRecordChanged();
    // The reader never creates the file the core services own.
    if (damage == QLatin1String("missing"))
        QVERIFY(!QFile::exists(AlarmDbFile()));
    // Once the file is there, the page reads it.
    WriteAlarmDb(MixedRows());
    // Changing the view reads the database again, so the same page recovers without being rebuilt.
    objPage.slTransToActAlarm();
    QCOMPARE(ShownNames(objPage).size(), 3);
}

// Two languages, two widths, and an empty or filled table give eight data rows. Titles differ in
// length between the languages, and 1230 px is the narrow case where they are most likely to be
// cut.
void TestAlarmPage::columnsSpanTheTableAndFitTheirTexts_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<bool>("bRows");
    for (int nLanguage : {0, 1}) {
        const char *pLang = nLanguage == 0 ? "zh" : "en";
        for (int nWidth : {1230, 1920}) {
            QTest::addRow("%s, %d px, empty", pLang, nWidth) << nLanguage << nWidth << false;
            QTest::addRow("%s, %d px, three alarms", pLang, nWidth) << nLanguage << nWidth << true;
        }
    }
}

void TestAlarmPage::columnsSpanTheTableAndFitTheirTexts()
{
    QFETCH(int, nLanguage);
    QFETCH(int, nWidth);
    QFETCH(bool, bRows);
    // Set before the page is built, so its titles come in the language under test.
    LanguageScope objLanguage(nLanguage);
    WriteAlarmDb(bRows ? MixedRows() : QList<ROW_S>());
    CDlgAlarmData objPage;
    objPage.resize(nWidth, 600);
    objPage.show();
    // Section sizes and the viewport width are compared below, so the page must really be laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&objPage));
    if (nWidth == 1230 && !bRows)
        QVERIFY(!SaveScreenshot(&objPage, QStringLiteral("alarms"), QStringLiteral("alarmpage-empty")).isEmpty());
    const CKvTableView *pView = objPage.TableView();
    const QHeaderView *pHeader = pView->horizontalHeader();
    // The columns fill the table, no wider than it.
    QCOMPARE(pHeader->length(), pView->viewport()->width());
    const QFontMetrics objTitleMetrics(pHeader->font());
    for (int nColumn = 0; nColumn < pHeader->count(); ++nColumn) {
        const QString strTitle = pView->model()->headerData(nColumn, Qt::Horizontal).toString();
        // Strictly less, so a text that takes the full section width already fails. Titles are
        // measured with the header's font and cells with the view's font, as the two may differ.
        QVERIFY2(objTitleMetrics.horizontalAdvance(strTitle) < pHeader->sectionSize(nColumn),
                 qPrintable(strTitle));
        for (int nRow = 0; nRow < pView->model()->rowCount(); ++nRow) {
            const QString strCell = pView->model()->index(nRow, nColumn).data().toString();
            QVERIFY2(pView->fontMetrics().horizontalAdvance(strCell) < pHeader->sectionSize(nColumn),
                     qPrintable(strCell));
        }
    }
    // An empty table shares its width out, not all of it to one column.
    if (!bRows)
        QVERIFY(pHeader->sectionSize(pHeader->count() - 1) < pView->viewport()->width() / 2);
}

// The level is stored as text in the alarm row, so it does not follow the language by itself;
// messages 156 to 158 supply it for the picture. Only the first three rows are changed, since the
// other two belong to the history.
void TestAlarmPage::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        QList<ROW_S> lstRows = MixedRows();
        lstRows[0].strLevel = GetMsgText(156);
        lstRows[1].strLevel = GetMsgText(157);
        lstRows[2].strLevel = GetMsgText(158);
        WriteAlarmDb(lstRows);
        CDlgAlarmData objPage;
        objPage.resize(1280, 600);
        QVERIFY(!SaveScreenshot(&objPage, QStringLiteral("alarms"), QStringLiteral("alarmpage")).isEmpty());
        // Checked after the picture is taken.
        QCOMPARE(objPage.NavBar()->height(), 40);
    }
}

QTEST_MAIN(TestAlarmPage)
#include "tst_alarmpage.moc"

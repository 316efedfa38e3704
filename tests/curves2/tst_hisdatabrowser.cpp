/*
 * Opens the history data page and its dialogs on real SQLite day files and checks what a user
 * would see: titles, cells, figures, toasts and prompts. Each day file is made for one situation,
 * such as missing columns, a broken file or a row count at a limit, and a test picks its situation
 * by setting the page's date. Modal dialogs are answered by handlers queued beforehand and used in
 * order, so they have to be queued before the action that opens the dialogs. User type, title and
 * save interval are global and are reset before each test.
 */
#include "hisviewfixture.h"

#include "curves/dlghisdata.h"
#include "curves/dlghisdataparamgr.h"
#include "curves/dlghisdatesummary.h"
#include "devcfg/datetimerangesel.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/dlgprintfdatasel.h"
#include "devcfg/wgdevsel.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/dbpage.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtableview.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace hisview;

namespace {

// A view without a model gives an empty list; joined, that is the empty text which the data rows
// use for an empty view.
QStringList Titles(const CDlgHisData &objPage)
{
    QStringList lstTitles;
    const QAbstractItemModel *pModel = objPage.TableView()->model();
    for (int i = 0; pModel != nullptr && i < pModel->columnCount(); ++i)
        lstTitles << pModel->headerData(i, Qt::Horizontal).toString();
    return lstTitles;
}

// Row and column count from 0, with the ID in column 0, the time in column 1 and the first data
// column in 2.
QString Cell(const CDlgHisData &objPage, int nRow, int nColumn)
{
    const QAbstractItemModel *pModel = objPage.TableView()->model();
    return pModel == nullptr ? QString() : pModel->index(nRow, nColumn).data().toString();
}

// Qt keeps its connection names for the whole process until they are removed, so a day that the
// page did not let go of shows up in this count.
int OpenPageConnections()
{
    int nCount = 0;
    for (const QString &strName : QSqlDatabase::connectionNames())
        nCount += strName.startsWith(QLatin1String("HIS_DATA_DB_R1")) ? 1 : 0;
    return nCount;
}

QString Day(const CDlgHisData &objPage)
{
    return objPage.DateEdit()->date().toString(Qt::ISODate);
}

} // namespace

class TestHisDataBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dayTablesShowTheirOwnColumns_data();
    void dayTablesShowTheirOwnColumns();
    void timeWindowKeepsRowsBetweenBothEnds();
    void onlyTheShownDayStaysOpen();
    void overviewCoversShownDayAndWindow();
    void overviewOfManyColumns();
    void filterHidesUncheckedColumns();
    void printAsksOnlyAboveTwoThousandRows_data();
    void printAsksOnlyAboveTwoThousandRows();
    void printWithNoColumnCheckedPrintsNothing();
    void printOfADayWithoutRowsSaysSo();
    void exportWithoutDeviceStartsNoWorker();
    void exportOffersTheRecordedDevicesOfEveryType();
    void choosingRecordedPoints_data();
    void choosingRecordedPoints();
    void intervalCellIsCorrected_data();
    void intervalCellIsCorrected();
    void parametersOnOk_data();
    void parametersOnOk();
    void columnsFillThePage_data();
    void columnsFillThePage();
    void screenshots();

private:
    // Holds the day files for the whole run. The tests share them, and overviewOfManyColumns adds
    // one of its own.
    QTemporaryDir m_objData;
    // The device with day tables and three recorded points; the page is expected to open on it by
    // itself.
    quint32 m_nDevA = 0;
    // Has a data point but no recorded one and no day table.
    quint32 m_nDevB = 0;
};

void TestHisDataBrowser::initTestCase()
{
    InitGuiTestLook();
    QVERIFY(QDir().mkpath(m_objData.path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(m_objData.path());
    ClearProjectCfg();
    m_nDevA = AddMaster(1, {QStringLiteral("Temperature"), QStringLiteral("Pressure"), QStringLiteral("Flow")});
    m_nDevB = AddMaster(2, {QStringLiteral("Level")});
    QVERIFY(m_nDevA != 0 && m_nDevB != 0);
    // Confirms that points are numbered from 1 in the order given, since the day files below rely
    // on D_3 being Flow.
    QCOMPARE(GetDataName(m_nDevA, 3), QStringLiteral("Flow"));
    // Exactly these three points of device A are recorded; choosingRecordedPoints counts them
    // again.
    for (quint32 nDataID : {1u, 2u, 3u})
        AddHisDataCfg(m_nDevA, nDataID);

    const QString strA = GetHisDataTblName(m_nDevA);
    // D_3 holds nothing this day; D_2 mixes numbers and texts.
    QVERIFY(MakeDay("2024-03-05",
                    QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text, D_2 text, D_3 text);"
                                   "insert into %1(dtime, D_1, D_2) values"
                                   "('2024-03-05 07:59:59','1','a'),('2024-03-05 08:00:00','2','5'),"
                                   "('2024-03-05 12:00:00','3',NULL),('2024-03-05 17:30:00','4','x'),"
                                   "('2024-03-05 17:30:01','5','7');")
                        .arg(strA)));
    // Another order of columns, a foreign column and names that only look like ours.
    QVERIFY(MakeDay("2024-03-06",
                    QStringLiteral("create table %1(id integer primary key, dtime text, D_3 text, note text, "
                                   "\"D_1\"\"; drop table x\" text, D_01 text, D_2 text);"
                                   "insert into %1(dtime, D_3, note, D_2) values('2024-03-06 09:00:00','30','n','20');")
                        .arg(strA)));
    // A file that is no database; it must look like a day without data.
    QVERIFY(MakeBadDay("2024-03-07"));
    // Rows run from 00:00:00 in steps of one second with values from 0, so the 2001st has the
    // value 2000 and the time 00:33:20. That is one row more than can be printed without a
    // question.
    QVERIFY(MakeDay("2024-03-08", QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text);")
                                          .arg(strA)
                                      + SecondRowsSql(strA, "2024-03-08", 2001)));
    // Exactly the largest number of rows that is printed without asking.
    QVERIFY(MakeDay("2024-03-09", QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text);")
                                          .arg(strA)
                                      + SecondRowsSql(strA, "2024-03-09", 2000)));
    // A file without the device's table.
    QVERIFY(MakeDay("2024-03-04", QStringLiteral("create table other(x);")));
    // The device's table without a row yet.
    QVERIFY(MakeDay("2024-04-01", QStringLiteral("create table %1(id integer primary key, dtime text, D_1 text);").arg(strA)));
}

// Tests log in as a normal user or store a title and an interval, so each one starts again from
// the same global state.
void TestHisDataBrowser::init()
{
    SetUserType(USER_TYPE_ADMIN);
    g_stSysPara.HisDataTitle.Set(QString());
    // The "unchanged interval" row of parametersOnOk depends on this value.
    g_stSysPara.HisDataSaveIntvl = 10;
}

void TestHisDataBrowser::dayTablesShowTheirOwnColumns_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("cell");
    // The last entry is the first data column of the newest row, here D_1 with 5.
    QTest::newRow("all columns, newest first") << "2024-03-05" << "ID|DateTime|Temperature|Pressure|Flow" << 5
                                               << "2024-03-05 17:30:01" << "5";
    // The titles follow the order of the day's own table, so Flow comes first and the cell 30 is
    // from D_3. The columns note, D_01 and the one with SQL in its name get no title, as none of
    // them is exactly D_ and the number of a point.
    QTest::newRow("other columns under their own titles")
        << "2024-03-06" << "ID|DateTime|Flow|Pressure" << 1 << "2024-03-06 09:00:00" << "30";
    QTest::newRow("no file: empty view") << "2024-03-03" << "" << 0 << "" << "";
    QTest::newRow("no table of the device: empty view") << "2024-03-04" << "" << 0 << "" << "";
    QTest::newRow("not a database: empty view") << "2024-03-07" << "" << 0 << "" << "";
    // recordsTotal covers the whole day, while the view holds no more than one page of it.
    QTest::newRow("more than a page") << "2024-03-08" << "ID|DateTime|Temperature" << 2001 << "2024-03-08 00:33:20"
                                      << "2000";
}

void TestHisDataBrowser::dayTablesShowTheirOwnColumns()
{
    QFETCH(QString, day);
    QFETCH(QString, titles);
    QFETCH(int, records);
    QFETCH(QString, newest);
    QFETCH(QString, cell);
    // Titles such as DateTime depend on the language, so it is fixed before the page is built.
    LanguageScope objLanguage(1);
    CDlgHisData objPage;
    QCOMPARE(objPage.CurrentDeviceID(), m_nDevA);
    objPage.DateEdit()->setDate(QDate::fromString(day, Qt::ISODate));
    QCOMPARE(Titles(objPage).join(QLatin1Char('|')), titles);
    // ID and DateTime are not in the list: five titles have four separators, and less one that is
    // 3. For an empty text the result would be -1, which qMax lifts to 0.
    QCOMPARE(objPage.ColumnList().size(), qMax(0, titles.count(QLatin1Char('|')) - 1));
    // A connection name is present exactly when the day shows a table, so a missing or broken file
    // must not leave one behind.
    QCOMPARE(objPage.ShownConnName().isEmpty(), titles.isEmpty());
    if (titles.isEmpty())
        return;
    QCOMPARE(objPage.PageModel()->recordsTotal(), records);
    // A page has 30 rows: of 2001 records 30 are loaded, of 5 all 5.
    QCOMPARE(objPage.TableView()->model()->rowCount(), qMin(records, 30));
    QCOMPARE(Cell(objPage, 0, 1), newest);
    QCOMPARE(Cell(objPage, 0, 2), cell);
}

// The day has rows one second before 08:00:00, one second after 17:30:00 and on both of these
// times, so this shows that the two ends belong to the window.
void TestHisDataBrowser::timeWindowKeepsRowsBetweenBothEnds()
{
    LanguageScope objLanguage(1);
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate(2024, 3, 5));
    QAction *pAction = objPage.TimeRangeAction();
    {
        // The block ends the life of this object, so each step below counts only its own prompts.
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pRange = qobject_cast<CDateTimeRangeSel *>(pDialog);
            pRange->SetTimeRange(QTime(8, 0), QTime(17, 30));
            return int(QDialog::Accepted);
        });
        // Turning the window on opens the range dialog, which the handler above fills in and
        // accepts.
        pAction->trigger();
        QCOMPARE(objPrompts.seen().size(), 1);
    }
    QVERIFY(pAction->isChecked());
    QCOMPARE(pAction->toolTip(), QStringLiteral("08:00:00~17:30:00"));
    QCOMPARE(objPage.PageModel()->recordsTotal(), 3);
    // Newest first: the row on the end of the window is at the top and the one on its begin is
    // last.
    QCOMPARE(Cell(objPage, 0, 1), QStringLiteral("2024-03-05 17:30:00"));
    QCOMPARE(Cell(objPage, 2, 1), QStringLiteral("2024-03-05 08:00:00"));

    // A second click turns the window off at once, without a dialog.
    {
        ScriptedPrompts objPrompts;
        pAction->trigger();
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    QVERIFY(!pAction->isChecked());
    QCOMPARE(objPage.PageModel()->recordsTotal(), 5);

    // Cancelled: the window stays off and the table as it was.
    {
        // No handler is queued, and the dialog that opens is then dismissed without being
        // accepted.
        ScriptedPrompts objPrompts;
        pAction->trigger();
        QCOMPARE(objPrompts.seen().size(), 1);
    }
    QVERIFY(!pAction->isChecked());
    QCOMPARE(pAction->toolTip(), GetMsgText(500));
    // The range accepted earlier is remembered even though the window is off.
    QCOMPARE(objPage.WindowBegin(), QTime(8, 0));
    QCOMPARE(objPage.PageModel()->recordsTotal(), 5);
}

void TestHisDataBrowser::onlyTheShownDayStaysOpen()
{
    CDlgHisData objPage;
    // The ten days include missing files, a broken one and one without the device's table, so
    // connections must also be given up on days that show nothing.
    for (QDate objDay(2024, 3, 1); objDay <= QDate(2024, 3, 10); objDay = objDay.addDays(1)) {
        objPage.DateEdit()->setDate(objDay);
        QVERIFY2(OpenPageConnections() <= 1, qPrintable(Day(objPage)));
    }
    objPage.DateEdit()->setDate(QDate(2024, 3, 5));
    QCOMPARE(OpenPageConnections(), 1);
    // One day back leads to the file that lacks the device's table. It exists, but its connection
    // must not stay.
    objPage.slLastDay();
    QCOMPARE(Day(objPage), QStringLiteral("2024-03-04"));
    QCOMPARE(OpenPageConnections(), 0);
    // Twice forward, from 2024-03-04 over the 5th to the 6th.
    objPage.slNextDay();
    objPage.slNextDay();
    QCOMPARE(Day(objPage), QStringLiteral("2024-03-06"));
    QCOMPARE(OpenPageConnections(), 1);
}

void TestHisDataBrowser::overviewCoversShownDayAndWindow()
{
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate(2024, 3, 5));
    // The figures are not kept up to date by themselves here: the test calls this again after each
    // change of window or day.
    objPage.CalcDataSummary();
    // An entry holds the title followed by the largest, smallest and average value; mid(1) skips
    // what stands before the title. Temperature has 1 to 5, which gives 5, 1 and 3.
    QCOMPARE(objPage.ColumnList().size(), 3);
    // Texts that are no numbers count as 0, as the database casts them; a
    // column without any value gives no figure.
    QCOMPARE(objPage.ColumnList().at(0).mid(1), (QStringList{"Temperature", "5", "1", "3"}));
    // The stored values are a, 5, NULL, x and 7. The letters count as 0 and the NULL is left out,
    // so the average is 12 / 4 = 3 and the smallest value is 0.
    QCOMPARE(objPage.ColumnList().at(1).mid(1), (QStringList{"Pressure", "7", "0", "3"}));
    QCOMPARE(objPage.ColumnList().at(2).mid(1), (QStringList{"Flow", "", "", ""}));

    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        qobject_cast<CDateTimeRangeSel *>(pDialog)->SetTimeRange(QTime(8, 0), QTime(17, 30));
        return int(QDialog::Accepted);
    });
    objPage.TimeRangeAction()->trigger();
    objPage.CalcDataSummary();
    // The window leaves the rows with 2, 3 and 4.
    QCOMPARE(objPage.ColumnList().at(0).mid(2), (QStringList{"4", "2", "3"}));

    // The dialog works from the list it is given, so it shows the figures of the window, with the
    // largest value in column 1.
    CDlgHisDateSummary objDlg(objPage.ColumnList());
    QCOMPARE(objDlg.Table()->rowCount(), 3);
    QCOMPARE(objDlg.Table()->item(0, 1)->text(), QStringLiteral("4"));
    // Neither flag may be set, so the cells can be neither edited nor selected.
    QVERIFY(!(objDlg.Table()->item(0, 1)->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable)));

    // Nothing shown: an empty overview.
    objPage.DateEdit()->setDate(QDate(2024, 3, 3));
    // A day without data has to clear the figures of the day shown before.
    objPage.CalcDataSummary();
    QVERIFY(objPage.ColumnList().isEmpty());
}

void TestHisDataBrowser::overviewOfManyColumns()
{
    // More columns than one query may return three figures of: two passes.
    QStringList lstColumns;
    QStringList lstValues;
    // Column D_i holds the value i, so a figure that lands in the wrong column is noticed.
    for (int i = 1; i <= 700; ++i) {
        lstColumns << QStringLiteral("D_%1 text").arg(i);
        lstValues << QString::number(i);
    }
    // The second row has only a time. Its NULLs must not change a figure, which they would if they
    // counted as 0. The three figures for 700 columns make 2100 results, more than the 2000 that
    // SQLite returns from one query by default.
    QVERIFY(MakeDay("2024-03-11", QStringLiteral("create table %1(id integer primary key, dtime text, %2);"
                                                 "insert into %1 values(1, '2024-03-11 10:00:00', %3);"
                                                 "insert into %1(dtime) values('2024-03-11 10:00:01');")
                                      .arg(GetHisDataTblName(m_nDevA), lstColumns.join(QLatin1Char(',')),
                                           lstValues.join(QLatin1Char(',')))));
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate(2024, 3, 11));
    objPage.CalcDataSummary();
    QCOMPARE(objPage.ColumnList().size(), 700);
    // The first and last column, and the pair on either side of the step from the first 600
    // columns to the rest.
    for (int i : {0, 599, 600, 699}) {
        const QString strValue = QString::number(i + 1);
        // With a single value per column the largest, smallest and average are the same: index 599
        // gives 600 three times.
        QCOMPARE(objPage.ColumnList().at(i).mid(2), (QStringList{strValue, strValue, strValue}));
    }
}

void TestHisDataBrowser::filterHidesUncheckedColumns()
{
    CDlgHisData objPage;
    {
        // Nothing shown: nothing to filter.
        objPage.DateEdit()->setDate(QDate(2024, 3, 3));
        ScriptedPrompts objPrompts;
        // No dialog may open here, as there are no columns to choose from.
        objPage.slFilterTblData();
        QCOMPARE(objPrompts.seen().size(), 0);
    }
    objPage.DateEdit()->setDate(QDate(2024, 3, 5));
    QStringList lstOffered;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&lstOffered](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
        QList<SEL_ITEM_S> lstItems;
        pSel->GetItems(lstItems);
        for (SEL_ITEM_S &stItem : lstItems) {
            lstOffered << stItem.strID + QLatin1Char('=') + stItem.strName;
            // Unticks the one item with ID 3, Pressure, and ticks the others.
            stItem.bChecked = stItem.strID != QLatin1String("3");
        }
        pSel->SetItems(lstItems);
        return int(QDialog::Accepted);
    });
    objPage.slFilterTblData();
    // The IDs are the column numbers of the view. ID and DateTime are columns 0 and 1 and are not
    // offered, so these two cannot be hidden.
    QCOMPARE(lstOffered, (QStringList{"2=Temperature", "3=Pressure", "4=Flow"}));
    QVERIFY(!objPage.TableView()->isColumnHidden(2));
    QVERIFY(objPage.TableView()->isColumnHidden(3));
    QVERIFY(!objPage.TableView()->isColumnHidden(4));
}

void TestHisDataBrowser::printAsksOnlyAboveTwoThousandRows_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("asks");
    // The two rows lie on either side of the limit: 2000 rows still pass without a question.
    QTest::newRow("2001 rows ask first") << "2024-03-08" << true;
    QTest::newRow("2000 rows do not") << "2024-03-09" << false;
}

void TestHisDataBrowser::printAsksOnlyAboveTwoThousandRows()
{
    QFETCH(QString, day);
    QFETCH(bool, asks);
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate::fromString(day, Qt::ISODate));
    ScriptedPrompts objPrompts;
    // Meant for the question above the limit; with 2000 rows the first prompt is the column dialog
    // instead.
    objPrompts.answerNo();
    objPage.slPrintfTblData();
    // Has to come first, because calling first() on an empty list is not allowed.
    QVERIFY(!objPrompts.seen().isEmpty());
    QCOMPARE(objPrompts.seen().first().enKind == PROMPT_YES_NO, asks);
    if (asks) {
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(508));
        // After a No nothing else may open, so the question stays the only prompt.
        QCOMPARE(objPrompts.seen().size(), 1);
    } else {
        QCOMPARE(objPrompts.seen().first().strDialogClass, QStringLiteral("CDlgPrintfDataSel"));
    }
}

void TestHisDataBrowser::printWithNoColumnCheckedPrintsNothing()
{
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate(2024, 3, 5));
    QList<PRINT_COLUMN_S> lstOffered;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&lstOffered](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgPrintfDataSel *>(pDialog);
        pSel->GetPrintColumns(lstOffered);
        // Works on a copy, so that lstOffered keeps the ticks as the dialog offered them for the
        // checks below.
        QList<PRINT_COLUMN_S> lstNone = lstOffered;
        for (PRINT_COLUMN_S &stColumn : lstNone)
            stColumn.bPrint = false;
        pSel->SetPrintColumns(lstNone);
        return int(QDialog::Accepted);
    });
    objPage.slPrintfTblData();
    QCOMPARE(lstOffered.size(), 3);
    // The key is the column name in the day table, while the title is what the user reads.
    QCOMPARE(lstOffered.at(1).strKey, QStringLiteral("D_2"));
    QCOMPARE(lstOffered.at(1).strTitle, QStringLiteral("Pressure"));
    QVERIFY(lstOffered.at(1).bPrint);
    // The column dialog stays the only prompt: accepting it without a tick opens no preview.
    QCOMPARE(objPrompts.seen().size(), 1);
}

void TestHisDataBrowser::printOfADayWithoutRowsSaysSo()
{
    // The columns are there but no row: no empty preview, and the toast says why.
    CDlgHisData objPage;
    objPage.DateEdit()->setDate(QDate(2024, 4, 1));
    ToastLog objToasts;
    ScriptedPrompts objPrompts;
    // Accepts the dialog as it stands, with the columns ticked as offered.
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Accepted); });
    objPage.slPrintfTblData();
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().first().strDialogClass, QStringLiteral("CDlgPrintfDataSel"));
    QVERIFY(objToasts.has(1148));
}

void TestHisDataBrowser::exportWithoutDeviceStartsNoWorker()
{
    CDlgHisData objPage;
    ToastLog objToasts;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Accepted); });
    // The second dialog is the device selection; it is accepted without a device being picked.
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Accepted); });
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, m_objData.path());
    objPage.slExportfTblData();
    QVERIFY(objToasts.has(828));
    // The folder answer queued above stays unused: the export ends before it asks where to write.
    QCOMPARE(objPrompts.seen().size(), 2);
    QCOMPARE(objPrompts.seen().at(1).strDialogClass, QStringLiteral("CDlgDeviceSel"));
}

void TestHisDataBrowser::exportOffersTheRecordedDevicesOfEveryType()
{
    // Host devices record as masters do; one without a recorded point is
    // not offered, nor is the master here (on a channel no device runs).
    quint32 nRecorded = 0;
    quint32 nQuiet = 0;
    QCOMPARE(AddHostDeviceCfg(QStringLiteral("Tank"), nRecorded), QStringLiteral("OK"));
    QCOMPARE(AddHostDeviceCfg(QStringLiteral("Spare"), nQuiet), QStringLiteral("OK"));
    // Runs on leaving the function, also when a check fails and returns early. Without it the
    // extra recorded point would spoil the count of three in choosingRecordedPoints.
    const auto fnRemove = qScopeGuard([&] {
        DeleteDeviceCfg(nRecorded);
        DeleteDeviceCfg(nQuiet);
        PurgeHisDataCfg();
    });
    DEVICE_DATA_PARA_S stLevel;
    SetDataCfgDefaults(stLevel);
    stLevel.Name = QStringLiteral("Level");
    QList<DEVICE_DATA_PARA_S> lstData{stLevel};
    // Tank needs the data point first; the next line then marks point 1 as recorded. Spare gets
    // neither.
    InsertDeviceDataCfgs(nRecorded, lstData, 0);
    AddHisDataCfg(nRecorded, 1);
    CDlgHisData objPage;
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Accepted); });
    QStringList lstListed;
    QList<SEL_ITEM_S> lstTypes;
    // Reads the offered devices and then opens the type filter from inside this dialog, so the
    // third handler runs while this one is still active.
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pDevices = qobject_cast<CDlgDeviceSel *>(pDialog);
        QList<SEL_ITEM_S> lstItems;
        pDevices->GetItems(lstItems);
        for (const SEL_ITEM_S &stItem : qAsConst(lstItems))
            lstListed << stItem.strName;
        pDevices->slFilterType();
        // Rejecting ends the export here; no folder is asked for, so none is queued.
        return int(QDialog::Rejected);
    });
    objPrompts.onDialog([&](QDialog *pFilter) {
        qobject_cast<CDlgItemSel *>(pFilter)->GetItems(lstTypes);
        return int(QDialog::Rejected);
    });
    objPage.slExportfTblData();
    // Spare has no recorded point. The first master has three but is not listed either, so a
    // recorded point alone is not enough.
    QCOMPARE(lstListed, QStringList{QStringLiteral("Tank")});
    QStringList lstTypeIDs;
    for (const SEL_ITEM_S &stItem : qAsConst(lstTypes))
        lstTypeIDs << stItem.strID;
    QCOMPARE(lstTypeIDs, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
}

void TestHisDataBrowser::choosingRecordedPoints_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("toast");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("administrator: the choice is stored, recorded from now on") << 1 << 1384 << 1;
    // The refusal comes before the dialog, so no prompt is expected, only the toast.
    QTest::newRow("normal user: refused, nothing changes") << 2 << 475 << 0;
}

void TestHisDataBrowser::choosingRecordedPoints()
{
    QFETCH(int, user);
    QFETCH(int, toast);
    QFETCH(int, dialogs);
    // Overrides the administrator set by init and has to come before the action that checks it.
    SetUserType(user);
    CDlgHisData objPage;
    ToastLog objToasts;
    ScriptedPrompts objPrompts;
    QList<KV_DEV_DATA_S> lstOffered;
    objPrompts.onDialog([&lstOffered](QDialog *pDialog) {
        // Reads the selection the dialog starts with and accepts it unchanged.
        qobject_cast<CDlgMultiDataSel *>(pDialog)->GetSelDevDatas(lstOffered);
        return int(QDialog::Accepted);
    });
    objPage.slAddHisData();
    QVERIFY(objToasts.has(toast));
    QCOMPARE(objPrompts.seen().size(), dialogs);
    // The dialog starts from the recorded points; accepting them keeps them.
    QCOMPARE(lstOffered.size(), dialogs == 0 ? 0 : 3);
    // Holds for both users: accepting the same points must neither add nor lose one.
    QCOMPARE(GetHisDataCfgCount(), 3);
    QCOMPARE(objPage.CurrentDeviceID(), m_nDevA);
}

void TestHisDataBrowser::intervalCellIsCorrected_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("toast");
    QTest::newRow("zero") << "0" << "1" << true;
    QTest::newRow("a letter") << "a" << "1" << true;
    // The interval is in seconds and a Qt timer takes milliseconds as an int: 2147484 * 1000 is
    // above the largest int, 2147483647.
    QTest::newRow("beyond the timer's range") << "2147484" << "1" << true;
    QTest::newRow("a minute") << "60" << "60" << false;
    // 2147483 * 1000 = 2147483000 still fits.
    QTest::newRow("the largest") << "2147483" << "2147483" << false;
}

void TestHisDataBrowser::intervalCellIsCorrected()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, toast);
    CDlgHisDataParaMgr objDlg;
    ToastLog objToasts;
    // Setting the text alone does not count as an edit by the user, so the next line sends the
    // signal that does.
    objDlg.Table()->item(0, 1)->setText(typed);
    emit objDlg.Table()->siCellEdited(0, 1);
    QCOMPARE(objDlg.Table()->item(0, 1)->text(), shown);
    QCOMPARE(objToasts.has(694), toast);
    // Editing the title is never corrected.
    objDlg.Table()->item(1, 1)->setText(QStringLiteral("0"));
    emit objDlg.Table()->siCellEdited(1, 1);
    QCOMPARE(objDlg.Table()->item(1, 1)->text(), QStringLiteral("0"));
}

void TestHisDataBrowser::parametersOnOk_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("toast");
    // A list, so that a row can demand that nothing is emitted as well as one exact value.
    QTest::addColumn<QList<uint>>("emitted");
    QTest::addColumn<uint>("storedInterval");
    QTest::addColumn<QString>("storedTitle");
    QTest::newRow("unchanged interval emits nothing, the title is kept")
        << 1 << "10" << "Line 1" << int(QDialog::Accepted) << 0 << QList<uint>() << 10u << "Line 1";
    QTest::newRow("new interval reaches the core services")
        << 1 << "30" << "" << int(QDialog::Accepted) << 0 << QList<uint>{30u} << 30u << "";
    // Rejected is also the result a dialog has before it is closed, so here it means that the OK
    // was not accepted.
    QTest::newRow("zero keeps the dialog open") << 1 << "0" << "T" << int(QDialog::Rejected) << 694 << QList<uint>()
                                                << 10u << "";
    // 4294967 * 1000 fits an unsigned 32-bit number but not a signed one, so a check against the
    // unsigned range would let it pass. The title is not stored either: a bad interval holds back
    // both values.
    QTest::newRow("overflowing interval keeps the dialog open")
        << 1 << "4294967" << "T" << int(QDialog::Rejected) << 694 << QList<uint>() << 10u << "";
    QTest::newRow("normal user changes nothing")
        << 2 << "30" << "T" << int(QDialog::Rejected) << 475 << QList<uint>() << 10u << "";
}

void TestHisDataBrowser::parametersOnOk()
{
    QFETCH(int, user);
    QFETCH(QString, interval);
    QFETCH(QString, title);
    QFETCH(int, result);
    QFETCH(int, toast);
    QFETCH(QList<uint>, emitted);
    QFETCH(uint, storedInterval);
    QFETCH(QString, storedTitle);
    SetUserType(user);
    CDlgHisDataParaMgr objDlg;
    // Has to be attached before the OK, since a spy records only what is emitted after it was
    // made.
    QSignalSpy objSpy(&objDlg, &CDlgHisDataParaMgr::siNewHisDataSaveIntvl);
    ToastLog objToasts;
    objDlg.Table()->item(0, 1)->setText(interval);
    objDlg.Table()->item(1, 1)->setText(title);
    // Called directly instead of through a button, so the dialog needs no exec() and result() can
    // be read at once.
    objDlg.slConfirmParaChanged();
    QCOMPARE(objDlg.result(), result);
    QList<uint> lstEmitted;
    for (const QList<QVariant> &lstArgs : objSpy)
        lstEmitted << lstArgs.first().toUInt();
    QCOMPARE(lstEmitted, emitted);
    QCOMPARE(g_stSysPara.HisDataSaveIntvl.load(), storedInterval);
    QCOMPARE(g_stSysPara.HisDataTitle.Get(), storedTitle);
    // A 0 in the data row means that no toast at all may appear.
    QCOMPARE(toast != 0, !objToasts.texts().isEmpty());
    if (toast != 0)
        QVERIFY(objToasts.has(toast));
}

void TestHisDataBrowser::columnsFillThePage_data()
{
    QTest::addColumn<int>("nWidth");
    QTest::newRow("1366 px screen") << 1366;
    QTest::newRow("1920 px screen") << 1920;
}

// A day of few points spreads its columns over the page rather than
// huddling at its left, and every title and cell stays whole.
void TestHisDataBrowser::columnsFillThePage()
{
    QFETCH(int, nWidth);
    LanguageScope objLanguage(1);
    CDlgHisData objPage;
    objPage.resize(nWidth, 600);
    // This day has four columns, too few to fill a wide page at their natural width.
    objPage.DateEdit()->setDate(QDate(2024, 3, 6));
    objPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objPage));
    // Changes the height after the page is on screen, so the columns must also fit after a later
    // resize.
    objPage.resize(nWidth, 640);
    // The layout may settle only after some events, so this is tried repeatedly; 60 px are allowed
    // for margins and scroll bar.
    QTRY_VERIFY(objPage.TableView()->viewport()->width() > nWidth - 60);
    const QHeaderView *pHeader = objPage.TableView()->horizontalHeader();
    QVERIFY(pHeader->count() >= 3);
    int nSum = 0;
    for (int i = 0; i < pHeader->count(); ++i) {
        if (pHeader->isSectionHidden(i))
            continue;
        nSum += pHeader->sectionSize(i);
        // Filling the page must not be paid for by a column narrower than its title needs.
        QVERIFY(pHeader->sectionSize(i) >= pHeader->sectionSizeHint(i));
    }
    const int nView = objPage.TableView()->viewport()->width();
    // Two pixels either way allow for rounding when the width is shared out.
    QVERIFY2(nSum >= nView - 2 && nSum <= nView + 2, qPrintable(QString("%1 of %2 px").arg(nSum).arg(nView)));
}

void TestHisDataBrowser::screenshots()
{
    for (int nLanguage : {0, 1}) {
        // Lasts for one pass of the loop, so the page and both dialogs are built in the same
        // language.
        LanguageScope objLanguage(nLanguage);
        // The title label is checked for being visible below, so a title has to be set before the
        // page is built.
        g_stSysPara.HisDataTitle.Set(nLanguage == 0 ? QStringLiteral("一号线历史数据") : QStringLiteral("Line 1 history"));
        CDlgHisData objPage;
        objPage.resize(1100, 600);
        objPage.DateEdit()->setDate(QDate(2024, 3, 5));
        objPage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objPage));
        QVERIFY(objPage.TitleLabel()->isVisible());
        // An empty return value counts as a picture that was not saved.
        QVERIFY(!SaveScreenshot(&objPage, "curves2", "hisdata-page").isEmpty());

        // Fills in the figures that the summary dialog is given on the next line.
        objPage.CalcDataSummary();
        CDlgHisDateSummary objSummary(objPage.ColumnList());
        objSummary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objSummary));
        QVERIFY(!SaveScreenshot(&objSummary, "curves2", "hisdata-summary").isEmpty());

        CDlgHisDataParaMgr objPara;
        objPara.setWindowTitle(GetMsgText(1002));
        objPara.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objPara));
        QVERIFY(!SaveScreenshot(&objPara, "curves2", "hisdata-parameters").isEmpty());
    }
}

// Widgets need a full QApplication, unlike the export test, which runs without one.
QTEST_MAIN(TestHisDataBrowser)
#include "tst_hisdatabrowser.moc"

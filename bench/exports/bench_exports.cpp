// Export and paging figures: a spreadsheet file of 100,000 rows x 10
// columns, a CSV file of 1,000,000 rows, a PDF of 10,000 rows (three rounds,
// with its page count and a digest of its text as poppler's pdftotext reads
// it), and the paged view over a 1,000,000-row SQLite table (first page,
// next page, last page at a deep offset, min/max/avg). Where the sqlite3
// program does the same job (the same queries, a CSV dump of the same rows)
// its figure from the same run and the ratio are printed. Prints figures
// only.
//
// Usage: bench_exports [--short]   (--short, the smoke run: small tables)

#include "../benchtimings.h"
#include "widgets/dataprint.h"
#include "widgets/dataxls.h"
#include "widgets/dbpage.h"
#include "widgets/tableexport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// The row counts are plain variables because --short lowers them in main; the column count stays
// the same in both runs.
int XLS_ROWS = 100000;
constexpr int XLS_COLUMNS = 10;
int CSV_ROWS = 1000000;
int PDF_ROWS = 10000;
int DB_ROWS = 1000000;

double Seconds(const std::function<void()> &fnBody)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    return double(objTimer.nsecsElapsed()) / 1e9;
}

// Builds rows of cells joined by ';': a time, then numbers, with text in every third column. Row
// 61 with three columns is "2026-03-04 05:01:01;16.25;17.25". The times repeat after 3,600 rows.
// No cell may contain ';', because the CSV step splits the rows on it again.
QStringList Rows(int nRows, int nColumns)
{
    QStringList objRows;
    objRows.reserve(nRows);
    QStringList objCells;
    for (int i = 0; i < nRows; ++i) {
        objCells.clear();
        objCells << QString("2026-03-04 05:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
        for (int c = 1; c < nColumns; ++c)
            objCells << (c % 3 == 0 ? QString("AI%1").arg(c) : QString::number(i * 0.25 + c));
        objRows << objCells.join(';');
    }
    return objRows;
}

QStringList Names(int nColumns)
{
    QStringList objNames;
    for (int c = 0; c < nColumns; ++c)
        objNames << QString("Column%1").arg(c);
    return objNames;
}

QList<int> Widths(int nColumns)
{
    QList<int> objWidths;
    for (int c = 0; c < nColumns; ++c)
        objWidths << 80;
    return objWidths;
}

// Takes seconds and prints milliseconds. A peer time of zero or less, such as the -1 of a failed
// sqlite3 run, leaves out the comparison. A ratio above 1 means the peer was faster: 0.03 s
// against 0.02 s prints 1.50.
void PrintFigure(const char *pszWhat, double fSeconds, double fPeer = -1, const char *pszPeer = nullptr)
{
    if (fPeer > 0)
        std::printf("%-46s %10.2f ms   %s %8.2f ms   ratio %.2f\n", pszWhat, fSeconds * 1e3, pszPeer, fPeer * 1e3,
                    fSeconds / fPeer);
    else
        std::printf("%-46s %10.2f ms\n", pszWhat, fSeconds * 1e3);
    // Shows each figure as soon as its step is done, even when the output goes to a pipe or file
    // and would be buffered.
    std::fflush(stdout);
}

// Runs statements in the sqlite3 program with its timer; the sum of the
// "real" times it reports, or -1 when it is not there.
double Sqlite3Seconds(const QString &strFile, const QString &strSql, const QString &strOutput = "/dev/null")
{
    const QString strProgram = QStandardPaths::findExecutable("sqlite3");
    if (strProgram.isEmpty())
        return -1;
    QProcess objProc;
    objProc.start(strProgram, {"-batch", strFile});
    // The dot commands must come before the SQL: the first sends the result rows to strOutput, the
    // second makes the program report a time for each statement.
    objProc.write((".output " + strOutput + "\n.timer on\n" + strSql + "\n").toUtf8());
    // End of input is what makes sqlite3 exit; without it the wait below would run to its limit.
    objProc.closeWriteChannel();
    // Waits up to ten minutes. The call also returns false when the program could not be started,
    // so both cases give -1.
    if (!objProc.waitForFinished(600000))
        return -1;
    // Joins both streams, so the time lines are found on whichever one they arrive.
    const QString strOut = QString::fromUtf8(objProc.readAllStandardOutput() + objProc.readAllStandardError());
    double fTotal = 0;
    int nTimes = 0;
    // Each statement has its own time line, so several in one call are added up: 0.012 and 0.003
    // give 0.015.
    QRegularExpressionMatchIterator objIt = QRegularExpression("Run Time: real ([0-9.]+)").globalMatch(strOut);
    while (objIt.hasNext()) {
        fTotal += objIt.next().captured(1).toDouble();
        ++nTimes;
    }
    // Its timer counts in milliseconds: a faster query reads 0.000.
    return nTimes > 0 ? qMax(fTotal, 0.0005) : -1;
}

// Wall time of the sqlite3 program doing a whole job, start-up included.
double Sqlite3Wall(const QStringList &objArgs, const QString &strOutput)
{
    const QString strProgram = QStandardPaths::findExecutable("sqlite3");
    if (strProgram.isEmpty())
        return -1;
    QProcess objProc;
    // Must be set before start(). The rows go straight to the file, so this process does not spend
    // time reading them through a pipe.
    objProc.setStandardOutputFile(strOutput);
    QElapsedTimer objTimer;
    // Started before the process is, so that launching it counts as part of the job.
    objTimer.start();
    objProc.start(strProgram, objArgs);
    if (!objProc.waitForFinished(600000))
        return -1;
    return double(objTimer.nsecsElapsed()) / 1e9;
}

// Fills his_data with DB_ROWS rows and returns false if the file does not open, the table is not
// created or an insert fails. Row 17 holds "2026-03-04 17", "AI1" and 8.5.
bool MakeTable(const QString &strFile)
{
    bool bOk = false;
    {
        // The connection and its query live in an inner block because both must be gone before
        // removeDatabase() is called; Qt otherwise warns that the connection is still in use.
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "benchfill");
        objDb.setDatabaseName(strFile);
        if (objDb.open()) {
            QSqlQuery objQuery(objDb);
            // No journal and no waiting for the disk make the fill quick. That gives up rollback
            // and crash recovery, which a throwaway file does not need.
            objQuery.exec("pragma journal_mode=off");
            objQuery.exec("pragma synchronous=off");
            bOk = objQuery.exec("create table his_data (time text, name text, value real)");
            // One transaction around all the inserts; without it each would be committed on its
            // own, which is far slower.
            objDb.transaction();
            objQuery.prepare("insert into his_data values (?, ?, ?)");
            // bOk in the condition ends the loop at the first failed insert, and skips it when the
            // table could not be created.
            for (int i = 0; i < DB_ROWS && bOk; ++i) {
                // Values bind by position, so the three calls must follow the column order. After
                // exec() the binding starts again at the first placeholder.
                objQuery.addBindValue(QString("2026-03-04 %1").arg(i));
                objQuery.addBindValue(QString("AI%1").arg(i % 16));
                objQuery.addBindValue(i * 0.5);
                bOk = objQuery.exec();
            }
            objDb.commit();
        }
    }
    QSqlDatabase::removeDatabase("benchfill");
    return bOk;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    // Has to happen before the first step, since the steps below read the row counts as they go.
    if (objApp.arguments().contains(QStringLiteral("--short"))) {
        XLS_ROWS = 2000;
        CSV_ROWS = 20000;
        PDF_ROWS = 300;
        DB_ROWS = 20000;
    }
    // Holds all the files written below and is removed with them when main returns.
    QTemporaryDir objDir;
    if (!objDir.isValid())
        return 1;

    {
        // The rows are built outside the timed call. The block around each export frees its rows
        // before the next step builds its own.
        const QStringList objRows = Rows(XLS_ROWS, XLS_COLUMNS);
        DATA_CONTENT_S stJob;
        stJob.fileName = objDir.filePath("bench.xls");
        stJob.sheetName = "Sheet1";
        stJob.title = "Bench";
        stJob.columnNames = Names(XLS_COLUMNS);
        stJob.columnWidths = Widths(XLS_COLUMNS);
        stJob.content = objRows;
        const double fXls = Seconds([&] { ExportTableXls(stJob); });
        PrintFigure(qPrintable(QString("spreadsheet %1 rows x %2 columns").arg(XLS_ROWS).arg(XLS_COLUMNS)), fXls);
        std::printf("%-46s %10.1f MB\n", "  file size", QFileInfo(stJob.fileName).size() / 1e6);
    }

    {
        // This export takes rows already split into cells, unlike the ';' joined rows of the other
        // two, so the splitting is done before the timer starts.
        QList<QStringList> objRows;
        objRows.reserve(CSV_ROWS);
        for (const QString &strRow : Rows(CSV_ROWS, 3))
            objRows << strRow.split(';');
        QString strError;
        const double fCsv = Seconds([&] {
            ExportTableData(0, objDir.filePath("bench.csv"), "", "", "", objRows, Names(3), Widths(3), &strError);
        });
        // The peer: sqlite3 writing the same number of 3-column rows as CSV.
        const QString strDb = objDir.filePath("csvpeer.sqlite");
        // Makes the peer's table, and its time is thrown away. The recursion counts from 0 to
        // CSV_ROWS - 1, so 20000 gives rows 0 to 19999, as many as were exported above.
        Sqlite3Wall({strDb, "create table t as with recursive c(i) as (select 0 union all select i + 1 from c where i < "
                                + QString::number(CSV_ROWS - 1) + ") select i, i * 0.25, 'AI' || (i % 16) as n from c;"},
                    "/dev/null");
        // Only this dump is the peer figure; it includes the program's start-up.
        const double fPeer = Sqlite3Wall({"-csv", strDb, "select * from t;"}, objDir.filePath("peer.csv"));
        PrintFigure(qPrintable(QString("CSV %1 rows x 3 columns (GB18030)").arg(CSV_ROWS)), fCsv, fPeer, "sqlite3 -csv");
    }

    {
        const QStringList objRows = Rows(PDF_ROWS, 5);
        DATA_CONTENT_S stJob;
        stJob.fileName = objDir.filePath("bench.pdf");
        stJob.title = "Bench";
        stJob.columnNames = Names(5);
        stJob.columnWidths = Widths(5);
        stJob.content = objRows;
        std::vector<double> lstMs;
        // Writes the same file three times, so the page count, size and digest below describe the
        // last one. Seconds are turned into milliseconds for the summary.
        for (int i = 0; i < 3; ++i)
            lstMs.push_back(Seconds([&] { ExportTablePdf(stJob); }) * 1e3);
        PrintTimings(qPrintable(QString("PDF %1 rows x 5 columns (x3)").arg(PDF_ROWS)), SummariseTimings(lstMs), 46);
        QProcess objInfo;
        objInfo.start("pdfinfo", {stJob.fileName});
        objInfo.waitForFinished(60000);
        // Stays empty when pdfinfo is not installed or prints no page line; the run goes on either
        // way.
        const QString strPages = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromLatin1(objInfo.readAllStandardOutput())).captured(1);
        QProcess objText;
        // The "-" makes pdftotext write to standard output instead of a file.
        objText.start("pdftotext", {stJob.fileName, "-"});
        objText.waitForFinished(120000);
        // Runs of spaces and line breaks shrink to one space, so the digest follows the words and
        // their order, not the padding between them. Its first 16 hex digits are printed.
        const QByteArray objWords = objText.readAllStandardOutput().simplified();
        std::printf("  %s pages, %.1f MB, text digest %s\n", qPrintable(strPages),
                    QFileInfo(stJob.fileName).size() / 1e6,
                    QCryptographicHash::hash(objWords, QCryptographicHash::Sha1).toHex().left(16).constData());
    }

    const QString strDb = objDir.filePath("paged.sqlite");
    const double fFill = Seconds([&] { MakeTable(strDb); });
    PrintFigure(qPrintable(QString("fill %1-row SQLite table (setup)").arg(DB_ROWS)), fFill);

    DbPage objPage;
    objPage.setConnName("benchpage", strDb);
    objPage.setTableName("his_data");
    // The order matters: next() is timed from the first page, and last() leaves the view on the
    // last page, whose start index the peer query and the printed lines use afterwards.
    const double fSelect = Seconds([&] { objPage.select(); });
    const double fNext = Seconds([&] { objPage.next(); });
    const double fLast = Seconds([&] { objPage.last(); });
    QString strAvg;
    QString strMax;
    QString strMin;
    const double fAggregates = Seconds([&] {
        strMin = objPage.GetMinValue("value");
        strMax = objPage.GetMaxValue("value");
        strAvg = objPage.GetAvrValue("value");
    });

    const QString strCount = "select count(*) from \"his_data\" WHERE 1=1;";
    const QString strBase = "select * from \"his_data\" WHERE 1=1 order by \"rowid\" asc";
    // Two statements whose times are added, to match select(), which counts the rows and fetches
    // the first page. The peer queries take 30 rows a page.
    const double fPeerSelect = Sqlite3Seconds(strDb, strCount + "\n" + strBase + " limit 0,30;");
    const double fPeerNext = Sqlite3Seconds(strDb, strBase + " limit 30,30;");
    // Uses the offset the view ended on, so both sides fetch from the same depth. With 30 rows a
    // page, a million rows put the last page at 999990.
    const double fPeerLast = Sqlite3Seconds(strDb, strBase + QString(" limit %1,30;").arg(objPage.startIndex()));
    // Three separate statements, like the three calls timed above, with their times summed.
    const double fPeerAggregates = Sqlite3Seconds(strDb, "select min(cast(\"value\" as float)) from \"his_data\" WHERE 1=1;\n"
                                                         "select max(cast(\"value\" as float)) from \"his_data\" WHERE 1=1;\n"
                                                         "select avg(cast(\"value\" as float)) from \"his_data\" WHERE 1=1;");
    PrintFigure(qPrintable(QString("select (count + first page) of %1").arg(DB_ROWS)), fSelect, fPeerSelect, "sqlite3");
    PrintFigure("next page", fNext, fPeerNext, "sqlite3");
    PrintFigure(qPrintable(QString("last page (offset %1)").arg(objPage.startIndex())), fLast, fPeerLast, "sqlite3");
    PrintFigure("min, max, avg of a column", fAggregates, fPeerAggregates, "sqlite3");
    // Prints the results as a check on the timed calls. The column holds half the row number, so a
    // million rows have a minimum of 0, a maximum of 499999.5 and an average of 249999.75.
    std::printf("  pages %d, last start %d, min %s, max %s, avg %s\n", objPage.pageTotal(), objPage.startIndex(),
                qPrintable(strMin), qPrintable(strMax), qPrintable(strAvg));
    return 0;
}

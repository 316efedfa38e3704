// The history windows at scale: one day of 1 s samples of many points (the
// history page's first page and page turns, the overview in one pass beside
// three passes per column as the pager answers them, the CSV export's speed
// and stop latency), one point over 90 days in the history curve viewer, a
// week of 1 s samples of 50 points all shown at once in the viewer (with a
// digest of every point drawn, so two builds can be shown to draw the
// same), and the files held open after browsing a year of days. Prints
// figures only.
//
// Usage: bench_hisview [--short] [rows, default 86400] [columns, default 100] [curve days, default 90]
// The full day of 1,000 points: bench_hisview 86400 1000
// --short (the smoke run) makes every fixture small. The week's files are
// kept under the build folder (benchdata/) and reused by later runs.

#include "../benchtimings.h"
#include "app/clock.h"
#include "app/syspara.h"
#include "curves/curvegraph.h"
#include "curves/dlghisdata.h"
#include "curves/dlghisdatacurve.h"
#include "curves/kvthreadcsvexport.h"
#include "model/configrecords.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "services/hisdatanames.h"
#include "widgets/dbpage.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <vector>

namespace {

// The fixture dates are kept apart because MakeDay fails on a day that already holds the device's
// table. The curve days and the year share one device: 90 curve days from 1 February 2024 end on
// 30 April, and 121 is the most that fits before 1 June. The export bench also needs the three
// days after BIG_DAY free for its links.
const QDate BIG_DAY(2024, 1, 1);
const QDate CURVE_FIRST(2024, 2, 1);
const QDate YEAR_FIRST(2024, 6, 1);
const QDate WEEK_FIRST(2023, 5, 1);
// After a change here, delete the kept week folder: its name carries rows, points and device, but
// not the number of days, so the old files would be reused.
constexpr int WEEK_DAYS = 7;
constexpr int WEEK_POINTS = 50;

double Ms(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Numbers the points from 1, as MakeDay numbers its D_ columns. The two must keep counting alike,
// since the curve benches ask for points by these numbers. Recording to history is registered per
// point, after the points themselves are stored.
quint32 AddMaster(quint16 nUnit, int nPoints)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({QStringLiteral("COM1")}, lstIDs, DEV_TYPE_MB_MASTER, nUnit, nUnit);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < nPoints; ++i) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        stData.Name = QStringLiteral("P%1").arg(i + 1);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstIDs.first(), lstData, 0);
    for (int i = 1; i <= nPoints; ++i)
        AddHisDataCfg(lstIDs.first(), quint32(i));
    return lstIDs.first();
}

// Writes a day's table of nRows rows, 1 s apart from midnight, nColumns
// points; the database itself generates the rows.
bool MakeDay(const QDate &objDay, quint32 nDeviceID, int nRows, int nColumns)
{
    const QString strConn = QStringLiteral("bench_writer");
    bool bOk = false;
    {
        QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConn);
        objDb.setDatabaseName(GetHisDataDbPath(objDay));
        // A file that can't be opened leaves bOk false, and nothing is printed for it.
        if (objDb.open()) {
            QStringList lstDefs;
            QStringList lstNames;
            QStringList lstValues;
            for (int c = 1; c <= nColumns; ++c) {
                lstDefs << QStringLiteral("D_%1 text").arg(c);
                lstNames << QStringLiteral("D_%1").arg(c);
                // SQL for one column of row i: with c = 3, row 0 gives 3, row 1 gives 10 and row
                // 143 gives 1004 % 1000 = 4. The columns are declared text, so SQLite stores the
                // digits as text. QString::arg would read the start of "%1000" as place marker
                // %10, so this text may only enter the statement below in its last, multi-argument
                // arg call, which doesn't scan inserted text again.
                lstValues << QStringLiteral("(i*7+%1)%1000").arg(c);
            }
            const QString strTable = GetHisDataTblName(nDeviceID);
            QSqlQuery objQuery(objDb);
            // Without a journal or syncs the rows are written quickly, but an interrupted write
            // can leave a broken file. The temporary fixtures can bear that; the kept week files
            // rely on their marker instead.
            objQuery.exec(QStringLiteral("pragma journal_mode=off"));
            objQuery.exec(QStringLiteral("pragma synchronous=off"));
            // A plain create, so a second call for the same day and device fails here and inserts
            // nothing. The recursive query counts i from 0 to nRows - 1 and adds i seconds to
            // midnight: 86400 rows end at 23:59:59. Its first row comes before the limit is
            // tested, so even nRows = 0 writes one row.
            bOk = objQuery.exec(QStringLiteral("create table %1(id integer primary key, dtime text, %2)")
                                    .arg(strTable, lstDefs.join(QLatin1Char(','))))
                  && objQuery.exec(
                      QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<%1) "
                                     "insert into %2(dtime,%3) select strftime('%Y-%m-%d %H:%M:%S','%4','+'||i||' seconds'),%5 from n")
                          .arg(nRows)
                          .arg(strTable, lstNames.join(QLatin1Char(',')), objDay.toString(Qt::ISODate),
                               lstValues.join(QLatin1Char(','))));
            if (!bOk)
                std::fprintf(stderr, "day file: %s\n", qPrintable(objQuery.lastError().text()));
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is why
    // both live in the inner block that has just closed. Removing it also frees the fixed name for
    // the next call.
    QSqlDatabase::removeDatabase(strConn);
    return bOk;
}

// Follows the links in /proc/self/fd, so it works on Linux only and gives 0 where that folder
// doesn't exist. It counts descriptors, not distinct files: a day file opened twice counts twice.
int OpenDayFiles()
{
    int nCount = 0;
    for (const QFileInfo &objFd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (QFileInfo(objFd.symLinkTarget()).fileName().startsWith(QLatin1String("hisdata")))
            ++nCount;
    }
    return nCount;
}

void BenchPage(quint32 nDevice, int nRows, int nColumns)
{
    CDlgHisData objPage;
    QElapsedTimer objTimer;
    objTimer.start();
    // Setting the date is what makes the page load, so the time covers all the work the change
    // sets off before setDate returns.
    objPage.DateEdit()->setDate(BIG_DAY);
    const double fFirst = Ms(objTimer);
    DbPage *pPager = objPage.PageModel();
    std::printf("day of %d rows x %d points: %d records, %d pages\n", nRows, nColumns, pPager->recordsTotal(),
                pPager->pageTotal());
    std::printf("%-34s %8.2f ms\n", "first page (columns, count, page)", fFirst);
    std::vector<double> lstNext;
    for (int i = 0; i < 20; ++i) {
        objTimer.restart();
        pPager->next();
        lstNext.push_back(Ms(objTimer));
    }
    PrintTimings("next page (x20)", SummariseTimings(lstNext), 34);
    objTimer.restart();
    // The jumps follow the 20 page turns in a fixed order, and "previous from the last" depends on
    // last() having run just before it.
    pPager->selectPage(pPager->pageTotal() / 2);
    std::printf("%-34s %8.2f ms\n", "middle page", Ms(objTimer));
    objTimer.restart();
    pPager->last();
    std::printf("%-34s %8.2f ms\n", "last page", Ms(objTimer));
    objTimer.restart();
    pPager->previous();
    std::printf("%-34s %8.2f ms\n", "previous from the last", Ms(objTimer));
    (void)nDevice;

    objTimer.restart();
    // Fills the summary fields of ColumnList, from which the print below takes the maximum at
    // index 2 and the average at index 4. It must run before that print.
    objPage.CalcDataSummary();
    const double fOne = Ms(objTimer);
    // The pager's way: three passes per column; timed on a few columns.
    const int nSample = qMin(nColumns, 10);
    objTimer.restart();
    for (int c = 0; c < nSample; ++c) {
        const QString strColumn = objPage.ColumnList().at(c).at(0);
        pPager->GetMaxValue(strColumn);
        pPager->GetMinValue(strColumn);
        pPager->GetAvrValue(strColumn);
    }
    // Scales the sample up to all columns: 50 ms for 10 of 100 columns becomes 50 / 10 * 100 = 500
    // ms. It needs at least one column.
    const double fPerColumn = Ms(objTimer) / nSample * nColumns;
    std::printf("%-34s %8.2f ms   (max %s, avg %s of %s)\n", "overview, one pass", fOne,
                qPrintable(objPage.ColumnList().first().at(2)), qPrintable(objPage.ColumnList().first().at(4)),
                qPrintable(objPage.ColumnList().first().at(0)));
    std::printf("%-34s %8.2f ms   (3 queries a column, from %d columns)  ratio %.1f\n",
                "overview, pager per column (est.)", fPerColumn, nSample, fPerColumn / fOne);
}

// Runs one export; returns the elapsed ms, the bytes written and, with
// nStopAfterMs > 0, the ms from the stop request to the end.
void RunExport(const QString &strFolder, const QDate &objFirst, const QDate &objLast, quint32 nDevice,
               const QStringList &lstFields, int nStopAfterMs, double &fMs, qint64 &nBytes, double &fStopMs)
{
    CKvThreadCsvExport objWorker(strFolder, QDateTime(objFirst, QTime(0, 0)), QDateTime(objLast, QTime(23, 59, 59)),
                                 {nDevice});
    // Drops whatever is already connected to the signal, so that the lambda alone supplies the
    // field names.
    QObject::disconnect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, nullptr, nullptr);
    // The connection must be direct. The worker object belongs to the calling thread, which is
    // blocked in wait(), so a queued call would not run in time, and the names go back through a
    // reference that has to be filled before the emit returns. The lambda runs in the export
    // thread, hence its own copy of lstFields.
    QObject::connect(&objWorker, &CKvThreadCsvExport::siGetDeviceFieldNames, &objWorker,
                     [lstFields](quint32, QStringList &lstOut) { lstOut = lstFields; }, Qt::DirectConnection);
    QElapsedTimer objTimer;
    objTimer.start();
    objWorker.start();
    fStopMs = 0.0;
    if (nStopAfterMs > 0) {
        // A timed wait: it returns early if the export finishes first, and the stop latency
        // measured after it is then close to zero.
        objWorker.wait(nStopAfterMs);
        QElapsedTimer objStop;
        objStop.start();
        objWorker.RequestStop();
        objWorker.wait();
        fStopMs = Ms(objStop);
    } else {
        objWorker.wait();
    }
    // Covers thread start to thread end, including the wait before a stop when one was asked for.
    fMs = Ms(objTimer);
    nBytes = 0;
    // Runs after the thread has ended, so the sizes are final. Deleting the files as they are
    // counted leaves the folder empty, and the next run counts only its own output.
    for (const QFileInfo &objFile : QDir(strFolder).entryInfoList(QDir::Files)) {
        nBytes += objFile.size();
        QFile::remove(objFile.filePath());
    }
}

void BenchExport(const QString &strBase, quint32 nDevice, int nColumns)
{
    const QString strFolder = strBase + QStringLiteral("/export");
    QDir().mkpath(strFolder);
    QStringList lstFields;
    for (int c = 1; c <= nColumns; ++c)
        lstFields << QStringLiteral("D_%1").arg(c);
    double fMs = 0.0;
    double fStop = 0.0;
    qint64 nBytes = 0;
    RunExport(strFolder, BIG_DAY, BIG_DAY, nDevice, lstFields, 0, fMs, nBytes, fStop);
    // With 50,000,000 bytes in 500 ms this prints 50.0 MB and 50 / 0.5 = 100.0 MB/s.
    std::printf("%-34s %8.2f ms   %.1f MB, %.1f MB/s\n", "export of the day", fMs, double(nBytes) / 1e6,
                double(nBytes) / 1e6 / (fMs / 1000.0));
    // Three copies of the day under the next dates, stopped while the first is written.
    for (int d = 1; d <= 3; ++d)
        QFile::link(GetHisDataDbPath(BIG_DAY), GetHisDataDbPath(BIG_DAY.addDays(d)));
    // Four days are asked for so that there is still work left when the stop comes after 200 ms.
    RunExport(strFolder, BIG_DAY, BIG_DAY.addDays(3), nDevice, lstFields, 200, fMs, nBytes, fStop);
    std::printf("%-34s %8.2f ms   (stop asked 200 ms in, %.1f MB kept)\n", "export stop latency", fStop,
                double(nBytes) / 1e6);
    // Removes the links only; the file of BIG_DAY they point to stays.
    for (int d = 1; d <= 3; ++d)
        QFile::remove(GetHisDataDbPath(BIG_DAY.addDays(d)));
}

void BenchCurve(quint32 nDevice, int nDays, int nRows)
{
    QElapsedTimer objTimer;
    objTimer.start();
    for (int d = 0; d < nDays; ++d)
        MakeDay(CURVE_FIRST.addDays(d), nDevice, nRows, 1);
    std::printf("(%d curve days of %d rows written in %.1f s)\n", nDays, nRows, Ms(objTimer) / 1000.0);
    CDlgHisDataCurve *pViewer = CDlgHisDataCurve::GetInstance();
    pViewer->slDateTypeChanged(4);
    pViewer->StartEdit()->setDate(CURVE_FIRST);
    // The end date is inclusive, hence nDays - 1.
    pViewer->EndEdit()->setDate(CURVE_FIRST.addDays(nDays - 1));
    // The viewer is a shared instance and keeps this legend after the function returns; BenchWeek
    // clears it before adding its own. The graph pointer is read again after the loads, so the
    // legends must not be cleared in between.
    CCurveGraph *pGraph = pViewer->AddLegend(nDevice, 1, QString(), QStringLiteral("#ff0000"), false);
    std::vector<double> lstLoads;
    for (int i = 0; i < 3; ++i) {
        objTimer.restart();
        pViewer->slUpdateData();
        lstLoads.push_back(Ms(objTimer));
    }
    PrintTimings(qPrintable(QStringLiteral("curve of %1 days (x3)").arg(nDays)), SummariseTimings(lstLoads), 34);
    // Sets the points the graph holds beside the samples stored for the same device, point and
    // days.
    std::printf("%-34s %8d points of %lld samples\n", "points drawn", pGraph->dataCount(),
                CDlgHisDataCurve::CountHisSamples(CURVE_FIRST, CURVE_FIRST.addDays(nDays - 1), nDevice, 1));
    std::printf("%-34s %8d\n", "day files open after the curve", OpenDayFiles());
}

// The week's day files under the build folder, made once: a folder per
// size and device, complete when its marker exists.
QString WeekDataPath(quint32 nDevice, int nRows)
{
    // The device id is part of the name because the table name inside the files is made from it;
    // files written for another id would not hold the table looked up.
    const QString strPath = QStringLiteral("%1/benchdata/hisweek-%2x%3-dev%4")
                                .arg(QCoreApplication::applicationDirPath())
                                .arg(nRows)
                                .arg(WEEK_POINTS)
                                .arg(nDevice);
    const QString strMarker = strPath + QStringLiteral("/complete");
    const QString strOld = g_stSysPara.DataPath.Get();
    if (!QFile::exists(strMarker)) {
        // A folder without its marker is left from a run that didn't finish. It is emptied first,
        // as MakeDay can't create a table that is already there.
        QDir(strPath).removeRecursively();
        QDir().mkpath(strPath + QStringLiteral("/db_file"));
        // MakeDay takes its file path from GetHisDataDbPath, which is given only the date, so the
        // data path is switched while the files are written. It is put back before the failure
        // return, so the caller finds it unchanged either way.
        g_stSysPara.DataPath.Set(strPath);
        QElapsedTimer objTimer;
        objTimer.start();
        bool bOk = true;
        for (int d = 0; d < WEEK_DAYS && bOk; ++d)
            bOk = MakeDay(WEEK_FIRST.addDays(d), nDevice, nRows, WEEK_POINTS);
        g_stSysPara.DataPath.Set(strOld);
        if (!bOk)
            return QString();
        // The marker is made last, once every day has been written, so its presence means the
        // whole week is there.
        QFile objMarker(strMarker);
        objMarker.open(QIODevice::WriteOnly);
        std::printf("(week of %d days x %d rows x %d points written in %.1f s, kept in %s)\n", WEEK_DAYS, nRows,
                    WEEK_POINTS, Ms(objTimer) / 1000.0, qPrintable(strPath));
    }
    return strPath;
}

// Every point of every curve, in legend order.
QByteArray CurveDigest(CDlgHisDataCurve *pViewer, int &nPoints)
{
    QCryptographicHash objHash(QCryptographicHash::Sha1);
    nPoints = 0;
    for (const CURVE_LEGEND_S *pLegend : pViewer->Legends()) {
        for (auto it = pLegend->pGraph->data()->constBegin(); it != pLegend->pGraph->data()->constEnd(); ++it) {
            // Hashes the raw bytes of the doubles, so the smallest difference in a key or value
            // changes the digest. Digests compare only between machines with the same byte order.
            const double arrPoint[2] = {it->key, it->value};
            objHash.addData(reinterpret_cast<const char *>(arrPoint), sizeof(arrPoint));
            ++nPoints;
        }
    }
    // Keeps 16 hex digits, the first 8 bytes of the hash: enough to compare two builds by eye.
    return objHash.result().toHex().left(16);
}

void BenchWeek(quint32 nDevice, int nRows)
{
    const QString strPath = WeekDataPath(nDevice, nRows);
    if (strPath.isEmpty()) {
        std::printf("week files could not be written\n");
        return;
    }
    const QString strOld = g_stSysPara.DataPath.Get();
    // The viewer has to read from the kept folder for the whole bench. The old path is restored at
    // the end, otherwise BenchYear would write its 365 files into the kept folder.
    g_stSysPara.DataPath.Set(strPath);
    CDlgHisDataCurve *pViewer = CDlgHisDataCurve::GetInstance();
    // Takes away the legend BenchCurve left, which would otherwise be loaded, timed and hashed
    // with the week's curves.
    pViewer->ClearLegends();
    pViewer->slDateTypeChanged(4);
    pViewer->StartEdit()->setDate(WEEK_FIRST);
    pViewer->EndEdit()->setDate(WEEK_FIRST.addDays(WEEK_DAYS - 1));
    for (int i = 1; i <= WEEK_POINTS; ++i)
        pViewer->AddLegend(nDevice, quint32(i), QString(), QStringLiteral("#ff0000"), false);
    std::vector<double> lstLoads;
    QElapsedTimer objTimer;
    for (int i = 0; i < 3; ++i) {
        objTimer.restart();
        pViewer->slUpdateData();
        lstLoads.push_back(Ms(objTimer));
    }
    PrintTimings(qPrintable(QStringLiteral("%1 curves over %2 days (x3)").arg(WEEK_POINTS).arg(WEEK_DAYS)),
                 SummariseTimings(lstLoads), 34);
    int nPoints = 0;
    const QByteArray objDigest = CurveDigest(pViewer, nPoints);
    // The sample count is worked out, not queried: 7 * 86400 * 50 = 30,240,000, which fits an int.
    std::printf("%-34s %8d points of %d samples, digest %s\n", "points drawn", nPoints,
                WEEK_DAYS * nRows * WEEK_POINTS, objDigest.constData());
    pViewer->ClearLegends();
    g_stSysPara.DataPath.Set(strOld);
}

void BenchYear(quint32 nDevice)
{
    for (int d = 0; d < 365; ++d)
        MakeDay(YEAR_FIRST.addDays(d), nDevice, 10, 1);
    // Counted after the files are written and before any is browsed, so the rise in the final
    // count comes from the page alone.
    const int nBefore = OpenDayFiles();
    CDlgHisData objPage;
    QElapsedTimer objTimer;
    objTimer.start();
    // Each new date makes the page load that day's file; the printed time is the mean over the 365
    // changes.
    for (int d = 0; d < 365; ++d)
        objPage.DateEdit()->setDate(YEAR_FIRST.addDays(d));
    std::printf("%-34s %8.2f ms a day\n", "browsing 365 days", Ms(objTimer) / 365.0);
    std::printf("%-34s %8d (before %d)\n", "day files open after 365 days", OpenDayFiles(), nBefore);
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is only the default; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    QStringList lstArgs = objApp.arguments();
    // Taken out of the list before the positions are read, so the flag may stand anywhere among
    // the arguments.
    const bool bShort = lstArgs.removeAll(QStringLiteral("--short")) > 0;
    // Explicit sizes win over --short. The row count also sets the size of each curve day, while
    // the week's rows depend on --short alone. Text that is no number becomes 0.
    const int nRows = lstArgs.size() > 1 ? lstArgs.at(1).toInt() : (bShort ? 2000 : 86400);
    const int nColumns = lstArgs.size() > 2 ? lstArgs.at(2).toInt() : (bShort ? 10 : 100);
    const int nCurveDays = lstArgs.size() > 3 ? lstArgs.at(3).toInt() : (bShort ? 3 : 90);
    const int nWeekRows = bShort ? 2000 : 86400;
    // Discards Qt's own messages to keep the output to figures. Warnings vanish too, so take this
    // out when looking into a failing run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // Holds every fixture but the week's and is deleted with its contents when main returns.
    QTemporaryDir objDir;
    QDir().mkpath(objDir.path() + QStringLiteral("/db_file"));
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.Language = 1;
    ClearProjectCfg();
    const quint32 nBig = AddMaster(1, nColumns);
    const quint32 nOne = AddMaster(2, 1);
    // This device's id goes into the name of the kept week folder. If a change to the devices
    // added before it shifts the id, the week is written anew.
    const quint32 nWeek = AddMaster(3, WEEK_POINTS);

    QElapsedTimer objTimer;
    objTimer.start();
    if (!MakeDay(BIG_DAY, nBig, nRows, nColumns))
        return 1;
    std::printf("(day file %.1f MB written in %.1f s)\n", double(QFileInfo(GetHisDataDbPath(BIG_DAY)).size()) / 1e6,
                Ms(objTimer) / 1000.0);
    // The page and export benches read the day just written, and the week must follow the curve
    // bench, whose legend it clears.
    BenchPage(nBig, nRows, nColumns);
    BenchExport(objDir.path(), nBig, nColumns);
    BenchCurve(nOne, nCurveDays, nRows);
    BenchWeek(nWeek, nWeekRows);
    BenchYear(nOne);
    return 0;
}

// The alarm windows over a large alarm table: the summary's recount (one
// statement) against the four count statements it replaces, the alarm
// page's first page of the active and the history view, and what one change
// report costs the shown alarm page. The core services open the table first,
// as at the program's start. Prints figures only.
//
// Usage: bench_alarmwindows [rows, default 100000] [active rows in 1000, default 100]

#include "app/syspara.h"
#include "services/alarmrecords.h"
#include "services/alarmwin.h"
#include "services/corefunc.h"
#include "services/dlgalarmdata.h"
#include "widgets/dbpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Odd, so that the sorted times have a true middle: index 7 of 15.
constexpr int RUNS = 15;

// Runs the body RUNS times and times each run on its own. The median keeps a slow first run or a
// single stall from shifting the figure, which a mean would not.
double MedianMs(const std::function<void()> &fnBody)
{
    std::vector<double> vecMs;
    for (int i = 0; i < RUNS; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        fnBody();
        vecMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
    }
    std::sort(vecMs.begin(), vecMs.end());
    return vecMs[vecMs.size() / 2];
}

// Rows as the core services write them; nActivePerMille of each 1000 still
// active, level names of both languages.
void FillTable(int nRows, int nActivePerMille)
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_writer"));
    objDb.setDatabaseName(AlarmDbFile());
    objDb.open();
    QSqlQuery objQuery(objDb);
    objQuery.exec(QStringLiteral("create table if not exists alarm_data(id integer, name string, type string, "
                                 "level string, state_t string, state_c string, time_t datetime, time_c datetime, "
                                 "time_r datetime, data_s string)"));
    objQuery.exec(QStringLiteral("create index if not exists alarm_data_id_state on alarm_data(id, state_t)"));
    // One transaction for all rows: otherwise SQLite would commit every insert by itself, and
    // filling a large table would take far longer.
    objDb.transaction();
    objQuery.prepare(QStringLiteral("insert into alarm_data values(?,?,?,?,?,?,?,?,?,?)"));
    const char *const arrLevels[] = {"Major", "Minor", "Tip", "\xe9\x87\x8d\xe8\xa6\x81"};
    for (int i = 0; i < nRows; ++i) {
        // Active rows come in blocks at the start of each 1000: with the default 100, rows 0 to
        // 99, 1000 to 1099 and so on, which makes 10000 of 100000.
        const bool bActive = i % 1000 < nActivePerMille;
        // The day stops at 28, so the date exists in every month: row 30 gets month 7 and day 3,
        // "2026-07-03".
        const QString strTime =
            QStringLiteral("2026-%1-%2 10:00:00:000").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10,
                                                                                                   QLatin1Char('0'));
        // 500 alarms take turns, so rows 0 and 500 share id 1 and its name; 100000 rows give each
        // id 200 records.
        objQuery.addBindValue(1 + i % 500);
        objQuery.addBindValue(QStringLiteral("Alarm %1").arg(i % 500));
        objQuery.addBindValue(QStringLiteral("Process"));
        objQuery.addBindValue(QString::fromUtf8(arrLevels[i % 4]));
        // Only every twentieth active row is still triggered, five in 1000 by default. As 20 is a
        // multiple of 4, these rows all have the first level, "Major".
        objQuery.addBindValue(bActive && i % 20 == 0 ? QStringLiteral("YES") : QStringLiteral("NO"));
        objQuery.addBindValue(bActive ? QStringLiteral("NO") : QStringLiteral("YES"));
        objQuery.addBindValue(strTime);
        // An active row has no time_c yet, and one still triggered has no time_r either, so the
        // times agree with the two states.
        objQuery.addBindValue(bActive ? QString() : strTime);
        objQuery.addBindValue(bActive && i % 20 == 0 ? QString() : strTime);
        objQuery.addBindValue(QStringLiteral("P1:%1 ").arg(i));
        objQuery.exec();
    }
    objDb.commit();
    objDb.close();
}

// The design's four statements, one per counter.
void CountFourWays(QSqlDatabase objDb)
{
    QSqlQuery objQuery(objDb);
    for (int nLevel = 0; nLevel < 3; ++nLevel) {
        // Prepared anew for each level, so the measured time includes compiling the statement
        // three times. In the filled table a triggered row is also active, so both halves of the
        // OR meet on it and it still counts once.
        objQuery.prepare(QStringLiteral(
            "SELECT count(*) FROM alarm_data WHERE level == ? AND (state_t == 'YES' OR state_c == 'NO')"));
        objQuery.addBindValue(AlarmLevelTexts(nLevel).value(1));
        objQuery.exec();
        objQuery.next();
    }
    objQuery.exec(QStringLiteral("SELECT count(*) FROM alarm_data WHERE state_c == 'NO'"));
    // Steps to the row with the count but does not read it, as only the time matters here.
    objQuery.next();
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    // An argument that is not a number gives 0, and the run then measures an empty table.
    const int nRows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int nActivePerMille = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    // Declared before the reader and the windows, so it is destroyed after them and its files are
    // removed last.
    QTemporaryDir objDir;
    QDir().mkpath(objDir.path() + QStringLiteral("/db_file"));
    // Set before the table is filled and the services start, so that the run works in the
    // temporary folder and not in the configured data folder.
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.Language = 1;

    QElapsedTimer objFill;
    objFill.start();
    FillTable(nRows, nActivePerMille);
    std::printf("alarm table: %d rows (%d in 1000 active) written in %.0f ms\n", nRows, nActivePerMille,
                double(objFill.elapsed()));
    objFill.restart();
    CCoreFunc::GetInstance()->Init();
    std::printf("core services opened it in %.0f ms\n", double(objFill.elapsed()));
    // Their passes would run between the measured steps in this thread.
    for (QTimer *pTimer : CCoreFunc::GetInstance()->findChildren<QTimer *>())
        pTimer->stop();

    QSqlDatabase objReader = AlarmReaderDb(QString::fromLatin1(g_pszAlarmSummaryConn));
    ALARM_COUNTS_S stCounts;
    // Each run overwrites the counts, so the figures printed below are those of the last run.
    const double fOne = MedianMs([&] { CountAlarms(objReader, stCounts); });
    const double fFour = MedianMs([&] { CountFourWays(objReader); });
    std::printf("recount, one statement:   %8.2f ms (pending %d, total %d)\n", fOne, stCounts.nPending,
                stCounts.Total());
    std::printf("recount, four statements: %8.2f ms (ratio %.2f)\n", fFour, fFour / fOne);

    CAlarmWin objSummary;
    // No events are processed here, so the time covers just the work done inside the emit.
    const double fWidget = MedianMs([&] { emit CCoreFunc::GetInstance()->siAlarmRecordChanged(); });
    std::printf("summary widget recount:   %8.2f ms\n", fWidget);

    QElapsedTimer objBuild;
    objBuild.start();
    CDlgAlarmData objPage;
    std::printf("alarm page built with its first page: %.2f ms (%d active rows)\n",
                double(objBuild.nsecsElapsed()) / 1e6, objPage.PageModel()->recordsTotal());
    const double fActive = MedianMs([&] { objPage.slTransToActAlarm(); });
    const double fHistory = MedianMs([&] { objPage.slTransToHisAlarm(); });
    // Works on the history view left by the measurement above. Going to the first page before the
    // last makes each run really change pages; the figure covers both moves.
    const double fLast = MedianMs([&] {
        objPage.PageModel()->first();
        objPage.PageModel()->last();
    });
    std::printf("first page, active view:  %8.2f ms\n", fActive);
    std::printf("first page, history view: %8.2f ms (%d rows)\n", fHistory, objPage.PageModel()->recordsTotal());
    std::printf("first and last page, history view: %8.2f ms\n", fLast);

    // A change report with the active view shown, one a tick, as alarms come.
    objPage.slTransToActAlarm();
    objPage.show();
    std::vector<double> vecReports;
    for (int i = 0; i < RUNS; ++i) {
        QElapsedTimer objTick;
        objTick.start();
        // Lets work left over from the previous report, queued or timed, run for 110 ms before the
        // clock restarts, so that it is not charged to this report.
        while (objTick.elapsed() < 110)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        objTick.restart();
        emit CCoreFunc::GetInstance()->siAlarmRecordChanged();
        // Counts queued work that the report set off as well as what ran inside the emit.
        QCoreApplication::processEvents();
        vecReports.push_back(double(objTick.nsecsElapsed()) / 1e6);
    }
    std::sort(vecReports.begin(), vecReports.end());
    // The median is taken by hand because MedianMs would have timed the waiting loop too.
    const double fReport = vecReports[vecReports.size() / 2];
    std::printf("change report, alarm page shown (page and summary): %8.2f ms\n", fReport);
    objPage.hide();
    const double fHidden = MedianMs([&] { emit CCoreFunc::GetInstance()->siAlarmRecordChanged(); });
    std::printf("change report, alarm page hidden (summary only):    %8.2f ms\n", fHidden);
    // Ends the services while the application object and the temporary folder still exist; both go
    // when main returns.
    CCoreFunc::DeleteInstance();
    return 0;
}

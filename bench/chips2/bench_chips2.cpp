// Curve chips at scale. The historical curve over 180 day files of 8,640
// rows each (one row every 10 s): time of one load and the points drawn.
// The real-time curve with 3 graphs over a 1,440-minute window at 10 Hz:
// memory of a full window, time of one tick (three values and a replot) and
// the share of one core that 10 ticks a second take. Prints figures only.
//
// Usage: bench_chips2 [days, default 180] [rows per day, default 8640]

#include "app/syspara.h"
#include "board/chiphcurve.h"
#include "board/chiprcurve.h"
#include "services/hisdatanames.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

// Measures two curve chips on generated data and prints the times. The history part writes one
// SQLite file per day into a temporary directory, points the global data path there and lets the
// chip load them through its own code. The real-time part puts a full window straight into the
// graphs, then feeds single values through UpdateValue as a running board would. Resident memory
// is read from /proc before and after the window is filled, and 0 stands for a failed reading.
long ResidentKiB()
{
    QFile objFile("/proc/self/status");
    if (!objFile.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &baLine : objFile.readAll().split('\n')) {
        if (baLine.startsWith("VmRSS:"))
            return baLine.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Writes one day's file with a single table for device 1 and data point 1, the pair the history
// chip is bound to. The data path must already be set, because the file name is derived from it.
void MakeDayFile(const QDate &objDay, int nRows)
{
    const QString strConn = "bench_day";
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase, which requires that nothing uses the connection any more. The name can
        // then be used again for the next day.
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", strConn);
        objDb.setDatabaseName(GetHisDataDbPath(objDay));
        objDb.open();
        QSqlQuery objQuery(objDb);
        objQuery.exec(QString("CREATE TABLE %1(dtime TEXT, %2 REAL)").arg(GetHisDataTblName(1), GetHisDataColName(1)));
        // One transaction around the inserts; otherwise SQLite would commit each row by itself,
        // which is far slower. The table is created first because prepare needs it to exist.
        objDb.transaction();
        objQuery.prepare(QString("INSERT INTO %1 VALUES(?, ?)").arg(GetHisDataTblName(1)));
        const QDateTime objStart(objDay, QTime(0, 0));
        for (int i = 0; i < nRows; ++i) {
            // Spreads the rows evenly over 86,400 s: with 8,640 rows, row 1 is at 00:00:10 and the
            // last at 23:59:50. The product is formed in 64 bits before the division.
            objQuery.addBindValue(objStart.addSecs(qint64(i) * 86400 / nRows).toString("yyyy-MM-dd hh:mm:ss"));
            objQuery.addBindValue(double(i % 1000));
            objQuery.exec();
        }
        objDb.commit();
        objDb.close();
    }
    QSqlDatabase::removeDatabase(strConn);
}

void BenchHistory(int nDays, int nRows)
{
    QTemporaryDir objDir;
    // Set before the first day file is made, and the folder is created by hand because SQLite
    // doesn't create missing directories.
    g_stSysPara.DataPath.Set(objDir.path());
    QDir().mkpath(objDir.path() + "/db_file");
    QElapsedTimer objTimer;
    objTimer.start();
    const QDate objToday = QDate::currentDate();
    // Counts back from today, so the files cover the nDays days that end with the current one.
    for (int k = 0; k < nDays; ++k)
        MakeDayFile(objToday.addDays(-k), nRows);
    std::printf("history: %d day files x %d rows made in %.1f s\n", nDays, nRows, objTimer.elapsed() / 1000.0);

    CChipHCurve objChip;
    objChip.resize(800, 300);
    // The period is set before the binding, so that it already applies when the binding is timed
    // as the first load.
    objChip.setExtroParaValue("period", QString::number(nDays));
    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = 1;
    stBind.DataID = 1;
    objTimer.restart();
    objChip.SetBindDatas({stBind});
    const double fFirstMs = objTimer.nsecsElapsed() / 1e6;
    objTimer.restart();
    // The same load once more, now without the first opening of the files, to show what that
    // costs.
    objChip.LoadHisData();
    const double fAgainMs = objTimer.nsecsElapsed() / 1e6;
    std::printf("history: load %.0f ms (first, opening %d files), %.0f ms (again), %d points drawn\n", fFirstMs,
                nDays, fAgainMs, objChip.graph(0)->dataCount());
    objTimer.restart();
    objChip.replot();
    std::printf("history: one full replot %.1f ms\n", objTimer.nsecsElapsed() / 1e6);
}

void BenchRealTime()
{
    CChipRCurve objChip;
    objChip.resize(800, 300);
    objChip.setExtroParaValue("period", "1440");
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (quint32 i = 1; i <= 3; ++i) {
        CHIP_DATA_BIND_S stBind;
        stBind.DeviceID = 1;
        stBind.DataID = i;
        lstBinds << stBind;
    }
    objChip.SetBindDatas(lstBinds);
    // Read after the chip is built and bound, so the difference is due to the window data.
    const long nBefore = ResidentKiB();
    // A full window: 1,440 minutes at 10 values a second per graph.
    const double fNow = QDateTime::currentMSecsSinceEpoch();
    // 864,000 points per graph. Each is a key and a value of 8 bytes, so the bare data is about
    // 13.2 MiB per graph and 39.6 MiB for three.
    const int nPoints = 1440 * 60 * 10;
    for (int g = 0; g < 3; ++g) {
        QVector<double> vecKeys(nPoints);
        QVector<double> vecValues(nPoints);
        for (int i = 0; i < nPoints; ++i) {
            // Keys are milliseconds and rise by 100, from 24 hours ago to 100 ms before now.
            vecKeys[i] = fNow - 86400000.0 + i * 100.0;
            vecValues[i] = (i + g * 37) % 500;
        }
        // The last argument tells QCustomPlot that the keys are already sorted, so they must stay
        // in ascending order.
        objChip.graph(g)->setData(vecKeys, vecValues, true);
    }
    // The kept statistics are fed through the chip's own path below.
    const long nAfter = ResidentKiB();
    std::printf("real-time: 3 graphs x %d points, resident memory +%.1f MiB\n", nPoints,
                (nAfter - nBefore) / 1024.0);

    const int nTicks = 50;
    QElapsedTimer objTimer;
    objTimer.start();
    // The event loop doesn't run in here, so a replot that is merely queued is not part of the
    // figure; the direct replot at the end is timed by itself.
    for (int t = 0; t < nTicks; ++t) {
        for (quint32 i = 1; i <= 3; ++i)
            objChip.UpdateValue(1, i, QString::number(t % 100));
    }
    const double fTickMs = objTimer.nsecsElapsed() / 1e6 / nTicks;
    // Ten ticks take fTickMs * 10 ms of each 1,000 ms, which in percent is that product / 10: 4 ms
    // per tick gives 4 %.
    std::printf("real-time: one tick (3 values, 3 replots requested) %.2f ms, at 10 Hz %.0f%% of one core\n",
                fTickMs, fTickMs * 10 / 10.0);
    // Repeats the same ticks with this one setting changed, so the difference between the two
    // figures is its cost.
    objChip.setExtroParaValue("autoy", "OFF");
    objTimer.restart();
    for (int t = 0; t < nTicks; ++t) {
        for (quint32 i = 1; i <= 3; ++i)
            objChip.UpdateValue(1, i, QString::number(t % 100));
    }
    std::printf("real-time: one tick with a fixed value range %.2f ms\n", objTimer.nsecsElapsed() / 1e6 / nTicks);
    objTimer.restart();
    objChip.replot();
    std::printf("real-time: one full replot of the window %.1f ms\n", objTimer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    const int nDays = argc > 1 ? QString(argv[1]).toInt() : 180;
    const int nRows = argc > 2 ? QString(argv[2]).toInt() : 8640;
    BenchHistory(nDays, nRows);
    BenchRealTime();
    return 0;
}

// The Modbus data-point table at the sizes users reach: loading 50,000
// data points (time to the first batch on screen, total time, peak memory),
// 10,000 live values per 100 ms tick (time per batch and the repaint that
// follows), one repaint of the shown rows, and the field rule chain in
// records per second. Prints figures only.

#include "../benchdeviceruntime.h"
#include "../benchrate.h"
#include "app/syspara.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatamb.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/projectstore.h"
#include "widgets/kvtablewidget.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int LOAD_POINTS = 50000;
constexpr int UPDATE_BATCH = 10000;
constexpr int UPDATE_TICKS = 20;

// Linux gives ru_maxrss in KiB. It is the highest value since the process began and never falls,
// so two readings show only growth of the peak.
long PeakKiB()
{
    rusage stUsage{};
    getrusage(RUSAGE_SELF, &stUsage);
    return stUsage.ru_maxrss;
}

quint32 AddMaster(int nPoints)
{
    QList<quint32> lstNew;
    AddDeviceCfgs({"NET2"}, lstNew, DEV_TYPE_MB_MASTER, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstData;
    lstData.reserve(nPoints);
    for (int i = 0; i < nPoints; ++i) {
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
        SetDataCfgDefaults(stData);
        // 50,000 addresses fit in 16 bits, so each point gets its own; above 65536 points they
        // would wrap round.
        stData.Addr = quint16(i);
        stData.Name = QString("Point %1").arg(i + 1);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstNew.value(0), lstData, 0);
    return lstNew.value(0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchDeviceRuntime objRuntime;

    const quint32 nDeviceID = AddMaster(LOAD_POINTS);
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);

    std::printf("Data-point table\n");
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.resize(1400, 800);
    objTable.show();
    QApplication::processEvents();

    // Read with the empty table already shown and the points already in the store, so the growth
    // that follows belongs to filling the table.
    const long nPeakBefore = PeakKiB();
    QElapsedTimer objTimer;
    // Negative means no batch seen yet. The handler runs during the load and keeps only the first
    // time; if the signal never came, -1.0 would be printed.
    double fFirstBatchMs = -1.0;
    QObject::connect(&objTable, &CDlgDeviceDataBase::siCfgLoadProgress, [&](int) {
        if (fFirstBatchMs < 0)
            fFirstBatchMs = double(objTimer.nsecsElapsed()) / 1e6;
    });
    // Must come before SetCurrDevice, because the progress handler reads this timer while the load
    // is running.
    objTimer.start();
    objTable.SetCurrDevice(nDeviceID);
    QApplication::processEvents();
    const double fLoadMs = double(objTimer.nsecsElapsed()) / 1e6;
    std::printf("  load %d points: first 1000 rows (and the progress bar) after %.1f ms, all rows after %.1f ms (%d rows)\n",
                LOAD_POINTS, fFirstBatchMs, fLoadMs, objTable.Table()->rowCount());
    std::printf("  peak memory: %.1f MiB before, %.1f MiB after the load\n", nPeakBefore / 1024.0,
                PeakKiB() / 1024.0);

    objTimer.restart();
    objTable.slGroupBarChanged(false, true, QString());
    std::printf("  switch of the group view over all rows: %.1f ms\n", double(objTimer.nsecsElapsed()) / 1e6);
    // Switches back untimed, so the repaint and the updates below work on the same view as the
    // load.
    objTable.slGroupBarChanged(true, false, QString());

    objTimer.restart();
    // repaint() draws at once, whereas update() would only post an event and leave nothing to
    // time.
    objTable.Table()->viewport()->repaint();
    std::printf("  one repaint of the shown rows: %.2f ms\n", double(objTimer.nsecsElapsed()) / 1e6);

    double fWorstMs = 0.0;
    double fTotalMs = 0.0;
    for (int nTick = 0; nTick < UPDATE_TICKS; ++nTick) {
        objTimer.restart();
        for (int i = 0; i < UPDATE_BATCH; ++i) {
            // Half the values change every tick, half stay.
            const int nRow = (nTick * UPDATE_BATCH + i) % LOAD_POINTS;
            // Each tick takes the next 10,000 rows: tick 1 starts at row 10000 and tick 5 is back
            // at row 0. Even positions then go from 0 to 5, while odd ones are given 7 again.
            const QString strValue = QString::number(i % 2 == 0 ? nTick : 7);
            objTable.UpdateValueCell(nDeviceID, lstData.at(nRow).ID, nRow, strValue);
        }
        // Runs the repaint the updates have asked for, so it counts in the tick's time.
        QApplication::processEvents();
        const double fMs = double(objTimer.nsecsElapsed()) / 1e6;
        fWorstMs = std::max(fWorstMs, fMs);
        fTotalMs += fMs;
    }
    std::printf("  %d value updates per tick (with the repaint): %.1f ms mean, %.1f ms worst, of a 100 ms tick\n",
                UPDATE_BATCH, fTotalMs / UPDATE_TICKS, fWorstMs);

    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nDeviceID, stDevice);
    // A copy, so the rule chain below changes this record over and over and leaves the stored
    // points alone.
    DEVICE_DATA_PARA_S stRecord = lstData.first();
    DATA_CELL_INPUT_S stInput;
    int nTyped = 0;
    const double fRate = CallRate(
        [&]() {
            // Cycles through 1 to 200, so each call brings a quantity different from the one
            // before.
            stInput.strText = QString::number(1 + (nTyped++ % 200));
            ApplyCellText(stDevice, stRecord, MB_COL_QUANTITY, stInput);
        },
        1.0);
    std::printf("  rule chain (quantity, bit range, types, gain, decimals): %.0f records/s\n", fRate);

    return 0;
}

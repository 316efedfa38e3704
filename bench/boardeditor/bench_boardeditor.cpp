// What one dashboard refresh tick costs on a large page: 500 chips bound to
// 2,000 data points, all due on every tick. Collecting the request and
// dispatching a report of 2,000 values through the index by data point,
// against offering every value to every chip. Prints figures only.
//
// Usage: bench_boardeditor [seconds per figure, default 1]

#include "app/syspara.h"
#include "bench/benchrate.h"
#include "board/chipdata.h"
#include "board/dlgsysboard.h"
#include "board/selectwidget.h"
#include "comm/runtimerecords.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/pagestore.h"

#include <QApplication>
#include <QScrollArea>

#include <cstdio>

namespace {

// Fills the configuration stores with devices, points, a page and chips, then builds the real
// board widget on them and times its two refresh steps, alone and together. The point list made at
// the start ties the parts together: chip bindings and report items are both taken from it, so
// each report item has a chip bound to it. The last figure bypasses the board's dispatch and calls
// the chips directly with the same report.
constexpr int CHIPS = 500;
constexpr int BINDS_PER_CHIP = 4;
constexpr int DEVICES = 4;
constexpr int TICK_MS = 100;

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    RegisterRuntimeMetaTypes();
    const double fSeconds = argc > 1 ? QString(argv[1]).toDouble() : 1.0;

    // Four host devices of 500 points: 2,000 distinct points.
    QList<QPair<quint32, quint32>> lstPoints;
    // 500 * 4 / 4 gives 500 points per device. The chip and device counts must keep this division
    // exact, or the bindings below would index past the end of lstPoints.
    for (int d = 0; d < DEVICES; ++d) {
        quint32 nDeviceID = 0;
        AddHostDeviceCfg(QString("Host%1").arg(d), nDeviceID);
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int i = 0; i < CHIPS * BINDS_PER_CHIP / DEVICES; ++i) {
            DEVICE_DATA_PARA_S stData;
            SetDataCfgDefaults(stData);
            stData.Addr = quint16(i);
            lstData << stData;
        }
        InsertDeviceDataCfgs(nDeviceID, lstData, 0);
        // The IDs are collected after the insert, from the same list that was passed to it.
        for (const DEVICE_DATA_PARA_S &stData : lstData)
            lstPoints << qMakePair(nDeviceID, stData.ID);
    }
    PAGE_PARA_S stPage;
    stPage.Name = "Bench";
    stPage.width = 4000;
    stPage.hight = 4000;
    AddPageCfg(stPage);
    for (int c = 0; c < CHIPS; ++c) {
        CHIP_PARA_S stChip;
        stChip.Type = 15;
        stChip.Intvl = 1;
        for (int b = 0; b < BINDS_PER_CHIP; ++b) {
            // Chip c takes points 4c to 4c + 3, so no point is shared: chip 0 has 0 to 3, chip 499
            // has 1996 to 1999.
            const auto &objPoint = lstPoints.at(c * BINDS_PER_CHIP + b);
            stChip.DeviceData << CHIP_DATA_BIND_S{objPoint.first, objPoint.second, QString()};
        }
        AddChipCfg(stChip);
        // A grid of 25 columns and 20 rows with 10 pixels between chips. The last chip starts at
        // 3600, 1140 and ends at 3740, 1190, inside the 4000 x 4000 page.
        SetChipPlace(stPage.ID, {stChip.ID, (c % 25) * 150, (c / 25) * 60, 140, 50});
    }

    QScrollArea objArea;
    // Created after the page and its chips are stored. The scroll area takes ownership in
    // setWidget, so the board is not deleted here.
    auto *pBoard = new CDlgSysBoard;
    objArea.setWidget(pBoard);
    objArea.resize(1200, 800);
    objArea.show();
    // Handles the events pending after show, so that they don't fall into the first measurement.
    QCoreApplication::processEvents();

    QList<KV_DEV_DATA_MAP_S> lstReport;
    for (int i = 0; i < lstPoints.size(); ++i)
        lstReport << KV_DEV_DATA_MAP_S{lstPoints.at(i).first, lstPoints.at(i).second, QString::number(i * 0.5)};

    // One collection before the timing, so that the request size can be printed.
    pBoard->CollectRefreshData();
    std::printf("chips %d, bindings %d, request items %d, report items %d\n", int(pBoard->GetFrames().size()),
                CHIPS * BINDS_PER_CHIP, int(pBoard->GetRefreshData().size()), int(lstReport.size()));

    const double fCollect = CallRate([&] { pBoard->CollectRefreshData(); }, fSeconds);
    const double fDispatch = CallRate([&] { pBoard->slMulDataReport(lstReport); }, fSeconds);
    const double fTick = CallRate(
        [&] {
            pBoard->CollectRefreshData();
            pBoard->slMulDataReport(lstReport);
        },
        fSeconds);
    // A rate turned into time per tick: 500 ticks/s is 2 ms, which at a 100 ms refresh is 2 % of a
    // core.
    const double fTickMs = 1e3 / fTick;
    std::printf("collect: %.3f ms\n", 1e3 / fCollect);
    std::printf("dispatch by index: %.3f ms\n", 1e3 / fDispatch);
    std::printf("collect + dispatch per tick: %.3f ms; CPU share of one core at %d ms refresh: %.2f %%\n",
                fTickMs, TICK_MS, 100.0 * fTickMs / TICK_MS);

    // Every value offered to every chip, each chip filtering by its bindings.
    QList<CChipData *> lstChips;
    // The casts are done once, outside the timed body, so the comparison pays for UpdateValue
    // calls and not for finding the chips.
    for (SelectWidget *pFrame : pBoard->GetFrames())
        lstChips << dynamic_cast<CChipData *>(pFrame->getWidget());
    // One pass makes 2,000 x 500 = 1,000,000 calls.
    const double fNaive = CallRate(
        [&] {
            for (const KV_DEV_DATA_MAP_S &stItem : qAsConst(lstReport)) {
                for (CChipData *pChip : qAsConst(lstChips))
                    pChip->UpdateValue(stItem.nDeviceID, stItem.nDataID, stItem.strValue);
            }
        },
        fSeconds);
    // Both values are passes per second over the same report, so their quotient is the speed-up:
    // 1,000/s against 10/s prints 100x.
    std::printf("dispatch items x chips: %.3f ms (index is %.0fx faster)\n", 1e3 / fNaive, fDispatch / fNaive);
    return 0;
}

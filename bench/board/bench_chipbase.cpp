// What the board pays per refresh tick and per chip record: the refresh
// divider over a board of 1,000 chips, applying and writing the 15 extra
// parameters of the largest chip type, and creating every chip type from its
// record. Prints figures only.
//
// Usage: bench_chipbase [seconds per figure, default 0.5]

#include "bench/benchrate.h"
#include "board/chipbringup.h"
#include "board/chipdata.h"
#include "board/chipregistry.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds a board of chips once, then passes one lambda per figure to CallRate and prints the calls
// per second it returns. The chips live for the whole run: the refresh figure walks them all and
// the parameter figures reuse one of them, while the creation figure makes and deletes its own.
// Lambdas that yield a result add it to a volatile sink.
constexpr int BOARD_CHIPS = 1000;
constexpr int LARGEST_TYPE = 34; // 15 parameters

// Writes to a volatile must be carried out, so the optimiser can't drop the work whose result ends
// here.
volatile int g_nSink = 0;

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    const double fSeconds = argc > 1 ? QString(argv[1]).toDouble() : 0.5;

    QWidget objBoard;
    std::vector<CChipData *> vecChips;
    for (int i = 0; i < BOARD_CHIPS; ++i) {
        // Types are dealt in order, so the chip at an index below CHIP_TYPE_NUM has that index as
        // its type.
        QWidget *pWidget = CreateChipByType(i % CHIP_TYPE_NUM, &objBoard);
        auto *pChip = dynamic_cast<CChipData *>(pWidget);
        // Periods run from 1 to 20, with 50 chips on each, so chips with short and long periods
        // are mixed.
        pChip->SetRefreshPeriod(1 + i % 20);
        vecChips.push_back(pChip);
    }
    const double fTicks = CallRate(
        [&] {
            int nDue = 0;
            for (CChipData *pChip : vecChips)
                nDue += pChip->IsRefreshDue(true) ? 1 : 0;
            g_nSink += nDue;
        },
        fSeconds);
    // Example: 10,000 ticks/s is 100,000 ns per tick, or 100 ns for each of the 1,000 chips.
    std::printf("refresh tick over %d chips: %.0f ticks/s (%.1f ns per chip)\n", BOARD_CHIPS, fTicks,
                1e9 / fTicks / BOARD_CHIPS);

    CHIP_EXTRO_PARA_LIST lstDefaults;
    GetChipDefaultParas(LARGEST_TYPE, lstDefaults);
    const QString strParas = FormatExtroParas(lstDefaults);
    // Index and type agree here because of the order in which the chips were created.
    CChipData *pLargest = vecChips.at(LARGEST_TYPE);
    const double fApply = CallRate([&] { pLargest->SetExtroParas(strParas); }, fSeconds);
    std::printf("SetExtroParas, %d pairs: %.0f /s\n", int(lstDefaults.size()), fApply);
    const double fFormat = CallRate([&] { g_nSink += pLargest->GetExtroParas().size(); }, fSeconds);
    std::printf("GetExtroParas, %d pairs: %.0f /s\n", int(lstDefaults.size()), fFormat);
    const double fMerge = CallRate(
        [&] {
            // A fresh list on each call, so a merge starts from the defaults and not from the
            // previous result.
            CHIP_EXTRO_PARA_LIST lstParas;
            GetChipDefaultParas(LARGEST_TYPE, lstParas);
            MergeExtroParas(strParas, lstParas);
            g_nSink += lstParas.size();
        },
        fSeconds);
    std::printf("defaults + merge (the panel's rebuild), %d rows: %.0f /s\n", int(lstDefaults.size()), fMerge);

    int nType = 0;
    const double fCreate = CallRate(
        [&] {
            CHIP_PARA_S stChip;
            stChip.Type = nType;
            stChip.ExtroPara = strParas;
            nType = (nType + 1) % CHIP_TYPE_NUM;
            // The widget is deleted at the end of each call, which also takes it off its parent;
            // otherwise the board would grow while the rate is measured.
            std::unique_ptr<QWidget> pWidget(CreateChipFromRecord(stChip, &objBoard, false));
            g_nSink += pWidget != nullptr ? 1 : 0;
        },
        fSeconds);
    std::printf("chip created and configured from its record: %.0f /s\n", fCreate);
    return 0;
}

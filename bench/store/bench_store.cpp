// Throughput of the current-value store under the mix the program puts on it
// (devices writing, the device manager and the core services reading, each
// from its own thread, 1,000 data points per device), and the cost of taking
// and then changing a 10,000-point data list. Prints figures only.
//
// Usage: bench_store [seconds per figure, default 0.5]

#include "bench/benchrate.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// Measures two stores in turn, first the current values and then the data-point configuration. For
// the values, RunMix drives the shared CRealValueStore instance with one thread at a time and then
// with three together, and the two results are printed as a ratio. The remaining figures repeat a
// single call in the main thread through Rate. Each part fills its own store first, and the ids
// used in the loops follow from how it was filled.
constexpr int DEVICE_COUNT = 4;
constexpr quint32 POINTS_PER_DEVICE = 1000;
constexpr int BIG_LIST_POINTS = 10000;

// Set from the command line before a thread exists and just read afterwards, so the threads need
// no lock for it.
double g_fSeconds = 0.5;
// Results are stored here because a volatile write may not be optimised away, which keeps the
// measured calls' results in use.
volatile int g_nSink = 0;

double Rate(const std::function<void()> &fnBody)
{
    return CallRate(fnBody, g_fSeconds);
}

// A thread that did not run leaves its count at 0, so after RunMix(0) only fWrites means anything.
struct MIX_RESULT_S
{
    double fWrites = 0;     // SetValue per second (device thread)
    double fReads = 0;      // GetValue per second (core-services thread)
    double fListReads = 0;  // GetDeviceValues per second (device manager thread)
};

// One writer and two readers at once for the time budget (nOnly -1), or only
// the thread nOnly names (0 writer, 1 reader, 2 list reader) for the
// uncontended figure. A list snapshot shares the device's list, so the next
// write after it copies the list: the mixed figure shows that cost.
MIX_RESULT_S RunMix(int nOnly)
{
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    std::atomic<bool> bStop{false};
    std::atomic<qint64> nWrites{0}, nReads{0}, nListReads{0};

    auto fnWriter = [&]() {
        quint32 i = 0;
        qint64 n = 0;
        while (!bStop) {
            // The device changes on every step and the point on every fourth: i = 0 to 3 write
            // point 0 of devices 1 to 4, i = 4 writes point 1 of device 1, and i = 4000 is back at
            // the start.
            pStore->SetValue(1 + i % DEVICE_COUNT, (i / DEVICE_COUNT) % POINTS_PER_DEVICE, QStringLiteral("12.5"));
            ++i;
            ++n;
        }
        // Counting is done in a local and published once at the end, so the loop does not pay for
        // a shared atomic on each call.
        nWrites = n;
    };
    auto fnReader = [&]() {
        quint32 i = 0;
        qint64 n = 0;
        while (!bStop) {
            // Steps of 7 spread the reads instead of following the writer: i = 150 reads point
            // 1050 % 1000 = 50 of device 3. Successive reads of the same device are 28 ids apart.
            g_nSink = pStore->GetValue(1 + i % DEVICE_COUNT, (i * 7) % POINTS_PER_DEVICE).size();
            ++i;
            ++n;
        }
        nReads = n;
    };
    auto fnListReader = [&]() {
        quint32 i = 0;
        qint64 n = 0;
        // Declared outside the loop so that the last snapshot stays held until the next call
        // replaces it; the writer therefore meets a shared list while it works.
        DTL_DATA_VALUE lstValues;
        while (!bStop) {
            pStore->GetDeviceValues(1 + i % DEVICE_COUNT, lstValues);
            g_nSink = lstValues.size();
            ++i;
            ++n;
        }
        nListReads = n;
    };

    // The clock starts before the threads and is read after the joins, so the rates divide by the
    // time really taken and not by the nominal budget.
    QElapsedTimer objTimer;
    objTimer.start();
    std::thread objWriter, objReader, objListReader;
    if (nOnly < 0 || nOnly == 0)
        objWriter = std::thread(fnWriter);
    if (nOnly < 0 || nOnly == 1)
        objReader = std::thread(fnReader);
    if (nOnly < 0 || nOnly == 2)
        objListReader = std::thread(fnListReader);
    std::this_thread::sleep_for(std::chrono::duration<double>(g_fSeconds));
    // The order matters: the counts are stored as the threads leave their loops, so they may be
    // read only after the joins. Threads not started are not joinable, and joining one would
    // throw.
    bStop = true;
    for (std::thread *pThread : {&objWriter, &objReader, &objListReader}) {
        if (pThread->joinable())
            pThread->join();
    }
    const double fSecs = double(objTimer.nsecsElapsed()) / 1e9;
    return MIX_RESULT_S{nWrites / fSecs, nReads / fSecs, nListReads / fSecs};
}

// Fills exactly the ids that RunMix uses, devices 1 to 4 with points 0 to 999, so its reads look
// up values that exist and its writes replace them.
void FillValueStore()
{
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    pStore->Clear();
    for (quint32 nDevice = 1; nDevice <= DEVICE_COUNT; ++nDevice) {
        for (quint32 nData = 0; nData < POINTS_PER_DEVICE; ++nData)
            pStore->SetValue(nDevice, nData, QString::number(nData));
    }
}

// Replaces the whole project with one device holding the big list and returns that device's id.
quint32 FillBigDevice()
{
    ClearProjectCfg();
    QList<quint32> lstIDs;
    AddDeviceCfgs({"COM1"}, lstIDs, 1, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < BIG_LIST_POINTS; ++i) {
        DEVICE_DATA_PARA_S stData;
        // Blocks alternate, even addresses in 2 and odd ones in 3, so a block's points are
        // scattered through the list before it is sorted.
        stData.BLOCK = quint16(2 + i % 2);
        SetDataCfgDefaults(stData);
        stData.Addr = quint16(i);
        stData.Name = QString("point %1").arg(i);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstIDs.first(), lstData, 0);
    return lstIDs.first();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    if (argc > 1)
        g_fSeconds = QString(argv[1]).toDouble();

    FillValueStore();
    std::printf("Current-value store, %d devices x %u data points\n", DEVICE_COUNT, POINTS_PER_DEVICE);
    // The runs on their own come first to give the base for the last column: 0.50 there means that
    // the thread kept half its rate in the mix.
    const MIX_RESULT_S stWriteAlone = RunMix(0);
    const MIX_RESULT_S stReadAlone = RunMix(1);
    const MIX_RESULT_S stListAlone = RunMix(2);
    const MIX_RESULT_S stMix = RunMix(-1);
    std::printf("  %-44s %14.0f ops/s alone %14.0f ops/s mixed (%.2f)\n", "SetValue (device thread)",
                stWriteAlone.fWrites, stMix.fWrites, stMix.fWrites / stWriteAlone.fWrites);
    std::printf("  %-44s %14.0f ops/s alone %14.0f ops/s mixed (%.2f)\n", "GetValue (core-services thread)",
                stReadAlone.fReads, stMix.fReads, stMix.fReads / stReadAlone.fReads);
    std::printf("  %-44s %14.0f ops/s alone %14.0f ops/s mixed (%.2f)\n", "GetDeviceValues, 1000 pairs (manager thread)",
                stListAlone.fListReads, stMix.fListReads, stMix.fListReads / stListAlone.fListReads);
    std::printf("  %-44s %14.0f ops/s\n", "all three threads together",
                stMix.fWrites + stMix.fReads + stMix.fListReads);

    CRealValueStore *pStore = CRealValueStore::GetInstance();
    QList<quint32> lstHisIDs;
    // Ids 0, 10, up to 990, all among those filled for device 1.
    for (quint32 i = 0; i < 100; ++i)
        lstHisIDs.append(i * 10);
    std::printf("  %-44s %14.0f ops/s\n", "GetSqlValueList, 100 of 1000 points",
                Rate([&]() { g_nSink = pStore->GetSqlValueList(1, lstHisIDs).size(); }));

    const quint32 nDevice = FillBigDevice();
    std::printf("Data-point list of %d points\n", BIG_LIST_POINTS);
    QList<DEVICE_DATA_PARA_S> lstCopy;
    std::printf("  %-44s %14.0f ops/s\n", "GetDeviceDataCfgs (shared copy)",
                Rate([&]() { GetDeviceDataCfgs(nDevice, lstCopy); }));
    // Read once and written back unchanged, so every repetition does the same work. The list just
    // taken into lstCopy still shares the stored one, which is why the write has to copy it.
    DEVICE_DATA_PARA_S stChanged;
    GetDeviceDataCfg(nDevice, 5000, stChanged);
    std::printf("  %-44s %14.0f ops/s\n", "GetDeviceDataCfgs, then a change (deep copy)", Rate([&]() {
                    GetDeviceDataCfgs(nDevice, lstCopy);
                    SetDeviceDataCfg(nDevice, stChanged);
                }));
    // Block 2 holds the even addresses, so of the 125 from 4000 to 4124 it has 63.
    std::printf("  %-44s %14.0f ops/s\n", "GetDeviceDataCfgsInRange, 125 registers",
                Rate([&]() { g_nSink = GetDeviceDataCfgsInRange(nDevice, 2, 4000, 125).size(); }));
    // Here stChanged is a mere output buffer; the change figure above no longer needs it.
    std::printf("  %-44s %14.0f ops/s\n", "GetDeviceDataCfg, last point (linear scan)",
                Rate([&]() { g_nSink = GetDeviceDataCfg(nDevice, BIG_LIST_POINTS, stChanged); }));
    // The alternating blocks are there for the first call alone; repetitions get a list that is
    // already in order, and that is what the rate mostly reflects.
    std::printf("  %-44s %14.0f ops/s\n", "SortDeviceDataCfgsByBlock",
                Rate([&]() { SortDeviceDataCfgsByBlock(nDevice); }));
    return 0;
}

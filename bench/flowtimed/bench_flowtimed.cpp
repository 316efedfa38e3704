// Timed flow nodes under load. (1) 1,000 TIMER nodes at 10 ms, each driving
// a TP node, run for a few seconds: the events delivered against the ideal
// 100,000 per second and the process's CPU share. (2) One 10 ms TIMER
// driving 100 AI nodes bound to points of a master, with the real device
// manager thread: the cost of one read through the agent, timed over many
// events, and the CPU share while the timer runs. Prints figures only.

#include "../benchtimings.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "flow/flowmodeltimer.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetdevdata.h"
#include "model/projectstore.h"
#include "nodes/dataflowgraphmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <ctime>

#include <cstdio>
#include <vector>

using namespace QtNodes;

namespace {

constexpr int TIMERS = 1000;
constexpr int READERS = 100;
constexpr int RUN_MS = 3000;

double ProcessCpuSeconds()
{
    timespec stTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stTime);
    return double(stTime.tv_sec) + double(stTime.tv_nsec) / 1e9;
}

// Runs the event loop for about nMs; the CPU share of the process in that
// time, and the wall seconds it really took.
double RunAndMeasureCpu(int nMs, double &fWallSeconds)
{
    QElapsedTimer objWall;
    objWall.start();
    const double fCpuStart = ProcessCpuSeconds();
    QTimer::singleShot(nMs, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    fWallSeconds = double(objWall.nsecsElapsed()) / 1e9;
    return (ProcessCpuSeconds() - fCpuStart) / fWallSeconds;
}

void BenchTimers()
{
    DataFlowGraphModel objGraph(RegisterFlowModels());
    qint64 nEvents = 0;
    std::vector<CFlowModelTimer *> lstTimers;
    for (int i = 0; i < TIMERS; ++i) {
        const NodeId nTimer = objGraph.addNode("Timer");
        const NodeId nPulse = objGraph.addNode("TriggerPulse");
        objGraph.addConnection(ConnectionId{nTimer, 0, nPulse, 0});
        QObject::connect(objGraph.delegateModel(nPulse), &NodeDelegateModel::dataUpdated, qApp,
                         [&nEvents](PortIndex) { ++nEvents; });
        auto *pTimer = objGraph.delegateModel<CFlowModelTimer>(nTimer);
        pTimer->Widget()->SetValue(10);
        lstTimers.push_back(pTimer);
    }
    for (CFlowModelTimer *pTimer : lstTimers)
        pTimer->setInputData(QStringLiteral("1"), 0);
    nEvents = 0;
    double fWall = 0.0;
    const double fShare = RunAndMeasureCpu(RUN_MS, fWall);
    const double fRate = double(nEvents) / fWall;
    std::printf("%d TIMER nodes at 10 ms -> TP: %.0f events per second (ideal %d), CPU share %.1f %%\n", TIMERS,
                fRate, TIMERS * 100, fShare * 100.0);
    for (CFlowModelTimer *pTimer : lstTimers)
        pTimer->setInputData(QString(), 0);
}

quint32 AddMaster(int nPoints)
{
    QList<quint32> lstNew;
    AddDeviceCfgs({"NET2"}, lstNew, DEV_TYPE_MB_MASTER, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < nPoints; ++i) {
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
        SetDataCfgDefaults(stData);
        stData.Addr = quint16(i);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(lstNew.value(0), lstData, 0);
    return lstNew.value(0);
}

void BenchReads()
{
    const quint32 nMaster = AddMaster(READERS);
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nMaster, lstData);
    CDeviceMgrThread objThread;
    objThread.start();
    while (!objThread.bStarted)
        QThread::msleep(1);
    CDeviceAgent::GetInstance();

    {
        DataFlowGraphModel objGraph(RegisterFlowModels());
        const NodeId nTimer = objGraph.addNode("Timer");
        qint64 nReads = 0;
        for (int i = 0; i < READERS; ++i) {
            const NodeId nAI = objGraph.addNode("Dev_AI");
            qobject_cast<CWidgetDevData *>(objGraph.delegateModel(nAI)->embeddedWidget())
                ->SetDevData(nMaster, lstData.at(i).ID);
            objGraph.addConnection(ConnectionId{nTimer, 0, nAI, 0});
            QObject::connect(objGraph.delegateModel(nAI), &NodeDelegateModel::dataUpdated, qApp,
                             [&nReads](PortIndex) { ++nReads; });
        }
        auto *pTimer = objGraph.delegateModel<CFlowModelTimer>(nTimer);

        // One timer event, i.e. 100 blocking reads, timed directly.
        std::vector<double> lstMs;
        for (int nRound = 0; nRound < 200; ++nRound) {
            QElapsedTimer objTimer;
            objTimer.start();
            pTimer->slTimerEvent();
            lstMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
        }
        const BenchTimings stEvent = SummariseTimings(lstMs);
        std::printf("one 10 ms TIMER event -> %d AI reads through the agent: median %.3f ms per event, "
                    "%.1f us per read (min %.1f, max %.1f)\n",
                    READERS, stEvent.fMedian, stEvent.fMedian * 1000.0 / READERS, stEvent.fMin * 1000.0 / READERS,
                    stEvent.fMax * 1000.0 / READERS);

        pTimer->Widget()->SetValue(10);
        pTimer->setInputData(QStringLiteral("1"), 0);
        nReads = 0;
        double fWall = 0.0;
        const double fShare = RunAndMeasureCpu(RUN_MS, fWall);
        pTimer->setInputData(QString(), 0);
        std::printf("TIMER 10 ms -> %d AI running %.1f s: %.0f reads per second (ideal %d), CPU share %.1f %%\n",
                    READERS, fWall, double(nReads) / fWall, READERS * 100, fShare * 100.0);
    }
    objThread.quit();
    objThread.wait(5000);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    RegisterRuntimeMetaTypes();
    std::printf("Timed flow nodes\n");
    BenchTimers();
    BenchReads();
    return 0;
}

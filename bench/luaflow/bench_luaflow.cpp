// The Lua node and the meter in a running flow: the node's cost per run
// (T triggered, the run's answer awaited, eight outputs announced into
// eight polyline nodes) beside the bare engine call it wraps (a round trip
// to the script host); a meter fed on one line at 100 Hz, and on all
// three, with the replots it makes per second. Prints figures only.

#include "flow/dlgluascriptinput.h"
#include "support/buildtree.h"
#include "flow/flowmodellua.h"
#include "flow/flowmodelmeter.h"
#include "flow/luahostpool.h"
#include "flow/luamanager.h"
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"

#include "../benchrate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

using namespace QtNodes;

namespace {

// Replots per second of a shown meter fed every 10 ms for the given time.
double MeterReplotRate(int nLines, int nMs, int &nValues)
{
    CFlowModelMeter objMeter;
    CVrxUICurve *pPlot = objMeter.plot();
    pPlot->resize(600, 300);
    pPlot->show();
    int nReplots = 0;
    QObject::connect(pPlot, &QCustomPlot::afterReplot, [&nReplots] { ++nReplots; });
    nValues = 0;
    QTimer objFeed;
    objFeed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&objFeed, &QTimer::timeout, [&] {
        for (int i = 0; i < nLines; ++i)
            objMeter.setInputData(QString::number((nValues + 7 * i) % 100), PortIndex(i));
        ++nValues;
    });
    QElapsedTimer objClock;
    objClock.start();
    objFeed.start(10);
    while (objClock.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    objFeed.stop();
    const double fRate = nReplots * 1000.0 / double(objClock.elapsed());
    nValues = int(nValues * 1000.0 / double(objClock.elapsed()));
    return fRate;
}

// Triggers the node and waits for the run's answer.
void RunAnswered(CFlowModelLUA *pLua)
{
    pLua->setInputData(QStringLiteral("1"), 0);
    while (pLua->isBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    CLuaHostPool::SetHostProgram(buildtree::LuaHost());

    const QString strScript = CDlgLuaScriptInput::BaseScript();

    // The bare engine call, the baseline of the node.
    CLuaManager objLua;
    QString strErr;
    objLua.loadScript(strScript, strErr);
    QVector<double> vecArgs{1, 2, 3, 4, 5, 6, 7, 8};
    QVector<double> vecResults;
    const double fEngine = CallRate(
        [&] {
            vecResults.clear();
            objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr);
        },
        1.0);

    // The node alone, triggered on T (every run parses eight texts, formats
    // eight results and announces them).
    CFlowModelLUA objNode;
    objNode.load(QJsonObject{{"txt", strScript}});
    for (PortIndex i = 1; i <= 8; ++i)
        objNode.setInputData(QString::number(i * 1.5), i);
    const double fNode = CallRate([&] { RunAnswered(&objNode); }, 1.0);

    // The node in a graph, its eight outputs feeding eight polyline nodes.
    DataFlowGraphModel objModel(RegisterFlowModels());
    const NodeId nLua = objModel.addNode("luascript");
    objModel.delegateModel<CFlowModelLUA>(nLua)->load(QJsonObject{{"txt", strScript}});
    for (PortIndex i = 0; i < 8; ++i)
        objModel.addConnection(ConnectionId{nLua, i, objModel.addNode("PolyCtrl"), 0});
    auto *pLua = objModel.delegateModel<CFlowModelLUA>(nLua);
    pLua->setInputData(QStringLiteral("2"), 1);
    const double fGraph = CallRate([&] { RunAnswered(pLua); }, 1.0);

    if (vecResults.size() != 8 || objNode.outputData(0) != QLatin1String("0")) {
        std::printf("the template did not run: %s\n", qPrintable(strErr));
        return 1;
    }
    std::printf("Lua node, template script (runs per second, cost per run):\n");
    std::printf("  engine call alone     %10.0f /s  %6.2f us\n", fEngine, 1e6 / fEngine);
    std::printf("  node run on T         %10.0f /s  %6.2f us  (%.2f x the engine call)\n", fNode, 1e6 / fNode,
                fEngine / fNode);
    std::printf("  node run into 8 nodes %10.0f /s  %6.2f us  (%.2f x the engine call)\n", fGraph, 1e6 / fGraph,
                fEngine / fGraph);

    std::printf("Meter fed every 10 ms for 3 s (replots at most %d per second):\n",
                1000 / CFlowModelMeter::REFRESH_MS);
    for (int nLines : {1, 3}) {
        int nValues = 0;
        const double fReplots = MeterReplotRate(nLines, 3000, nValues);
        std::printf("  %d line(s): %d values/s per line, %.1f replots/s\n", nLines, nValues, fReplots);
    }
    return 0;
}

// Two figures of the flow window. Load: a flow file of 10,000 nodes (5,000
// chained pairs) read through the scene's reload, model and items built;
// the goal is under 3 s. Timer: the intervals between the events of a
// node timer set to 10 ms, over 2 s.

#include "flow/registerflowmodels.h"
#include "flow/widgettimer.h"
#include "model/selectionstore.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace QtNodes;

namespace {

// An even count, so the last Addition node also gets its partner.
constexpr int NODES = 10000;

void BenchLoad()
{
    QTemporaryDir objDir;
    const QString strPath = objDir.filePath("big.klcc");
    {
        // The inner scope destroys this source model and closes the file, flushing its buffered
        // bytes, before the timed load reads it.
        DataFlowGraphModel objSource(RegisterFlowModels());
        NodeId nPrevious = InvalidNodeId;
        for (int i = 0; i < NODES; ++i) {
            const NodeId nId = objSource.addNode(i % 2 == 0 ? QStringLiteral("Addition") : QStringLiteral("Mtri_neg"));
            // Rows of 100 nodes: node 250 lies in column 50 of row 2, at (11000, 280).
            objSource.setNodeData(nId, NodeRole::Position, QPointF((i % 100) * 220, (i / 100) * 140));
            // Only odd nodes are linked, each to the one before: 0 to 1, 2 to 3. Node 0 is even,
            // so the invalid starting id never enters a connection.
            if (i % 2 == 1)
                objSource.addConnection(ConnectionId{nPrevious, 0, nId, 0});
            nPrevious = nId;
        }
        QFile objFile(strPath);
        if (!objFile.open(QIODevice::WriteOnly))
            return;
        objFile.write(serializeGraph(objSource));
    }
    SetFlowFilePath(strPath);
    DataFlowGraphModel objModel(RegisterFlowModels());
    DataFlowGraphicsScene objScene(objModel);
    QElapsedTimer objClock;
    // Started after the models are registered and the scene is built, so neither counts towards
    // the load.
    objClock.start();
    objScene.load();
    const qint64 nLoadMs = objClock.elapsed();
    std::printf("load of %d nodes with their items: %lld ms (goal under 3000 ms), %d nodes, %d items\n", NODES,
                nLoadMs, int(objModel.allNodeIds().size()), int(objScene.items().size()));
    objClock.restart();
    objScene.clearGraph();
    std::printf("clearing them again: %lld ms\n", objClock.elapsed());
    SetFlowFilePath(QString());
}

void BenchTimer()
{
    CWidgetTimer objTimer;
    objTimer.SetUnit(QStringLiteral("ms"));
    objTimer.SetValue(10);
    std::vector<double> objGaps;
    QElapsedTimer objClock;
    QObject::connect(&objTimer, &CWidgetTimer::siTimerEvent, [&]() {
        // The clock is invalid until the first event starts it; that event has no predecessor and
        // gives no gap.
        if (objClock.isValid())
            objGaps.push_back(objClock.nsecsElapsed() / 1e6);
        objClock.start();
    });
    QEventLoop objLoop;
    QTimer::singleShot(2000, &objLoop, &QEventLoop::quit);
    objTimer.SetRunning(true);
    objLoop.exec();
    objTimer.SetRunning(false);
    // One event or none leaves no gaps, and the mean would divide by zero.
    if (objGaps.empty())
        return;
    // Sorted, the ends are min and max; with 200 gaps the median is element 100, the upper middle
    // one.
    std::sort(objGaps.begin(), objGaps.end());
    double dSum = 0;
    for (double d : objGaps)
        dSum += d;
    // Events are one more than gaps.
    std::printf("10 ms timer: %d events in 2 s, mean %.3f ms, median %.3f ms, min %.3f ms, max %.3f ms\n",
                int(objGaps.size()) + 1, dSum / objGaps.size(), objGaps[objGaps.size() / 2], objGaps.front(),
                objGaps.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    BenchLoad();
    BenchTimer();
    return 0;
}

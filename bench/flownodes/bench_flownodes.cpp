// One change cascading through 10,000 bit-logic nodes in the graph model:
// 100 layers of 100 gates (NOT, AND with B held at 1, OR and XOR with B
// held at 0, so every gate passes the change on). An entry gate feeds the
// first layer; each gate of the next layer takes its input from a gate of
// the layer before, shuffled by a fixed permutation. Each gate has one fed
// input: bit gates announce on every delivery, so two fed inputs per gate
// would double the deliveries with every layer. A cascade is the toggle of
// the entry's input and makes 10,000 deliveries (compare, format, announce).

#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"

#include "bench/benchtimings.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace QtNodes;

namespace {

constexpr int LAYERS = 100;
constexpr int WIDTH = 100;
constexpr int ROUNDS = 200;

struct GATE_KIND_S
{
    const char *pszModel;
    const char *pszHeldB; // null: one-input gate
};

const GATE_KIND_S GATE_KINDS[] = {
    {"S_NOT", nullptr},
    {"S_AND", "1"},
    {"S_OR", "0"},
    {"S_XOR", "0"},
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    DataFlowGraphModel objGraph(RegisterFlowModels());

    QElapsedTimer objTimer;
    objTimer.start();
    const NodeId nEntry = objGraph.addNode(QStringLiteral("S_NOT"));
    std::vector<NodeId> lstPrevious(WIDTH, nEntry);
    std::vector<NodeId> lstLayer(WIDTH);
    for (int nLayer = 0; nLayer < LAYERS; ++nLayer) {
        for (int i = 0; i < WIDTH; ++i) {
            const GATE_KIND_S &stKind = GATE_KINDS[(nLayer + i) % 4];
            lstLayer[i] = objGraph.addNode(QString::fromLatin1(stKind.pszModel));
            if (stKind.pszHeldB)
                objGraph.setPortData(lstLayer[i], 1, QString::fromLatin1(stKind.pszHeldB));
            objGraph.addConnection(ConnectionId{lstPrevious[(37 * i + 11) % WIDTH], 0, lstLayer[i], 0});
        }
        lstPrevious = lstLayer;
    }
    const double fBuildMs = double(objTimer.nsecsElapsed()) / 1e6;
    NodeDelegateModel *pLast = objGraph.delegateModel(lstLayer.back());

    std::vector<double> lstMs;
    lstMs.reserve(ROUNDS);
    int nFlips = 0;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        const QString strBefore = pLast->outputData(0);
        objTimer.restart();
        objGraph.setPortData(nEntry, 0, nRound % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        lstMs.push_back(double(objTimer.nsecsElapsed()) / 1e6);
        nFlips += pLast->outputData(0) != strBefore ? 1 : 0;
    }
    const BenchTimings stTimings = SummariseTimings(lstMs);
    std::printf("%d bit-logic nodes in %d layers: graph built in %.0f ms\n", LAYERS * WIDTH, LAYERS, fBuildMs);
    PrintTimings("one change, 10,000 deliveries:", stTimings, 32);
    std::printf("median %.0f deliveries per second; the last gate changed in %d of %d cascades\n",
                double(LAYERS * WIDTH) / (stTimings.fMedian / 1000.0), nFlips, ROUNDS);
    return 0;
}

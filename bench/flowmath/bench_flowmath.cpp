// Deliveries per second through a chain of 1,000 math nodes in the graph
// model: every value pushed into the first node changes every node, so each
// push makes 1,000 deliveries (parse, compute, format, announce). Two
// chains: two-input additions (B held at 1) and one-input negations.

#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"

#include "bench/benchrate.h"

#include <QApplication>

#include <cstdio>
#include <vector>

using namespace QtNodes;

namespace {

constexpr int NODES = 1000;

void BenchChain(const char *pszTitle, const QString &strModel, bool bHoldB)
{
    DataFlowGraphModel objGraph(RegisterFlowModels());
    std::vector<NodeId> objIds;
    for (int i = 0; i < NODES; ++i) {
        objIds.push_back(objGraph.addNode(strModel));
        if (bHoldB)
            objGraph.setPortData(objIds.back(), 1, QStringLiteral("1"));
        if (i > 0)
            objGraph.addConnection(ConnectionId{objIds[i - 1], 0, objIds[i], 0});
    }
    NodeDelegateModel *pLast = objGraph.delegateModel(objIds.back());

    int nValue = 0;
    const double fPushes = CallRate([&]() { objGraph.setPortData(objIds.front(), 0, QString::number(++nValue % 1000)); },
                                    2.0);
    std::printf("%s: %.0f values per second through %d nodes, %.0f deliveries per second (last output %s)\n",
                pszTitle, fPushes, NODES, fPushes * NODES, qPrintable(pLast->outputData(0)));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication objApp(argc, argv);
    BenchChain("A+B chain", QStringLiteral("Addition"), true);
    BenchChain("-X chain", QStringLiteral("Mtri_neg"), false);
    return 0;
}

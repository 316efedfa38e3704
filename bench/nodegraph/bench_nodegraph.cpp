// Figures of the graph model on large graphs: one value through a chain of
// 10,000 nodes (time and stack used, run on a thread with an 8 MB stack,
// the size of a default main thread), one output fanned out to 10,000
// inputs, adding and deleting 10,000 nodes, and saving and loading a flow
// file of 10,000 nodes and 10,000 connections.

#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "nodes/stylefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace QtNodes;

namespace {

constexpr int NODES = 10000;
constexpr int ROUNDS = 20;
// Also handed to setStackSize in main, so the thread really has the size the report quotes: 8 *
// 1024 * 1024 bytes, printed as 8 MB.
constexpr std::size_t STACK_BYTES = 8u * 1024u * 1024u;

// Lowest frame address seen by setInputData. The stack grows downwards on the usual platforms, so
// the smallest address is the deepest call. It starts at the largest value so that the first call
// replaces it, and BenchChain puts it back before each round.
std::uintptr_t g_nDeepestFrame = UINTPTR_MAX;

// Two decimal inputs and one decimal output; hands every input on at once.
class RelayNode : public NodeDelegateModel
{
public:
    QString caption() const override { return "Relay"; }
    QString name() const override { return "Relay"; }
    // The second input is there for BenchFile, which leads a second connection into the last node
    // of its chain.
    unsigned int portCount(PortType enType) const override
    {
        return enType == PortType::In ? 2 : enType == PortType::Out ? 1 : 0;
    }
    NodeDataType dataType(PortType, PortIndex) const override { return NodeDataType{"decimal", "Decimal"}; }
    // Both inputs write the same member, so the latest value wins. The signal goes out before this
    // method returns. Where the model delivers the value directly, the next node's setInputData
    // runs inside this one, and a chain nests one level deeper per node. That nesting is what the
    // stack figure measures.
    void setInputData(const QString &strValue, PortIndex nIndex) override
    {
        if (nIndex > 1)
            return;
        // Address of this call's own frame, through a GCC and Clang builtin.
        g_nDeepestFrame = std::min(g_nDeepestFrame, std::uintptr_t(__builtin_frame_address(0)));
        m_strValue = strValue;
        emit dataUpdated(0);
    }
    QString outputData(PortIndex nIndex) override { return nIndex == 0 ? m_strValue : QString(); }
    QWidget *embeddedWidget() override { return nullptr; }

    // Starts a value at a source node. It leaves g_nDeepestFrame alone, so only nodes that receive
    // the value count towards the depth.
    void push(const QString &strValue)
    {
        m_strValue = strValue;
        emit dataUpdated(0);
    }

private:
    QString m_strValue;
};

// Each call gives a new registry, so no two models share one. The factory makes a new node per
// call and passes its ownership on.
std::shared_ptr<NodeDelegateModelRegistry> MakeRegistry()
{
    auto pRegistry = std::make_shared<NodeDelegateModelRegistry>();
    pRegistry->registerModelType([]() { return std::make_unique<RelayNode>(); }, "1");
    return pRegistry;
}

// Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: for 20 rounds that is index 10, the eleventh smallest. An empty
// list gives 0.
double Median(std::vector<double> objValues)
{
    std::sort(objValues.begin(), objValues.end());
    return objValues.empty() ? 0.0 : objValues[objValues.size() / 2];
}

// Goes through nanoseconds because elapsed() counts whole milliseconds, too coarse for short
// rounds.
double MsSince(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

void BenchChain()
{
    DataFlowGraphModel objModel(MakeRegistry());
    std::vector<NodeId> objIds;
    for (int i = 0; i < NODES; ++i)
        objIds.push_back(objModel.addNode("Relay"));
    // Stops one short of the end: 10,000 nodes in a row take 9,999 connections.
    for (int i = 0; i + 1 < NODES; ++i)
        objModel.addConnection(ConnectionId{objIds[i], 0, objIds[i + 1], 0});
    // The casts hold because the registry makes no other type than RelayNode.
    auto *pFirst = static_cast<RelayNode *>(objModel.delegateModel(objIds.front()));
    auto *pLast = static_cast<RelayNode *>(objModel.delegateModel(objIds.back()));

    std::vector<double> objMs;
    std::uintptr_t nStackBytes = 0;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        g_nDeepestFrame = UINTPTR_MAX;
        // The reference point for the depth: the frame of this function, above all the calls that
        // push makes.
        const std::uintptr_t nTop = std::uintptr_t(__builtin_frame_address(0));
        // Converted before the timer starts, so the text is not part of the figure. Each round has
        // its own number, so the check of the last node cannot pass on the value left from the
        // round before.
        const QString strValue = QString::number(nRound);
        QElapsedTimer objTimer;
        objTimer.start();
        pFirst->push(strValue);
        objMs.push_back(MsSince(objTimer));
        // Keeps the largest distance over the rounds. Divided by NODES it gives the cost per node:
        // 2 MB, for example, would be about 210 bytes each.
        nStackBytes = std::max(nStackBytes, nTop - g_nDeepestFrame);
        if (pLast->outputData(0) != strValue)
            std::printf("  chain: the last node did not receive the value\n");
    }
    std::printf("One value through a chain of %d nodes: %.2f ms (median of %d), stack %.2f MB"
                " (%.0f bytes per node) of the %zu MB stack\n",
                NODES, Median(objMs), ROUNDS, double(nStackBytes) / (1024.0 * 1024.0), double(nStackBytes) / NODES,
                STACK_BYTES / (1024u * 1024u));
}

void BenchFanOut()
{
    DataFlowGraphModel objModel(MakeRegistry());
    const NodeId nSource = objModel.addNode("Relay");
    // Every target is created in the same step as its connection and takes the value on input 0.
    // The setup is finished before the first timer starts.
    for (int i = 0; i < NODES; ++i)
        objModel.addConnection(ConnectionId{nSource, 0, objModel.addNode("Relay"), 0});
    auto *pSource = static_cast<RelayNode *>(objModel.delegateModel(nSource));
    std::vector<double> objMs;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        QElapsedTimer objTimer;
        objTimer.start();
        // One push reaches all targets side by side, so the cost grows with their number and not
        // with the call depth. The conversion of the number is timed along with it here.
        pSource->push(QString::number(nRound));
        objMs.push_back(MsSince(objTimer));
    }
    std::printf("One output fanned out to %d inputs: %.2f ms per value (median of %d)\n", NODES, Median(objMs), ROUNDS);
}

void BenchAddDelete()
{
    DataFlowGraphModel objModel(MakeRegistry());
    QElapsedTimer objTimer;
    objTimer.start();
    std::vector<NodeId> objIds;
    for (int i = 0; i < NODES; ++i)
        objIds.push_back(objModel.addNode("Relay"));
    // Read before the chain is connected, so the figure covers addNode alone. The connecting falls
    // between the two timed parts, as the timer restarts after it.
    const double fAddMs = MsSince(objTimer);
    for (int i = 0; i + 1 < NODES; ++i)
        objModel.addConnection(ConnectionId{objIds[i], 0, objIds[i + 1], 0});
    // From the end of the chain: deleting a node hands the empty text down
    // its output, and from the front that would run down the whole chain.
    objTimer.restart();
    for (auto itId = objIds.rbegin(); itId != objIds.rend(); ++itId)
        objModel.deleteNode(*itId);
    const double fDeleteMs = MsSince(objTimer);
    std::printf("Add %d nodes: %.2f ms; delete them with their %d connections: %.2f ms\n", NODES, fAddMs, NODES - 1,
                fDeleteMs);
}

// bAgainstIds: the chain runs from the highest id to the lowest, so the
// file lists its connections from the end of the chain to the start.
void BenchFile(bool bAgainstIds)
{
    // The model is built once and then saved in every round. Each round loads the bytes it has
    // just saved.
    DataFlowGraphModel objModel(MakeRegistry());
    std::vector<NodeId> objIds;
    for (int i = 0; i < NODES; ++i) {
        objIds.push_back(objModel.addNode("Relay"));
        // Both steps are exact in binary, so positions lose nothing to rounding before they are
        // saved: node 123 lies at 4612.5 and 1868.75.
        objModel.setNodeData(objIds.back(), NodeRole::Position, QPointF(i * 37.5, (i % 100) * 81.25));
    }
    // Only the order of connecting changes. The nodes keep the ids and positions they got above.
    if (bAgainstIds)
        std::reverse(objIds.begin(), objIds.end());
    // 10,000 connections: a chain, and the first node also feeding the last.
    for (int i = 0; i + 1 < NODES; ++i)
        objModel.addConnection(ConnectionId{objIds[i], 0, objIds[i + 1], 0});
    // Goes to input 1 because the chain already feeds input 0 of the last node. With the 9,999 of
    // the chain this makes 10,000.
    objModel.addConnection(ConnectionId{objIds[0], 0, objIds[NODES - 1], 1});

    std::vector<double> objSaveMs;
    std::vector<double> objLoadMs;
    QByteArray objBytes;
    bool bSame = true;
    for (int nRound = 0; nRound < 5; ++nRound) {
        QElapsedTimer objTimer;
        objTimer.start();
        objBytes = serializeGraph(objModel);
        objSaveMs.push_back(MsSince(objTimer));

        // A new empty model per round, made before the timer restarts, so neither its setup nor
        // nodes from an earlier round count in the load time.
        DataFlowGraphModel objLoaded(MakeRegistry());
        objTimer.restart();
        const FlowLoadResult objResult = loadGraphBytes(objLoaded, objBytes);
        objLoadMs.push_back(MsSince(objTimer));
        // Saves the loaded graph again, outside the timed part, and compares the bytes with the
        // first save. After one mismatch bSame stays false and the later rounds skip the
        // comparison.
        bSame = bSame && objResult.bLoaded && serializeGraph(objLoaded) == objBytes;
    }
    std::printf("Flow file of %d nodes and %d connections (%.1f MB, chain %s the ids): save %.1f ms, load %.1f ms"
                " (median of 5)%s\n",
                NODES, NODES, double(objBytes.size()) / (1024.0 * 1024.0), bAgainstIds ? "against" : "along",
                Median(objSaveMs), Median(objLoadMs), bSame ? "" : "; the reloaded graph differs");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    setStyleFilePath(":/nodes/ctrl_style");

    // The benchmarks run on a thread of their own because the stack of the main thread is set from
    // outside the program. They run one after the other, so the shared g_nDeepestFrame needs no
    // lock.
    QThread *pThread = QThread::create([]() {
        BenchChain();
        BenchFanOut();
        BenchAddDelete();
        BenchFile(false);
        BenchFile(true);
    });
    // Has to come before start(), as the size is applied when the thread is created.
    pThread->setStackSize(uint(STACK_BYTES));
    pThread->start();
    // The lambda must have ended before the thread object goes. QThread::create leaves the
    // deletion to the caller.
    pThread->wait();
    delete pThread;
    return 0;
}

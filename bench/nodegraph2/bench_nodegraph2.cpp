// Figures of the node editor on large graphs: one mouse move of a drag of
// 500 selected nodes (through a view, handled and painted; the goal is one
// frame, 16 ms), deleting 5,000 nodes with 5,000 connections and undoing
// it, pasting 1,000 nodes, and painting 1,000 nodes.

#include "nodes/basicgraphicsscene.h"
#include "nodes/connectiongraphicsobject.h"
#include "nodes/copycommand.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/deletecommand.h"
#include "nodes/nodegraphicsobject.h"
#include "nodes/pastecommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

#include <cstdio>
#include <memory>

using namespace QtNodes;

namespace {

// Two labelled decimal inputs and one output; records nothing.
class BenchNode : public NodeDelegateModel
{
public:
    QString caption() const override { return "Bench"; }
    QString name() const override { return "Bench"; }
    // With a caption on every port, the paint figures include the drawing of text.
    bool portCaptionVisible(PortType, PortIndex) const override { return true; }
    // Inputs are numbered from 0, giving "in 0" and "in 1".
    QString portCaption(PortType enType, PortIndex nIndex) const override
    {
        return enType == PortType::Out ? QString("out") : QString("in %1").arg(nIndex);
    }
    unsigned int portCount(PortType enType) const override
    {
        return enType == PortType::In ? 2 : enType == PortType::Out ? 1 : 0;
    }
    NodeDataType dataType(PortType, PortIndex) const override { return NodeDataType{"decimal", "Decimal"}; }
    // Values end here and no node signals an output, so the figures show the work of graph and
    // scene and not that of passing data on.
    void setInputData(const QString &, PortIndex) override {}
    QWidget *embeddedWidget() override { return nullptr; }
};

// A model and the scene that shows it, made afresh by each benchmark. The scene is built on a
// reference to the model, so pScene must stay declared after pModel: members are destroyed in
// reverse order, and the scene has to go first.
struct Graph
{
    std::unique_ptr<DataFlowGraphModel> pModel;
    std::unique_ptr<BasicGraphicsScene> pScene;

    Graph()
    {
        auto pRegistry = std::make_shared<NodeDelegateModelRegistry>();
        pRegistry->registerModelType([] { return std::make_unique<BenchNode>(); }, "bench");
        pModel = std::make_unique<DataFlowGraphModel>(pRegistry);
        pScene = std::make_unique<BasicGraphicsScene>(*pModel);
    }

    // Nodes on a grid of 25 columns; node i feeds input 0 of node i + 1 and
    // every second node also feeds input 1 of the node two further on, until
    // nConnections are made.
    QVector<NodeId> build(int nNodes, int nConnections)
    {
        QVector<NodeId> objIds;
        for (int i = 0; i < nNodes; ++i) {
            const NodeId nId = pModel->addNode("Bench");
            // Column from the remainder, row from the quotient: node 27 is in column 2 of row 1,
            // at 280, 90.
            pModel->setNodeData(nId, NodeRole::Position, QPointF((i % 25) * 140.0, (i / 25) * 90.0));
            objIds.append(nId);
        }
        // Counts over both loops. For 500 nodes and 499 connections the first loop makes them all.
        // For 5,000 and 5,000 it makes 4,999, and the second adds one, from node 0 to input 1 of
        // node 2. A request beyond what both loops can make ends with fewer connections.
        int nMade = 0;
        for (int i = 0; i + 1 < nNodes && nMade < nConnections; ++i, ++nMade)
            pModel->addConnection(ConnectionId{objIds[i], 0, objIds[i + 1], 0});
        for (int i = 0; i + 2 < nNodes && nMade < nConnections; i += 2, ++nMade)
            pModel->addConnection(ConnectionId{objIds[i], 0, objIds[i + 2], 1});
        return objIds;
    }

    // The ids must come from build() of the same Graph, as the item found is used without a check.
    void selectAll(const QVector<NodeId> &objIds) const
    {
        for (NodeId nId : objIds)
            pScene->findNodeItem(nId)->setSelected(true);
    }
};

double Ms(qint64 nNs)
{
    return double(nNs) / 1e6;
}

void BenchDrag()
{
    // The 499 connections join all 500 nodes into one chain, so every connection has both its ends
    // in the moving selection.
    Graph g;
    const QVector<NodeId> objIds = g.build(500, 499);
    g.selectAll(objIds);
    QGraphicsView objView(g.pScene.get());
    objView.resize(1280, 800);
    objView.show();
    // Lets the view be shown and laid out before scene points are mapped to its viewport.
    QApplication::processEvents();

    NodeGraphicsObject *pGrabbed = g.pScene->findNodeItem(objIds[0]);
    // A point a little inside the first node, so that the press lands on the node and not on empty
    // scene. Centring the view on it keeps the short drag within the viewport.
    const QPointF objStart = pGrabbed->mapToScene(QPointF(20, 30));
    objView.centerOn(objStart);
    QApplication::processEvents();
    // Takes scene coordinates and maps them afresh for every event, so the position stays right if
    // the view has scrolled in between. The event goes to the viewport, where a graphics view
    // receives its mouse input, and is handled before sendEvent returns.
    auto send = [&](QEvent::Type enType, QPointF objScene, Qt::MouseButtons objButtons) {
        const QPoint objPoint = objView.mapFromScene(objScene);
        QMouseEvent objEvent(enType, objPoint, objView.viewport()->mapToGlobal(objPoint), Qt::LeftButton, objButtons,
                             Qt::NoModifier);
        QApplication::sendEvent(objView.viewport(), &objEvent);
    };
    send(QEvent::MouseButtonPress, objStart, Qt::LeftButton);
    const int nMoves = 60;
    QElapsedTimer objTimer;
    qint64 nHandle = 0;
    qint64 nTotal = 0;
    for (int i = 1; i <= nMoves; ++i) {
        // Started once per move and read twice: the first reading covers the handling alone, the
        // second the handling and the repaint that processEvents brings.
        objTimer.start();
        // The x offset grows by one and y alternates between 1 and 0, so each move goes to a new
        // point.
        send(QEvent::MouseMove, objStart + QPointF(i, i % 2), Qt::LeftButton);
        nHandle += objTimer.nsecsElapsed();
        QApplication::processEvents();
        nTotal += objTimer.nsecsElapsed();
    }
    // Released where the last move ended, 60, 0, so the release adds no distance. The history is
    // counted after it, when the drag is over.
    send(QEvent::MouseButtonRelease, objStart + QPointF(nMoves, 0), Qt::NoButton);
    std::printf("drag of 500 selected nodes (499 connections): %.2f ms per mouse move handled, %.2f ms with the "
                "repaint (goal 16 ms); %d history entr%s\n",
                Ms(nHandle) / nMoves, Ms(nTotal) / nMoves, g.pScene->getUndoStack().count(),
                g.pScene->getUndoStack().count() == 1 ? "y" : "ies");
}

void BenchDeleteAndUndo()
{
    Graph g;
    const QVector<NodeId> objIds = g.build(5000, 5000);
    g.selectAll(objIds);
    QElapsedTimer objTimer;
    objTimer.start();
    // The command is given just the scene, so the selection has to stand before it is made.
    // Pushing runs its redo() at once, which makes this line the deletion itself, and the stack
    // owns the command from here on.
    g.pScene->getUndoStack().push(new DeleteCommand(*g.pScene));
    const qint64 nDelete = objTimer.nsecsElapsed();
    objTimer.start();
    g.pScene->getUndoStack().undo();
    const qint64 nUndo = objTimer.nsecsElapsed();
    // Counted at the outputs alone, so each connection counts once. The lookup uses the ids from
    // before the deletion, so the full 5,000 show up only if the nodes came back under their old
    // ids.
    int nConnections = 0;
    for (NodeId nId : objIds)
        nConnections += g.pModel->connections(nId, PortType::Out, 0).size();
    std::printf("delete of 5,000 selected nodes with 5,000 connections: %.1f ms; undo: %.1f ms (%d nodes, %d "
                "connections back)\n",
                Ms(nDelete), Ms(nUndo), g.pModel->allNodeIds().size(), nConnections);
}

void BenchPaste()
{
    Graph g;
    const QVector<NodeId> objIds = g.build(1000, 999);
    g.selectAll(objIds);
    // The copy is done before the timer starts, so the figure is for the paste alone.
    g.pScene->getUndoStack().push(new CopyCommand(*g.pScene));
    QElapsedTimer objTimer;
    objTimer.start();
    // The originals stay in place, so the graph should hold 2,000 nodes afterwards.
    g.pScene->getUndoStack().push(new PasteCommand(*g.pScene, QPointF(5000, 5000)));
    const qint64 nPaste = objTimer.nsecsElapsed();
    std::printf("paste of 1,000 nodes with 999 connections: %.1f ms (%d nodes in the graph)\n", Ms(nPaste),
                g.pModel->allNodeIds().size());
}

void BenchPaint()
{
    Graph g;
    g.build(1000, 999);
    const QRectF objArea = g.pScene->itemsBoundingRect();
    // Half the size of the scene. The 25 columns and 40 rows put the last node origins at 3360,
    // 3510, so the image is at least about 1680 x 1755.
    QImage objImage(objArea.size().toSize() / 2, QImage::Format_ARGB32_Premultiplied);
    const int nRounds = 5;
    QElapsedTimer objTimer;
    objTimer.start();
    for (int i = 0; i < nRounds; ++i) {
        objImage.fill(Qt::white);
        // Lives for one round, so painting has ended before the next round fills the image. The
        // fill is part of the time per frame.
        QPainter objPainter(&objImage);
        objPainter.setRenderHint(QPainter::Antialiasing);
        // The empty target rectangle stands for the whole image, so the scene is scaled down to
        // fit.
        g.pScene->render(&objPainter, QRectF(), objArea);
    }
    std::printf("painting 1,000 nodes and 999 connections into a %dx%d image: %.1f ms per frame\n", objImage.width(),
                objImage.height(), Ms(objTimer.nsecsElapsed()) / nRounds);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QApplication, which loads its platform plugin on construction. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchDrag();
    BenchDeleteAndUndo();
    BenchPaste();
    BenchPaint();
    return 0;
}

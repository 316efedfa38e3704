/*
 * Drives the node graph view with synthetic wheel, drag, mouse and key events and checks the
 * scale, selection, node positions and undo results that follow. A test or data row that needs a
 * graph builds its own ViewFixture, so no graph state passes from one to the next; only the
 * clipboard and the cursor are shared with the application. Nodes are added straight to the model,
 * the scene follows the model, and the view shows the scene. Tests that depend on focus or on a
 * laid out viewport show the view and wait for it before they measure.
 */
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/graphicsview.h"
#include "nodes/nodegraphicsobject.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>


using namespace QtNodes;

namespace {

// The members stand in the order they depend on each other. C++ builds them from the top and
// destroys them from the bottom, so the view goes before the scene it shows, and the scene before
// its model.
struct ViewFixture
{
    DataFlowGraphModel objModel{RegisterFlowModels()};
    DataFlowGraphicsScene objScene{objModel};
    GraphicsView objView{&objScene};

    // The wheel helper aims at (300, 200), the middle of this size, and the expectations of the
    // fitting tests rest on it too.
    ViewFixture() { objView.resize(600, 400); }

    // Goes to the model and not through a scene command. Tests look up the scene item right after
    // this call, so they rely on the scene following the model at once.
    NodeId add(const QString &strName, QPointF objPos)
    {
        const NodeId nId = objModel.addNode(strName);
        objModel.setNodeData(nId, NodeRole::Position, objPos);
        return nId;
    }
    // One notch of a usual mouse wheel is 120 in objAngle; a positive y turns away from the user.
    // The pixel delta stays null, so only the angle can count, and the event goes to the viewport
    // because a scroll area takes its wheel input there.
    void wheel(QPoint objAngle)
    {
        QWheelEvent objEvent(QPointF(300, 200), objView.mapToGlobal(QPoint(300, 200)), QPoint(), objAngle,
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(objView.viewport(), &objEvent);
    }
    // A palette entry dragged onto the view and let go at objAt.
    void dropAt(QPoint objAt, const QString &strText)
    {
        // The three events keep the order of a real drag: enter, move, drop. They share this one
        // object on the stack, which lives long enough because sendEvent returns only after the
        // event has been handled.
        QMimeData objMime;
        objMime.setText(strText);
        QDragEnterEvent objEnter(objAt, Qt::MoveAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(objView.viewport(), &objEnter);
        QDragMoveEvent objMove(objAt, Qt::MoveAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(objView.viewport(), &objMove);
        QDropEvent objDrop(QPointF(objAt), Qt::MoveAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(objView.viewport(), &objDrop);
        // Whatever the drop has posted is handled here, so the caller measures the settled view.
        QApplication::processEvents();
    }
    // A press on empty ground dragged by objBy: the view pans.
    void pan(QPoint objFrom, QPoint objBy)
    {
        QWidget *pPort = objView.viewport();
        QMouseEvent objPress(QEvent::MouseButtonPress, objFrom, pPort->mapToGlobal(objFrom), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pPort, &objPress);
        const QPoint objTo = objFrom + objBy;
        // A move names no button of its own and lists the left one as held; the release names the
        // left button and no longer lists it as held.
        QMouseEvent objMove(QEvent::MouseMove, objTo, pPort->mapToGlobal(objTo), Qt::NoButton, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(pPort, &objMove);
        QMouseEvent objRelease(QEvent::MouseButtonRelease, objTo, pPort->mapToGlobal(objTo), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pPort, &objRelease);
    }
    // Where the top left corner of the node shows in the view now.
    QPoint shownAt(NodeId nId) const
    {
        // The position is in scene coordinates and mapFromScene rounds to whole pixels, so callers
        // must allow for a small difference.
        return objView.mapFromScene(objModel.nodeData(nId, NodeRole::Position).toPointF());
    }
    QAction *action(const QKeySequence &objKeys) const
    {
        for (QAction *pAction : objView.actions())
            if (pAction->shortcut() == objKeys)
                return pAction;
        return nullptr;
    }
};

} // namespace

// Qt Test runs these slots in the order they are declared. A slot with the suffix _data fills a
// table, and the slot of the same name runs once for each row, with a new fixture each time.
class TestFlowView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void zoomSteps_data();
    void zoomSteps();
    void horizontalWheelIgnored();
    void setupScaleClamps_data();
    void setupScaleClamps();
    void shiftSwitchesToRubberBand();
    void editingActions_data();
    void editingActions();
    void duplicateOutsidePastesAtCentre();
    void selectAllTakesNodesAndConnections();
    void gridLinesCoverTheRectangle();
    void fitShowsTheWholeGraph_data();
    void fitShowsTheWholeGraph();
    void fittedGraphFollowsTheViewSizeUntilZoomed();
    void paletteDropLandsUnderThePointer_data();
    void paletteDropLandsUnderThePointer();
    void screenshot();
};

// The row text is searched for words, so "zoom pan" takes both of those branches in the test,
// first the zoom and then the pan.
void TestFlowView::paletteDropLandsUnderThePointer_data()
{
    QTest::addColumn<QString>("strBefore");
    QTest::newRow("empty graph") << "";
    QTest::newRow("a node far away") << "node";
    QTest::newRow("zoomed out") << "zoom";
    QTest::newRow("panned") << "pan";
    QTest::newRow("zoomed out and panned") << "zoom pan";
}

// Each dropped node shows where it was let go, and stays there when the
// next one is dropped.
void TestFlowView::paletteDropLandsUnderThePointer()
{
    QFETCH(QString, strBefore);
    ViewFixture f;
    f.objView.resize(1200, 700);
    f.objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.objView));
    if (strBefore.contains("node")) {
        // Puts the graph far from the origin and moves the view there, so a drop lands right only
        // if it is mapped through the view's present scroll position and scale.
        f.add("Addition", QPointF(-2000, 1500));
        f.objView.fitSceneToView();
    }
    // Two notches out take the scale from 1.0 to about 0.694, where one pixel of the view is 1.44
    // scene units.
    if (strBefore.contains("zoom")) {
        f.wheel(QPoint(0, -120));
        f.wheel(QPoint(0, -120));
    }
    // The rows that pan start with an empty graph, so the press at (600, 350) cannot hit a node
    // and move that instead.
    if (strBefore.contains("pan"))
        f.pan(QPoint(600, 350), QPoint(-170, 90));
    QApplication::processEvents();

    // The second point lies right of the first, the third left and below, so each drop widens the
    // bounds of the graph. A view that centred itself anew on the wider bounds would shift the
    // earlier nodes.
    const QList<QPoint> lstDrops = {QPoint(400, 200), QPoint(900, 200), QPoint(150, 600)};
    QList<NodeId> lstNodes;
    for (const QPoint &objAt : lstDrops) {
        // The drop hands back no id, so the new node is the one whose id was not there before.
        // This keeps lstNodes in the order of the drops, whatever order the model gives its ids
        // in.
        const auto objBefore = f.objModel.allNodeIds();
        f.dropAt(objAt, DataFlowGraphicsScene::dragText(7));
        for (NodeId nId : f.objModel.allNodeIds()) {
            if (!objBefore.contains(nId))
                lstNodes << nId;
        }
        // Exactly one node may come from each drop: after the second, indexOf gives 1 and two
        // nodes are expected. The points must differ, since indexOf finds the first equal one.
        QCOMPARE(lstNodes.size(), lstDrops.indexOf(objAt) + 1);
        // Goes over the earlier nodes again after each drop, not just the new one; this is what
        // shows that they stayed. Two pixels are allowed for rounding.
        for (int i = 0; i < lstNodes.size(); ++i) {
            const QPoint objShown = f.shownAt(lstNodes.at(i));
            QVERIFY2((objShown - lstDrops.at(i)).manhattanLength() <= 2,
                     qPrintable(QString("node %1 dropped at (%2, %3) shows at (%4, %5)")
                                    .arg(i)
                                    .arg(lstDrops.at(i).x())
                                    .arg(lstDrops.at(i).y())
                                    .arg(objShown.x())
                                    .arg(objShown.y())));
        }
    }
}

// Each notch divides the scale by 1.2: 1.0, 0.8333, 0.6944 and so on to 0.3349. The next step
// would give 0.279 and is held at 0.3. A list shorter than the ten notches sent means that the
// rest must emit nothing.
void TestFlowView::zoomSteps_data()
{
    QTest::addColumn<int>("nDirection");
    QTest::addColumn<QList<double>>("objExpected");
    QTest::newRow("out from 1.0") << -1
                                  << QList<double>{0.8333, 0.6944, 0.5787, 0.4823, 0.4019, 0.3349, 0.3};
    QTest::newRow("in at 1.0") << 1 << QList<double>{};
}

void TestFlowView::zoomSteps()
{
    QFETCH(int, nDirection);
    QFETCH(QList<double>, objExpected);
    ViewFixture f;
    QSignalSpy objSpy(&f.objView, &GraphicsView::scaleChanged);
    for (int i = 0; i < 10; ++i)
        f.wheel(QPoint(0, 120 * nDirection));
    QCOMPARE(objSpy.size(), objExpected.size());
    // The table has four decimals, hence a tolerance of half the last one. The end value below is
    // a bound of the scale and is compared much more closely.
    for (int i = 0; i < objExpected.size(); ++i)
        QVERIFY2(qAbs(objSpy.at(i).at(0).toDouble() - objExpected.at(i)) < 5e-5,
                 qPrintable(QString::number(objSpy.at(i).at(0).toDouble())));
    QVERIFY(qAbs(f.objView.currentScale() - (objExpected.isEmpty() ? 1.0 : objExpected.last())) < 1e-9);

    if (nDirection < 0) {
        // And back in: 0.3 × 1.2^k up to exactly 1.0.
        objSpy.clear();
        for (int i = 0; i < 10; ++i)
            f.wheel(QPoint(0, 120));
        // From 0.3 the steps are 0.36, 0.432, 0.5184, 0.622, 0.746 and 0.896; the seventh would be
        // 1.075 and is held at 1.0. The last three notches change nothing and emit nothing.
        QCOMPARE(objSpy.size(), 7);
        QCOMPARE(objSpy.last().at(0).toDouble(), 1.0);
        QVERIFY(qAbs(objSpy.first().at(0).toDouble() - 0.36) < 1e-9);
    }
}

void TestFlowView::horizontalWheelIgnored()
{
    ViewFixture f;
    QSignalSpy objSpy(&f.objView, &GraphicsView::scaleChanged);
    // At 1.0 a step in would be swallowed by the upper bound and go unseen; from 0.5 a step either
    // way would show. The spy is cleared because this call emits too.
    f.objView.setupScale(0.5);
    objSpy.clear();
    f.wheel(QPoint(120, 0));
    QCOMPARE(objSpy.size(), 0);
    QCOMPARE(f.objView.currentScale(), 0.5);
}

// The signal tells of a changed scale, not of a call: 4.0 is cut to 1.0, where the view already
// stands, so nothing is emitted, while 0.01 and -2.0 both end at 0.3 and emit once.
void TestFlowView::setupScaleClamps_data()
{
    QTest::addColumn<double>("dAsk");
    QTest::addColumn<double>("dScale");
    QTest::addColumn<int>("nSignals");
    QTest::newRow("current") << 1.0 << 1.0 << 0;
    QTest::newRow("above max") << 4.0 << 1.0 << 0;
    QTest::newRow("below min") << 0.01 << 0.3 << 1;
    QTest::newRow("negative") << -2.0 << 0.3 << 1;
    QTest::newRow("inside") << 0.5 << 0.5 << 1;
}

void TestFlowView::setupScaleClamps()
{
    QFETCH(double, dAsk);
    QFETCH(double, dScale);
    QFETCH(int, nSignals);
    ViewFixture f;
    QSignalSpy objSpy(&f.objView, &GraphicsView::scaleChanged);
    f.objView.setupScale(dAsk);
    QCOMPARE(f.objView.currentScale(), dScale);
    QCOMPARE(objSpy.size(), nSignals);
}

void TestFlowView::shiftSwitchesToRubberBand()
{
    ViewFixture f;
    QCOMPARE(f.objView.dragMode(), QGraphicsView::ScrollHandDrag);
    // Press and release are sent apart, because the rubber band mode lasts only while the key is
    // held.
    QTest::keyPress(&f.objView, Qt::Key_Shift);
    QCOMPARE(f.objView.dragMode(), QGraphicsView::RubberBandDrag);
    QTest::keyRelease(&f.objView, Qt::Key_Shift);
    QCOMPARE(f.objView.dragMode(), QGraphicsView::ScrollHandDrag);
}

// The numbers count the nodes after each step, starting from one. Interactive: delete leaves 0, an
// undo outside the table restores 1, duplicate gives 2, paste 3, undo 2, redo 3. Otherwise the
// count stays at 1 throughout.
void TestFlowView::editingActions_data()
{
    QTest::addColumn<bool>("bInteractive");
    QTest::addColumn<int>("nAfterDelete");
    QTest::addColumn<int>("nAfterDuplicate");
    QTest::addColumn<int>("nAfterPaste");
    QTest::addColumn<int>("nAfterUndo");
    QTest::addColumn<int>("nAfterRedo");
    QTest::newRow("interactive") << true << 0 << 2 << 3 << 2 << 3;
    QTest::newRow("not interactive") << false << 1 << 1 << 1 << 1 << 1;
}

// Each step through its shortcut, as the user presses it with the view focused.
void TestFlowView::editingActions()
{
    QFETCH(bool, bInteractive);
    QFETCH(int, nAfterDelete);
    QFETCH(int, nAfterDuplicate);
    QFETCH(int, nAfterPaste);
    QFETCH(int, nAfterUndo);
    QFETCH(int, nAfterRedo);
    ViewFixture f;
    f.objView.show();
    f.objView.activateWindow();
    f.objView.setFocus();
    // Shortcuts are matched only in the active window, so keys sent earlier would be lost.
    QVERIFY(QTest::qWaitForWindowActive(&f.objView));
    const NodeId nId = f.add("Addition", QPointF(10, 10));
    f.objView.setInteractive(bInteractive);
    auto nodes = [&f]() { return f.objModel.allNodeIds().size(); };
    // Leaves exactly one node selected. The ids come from a set without a fixed order, so it may
    // be any of them, which is enough for counting. There must be at least one node, as first()
    // needs a list that is not empty.
    auto selectFirst = [&f]() {
        f.objScene.clearSelection();
        const QList<NodeId> objIds = f.objModel.allNodeIds().values();
        f.objScene.findNodeItem(objIds.first())->setSelected(true);
    };

    f.objScene.findNodeItem(nId)->setSelected(true);
    QTest::keySequence(&f.objView, QKeySequence::Delete);
    QCOMPARE(nodes(), nAfterDelete);
    // Only the interactive row gets here. The node is brought back because the following steps
    // need one to select.
    if (nodes() == 0) {
        f.objScene.getUndoStack().undo();
        QCOMPARE(nodes(), 1);
    }
    selectFirst();
    // From here the stack holds only what follows, so the later undo takes back the paste and
    // nothing from the delete step.
    f.objScene.getUndoStack().clear();
    QTest::keySequence(&f.objView, QKeySequence(Qt::CTRL + Qt::Key_D));
    QCOMPARE(nodes(), nAfterDuplicate);
    // Copy works in both modes; paste only where editing is allowed.
    QApplication::clipboard()->clear();
    // Selects a single node again, whatever the duplicate left selected; with two copied, the
    // paste would give 4 nodes and not 3.
    selectFirst();
    QTest::keySequence(&f.objView, QKeySequence::Copy);
    QVERIFY(!QApplication::clipboard()->text().isEmpty());
    QTest::keySequence(&f.objView, QKeySequence::Paste);
    QCOMPARE(nodes(), nAfterPaste);
    QTest::keySequence(&f.objView, QKeySequence::Undo);
    QCOMPARE(nodes(), nAfterUndo);
    QTest::keySequence(&f.objView, QKeySequence::Redo);
    QCOMPARE(nodes(), nAfterRedo);
    // Select all and clear selection are not edits.
    QTest::keySequence(&f.objView, QKeySequence(Qt::CTRL + Qt::Key_A));
    // The graph has no connections here, so the selected items are the nodes alone.
    QCOMPARE(f.objScene.selectedItems().size(), nodes());
    QTest::keyClick(&f.objView, Qt::Key_Escape);
    QCOMPARE(f.objScene.selectedItems().size(), 0);
}

void TestFlowView::duplicateOutsidePastesAtCentre()
{
    ViewFixture f;
    f.objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.objView));
    // Puts the cursor 500 pixels left of and above the view, so that pasting cannot follow the
    // pointer and has to fall back to the centre.
    QCursor::setPos(f.objView.mapToGlobal(QPoint(-500, -500)));
    // Well away from the centre, so a copy that kept the place of its source would be noticed.
    const NodeId nId = f.add("Addition", QPointF(-400, -300));
    f.objScene.findNodeItem(nId)->setSelected(true);
    const QPointF objCentre = f.objView.mapToScene(f.objView.rect().center());
    QCOMPARE(f.objView.pastePosition(), objCentre);
    f.objView.onDuplicateSelectedObjects();
    QCOMPARE(f.objModel.allNodeIds().size(), 2);
    // The ids have no fixed order, so the source is skipped by its id and the other node must be
    // the copy.
    for (NodeId nOther : f.objModel.allNodeIds())
        if (nOther != nId)
            QCOMPARE(f.objModel.nodeData(nOther, NodeRole::Position).toPointF(), objCentre);
}

void TestFlowView::selectAllTakesNodesAndConnections()
{
    ViewFixture f;
    const NodeId nA = f.add("Addition", QPointF(0, 0));
    const NodeId nB = f.add("Addition", QPointF(300, 0));
    // From output port 0 of nA to input port 0 of nB.
    const ConnectionId objLink{nA, 0, nB, 0};
    QVERIFY(f.objModel.connectionPossible(objLink));
    f.objModel.addConnection(objLink);
    f.objView.onSelectAllObjects();
    // items() also returns child items inside the nodes. Counting by the flag leaves just what can
    // be selected: two nodes and one connection.
    int nSelectable = 0;
    for (QGraphicsItem *pItem : f.objScene.items())
        nSelectable += (pItem->flags() & QGraphicsItem::ItemIsSelectable) ? 1 : 0;
    QCOMPARE(nSelectable, 3);
    QCOMPARE(f.objScene.selectedItems().size(), 3);
}

void TestFlowView::gridLinesCoverTheRectangle()
{
    // A rectangle from (0,0) to (30,15) with step 15: columns -1..3, rows -1..2.
    const QVector<QLineF> objLines = GraphicsView::gridLines(QRectF(0, 0, 30, 15), 15);
    // The columns come first, then the rows, with one extra on each side: 30 / 15 = 2, so -1 to 3
    // makes five columns. The lines also reach one step beyond the rectangle, as the last row
    // shows, from x = -15 to 45.
    QCOMPARE(objLines.size(), 5 + 4);
    QCOMPARE(objLines.first(), QLineF(-15, -15, -15, 30));
    QCOMPARE(objLines.last(), QLineF(-15, 30, 45, 30));
}

// A dScale of 0.0 is no scale to compare with; it asks for any value strictly between 0.3 and 1.0.
// bWhole is false where the lower bound wins: 6000 units at 0.3 still need 1800 pixels in a view
// 600 wide.
void TestFlowView::fitShowsTheWholeGraph_data()
{
    QTest::addColumn<QList<QPointF>>("lstPositions");
    QTest::addColumn<double>("dScale");
    QTest::addColumn<bool>("bWhole");
    QTest::newRow("small graph at full size")
        << QList<QPointF>{QPointF(40, 40), QPointF(300, 160)} << 1.0 << true;
    QTest::newRow("wide graph scaled down")
        << QList<QPointF>{QPointF(0, 0), QPointF(1400, 100), QPointF(700, 300)} << 0.0 << true;
    QTest::newRow("tall graph scaled down")
        << QList<QPointF>{QPointF(0, 0), QPointF(100, 1000)} << 0.0 << true;
    QTest::newRow("graph far from the origin")
        << QList<QPointF>{QPointF(5000, 4000), QPointF(5800, 4300)} << 0.0 << true;
    QTest::newRow("graph too large for the smallest scale")
        << QList<QPointF>{QPointF(0, 0), QPointF(6000, 0), QPointF(0, 4000)} << 0.3 << false;
}

void TestFlowView::fitShowsTheWholeGraph()
{
    QFETCH(QList<QPointF>, lstPositions);
    QFETCH(double, dScale);
    QFETCH(bool, bWhole);
    ViewFixture f;
    f.objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.objView));
    QList<NodeId> lstNodes;
    for (const QPointF &objPos : lstPositions)
        lstNodes << f.add("Addition", objPos);
    f.objView.fitSceneToView();
    if (dScale > 0.0)
        QCOMPARE(f.objView.currentScale(), dScale);
    else
        QVERIFY(f.objView.currentScale() < 1.0 && f.objView.currentScale() > 0.3);
    // The viewport and not the view itself, because the frame around it shows no part of the
    // scene.
    const QRect objViewport = f.objView.viewport()->rect();
    for (int i = 0; i < lstNodes.size(); ++i) {
        const QRectF objNode = f.objScene.findNodeItem(lstNodes[i])->sceneBoundingRect();
        const QRect objShown = f.objView.mapFromScene(objNode).boundingRect();
        // Without the whole graph, the first node (its top left) still shows.
        if (bWhole || i == 0)
            QVERIFY2(objViewport.contains(objShown),
                     qPrintable(QString("node %1 at %2,%3 %4x%5").arg(i).arg(objShown.x()).arg(objShown.y())
                                    .arg(objShown.width()).arg(objShown.height())));
    }
}

void TestFlowView::fittedGraphFollowsTheViewSizeUntilZoomed()
{
    ViewFixture f;
    f.objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.objView));
    f.add("Addition", QPointF(0, 0));
    f.add("Addition", QPointF(1400, 600));
    f.objView.fitSceneToView();
    const double dSmall = f.objView.currentScale();
    // The window's layout gives the view more room after the load.
    f.objView.resize(1000, 600);
    // The new fit may come only once events are handled, so this waits for it.
    QTRY_VERIFY(f.objView.currentScale() > dSmall);
    const double dLarge = f.objView.currentScale();
    // Below the upper bound, so the scale here is a real fit and the notch that follows has a
    // clear start.
    QVERIFY(dLarge < 1.0);
    // Once the user zooms, the view keeps the user's scale.
    f.wheel(QPoint(0, -120));
    const double dUser = f.objView.currentScale();
    QVERIFY(dUser < dLarge);
    // Back to the first size: a view that still fitted itself would change its scale now.
    f.objView.resize(600, 400);
    QApplication::processEvents();
    QCOMPARE(f.objView.currentScale(), dUser);
}

void TestFlowView::screenshot()
{
    ViewFixture f;
    // The positions are those of the row "small graph at full size", so the picture is taken at
    // scale 1.0 without a fit.
    f.add("Addition", QPointF(40, 40));
    f.add("Subtraction", QPointF(300, 160));
    f.objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.objView));
    SaveScreenshot(&f.objView, "flow", "graphicsview");
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestFlowView)
#include "tst_flowview.moc"

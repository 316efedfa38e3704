// Mouse work on an offscreen view: connecting, detaching, refusals, locked
// nodes, resizing, group drags; and pictures of a small graph.

#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "nodes/abstractnodegeometry.h"
#include "nodes/connectcommand.h"
#include "nodes/disconnectcommand.h"
#include "support/gui/screenshot.h"
#include "scenefixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace QtNodes;

namespace {

// A view on the fixture's scene with the scene fixed in place, and the
// mouse driven in scene coordinates.
struct ViewDriver
{
    // A reference only: the fixture has to outlive the driver. Tests declare the fixture first, so
    // the view is destroyed before the scene it shows.
    SceneFixture &f;
    QGraphicsView objView;

    // Shows the view and fixes everything that could shift the mapping from scene to viewport
    // during a test. The scale changes how many pixels a scene unit takes, while tests go on
    // working in scene coordinates.
    explicit ViewDriver(SceneFixture &objFixture, double fScale = 1.0)
        : f(objFixture)
        , objView(objFixture.pScene.get())
    {
        objView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        objView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without a fixed rectangle the view would follow the bounds of the items, and moving a
        // node could shift the scene under the mouse in the middle of a drag.
        objView.setSceneRect(QRectF(-100, -100, 900, 700));
        objView.setTransform(QTransform::fromScale(fScale, fScale));
        objView.resize(900, 700);
        objView.show();
        // The window has to be on screen before mouse events are sent, so that its layout has
        // settled.
        QVERIFY(QTest::qWaitForWindowExposed(&objView));
    }

    // Rounds to whole pixels, so a position can be slightly off on the way back to the scene. At
    // scale 0.5 one pixel covers two scene units.
    QPoint at(QPointF objScene) const { return objView.mapFromScene(objScene); }
    // Sends the event straight to the viewport, from where the view passes it on to the scene and
    // its items. No real pointer is involved, and the event arrives within the call.
    void send(QEvent::Type enType, QPointF objScene, Qt::MouseButton enButton, Qt::MouseButtons objButtons,
              Qt::KeyboardModifiers objModifiers = Qt::NoModifier)
    {
        const QPoint objPoint = at(objScene);
        QMouseEvent objEvent(enType, objPoint, objView.viewport()->mapToGlobal(objPoint), enButton, objButtons, objModifiers);
        QApplication::sendEvent(objView.viewport(), &objEvent);
    }
    void press(QPointF objScene, Qt::KeyboardModifiers objModifiers = Qt::NoModifier)
    {
        // As Qt has it, the button that causes an event is given apart from the buttons held after
        // it: a press names the left button in both places.
        send(QEvent::MouseButtonPress, objScene, Qt::LeftButton, Qt::LeftButton, objModifiers);
    }
    // A move is caused by no button, but the left one is still held, which makes it a drag.
    // hoverTo() differs only in holding none.
    void moveTo(QPointF objScene) { send(QEvent::MouseMove, objScene, Qt::NoButton, Qt::LeftButton); }
    void hoverTo(QPointF objScene) { send(QEvent::MouseMove, objScene, Qt::NoButton, Qt::NoButton); }
    void release(QPointF objScene, Qt::KeyboardModifiers objModifiers = Qt::NoModifier)
    {
        // The released button no longer counts as held, hence NoButton in the second place.
        send(QEvent::MouseButtonRelease, objScene, Qt::LeftButton, Qt::NoButton, objModifiers);
    }
    // Press, move in steps, release.
    void drag(QPointF objFrom, QPointF objTo, int nSteps = 8)
    {
        press(objFrom);
        // Counts from 1 to nSteps, so the last move lands exactly on objTo before the release.
        // Eight steps over 80 units stop at 10, 20 and so on up to 80.
        for (int i = 1; i <= nSteps; ++i)
            moveTo(objFrom + (objTo - objFrom) * (double(i) / nSteps));
        release(objTo);
    }

    QPointF port(NodeId nId, PortType enSide, PortIndex nIndex) const
    {
        // The geometry gives the port in the node's own coordinates. The item's mapping adds its
        // current position, so a call after a move gives the new place.
        return f.item(nId)->mapToScene(f.pScene->getNodeGeometry().portPoint(nId, enSide, nIndex));
    }
    // A point on the node's body clear of ports and caption.
    QPointF body(NodeId nId) const
    {
        const QSize objSize = f.pScene->getNodeGeometry().nodeSize(nId);
        // The middle of the width, 4 units above the lower edge: a node of 120 by 80 gives (60,
        // 76).
        return f.item(nId)->mapToScene(QPointF(objSize.width() / 2.0, objSize.height() - 4.0));
    }
};

} // namespace

// Each test builds a fixture and a view, drives the mouse and then checks the model, the scene and
// the undo stack. Connections made with f.link() leave no undo entry, so the counts cover the
// mouse work alone.
class TestGraphMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dragFromOutputToInputMakesOneUndoableConnection_data();
    void dragFromOutputToInputMakesOneUndoableConnection();
    void refusedDropsLeaveNoConnection_data();
    void refusedDropsLeaveNoConnection();
    void pressOnConnectedInputDetachesIt_data();
    void pressOnConnectedInputDetachesIt();
    void outputWithConnectionsStartsAnotherOne();
    void lockedNodeIsNeitherSelectedNorMovedButItsPortsWork();
    void resizeOnlyOnResizableNodesWithAWidget_data();
    void resizeOnlyOnResizableNodesWithAWidget();
    void groupDragMovesAllByOneOffsetInOneEntry();
    void draggingACompleteConnectionChangesNothing();
    void hoverRaisesTheNode();
    void nodeAndConnectionEventsAreAnnounced();

    void screenshotsOfASmallGraph_data();
    void screenshotsOfASmallGraph();
    void screenshotOfAPendingConnection();
};

// QtTest runs this slot once before the others, so the look is set before the first view is made.
void TestGraphMouse::initTestCase()
{
    InitGuiTestLook();
}

void TestGraphMouse::dragFromOutputToInputMakesOneUndoableConnection_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 2") << 2.0;
    QTest::newRow("scale 0.5") << 0.5;
}

// Drags between the same scene points at each scale, so the result must not depend on how many
// pixels the way takes.
void TestGraphMouse::dragFromOutputToInputMakesOneUndoableConnection()
{
    QFETCH(double, scale);
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0), "src");
    const NodeId nSink = f.add("Sink", QPointF(250, 60), "sink");
    // Set before the drag, so that the new connection has a value to deliver, which the journal
    // shows below.
    f.node(nSrc)->setOutput(0, "12");
    ViewDriver v(f, scale);
    // Released a little beside the port's centre: being near the port is enough. At scale 2 the
    // offset of (3, 2) is 6 by 4 pixels.
    v.drag(v.port(nSrc, PortType::Out, 0), v.port(nSink, PortType::In, 0) + QPointF(3, 2));
    QCOMPARE(f.connectionTexts(), QStringList{QString("%1:0>%2:0").arg(nSrc).arg(nSink)});
    QCOMPARE(f.undo().count(), 1);
    // Checks which command made the entry; the count alone would accept some other one.
    QVERIFY(dynamic_cast<const ConnectCommand *>(f.undo().command(0)));
    QVERIFY(!f.pScene->pendingConnection());
    // One item in all: the pending connection's item must not remain beside that of the finished
    // connection.
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), 1);
    QCOMPARE(*f.pJournal, QStringList{"sink.0=12"});
    // Positions did not change: a drag from a port moves no node.
    QCOMPARE(f.pos(nSrc), QPointF(0, 0));

    f.undo().undo();
    QVERIFY(f.connectionTexts().isEmpty());
    f.undo().redo();
    QCOMPARE(f.connectionTexts().size(), 1);
}

void TestGraphMouse::refusedDropsLeaveNoConnection_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("drop");
    // 0: the target's input 0; 1: empty space; 2: the source's own input.
    QTest::newRow("mismatched types") << "BoolSink" << 0;
    QTest::newRow("released on empty space") << "Sink" << 1;
    QTest::newRow("released over its own node") << "Sink" << 2;
    // "Occupied" is no model name. The test turns it into a Sink whose input is already taken.
    QTest::newRow("occupied input") << "Occupied" << 0;
}

void TestGraphMouse::refusedDropsLeaveNoConnection()
{
    QFETCH(QString, target);
    QFETCH(int, drop);
    SceneFixture f;
    // Add has inputs as well as an output, which the row that drops on the source's own node
    // needs.
    const NodeId nAdd = f.add("Add", QPointF(0, 0));
    const bool bOccupied = target == "Occupied";
    const NodeId nTarget = f.add(bOccupied ? "Sink" : target, QPointF(300, 0));
    QStringList objBefore;
    if (bOccupied) {
        const NodeId nOther = f.add("Src", QPointF(100, 200));
        // Takes the target's input before the drag, so the baseline for this row is one connection
        // and not none.
        f.link(nOther, 0, nTarget, 0);
        objBefore = f.connectionTexts();
    }
    ViewDriver v(f);
    // The point (600, 500) lies well away from the nodes, which sit at y 0 and 200.
    const QPointF objDrop = drop == 0 ? v.port(nTarget, PortType::In, 0)
        : drop == 1                   ? QPointF(600, 500)
                                      : v.port(nAdd, PortType::In, 0);
    v.drag(v.port(nAdd, PortType::Out, 0), objDrop);
    QCOMPARE(f.connectionTexts(), objBefore);
    QCOMPARE(f.undo().count(), 0);
    QVERIFY(!f.pScene->pendingConnection());
    // A refused drop must also remove the item that was drawn during the drag, leaving one for
    // each earlier connection.
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), objBefore.size());
}

void TestGraphMouse::pressOnConnectedInputDetachesIt_data()
{
    QTest::addColumn<bool>("reattach");
    QTest::newRow("dropped on empty space stays deleted") << false;
    QTest::newRow("dropped on another free input re-attaches") << true;
}

// A press on a connected input removes the connection at once and turns it into a pending one that
// keeps its output end. The release then either connects it elsewhere or drops it.
void TestGraphMouse::pressOnConnectedInputDetachesIt()
{
    QFETCH(bool, reattach);
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(250, 0));
    const NodeId nOther = f.add("Sink", QPointF(250, 150));
    f.link(nSrc, 0, nSink, 0);
    ViewDriver v(f);

    v.press(v.port(nSink, PortType::In, 0));
    // Pulled off at once, its loose end where the port was.
    QVERIFY(f.connectionTexts().isEmpty());
    ConnectionGraphicsObject *pPending = f.pScene->pendingConnection();
    QVERIFY(pPending);
    // The output end is kept and the input end is unset, so the drag goes on as if it had started
    // from the source.
    QCOMPARE(pPending->getConnectionId(), (ConnectionId{nSrc, 0, InvalidNodeId, InvalidPortIndex}));
    QCOMPARE(pPending->mapToScene(pPending->getEndPoint(PortType::In)), v.port(nSink, PortType::In, 0));
    const QPointF objTarget = reattach ? v.port(nOther, PortType::In, 0) : QPointF(500, 400);
    // The sink does not move, so its port is a fixed starting point, and the sixth step lands on
    // the target.
    for (int i = 1; i <= 6; ++i)
        v.moveTo(v.port(nSink, PortType::In, 0) + (objTarget - v.port(nSink, PortType::In, 0)) * (i / 6.0));
    v.release(objTarget);

    QVERIFY(!f.pScene->pendingConnection());
    // The detaching is a command of its own at the bottom of the stack, whatever the release does
    // afterwards.
    QVERIFY(dynamic_cast<const DisconnectCommand *>(f.undo().command(0)));
    if (reattach) {
        QCOMPARE(f.connectionTexts(), QStringList{QString("%1:0>%2:0").arg(nSrc).arg(nOther)});
        // The disconnect plus the connect to the other sink.
        QCOMPARE(f.undo().count(), 2);
    } else {
        QVERIFY(f.connectionTexts().isEmpty());
        QCOMPARE(f.undo().count(), 1);
    }
    // Undo all: the original connection is back.
    while (f.undo().canUndo())
        f.undo().undo();
    // When re-attached, the first undo removes the new connection and the second restores the old
    // one. Otherwise a single undo restores it.
    QCOMPARE(f.connectionTexts(), QStringList{QString("%1:0>%2:0").arg(nSrc).arg(nSink)});
}

// A press on a connected output behaves unlike one on a connected input: it starts a further
// connection and leaves the existing one in place.
void TestGraphMouse::outputWithConnectionsStartsAnotherOne()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(250, 0));
    const NodeId nOther = f.add("Sink", QPointF(250, 150));
    f.link(nSrc, 0, nSink, 0);
    ViewDriver v(f);
    v.drag(v.port(nSrc, PortType::Out, 0), v.port(nOther, PortType::In, 0));
    QCOMPARE(f.connectionTexts().size(), 2);
    QCOMPARE(f.undo().count(), 1);
}

void TestGraphMouse::lockedNodeIsNeitherSelectedNorMovedButItsPortsWork()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(250, 0));
    f.pModel->setLocked(nSrc, true);
    // Locking takes away the item's selectable flag, which the clicks below depend on.
    QVERIFY(!(f.item(nSrc)->flags() & QGraphicsItem::ItemIsSelectable));
    ViewDriver v(f);

    v.press(v.body(nSrc));
    // Checked between press and release as well, since a selection could be made on the press and
    // be gone after the release.
    QVERIFY(!f.item(nSrc)->isSelected());
    v.release(v.body(nSrc));
    QVERIFY(!f.item(nSrc)->isSelected());
    QCOMPARE(f.pos(nSrc), QPointF(0, 0));

    // The lock covers the node's body only; a connection can still be pulled from its port.
    v.drag(v.port(nSrc, PortType::Out, 0), v.port(nSink, PortType::In, 0));
    QCOMPARE(f.connectionTexts().size(), 1);

    // Unlocked again, it can be selected.
    f.pModel->setLocked(nSrc, false);
    v.press(v.body(nSrc));
    v.release(v.body(nSrc));
    QVERIFY(f.item(nSrc)->isSelected());
}

void TestGraphMouse::resizeOnlyOnResizableNodesWithAWidget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("resizes");
    QTest::newRow("resizable with a widget") << "Panel" << true;
    QTest::newRow("widget, not resizable") << "Fixed" << false;
}

void TestGraphMouse::resizeOnlyOnResizableNodesWithAWidget()
{
    QFETCH(QString, kind);
    QFETCH(bool, resizes);
    SceneFixture f;
    const NodeId nId = f.add(kind, QPointF(50, 50));
    ViewDriver v(f);
    const QSize objWidget = f.node(nId)->widget()->size();
    const QSize objNode = f.pScene->getNodeGeometry().nodeSize(nId);
    // The grip's place is asked for in both rows, so the node that cannot be resized is dragged at
    // the very same spot.
    const QRect objGrip = f.pScene->getNodeGeometry().resizeGripRect(nId);
    // Converted to QRectF first, because the centre of a QRect is rounded to whole numbers.
    const QPointF objGripScene = f.item(nId)->mapToScene(QRectF(objGrip).center());

    v.hoverTo(objGripScene);
    // Merely hovering shows which case applies, before any button is pressed.
    QCOMPARE(f.item(nId)->cursor().shape(), resizes ? Qt::SizeFDiagCursor : Qt::ArrowCursor);

    v.drag(objGripScene, objGripScene + QPointF(30, 20), 5);
    if (resizes) {
        // The widget takes up the whole drag of (30, 20), and the node grows by the same amount
        // while its position stays.
        QCOMPARE(f.node(nId)->widget()->size(), objWidget + QSize(30, 20));
        QCOMPARE(f.pScene->getNodeGeometry().nodeSize(nId), objNode + QSize(30, 20));
        QCOMPARE(f.pos(nId), QPointF(50, 50));
        // Resizing is not recorded in the undo history, unlike moving.
        QCOMPARE(f.undo().count(), 0);
    } else {
        QCOMPARE(f.node(nId)->widget()->size(), objWidget);
        // Without resizing, the grip area counts as ordinary body, so the drag moves the node from
        // (50, 50) by (30, 20) and leaves one move entry.
        QCOMPARE(f.pos(nId), QPointF(80, 70));
        QCOMPARE(f.undo().count(), 1);
    }
}

void TestGraphMouse::groupDragMovesAllByOneOffsetInOneEntry()
{
    SceneFixture f;
    const NodeId a = f.add("Src", QPointF(0, 0));
    const NodeId b = f.add("Add", QPointF(200, 0));
    const NodeId c = f.add("Sink", QPointF(400, 100));
    const ConnectionId objId = f.link(a, 0, b, 0);
    ViewDriver v(f);
    // A plain click selects a; the clicks with Ctrl add b and c to the selection.
    v.press(v.body(a));
    v.release(v.body(a));
    v.press(v.body(b), Qt::ControlModifier);
    v.release(v.body(b), Qt::ControlModifier);
    v.press(v.body(c), Qt::ControlModifier);
    v.release(v.body(c), Qt::ControlModifier);
    QCOMPARE(f.pScene->selectedItems().size(), 3);
    // Placing the nodes counted as moves that the next click would announce. This click uses them
    // up before the spy starts.
    emit f.pScene->nodeClicked(a);

    QSignalSpy objMoved(f.pScene.get(), &BasicGraphicsScene::nodeMoved);
    // The drag starts on b without Ctrl; pressing a node that is already selected must keep the
    // group together. Ten steps of (5, 3) have to end as one entry.
    v.drag(v.body(b), v.body(b) + QPointF(50, 30), 10);
    QCOMPARE(f.pos(a), QPointF(50, 30));
    QCOMPARE(f.pos(b), QPointF(250, 30));
    QCOMPARE(f.pos(c), QPointF(450, 130));
    QCOMPARE(f.undo().count(), 1);
    // One announcement for the whole drag, although three nodes moved over ten steps.
    QCOMPARE(objMoved.count(), 1);
    QCOMPARE(f.pScene->selectedItems().size(), 3);
    // The connection's ends followed.
    QCOMPARE(f.pScene->findConnectionItem(objId)->getEndPoint(PortType::In), v.port(b, PortType::In, 0));

    f.undo().undo();
    QCOMPARE(f.pos(a), QPointF(0, 0));
    QCOMPARE(f.pos(c), QPointF(400, 100));
}

void TestGraphMouse::draggingACompleteConnectionChangesNothing()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(300, 0));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    ViewDriver v(f);
    ConnectionGraphicsObject *pConnection = f.pScene->findConnectionItem(objId);
    const QPointF objOut = pConnection->getEndPoint(PortType::Out);
    const QPointF objIn = pConnection->getEndPoint(PortType::In);
    // Halfway between the ends, taken as a point on the line. That the press really hit the
    // connection shows in its being selected below.
    const QPointF objMiddle = (objOut + objIn) / 2.0;
    v.drag(objMiddle, objMiddle + QPointF(40, 120));
    QVERIFY(pConnection->isSelected());
    QCOMPARE(pConnection->getEndPoint(PortType::Out), objOut);
    QCOMPARE(pConnection->getEndPoint(PortType::In), objIn);
    // The connection's ends are compared directly with scene points, so its item has to stay at
    // the origin; a shifted item would draw the line beside its ports.
    QCOMPARE(pConnection->pos(), QPointF());
    QCOMPARE(f.connectionTexts().size(), 1);
    QCOMPARE(f.undo().count(), 0);
}

void TestGraphMouse::hoverRaisesTheNode()
{
    SceneFixture f;
    const NodeId a = f.add("Long", QPointF(0, 0));
    const NodeId b = f.add("Long", QPointF(40, 10));
    ViewDriver v(f);
    const QSize objSize = f.pScene->getNodeGeometry().nodeSize(a);
    // b lies over a; a's left strip and b's lower right corner are their own.
    const QPointF objOnlyA(10, objSize.height() - 4);
    // b lies 40 to the right of a and 10 below it. With width w and height h this point is at (w +
    // 36, h + 8), outside a.
    const QPointF objOnlyB = f.item(b)->mapToScene(QPointF(objSize.width() - 4, objSize.height() - 2));
    // Starts on empty space, so that the next move really enters a.
    v.hoverTo(QPointF(600, 500));
    v.hoverTo(objOnlyA);
    QCOMPARE(f.item(a)->zValue(), 1.0);
    QVERIFY(f.item(a)->nodeState().hovered());
    // Now a is on top, so the overlap is a's.
    v.hoverTo(v.body(a) + QPointF(10, 0));
    // b also lies under this point. Had a not been raised on entering, b would take the hover here
    // and a would fall back to 0.
    QCOMPARE(f.item(a)->zValue(), 1.0);
    v.hoverTo(objOnlyB);
    // Leaving a puts it back to 0 as b is raised, so only the node under the mouse is in front.
    QCOMPARE(f.item(a)->zValue(), 0.0);
    QCOMPARE(f.item(b)->zValue(), 1.0);
    v.hoverTo(QPointF(600, 500));
    QCOMPARE(f.item(b)->zValue(), 0.0);
    QVERIFY(!f.item(b)->nodeState().hovered());
}

void TestGraphMouse::nodeAndConnectionEventsAreAnnounced()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(300, 0));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    ViewDriver v(f);
    BasicGraphicsScene *pScene = f.pScene.get();
    QSignalSpy objSelected(pScene, &BasicGraphicsScene::nodeSelected);
    QSignalSpy objClicked(pScene, &BasicGraphicsScene::nodeClicked);
    QSignalSpy objDouble(pScene, &BasicGraphicsScene::nodeDoubleClicked);
    QSignalSpy objHovered(pScene, &BasicGraphicsScene::nodeHovered);
    QSignalSpy objLeft(pScene, &BasicGraphicsScene::nodeHoverLeft);
    QSignalSpy objMenu(pScene, &BasicGraphicsScene::nodeContextMenu);
    QSignalSpy objConnectionHovered(pScene, &BasicGraphicsScene::connectionHovered);
    QSignalSpy objConnectionLeft(pScene, &BasicGraphicsScene::connectionHoverLeft);

    // Starts outside both items, so that each entering and leaving below is counted from a known
    // state.
    v.hoverTo(QPointF(600, 500));
    v.hoverTo(v.body(nSrc));
    v.press(v.body(nSrc));
    v.release(v.body(nSrc));
    // Qt sends a double click in place of the second press, after a full press and release, and a
    // release follows it. The order here copies that.
    v.send(QEvent::MouseButtonDblClick, v.body(nSrc), Qt::LeftButton, Qt::LeftButton);
    v.release(v.body(nSrc));
    QContextMenuEvent objContext(QContextMenuEvent::Mouse, v.at(v.body(nSrc)),
                                 v.objView.viewport()->mapToGlobal(v.at(v.body(nSrc))));
    QApplication::sendEvent(v.objView.viewport(), &objContext);
    const QPointF objMiddle = (f.pScene->findConnectionItem(objId)->getEndPoint(PortType::Out)
                               + f.pScene->findConnectionItem(objId)->getEndPoint(PortType::In))
        / 2.0;
    // Moving on to the line leaves the node, and the move to empty space leaves the line, which
    // accounts for the single signal of each kind.
    v.hoverTo(objMiddle);
    v.hoverTo(QPointF(600, 500));

    QCOMPARE(objHovered.count(), 1);
    QCOMPARE(objLeft.count(), 1);
    // At least one, as the test leaves open whether the selection is announced again during the
    // double click.
    QVERIFY(objSelected.count() >= 1);
    QCOMPARE(objSelected.at(0).at(0).value<NodeId>(), nSrc);
    // One click for each of the two releases over the node.
    QCOMPARE(objClicked.count(), 2);
    QCOMPARE(objDouble.count(), 1);
    QCOMPARE(objMenu.count(), 1);
    // The expected point goes through the viewport's whole pixels and back, so it carries the same
    // rounding as the event did.
    QCOMPARE(objMenu.at(0).at(1).toPointF(), QPointF(v.objView.mapToScene(v.at(v.body(nSrc)))));
    QCOMPARE(objConnectionHovered.count(), 1);
    QCOMPARE(objConnectionHovered.at(0).at(0).value<ConnectionId>(), objId);
    QCOMPARE(objConnectionLeft.count(), 1);
}

void TestGraphMouse::screenshotsOfASmallGraph_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("name");
    QTest::newRow("0.5") << 0.5 << "graph-scale050";
    QTest::newRow("1") << 1.0 << "graph-scale100";
    QTest::newRow("2") << 2.0 << "graph-scale200";
}

void TestGraphMouse::screenshotsOfASmallGraph()
{
    QFETCH(double, scale);
    QFETCH(QString, name);
    for (int nLanguage : {0, 1}) {
        // Made before the fixture, so the nodes are built with the language already set and are
        // gone again before the scope ends.
        LanguageScope objLanguage(nLanguage);
        SceneFixture f;
        const NodeId nValue = f.add("Src", QPointF(0, 0));
        const NodeId nSrc2 = f.add("Src2", QPointF(0, 90));
        const NodeId nAdd = f.add("Add", QPointF(170, 30));
        const NodeId nPanel = f.add("Panel", QPointF(340, 20));
        const NodeId nBit = f.add("SrcBool", QPointF(0, 200));
        const NodeId nWrite = f.add("Sink", QPointF(340, 180));
        f.link(nValue, 0, nAdd, 0);
        // Uses the second output of Src2 and the second input of Add, so the picture also shows
        // lines at ports other than the first.
        f.link(nSrc2, 1, nAdd, 1);
        f.link(nAdd, 0, nPanel, 0);
        // Ports of different data types: the two-colour line with its mark.
        const ConnectionId objMixed = f.link(nBit, 0, nWrite, 0);
        // Selects one node and one connection, so the picture shows both selected and plain items.
        f.select({nAdd}, {objMixed});

        // A plain view and not a ViewDriver, because it is sized to fit the graph and no mouse is
        // needed.
        QGraphicsView objView(f.pScene.get());
        objView.setRenderHint(QPainter::Antialiasing);
        objView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        objView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QRectF objArea = f.pScene->itemsBoundingRect().adjusted(-20, -20, 20, 20);
        objView.setSceneRect(objArea);
        objView.setTransform(QTransform::fromScale(scale, scale));
        // The window grows with the scale, with 4 pixels to spare each way: an area of 400 by 300
        // at scale 2 gives 804 by 604.
        objView.resize((objArea.size() * scale).toSize() + QSize(4, 4));
        QVERIFY(!SaveScreenshot(&objView, "nodes", name).isEmpty());

        // Nothing of a node sticks out of the item's own rectangle.
        for (NodeId nId : {nValue, nSrc2, nAdd, nPanel, nBit, nWrite}) {
            // An item has to paint within its boundingRect(), or parts outside it may be left
            // behind on the screen when it moves.
            const QRectF objOuter = f.item(nId)->boundingRect();
            QVERIFY(objOuter.contains(QRectF(QPointF(), f.pScene->getNodeGeometry().nodeSize(nId))));
            // Only nodes with an embedded widget have a proxy. Its geometry is in the coordinates
            // of its parent, the node's item, so it can be compared with objOuter directly.
            if (QGraphicsProxyWidget *pProxy = f.item(nId)->proxyWidget())
                QVERIFY(objOuter.contains(pProxy->geometry()));
        }
    }
}

void TestGraphMouse::screenshotOfAPendingConnection()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        SceneFixture f;
        const NodeId nSrc = f.add("Src", QPointF(0, 0));
        const NodeId nSink = f.add("Sink", QPointF(220, 40));
        const NodeId nBool = f.add("BoolSink", QPointF(220, 110));
        ViewDriver v(f);
        // The view replays the last mouse move when its mapping changes, so
        // it is framed before the drag.
        v.objView.setSceneRect(QRectF(-20, -20, 380, 200));
        // The scene area of 380 by 200 plus 4 pixels each way.
        v.objView.resize(384, 204);
        v.press(v.port(nSrc, PortType::Out, 0));
        // Over the node, a few pixels from its input: the input's dot grows.
        const QPointF objNear = v.port(nSink, PortType::In, 0) + QPointF(4, 3);
        // Moves without releasing, so the connection is still pending when the picture is taken.
        for (int i = 1; i <= 5; ++i)
            v.moveTo(v.port(nSrc, PortType::Out, 0) + (objNear - v.port(nSrc, PortType::Out, 0)) * (i / 5.0));
        ConnectionGraphicsObject *pPending = f.pScene->pendingConnection();
        QVERIFY(pPending);
        // The loose end follows the mouse (to the view's whole pixels).
        QVERIFY((pPending->mapToScene(pPending->getEndPoint(PortType::In)) - objNear).manhattanLength() <= 1.0);
        // This node is only there to be seen in the picture.
        Q_UNUSED(nBool)
        QVERIFY(!SaveScreenshot(&v.objView, "nodes", "pending-connection").isEmpty());
        // Ends the drag. The point is 5 units from the port's centre, since the offset is (4, 3),
        // and that is still near enough to connect.
        v.release(objNear);
        QCOMPARE(f.connectionTexts().size(), 1);
        QVERIFY(!f.pScene->pendingConnection());
    }
}

// Runs the slots under an application object. The moc file has to follow, as the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestGraphMouse)
#include "tst_graphmouse.moc"

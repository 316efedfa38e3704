// The scene mirroring the model, the editing commands on its undo stack and
// the graph clipboard.

#include "nodes/copycommand.h"
#include "nodes/createcommand.h"
#include "nodes/deletecommand.h"
#include "nodes/graphclipboard.h"
#include "nodes/graphobjectedit.h"
#include "nodes/movenodecommand.h"
#include "nodes/pastecommand.h"
#include "scenefixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGraphicsProxyWidget>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace QtNodes;

namespace {

// Averages the nodes' positions, so (0, 0) and (40, 0) give (20, 0). The list must not be empty,
// as its size is the divisor; the callers compare the size first.
QPointF MeanPosition(const SceneFixture &f, const QList<NodeId> &objIds)
{
    QPointF objSum;
    for (NodeId nId : objIds)
        objSum += f.pos(nId);
    return objSum / objIds.size();
}

// Returns the ids found only in objAfter, in objAfter's order: {0, 1, 2, 3} against {0, 1} gives
// {2, 3}. Tests take both lists from the model around a paste to learn which nodes it made.
QList<NodeId> NewIds(const QList<NodeId> &objAfter, const QList<NodeId> &objBefore)
{
    QList<NodeId> objNew;
    for (NodeId nId : objAfter) {
        if (!objBefore.contains(nId))
            objNew.append(nId);
    }
    return objNew;
}

// Gives the ids of the selected nodes as sorted text. The scene promises no order for
// selectedItems(), hence the sort. It sorts as text, "10" before "9", so an expected list must be
// sorted as text too.
QStringList SelectedNodeIds(const SceneFixture &f)
{
    QStringList objIds;
    for (QGraphicsItem *pItem : f.pScene->selectedItems()) {
        // Connections can be selected as well, so the type is checked before the static_cast;
        // without the check a connection item would be read as a node.
        if (pItem->type() == NodeGraphicsObject::Type)
            objIds.append(QString::number(static_cast<NodeGraphicsObject *>(pItem)->nodeId()));
    }
    objIds.sort();
    return objIds;
}

// Builds one entry of the "nodes" array in the layout that PasteCommand reads. The cast to qint64
// gives QJsonValue one definite integer type to convert from.
QJsonObject NodeJson(NodeId nId, const QString &strModel, double fX, double fY)
{
    return QJsonObject{{"id", qint64(nId)},
                       {"internal-data", QJsonObject{{"model-name", strModel}}},
                       {"position", QJsonObject{{"x", fX}, {"y", fY}}}};
}

// Builds one entry of the "connections" array. The input node's key is spelt "intNodeId", unlike
// "inPortIndex"; the rows that expect a connection depend on that exact spelling. The ids are
// plain numbers, so a test can name a node that is not in the graph.
QJsonObject ConnectionJson(qint64 nOut, qint64 nOutPort, qint64 nIn, qint64 nInPort)
{
    return QJsonObject{{"outNodeId", nOut}, {"outPortIndex", nOutPort}, {"intNodeId", nIn}, {"inPortIndex", nInPort}};
}

// Replaces the whole clipboard with plain text, so no graph format from an earlier copy stays
// behind to be pasted instead.
void PutText(const QByteArray &objText)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(objText));
}

} // namespace

// Each test builds its own SceneFixture, so the clipboard is the one thing that lasts from test to
// test; a test that pastes fills it first. A slot ending in _data supplies the rows for the slot
// of the same name, which runs from the start once for each row.
class TestGraphCommands : public QObject
{
    Q_OBJECT

private slots:
    void sceneMirrorsModelNodesAndConnections();
    void connectionDeletionAlsoEndsMatchingPendingConnection();
    void positionUpdateForUnknownNodeIsIgnored();
    void modelResetRebuildsItemsAndKeepsEmbeddedWidgets();

    void copyWithOnlyConnectionsSelectedCopiesNothing();
    void copyTakesAConnectionOnlyWhenItIsSelected_data();
    void copyTakesAConnectionOnlyWhenItIsSelected();
    void clipboardHoldsGraphFormatAndPlainText();
    void pasteTwiceGivesFreshIdsCentredOnEachPosition();
    void plainJsonTextPastesLikeACopy();
    void undoOfPasteRemovesExactlyThePasteAndRedoRestoresIt();
    void badClipboardLeavesNoHistoryEntry_data();
    void badClipboardLeavesNoHistoryEntry();
    void pasteWithUnknownModelIsRolledBack();
    void pastedConnectionsTheModelRefusesAreLeftOut_data();
    void pastedConnectionsTheModelRefusesAreLeftOut();

    void createIsUndoneAndRedoneWithTheSameNode();
    void createWithUnknownModelLeavesNothing();
    void deleteRestoresEachConnectionOnce_data();
    void deleteRestoresEachConnectionOnce();
    void deleteOfASingleConnectionIsUndone();
    void deleteWithNothingSelectedLeavesNoEntry();

    void movesOfTheSameSelectionMerge();
    void clearGraphEmptiesTheHistory();
};

// Takes one graph through creating, linking, moving and deleting, and compares the scene's items
// with the model after each step. The steps build on each other, so their order matters.
void TestGraphCommands::sceneMirrorsModelNodesAndConnections()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(10, 20));
    const NodeId nSink = f.add("Sink", QPointF(200, 20));
    QCOMPARE(f.itemCount(NodeGraphicsObject::Type), 2);
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), 0);
    QCOMPARE(f.item(nSrc)->pos(), QPointF(10, 20));

    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    QVERIFY(f.pScene->findConnectionItem(objId));
    // A complete connection's ends are the ports in scene coordinates.
    const AbstractNodeGeometry &g = f.pScene->getNodeGeometry();
    ConnectionGraphicsObject *pConnection = f.pScene->findConnectionItem(objId);
    QCOMPARE(pConnection->getEndPoint(PortType::Out), f.item(nSrc)->mapToScene(g.portPoint(nSrc, PortType::Out, 0)));
    QCOMPARE(pConnection->getEndPoint(PortType::In), f.item(nSink)->mapToScene(g.portPoint(nSink, PortType::In, 0)));
    // Moving a node carries its connection's end along.
    f.pModel->setNodeData(nSink, NodeRole::Position, QPointF(300, 80));
    // The expected point is worked out again here, because the sink's item has moved since the
    // first comparison.
    QCOMPARE(pConnection->getEndPoint(PortType::In), f.item(nSink)->mapToScene(g.portPoint(nSink, PortType::In, 0)));

    // A second scene on a populated model builds every item at once.
    BasicGraphicsScene objSecond(*f.pModel);
    QVERIFY(objSecond.findNodeItem(nSrc) && objSecond.findNodeItem(nSink));
    QVERIFY(objSecond.findConnectionItem(objId));

    // Only the source is deleted. The connection has to go with it although its other end, the
    // sink, stays, which leaves one node item and no connection item.
    f.pModel->deleteNode(nSrc);
    QVERIFY(!f.pScene->findConnectionItem(objId));
    QVERIFY(!f.item(nSrc));
    QCOMPARE(f.itemCount(NodeGraphicsObject::Type), 1);
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), 0);
}

// Checks both sides of the match: a pending connection that shares just the output end survives
// the deletion, and one with the same four values as the deleted connection is ended.
void TestGraphCommands::connectionDeletionAlsoEndsMatchingPendingConnection()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src");
    const NodeId nSink = f.add("Sink", QPointF(200, 0));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    // Only the output end is set, as while the user is still dragging, so this id differs from
    // objId.
    f.pScene->beginPendingConnection({nSrc, 0, InvalidNodeId, InvalidPortIndex});
    f.pModel->deleteConnection(objId);
    QVERIFY(f.pScene->pendingConnection());

    // The first half deleted the connection, so it is made again. An id is just its four values,
    // so objId names the new connection as well.
    f.link(nSrc, 0, nSink, 0);
    f.pScene->beginPendingConnection(objId);
    f.pModel->deleteConnection(objId);
    QVERIFY(!f.pScene->pendingConnection());
}

// A position change is announced as nodeMoved by the next click, not for each update. The test
// sends clicks by hand and counts what they release.
void TestGraphCommands::positionUpdateForUnknownNodeIsIgnored()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src");
    // Placing the node counted as a move; a click consumes it.
    emit f.pScene->nodeClicked(nSrc);
    // The spy starts after the first click, so the move that came from placing the node is not
    // counted.
    QSignalSpy objMoved(f.pScene.get(), &BasicGraphicsScene::nodeMoved);
    // The model holds a single node, so this id belongs to none. Were the update remembered, the
    // click after it would emit nodeMoved.
    f.pScene->onNodePositionUpdated(nSrc + 100);
    emit f.pScene->nodeClicked(nSrc);
    QCOMPARE(objMoved.count(), 0);
    f.pModel->setNodeData(nSrc, NodeRole::Position, QPointF(5, 5));
    emit f.pScene->nodeClicked(nSrc);
    // Nothing moved between these two clicks, so the second must add no signal and the count stays
    // at 1.
    emit f.pScene->nodeClicked(nSrc);
    QCOMPARE(objMoved.count(), 1);
    QCOMPARE(objMoved.at(0).at(1).toPointF(), QPointF(5, 5));
}

// A reset throws away the items and the undo history but must keep the widgets, which belong to
// the nodes and not to the items that show them.
void TestGraphCommands::modelResetRebuildsItemsAndKeepsEmbeddedWidgets()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src");
    const NodeId nPanel = f.add("Panel", QPointF(200, 0));
    const ConnectionId objId = f.link(nSrc, 0, nPanel, 0);
    f.select({nSrc});
    // Puts an entry on the undo stack, so that the count of 0 after the reset shows that the
    // history was cleared. The command moves the selection, hence the select() before it.
    f.undo().push(new MoveNodeCommand(*f.pScene, QPointF(1, 1)));
    // QPointer turns null when its object is destroyed, which lets the test ask later whether the
    // widget and the old item still exist.
    QPointer<QWidget> pWidget = f.node(nPanel)->widget();
    QPointer<NodeGraphicsObject> pOldItem = f.item(nPanel);

    f.pScene->onModelReset();
    QCOMPARE(f.undo().count(), 0);
    // No event loop runs between the reset and this check, so the old item has to be destroyed
    // within the call itself.
    QVERIFY(!pOldItem);
    QVERIFY(f.item(nPanel));
    QVERIFY(f.pScene->findConnectionItem(objId));
    QCOMPARE(f.itemCount(NodeGraphicsObject::Type), 2);
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), 1);
    // The node's widget outlived the old item and sits in the new one.
    QVERIFY(pWidget);
    QCOMPARE(f.item(nPanel)->proxyWidget()->widget(), pWidget.data());

    // Deleting the node takes the widget with its item.
    f.pModel->deleteNode(nPanel);
    QVERIFY(!pWidget);
}

void TestGraphCommands::copyWithOnlyConnectionsSelectedCopiesNothing()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src");
    const NodeId nSink = f.add("Sink", QPointF(200, 0));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    // Marker text: any write to the clipboard by the copy would replace it.
    PutText("left alone");
    f.select({}, {objId});
    f.undo().push(new CopyCommand(*f.pScene));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("left alone"));
    // QUndoStack::push() runs redo() and then deletes a command that is obsolete, which is how the
    // count can still be 0 after a push. Commands that did nothing use the same route in the tests
    // below.
    QCOMPARE(f.undo().count(), 0);
}

void TestGraphCommands::copyTakesAConnectionOnlyWhenItIsSelected_data()
{
    QTest::addColumn<bool>("connectionSelected");
    QTest::addColumn<int>("pastedConnections");
    QTest::newRow("two nodes clicked") << false << 0;
    QTest::newRow("two nodes and their connection") << true << 1;
}

// Selecting both ends of a connection does not bring the connection along; it has to be selected
// itself. The copy is judged by what a paste then makes of it.
void TestGraphCommands::copyTakesAConnectionOnlyWhenItIsSelected()
{
    QFETCH(bool, connectionSelected);
    QFETCH(int, pastedConnections);
    SceneFixture f;
    const NodeId nSrc = f.add("Src");
    const NodeId nSink = f.add("Sink", QPointF(200, 0));
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    f.select({nSrc, nSink}, connectionSelected ? QList<ConnectionId>{objId} : QList<ConnectionId>{});
    f.undo().push(new CopyCommand(*f.pScene));
    // The copy succeeded here and still leaves no entry, since it changes nothing in the graph
    // that could be undone.
    QCOMPARE(f.undo().count(), 0);

    f.undo().push(new PasteCommand(*f.pScene, QPointF(0, 300)));
    QCOMPARE(f.undo().count(), 1);
    // Both nodes are pasted in either row, which makes 2 + 2 = 4; only the number of connections
    // differs.
    QCOMPARE(f.pModel->allNodeIds().size(), 4);
    // The original connection counts too, so the rows expect 1 + 0 = 1 and 1 + 1 = 2.
    QCOMPARE(f.connectionTexts().size(), 1 + pastedConnections);
}

void TestGraphCommands::clipboardHoldsGraphFormatAndPlainText()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(7, 8));
    f.select({nSrc});
    f.undo().push(new CopyCommand(*f.pScene));
    const QMimeData *pMime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(pMime->hasFormat("application/qt-nodes-graph"));
    const QByteArray objBytes = pMime->data("application/qt-nodes-graph");
    // Both formats carry the same bytes, so the graph can also be pasted into a text editor and
    // copied back from there.
    QCOMPARE(pMime->text().toUtf8(), objBytes);
    // A line break followed by four spaces is QJsonDocument's indented layout; compact output
    // would have no line breaks.
    QVERIFY(objBytes.contains("\n    "));
    const QJsonObject objGraph = QJsonDocument::fromJson(objBytes).object();
    QCOMPARE(objGraph.value("nodes").toArray().size(), 1);
    // The clipboard keeps the id of the copied node. Fresh ids are given out when pasting.
    QCOMPARE(objGraph.value("nodes").toArray().at(0).toObject().value("id").toInt(), int(nSrc));
}

// The paste position is where the mean of the pasted nodes lands. The originals at (0, 0) and
// (100, 50) have their mean at (50, 25), so pasting at (500, 500) shifts by (450, 475) and gives
// (450, 475) and (550, 525).
void TestGraphCommands::pasteTwiceGivesFreshIdsCentredOnEachPosition()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(100, 50));
    f.link(nSrc, 0, nSink, 0);
    f.select({nSrc, nSink}, {ConnectionId{nSrc, 0, nSink, 0}});
    f.undo().push(new CopyCommand(*f.pScene));

    const QList<NodeId> objBefore = f.sortedNodeIds();
    f.undo().push(new PasteCommand(*f.pScene, QPointF(500, 500)));
    const QList<NodeId> objFirst = NewIds(f.sortedNodeIds(), objBefore);
    f.undo().push(new PasteCommand(*f.pScene, QPointF(-200, 0)));
    // Leaves out the originals and the first paste, so only the nodes of the second paste remain.
    const QList<NodeId> objSecond = NewIds(f.sortedNodeIds(), objBefore + objFirst);

    QCOMPARE(objFirst.size(), 2);
    QCOMPARE(objSecond.size(), 2);
    QCOMPARE(MeanPosition(f, objFirst), QPointF(500, 500));
    QCOMPARE(MeanPosition(f, objSecond), QPointF(-200, 0));
    // The arrangement is kept.
    QPointF objSpan = f.pos(objSecond.at(1)) - f.pos(objSecond.at(0));
    // Absolute values are compared because it is open which of the two nodes got the lower id, and
    // with it the sign of the difference.
    QCOMPARE(QPointF(qAbs(objSpan.x()), qAbs(objSpan.y())), QPointF(100, 50));
    // The original connection plus one from each paste.
    QCOMPARE(f.connectionTexts().size(), 3);
    // The two pastes stay separate entries and the copy added none.
    QCOMPARE(f.undo().count(), 2);
}

void TestGraphCommands::plainJsonTextPastesLikeACopy()
{
    SceneFixture f;
    const QJsonObject objGraph{{"nodes", QJsonArray{NodeJson(3, "Src", 0, 0), NodeJson(9, "Sink", 40, 0)}},
                               {"connections", QJsonArray{ConnectionJson(3, 0, 9, 0)}}};
    // Compact text, unlike the indented text that a copy writes, so the paste must not depend on
    // the layout.
    PutText(QJsonDocument(objGraph).toJson(QJsonDocument::Compact));
    f.undo().push(new PasteCommand(*f.pScene, QPointF(20, 20)));
    QCOMPARE(f.undo().count(), 1);
    const QList<NodeId> objIds = f.sortedNodeIds();
    QCOMPARE(objIds.size(), 2);
    // The ids 3 and 9 from the text are not expected back. The check does rely on the node listed
    // first, the source, getting the lower id.
    QCOMPARE(f.connectionTexts(), QStringList{QString("%1:0>%2:0").arg(objIds.at(0)).arg(objIds.at(1))});
    // The mean of the text's positions is (20, 0), so the nodes end up at (0, 20) and (40, 20).
    QCOMPARE(MeanPosition(f, objIds), QPointF(20, 20));
}

void TestGraphCommands::undoOfPasteRemovesExactlyThePasteAndRedoRestoresIt()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0));
    const NodeId nSink = f.add("Sink", QPointF(100, 0));
    f.link(nSrc, 0, nSink, 0);
    f.select({nSrc, nSink}, {ConnectionId{nSrc, 0, nSink, 0}});
    f.undo().push(new CopyCommand(*f.pScene));
    const QStringList objConnectionsBefore = f.connectionTexts();
    const QList<NodeId> objBefore = f.sortedNodeIds();

    f.undo().push(new PasteCommand(*f.pScene, QPointF(0, 200)));
    const QList<NodeId> objAfter = f.sortedNodeIds();
    const QStringList objConnectionsAfter = f.connectionTexts();
    const QList<NodeId> objPasted = NewIds(objAfter, objBefore);
    // Positions are kept by id, which works because redo has to bring the nodes back under the ids
    // they had before the undo.
    QHash<NodeId, QPointF> objPositions;
    for (NodeId nId : objPasted)
        objPositions.insert(nId, f.pos(nId));
    QStringList objPastedText;
    for (NodeId nId : objPasted)
        objPastedText.append(QString::number(nId));
    // Sorted as text to match the order that SelectedNodeIds() returns.
    objPastedText.sort();
    // The paste leaves its own nodes selected and the originals, selected for the copy,
    // deselected.
    QCOMPARE(SelectedNodeIds(f), objPastedText);

    f.undo().undo();
    QCOMPARE(f.sortedNodeIds(), objBefore);
    QCOMPARE(f.connectionTexts(), objConnectionsBefore);

    f.undo().redo();
    // Comparing the ids, not just their number, shows that redo reuses them and hands out no fresh
    // ones.
    QCOMPARE(f.sortedNodeIds(), objAfter);
    QCOMPARE(f.connectionTexts(), objConnectionsAfter);
    for (NodeId nId : objPasted) {
        QCOMPARE(f.pos(nId), objPositions.value(nId));
        // Redo has to put the pasted nodes in front again, above items at the default z value of
        // 0.
        QCOMPARE(f.item(nId)->zValue(), 1.0);
    }
    QCOMPARE(SelectedNodeIds(f), objPastedText);
}

// The text rows fail at successive stages: not JSON at all, JSON but no object, an object without
// "nodes", a "nodes" array with no entries, and a "nodes" value that is no array.
void TestGraphCommands::badClipboardLeavesNoHistoryEntry_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("graphFormat");
    QTest::newRow("garbage text") << QByteArray("not json {]") << false;
    QTest::newRow("a JSON array") << QByteArray("[1, 2, 3]") << false;
    QTest::newRow("no nodes key") << QByteArray(R"({"connections": []})") << false;
    QTest::newRow("empty nodes") << QByteArray(R"({"nodes": []})") << false;
    QTest::newRow("nodes not an array") << QByteArray(R"({"nodes": {"id": 1}})") << false;
    QTest::newRow("garbage in the graph format") << QByteArray("\x01\x02") << true;
    QTest::newRow("nothing at all") << QByteArray() << false;
}

void TestGraphCommands::badClipboardLeavesNoHistoryEntry()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, graphFormat);
    SceneFixture f;
    f.add("Src");
    if (graphFormat) {
        auto *pMime = new QMimeData;
        pMime->setData("application/qt-nodes-graph", text);
        // The editor's own format wins over the text beside it.
        pMime->setText(QJsonDocument(QJsonObject{{"nodes", QJsonArray{NodeJson(1, "Src", 0, 0)}}}).toJson());
        // The clipboard takes ownership of pMime, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(pMime);
    } else {
        PutText(text);
    }
    f.undo().push(new PasteCommand(*f.pScene, QPointF()));
    QCOMPARE(f.undo().count(), 0);
    // Just the node added above. In the graph format row the text beside the data is a valid
    // graph, so falling back on it would give 2 nodes here.
    QCOMPARE(f.pModel->allNodeIds().size(), 1);
}

// An unknown model fails the whole paste, unlike a refused connection, which is merely left out.
// The unknown node comes last, so a paste that works down the list has already made two nodes that
// must be removed again.
void TestGraphCommands::pasteWithUnknownModelIsRolledBack()
{
    SceneFixture f;
    const NodeId nKept = f.add("Src");
    f.item(nKept)->setSelected(true);
    const QJsonObject objGraph{
        {"nodes", QJsonArray{NodeJson(1, "Src", 0, 0), NodeJson(2, "Sink", 50, 0), NodeJson(3, "NoSuchModel", 90, 0)}},
        {"connections", QJsonArray{ConnectionJson(1, 0, 2, 0)}}};
    PutText(QJsonDocument(objGraph).toJson());
    f.undo().push(new PasteCommand(*f.pScene, QPointF()));
    QCOMPARE(f.undo().count(), 0);
    QCOMPARE(f.sortedNodeIds(), QList<NodeId>{nKept});
    QCOMPARE(f.connectionTexts(), QStringList());
    QCOMPARE(f.itemCount(NodeGraphicsObject::Type), 1);
}

void TestGraphCommands::pastedConnectionsTheModelRefusesAreLeftOut_data()
{
    QTest::addColumn<QJsonArray>("nodes");
    QTest::addColumn<QJsonArray>("connections");
    QTest::addColumn<int>("made");
    // Source 1 and sink 2, shared by the rows where the connections and not the nodes are at
    // issue.
    const QJsonArray objPair{NodeJson(1, "Src", 0, 0), NodeJson(2, "Sink", 50, 0)};
    QTest::newRow("valid") << objPair << QJsonArray{ConnectionJson(1, 0, 2, 0)} << 1;
    QTest::newRow("mismatched types")
        << QJsonArray{NodeJson(1, "Src", 0, 0), NodeJson(2, "BoolSink", 50, 0)} << QJsonArray{ConnectionJson(1, 0, 2, 0)} << 0;
    // Both sources aim at input 0 of node 2. The first connection takes the input and the second
    // is refused, so one is made.
    QTest::newRow("occupied input")
        << QJsonArray{NodeJson(1, "Src", 0, 0), NodeJson(3, "Src", 0, 40), NodeJson(2, "Sink", 50, 0)}
        << QJsonArray{ConnectionJson(1, 0, 2, 0), ConnectionJson(3, 0, 2, 0)} << 1;
    QTest::newRow("the same connection twice") << objPair
                                               << QJsonArray{ConnectionJson(1, 0, 2, 0), ConnectionJson(1, 0, 2, 0)} << 1;
    QTest::newRow("self-connection") << QJsonArray{NodeJson(4, "Add", 0, 0)} << QJsonArray{ConnectionJson(4, 0, 4, 0)} << 0;
    QTest::newRow("missing port") << objPair << QJsonArray{ConnectionJson(1, 3, 2, 0)} << 0;
    // The graph already holds node 0; a connection to a node that is not
    // pasted must never be wired to it.
    QTest::newRow("input node not pasted") << objPair << QJsonArray{ConnectionJson(1, 0, 42, 0)} << 0;
    // The mirror case: id 42 is the output end and is not among the pasted nodes.
    QTest::newRow("output node not pasted") << objPair << QJsonArray{ConnectionJson(42, 0, 2, 0)} << 0;
    // A missing key reads as 0 through QJsonValue's default conversion, and 0 is the id of the
    // node that is already in the graph.
    QTest::newRow("input node key missing")
        << objPair << QJsonArray{QJsonObject{{"outNodeId", 1}, {"outPortIndex", 0}, {"inPortIndex", 0}}} << 0;
}

void TestGraphCommands::pastedConnectionsTheModelRefusesAreLeftOut()
{
    QFETCH(QJsonArray, nodes);
    QFETCH(QJsonArray, connections);
    QFETCH(int, made);
    SceneFixture f;
    const NodeId nExisting = f.add("Sink", QPointF(0, 500));
    // The rows about nodes that are not pasted mean something only if the existing sink is node 0,
    // so this is checked before the paste.
    QCOMPARE(nExisting, NodeId(0));
    PutText(QJsonDocument(QJsonObject{{"nodes", nodes}, {"connections", connections}}).toJson());
    f.undo().push(new PasteCommand(*f.pScene, QPointF()));
    // Refused connections do not fail the paste: it stays on the stack with all its nodes.
    QCOMPARE(f.undo().count(), 1);
    QCOMPARE(f.pModel->allNodeIds().size(), 1 + nodes.size());
    QCOMPARE(f.connectionTexts().size(), made);
    // Catches a connection that was wired to the existing sink by mistake, which a check of the
    // pasted nodes alone would not show.
    QVERIFY(f.pModel->allConnectionIds(nExisting).isEmpty());
    QCOMPARE(f.itemCount(ConnectionGraphicsObject::Type), made);
}

void TestGraphCommands::createIsUndoneAndRedoneWithTheSameNode()
{
    SceneFixture f;
    auto *pCreate = new CreateCommand(*f.pScene, "Add", QPointF(30, 40));
    // The id is known before the push, so the command settles it ahead of the first redo(). The
    // stack owns the command from the push onwards.
    const NodeId nId = pCreate->nodeId();
    f.undo().push(pCreate);
    QCOMPARE(f.undo().count(), 1);
    QCOMPARE(f.pos(nId), QPointF(30, 40));
    QVERIFY(f.item(nId));

    f.undo().undo();
    QVERIFY(!f.pModel->nodeExists(nId));
    QVERIFY(!f.item(nId));
    f.undo().redo();
    // The node has to come back under the same id, so that nId still finds it.
    QVERIFY(f.pModel->nodeExists(nId));
    QCOMPARE(f.pModel->nodeData(nId, NodeRole::Type).toString(), QString("Add"));
    QCOMPARE(f.pos(nId), QPointF(30, 40));
    QVERIFY(f.item(nId)->isSelected());
    QCOMPARE(f.item(nId)->zValue(), 1.0);
    // Redo makes the node anew, and it must be as ready for use as the first one.
    QVERIFY(f.node(nId)->isReady());
}

void TestGraphCommands::createWithUnknownModelLeavesNothing()
{
    SceneFixture f;
    f.undo().push(new CreateCommand(*f.pScene, "NoSuchModel", QPointF()));
    QCOMPARE(f.undo().count(), 0);
    QVERIFY(f.pModel->allNodeIds().isEmpty());
}

// A connection can be deleted along with a node at either end or because it is selected itself.
// The rows combine these ways, and in each the command must record the connection just once.
void TestGraphCommands::deleteRestoresEachConnectionOnce_data()
{
    QTest::addColumn<bool>("selectSource");
    QTest::addColumn<bool>("selectConnection");
    QTest::newRow("both nodes") << true << false;
    QTest::newRow("both nodes and the connection") << true << true;
    QTest::newRow("the sink and the connection") << false << true;
}

void TestGraphCommands::deleteRestoresEachConnectionOnce()
{
    QFETCH(bool, selectSource);
    QFETCH(bool, selectConnection);
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0), "src");
    const NodeId nSink = f.add("Sink", QPointF(200, 0), "sink");
    // Set before linking, so that the source has a value to deliver when the connection is
    // restored.
    f.node(nSrc)->setOutput(0, "7");
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    QList<NodeId> objNodes{nSink};
    if (selectSource)
        objNodes.append(nSrc);
    f.select(objNodes, selectConnection ? QList<ConnectionId>{objId} : QList<ConnectionId>{});

    f.undo().push(new DeleteCommand(*f.pScene));
    QCOMPARE(f.undo().count(), 1);
    QVERIFY(!f.pModel->nodeExists(nSink));
    QCOMPARE(f.pModel->nodeExists(nSrc), !selectSource);
    QVERIFY(f.connectionTexts().isEmpty());

    // Created after the deletion, so the spy sees restored connections only: 1 after the first
    // undo and 2 after the second.
    QSignalSpy objCreated(f.pModel.get(), &AbstractGraphModel::connectionCreated);
    // Drops what the first link delivered; what remains afterwards comes from the undo.
    f.pJournal->clear();
    f.undo().undo();
    QCOMPARE(f.connectionTexts(), QStringList{QString("%1:0>%2:0").arg(nSrc).arg(nSink)});
    QCOMPARE(objCreated.count(), 1);
    // The sink's input receives the source's output once (a restored source
    // is a new node object whose output is not set yet).
    QCOMPARE(f.pJournal->size(), 1);
    // In the row where just the sink and the connection go, the source lives on and still delivers
    // 7.
    QCOMPARE(f.pJournal->first().endsWith("=7"), !selectSource);
    // The restored connection is selected even in the row where it was not selected before the
    // deletion.
    QCOMPARE(f.pScene->findConnectionItem(objId)->isSelected(), true);

    // Redo and undo again: still one connection made, one value delivered.
    f.undo().redo();
    f.pJournal->clear();
    f.undo().undo();
    QCOMPARE(f.pJournal->size(), 1);
    QCOMPARE(objCreated.count(), 2);
}

void TestGraphCommands::deleteOfASingleConnectionIsUndone()
{
    SceneFixture f;
    const NodeId nSrc = f.add("Src", QPointF(0, 0), "src");
    const NodeId nSink = f.add("Sink", QPointF(200, 0), "sink");
    f.node(nSrc)->setOutput(0, "3.5");
    const ConnectionId objId = f.link(nSrc, 0, nSink, 0);
    f.select({}, {objId});
    f.undo().push(new DeleteCommand(*f.pScene));
    QVERIFY(f.connectionTexts().isEmpty());
    QVERIFY(f.pModel->nodeExists(nSrc) && f.pModel->nodeExists(nSink));

    f.pJournal->clear();
    f.undo().undo();
    // An entry reads as node name, input index and value. The source was never deleted, so it
    // still has 3.5 to deliver when the connection returns.
    QCOMPARE(*f.pJournal, QStringList{"sink.0=3.5"});
    QVERIFY(f.pScene->findConnectionItem(objId)->isSelected());
}

void TestGraphCommands::deleteWithNothingSelectedLeavesNoEntry()
{
    SceneFixture f;
    f.add("Src");
    f.undo().push(new DeleteCommand(*f.pScene));
    QCOMPARE(f.undo().count(), 0);
    QCOMPARE(f.pModel->allNodeIds().size(), 1);
}

// Successive moves of one selection become a single history entry, so that a drag made of many
// small steps is undone at once.
void TestGraphCommands::movesOfTheSameSelectionMerge()
{
    SceneFixture f;
    const NodeId a = f.add("Src", QPointF(0, 0));
    const NodeId b = f.add("Add", QPointF(100, 0));
    const NodeId c = f.add("Sink", QPointF(200, 0));
    f.select({a, b, c});
    // 25 steps of (2, 1) add up to (50, 25), which takes b from (100, 0) to (150, 25).
    for (int i = 0; i < 25; ++i)
        f.undo().push(new MoveNodeCommand(*f.pScene, QPointF(2, 1)));
    QCOMPARE(f.undo().count(), 1);
    QCOMPARE(f.pos(b), QPointF(150, 25));
    QCOMPARE(f.item(b)->pos(), QPointF(150, 25));
    // A second drag of the same selection joins the first.
    f.undo().push(new MoveNodeCommand(*f.pScene, QPointF(-10, 0)));
    QCOMPARE(f.undo().count(), 1);
    // Another selection starts an entry of its own.
    f.select({a});
    f.undo().push(new MoveNodeCommand(*f.pScene, QPointF(0, 10)));
    QCOMPARE(f.undo().count(), 2);

    // The first undo takes back the last move of a alone, from (40, 35) to (40, 25). The second
    // takes back all 26 merged moves of the three nodes.
    f.undo().undo();
    f.undo().undo();
    QCOMPARE(f.pos(a), QPointF(0, 0));
    QCOMPARE(f.pos(b), QPointF(100, 0));
    QCOMPARE(f.pos(c), QPointF(200, 0));
}

void TestGraphCommands::clearGraphEmptiesTheHistory()
{
    SceneFixture f;
    const NodeId a = f.add("Src");
    f.undo().push(new CreateCommand(*f.pScene, "Sink", QPointF(100, 0)));
    f.select({a});
    f.undo().push(new MoveNodeCommand(*f.pScene, QPointF(5, 5)));
    // Starts at a node that is about to be removed, so clearGraph() has to end the pending
    // connection as well.
    f.pScene->beginPendingConnection({a, 0, InvalidNodeId, InvalidPortIndex});
    // The creation and the move are different commands and do not merge, so there is something to
    // clear.
    QCOMPARE(f.undo().count(), 2);

    f.pScene->clearGraph();
    QCOMPARE(f.undo().count(), 0);
    QVERIFY(!f.undo().canUndo() && !f.undo().canRedo());
    QVERIFY(f.pModel->allNodeIds().isEmpty());
    QVERIFY(!f.pScene->pendingConnection());
    // An empty scene also rules out a leftover item of the pending connection.
    QVERIFY(f.pScene->items().isEmpty());

    // The scene keeps following the model afterwards.
    const NodeId nNew = f.add("Src");
    QVERIFY(f.item(nNew));
}

// Supplies main() with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGraphCommands)
#include "tst_graphcommands.moc"

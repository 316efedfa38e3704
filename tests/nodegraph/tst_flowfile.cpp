// The flow file: the order it is written in, loading it back, the system
// parameter fnum, and files that are damaged or hostile. Flow files are
// shared between users and loaded at start-up: whatever they hold, a load
// must not crash, hang or leave the open graph half-replaced.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "graphfixture.h"
#include "logcapture.h"
#include "nodes/flowfile.h"
#include "nodes/graphjson.h"
#include "nodes/graphload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace QtNodes;

namespace {

// The id is put in as raw JSON, so a caller can pass "-1", "1e20" or a quoted text to make a
// damaged entry. Nothing is escaped: a note given here must not hold quotes or backslashes. An
// empty note leaves the key out, and RecordingNode::load() then sets no output.
QByteArray NodeText(const QByteArray &objId, const QByteArray &objModel, const QByteArray &objNote = QByteArray())
{
    QByteArray objText = "{\"id\": " + objId + ", \"internal-data\": {\"model-name\": \"" + objModel + "\"";
    if (!objNote.isEmpty())
        objText += ", \"note\": \"" + objNote + "\"";
    return objText + "}, \"position\": {\"x\": 1, \"y\": 2}}";
}

// All four values go in as raw JSON, which lets a row write a port as text or as 1e12. The key of
// the input node is spelt "intNodeId" in the format, and savedOrderIsFixed() holds the saved file
// to that spelling.
QByteArray ConnectionText(const QByteArray &objOut, const QByteArray &objOutPort, const QByteArray &objIn,
                          const QByteArray &objInPort)
{
    return "{\"outNodeId\": " + objOut + ", \"outPortIndex\": " + objOutPort + ", \"intNodeId\": " + objIn
         + ", \"inPortIndex\": " + objInPort + "}";
}

// Entries are joined unchecked, so an entry such as "7" yields a list item that is not an object.
// With empty lists the result is still a complete graph object.
QByteArray Graph(const QList<QByteArray> &objNodes, const QList<QByteArray> &objConnections = {})
{
    QByteArray objText = "{\"nodes\": [";
    for (int i = 0; i < objNodes.size(); ++i)
        objText += (i ? ", " : "") + objNodes.at(i);
    objText += "], \"connections\": [";
    for (int i = 0; i < objConnections.size(); ++i)
        objText += (i ? ", " : "") + objConnections.at(i);
    return objText + "]}";
}

// Nodes 0 and 3 are decimal sources ("5" and "6"), 1 a decimal sink, 2 a
// bit sink, 4 a relay with two decimal inputs.
QList<QByteArray> BaseNodes()
{
    return {NodeText("0", "Src", "5"), NodeText("1", "Sink"), NodeText("2", "BoolSink"), NodeText("3", "Src", "6"),
            NodeText("4", "Relay")};
}

// Keeps the order it is given, so callers pass sorted ids: 0, 1 and 2 give "0,1,2", and no ids
// give an empty text.
QString IdList(const QList<NodeId> &objIds)
{
    QStringList objTexts;
    for (NodeId nId : objIds)
        objTexts.append(QString::number(nId));
    return objTexts.join(',');
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot once per row of the slot with the
// same name plus "_data". Each test builds its own GraphFixture, so graphs and journals are not
// shared. What does carry over between tests is g_stSysPara, where the language is set once at the
// start and fnum is written by loads.
class TestFlowFile : public QObject
{
    Q_OBJECT

private slots:
    // The texts a load hands the user are compared in English.
    void initTestCase() { g_stSysPara.Language = 1; }

    // Nodes by ascending id, connections by (in node, in port, out node,
    // out port), whatever order they were made in.
    void savedOrderIsFixed()
    {
        GraphFixture f;
        QString strError;
        // The input breaks each sort key: node ids run 5, 1, 3, 2, 0, the connections of node 2
        // come before that of node 1, and its port 1 comes before port 0.
        QVERIFY(f.pModel->loadGraph(QJsonDocument::fromJson(Graph({NodeText("5", "Src"), NodeText("1", "Sink"),
                                                                    NodeText("3", "Src"), NodeText("2", "Relay"),
                                                                    NodeText("0", "Src")},
                                                                   {ConnectionText("0", "0", "2", "1"),
                                                                    ConnectionText("3", "0", "2", "0"),
                                                                    ConnectionText("5", "0", "1", "0")}))
                                        .object(),
                                    &strError));
        const QJsonObject objSaved = f.pModel->save();
        QStringList objNodeIds;
        for (const QJsonValue &objNode : objSaved.value("nodes").toArray())
            objNodeIds.append(QString::number(objNode.toObject().value("id").toInt()));
        QCOMPARE(objNodeIds, (QStringList{"0", "1", "2", "3", "5"}));
        QStringList objConnections;
        for (const QJsonValue &objEntry : objSaved.value("connections").toArray()) {
            const ConnectionId c = connectionIdFromJson(objEntry.toObject());
            objConnections.append(QString("%1:%2>%3:%4").arg(c.outNodeId).arg(c.outPortIndex).arg(c.inNodeId).arg(c.inPortIndex));
        }
        // Node 3 comes before node 0 here because its connection goes to the lower input port of
        // node 2; the input side is compared before the output side.
        QCOMPARE(objConnections, (QStringList{"5:0>1:0", "3:0>2:0", "0:0>2:1"}));
        // QJsonObject::keys() returns the keys sorted, so this checks which keys are written and
        // not where they stand in the file.
        QCOMPARE(objSaved.value("connections").toArray().first().toObject().keys(),
                 (QStringList{"inPortIndex", "intNodeId", "outNodeId", "outPortIndex"}));
    }

    // Saving, loading into a fresh graph and saving again gives the same
    // bytes, ids, positions and settings.
    void saveLoadSaveGivesTheSameBytes_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("empty graph") << QList<qint64>{} << QList<QPointF>{} << QStringList{};
        // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, so the file needs 17 significant
        // digits to bring it back exactly.
        QTest::newRow("fractional positions")
            << QList<qint64>{0, 1, 2}
            << QList<QPointF>{{12.25, -3.5}, {1e-7, 123456.789}, {0.1 + 0.2, -0.0}} << QStringList{"a", "", "c"};
        // 4000000000 is above the largest signed 32-bit number, 2147483647, but is a valid
        // unsigned node id. The ids column is qint64 so that it can hold such values.
        QTest::newRow("ids with gaps")
            << QList<qint64>{4000000000ll, 7, 0} << QList<QPointF>{{1, 2}, {3, 4}, {5, 6}} << QStringList{"", "", ""};
        // Quotes, a backslash and a line break have to be escaped when written and restored when
        // read.
        QTest::newRow("unicode settings")
            << QList<qint64>{3, 9} << QList<QPointF>{{-100, 100}, {0, 0}}
            << QStringList{QString::fromUtf8("温度 \"quoted\""), QString::fromUtf8("\\ back\nline")};
    }

    void saveLoadSaveGivesTheSameBytes()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QStringList, notes);
        GraphFixture f;
        QString strError;
        // Nodes are made with loadNode() and not with add(), since it takes the id from the JSON
        // while addNode() picks one itself. Even rows become sources and odd rows relays, so the
        // first node can always feed the second.
        for (int i = 0; i < ids.size(); ++i) {
            const QJsonObject objNode{{"id", ids.at(i)}, {"internal-data", QJsonObject{{"model-name", i % 2 ? "Relay" : "Src"}}}};
            QVERIFY(f.pModel->loadNode(false, objNode, &strError));
            f.pModel->setNodeData(NodeId(ids.at(i)), NodeRole::Position, positions.at(i));
            f.node(NodeId(ids.at(i)))->setNote(notes.at(i));
        }
        // Every relay fed from the first source, where there are both.
        if (ids.size() >= 2)
            f.link(NodeId(ids.at(0)), 0, NodeId(ids.at(1)), 1);
        // In f the notes were set after loading, so its sources have no output, while in g load()
        // turns a note into an output. The bytes can still agree because RecordingNode::save()
        // adds the note and not the outputs.
        const QByteArray objFirst = serializeGraph(*f.pModel);

        GraphFixture g;
        // The second fixture has its own registry and journal, so nothing but the bytes passes
        // from f to g.
        QVERIFY(loadGraphBytes(*g.pModel, objFirst).bLoaded);
        QCOMPARE(serializeGraph(*g.pModel), objFirst);
        QCOMPARE(g.sortedNodeIds(), f.sortedNodeIds());
        QCOMPARE(g.connectionTexts(), f.connectionTexts());
        for (int i = 0; i < ids.size(); ++i) {
            // The lookup goes by id and not by position in the list, as the file is written in
            // ascending id order while ids may be given in another, such as 4000000000, 7, 0.
            const NodeId nId = NodeId(ids.at(i));
            QCOMPARE(g.pModel->nodeData(nId, NodeRole::Position).toPointF(), positions.at(i));
            QCOMPARE(g.node(nId)->note(), notes.at(i));
            QCOMPARE(g.node(nId)->name(), f.node(nId)->name());
        }
    }

    // Loaded ids are kept, and later nodes never take one of them.
    void loadingRaisesTheNextId_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qint64>("next");
        QTest::newRow("largest 7") << QList<qint64>{2, 7, 5} << 8ll;
        QTest::newRow("0 and 1") << QList<qint64>{0, 1} << 2ll;
        QTest::newRow("nothing") << QList<qint64>{} << 0ll;
        // The id after 4294967294 would be 4294967295, which is kept for InvalidNodeId. The search
        // therefore starts over from the bottom, finds 0 taken and gives 1.
        QTest::newRow("largest valid id wraps to the first free one") << QList<qint64>{4294967294ll, 0} << 1ll;
    }

    void loadingRaisesTheNextId()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(qint64, next);
        QList<QByteArray> objNodes;
        for (qint64 nId : ids)
            objNodes.append(NodeText(QByteArray::number(nId), "Sink"));
        GraphFixture f;
        QVERIFY(loadGraphBytes(*f.pModel, Graph(objNodes)).bLoaded);
        // The id is widened to qint64 because QCOMPARE needs both sides to have the same type.
        QCOMPARE(qint64(f.pModel->addNode("Sink")), next);
    }

    void loadStoresTheNodeCountOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("fnum");
        QTest::newRow("empty object") << QByteArray("{}") << 0;
        QList<QByteArray> objTwelve;
        for (int i = 0; i < 12; ++i)
            objTwelve.append(NodeText(QByteArray::number(i), "Sink"));
        QTest::newRow("twelve nodes") << Graph(objTwelve) << 12;
        // Only one node is made: the second entry repeats id 1 and the third has a negative id.
        // The number stored is still the length of the list, 3.
        QTest::newRow("entries counted, skipped ones too")
            << Graph({NodeText("1", "Sink"), NodeText("1", "Sink"), NodeText("-4", "Sink")}) << 3;
    }

    void loadStoresTheNodeCountOfTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, fnum);
        // No row expects 99, so a load that failed to write fnum would show up, also in the row
        // that expects 0.
        g_stSysPara.fnum = 99;
        GraphFixture f;
        QVERIFY(loadGraphBytes(*f.pModel, file).bLoaded);
        QCOMPARE(int(g_stSysPara.fnum), fnum);
        // Editing and saving leave it alone.
        f.pModel->addNode("Sink");
        // The bytes are not needed; the call is made to see that saving does not change fnum.
        serializeGraph(*f.pModel);
        QCOMPARE(int(g_stSysPara.fnum), fnum);
    }

    // Nodes become ready only once every connection of the file has
    // delivered: a node that must not act while a file loads sees its
    // input with the flag still false.
    void loadedInputsReceiveTheirValueBeforeReady()
    {
        GraphFixture f;
        // The note "5" becomes the source's output while its node is loaded, so there is a value
        // to deliver once the connection is made.
        QVERIFY(loadGraphBytes(*f.pModel, Graph({NodeText("0", "Src", "5"), NodeText("1", "Sink")},
                                                {ConnectionText("0", "0", "1", "0")}))
                    .bLoaded);
        // The label before the dot is empty because nodes read from a file have none until a test
        // sets it.
        QCOMPARE(f.pJournal->objArrivals, QStringList{".0=5"});
        QCOMPARE(f.pJournal->objReadyAtArrival, QVector<bool>{false});
        QVERIFY(f.node(0)->isReady());
        QVERIFY(f.node(1)->isReady());
        // Nodes loaded on their own (paste, undo) are ready at once.
        QString strError;
        QVERIFY(f.pModel->loadNode(false, QJsonDocument::fromJson(NodeText("5", "Sink")).object(), &strError));
        QVERIFY(f.node(5)->isReady());
    }

    // Whatever order the file lists its connections in, each delivers its
    // source's value once while the file loads, and every input ends with it.
    void everyConnectionDeliversOnceWhileLoading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("arrivals");
        QTest::addColumn<QString>("endValue");
        QList<QByteArray> objNodes{NodeText("0", "Src", "7")};
        QList<QByteArray> objAlong;
        QList<QByteArray> objAgainst;
        // Builds 200 relays behind one source. Connection i runs from node i - 1 to node i, so 200
        // connections should give exactly 200 arrivals, one per relay.
        for (int i = 1; i <= 200; ++i) {
            objNodes.append(NodeText(QByteArray::number(i), "Relay"));
            objAlong.append(ConnectionText(QByteArray::number(i - 1), "0", QByteArray::number(i), "0"));
        }
        // The same chain with the ids running against the flow: 0 feeds 200, 200 feeds 199, ...
        objAgainst.append(ConnectionText("0", "0", "200", "0"));
        // Runs from 200 down to 2, which makes 199 connections; with the one from the source there
        // are again 200.
        for (int i = 200; i > 1; --i)
            objAgainst.append(ConnectionText(QByteArray::number(i), "0", QByteArray::number(i - 1), "0"));
        QTest::newRow("chain along the ids") << Graph(objNodes, objAlong) << 200 << "7";
        QTest::newRow("chain against the ids") << Graph(objNodes, objAgainst) << 200 << "7";
        QList<QByteArray> objReversed = objAgainst;
        // Lists the connection furthest from the source first. Made in just that order, relays
        // would pass on empty values first and the real one later, which would give more arrivals
        // than connections.
        std::reverse(objReversed.begin(), objReversed.end());
        QTest::newRow("listed from the end") << Graph(objNodes, objReversed) << 200 << "7";
        // Node 3 is reached by two paths, through nodes 1 and 2, and is listed before either of
        // them has its value. Four connections still have to give four arrivals.
        QTest::newRow("diamond")
            << Graph({NodeText("0", "Src", "7"), NodeText("1", "Relay"), NodeText("2", "Relay"), NodeText("3", "Relay")},
                     {ConnectionText("2", "0", "3", "1"), ConnectionText("1", "0", "3", "0"),
                      ConnectionText("0", "0", "2", "0"), ConnectionText("0", "0", "1", "0")})
            << 4 << "7";
    }

    void everyConnectionDeliversOnceWhileLoading()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, arrivals);
        QFETCH(QString, endValue);
        GraphFixture f;
        QVERIFY(loadGraphBytes(*f.pModel, file).bLoaded);
        // The count catches repeated deliveries, which the end values below would not show, since
        // a relay ends with the last value whatever came before.
        QCOMPARE(f.pJournal->objArrivals.size(), arrivals);
        // Each node in these rows is a source or a relay and so has an output 0; a sink would
        // answer with an empty text and fail.
        for (NodeId nId : f.pModel->allNodeIds())
            QCOMPARE(f.node(nId)->outputData(0), endValue);
    }

    void positionsReadWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QPointF>("expected");
        // The position text is pasted straight after the internal data, which is why the other
        // rows start with a comma and this one is empty.
        QTest::newRow("missing") << QByteArray() << true << QPointF(0, 0);
        QTest::newRow("x only") << QByteArray(", \"position\": {\"x\": 3}") << true << QPointF(3, 0);
        // Numbers written as text are not converted; each coordinate falls back to 0.
        QTest::newRow("texts") << QByteArray(", \"position\": {\"x\": \"3\", \"y\": \"4\"}") << true << QPointF(0, 0);
        QTest::newRow("not an object") << QByteArray(", \"position\": [3, 4]") << true << QPointF(0, 0);
        QTest::newRow("huge") << QByteArray(", \"position\": {\"x\": 1e300, \"y\": -1e300}") << true << QPointF(1e300, -1e300);
        // 1e999 does not fit a double. Unlike the wrong types above, which read as 0, it makes the
        // load fail and leaves no node behind.
        QTest::newRow("beyond double refused") << QByteArray(", \"position\": {\"x\": 1e999, \"y\": 5}") << false << QPointF();
    }

    void positionsReadWithDefaults()
    {
        QFETCH(QByteArray, position);
        QFETCH(bool, loaded);
        QFETCH(QPointF, expected);
        GraphFixture f;
        const QByteArray objFile = "{\"nodes\": [{\"id\": 0, \"internal-data\": {\"model-name\": \"Sink\"}" + position + "}]}";
        // Takes in the warnings this load may write; they are not checked here.
        LogCapture objLog;
        QCOMPARE(loadGraphBytes(*f.pModel, objFile).bLoaded, loaded);
        if (loaded)
            QCOMPARE(f.pModel->nodeData(0, NodeRole::Position).toPointF(), expected);
        else
            QVERIFY(!f.pModel->nodeExists(0));
    }

    // Damaged and hostile files: what is loaded, what is skipped with a log
    // line, and which files are refused as a whole.
    void damagedFilesAreLoadedSafely_data()
    {
        // In each row "nodes" is the sorted id list as IdList() writes it, "skipLines" counts the
        // items left out, and "error" is a part of the error text. An empty "error" in a refused
        // row only asks that there is some error text.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QStringList>("connections");
        QTest::addColumn<int>("skipLines");
        QTest::addColumn<QString>("error");

        // Whole files
        QTest::newRow("empty file") << QByteArray() << true << "" << QStringList{} << 0 << "";
        QTest::newRow("blank file") << QByteArray(" \n\t\n") << true << "" << QStringList{} << 0 << "";
        QTest::newRow("not JSON") << QByteArray("{\"nodes\": [") << false << "" << QStringList{} << 0 << "not valid JSON";
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and the row would repeat the empty file.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{", 4) << false << "" << QStringList{} << 0 << "not valid JSON";
        QTest::newRow("JSON array") << QByteArray("[{\"nodes\": []}]") << false << "" << QStringList{} << 0 << "no flow graph";
        QTest::newRow("JSON text") << QByteArray("\"nodes\"") << false << "" << QStringList{} << 0 << "";
        // Qt's JSON reader limits how deep it nests, so 100000 open brackets come back as a parse
        // error and do not use up the stack.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << false << "" << QStringList{} << 0 << "not valid JSON";
        QTest::newRow("empty object") << QByteArray("{}") << true << "" << QStringList{} << 0 << "";
        QTest::newRow("nodes not an array") << QByteArray("{\"nodes\": 5, \"connections\": {}}") << true << "" << QStringList{} << 0 << "";

        // Nodes
        QTest::newRow("unknown model") << Graph({NodeText("0", "Src"), NodeText("1", "Ghost"), NodeText("2", "Sink")})
                                       << false << "" << QStringList{} << 0 << "names a node type that does not exist: Ghost";
        // Model names are compared with their case, so "sink" does not find "Sink", and one
        // unknown name refuses the whole file.
        QTest::newRow("model name in other case") << Graph({NodeText("0", "sink")}) << false << "" << QStringList{} << 0
                                                  << "names a node type that does not exist: sink";
        QTest::newRow("node entry not an object") << QByteArray("{\"nodes\": [5]}") << false << "" << QStringList{} << 0
                                                  << "A node of the flow file names no node type.";
        QTest::newRow("no internal data") << QByteArray("{\"nodes\": [{\"id\": 0}]}") << false << "" << QStringList{} << 0
                                          << "A node of the flow file names no node type.";
        // A missing id is not a fault but reads as 0, unlike a missing key in a connection, which
        // gets the connection left out.
        QTest::newRow("missing id reads 0") << QByteArray("{\"nodes\": [{\"internal-data\": {\"model-name\": \"Sink\"}}]}")
                                            << true << "0" << QStringList{} << 0 << "";
        QTest::newRow("id as text reads 0") << Graph({NodeText("\"7\"", "Sink")}) << true << "0" << QStringList{} << 0 << "";
        QTest::newRow("negative id") << Graph({NodeText("-1", "Sink"), NodeText("1", "Sink")}) << true << "1" << QStringList{} << 1 << "";
        // 4294967295 is the value of InvalidNodeId, so a node must not be given it. The largest id
        // accepted is one less, as a later row shows.
        QTest::newRow("the invalid id") << Graph({NodeText("4294967295", "Sink")}) << true << "" << QStringList{} << 1 << "";
        // Cut to 32 bits, 4294967296 would become 0 and the node would turn up under a wrong id,
        // so the range has to be checked on the wider number.
        QTest::newRow("id beyond 32 bits") << Graph({NodeText("4294967296", "Sink")}) << true << "" << QStringList{} << 1 << "";
        QTest::newRow("huge id") << Graph({NodeText("1e20", "Sink")}) << true << "" << QStringList{} << 1 << "";
        QTest::newRow("fractional id") << Graph({NodeText("1.5", "Sink")}) << true << "" << QStringList{} << 1 << "";
        QTest::newRow("largest valid id") << Graph({NodeText("4294967294", "Sink")}) << true << "4294967294" << QStringList{} << 0 << "";
        // The first node keeps the id and the second entry is left out, which counts as one skip
        // and does not refuse the file.
        QTest::newRow("duplicate id") << Graph({NodeText("3", "Src", "first"), NodeText("3", "Sink")}) << true << "3"
                                      << QStringList{} << 1 << "";

        // Connections, on nodes 0 to 4
        const QString strBase = "0,1,2,3,4";
        QTest::newRow("good connection") << Graph(BaseNodes(), {ConnectionText("0", "0", "1", "0")}) << true << strBase
                                         << QStringList{"0:0>1:0"} << 0 << "";
        // An exact repeat is passed over without a log line, as the graph already holds what it
        // asks for. A different source for the same input is counted as skipped, as in the row
        // "input already fed".
        QTest::newRow("listed twice") << Graph(BaseNodes(), {ConnectionText("0", "0", "1", "0"), ConnectionText("0", "0", "1", "0")})
                                      << true << strBase << QStringList{"0:0>1:0"} << 0 << "";
        QTest::newRow("node missing") << Graph(BaseNodes(), {ConnectionText("9", "0", "1", "0")}) << true << strBase
                                      << QStringList{} << 1 << "";
        QTest::newRow("port -1") << Graph(BaseNodes(), {ConnectionText("0", "-1", "1", "0")}) << true << strBase
                                 << QStringList{} << 1 << "";
        // The entry is written out by hand because ConnectionText() always writes all four keys;
        // "inPortIndex" is the one missing here.
        QTest::newRow("key missing") << Graph(BaseNodes(), {"{\"outNodeId\": 0, \"outPortIndex\": 0, \"intNodeId\": 1}"})
                                     << true << strBase << QStringList{} << 1 << "";
        QTest::newRow("output out of range") << Graph(BaseNodes(), {ConnectionText("0", "1", "1", "0")}) << true << strBase
                                             << QStringList{} << 1 << "";
        // A relay has inputs 0 and 1, so 2 is the first index past the end.
        QTest::newRow("input out of range") << Graph(BaseNodes(), {ConnectionText("0", "0", "4", "2")}) << true << strBase
                                            << QStringList{} << 1 << "";
        QTest::newRow("huge port") << Graph(BaseNodes(), {ConnectionText("0", "1e12", "1", "0")}) << true << strBase
                                   << QStringList{} << 1 << "";
        QTest::newRow("port as text") << Graph(BaseNodes(), {ConnectionText("0", "0", "1", "\"0\"")}) << true << strBase
                                      << QStringList{} << 1 << "";
        // Node 0 gives a decimal and node 2 takes a bool. Loading does not compare the types, so
        // that a saved graph comes back with the connections it had.
        QTest::newRow("types differ: made as the file has it")
            << Graph(BaseNodes(), {ConnectionText("0", "0", "2", "0")}) << true << strBase << QStringList{"0:0>2:0"} << 0 << "";
        // The connection listed first keeps the input; the later one from node 3 is left out.
        QTest::newRow("input already fed")
            << Graph(BaseNodes(), {ConnectionText("0", "0", "1", "0"), ConnectionText("3", "0", "1", "0")}) << true << strBase
            << QStringList{"0:0>1:0"} << 1 << "";
        QTest::newRow("node to itself") << Graph(BaseNodes(), {ConnectionText("4", "0", "4", "1")}) << true << strBase
                                        << QStringList{} << 1 << "";
        QTest::newRow("entry not an object") << Graph(BaseNodes(), {"7"}) << true << strBase << QStringList{} << 1 << "";
        // The second node 0 is left out, so the connection now finds only the source, at both of
        // its ends, and is left out as well. That makes two skips.
        QTest::newRow("to a skipped node")
            << Graph({NodeText("0", "Src"), NodeText("0", "Sink")}, {ConnectionText("0", "0", "0", "0")}) << true << "0"
            << QStringList{} << 2 << "";
    }

    void damagedFilesAreLoadedSafely()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loaded);
        QFETCH(QString, nodes);
        QFETCH(QStringList, connections);
        QFETCH(int, skipLines);
        QFETCH(QString, error);
        GraphFixture f;
        LogCapture objLog;
        const FlowLoadResult objResult = loadGraphBytes(*f.pModel, file);
        QCOMPARE(objResult.bLoaded, loaded);
        QVERIFY2(objResult.strError.contains(error), qPrintable(objResult.strError));
        // Ties the two parts of the result together: there is an error text exactly when the load
        // failed.
        QCOMPARE(objResult.strError.isEmpty(), loaded);
        QCOMPARE(IdList(f.sortedNodeIds()), nodes);
        QCOMPARE(f.connectionTexts(), connections);
        // The pattern takes in the log lines for nodes and those for connections, so the total can
        // be compared with the two lists of left-out items below.
        QCOMPARE(objLog.count("^Flow (node skipped|connection)"), skipLines);
        // Every item skipped is one the user is told of.
        QCOMPARE(objResult.objLeftOut.lstNodes.size() + objResult.objLeftOut.lstConnections.size(), skipLines);
        // The error text is escaped because it can hold characters that mean something in a
        // pattern, such as the brackets around the parser's message.
        if (!loaded)
            QCOMPARE(objLog.count("^Flow file not loaded: " + QRegularExpression::escape(objResult.strError)), 1);
        // Whatever was loaded is made ready and the graph still works.
        for (NodeId nId : f.pModel->allNodeIds())
            QVERIFY(f.node(nId)->isReady());
        QVERIFY(f.pModel->addNode("Sink") != InvalidNodeId);
    }

    // A file that fails leaves the graph as it was: the nodes it added are
    // removed again (announced, so the scene follows), nothing else is touched.
    void failedLoadLeavesTheOpenGraphAsItWas_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("deletedSignals");
        // Nodes 10 and 11 exist by the time node 12 names an unknown kind, so two deletions are
        // announced. The connection between them must never have been made.
        QTest::newRow("unknown model after two nodes")
            << Graph({NodeText("10", "Src"), NodeText("11", "Sink"), NodeText("12", "Ghost")},
                     {ConnectionText("10", "0", "11", "0")})
            << 2;
        // The text ends inside a node, so parsing fails before any node is made and there is
        // nothing to take back.
        QTest::newRow("not JSON") << QByteArray("{\"nodes\": [{\"id\": 10") << 0;
        QTest::newRow("array") << QByteArray("[]") << 0;
    }

    void failedLoadLeavesTheOpenGraphAsItWas()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, deletedSignals);
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        const NodeId b = f.add("Sink", "B");
        f.node(a)->setOutput(0, "4");
        f.link(a, 0, b, 0);
        // Taken after the graph is complete, so that comparing the bytes afterwards covers nodes,
        // positions, settings and connections together.
        const QByteArray objBefore = serializeGraph(*f.pModel);
        // Building the graph has already delivered a value to B. Clearing the list makes any entry
        // found later one that the failed load caused.
        f.pJournal->objArrivals.clear();
        QSignalSpy objDeleted(f.pModel.get(), &AbstractGraphModel::nodeDeleted);
        QSignalSpy objConnected(f.pModel.get(), &AbstractGraphModel::connectionCreated);
        LogCapture objLog;
        QVERIFY(!loadGraphBytes(*f.pModel, file).bLoaded);
        QCOMPARE(serializeGraph(*f.pModel), objBefore);
        QCOMPARE(objDeleted.size(), deletedSignals);
        QCOMPARE(objConnected.size(), 0);
        QCOMPARE(f.pJournal->objArrivals, QStringList{});
        // The count falls only in the destructor, so 2 shows that the nodes taken back were
        // destroyed and not merely removed from the graph.
        QCOMPARE(f.pJournal->nAlive, 2);
    }

    // A node read on its own (paste, undo) never replaces one already in the graph.
    void loadNodeNeverReplacesANode()
    {
        // In an empty graph the first id given out is 0, so A is node 0 and the entry loaded below
        // asks for the same id.
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        f.link(a, 0, f.add("Sink", "B"), 0);
        RecordingNode *pBefore = f.node(a);
        QSignalSpy objCreated(f.pModel.get(), &AbstractGraphModel::nodeCreated);
        QString strError;
        LogCapture objLog;
        // A taken id is no error to the caller: loadNode() returns true, makes nothing and leaves
        // a warning.
        QVERIFY(f.pModel->loadNode(false, QJsonDocument::fromJson(NodeText("0", "Sink")).object(), &strError));
        // Compares the pointers, since an equal name alone would not show that the node object
        // itself is still the old one.
        QCOMPARE(f.node(a), pBefore);
        QCOMPARE(f.node(a)->name(), QString("Src"));
        QCOMPARE(objCreated.size(), 0);
        QCOMPARE(objLog.count("already in use"), 1);
        QCOMPARE(f.connectionTexts(), QStringList{"0:0>1:0"});
    }

    // Thousands of damaged copies of a good file, from a fixed seed: none
    // crashes, and whatever loads is a graph the editor can trust: every
    // connection joins two different nodes through ports they have, into an
    // input fed only by it, and every node is ready.
    void damagedCopiesNeverLoadAnInconsistentGraph()
    {
        // The good file joins both data types and has a chain through two relays, 0 to 4 to 5 to
        // 1, so damage can hit many kinds of references.
        const QByteArray objGood = Graph(BaseNodes() + QList<QByteArray>{NodeText("5", "Relay"), NodeText("6", "SrcBool")},
                                         {ConnectionText("0", "0", "4", "0"), ConnectionText("3", "0", "4", "1"),
                                          ConnectionText("4", "0", "5", "0"), ConnectionText("5", "0", "1", "0"),
                                          ConnectionText("6", "0", "2", "0")});
        // Only characters common in such a file are used, so that a fair share of the edited
        // copies still parses.
        const QByteArray objAlphabet = "{}[],:\"-0123456789e.ntrfalsu ";
        // A fixed seed gives the same 3000 files on each run, so a failing one can be produced
        // again.
        QRandomGenerator objRandom(20261214u);
        int nLoaded = 0;
        for (int nCase = 0; nCase < 3000; ++nCase) {
            QByteArray objFile = objGood;
            // bounded(4) gives 0 to 3, hence one to four edits. The loop below also stops once the
            // file is empty, because there is no position left to pick.
            const int nEdits = 1 + objRandom.bounded(4);
            for (int e = 0; e < nEdits && !objFile.isEmpty(); ++e) {
                const int nPos = objRandom.bounded(objFile.size());
                // Half of the edits replace one byte, the other half take out a run of 1 to 12
                // bytes. A run that reaches past the end is cut off there by QByteArray::remove().
                if (objRandom.bounded(2) == 0)
                    objFile[nPos] = objAlphabet.at(objRandom.bounded(objAlphabet.size()));
                else
                    objFile.remove(nPos, 1 + objRandom.bounded(12));
            }
            GraphFixture f;
            LogCapture objLog;
            const FlowLoadResult objResult = loadGraphBytes(*f.pModel, objFile);
            if (!objResult.bLoaded) {
                // The graph was empty before, so a refused file must leave it empty. Here and
                // below the file text is given as the failure message, to show which copy did it.
                QVERIFY2(f.pModel->allNodeIds().isEmpty(), objFile.constData());
                continue;
            }
            ++nLoaded;
            QSet<QPair<NodeId, PortIndex>> objFed;
            for (NodeId nId : f.pModel->allNodeIds()) {
                QVERIFY(f.node(nId)->isReady());
                for (const ConnectionId &c : f.pModel->allConnectionIds(nId)) {
                    // Has to come before the port checks, which look up both nodes and use the
                    // pointers without testing them.
                    QVERIFY2(f.pModel->nodeExists(c.outNodeId) && f.pModel->nodeExists(c.inNodeId), objFile.constData());
                    QVERIFY(c.outNodeId != c.inNodeId);
                    QVERIFY(c.outPortIndex < f.node(c.outNodeId)->portCount(PortType::Out));
                    QVERIFY(c.inPortIndex < f.node(c.inNodeId)->portCount(PortType::In));
                    // A connection can be listed at both of its nodes. It is counted only at its
                    // input node, as it would otherwise seem to feed the same input twice.
                    if (c.inNodeId != nId)
                        continue;
                    QVERIFY2(!objFed.contains({c.inNodeId, c.inPortIndex}), objFile.constData());
                    objFed.insert({c.inNodeId, c.inPortIndex});
                }
            }
        }
        // Edits copy no text around: Qt's JSON reader leaks what it read of an
        // object that repeats a key. The mix is meaningful only when both
        // outcomes occur often.
        QVERIFY(nLoaded > 100);
        QVERIFY(nLoaded < 2900);
    }

    // What checkConnection refuses, for the clipboard as for files.
    void checkConnectionNamesTheFault_data()
    {
        // The four numbers are output node, output port, input node and input port, in the order
        // in which ConnectionId is filled below.
        QTest::addColumn<QList<qint64>>("connection");
        QTest::addColumn<bool>("matchTypes");
        QTest::addColumn<QString>("fault");
        QTest::newRow("acceptable") << QList<qint64>{0, 0, 1, 0} << true << "";
        QTest::newRow("no output node") << QList<qint64>{8, 0, 1, 0} << true << "no output node 8";
        QTest::newRow("no input node") << QList<qint64>{0, 0, 8, 0} << true << "no input node 8";
        // Input 0 of node 4 is also fed already in this graph, so the row shows in addition that
        // joining a node to itself is the fault that gets named.
        QTest::newRow("itself") << QList<qint64>{4, 0, 4, 0} << true << "joins node 4 to itself";
        QTest::newRow("output index") << QList<qint64>{0, 3, 1, 0} << true << "node 0 has no output 3";
        // The largest 32-bit value must be refused as an index like any other; adding 1 to it in a
        // check would wrap to 0.
        QTest::newRow("input index") << QList<qint64>{0, 0, 1, 4294967295ll} << true << "node 1 has no input 4294967295";
        QTest::newRow("types") << QList<qint64>{0, 0, 2, 0} << true << "data types differ (decimal, bool)";
        // The same connection as in the row before, accepted once types are not compared, which is
        // how files are loaded.
        QTest::newRow("types, not matched") << QList<qint64>{0, 0, 2, 0} << false << "";
        // The file loaded in the test already joins node 0 to this input. The next row shows that
        // leaving out the type check does not leave out this one.
        QTest::newRow("fed") << QList<qint64>{3, 0, 4, 0} << true << "input 0 of node 4 is already fed";
        QTest::newRow("fed, types not matched") << QList<qint64>{3, 0, 4, 0} << false << "input 0 of node 4 is already fed";
    }

    void checkConnectionNamesTheFault()
    {
        QFETCH(QList<qint64>, connection);
        QFETCH(bool, matchTypes);
        QFETCH(QString, fault);
        GraphFixture f;
        QVERIFY(loadGraphBytes(*f.pModel, Graph(BaseNodes(), {ConnectionText("0", "0", "4", "0")})).bLoaded);
        const ConnectionId c{NodeId(connection.at(0)), PortIndex(connection.at(1)), NodeId(connection.at(2)),
                             PortIndex(connection.at(3))};
        QString strFault;
        QCOMPARE(f.pModel->checkConnection(c, &strFault, matchTypes), fault.isEmpty());
        // The text may say more than the row asks for. As an empty text is contained in any other,
        // the next line also checks that an accepted connection sets no fault.
        QVERIFY2(strFault.contains(fault), qPrintable(strFault));
        QCOMPARE(strFault.isEmpty(), fault.isEmpty());
    }

    // The reasons a file is refused are the user's texts, in the language
    // chosen, each with what it is about.
    void loadFailuresSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("tail");
        // Language 0 is Chinese and 1 is English. The tag in front keeps the row names of the two
        // rounds apart.
        for (int nLanguage : {0, 1}) {
            const QByteArray objTag = nLanguage == 0 ? "zh: " : "en: ";
            // The tail is where the parser stopped and what it reported: the text is 11 characters
            // long and ends inside the array.
            QTest::newRow(objTag + "not JSON") << nLanguage << QByteArray("{\"nodes\": [") << 1139 << "11 (unterminated array)";
            QTest::newRow(objTag + "not an object") << nLanguage << QByteArray("[]") << 1140 << "";
            QTest::newRow(objTag + "unknown node type") << nLanguage << Graph({NodeText("0", "Ghost")}) << 1141 << "Ghost";
            QTest::newRow(objTag + "no node type") << nLanguage << QByteArray("{\"nodes\": [{\"id\": 0}]}") << 1142 << "";
        }
    }

    void loadFailuresSpeakTheUsersLanguage()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, file);
        QFETCH(int, message);
        QFETCH(QString, tail);
        g_stSysPara.Language = language;
        GraphFixture f;
        LogCapture objLog;
        const FlowLoadResult objResult = loadGraphBytes(*f.pModel, file);
        // Set back before the checks, because a failing QVERIFY or QCOMPARE returns at once and
        // would leave the later tests in the wrong language.
        g_stSysPara.Language = 1;
        QVERIFY(!objResult.bLoaded);
        // Compared as a whole: the message in the language asked for, followed directly by the
        // tail. Message 1139 with tail "11 (unterminated array)" is one example.
        QCOMPARE(objResult.strError, GetMsgTextIn(message, language) + tail);
    }

    // What a load leaves out is told to the user once, with how many items
    // and which (the first few of a long list).
    void leftOutItemsAreNamedForTheUser_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QStringList>("connections");
        QTest::addColumn<QString>("text");
        // The connection joins a decimal to a bool, so this also shows that differing types do not
        // count as left out.
        QTest::newRow("nothing left out") << Graph(BaseNodes(), {ConnectionText("0", "0", "2", "0")}) << QStringList{}
                                          << QStringList{} << "";
        QTest::newRow("a repeated node id")
            << Graph(BaseNodes() + QList<QByteArray>{NodeText("3", "Sink")}) << QStringList{"3"} << QStringList{}
            << "Nodes: 1 (3)";
        // Node 49 does not exist, and node 4 has only inputs 0 and 1. Left-out connections are
        // listed in the order of the file.
        QTest::newRow("connections to a missing node and port")
            << Graph(BaseNodes(), {ConnectionText("49", "0", "1", "0"), ConnectionText("0", "0", "4", "7")})
            << QStringList{} << QStringList{"49:0 -> 1:0", "0:0 -> 4:7"}
            << "Connections: 2 (49:0 -> 1:0, 0:0 -> 4:7)";
        QList<QByteArray> objMany;
        QStringList objManyTexts;
        // Makes ten connections from nodes 50 to 59, none of which are in the graph, to go past
        // the number of items the text spells out.
        for (int i = 0; i < 10; ++i) {
            objMany.append(ConnectionText(QByteArray::number(50 + i), "0", "1", "0"));
            objManyTexts.append(QString("%1:0 -> 1:0").arg(50 + i));
        }
        // The text names the first eight connections and ends the list with "...", but still gives
        // the full count of 10. The result itself keeps all ten, as objManyTexts expects.
        QTest::newRow("both kinds, a long list cut short")
            << Graph(BaseNodes() + QList<QByteArray>{NodeText("-1", "Sink")}, objMany) << QStringList{"-1"}
            << objManyTexts
            << "Nodes: 1 (-1); Connections: 10 (50:0 -> 1:0, 51:0 -> 1:0, 52:0 -> 1:0, 53:0 -> 1:0, 54:0 -> 1:0, "
               "55:0 -> 1:0, 56:0 -> 1:0, 57:0 -> 1:0, ...)";
    }

    void leftOutItemsAreNamedForTheUser()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, connections);
        QFETCH(QString, text);
        GraphFixture f;
        LogCapture objLog;
        const FlowLoadResult objResult = loadGraphBytes(*f.pModel, file);
        // Items left out do not make a load fail, so the result counts as loaded in each row.
        QVERIFY(objResult.bLoaded);
        QCOMPARE(objResult.objLeftOut.lstNodes, nodes);
        QCOMPARE(objResult.objLeftOut.lstConnections, connections);
        QCOMPARE(leftOutText(objResult.objLeftOut), text);
    }

    // A large flow loads in slices between turns of the event loop: however
    // it is cut, it ends as the load at once does (the same graph, values,
    // left-out items, failure), and no node is ready before the last slice.
    void loadInSlicesEndsAsOneLoad_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("sliceItems");
        QList<QByteArray> objChain{NodeText("0", "Src", "7")};
        QList<QByteArray> objAgainst{ConnectionText("0", "0", "200", "0")};
        // The chain is the one from everyConnectionDeliversOnceWhileLoading(), with ids against
        // the flow, so that the order of delivery cannot simply follow the ids.
        for (int i = 1; i <= 200; ++i)
            objChain.append(NodeText(QByteArray::number(i), "Relay"));
        for (int i = 200; i > 1; --i)
            objAgainst.append(ConnectionText(QByteArray::number(i), "0", QByteArray::number(i - 1), "0"));
        // Three items are left out: the second node 3, the connection from missing node 49, and
        // the one from node 3 into an input that node 0 already feeds.
        const QByteArray objLeftOut = Graph(BaseNodes() + QList<QByteArray>{NodeText("3", "Sink")},
                                            {ConnectionText("0", "0", "4", "0"), ConnectionText("49", "0", "1", "0"),
                                             ConnectionText("3", "0", "4", "0"), ConnectionText("4", "0", "1", "0")});
        // The unknown kind comes after five good nodes, so with small slices the load fails in a
        // later slice and has to take back nodes made in earlier ones.
        const QByteArray objFailing =
            Graph(BaseNodes() + QList<QByteArray>{NodeText("12", "Ghost")}, {ConnectionText("0", "0", "4", "0")});
        // With 1 the load is cut as finely as it can be, and 50 leaves several slices for the long
        // chain.
        for (int nItems : {1, 3, 50}) {
            QTest::addRow("chain against the ids, %d a slice", nItems) << Graph(objChain, objAgainst) << nItems;
            QTest::addRow("items left out, %d a slice", nItems) << objLeftOut << nItems;
            QTest::addRow("unknown model, %d a slice", nItems) << objFailing << nItems;
        }
    }

    void loadInSlicesEndsAsOneLoad()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, sliceItems);
        LogCapture objLog;
        GraphFixture objAtOnce;
        // The load at once is the yardstick: each comparison further down is against this result
        // or this graph.
        const FlowLoadResult objOnce = loadGraphBytes(*objAtOnce.pModel, file);

        GraphFixture f;
        QJsonObject objGraph;
        QString strError;
        // Parsing is done here in one go, before the slices; GraphLoad starts from the finished
        // object.
        QVERIFY(readGraphObject(file, objGraph, strError));
        GraphLoad objLoad(*f.pModel, objGraph);
        int nSlices = 0;
        // Each turn stands for one slice between two turns of the event loop. The state leaves
        // Running both when the load succeeds and when it fails, so the failing rows end here as
        // well.
        while (objLoad.state() == GraphLoad::State::Running) {
            int nItems = 0;
            // The function given to run() says when to stop. It returns false for its first
            // sliceItems calls and true on the next: with 3, the counts 0, 1 and 2 pass and 3
            // stops. The count starts again for each slice.
            objLoad.run([&nItems, sliceItems] { return nItems++ == sliceItems; });
            ++nSlices;
            // Nodes become ready only once every connection is made.
            const QList<NodeId> lstIds = f.sortedNodeIds();
            const bool bAnyReady =
                std::any_of(lstIds.begin(), lstIds.end(), [&f](NodeId nId) { return f.node(nId)->isReady(); });
            // Making the nodes ready can itself be spread over slices, so a ready node is allowed
            // while the load still runs, but only if the connections are already complete.
            if (objLoad.state() == GraphLoad::State::Running && bAnyReady)
                QCOMPARE(f.connectionTexts(), objAtOnce.connectionTexts());
        }
        // Shows that the load really gives way between items; a load that ignored the stop
        // function would finish in one slice and pass all the comparisons below.
        if (sliceItems == 1)
            QVERIFY(nSlices > 5);
        // Called only after the loop, when the load has ended, and gives the same kind of result
        // as loadGraphBytes().
        const FlowLoadResult objSliced = reportGraphLoad(objLoad);
        QCOMPARE(objSliced.bLoaded, objOnce.bLoaded);
        QCOMPARE(objSliced.strError, objOnce.strError);
        QCOMPARE(objSliced.objLeftOut.lstNodes, objOnce.objLeftOut.lstNodes);
        QCOMPARE(objSliced.objLeftOut.lstConnections, objOnce.objLeftOut.lstConnections);
        QCOMPARE(serializeGraph(*f.pModel), serializeGraph(*objAtOnce.pModel));
        // Compares the arrivals with their order and repeats, so cutting the load must neither
        // change the order of delivery nor deliver a value twice.
        QCOMPARE(f.pJournal->objArrivals, objAtOnce.pJournal->objArrivals);
        for (NodeId nId : f.pModel->allNodeIds())
            QVERIFY(f.node(nId)->isReady());
    }
};

// Runs with a QCoreApplication and needs no display, which is enough because the recording nodes
// have no widget.
QTEST_GUILESS_MAIN(TestFlowFile)
#include "tst_flowfile.moc"

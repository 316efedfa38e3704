// The node model base and registry, and the graph model: ids, connections,
// the depth-first delivery of values, port renumbering and the loop bound.

#include "graphfixture.h"
#include "logcapture.h"
#include "nodes/styleset.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstdlib>
#include <functional>

#include <pthread.h>

using namespace QtNodes;

namespace {

// A node type that keeps every operation of the base it may keep.
class BareNode : public NodeDelegateModel
{
public:
    QString caption() const override { return "Bare"; }
    QString name() const override { return "Bare"; }
    // In and Out both report three ports, so asking for output 0, 1 or 2 stays in range; None has
    // to report zero.
    unsigned int portCount(PortType enPortType) const override { return enPortType == PortType::None ? 0 : 3; }
    NodeDataType dataType(PortType, PortIndex) const override { return NodeDataType{"decimal", "Decimal"}; }
    // An incoming value is dropped without announcing an output, so what the base answers
    // afterwards is its own default.
    void setInputData(const QString &, PortIndex) override {}
    QWidget *embeddedWidget() override { return nullptr; }
};

// Turns ids into text so that a whole sequence can be compared with a QStringList column and
// printed when it differs. The ids 0, 1, InvalidNodeId, 2 become "0", "1", "invalid", "2".
QStringList Texts(const QList<NodeId> &objIds)
{
    QStringList objTexts;
    for (NodeId nId : objIds)
        objTexts.append(nId == InvalidNodeId ? QString("invalid") : QString::number(nId));
    return objTexts;
}

#ifdef __SANITIZE_THREAD__
// Runs fnWork on a thread whose stack of nBytes this function allocates
// and frees.
bool RunOnOwnStack(std::function<void()> fnWork, size_t nBytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment: the 2 MiB passed by the
    // caller is 32 times 64 KiB. The alignment also satisfies pthread_attr_setstack on systems
    // with pages of up to 64 KiB.
    void *pStack = std::aligned_alloc(64 * 1024, nBytes);
    pthread_attr_t objAttr;
    pthread_attr_init(&objAttr);
    pthread_attr_setstack(&objAttr, pStack, nBytes);
    pthread_t nThread;
    // A lambda without captures converts to the plain function pointer pthread_create expects, so
    // the work travels through the void pointer. Passing the address of the parameter fnWork is
    // valid because this function does not return before the join.
    const bool bStarted = pthread_create(
        &nThread, &objAttr,
        [](void *pWork) -> void * {
            (*static_cast<std::function<void()> *>(pWork))();
            return nullptr;
        },
        &fnWork) == 0;
    // The join has to come before the stack is freed, since the thread runs on that memory until
    // it ends. When no thread was started, nThread holds nothing that could be joined.
    if (bStarted)
        pthread_join(nThread, nullptr);
    pthread_attr_destroy(&objAttr);
    std::free(pStack);
    // False means that fnWork never ran, so the caller must check this before using results the
    // work was to fill in.
    return bStarted;
}
#endif

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row, and QFETCH reads the columns by name and type, so
// both must match the addColumn calls.
class TestNodeGraph : public QObject
{
    Q_OBJECT

private slots:
    void registryMakesModelsByExactName_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("inPorts");
        QTest::addColumn<QString>("category");
        QTest::newRow("registered name") << "Relay" << true << 2 << "4";
        // In rows with made set to false the port count is a filler that is not compared; the
        // empty category is, because looking up an unknown name in the category map gives an empty
        // string.
        QTest::newRow("other letter case") << "relay" << false << 0 << "";
        QTest::newRow("trailing blank") << "Relay " << false << 0 << "";
        QTest::newRow("not registered") << "Ghost" << false << 0 << "";
        QTest::newRow("empty name") << "" << false << 0 << "";
        // Twin is registered twice by the test, with one input under category 20 and then with
        // three inputs under 21. Expecting 1 and 20 shows that the second registration replaces
        // neither the creator nor the category.
        QTest::newRow("first registration wins") << "Twin" << true << 1 << "20";
    }

    void registryMakesModelsByExactName()
    {
        QFETCH(QString, asked);
        QFETCH(bool, made);
        QFETCH(int, inPorts);
        QFETCH(QString, category);
        auto pJournal = std::make_shared<NodeJournal>();
        NodeDelegateModelRegistry objRegistry;
        RegisterKinds(objRegistry, StandardKinds(), pJournal);
        // Both kinds share one name but differ in port count and category, so the result tells
        // which of the two was kept.
        RegisterKinds(objRegistry,
                      {{{"Twin", {"decimal"}, {}, NodeBehaviour::Sink, 0.0}, "20"},
                       {{"Twin", {"decimal", "decimal", "decimal"}, {}, NodeBehaviour::Sink, 0.0}, "21"}},
                      pJournal);
        const auto pModel = objRegistry.create(asked);
        QCOMPARE(bool(pModel), made);
        QCOMPARE(objRegistry.modelCategories().value(asked), category);
        if (pModel) {
            QCOMPARE(pModel->name(), asked);
            QCOMPARE(int(pModel->portCount(PortType::In)), inPorts);
            // A model straight from the registry is not ready yet. The graph model makes it ready
            // while adding the node, which addNodeGivesIdsInTurn checks.
            QVERIFY(!pModel->isReady());
        }
    }

    // Registration makes one model of each type and destroys it at once,
    // before any graph exists.
    void registrationProbesEachTypeOnce()
    {
        auto pJournal = std::make_shared<NodeJournal>();
        NodeDelegateModelRegistry objRegistry;
        RegisterKinds(objRegistry, StandardKinds(), pJournal);
        // The journal counts models as they are made, so one probe per kind gives exactly as many
        // as there are kinds. A second probe, or one that stayed alive, would show here or in the
        // next comparison.
        QCOMPARE(pJournal->nMade, StandardKinds().size());
        QCOMPARE(pJournal->nAlive, 0);
        // A creator that returns no model and a creator that is itself null both have no name to
        // register under. They must be ignored without a crash and leave no category behind, which
        // the size below confirms.
        objRegistry.registerModelType([]() { return std::unique_ptr<NodeDelegateModel>(); }, "99");
        objRegistry.registerModelType(nullptr, "98");
        QCOMPARE(objRegistry.modelCategories().size(), StandardKinds().size());
    }

    void nodeBaseDefaults()
    {
        BareNode objNode;
        QVERIFY(!objNode.isReady());
        // The base class answers the empty text for outputs a node type does not provide.
        for (PortIndex n = 0; n < 3; ++n)
            QCOMPARE(objNode.outputData(n), QString());
        const QJsonObject objSaved = objNode.save();
        // Comparing the whole key list also fails when the base starts to save something extra,
        // which would change what every node type built on it writes.
        QCOMPARE(objSaved.keys(), QStringList{"model-name"});
        QCOMPARE(objSaved.value("model-name").toString(), QString("Bare"));
        // An output may feed many inputs while an input takes one connection. PortType::None falls
        // on the restrictive side together with In.
        QCOMPARE(objNode.portConnectionPolicy(PortType::Out, 0), ConnectionPolicy::Many);
        QCOMPARE(objNode.portConnectionPolicy(PortType::In, 0), ConnectionPolicy::One);
        QCOMPARE(objNode.portConnectionPolicy(PortType::None, 0), ConnectionPolicy::One);
        QVERIFY(objNode.captionVisible());
        QVERIFY(!objNode.resizable());
        QVERIFY(!objNode.portCaptionVisible(PortType::In, 0));
        QCOMPARE(objNode.portCaption(PortType::In, 0), QString());
        // The node copies the process-wide node style when it is made.
        QCOMPARE(objNode.nodeStyle().opacity(), StyleSet::node().opacity());
        objNode.setReady(true);
        QVERIFY(objNode.isReady());
    }

    void addNodeGivesIdsInTurn_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("two registered") << QStringList{"Src", "Sink"} << QStringList{"0", "1"};
        // A name that cannot be created returns the invalid id and leaves the counter alone: after
        // 0 and 1, Ghost gives "invalid" and Relay gets 2, not 3.
        QTest::newRow("unknown name consumes no id")
            << QStringList{"Src", "Sink", "Ghost", "Relay"} << QStringList{"0", "1", "invalid", "2"};
        QTest::newRow("other letter case") << QStringList{"src", "Src"} << QStringList{"invalid", "0"};
    }

    void addNodeGivesIdsInTurn()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, ids);
        GraphFixture f;
        // The listener runs inside addNode, at the moment nodeCreated is emitted, and looks the
        // node up by its id. It therefore records that the node can already be found and whether
        // it is ready by then, not just after addNode has returned.
        QList<bool> objReadyWhenAnnounced;
        connect(f.pModel.get(), &AbstractGraphModel::nodeCreated, this,
                [&](NodeId nId) { objReadyWhenAnnounced.append(f.node(nId)->isReady()); });
        QList<NodeId> objIds;
        for (const QString &strName : names)
            objIds.append(f.pModel->addNode(strName));
        QCOMPARE(Texts(objIds), ids);
        // One announcement is expected per valid id. In the row with Ghost that is 4 names minus 1
        // "invalid", so 3.
        QCOMPARE(objReadyWhenAnnounced.size(), ids.size() - ids.count("invalid"));
        QVERIFY(!objReadyWhenAnnounced.contains(false));
    }

    // A new connection hands the source's text over at once, a removed one
    // the empty text; adding a connection again announces it again.
    void connectionsDeliverOnCreationAndRemoval_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<int>("created");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("stored");
        // Arrivals read as label, input port and text: "B.0=5" means that node B received 5 at
        // input 0, and "B.0=" that it received the empty text.
        QTest::newRow("connect") << QStringList{"connect"} << QStringList{"B.0=5"} << 1 << 0 << 1;
        QTest::newRow("connect, delete") << QStringList{"connect", "delete"} << QStringList{"B.0=5", "B.0="} << 1 << 1 << 0;
        // Connections are kept without duplicates, so the second call stores nothing new. It still
        // delivers the value and emits the signal again: two arrivals and two signals for one
        // stored connection.
        QTest::newRow("connect twice") << QStringList{"connect", "connect"} << QStringList{"B.0=5", "B.0=5"} << 2 << 0 << 1;
        // Removing a connection that does not exist must be silent: no signal, and above all no
        // empty text that would wipe a value at the input.
        QTest::newRow("delete what is not there") << QStringList{"delete"} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("source changes") << QStringList{"connect", "emit 6"} << QStringList{"B.0=5", "B.0=6"} << 1 << 0 << 1;
        // Deleting the source node has the same effect on the receiver as deleting the connection:
        // its input is emptied and connectionDeleted is emitted.
        QTest::newRow("delete the source") << QStringList{"connect", "delete A"} << QStringList{"B.0=5", "B.0="} << 1 << 1 << 0;
    }

    void connectionsDeliverOnCreationAndRemoval()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, arrivals);
        QFETCH(int, created);
        QFETCH(int, deleted);
        QFETCH(int, stored);
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        const NodeId b = f.add("Sink", "B");
        // The output is set while nothing is connected, so it causes no arrival. The 5 seen later
        // comes from making the connection.
        f.node(a)->setOutput(0, "5");
        QSignalSpy objCreated(f.pModel.get(), &AbstractGraphModel::connectionCreated);
        QSignalSpy objDeleted(f.pModel.get(), &AbstractGraphModel::connectionDeleted);
        const ConnectionId c{a, 0, b, 0};
        for (const QString &strStep : steps) {
            if (strStep == "connect")
                f.pModel->addConnection(c);
            else if (strStep == "delete") {
                // Whether the connection exists is read before the call, because deleteConnection
                // must report true just when there was something to delete.
                const bool bThere = f.pModel->connectionExists(c);
                QCOMPARE(f.pModel->deleteConnection(c), bThere);
            }
            else if (strStep == "delete A")
                f.pModel->deleteNode(a);
            else if (strStep.startsWith("emit "))
                f.node(a)->setOutput(0, strStep.mid(5));
        }
        QCOMPARE(f.pJournal->objArrivals, arrivals);
        QCOMPARE(objCreated.size(), created);
        QCOMPARE(objDeleted.size(), deleted);
        QCOMPARE(f.connectionTexts().size(), stored);
    }

    void connectionPossibleChecksTypesAndVacancy_data()
    {
        QTest::addColumn<QString>("outKind");
        QTest::addColumn<QString>("inKind");
        QTest::addColumn<bool>("inputFed");
        QTest::addColumn<bool>("selfLoop");
        QTest::addColumn<int>("outPort");
        QTest::addColumn<int>("inPort");
        QTest::addColumn<bool>("possible");
        QTest::newRow("decimal to decimal") << "Src" << "Sink" << false << false << 0 << 0 << true;
        QTest::newRow("decimal to bool") << "Src" << "BoolSink" << false << false << 0 << 0 << false;
        QTest::newRow("bool to decimal") << "SrcBool" << "Sink" << false << false << 0 << 0 << false;
        QTest::newRow("bool to bool") << "SrcBool" << "BoolSink" << false << false << 0 << 0 << true;
        // Types match in this row, so the refusal comes from the vacancy check alone: another
        // source already occupies the input.
        QTest::newRow("input already fed") << "Src" << "Sink" << true << false << 0 << 0 << false;
        // The graph model itself does not forbid a node feeding itself. Output 0 and input 1 of
        // the same Relay have equal types and the input is free, so the answer is true.
        QTest::newRow("own input (refused by the editor)") << "Relay" << "Relay" << false << true << 0 << 1 << true;
        // Src has one output, so port 1 is the first number outside its range. The next row does
        // the same for the input side.
        QTest::newRow("output port out of range") << "Src" << "Sink" << false << false << 1 << 0 << false;
        QTest::newRow("input port out of range") << "Src" << "Sink" << false << false << 0 << 1 << false;
    }

    void connectionPossibleChecksTypesAndVacancy()
    {
        QFETCH(QString, outKind);
        QFETCH(QString, inKind);
        QFETCH(bool, inputFed);
        QFETCH(bool, selfLoop);
        QFETCH(int, outPort);
        QFETCH(int, inPort);
        QFETCH(bool, possible);
        GraphFixture f;
        const NodeId nOut = f.add(outKind, "O");
        // For a self loop both ends are the same node, and inKind then serves just for the second
        // receiver below.
        const NodeId nIn = selfLoop ? nOut : f.add(inKind, "I");
        if (inputFed) {
            // The occupying source is of the same kind as the one asked about, so it does not
            // bring a type difference into the row.
            const NodeId nOther = f.add(outKind, "X");
            f.link(nOther, 0, nIn, 0);
        }
        // An output feeds any number of inputs: an existing one changes nothing.
        const NodeId nSecond = f.add(inKind, "S");
        if (!selfLoop)
            f.link(nOut, 0, nSecond, 0);
        // connectionPossible is only asked here; the connection itself is not added.
        QCOMPARE(f.pModel->connectionPossible(ConnectionId{nOut, PortIndex(outPort), nIn, PortIndex(inPort)}), possible);
    }

    // Deleting a node that feeds three inputs removes the three connections
    // first, each followed by the empty text at its input, then the node.
    void deleteNodeRemovesConnectionsFirst()
    {
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        const NodeId r = f.add("Relay", "R");
        f.node(a)->setOutput(0, "1");
        // This connection has nothing to do with A and must survive the deletion. Z is the third
        // node added and so has id 2, which makes the connection read "2:0>1:1" at the end.
        f.link(f.add("Src", "Z"), 0, r, 1);
        for (const char *pLabel : {"B", "C", "D"})
            f.link(a, 0, f.add("Sink", pLabel), 0);
        // With input 0 of R, A feeds four inputs in total.
        f.link(a, 0, r, 0);
        // The log is cleared after the links are made, so that the values delivered on connecting
        // do not count. From here on the signals write into the same list as the arrivals, which
        // makes their relative order visible.
        f.pJournal->objArrivals.clear();
        connect(f.pModel.get(), &AbstractGraphModel::connectionDeleted, this,
                [&](ConnectionId) { f.pJournal->objArrivals.append("deleted"); });
        connect(f.pModel.get(), &AbstractGraphModel::nodeDeleted, this, [&](NodeId nId) {
            f.pJournal->objArrivals.append(QString("node %1 deleted").arg(nId));
            // By the time nodeDeleted is emitted the node must be gone, so that a listener looking
            // it up does not find a half-removed one.
            QVERIFY(!f.pModel->nodeExists(nId));
        });
        QVERIFY(f.pModel->deleteNode(a));
        const QStringList &objLog = f.pJournal->objArrivals;
        // Four connections give a "deleted" line and an empty arrival each, and the node adds one
        // line at the end: 4 * 2 + 1 = 9.
        QCOMPARE(objLog.size(), 9);
        QCOMPARE(objLog.last(), QString("node %1 deleted").arg(a));
        // Even positions hold the signal and odd ones the empty text that follows it. The order
        // among the four connections is left open, so just the ending ".0=" is checked.
        for (int i = 0; i < 8; i += 2) {
            QCOMPARE(objLog.at(i), QString("deleted"));
            QVERIFY2(objLog.at(i + 1).endsWith(".0="), qPrintable(objLog.at(i + 1)));
        }
        QCOMPARE(f.connectionTexts(), QStringList{"2:0>1:1"});
        // A node feeding itself nothing is deleted just as well; an unknown id still reports.
        QSignalSpy objDeleted(f.pModel.get(), &AbstractGraphModel::nodeDeleted);
        // Deleting an id that does not exist returns true and still emits nodeDeleted. The spy was
        // made after the first deletion, so it counts this one signal.
        QVERIFY(f.pModel->deleteNode(12345));
        QCOMPARE(objDeleted.size(), 1);
    }

    // Ports removed or inserted by a node: the connections of the surviving
    // ports follow them to their new numbers.
    void portRenumberingKeepsConnectionsOnTheirPorts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("connections");
        QTest::addColumn<QStringList>("arrivals");
        // Sources are nodes 1.. (feeding inputs 0.. in turn); the changed node is node 0.
        QTest::newRow("remove 3-5 of 6 inputs")
            << "Six" << "remove" << 3 << 5 << QStringList{"1:0>0:0", "2:0>0:1", "3:0>0:2"}
            << QStringList{"N.3=", "N.4=", "N.5="};
        // Input 1 goes away, and inputs 2 and 3 become 1 and 2. The connections on 1, 2 and 3 are
        // first taken off, which gives three empty texts, and the two survivors are then made
        // again under their new numbers, which delivers v2 at input 1 and v3 at input 2.
        QTest::newRow("remove 1 of 4 inputs")
            << "Four" << "remove" << 1 << 1 << QStringList{"1:0>0:0", "3:0>0:1", "4:0>0:2"}
            << QStringList{"N.1=", "N.2=", "N.3=", "N.1=v2", "N.2=v3"};
        // A last port beyond the end is cut back to the ports that exist: 3 to 9 on four inputs
        // removes input 3 alone.
        QTest::newRow("remove past the end")
            << "Four" << "remove" << 3 << 9 << QStringList{"1:0>0:0", "2:0>0:1", "3:0>0:2"} << QStringList{"N.3="};
        QTest::newRow("remove beyond the count changes nothing")
            << "Four" << "remove" << 4 << 5 << QStringList{"1:0>0:0", "2:0>0:1", "3:0>0:2", "4:0>0:3"} << QStringList{};
        QTest::newRow("first after last changes nothing")
            << "Four" << "remove" << 2 << 1 << QStringList{"1:0>0:0", "2:0>0:1", "3:0>0:2", "4:0>0:3"} << QStringList{};
        // Two new ports at 1 and 2 push the old inputs 1, 2 and 3 up by two. They are emptied at
        // the old numbers before v1, v2 and v3 arrive at 3, 4 and 5, and the new ports stay
        // unconnected.
        QTest::newRow("insert 1-2 into 4 inputs")
            << "Four" << "insert" << 1 << 2 << QStringList{"1:0>0:0", "2:0>0:3", "3:0>0:4", "4:0>0:5"}
            << QStringList{"N.1=", "N.2=", "N.3=", "N.3=v1", "N.4=v2", "N.5=v3"};
    }

    void portRenumberingKeepsConnectionsOnTheirPorts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, connections);
        QFETCH(QStringList, arrivals);
        GraphFixture f;
        const NodeId n = f.add(kind, "N");
        // The count is taken before the change, so every input of the original node gets its own
        // source: input i is fed by node i + 1 with the text "v" and i. The differing texts show
        // which connection ended up where.
        const int nInputs = int(f.node(n)->portCount(PortType::In));
        for (int i = 0; i < nInputs; ++i) {
            const NodeId s = f.add("Src", QString("S%1").arg(i));
            f.node(s)->setOutput(0, QString("v%1").arg(i));
            f.link(s, 0, n, PortIndex(i));
        }
        // Linking has already delivered v0, v1 and so on; dropping those leaves the arrivals
        // caused by the renumbering.
        f.pJournal->objArrivals.clear();
        if (change == "remove")
            f.node(n)->removePorts(PortType::In, PortIndex(first), PortIndex(last));
        else
            f.node(n)->insertPorts(PortType::In, PortIndex(first), PortIndex(last));
        QCOMPARE(f.connectionTexts(), connections);
        QCOMPARE(f.pJournal->objArrivals, arrivals);
    }

    void outputRenumberingMovesFannedOutConnections()
    {
        GraphFixture f;
        const NodeId s = f.add("Src2", "S");
        const NodeId b = f.add("Sink", "B");
        const NodeId c = f.add("Sink", "C");
        f.node(s)->setOutput(0, "zero");
        f.node(s)->setOutput(1, "one");
        f.link(s, 0, b, 0);
        f.link(s, 1, c, 0);
        f.pJournal->objArrivals.clear();
        // Output 0 is removed, so B loses its connection and C's moves from output 1 to output 0.
        // C is emptied and then given "one" again, which shows that the stored output text moved
        // along with its port; otherwise C would receive "zero" or nothing.
        f.node(s)->removePorts(PortType::Out, 0, 0);
        QCOMPARE(f.connectionTexts(), QStringList{"0:0>2:0"});
        QCOMPARE(f.pJournal->objArrivals, (QStringList{"B.0=", "C.0=", "C.0=one"}));
    }

    // Depth first: each receiver's whole cascade runs before the next
    // receiver of the same output is served. The order of the receivers of
    // one output is not fixed, so every allowed order is listed.
    void valuesTravelDepthFirst_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<QList<QStringList>>("orders");
        QTest::newRow("chain") << QStringList{"A>B", "B>C", "C>D"}
                               << QList<QStringList>{{"B.0=7", "C.0=7", "D.0=7"}};
        QTest::newRow("two branches")
            << QStringList{"A>B", "A>C", "B>D", "C>E"}
            << QList<QStringList>{{"B.0=7", "D.0=7", "C.0=7", "E.0=7"}, {"C.0=7", "E.0=7", "B.0=7", "D.0=7"}};
        // D is reached over both branches, at input 0 through B and at input 1 through C. It
        // receives 7 twice, once within each branch, instead of once after both have finished.
        QTest::newRow("diamond")
            << QStringList{"A>B", "A>C", "B>D", "C>D.1"}
            << QList<QStringList>{{"B.0=7", "D.0=7", "C.0=7", "D.1=7"}, {"C.0=7", "D.1=7", "B.0=7", "D.0=7"}};
        // E hangs directly on A, yet it must not come between B, C and D: it is served either
        // before that whole branch or after it.
        QTest::newRow("deep then wide")
            << QStringList{"A>B", "B>C", "C>D", "A>E"}
            << QList<QStringList>{{"B.0=7", "C.0=7", "D.0=7", "E.0=7"}, {"E.0=7", "B.0=7", "C.0=7", "D.0=7"}};
    }

    void valuesTravelDepthFirst()
    {
        QFETCH(QStringList, edges);
        QFETCH(QList<QStringList>, orders);
        GraphFixture f;
        QHash<QString, NodeId> objIds;
        objIds["A"] = f.add("Src", "A");
        for (const QString &strEdge : edges) {
            // An edge names its receiver with an optional input number: "C>D.1" gives "D.1" after
            // the first split and the node "D" after the second.
            const QString strTo = strEdge.section('>', 1).section('.', 0, 0);
            // All nodes are made before the first link, and a receiver that appears in several
            // edges, such as D in the diamond, is made once.
            if (!objIds.contains(strTo))
                objIds[strTo] = f.add("Relay", strTo);
        }
        for (const QString &strEdge : edges) {
            const QString strFrom = strEdge.section('>', 0, 0);
            const QString strTo = strEdge.section('>', 1);
            // Without a dot the edge goes to input 0, so "B>D" means D.0 and "C>D.1" means D.1.
            const PortIndex nInPort = strTo.contains('.') ? strTo.section('.', 1).toUInt() : 0;
            f.link(objIds[strFrom], 0, objIds[strTo.section('.', 0, 0)], nInPort);
        }
        f.pJournal->objArrivals.clear();
        f.node(objIds["A"])->setOutput(0, "7");
        QVERIFY2(orders.contains(f.pJournal->objArrivals), qPrintable(f.pJournal->objArrivals.join(", ")));
    }

    // A node may ask for its input again: it receives the source's current
    // output; an emptied input receives the empty text.
    void inputsCanBeAskedForAgain()
    {
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        const NodeId b = f.add("Relay", "B");
        f.node(a)->setOutput(0, "3");
        f.link(a, 0, b, 0);
        f.pJournal->objArrivals.clear();
        QSignalSpy objWasSet(f.pModel.get(), &DataFlowGraphModel::inPortDataWasSet);
        f.node(b)->askInputAgain(0);
        // Input 1 has no connection. The three calls from here up and down bring two arrivals in
        // all, 3 at input 0 and a single empty text at input 1, and one inPortDataWasSet signal
        // for each.
        f.node(b)->askInputAgain(1);
        f.pModel->propagateEmptyDataTo(b, 1);
        QCOMPARE(f.pJournal->objArrivals, (QStringList{"B.0=3", "B.1="}));
        QCOMPARE(objWasSet.size(), 2);
        // Node 99 does not exist, and port 2 is the first one beyond the two inputs of a Relay.
        // Both are refused with false, and the signal count below stays at 2.
        QVERIFY(!f.pModel->setPortData(99, 0, "x"));
        QVERIFY(!f.pModel->setPortData(b, 2, "x"));
        QCOMPARE(objWasSet.size(), 2);
    }

    void nodeDataAnswersByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("type") << int(NodeRole::Type) << QVariant(QString("Relay"));
        QTest::newRow("caption") << int(NodeRole::Caption) << QVariant(QString("Relay"));
        QTest::newRow("caption visible") << int(NodeRole::CaptionVisible) << QVariant(true);
        QTest::newRow("inputs") << int(NodeRole::InPortCount) << QVariant(2u);
        QTest::newRow("outputs") << int(NodeRole::OutPortCount) << QVariant(1u);
        // A node that was not placed answers the origin, while an unmeasured size is the invalid
        // QSize, whose width and height are -1, not an empty 0 by 0 one.
        QTest::newRow("position never placed") << int(NodeRole::Position) << QVariant(QPointF(0, 0));
        QTest::newRow("size never measured") << int(NodeRole::Size) << QVariant(QSize());
        QTest::newRow("no role 8") << 8 << QVariant();
    }

    void nodeDataAnswersByRole()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        GraphFixture f;
        const NodeId n = f.add("Relay", "R");
        QCOMPARE(f.pModel->nodeData(n, NodeRole(role)), value);
        // One node was added, so n + 1 names none. The answer must be an invalid variant for every
        // role in the table, including those that have a default for existing nodes.
        QVERIFY(!f.pModel->nodeData(n + 1, NodeRole(role)).isValid());
    }

    void nodeDataCarriesStyleAndSettings()
    {
        GraphFixture f;
        const NodeId n = f.add("Relay", "R");
        const QVariantMap objStyle = f.pModel->nodeData(n, NodeRole::Style).toMap();
        // The style is handed out as a variant map. Building a NodeStyle from it again shows that
        // the map can be read back.
        QCOMPARE(NodeStyle(QJsonObject::fromVariantMap(objStyle)).opacity(), StyleSet::node().opacity());
        const QVariantMap objInternal = f.pModel->nodeData(n, NodeRole::InternalData).toMap();
        QCOMPARE(objInternal.value("internal-data").toMap().value("model-name").toString(), QString("Relay"));
        QCOMPARE(f.pModel->nodeDataAs<QWidget *>(n, NodeRole::Widget), static_cast<QWidget *>(nullptr));
        // For an unknown node nodeDataAs falls back to a default-made value, here 0, so a caller
        // cannot tell a missing node from one without ports.
        QCOMPARE(f.pModel->nodeDataAs<unsigned int>(n + 7, NodeRole::InPortCount), 0u);
        QCOMPARE(f.pModel->nodeFlags(n), NodeFlags(NodeFlag::NoFlags));
        QCOMPARE(f.pModel->portData(n, PortType::In, 0, PortRole::DataType).value<NodeDataType>().id, QString("decimal"));
        QCOMPARE(f.pModel->portData(n, PortType::In, 0, PortRole::ConnectionPolicyRole).value<ConnectionPolicy>(),
                 ConnectionPolicy::One);
        QCOMPARE(f.pModel->portData(n, PortType::Out, 0, PortRole::ConnectionPolicyRole).value<ConnectionPolicy>(),
                 ConnectionPolicy::Many);
        // The Relay has inputs 0 and 1; asking for port 2 yields an invalid variant rather than a
        // type.
        QVERIFY(!f.pModel->portData(n, PortType::In, 2, PortRole::DataType).isValid());
    }

    void setNodeDataStoresPositionAndSize_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("positionSignals");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("position") << int(NodeRole::Position) << QVariant(QPointF(12.5, -3)) << true << 1 << QVariant(QPointF(12.5, -3));
        // The value is not checked: a variant that holds no point converts to (0, 0), which is
        // stored, accepted and announced like a real move.
        QTest::newRow("position not a point") << int(NodeRole::Position) << QVariant(QString("x")) << true << 1 << QVariant(QPointF(0, 0));
        QTest::newRow("size") << int(NodeRole::Size) << QVariant(QSize(80, 40)) << true << 0 << QVariant(QSize(80, 40));
        // The caption belongs to the node model, so setting it is refused and reading it gives the
        // old text.
        QTest::newRow("caption") << int(NodeRole::Caption) << QVariant(QString("x")) << false << 0 << QVariant(QString("Relay"));
    }

    void setNodeDataStoresPositionAndSize()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(int, positionSignals);
        QFETCH(QVariant, readBack);
        GraphFixture f;
        const NodeId n = f.add("Relay", "R");
        QSignalSpy objMoved(f.pModel.get(), &AbstractGraphModel::nodePositionUpdated);
        QCOMPARE(f.pModel->setNodeData(n, NodeRole(role), value), accepted);
        QCOMPARE(objMoved.size(), positionSignals);
        QCOMPARE(f.pModel->nodeData(n, NodeRole(role)), readBack);
    }

    // A loop of nodes that always announce ends at the bound with one log
    // line and leaves the graph usable; a loop that settles ends by itself.
    void loopsAreBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fanOut");
        QTest::addColumn<int>("logLines");
        QTest::addColumn<QString>("settled");
        // An empty settled column means that the final outputs are not compared; for these rows
        // the cut decides where the values stop.
        QTest::newRow("two always-announcing nodes") << "Relay" << false << 1 << "";
        QTest::newRow("always announcing with fan-out") << "Relay" << true << 1 << "";
        QTest::newRow("settling nodes") << "Settle" << false << 0 << "5";
        // Each receiver of one emission gets the text read once, so with
        // fan-out the loop settles, but not every node at the limit.
        QTest::newRow("settling nodes with fan-out") << "Settle" << true << 0 << "";
    }

    void loopsAreBounded()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fanOut);
        QFETCH(int, logLines);
        QFETCH(QString, settled);
        GraphFixture f;
        const NodeId s = f.add("Src", "S");
        const NodeId a = f.add(kind, "A");
        const NodeId b = f.add(kind, "B");
        // S enters through input 1 of A, which leaves input 0 free for the value coming back from
        // B.
        f.link(s, 0, a, 1);
        f.link(a, 0, b, 0);
        f.link(b, 0, a, 0);
        if (fanOut) {
            // The fan-out gives A a second receiver, so each turn through A can start two more:
            // one directly at B and one through C at B's input 1.
            const NodeId c = f.add(kind, "C");
            f.link(a, 0, c, 0);
            f.link(c, 0, b, 1);
        }
        // Apart from the loop: shows the graph still carries values afterwards.
        const NodeId t = f.add("Src", "T");
        const NodeId u = f.add("Sink", "U");
        f.link(t, 0, u, 0);

        // The second round shows that a cut leaves no state behind: the next emission starts with
        // fresh bounds, is delivered, and is reported with a line of its own.
        for (int nRound = 0; nRound < 2; ++nRound) {
            LogCapture objLog;
            f.pJournal->objArrivals.clear();
            // The counter of dropped deliveries runs on over the life of the model, so the
            // comparison needs its value from before the emission.
            const qint64 nDroppedBefore = f.pModel->droppedDeliveries();
            f.node(s)->setOutput(0, QString::number(nRound));
            QCOMPARE(objLog.count("Value propagation cut"), logLines);
            QCOMPARE(f.pModel->droppedDeliveries() > nDroppedBefore, logLines > 0);
            // This caps the arrivals caused by one emission from S, however the loop is wired.
            QVERIFY(f.pJournal->objArrivals.size() <= PropagationGuard::MAX_DELIVERIES + 1);
            if (!settled.isEmpty()) {
                QCOMPARE(f.node(a)->outputData(0), settled);
                QCOMPARE(f.node(b)->outputData(0), settled);
            }
            // T and U share no connection with the loop. A value getting through, with no further
            // log line, proves that the cut applied to the earlier emission and not to the graph
            // as a whole.
            f.node(t)->setOutput(0, QString("after %1").arg(nRound));
            QCOMPARE(f.node(u)->lastInput(0), QString("after %1").arg(nRound));
            QCOMPARE(objLog.count("Value propagation cut"), logLines);
        }
    }

    // A loop longer than the per-node bound allows for reaches the end of the
    // stack before either count: it is cut while there is stack left. A long
    // chain without a loop is not cut.
    void longChainsAndLoopsStayWithinTheStack_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("logLines");
        QTest::newRow("chain of 2000") << 2000 << false << 0;
        QTest::newRow("loop of 3000") << 3000 << true << 1;
    }

    void longChainsAndLoopsStayWithinTheStack()
    {
        QFETCH(int, length);
        QFETCH(bool, closed);
        QFETCH(int, logLines);
        // These results are filled in by fnRun and compared after it, because the work may run on
        // another thread and its graph is gone by then. Starting from -1, a run that did not
        // happen cannot pass for one without cuts.
        int nCuts = -1;
        QString strLast;
        bool bSinkAdded = false;
        auto fnRun = [&]() {
            GraphFixture f;
            const NodeId s = f.add("Src", "S");
            QVector<NodeId> objChain;
            for (int i = 0; i < length; ++i)
                objChain.append(f.add("Relay", QString("R%1").arg(i)));
            // S feeds input 1 of the first node, so that input 0 stays free for the link that
            // closes the loop.
            f.link(s, 0, objChain.first(), 1);
            for (int i = 0; i + 1 < length; ++i)
                f.link(objChain.at(i), 0, objChain.at(i + 1), 0);
            if (closed)
                f.link(objChain.last(), 0, objChain.first(), 0);
            LogCapture objLog;
            f.node(s)->setOutput(0, "x");
            nCuts = objLog.count("Value propagation cut");
            // The last node has "x" even when the loop is cut, because the first pass along the
            // nodes reaches it before the value comes round again.
            strLast = f.node(objChain.last())->outputData(0);
            bSinkAdded = f.pModel->addNode("Sink") != InvalidNodeId;
        };
#ifdef __SANITIZE_THREAD__
        // ThreadSanitizer copies the whole call stack into its history again
        // and again: a loop nesting until an 8 MB stack is nearly full takes
        // it tens of gigabytes. On a 2 MB stack (its own thread-local data
        // takes a third) the same cut comes much sooner, so a shorter loop is
        // still gone round several times before it. The stack is the test's
        // own: glibc would hand a stack it made to the next thread, whose
        // small stack the refusal test below relies on.
        if (closed) {
            // fnRun captures length by reference, so the change takes effect although the lambda
            // was written further up.
            length = 300;
            QVERIFY(RunOnOwnStack(fnRun, 2 * 1024 * 1024));
        } else {
            fnRun();
        }
#else
        fnRun();
#endif
        QCOMPARE(nCuts, logLines);
        QCOMPARE(strLast, QString("x"));
        QVERIFY(bSinkAdded);
    }

    // On a thread whose whole stack is smaller than the room kept free, every
    // emission is refused outright; each is reported at once, on its own.
    void emissionsRefusedOutrightAreReportedEachTime()
    {
        int nLines = -1;
        QString strDirect;
        QString strRelayed;
        QThread *pThread = QThread::create([&]() {
            GraphFixture f;
            const NodeId s = f.add("Src", "S");
            const NodeId r = f.add("Relay", "R");
            const NodeId u = f.add("Sink", "U");
            f.node(s)->setOutput(0, "1");
            f.link(s, 0, r, 0);
            f.link(r, 0, u, 0);
            // The capture starts after the links are made, so whatever was logged while the graph
            // was being built does not count towards the two lines expected.
            LogCapture objLog;
            // Two separate emissions must give two lines. Reporting just the first one, or holding
            // the report back until some later emission succeeds, would leave the count short.
            f.node(s)->setOutput(0, "2");
            f.node(s)->setOutput(0, "3");
            nLines = objLog.count("Value propagation cut");
            strDirect = f.node(r)->lastInput(0);
            strRelayed = f.node(u)->lastInput(0);
        });
        // The stack size takes effect when the thread starts, so it has to be set before start().
        pThread->setStackSize(128 * 1024);
        pThread->start();
        // The wait is limited to ten seconds, so a propagation that does not end fails the test
        // instead of hanging it. It also has to succeed before the thread object is deleted and
        // the captured results are read.
        QVERIFY(pThread->wait(10000));
        delete pThread;
        QCOMPARE(nLines, 2);
        // Connections still hand the current value over when they are made;
        // the refused emissions of 2 and 3 reach no one.
        QCOMPARE(strDirect, QString("1"));
        QCOMPARE(strRelayed, QString("1"));
    }

    // A node that keeps asking for its input from inside setInputData is a
    // loop too, and is bounded the same way.
    void askingForInputFromInsideIsBounded()
    {
        class Asker : public NodeDelegateModel
        {
        public:
            QString caption() const override { return "Asker"; }
            QString name() const override { return "Asker"; }
            unsigned int portCount(PortType enType) const override { return enType == PortType::In ? 1 : 0; }
            NodeDataType dataType(PortType, PortIndex) const override { return NodeDataType{"decimal", "Decimal"}; }
            void setInputData(const QString &, PortIndex) override
            {
                // Counting before the emit includes the calls that are still nested. The request
                // for input 0 delivers again and calls this same method from within itself,
                // without end unless the graph model refuses.
                ++nCalls;
                emit siUpdateInputData(0);
            }
            QWidget *embeddedWidget() override { return nullptr; }
            int nCalls = 0;
        };
        // The fixture's registry supplies Src, and Asker is added to it before the graph model is
        // made from it.
        auto pRegistry = GraphFixture::MakeRegistry(std::make_shared<NodeJournal>());
        pRegistry->registerModelType([]() { return std::make_unique<Asker>(); }, "50");
        DataFlowGraphModel objModel(pRegistry);
        const NodeId s = objModel.addNode("Src");
        const NodeId a = objModel.addNode("Asker");
        LogCapture objLog;
        // Making the connection delivers the source's value, and that first delivery starts the
        // nesting. The log capture therefore has to exist beforehand.
        objModel.addConnection(ConnectionId{s, 0, a, 0});
        // The cast is valid because this node was made by the creator registered for Asker above.
        auto *pAsker = static_cast<Asker *>(objModel.delegateModel(a));
        // Asker calls only itself, so the limit per node is the one that applies, not the larger
        // picture of a loop over several nodes.
        QVERIFY(pAsker->nCalls <= PropagationGuard::MAX_NESTING_PER_NODE + 1);
        QCOMPARE(objLog.count("Value propagation cut"), 1);
    }

    void destroyingTheGraphReleasesEveryNodeSilently()
    {
        GraphFixture f;
        const NodeId a = f.add("Src", "A");
        f.link(a, 0, f.add("Sink", "B"), 0);
        QCOMPARE(f.pJournal->nAlive, 2);
        QSignalSpy objDeleted(f.pModel.get(), &AbstractGraphModel::nodeDeleted);
        QSignalSpy objGone(f.pModel.get(), &AbstractGraphModel::connectionDeleted);
        // Connecting has already caused an arrival, so the count is remembered and compared rather
        // than expected to be zero.
        const int nArrivals = f.pJournal->objArrivals.size();
        // Only the graph model is destroyed; the fixture still holds the journal, which can
        // therefore be read afterwards.
        f.pModel.reset();
        QCOMPARE(f.pJournal->nAlive, 0);
        // Tearing down the whole graph differs from deleting its nodes one by one: no signals are
        // emitted and no empty texts are sent, so neither listeners nor nodes are called while
        // their neighbours are being destroyed.
        QCOMPARE(objDeleted.size(), 0);
        QCOMPARE(objGone.size(), 0);
        QCOMPARE(f.pJournal->objArrivals.size(), nArrivals);
    }

    // newNodeId never answers the invalid id or one in use.
    void newNodeIdSkipsTakenAndInvalidIds()
    {
        GraphFixture f;
        QString strError;
        // The ids are loaded with a gap at 2. The last one, 4294967294, is one below the largest
        // 32-bit value, so simply continuing after the highest id in use would run out at once; it
        // also needs the 64-bit loop variable.
        for (qint64 nId : {0ll, 1ll, 3ll, 4294967294ll}) {
            QJsonObject objNode{{"id", nId}, {"internal-data", QJsonObject{{"model-name", "Sink"}}}};
            QVERIFY(f.pModel->loadNode(false, objNode, &strError));
        }
        // With 0 and 1 taken the answer is 2. No node is added under it, yet the second call moves
        // on: 3 is taken, so it gives 4. An id once handed out is not offered again by the next
        // call.
        QCOMPARE(f.pModel->newNodeId(), NodeId(2));
        QCOMPARE(f.pModel->newNodeId(), NodeId(4));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display; no widget may
// be created in them.
QTEST_GUILESS_MAIN(TestNodeGraph)
#include "tst_nodegraph.moc"

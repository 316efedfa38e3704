// Comparators, bit gates, flip-flops and the bit detector: their results,
// which output they announce and what stays downstream.

#include "app/syspara.h"
#include "flow/flowmodelcmpbase.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetdrct.h"
#include "nodes/dataflowgraphmodel.h"

#include <QSignalSpy>
#include <QtTest>

using QtNodes::ConnectionId;
using QtNodes::DataFlowGraphModel;
using QtNodes::NodeDelegateModel;
using QtNodes::NodeId;

// Feeds texts to single nodes and compares the output texts, the state shown by the embedded
// widget and the announcements caught by a signal spy. One test wires nodes into a graph instead,
// to see what a connected node keeps when its source switches outputs.
class TestFlowLogic : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        // The spy stores signal arguments as QVariant, so the port index type must be known to the
        // meta-type system before the first spy is made.
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
    }

    // nState names the active output: 0 is the true side, which carries "1", 1 is the false side,
    // which carries "0", and -1 means no result because an input is empty.
    void comparators_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstInputs");
        QTest::addColumn<int>("nState");
        QTest::newRow("greater equal values") << "Bigger1" << QStringList{"2", "2"} << 1;
        QTest::newRow("greater") << "Bigger1" << QStringList{"3", "2"} << 0;
        QTest::newRow("greater empty B") << "Bigger1" << QStringList{"3", ""} << -1;
        // "abc" counts as 0, and 0 is greater than -1, so the true side is active.
        QTest::newRow("greater non-numeric reads 0") << "Bigger1" << QStringList{"abc", "-1"} << 0;
        QTest::newRow("greater-equal equal values") << "Bigger2" << QStringList{"2", "2"} << 0;
        QTest::newRow("greater-equal smaller") << "Bigger2" << QStringList{"1", "2"} << 1;
        QTest::newRow("equal 0.3") << "Equal" << QStringList{"0.3", "0.3"} << 0;
        // Equality has a tolerance: 1e-300 is not exactly 0 but counts as equal, while the 0.0001
        // in the next row is already a difference.
        QTest::newRow("equal tiny vs 0") << "Equal" << QStringList{"1e-300", "0"} << 0;
        QTest::newRow("equal differs") << "Equal" << QStringList{"1", "1.0001"} << 1;
        // The first two inputs are the bounds and may come in either order: 5 lies between 10 and
        // 0.
        QTest::newRow("between reversed bounds") << "Between" << QStringList{"10", "0", "5"} << 0;
        QTest::newRow("between on bound") << "Between" << QStringList{"10", "0", "10"} << 0;
        // The bounds themselves belong to the range, but 0.0000001 beyond one is already outside.
        QTest::newRow("between just outside") << "Between" << QStringList{"10", "0", "10.0000001"} << 1;
        QTest::newRow("between empty C") << "Between" << QStringList{"10", "0", ""} << -1;
    }

    void comparators()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstInputs);
        QFETCH(int, nState);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        auto *pCmp = qobject_cast<CFlowModelCmpBase *>(pNode.get());
        QVERIFY(pCmp);
        // Each row must fill every input port, otherwise the loop below would leave one empty or
        // address a port that does not exist.
        QCOMPARE(int(pNode->portCount(QtNodes::PortType::In)), lstInputs.size());
        // The spy is created before the first delivery so that it sees all announcements.
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        for (int i = 0; i < lstInputs.size(); ++i)
            pNode->setInputData(lstInputs[i], i);
        QCOMPARE(pCmp->State(), nState);
        QCOMPARE(qobject_cast<CWidgetDrct *>(pNode->embeddedWidget())->GetState(), nState);
        // Only the active output holds a text; the other reads empty, so a reader of both outputs
        // never finds two results at once.
        QCOMPARE(pNode->outputData(0), nState == 0 ? QStringLiteral("1") : QString());
        QCOMPARE(pNode->outputData(1), nState == 1 ? QStringLiteral("0") : QString());
        // The last delivery announces only the active output, none for -1.
        const QList<QVariant> lstLast = objSpy.isEmpty() ? QList<QVariant>() : objSpy.last();
        if (nState < 0)
            QVERIFY(objSpy.isEmpty() || lstInputs.last().isEmpty());
        else
            QCOMPARE(lstLast.value(0).value<QtNodes::PortIndex>(), QtNodes::PortIndex(nState));
    }

    // The comparator announces only the output that becomes active, so the node behind the other
    // output is not told that its value is over.
    void comparatorSwitchLeavesTrueDownstream()
    {
        DataFlowGraphModel objGraph(m_pRegistry);
        const NodeId nCmp = objGraph.addNode("Bigger1");
        const NodeId nNotT = objGraph.addNode("S_NOT");
        const NodeId nNotF = objGraph.addNode("S_NOT");
        objGraph.addConnection(ConnectionId{nCmp, 0, nNotT, 0});
        objGraph.addConnection(ConnectionId{nCmp, 1, nNotF, 0});
        // B is still empty after this delivery; the comparison 5 > 1 happens with the next one.
        objGraph.setPortData(nCmp, 0, "5");
        objGraph.setPortData(nCmp, 1, "1");
        auto *pNotT = objGraph.delegateModel<NodeDelegateModel>(nNotT);
        auto *pNotF = objGraph.delegateModel<NodeDelegateModel>(nNotF);
        QCOMPARE(pNotT->outputData(0), QStringLiteral("0")); // T carried "1"
        // 5 > 9 is false, so F announces its 0 and the NOT behind it gives 1. Nothing goes out on
        // T, whose NOT keeps working with the old 1.
        objGraph.setPortData(nCmp, 1, "9");
        QCOMPARE(pNotT->outputData(0), QStringLiteral("0")); // T keeps "1"
        QCOMPARE(pNotF->outputData(0), QStringLiteral("1")); // F carried "0"
    }

    void gates_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstInputs");
        QTest::addColumn<QString>("strY");
        QTest::newRow("and 1 1") << "S_AND" << QStringList{"1", "1"} << "1";
        // Gates compare text, not value: only the exact text "1" is a set bit, so "true", "1.0"
        // and " 1" all count as clear.
        QTest::newRow("and 1 true") << "S_AND" << QStringList{"1", "true"} << "0";
        QTest::newRow("and 1 1.0") << "S_AND" << QStringList{"1", "1.0"} << "0";
        QTest::newRow("and 1 space1") << "S_AND" << QStringList{"1", " 1"} << "0";
        QTest::newRow("and empty") << "S_AND" << QStringList{"1", ""} << "";
        QTest::newRow("or 0 1") << "S_OR" << QStringList{"0", "1"} << "1";
        QTest::newRow("or 0 0") << "S_OR" << QStringList{"0", "0"} << "0";
        // An empty input leaves the gate without a result, even where the other input alone would
        // decide an OR.
        QTest::newRow("or empty") << "S_OR" << QStringList{"", "1"} << "";
        QTest::newRow("xor 1 0") << "S_XOR" << QStringList{"1", "0"} << "1";
        QTest::newRow("xor 1 1") << "S_XOR" << QStringList{"1", "1"} << "0";
        // Every text that is not empty and not "1" is clear, so "0.0" inverts to 1.
        QTest::newRow("not 0.0") << "S_NOT" << QStringList{"0.0"} << "1";
        QTest::newRow("not 1") << "S_NOT" << QStringList{"1"} << "0";
        QTest::newRow("not empty") << "S_NOT" << QStringList{""} << "";
        // Port 0 sets and port 1 resets; with both at 1 the two flip-flop kinds differ, as set
        // wins here and reset wins in the next row.
        QTest::newRow("set-p both") << "S_SET_P" << QStringList{"1", "1"} << "1";
        QTest::newRow("reset-p both") << "S_RESET_P" << QStringList{"1", "1"} << "0";
        // The middle pair drops R while S is still 1. Going straight to 0, 0 would deliver S = 0
        // while R is still 1, which resets the memory before the hold is tested.
        QTest::newRow("set-p both then hold") << "S_SET_P" << QStringList{"1", "1", "1", "0", "0", "0"} << "1";
        QTest::newRow("reset-p set then hold") << "S_RESET_P" << QStringList{"1", "0", "0", "0"} << "1";
        QTest::newRow("reset-p both then hold") << "S_RESET_P" << QStringList{"1", "1", "0", "0"} << "0";
        QTest::newRow("set-p fresh clear") << "S_SET_P" << QStringList{"0", "0"} << "0";
        // A lost input empties the output although the flip-flop was set.
        QTest::newRow("set-p R lost") << "S_SET_P" << QStringList{"1", "0", "1", ""} << "";
        // The empty R also erases the stored 1: when both inputs are back at 0 the result is 0, as
        // in a fresh node.
        QTest::newRow("set-p memory lost") << "S_SET_P" << QStringList{"1", "0", "0", "", "0", "0"} << "0";
    }

    // Inputs are delivered in pairs to ports 0 and 1 (one port for NOT);
    // every delivery announces port 0.
    void gates()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstInputs);
        QFETCH(QString, strY);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        const int nPorts = int(pNode->portCount(QtNodes::PortType::In));
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        // The modulo spreads the list over the ports, so a two-port node gets entries 0, 2, 4 on
        // port 0 and 1, 3, 5 on port 1. Each entry is a separate delivery, and the state between
        // two entries of a pair counts too.
        for (int i = 0; i < lstInputs.size(); ++i)
            pNode->setInputData(lstInputs[i], i % nPorts);
        QCOMPARE(pNode->outputData(0), strY);
        // Deliveries that yield an empty result are announced as well, so the count equals the
        // number of inputs.
        QCOMPARE(objSpy.size(), lstInputs.size());
        pNode->setInputData("1", 5); // other port indexes are ignored
        QCOMPARE(objSpy.size(), lstInputs.size());
        QCOMPARE(pNode->outputData(0), strY);
    }

    void bitDetector_data()
    {
        QTest::addColumn<QString>("strX");
        QTest::addColumn<int>("nState");
        QTest::newRow("set") << "1" << 0;
        QTest::newRow("clear") << "0" << 1;
        QTest::newRow("true is not set") << "true" << 1;
        QTest::newRow("empty") << "" << -1;
    }

    // Unlike a comparator, the detector leaves a text on both outputs; the active side shows only
    // in the widget state and in the single announcement.
    void bitDetector()
    {
        QFETCH(QString, strX);
        QFETCH(int, nState);
        auto pNode = m_pRegistry->create("S_BIT");
        QVERIFY(pNode);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pNode->setInputData(strX, 0);
        QCOMPARE(qobject_cast<CWidgetDrct *>(pNode->embeddedWidget())->GetState(), nState);
        // An empty X is not announced at all, whereas the gates do announce it.
        QCOMPARE(objSpy.size(), nState < 0 ? 0 : 1);
        // Both outputs carry their fixed bit once X has a text.
        QCOMPARE(pNode->outputData(0), strX.isEmpty() ? QString() : QStringLiteral("1"));
        QCOMPARE(pNode->outputData(1), strX.isEmpty() ? QString() : QStringLiteral("0"));
    }
};

// The tests read embedded widgets, and widgets need the application object this macro creates.
QTEST_MAIN(TestFlowLogic)
#include "tst_flowlogic.moc"

// Multi Output, Multi CMD and M/N: the batches they write (recorded in
// order), their port counts as the point list or N changes, and what a flow
// file may hand them.

#include "app/syspara.h"
#include "flow/flowmodelmulticmd.h"
#include "flow/flowmodelmultictrl.h"
#include "flow/flowmodelrdctrl.h"
#include "flow/ndmulticmdtable.h"
#include "flow/registerflowmodels.h"
#include "flowdevice/recordingagent.h"
#include "model/projectstore.h"
#include "nodes/dataflowgraphmodel.h"
#include "store/storefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using QtNodes::ConnectionId;
using QtNodes::DataFlowGraphModel;
using QtNodes::NodeDelegateModel;
using QtNodes::NodeId;
using QtNodes::PortType;

namespace {

// Each pair is device id, then data id. The order matters: the first pair becomes row X01 of the
// table and input port 1 of Multi CMD.
QList<KV_DEV_DATA_S> Points(const QList<QPair<quint32, quint32>> &lstPairs)
{
    QList<KV_DEV_DATA_S> lstPoints;
    for (const auto &objPair : lstPairs) {
        KV_DEV_DATA_S stPoint;
        stPoint.nDeviceID = objPair.first;
        stPoint.nDataID = objPair.second;
        lstPoints << stPoint;
    }
    return lstPoints;
}

// strDatas goes in as raw JSON without quotes, so a row can hand over an array, an object or mixed
// elements. Text that does not parse yields an empty object, which loads like a file without the
// keys.
QJsonObject DatasJson(const QString &strModel, const QString &strDatas)
{
    return QJsonDocument::fromJson(QString(R"({"model-name": "%1", "datas": %2})").arg(strModel, strDatas).toUtf8())
        .object();
}

// Gives the points 1/1 to 1/nCount with ids as texts, because ids given as JSON numbers are not
// readable to the nodes. The points need not exist in the project.
QString ManyPoints(int nCount)
{
    QJsonArray objArray;
    for (int i = 1; i <= nCount; ++i)
        objArray.append(QJsonObject{{"dev", "1"}, {"data", QString::number(i)}});
    return QString::fromUtf8(QJsonDocument(objArray).toJson(QJsonDocument::Compact));
}

} // namespace

// No device is seeded here: the nodes are expected to send batches for points the cleared project
// does not hold, and RecordingAgent notes them. Single nodes from the registry cover loading,
// batches and votes; a DataFlowGraphModel is used where connections must follow a changing port
// count.
class TestFlowMulti : public QObject
{
    Q_OBJECT

private:
    // Made once in initTestCase and shared: tests create loose nodes from it or pass it to a
    // graph.
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        // Needed for the spies on dataUpdated, which store its port argument as a QVariant.
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
        ClearProjectCfg();
    }

    void multiOutputWritesAllPointsInOneBatch_data()
    {
        QTest::addColumn<QString>("strDatas");
        QTest::addColumn<QStringList>("lstValues");
        QTest::addColumn<QStringList>("lstBatches");
        QTest::addColumn<QString>("strButton");
        // The points span devices 1 and 4, so a single batch shows that writes are not split by
        // device.
        const QString strThree = R"([{"dev": "1", "data": "2"}, {"dev": "1", "data": "3"}, {"dev": "4", "data": "1"}])";
        QTest::newRow("three points one call") << strThree << QStringList{"5"} << QStringList{"1/2=5 1/3=5 4/1=5"} << "D3";
        QTest::newRow("empty text writes nothing") << strThree << QStringList{""} << QStringList{} << "D3";
        QTest::newRow("each value a batch") << strThree << QStringList{"1", "1"}
                                            << QStringList{"1/2=1 1/3=1 4/1=1", "1/2=1 1/3=1 4/1=1"} << "D3";
        // The number, text, array and null are dropped before counting, hence "D1" and a batch
        // with the one object.
        QTest::newRow("elements that are not objects skipped")
            << R"([7, "x", [1], {"dev": "2", "data": "5"}, null])" << QStringList{"9"} << QStringList{"2/5=9"} << "D1";
        // Here all three elements are objects, so they count as points ("D3"). The first has a
        // number as device id and the second a text that is no number, so the batch holds 3/4
        // alone.
        QTest::newRow("unreadable ids never written")
            << R"([{"dev": 1, "data": "5"}, {"dev": "2", "data": "abc"}, {"dev": "3", "data": "4"}])"
            << QStringList{"9"} << QStringList{"3/4=9"} << "D3";
        QTest::newRow("no points no call") << "[]" << QStringList{"9"} << QStringList{} << "D0";
        // An object in place of the array counts as no points; it is not taken as a single one.
        QTest::newRow("datas not an array") << R"({"dev": "1", "data": "2"})" << QStringList{"9"} << QStringList{} << "D0";
    }

    void multiOutputWritesAllPointsInOneBatch()
    {
        QFETCH(QString, strDatas);
        QFETCH(QStringList, lstValues);
        QFETCH(QStringList, lstBatches);
        QFETCH(QString, strButton);
        RecordingAgent objAgent;
        auto pNode = m_pRegistry->create("multicrtl");
        pNode->load(DatasJson("multicrtl", strDatas));
        // Not ready, as during a flow load: multi-point nodes write anyway.
        QVERIFY(!pNode->isReady());
        for (const QString &strValue : lstValues) {
            // Each round puts the value on port 1 and an empty text on port 0. The pair must give
            // one batch, not two, and none at all when the value is empty.
            pNode->setInputData(strValue, 1);
            pNode->setInputData(QString(), 0);
        }
        QCOMPARE(objAgent.lstBatches, lstBatches);
        QCOMPARE(qobject_cast<CFlowModelMultiCtrl *>(pNode.get())->Button()->text(), strButton);
    }

    // Multi CMD keeps at most 10 points from a file and Multi Output 1000. The rows sit on each
    // limit and above it, so a limit that is off by one shows up.
    void pointCountsFromFilesAreCapped_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<int>("nInFile");
        QTest::addColumn<int>("nKept");
        QTest::newRow("Multi CMD 10 kept") << "multicmd" << 10 << 10;
        QTest::newRow("Multi CMD 11 to 10") << "multicmd" << 11 << 10;
        QTest::newRow("Multi CMD 500 to 10") << "multicmd" << 500 << 10;
        QTest::newRow("Multi Output 1000 kept") << "multicrtl" << 1000 << 1000;
        QTest::newRow("Multi Output 1500 to 1000") << "multicrtl" << 1500 << 1000;
    }

    void pointCountsFromFilesAreCapped()
    {
        QFETCH(QString, strModel);
        QFETCH(int, nInFile);
        QFETCH(int, nKept);
        auto pNode = m_pRegistry->create(strModel);
        pNode->load(DatasJson(strModel, ManyPoints(nInFile)));
        // The saved array is the one count both models offer, so it is checked for each row.
        QCOMPARE(pNode->save().value("datas").toArray().size(), nKept);
        // The cast gives null for Multi Output, which skips the table and port checks that apply
        // to Multi CMD alone.
        if (auto *pCmd = qobject_cast<CFlowModelMultiCMD *>(pNode.get())) {
            QCOMPARE(pCmd->Table()->rowCount(), nKept);
            // Port 0 is the sw input and each row adds one, so 10 points make 11 ports.
            QCOMPARE(int(pNode->portCount(PortType::In)), nKept + 1);
            // Port n belongs to table row n - 1: with 10 points, port 10 carries the label of row
            // 9, and port 11 does not exist and has an empty caption.
            QCOMPARE(pNode->portCaption(PortType::In, unsigned(nKept)), CNdMultiCmdTable::RowLabel(nKept - 1));
            QCOMPARE(pNode->portCaption(PortType::In, unsigned(nKept + 1)), QString());
        }
    }

    void multiCmdTableRows()
    {
        CNdMultiCmdTable objTable;
        QSignalSpy objChanged(&objTable, &CNdMultiCmdTable::siDataChanged);
        QList<QPair<quint32, quint32>> lstPairs;
        for (quint32 i = 1; i <= 10; ++i)
            lstPairs << qMakePair(1u, i);
        objTable.SetDevDatas(Points(lstPairs));
        QCOMPARE(objTable.rowCount(), 10);
        QCOMPARE(objTable.item(0, 0)->text(), QString("X01"));
        QCOMPARE(objTable.item(9, 0)->text(), QString("X10"));
        QCOMPARE(objTable.minimumHeight(), 302);
        // Enabled alone means the cell can be neither selected nor edited in place.
        QCOMPARE(objTable.item(3, 2)->flags(), Qt::ItemIsEnabled);
        // Filling the table from code is not reported as a change, so whoever calls SetDevDatas
        // must tell the node itself.
        QCOMPARE(objChanged.count(), 0);
        // A row that does not exist is ignored, write-on-change or not.
        RecordingAgent objAgent;
        // Shrinks the table from ten rows to three, so 11 lies past the end and -1 before the
        // start.
        objTable.SetDevDatas(Points({{1, 1}, {1, 2}, {1, 3}}));
        objTable.SetCmdValue(11, "5");
        objTable.SetCmdValue(-1, "5");
        QVERIFY(objAgent.lstBatches.isEmpty());
        QCOMPARE(objTable.rowCount(), 3);
    }

    // In a step, port 0 is sw and ports 1 to 4 are the rows loaded in the test: 1/10, 1/11, 1/12
    // and one with device 0. A batch holds every complete row that has a value, not just the row
    // that changed.
    void multiCmdBatches_data()
    {
        QTest::addColumn<QStringList>("lstSteps"); // "port=value"
        QTest::addColumn<QStringList>("lstBatches");
        // "2=7" writes 1/11=7. "3=8" then writes 1/12=8 together with the stored 7.
        QTest::newRow("sw unconnected writes every row with a value")
            << QStringList{"2=7", "3=8"} << QStringList{"1/11=7", "1/11=7 1/12=8"};
        // While sw is 0 the values 5 and 6 are stored without a write. Each "0=1" then sends both,
        // so values are kept after a write and sw needs no change from 0 to 1.
        QTest::newRow("sw 0 collects, 1 writes all, 1 again writes again")
            << QStringList{"0=0", "1=5", "3=6", "0=1", "0=1"} << QStringList{"1/10=5 1/12=6", "1/10=5 1/12=6"};
        // Removing sw writes nothing by itself. The next value does, and takes along the 5 that
        // was collected while sw was 0.
        QTest::newRow("sw removed writes on change again")
            << QStringList{"0=0", "1=5", "0=", "2=4"} << QStringList{"1/10=5 1/11=4"};
        // The value for the row with device 0 causes no call at all, not even one with an empty
        // batch.
        QTest::newRow("incomplete point left out")
            << QStringList{"4=1", "1=2"} << QStringList{"1/10=2"};
        QTest::newRow("sw 1 with nothing stored writes nothing") << QStringList{"0=1"} << QStringList{};
        QTest::newRow("value replaced") << QStringList{"1=1", "1=2"} << QStringList{"1/10=1", "1/10=2"};
    }

    void multiCmdBatches()
    {
        QFETCH(QStringList, lstSteps);
        QFETCH(QStringList, lstBatches);
        RecordingAgent objAgent;
        auto pNode = m_pRegistry->create("multicmd");
        pNode->load(DatasJson("multicmd",
                              R"([{"dev": "1", "data": "10"}, {"dev": "1", "data": "11"}, {"dev": "1", "data": "12"},
                                  {"dev": "0", "data": "13"}])"));
        for (const QString &strStep : lstSteps) {
            // Splits at the first "=", so "0=" delivers an empty text to port 0, which is how a
            // removed connection appears to the node.
            const int nEq = strStep.indexOf('=');
            pNode->setInputData(strStep.mid(nEq + 1), strStep.left(nEq).toUInt());
        }
        QCOMPARE(objAgent.lstBatches, lstBatches);
    }

    void multiCmdPortCountFollowsPointList()
    {
        RecordingAgent objAgent;
        DataFlowGraphModel objGraph(m_pRegistry);
        const NodeId nCmd = objGraph.addNode("multicmd");
        auto *pCmd = objGraph.delegateModel<CFlowModelMultiCMD>(nCmd);
        // SetDevDatas does not emit siDataChanged, so slCfgChanged is called by hand to make the
        // node adjust its ports. Without it the graph would go on with the old count.
        pCmd->Table()->SetDevDatas(Points({{1, 1}, {1, 2}, {1, 3}}));
        pCmd->slCfgChanged();
        // Three rows and the sw port.
        QCOMPARE(objGraph.nodeData(nCmd, QtNodes::NodeRole::InPortCount).toUInt(), 4u);
        const NodeId nData = objGraph.addNode("NumberSource");
        objGraph.delegateModel(nData)->load(QJsonObject{{"number", "5"}});
        // Connects X01 and X03 and leaves X02 free, so shrinking to two rows must drop one
        // connection and keep the other.
        for (unsigned nPort : {1u, 3u})
            objGraph.addConnection(ConnectionId{nData, 0, nCmd, nPort});
        QCOMPARE(objGraph.allConnectionIds(nCmd).size(), 2);

        // Two points left: X03 goes with its connection, which is not saved.
        pCmd->Table()->SetDevDatas(Points({{1, 1}, {1, 2}}));
        pCmd->slCfgChanged();
        QCOMPARE(objGraph.nodeData(nCmd, QtNodes::NodeRole::InPortCount).toUInt(), 3u);
        QCOMPARE(objGraph.allConnectionIds(nCmd), (QSet<ConnectionId>{ConnectionId{nData, 0, nCmd, 1}}));
        QCOMPARE(objGraph.save().value("connections").toArray().size(), 1);

        // Growing keeps the connection and re-delivers the connected values.
        objAgent.lstBatches.clear();
        // The batches recorded so far were cleared, so the list below holds just what growing
        // causes.
        pCmd->Table()->SetDevDatas(Points({{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
        pCmd->slCfgChanged();
        QCOMPARE(objGraph.nodeData(nCmd, QtNodes::NodeRole::InPortCount).toUInt(), 5u);
        QCOMPARE(objGraph.allConnectionIds(nCmd).size(), 1);
        // One batch with X01, the one row still connected. X03 exists again but must not bring
        // back the 5 it received before it was removed, or 1/3=5 would appear too.
        QCOMPARE(objAgent.lstBatches, QStringList{"1/1=5"});
    }

    // A new node votes 2 of 3, so two true inputs are needed for "1". An input is true when its
    // text reads as an integer other than 0: "2" and "-1" count, while "1.5" and "abc" are no
    // integers and count as false.
    void mOfNVotes_data()
    {
        QTest::addColumn<QStringList>("lstInputs");
        QTest::addColumn<QString>("strY");
        QTest::newRow("1 0 1 gives 1") << QStringList{"1", "0", "1"} << "1";
        QTest::newRow("one of three gives 0") << QStringList{"1", "0", "0"} << "0";
        QTest::newRow("2 counts as true") << QStringList{"2", "1", ""} << "1";
        QTest::newRow("abc is false") << QStringList{"abc", "1", "0"} << "0";
        QTest::newRow("1.5 is false") << QStringList{"1.5", "1", "0"} << "0";
        QTest::newRow("empty is false") << QStringList{"", "1", ""} << "0";
        QTest::newRow("-1 counts as true") << QStringList{"-1", "1", "0"} << "1";
    }

    void mOfNVotes()
    {
        QFETCH(QStringList, lstInputs);
        QFETCH(QString, strY);
        auto pNode = m_pRegistry->create("RdCtrl");
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        for (int i = 0; i < lstInputs.size(); ++i)
            pNode->setInputData(lstInputs[i], unsigned(i));
        QCOMPARE(pNode->outputData(0), strY);
        // Each delivered input announces once, even when the result stays the same: "1", "0", "0"
        // gives three signals with the output at "0".
        QCOMPARE(objSpy.count(), lstInputs.size());
        // Ports beyond the sixth are ignored.
        pNode->setInputData("1", 6);
        QCOMPARE(objSpy.count(), lstInputs.size());
    }

    void mOfNFromFiveToThreeRemovesX4AndX5()
    {
        DataFlowGraphModel objGraph(m_pRegistry);
        const NodeId nVote = objGraph.addNode("RdCtrl");
        auto *pVote = objGraph.delegateModel<CFlowModelRdCtrl>(nVote);
        // The first argument is the number of inputs, the second how many must be true; the button
        // shows them the other way round, "1/5".
        pVote->SetPara(5, 1);
        QCOMPARE(pVote->Button()->text(), QString("1/5"));
        QList<NodeId> lstSwitches;
        for (unsigned nPort = 0; nPort < 5; ++nPort) {
            lstSwitches << objGraph.addNode("Switch");
            objGraph.addConnection(ConnectionId{lstSwitches.last(), 0, nVote, nPort});
        }
        // Sets X4 and X5 directly on the node, past the connected switches. With one vote needed,
        // either of them alone keeps the output at "1".
        pVote->setInputData("1", 3);
        pVote->setInputData("1", 4);
        QCOMPARE(pVote->outputData(0), QString("1"));
        // Attached after the change to five inputs, so it counts just the signals from shrinking.
        QSignalSpy objDeleted(pVote, &NodeDelegateModel::portsDeleted);

        pVote->SetPara(3, 1);
        // Both ports go in a single signal. The graph must then have removed the connections on
        // ports 3 and 4 and kept the three on ports 0 to 2.
        QCOMPARE(objDeleted.count(), 1);
        QCOMPARE(objGraph.allConnectionIds(nVote).size(), 3);
        for (unsigned nPort : {3u, 4u})
            QVERIFY(objGraph.connections(nVote, PortType::In, nPort).isEmpty());
        QCOMPARE(pVote->portCaption(PortType::In, 3), QString());
        QCOMPARE(pVote->Button()->text(), QString("1/3"));
        // X4 and X5 are forgotten: inputs X1 to X3 are all "0" (the switches).
        pVote->setInputData("0", 0);
        // With one vote needed, a "1" still remembered for X4 or X5 would keep the output at "1".
        QCOMPARE(pVote->outputData(0), QString("0"));
    }

    // The button text is "sel/all". A pair out of range is dropped whole and the node stays at
    // 2/3: "all" may be 6 but not 7, and "sel" must be above 0 and below "all".
    void mOfNLoad_data()
    {
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<QString>("strButton");
        QTest::newRow("4 of 6") << R"({"all": "6", "sel": "4"})" << "4/6";
        QTest::newRow("all 7") << R"({"all": "7", "sel": "2"})" << "2/3";
        QTest::newRow("sel equals all") << R"({"all": "3", "sel": "3"})" << "2/3";
        // The valid "all" of 4 is not kept on its own; the result is 2/3, not 2/4.
        QTest::newRow("sel 0") << R"({"all": "4", "sel": "0"})" << "2/3";
        QTest::newRow("numbers read as 0") << R"({"all": 5, "sel": 1})" << "2/3";
        // A missing key differs from a bad one: "sel" keeps its default 2 and is combined with the
        // loaded 5.
        QTest::newRow("only all") << R"({"all": "5"})" << "2/5";
        QTest::newRow("none") << R"({})" << "2/3";
    }

    void mOfNLoad()
    {
        QFETCH(QString, strJson);
        QFETCH(QString, strButton);
        auto pNode = m_pRegistry->create("RdCtrl");
        pNode->load(QJsonDocument::fromJson(strJson.toUtf8()).object());
        auto *pVote = qobject_cast<CFlowModelRdCtrl *>(pNode.get());
        QCOMPARE(pVote->Button()->text(), strButton);
        // Each input is a vote here, without the extra sw port that Multi CMD has.
        QCOMPARE(int(pNode->portCount(PortType::In)), pVote->Total());
        // Both values must be saved as texts, since load reads JSON numbers as 0 and would fall
        // back to 2/3. toString() gives an empty string for a number, so the comparison would
        // fail.
        QCOMPARE(pNode->save().value("all").toString(), QString::number(pVote->Total()));
        QCOMPARE(pNode->save().value("sel").toString(), QString::number(pVote->Active()));
    }
};

QTEST_MAIN(TestFlowMulti)
#include "tst_flowmulti.moc"

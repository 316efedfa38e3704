// Hostile scripts beside a plain one in one flow: each fails alone, the
// flow is never held, and deleting the node ends what its script left.
// Apart from the other Lua node cases: the hosts' share of processor time
// makes each case take seconds.

#include "flow/flowmodelinputfixdata.h"
#include "flow/flowmodellua.h"
#include "flow/luahostpool.h"
#include "flow/registerflowmodels.h"
#include "luanodesteps.h"
#include "nodes/dataflowgraphmodel.h"
#include "support/hostileluascripts.h"

#include <QElapsedTimer>
#include <QtTest>

using QtNodes::ConnectionId;
using QtNodes::DataFlowGraphModel;
using QtNodes::NodeId;
using namespace luanode;

class TestLuaNodeHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StartNodeTests(); }

    void cleanup() { WaitForIdleHosts(); }

    void hostileScriptFailsAloneInItsFlow_data()
    {
        QTest::addColumn<QString>("strScript");
        QTest::addColumn<int>("nCall");
        for (const HOSTILE_LUA_SCRIPT_S &stScript : HostileLuaScripts())
            QTest::newRow(stScript.pName) << stScript.strScript << int(stScript.enCall);
    }
    void hostileScriptFailsAloneInItsFlow()
    {
        QFETCH(QString, strScript);
        QFETCH(int, nCall);
        DataFlowGraphModel objGraph(RegisterFlowModels());
        const NodeId nNumber = objGraph.addNode(QStringLiteral("NumberSource"));
        auto *pNumber = objGraph.delegateModel<CFlowModelInputFixData>(nNumber);
        pNumber->load(QJsonObject{{"number", "1"}});
        const NodeId nSound = objGraph.addNode(QStringLiteral("luascript"));
        CFlowModelLUA &objSound = *objGraph.delegateModel<CFlowModelLUA>(nSound);
        LoadScript(objSound, LuaMainProcHead() + QStringLiteral("  return X1 + 1, 0, 0, 0, 0, 0, 0, 0\nend\n"));
        const NodeId nHostile = objGraph.addNode(QStringLiteral("luascript"));
        CFlowModelLUA &objHostile = *objGraph.delegateModel<CFlowModelLUA>(nHostile);
        LoadScript(objHostile, strScript);
        QCOMPARE(Look(objHostile), STATUS_BUTTON_NORMAL);

        objGraph.addConnection(ConnectionId{nNumber, 0, nSound, 1});
        QVERIFY(Settle({&objSound}));
        QCOMPARE(objSound.outputData(0), QStringLiteral("2"));
        // Neither the hostile run nor the answers that follow hold the flow:
        // each delivery only hands the run over.
        QElapsedTimer objTimer;
        objTimer.start();
        objGraph.addConnection(ConnectionId{nNumber, 0, nHostile, 1});
        QVERIFY2(objTimer.elapsed() < HAND_OVER_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
        QVERIFY(Settle({&objHostile}));
        if (nCall == HOSTILE_CALL_RUNS)
            QCOMPARE(Look(objHostile), STATUS_BUTTON_SUCCESS);
        if (nCall == HOSTILE_CALL_FAILS) {
            QCOMPARE(Look(objHostile), STATUS_BUTTON_ERROR);
            QCOMPARE(Outputs(objHostile), QVector<QString>(8).toList());
        }

        for (const QString &strValue : {QStringLiteral("5"), QStringLiteral("7")}) {
            objTimer.restart();
            TypeNumber(pNumber, strValue);
            QVERIFY2(objTimer.elapsed() < HAND_OVER_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
            QVERIFY(Settle({&objSound, &objHostile}));
            QCOMPARE(objSound.outputData(0), QString::number(strValue.toInt() + 1));
            QCOMPARE(Look(objSound), STATUS_BUTTON_SUCCESS);
            if (nCall == HOSTILE_CALL_FAILS)
                QCOMPARE(Look(objHostile), STATUS_BUTTON_ERROR);
        }

        // Deleting the node closes its state, finalizers and all, in its host.
        objTimer.restart();
        QVERIFY(objGraph.deleteNode(nHostile));
        QVERIFY2(objTimer.elapsed() < HAND_OVER_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
        TypeNumber(pNumber, QStringLiteral("9"));
        QVERIFY(Settle({&objSound}));
        QCOMPARE(objSound.outputData(0), QStringLiteral("10"));
        // A closing that never ends costs its host, not the next row.
        QTRY_COMPARE_WITH_TIMEOUT(CLuaHostPool::Instance()->RequestsOut(), 0, HOLD_BOUND_MS);
    }
};

QTEST_MAIN(TestLuaNodeHostile)
#include "tst_luanodehostile.moc"

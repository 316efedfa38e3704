// A flow file is shared between users and loads at start-up: Lua nodes in
// it whose main chunk or MainProc never ends, or that eat memory, fail on
// their own and the korvant program still starts and ends cleanly.

#include "flow/flowmodelinputfixdata.h"
#include "flow/flowmodellua.h"
#include "flow/registerflowmodels.h"
#include "flow/statusbuttonstyle.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/buildtree.h"
#include "support/hostileluascripts.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace QtNodes;

namespace {

constexpr int WAIT_MS = 20000;

const QString PARAMS = QStringLiteral("X1, X2, X3, X4, X5, X6, X7, X8");

struct LUA_NODE_S
{
    const char *pName;
    QString strScript;
    STATUS_BUTTON_LOOK_EN enLoaded; // after the load
    STATUS_BUTTON_LOOK_EN enRun;    // after a value on X1
};

QList<LUA_NODE_S> LuaNodes()
{
    const QString strLoop = QStringLiteral("function MainProc(%1) while true do end end\n").arg(PARAMS);
    const QString strSound = QStringLiteral("function MainProc(%1) return X1 + 1, 0, 0, 0, 0, 0, 0, 0 end\n").arg(PARAMS);
    return {
        {"loop in MainProc", strLoop, STATUS_BUTTON_NORMAL, STATUS_BUTTON_ERROR},
        // Nothing feeds a node while the file loads, so this main chunk calls
        // its MainProc itself.
        {"loop in MainProc called by the main chunk", strLoop + "MainProc(0, 0, 0, 0, 0, 0, 0, 0)",
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop in the main chunk", "while true do end\n" + strSound, STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop under pcall in the main chunk", "pcall(function() while true do end end)\n" + strSound,
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"loop under pcall in MainProc",
         QStringLiteral("function MainProc(%1) pcall(function() while true do end end) return 0,0,0,0,0,0,0,0 end")
             .arg(PARAMS),
         STATUS_BUTTON_NORMAL, STATUS_BUTTON_ERROR},
        {"memory bomb in the main chunk", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(64) .. i end\n" + strSound,
         STATUS_BUTTON_ERROR, STATUS_BUTTON_ERROR},
        {"sound script", strSound, STATUS_BUTTON_NORMAL, STATUS_BUTTON_SUCCESS},
    };
}

QByteArray RunawayFlow()
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    const QList<LUA_NODE_S> lstNodes = LuaNodes();
    for (int i = 0; i < lstNodes.size(); ++i) {
        const NodeId nLua = objModel.addNode("luascript");
        objModel.setNodeData(nLua, NodeRole::Position, QPointF(200 * i, 0));
        objModel.delegateModel<CFlowModelLUA>(nLua)->load(QJsonObject{{"txt", lstNodes.at(i).strScript}});
    }
    return serializeGraph(objModel);
}

STATUS_BUTTON_LOOK_EN Look(CFlowModelLUA *pLua)
{
    const QString strStyle = qobject_cast<QPushButton *>(pLua->embeddedWidget())->styleSheet();
    for (STATUS_BUTTON_LOOK_EN enLook : {STATUS_BUTTON_NORMAL, STATUS_BUTTON_SUCCESS, STATUS_BUTTON_ERROR})
        if (strStyle == StatusButtonStyle(enLook))
            return enLook;
    return STATUS_BUTTON_LOOK_EN(-1);
}

// A number node holding 1 feeds X2 of a Lua node with the script. The
// script is set after the connection, so that building the file runs
// nothing here.
QByteArray FedLuaFlow(const QString &strScript)
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    const NodeId nNumber = objModel.addNode("NumberSource");
    objModel.delegateModel<CFlowModelInputFixData>(nNumber)->load(QJsonObject{{"number", "1"}});
    const NodeId nLua = objModel.addNode("luascript");
    objModel.setNodeData(nLua, NodeRole::Position, QPointF(300, 0));
    objModel.addConnection(ConnectionId{nNumber, 0, nLua, 2});
    objModel.delegateModel<CFlowModelLUA>(nLua)->load(QJsonObject{{"txt", strScript}});
    return serializeGraph(objModel);
}

} // namespace

class TestLuaFlowProgram : public QObject
{
    Q_OBJECT

    // Writes the demo profile, its flow file strFlow holding objFlow, into the
    // folder with the program (English) and starts it headless there, until
    // it is up. The demo's slave moves off 5020, which a parallel run may
    // hold, to nSlavePort, and its master polls a port where nobody listens.
    void startWithFlow(const QTemporaryDir &objDir, const QString &strFlow, const QByteArray &objFlow,
                       quint16 nSlavePort, PeerProcess &objProgram)
    {
        QVERIFY(objDir.isValid());
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), 1));
        QFile objSource(QFileInfo(buildtree::Program()).absolutePath() + "/cfg_demo_en.kel");
        QVERIFY(objSource.open(QIODevice::ReadOnly));
        QByteArray objProfile = objSource.readAll();
        QVERIFY(objProfile.contains("fwpath=\"\""));
        objProfile.replace("fwpath=\"\"", QString("fwpath=\"%1\"").arg(strFlow).toUtf8());
        QCOMPARE(objProfile.count("LocalPortID=\"5020\""), 1);
        QCOMPARE(objProfile.count("DesPortID=\"5020\""), 1);
        objProfile.replace("LocalPortID=\"5020\"", QString("LocalPortID=\"%1\"").arg(nSlavePort).toUtf8());
        objProfile.replace("DesPortID=\"5020\"", QString("DesPortID=\"%1\"").arg(peers::FreeTcpPort()).toUtf8());
        QFile objProfileFile(objDir.filePath("cfg_flow.kel"));
        QVERIFY(objProfileFile.open(QIODevice::WriteOnly));
        QCOMPARE(objProfileFile.write(objProfile), qint64(objProfile.size()));
        objProfileFile.close();
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::WriteOnly));
        QCOMPARE(objFlowFile.write(objFlow), qint64(objFlow.size()));
        objFlowFile.close();
        QVERIFY2(StartProgramUntilUp(objProgram, objDir.path(), {"cfg_flow.kel"}, HeadlessEnvironment(), WAIT_MS),
                 qPrintable(ProgramLogText(objDir.path()) + objProgram.lastError() + objProgram.output()));
    }

private slots:
    // The same bytes the program gets: each runaway node ends red on its
    // own budget, the sound one runs.
    void runawayScriptsFailWhileTheFileLoads()
    {
        DataFlowGraphModel objModel(RegisterFlowModels());
        QElapsedTimer objClock;
        objClock.start();
        QVERIFY(loadGraphBytes(objModel, RunawayFlow()).bLoaded);
        qInfo("the flow loaded in %lld ms", objClock.elapsed());
        int nFound = 0;
        for (const NodeId nId : objModel.allNodeIds()) {
            auto *pLua = objModel.delegateModel<CFlowModelLUA>(nId);
            QVERIFY(pLua);
            for (const LUA_NODE_S &stNode : LuaNodes()) {
                if (stNode.strScript != pLua->scriptText())
                    continue;
                ++nFound;
                QVERIFY2(Look(pLua) == stNode.enLoaded, stNode.pName);
                objClock.restart();
                pLua->setInputData(QStringLiteral("1"), 1);
                qInfo("%s: run took %lld ms", stNode.pName, objClock.elapsed());
                QVERIFY2(Look(pLua) == stNode.enRun, stNode.pName);
            }
        }
        QCOMPARE(nFound, LuaNodes().size());
    }

    // Scripts that no hook stops, fed a value as soon as the flow loads:
    // the program still answers as a slave, and one SIGTERM ends it with
    // its parameters saved and the flow file as it was.
    void programWithHostileScriptAnswersAndEndsOnSigterm_data()
    {
        QTest::addColumn<QString>("strScript");
        const QString strReturn = QStringLiteral(" return 1, 2, 3, 4, 5, 6, 7, 8 end");
        for (const HOSTILE_LUA_SCRIPT_S &stScript : HostileLuaScripts()) {
            if (stScript.pName == QLatin1String("finalizer that loops when the state is closed"))
                QTest::newRow("finalizer that loops when the state is closed") << stScript.strScript;
        }
        QTest::newRow("string.rep in MainProc")
            << QString("function MainProc(X1, X2, X3, X4, X5, X6, X7, X8) string.rep('', 1e12)" + strReturn);
        QTest::newRow("string.find in MainProc")
            << QString("function MainProc(X1, X2, X3, X4, X5, X6, X7, X8) "
                       "string.find(string.rep('a', 20000), '.-.-.-.-.-b')" + strReturn);
    }
    void programWithHostileScriptAnswersAndEndsOnSigterm()
    {
        QFETCH(QString, strScript);
        QTemporaryDir objDir;
        const QString strFlow = objDir.filePath("hostile.klcc");
        const QByteArray objFlowBytes = FedLuaFlow(strScript);
        // The slave takes its one client from here.
        const quint16 nPort = peers::FreeTcpPort();
        PeerProcess objProgram;
        startWithFlow(objDir, strFlow, objFlowBytes, nPort, objProgram);
        if (QTest::currentTestFailed())
            return;

        // The slave answers a master from outside.
        QString strAnswer;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired() && !strAnswer.startsWith("OK ")) {
            PeerProcess objMaster;
            QVERIFY2(objMaster.start(peers::Python(), {peers::Script("pymodbus_net_client.py"), "--port",
                                                       QString::number(nPort), "--read", "0:2"}),
                     qPrintable(objMaster.lastError()));
            QVERIFY(objMaster.waitForEnd(WAIT_MS));
            strAnswer = QString::fromLocal8Bit(objMaster.output()).trimmed();
            if (!strAnswer.startsWith("OK "))
                QTest::qWait(200);
        }
        QVERIFY2(strAnswer.startsWith("OK "), qPrintable(strAnswer + ProgramLogText(objDir.path())));

        QElapsedTimer objClock;
        objClock.start();
        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY2(objProgram.waitForEnd(WAIT_MS), objProgram.output().constData());
        qInfo("ended %lld ms after SIGTERM", objClock.elapsed());
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFlowFile.readAll(), objFlowBytes);
        QFile objIni(objDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::ReadOnly));
        QVERIFY(objIni.readAll().contains("ConfigFile="));
    }

    void programStartsWithRunawayScriptsInItsFlow()
    {
        QTemporaryDir objDir;
        const QString strFlow = objDir.filePath("runaway.klcc");
        const QByteArray objFlowBytes = RunawayFlow();
        PeerProcess objProgram;
        startWithFlow(objDir, strFlow, objFlowBytes, peers::FreeTcpPort(), objProgram);
        if (QTest::currentTestFailed())
            return;
        // The event loop answers: the quit signal goes through it.
        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
        // The flow was loaded, not changed.
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFlowFile.readAll(), objFlowBytes);
    }
};

QTEST_MAIN(TestLuaFlowProgram)
#include "tst_luaflowprogram.moc"

// The Lua script node: when it runs, what it announces, how its button
// tells the outcome, and how the script state lives from run to run.

#include "app/elapsedclock.h"
#include "app/msgtable.h"
#include "flow/dlgluascriptinput.h"
#include "flow/flowmodellua.h"
#include "flow/kvautoindentplainedit.h"
#include "flow/luamanager.h"
#include "flow/registerflowmodels.h"
#include "luanodesteps.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/hostileluascripts.h"
#include "support/languagescope.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using QtNodes::PortIndex;
using QtNodes::PortType;
using namespace luanode;

namespace {

const QString PARAMS = QStringLiteral("X1, X2, X3, X4, X5, X6, X7, X8");

// Y1 counts the runs since the script was loaded; Y2 and Y3 echo X1 and X2.
const QString COUNTER = QStringLiteral("n = 0\nfunction MainProc(%1)\n  n = n + 1\n  return n, X1, X2, 0, 0, 0, 0, 0\nend\n")
                            .arg(PARAMS);

// The lines the program logs while a test collects them.
QStringList s_lstLogged;
void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    s_lstLogged << strMsg;
}

// Delivers a value and waits for the run's answer.
void Put(CFlowModelLUA &objNode, const QString &strValue, PortIndex nPort)
{
    objNode.setInputData(strValue, nPort);
    QVERIFY(Settle({&objNode}));
}

// Each step is "port=text"; the steps go in one pass of the event loop, and
// the answers are awaited after the last.
void Deliver(CFlowModelLUA &objNode, const QStringList &lstSteps)
{
    for (const QString &strStep : lstSteps) {
        const int nEq = strStep.indexOf('=');
        objNode.setInputData(strStep.mid(nEq + 1), PortIndex(strStep.left(nEq).toUInt()));
    }
    QVERIFY(Settle({&objNode}));
}

// Works the editor as a user would: types the script and clicks OK, which
// closes the dialog only when the test run passes.
ScriptedPrompts::DialogAction TypeScriptAndConfirm(const QString &strScript)
{
    return [strScript](QDialog *pDialog) {
        pDialog->findChild<CKvAutoIndentPlainEdit *>()->setPlainText(strScript);
        for (QPushButton *pButton : pDialog->findChildren<QPushButton *>())
            if (pButton->text() == GetMsgText(3))
                pButton->click();
        // OK accepts once the test run has passed, the window going on.
        auto *pEditor = qobject_cast<CDlgLuaScriptInput *>(pDialog);
        (void)QTest::qWaitFor([pEditor] { return !pEditor->IsChecking(); }, 120000);
        return pDialog->result();
    };
}

// The tool tip window Qt shows, when it shows one.
QWidget *TipLabel()
{
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (pWidget->inherits("QTipLabel") && pWidget->isVisible())
            return pWidget;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(STATUS_BUTTON_LOOK_EN)

class TestLuaNode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StartNodeTests(); }

    void cleanup() { WaitForIdleHosts(); }

    void portsAndCaptions()
    {
        CFlowModelLUA objNode;
        QCOMPARE(objNode.name(), QStringLiteral("luascript"));
        QCOMPARE(objNode.caption(), QStringLiteral("LUA"));
        QCOMPARE(objNode.portCount(PortType::In), 9u);
        QCOMPARE(objNode.portCount(PortType::Out), 8u);
        QCOMPARE(objNode.portCaption(PortType::In, 0), QStringLiteral("T"));
        QCOMPARE(objNode.portCaption(PortType::In, 8), QStringLiteral("X8"));
        QCOMPARE(objNode.portCaption(PortType::In, 9), QString());
        QCOMPARE(objNode.portCaption(PortType::Out, 0), QStringLiteral("Y1"));
        QCOMPARE(objNode.portCaption(PortType::Out, 7), QStringLiteral("Y8"));
        QCOMPARE(objNode.portCaption(PortType::Out, 8), QString());
        QCOMPARE(objNode.dataType(PortType::In, 0).id, QStringLiteral("bool"));
        QCOMPARE(objNode.dataType(PortType::In, 1).id, QStringLiteral("decimal"));
        QCOMPARE(objNode.dataType(PortType::Out, 0).id, QStringLiteral("decimal"));
        QCOMPARE(EditButton(objNode)->size(), QSize(80, 120));
        QCOMPARE(EditButton(objNode)->text(), GetMsgText(1089));
        QCOMPARE(Look(objNode), STATUS_BUTTON_NORMAL);
    }

    // In a flow the caption shows the node's id, and the log names the node
    // by it, not by the order nodes were made in.
    void captionShowsTheNumberTheLogNamesTheNodeBy()
    {
        CFlowModelLUA objMadeEarlier;
        QtNodes::DataFlowGraphModel objModel(RegisterFlowModels());
        const QByteArray objFlow = R"json({"nodes": [
            {"id": 907, "internal-data": {"model-name": "luascript", "txt": "error('seven')"}, "position": {"x": 0, "y": 0}},
            {"id": 912, "internal-data": {"model-name": "luascript", "txt": "error('twelve')"}, "position": {"x": 300, "y": 0}}
        ], "connections": []})json";
        s_lstLogged.clear();
        const QtMessageHandler pOld = qInstallMessageHandler(CollectLog);
        auto objRestore = qScopeGuard([pOld] { qInstallMessageHandler(pOld); });
        QVERIFY(QtNodes::loadGraphBytes(objModel, objFlow).bLoaded);
        CFlowModelLUA *pSeven = objModel.delegateModel<CFlowModelLUA>(907);
        CFlowModelLUA *pTwelve = objModel.delegateModel<CFlowModelLUA>(912);
        QVERIFY(pSeven && pTwelve);
        QVERIFY(Settle({pSeven, pTwelve}));
        QCOMPARE(objModel.nodeData(907, QtNodes::NodeRole::Caption).toString(), QStringLiteral("LUA 907"));
        QCOMPARE(objModel.nodeData(912, QtNodes::NodeRole::Caption).toString(), QStringLiteral("LUA 912"));
        QCOMPARE(s_lstLogged.filter(QRegularExpression("^Lua node 907: script error: .*seven$")).size(), 1);
        QCOMPARE(s_lstLogged.filter(QRegularExpression("^Lua node 912: script error: .*twelve$")).size(), 1);
        QCOMPARE(s_lstLogged.filter(QStringLiteral("Lua node ")).size(), 2);
    }

    // Y1 of the counter script is the number of runs; Y2, Y3 what X1, X2 were.
    void runRules_data()
    {
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<QString>("strRuns");
        QTest::addColumn<QString>("strX1");
        QTest::addColumn<QString>("strX2");
        QTest::addColumn<STATUS_BUTTON_LOOK_EN>("enLook");
        QTest::newRow("without T each new X runs") << QStringList{"1=1", "1=2"} << "2" << "2" << "0" << STATUS_BUTTON_SUCCESS;
        QTest::newRow("without T the same X again does not") << QStringList{"1=1", "1=2", "1=2"} << "2" << "2" << "0"
                                                            << STATUS_BUTTON_SUCCESS;
        QTest::newRow("with T the X values wait") << QStringList{"0=1", "1=5", "2=6"} << "" << "" << ""
                                                  << STATUS_BUTTON_NORMAL;
        QTest::newRow("T of 0 runs with the stored X") << QStringList{"0=1", "1=5", "2=6", "0=0"} << "1" << "5" << "6"
                                                       << STATUS_BUTTON_SUCCESS;
        QTest::newRow("the same T text runs again") << QStringList{"1=4", "0=1", "0=1"} << "3" << "4" << "0"
                                                    << STATUS_BUTTON_SUCCESS;
        QTest::newRow("T removed: X runs again") << QStringList{"0=1", "1=5", "0=", "1=6"} << "1" << "6" << "0"
                                                 << STATUS_BUTTON_SUCCESS;
        QTest::newRow("an emptied X still runs while another has a value") << QStringList{"1=1", "2=2", "1="} << "3"
                                                                           << "0" << "2" << STATUS_BUTTON_SUCCESS;
        QTest::newRow("all X empty: T only greys") << QStringList{"0=1", "0=0"} << "" << "" << ""
                                                   << STATUS_BUTTON_NORMAL;
        QTest::newRow("all X emptied: no run") << QStringList{"1=1", "1="} << "1" << "1" << "0" << STATUS_BUTTON_NORMAL;
        QTest::newRow("no number reads 0") << QStringList{"1=abc", "2= 2.5"} << "2" << "0" << "2.5"
                                           << STATUS_BUTTON_SUCCESS;
        QTest::newRow("other port ignored") << QStringList{"9=1", "12=1"} << "" << "" << "" << STATUS_BUTTON_NORMAL;
    }
    void runRules()
    {
        QFETCH(QStringList, lstSteps);
        QFETCH(QString, strRuns);
        QFETCH(QString, strX1);
        QFETCH(QString, strX2);
        QFETCH(STATUS_BUTTON_LOOK_EN, enLook);
        CFlowModelLUA objNode;
        LoadScript(objNode, COUNTER);
        QCOMPARE(Look(objNode), STATUS_BUTTON_NORMAL);
        Deliver(objNode, lstSteps);
        QCOMPARE(objNode.outputData(0), strRuns);
        QCOMPARE(objNode.outputData(1), strX1);
        QCOMPARE(objNode.outputData(2), strX2);
        QCOMPARE(Look(objNode), enLook);
    }

    void everyOutputIsAnnouncedInOrder()
    {
        CFlowModelLUA objNode;
        LoadScript(objNode, QStringLiteral("function MainProc(%1) return 1.5, 2, 0, 0, 0, 0, 0, 1234567 end").arg(PARAMS));
        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::dataUpdated);
        Put(objNode, QStringLiteral("1"), 1);
        QList<PortIndex> lstPorts;
        for (const QList<QVariant> &lstArgs : objSpy)
            lstPorts << lstArgs.at(0).value<PortIndex>();
        QCOMPARE(lstPorts, (QList<PortIndex>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(Outputs(objNode), (QStringList{"1.5", "2", "0", "0", "0", "0", "0", "1.23457e+06"}));
        // Ports past the last answer Y8.
        QCOMPARE(objNode.outputData(8), QStringLiteral("1.23457e+06"));
        QCOMPARE(Look(objNode), STATUS_BUTTON_SUCCESS);

        // The same results are announced again on the next run.
        Put(objNode, QStringLiteral("2"), 1);
        QCOMPARE(objSpy.size(), 16);
    }

    // A failing run turns the button red, announces nothing and leaves the
    // outputs of the last good run; a later good run turns it green again.
    void failedRunKeepsOutputs_data()
    {
        QTest::addColumn<QString>("strFailing");
        QTest::newRow("error()") << QStringLiteral("error('too big')");
        // An error value that is no text says what it is.
        QTest::newRow("error with a table") << QStringLiteral("error({code = 1})");
        QTest::newRow("arithmetic on nil") << QStringLiteral("local t = nil; return t + 1");
        QTest::newRow("too few results") << QStringLiteral("return 1, 2");
        QTest::newRow("nil result") << QStringLiteral("return nil, 0, 0, 0, 0, 0, 0, 0");
        QTest::newRow("endless loop") << QStringLiteral("while true do end");
        QTest::newRow("endless loop under pcall") << QStringLiteral("pcall(function() while true do end end)");
        QTest::newRow("memory bomb") << QStringLiteral("local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(64) .. i end");
    }
    void failedRunKeepsOutputs()
    {
        QFETCH(QString, strFailing);
        CFlowModelLUA objNode;
        LoadScript(objNode, QStringLiteral("function MainProc(%1)\n  if X1 > 5 then %2 end\n  return X1, 0, 0, 0, 0, 0, 0, 7\nend")
                                .arg(PARAMS, strFailing));
        QCOMPARE(Look(objNode), STATUS_BUTTON_NORMAL);
        Put(objNode, QStringLiteral("3"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_SUCCESS);
        QCOMPARE(EditButton(objNode)->toolTip(), QString());
        const QStringList lstBefore = Outputs(objNode);
        QCOMPARE(lstBefore.first(), QStringLiteral("3"));

        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::dataUpdated);
        Put(objNode, QStringLiteral("9"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
        // The red button says why in its tool tip.
        QVERIFY(!EditButton(objNode)->toolTip().isEmpty());
        QCOMPARE(Outputs(objNode), lstBefore);
        QCOMPARE(objSpy.size(), 0);

        Put(objNode, QStringLiteral("4"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_SUCCESS);
        QCOMPARE(EditButton(objNode)->toolTip(), QString());
        QCOMPARE(objNode.outputData(0), QStringLiteral("4"));
    }

    // One number feeds a hostile node and a sound one: the hostile node
    // fails on its own within the bound, and the sound one keeps following
    // the number, also after the hostile node is deleted.
    // What a script raises reaches the tool tip as one plain line (no
    // control characters, no broken UTF-8) of a length a tip can show.
    void errorTextsShowPlainAndBounded_data()
    {
        QTest::addColumn<QString>("strRaise");
        QTest::addColumn<QString>("strTip");
        QTest::newRow("control characters and broken UTF-8")
            << QStringLiteral("'a\\nb\\27[31mc' .. string.char(0, 255) .. 'd\\t\\226\\130'")
            << QStringLiteral("a b[31mcd ");
        QTest::newRow("10,000 characters, cut by the host at 4096")
            << QStringLiteral("string.rep('e', 10000)")
            << QString(500, QLatin1Char('e')) + GetMsgText(1168) + "4096" + GetMsgText(1169);
    }
    void errorTextsShowPlainAndBounded()
    {
        QFETCH(QString, strRaise);
        QFETCH(QString, strTip);
        CFlowModelLUA objNode;
        LoadScript(objNode, LuaMainProcHead() + QStringLiteral("  error(%1, 0)\nend\n").arg(strRaise));
        Put(objNode, QStringLiteral("1"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
        QCOMPARE(EditButton(objNode)->toolTip(), strTip);
    }

    // A run that ran on past its budget where the hook does not reach ended
    // its host: the node turns red and says why, and its next run loads the
    // script again in another host.
    void overrunNodeLoadsItsScriptAgainAtItsNextRun()
    {
        const QString strScript = QStringLiteral("n = 0\n") + LuaMainProcHead()
            + QStringLiteral("  if X1 > 5 then string.rep('', 1e12) end\n  n = n + 1\n"
                             "  return X1, n, 0, 0, 0, 0, 0, 0\nend\n");
        CFlowModelLUA objNode;
        LoadScript(objNode, strScript);
        Put(objNode, QStringLiteral("1"), 1);
        Put(objNode, QStringLiteral("2"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_SUCCESS);
        QCOMPARE(Outputs(objNode).mid(0, 2), (QStringList{"2", "2"}));
        RestTheHosts();
        QElapsedTimer objTimer;
        objTimer.start();
        Put(objNode, QStringLiteral("9"), 1);
        QVERIFY2(objTimer.elapsed() < HOLD_BOUND_MS, qPrintable(QString::number(objTimer.elapsed())));
        QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
        const QString strWhy = EditButton(objNode)->toolTip();
        QVERIFY2(strWhy.startsWith(GetMsgText(MSG_OVERRUN) + "200") && strWhy.endsWith(GetMsgText(MSG_LOADED_AGAIN)),
                 qPrintable(strWhy));
        QCOMPARE(Outputs(objNode).mid(0, 2), (QStringList{"2", "2"}));

        // A run within the pause after the host was ended starts no host:
        // red, and the tool tip says that the script ran past its time (no
        // crash) and when it runs again.
        Put(objNode, QStringLiteral("4"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
        QCOMPARE(EditButton(objNode)->toolTip(), GetMsgText(1960) + "1" + GetMsgText(1163) + "1");
        QCOMPARE(Outputs(objNode).mid(0, 2), (QStringList{"2", "2"}));

        // After it, loaded again: its globals start over.
        AdvanceMonotonicClock(CLuaManager::CRASH_PAUSE_MS);
        Put(objNode, QStringLiteral("3"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_SUCCESS);
        QCOMPARE(EditButton(objNode)->toolTip(), QString());
        QCOMPARE(Outputs(objNode).mid(0, 2), (QStringList{"3", "1"}));
    }

    // A node whose script broke its host: red, and its tool tip says why,
    // in both languages, whole.
    void screenshotOfTheReasonOfAFailedRun()
    {
        for (int nLanguage : {0, 1}) {
            LanguageScope objLanguage(nLanguage);
            CFlowModelLUA objNode;
            LoadScript(objNode, LuaMainProcHead() + QStringLiteral("  if X1 > 5 then %1 end\n"
                                                                   "  return X1, 0, 0, 0, 0, 0, 0, 0\nend\n")
                                                        .arg(LuaGmatchFault()));
            Put(objNode, QStringLiteral("9"), 1);
            QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
            QPushButton *pButton = EditButton(objNode);
            pButton->show();
            QVERIFY(QTest::qWaitForWindowExposed(pButton));
            QToolTip::showText(pButton->mapToGlobal(QPoint(10, 10)), pButton->toolTip(), pButton);
            QWidget *pTip = nullptr;
            QTRY_VERIFY((pTip = TipLabel()) != nullptr && pTip->isVisible());
            QCOMPARE(qobject_cast<QLabel *>(pTip)->text(), pButton->toolTip());
#ifndef KORVANT_SANITIZED_BUILD
            // The cause ends with a value: the reload notice follows after
            // the language's own full stop.
            const QString strStop = nLanguage == 0 ? QStringLiteral("\u3002") : QStringLiteral(". ");
            QCOMPARE(pButton->toolTip(), GetMsgText(MSG_ENDED_RUNNING) + GetMsgText(MSG_SIGNAL) + "SIGSEGV" + strStop
                                             + GetMsgText(MSG_LOADED_AGAIN));
#endif
            QVERIFY(!SaveScreenshot(pTip, QStringLiteral("flow"), QStringLiteral("lua-node-failed-tooltip")).isEmpty());
            QToolTip::hideText();
            pButton->hide();
        }
    }

    // A new node has no script: every run fails until one is entered.
    void nodeWithoutScriptFailsEveryRun()
    {
        CFlowModelLUA objNode;
        Put(objNode, QStringLiteral("1"), 1);
        QCOMPARE(Look(objNode), STATUS_BUTTON_ERROR);
        QCOMPARE(EditButton(objNode)->toolTip(), QStringLiteral("Lua state machine not initialized."));
        QCOMPARE(Outputs(objNode), QVector<QString>(8).toList());
    }

    void loadedScriptIsSavedAndNotRun_data()
    {
        QTest::addColumn<QJsonObject>("objSaved");
        QTest::addColumn<QString>("strScript");
        QTest::addColumn<STATUS_BUTTON_LOOK_EN>("enLook");
        QTest::addColumn<QString>("strWhy");
        const QString strNoMainProc = QStringLiteral("The required 'MainProc' function was not found in the script.");
        QTest::newRow("counter") << QJsonObject{{"model-name", "luascript"}, {"txt", COUNTER}} << COUNTER
                                 << STATUS_BUTTON_NORMAL << QString();
        QTest::newRow("no txt") << QJsonObject{{"model-name", "luascript"}} << QString() << STATUS_BUTTON_ERROR
                                << strNoMainProc;
        QTest::newRow("txt not a string") << QJsonObject{{"model-name", "luascript"}, {"txt", 5}} << QString()
                                          << STATUS_BUTTON_ERROR << strNoMainProc;
        QTest::newRow("no MainProc") << QJsonObject{{"model-name", "luascript"}, {"txt", "x = 1"}}
                                     << QStringLiteral("x = 1") << STATUS_BUTTON_ERROR << strNoMainProc;
        QTest::newRow("binary chunk") << QJsonObject{{"model-name", "luascript"}, {"txt", "\x1bLua"}}
                                      << QStringLiteral("\x1bLua") << STATUS_BUTTON_ERROR
                                      << QStringLiteral("attempt to load a binary chunk (mode is 't')");
        QTest::newRow("endless main chunk")
            << QJsonObject{{"model-name", "luascript"}, {"txt", "while true do end"}}
            << QStringLiteral("while true do end") << STATUS_BUTTON_ERROR
            << QStringLiteral("the script ran longer than 200 ms");
        QTest::newRow("dangerous code")
            << QJsonObject{{"model-name", "luascript"}, {"txt", "-- os.execute"}} << QStringLiteral("-- os.execute")
            << STATUS_BUTTON_ERROR << QStringLiteral("The script contains dangerous code: os.execute");
    }
    void loadedScriptIsSavedAndNotRun()
    {
        QFETCH(QJsonObject, objSaved);
        QFETCH(QString, strScript);
        QFETCH(STATUS_BUTTON_LOOK_EN, enLook);
        QFETCH(QString, strWhy);
        CFlowModelLUA objNode;
        QSignalSpy objSpy(&objNode, &QtNodes::NodeDelegateModel::dataUpdated);
        objNode.load(objSaved);
        QVERIFY(Settle({&objNode}));
        QCOMPARE(objNode.scriptText(), strScript);
        QCOMPARE(Look(objNode), enLook);
        QCOMPARE(EditButton(objNode)->toolTip(), strWhy);
        QCOMPARE(objSpy.size(), 0);
        // A run of a script that did not load says why it did not.
        if (enLook == STATUS_BUTTON_ERROR) {
            Put(objNode, QStringLiteral("1"), 1);
            QCOMPARE(EditButton(objNode)->toolTip(), strWhy);
        }
        const QJsonObject objAgain = objNode.save();
        QCOMPARE(objAgain.value("model-name").toString(), QStringLiteral("luascript"));
        QCOMPARE(objAgain.value("txt").toString(), strScript);
    }

    // The script's globals live from run to run until the script is loaded
    // again, whether by the editor or from a flow file.
    void globalCounterLivesUntilTheScriptIsEdited()
    {
        CFlowModelLUA objNode;
        ScriptedPrompts objPrompts;
        objPrompts.onDialog(TypeScriptAndConfirm(COUNTER));
        EditButton(objNode)->click();
        QCOMPARE(objNode.scriptText(), COUNTER);
        QCOMPARE(Look(objNode), STATUS_BUTTON_NORMAL);
        QStringList lstCounts;
        for (const char *pX : {"1", "2", "3"}) {
            Put(objNode, QString::fromLatin1(pX), 1);
            lstCounts << objNode.outputData(0);
        }
        QCOMPARE(lstCounts, (QStringList{"1", "2", "3"}));

        // Cancelling the editor keeps script and state.
        objPrompts.onDialog([](QDialog *pDialog) {
            pDialog->reject();
            return pDialog->result();
        });
        EditButton(objNode)->click();
        Put(objNode, QStringLiteral("4"), 1);
        QCOMPARE(objNode.outputData(0), QStringLiteral("4"));

        // The same text confirmed again is a new load: the count starts over,
        // but only at the next run.
        objPrompts.onDialog(TypeScriptAndConfirm(COUNTER));
        EditButton(objNode)->click();
        QVERIFY(Settle({&objNode}));
        QCOMPARE(objNode.outputData(0), QStringLiteral("4"));
        Put(objNode, QStringLiteral("5"), 1);
        QCOMPARE(objNode.outputData(0), QStringLiteral("1"));

        LoadScript(objNode, COUNTER);
        Put(objNode, QStringLiteral("6"), 1);
        QCOMPARE(objNode.outputData(0), QStringLiteral("1"));
        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(objPrompts.seen().size(), 3);
    }

    // A script the editor refuses never reaches the node.
    void refusedScriptLeavesTheNode()
    {
        CFlowModelLUA objNode;
        LoadScript(objNode, COUNTER);
        Put(objNode, QStringLiteral("1"), 1);
        ScriptedPrompts objPrompts;
        objPrompts.onDialog(TypeScriptAndConfirm(QStringLiteral("function MainProc(%1) while true do end end").arg(PARAMS)));
        EditButton(objNode)->click();
        QCOMPARE(objNode.scriptText(), COUNTER);
        Put(objNode, QStringLiteral("2"), 1);
        QCOMPARE(objNode.outputData(0), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestLuaNode)
#include "tst_luanode.moc"

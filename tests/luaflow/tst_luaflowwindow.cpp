// The flow window of the real korvant, on an X display of its own, with a
// Lua node whose MainProc breaks the Lua library at every run beside a sound
// node that counts its runs into a tag: what a user sees is the broken
// node's red button telling why, and the count going on, never starting
// over; the broken script is loaded again in a fresh script host only after
// a pause that grows with each crash, and the program ends cleanly on
// SIGTERM.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "flow/flowmodelinputfixdata.h"
#include "flow/luahostpool.h"
#include "flow/luamanager.h"
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/profileedit.h"
#include "support/hostileluascripts.h"
#include "support/luaprogram/luaprogram.h"
#include "support/windowdriver/windowdriver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace QtNodes;
using namespace match;

namespace {

constexpr PortIndex LUA_T = 0;
constexpr PortIndex LUA_X2 = 2;
// The sound node's count shows as this plus the count: a tag's text that no
// other label of the window has.
constexpr int COUNT_BASE = 7000;

const QString BROKEN = LuaMainProcHead() + QStringLiteral("  ") + LuaGmatchFault()
    + QStringLiteral("\n  return 0, 0, 0, 0, 0, 0, 0, 0\nend\n");
const QString COUNTER = QStringLiteral("n = 0\n") + LuaMainProcHead()
    + QStringLiteral("  n = n + 1\n  return %1 + n, 0, 0, 0, 0, 0, 0, 0\nend\n").arg(COUNT_BASE);

// A timer of 100 ms triggers both Lua nodes, a number feeds their X2, and
// the counter's Y1 goes to a tag.
QByteArray FlowFile()
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    const NodeId nNumber = objModel.addNode("NumberSource");
    objModel.delegateModel<CFlowModelInputFixData>(nNumber)->load(QJsonObject{{"number", "1"}});
    const NodeId nTimer = objModel.addNode("Timer");
    objModel.setNodeData(nTimer, NodeRole::Position, QPointF(0, 200));
    QList<NodeId> lstLua;
    for (int i = 0; i < 2; ++i) {
        const NodeId nLua = objModel.addNode("luascript");
        objModel.setNodeData(nLua, NodeRole::Position, QPointF(250, 250 * i));
        objModel.addConnection(ConnectionId{nNumber, 0, nLua, LUA_X2});
        objModel.addConnection(ConnectionId{nTimer, 0, nLua, LUA_T});
        lstLua << nLua;
    }
    const NodeId nTag = objModel.addNode("Result");
    objModel.setNodeData(nTag, NodeRole::Position, QPointF(500, 250));
    objModel.addConnection(ConnectionId{lstLua.at(1), 0, nTag, 0});
    // The scripts and the running timer go into the file only: here they
    // would run.
    return FlowFileWithScripts(serializeGraph(objModel), {BROKEN, COUNTER});
}

// What the broken node's button tells, in full where the build lets the
// host die of the fault itself; or, in the pauses after its crashes, how
// often it crashed.
bool IsCrashTip(const QString &strTip)
{
    if (strTip.startsWith(GetMsgText(1162)))
        return true;
#ifdef KORVANT_SANITIZED_BUILD
    // A sanitizer catches the overflow and ends the host its own way.
    return strTip.startsWith(GetMsgText(MSG_ENDED_RUNNING))
        && strTip.endsWith(GetMsgText(MSG_LOADED_AGAIN));
#else
    return strTip
        == GetMsgText(MSG_ENDED_RUNNING) + GetMsgText(MSG_SIGNAL) + "SIGSEGV" + ". " + GetMsgText(MSG_LOADED_AGAIN);
#endif
}

} // namespace

class TestLuaFlowWindow : public QObject
{
    Q_OBJECT

public:
    // The driver runs the program in English.
    TestLuaFlowWindow() { g_stSysPara.Language = 1; }

private:
    // The sound node's count as its tag shows it; 0 while none shows.
    int ShownCount()
    {
        for (const QJsonObject &objLabel : m_objDriver.FindAll(OfClass("QLabel"))) {
            const int nShown = objLabel.value("text").toString().toInt();
            if (nShown > COUNT_BASE)
                return nShown - COUNT_BASE;
        }
        return 0;
    }

    // The buttons of the window with their tool tips, for a failure to show.
    QString ButtonsShown()
    {
        QString strShown;
        for (const QJsonObject &objButton : m_objDriver.FindAll(OfClass("QPushButton")))
            strShown += objButton.value("text").toString() + ": " + objButton.value("tip").toString() + '\n';
        return strShown;
    }

private slots:
    void brokenScriptTurnsItsNodeRedWhileTheFlowRunsOn()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        const QString strFlow = m_objDriver.FilePath("flow.klcc");
        const QByteArray objFlow = FlowFile();
        const auto fnEdit = [&](QByteArray &objXml) {
            return profileedit::SetFlowPath(objXml, strFlow);
        };
        const auto fnPrepare = [&](const QString &) {
            QFile objFile(strFlow);
            QVERIFY(objFile.open(QIODevice::WriteOnly) && objFile.write(objFlow) == objFlow.size());
        };
        QVERIFY2(m_objDriver.Start(fnEdit, fnPrepare), qPrintable(m_objDriver.Error()));
        const qint64 nPid = m_objDriver.Program().process().processId();
        QVERIFY(m_objDriver.ClickTab(4));
        QVERIFY(!m_objDriver.WaitFind(OfClass("CDlgFlow")).isEmpty());

        // The red look comes with the reason as the button's tool tip (the
        // other looks have none).
        const QJsonObject objBroken = m_objDriver.WaitFind(
            Both(OfClass("QPushButton"), [](const QJsonObject &objW) { return IsCrashTip(objW.value("tip").toString()); }));
        QVERIFY2(!objBroken.isEmpty(), qPrintable(ButtonsShown() + m_objDriver.ProgramLog()));

        // The rest of the flow runs on: the count grows run by run and never
        // starts over, its script host untouched by the broken one's.
        QSet<qint64> setHosts;
        int nLast = 0;
        for (int nLook = 0; nLook < 4; ++nLook) {
            QDeadlineTimer objLater(1000);
            while (!objLater.hasExpired()) {
                for (qint64 nHost : ChildProcesses(nPid))
                    setHosts.insert(nHost);
                QTest::qWait(50);
            }
            const int nShown = ShownCount();
            QVERIFY2(nShown > nLast, qPrintable(QString("%1 after %2").arg(nShown).arg(nLast)));
            nLast = nShown;
        }
        // The broken script is loaded again only after a pause that grows
        // with each crash: a few hosts, not one a run.
        QVERIFY2(setHosts.size() <= CLuaHostPool::SHARED_HOSTS + CLuaManager::MAX_CRASHES_IN_WINDOW,
                 qPrintable(QString::number(setHosts.size())));
        QVERIFY(m_objDriver.Program().isRunning());
        QVERIFY(!m_objDriver.Find(Both(OfClass("QPushButton"), [](const QJsonObject &objW) {
                                      return IsCrashTip(objW.value("tip").toString());
                                  })).isEmpty());
        m_objDriver.Shot(QStringLiteral("luaflow-broken-node-en"));
        QVERIFY(m_objDriver.Stop());
    }

private:
    CWindowDriver m_objDriver;
};

QTEST_MAIN(TestLuaFlowWindow)
#include "tst_luaflowwindow.moc"

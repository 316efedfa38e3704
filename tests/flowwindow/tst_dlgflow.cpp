/*
 * Builds the flow window on small flow files in a temporary folder and checks loading, user
 * rights, saving on close, the tool bar and where a clock's notice appears. The window finds its
 * file through the global flow file path, so a test sets the path before it builds the window or
 * calls ReloadFlowFile. The user type is global too, and cleanup puts it back to administrator
 * after each test. Prompts are answered by a script, so no test waits for a person.
 */
#include "app/syspara.h"
#include "app/msgtable.h"
#include "app/platform/snackbar.h"
#include "flow/dlgflow.h"
#include "flow/flowmodelclock.h"
#include "flow/widgetclock.h"
#include "flow/registerflowmodels.h"
#include "model/selectionstore.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "nodes/graphicsview.h"
#include "nodes/nodegraphicsobject.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/treecontents.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace QtNodes;

namespace {

constexpr int kAdmin = 1;
constexpr int kNormal = 2;

// A flow file of two connected nodes, written as the program writes it.
QByteArray TwoNodeFile()
{
    // The file comes from a model without a window, so the tests depend on the program's own
    // format and not on a stored sample.
    DataFlowGraphModel objModel{RegisterFlowModels()};
    const NodeId nA = objModel.addNode("Addition");
    const NodeId nB = objModel.addNode("Subtraction");
    objModel.setNodeData(nA, NodeRole::Position, QPointF(0, 0));
    objModel.setNodeData(nB, NodeRole::Position, QPointF(260, 60));
    // Joins output 0 of the first node to input 0 of the second.
    objModel.addConnection(ConnectionId{nA, 0, nB, 0});
    return serializeGraph(objModel);
}

// Holds a flow file and the global path to it for one scope. The path is cleared at the end, not
// put back to an earlier one, so scopes must not be nested. strPath is built from objDir and must
// stay declared after it.
struct FlowFileScope
{
    QTemporaryDir objDir;
    QString strPath = objDir.filePath("flow.klcc");
    explicit FlowFileScope(const QByteArray &objBytes)
    {
        // Closed when the constructor returns, so the bytes are on disk before a window declared
        // later reads them.
        QFile objFile(strPath);
        if (objFile.open(QIODevice::WriteOnly))
            objFile.write(objBytes);
        SetFlowFilePath(strPath);
    }
    // Runs before objDir removes its folder, so the global path does not point to a deleted file.
    ~FlowFileScope() { SetFlowFilePath(QString()); }
};

} // namespace

class TestDlgFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // Runs after failed tests too, so a test that ends early as a normal user does not change the
    // next one.
    void cleanup() { SetUserType(kAdmin); }

    void loadsTheProfileFlow();
    void toolBarHideAndShow();
    void groupRowStartsNoDrag();
    void roleSwitchKeepsTheGraph();
    void normalUserCannotReplaceTheFlow_data();
    void normalUserCannotReplaceTheFlow();
    void checkCloseCancel_data();
    void checkCloseCancel();
    void reloadReadsTheNewPath();
    void clockNoticeStandsByItsNode();
    void screenshot();
};

void TestDlgFlow::loadsTheProfileFlow()
{
    FlowFileScope objFile(TwoNodeFile());
    CDlgFlow objDlg;
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 2);
    // Two nodes and the connection between them.
    QCOMPARE(objDlg.Scene()->items().size(), 3);
    QCOMPARE(objDlg.Palette()->topLevelItemCount(), 7);
    QCOMPARE(objDlg.View()->scene(), objDlg.Scene());
}

void TestDlgFlow::toolBarHideAndShow()
{
    CDlgFlow objDlg;
    objDlg.resize(900, 600);
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    const int nViewWidth = objDlg.View()->width();
    const QList<QAction *> objActions = objDlg.ToolBar()->actions();
    QCOMPARE(objActions.size(), 6);
    QCOMPARE(objActions.last(), objDlg.ShowHideAction());

    objDlg.ShowHideAction()->trigger();
    // The new widths reach the widgets with the pending layout events, so these must run before
    // the sizes are read.
    QCoreApplication::processEvents();
    QCOMPARE(objDlg.ToolBar()->width(), 32);
    QVERIFY(!objDlg.Palette()->isVisible());
    // The show/hide action is last in the list and has to stay visible, or the bar could not be
    // opened again.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!objActions.at(i)->isVisible());
    QVERIFY(objDlg.ShowHideAction()->isVisible());
    QVERIFY(objDlg.View()->width() > nViewWidth);

    objDlg.ShowHideAction()->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(objDlg.ToolBar()->width(), 210);
    QVERIFY(objDlg.Palette()->isVisible());
    for (QAction *pAction : objActions)
        QVERIFY(pAction->isVisible());
    // The view must get back exactly its first width, not just shrink.
    QCOMPARE(objDlg.View()->width(), nViewWidth);
}

void TestDlgFlow::groupRowStartsNoDrag()
{
    CDlgFlow objDlg;
    objDlg.resize(900, 600);
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    CTreeContents *pTree = objDlg.Palette();
    // The signal a pressed row would send; for a group row it must not come, and no node may
    // appear.
    QSignalSpy objPressed(pTree, &CTreeContents::siItemPressed);
    const QRect objGroupRect = pTree->visualItemRect(pTree->topLevelItem(0));
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, objGroupRect.center());
    QCOMPARE(objPressed.size(), 0);
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 0);
}

void TestDlgFlow::roleSwitchKeepsTheGraph()
{
    FlowFileScope objFile(TwoNodeFile());
    SetUserType(kNormal);
    CDlgFlow objDlg;
    QVERIFY(!objDlg.View()->isInteractive());
    // Set up after the window has loaded its file, so any count here would mean that a change of
    // user loaded the flow again.
    QSignalSpy objLoaded(objDlg.Scene(), &DataFlowGraphicsScene::sceneLoaded);
    SetUserType(kAdmin);
    // The window takes over the new rights in this slot, which the test calls itself after setting
    // the user type.
    objDlg.slUserChanged();
    QVERIFY(objDlg.View()->isInteractive());
    SetUserType(kNormal);
    objDlg.slUserChanged();
    QVERIFY(!objDlg.View()->isInteractive());
    QCOMPARE(objLoaded.size(), 0);
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 2);
}

void TestDlgFlow::normalUserCannotReplaceTheFlow_data()
{
    QTest::addColumn<int>("nUser");
    QTest::addColumn<int>("nPrompts");
    // Opening and starting a new flow each ask once, which makes 2. A normal user is turned away
    // before any prompt.
    QTest::newRow("administrator") << kAdmin << 2;
    QTest::newRow("normal user") << kNormal << 0;
}

void TestDlgFlow::normalUserCannotReplaceTheFlow()
{
    QFETCH(int, nUser);
    QFETCH(int, nPrompts);
    FlowFileScope objFile(TwoNodeFile());
    SetUserType(nUser);
    CDlgFlow objDlg;
    ScriptedPrompts objPrompts; // the file dialogs are cancelled
    objDlg.slOpenLCFile();
    objDlg.slNewLCFile();
    QCOMPARE(objPrompts.seen().size(), nPrompts);
    // Holds for both users: for the administrator because the dialogs are cancelled, for the
    // normal user because nothing was asked.
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 2);
    QCOMPARE(GetFlowFilePath(), objFile.strPath);
}

void TestDlgFlow::checkCloseCancel_data()
{
    QTest::addColumn<int>("nAnswer");
    QTest::addColumn<bool>("bCancelled");
    QTest::addColumn<bool>("bSaved");
    QTest::newRow("cancel") << -1 << true << false;
    QTest::newRow("no") << 0 << false << false;
    QTest::newRow("yes") << 1 << false << true;
}

void TestDlgFlow::checkCloseCancel()
{
    QFETCH(int, nAnswer);
    QFETCH(bool, bCancelled);
    QFETCH(bool, bSaved);
    FlowFileScope objFile(TwoNodeFile());
    CDlgFlow objDlg;
    // Makes the graph differ from the file, so that closing has something to ask about.
    objDlg.GraphModel()->addNode("Division");
    ScriptedPrompts objPrompts;
    objPrompts.answer(PROMPT_YES_NO_CANCEL, nAnswer);
    // CheckClose returns true when the user cancels, so true means the window must stay open.
    QCOMPARE(objDlg.CheckClose(true), bCancelled);
    QCOMPARE(objPrompts.unexpected(), 0);
    QFile objRead(objFile.strPath);
    QVERIFY(objRead.open(QIODevice::ReadOnly));
    // The file is compared with the graph as it is now. After "yes" they are equal; after "no" or
    // "cancel" the file still holds two nodes without the added one.
    QCOMPARE(objRead.readAll() == serializeGraph(*objDlg.GraphModel()), bSaved);
}

void TestDlgFlow::reloadReadsTheNewPath()
{
    // Built before the path is set, so it starts empty and the two nodes can only come from
    // ReloadFlowFile.
    CDlgFlow objDlg;
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 0);
    FlowFileScope objFile(TwoNodeFile());
    objDlg.ReloadFlowFile();
    QCOMPARE(objDlg.GraphModel()->allNodeIds().size(), 2);
}

// A Single clock switched on for a moment already past says so by its node,
// not in the window's title band far above it.
void TestDlgFlow::clockNoticeStandsByItsNode()
{
    DataFlowGraphModel objModel{RegisterFlowModels()};
    objModel.setNodeData(objModel.addNode("Addition"), NodeRole::Position, QPointF(0, 0));
    const NodeId nClock = objModel.addNode("Clock");
    // Far down in the view, so a notice at the top edge could not pass for one beside the node.
    objModel.setNodeData(nClock, NodeRole::Position, QPointF(500, 420));
    FlowFileScope objFile(serializeGraph(objModel));
    CDlgFlow objDlg;
    objDlg.resize(1000, 640);
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // The window has loaded its own model from the file, so the clock is searched by type there
    // and its id from the first model is not relied on.
    const NodeId nShownClock = [&] {
        for (NodeId nId : objDlg.GraphModel()->allNodeIds()) {
            if (objDlg.GraphModel()->delegateModel<CFlowModelClock>(nId) != nullptr)
                return nId;
        }
        return NodeId(InvalidNodeId);
    }();
    auto *pClock = objDlg.GraphModel()->delegateModel<CFlowModelClock>(nShownClock);
    QVERIFY(pClock != nullptr);
    pClock->Widget()->SetCycle(false);
    pClock->Widget()->SetDate("2020-01-01");
    pClock->Widget()->SetTime("00:00:00");
    pClock->Widget()->SetOn(true);
    // Switching on fails for a past moment: the widget is off again when SetOn returns, and the
    // notice is raised on the way.
    QVERIFY(!pClock->Widget()->IsOn());

    const auto *pToast = objDlg.View()->findChild<CSnackbar *>("nearToast");
    QVERIFY2(pToast != nullptr, "no notice in the flow view");
    QCOMPARE(pToast->currentMessage(), GetMsgText(1065));
    // The position is read only once the notice has come to rest.
    QTRY_VERIFY(pToast->isStanding());
    const QGraphicsItem *pNode = objDlg.Scene()->findNodeItem(nShownClock);
    QVERIFY(pNode != nullptr);
    // mapFromScene gives viewport coordinates; adding the viewport's position turns them into
    // those of the view, in which the notice is compared.
    const QRect objNode = objDlg.View()->mapFromScene(pNode->sceneBoundingRect()).boundingRect().translated(
        objDlg.View()->viewport()->pos());
    const QRect objToast = pToast->geometry();
    QVERIFY2(objDlg.View()->rect().contains(objToast), "the notice lies outside the view");
    // Right under or over the node, across it.
    const int nGap = objToast.top() > objNode.bottom() ? objToast.top() - objNode.bottom()
                                                        : objNode.top() - objToast.bottom();
    // An overlap makes the gap negative. QRect::bottom() is the last row inside, so a notice
    // directly below a node ending at row 199 starts at 200 and has gap 1.
    QVERIFY2(nGap >= 0 && nGap <= 20, qPrintable(QString("gap %1").arg(nGap)));
    QVERIFY(objToast.left() <= objNode.center().x() && objToast.right() >= objNode.center().x());
}

void TestDlgFlow::screenshot()
{
    for (int nLanguage : {0, 1}) {
        // Set before the window is built, so its texts are made in this language.
        LanguageScope objLanguage(nLanguage);
        FlowFileScope objFile(TwoNodeFile());
        CDlgFlow objDlg;
        objDlg.resize(1000, 640);
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        SaveScreenshot(&objDlg, "flow", "flowwindow");
        objDlg.ShowHideAction()->trigger();
        QCoreApplication::processEvents();
        SaveScreenshot(&objDlg, "flow", "flowwindow-toolbarhidden");
    }
}

QTEST_MAIN(TestDlgFlow)
#include "tst_dlgflow.moc"

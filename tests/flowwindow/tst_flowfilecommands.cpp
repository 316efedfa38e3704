/*
 * Runs the flow scene's save, save as, new, open, load and drop handling against real files in
 * temporary folders, with the dialogs answered from a script. A test typically builds a
 * SceneFixture, sets the program-wide path with SetFlowFilePath, queues answers in ScriptedPrompts
 * before calling the command, and then compares node count, path, prompts seen and file bytes.
 * Expected bytes come from serializeGraph, so a file is right when it matches what the graph
 * itself would write. Functions ending in _data supply the rows, and the function of the same name
 * runs once per row with a new fixture.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "flow/registerflowmodels.h"
#include "model/selectionstore.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "nodes/flowfilefolder.h"
#include "model/profilefile.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/toastlog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace QtNodes;

namespace {

// Message number of the toast for a missing flow file; loadCases expects its text to be followed
// directly by the path.
constexpr int MSG_FLOW_NOT_FOUND = 1959;

struct SceneFixture
{
    // The declaration order matters: the scene is built on the model, so the model must come
    // first. Members are destroyed in reverse, so the scene goes before the model and the folder
    // is removed last.
    QTemporaryDir objDir;
    DataFlowGraphModel objModel{RegisterFlowModels()};
    DataFlowGraphicsScene objScene{objModel};

    // The flow path is program state that outlives a fixture. Clearing it at both ends keeps one
    // row's path from turning the next row's unnamed flow into a named one, also when a failed
    // check leaves the test early.
    SceneFixture() { SetFlowFilePath(QString()); }
    ~SceneFixture() { SetFlowFilePath(QString()); }

    QString path(const QString &strName) const { return objDir.filePath(strName); }
    // Adds through the model directly, without a drop on the scene. The position follows from the
    // id, so id 3 lands at (60, 10) and nodes added in turn do not share a spot.
    NodeId add(const QString &strName)
    {
        const NodeId nId = objModel.addNode(strName);
        objModel.setNodeData(nId, NodeRole::Position, QPointF(20 * nId, 10));
        return nId;
    }
    int nodes() const { return objModel.allNodeIds().size(); }
    // Replaces whatever the file held. A failed QVERIFY here returns only from this helper: the
    // failure is recorded, but the calling test runs on.
    static void write(const QString &strPath, const QByteArray &objBytes)
    {
        QFile objFile(strPath);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
        objFile.write(objBytes);
    }
    // A file that is missing or cannot be opened gives the same empty array as an empty file.
    // Tests that need to tell these apart also check QFileInfo.
    static QByteArray read(const QString &strPath)
    {
        QFile objFile(strPath);
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
    }
    // A flow file with one Addition node, as the program writes it.
    QByteArray oneNodeFile()
    {
        // A separate model, so that the fixture's own graph and scene are not touched while the
        // file's bytes are made.
        DataFlowGraphModel objOther{RegisterFlowModels()};
        objOther.addNode("Addition");
        return serializeGraph(objOther);
    }
    // Sends the drop straight to the scene, so no view or mouse is needed. The event does not own
    // the mime data; sendEvent returns only after the event is handled, so the local object lives
    // long enough.
    void drop(const QString &strText, QPointF objPos)
    {
        QMimeData objMime;
        objMime.setText(strText);
        QGraphicsSceneDragDropEvent objEvent(QEvent::GraphicsSceneDrop);
        objEvent.setMimeData(&objMime);
        objEvent.setScenePos(objPos);
        objEvent.setProposedAction(Qt::MoveAction);
        objEvent.setPossibleActions(Qt::MoveAction);
        QCoreApplication::sendEvent(&objScene, &objEvent);
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot named with _data is not a test of its own but fills the table for its partner.
class TestFlowFileCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name once, before the first test.
    void initTestCase() { InitGuiTestLook(); }

    void saveNaming_data();
    void saveNaming();
    void saveUnnamedEmptyDoesNothing();
    void unnamedFlowIsAskedForBeforeAFileIsOffered_data();
    void unnamedFlowIsAskedForBeforeAFileIsOffered();
    void newFlowFileIsProposedBesideTheProfile_data();
    void newFlowFileIsProposedBesideTheProfile();
    void askCompareBytes_data();
    void askCompareBytes();
    void askWithCancel();
    void loadCases_data();
    void loadCases();
    void graphDrawnForAMissingFlowIsSavedThere();
    void loadNeverCreatesOverAFolder();
    void failedLoadIsNotOfferedForSaving_data();
    void failedLoadIsNotOfferedForSaving();
    void portsOfDifferentTypesLoadAsSaved();
    void itemsLeftOutAreToldAndSavedOnlyOnPurpose_data();
    void itemsLeftOutAreToldAndSavedOnlyOnPurpose();
    void saveFailures_data();
    void saveFailures();
    void newfileAnswers_data();
    void newfileAnswers();
    void openfileNoContinues();
    void paletteDrops_data();
    void paletteDrops();
    void largeFileLoadsInSlicesAndIsNeverSavedHalf();
};

void TestFlowFileCommands::saveNaming_data()
{
    QTest::addColumn<QString>("strChosen");
    QTest::addColumn<QString>("strWritten");
    QTest::newRow("plain") << "flow" << "flow.klcc";
    QTest::newRow("upper case extension") << "FLOW.KLCC" << "FLOW.KLCC";
    QTest::newRow("ends in the letters") << "myklcc" << "myklcc";
    QTest::newRow("other extension") << "flow.json" << "flow.json.klcc";
}

void TestFlowFileCommands::saveNaming()
{
    QFETCH(QString, strChosen);
    QFETCH(QString, strWritten);
    // Both commands must name the file alike. Each pass has its own fixture, because save() asks
    // for a name only while no path is set.
    for (bool bSaveAs : {false, true}) {
        SceneFixture f;
        f.add("Addition");
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_SAVE_FILE, f.path(strChosen));
        QVERIFY(bSaveAs ? f.objScene.saveas() : f.objScene.save());
        QCOMPARE(GetFlowFilePath(), f.path(strWritten));
        QCOMPARE(SceneFixture::read(f.path(strWritten)), serializeGraph(f.objModel));
        QCOMPARE(objPrompts.seen().size(), 1);
        // The same kind of dialog carries a different text for each command, 867 for save as and
        // 866 for save.
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(bSaveAs ? 867 : 866));
    }
}

// With neither a path nor a node, save() returns false and shows no dialog. An empty graph that
// does have a path is written, as askWithCancel relies on.
void TestFlowFileCommands::saveUnnamedEmptyDoesNothing()
{
    SceneFixture f;
    ScriptedPrompts objPrompts;
    QVERIFY(!f.objScene.save());
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(GetFlowFilePath(), QString());
    QCOMPARE(QDir(f.objDir.path()).entryList(QDir::Files).size(), 0);
}

// A flow that was never saved, at the close: the question first, then a
// file beside the profile; once saved there the profile names it, and so
// counts as changed until it is saved too.
void TestFlowFileCommands::unnamedFlowIsAskedForBeforeAFileIsOffered_data()
{
    QTest::addColumn<int>("nNodes");
    QTest::addColumn<int>("nAnswer");     // 1 yes, 0 no, -1 cancel; 9 no question
    QTest::addColumn<QString>("strChosen"); // the file dialog's answer; "-" for no dialog
    QTest::addColumn<bool>("bCancelled");
    QTest::newRow("an empty graph asks nothing") << 0 << 9 << "-" << false;
    QTest::newRow("cancel keeps the window") << 1 << -1 << "-" << true;
    QTest::newRow("no closes without a file") << 1 << 0 << "-" << false;
    QTest::newRow("yes saves beside the profile") << 1 << 1 << "plant.klcc" << false;
    QTest::newRow("yes, then no file chosen: the window stays") << 1 << 1 << "" << true;
}

void TestFlowFileCommands::unnamedFlowIsAskedForBeforeAFileIsOffered()
{
    QFETCH(int, nNodes);
    QFETCH(int, nAnswer);
    QFETCH(QString, strChosen);
    QFETCH(bool, bCancelled);
    SceneFixture f;
    const QString strProfile = f.path("plant.kel");
    // The profile's path is global as well, so the old one is kept for the guard below. The guard
    // refers to this local, which must therefore be declared before it.
    const QString strOldProfile = g_stSysPara.ConfigFile;
    g_stSysPara.ConfigFile = strProfile;
    QVERIFY(SaveProfileToFile(strProfile));
    SetProjectFromConfigFile(true);
    const auto objRestore = qScopeGuard([&strOldProfile] {
        g_stSysPara.ConfigFile = strOldProfile;
        SetProjectFromConfigFile(false);
    });
    // The starting point has to be an unmodified profile. Otherwise the last check could not tell
    // that saving the flow was what changed it.
    QVERIFY(!IsProfileModified());
    for (int i = 0; i < nNodes; ++i)
        f.add("Addition");

    ScriptedPrompts objPrompts;
    // In the row marked 9 no answer is queued, as no question is expected.
    if (nAnswer != 9)
        objPrompts.answer(PROMPT_YES_NO_CANCEL, nAnswer);
    if (strChosen != "-")
        objPrompts.answerPath(PROMPT_SAVE_FILE, strChosen.isEmpty() ? QString() : f.path(strChosen));
    // The result says whether the caller must stop, not whether a file was written: true for
    // cancel and for a file dialog left without a name, false after yes, no or no question at all.
    QCOMPARE(f.objScene.askSaveIfModified(true), bCancelled);
    // No answer may be left over, which proves that each dialog scripted for this row really came
    // up.
    QCOMPARE(objPrompts.pending(), 0);
    QCOMPARE(objPrompts.boxTexts(), nAnswer == 9 ? QStringList() : QStringList{GetMsgText(969)});
    if (strChosen == "-") {
        QCOMPARE(objPrompts.seen().size(), nAnswer == 9 ? 0 : 1);
    } else {
        // The question came first; the file was offered beside the profile.
        QCOMPARE(objPrompts.seen().size(), 2);
        QCOMPARE(objPrompts.seen().at(1).enKind, PROMPT_SAVE_FILE);
        // The path proposed in the dialog takes the profile's folder and base name: plant.kel
        // gives plant.klcc.
        QCOMPARE(objPrompts.seen().at(1).strInfo, f.path("plant.klcc"));
    }
    // Both "-" and the empty string stand for no file written, so just one row counts as saved.
    const bool bSaved = !strChosen.isEmpty() && strChosen != "-";
    QCOMPARE(GetFlowFilePath(), bSaved ? f.path(strChosen) : QString());
    // In the rows without a save this expects the empty array that read() gives for a missing
    // file.
    QCOMPARE(SceneFixture::read(f.path("plant.klcc")), bSaved ? serializeGraph(f.objModel) : QByteArray());
    QCOMPARE(IsProfileModified(), bSaved);
}

// The profile's folder is used only if it exists and can be written to. Otherwise the base name is
// kept and the folder changes, so plants/boiler.kel becomes data/boiler.klcc. Without a profile
// the base name is flow.
void TestFlowFileCommands::newFlowFileIsProposedBesideTheProfile_data()
{
    QTest::addColumn<QString>("strProfile"); // under the test's folder; empty for none
    QTest::addColumn<bool>("bReadOnly");
    QTest::addColumn<QString>("strProposed"); // "data/" for the user's data folder
    QTest::newRow("beside the profile, named after it") << "plants/boiler.kel" << false << "plants/boiler.klcc";
    QTest::newRow("a read-only folder: the user's data") << "plants/boiler.kel" << true << "data/boiler.klcc";
    QTest::newRow("a missing folder: the user's data") << "gone/boiler.kel" << false << "data/boiler.klcc";
    QTest::newRow("no profile: the user's data") << "" << false << "data/flow.klcc";
}

void TestFlowFileCommands::newFlowFileIsProposedBesideTheProfile()
{
    QFETCH(QString, strProfile);
    QFETCH(bool, bReadOnly);
    QFETCH(QString, strProposed);
    QTemporaryDir objDir;
    // Only "plants" is created. The row with "gone" depends on that folder being absent, and
    // "data" need not exist either, since only a path is worked out.
    QVERIFY(QDir(objDir.path()).mkpath("plants"));
    const QString strPlants = objDir.filePath("plants");
    if (bReadOnly)
        QFile::setPermissions(strPlants, QFile::ReadOwner | QFile::ExeOwner);
    // Gives the write permission back also when the row is skipped or the compare fails. Being
    // declared after objDir, it runs before the temporary folder is removed.
    const auto objRestore = qScopeGuard([&] { QFile::setPermissions(strPlants, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    if (bReadOnly && QFileInfo(strPlants).isWritable())
        QSKIP("the folder stays writable for this user (root)");
    const QString strPath =
        proposedFlowFilePath(strProfile.isEmpty() ? QString() : objDir.filePath(strProfile), objDir.filePath("data"));
    QCOMPARE(strPath, objDir.filePath(strProposed));
}

void TestFlowFileCommands::askCompareBytes_data()
{
    QTest::addColumn<bool>("bReformat");
    QTest::addColumn<bool>("bEdit");
    QTest::addColumn<int>("nQuestions");
    QTest::newRow("just saved") << false << false << 0;
    // Written otherwise by another program: not a change the user made.
    QTest::newRow("other spacing, untouched") << true << false << 0;
    QTest::newRow("node added") << false << true << 1;
}

// Shows what counts as a change: rewriting the file on disk after a save brings no question, while
// one more node in the graph does. Different bytes on disk are thus not enough to bother the user.
void TestFlowFileCommands::askCompareBytes()
{
    QFETCH(bool, bReformat);
    QFETCH(bool, bEdit);
    QFETCH(int, nQuestions);
    SceneFixture f;
    // With the path set, save() needs no dialog, so nothing has to be scripted yet.
    SetFlowFilePath(f.path("a.klcc"));
    f.add("Addition");
    QVERIFY(f.objScene.save());
    // Parsing and writing again in compact form keeps the content and changes only the spacing.
    if (bReformat)
        SceneFixture::write(f.path("a.klcc"), QJsonDocument::fromJson(SceneFixture::read(f.path("a.klcc")))
                                                  .toJson(QJsonDocument::Compact));
    if (bEdit)
        f.add("Subtraction");
    ScriptedPrompts objPrompts;
    // Queued for every row, used or not; the count of prompts below tells whether the question
    // came.
    objPrompts.answerYes();
    QVERIFY(!f.objScene.askSaveIfModified(false));
    QCOMPARE(objPrompts.seen().size(), nQuestions);
    if (nQuestions > 0) {
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(969));
        QCOMPARE(SceneFixture::read(f.path("a.klcc")), serializeGraph(f.objModel));
    }
}

// Cancel and No both leave the file alone and differ in the result: true stops the caller, false
// lets it go on and drop the change.
void TestFlowFileCommands::askWithCancel()
{
    SceneFixture f;
    SetFlowFilePath(f.path("a.klcc"));
    QVERIFY(f.objScene.save());
    // These are the bytes of an empty graph, so any write after the node is added would show.
    const QByteArray objBefore = SceneFixture::read(f.path("a.klcc"));
    f.add("Addition");
    ScriptedPrompts objPrompts;
    objPrompts.answer(PROMPT_YES_NO_CANCEL, -1);
    QVERIFY(f.objScene.askSaveIfModified(true));
    QCOMPARE(SceneFixture::read(f.path("a.klcc")), objBefore);
    objPrompts.answer(PROMPT_YES_NO_CANCEL, 0);
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(SceneFixture::read(f.path("a.klcc")), objBefore);
}

void TestFlowFileCommands::loadCases_data()
{
    QTest::addColumn<QString>("strContent"); // "<missing>" for no file
    QTest::addColumn<bool>("bReadOnly");
    QTest::addColumn<int>("nNodes");
    // The signal is expected for any file that can be read, even if its content gives no node.
    // Only the missing file brings none.
    QTest::addColumn<bool>("bLoadedSignal");
    QTest::addColumn<bool>("bFileAfter");
    QTest::addColumn<bool>("bToldMissing");
    QTest::newRow("missing file is told, not made") << "<missing>" << false << 0 << false << false << true;
    QTest::newRow("one node") << "<one>" << false << 1 << true << true << false;
    QTest::newRow("read-only file loads") << "<one>" << true << 1 << true << true << false;
    QTest::newRow("empty file") << "" << false << 0 << true << true << false;
    QTest::newRow("invalid json") << "{ nodes: [" << false << 0 << true << true << false;
    QTest::newRow("unknown model")
        << R"({"nodes":[{"id":1,"internal-data":{"model-name":"NoSuchNode"},"position":{"x":0,"y":0}}],"connections":[]})"
        << false << 0 << true << true << false;
}

void TestFlowFileCommands::loadCases()
{
    QFETCH(QString, strContent);
    QFETCH(bool, bReadOnly);
    QFETCH(int, nNodes);
    QFETCH(bool, bLoadedSignal);
    QFETCH(bool, bFileAfter);
    QFETCH(bool, bToldMissing);
    SceneFixture f;
    const QString strPath = f.path("flow.klcc");
    if (strContent != "<missing>")
        SceneFixture::write(strPath, strContent == "<one>" ? f.oneNodeFile() : strContent.toUtf8());
    if (bReadOnly)
        QFile::setPermissions(strPath, QFile::ReadOwner);
    // Read after the permissions are set, which still let the owner read. For the missing file
    // this is the empty array.
    const QByteArray objBefore = SceneFixture::read(strPath);
    // A node drawn beforehand must be gone after the load, so the one-node file has to give 1 and
    // not 2, and the missing file 0.
    f.add("Subtraction");
    SetFlowFilePath(strPath);
    // The spy and the toast log must be in place before load(), because a small file is finished
    // by the time the call returns. That is also why the checks follow without waiting.
    QSignalSpy objLoaded(&f.objScene, &DataFlowGraphicsScene::sceneLoaded);
    ToastLog objToasts;
    f.objScene.load();
    QCOMPARE(f.nodes(), nNodes);
    QCOMPARE(objLoaded.size(), bLoadedSignal ? 1 : 0);
    QCOMPARE(QFileInfo(strPath).isFile(), bFileAfter);
    QCOMPARE(objToasts.texts().contains(GetMsgText(MSG_FLOW_NOT_FOUND) + strPath), bToldMissing);
    QCOMPARE(objToasts.has(MSG_FLOW_NOT_FOUND), bToldMissing);
    // Loading never changes the file.
    QCOMPARE(SceneFixture::read(strPath), objBefore);
    // None of these files holds a connection, so the scene's items are the nodes alone. An item
    // left behind by the replaced graph would raise the count.
    QCOMPARE(f.objScene.items().size(), nNodes);
    // Nor does the question at the close, for the graph as loaded.
    ScriptedPrompts objPrompts;
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(QFileInfo(strPath).isFile(), bFileAfter);
    QCOMPARE(SceneFixture::read(strPath), objBefore);
}

// A flow the profile names but nobody copied: the graph drawn in its place
// is the user's work, saved to that name at the close like any other.
void TestFlowFileCommands::graphDrawnForAMissingFlowIsSavedThere()
{
    SceneFixture f;
    const QString strPath = f.path("flow.klcc");
    SetFlowFilePath(strPath);
    // Finding no file leaves the path set, which is what gives the later save its target.
    f.objScene.load();
    QVERIFY(!QFileInfo::exists(strPath));
    f.add("Addition");
    ScriptedPrompts objPrompts;
    // No answer is queued, as the save is silent here. When the file already exists, as in
    // askWithCancel, a changed graph brings the question instead.
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(QJsonDocument::fromJson(SceneFixture::read(strPath)).object().value("nodes").toArray().size(), 1);
}

// Covers two paths that cannot be read as a file: one that is itself a folder, and one inside a
// folder that does not exist. Each time the graph is emptied, no loaded signal comes, and nothing
// is created on disk.
void TestFlowFileCommands::loadNeverCreatesOverAFolder()
{
    SceneFixture f;
    QVERIFY(QDir(f.objDir.path()).mkdir("folder.klcc"));
    for (const QString &strPath : {f.path("folder.klcc"), f.path("gone/flow.klcc")}) {
        SetFlowFilePath(strPath);
        // Added again in each pass, since the load before it emptied the graph and a count of 0
        // would otherwise prove nothing.
        f.add("Addition");
        QSignalSpy objLoaded(&f.objScene, &DataFlowGraphicsScene::sceneLoaded);
        f.objScene.load();
        QCOMPARE(f.nodes(), 0);
        QCOMPARE(objLoaded.size(), 0);
        QVERIFY(!QFileInfo(f.path("gone")).exists());
        QVERIFY(QFileInfo(f.path("folder.klcc")).isDir());
    }
}

void TestFlowFileCommands::failedLoadIsNotOfferedForSaving_data()
{
    QTest::addColumn<bool>("bFolder");
    QTest::newRow("invalid json") << false;
    QTest::newRow("a folder") << true;
}

// After a failed load the graph is empty but the file is not. Saving at the close would replace
// the user's content with an empty graph, so the close must go through with no question and no
// write.
void TestFlowFileCommands::failedLoadIsNotOfferedForSaving()
{
    QFETCH(bool, bFolder);
    SceneFixture f;
    const QString strPath = f.path("broken.klcc");
    // QVERIFY expands to a single statement, so it can stand before the else without braces.
    if (bFolder)
        QVERIFY(QDir(f.objDir.path()).mkdir("broken.klcc"));
    else
        SceneFixture::write(strPath, "{ broken");
    SetFlowFilePath(strPath);
    f.objScene.load();
    ScriptedPrompts objPrompts;
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(objPrompts.seen().size(), 0);
    if (bFolder)
        QVERIFY(QFileInfo(strPath).isDir());
    else
        QCOMPARE(SceneFixture::read(strPath), QByteArray("{ broken"));
}

// A bit output feeding a decimal input is a connection like any other: it
// loads, and an untouched graph writes the file's bytes again.
void TestFlowFileCommands::portsOfDifferentTypesLoadAsSaved()
{
    SceneFixture f;
    DataFlowGraphModel objWriter{RegisterFlowModels()};
    const NodeId nNot = objWriter.addNode("S_NOT");
    const NodeId nAdd = objWriter.addNode("Addition");
    // The order is out node, out port, in node, in port. Loading keeps the node ids, so the same
    // value can be looked up in the loaded graph.
    const ConnectionId objMixed{nNot, 0, nAdd, 0};
    objWriter.addConnection(objMixed);
    const QByteArray objFile = serializeGraph(objWriter);
    const QString strPath = f.path("mixed.klcc");
    SceneFixture::write(strPath, objFile);
    SetFlowFilePath(strPath);
    ToastLog objToasts;
    f.objScene.load();
    QVERIFY(f.objModel.connectionExists(objMixed));
    // A toast here would mean that the connection had been counted among the items left out.
    QCOMPARE(objToasts.texts(), QStringList{});
    ScriptedPrompts objPrompts;
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(SceneFixture::read(strPath), objFile);
}

// A file with items the graph cannot take: one toast per load names them,
// the file stays as it is, and the save question says that saving leaves
// them out. Saving on purpose writes the graph as shown.
void TestFlowFileCommands::itemsLeftOutAreToldAndSavedOnlyOnPurpose_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no: the file is kept") << 0;
    QTest::newRow("cancel: the file is kept") << -1;
    QTest::newRow("yes: saved without them") << 1;
}

void TestFlowFileCommands::itemsLeftOutAreToldAndSavedOnlyOnPurpose()
{
    QFETCH(int, answer);
    SceneFixture f;
    // Two entries cannot be taken: the second node with id 2, because the id is in use, and the
    // connection from node 9, which does not exist. The key intNodeId must stay spelled this way,
    // or the valid connection checked below would not load.
    const QByteArray objFile =
        R"({"nodes":[{"id":1,"internal-data":{"model-name":"S_NOT"},"position":{"x":0,"y":0}},)"
        R"({"id":2,"internal-data":{"model-name":"Addition"},"position":{"x":200,"y":0}},)"
        R"({"id":2,"internal-data":{"model-name":"Addition"},"position":{"x":400,"y":0}}],)"
        R"("connections":[{"outNodeId":1,"outPortIndex":0,"intNodeId":2,"inPortIndex":0},)"
        R"({"outNodeId":9,"outPortIndex":0,"intNodeId":2,"inPortIndex":1}]})";
    const QString strPath = f.path("partly.klcc");
    SceneFixture::write(strPath, objFile);
    SetFlowFilePath(strPath);
    {
        ToastLog objToasts;
        f.objScene.load();
        // Each part gives a count and then the items: "1 (2)" is one node with id 2, and "1 (9:0
        // -> 2:1)" is one connection from port 0 of node 9 to port 1 of node 2.
        QCOMPARE(objToasts.texts(), QStringList{GetMsgText(1143) + GetMsgText(1144) + "1 (2); " + GetMsgText(1145)
                                                + "1 (9:0 -> 2:1)"});
    }
    // Three node entries less the repeated one; the first entry with id 2 is the one connected
    // here.
    QCOMPARE(f.nodes(), 2);
    QVERIFY(f.objModel.connectionExists(ConnectionId{1, 0, 2, 0}));
    QCOMPARE(SceneFixture::read(strPath), objFile);

    ScriptedPrompts objPrompts;
    objPrompts.answer(PROMPT_YES_NO_CANCEL, answer);
    QCOMPARE(f.objScene.askSaveIfModified(true), answer == -1);
    // Text 1146 takes the place of the usual 969 when the load left something out.
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(1146)});
    QCOMPARE(SceneFixture::read(strPath), answer == 1 ? serializeGraph(f.objModel) : objFile);
    // Once written the file holds what is shown: nothing more to ask.
    if (answer == 1) {
        QVERIFY(!f.objScene.askSaveIfModified(true));
        // Still the one prompt from before, so the second call asked nothing.
        QCOMPARE(objPrompts.seen().size(), 1);
    }
}

void TestFlowFileCommands::saveFailures_data()
{
    QTest::addColumn<bool>("bSaveAs");
    QTest::newRow("save") << false;
    QTest::newRow("save as") << true;
}

// The target lies in a folder that does not exist. Both commands must return false and must not
// create the folder to make the write succeed.
void TestFlowFileCommands::saveFailures()
{
    QFETCH(bool, bSaveAs);
    SceneFixture f;
    const QString strGood = f.path("good.klcc");
    SetFlowFilePath(strGood);
    f.add("Addition");
    QVERIFY(f.objScene.save());
    f.add("Subtraction");
    const QString strBad = f.path("nofolder/bad.klcc");
    ScriptedPrompts objPrompts;
    if (bSaveAs) {
        objPrompts.answerPath(PROMPT_SAVE_FILE, strBad);
        QVERIFY(!f.objScene.saveas());
        // Save as takes over the new path only once the file is written, so after a failure the
        // next save still goes to the good file.
        QCOMPARE(GetFlowFilePath(), strGood);
    } else {
        // Save has no dialog when a path is set, so the bad path is put in place directly.
        SetFlowFilePath(strBad);
        QVERIFY(!f.objScene.save());
    }
    QVERIFY(!QFileInfo::exists(strBad));
}

void TestFlowFileCommands::newfileAnswers_data()
{
    QTest::addColumn<bool>("bExists");
    QTest::addColumn<bool>("bOverwrite");
    QTest::addColumn<bool>("bReplaced");
    QTest::newRow("new name") << false << false << true;
    QTest::newRow("exists, yes") << true << true << true;
    QTest::newRow("exists, no") << true << false << false;
}

// The answers are queued in the order newfile() asks: whether to save the change, which file, and,
// if that file exists, whether to replace it. A no to the last leaves the graph, the path and the
// signal count as they were.
void TestFlowFileCommands::newfileAnswers()
{
    QFETCH(bool, bExists);
    QFETCH(bool, bOverwrite);
    QFETCH(bool, bReplaced);
    SceneFixture f;
    SetFlowFilePath(f.path("old.klcc"));
    // Saving the empty graph first makes the node added next a change, which is what brings up the
    // first question.
    QVERIFY(f.objScene.save());
    f.add("Addition");
    const QString strNew = f.path("new.klcc");
    if (bExists)
        SceneFixture::write(strNew, "keep");
    ScriptedPrompts objPrompts;
    objPrompts.answerNo(); // do not save the change: the command goes on
    objPrompts.answerPath(PROMPT_SAVE_FILE, strNew);
    if (bExists)
        bOverwrite ? objPrompts.answerYes() : objPrompts.answerNo();
    QSignalSpy objLoaded(&f.objScene, &DataFlowGraphicsScene::sceneLoaded);
    f.objScene.newfile();
    // In the row with a new name no third answer is queued, so a needless question about replacing
    // would be counted here.
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(objLoaded.size(), bReplaced ? 1 : 0);
    QCOMPARE(f.nodes(), bReplaced ? 0 : 1);
    QCOMPARE(GetFlowFilePath(), bReplaced ? strNew : f.path("old.klcc"));
    // Nothing is written until the next save.
    QCOMPARE(SceneFixture::read(strNew), bExists ? QByteArray("keep") : QByteArray());
}

void TestFlowFileCommands::openfileNoContinues()
{
    SceneFixture f;
    SetFlowFilePath(f.path("old.klcc"));
    QVERIFY(f.objScene.save());
    const QByteArray objOld = SceneFixture::read(f.path("old.klcc"));
    // Two nodes, so that the count of 1 after opening can only come from the other file and not
    // from this graph.
    f.add("Subtraction");
    f.add("Subtraction");
    const QString strOther = f.path("other.klcc");
    SceneFixture::write(strOther, f.oneNodeFile());
    // Opening must not depend on being able to write the file.
    QFile::setPermissions(strOther, QFile::ReadOwner);
    ScriptedPrompts objPrompts;
    objPrompts.answerNo();
    objPrompts.answerPath(PROMPT_OPEN_FILE, strOther);
    f.objScene.openfile();
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(f.nodes(), 1);
    QCOMPARE(GetFlowFilePath(), strOther);
    QCOMPARE(SceneFixture::read(f.path("old.klcc")), objOld);
}

// A drop is taken only if its text is the exact prefix, in capitals, followed by a number that has
// a model. Number 7 gives Addition, while 18 has none and is ignored.
void TestFlowFileCommands::paletteDrops_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strModel");
    QTest::newRow("addition") << "DRAG_CTRL7" << "Addition";
    QTest::newRow("id without a model") << "DRAG_CTRL18" << "";
    QTest::newRow("no prefix") << "hello" << "";
    QTest::newRow("lower case prefix") << "drag_ctrl7" << "";
}

void TestFlowFileCommands::paletteDrops()
{
    QFETCH(QString, strText);
    QFETCH(QString, strModel);
    SceneFixture f;
    QCOMPARE(DataFlowGraphicsScene::dragText(7), QString("DRAG_CTRL7"));
    f.drop(strText, QPointF(120, 80));
    QCOMPARE(f.nodes(), strModel.isEmpty() ? 0 : 1);
    // An accepted drop is a single undo step; an ignored one must leave no empty step behind.
    QCOMPARE(f.objScene.getUndoStack().count(), strModel.isEmpty() ? 0 : 1);
    if (strModel.isEmpty())
        return;
    // Taking the first id is allowed because the count was checked to be 1 and the rows without a
    // node have returned.
    const NodeId nId = *f.objModel.allNodeIds().begin();
    QCOMPARE(f.objModel.nodeData(nId, NodeRole::Type).toString(), strModel);
    QCOMPARE(f.objModel.nodeData(nId, NodeRole::Position).toPointF(), QPointF(120, 80));
    f.objScene.getUndoStack().undo();
    QCOMPARE(f.nodes(), 0);
}

// The class is declared in a .cpp file, so its moc output has to be included here. The test
// defined below still belongs to it through its declaration in the class.
QTEST_MAIN(TestFlowFileCommands)
#include "tst_flowfilecommands.moc"

// A flow of thousands of nodes loads over many turns of the event loop: it
// is whole in the end, a second load meanwhile replaces it, and until it is
// whole nothing of it is saved, asked for or written over the file.
void TestFlowFileCommands::largeFileLoadsInSlicesAndIsNeverSavedHalf()
{
    SceneFixture f;
    DataFlowGraphModel objWriter{RegisterFlowModels()};
    // Large enough that the load cannot finish in the first slice, which the checks in the middle
    // of the load depend on.
    constexpr int NODES = 6000;
    NodeId nPrevious = InvalidNodeId;
    for (int i = 0; i < NODES; ++i) {
        // Nodes come in pairs, a NumberSource at even i feeding the Addition after it, which makes
        // 3000 connections for 6000 nodes. nPrevious is first used at i = 1, when it already holds
        // a valid id.
        const NodeId nId = objWriter.addNode(i % 2 ? "Addition" : "NumberSource");
        // Lays the nodes out 80 to a row: i = 165 is column 5 of row 2, at (750, 200).
        objWriter.setNodeData(nId, NodeRole::Position, QPointF(150 * (i % 80), 100 * (i / 80)));
        if (i % 2)
            objWriter.addConnection(ConnectionId{nPrevious, 0, nId, 0});
        nPrevious = nId;
    }
    const QByteArray objBig = serializeGraph(objWriter);
    const QString strBig = f.path("big.klcc");
    const QString strSmall = f.path("small.klcc");
    SceneFixture::write(strBig, objBig);
    SceneFixture::write(strSmall, f.oneNodeFile());

    // Both spies stay for the whole test, so the counts at the end add up over all three loads.
    QSignalSpy objLoaded(&f.objScene, &DataFlowGraphicsScene::sceneLoaded);
    QSignalSpy objLoading(&f.objScene, &DataFlowGraphicsScene::loadingChanged);
    SetFlowFilePath(strBig);
    f.objScene.load();
    // Unlike with a small file, load() returns here with the work still to do.
    QVERIFY(f.objScene.isLoading());
    // Parsed aside, then built a slice at a time.
    QTRY_VERIFY_WITH_TIMEOUT(f.nodes() > 0, 30000);
    QVERIFY(f.objScene.isLoading());
    QVERIFY(f.nodes() < NODES);
    {
        ScriptedPrompts objPrompts;
        ToastLog objToasts;
        // The close may go on: half a graph is neither offered for saving nor a reason to keep the
        // window.
        QVERIFY(!f.objScene.askSaveIfModified(true));
        QVERIFY(!f.objScene.save());
        QVERIFY(!f.objScene.saveas());
        QCOMPARE(objPrompts.seen().size(), 0);
        // One toast each for save() and saveas(), which refuse while loading; askSaveIfModified()
        // adds none.
        QCOMPARE(objToasts.texts(), (QStringList{GetMsgText(1174), GetMsgText(1174)}));
    }
    QCOMPARE(SceneFixture::read(strBig), objBig);

    // Another file meanwhile: the first load ends where it is.
    SetFlowFilePath(strSmall);
    f.objScene.load();
    // The small file is complete within the call, even though it interrupts a load in progress.
    QVERIFY(!f.objScene.isLoading());
    QCOMPARE(f.nodes(), 1);
    // Lets the event loop turn for half a second. A slice left over from the first load would add
    // its nodes now and break the count below.
    QTest::qWait(500);
    QCOMPARE(f.nodes(), 1);

    SetFlowFilePath(strBig);
    f.objScene.load();
    QTRY_VERIFY_WITH_TIMEOUT(!f.objScene.isLoading(), 60000);
    QCOMPARE(f.nodes(), NODES);
    // Byte for byte the same, so building in slices loses no node or connection and keeps the
    // order in which they are written.
    QCOMPARE(serializeGraph(f.objModel), objBig);
    // The small file and the second load of the big one; the interrupted load never reports itself
    // as loaded.
    QCOMPARE(objLoaded.size(), 2);
    // Three loads with the loading state going on and off for each, so the interrupted one has to
    // report its end as well.
    QCOMPARE(objLoading.size(), 6);
    ScriptedPrompts objPrompts;
    QVERIFY(!f.objScene.askSaveIfModified(true));
    QCOMPARE(objPrompts.seen().size(), 0);
}

// The korvant program on a real X display (Xvfb) with a flow file beside its
// profile that holds a DATA -> TAG chain and a TEXT note whose stored size is
// 100000 x 100000: the program starts, keeps its memory bounded, shows the
// graph on the flow page, saves it through the page's own save button with
// the note's size held to its limit, and ends cleanly on SIGTERM. Skipped
// when Xvfb or the X tools are not installed.

#include "flow/flowmodeltext.h"
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/profileedit.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace QtNodes;

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
const QString CRAFTED_SIDE = QStringLiteral("100000");
// The flow tab is the fifth of the default order, 140 px each from x = 10.
const QPoint FLOW_TAB(10 + 140 * 4 + 70, 35);
// The page's save button, third on its tool bar.
const QPoint FLOW_SAVE_BUTTON(91, 86);
// A crafted note as big as this would need gigabytes once painted; the
// program with the demo profile needs a few hundred megabytes.
constexpr qint64 MAX_RSS_KB = 1024 * 1024;

int DarkPixels(const QImage &objImage, const QRect &objRect)
{
    int nCount = 0;
    for (int y = objRect.top(); y <= objRect.bottom() && y < objImage.height(); ++y)
        for (int x = objRect.left(); x <= objRect.right() && x < objImage.width(); ++x)
            nCount += objImage.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    return nCount;
}

// DATA (12.5) -> TAG, and a TEXT note; the note's size is then written as
// the crafted file has it, which the model itself would never save.
QByteArray CraftedFlow()
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    const NodeId nData = objModel.addNode("NumberSource");
    objModel.setNodeData(nData, NodeRole::Position, QPointF(40, 40));
    objModel.delegateModel<NodeDelegateModel>(nData)->load(QJsonObject{{"d_name", "Set point"}, {"number", "12.5"}});
    const NodeId nTag = objModel.addNode("Result");
    objModel.setNodeData(nTag, NodeRole::Position, QPointF(340, 40));
    objModel.addConnection(ConnectionId{nData, 0, nTag, 0});
    const NodeId nText = objModel.addNode("Text");
    objModel.setNodeData(nText, NodeRole::Position, QPointF(40, 240));
    objModel.delegateModel<NodeDelegateModel>(nText)->load(
        QJsonObject{{"txt", "Crafted note"}, {"width", "200"}, {"height", "60"}});

    QJsonObject objGraph = QJsonDocument::fromJson(serializeGraph(objModel)).object();
    QJsonArray objNodes = objGraph.value("nodes").toArray();
    for (int i = 0; i < objNodes.size(); ++i) {
        QJsonObject objNode = objNodes.at(i).toObject();
        QJsonObject objInternal = objNode.value("internal-data").toObject();
        if (!objInternal.contains("txt"))
            continue;
        objInternal.insert("width", CRAFTED_SIDE);
        objInternal.insert("height", CRAFTED_SIDE);
        objNode.insert("internal-data", objInternal);
        objNodes.replace(i, objNode);
    }
    objGraph.insert("nodes", objNodes);
    return QJsonDocument(objGraph).toJson();
}

// The stored size of the flow file's TEXT node, "w x h"; empty without one.
QString TextNodeSize(const QByteArray &objFlow)
{
    const QJsonArray objNodes = QJsonDocument::fromJson(objFlow).object().value("nodes").toArray();
    for (const QJsonValue &objNode : objNodes) {
        const QJsonObject objInternal = objNode.toObject().value("internal-data").toObject();
        if (objInternal.contains("txt"))
            return objInternal.value("width").toString() + " x " + objInternal.value("height").toString();
    }
    return QString();
}

// The resident memory of a process in kB, -1 when it cannot be read.
qint64 ResidentKb(qint64 nPid)
{
    QFile objStatus(QString("/proc/%1/status").arg(nPid));
    if (!objStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
        if (objLine.startsWith("VmRSS:"))
            return objLine.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TstFlowNodesProgram : public QObject
{
    Q_OBJECT

private slots:
    void craftedTextSizeIsHeldAndTheGraphShows_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("demo");
        QTest::newRow("zh") << 0 << "cfg_demo.kel";
        QTest::newRow("en") << 1 << "cfg_demo_en.kel";
    }
    void craftedTextSizeIsHeldAndTheGraphShows()
    {
        QFETCH(int, language);
        QFETCH(QString, demo);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
        QFile objSource(QFileInfo(buildtree::Program()).absolutePath() + "/" + demo);
        QVERIFY(objSource.open(QIODevice::ReadOnly));
        QByteArray objProfile = objSource.readAll();
        const QString strFlow = objDir.filePath("crafted.klcc");
        QVERIFY(profileedit::SetFlowPath(objProfile, strFlow));
        // Both demo channels move off 5020, which a parallel run may hold.
        objProfile.replace("\"5020\"", QString("\"%1\"").arg(peers::FreeTcpPort()).toUtf8());
        QFile objProfileFile(objDir.filePath("cfg_flow.kel"));
        QVERIFY(objProfileFile.open(QIODevice::WriteOnly));
        objProfileFile.write(objProfile);
        objProfileFile.close();
        const QByteArray objFlowBytes = CraftedFlow();
        QCOMPARE(TextNodeSize(objFlowBytes), CRAFTED_SIDE + " x " + CRAFTED_SIDE);
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::WriteOnly));
        objFlowFile.write(objFlowBytes);
        objFlowFile.close();

        PeerProcess objProgram;
        QVERIFY2(StartProgramUntilUp(objProgram, objDir.path(), {"cfg_flow.kel"}, objDisplay.environment(), PROGRAM_START_WAIT_MS),
                 qPrintable(ProgramLogText(objDir.path()) + objProgram.lastError() + objProgram.output()));
        const qint64 nPid = objProgram.process().processId();
        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

        const QString strShot = objDir.filePath("shot.png");
        const auto grab = [&]() {
            objDisplay.saveWindowShot(objWindowID, strShot);
            return QImage(strShot).convertToFormat(QImage::Format_RGB32);
        };
        // Right of the palette the view shows only the light grid until the
        // nodes, with their dark captions, are drawn; the page answering the
        // click shows the program is not stuck on the note.
        QImage objFlowPage;
        QRect objViewArea;
        QDeadlineTimer objDeadline(WAIT_MS);
        do {
            // A click while the window is still settling can be lost: the
            // tab is clicked again until the page shows.
            objDisplay.clickAt(objWindowID, FLOW_TAB);
            QTest::qWait(200);
            objFlowPage = grab();
            objViewArea = QRect(260, 120, objFlowPage.width() - 300, objFlowPage.height() - 200);
        } while (!objDeadline.hasExpired() && DarkPixels(objFlowPage, objViewArea) < 20);
        QVERIFY(DarkPixels(objFlowPage, objViewArea) >= 20);
        const qint64 nResidentKb = ResidentKb(nPid);
        qInfo("resident memory with the flow page shown: %lld kB", nResidentKb);
        QVERIFY(nResidentKb > 0);
        QVERIFY2(nResidentKb < MAX_RSS_KB, qPrintable(QString("%1 kB").arg(nResidentKb)));

        const QString strDir = ProgramScreenshotDir("flow");
        QVERIFY(!strDir.isEmpty());
        const QString strName = QString("%1/program-craftednote-%2.png").arg(strDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        QVERIFY(objFlowPage.save(strName));

        // The page's save button writes the graph as the program holds it.
        objDisplay.clickAt(objWindowID, FLOW_SAVE_BUTTON);
        QString strSaved;
        objDeadline.setRemainingTime(WAIT_MS);
        do {
            QTest::qWait(100);
            QVERIFY(objFlowFile.open(QIODevice::ReadOnly));
            strSaved = TextNodeSize(objFlowFile.readAll());
            objFlowFile.close();
        } while (!objDeadline.hasExpired() && strSaved.startsWith(CRAFTED_SIDE));
        const QString strLimit = QString::number(CFlowModelText::MAX_SIDE);
        QCOMPARE(strSaved, strLimit + " x " + strLimit);

        QVERIFY(::kill(pid_t(nPid), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
    }
};

QTEST_MAIN(TstFlowNodesProgram)
#include "tst_flownodesprogram.moc"

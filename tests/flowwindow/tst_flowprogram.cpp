// The korvant program on a real X display (Xvfb) with a profile whose flow
// file lies beside it: the flow page shows that file's graph; with one whose
// flow file is missing, the window says so in its toast and no file is
// made. Skipped when Xvfb or the X tools are not installed.

#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/profileedit.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace QtNodes;

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
// The flow tab is the fifth of the default order, 140 px each from x = 10.
const QPoint FLOW_TAB(10 + 140 * 4 + 70, 35);

int DarkPixels(const QImage &objImage, const QRect &objRect)
{
    int nCount = 0;
    for (int y = objRect.top(); y <= objRect.bottom() && y < objImage.height(); ++y)
        for (int x = objRect.left(); x <= objRect.right() && x < objImage.width(); ++x)
            nCount += objImage.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    return nCount;
}

QByteArray ChainFile()
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    NodeId nPrevious = InvalidNodeId;
    for (int i = 0; i < 4; ++i) {
        const NodeId nId = objModel.addNode(i % 2 == 0 ? "Addition" : "Multiplication");
        // A little wider than the view: only a fitted view shows it all.
        objModel.setNodeData(nId, NodeRole::Position, QPointF(40 + 360 * i, 40 + 150 * i));
        if (nPrevious != InvalidNodeId)
            objModel.addConnection(ConnectionId{nPrevious, 0, nId, 0});
        nPrevious = nId;
    }
    return serializeGraph(objModel);
}

} // namespace

class TstFlowProgram : public QObject
{
    Q_OBJECT

private slots:
    void flowPageShowsTheProfileFlow()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        const QString strFlow = objDir.filePath("demo.klcc");
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::WriteOnly));
        const QByteArray objFlowBytes = ChainFile();
        objFlowFile.write(objFlowBytes);
        objFlowFile.close();
        PeerProcess objProgram;
        QByteArray objWindowID;
        QVERIFY(StartOnDemandCopy(objDisplay, objDir, "cfg_flow.kel", strFlow, 1, objProgram, objWindowID));

        const QString strShot = objDir.filePath("shot.png");
        const auto grab = [&]() {
            QFile::remove(strShot);
            objDisplay.run("import", {"-window", QString(objWindowID), strShot});
            return QImage(strShot);
        };
        QTest::qWait(500);
        objDisplay.run("xdotool", {"mousemove", "--window", objWindowID, QString::number(FLOW_TAB.x()),
                                   QString::number(FLOW_TAB.y()), "click", "1"});
        // Right of the palette the view shows only the light grid until the
        // nodes, with their dark captions, are drawn.
        // The whole chain: its first node in the top left corner, its last in
        // the bottom right, once the view has fitted it (a loaded machine may
        // show a first paint before).
        QImage objFlowPage;
        QRect objViewArea;
        const auto cornersShown = [&] {
            const QSize objCorner = objViewArea.size() / 4;
            return DarkPixels(objFlowPage, QRect(objViewArea.topLeft(), objCorner)) >= 20
                && DarkPixels(objFlowPage, QRect(objViewArea.bottomRight() - QPoint(objCorner.width(), objCorner.height()),
                                                 objCorner)) >= 20;
        };
        QDeadlineTimer objDeadline(WAIT_MS);
        do {
            QTest::qWait(200);
            objFlowPage = grab();
            objViewArea = QRect(260, 120, objFlowPage.width() - 300, objFlowPage.height() - 200);
        } while (!objDeadline.hasExpired() && (DarkPixels(objFlowPage, objViewArea) < 20 || !cornersShown()));
        QVERIFY(DarkPixels(objFlowPage, objViewArea) >= 20);
        QVERIFY(cornersShown());

        const QString strDir = ProgramScreenshotDir("flow");
        QVERIFY(!strDir.isEmpty());
        QFile::remove(strDir + "/program-flowpage-en.png");
        QVERIFY(objFlowPage.save(strDir + "/program-flowpage-en.png"));

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        // The graph was loaded, not changed: the file is as it was written.
        QVERIFY(objFlowFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFlowFile.readAll(), objFlowBytes);
    }

    void missingFlowIsToldInTheWindow()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");
        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        PeerProcess objProgram;
        QByteArray objWindowID;
        QVERIFY(StartOnDemandCopy(objDisplay, objDir, "line1.kel", "line1.klcc", 1, objProgram, objWindowID));
        QTRY_VERIFY_WITH_TIMEOUT(ProgramLogText(objDir.path()).contains("::Flow file not found: " + objDir.filePath("line1.klcc")),
                                 WAIT_MS);
        // The toast in the title band, over the page.
        const QString strShot = ProgramScreenshotDir("flow") + "/program-flownotfound-en.png";
        QFile::remove(strShot);
        QTest::qWait(500);
        objDisplay.run("import", {"-window", QString(objWindowID), strShot});
        QVERIFY(!QImage(strShot).isNull());

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFileInfo::exists(objDir.filePath("line1.klcc")));
    }

private:
    // The program copied into objDir and started there, in the language
    // nLanguage, on a copy of the English demo named strProfile whose flow
    // is strFlowNamed; true once its window shows, whose id objWindowID takes.
    static bool StartOnDemandCopy(XvfbDisplay &objDisplay, const QTemporaryDir &objDir, const QString &strProfile,
                                  const QString &strFlowNamed, int nLanguage, PeerProcess &objProgram,
                                  QByteArray &objWindowID)
    {
        QFile objSource(QFileInfo(buildtree::Program()).absoluteDir().filePath("cfg_demo_en.kel"));
        if (!PrepareProgramDir(objDir.path(), buildtree::Program(), nLanguage) || !objSource.open(QIODevice::ReadOnly))
            return false;
        QByteArray objProfile = objSource.readAll();
        QFile objProfileFile(objDir.filePath(strProfile));
        if (!profileedit::SetFlowPath(objProfile, strFlowNamed) || !objProfileFile.open(QIODevice::WriteOnly)
            || objProfileFile.write(objProfile) != objProfile.size())
            return false;
        objProfileFile.close();
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        if (!objProgram.start(objDir.filePath("korvant"), {strProfile})) {
            qWarning("%s", qPrintable(objProgram.lastError()));
            return false;
        }
        objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        if (objWindowID.isEmpty())
            qWarning("no window: %s", objProgram.output().constData());
        return !objWindowID.isEmpty();
    }
};

QTEST_MAIN(TstFlowProgram)
#include "tst_flowprogram.moc"

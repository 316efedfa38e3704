// The korvant program on a real X display (Xvfb) with a profile whose flow
// file lies beside it: the flow page shows that file's graph. Skipped when
// Xvfb or the X tools are not installed.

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
        for (const char *pTool : {"Xvfb", "xdotool", "import"}) {
            if (XvfbDisplay::findTool(pTool).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed (packages xvfb, xdotool, imagemagick)").arg(pTool)));
        }
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        const QString strBuild = QFileInfo(buildtree::Program()).absolutePath();
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), 1));
        QFile objSource(strBuild + "/cfg_demo_en.kel");
        QVERIFY(objSource.open(QIODevice::ReadOnly));
        QByteArray objProfile = objSource.readAll();
        const QString strFlow = objDir.filePath("demo.klcc");
        QVERIFY(profileedit::SetFlowPath(objProfile, strFlow));
        QFile objProfileFile(objDir.filePath("cfg_flow.kel"));
        QVERIFY(objProfileFile.open(QIODevice::WriteOnly));
        objProfileFile.write(objProfile);
        objProfileFile.close();
        QFile objFlowFile(strFlow);
        QVERIFY(objFlowFile.open(QIODevice::WriteOnly));
        const QByteArray objFlowBytes = ChainFile();
        objFlowFile.write(objFlowBytes);
        objFlowFile.close();

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {"cfg_flow.kel"}), qPrintable(objProgram.lastError()));
        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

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
};

QTEST_MAIN(TstFlowProgram)
#include "tst_flowprogram.moc"

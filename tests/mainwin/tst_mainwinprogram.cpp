// The korvant program on a real X display (Xvfb) with the demo profile: its
// main window appears with the application title and the page tabs, a click
// on a tab turns the page, screenshots are kept, and SIGTERM ends it with
// exit code 0. Skipped when Xvfb or the X tools are not installed.

#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";

// The title band's tab row starts 10 px in and is 700 px wide for a window
// this size: five tabs of 140 px, in the default order Data, System, Alarm,
// History, Flow.
QPoint TabCentre(int nIndex)
{
    return QPoint(10 + 140 * nIndex + 70, 35);
}

// Whether any pixel in the rectangle is dark enough to be text.
bool HasDarkPixel(const QImage &objImage, const QRect &objRect)
{
    for (int y = objRect.top(); y <= objRect.bottom() && y < objImage.height(); ++y) {
        for (int x = objRect.left(); x <= objRect.right() && x < objImage.width(); ++x) {
            if (objImage.pixelColor(x, y).lightness() < 100)
                return true;
        }
    }
    return false;
}

// Whether the two pictures differ anywhere in the rectangle.
bool DiffersIn(const QImage &objOne, const QImage &objOther, const QRect &objRect)
{
    for (int y = objRect.top(); y <= objRect.bottom() && y < objOne.height() && y < objOther.height(); ++y) {
        for (int x = objRect.left(); x <= objRect.right() && x < objOne.width() && x < objOther.width(); ++x) {
            if (objOne.pixel(x, y) != objOther.pixel(x, y))
                return true;
        }
    }
    return false;
}

} // namespace

class TstMainWinProgram : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsTitleAndTabsAndEndsOnSigterm_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("profile");
        QTest::newRow("zh") << 0 << "cfg_demo.kel";
        QTest::newRow("en") << 1 << "cfg_demo_en.kel";
    }
    void windowShowsTitleAndTabsAndEndsOnSigterm()
    {
        QFETCH(int, language);
        QFETCH(QString, profile);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        const QString strBuild = QFileInfo(buildtree::Program()).absolutePath();
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
        QVERIFY(QFile::copy(strBuild + "/" + profile, objDir.filePath(profile)));

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {profile}), qPrintable(objProgram.lastError()));

        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());
        QCOMPARE(QString(objDisplay.run("xdotool", {"getwindowname", objWindowID})),
                 QString(WINDOW_TITLE));

        // On the data page the device tree fills the left, its channel and
        // device names at the top; the demo's dashboard page there is empty.
        const QString strShot = objDir.filePath("shot.png");
        const QPoint objTreeSpot(60, 300);
        const QRect objTreeNames(0, 75, 200, 70);
        const auto grab = [&]() {
            objDisplay.saveWindowShot(objWindowID, strShot);
            return QImage(strShot);
        };
        QTest::qWait(500);
        const QImage objDataPage = grab();
        QVERIFY(!objDataPage.isNull());
        QVERIFY(objDataPage.width() > 800);
        QCOMPARE(objDataPage.pixelColor(objTreeSpot), QColor(Qt::white));
        QVERIFY(HasDarkPixel(objDataPage, objTreeNames));

        const QString strDir = ProgramScreenshotDir("mainwin");
        QVERIFY(!strDir.isEmpty());
        const QString strName = QString("%1/window-%2.png").arg(strDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        QVERIFY(objDataPage.save(strName));

        const QPoint objTab = TabCentre(1);
        objDisplay.clickAt(objWindowID, objTab);
        QImage objBoard;
        QDeadlineTimer objDeadline(WAIT_MS);
        do {
            QTest::qWait(200);
            objBoard = grab();
        } while (!objDeadline.hasExpired() && !DiffersIn(objBoard, objDataPage, objTreeNames));
        // The dashboard (the demo's page of chips) stands where the tree was.
        QVERIFY(DiffersIn(objBoard, objDataPage, objTreeNames));
        objBoard.save(QString("%1/window-dashboard-%2.png").arg(strDir, language == 0 ? "zh" : "en"));

        // As a window manager maximises it on a 1920 x 1080 screen: the
        // data page and the alarm page at that size.
        objDisplay.run("xdotool", {"windowsize", objWindowID, "1920", "1080"});
        objDisplay.clickAt(objWindowID, TabCentre(0));
        QImage objWide;
        objDeadline.setRemainingTime(WAIT_MS);
        do {
            QTest::qWait(200);
            objWide = grab();
        } while (!objDeadline.hasExpired() && (objWide.width() != 1920 || !HasDarkPixel(objWide, objTreeNames)));
        QCOMPARE(objWide.size(), QSize(1920, 1080));
        objWide.save(QString("%1/window-maximised-%2.png").arg(strDir, language == 0 ? "zh" : "en"));
        objDisplay.clickAt(objWindowID, TabCentre(2));
        QTest::qWait(500);
        grab().save(QString("%1/window-maximised-alarms-%2.png").arg(strDir, language == 0 ? "zh" : "en"));

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(objProgram.process().exitCode() == 0,
                 qPrintable(QString("exit code %1: %2")
                                .arg(objProgram.process().exitCode())
                                .arg(QString::fromLocal8Bit(objProgram.output()))));
    }
};

QTEST_GUILESS_MAIN(TstMainWinProgram)
#include "tst_mainwinprogram.moc"

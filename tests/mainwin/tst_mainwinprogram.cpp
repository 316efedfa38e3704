// The korvant program on a real X display (Xvfb) with the demo profile: its
// main window appears with the application title and the page tabs, a click
// on a tab turns the page, screenshots are kept, and SIGTERM ends it with
// exit code 0. Skipped when Xvfb or the X tools are not installed.

#include "support/peerprocess.h"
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
        for (const char *pTool : {"Xvfb", "xdotool", "import"}) {
            if (XvfbDisplay::findTool(pTool).isEmpty())
                QSKIP(qPrintable(QString("%1 is not installed (packages xvfb, xdotool, imagemagick)").arg(pTool)));
        }
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        const QString strBuild = QFileInfo(KORVANT_PROGRAM).absolutePath();
        QVERIFY(QFile::copy(KORVANT_PROGRAM, objDir.filePath("korvant")));
        QVERIFY(QFile::copy(strBuild + "/" + profile, objDir.filePath(profile)));
        QFile objIni(objDir.filePath("app_para.ini"));
        QVERIFY(objIni.open(QIODevice::WriteOnly));
        objIni.write(QString("[syspara]\nLanguage=%1\n").arg(language).toUtf8());
        objIni.close();

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
        objEnv.insert("DISPLAY", objDisplay.display());
        objEnv.insert("QT_QPA_PLATFORM", "xcb");
        objProgram.process().setProcessEnvironment(objEnv);
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {profile}), qPrintable(objProgram.lastError()));

        QByteArray objWindowID;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (objWindowID.isEmpty() && !objDeadline.hasExpired() && objProgram.isRunning()) {
            objWindowID = objDisplay.run("xdotool",
                                  {"search", "--onlyvisible", "--name", WINDOW_TITLE}).split('\n').value(0);
            if (objWindowID.isEmpty())
                QTest::qWait(100);
        }
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());
        QCOMPARE(QString(objDisplay.run("xdotool", {"getwindowname", objWindowID})),
                 QString(WINDOW_TITLE));

        // On the data page the device tree fills the left; on the dashboard
        // the page's own background is there.
        const QString strShot = objDir.filePath("shot.png");
        const QPoint objTreeSpot(60, 300);
        const auto grab = [&]() {
            QFile::remove(strShot);
            objDisplay.run("import", {"-window", QString(objWindowID), strShot});
            return QImage(strShot);
        };
        QTest::qWait(500);
        const QImage objDataPage = grab();
        QVERIFY(!objDataPage.isNull());
        QVERIFY(objDataPage.width() > 800);
        QCOMPARE(objDataPage.pixelColor(objTreeSpot), QColor(Qt::white));

        const QString strDir = qEnvironmentVariable("KORVANT_TEST_BIN_DIR", QDir::currentPath()) + "/screenshots/mainwin";
        QVERIFY(QDir().mkpath(strDir));
        const QString strName = QString("%1/window-%2.png").arg(strDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        QVERIFY(objDataPage.save(strName));

        const QPoint objTab = TabCentre(1);
        objDisplay.run("xdotool",
                {"mousemove", "--window", objWindowID, QString::number(objTab.x()), QString::number(objTab.y()),
                 "click", "1"});
        QImage objBoard;
        objDeadline.setRemainingTime(WAIT_MS);
        do {
            QTest::qWait(200);
            objBoard = grab();
        } while (!objDeadline.hasExpired() && objBoard.pixelColor(objTreeSpot) == QColor(Qt::white));
        QVERIFY(objBoard.pixelColor(objTreeSpot) != QColor(Qt::white));
        objBoard.save(QString("%1/window-dashboard-%2.png").arg(strDir, language == 0 ? "zh" : "en"));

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

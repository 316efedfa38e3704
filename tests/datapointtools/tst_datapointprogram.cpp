// The korvant program on a real X display (Xvfb) with the demo profile, used
// as a user would: the add button of the slave's data table opens the add
// dialog, a count of 5 is typed and confirmed, the table shows the new
// points, and the main menu's Save Profile writes them into the profile, in
// the device's order behind the last point with stepped addresses. A
// screenshot is kept. Skipped when Xvfb or the X tools are not installed.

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
#include <QXmlStreamReader>

#include <csignal>

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
const char *const PROFILE = "cfg_points.kel";
constexpr int ADDED = 5;
// Where things are in the 1230 x 720 main window and the add dialog.
const QPoint TABLE_ADD_BUTTON(526, 97);
const QPoint MAIN_MENU_BUTTON(1203, 22);
const QPoint COUNT_CELL(214, 49);
const QPoint OK_BUTTON(64, 147);
// Save Profile is the fourth entry of the main menu.
constexpr int SAVE_ENTRY = 4;

// The (block, address) of each data point of a device in a profile, in order.
QList<QPair<int, int>> DevicePoints(const QByteArray &objProfile, int nDeviceID)
{
    QList<QPair<int, int>> lstPoints;
    QXmlStreamReader objXml(objProfile);
    bool bInDevice = false;
    while (!objXml.atEnd()) {
        objXml.readNext();
        if (objXml.isStartElement() && objXml.name() == QLatin1String("DEVICE"))
            bInDevice = objXml.attributes().value("ID").toInt() == nDeviceID;
        else if (objXml.isEndElement() && objXml.name() == QLatin1String("DEVICE"))
            bInDevice = false;
        else if (bInDevice && objXml.isStartElement() && objXml.name() == QLatin1String("DATA"))
            lstPoints.append({objXml.attributes().value("BLOCK").toInt(), objXml.attributes().value("Addr").toInt()});
    }
    return lstPoints;
}

QByteArray FileBytes(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

} // namespace

class TstDataPointProgram : public QObject
{
    Q_OBJECT

private slots:
    void addDialogAddsPointsThatTheProfileSaves_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("addTitle");
        QTest::newRow("zh") << 0 << "cfg_demo.kel" << QString::fromUtf8("添加数据配置");
        QTest::newRow("en") << 1 << "cfg_demo_en.kel" << "Add Data Configuration";
    }
    void addDialogAddsPointsThatTheProfileSaves()
    {
        QFETCH(int, language);
        QFETCH(QString, demo);
        QFETCH(QString, addTitle);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
        QByteArray objProfile = FileBytes(QFileInfo(buildtree::Program()).absolutePath() + "/" + demo);
        // Both demo channels move off 5020, which a parallel run may hold.
        QCOMPARE(objProfile.count("\"5020\""), 2);
        objProfile.replace("\"5020\"", QString("\"%1\"").arg(peers::FreeTcpPort()).toUtf8());
        const QList<QPair<int, int>> lstBefore = DevicePoints(objProfile, 1);
        QVERIFY(!lstBefore.isEmpty());
        const QString strProfile = objDir.filePath(PROFILE);
        QFile objCopy(strProfile);
        QVERIFY(objCopy.open(QIODevice::WriteOnly));
        QCOMPARE(objCopy.write(objProfile), qint64(objProfile.size()));
        objCopy.close();

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {PROFILE}), qPrintable(objProgram.lastError()));
        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

        // The slave is the current device at start: its table is shown. A
        // click while the window still settles can be lost, so the button
        // is clicked until the (modal) dialog is up.
        QByteArray objDialogID;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (objDialogID.isEmpty() && !objDeadline.hasExpired() && objProgram.isRunning()) {
            objDisplay.clickAt(objWindowID, TABLE_ADD_BUTTON);
            objDialogID = objDisplay.waitForWindow(addTitle, objProgram, 1000);
        }
        QVERIFY2(!objDialogID.isEmpty(), "the add dialog did not open");

        // Keys go to the window under the pointer (no window manager here).
        objDisplay.run("xdotool", {"mousemove", "--window", objDialogID, QString::number(COUNT_CELL.x()),
                                   QString::number(COUNT_CELL.y()), "click", "--repeat", "2", "1"});
        objDisplay.run("xdotool", {"key", "ctrl+a"});
        objDisplay.run("xdotool", {"type", QString::number(ADDED)});
        objDisplay.run("xdotool", {"key", "Return"});
        objDisplay.clickAt(objDialogID, OK_BUTTON);
        objDeadline.setRemainingTime(WAIT_MS);
        while (!objDeadline.hasExpired()
               && !objDisplay.run("xdotool", {"search", "--onlyvisible", "--name", addTitle}).isEmpty())
            QTest::qWait(100);
        QVERIFY2(objDisplay.run("xdotool", {"search", "--onlyvisible", "--name", addTitle}).isEmpty(),
                 "the add dialog did not close");

        const QString strShot = objDir.filePath("shot.png");
        QTest::qWait(300);
        QVERIFY(objDisplay.saveWindowShot(objWindowID, strShot));
        const QString strShotDir = ProgramScreenshotDir("datapointtools");
        QVERIFY(!strShotDir.isEmpty());
        const QString strName = QString("%1/program-addpoints-%2.png").arg(strShotDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        QVERIFY(QFile::copy(strShot, strName));

        // Main menu, Save Profile: the profile on disk gets the new points.
        objDisplay.clickAt(objWindowID, MAIN_MENU_BUTTON);
        QTest::qWait(500);
        for (int i = 0; i < SAVE_ENTRY; ++i)
            objDisplay.run("xdotool", {"key", "Down"});
        objDisplay.run("xdotool", {"key", "Return"});
        QList<QPair<int, int>> lstAfter;
        objDeadline.setRemainingTime(WAIT_MS);
        do {
            QTest::qWait(100);
            lstAfter = DevicePoints(FileBytes(strProfile), 1);
        } while (!objDeadline.hasExpired() && lstAfter.size() == lstBefore.size());
        QCOMPARE(lstAfter.size(), lstBefore.size() + ADDED);
        QCOMPARE(lstAfter.mid(0, lstBefore.size()), lstBefore);
        // Behind the last point (a discrete input at 0), in its block, one
        // address apart.
        for (int i = 0; i < ADDED; ++i)
            QCOMPARE(lstAfter.at(lstBefore.size() + i),
                     qMakePair(lstBefore.last().first, lstBefore.last().second + 1 + i));

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDataPointProgram)
#include "tst_datapointprogram.moc"

// The korvant program on a real X display (Xvfb) with the demo profile: the
// device tree lists both channels and their devices with state icons, the
// first device is marked current, a click on the master's name makes it
// current and its table shows values that change. Screenshots are kept.
// Skipped when Xvfb or the X tools are not installed.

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

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
const QColor CURRENT_MARK(0x00, 0xFF, 0xFF);

// The band of the current-device mark in the left part of the window: its
// top, height and horizontal centre; an empty rect when there is none.
QRect CurrentMark(const QImage &objShot)
{
    const int nRight = std::min(objShot.width(), 600);
    int nTop = -1;
    int nBottom = -1;
    int nLeft = nRight;
    int nRightMost = 0;
    for (int y = 0; y < objShot.height(); ++y) {
        for (int x = 0; x < nRight; ++x) {
            if (objShot.pixelColor(x, y) != CURRENT_MARK)
                continue;
            if (nTop < 0)
                nTop = y;
            nBottom = y;
            nLeft = std::min(nLeft, x);
            nRightMost = std::max(nRightMost, x);
        }
    }
    if (nTop < 0)
        return QRect();
    return QRect(QPoint(nLeft, nTop), QPoint(nRightMost, nBottom));
}

// Whether the strip left of the mark (the state icon cell) holds a coloured icon.
bool HasStateIcon(const QImage &objShot, const QRect &objRow)
{
    for (int y = objRow.top(); y <= objRow.bottom(); ++y) {
        for (int x = 0; x < objRow.left(); ++x) {
            const QColor objColor = objShot.pixelColor(x, y);
            if (objColor.saturation() > 120 && objColor.value() > 80)
                return true;
        }
    }
    return false;
}

} // namespace

class TstDeviceListProgram : public QObject
{
    Q_OBJECT

private slots:
    void treeListsDemoDevicesAndMasterShowsChangingValues_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("profile");
        QTest::newRow("zh") << 0 << "cfg_demo.kel";
        QTest::newRow("en") << 1 << "cfg_demo_en.kel";
    }
    void treeListsDemoDevicesAndMasterShowsChangingValues()
    {
        QFETCH(int, language);
        QFETCH(QString, profile);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        const QString strBuild = QFileInfo(KORVANT_PROGRAM).absolutePath();
        QVERIFY(PrepareProgramDir(objDir.path(), KORVANT_PROGRAM, language));
        // The demo's slave listens on 5020, which a parallel run of the
        // program may hold: both channels move to a free port.
        QFile objDemo(strBuild + "/" + profile);
        QVERIFY(objDemo.open(QIODevice::ReadOnly));
        QByteArray objProfile = objDemo.readAll();
        QCOMPARE(objProfile.count("\"5020\""), 2);
        objProfile.replace("\"5020\"", QString("\"%1\"").arg(peers::FreeTcpPort()).toUtf8());
        QFile objCopy(objDir.filePath(profile));
        QVERIFY(objCopy.open(QIODevice::WriteOnly));
        QCOMPARE(objCopy.write(objProfile), qint64(objProfile.size()));
        objCopy.close();

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {profile}), qPrintable(objProgram.lastError()));

        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

        const QString strShot = objDir.filePath("shot.png");
        const auto grab = [&]() {
            objDisplay.saveWindowShot(objWindowID, strShot);
            return QImage(strShot).convertToFormat(QImage::Format_RGB32);
        };

        // The tree: channel NET001 with the slave (current, marked), channel
        // NET002 with the master, each device with its state icon once the
        // runtime has reported it.
        QImage objShot;
        QRect objSlaveRow;
        QDeadlineTimer objDeadline(WAIT_MS);
        do {
            QTest::qWait(200);
            objShot = grab();
            objSlaveRow = CurrentMark(objShot);
        } while (!objDeadline.hasExpired() && (objSlaveRow.isEmpty() || !HasStateIcon(objShot, objSlaveRow)));
        QVERIFY2(!objSlaveRow.isEmpty(), "no current device marked in the tree");
        QVERIFY(HasStateIcon(objShot, objSlaveRow));

        // Rows are of equal height: the master's row is two rows further
        // down. Once clicked it is current and selected, and the selection's
        // colour covers the mark; the slave's row loses the mark.
        const int nRowPitch = objSlaveRow.height() + 1;
        const QPoint objMasterName(objSlaveRow.center().x(), objSlaveRow.center().y() + 2 * nRowPitch);
        const QPoint objMasterPad(objSlaveRow.left() + 2, objMasterName.y());
        const QColor objUnmarked = objShot.pixelColor(objMasterPad);
        objDisplay.clickAt(objWindowID, objMasterName);
        const auto isMasterCurrent = [&](const QImage &objImage) {
            const QColor objPad = objImage.pixelColor(objMasterPad);
            return objImage.pixelColor(objSlaveRow.left() + 2, objSlaveRow.center().y()) != CURRENT_MARK
                && objPad != objUnmarked && (objPad == CURRENT_MARK || objPad.saturation() > 100);
        };
        const QRect objMasterRow(QPoint(objSlaveRow.left(), objSlaveRow.top() + 2 * nRowPitch),
                                 QSize(objSlaveRow.width(), objSlaveRow.height()));
        objDeadline.setRemainingTime(WAIT_MS);
        do {
            QTest::qWait(200);
            objShot = grab();
        } while (!objDeadline.hasExpired() && (!isMasterCurrent(objShot) || !HasStateIcon(objShot, objMasterRow)));
        QVERIFY2(isMasterCurrent(objShot), "the click did not make the master current");
        QVERIFY(HasStateIcon(objShot, objMasterRow));
        QVERIFY(HasStateIcon(objShot, objSlaveRow));

        // The master polls the simulated slave: its table's values change.
        const QRect objTableArea(QPoint(objMasterRow.right() + 40, objSlaveRow.top()),
                                 QPoint(objShot.width() - 40, std::min(objShot.height() - 1, objSlaveRow.top() + 500)));
        const QImage objFirst = objShot.copy(objTableArea);
        bool bChanged = false;
        objDeadline.setRemainingTime(WAIT_MS);
        while (!bChanged && !objDeadline.hasExpired()) {
            QTest::qWait(500);
            objShot = grab();
            bChanged = objShot.copy(objTableArea) != objFirst;
        }
        QVERIFY2(bChanged, "the master's table shows no changing values");

        const QString strDir = ProgramScreenshotDir("devicelist");
        QVERIFY(!strDir.isEmpty());
        const QString strName = QString("%1/program-master-%2.png").arg(strDir, language == 0 ? "zh" : "en");
        QFile::remove(strName);
        QVERIFY(objShot.save(strName));

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDeviceListProgram)
#include "tst_devicelistprogram.moc"

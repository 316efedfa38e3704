// The korvant program on a real X display (Xvfb) with the demo profile: the
// device tree lists both channels and their devices with state icons, the
// first device is marked current, a click on the master's name makes it
// current and its table shows values that change. Screenshots are kept.
// Skipped when Xvfb or the X tools are not installed.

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
#include <functional>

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

// Shots of the window until the device tree marks a current device (with
// bWithIcon, once that row has its state icon too) or the wait ends: the
// mark, empty when none came, and the last shot in objShot.
QRect WaitForCurrentMark(const std::function<QImage()> &fnGrab, QImage &objShot, bool bWithIcon)
{
    QRect objRow;
    QDeadlineTimer objDeadline(WAIT_MS);
    do {
        QTest::qWait(200);
        objShot = fnGrab();
        objRow = CurrentMark(objShot);
    } while (!objDeadline.hasExpired() && (objRow.isEmpty() || (bWithIcon && !HasStateIcon(objShot, objRow))));
    return objRow;
}

// Whether the band holds pixels dark enough to be text: table headers and
// rows; the data page without a table is plain.
bool HasText(const QImage &objShot, const QRect &objBand)
{
    const QRect objArea = objBand.intersected(objShot.rect());
    for (int y = objArea.top(); y <= objArea.bottom(); ++y) {
        for (int x = objArea.left(); x <= objArea.right(); ++x) {
            if (objShot.pixelColor(x, y).lightness() < 100)
                return true;
        }
    }
    return false;
}

// A profile with one channel (a TCP server on nPort) and two simulated
// slaves on it: "Big" with nCount fixed-value points, then "Small" with one.
QByteArray TwoSlaveProfile(quint16 nPort, int nCount)
{
    const auto fnPoint = [](int nID, int nAddr) {
        return QString("\t\t\t\t<DATA ID=\"%1\" Name=\"P%1\" BLOCK=\"2\" PrtcTYPE=\"1\" PointNum=\"0\" Unit=\"\" "
                       "ShowType=\"2\" Addr=\"%2\" Gain=\"1\" Offset=\"0\" Size=\"1\" BitOffset=\"0\" BitNum=\"16\" "
                       "IsBRead=\"1\"><VALUE Stategy=\"0\" Coef_a=\"7\" /></DATA>\n")
            .arg(nID)
            .arg(nAddr)
            .toUtf8();
    };
    const auto fnDevice = [](int nID, const QByteArray &objName, const QByteArray &objPoints) {
        return "\t\t<DEVICE ID=\"" + QByteArray::number(nID) + "\" Name=\"" + objName
             + "\" DeviceType=\"2\" Addr=\"" + QByteArray::number(nID)
             + "\">\n\t\t\t<PORTS><port Name=\"NET001\" /></PORTS>\n\t\t\t<DATA_LIST>\n" + objPoints
             + "\t\t\t</DATA_LIST>\n\t\t</DEVICE>\n";
    };
    QByteArray objBig;
    objBig.reserve(nCount * 200);
    for (int i = 0; i < nCount; ++i)
        objBig += fnPoint(i + 1, i);
    return "<?xml version=\"1.0\"?>\n<Korvant>\n\t<PORT_LIST>\n\t\t<NET Name=\"NET001\" LocalIP=\"127.0.0.1\" "
           "LocalPortID=\"" + QByteArray::number(nPort) + "\" DesIP=\"127.0.0.1\" LinkMode=\"1\" TransMode=\"2\" />\n"
           "\t</PORT_LIST>\n\t<DEVICE_LIST>\n"
         + fnDevice(1, "Big", objBig) + fnDevice(2, "Small", fnPoint(1, 0)) + "\t</DEVICE_LIST>\n</Korvant>\n";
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
        const QString strBuild = QFileInfo(buildtree::Program()).absolutePath();
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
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
        const QRect objSlaveRow = WaitForCurrentMark(grab, objShot, true);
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
        QDeadlineTimer objDeadline(WAIT_MS);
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

    // The first device is too large for one pass: its table loads in
    // batches while the window is still being built. The table shows, the
    // small device's table shows when it is clicked, and the large one's
    // again when it is clicked back.
    void largeFirstDeviceShowsItsTableBothWays_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("10001") << 10001;
        QTest::newRow("50000") << 50000;
    }
    void largeFirstDeviceShowsItsTableBothWays()
    {
        QFETCH(int, count);
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");
        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), 1));
        QFile objProfile(objDir.filePath("big.kel"));
        QVERIFY(objProfile.open(QIODevice::WriteOnly));
        objProfile.write(TwoSlaveProfile(peers::FreeTcpPort(), count));
        objProfile.close();

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {"big.kel"}), qPrintable(objProgram.lastError()));
        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

        const QString strShot = objDir.filePath("shot.png");
        const auto grab = [&]() {
            objDisplay.saveWindowShot(objWindowID, strShot);
            return QImage(strShot).convertToFormat(QImage::Format_RGB32);
        };
        // The big device is current (marked) in the tree; the small one is
        // the row under it.
        QImage objShot;
        const QRect objBigRow = WaitForCurrentMark(grab, objShot, false);
        QVERIFY2(!objBigRow.isEmpty(), "no current device marked in the tree");
        const QPoint objBigName = objBigRow.center();
        const QPoint objSmallName(objBigName.x(), objBigName.y() + objBigRow.height() + 1);
        // Headers and first rows near the top of the page; further rows
        // only a large table has.
        const int nLeft = objBigRow.right() + 60;
        const QRect objTableTop(nLeft, objBigRow.top(), objShot.width() - 60 - nLeft, 120);
        const QRect objTableLow(nLeft, objBigRow.top() + 250, objShot.width() - 60 - nLeft, 150);
        const auto waitForTable = [&](bool bLarge) {
            QDeadlineTimer objWait(WAIT_MS);
            do {
                QTest::qWait(200);
                objShot = grab();
            } while (!objWait.hasExpired()
                     && !(HasText(objShot, objTableTop) && HasText(objShot, objTableLow) == bLarge));
            return HasText(objShot, objTableTop) && HasText(objShot, objTableLow) == bLarge;
        };
        QVERIFY2(waitForTable(true), "no table for the large first device");
        objDisplay.clickAt(objWindowID, objSmallName);
        QVERIFY2(waitForTable(false), "no table for the small device");
        objDisplay.clickAt(objWindowID, objBigName);
        QVERIFY2(waitForTable(true), "no table for the large device chosen again");

        const QString strDir = ProgramScreenshotDir("devicelist");
        QVERIFY(!strDir.isEmpty());
        const QString strName = QString("%1/program-large-first-%2-en.png").arg(strDir).arg(count);
        QFile::remove(strName);
        QVERIFY(objShot.save(strName));

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDeviceListProgram)
#include "tst_devicelistprogram.moc"

// The korvant program on a real X display (Xvfb) with the demo profile and a
// dashboard page holding a command button and a switch bound to points of
// the simulated slave that the same program serves on 127.0.0.1. The chips
// are clicked as a user would, the switch's question box answered with
// Enter, and an outside Modbus TCP client reads what the slave now holds.
// A server channel takes one client at a time, so the demo's master is sent
// to a port where nobody listens and the outside client is the slave's only
// peer. A screenshot is kept. Skipped when Xvfb or the X tools are missing.

#include "board/boardfixture.h"
#include "model/datastore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

namespace {

constexpr int WAIT_MS = 15000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
const char *const PROFILE = "cfg_chips.kel";
constexpr quint32 DEMO_SLAVE_ID = 1;
constexpr quint32 PRESSURE_ID = 2; // holding register 2
constexpr quint32 PUMP_ID = 11;    // coil 0
constexpr quint16 PRESSURE_ADDR = 2;
constexpr quint16 PUMP_ADDR = 0;
constexpr int CMD_VALUE = 321;
constexpr int CHIP_TYPE_SWITCH = 11;
constexpr int CHIP_TYPE_CMD_BUTTON = 25;
// The dashboard tab is the second of the default order, 140 px each from x = 10.
const QPoint BOARD_TAB(10 + 140 + 70, 35);
// The chips on the page, and where the page's top left lies in the window.
const QRect CMD_BUTTON_PLACE(40, 40, 200, 60);
const QRect SWITCH_PLACE(300, 40, 120, 60);
const QPoint PAGE_ORIGIN(0, 71);

// The demo simulates these points, which would hide a written value: the
// slave holds them fixed at 0 until written.
void HoldSlavePoint(quint32 nDataID)
{
    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(DEMO_SLAVE_ID, nDataID, stData));
    stData.VALUE.Stategy = 0;
    stData.VALUE.Coef_a = QStringLiteral("0");
    QVERIFY(SetDeviceDataCfg(DEMO_SLAVE_ID, stData));
}

void AddBoundChip(int nType, const QString &strParas, const QRect &objPlace, quint32 nDataID)
{
    CHIP_PARA_S stChip = StoredChip(AddTestChip(1, nType, strParas, objPlace, 1));
    stChip.DeviceData = {{DEMO_SLAVE_ID, nDataID, QString()}};
    SetChipCfg(stChip);
}

// One value read from unit 1 with a plain Modbus TCP request on a
// connection of its own: function 1 (coil) or 3 (holding register); -1 when
// the slave does not answer it.
int ReadSlave(quint16 nPort, quint8 nFunction, quint16 nAddr)
{
    QTcpSocket objSocket;
    objSocket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
    if (!objSocket.waitForConnected(2000))
        return -1;
    QByteArray objRequest(12, '\0');
    qToBigEndian<quint16>(0x0101, objRequest.data());     // transaction
    qToBigEndian<quint16>(6, objRequest.data() + 4);      // length
    objRequest[6] = 1;                                     // unit
    objRequest[7] = char(nFunction);
    qToBigEndian<quint16>(nAddr, objRequest.data() + 8);
    qToBigEndian<quint16>(1, objRequest.data() + 10);     // count
    objSocket.write(objRequest);
    QByteArray objReply;
    QDeadlineTimer objDeadline(2000);
    while (objReply.size() < 9 && !objDeadline.hasExpired() && objSocket.waitForReadyRead(200))
        objReply += objSocket.readAll();
    if (objReply.size() < 9 || quint8(objReply.at(7)) != nFunction)
        return -1;
    const auto *pData = reinterpret_cast<const uchar *>(objReply.constData()) + 9;
    if (nFunction == 1)
        return objReply.size() >= 10 ? (pData[0] & 1) : -1;
    return objReply.size() >= 11 ? qFromBigEndian<quint16>(pData) : -1;
}

// Polls the slave until the point reads nValue or the wait ends; the last read.
int WaitForSlave(quint16 nPort, quint8 nFunction, quint16 nAddr, int nValue)
{
    int nRead = -1;
    QDeadlineTimer objDeadline(WAIT_MS);
    do {
        nRead = ReadSlave(nPort, nFunction, nAddr);
        if (nRead != nValue)
            QTest::qWait(200);
    } while (nRead != nValue && !objDeadline.hasExpired());
    return nRead;
}

} // namespace

class TstChipsProgram : public QObject
{
    Q_OBJECT

private slots:
    void clickedChipsWriteTheServedSlave_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void clickedChipsWriteTheServedSlave()
    {
        QFETCH(int, language);
        const QString strLang = language == 0 ? "zh" : "en";
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        XvfbDisplay objDisplay;
        QVERIFY2(objDisplay.start(), "no X display could be started");

        // The profile: the demo on a free port with two chips on its page.
        QTemporaryDir objDir;
        QVERIFY(objDir.isValid());
        QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), language));
        auto objClear = qScopeGuard([] { ClearProjectCfg(); });
        QCOMPARE(ImportDemoOnFreePort(QFileInfo(buildtree::Program()).absolutePath()), QString());
        NET_LINK_PARA_S stServer;
        QVERIFY(GetNetLinkCfg(QStringLiteral("NET001"), stServer));
        const quint16 nPort = quint16(stServer.LocalPortID);
        NET_LINK_PARA_S stClient;
        QVERIFY(GetNetLinkCfg(QStringLiteral("NET002"), stClient));
        stClient.DesPortID = peers::FreeTcpPort();
        QVERIFY(stClient.DesPortID != nPort);
        QVERIFY(SetNetLinkCfg(stClient));
        HoldSlavePoint(PUMP_ID);
        HoldSlavePoint(PRESSURE_ID);
        AddBoundChip(CHIP_TYPE_CMD_BUTTON, QString("cmd::%1;text::Set %1;").arg(CMD_VALUE), CMD_BUTTON_PLACE,
                     PRESSURE_ID);
        AddBoundChip(CHIP_TYPE_SWITCH, "openV::1;closeV::0;", SWITCH_PLACE, PUMP_ID);
        QVERIFY(WriteProfile(nullptr, objDir.filePath(PROFILE)));

        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(objDir.path());
        objProgram.process().setProcessEnvironment(objDisplay.environment());
        QVERIFY2(objProgram.start(objDir.filePath("korvant"), {PROFILE}), qPrintable(objProgram.lastError()));
        const QByteArray objWindowID = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, PROGRAM_START_WAIT_MS);
        QVERIFY2(!objWindowID.isEmpty(), objProgram.output().constData());

        // The slave serves its points before anything is clicked.
        QCOMPARE(WaitForSlave(nPort, 3, PRESSURE_ADDR, 0), 0);
        QCOMPARE(WaitForSlave(nPort, 1, PUMP_ADDR, 0), 0);

        const QString strShot = objDir.filePath("shot.png");
        const auto grab = [&]() {
            objDisplay.saveWindowShot(objWindowID, strShot);
            return QImage(strShot).convertToFormat(QImage::Format_RGB32);
        };
        // A click while the window still settles can be lost: the tab is
        // clicked until the page shows the command button (not white).
        const QPoint objCmdButton = PAGE_ORIGIN + CMD_BUTTON_PLACE.center();
        const QPoint objSwitch = PAGE_ORIGIN + SWITCH_PLACE.center();
        QImage objPage;
        QDeadlineTimer objDeadline(WAIT_MS);
        do {
            objDisplay.clickAt(objWindowID, BOARD_TAB);
            QTest::qWait(300);
            objPage = grab();
        } while (!objDeadline.hasExpired() && objPage.pixelColor(objCmdButton) == Qt::white);
        QVERIFY(objPage.pixelColor(objCmdButton) != Qt::white);

        // The command button writes at once.
        objDisplay.clickAt(objWindowID, objCmdButton);
        QCOMPARE(WaitForSlave(nPort, 3, PRESSURE_ADDR, CMD_VALUE), CMD_VALUE);

        // The switch asks first; Enter takes the box's default, Yes.
        const QByteArray objBefore = objDisplay.run("xdotool", {"search", "--onlyvisible", "--class", "."});
        objDisplay.clickAt(objWindowID, objSwitch);
        QByteArray objBoxID;
        objDeadline.setRemainingTime(WAIT_MS);
        while (objBoxID.isEmpty() && !objDeadline.hasExpired()) {
            QTest::qWait(100);
            for (const QByteArray &objID :
                 objDisplay.run("xdotool", {"search", "--onlyvisible", "--class", "."}).split('\n')) {
                if (!objID.isEmpty() && !objBefore.split('\n').contains(objID))
                    objBoxID = objID;
            }
        }
        QVERIFY2(!objBoxID.isEmpty(), "the switch asked no question");
        const QString strDir = ProgramScreenshotDir("board");
        QVERIFY(!strDir.isEmpty());
        QVERIFY(objDisplay.saveWindowShot(objBoxID, strDir + "/program-switchquestion-" + strLang + ".png"));
        objDisplay.run("xdotool", {"mousemove", "--window", objBoxID, "10", "10"});
        objDisplay.run("xdotool", {"key", "Return"});
        QCOMPARE(WaitForSlave(nPort, 1, PUMP_ADDR, 1), 1);

        // The switch shows the state read back from the slave.
        objDeadline.setRemainingTime(WAIT_MS);
        const QImage objOff = objPage.copy(QRect(PAGE_ORIGIN + SWITCH_PLACE.topLeft(), SWITCH_PLACE.size()));
        do {
            QTest::qWait(200);
            objPage = grab();
        } while (!objDeadline.hasExpired()
                 && objPage.copy(QRect(PAGE_ORIGIN + SWITCH_PLACE.topLeft(), SWITCH_PLACE.size())) == objOff);
        QFile::remove(strDir + "/program-writechips-" + strLang + ".png");
        QVERIFY(objPage.save(strDir + "/program-writechips-" + strLang + ".png"));
        QVERIFY2(objPage.copy(QRect(PAGE_ORIGIN + SWITCH_PLACE.topLeft(), SWITCH_PLACE.size())) != objOff,
                 "the switch does not show the value read back");

        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY(objProgram.waitForEnd(WAIT_MS));
        QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(objProgram.process().exitCode(), 0);
    }
};

QTEST_MAIN(TstChipsProgram)
#include "tst_chipsprogram.moc"

// The korvant program started headless with a profile that forwards MQTT
// commands to a master polling a slow libmodbus server: commands given in a
// burst, in one message or in several, reach the server in their order, so
// the last one given is the value that stays; successful writes leave no
// line in the log.

#include "brokerfixture.h"
#include "support/buildtree.h"

#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/loadfixtures.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <zlib.h>

namespace {

constexpr int WAIT_MS = 20000;
const char *const COMMAND_TOPIC = "plant/cmd";

QByteArray Command(const QStringList &lstValues, const QString &strPoint = QStringLiteral("Setpoint"))
{
    QStringList lstElements;
    for (const QString &strValue : lstValues)
        lstElements << QStringLiteral(R"({"devicename":"Pump","dataName":"%1","value":"%2"})").arg(strPoint, strValue);
    return QStringLiteral(R"({"cmd":[%1]})").arg(lstElements.join(',')).toUtf8();
}

// The values the server stored into a holding register, in the order written.
QStringList Stored(PeerProcess &objServer, int nAddr)
{
    const QByteArray objPrefix = "STORE hr " + QByteArray::number(nAddr) + ' ';
    QStringList lstValues;
    for (const QByteArray &objLine : objServer.output().split('\n')) {
        if (objLine.startsWith(objPrefix))
            lstValues << QString::fromLatin1(objLine.mid(objPrefix.size()).trimmed());
    }
    return lstValues;
}

// The program with NET2 a TCP client of the server at nServerPort, a master
// "Pump" on it with the holding registers Probe (0) and Setpoint (2), and a
// link to the broker that takes commands on COMMAND_TOPIC.
bool SaveCommandProfile(const QString &strPath, quint16 nServerPort, quint16 nBrokerPort, bool bUnzip)
{
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET2", stChannel);
    stChannel.LinkMode = 0;
    stChannel.TransMode = 2;
    stChannel.DesIP = "127.0.0.1";
    stChannel.DesPortID = nServerPort;
    stChannel.mintv = 0;
    if (!SetNetLinkCfg(stChannel))
        return false;
    const quint32 nMasterID = storefixture::SeedDevices("M NET2 1 =Pump").at(0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nMasterID, stDevice);
    stDevice.BathReadMode = 2;
    stDevice.p_invl = 0;
    SetDeviceAdvCfg(stDevice);
    DEVICE_DATA_PARA_S stSetpoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 2);
    stSetpoint.Name = "Setpoint";
    DEVICE_DATA_PARA_S stProbe = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stProbe.Name = "Probe";
    storefixture::AppendDataPoints(nMasterID, {stProbe, stSetpoint});
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.host = "127.0.0.1";
    stLink.port = nBrokerPort;
    stLink.clientid = "korvant-program";
    stLink.vsion = 1;
    stLink.kpav = 30;
    stLink.clnssn = 1;
    MQTT_SUB_TOPIC_S stSub;
    stSub.ID = 1;
    stSub.Name = COMMAND_TOPIC;
    stSub.unzip = bUnzip ? 1 : 0;
    stLink.TOPICSUB.append(stSub);
    SetMqttLinkCfg(stLink);
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

// A compressed command as the program reads it (qCompress's form: the size,
// big-endian, then a zlib stream) whose size says 16 bytes and whose stream
// inflates to 1 GiB of zeros: about a megabyte on the wire.
QByteArray InflationBomb()
{
    constexpr int CHUNK = 1024 * 1024;
    const QByteArray objZeros(CHUNK, '\0');
    QByteArray objOut("\x00\x00\x00\x10", 4);
    z_stream stZ{};
    deflateInit(&stZ, Z_BEST_COMPRESSION);
    QByteArray objBuffer(64 * 1024, '\0');
    for (int i = 0; i <= 1024; ++i) {
        stZ.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(objZeros.constData()));
        stZ.avail_in = i < 1024 ? uInt(CHUNK) : 0;
        const int nFlush = i < 1024 ? Z_NO_FLUSH : Z_FINISH;
        do {
            stZ.next_out = reinterpret_cast<Bytef *>(objBuffer.data());
            stZ.avail_out = uInt(objBuffer.size());
            deflate(&stZ, nFlush);
            objOut.append(objBuffer.constData(), objBuffer.size() - int(stZ.avail_out));
        } while (stZ.avail_out == 0);
    }
    deflateEnd(&stZ);
    return objOut;
}

} // namespace

class TestMqttProgram : public QObject
{
    Q_OBJECT

private slots:
    void burstOfCommandsLeavesTheLastValue();
    void compressedCommandsInflatingPastTheLimitAreRefused();
};

void TestMqttProgram::burstOfCommandsLeavesTheLastValue()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    BrokerFixture objBroker;
    QVERIFY2(objBroker.Start(), qPrintable(objBroker.Error()));
    // Answers 20 ms after each request, as a slow device does.
    const quint16 nServerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(peers::StartModbusTcpServer(objServer, nServerPort, 20),
             qPrintable(objServer.lastError()));

    // The profile: NET2 a TCP client of the server, master "Pump" polling
    // its registers 0 to 2 without a pause, a link that takes commands.
    QVERIFY(SaveCommandProfile(objDir.filePath("mqtt.kel"), nServerPort, objBroker.Port(), false));

    QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), 1));
    PeerProcess objProgram;
    QVERIFY2(StartProgramUntilUp(objProgram, objDir.path(), {"mqtt.kel"}, HeadlessEnvironment(), PROGRAM_START_WAIT_MS),
             qPrintable(ProgramLogText(objDir.path()) + objProgram.lastError() + objProgram.output()));

    // The link is subscribed once a probe command reaches the server.
    QDeadlineTimer objDeadline(WAIT_MS);
    int nProbe = 100;
    while (!objDeadline.hasExpired() && Stored(objServer, 0).isEmpty()) {
        QVERIFY(objBroker.Publish(COMMAND_TOPIC, Command({QString::number(++nProbe)}, "Probe")));
        QTest::qWait(300);
    }
    QVERIFY2(!Stored(objServer, 0).isEmpty(), objProgram.output().constData());
    QVERIFY(objServer.output().count("REQ ") > 5);

    // One message of three values, then three messages at once.
    QVERIFY(objBroker.Publish(COMMAND_TOPIC, Command({"1", "2", "3"})));
    QTRY_COMPARE_WITH_TIMEOUT(Stored(objServer, 2).size(), 3, WAIT_MS);
    QCOMPARE(Stored(objServer, 2), (QStringList{"1", "2", "3"}));
    QProcess objPub;
    objPub.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(objBroker.Port()), "-t", COMMAND_TOPIC, "-l"});
    QVERIFY(objPub.waitForStarted(WAIT_MS));
    for (const char *szValue : {"41", "42", "43"})
        objPub.write(Command({szValue}) + '\n');
    objPub.closeWriteChannel();
    QVERIFY(objPub.waitForFinished(WAIT_MS));
    QTRY_COMPARE_WITH_TIMEOUT(Stored(objServer, 2).size(), 6, WAIT_MS);
    QCOMPARE(Stored(objServer, 2), (QStringList{"1", "2", "3", "41", "42", "43"}));

    // More commands at once than a tick writes (500 writes of one register in
    // five messages from one client): the writes past the tick's limit wait,
    // one a point, the newest value replacing the one waiting, so the last
    // value given is the one the register keeps; the burst is one line of
    // the log.
    constexpr int MESSAGES = 5;
    constexpr int ELEMENTS = 100;
    QProcess objBurst;
    objBurst.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(objBroker.Port()), "-t", COMMAND_TOPIC, "-l"});
    QVERIFY(objBurst.waitForStarted(WAIT_MS));
    for (int nMessage = 0; nMessage < MESSAGES; ++nMessage) {
        QStringList lstValues;
        for (int i = 0; i < ELEMENTS; ++i)
            lstValues << QString::number(nMessage * ELEMENTS + i);
        objBurst.write(Command(lstValues) + '\n');
    }
    objBurst.closeWriteChannel();
    QVERIFY(objBurst.waitForFinished(WAIT_MS));
    // The server logs every poll too: its output is read on as it grows.
    const QByteArray objStore = "STORE hr 2 ";
    int nRead = 0;
    int nStores = 0;
    QByteArray objLast;
    const QByteArray objExpected = QByteArray::number(MESSAGES * ELEMENTS - 1);
    QDeadlineTimer objUntil(WAIT_MS);
    while (objLast != objExpected && !objUntil.hasExpired()) {
        QTest::qWait(100);
        const QByteArray objOutput = objServer.output();
        for (int nAt = objOutput.indexOf(objStore, nRead); nAt >= 0; nAt = objOutput.indexOf(objStore, nAt + 1)) {
            const int nEnd = objOutput.indexOf('\n', nAt);
            if (nEnd < 0)
                break;
            objLast = objOutput.mid(nAt + objStore.size(), nEnd - nAt - objStore.size()).trimmed();
            ++nStores;
            nRead = nEnd;
        }
    }
    qInfo("%d writes reached the server, the last %s", nStores, objLast.constData());
    QCOMPARE(objLast, objExpected);
    QTRY_VERIFY_WITH_TIMEOUT(ProgramLogText(objDir.path()).contains("Mqtt Commands Over The Tick Limit: "), WAIT_MS);
    QCOMPARE(ProgramLogText(objDir.path()).count("Mqtt Commands Over The Tick Limit: "), 1);

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitCode(), 0);
    // Written, so not a line of the log (the program logs by default).
    const QString strLog = ProgramLogText(objDir.path());
    QVERIFY2(strLog.contains("Startup Finished"), qPrintable(strLog));
    QVERIFY2(!strLog.contains("Mqtt Write"), qPrintable(strLog));
}

QTEST_GUILESS_MAIN(TestMqttProgram)
#include "tst_mqttprogram.moc"

// A command whose stream inflates far past the 16 MB limit, whatever its size
// says, is refused as soon as the limit is reached: the program's memory
// stays where it was, a burst of them writes one line, and commands after
// them are written.
void TestMqttProgram::compressedCommandsInflatingPastTheLimitAreRefused()
{
    constexpr int BOMBS = 3;
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    BrokerFixture objBroker;
    QVERIFY2(objBroker.Start(), qPrintable(objBroker.Error()));
    const quint16 nServerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(peers::StartModbusTcpServer(objServer, nServerPort, 0),
             qPrintable(objServer.lastError()));
    QVERIFY(SaveCommandProfile(objDir.filePath("mqtt.kel"), nServerPort, objBroker.Port(), true));
    const QByteArray objBomb = InflationBomb();
    QVERIFY(objBomb.size() < 2 * 1024 * 1024);

    QVERIFY(PrepareProgramDir(objDir.path(), buildtree::Program(), 1));
    PeerProcess objProgram;
    QVERIFY2(StartProgramUntilUp(objProgram, objDir.path(), {"mqtt.kel"}, HeadlessEnvironment(), PROGRAM_START_WAIT_MS),
             qPrintable(ProgramLogText(objDir.path()) + objProgram.lastError() + objProgram.output()));
    QDeadlineTimer objDeadline(WAIT_MS);
    int nProbe = 100;
    while (!objDeadline.hasExpired() && Stored(objServer, 0).isEmpty()) {
        QVERIFY(objBroker.Publish(COMMAND_TOPIC, qCompress(Command({QString::number(++nProbe)}, "Probe"))));
        QTest::qWait(300);
    }
    QVERIFY2(!Stored(objServer, 0).isEmpty(), objProgram.output().constData());
    const qint64 nPid = objProgram.process().processId();
    const double fPeakBefore = PeakResidentMiB(nPid);

    for (int i = 0; i < BOMBS; ++i)
        QVERIFY(objBroker.Publish(COMMAND_TOPIC, objBomb));
    QVERIFY(objBroker.Publish(COMMAND_TOPIC, qCompress(Command({"77"}))));
    QTRY_COMPARE_WITH_TIMEOUT(Stored(objServer, 2), QStringList{"77"}, WAIT_MS);
    const double fPeakAfter = PeakResidentMiB(nPid);
    qInfo("peak resident size %.0f MiB before the commands, %.0f MiB after", fPeakBefore, fPeakAfter);
    QVERIFY2(fPeakAfter - fPeakBefore < 100.0, qPrintable(QString("peak grew by %1 MiB").arg(fPeakAfter - fPeakBefore)));

    // The burst is over once no refusal came for a second: one line for it.
    const QString strLine = QString("Mqtt Commands Refused, Over 16777216 Bytes Unzipped: 1 %1 %2 in").arg(COMMAND_TOPIC).arg(BOMBS);
    QTRY_VERIFY2_WITH_TIMEOUT(ProgramLogText(objDir.path()).contains(strLine), qPrintable(ProgramLogText(objDir.path())), WAIT_MS);
    QTest::qWait(1500);
    QCOMPARE(ProgramLogText(objDir.path()).count("Mqtt Commands Refused"), 1);

    QVERIFY(::kill(pid_t(nPid), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitCode(), 0);
}

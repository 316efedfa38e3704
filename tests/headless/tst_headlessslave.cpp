// The korvant program started headless with a profile that holds a simulated
// slave on a TCP server channel: mbpoll reads and writes it, and the program
// still ends cleanly.

#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int WAIT_MS = 20000;

} // namespace

class TestHeadlessSlave : public QObject
{
    Q_OBJECT

private slots:
    void profileSlaveAnswersMbpoll();
};

void TestHeadlessSlave::profileSlaveAnswersMbpoll()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    QVERIFY(QFile::copy(KORVANT_PROGRAM, objDir.filePath("korvant")));

    // The profile: one TCP server channel on a free port with a slave, unit 7,
    // serving a fixed register, a square wave and a register to write.
    ClearProjectCfg();
    const quint16 nPort = peers::FreeTcpPort();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET1", stChannel);
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nPort;
    stChannel.cip = "--";
    QVERIFY(SetNetLinkCfg(stChannel));
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 7").at(0);
    DEVICE_DATA_PARA_S stFixed = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stFixed.ShowType = SHOW_TYPE_DEC;
    stFixed.VALUE.Coef_a = "1234";
    DEVICE_DATA_PARA_S stSquare = stFixed;
    stSquare.Addr = 1;
    stSquare.VALUE.Stategy = SIMUL_SQUARE;
    stSquare.VALUE.Coef_a = "5";
    stSquare.VALUE.Coef_b = "1000";
    stSquare.VALUE.Coef_c = "6";
    stSquare.VALUE.Coef_d = "1";
    DEVICE_DATA_PARA_S stSetpoint = stFixed;
    stSetpoint.Addr = 2;
    stSetpoint.VALUE.Coef_a = "0";
    storefixture::AppendDataPoints(nSlaveID, {stFixed, stSquare, stSetpoint});
    QVERIFY(SaveProfileToFile(objDir.filePath("slave.kel")));
    ClearProjectCfg();

    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objProgram.process().setProcessEnvironment(objEnv);
    QVERIFY2(objProgram.start(objDir.filePath("korvant"), {"slave.kel"}), qPrintable(objProgram.lastError()));

    // The channel listens once the device runtime is up; until then mbpoll is refused.
    const QStringList lstArgs{"-m", "tcp", "-p", QString::number(nPort), "-a", "7", "-0", "-1", "-o", "2", "-t", "4"};
    QByteArray objRead;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && !objRead.contains("[0]: \t1234")) {
        PeerProcess objPoll;
        QVERIFY(objPoll.start("mbpoll", lstArgs + QStringList{"-r", "0", "-c", "3", "127.0.0.1"}));
        QVERIFY(objPoll.waitForEnd(WAIT_MS));
        objRead = objPoll.output();
        QTest::qWait(50);
    }
    QVERIFY2(objRead.contains("[0]: \t1234") && objRead.contains("[1]: \t5") && objRead.contains("[2]: \t0"),
             objRead.constData());

    // The channel serves one client at a time and frees itself when it has
    // seen the last client leave; a new mbpoll that connects before that is
    // turned away, so each step tries again until it gets through.
    const auto fnPollUntil = [&lstArgs](const QStringList &lstMore, const QByteArray &objExpected) {
        QByteArray objOutput;
        QDeadlineTimer objUntil(WAIT_MS);
        while (!objUntil.hasExpired()) {
            PeerProcess objPoll;
            if (!objPoll.start("mbpoll", lstArgs + lstMore) || !objPoll.waitForEnd(WAIT_MS))
                break;
            objOutput = objPoll.output();
            if (objPoll.process().exitCode() == 0 && objOutput.contains(objExpected))
                break;
            QTest::qWait(50);
        }
        return objOutput;
    };
    const QByteArray objWritten = fnPollUntil({"-r", "2", "127.0.0.1", "4321"}, "Written 1 references");
    QVERIFY2(objWritten.contains("Written 1 references"), objWritten.constData());
    const QByteArray objReadBack = fnPollUntil({"-r", "2", "127.0.0.1"}, "[2]: \t4321");
    QVERIFY2(objReadBack.contains("[2]: \t4321"), objReadBack.constData());

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestHeadlessSlave)
#include "tst_headlessslave.moc"

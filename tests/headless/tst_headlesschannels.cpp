// The korvant program started headless with the English demo profile, its
// master channel turned into a second slave channel (the frame log on, as
// the program starts): a master that sends 10,000 pipelined reads of 125
// registers in one burst on the first channel leaves a master polling the
// second channel every 100 ms answered within 100 ms, and served when it
// reconnects at once; ten masters at once on one channel all get their
// answers, and so does a master that reconnects at once, twenty times; the
// channel whose Local IP is 127.0.0.1 listens on that address only, the one
// without a Local IP on every address.

#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "slave/mbapclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace mbapclient;

constexpr int WAIT_MS = 20000;
constexpr int BURST_READS = 10000;
// The demo slave's holding registers 0 to 17, all it maps: a read past
// them would get exception 2.
constexpr int BURST_REGISTERS = 18;
constexpr int BURSTS = 3;
constexpr qint64 POLL_PERIOD_MS = 100;
constexpr qint64 POLL_ANSWER_BOUND_MS = 100;

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The demo profile with its slave channel on nSlavePort and its master
// channel made a second slave channel on nSecondPort.
bool WriteProfile(const QString &strPath, quint16 nSlavePort, quint16 nSecondPort)
{
    QFile objDemo(qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/profiles/cfg_demo_en.kel");
    if (!objDemo.open(QIODevice::ReadOnly))
        return false;
    QString strText = QString::fromUtf8(objDemo.readAll());
    const QList<QPair<QString, QString>> lstEdits{
        {R"x(Name="NET001" Remarks="Demo slave (TCP server)" DesIP="127.0.0.1" LocalPortID="5020")x",
         QString(R"x(Name="NET001" Remarks="Demo slave (TCP server)" DesIP="127.0.0.1" LocalPortID="%1")x")
             .arg(nSlavePort)},
        {R"x(DesIP="127.0.0.1" LocalPortID="502" LocalIP="--" SessionKeyp="" DesPortID="5020" LinkMode="0")x",
         QString(R"x(DesIP="127.0.0.1" LocalPortID="%1" LocalIP="--" SessionKeyp="" DesPortID="5020" LinkMode="1")x")
             .arg(nSecondPort)},
        {R"x(<DEVICE ID="2" Name="[M]NET002-001" DeviceType="1")x", R"x(<DEVICE ID="2" Name="[S]NET002-001" DeviceType="2")x"},
    };
    for (const auto &stEdit : lstEdits) {
        if (strText.count(stEdit.first) != 1)
            return false;
        strText.replace(stEdit.first, stEdit.second);
    }
    QFile objOut(strPath);
    return objOut.open(QIODevice::WriteOnly) && objOut.write(strText.toUtf8()) > 0;
}

// korvant started headless in its own folder with the profile.
bool StartProgram(PeerProcess &objProgram, const QTemporaryDir &objDir, const QString &strProfile)
{
    if (!QFile::copy(buildtree::Program(), objDir.filePath("korvant")))
        return false;
    objProgram.process().setWorkingDirectory(objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objProgram.process().setProcessEnvironment(objEnv);
    return objProgram.start(objDir.filePath("korvant"), {strProfile});
}

bool EndProgram(PeerProcess &objProgram)
{
    return ::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0 && objProgram.waitForEnd(WAIT_MS)
           && objProgram.process().exitStatus() == QProcess::NormalExit && objProgram.process().exitCode() == 0;
}

// The demo slave's registers of one register each: Pressure and Level.
constexpr quint16 ONE_REGISTER_POINTS[] = {2, 3};

// A read of one register answered on the link: not an exception, with the
// request's transaction id.
bool ReadAnswered(int nFd, quint16 nTransaction, quint16 nRegister, int nWaitMs = 2000)
{
    if (!SendAll(nFd, ReadRegisters(nTransaction, nRegister, 1)))
        return false;
    const QByteArray objAnswer = TakeFrame(nFd, nWaitMs);
    return objAnswer.size() == 11 && Transaction(objAnswer) == nTransaction && !(quint8(objAnswer.at(7)) & 0x80);
}

// Reads one register every 100 ms and keeps the longest wait; every tenth
// read it reconnects at once.
class Poller
{
public:
    explicit Poller(quint16 nPort) : objThread([this, nPort] { Run(nPort); }) {}
    ~Poller() { Stop(); }

    void Stop()
    {
        bStop = true;
        if (objThread.joinable())
            objThread.join();
    }

    std::atomic<int> nAnswers{0};
    std::atomic<int> nFailures{0};
    std::atomic<int> nReconnects{0};
    std::atomic<qint64> nWorstMs{0};

private:
    void Run(quint16 nPort)
    {
        int nFd = ConnectTo(nPort);
        for (quint16 nTransaction = 1; !bStop && nFd >= 0; ++nTransaction) {
            const qint64 nStart = NowMs();
            if (!ReadAnswered(nFd, nTransaction, ONE_REGISTER_POINTS[nTransaction % 2])) {
                ++nFailures;
                break;
            }
            const qint64 nWaited = NowMs() - nStart;
            ++nAnswers;
            nWorstMs = std::max<qint64>(nWorstMs, nWaited);
            if (nTransaction % 10 == 0) {
                ::close(nFd);
                nFd = ConnectTo(nPort);
                ++nReconnects;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, POLL_PERIOD_MS - nWaited)));
        }
        if (nFd >= 0)
            ::close(nFd);
    }

    std::atomic<bool> bStop{false};
    std::thread objThread;
};

// Sends BURST_READS reads of 125 registers in one go and reads every
// answer; the count of whole answers with their transaction ids in order.
int RunBurst(quint16 nPort, qint64 &nTookMs)
{
    const int nFd = ConnectTo(nPort);
    if (nFd < 0)
        return 0;
    QByteArray objBurst;
    for (int i = 0; i < BURST_READS; ++i)
        objBurst += ReadRegisters(quint16(i), 0, BURST_REGISTERS);
    const qint64 nStart = NowMs();
    std::thread objSender([&] { SendAll(nFd, objBurst); });
    int nRight = 0;
    for (int i = 0; i < BURST_READS; ++i) {
        const QByteArray objAnswer = TakeFrame(nFd, WAIT_MS);
        if (objAnswer.size() != 9 + 2 * BURST_REGISTERS || Transaction(objAnswer) != quint16(i))
            break;
        ++nRight;
    }
    nTookMs = NowMs() - nStart;
    ::shutdown(nFd, SHUT_RDWR);
    objSender.join();
    ::close(nFd);
    return nRight;
}

} // namespace

class TestHeadlessChannels : public QObject
{
    Q_OBJECT

private slots:
    void burstOnOneChannelLeavesTheOtherAnswered();
    void severalMastersOnOneChannelAreAllServed();

private:
    bool Start(PeerProcess &objProgram, QTemporaryDir &objDir, quint16 &nSlavePort, quint16 &nSecondPort);
};

bool TestHeadlessChannels::Start(PeerProcess &objProgram, QTemporaryDir &objDir, quint16 &nSlavePort,
                                 quint16 &nSecondPort)
{
    nSlavePort = peers::FreeTcpPort();
    nSecondPort = peers::FreeTcpPort();
    if (!objDir.isValid() || !WriteProfile(objDir.filePath("demo.kel"), nSlavePort, nSecondPort)) {
        qWarning("the demo profile could not be prepared");
        return false;
    }
    if (!StartProgram(objProgram, objDir, "demo.kel")) {
        qWarning("%s", qPrintable(objProgram.lastError()));
        return false;
    }
    // Both channels listen once the device runtime is up.
    return QTest::qWaitFor([&] { return peers::IsListening(nSlavePort) && peers::IsListening(nSecondPort); },
                           WAIT_MS);
}

void TestHeadlessChannels::burstOnOneChannelLeavesTheOtherAnswered()
{
    PeerProcess objProgram;
    QTemporaryDir objDir;
    quint16 nSlavePort = 0;
    quint16 nSecondPort = 0;
    QVERIFY(Start(objProgram, objDir, nSlavePort, nSecondPort));
    // The channel with Local IP 127.0.0.1 cannot be reached from elsewhere.
    QCOMPARE(peers::ListeningAddresses(nSlavePort), QStringList{"127.0.0.1"});
    QCOMPARE(peers::ListeningAddresses(nSecondPort), QStringList{"::"});

    Poller objPoller(nSecondPort);
    QTRY_VERIFY_WITH_TIMEOUT(objPoller.nAnswers >= 5 || objPoller.nFailures > 0, WAIT_MS);
    QStringList lstBursts;
    for (int nBurst = 0; nBurst < BURSTS; ++nBurst) {
        qint64 nTookMs = 0;
        const int nAnswered = RunBurst(nSlavePort, nTookMs);
        lstBursts << QString("%1 answers in %2 ms").arg(nAnswered).arg(nTookMs);
        QCOMPARE(nAnswered, BURST_READS);
    }
    objPoller.Stop();
    qInfo("bursts: %s; poller: %d answers, %d reconnects, worst %lld ms", qPrintable(lstBursts.join(", ")),
          int(objPoller.nAnswers), int(objPoller.nReconnects), qint64(objPoller.nWorstMs));
    QCOMPARE(int(objPoller.nFailures), 0);
    QVERIFY2(objPoller.nWorstMs < POLL_ANSWER_BOUND_MS, qPrintable(QString::number(objPoller.nWorstMs)));
    QVERIFY(EndProgram(objProgram));
}

void TestHeadlessChannels::severalMastersOnOneChannelAreAllServed()
{
    PeerProcess objProgram;
    QTemporaryDir objDir;
    quint16 nSlavePort = 0;
    quint16 nSecondPort = 0;
    QVERIFY(Start(objProgram, objDir, nSlavePort, nSecondPort));

    constexpr int MASTERS = 10;
    constexpr int READS = 50;
    // None leaves before every one has had its first answer: all ten are
    // served at the same time.
    std::atomic<int> nRight{0};
    std::atomic<int> nReady{0};
    std::atomic<int> nFirstRead{0};
    const auto waitForAll = [](const std::atomic<int> &nCount) {
        const qint64 nUntil = NowMs() + 3000;
        while (nCount < MASTERS && NowMs() < nUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<std::thread> vecMasters;
    for (int i = 0; i < MASTERS; ++i) {
        vecMasters.emplace_back([&, i] {
            const int nFd = ConnectTo(nSlavePort);
            ++nReady;
            waitForAll(nReady);
            for (quint16 nRead = 1; nFd >= 0 && nRead <= READS; ++nRead) {
                if (ReadAnswered(nFd, nRead, ONE_REGISTER_POINTS[(i + nRead) % 2]))
                    ++nRight;
                if (nRead == 1) {
                    ++nFirstRead;
                    waitForAll(nFirstRead);
                }
            }
            if (nFd >= 0)
                ::close(nFd);
        });
    }
    for (std::thread &objMaster : vecMasters)
        objMaster.join();
    QCOMPARE(int(nRight), MASTERS * READS);

    // A master that closes after its answer and connects again at once.
    int nServed = 0;
    for (quint16 nRound = 1; nRound <= 20; ++nRound) {
        const int nFd = ConnectTo(nSlavePort);
        if (nFd >= 0 && ReadAnswered(nFd, nRound, ONE_REGISTER_POINTS[0]))
            ++nServed;
        if (nFd >= 0)
            ::close(nFd);
    }
    QCOMPARE(nServed, 20);
    QVERIFY(EndProgram(objProgram));
}

QTEST_GUILESS_MAIN(TestHeadlessChannels)
#include "tst_headlesschannels.moc"

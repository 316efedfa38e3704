// The korvant program started headless and ended by SIGTERM while it is
// busy: a client floods a simulated slave with pipelined requests, a master
// of the same program polls another of its slaves, or a profile of 10,000
// devices is still loading. Every run must end on its own with exit code 0
// in a few seconds and write app_para.ini, and each case runs many times in
// a row, since a shut-down that fails only now and then is the fault.
// A worker thread that does not stop in time (frozen by the test) is left
// behind: the program still saves its parameters and its log and ends.

#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>

namespace {

#ifdef KORVANT_SANITIZED_BUILD
// Every step of a sanitizer build runs several times slower.
constexpr int EXIT_WAIT_MS = 10000;
constexpr int READY_WAIT_MS = 120000;
#else
constexpr int EXIT_WAIT_MS = 3000;
constexpr int READY_WAIT_MS = 30000;
#endif
// Long enough for the requests and the answers to pile up in every queue.
constexpr int FLOOD_MS = 800;
constexpr quint8 SLAVE_UNIT = 7;
constexpr int BIG_PROFILE_CHANNELS = 40;
constexpr int BIG_PROFILE_UNITS = 250;

// A Modbus TCP client that never waits for an answer: it keeps the socket's
// send buffer full of read requests for as long as it lives and counts the
// bytes of the answers.
class MbapFlooder : public QObject
{
public:
    explicit MbapFlooder(quint16 nPort) : m_nPort(nPort)
    {
        for (int i = 0; i < BATCH_REQUESTS; ++i) {
            const char aRequest[] = {char(i >> 8), char(i & 0xFF), 0, 0, 0, 6, char(SLAVE_UNIT), 3, 0, 0, 0, 1};
            m_objBatch.append(aRequest, sizeof(aRequest));
        }
        connect(&m_objSocket, &QTcpSocket::connected, this, &MbapFlooder::fill);
        connect(&m_objSocket, &QTcpSocket::bytesWritten, this, &MbapFlooder::fill);
        connect(&m_objSocket, &QTcpSocket::readyRead, this,
                [this] { m_nAnswerBytes += m_objSocket.readAll().size(); });
        // The channel listens only once the device runtime is up.
        connect(&m_objSocket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_objSocket.state() != QAbstractSocket::ConnectedState)
                QTimer::singleShot(20, this, &MbapFlooder::connectToSlave);
        });
        connectToSlave();
    }

    qint64 answerBytes() const { return m_nAnswerBytes; }

private:
    static constexpr int BATCH_REQUESTS = 512;
    static constexpr qint64 MAX_PENDING_BYTES = 256 * 1024;

    void connectToSlave()
    {
        m_objSocket.abort();
        m_objSocket.connectToHost(QHostAddress::LocalHost, m_nPort);
    }

    void fill()
    {
        while (m_objSocket.state() == QAbstractSocket::ConnectedState
               && m_objSocket.bytesToWrite() < MAX_PENDING_BYTES)
            m_objSocket.write(m_objBatch);
    }

    quint16 m_nPort;
    QByteArray m_objBatch;
    QTcpSocket m_objSocket;
    qint64 m_nAnswerBytes = 0;
};

// A TCP server channel of the profile on the given port.
bool AddServerChannel(const QString &strName, quint16 nPort)
{
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(strName, stChannel);
    stChannel.Name = strName;
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nPort;
    stChannel.cip = "--";
    return SetNetLinkCfg(stChannel);
}

// A slave on the channel that serves one holding register.
void AddSlave(const QString &strChannel)
{
    const quint32 nSlaveID =
        storefixture::SeedDevices(QString("S %1 %2").arg(strChannel).arg(SLAVE_UNIT)).at(0);
    DEVICE_DATA_PARA_S stValue = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stValue.VALUE.Coef_a = "1234";
    storefixture::AppendDataPoints(nSlaveID, {stValue});
}

// Holds one thread of a running program still while it lives, as a thread
// stuck in a long step would be: traced, and stopped where it waits for
// events (in no lock), while the program's other threads go on. The thread
// ends with the process; the end of a traced thread is taken in here.
class ThreadFreezer
{
public:
    ~ThreadFreezer() { Release(); }

    // The first thread of the process whose name starts with strName, once
    // it waits for events.
    bool Freeze(qint64 nPid, const QString &strName)
    {
        const QDir objTasks(QString("/proc/%1/task").arg(nPid));
        for (const QString &strTid : objTasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile objName(objTasks.filePath(strTid + "/comm"));
            if (!objName.open(QIODevice::ReadOnly) || !QString::fromLatin1(objName.readAll()).startsWith(strName))
                continue;
            QFile objWait(objTasks.filePath(strTid + "/wchan"));
            if (!objWait.open(QIODevice::ReadOnly) || !objWait.readAll().contains("poll"))
                return false;
            const pid_t nTid = pid_t(strTid.toLongLong());
            if (::ptrace(PTRACE_SEIZE, nTid, nullptr, nullptr) != 0)
                return false;
            m_nTid = nTid;
            int nStatus = 0;
            return ::ptrace(PTRACE_INTERRUPT, nTid, nullptr, nullptr) == 0
                   && ::waitpid(nTid, &nStatus, __WALL) == nTid && WIFSTOPPED(nStatus);
        }
        return false;
    }

    // Takes in the end of the thread once the process has ended it; until
    // then the process cannot end.
    void Reap()
    {
        int nStatus = 0;
        if (m_nTid > 0 && ::waitpid(m_nTid, &nStatus, __WALL | WNOHANG) == m_nTid
            && (WIFEXITED(nStatus) || WIFSIGNALED(nStatus)))
            m_nTid = 0;
    }

private:
    void Release()
    {
        if (m_nTid > 0)
            ::ptrace(PTRACE_DETACH, m_nTid, nullptr, nullptr);
        m_nTid = 0;
    }

    pid_t m_nTid = 0;
};

} // namespace

class TestShutdownUnderLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signalEndsBusyProgramCleanly_data();
    void signalEndsBusyProgramCleanly();
    void signalSavesWhileAWorkerHangs_data();
    void signalSavesWhileAWorkerHangs();

private:
    QString LogText() const;
    int LogCount(const QString &strText) const { return LogText().count(strText); }
    // Waits until bReady holds while the test's own events (the flooder) flow.
    bool WaitFor(const std::function<bool()> &bReady, int nWaitMs);

    QTemporaryDir m_objDir;
    quint16 m_nFloodPort = 0;
};

void TestShutdownUnderLoad::initTestCase()
{
    QVERIFY(m_objDir.isValid());
    QVERIFY(QFile::copy(buildtree::Program(), m_objDir.filePath("korvant")));
    m_nFloodPort = peers::FreeTcpPort();

    // A slave alone, flooded by the test.
    ClearProjectCfg();
    QVERIFY(AddServerChannel("NET1", m_nFloodPort));
    AddSlave("NET1");
    QVERIFY(SaveProfileToFile(m_objDir.filePath("slave.kel")));

    // The same, and a master polling a second slave of the program through a
    // TCP client channel, without a pause between requests.
    const quint16 nPolledPort = peers::FreeTcpPort();
    QVERIFY(AddServerChannel("NET3", nPolledPort));
    AddSlave("NET3");
    NET_LINK_PARA_S stClient;
    GetNetLinkCfg("NET2", stClient);
    stClient.Name = "NET2";
    stClient.LinkMode = 0;
    stClient.TransMode = 2;
    stClient.DesIP = "127.0.0.1";
    stClient.DesPortID = nPolledPort;
    stClient.mintv = 0;
    QVERIFY(SetNetLinkCfg(stClient));
    const quint32 nMasterID = storefixture::SeedDevices(QString("M NET2 %1").arg(SLAVE_UNIT)).at(0);
    storefixture::AppendDataPoints(nMasterID, {storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0)});
    QVERIFY(SaveProfileToFile(m_objDir.filePath("master.kel")));

    // 10,000 slaves on 40 channels that share one listening port: loading
    // them takes the device runtime seconds.
    ClearProjectCfg();
    for (int nChannel = 1; nChannel <= BIG_PROFILE_CHANNELS; ++nChannel) {
        const QString strName = QString("NET%1").arg(nChannel);
        QVERIFY(AddServerChannel(strName, m_nFloodPort));
        QList<quint32> lstNew;
        QCOMPARE(AddDeviceCfgs({strName}, lstNew, DEV_TYPE_MB_SLAVE, 1, BIG_PROFILE_UNITS), QString(RESULT_OK));
    }
    QVERIFY(SaveProfileToFile(m_objDir.filePath("big.kel")));
    ClearProjectCfg();
}

void TestShutdownUnderLoad::init()
{
    QFile::remove(m_objDir.filePath("app_para.ini"));
    QDir(m_objDir.filePath("log_file")).removeRecursively();
}

QString TestShutdownUnderLoad::LogText() const
{
    return ProgramLogText(m_objDir.path());
}

bool TestShutdownUnderLoad::WaitFor(const std::function<bool()> &bReady, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!bReady()) {
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

void TestShutdownUnderLoad::signalEndsBusyProgramCleanly_data()
{
    QTest::addColumn<QString>("strProfile");
    QTest::addColumn<bool>("bFlood");
    QTest::addColumn<QString>("strBusyLine");   // in the log once the program is busy
    QTest::addColumn<int>("nBusyCount");
    QTest::addColumn<QString>("strStopLine");   // in the log once it has stopped
    QTest::addColumn<int>("nRuns");
    QTest::newRow("flooded slave") << "slave.kel" << true << "New Server Link:" << 1 << "Port Thread Closed: 3" << 10;
    QTest::newRow("flooded slave while a master polls")
        << "master.kel" << true << "New Server Link:" << 2 << "Port Thread Closed: 2" << 5;
    QTest::newRow("10,000 devices loading")
        << "big.kel" << false << "New Device Obj:" << 1 << "Load Devices Stopped:" << 3;
}

void TestShutdownUnderLoad::signalEndsBusyProgramCleanly()
{
    QFETCH(QString, strProfile);
    QFETCH(bool, bFlood);
    QFETCH(QString, strBusyLine);
    QFETCH(int, nBusyCount);
    QFETCH(QString, strStopLine);
    QFETCH(int, nRuns);

    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    for (int nRun = 1; nRun <= nRuns; ++nRun) {
        init();
        PeerProcess objProgram;
        objProgram.process().setWorkingDirectory(m_objDir.path());
        objProgram.process().setProcessEnvironment(objEnv);
        QVERIFY2(objProgram.start(m_objDir.filePath("korvant"), {strProfile}), qPrintable(objProgram.lastError()));

        std::unique_ptr<MbapFlooder> pFlooder;
        if (bFlood) {
            // Busy: answers flow, and keep flowing for a while to build a backlog.
            pFlooder = std::make_unique<MbapFlooder>(m_nFloodPort);
            QVERIFY2(WaitFor([&] { return pFlooder->answerBytes() > 0; }, READY_WAIT_MS),
                     qPrintable(QString("run %1: no answer: %2").arg(nRun).arg(LogText())));
        }
        QVERIFY2(WaitFor([&] { return LogCount(strBusyLine) >= nBusyCount; }, READY_WAIT_MS),
                 qPrintable(QString("run %1: not busy: %2").arg(nRun).arg(LogText())));
        if (bFlood)
            QTest::qWait(FLOOD_MS);

        QElapsedTimer objSinceSignal;
        objSinceSignal.start();
        QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
        QVERIFY2(objProgram.waitForEnd(EXIT_WAIT_MS),
                 qPrintable(QString("run %1: %2").arg(nRun).arg(objProgram.lastError())));
        const qint64 nExitMs = objSinceSignal.elapsed();
        const bool bCleanExit = objProgram.process().exitStatus() == QProcess::NormalExit
                                && objProgram.process().exitCode() == 0;
        if (!bCleanExit)
            qWarning("%s", objProgram.output().constData());
        QVERIFY2(bCleanExit, qPrintable(QString("run %1: exit code %2 after %3 ms")
                                            .arg(nRun).arg(objProgram.process().exitCode()).arg(nExitMs)));

        QSettings objIni(m_objDir.filePath("app_para.ini"), QSettings::IniFormat);
        QVERIFY2(objIni.value("syspara/ConfigFile").toString() == m_objDir.filePath(strProfile), qPrintable(QString("run %1").arg(nRun)));
        const QString strLog = LogText();
        QVERIFY2(strLog.contains("Device Mgr Thread Exit!") && strLog.contains(strStopLine),
                 qPrintable(QString("run %1: %2").arg(nRun).arg(strLog.right(2000))));
        QVERIFY2(!strLog.contains("did not stop in time"), qPrintable(strLog.right(2000)));
        // Each thread ends what it runs: a timer stopped from another thread
        // is one a thread left behind.
        QVERIFY2(!strLog.contains("cannot be stopped from another thread"), qPrintable(strLog.right(2000)));
    }
}

void TestShutdownUnderLoad::signalSavesWhileAWorkerHangs_data()
{
    QTest::addColumn<QString>("strThread");   // the frozen thread's name, as the system shows it
    QTest::addColumn<QString>("strLeftLine");   // the log line of the thread left behind
    QTest::newRow("device runtime") << "CDeviceMgrThrea" << "did not stop in time: CDeviceMgrThread";
    QTest::newRow("core services") << "CCoreFuncThread" << "did not stop in time: CCoreFuncThread";
    // The device runtime waits for its channel threads, and is left behind.
    QTest::newRow("channel") << "CPortThread" << "did not stop in time: CDeviceMgrThread";
}

void TestShutdownUnderLoad::signalSavesWhileAWorkerHangs()
{
    QFETCH(QString, strThread);
    QFETCH(QString, strLeftLine);

    PeerProcess objProgram;
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objProgram.process().setWorkingDirectory(m_objDir.path());
    objProgram.process().setProcessEnvironment(objEnv);
    QVERIFY2(objProgram.start(m_objDir.filePath("korvant"), {"slave.kel"}), qPrintable(objProgram.lastError()));
    // A master connected: its channel's thread runs.
    QTcpSocket objMaster;
    QVERIFY2(WaitFor(
                 [&] {
                     if (objMaster.state() == QAbstractSocket::UnconnectedState)
                         objMaster.connectToHost(QHostAddress::LocalHost, m_nFloodPort);
                     return LogText().contains("Startup Finished") && LogText().contains("New Server Link:");
                 },
                 READY_WAIT_MS),
             qPrintable(LogText()));

    ThreadFreezer objFreezer;
    const qint64 nPid = objProgram.process().processId();
    QVERIFY2(WaitFor([&] { return objFreezer.Freeze(nPid, strThread); }, READY_WAIT_MS),
             qPrintable("cannot hold the thread still: " + strThread));
    QVERIFY(::kill(pid_t(nPid), SIGTERM) == 0);
    QVERIFY2(WaitFor(
                 [&] {
                     objFreezer.Reap();
                     return !objProgram.isRunning();
                 },
                 EXIT_WAIT_MS),
             qPrintable(LogText().right(2000)));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);

    QSettings objIni(m_objDir.filePath("app_para.ini"), QSettings::IniFormat);
    QCOMPARE(objIni.value("syspara/ConfigFile").toString(), m_objDir.filePath("slave.kel"));
    // Written after the thread was left: the log still takes the last lines.
    QVERIFY2(LogText().contains(strLeftLine), qPrintable(LogText().right(2000)));
}

QTEST_GUILESS_MAIN(TestShutdownUnderLoad)
#include "tst_shutdownunderload.moc"

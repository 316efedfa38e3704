// The korvant program started headless and ended by SIGTERM while it is
// still loading what its profile names: a flow file of 100,000 or 10,000
// nodes, a profile of 10,000 devices, a profile with a value of 200 MB.
// Each load asks for a quit request often, so the program ends within a
// second with exit code 0, writes its system parameters and writes over
// neither the profile nor the flow file. A profile with a value over a
// megabyte is refused whole, and the log does not copy it.

#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/loadfixtures.h"
#include "support/peerprocess.h"
#include "support/programdir.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

#ifdef KORVANT_SANITIZED_BUILD
// Every step of a sanitizer build runs several times slower.
constexpr int QUIT_BOUND_MS = 4000;
constexpr int READY_WAIT_MS = 240000;
#else
// What a user may wait for: the program ends within a second of SIGTERM.
constexpr int QUIT_BOUND_MS = 1000;
constexpr int READY_WAIT_MS = 60000;
#endif
constexpr int BIG_PROFILE_CHANNELS = 40;
constexpr int BIG_PROFILE_UNITS = 250;

bool WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) == objBytes.size();
}

} // namespace

class TestQuitWhileLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void quitDuringALoadEndsTheProgramWithinASecond_data();
    void quitDuringALoadEndsTheProgramWithinASecond();
    void profileWithAValueOverAMegabyteIsRefusedWhole_data();
    void profileWithAValueOverAMegabyteIsRefusedWhole();

private:
    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }
    QString LogText() const { return ProgramLogText(m_objDir.path()); }
    bool WaitForLog(PeerProcess &objProgram, const QString &strLine, int nWaitMs);
    // Sends SIGTERM and waits for the end; the milliseconds it took, -1 when
    // the program had not ended well after the bound.
    qint64 QuitAndTime(PeerProcess &objProgram);

    QTemporaryDir m_objDir;
};

void TestQuitWhileLoading::initTestCase()
{
    QVERIFY(m_objDir.isValid());
    QVERIFY(QFile::copy(buildtree::Program(), Path("korvant")));
    QVERIFY(QDir(m_objDir.path()).mkdir("english"));
    for (int nNodes : {100000, 10000}) {
        const QString strFlow = Path(QString("flow%1.klcc").arg(nNodes));
        QVERIFY(WriteFile(strFlow, BigFlowText(nNodes)));
        QVERIFY(WriteFile(Path(QString("flow%1.kel").arg(nNodes)), ProfileWithFlow(strFlow)));
    }
    QVERIFY(WriteFile(Path("longpath.kel"), ProfileWithLongValue("fwpath", 200 * 1024 * 1024)));
    QVERIFY(WriteFile(Path("longremark.kel"), ProfileWithLongValue("Remarks", 100 * 1024 * 1024)));

    // 10,000 and 5,000 slaves on channels of 250 that share one listening port.
    const quint16 nPort = peers::FreeTcpPort();
    for (int nChannels : {BIG_PROFILE_CHANNELS, BIG_PROFILE_CHANNELS / 2}) {
        ClearProjectCfg();
        for (int nChannel = 1; nChannel <= nChannels; ++nChannel) {
            NET_LINK_PARA_S stChannel;
            const QString strName = QString("NET%1").arg(nChannel);
            GetNetLinkCfg(strName, stChannel);
            stChannel.Name = strName;
            stChannel.LinkMode = 1;
            stChannel.TransMode = 2;
            stChannel.LocalPortID = nPort;
            QVERIFY(SetNetLinkCfg(stChannel));
            QList<quint32> lstNew;
            QCOMPARE(AddDeviceCfgs({strName}, lstNew, DEV_TYPE_MB_SLAVE, 1, BIG_PROFILE_UNITS), QString(RESULT_OK));
        }
        QVERIFY(SaveProfileToFile(Path(QString("devices%1.kel").arg(nChannels * BIG_PROFILE_UNITS))));
    }
    ClearProjectCfg();
}

void TestQuitWhileLoading::init()
{
    QFile::remove(Path("app_para.ini"));
    QDir(Path("log_file")).removeRecursively();
}

bool TestQuitWhileLoading::WaitForLog(PeerProcess &objProgram, const QString &strLine, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!LogText().contains(strLine)) {
        if (objDeadline.hasExpired() || !objProgram.isRunning())
            return false;
        QTest::qWait(5);
    }
    return true;
}

qint64 TestQuitWhileLoading::QuitAndTime(PeerProcess &objProgram)
{
    QElapsedTimer objSinceSignal;
    objSinceSignal.start();
    if (::kill(pid_t(objProgram.process().processId()), SIGTERM) != 0)
        return -1;
    // Waited for well past the bound, so a slow end is measured, not cut off.
    if (!objProgram.waitForEnd(10 * QUIT_BOUND_MS))
        return -1;
    return objSinceSignal.elapsed();
}

void TestQuitWhileLoading::quitDuringALoadEndsTheProgramWithinASecond_data()
{
    QTest::addColumn<QString>("strProfile");
    QTest::addColumn<QString>("strFlow");        // the flow file that must stay as it was
    QTest::addColumn<QString>("strBusyLine");    // in the log once the load is under way
    QTest::addColumn<int>("nIntoLoadMs");        // how long after it the signal comes
    QTest::addColumn<QString>("strNotYet");      // not in the log yet when it comes
    QTest::newRow("flow of 100,000 nodes, while it is parsed")
        << "flow100000.kel" << "flow100000.klcc" << "Flow Loading:" << 0 << "Flow Loaded:";
    // Its nodes come in slices once it is parsed.
    QTest::newRow("flow of 100,000 nodes, well into it")
        << "flow100000.kel" << "flow100000.klcc" << "Flow Parsed:" << 2000 << "Flow Loaded:";
    QTest::newRow("flow of 10,000 nodes") << "flow10000.kel" << "flow10000.klcc" << "Flow Parsed:" << 300
                                          << "Flow Loaded:";
    // The line comes just before the profile is read.
    QTest::newRow("profile of 10,000 devices, while it is read")
        << "devices10000.kel" << "" << "Codec For Locale:" << 0 << "Startup Finished";
    // The window then hears from every device at once.
    QTest::newRow("profile of 5,000 devices, the window just up")
        << "devices5000.kel" << "" << "Startup Finished" << 300 << "";
    QTest::newRow("profile with a value of 200 MB") << "longpath.kel" << "" << "Codec For Locale:" << 0 << "";
}

void TestQuitWhileLoading::quitDuringALoadEndsTheProgramWithinASecond()
{
    QFETCH(QString, strProfile);
    QFETCH(QString, strFlow);
    QFETCH(QString, strBusyLine);
    QFETCH(int, nIntoLoadMs);
    QFETCH(QString, strNotYet);
    const QByteArray objProfileHash = FileHash(Path(strProfile));
    const QByteArray objFlowHash = strFlow.isEmpty() ? QByteArray() : FileHash(Path(strFlow));

    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(m_objDir.path());
    objProgram.process().setProcessEnvironment(HeadlessEnvironment());
    QVERIFY2(objProgram.start(Path("korvant"), {strProfile}), qPrintable(objProgram.lastError()));
    QVERIFY2(WaitForLog(objProgram, strBusyLine, READY_WAIT_MS), qPrintable(LogText() + objProgram.output()));
    QTest::qWait(nIntoLoadMs);
    QVERIFY2(strNotYet.isEmpty() || !LogText().contains(strNotYet), qPrintable(LogText()));
    const double fPeakMiB = PeakResidentMiB(objProgram.process().processId());

    const qint64 nQuitMs = QuitAndTime(objProgram);
    qInfo("ended %lld ms after SIGTERM, peak resident size %.0f MiB", nQuitMs, fPeakMiB);
    QVERIFY2(nQuitMs >= 0, qPrintable(objProgram.lastError()));
    QVERIFY2(nQuitMs <= QUIT_BOUND_MS, qPrintable(QString("ended %1 ms after SIGTERM").arg(nQuitMs)));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);

    // The system parameters written as at every end, with the profile kept
    // for the next start; nothing written over.
    QSettings objIni(Path("app_para.ini"), QSettings::IniFormat);
    QCOMPARE(objIni.value("syspara/ConfigFile").toString(), Path(strProfile));
    QCOMPARE(FileHash(Path(strProfile)), objProfileHash);
    if (!strFlow.isEmpty())
        QCOMPARE(FileHash(Path(strFlow)), objFlowHash);
    QVERIFY2(!LogText().contains("did not stop in time"), qPrintable(LogText().right(2000)));
}

void TestQuitWhileLoading::profileWithAValueOverAMegabyteIsRefusedWhole_data()
{
    QTest::addColumn<QString>("strProfile");
    QTest::addColumn<QString>("strReason");
    QTest::newRow("flow path of 200 MB")
        << "longpath.kel" << "A value in the profile is too long: element Korvant, attribute fwpath, length in bytes (found / most allowed): 209715205";
    QTest::newRow("channel remark of 100 MB")
        << "longremark.kel" << "A value in the profile is too long: element NET, attribute Remarks, length in bytes (found / most allowed): 104857600";
}

void TestQuitWhileLoading::profileWithAValueOverAMegabyteIsRefusedWhole()
{
    QFETCH(QString, strProfile);
    QFETCH(QString, strReason);
    // English texts: the program's folder of its own for these rows.
    const QString strDir = Path("english");
    QFile::remove(strDir + "/korvant");
    QFile::remove(strDir + "/korvant-luahost");
    QVERIFY(PrepareProgramDir(strDir, buildtree::Program(), 1));
    QVERIFY(QFile::copy(Path(strProfile), strDir + "/" + strProfile));
    const QByteArray objProfileHash = FileHash(strDir + "/" + strProfile);

    PeerProcess objProgram;
    QVERIFY2(StartProgramUntilUp(objProgram, strDir, {strProfile}, HeadlessEnvironment(), READY_WAIT_MS),
             qPrintable(ProgramLogText(strDir) + objProgram.output()));
    // The box of the failed open: headless, its text goes to stderr.
    const QString strOutput = QString::fromUtf8(objProgram.output());
    QVERIFY2(strOutput.contains("Open profile failed!" + strReason), qPrintable(strOutput.left(4000)));
    const double fPeakMiB = PeakResidentMiB(objProgram.process().processId());
    qInfo("peak resident size %.0f MiB", fPeakMiB);

    const qint64 nQuitMs = QuitAndTime(objProgram);
    QVERIFY2(nQuitMs >= 0 && nQuitMs <= QUIT_BOUND_MS, qPrintable(QString("ended %1 ms after SIGTERM").arg(nQuitMs)));
    QCOMPARE(objProgram.process().exitCode(), 0);
    QCOMPARE(FileHash(strDir + "/" + strProfile), objProfileHash);
    // Remembered for the next start, never written over.
    QSettings objIni(strDir + "/app_para.ini", QSettings::IniFormat);
    QCOMPARE(objIni.value("syspara/ConfigFile").toString(), strDir + "/" + strProfile);
    // The log holds the reason, not the value.
    const QString strLog = ProgramLogText(strDir);
    QVERIFY2(strLog.contains(strReason), qPrintable(strLog.left(4000)));
    QVERIFY2(strLog.size() < 64 * 1024, qPrintable(QString::number(strLog.size())));
    QFile::remove(strDir + "/" + strProfile);
    QFile::remove(strDir + "/app_para.ini");
    QDir(strDir + "/log_file").removeRecursively();
}

QTEST_GUILESS_MAIN(TestQuitWhileLoading)
#include "tst_quitwhileloading.moc"

// The korvant program started headless with a profile of 100 simulated
// slaves of 1,000 data points each on one TCP server channel, and a master
// that connects the moment the channel listens and asks at once: every
// request, to the first unit, the last one or one no slave is, alone or
// several back to back, on that connection and on one made later, is
// answered within a second with the unit's data, or for the absent unit
// with exception 0x0B; never silence. Over 10 starts, each beginning with
// another of those requests.

#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "slave/mbapclient.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int SLAVES = 100;
constexpr int POINTS = 1000;
constexpr int STARTS = 10;
constexpr int ANSWER_MS = 1000;
constexpr int START_WAIT_MS = 60000;
constexpr quint8 ABSENT_UNIT = SLAVES + 1;

// One case: the unit asked, and how many requests go in one write.
struct ASK_S
{
    quint8 nUnit;
    int nRequests;
};

const QList<ASK_S> &Asks()
{
    static const QList<ASK_S> s_lstAsks{{1, 1}, {SLAVES, 1}, {ABSENT_UNIT, 1},
                                        {1, 3}, {SLAVES, 3}, {ABSENT_UNIT, 3}};
    return s_lstAsks;
}

} // namespace

class TestSlavesAtStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRequestFromTheFirstMomentIsAnswered_data();
    void everyRequestFromTheFirstMomentIsAnswered();

private:
    // Sends the case's requests in one write and checks each answer; a
    // message for each one that is wrong or missing.
    QStringList Ask(int nFd, const ASK_S &stAsk, quint16 &nTransaction);

    QTemporaryDir m_objDir;
    quint16 m_nPort = 0;
};

void TestSlavesAtStart::initTestCase()
{
    QVERIFY(m_objDir.isValid());
    ClearProjectCfg();
    m_nPort = peers::FreeTcpPort();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET1", stChannel);
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = m_nPort;
    stChannel.cip = "--";
    QVERIFY(SetNetLinkCfg(stChannel));
    QStringList lstSpecs;
    for (int nUnit = 1; nUnit <= SLAVES; ++nUnit)
        lstSpecs << QString("S NET1 %1").arg(nUnit);
    const QList<quint32> lstSlaves = storefixture::SeedDevices(lstSpecs.join(';'));
    QCOMPARE(lstSlaves.size(), SLAVES);
    for (int i = 0; i < SLAVES; ++i) {
        QList<DEVICE_DATA_PARA_S> lstPoints;
        lstPoints.reserve(POINTS);
        for (int nAddr = 0; nAddr < POINTS; ++nAddr) {
            DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, quint16(nAddr));
            stPoint.ShowType = SHOW_TYPE_DEC;
            stPoint.PointNum = 0;
            stPoint.VALUE.Coef_a = QString::number(i + 1);
            lstPoints << stPoint;
        }
        storefixture::AppendDataPoints(lstSlaves.at(i), lstPoints);
    }
    QVERIFY(SaveProfileToFile(m_objDir.filePath("slaves.kel")));
    ClearProjectCfg();
    QVERIFY(QFile::copy(buildtree::Program(), m_objDir.filePath("korvant")));
}

QStringList TestSlavesAtStart::Ask(int nFd, const ASK_S &stAsk, quint16 &nTransaction)
{
    QByteArray objRequests;
    const quint16 nFirst = nTransaction;
    for (int i = 0; i < stAsk.nRequests; ++i)
        objRequests += mbapclient::ReadRegisters(nTransaction++, quint16(10 * i), 1, stAsk.nUnit);
    if (!mbapclient::SendAll(nFd, objRequests))
        return {QString("unit %1: the requests could not be sent").arg(stAsk.nUnit)};
    QStringList lstWrong;
    for (int i = 0; i < stAsk.nRequests; ++i) {
        const QByteArray objAnswer = mbapclient::TakeFrame(nFd, ANSWER_MS);
        const quint16 nWanted = quint16(nFirst + i);
        const QByteArray objPdu = objAnswer.mid(7).toHex();
        const QByteArray objExpected = stAsk.nUnit == ABSENT_UNIT
                                           ? QByteArray("830b")
                                           : "030200" + QByteArray::number(stAsk.nUnit, 16).rightJustified(2, '0');
        if (objAnswer.isEmpty()) {
            lstWrong << QString("unit %1, request %2 of %3: no answer within %4 ms")
                            .arg(stAsk.nUnit)
                            .arg(i + 1)
                            .arg(stAsk.nRequests)
                            .arg(ANSWER_MS);
            break;
        }
        if (mbapclient::Transaction(objAnswer) != nWanted || quint8(objAnswer.at(6)) != stAsk.nUnit
            || objPdu != objExpected)
            lstWrong << QString("unit %1, request %2 of %3: %4, expected %5")
                            .arg(stAsk.nUnit)
                            .arg(i + 1)
                            .arg(stAsk.nRequests)
                            .arg(QString(objAnswer.toHex()), QString(objExpected));
    }
    return lstWrong;
}

void TestSlavesAtStart::everyRequestFromTheFirstMomentIsAnswered_data()
{
    QTest::addColumn<int>("nFirstAsk");
    for (int nStart = 0; nStart < STARTS; ++nStart)
        QTest::newRow(qPrintable(QString("start %1").arg(nStart + 1))) << nStart % Asks().size();
}

void TestSlavesAtStart::everyRequestFromTheFirstMomentIsAnswered()
{
    QFETCH(int, nFirstAsk);
    PeerProcess objProgram;
    objProgram.process().setWorkingDirectory(m_objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objProgram.process().setProcessEnvironment(objEnv);
    QVERIFY2(objProgram.start(m_objDir.filePath("korvant"), {"--headless", "slaves.kel"}),
             qPrintable(objProgram.lastError()));

    // Connected the moment the channel listens.
    int nFd = -1;
    QDeadlineTimer objDeadline(START_WAIT_MS);
    while (nFd < 0 && !objDeadline.hasExpired() && objProgram.isRunning()) {
        nFd = mbapclient::ConnectTo(m_nPort);
        if (nFd < 0)
            QThread::msleep(2);
    }
    QVERIFY2(nFd >= 0, "the channel never listened");

    // Each case on that connection, beginning with this start's, then each
    // again on a connection made later.
    QStringList lstWrong;
    quint16 nTransaction = 1;
    for (int i = 0; i < Asks().size(); ++i)
        lstWrong += Ask(nFd, Asks().at((nFirstAsk + i) % Asks().size()), nTransaction);
    ::close(nFd);
    const int nLater = mbapclient::ConnectTo(m_nPort);
    QVERIFY(nLater >= 0);
    for (const ASK_S &stAsk : Asks())
        lstWrong += Ask(nLater, stAsk, nTransaction);
    ::close(nLater);
    QVERIFY2(lstWrong.isEmpty(), qPrintable(lstWrong.join('\n')));

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(START_WAIT_MS));
    QCOMPARE(objProgram.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSlavesAtStart)
#include "tst_slavesatstart.moc"

// A simulated slave under a flood, with the device runtime in its own thread
// as the program runs it: one client pipelines reads on a TCP server channel
// and never reads the answers (coming back whenever it is dropped), or sends
// bursts of 10,000 reads of 125 registers and reads every answer, while a
// second client polls every 50 ms, on another server channel of the same
// port thread or on the flooded channel itself. The poller's answers keep
// coming within 100 ms, the process stays within a bounded size, and its
// memory comes back once the flood ends. The flood lasts
// KORVANT_FLOOD_SECONDS (default 6; 30 for the long run).

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"
#include "mbapclient.h"
#include "serverchannel.h"

#include <QtTest>

#include <fcntl.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace mbapclient;

// Peak size allowed above the size before the flood, and what may remain after it.
constexpr qint64 FLOOD_GROWTH_BOUND_KB = 40 * 1024;
constexpr qint64 AFTER_FLOOD_BOUND_KB = 8 * 1024;
constexpr qint64 POLL_PERIOD_MS = 50;
constexpr qint64 POLL_ANSWER_BOUND_MS = 100;

qint64 FloodSeconds()
{
    const qint64 nSeconds = qEnvironmentVariableIntValue("KORVANT_FLOOD_SECONDS");
    return nSeconds > 0 ? nSeconds : 6;
}

qint64 ResidentKb()
{
    QFile objFile("/proc/self/status");
    if (!objFile.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &objLine : objFile.readAll().split('\n')) {
        if (objLine.startsWith("VmRSS:"))
            return objLine.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Pipelines reads of ten registers and never reads an answer; a dropped
// link is made again at once.
class FloodClient
{
public:
    explicit FloodClient(quint16 nPort) : objThread([this, nPort] { Run(nPort); }) {}
    ~FloodClient() { Stop(); }

    void Stop()
    {
        bStop = true;
        if (objThread.joinable())
            objThread.join();
    }

    std::atomic<qint64> nBytesSent{0};
    std::atomic<int> nLinks{0};

private:
    void Run(quint16 nPort)
    {
        QByteArray objBurst;
        for (quint16 i = 0; i < 1000; ++i)
            objBurst += ReadRegisters(i, 0, 10);
        while (!bStop) {
            const int nFd = ConnectTo(nPort);
            if (nFd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            ++nLinks;
            ::fcntl(nFd, F_SETFL, O_NONBLOCK);
            int nOffset = 0;
            while (!bStop) {
                const ssize_t nSent =
                    ::send(nFd, objBurst.constData() + nOffset, size_t(objBurst.size() - nOffset), MSG_NOSIGNAL);
                if (nSent > 0) {
                    nBytesSent += nSent;
                    nOffset = int((nOffset + nSent) % objBurst.size());
                    continue;
                }
                if (nSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    pollfd stPoll{nFd, POLLOUT, 0};
                    ::poll(&stPoll, 1, 10);
                    if (!(stPoll.revents & (POLLERR | POLLHUP)))
                        continue;
                }
                break;
            }
            ::close(nFd);
        }
    }

    std::atomic<bool> bStop{false};
    std::thread objThread;
};

// Sends bursts of 10,000 pipelined reads of 125 registers, each burst in one
// go, and reads every answer; the next burst follows the last answer.
class BurstClient
{
public:
    static constexpr int BURST_READS = 10000;
    static constexpr int ANSWER_SIZE = 6 + 3 + 2 * 125;

    explicit BurstClient(quint16 nPort) : objThread([this, nPort] { Run(nPort); }) {}
    ~BurstClient() { Stop(); }

    void Stop()
    {
        bStop = true;
        if (objThread.joinable())
            objThread.join();
    }

    std::atomic<qint64> nBytesSent{0};
    std::atomic<qint64> nAnswers{0};
    std::atomic<int> nLinks{0};

private:
    void Run(quint16 nPort)
    {
        QByteArray objBurst;
        for (int i = 0; i < BURST_READS; ++i)
            objBurst += ReadRegisters(quint16(i), 0, 125);
        std::vector<char> vecAnswers(1 << 16);
        while (!bStop) {
            const int nFd = ConnectTo(nPort);
            if (nFd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            ++nLinks;
            ::fcntl(nFd, F_SETFL, O_NONBLOCK);
            int nSentOfBurst = 0;
            qint64 nAnswerBytes = 0;
            bool bLinkUp = true;
            while (!bStop && bLinkUp) {
                pollfd stPoll{nFd, short(POLLIN | (nSentOfBurst < objBurst.size() ? POLLOUT : 0)), 0};
                ::poll(&stPoll, 1, 10);
                if (nSentOfBurst < objBurst.size()) {
                    const ssize_t nSent = ::send(nFd, objBurst.constData() + nSentOfBurst,
                                                 size_t(objBurst.size() - nSentOfBurst), MSG_NOSIGNAL);
                    if (nSent > 0) {
                        nSentOfBurst += int(nSent);
                        nBytesSent += nSent;
                    }
                }
                const ssize_t nRead = ::recv(nFd, vecAnswers.data(), vecAnswers.size(), 0);
                if (nRead == 0 || (nRead < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    bLinkUp = false;
                    break;
                }
                if (nRead > 0) {
                    nAnswerBytes += nRead;
                    nAnswers = nAnswers + (nAnswerBytes / ANSWER_SIZE - (nAnswerBytes - nRead) / ANSWER_SIZE);
                }
                // The whole burst answered: the next one.
                if (nAnswerBytes == qint64(BURST_READS) * ANSWER_SIZE) {
                    nAnswerBytes = 0;
                    nSentOfBurst = 0;
                }
            }
            ::close(nFd);
        }
    }

    std::atomic<bool> bStop{false};
    std::thread objThread;
};

// Reads one register every 50 ms and keeps the longest wait for an answer.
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
    std::atomic<qint64> nWorstMs{0};

private:
    void Run(quint16 nPort)
    {
        const int nFd = ConnectTo(nPort);
        if (nFd < 0) {
            ++nFailures;
            return;
        }
        for (quint16 nTransaction = 1; !bStop; ++nTransaction) {
            const qint64 nStart = NowMs();
            const QByteArray objRequest = ReadRegisters(nTransaction, 0, 1);
            if (::send(nFd, objRequest.constData(), size_t(objRequest.size()), MSG_NOSIGNAL) != objRequest.size()) {
                ++nFailures;
                break;
            }
            // Transaction, protocol, length, unit, function, byte count, one register.
            char arrAnswer[11];
            int nHave = 0;
            while (nHave < int(sizeof(arrAnswer))) {
                pollfd stPoll{nFd, POLLIN, 0};
                if (::poll(&stPoll, 1, 2000) <= 0)
                    break;
                const ssize_t nRead = ::recv(nFd, arrAnswer + nHave, sizeof(arrAnswer) - size_t(nHave), 0);
                if (nRead <= 0)
                    break;
                nHave += int(nRead);
            }
            const qint64 nWaited = NowMs() - nStart;
            if (nHave != int(sizeof(arrAnswer)) || quint8(arrAnswer[0]) != nTransaction >> 8
                || quint8(arrAnswer[1]) != (nTransaction & 0xFF) || arrAnswer[10] != 42) {
                ++nFailures;
                break;
            }
            ++nAnswers;
            nWorstMs = std::max<qint64>(nWorstMs, nWaited);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, POLL_PERIOD_MS - nWaited)));
        }
        ::close(nFd);
    }

    std::atomic<bool> bStop{false};
    std::thread objThread;
};

// A slave with ten holding registers of value 42, answered after nDelayMs.
void AddSlave(const QString &strPort, quint32 nDelayMs)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({strPort}, lstIDs, DEV_TYPE_MB_SLAVE, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 10; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, i, 1, 0, 16);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.VALUE.Coef_a = "42";
        stPoint.IntervalTime = nDelayMs;
        lstPoints << stPoint;
    }
    storefixture::AppendDataPoints(lstIDs.value(0), lstPoints);
}

} // namespace

class TestSlaveFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void pollerIsServedThroughAFloodWithinBoundedMemory_data();
    void pollerIsServedThroughAFloodWithinBoundedMemory();
};

void TestSlaveFlood::pollerIsServedThroughAFloodWithinBoundedMemory_data()
{
    QTest::addColumn<quint32>("nFloodDelayMs");
    QTest::addColumn<bool>("bBursts");
    QTest::addColumn<bool>("bSameChannel");
    QTest::newRow("flood answered in the port thread") << 0u << false << false;
    // Delayed answers are given by the device in its own thread.
    QTest::newRow("flood answered by the device") << 20u << false << false;
    // A client that reads its answers is never held back by what it leaves
    // unread: only the time a pass may take keeps the thread free.
    QTest::newRow("bursts of large reads answered in the port thread") << 0u << true << false;
    // Masters on one channel hold up one another no more than channels do.
    QTest::newRow("flood on the poller's own channel") << 0u << false << true;
    QTest::newRow("flood answered by the device on the poller's own channel") << 20u << false << true;
    QTest::newRow("bursts of large reads on the poller's own channel") << 0u << true << true;
}

void TestSlaveFlood::pollerIsServedThroughAFloodWithinBoundedMemory()
{
    QFETCH(quint32, nFloodDelayMs);
    QFETCH(bool, bBursts);
    QFETCH(bool, bSameChannel);
    ClearProjectCfg();
    const quint16 nFloodPort = peers::FreeTcpPort();
    const quint16 nPollPort = peers::FreeTcpPort();
    QVERIFY(serverchannel::ListenAsServer("NET1", nFloodPort));
    QVERIFY(serverchannel::ListenAsServer("NET2", nPollPort));
    AddSlave("NET1", nFloodDelayMs);
    AddSlave("NET2", 0);

    CDeviceMgrThread objRuntime;
    objRuntime.start();
    const auto stopRuntime = qScopeGuard([&objRuntime] {
        objRuntime.quit();
        objRuntime.wait(5000);
        ClearProjectCfg();
        CRealValueStore::GetInstance()->Clear();
    });
    QTRY_VERIFY(objRuntime.bStarted);
    // A channel shows it waits for a client as it starts, a moment before its
    // listener takes connections; probing with a connection would hand it one.
    QTRY_VERIFY(CPortMgr::GetInstance()->GetPortState("NET1") == PORT_STATE_CONNECTING
                && CPortMgr::GetInstance()->GetPortState("NET2") == PORT_STATE_CONNECTING);
    QTRY_VERIFY(peers::IsListening(nFloodPort) && peers::IsListening(nPollPort));

    // Warmed up: the poller's link and one answered flood burst.
    auto pPoller = std::make_unique<Poller>(bSameChannel ? nFloodPort : nPollPort);
    QTRY_VERIFY2(pPoller->nAnswers >= 5, qPrintable(QString("%1 failures").arg(pPoller->nFailures)));
    malloc_trim(0);
    const qint64 nBaselineKb = ResidentKb();

    std::unique_ptr<FloodClient> pFlood;
    std::unique_ptr<BurstClient> pBursts;
    if (bBursts)
        pBursts = std::make_unique<BurstClient>(nFloodPort);
    else
        pFlood = std::make_unique<FloodClient>(nFloodPort);
    qint64 nPeakKb = nBaselineKb;
    const qint64 nEnd = NowMs() + FloodSeconds() * 1000;
    while (NowMs() < nEnd) {
        QTest::qWait(100);
        nPeakKb = std::max(nPeakKb, ResidentKb());
    }
    const qint64 nFlooded = bBursts ? qint64(pBursts->nBytesSent) : qint64(pFlood->nBytesSent);
    const int nLinks = bBursts ? int(pBursts->nLinks) : int(pFlood->nLinks);
    const qint64 nBurstAnswers = bBursts ? qint64(pBursts->nAnswers) : 0;
    if (bBursts)
        pBursts->Stop();
    else
        pFlood->Stop();
    const int nPolled = pPoller->nAnswers;
    pPoller->Stop();
    qInfo("flood %lld s: %lld request bytes taken over %d links, %lld answers read; poller %d answers, worst %lld ms; "
          "size %lld kB before, peak %lld kB",
          FloodSeconds(), nFlooded, nLinks, nBurstAnswers, nPolled, qint64(pPoller->nWorstMs), nBaselineKb, nPeakKb);

    QCOMPARE(int(pPoller->nFailures), 0);
    QVERIFY(nFlooded > 0);
    // The bursts were answered, not turned away.
    QVERIFY(!bBursts || nBurstAnswers > 0);
#ifdef KORVANT_SANITIZED_BUILD
    QSKIP("times and sizes are the sanitizer's here");
#endif
    QVERIFY2(pPoller->nWorstMs < POLL_ANSWER_BOUND_MS, qPrintable(QString::number(pPoller->nWorstMs)));
    QVERIFY(nPolled >= FloodSeconds() * 1000 / POLL_PERIOD_MS / 2);
    QVERIFY2(nPeakKb - nBaselineKb < FLOOD_GROWTH_BOUND_KB, qPrintable(QString::number(nPeakKb - nBaselineKb)));

    // Once the flooding link is gone, what it held is given back.
    const auto settled = [&] {
        malloc_trim(0);
        return ResidentKb() - nBaselineKb < AFTER_FLOOD_BOUND_KB;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    qInfo("size after the flood %lld kB", ResidentKb());
}

QTEST_GUILESS_MAIN(TestSlaveFlood)
#include "tst_slaveflood.moc"

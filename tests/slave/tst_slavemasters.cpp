// Several Modbus masters on one TCP server channel of a simulated slave,
// with the device runtime in its own thread as the program runs it: ten
// masters at once all get their answers; answers that come later (an
// answer delay, the points of a bound device, requests forwarded to a bound
// master) go back to the master that asked, with its transaction id, though
// two masters use the same ids; an idle master beside a polling one locks
// nobody out and is dropped alone after the hold time; a master that
// reconnects at once is always served; over RTU framing each master's
// requests are cut where its own connection falls silent; and a slave on a
// client channel answers a master that asks the moment it connects, again
// after the master has closed the link.

#include "comm/modbuscodec.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicebase.h"
#include "device/devicemgrthread.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"
#include "mbapclient.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace mbapclient;

constexpr int ANSWER_WAIT_MS = 3000;

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint16 AddServerChannel(const QString &strName, quint16 nPort = 0, quint16 nMaxLinks = 0, quint32 nHoldTime = 6000,
                         quint16 nTransMode = 2)
{
    if (nPort == 0)
        nPort = peers::FreeTcpPort();
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strName, stPara);
    stPara.cip = "--";
    stPara.LinkMode = 1;
    stPara.TransMode = nTransMode;
    stPara.LocalPortID = nPort;
    stPara.MaxLinkNum = nMaxLinks;
    stPara.LinkHoldTime = nHoldTime;
    stPara.mintv = 0;
    SetNetLinkCfg(stPara);
    return nPort;
}

void AddClientChannel(const QString &strName, quint16 nPort)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strName, stPara);
    stPara.LinkMode = 0;
    stPara.TransMode = 2;
    stPara.DesIP = "127.0.0.1";
    stPara.DesPortID = nPort;
    stPara.mintv = 0;
    SetNetLinkCfg(stPara);
}

// Ten holding registers at 0 to 9 holding 100 + their address.
QList<DEVICE_DATA_PARA_S> Registers(quint32 nDelayMs)
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 10; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, i, 1, 0, 16);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.VALUE.Coef_a = QString::number(100 + i);
        stPoint.IntervalTime = nDelayMs;
        lstPoints << stPoint;
    }
    return lstPoints;
}

quint32 AddSlave(const QString &strPort, quint32 nDelayMs)
{
    const quint32 nSlaveID = storefixture::SeedDevices("S " + strPort + " 1").at(0);
    storefixture::AppendDataPoints(nSlaveID, Registers(nDelayMs));
    return nSlaveID;
}

void Bind(quint32 nSlaveID, quint16 nBindMode, quint32 nBoundID)
{
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.BindMode = nBindMode;
    stCfg.BindDeviceID = nBoundID;
    SetDeviceCfg(stCfg);
}

// The device runtime in its own thread, ended and cleared with the scope.
class Runtime
{
public:
    Runtime() { objThread.start(); }
    ~Runtime()
    {
        objThread.quit();
        objThread.wait(5000);
        ClearProjectCfg();
        CRealValueStore::GetInstance()->Clear();
    }
    bool WaitListening(const QStringList &lstChannels, const QList<quint16> &lstPorts)
    {
        if (!QTest::qWaitFor([this] { return bool(objThread.bStarted); }, 5000))
            return false;
        // A channel another channel of the test connects to may show its link already.
        for (const QString &strChannel : lstChannels) {
            const auto isOpen = [&] {
                const quint16 nState = CPortMgr::GetInstance()->GetPortState(strChannel);
                return nState == PORT_STATE_CONNECTING || nState == PORT_STATE_CONNECTED;
            };
            if (!QTest::qWaitFor(isOpen, 5000))
                return false;
        }
        for (quint16 nPort : lstPorts) {
            if (!QTest::qWaitFor([nPort] { return peers::IsListening(nPort); }, 5000))
                return false;
        }
        return true;
    }

private:
    CDeviceMgrThread objThread;
};

// One read of a register and its answer on a link: the answer's first
// register, -1 for an exception, -2 for a wrong transaction id or no answer.
int ReadOne(int nFd, quint16 nTransaction, quint16 nRegister)
{
    if (!SendAll(nFd, ReadRegisters(nTransaction, nRegister, 1)))
        return -2;
    const QByteArray objAnswer = TakeFrame(nFd, ANSWER_WAIT_MS);
    if (objAnswer.isEmpty() || Transaction(objAnswer) != nTransaction)
        return -2;
    return FirstRegister(objAnswer);
}

// An RTU frame: the bytes given and their CRC, low byte first.
QByteArray RtuFrame(const QByteArray &objHex)
{
    QByteArray objFrame = QByteArray::fromHex(objHex);
    const quint16 nCrc = ModbusCRC16(objFrame);
    return objFrame + char(nCrc & 0xFF) + char(nCrc >> 8);
}

QByteArray RtuReadOne(quint16 nRegister)
{
    return RtuFrame(QByteArray("010300") + QByteArray::number(nRegister, 16).rightJustified(2, '0') + "0001");
}

// Exactly nCount bytes from the link, or what came before nWaitMs passed
// without any.
QByteArray TakeBytes(int nFd, int nCount, int nWaitMs)
{
    QByteArray objBytes;
    while (objBytes.size() < nCount) {
        pollfd stPoll{nFd, POLLIN, 0};
        if (::poll(&stPoll, 1, nWaitMs) <= 0)
            break;
        char arrBytes[512];
        const ssize_t nRead = ::recv(nFd, arrBytes, size_t(std::min<int>(nCount - objBytes.size(), 512)), 0);
        if (nRead <= 0)
            break;
        objBytes.append(arrBytes, int(nRead));
    }
    return objBytes;
}

// A listening socket on 127.0.0.1, or -1.
int ListenOn(quint16 nPort)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int nOne = 1;
    ::setsockopt(nFd, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne));
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0 || ::listen(nFd, 4) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

// The next connection to the listening socket, or -1 after nWaitMs.
int AcceptWithin(int nListenFd, int nWaitMs)
{
    pollfd stPoll{nListenFd, POLLIN, 0};
    if (::poll(&stPoll, 1, nWaitMs) <= 0)
        return -1;
    const int nFd = ::accept(nListenFd, nullptr, nullptr);
    if (nFd >= 0) {
        const int nOne = 1;
        ::setsockopt(nFd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    }
    return nFd;
}

} // namespace

class TestSlaveMasters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init() { ClearProjectCfg(); }
    void tenMastersAtOnceAreAllAnswered_data();
    void tenMastersAtOnceAreAllAnswered();
    void laterAnswersGoBackToTheMasterThatAsked_data();
    void laterAnswersGoBackToTheMasterThatAsked();
    void idleMasterLocksNobodyOutAndIsDroppedAlone();
    void masterReconnectingAtOnceIsServed_data();
    void masterReconnectingAtOnceIsServed();
    void rtuRequestsAreCutAtEachMastersOwnSilence();
    void clientChannelSlaveAnswersAMasterAskingAtOnce();
};

void TestSlaveMasters::tenMastersAtOnceAreAllAnswered_data()
{
    QTest::addColumn<quint32>("nDelayMs");
    QTest::newRow("answered in the port thread") << 0u;
    QTest::newRow("answered by the device after a delay") << 5u;
}

void TestSlaveMasters::tenMastersAtOnceAreAllAnswered()
{
    QFETCH(quint32, nDelayMs);
    const quint16 nPort = AddServerChannel("NET1");
    AddSlave("NET1", nDelayMs);
    Runtime objRuntime;
    QVERIFY(objRuntime.WaitListening({"NET1"}, {nPort}));

    // All connect first, then all read at once, each with transaction ids
    // 1 to 50, as independent masters do; none leaves before every one has
    // had its first answer, so all ten are served at the same time.
    constexpr int MASTERS = 10;
    constexpr int READS = 50;
    std::atomic<int> nRight{0};
    std::atomic<int> nReady{0};
    std::atomic<int> nFirstRead{0};
    const auto waitForAll = [](const std::atomic<int> &nCount) {
        const qint64 nUntil = NowMs() + ANSWER_WAIT_MS;
        while (nCount < MASTERS && NowMs() < nUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<std::thread> vecMasters;
    for (int i = 0; i < MASTERS; ++i) {
        vecMasters.emplace_back([&, i] {
            const int nFd = ConnectTo(nPort);
            ++nReady;
            waitForAll(nReady);
            for (quint16 nRead = 1; nFd >= 0 && nRead <= READS; ++nRead) {
                const quint16 nRegister = quint16((i + nRead) % 10);
                if (ReadOne(nFd, nRead, nRegister) == 100 + nRegister)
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
}

void TestSlaveMasters::laterAnswersGoBackToTheMasterThatAsked_data()
{
    QTest::addColumn<QString>("strAnswerer");
    QTest::newRow("answer delay") << "delay";
    QTest::newRow("points of a bound device") << "bound points";
    QTest::newRow("requests forwarded to a bound master") << "forwarded";
}

void TestSlaveMasters::laterAnswersGoBackToTheMasterThatAsked()
{
    QFETCH(QString, strAnswerer);
    const quint16 nPort = AddServerChannel("NET1");
    QStringList lstChannels{"NET1"};
    QList<quint16> lstPorts{nPort};
    quint32 nMasterID = 0;
    quint32 nHostID = 0;
    QList<quint32> lstHostPoints;
    if (strAnswerer == "delay") {
        AddSlave("NET1", 100);
    } else if (strAnswerer == "bound points") {
        // The slave serves nothing of its own; its answers need the device thread.
        const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").at(0);
        nHostID = storefixture::SeedDevices("H HOST1").at(0);
        lstHostPoints = storefixture::AppendDataPoints(nHostID, Registers(0));
        Bind(nSlaveID, 2, nHostID);
    } else {
        // Our own master forwards to our own slave on another channel, which
        // answers after a delay.
        const quint16 nFarPort = AddServerChannel("NET3");
        AddSlave("NET3", 50);
        AddClientChannel("NET2", nFarPort);
        nMasterID = storefixture::SeedDevices("M NET2 1").at(0);
        Bind(storefixture::SeedDevices("S NET1 1").at(0), 1, nMasterID);
        lstChannels << "NET3";
        lstPorts << nFarPort;
    }
    Runtime objRuntime;
    QVERIFY(objRuntime.WaitListening(lstChannels, lstPorts));
    if (nMasterID != 0)
        QTRY_VERIFY(FindDeviceObj(nMasterID) && CDeviceBase::IsRunState(FindDeviceObj(nMasterID)->GetState()));
    // The bound device's values, as its own work would have left them.
    for (int i = 0; i < lstHostPoints.size(); ++i)
        CRealValueStore::GetInstance()->SetValue(nHostID, lstHostPoints.at(i), QString::number(100 + i));

    // Both masters send all their requests, with the same transaction ids,
    // before the first answer comes.
    const int nFirst = ConnectTo(nPort);
    const int nSecond = ConnectTo(nPort);
    QVERIFY(nFirst >= 0 && nSecond >= 0);
    const QList<quint16> lstFirstRegs{0, 1, 2};
    const QList<quint16> lstSecondRegs{7, 8, 9};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(SendAll(nFirst, ReadRegisters(quint16(7 + i), lstFirstRegs.at(i), 1)));
        QVERIFY(SendAll(nSecond, ReadRegisters(quint16(7 + i), lstSecondRegs.at(i), 1)));
    }
    for (const auto &stMaster : {qMakePair(nFirst, lstFirstRegs), qMakePair(nSecond, lstSecondRegs)}) {
        for (int i = 0; i < 3; ++i) {
            const QByteArray objAnswer = TakeFrame(stMaster.first, ANSWER_WAIT_MS);
            QVERIFY2(!objAnswer.isEmpty(), qPrintable(QString("answer %1 missing").arg(i)));
            QCOMPARE(Transaction(objAnswer), quint16(7 + i));
            QCOMPARE(FirstRegister(objAnswer), 100 + stMaster.second.at(i));
        }
    }
    // Nothing else came to either.
    QVERIFY(TakeFrame(nFirst, 200).isEmpty());
    QVERIFY(TakeFrame(nSecond, 0).isEmpty());
    ::close(nFirst);
    ::close(nSecond);
}

void TestSlaveMasters::idleMasterLocksNobodyOutAndIsDroppedAlone()
{
    constexpr quint32 HOLD_S = 1;
    const quint16 nPort = AddServerChannel("NET1", 0, 0, HOLD_S);
    AddSlave("NET1", 0);
    Runtime objRuntime;
    QVERIFY(objRuntime.WaitListening({"NET1"}, {nPort}));

    const int nIdle = ConnectTo(nPort);
    const qint64 nIdleSince = NowMs();
    QVERIFY(nIdle >= 0);
    const int nPoller = ConnectTo(nPort);
    QVERIFY(nPoller >= 0);
    // The poller keeps reading past the idle master's hold time.
    qint64 nIdleDroppedAfter = -1;
    int nAnswers = 0;
    for (quint16 nRead = 1; NowMs() - nIdleSince < HOLD_S * 1000 + 800; ++nRead) {
        QCOMPARE(ReadOne(nPoller, nRead, nRead % 10), 100 + nRead % 10);
        ++nAnswers;
        char cByte = 0;
        if (nIdleDroppedAfter < 0 && ::recv(nIdle, &cByte, 1, MSG_DONTWAIT) == 0)
            nIdleDroppedAfter = NowMs() - nIdleSince;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    qInfo("idle master dropped after %lld ms; poller answered %d times", nIdleDroppedAfter, nAnswers);
    QVERIFY(nIdleDroppedAfter >= qint64(HOLD_S) * 1000);
    QVERIFY(ReadOne(nPoller, 1, 3) == 103);
    ::close(nIdle);
    ::close(nPoller);
}

void TestSlaveMasters::masterReconnectingAtOnceIsServed_data()
{
    QTest::addColumn<int>("nMaxLinks");
    QTest::addColumn<bool>("bSharedPort");
    QTest::newRow("channel alone on its port number") << 0 << false;
    QTest::newRow("channel set to one master") << 1 << false;
    QTest::newRow("two channels sharing the port number") << 0 << true;
}

void TestSlaveMasters::masterReconnectingAtOnceIsServed()
{
    QFETCH(int, nMaxLinks);
    QFETCH(bool, bSharedPort);
    const quint16 nPort = AddServerChannel("NET1", 0, quint16(nMaxLinks));
    AddSlave("NET1", 0);
    QStringList lstChannels{"NET1"};
    if (bSharedPort) {
        AddServerChannel("NET2", nPort, quint16(nMaxLinks));
        AddSlave("NET2", 0);
        lstChannels << "NET2";
    }
    Runtime objRuntime;
    QVERIFY(objRuntime.WaitListening(lstChannels, {nPort}));

    // Each connection closes right after its answer and the next follows at
    // once, before the channel can have seen the one before end.
    constexpr int ROUNDS = 20;
    int nServed = 0;
    for (quint16 nRound = 1; nRound <= ROUNDS; ++nRound) {
        const int nFd = ConnectTo(nPort);
        QVERIFY(nFd >= 0);
        if (ReadOne(nFd, nRound, 4) == 104)
            ++nServed;
        ::close(nFd);
    }
    QCOMPARE(nServed, ROUNDS);
}

// A request of an unknown function code ends only where its master's
// connection falls silent; a request whose layout asks for more bytes waits
// for them past a silence.
void TestSlaveMasters::rtuRequestsAreCutAtEachMastersOwnSilence()
{
    const quint16 nPort = AddServerChannel("NET1", 0, 0, 6000, 0);
    AddSlave("NET1", 0);
    Runtime objRuntime;
    QVERIFY(objRuntime.WaitListening({"NET1"}, {nPort}));
    const int nFirst = ConnectTo(nPort);
    const int nSecond = ConnectTo(nPort);
    QVERIFY(nFirst >= 0 && nSecond >= 0);
    const QByteArray objUnknown = RtuFrame("0141AABB");
    const QByteArray objIllegalFunction = RtuFrame("01C101");

    // The first master's read waits half sent while the second master's
    // request is cut at its own silence and answered.
    const QByteArray objRead = RtuReadOne(3);
    QVERIFY(SendAll(nFirst, objRead.left(5)));
    QVERIFY(SendAll(nSecond, objUnknown));
    QCOMPARE(TakeBytes(nSecond, objIllegalFunction.size(), ANSWER_WAIT_MS), objIllegalFunction);
    QVERIFY(SendAll(nFirst, objRead.mid(5)));
    QCOMPARE(TakeBytes(nFirst, 7, ANSWER_WAIT_MS), RtuFrame("01030200" + QByteArray::number(103, 16)));

    // A master that keeps sending, a byte every 300 us, does not put off the
    // cut of the other master's request: a silence timer put off by every
    // byte of any link would cut it only once the trickle ends. The bytes go
    // out by their deadlines, so a late wake-up sends the bytes due at once
    // instead of leaving a gap; a round whose trickle still fell silent for
    // 1 ms before the answer came shows nothing and is run again. Three
    // rounds must show it: a port thread held up by a busy machine may let a
    // put-off timer run in one.
    constexpr int TRICKLED_READS = 60;
    constexpr int MAX_ROUNDS = 12;
    constexpr int ROUNDS_TO_SHOW = 3;
    constexpr qint64 BYTE_GAP_US = 300;
    constexpr qint64 TRICKLE_GAP_US = 1000;
    const auto nowUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    QByteArray objTrickle;
    for (int i = 0; i < TRICKLED_READS; ++i)
        objTrickle += RtuReadOne(quint16(i % 10));
    int nShown = 0;
    for (int nRound = 0; nRound < MAX_ROUNDS && nShown < ROUNDS_TO_SHOW; ++nRound) {
        std::vector<qint64> vecSentUs(size_t(objTrickle.size()), 0);
        std::thread objTrickler([&] {
            const qint64 nStartUs = nowUs();
            for (int i = 0; i < objTrickle.size(); ++i) {
                const qint64 nDueUs = nStartUs + i * BYTE_GAP_US;
                const qint64 nWaitUs = nDueUs - nowUs();
                if (nWaitUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(nWaitUs));
                ::send(nFirst, objTrickle.constData() + i, 1, MSG_NOSIGNAL);
                vecSentUs[size_t(i)] = nowUs();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const qint64 nAskedUs = nowUs();
        QVERIFY(SendAll(nSecond, objUnknown));
        const QByteArray objAnswer = TakeBytes(nSecond, objIllegalFunction.size(), ANSWER_WAIT_MS);
        const qint64 nAnsweredUs = nowUs();
        objTrickler.join();
        QCOMPARE(objAnswer, objIllegalFunction);
        // Every trickled read was answered in turn.
        for (int i = 0; i < TRICKLED_READS; ++i) {
            const QByteArray objReply = TakeBytes(nFirst, 7, ANSWER_WAIT_MS);
            QCOMPARE(objReply, RtuFrame("01030200" + QByteArray::number(100 + i % 10, 16)));
        }
        const qint64 nTrickleEndUs = vecSentUs.back();
        bool bSilent = false;
        for (size_t i = 1; i < vecSentUs.size(); ++i) {
            if (vecSentUs[i] > nAskedUs && vecSentUs[i - 1] < std::min(nAnsweredUs, nTrickleEndUs)
                && vecSentUs[i] - vecSentUs[i - 1] >= TRICKLE_GAP_US)
                bSilent = true;
        }
        qInfo("round %d: answered %lld us after the request, %lld us before the other master's last byte%s", nRound,
              nAnsweredUs - nAskedUs, nTrickleEndUs - nAnsweredUs, bSilent ? "; the trickle fell silent" : "");
        if (bSilent)
            continue;
        ++nShown;
        QVERIFY(nAnsweredUs < nTrickleEndUs);
    }
    QVERIFY2(nShown == ROUNDS_TO_SHOW, "the trickle seldom kept its pace");
    ::close(nFirst);
    ::close(nSecond);
}

// The master's requests go out the moment it accepts the channel's
// connection, all three in one write, before the channel may have finished
// setting up its link: none is lost, and each is answered in order. After the
// master closes the link, the channel connects again and is answered again.
void TestSlaveMasters::clientChannelSlaveAnswersAMasterAskingAtOnce()
{
    const quint16 nPort = peers::FreeTcpPort();
    const int nListenFd = ListenOn(nPort);
    QVERIFY(nListenFd >= 0);
    AddClientChannel("NET1", nPort);
    AddSlave("NET1", 0);
    Runtime objRuntime;

    for (int nLink = 0; nLink < 2; ++nLink) {
        // The channel tries again every 2 s after the first link has gone.
        const int nFd = AcceptWithin(nListenFd, 5000);
        QVERIFY2(nFd >= 0, qPrintable(QString("link %1 not made").arg(nLink)));
        QVERIFY(SendAll(nFd, ReadRegisters(1, 0, 1) + ReadRegisters(2, 4, 1) + ReadRegisters(3, 9, 1)));
        QList<int> lstAnswers;
        for (quint16 nTransaction = 1; nTransaction <= 3; ++nTransaction) {
            const QByteArray objAnswer = TakeFrame(nFd, ANSWER_WAIT_MS);
            lstAnswers << (objAnswer.isEmpty() || Transaction(objAnswer) != nTransaction ? -2
                                                                                         : FirstRegister(objAnswer));
        }
        ::close(nFd);
        QCOMPARE(lstAnswers, (QList<int>{100, 104, 109}));
    }
    ::close(nListenFd);
}

QTEST_GUILESS_MAIN(TestSlaveMasters)
#include "tst_slavemasters.moc"

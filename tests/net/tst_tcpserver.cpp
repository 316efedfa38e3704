// TCP server channels and the TCP server manager: a channel alone on its
// port number serves up to its limit of masters at once, each answered on
// its own link and named in the frame log, while channels sharing one port
// number each take one client, in registration order; the listening socket
// is bound to the channels' Local IP where they agree on one; the client and
// local address filters compare whole addresses; a stopped channel takes no
// client; a connection flood is turned away without holding resources; and
// a server channel in slave work answers independent Modbus masters in
// every framing. The link a server channel serves its client on keeps what
// the system refuses and delivers it in order, also while a slow reader
// makes room between answers, closes in order after its unsent bytes, and
// sees the peer's close and reset. A UDP slave answers only the address
// DesIP names, and a sender still owed an answer keeps its place when the
// table of senders is full.

#include "netfixture.h"

#include "app/elapsedclock.h"
#include "comm/portthread.h"
#include "comm/porttcpservermgr.h"
#include "comm/slaveanswerer.h"
#include "comm/tcplink.h"
#include "slave/mbapclient.h"
#include "support/linkrecords.h"
#include "support/peerprocess.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

namespace {

const QString FIRST = QStringLiteral("NET001");
const QString SECOND = QStringLiteral("NET002");

using SocketPtr = std::unique_ptr<QTcpSocket>;

SocketPtr Connect(quint16 nPort, const QString &strFrom = "127.0.0.1", const QString &strTo = "127.0.0.1")
{
    SocketPtr pSocket(new QTcpSocket);
    if (!pSocket->bind(QHostAddress(strFrom), 0))
        return nullptr;
    pSocket->connectToHost(QHostAddress(strTo), nPort);
    if (!pSocket->waitForConnected(3000))
        return nullptr;
    return pSocket;
}

int OpenDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

// A simulated slave's part: answers every read of holding registers with
// 100 + address for each register.
void AnswerReads(CPortMgr *pMgr, const QString &strChannel, ResultSink &objSink)
{
    objSink.fnOnResult = [pMgr, strChannel](const LINK_RECV_DATA_S &stRequest) {
        if (stRequest.nFuncCode != 3 || stRequest.objData.size() != 4)
            return;
        const quint16 nStart = Field16(stRequest.objData, 0);
        const quint16 nCount = Field16(stRequest.objData, 2);
        LINK_SEND_DATA_S stAnswer = AnswerTo(stRequest);
        stAnswer.objData.append(char(nCount * 2));
        for (quint16 i = 0; i < nCount; ++i) {
            const quint16 nValue = quint16(100 + nStart + i);
            stAnswer.objData.append(char(nValue >> 8)).append(char(nValue & 0xFF));
        }
        pMgr->SendData(strChannel, {stAnswer}, false);
    };
}

// A connected pair of sockets on 127.0.0.1 made by hand, so the server's
// end can be given to a link and both ends given small system buffers.
struct SocketPair
{
    int nClient = -1;
    int nServer = -1;

    SocketPair() = default;
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;
    ~SocketPair()
    {
        if (nClient >= 0)
            ::close(nClient);
        if (nServer >= 0)
            ::close(nServer);
    }

    // 0 keeps the system's buffer size.
    bool Connect(int nClientRecvBuffer, int nServerSendBuffer)
    {
        const int nListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in stAddr{};
        stAddr.sin_family = AF_INET;
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(stAddr);
        bool bDone = ::bind(nListener, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0
                     && ::listen(nListener, 1) == 0
                     && ::getsockname(nListener, reinterpret_cast<sockaddr *>(&stAddr), &nLen) == 0;
        nClient = ::socket(AF_INET, SOCK_STREAM, 0);
        if (nClientRecvBuffer > 0)
            ::setsockopt(nClient, SOL_SOCKET, SO_RCVBUF, &nClientRecvBuffer, sizeof(nClientRecvBuffer));
        bDone = bDone && ::connect(nClient, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0;
        nServer = bDone ? ::accept4(nListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC) : -1;
        ::close(nListener);
        if (nServer >= 0 && nServerSendBuffer > 0)
            ::setsockopt(nServer, SOL_SOCKET, SO_SNDBUF, &nServerSendBuffer, sizeof(nServerSendBuffer));
        return nServer >= 0;
    }

    int TakeServer()
    {
        const int nFd = nServer;
        nServer = -1;
        return nFd;
    }

    // The client leaves with a reset instead of an orderly close.
    void ResetClient()
    {
        const linger stLinger{1, 0};
        ::setsockopt(nClient, SOL_SOCKET, SO_LINGER, &stLinger, sizeof(stLinger));
        CloseClient();
    }

    void CloseClient()
    {
        ::close(nClient);
        nClient = -1;
    }
};

// A read of register nStart sent from objSender to a UDP slave on
// 127.0.0.1:nPort, again now and then as datagrams may be lost; the
// answer in hex, empty when none came within a second.
QByteArray AskOverUdp(QUdpSocket &objSender, quint16 nPort, quint16 nStart)
{
    QByteArray objRequest = QByteArray::fromHex("0007 0000 0006 01 03 0000 0001");
    objRequest[9] = char(nStart);
    for (int nTry = 0; nTry < 50 && !objSender.hasPendingDatagrams(); ++nTry) {
        if (nTry % 10 == 0)
            objSender.writeDatagram(objRequest, QHostAddress(QHostAddress::LocalHost), nPort);
        QTest::qWait(20);
    }
    QByteArray objAnswer(int(objSender.pendingDatagramSize()), '\0');
    objSender.readDatagram(objAnswer.data(), objAnswer.size());
    return objAnswer.toHex();
}

// Bytes no two offsets of a short stretch share, so a gap or a reordering shows.
QByteArray Pattern(int nSize)
{
    QByteArray objBytes(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        objBytes[i] = char(i % 251);
    return objBytes;
}

// What the client receives while the event loop runs, until it holds nWant
// bytes (nWant < 0: until the connection ends) or 10 s pass.
struct Received
{
    QByteArray objBytes;
    bool bEnded = false;    // an orderly end came after the bytes
    int nError = 0;         // the error that ended it instead
};

Received Drain(int nFd, int nWant)
{
    Received stGot;
    QElapsedTimer objClock;
    objClock.start();
    char arrBuffer[65536];
    while (objClock.elapsed() < 10000 && (nWant < 0 || stGot.objBytes.size() < nWant)) {
        QCoreApplication::processEvents();
        const ssize_t nRead = ::recv(nFd, arrBuffer, sizeof(arrBuffer), MSG_DONTWAIT);
        if (nRead > 0) {
            stGot.objBytes.append(arrBuffer, int(nRead));
            continue;
        }
        if (nRead == 0) {
            stGot.bEnded = true;
            break;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            stGot.nError = errno;
            break;
        }
        pollfd stPoll{nFd, POLLIN, 0};
        ::poll(&stPoll, 1, 5);
    }
    return stGot;
}

} // namespace

class TestTcpServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void channelServesUpToItsLimitOfLinks_data();
    void channelServesUpToItsLimitOfLinks();
    void eachLinkGetsItsOwnAnswersAndFrameNames();
    void aUdpSlaveNamesAndAnswersEachSenderPastItsLimitOfPeers();
    void udpSlaveAnswersOnlyTheSenderDesIPNames_data();
    void udpSlaveAnswersOnlyTheSenderDesIPNames();
    void udpSenderOwedAnAnswerKeepsItsPlaceWhenTheTableIsFull();
    void listeningFollowsTheChannelsLocalIPs_data();
    void listeningFollowsTheChannelsLocalIPs();
    void channelsOnOnePortTakeOneClientEach();
    void clientsConnectingTogetherEachGetAChannel();
    void addressFiltersCompareWholeAddresses_data();
    void addressFiltersCompareWholeAddresses();
    void stoppedChannelTakesNoClient();
    void connectionFloodStaysWithinBoundedResources();
    void fullChannelReplacesItsQuietestLinkNeverOneOwedAnAnswer();
    void newcomerToAFullChannelReplacesTheLinkLeastLikelyToAsk_data();
    void newcomerToAFullChannelReplacesTheLinkLeastLikelyToAsk();
    void requestNotWholeWithinItsBoundClosesTheLink();
    void holdTimeCountsFromTheLastWholeRequest();
    void unusablePortNumberFaultsChannel_data();
    void unusablePortNumberFaultsChannel();
    void changedPortNumberMovesTheListening();
    void listenerLivesAsLongAsItsLastChannel();
    void idleClientIsDroppedAfterHoldTime();
    void channelWithoutMasterLetsItsThreadSleep();
    void slaveChannelAnswersMasters_data();
    void slaveChannelAnswersMasters();
    void clientLeavingFreesTheChannel_data();
    void clientLeavingFreesTheChannel();
    void linkDeliversWhatTheSystemRefusedInOrder_data();
    void linkDeliversWhatTheSystemRefusedInOrder();
    void answersKeepTheirOrderWhileThePeerReadsSlowly_data();
    void answersKeepTheirOrderWhileThePeerReadsSlowly();
    void linkSeesThePeersEnd_data();
    void linkSeesThePeersEnd();
    void linkHandsWhatItReadsToItsReader_data();
    void linkHandsWhatItReadsToItsReader();
    void slaveChannelAnswersAMasterPollingBackToBack();
    void linkWatchesFireAfterTheTickSlept_data();
    void linkWatchesFireAfterTheTickSlept();
    void noHoldTimeStillWaitsForTheFirstRequest();

private:
    // Registers a slave sink on each channel and waits until both wait for clients.
    void OpenChannels(PortMgrScope &objScope, const QList<NET_LINK_PARA_S> &lstChannels, ResultSink *pSinks);
    // A UDP channel FIRST on the port with the sink as its slave, serving
    // DesIP's sender only when one is given.
    void OpenUdpSlave(PortMgrScope &objScope, quint16 nPort, ResultSink &objSink, const QString &strDesIP = QString());
};

void TestTcpServer::initTestCase()
{
    RegisterRuntimeMetaTypes();
}

void TestTcpServer::OpenChannels(PortMgrScope &objScope, const QList<NET_LINK_PARA_S> &lstChannels,
                                 ResultSink *pSinks)
{
    for (int i = 0; i < lstChannels.size(); ++i) {
        objScope.AddChannel(lstChannels.at(i));
        QVERIFY(objScope.Mgr()->RegDevice(lstChannels.at(i).Name, PORT_WORK_SLAVE, &pSinks[i]));
    }
    // The state is 0 from the start; the listening socket comes a moment later.
    for (const NET_LINK_PARA_S &stPara : lstChannels) {
        QTRY_COMPARE(objScope.Mgr()->GetPortState(stPara.Name), quint16(PORT_STATE_CONNECTING));
        QTRY_VERIFY(IsListening(stPara.LocalPortID));
    }
}

void TestTcpServer::OpenUdpSlave(PortMgrScope &objScope, quint16 nPort, ResultSink &objSink, const QString &strDesIP)
{
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 2, 2, nPort, 0);
    stPara.DesIP = strDesIP;
    objScope.AddChannel(stPara);
    QVERIFY(objScope.Mgr()->RegDevice(FIRST, PORT_WORK_SLAVE, &objSink));
    QTRY_COMPARE(objScope.Mgr()->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
}

void TestTcpServer::channelServesUpToItsLimitOfLinks_data()
{
    QTest::addColumn<int>("nMaxLinkNum");
    QTest::addColumn<int>("nWorkMode");
    QTest::addColumn<int>("nServed");
    QTest::newRow("slave channel alone on its port number") << 0 << int(PORT_WORK_SLAVE) << 16;
    QTest::newRow("slave channel set to three") << 3 << int(PORT_WORK_SLAVE) << 3;
    QTest::newRow("slave channel set to one") << 1 << int(PORT_WORK_SLAVE) << 1;
    QTest::newRow("master channel") << 0 << int(PORT_WORK_MASTER) << 1;
}

void TestTcpServer::channelServesUpToItsLimitOfLinks()
{
    QFETCH(int, nMaxLinkNum);
    QFETCH(int, nWorkMode);
    QFETCH(int, nServed);
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink objSink;
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.MaxLinkNum = quint16(nMaxLinkNum);
    objScope.AddChannel(stPara);
    QVERIFY(pMgr->RegDevice(FIRST, quint16(nWorkMode), &objSink));
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
    QTRY_VERIFY(IsListening(nPort));

    // A slave channel shows a client taken by the request it hands on; each
    // is taken before the next comes, so none waits for room.
    quint16 nTransaction = 0;
    const auto isServed = [&](QTcpSocket *pClient) {
        if (nWorkMode == PORT_WORK_MASTER)
            return QTest::qWaitFor([&] { return pMgr->GetPortState(FIRST) == PORT_STATE_CONNECTED; });
        QByteArray objRequest = QByteArray::fromHex("0000 0000 0006 01 03 0000 0001");
        objRequest[1] = char(++nTransaction);
        pClient->write(objRequest);
        return QTest::qWaitFor([&] { return objSink.FindSN(nTransaction) != nullptr; });
    };
    std::vector<SocketPtr> vecClients;
    for (int i = 0; i < nServed; ++i) {
        vecClients.push_back(Connect(nPort));
        QVERIFY(vecClients.back());
        QVERIFY2(isServed(vecClients.back().get()), qPrintable(QString("client %1").arg(i)));
    }
    // One more: a master channel turns it away; a slave channel takes it in
    // the place of the link that has gone longest without a request, the
    // first one.
    // The links taken have had their time for a first request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
    SocketPtr pOver = Connect(nPort);
    QVERIFY(pOver);
    if (nWorkMode == PORT_WORK_MASTER) {
        QTRY_COMPARE(pOver->state(), QAbstractSocket::UnconnectedState);
        for (const SocketPtr &pClient : vecClients)
            QCOMPARE(pClient->state(), QAbstractSocket::ConnectedState);
    } else {
        QVERIFY(isServed(pOver.get()));
        QTRY_COMPARE(vecClients.front()->state(), QAbstractSocket::UnconnectedState);
        for (size_t i = 1; i < vecClients.size(); ++i)
            QCOMPARE(vecClients[i]->state(), QAbstractSocket::ConnectedState);
        vecClients.front() = std::move(pOver);
    }

    // One leaving makes room for the next, even one that comes at once.
    vecClients.front()->disconnectFromHost();
    SocketPtr pNext = Connect(nPort);
    QVERIFY(pNext);
    QVERIFY(isServed(pNext.get()));
    QTest::qWait(CPortTCPServerMgr::PENDING_LINK_MS + 100);
    QCOMPARE(pNext->state(), QAbstractSocket::ConnectedState);
}

void TestTcpServer::eachLinkGetsItsOwnAnswersAndFrameNames()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    // The devices' part answers only when the test says, so the answers
    // come after all requests are in, as delayed answers do.
    ResultSink arrSinks[1];
    QList<LINK_RECV_DATA_S> lstHeld;
    arrSinks[0].fnOnResult = [&lstHeld](const LINK_RECV_DATA_S &stRequest) { lstHeld.append(stRequest); };
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0)}, arrSinks);
    RawLog objLog(pMgr);

    // Three masters ask with the same transaction id for different registers.
    constexpr int MASTERS = 3;
    std::vector<SocketPtr> vecMasters;
    for (int i = 0; i < MASTERS; ++i) {
        vecMasters.push_back(Connect(nPort));
        QVERIFY(vecMasters.back());
        QByteArray objRequest = QByteArray::fromHex("0005 0000 0006 01 03 0000 0001");
        objRequest[9] = char(10 * i);
        vecMasters.back()->write(objRequest);
        QTRY_COMPARE(lstHeld.size(), i + 1);
    }
    QStringList lstMasters;
    for (const SocketPtr &pMaster : vecMasters)
        lstMasters.append(QString("127.0.0.1:%1").arg(pMaster->localPort()));
    // The last master leaves before its answer is given.
    vecMasters.back()->abort();
    QTest::qWait(300);

    for (const LINK_RECV_DATA_S &stRequest : qAsConst(lstHeld)) {
        LINK_SEND_DATA_S stAnswer = AnswerTo(stRequest);
        stAnswer.objData = QByteArray::fromHex("02 00") + stRequest.objData.mid(1, 1);
        pMgr->SendData(FIRST, {stAnswer}, SEND_AT_TAIL);
    }
    for (int i = 0; i + 1 < MASTERS; ++i) {
        QTRY_COMPARE(vecMasters[size_t(i)]->bytesAvailable(), qint64(11));
        const QByteArray objAnswer = vecMasters[size_t(i)]->readAll();
        QCOMPARE(objAnswer.toHex(), QByteArray::fromHex("0005 0000 0005 01 03 02 00").toHex()
                                         + QByteArray::number(10 * i, 16).rightJustified(2, '0'));
    }

    // Every frame names the master it belongs to; the answer to the one
    // that left failed without reaching anybody else.
    const auto framesOf = [&](int nKind) {
        QStringList lstNames;
        for (const RawFrame &stFrame : qAsConst(objLog.lstFrames)) {
            if (stFrame.nKind == nKind)
                lstNames.append(stFrame.strLinkName);
        }
        return lstNames;
    };
    QTRY_COMPARE(framesOf(LINK_RECV_OK), lstMasters);
    QTRY_COMPARE(framesOf(LINK_SEND_OK), lstMasters.mid(0, MASTERS - 1));
    QTRY_COMPARE(framesOf(LINK_SEND_FAILED).size(), 1);
}

void TestTcpServer::aUdpSlaveNamesAndAnswersEachSenderPastItsLimitOfPeers()
{
    // The UDP channel's counterpart of links: every sender is a peer named
    // "address:port" in the frames. One more sender than the channel keeps
    // pushes out the one heard from longest ago, which is then taken as new.
    constexpr int PEERS_KEPT = 256;
    const quint16 nPort = peers::FreeUdpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink objSink;
    AnswerReads(pMgr, FIRST, objSink);
    OpenUdpSlave(objScope, nPort, objSink);
    if (QTest::currentTestFailed())
        return;
    RawLog objLog(pMgr);
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);

    std::vector<std::unique_ptr<QUdpSocket>> vecSenders;
    const auto askAndHear = [&](size_t nSender, quint16 nStart) {
        return AskOverUdp(*vecSenders[nSender], nPort, nStart);
    };
    for (int i = 0; i <= PEERS_KEPT; ++i) {
        vecSenders.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(vecSenders.back()->bind(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 nStart = quint16(i % 100);
        QCOMPARE(askAndHear(size_t(i), nStart),
                 QByteArray("00070000000501030200") + QByteArray::number(100 + nStart, 16).rightJustified(2, '0'));
    }
    // The first sender was pushed out by the last one; it comes back as new.
    QCOMPARE(askAndHear(0, 5), QByteArray("0007000000050103020069"));

    QStringList lstExpected;
    for (int i = 0; i <= PEERS_KEPT; ++i)
        lstExpected << QString("127.0.0.1:%1").arg(vecSenders[size_t(i)]->localPort());
    lstExpected << lstExpected.first();
    QStringList lstRequests;
    QStringList lstAnswers;
    QTRY_COMPARE(objLog.Count(LINK_SEND_OK), PEERS_KEPT + 2);
    for (const RawFrame &stFrame : qAsConst(objLog.lstFrames)) {
        if (stFrame.nKind == LINK_RECV_OK)
            lstRequests << stFrame.strLinkName;
        else if (stFrame.nKind == LINK_SEND_OK)
            lstAnswers << stFrame.strLinkName;
    }
    QCOMPARE(lstRequests, lstExpected);
    QCOMPARE(lstAnswers, lstExpected);
    // Each sender pushed out is an event of the channel, which the log
    // writes condensed as the other replaced connections.
    QTRY_COMPARE(objEvents.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(objEvents.at(i).at(1).value<LINK_EVENT_EN>(), LINK_EVENT_REPLACED);
        QCOMPARE(objEvents.at(i).at(2).toString(), lstExpected.at(i));
    }
}

void TestTcpServer::udpSlaveAnswersOnlyTheSenderDesIPNames_data()
{
    // Senders on addresses of the loopback range, each sending in turn;
    // the last of a row is always answered, so the ones before it are
    // judged once its answer is in.
    QTest::addColumn<QString>("strDesIP");
    QTest::addColumn<QStringList>("lstSenders");
    QTest::addColumn<QList<bool>>("lstAnswered");
    QTest::newRow("DesIP not set: every sender") << "" << QStringList{"127.0.0.2", "127.0.0.1"}
                                                 << QList<bool>{true, true};
    QTest::newRow("DesIP names 127.0.0.1") << "127.0.0.1" << QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.1"}
                                           << QList<bool>{false, false, true};
    QTest::newRow("DesIP names 127.0.0.2") << "127.0.0.2" << QStringList{"127.0.0.1", "127.0.0.2"}
                                           << QList<bool>{false, true};
}

void TestTcpServer::udpSlaveAnswersOnlyTheSenderDesIPNames()
{
    QFETCH(QString, strDesIP);
    QFETCH(QStringList, lstSenders);
    QFETCH(QList<bool>, lstAnswered);
    const quint16 nPort = peers::FreeUdpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink objSink;
    AnswerReads(pMgr, FIRST, objSink);
    OpenUdpSlave(objScope, nPort, objSink, strDesIP);
    if (QTest::currentTestFailed())
        return;
    RawLog objLog(pMgr);

    std::vector<std::unique_ptr<QUdpSocket>> vecSenders;
    for (int i = 0; i < lstSenders.size(); ++i) {
        vecSenders.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(vecSenders.back()->bind(QHostAddress(lstSenders.at(i)), 0));
        QByteArray objRequest = QByteArray::fromHex("0009 0000 0006 01 03 0000 0001");
        objRequest[9] = char(i);
        if (i + 1 < lstSenders.size())
            QVERIFY(vecSenders.back()->writeDatagram(objRequest, QHostAddress(QHostAddress::LocalHost), nPort) > 0);
    }
    const int nLast = lstSenders.size() - 1;
    QCOMPARE(AskOverUdp(*vecSenders.back(), nPort, quint16(nLast)),
             QByteArray("00070000000501030200") + QByteArray::number(100 + nLast, 16).rightJustified(2, '0'));
    // The requests before the last one were read before it: an answer to
    // any of them went out before the last one's.
    QStringList lstExpected;
    for (int i = 0; i < lstSenders.size(); ++i) {
        if (i < nLast)
            QCOMPARE(vecSenders[size_t(i)]->hasPendingDatagrams(), lstAnswered.at(i));
        if (lstAnswered.at(i))
            lstExpected << QString("%1:%2").arg(lstSenders.at(i)).arg(vecSenders[size_t(i)]->localPort());
    }
    QStringList lstRequests;
    for (const RawFrame &stFrame : qAsConst(objLog.lstFrames)) {
        if (stFrame.nKind == LINK_RECV_OK)
            lstRequests << stFrame.strLinkName;
    }
    QCOMPARE(lstRequests, lstExpected);
}

void TestTcpServer::udpSenderOwedAnAnswerKeepsItsPlaceWhenTheTableIsFull()
{
    // The devices' part holds one sender's request, as a slave whose answer
    // is delayed does; a newcomer within the delay fills the table past its
    // limit and pushes out the sender heard from longest ago, the first
    // one, not the newest one that is still owed its answer.
    constexpr int PEERS_KEPT = 256;
    const quint16 nPort = peers::FreeUdpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink objSink;
    AnswerReads(pMgr, FIRST, objSink);
    const auto fnAnswer = objSink.fnOnResult;
    QList<LINK_RECV_DATA_S> lstHeld;
    objSink.fnOnResult = [&](const LINK_RECV_DATA_S &stRequest) {
        if (Field16(stRequest.objData, 0) == 77)
            lstHeld.append(stRequest);
        else
            fnAnswer(stRequest);
    };
    OpenUdpSlave(objScope, nPort, objSink);
    if (QTest::currentTestFailed())
        return;
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);

    std::vector<std::unique_ptr<QUdpSocket>> vecSenders;
    for (int i = 0; i <= PEERS_KEPT; ++i) {
        vecSenders.push_back(std::make_unique<QUdpSocket>());
        QVERIFY(vecSenders.back()->bind(QHostAddress(QHostAddress::LocalHost), 0));
    }
    for (int i = 0; i + 1 < PEERS_KEPT; ++i)
        QVERIFY(!AskOverUdp(*vecSenders[size_t(i)], nPort, 1).isEmpty());
    // The last sender the table has room for asks, and waits.
    QUdpSocket &objWaiting = *vecSenders[PEERS_KEPT - 1];
    QVERIFY(objWaiting.writeDatagram(QByteArray::fromHex("0008 0000 0006 01 03 004d 0001"),
                                     QHostAddress(QHostAddress::LocalHost), nPort) > 0);
    QTRY_COMPARE(lstHeld.size(), 1);
    // The newcomer is answered, and then the delayed answer still reaches
    // the sender it is for.
    QCOMPARE(AskOverUdp(*vecSenders[PEERS_KEPT], nPort, 2), QByteArray("0007000000050103020066"));
    fnAnswer(lstHeld.first());
    QTRY_VERIFY(objWaiting.hasPendingDatagrams());
    QByteArray objAnswer(int(objWaiting.pendingDatagramSize()), '\0');
    objWaiting.readDatagram(objAnswer.data(), objAnswer.size());
    QCOMPARE(objAnswer.toHex(), QByteArray("00080000000501030200b1"));
    // The first sender made room.
    QTRY_COMPARE(objEvents.size(), 1);
    QCOMPARE(objEvents.first().at(2).toString(),
             QString("127.0.0.1:%1").arg(vecSenders.front()->localPort()));
}

void TestTcpServer::listeningFollowsTheChannelsLocalIPs_data()
{
    QTest::addColumn<QString>("strLocal1");
    QTest::addColumn<QString>("strLocal2");
    QTest::addColumn<QStringList>("lstListening");
    QTest::addColumn<QStringList>("lstAfterSecondLeaves");
    const QStringList lstAny{"::"};
    const QStringList lstLoopback{"127.0.0.1"};

    QTest::newRow("one channel on 127.0.0.1") << "127.0.0.1" << "" << lstLoopback << lstLoopback;
    QTest::newRow("one channel on any address") << "--" << "" << lstAny << lstAny;
    QTest::newRow("two channels on 127.0.0.1") << "127.0.0.1" << "127.0.0.1" << lstLoopback << lstLoopback;
    QTest::newRow("127.0.0.1 beside any address") << "127.0.0.1" << "--" << lstAny << lstLoopback;
    QTest::newRow("two different addresses") << "127.0.0.1" << "127.0.0.5" << lstAny << lstLoopback;
    QTest::newRow("any address beside 127.0.0.5") << "--" << "127.0.0.5" << lstAny << lstAny;
}

void TestTcpServer::listeningFollowsTheChannelsLocalIPs()
{
    QFETCH(QString, strLocal1);
    QFETCH(QString, strLocal2);
    QFETCH(QStringList, lstListening);
    QFETCH(QStringList, lstAfterSecondLeaves);
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    QList<NET_LINK_PARA_S> lstChannels;
    lstChannels << NetChannel(FIRST, 1, 2, nPort, 0);
    lstChannels.last().LocalIP = strLocal1;
    if (!strLocal2.isEmpty()) {
        lstChannels << NetChannel(SECOND, 1, 2, nPort, 0);
        lstChannels.last().LocalIP = strLocal2;
    }
    OpenChannels(objScope, lstChannels, arrSinks);
    QTRY_COMPARE(peers::ListeningAddresses(nPort), lstListening);

    // The first channel's own address is served whichever way it listens.
    SocketPtr pClient = Connect(nPort, "127.0.0.1", strLocal1 == "--" ? "127.0.0.1" : strLocal1);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));

    if (!strLocal2.isEmpty()) {
        pMgr->DisconnnectDev(SECOND, &arrSinks[1]);
        QTRY_COMPARE(peers::ListeningAddresses(nPort), lstAfterSecondLeaves);
    }
    // Listening anew leaves the links it took before.
    QCOMPARE(pClient->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
}

void TestTcpServer::channelsOnOnePortTakeOneClientEach()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0), NetChannel(SECOND, 1, 2, nPort, 0)}, arrSinks);

    SocketPtr pA = Connect(nPort);
    QVERIFY(pA);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
    SocketPtr pB = Connect(nPort);
    QVERIFY(pB);
    QTRY_COMPARE(pMgr->GetPortState(SECOND), quint16(PORT_STATE_CONNECTED));
    // Both full: a third takes the place of the first channel's client.
    // The links taken have had their time for a first request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
    SocketPtr pC = Connect(nPort);
    QVERIFY(pC);
    QTRY_COMPARE(pA->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(pC->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(pB->state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE(pMgr->GetConnectedPeers(FIRST), QStringList{QString("127.0.0.1:%1").arg(pC->localPort())});

    // The first channel is free again when its client leaves and takes the next one.
    pC->disconnectFromHost();
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
    SocketPtr pD = Connect(nPort);
    QVERIFY(pD);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));

    // Its link information names the client, and still does after it left.
    const quint16 nClientPort = pD->localPort();
    pD->disconnectFromHost();
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
    quint16 nLocal = 0;
    quint16 nRemote = 0;
    QString strAddr;
    pMgr->GetLinkPortInfo(FIRST, nLocal, nRemote, strAddr);
    QCOMPARE(nLocal, nPort);
    QCOMPARE(nRemote, nClientPort);
    QCOMPARE(strAddr, QString("127.0.0.1"));
}

void TestTcpServer::clientsConnectingTogetherEachGetAChannel()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0), NetChannel(SECOND, 1, 2, nPort, 0)}, arrSinks);

    // The second connection is accepted before the channel chosen for the
    // first has taken it; it must not be offered the same channel.
    constexpr int ROUNDS = 40;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        QTcpSocket objA;
        QTcpSocket objB;
        objA.connectToHost(QHostAddress::LocalHost, nPort);
        objB.connectToHost(QHostAddress::LocalHost, nPort);
        QTRY_VERIFY(pMgr->GetPortState(FIRST) == PORT_STATE_CONNECTED
                    && pMgr->GetPortState(SECOND) == PORT_STATE_CONNECTED);
        QTest::qWait(5);
        QVERIFY2(objA.state() == QAbstractSocket::ConnectedState && objB.state() == QAbstractSocket::ConnectedState,
                 qPrintable(QString("round %1").arg(nRound)));
        objA.disconnectFromHost();
        objB.disconnectFromHost();
        QTRY_VERIFY(pMgr->GetPortState(FIRST) == PORT_STATE_CONNECTING
                    && pMgr->GetPortState(SECOND) == PORT_STATE_CONNECTING);
    }
}

void TestTcpServer::addressFiltersCompareWholeAddresses_data()
{
    QTest::addColumn<QString>("strCip1");
    QTest::addColumn<QString>("strCip2");
    QTest::addColumn<QString>("strLocal1");
    QTest::addColumn<QString>("strLocal2");
    QTest::addColumn<QString>("strClientFrom");
    QTest::addColumn<QString>("strClientTo");
    QTest::addColumn<QString>("strTakenBy");

    QTest::newRow("client 127.0.0.2") << "127.0.0.2" << "127.0.0.20" << "--" << "--" << "127.0.0.2" << "127.0.0.1" << FIRST;
    QTest::newRow("client 127.0.0.20 not taken by 127.0.0.2")
        << "127.0.0.2" << "127.0.0.20" << "--" << "--" << "127.0.0.20" << "127.0.0.1" << SECOND;
    QTest::newRow("client 127.0.0.21 closed")
        << "127.0.0.2" << "127.0.0.20" << "--" << "--" << "127.0.0.21" << "127.0.0.1" << "";
    QTest::newRow("a filter is no prefix")
        << "127.0.0.2" << "127.0.0.3" << "--" << "--" << "127.0.0.20" << "127.0.0.1" << "";
    QTest::newRow("empty filter admits any") << "127.0.0.2" << "" << "--" << "--" << "127.0.0.21" << "127.0.0.1" << SECOND;
    QTest::newRow("text that is no address admits nothing")
        << "127.0.0." << "--" << "--" << "--" << "127.0.0.21" << "127.0.0.1" << SECOND;
    QTest::newRow("local address 127.0.0.5")
        << "--" << "--" << "127.0.0.1" << "127.0.0.5" << "127.0.0.1" << "127.0.0.5" << SECOND;
    QTest::newRow("local address 127.0.0.1")
        << "--" << "--" << "127.0.0.1" << "127.0.0.5" << "127.0.0.1" << "127.0.0.1" << FIRST;
    QTest::newRow("local address nobody serves")
        << "--" << "--" << "127.0.0.1" << "127.0.0.5" << "127.0.0.1" << "127.0.0.50" << "";
}

void TestTcpServer::addressFiltersCompareWholeAddresses()
{
    QFETCH(QString, strCip1);
    QFETCH(QString, strCip2);
    QFETCH(QString, strLocal1);
    QFETCH(QString, strLocal2);
    QFETCH(QString, strClientFrom);
    QFETCH(QString, strClientTo);
    QFETCH(QString, strTakenBy);

    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    NET_LINK_PARA_S stFirst = NetChannel(FIRST, 1, 2, nPort, 0);
    stFirst.cip = strCip1;
    stFirst.LocalIP = strLocal1;
    NET_LINK_PARA_S stSecond = NetChannel(SECOND, 1, 2, nPort, 0);
    stSecond.cip = strCip2;
    stSecond.LocalIP = strLocal2;
    OpenChannels(objScope, {stFirst, stSecond}, arrSinks);

    SocketPtr pClient = Connect(nPort, strClientFrom, strClientTo);
    QVERIFY(pClient);
    if (strTakenBy.isEmpty()) {
        QTRY_COMPARE(pClient->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
        QCOMPARE(pMgr->GetPortState(SECOND), quint16(PORT_STATE_CONNECTING));
        return;
    }
    QTRY_COMPARE(pMgr->GetPortState(strTakenBy), quint16(PORT_STATE_CONNECTED));
    QCOMPARE(pMgr->GetPortState(strTakenBy == FIRST ? SECOND : FIRST), quint16(PORT_STATE_CONNECTING));
    quint16 nLocal = 0;
    quint16 nRemote = 0;
    QString strAddr;
    pMgr->GetLinkPortInfo(strTakenBy, nLocal, nRemote, strAddr);
    QCOMPARE(strAddr, strClientFrom);
}

void TestTcpServer::stoppedChannelTakesNoClient()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0), NetChannel(SECOND, 1, 2, nPort, 0)}, arrSinks);

    pMgr->StopPort(FIRST);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CLOSED));
    SocketPtr pA = Connect(nPort);
    QVERIFY(pA);
    QTRY_COMPARE(pMgr->GetPortState(SECOND), quint16(PORT_STATE_CONNECTED));
    // The stopped channel takes none: the second client takes the place of the first.
    // The links taken have had their time for a first request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
    SocketPtr pB = Connect(nPort);
    QVERIFY(pB);
    QTRY_COMPARE(pA->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CLOSED));

    QVERIFY(pMgr->LaunchPort(FIRST));
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
    SocketPtr pC = Connect(nPort);
    QVERIFY(pC);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
}

void TestTcpServer::connectionFloodStaysWithinBoundedResources()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    // Set to one master: each connection takes the place of the one before
    // or, while too many wait for that, is turned away.
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.MaxLinkNum = 1;
    OpenChannels(objScope, {stPara}, arrSinks);
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);

    const int nBaseline = OpenDescriptors();
    constexpr int ROUNDS = 6;
    constexpr int CLIENTS_PER_ROUND = 50;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        std::vector<SocketPtr> vecFlood;
        for (int i = 0; i < CLIENTS_PER_ROUND; ++i) {
            vecFlood.emplace_back(new QTcpSocket);
            vecFlood.back()->connectToHost(QHostAddress::LocalHost, nPort);
        }
        // All but the one served last have gone.
        const auto allButOneClosed = [&]() {
            return std::count_if(vecFlood.cbegin(), vecFlood.cend(), [](const SocketPtr &pSocket) {
                       return pSocket->state() != QAbstractSocket::UnconnectedState;
                   }) <= 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allButOneClosed(), 10000);
    }
    // Every connection that went has let go of its descriptor on both ends.
    QTRY_VERIFY2(OpenDescriptors() <= nBaseline + 4,
                 qPrintable(QString("%1 descriptors, %2 before").arg(OpenDescriptors()).arg(nBaseline)));
    // Each went as replaced or refused, and was counted so.
    // (The last of each round leaves by itself.)
    QTRY_VERIFY2(objEvents.size() >= ROUNDS * (CLIENTS_PER_ROUND - 1), qPrintable(QString::number(objEvents.size())));

    // A master coming after the flood gets in and is served.
    SocketPtr pMaster = Connect(nPort);
    QVERIFY(pMaster);
    QTRY_COMPARE(pMgr->GetConnectedPeers(FIRST).size(), 1);
    pMaster->write(QByteArray::fromHex("0009 0000 0006 01 03 0000 0001"));
    QTRY_VERIFY(arrSinks[0].FindSN(9) != nullptr);
}

void TestTcpServer::fullChannelReplacesItsQuietestLinkNeverOneOwedAnAnswer()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    // Requests for register 7 are answered after 10 s: their links are owed
    // an answer meanwhile; any other is answered at once.
    ResultSink arrSinks[1];
    arrSinks[0].fnOnResult = [pMgr](const LINK_RECV_DATA_S &stRequest) {
        LINK_SEND_DATA_S stAnswer = AnswerTo(stRequest);
        stAnswer.objData = QByteArray::fromHex("020000");
        if (Field16(stRequest.objData, 0) == 7)
            stAnswer.nIntervalTime = 10000;
        pMgr->SendData(FIRST, {stAnswer}, false);
    };
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.MaxLinkNum = 2;
    OpenChannels(objScope, {stPara}, arrSinks);
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);
    const auto ask = [&](QTcpSocket *pClient, quint16 nTransaction, quint16 nRegister) {
        QByteArray objRequest = QByteArray::fromHex("0000 0000 0006 01 03 0000 0001");
        objRequest[1] = char(nTransaction);
        objRequest[9] = char(nRegister);
        pClient->write(objRequest);
        return QTest::qWaitFor([&] { return arrSinks[0].FindSN(nTransaction) != nullptr; });
    };
    const auto lastEvent = [&](int nEvent) {
        return !objEvents.isEmpty() && objEvents.last().at(1).value<LINK_EVENT_EN>() == nEvent;
    };

    // A asks first and is owed its answer; B asks and is answered.
    SocketPtr pA = Connect(nPort);
    QVERIFY(pA && ask(pA.get(), 1, 7));
    SocketPtr pB = Connect(nPort);
    QVERIFY(pB && ask(pB.get(), 2, 0));
    QTRY_VERIFY(pB->bytesAvailable() > 0);
    // C takes B's place, though A has gone longer without a request.
    // The links taken have had their time for a first request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
    SocketPtr pC = Connect(nPort);
    QVERIFY(pC);
    QTRY_COMPARE(pB->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(lastEvent(LINK_EVENT_REPLACED));
    QCOMPARE(pA->state(), QAbstractSocket::ConnectedState);
    // D takes C's (no request yet), and so on.
    // The links taken have had their time for a first request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
    SocketPtr pD = Connect(nPort);
    QVERIFY(pD);
    QTRY_COMPARE(pC->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(pA->state(), QAbstractSocket::ConnectedState);
    QVERIFY(ask(pD.get(), 3, 7));
    // Every link owed an answer: E is turned away.
    SocketPtr pE = Connect(nPort);
    QVERIFY(pE);
    QTRY_COMPARE(pE->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(lastEvent(LINK_EVENT_REFUSED));
    QCOMPARE(pA->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(pD->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(pMgr->GetConnectedPeers(FIRST).size(), 2);
    QCOMPARE(objEvents.size(), 3);
    QCOMPARE(objEvents.first().at(0).toString(), FIRST);
}

void TestTcpServer::newcomerToAFullChannelReplacesTheLinkLeastLikelyToAsk_data()
{
    // The channel's links in the order they connect: "asks" sends a read and
    // is answered, "idle" sends nothing; "+2s" moves the clock past the time
    // a master is given for its first request, so the links before it have
    // had their chance. Then one more connects to the full channel.
    QTest::addColumn<QStringList>("lstCrowd");
    QTest::addColumn<int>("nReplaced");    // the index of the link that goes; -1: the newcomer is refused
    QTest::newRow("an idle connection beside a master that asks: the idle one goes, though it came later")
        << QStringList{"asks", "idle", "+2s"} << 1;
    QTest::newRow("two idle connections: the first goes") << QStringList{"idle", "idle", "+2s"} << 0;
    QTest::newRow("two masters that ask: the one quiet longer goes") << QStringList{"asks", "asks", "+2s"} << 0;
    QTest::newRow("an idle connection not yet given its time beside a master that asks: the master goes")
        << QStringList{"asks", "+2s", "idle"} << 0;
    QTest::newRow("every link not yet given its time: the newcomer is refused") << QStringList{"idle", "idle"} << -1;
}

void TestTcpServer::newcomerToAFullChannelReplacesTheLinkLeastLikelyToAsk()
{
    QFETCH(QStringList, lstCrowd);
    QFETCH(int, nReplaced);
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    AnswerReads(pMgr, FIRST, arrSinks[0]);
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.MaxLinkNum = quint16(lstCrowd.size() - lstCrowd.count("+2s"));
    OpenChannels(objScope, {stPara}, arrSinks);
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);

    quint16 nTransaction = 0;
    std::vector<SocketPtr> vecLinks;
    // A socket forgets its port once closed.
    QList<quint16> lstPorts;
    for (const QString &strStep : qAsConst(lstCrowd)) {
        if (strStep == "+2s") {
            AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS);
            continue;
        }
        vecLinks.push_back(Connect(nPort));
        QVERIFY(vecLinks.back());
        lstPorts.append(vecLinks.back()->localPort());
        QTRY_COMPARE(pMgr->GetConnectedPeers(FIRST).size(), int(vecLinks.size()));
        if (strStep == "asks") {
            QByteArray objRequest = QByteArray::fromHex("0000 0000 0006 01 03 0000 0001");
            objRequest[1] = char(++nTransaction);
            vecLinks.back()->write(objRequest);
            QTRY_COMPARE(vecLinks.back()->bytesAvailable(), qint64(11));
            vecLinks.back()->readAll();
        }
    }
    SocketPtr pNewcomer = Connect(nPort);
    QVERIFY(pNewcomer);
    QTRY_COMPARE(objEvents.size(), 1);
    QCOMPARE(objEvents.first().at(1).value<LINK_EVENT_EN>(), nReplaced < 0 ? LINK_EVENT_REFUSED : LINK_EVENT_REPLACED);
    if (nReplaced < 0) {
        QTRY_COMPARE(pNewcomer->state(), QAbstractSocket::UnconnectedState);
    } else {
        QCOMPARE(objEvents.first().at(2).toString(),
                 QString("127.0.0.1:%1").arg(lstPorts.at(nReplaced)));
        QTRY_COMPARE(vecLinks.at(size_t(nReplaced))->state(), QAbstractSocket::UnconnectedState);
        vecLinks.at(size_t(nReplaced)) = std::move(pNewcomer);
    }
    // The others stay, and every one left is served.
    for (const SocketPtr &pLink : vecLinks) {
        QCOMPARE(pLink->state(), QAbstractSocket::ConnectedState);
        QByteArray objRequest = QByteArray::fromHex("0000 0000 0006 01 03 0005 0001");
        objRequest[1] = char(++nTransaction);
        pLink->write(objRequest);
        QTRY_COMPARE(pLink->bytesAvailable(), qint64(11));
        QCOMPARE(pLink->readAll().mid(9).toHex(), QByteArray("0069"));
    }
}

void TestTcpServer::requestNotWholeWithinItsBoundClosesTheLink()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0)}, arrSinks);
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);
    SocketPtr pSlow = Connect(nPort);
    SocketPtr pSteady = Connect(nPort);
    QVERIFY(pSlow && pSteady);
    QTRY_COMPARE(pMgr->GetConnectedPeers(FIRST).size(), 2);

    // The slow master's request trickles in; its bytes do not put off the
    // bound, which counts from the first.
    const QByteArray objRequest = QByteArray::fromHex("0001 0000 0006 01 03 0000 0001");
    pSlow->write(objRequest.left(3));
    QTest::qWait(100);
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS - 400);
    pSlow->write(objRequest.mid(3, 4));
    QTest::qWait(250);
    QCOMPARE(pSlow->state(), QAbstractSocket::ConnectedState);
    // Past the bound from the first byte, far within it from the last: the
    // next tick closes the link, long before the last byte's bound.
    AdvanceMonotonicClock(500);
    QTRY_COMPARE_WITH_TIMEOUT(pSlow->state(), QAbstractSocket::UnconnectedState, 1000);
    QCOMPARE(objEvents.size(), 1);
    QCOMPARE(objEvents.first().at(1).value<LINK_EVENT_EN>(), LINK_EVENT_TIMED_OUT);
    QCOMPARE(arrSinks[0].lstResults.size(), 0);

    // The other master, whose requests come whole, stays and is served.
    QCOMPARE(pSteady->state(), QAbstractSocket::ConnectedState);
    pSteady->write(objRequest);
    QTRY_COMPARE(arrSinks[0].lstResults.size(), 1);
}

void TestTcpServer::holdTimeCountsFromTheLastWholeRequest()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LinkHoldTime = 100;
    OpenChannels(objScope, {stPara}, arrSinks);
    SocketPtr pClient = Connect(nPort);
    QVERIFY(pClient);
    const QByteArray objRequest = QByteArray::fromHex("0001 0000 0006 01 03 0000 0001");
    for (int i = 1; i <= 2; ++i) {
        AdvanceMonotonicClock(60 * 1000);
        pClient->write(objRequest);
        QTRY_COMPARE(arrSinks[0].lstResults.size(), i);
    }
    // 180 s since it connected, 60 since its last request.
    AdvanceMonotonicClock(60 * 1000);
    QTest::qWait(250);
    QCOMPARE(pClient->state(), QAbstractSocket::ConnectedState);
    AdvanceMonotonicClock(41 * 1000);
    QTRY_COMPARE(pClient->state(), QAbstractSocket::UnconnectedState);
}

void TestTcpServer::unusablePortNumberFaultsChannel_data()
{
    QTest::addColumn<bool>("bTaken");
    QTest::addColumn<QString>("strLocalIP");
    QTest::addColumn<QString>("strOtherLocalIP");
    QTest::newRow("held by another listener") << true << "--" << "";
    // Port 0 would listen on a number nobody configured.
    QTest::newRow("port 0") << false << "--" << "";
    // 192.0.2.1 is kept for documentation: no machine has it.
    QTest::newRow("Local IP of no interface here") << false << "192.0.2.1" << "";
    QTest::newRow("Local IP of no interface, beside a channel on any address") << false << "192.0.2.1" << "--";
    QTest::newRow("Local IP that is no address") << false << "127.0.0" << "";
}

void TestTcpServer::unusablePortNumberFaultsChannel()
{
    QFETCH(bool, bTaken);
    QFETCH(QString, strLocalIP);
    QFETCH(QString, strOtherLocalIP);
    QTcpServer objHolder;
    QVERIFY(objHolder.listen(QHostAddress::Any, 0));
    const quint16 nPort = bTaken ? objHolder.serverPort() : strLocalIP == "--" ? 0 : peers::FreeTcpPort();
    PortMgrScope objScope;
    ResultSink arrSinks[2];
    if (!strOtherLocalIP.isEmpty()) {
        NET_LINK_PARA_S stOther = NetChannel(SECOND, 1, 2, nPort, 0);
        stOther.LocalIP = strOtherLocalIP;
        OpenChannels(objScope, {stOther}, &arrSinks[1]);
    }
    RawLog objLog(objScope.Mgr());
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LocalIP = strLocalIP;
    objScope.AddChannel(stPara);
    QVERIFY(objScope.Mgr()->RegDevice(FIRST, PORT_WORK_SLAVE, &arrSinks[0]));
    QTRY_COMPARE(objScope.Mgr()->GetPortState(FIRST), quint16(PORT_STATE_FAULT));
    // Nothing listens for it: only the other channel's socket, if any, stays.
    if (!bTaken && nPort != 0)
        QCOMPARE(peers::ListeningAddresses(nPort), strOtherLocalIP.isEmpty() ? QStringList() : QStringList{"::"});
}

void TestTcpServer::changedPortNumberMovesTheListening()
{
    const quint16 nOldPort = peers::FreeTcpPort();
    const quint16 nNewPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nOldPort, 0);
    OpenChannels(objScope, {stPara}, arrSinks);

    // Restarted with another port number, the channel leaves the old one.
    pMgr->StopPort(FIRST);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CLOSED));
    stPara.LocalPortID = nNewPort;
    objScope.AddChannel(stPara);
    QVERIFY(pMgr->LaunchPort(FIRST));
    QTRY_VERIFY(IsListening(nNewPort));
    QTRY_VERIFY(!IsListening(nOldPort));
    SocketPtr pClient = Connect(nNewPort);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));

    // Removed, it leaves nothing listening behind.
    pMgr->DisconnnectDev(FIRST, &arrSinks[0]);
    QTRY_VERIFY(!IsListening(nNewPort));
}

void TestTcpServer::listenerLivesAsLongAsItsLastChannel()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[2];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0), NetChannel(SECOND, 1, 2, nPort, 0)}, arrSinks);

    RawLog objLog(pMgr);
    pMgr->DisconnnectDev(FIRST, &arrSinks[0]);
    QVERIFY(!pMgr->IsPortExist(FIRST));
    // Until its thread has stopped it, the removed channel could still be offered a client.
    QTRY_VERIFY(objLog.States(FIRST).endsWith(PORT_STATE_CLOSED));
    SocketPtr pClient = Connect(nPort);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(SECOND), quint16(PORT_STATE_CONNECTED));

    pMgr->DisconnnectDev(SECOND, &arrSinks[1]);
    QTRY_COMPARE(pClient->state(), QAbstractSocket::UnconnectedState);
    QTRY_VERIFY(!Connect(nPort));
}

void TestTcpServer::idleClientIsDroppedAfterHoldTime()
{
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LinkHoldTime = 100000;
    OpenChannels(objScope, {stPara}, arrSinks);
    SocketPtr pClient = Connect(nPort);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));

    AdvanceMonotonicClock(qint64(100001) * 1000);
    QTRY_COMPARE(pClient->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
    SocketPtr pNext = Connect(nPort);
    QVERIFY(pNext);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
}

namespace {

// Times the port threads of this process went to sleep and woke so far.
qint64 PortThreadWakeups()
{
    qint64 nWakeups = 0;
    const QDir objTasks(QStringLiteral("/proc/self/task"));
    for (const QString &strTask : objTasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile objName(objTasks.filePath(strTask + "/comm"));
        if (!objName.open(QIODevice::ReadOnly) || !objName.readAll().startsWith("CPortThread"))
            continue;
        QFile objStatus(objTasks.filePath(strTask + "/status"));
        if (!objStatus.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
            if (objLine.startsWith("voluntary_ctxt_switches:"))
                nWakeups += objLine.mid(24).trimmed().toLongLong();
        }
    }
    return nWakeups;
}

} // namespace

void TestTcpServer::channelWithoutMasterLetsItsThreadSleep()
{
    // A slave channel no master is on has nothing to tick; its thread
    // sleeps until a master comes, whose link is then looked after again.
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LinkHoldTime = 100000;
    OpenChannels(objScope, {stPara}, arrSinks);
    // A tick or two after the start may still come.
    QTest::qWait(400);
    const qint64 nBefore = PortThreadWakeups();
    QTest::qWait(1000);
    const qint64 nWakeups = PortThreadWakeups() - nBefore;
    QVERIFY2(nWakeups <= 2, qPrintable(QString::number(nWakeups)));

    SocketPtr pClient = Connect(nPort);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
    AdvanceMonotonicClock(qint64(100001) * 1000);
    QTRY_COMPARE(pClient->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));
}

void TestTcpServer::slaveChannelAnswersMasters_data()
{
    QTest::addColumn<QString>("strMaster");
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<QString>("strFramer");

    QTest::newRow("mbpoll, Modbus TCP") << "mbpoll" << 2 << "";
    QTest::newRow("pymodbus, Modbus TCP") << "pymodbus" << 2 << "socket";
    QTest::newRow("pymodbus, asynchronous Modbus TCP channel") << "pymodbus" << 3 << "socket";
    QTest::newRow("pymodbus, RTU over TCP") << "pymodbus" << 0 << "rtu";
    QTest::newRow("pymodbus, ASCII over TCP") << "pymodbus" << 1 << "ascii";
}

void TestTcpServer::slaveChannelAnswersMasters()
{
    QFETCH(QString, strMaster);
    QFETCH(int, nTransMode);
    QFETCH(QString, strFramer);

    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    ResultSink arrSinks[1];
    AnswerReads(objScope.Mgr(), FIRST, arrSinks[0]);
    OpenChannels(objScope, {NetChannel(FIRST, 1, quint16(nTransMode), nPort, 0)}, arrSinks);

    PeerProcess objPeer;
    QList<QList<int>> lstRead;
    if (strMaster == "mbpoll") {
        QVERIFY2(objPeer.start("mbpoll", {"-m", "tcp", "-p", QString::number(nPort), "-a", "1", "-t", "4", "-0",
                                          "-r", "3", "-c", "4", "-1", "127.0.0.1"}),
                 qPrintable(objPeer.lastError()));
        QVERIFY2(objPeer.waitForEnd(10000), qPrintable(objPeer.lastError()));
        QList<int> lstValues;
        const QRegularExpression objLine(R"(\[\d+\]:\s+(-?\d+))");
        auto it = objLine.globalMatch(QString::fromLocal8Bit(objPeer.output()));
        while (it.hasNext())
            lstValues.append(it.next().captured(1).toInt());
        lstRead.append(lstValues);
        QCOMPARE(lstRead, QList<QList<int>>({{103, 104, 105, 106}}));
    } else {
        QVERIFY2(objPeer.start(peers::Python(), {peers::Script("pymodbus_net_client.py"), "--port",
                                                 QString::number(nPort), "--framer", strFramer, "--read", "3:4",
                                                 "--read", "0:2"}),
                 qPrintable(objPeer.lastError()));
        QVERIFY2(objPeer.waitForEnd(10000), qPrintable(objPeer.lastError()));
        QCOMPARE(QString::fromLocal8Bit(objPeer.output()).trimmed().split('\n'),
                 QStringList({"OK 103 104 105 106", "OK 100 101"}));
    }
    QCOMPARE(arrSinks[0].Count(LINK_RECV_OK), strMaster == "mbpoll" ? 1 : 2);
}

void TestTcpServer::clientLeavingFreesTheChannel_data()
{
    QTest::addColumn<bool>("bReset");
    QTest::newRow("client closes") << false;
    QTest::newRow("client resets") << true;
}

void TestTcpServer::clientLeavingFreesTheChannel()
{
    QFETCH(bool, bReset);
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0)}, arrSinks);

    SocketPtr pClient = Connect(nPort);
    QVERIFY(pClient);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
    if (bReset) {
        const linger stLinger{1, 0};
        QVERIFY(::setsockopt(int(pClient->socketDescriptor()), SOL_SOCKET, SO_LINGER, &stLinger,
                             sizeof(stLinger)) == 0);
        pClient->abort();
    } else {
        pClient->disconnectFromHost();
    }
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTING));

    // The next client is served.
    SocketPtr pNext = Connect(nPort);
    QVERIFY(pNext);
    QTRY_COMPARE(pMgr->GetPortState(FIRST), quint16(PORT_STATE_CONNECTED));
    pNext->write(QByteArray::fromHex("0007 0000 0006 01 03 0000 0001"));
    QTRY_COMPARE(arrSinks[0].lstResults.size(), 1);
    QCOMPARE(arrSinks[0].lstResults.first().nSN, quint16(7));
}

void TestTcpServer::linkDeliversWhatTheSystemRefusedInOrder_data()
{
    QTest::addColumn<QString>("strEnd");
    QTest::newRow("link stays open") << "open";
    QTest::newRow("link closed in order") << "close";
    // A client that ended its sending still reads its answers.
    QTest::newRow("link closed after the peer ended its sending") << "peer ended";
    QTest::newRow("link aborted") << "abort";
}

void TestTcpServer::linkDeliversWhatTheSystemRefusedInOrder()
{
    QFETCH(QString, strEnd);
    SocketPair stPair;
    QVERIFY(stPair.Connect(4096, 4096));
    QPointer<CTcpLink> pLink = new CTcpLink(stPair.TakeServer());
    QVERIFY(pLink->IsValid());
    pLink->StartWatching();
    qint64 nTaken = 0;
    connect(pLink.data(), &CTcpLink::siBytesTaken, this, [&nTaken](qint64 nBytes) { nTaken += nBytes; });

    // Written in answer-sized pieces while the client reads nothing.
    const QByteArray objAll = Pattern(256 * 1024);
    for (int i = 0; i < objAll.size(); i += 4096)
        QVERIFY(pLink->Write(objAll.mid(i, 4096)));
    const qint64 nKept = pLink->UnsentBytes();
    QVERIFY2(nKept > 0, "the system took everything; the buffers are not small");

    if (strEnd == "peer ended") {
        QCOMPARE(::shutdown(stPair.nClient, SHUT_WR), 0);
        char cByte = 0;
        QTRY_COMPARE(pLink->Read(&cByte, 1), qint64(-1));
        QVERIFY(!pLink->IsConnected());
    }
    if (strEnd == "close" || strEnd == "peer ended")
        pLink->Close();
    else if (strEnd == "abort")
        pLink->Abort();
    const Received stGot = Drain(stPair.nClient, strEnd == "open" ? objAll.size() : -1);
    QCOMPARE(stGot.nError, 0);

    if (strEnd == "abort") {
        // What the system had taken arrives; what the link kept is dropped.
        QVERIFY(stGot.bEnded);
        QCOMPARE(stGot.objBytes.size(), objAll.size() - int(nKept));
        QVERIFY(stGot.objBytes == objAll.left(stGot.objBytes.size()));
        QTRY_VERIFY(pLink.isNull());
        return;
    }
    QCOMPARE(stGot.objBytes.size(), objAll.size());
    QVERIFY(stGot.objBytes == objAll);
    if (strEnd != "open") {
        // Every unsent byte went before the orderly end, and the link let go of itself.
        QVERIFY(stGot.bEnded);
        QTRY_VERIFY(pLink.isNull());
        return;
    }
    QTRY_COMPARE(nTaken, nKept);
    QCOMPARE(pLink->UnsentBytes(), qint64(0));
    QVERIFY(pLink->IsConnected());
    delete pLink;
}

void TestTcpServer::answersKeepTheirOrderWhileThePeerReadsSlowly_data()
{
    // What the peer takes, after every so many answers of 260 bytes.
    QTest::addColumn<int>("nReadEach");
    QTest::addColumn<int>("nAnswersBetween");
    QTest::newRow("peer far behind") << 100 << 1;
    QTest::newRow("peer nearly keeping pace") << 250 << 1;
    QTest::newRow("peer reading in bursts") << 1500 << 8;
}

void TestTcpServer::answersKeepTheirOrderWhileThePeerReadsSlowly()
{
    // A master that reads its answers slowly while the slave keeps answering:
    // whenever the peer makes room, the next answer is written before the
    // event loop has sent what the link keeps. It must queue behind those
    // bytes, not go out at once and overtake them.
    QFETCH(int, nReadEach);
    QFETCH(int, nAnswersBetween);
    SocketPair stPair;
    QVERIFY(stPair.Connect(4096, 4096));
    std::unique_ptr<CTcpLink> pLink(new CTcpLink(stPair.TakeServer()));
    QVERIFY(pLink->IsValid());
    pLink->StartWatching();

    constexpr int ANSWERS = 600;
    constexpr int ANSWER_SIZE = 260;
    // Each answer carries its number where a Modbus TCP answer has its transaction id.
    const auto fnAnswer = [](int nNumber) {
        QByteArray objAnswer(ANSWER_SIZE, char(nNumber % 251));
        objAnswer[0] = char(nNumber >> 8);
        objAnswer[1] = char(nNumber & 0xFF);
        return objAnswer;
    };
    QByteArray objSent;
    QByteArray objGot;
    QByteArray objChunk(nReadEach, Qt::Uninitialized);
    bool bKept = false;
    for (int n = 0; n < ANSWERS; ++n) {
        const ssize_t nRead = n % nAnswersBetween == 0
                                  ? ::recv(stPair.nClient, objChunk.data(), size_t(nReadEach), MSG_DONTWAIT)
                                  : 0;
        if (nRead > 0)
            objGot.append(objChunk.constData(), int(nRead));
        const QByteArray objAnswer = fnAnswer(n);
        QVERIFY(pLink->Write(objAnswer));
        objSent += objAnswer;
        bKept = bKept || pLink->UnsentBytes() > 0;
        QCoreApplication::processEvents();
    }
    QVERIFY2(bKept, "the system took everything; the buffers are not small");
    objGot += Drain(stPair.nClient, objSent.size() - objGot.size()).objBytes;

    QCOMPARE(objGot.size(), objSent.size());
    for (int nAt = 0; nAt < objGot.size(); nAt += ANSWER_SIZE) {
        const int nExpected = nAt / ANSWER_SIZE;
        const int nFound = (quint8(objGot.at(nAt)) << 8) | quint8(objGot.at(nAt + 1));
        QVERIFY2(objGot.mid(nAt, ANSWER_SIZE) == objSent.mid(nAt, ANSWER_SIZE),
                 qPrintable(QString("answer %1 expected at byte %2, answer %3 found").arg(nExpected).arg(nAt).arg(nFound)));
    }
    QTRY_COMPARE(pLink->UnsentBytes(), qint64(0));
}

void TestTcpServer::linkSeesThePeersEnd_data()
{
    QTest::addColumn<QByteArray>("objSent");
    QTest::addColumn<bool>("bReset");
    QTest::addColumn<bool>("bHeldBack");

    const QByteArray objRequest = QByteArray::fromHex("0001 0000 0006 01 03 0000 000a");
    QTest::newRow("peer closes") << QByteArray() << false << false;
    QTest::newRow("peer closes right after a request") << objRequest << false << false;
    QTest::newRow("peer resets") << QByteArray() << true << false;
    // Nobody reads: the failed sending of what waits must tell.
    QTest::newRow("peer resets while the reader is held back and answers wait") << QByteArray() << true << true;
}

void TestTcpServer::linkSeesThePeersEnd()
{
    QFETCH(QByteArray, objSent);
    QFETCH(bool, bReset);
    QFETCH(bool, bHeldBack);
    SocketPair stPair;
    QVERIFY(stPair.Connect(4096, 4096));
    std::unique_ptr<CTcpLink> pLink(new CTcpLink(stPair.TakeServer()));
    pLink->StartWatching();
    QByteArray objRead;
    bool bEnded = false;
    int nBroken = 0;
    connect(pLink.get(), &CTcpLink::siBroken, this, [&nBroken] { ++nBroken; });
    connect(pLink.get(), &CTcpLink::siReadable, this, [&] {
        char arrBuffer[64];
        qint64 nRead = 0;
        while ((nRead = pLink->Read(arrBuffer, sizeof(arrBuffer))) > 0)
            objRead.append(arrBuffer, int(nRead));
        bEnded = bEnded || nRead < 0;
    });
    if (bHeldBack) {
        pLink->WatchReads(false);
        const QByteArray objAnswers = Pattern(256 * 1024);
        QVERIFY(pLink->Write(objAnswers));
        QVERIFY(pLink->UnsentBytes() > 0);
    }

    QVERIFY(::send(stPair.nClient, objSent.constData(), size_t(objSent.size()), MSG_NOSIGNAL) == objSent.size());
    if (bReset)
        stPair.ResetClient();
    else
        stPair.CloseClient();

    if (bHeldBack) {
        QTRY_COMPARE(nBroken, 1);
        QCOMPARE(pLink->UnsentBytes(), qint64(0));
    } else {
        QTRY_VERIFY(bEnded);
        QCOMPARE(nBroken, 0);
        QCOMPARE(objRead, objSent);
    }
    QVERIFY(!pLink->IsConnected());
    char cByte = 0;
    QCOMPARE(pLink->Read(&cByte, 1), qint64(-1));
}

namespace {

// Who took each read of a link, and the reader a first one puts in its place.
struct READER_LOG_S
{
    CTcpLink *pLink = nullptr;
    QStringList lstTaken;
    QString strNext;                 // "plain", "function", "none" or empty: stays
    QByteArray objRead;

    void Take(const QString &strWho);
    void SetReader(const QString &strWho);
};

void PlainReader(void *pLog)
{
    static_cast<READER_LOG_S *>(pLog)->Take(QStringLiteral("plain"));
}

void READER_LOG_S::Take(const QString &strWho)
{
    char arrBuffer[64];
    qint64 nRead = 0;
    while ((nRead = pLink->Read(arrBuffer, sizeof(arrBuffer))) > 0)
        objRead.append(arrBuffer, int(nRead));
    lstTaken << strWho;
    if (!strNext.isEmpty()) {
        const QString strNew = strNext;
        strNext.clear();
        SetReader(strNew);
    }
}

void READER_LOG_S::SetReader(const QString &strWho)
{
    if (strWho == "plain")
        pLink->SetReader(&PlainReader, this);
    else if (strWho == "function")
        pLink->SetReader([this] { Take(QStringLiteral("function")); });
    else
        pLink->SetReader(nullptr);
}

} // namespace

// The link hands what it reads to its reader, a plain function or a
// function object, or tells by its signal when it has none; a reader set
// while one runs takes over from the next read on.
void TestTcpServer::linkHandsWhatItReadsToItsReader_data()
{
    QTest::addColumn<QString>("strFirst");
    QTest::addColumn<QString>("strNext");
    QTest::addColumn<QStringList>("lstTaken");
    QTest::newRow("no reader") << "none" << "" << QStringList {"signal", "signal"};
    QTest::newRow("plain function reader") << "plain" << "" << QStringList {"plain", "plain"};
    QTest::newRow("function reader") << "function" << "" << QStringList {"function", "function"};
    QTest::newRow("plain reader hands over to a function reader")
        << "plain" << "function" << QStringList {"plain", "function"};
    QTest::newRow("function reader hands over to a plain reader")
        << "function" << "plain" << QStringList {"function", "plain"};
    QTest::newRow("plain reader lets the link go") << "plain" << "none" << QStringList {"plain", "signal"};
    QTest::newRow("function reader lets the link go") << "function" << "none" << QStringList {"function", "signal"};
}

void TestTcpServer::linkHandsWhatItReadsToItsReader()
{
    QFETCH(QString, strFirst);
    QFETCH(QString, strNext);
    QFETCH(QStringList, lstTaken);
    SocketPair stPair;
    QVERIFY(stPair.Connect(0, 0));
    std::unique_ptr<CTcpLink> pLink(new CTcpLink(stPair.TakeServer()));
    READER_LOG_S stLog;
    stLog.pLink = pLink.get();
    stLog.strNext = strNext;
    connect(pLink.get(), &CTcpLink::siReadable, this, [&stLog] { stLog.Take(QStringLiteral("signal")); });
    stLog.SetReader(strFirst);
    pLink->StartWatching();

    const QByteArray objSent = QByteArray::fromHex("0001 0000 0006 01 03 0000 000a");
    for (int n = 1; n <= 2; ++n) {
        QCOMPARE(::send(stPair.nClient, objSent.constData(), size_t(objSent.size()), MSG_NOSIGNAL),
                 ssize_t(objSent.size()));
        QTRY_COMPARE(stLog.lstTaken.size(), n);
    }
    QCOMPARE(stLog.lstTaken, lstTaken);
    QCOMPARE(stLog.objRead, objSent + objSent);
}

namespace {

// A slave answering every read in the port's thread, as a simulated slave
// with nothing to forward does: register i holds i.
class InPortReads : public CSlaveAnswerer
{
public:
    bool AnswersInPort() const override { return true; }
    bool RegisteredOn(const QString &) const override { return true; }
    bool Concerns(quint8 nUnit, bool) const override { return nUnit == 1; }
    bool AnswerInPort(const QString &, const LINK_RECV_DATA_S &stReq, LINK_SEND_DATA_S &stAnswer,
                      bool &bHasAnswer) override
    {
        const int nCount = stReq.objData.size() >= 4 ? (quint8(stReq.objData[2]) << 8) | quint8(stReq.objData[3]) : 0;
        stAnswer.nSN = stReq.nSN;
        stAnswer.nAddr = stReq.nAddr;
        stAnswer.nFuncCode = stReq.nFuncCode;
        stAnswer.nLinkID = stReq.nLinkID;
        stAnswer.objData = QByteArray(1, char(2 * nCount));
        for (int i = 0; i < nCount; ++i)
            stAnswer.objData.append(char(0)).append(char(i));
        bHasAnswer = true;
        return true;
    }
};

// A master on a socket of its own that sends each read as soon as the
// answer before it is in; the number of answers that came back whole.
int PollBackToBack(quint16 nPort, int nRequests)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int nAnswered = 0;
    if (::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0) {
        for (int nReq = 0; nReq < nRequests; ++nReq) {
            const char arrRequest[] = {char(nReq >> 8), char(nReq), 0, 0, 0, 6, 1, 3, 0, 0, 0, 2};
            if (::send(nFd, arrRequest, sizeof(arrRequest), MSG_NOSIGNAL) != qint64(sizeof(arrRequest)))
                break;
            // Header, function code, byte count, two registers.
            char arrAnswer[13];
            int nGot = 0;
            while (nGot < int(sizeof(arrAnswer))) {
                const ssize_t nRead = ::recv(nFd, arrAnswer + nGot, sizeof(arrAnswer) - nGot, 0);
                if (nRead <= 0)
                    break;
                nGot += int(nRead);
            }
            if (nGot != int(sizeof(arrAnswer)) || arrAnswer[0] != char(nReq >> 8) || arrAnswer[1] != char(nReq)
                || arrAnswer[12] != 1)
                break;
            ++nAnswered;
        }
    }
    ::close(nFd);
    return nAnswered;
}

} // namespace

void TestTcpServer::slaveChannelAnswersAMasterPollingBackToBack()
{
    // A master that asks again as soon as each answer is in gets every
    // answer whole and in order from the port's thread.
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    ResultSink arrSinks[1];
    OpenChannels(objScope, {NetChannel(FIRST, 1, 2, nPort, 0)}, arrSinks);
    objScope.Mgr()->SetSlaveAnswerer(FIRST, &arrSinks[0], std::make_shared<InPortReads>());

    constexpr int REQUESTS = 2000;
    std::atomic<int> nAnswered{-1};
    std::thread objMaster([&] { nAnswered = PollBackToBack(nPort, REQUESTS); });
    QTRY_VERIFY_WITH_TIMEOUT(nAnswered >= 0, 60000);
    objMaster.join();
    QCOMPARE(int(nAnswered), REQUESTS);
    // Every request went the port's way, none to the devices.
    QCOMPARE(arrSinks[0].Count(LINK_RECV_OK), 0);
}

namespace {

// Sends what the system takes within a second; the bytes sent.
qint64 SendWithinASecond(int nFd, const QByteArray &objBytes)
{
    QElapsedTimer objClock;
    objClock.start();
    qint64 nSent = 0;
    while (nSent < objBytes.size() && objClock.elapsed() < 1000) {
        const ssize_t nDone = ::send(nFd, objBytes.constData() + nSent, size_t(objBytes.size() - nSent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nDone > 0) {
            nSent += nDone;
            continue;
        }
        if (nDone < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        pollfd stPoll{nFd, POLLOUT, 0};
        ::poll(&stPoll, 1, 10);
    }
    return nSent;
}

} // namespace

void TestTcpServer::linkWatchesFireAfterTheTickSlept_data()
{
    // What the master does once the thread's tick has gone to sleep, and
    // how far the monotonic clock is then moved on.
    QTest::addColumn<QString>("strMaster");
    QTest::addColumn<qint64>("nAdvanceMs");
    // A hold time of 2 s, in real time; far longer in the other rows.
    QTest::newRow("quiet past its hold time") << "quiet" << qint64(0);
    QTest::newRow("request begun and never whole") << "partial" << CPortBase::PARTIAL_REQUEST_MS + 100;
    QTest::newRow("answers never taken, requests held back") << "flood" << CPortBase::UNSENT_STALL_MS + 1000;
    // Each request read on its own: reading stops with none left unparsed.
    QTest::newRow("answers never taken, one request at a time")
        << "trickle" << CPortBase::UNSENT_STALL_MS + 1000;
}

void TestTcpServer::linkWatchesFireAfterTheTickSlept()
{
    // A master polling whole requests leaves nothing for the thread's tick,
    // which sleeps; whatever the link needs the tick or the hold time for
    // later still happens.
    QFETCH(QString, strMaster);
    QFETCH(qint64, nAdvanceMs);
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LinkHoldTime = strMaster == "quiet" ? 2 : 100000;
    OpenChannels(objScope, {stPara}, arrSinks);
    pMgr->SetSlaveAnswerer(FIRST, &arrSinks[0], std::make_shared<InPortReads>());
    QSignalSpy objEvents(pMgr, &CPortMgr::siLinkEvent);
    // A master with a small receive buffer, which the test writes to and never reads from.
    const int nFd = mbapclient::ConnectTo(nPort, 4096);
    QVERIFY(nFd >= 0);
    const auto closeClient = qScopeGuard([nFd] { ::close(nFd); });
    QTRY_COMPARE(pMgr->GetConnectedPeers(FIRST).size(), 1);
    const QByteArray objRequest = QByteArray::fromHex("0001 0000 0006 01 03 0000 0001");
    QCOMPARE(SendWithinASecond(nFd, objRequest), qint64(objRequest.size()));
    QCOMPARE(Drain(nFd, 11).objBytes.size(), 11);

    // A tick or two after the answer may still come; then the thread sleeps.
    QTest::qWait(300);
    const qint64 nBefore = PortThreadWakeups();
    QTest::qWait(500);
    const qint64 nWakeups = PortThreadWakeups() - nBefore;
    QVERIFY2(nWakeups <= 2, qPrintable(QString::number(nWakeups)));

    if (strMaster == "partial") {
        QCOMPARE(SendWithinASecond(nFd, objRequest.left(5)), qint64(5));
    } else if (strMaster == "flood") {
        // Reads of 125 registers: more answer bytes than the system's
        // buffers and the link keep for a master that reads none of them;
        // the channel stops reading, and the system then the sending.
        QByteArray objFlood;
        for (int i = 0; i < 40000; ++i)
            objFlood += QByteArray::fromHex("0002 0000 0006 01 03 0000 007D");
        QVERIFY(SendWithinASecond(nFd, objFlood) > 0);
    } else if (strMaster == "trickle") {
        // Until the system takes no more: the channel has stopped reading.
        const QByteArray objRead = QByteArray::fromHex("0002 0000 0006 01 03 0000 007D");
        QElapsedTimer objClock;
        objClock.start();
        while (objClock.elapsed() < 3000
               && ::send(nFd, objRead.constData(), size_t(objRead.size()), MSG_NOSIGNAL | MSG_DONTWAIT) > 0)
            ::usleep(20);
    }
    QTest::qWait(500);
    QCOMPARE(pMgr->GetConnectedPeers(FIRST).size(), 1);
    AdvanceMonotonicClock(nAdvanceMs);
    QTRY_COMPARE_WITH_TIMEOUT(pMgr->GetConnectedPeers(FIRST).size(), 0, 3000);
    QTRY_COMPARE(objEvents.size(), 1);
    QCOMPARE(objEvents.first().at(1).value<LINK_EVENT_EN>(), LINK_EVENT_TIMED_OUT);
}

void TestTcpServer::noHoldTimeStillWaitsForTheFirstRequest()
{
    // A hold time of 0 drops a link at its first look without a request;
    // on a channel whose tick sleeps that look comes no sooner than a tick
    // after the master connected, so a master that asks at once is answered.
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    ResultSink arrSinks[1];
    NET_LINK_PARA_S stPara = NetChannel(FIRST, 1, 2, nPort, 0);
    stPara.LinkHoldTime = 0;
    OpenChannels(objScope, {stPara}, arrSinks);
    pMgr->SetSlaveAnswerer(FIRST, &arrSinks[0], std::make_shared<InPortReads>());
    // The thread's tick, still running from the start, would look at the
    // link at its next turn, however soon: it sleeps first.
    QTest::qWait(400);
    const QByteArray objRequest = QByteArray::fromHex("0001 0000 0006 01 03 0000 0001");
    // A request that went out later than the tick (this process held up
    // under load) proves nothing either way: the master tries again.
    bool bAnswered = false;
    for (int nTry = 0; nTry < 5 && !bAnswered; ++nTry) {
        QElapsedTimer objClock;
        objClock.start();
        const int nFd = mbapclient::ConnectTo(nPort, 4096);
        QVERIFY(nFd >= 0);
        const auto closeClient = qScopeGuard([nFd] { ::close(nFd); });
        ::usleep(30 * 1000);
        const qint64 nSentAfterMs = objClock.elapsed();
        QCOMPARE(SendWithinASecond(nFd, objRequest), qint64(objRequest.size()));
        bAnswered = Drain(nFd, 11).objBytes.size() == 11;
        if (!bAnswered && nSentAfterMs < CPortThread::TICK_MS - 20)
            QFAIL(qPrintable(QString("dropped before its first request, sent after %1 ms").arg(nSentAfterMs)));
    }
    QVERIFY(bAnswered);
}

QTEST_GUILESS_MAIN(TestTcpServer)
#include "tst_tcpserver.moc"

// Network channels as a Modbus master, through the port manager and its
// port threads: TCP against pymodbus in every framing, the asynchronous
// window against a scripted server, bad replies, a peer that goes away, the
// reconnect and long link timers of the TCP client, its session key, and
// UDP with its sender check.

#include "netfixture.h"
#include "scriptedserver.h"

#include "app/elapsedclock.h"
#include "support/peerprocess.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Most tests reuse this name and rely on PortMgrScope to remove the channel at the end. Tests that
// count condensed log lines take names of their own instead.
const QString CHANNEL = QStringLiteral("NET001");

// Log lines come from the port threads as well.
QMutex g_objMessagesMutex;
QStringList g_lstMessages;

// While installed, this takes the place of Qt's own handler, so lines are collected and not
// printed. Whoever reads or clears g_lstMessages has to hold the same mutex.
void CaptureMessage(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    QMutexLocker objLock(&g_objMessagesMutex);
    g_lstMessages.append(strMsg);
}

// The function passed to start looks for READY in the server's output, the sign that a channel may
// now connect. The framer name goes to the script unchanged.
bool StartPymodbus(PeerProcess &objPeer, quint16 nPort, const QString &strFramer, bool bUdp)
{
    QStringList lstArgs{peers::Script("pymodbus_net_server.py"), "--port", QString::number(nPort),
                        "--framer", strFramer};
    if (bUdp)
        lstArgs << "--udp";
    return objPeer.start(peers::Python(), lstArgs, [&objPeer]() { return objPeer.output().contains("READY"); });
}

// Runs the batch and waits until every request has its result.
void RunBatch(CPortMgr *pMgr, ResultSink &objSink, const QList<LINK_SEND_DATA_S> &lstBatch, int nWaitMs = 10000)
{
    // Counting from the results already there lets a test run several batches on one sink. On a
    // time-out the macro records the failure and returns from this helper only, not from the test
    // that called it.
    const int nBefore = objSink.lstResults.size();
    pMgr->SendData(CHANNEL, lstBatch, false);
    QTRY_COMPARE_WITH_TIMEOUT(objSink.lstResults.size(), nBefore + lstBatch.size(), nWaitMs);
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot with the same name and
// the suffix _data. The scripted servers and sinks live in the test's thread, so they are served
// only while that thread runs its event loop, which the QTRY macros and qWait do. A plain blocking
// wait would leave a ScriptedServer silent.
class TestNetMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void masterTalksToIndependentServers_data();
    void masterTalksToIndependentServers();
    void asyncWindowBoundsRequestsInFlightAndMatchesAnyOrder_data();
    void asyncWindowBoundsRequestsInFlightAndMatchesAnyOrder();
    void requestsQueuedWhileTheWindowIsFullFollowAsSlotsFree();
    void windowResultsGoOverTogetherAndInTime();
    void strayRepliesAreLoggedAndTricklingReplyIsKept_data();
    void strayRepliesAreLoggedAndTricklingReplyIsKept();
    void exceptionWithoutItsCodeIsAFrameError_data();
    void exceptionWithoutItsCodeIsAFrameError();
    void answersOfAnotherUnitOrByteCountAreBadFrames_data();
    void answersOfAnotherUnitOrByteCountAreBadFrames();
    void brokenLinkIsLoggedCondensed();
    void unansweredRequestsAreResentThenTimedOut_data();
    void unansweredRequestsAreResentThenTimedOut();
    void peerClosingMidFrameIsReportedAndLinkReturns();
    void tcpClientRetriesEveryTwoSecondsWhileRefused();
    void tcpClientConnectsFromItsLocalAddress_data();
    void tcpClientConnectsFromItsLocalAddress();
    void linkTimersFireAfterLongLimits_data();
    void linkTimersFireAfterLongLimits();
    void sessionKeyIsSentOnConnectAndNeverLogged_data();
    void sessionKeyIsSentOnConnectAndNeverLogged();
    void udpTakesRepliesOnlyFromItsPeer();
    void udpWithHostNameFailsEverySend();
    void udpBindFailureFaultsChannel();
};

void TestNetMaster::initTestCase()
{
    // Qt Test calls this slot once before the first test, so the registration is done before any
    // channel here is opened.
    RegisterRuntimeMetaTypes();
}

// As the row names show, mode 0 is RTU, 1 ASCII, 2 MBAP and 3 asynchronous MBAP, and character
// type 1 is lower-case ASCII. The framer is empty for libmodbus because only the pymodbus branch
// uses it.
void TestNetMaster::masterTalksToIndependentServers_data()
{
    QTest::addColumn<QString>("strPeer");
    QTest::addColumn<QString>("strFramer");
    QTest::addColumn<bool>("bUdp");
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<int>("nCharType");

    QTest::newRow("libmodbus tcp-mbap") << "libmodbus" << "" << false << 2 << 0;
    QTest::newRow("libmodbus tcp-mbap-async") << "libmodbus" << "" << false << 3 << 0;
    QTest::newRow("pymodbus tcp-mbap") << "pymodbus" << "socket" << false << 2 << 0;
    QTest::newRow("pymodbus tcp-mbap-async") << "pymodbus" << "socket" << false << 3 << 0;
    QTest::newRow("pymodbus tcp-rtu") << "pymodbus" << "rtu" << false << 0 << 0;
    QTest::newRow("pymodbus tcp-ascii") << "pymodbus" << "ascii" << false << 1 << 0;
    QTest::newRow("pymodbus tcp-ascii-lower-case") << "pymodbus" << "ascii" << false << 1 << 1;
    QTest::newRow("pymodbus udp-mbap") << "pymodbus" << "socket" << true << 2 << 0;
    QTest::newRow("pymodbus udp-mbap-async") << "pymodbus" << "socket" << true << 3 << 0;
}

void TestNetMaster::masterTalksToIndependentServers()
{
    QFETCH(QString, strPeer);
    QFETCH(QString, strFramer);
    QFETCH(bool, bUdp);
    QFETCH(int, nTransMode);
    QFETCH(int, nCharType);

    // TCP and UDP have separate port spaces, so the free port has to be sought in the protocol
    // that the server will use.
    const quint16 nPort = bUdp ? peers::FreeUdpPort() : peers::FreeTcpPort();
    PeerProcess objPeer;
    if (strPeer == "libmodbus") {
        QVERIFY2(peers::StartModbusTcpServer(objPeer, nPort),
                 qPrintable(objPeer.lastError()));
    } else {
        QVERIFY2(StartPymodbus(objPeer, nPort, strFramer, bUdp), qPrintable(objPeer.lastError()));
    }

    PortMgrScope objScope;
    ResultSink objSink;
    // Link mode 2 is the UDP channel and 0 the TCP client. The UDP channel gets a local port of
    // its own, while the TCP client is given 0.
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, bUdp ? 2 : 0, quint16(nTransMode), bUdp ? peers::FreeUdpPort() : 0, nPort);
    stPara.CharType = quint16(nCharType);
    QVERIFY(objScope.ConnectMaster(stPara, &objSink));

    // The order matters: request 4 reads back register 5, which request 3 writes, so it sees 1234
    // only if the write was served first. Request 5 reads a register that the servers refuse,
    // which leaves five good results out of six.
    RunBatch(objScope.Mgr(), objSink,
             {ReadRequest(1, 3, 0, 4), ReadRequest(2, 4, 2, 2), WriteRegisterRequest(3, 5, 1234),
              ReadRequest(4, 3, 5, 1), ReadRequest(5, 3, 3000, 1), ReadRequest(6, 2, 0, 3)});

    // Holding register i holds 10 * i on the pymodbus server, i on the libmodbus one.
    const quint16 nStep = strPeer == "libmodbus" ? 1 : 10;
    QCOMPARE(objSink.Count(LINK_RECV_OK), 5);
    // With step 10 the four registers from 0 are 0, 10, 20 and 30; with step 1 they are 0, 1, 2
    // and 3.
    QCOMPARE(RegisterValues(objSink.FindSN(1)->objData), QList<quint16>({0, nStep, quint16(2 * nStep), quint16(3 * nStep)}));
    QCOMPARE(RegisterValues(objSink.FindSN(2)->objData), QList<quint16>({1002, 1003}));
    QCOMPARE(objSink.FindSN(3)->enResult, LINK_RECV_OK);
    QCOMPARE(RegisterValues(objSink.FindSN(4)->objData), QList<quint16>({1234}));
    QCOMPARE(objSink.FindSN(5)->enResult, LINK_RECV_ERR_REPLY);
    // For an exception reply the result carries only the exception code, here 02, without the
    // function code.
    QCOMPARE(objSink.FindSN(5)->objData, QByteArray::fromHex("02"));
    // Discrete inputs 0..2 are 0, 1, 0.
    QCOMPARE(objSink.FindSN(6)->objData, QByteArray::fromHex("0102"));
}

// With windows 15 and 4 the request count is no multiple of the window: 40 is 2 * 15 + 10 and 23
// is 5 * 4 + 3. The last group therefore cannot fill the window and is answered only through the
// quiet timer.
void TestNetMaster::asyncWindowBoundsRequestsInFlightAndMatchesAnyOrder_data()
{
    QTest::addColumn<int>("nWindow");
    QTest::addColumn<int>("nMinInterval");
    QTest::addColumn<int>("nRequests");

    QTest::newRow("window 15, no gap") << 15 << 0 << 40;
    QTest::newRow("window 15, gap 5 ms") << 15 << 5 << 40;
    QTest::newRow("window 4, no gap") << 4 << 0 << 23;
    QTest::newRow("window 1") << 1 << 0 << 5;
    QTest::newRow("window 0 acts as 1") << 0 << 0 << 3;
}

void TestNetMaster::asyncWindowBoundsRequestsInFlightAndMatchesAnyOrder()
{
    QFETCH(int, nWindow);
    QFETCH(int, nMinInterval);
    QFETCH(int, nRequests);

    // The server holds the requests until the window is full, or until no
    // more came for a while, then answers them last first.
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    QList<MbapRequest> lstHeld;
    QTimer objQuiet;
    objQuiet.setSingleShot(true);
    // Each request that leaves the window unfilled starts these 150 ms anew. They stay far below
    // the 5000 ms time-out of the requests, so holding the replies back causes no resend.
    objQuiet.setInterval(150);
    const auto answerHeld = [&]() {
        objQuiet.stop();
        while (!lstHeld.isEmpty()) {
            // Taking from the end turns held requests 0, 1, 2, 3 into replies 3, 2, 1, 0. The
            // channel can assign them correctly only by their transaction id, not by their order.
            const MbapRequest stRequest = lstHeld.takeLast();
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
        }
    };
    connect(&objQuiet, &QTimer::timeout, this, answerHeld);
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        lstHeld.append(stRequest);
        // A window of 0 has to be treated as 1 here too, since the channel sends one request and
        // then waits for its reply.
        if (lstHeld.size() >= qMax(1, nWindow))
            answerHeld();
        else
            objQuiet.start();
    };

    // Declared after the server and its callbacks, so it is destroyed before them and the channel
    // is removed while the server still exists.
    PortMgrScope objScope;
    ResultSink objSink;
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 0, 3, 0, objServer.Port());
    stPara.MaxAsynNum = quint16(nWindow);
    stPara.mintv = quint32(nMinInterval);
    QVERIFY(objScope.ConnectMaster(stPara, &objSink));

    QList<LINK_SEND_DATA_S> lstBatch;
    // Serial number and start address are both i, and the server echoes the start address as the
    // register value. A result whose value differs from its nSN was thus matched to the wrong
    // request.
    for (int i = 0; i < nRequests; ++i)
        lstBatch.append(ReadRequest(quint16(i), 3, quint16(i), 1, 5000));
    RunBatch(objScope.Mgr(), objSink, lstBatch);

    // Equality checks both sides: the channel never had more requests out than the window allows,
    // and it did use the window in full.
    QCOMPARE(objServer.nMaxOutstanding, qMin(qMax(1, nWindow), nRequests));
    QCOMPARE(objSink.Count(LINK_RECV_OK), nRequests);
    for (const LINK_RECV_DATA_S &stResult : qAsConst(objSink.lstResults))
        QCOMPARE(RegisterValues(stResult.objData), QList<quint16>({stResult.nSN}));
}

namespace {

// A scripted server that echoes the first requests it gets and keeps the
// rest unanswered until released; it answers every request after that.
class HoldingServer
{
public:
    // The callback captures this and runs for as long as objServer lives, so the object has to
    // stay where it was built. With nAnsweredFirst 0 even the first request is kept.
    explicit HoldingServer(int nAnsweredFirst = 0) : m_nAnswerLeft(nAnsweredFirst)
    {
        objServer.fnOnRequest = [this](const MbapRequest &stRequest) {
            // The counter is tested before it is lowered: starting from 1, the first request sees
            // 1 and is answered, the second sees 0 and is kept. Once m_bHold is false the counter
            // is no longer touched.
            if (m_bHold && m_nAnswerLeft-- <= 0) {
                lstHeld.append(stRequest);
                return;
            }
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
        };
    }

    // Answers what it kept, in order, and holds nothing more.
    void Release()
    {
        // From here on the callback answers new requests directly and lstHeld no longer grows. The
        // list is not emptied, so a second call would answer the same requests again.
        m_bHold = false;
        for (const MbapRequest &stRequest : qAsConst(lstHeld))
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
    }

    ScriptedServer objServer;
    QList<MbapRequest> lstHeld;

private:
    bool m_bHold = true;
    // Falls with each request while holding and goes on below zero; only a value above zero lets a
    // request through.
    int m_nAnswerLeft = 0;
};

// A master channel to the server asking asynchronously, nWindow requests out at most.
bool ConnectWindow(PortMgrScope &objScope, ResultSink &objSink, quint16 nPort, quint16 nWindow)
{
    // Transmission mode 3 is the asynchronous one; in mode 2 the channel has one request out at a
    // time.
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 0, 3, 0, nPort);
    stPara.MaxAsynNum = nWindow;
    return objScope.ConnectMaster(stPara, &objSink);
}

} // namespace

void TestNetMaster::requestsQueuedWhileTheWindowIsFullFollowAsSlotsFree()
{
    // A full window takes its next requests by itself as replies free its
    // slots: requests the devices queue meanwhile, one call each from
    // another thread, do not wake the port, and none of them is left behind.
    HoldingServer objHolding;
    ScriptedServer &objServer = objHolding.objServer;
    const QList<MbapRequest> &lstHeld = objHolding.lstHeld;
    QVERIFY(objServer.Listen());

    PortMgrScope objScope;
    ResultSink objSink;
    QVERIFY(ConnectWindow(objScope, objSink, objServer.Port(), 4));

    QList<LINK_SEND_DATA_S> lstFirst;
    for (quint16 i = 0; i < 4; ++i)
        lstFirst.append(ReadRequest(i, 3, i, 1, 5000));
    objScope.Mgr()->SendData(CHANNEL, lstFirst, false);
    // The window has to be known full before more is queued; otherwise some of the later requests
    // could still find a free slot and the check for 4 below would mean nothing.
    QTRY_COMPARE(lstHeld.size(), 4);
    for (quint16 i = 4; i < 11; ++i)
        objScope.Mgr()->SendData(CHANNEL, {ReadRequest(i, 3, i, 1, 5000)}, false);
    // Time for a fifth request to show up if the channel were to exceed its window.
    QTest::qWait(50);
    QCOMPARE(lstHeld.size(), 4);

    objHolding.Release();
    // The 4 requests of the first call and the 7 single ones, serial numbers 0 to 10.
    QTRY_COMPARE(objSink.Count(LINK_RECV_OK), 11);
    QCOMPARE(objServer.nMaxOutstanding, 4);
    for (const LINK_RECV_DATA_S &stResult : qAsConst(objSink.lstResults))
        QCOMPARE(RegisterValues(stResult.objData), QList<quint16>({stResult.nSN}));

    // The window empty and the queue dry, a request alone goes out as well.
    RunBatch(objScope.Mgr(), objSink, {ReadRequest(11, 3, 11, 1, 5000)});
    QCOMPARE(objSink.Count(LINK_RECV_OK), 12);
}

void TestNetMaster::windowResultsGoOverTogetherAndInTime()
{
    // While replies keep coming and more requests wait queued, a window's
    // results go to the devices several at a time; a result is never kept
    // waiting for a reply that does not come. The server answers the first
    // request alone and then answers nothing until told.
    HoldingServer objHolding(1);
    ScriptedServer &objServer = objHolding.objServer;
    QVERIFY(objServer.Listen());

    PortMgrScope objScope;
    ResultSink objSink;
    QVERIFY(ConnectWindow(objScope, objSink, objServer.Port(), 4));

    constexpr int REQUESTS = 40;
    QList<LINK_SEND_DATA_S> lstBatch;
    for (quint16 i = 0; i < REQUESTS; ++i)
        lstBatch.append(ReadRequest(i, 3, i, 1, 10000));
    // With a time-out of 10000 ms for each request, a first result within 1000 ms cannot have been
    // set free by a time-out.
    objScope.Mgr()->SendData(CHANNEL, lstBatch, false);
    // The first result alone, with the window full again and most requests
    // still queued, long before any time-out.
    QTRY_COMPARE_WITH_TIMEOUT(objSink.lstResults.size(), 1, 1000);
    QCOMPARE(objSink.lstResults.first().nSN, quint16(0));
    // Request 0 was answered and its slot refilled, so requests 1 to 4 are held and the other 35
    // are still queued.
    QTRY_COMPARE(objHolding.lstHeld.size(), 4);

    // Then every reply as the requests come, none lost.
    objHolding.Release();
    QTRY_COMPARE(objSink.Count(LINK_RECV_OK), REQUESTS);
    QCOMPARE(objServer.nMaxOutstanding, 4);
    QList<quint16> lstSNs;
    // The values show that each reply went to its own request. The serial numbers are gathered as
    // well, because the count alone would not reveal results passed on out of order.
    for (const LINK_RECV_DATA_S &stResult : qAsConst(objSink.lstResults)) {
        QCOMPARE(RegisterValues(stResult.objData), QList<quint16>({stResult.nSN}));
        lstSNs.append(stResult.nSN);
    }
    // Answered in the order asked, reported in that order.
    for (int i = 0; i < REQUESTS; ++i)
        QCOMPARE(lstSNs.at(i), quint16(i));
}

void TestNetMaster::strayRepliesAreLoggedAndTricklingReplyIsKept_data()
{
    QTest::addColumn<int>("nTransMode");
    QTest::newRow("one at a time") << 2;
    QTest::newRow("asynchronous") << 3;
}

void TestNetMaster::strayRepliesAreLoggedAndTricklingReplyIsKept()
{
    QFETCH(int, nTransMode);

    // Before the real reply: another transaction's reply, a reply with
    // protocol id 1 and a header whose length field is 65535, each in a
    // read of its own. The real reply then arrives a byte at a time over
    // several 100 ms ticks.
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    // All writes are planned when the request arrives. For request 7 the strays go out after 60,
    // 120 and 180 ms, and the 11 bytes of the real reply follow from 210 to 510 ms, well within
    // the 3000 ms time-out.
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        const QByteArray objPdu = ScriptedServer::EchoAddressPdu(stRequest);
        // The first stray differs from the real reply only in its transaction id, the second only
        // in its protocol id, so each one tests a single check of the channel.
        QList<QByteArray> lstWrites{ScriptedServer::Frame(stRequest.nTid + 1, 0, 1, objPdu),
                                    ScriptedServer::Frame(stRequest.nTid, 1, 1, objPdu),
                                    QByteArray::fromHex("0007 0000 ffff 0103")};
        for (const char cByte : ScriptedServer::Frame(stRequest.nTid, 0, 1, objPdu))
            lstWrites.append(QByteArray(1, cByte));
        int nDelay = 0;
        for (int i = 0; i < lstWrites.size(); ++i) {
            nDelay += i < 3 ? 60 : 30;
            // The bytes are copied into the lambda because lstWrites is gone when the timer fires.
            // With the server as context object, writes still pending are dropped if it is
            // destroyed.
            QTimer::singleShot(nDelay, &objServer, [&objServer, objBytes = lstWrites.at(i)]() { objServer.WriteRaw(objBytes); });
        }
    };

    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel(CHANNEL, 0, quint16(nTransMode), 0, objServer.Port()), &objSink));

    RunBatch(objScope.Mgr(), objSink, {ReadRequest(7, 3, 7, 1, 3000)});
    QCOMPARE(objSink.lstResults.first().enResult, LINK_RECV_OK);
    QCOMPARE(RegisterValues(objSink.lstResults.first().objData), QList<quint16>({7}));
    // The whole list is compared, so each stray must be logged exactly once and the trickled reply
    // as one frame, not as eleven pieces.
    QTRY_COMPARE(objLog.Kinds(), QList<int>({LINK_SEND_OK, LINK_RECV_SN_ERR, LINK_RECV_PROTOCOL_ERR,
                                             LINK_RECV_FRAME_ERR, LINK_RECV_OK}));
    // The frame error is the fourth event, index 3, and must keep the header with the impossible
    // length byte for byte.
    QCOMPARE(objLog.lstFrames.at(3).objBytes, QByteArray::fromHex("0007 0000 ffff 0103"));
}

void TestNetMaster::exceptionWithoutItsCodeIsAFrameError_data()
{
    strayRepliesAreLoggedAndTricklingReplyIsKept_data();
}

void TestNetMaster::exceptionWithoutItsCodeIsAFrameError()
{
    QFETCH(int, nTransMode);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    // 83 is function 3 with the exception bit 80 set. The exception code that should follow is
    // left out, so the length field says 2: the unit and this one byte.
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        objServer.WriteRaw(ScriptedServer::Frame(stRequest.nTid, 0, 1, QByteArray::fromHex("83")));
    };

    PortMgrScope objScope;
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel(CHANNEL, 0, quint16(nTransMode), 0, objServer.Port()), &objSink));

    RunBatch(objScope.Mgr(), objSink, {ReadRequest(7, 3, 7, 1, 3000)});
    // The request ends with the frame error itself, not with a time-out, and no data is passed on.
    QCOMPARE(objSink.lstResults.first().enResult, LINK_RECV_FRAME_ERR);
    QVERIFY(objSink.lstResults.first().objData.isEmpty());
}

void TestNetMaster::answersOfAnotherUnitOrByteCountAreBadFrames_data()
{
    // The master asks unit 1 for the 4 holding registers from 7; a slave
    // that misbehaves answers with another unit, or with a byte count that
    // is not the quantity's (its registers in the frame as the count says,
    // or all 4 of them). Its bad frame is counted and logged as the others.
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<quint8>("nUnit");
    QTest::addColumn<QByteArray>("objPdu");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QString>("strChannel");

    // Function 3, byte count 8, then the registers 7 to 10, each holding its own address. The bad
    // rows change the unit, the byte count or the number of registers, or send an exception
    // instead.
    const QByteArray objGood = QByteArray::fromHex("0308 0007 0008 0009 000a");
    // Each row on a channel of its own: the log condenses per channel.
    int nChannel = 10;
    for (const int nMode : {2, 3}) {
        const QByteArray objMode = nMode == 2 ? "one at a time, " : "asynchronous, ";
        // The counter rises with each row: the seven rows of mode 2 use NET10 to NET16, those of
        // mode 3 NET17 to NET23. The parameter types must match the columns, since Qt Test checks
        // the type of each value streamed into a row.
        const auto row = [&](const char *pName, quint8 nUnit, const QByteArray &objPdu, int nResult) {
            QTest::newRow(objMode + pName) << nMode << nUnit << objPdu << nResult
                                           << QString("NET%1").arg(nChannel++);
        };
        row("right answer", 1, objGood, LINK_RECV_OK);
        row("unit 2", 2, objGood, LINK_RECV_FRAME_ERR);
        row("unit 0", 0, objGood, LINK_RECV_FRAME_ERR);
        row("byte count 6 with 4 registers", 1, QByteArray::fromHex("0306 0007 0008 0009 000a"), LINK_RECV_FRAME_ERR);
        row("byte count 6 with 3 registers", 1, QByteArray::fromHex("0306 0007 0008 0009"), LINK_RECV_FRAME_ERR);
        row("byte count 8 with 3 registers", 1, QByteArray::fromHex("0308 0007 0008 0009"), LINK_RECV_FRAME_ERR);
        row("exception of another unit", 2, QByteArray::fromHex("8302"), LINK_RECV_FRAME_ERR);
    }
}

void TestNetMaster::answersOfAnotherUnitOrByteCountAreBadFrames()
{
    QFETCH(int, nTransMode);
    QFETCH(quint8, nUnit);
    QFETCH(QByteArray, objPdu);
    QFETCH(int, nResult);
    QFETCH(QString, strChannel);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    // Transaction and protocol id are right in every row, so a refusal can only come from the unit
    // or the PDU.
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        objServer.WriteRaw(ScriptedServer::Frame(stRequest.nTid, 0, nUnit, objPdu));
    };
    {
        QMutexLocker objLock(&g_objMessagesMutex);
        g_lstMessages.clear();
    }
    // Installed before the channel exists so that nothing is missed, and after clearing the list,
    // which still holds the lines of earlier rows.
    qInstallMessageHandler(CaptureMessage);
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel(strChannel, 0, quint16(nTransMode), 0, objServer.Port()), &objSink));

    // RunBatch sends to the common channel, so this row's own channel needs a direct call.
    objScope.Mgr()->SendData(strChannel, {ReadRequest(7, 3, 7, 4, 1000)}, false);
    QTRY_COMPARE(objSink.lstResults.size(), 1);
    const LINK_RECV_DATA_S stResult = objSink.lstResults.first();
    QCOMPARE(int(stResult.enResult), nResult);
    if (nResult == LINK_RECV_OK) {
        QCOMPARE(RegisterValues(stResult.objData), QList<quint16>({7, 8, 9, 10}));
        // Null puts Qt's default handler back. This early return needs its own call, because the
        // one at the end is not reached.
        qInstallMessageHandler(nullptr);
        return;
    }
    QVERIFY(stResult.objData.isEmpty());
    QTRY_COMPARE(objLog.Count(LINK_RECV_FRAME_ERR), 1);
    // Counts the lines under the mutex and releases it on return, so the port thread can add its
    // line between two polls of the check below.
    const auto logged = [&strChannel] {
        QMutexLocker objLock(&g_objMessagesMutex);
        return g_lstMessages.filter("Master Bad Frame: " + strChannel).size();
    };
    QTRY_COMPARE(logged(), 1);
    qInstallMessageHandler(nullptr);
}

void TestNetMaster::brokenLinkIsLoggedCondensed()
{
    // A channel of its own: the log condenses per channel, over 10 s.
    const QString strChannel = QStringLiteral("NET009");
    // A server that takes each connection and ends it at once: the client
    // channel's link breaks at every reconnection, 2 s apart.
    QTcpServer objServer;
    QVERIFY(objServer.listen(QHostAddress::LocalHost));
    int nAccepted = 0;
    QObject::connect(&objServer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *pSocket = objServer.nextPendingConnection()) {
            ++nAccepted;
            pSocket->close();
            pSocket->deleteLater();
        }
    });
    {
        QMutexLocker objLock(&g_objMessagesMutex);
        g_lstMessages.clear();
    }
    qInstallMessageHandler(CaptureMessage);
    PortMgrScope objScope;
    ResultSink objSink;
    // ConnectMaster would wait for the connected state, which this server ends at once, so the
    // channel is added and the sink registered in separate steps.
    objScope.AddChannel(NetChannel(strChannel, 0, 2, 0, objServer.serverPort()));
    QVERIFY(objScope.Mgr()->RegDevice(strChannel, PORT_WORK_MASTER, &objSink));
    // Three connections 2 s apart take about 4 s, well inside the 10 s over which the log
    // condenses. Several breaks thus fall into one period and may leave only one line.
    QTRY_VERIFY_WITH_TIMEOUT(nAccepted >= 3, 10000);
    // The third connection has only just been accepted; this gives its break time to reach the
    // log.
    QTest::qWait(200);
    const auto breaks = [&strChannel] {
        QMutexLocker objLock(&g_objMessagesMutex);
        return g_lstMessages.filter("Link Break: " + strChannel);
    };
    qInstallMessageHandler(nullptr);
    QVERIFY2(breaks().size() == 1, qPrintable(breaks().join('\n')));
}

void TestNetMaster::unansweredRequestsAreResentThenTimedOut_data()
{
    QTest::addColumn<int>("nTransMode");
    QTest::newRow("one at a time") << 2;
    QTest::newRow("asynchronous") << 3;
}

void TestNetMaster::unansweredRequestsAreResentThenTimedOut()
{
    QFETCH(int, nTransMode);

    // Request 1 is answered only when it comes the second time; request 2 never.
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    int nSeenFirst = 0;
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        // The second operand is evaluated only for transaction 1, so nSeenFirst counts the
        // sendings of that request alone. Request 2 never gets past the first operand.
        if (stRequest.nTid == 1 && ++nSeenFirst == 2)
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
    };

    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel(CHANNEL, 0, quint16(nTransMode), 0, objServer.Port()), &objSink));

    LINK_SEND_DATA_S stFirst = ReadRequest(1, 3, 1, 1, 300);
    LINK_SEND_DATA_S stSecond = ReadRequest(2, 3, 2, 1, 300);
    // One resend means two sendings in all, each with its own 300 ms to wait for a reply.
    stFirst.nResendCount = 1;
    stSecond.nResendCount = 1;
    RunBatch(objScope.Mgr(), objSink, {stFirst, stSecond});

    QCOMPARE(objSink.lstResults.size(), 2);
    QCOMPARE(objSink.FindSN(1)->enResult, LINK_RECV_OK);
    QCOMPARE(objSink.FindSN(2)->enResult, LINK_RECV_TIMEOUT);
    // Two requests sent twice make 4 sendings. Request 1 times out once and request 2 twice, which
    // makes 3 logged time-outs, yet the sink gets only the final result of each request.
    QTRY_COMPARE(objLog.Count(LINK_SEND_OK), 4);
    QTRY_COMPARE(objLog.Count(LINK_RECV_TIMEOUT), 3);
    QCOMPARE(objServer.lstRequests.size(), 4);
}

void TestNetMaster::peerClosingMidFrameIsReportedAndLinkReturns()
{
    // The first request gets half a reply and the connection ends; later
    // requests are answered in full.
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    // Length 5 promises a frame of 11 bytes, but only 8 are sent: the byte count and the register
    // value are missing.
    const QByteArray objHalf = QByteArray::fromHex("0001 0000 0005 01 03");
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        if (stRequest.nTid != 1) {
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
            return;
        }
        objServer.WriteRaw(objHalf);
        // The delay lets the half frame arrive before the connection ends, so the channel holds an
        // incomplete reply when the link breaks.
        QTimer::singleShot(50, &objServer, [&objServer]() { objServer.Client()->disconnectFromHost(); });
    };

    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel(CHANNEL, 0, 2, 0, objServer.Port()), &objSink));

    RunBatch(objScope.Mgr(), objSink, {ReadRequest(1, 3, 1, 1, 500)});
    // The broken link gives the request no result of its own kind; it ends as a time-out. The
    // bytes already received appear in the frame log as a frame error.
    QCOMPARE(objSink.lstResults.first().enResult, LINK_RECV_TIMEOUT);
    // Returns an empty array as long as no frame error is logged, so the check below can poll it.
    const auto halfLogged = [&] {
        const auto itHalf = std::find_if(objLog.lstFrames.cbegin(), objLog.lstFrames.cend(),
                                         [](const RawFrame &stFrame) { return stFrame.nKind == LINK_RECV_FRAME_ERR; });
        return itHalf != objLog.lstFrames.cend() ? itHalf->objBytes : QByteArray();
    };
    QTRY_COMPARE(halfLogged(), objHalf);
    QVERIFY(objLog.States(CHANNEL).contains(PORT_STATE_CLOSED));

    // The client connects again by itself and the next exchange is whole.
    QTRY_COMPARE_WITH_TIMEOUT(objServer.nConnections, 2, 5000);
    // The server can count the connection before the port manager reports it, so the state is
    // awaited before the next request is sent.
    QTRY_COMPARE(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_CONNECTED));
    RunBatch(objScope.Mgr(), objSink, {ReadRequest(2, 3, 9, 1)});
    QCOMPARE(objSink.lstResults.last().enResult, LINK_RECV_OK);
    QCOMPARE(RegisterValues(objSink.lstResults.last().objData), QList<quint16>({9}));
}

void TestNetMaster::tcpClientRetriesEveryTwoSecondsWhileRefused()
{
    // Nothing listens on this port until the scripted server opens it at the end, so the earlier
    // attempts are refused.
    const quint16 nPort = peers::FreeTcpPort();
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    objScope.AddChannel(NetChannel(CHANNEL, 0, 2, 0, nPort));
    QVERIFY(objScope.Mgr()->RegDevice(CHANNEL, PORT_WORK_MASTER, &objSink));

    // Opening first closes whatever was there (state 2), then connects (0),
    // which is refused (2). No attempt follows at once; the next one comes
    // with the 2 s grid and is refused as well.
    QTRY_COMPARE(objLog.States(CHANNEL), QList<quint16>({PORT_STATE_CONNECTING, PORT_STATE_CLOSED,
                                                         PORT_STATE_CONNECTING, PORT_STATE_CLOSED}));
    // Clearing the list makes the next checks see new attempts only. The 1200 ms of silence are
    // shorter than the 2 s grid, so an attempt within them would mean a retry made too early.
    objLog.lstStates.clear();
    QTest::qWait(1200);
    QVERIFY(objLog.States(CHANNEL).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(objLog.States(CHANNEL), QList<quint16>({PORT_STATE_CONNECTING, PORT_STATE_CLOSED}),
                              6000);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen(nPort));
    // The channel is not touched again: its own next retry has to find the server that now
    // listens.
    QTRY_COMPARE_WITH_TIMEOUT(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_CONNECTED), 6000);
    QTRY_COMPARE(objServer.nConnections, 1);
}

void TestNetMaster::tcpClientConnectsFromItsLocalAddress_data()
{
    QTest::addColumn<QString>("strLocalIP");
    QTest::addColumn<QString>("strDesIP");
    QTest::addColumn<QString>("strSeenFrom");

    QTest::newRow("any") << "--" << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("127.0.0.2") << "127.0.0.2" << "127.0.0.1" << "127.0.0.2";
    // A server named by a host name is looked up; "loopback": any loopback address.
    QTest::newRow("server named localhost") << "--" << "localhost" << "loopback";
    // An address of no interface here cannot be bound: no connection from elsewhere.
    QTest::newRow("not a local address") << "192.0.2.1" << "127.0.0.1" << "";
}

void TestNetMaster::tcpClientConnectsFromItsLocalAddress()
{
    QFETCH(QString, strLocalIP);
    QFETCH(QString, strDesIP);
    QFETCH(QString, strSeenFrom);

    QTcpServer objServer;
    // Any listens on IPv4 and IPv6 together, so the client can connect whichever address the name
    // localhost resolves to.
    QVERIFY(objServer.listen(QHostAddress::Any, 0));
    PortMgrScope objScope;
    ResultSink objSink;
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 0, 2, 0, objServer.serverPort());
    stPara.LocalIP = strLocalIP;
    stPara.DesIP = strDesIP;
    objScope.AddChannel(stPara);
    QVERIFY(objScope.Mgr()->RegDevice(CHANNEL, PORT_WORK_MASTER, &objSink));
    // An empty expectation marks the row whose local address cannot be bound. The channel must go
    // to the fault state, and the 300 ms show that it does not connect from some other address
    // instead.
    if (strSeenFrom.isEmpty()) {
        QTRY_COMPARE(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_FAULT));
        QVERIFY(!objServer.waitForNewConnection(300));
        return;
    }
    // A blocking wait works here because the channel connects from its port thread and does not
    // need this thread's event loop.
    QVERIFY(objServer.waitForNewConnection(3000));
    QTcpSocket *pLink = objServer.nextPendingConnection();
    if (strSeenFrom == "loopback") {
        QVERIFY2(pLink->peerAddress().isLoopback(), qPrintable(pLink->peerAddress().toString()));
    } else {
        // On a socket listening for both protocols an IPv4 client can appear as an IPv6-mapped
        // address; converting it to IPv4 gives the plain text to compare.
        QHostAddress objPeer(pLink->peerAddress().toIPv4Address());
        QCOMPARE(objPeer.toString(), strSeenFrom);
    }
    QTRY_COMPARE(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_CONNECTED));
    quint16 nLocal = 0;
    quint16 nRemote = 0;
    QString strAddr;
    objScope.Mgr()->GetLinkPortInfo(CHANNEL, nLocal, nRemote, strAddr);
    // The channel's local port is the one the server sees as the peer's port. With local port 0
    // the system picks it, so the manager has to report the port really in use.
    QCOMPARE(nLocal, pLink->peerPort());
    QCOMPARE(nRemote, objServer.serverPort());
    QVERIFY2(QHostAddress(strAddr).isLoopback(), qPrintable(strAddr));
}

// Each relinking row goes one second past the limit it tests and keeps the other timer out of
// play: a hold time of 200000 s is not reached, and a reset period of 0 is off. In the last row
// neither can fire, as the hold time of 4000000 s lies beyond the advance of 1000000 s.
void TestNetMaster::linkTimersFireAfterLongLimits_data()
{
    QTest::addColumn<quint32>("nResetSecs");
    QTest::addColumn<quint32>("nHoldSecs");
    QTest::addColumn<qint64>("nAdvanceSecs");
    QTest::addColumn<bool>("bRelinks");

    QTest::newRow("relink after an hour") << 3600u << 200000u << qint64(3601) << true;
    QTest::newRow("relink after 25 hours") << 90000u << 200000u << qint64(90001) << true;
    QTest::newRow("idle link dropped after 100 minutes") << 0u << 6000u << qint64(6001) << true;
    QTest::newRow("idle link dropped after 30 hours") << 0u << 108000u << qint64(108001) << true;
    QTest::newRow("no relink with period 0") << 0u << 4000000u << qint64(1000000) << false;
}

void TestNetMaster::linkTimersFireAfterLongLimits()
{
    QFETCH(quint32, nResetSecs);
    QFETCH(quint32, nHoldSecs);
    QFETCH(qint64, nAdvanceSecs);
    QFETCH(bool, bRelinks);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    ResultSink objSink;
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 0, 2, 0, objServer.Port());
    stPara.LinkResetTime = nResetSecs;
    stPara.LinkHoldTime = nHoldSecs;
    objScope.AddChannel(stPara);
    QVERIFY(objScope.Mgr()->RegDevice(CHANNEL, PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(objServer.nConnections, 1);
    QTRY_COMPARE(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_CONNECTED));

    // The limits are in seconds and the clock moves in milliseconds: 3601 s become 3601000 ms. The
    // link has to be up first, so that it is an existing link that passes its limit.
    AdvanceMonotonicClock(nAdvanceSecs * 1000);
    if (!bRelinks) {
        QTest::qWait(400);
        QCOMPARE(objServer.nDisconnections, 0);
        return;
    }
    QTRY_COMPARE(objServer.nDisconnections, 1);
    // The drop is followed by a new connection, not by a channel left closed; 5 s leave room for
    // the client's 2 s retry grid.
    QTRY_COMPARE_WITH_TIMEOUT(objServer.nConnections, 2, 5000);
}

// Two dashes and an empty text both mean that nothing is sent. An upper-case HEX prefix has the
// digits after it decoded, so 8 digits give 4 bytes, while any other text goes out as it stands,
// including one with a lower-case prefix.
void TestNetMaster::sessionKeyIsSentOnConnectAndNeverLogged_data()
{
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QByteArray>("objSent");

    QTest::newRow("not set") << "--" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("hex bytes") << "HEX0102A0FF" << QByteArray::fromHex("0102a0ff");
    QTest::newRow("lower-case hex prefix is text") << "hexabc" << QByteArray("hexabc");
    QTest::newRow("text") << "s3cr3t-key" << QByteArray("s3cr3t-key");
}

void TestNetMaster::sessionKeyIsSentOnConnectAndNeverLogged()
{
    QFETCH(QString, strKey);
    QFETCH(QByteArray, objSent);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    {
        QMutexLocker objLock(&g_objMessagesMutex);
        g_lstMessages.clear();
    }
    // The handler found here is kept and put back afterwards. The inner block removes the channel
    // before that, so lines logged while it closes are captured and searched too.
    const QtMessageHandler pPrevious = qInstallMessageHandler(CaptureMessage);
    {
        PortMgrScope objScope;
        RawLog objLog(objScope.Mgr());
        ResultSink objSink;
        NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 0, 2, 0, objServer.Port());
        stPara.SessionKey = strKey;
        QVERIFY(objScope.ConnectMaster(stPara, &objSink));
        // With nothing expected the comparison below would succeed at once, so unwanted bytes
        // first get 200 ms to arrive.
        if (objSent.isEmpty())
            QTest::qWait(200);
        // No request is sent in this test, so whatever the server received must be exactly the
        // key.
        QTRY_COMPARE(objServer.objReceived, objSent);
        // Every byte array contains the empty one, so rows without a key have to be let through by
        // the first condition.
        for (const RawFrame &stFrame : qAsConst(objLog.lstFrames))
            QVERIFY(objSent.isEmpty() || !stFrame.objBytes.contains(objSent));
    }
    qInstallMessageHandler(pPrevious);
    QMutexLocker objLock(&g_objMessagesMutex);
    // Without a single captured line the search below would pass without having checked anything.
    QVERIFY(!g_lstMessages.isEmpty());
    if (!objSent.isEmpty()) {
        // Searches for the key as it is written in the settings, including a HEX prefix, not for
        // the decoded bytes.
        for (const QString &strMessage : qAsConst(g_lstMessages))
            QVERIFY2(!strMessage.contains(strKey), qPrintable(strMessage));
    }
}

void TestNetMaster::udpTakesRepliesOnlyFromItsPeer()
{
    // The peer, one sender on the peer's address but another port, and one
    // on the peer's port but another address.
    QUdpSocket objPeer;
    QVERIFY(objPeer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket objOtherPort;
    QVERIFY(objOtherPort.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket objOtherAddress;
    // Takes the port number that the system gave the peer, so this sender differs from the peer in
    // its address alone.
    QVERIFY(objOtherAddress.bind(QHostAddress("127.0.0.2"), objPeer.localPort()));

    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    // Chosen beforehand because the strangers need to know where to send before the channel has
    // sent anything.
    const quint16 nLocalPort = peers::FreeUdpPort();
    QVERIFY(objScope.ConnectMaster(NetChannel(CHANNEL, 2, 2, nLocalPort, objPeer.localPort()), &objSink));

    // Both frames would be valid replies to request 5 and differ only in the value, 999 in the
    // fake and 5 in the real one. The value in the result therefore tells whose datagram was
    // accepted.
    const QByteArray objFake = ScriptedServer::Frame(5, 0, 1, QByteArray::fromHex("0302 03e7"));
    const QByteArray objReal = ScriptedServer::Frame(5, 0, 1, QByteArray::fromHex("0302 0005"));
    const QHostAddress objPort(QHostAddress::LocalHost);

    // Nothing from a stranger reaches the frame log, even with no request waiting.
    objOtherPort.writeDatagram(objFake, objPort, nLocalPort);
    objOtherAddress.writeDatagram(objFake, objPort, nLocalPort);
    QTest::qWait(200);
    QVERIFY(objLog.lstFrames.isEmpty());

    objScope.Mgr()->SendData(CHANNEL, {ReadRequest(5, 3, 5, 1)}, false);
    QTRY_VERIFY(objPeer.hasPendingDatagrams());
    const QNetworkDatagram objRequest = objPeer.receiveDatagram();
    // Transaction 5, protocol 0, length 6, unit 1, function 3, start 5 and one register.
    QCOMPARE(objRequest.data(), QByteArray::fromHex("0005 0000 0006 01 03 0005 0001"));
    // Sent again with the request waiting, when a frame with the right transaction id would be
    // taken if the sender were not checked.
    objOtherPort.writeDatagram(objFake, objPort, nLocalPort);
    objOtherAddress.writeDatagram(objFake, objPort, nLocalPort);
    QTest::qWait(100);
    objPeer.writeDatagram(objReal, objRequest.senderAddress(), quint16(objRequest.senderPort()));

    QTRY_COMPARE(objSink.lstResults.size(), 1);
    QCOMPARE(RegisterValues(objSink.lstResults.first().objData), QList<quint16>({5}));
    // One sending and one reply in all: the four datagrams of the strangers left no entry, not
    // even as errors.
    QTRY_COMPARE(objLog.Kinds(), QList<int>({LINK_SEND_OK, LINK_RECV_OK}));
}

void TestNetMaster::udpWithHostNameFailsEverySend()
{
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    NET_LINK_PARA_S stPara = NetChannel(CHANNEL, 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort());
    stPara.DesIP = "localhost";
    // The channel still reaches the connected state with a host name as its destination; the
    // failure shows only when something is sent.
    QVERIFY(objScope.ConnectMaster(stPara, &objSink));

    RunBatch(objScope.Mgr(), objSink, {ReadRequest(1, 3, 0, 1)});
    QCOMPARE(objSink.lstResults.first().enResult, LINK_SEND_FAILED);
    // The failed sending is the only event, so no time-out follows for a request that never went
    // out.
    QTRY_COMPARE(objLog.Kinds(), QList<int>({LINK_SEND_FAILED}));
}

void TestNetMaster::udpBindFailureFaultsChannel()
{
    QUdpSocket objHolder;
    // Holds the port on all IPv4 addresses for the whole test, so the channel's own bind to the
    // same number fails.
    QVERIFY(objHolder.bind(QHostAddress(QHostAddress::AnyIPv4), 0));

    PortMgrScope objScope;
    ResultSink objSink;
    objScope.AddChannel(NetChannel(CHANNEL, 2, 2, objHolder.localPort(), peers::FreeUdpPort()));
    // ConnectMaster would wait for a connected state that cannot come here, so the sink is
    // registered directly and the fault state awaited.
    QVERIFY(objScope.Mgr()->RegDevice(CHANNEL, PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(objScope.Mgr()->GetPortState(CHANNEL), quint16(PORT_STATE_FAULT));
    quint16 nLocal = 7;
    quint16 nRemote = 7;
    // A preset text shows whether the call writes to its argument; for the faulted channel it must
    // leave the address as it was.
    QString strAddr = "unchanged";
    objScope.Mgr()->GetLinkPortInfo(CHANNEL, nLocal, nRemote, strAddr);
    QCOMPARE(strAddr, QString("unchanged"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the test class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestNetMaster)
#include "tst_netmaster.moc"

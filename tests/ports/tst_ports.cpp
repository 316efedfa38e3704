// The port base and the Modbus framing on an in-memory channel: queueing,
// the master's time-out and resend cycle, reply extraction and checks, slave
// request cutting and delayed answers, and the raw frame reports.

#include "app/condensedlog.h"
#include "app/elapsedclock.h"
#include "app/threadstop.h"
#include "comm/modbuscodec.h"
#include "comm/rawframerelay.h"
#include "support/linkrecords.h"
#include "support/memoryport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the byte strings below may
// carry spaces for legibility: "0007 0063" gives the same four bytes as "00070063".
QByteArray Hex(const char *szHex)
{
    return QByteArray::fromHex(szHex);
}

// An RTU frame: the bytes with their CRC, low byte first.
QByteArray WithCrc(const QByteArray &objBytes)
{
    // For the bytes 01 03 00 00 00 01 the CRC is 0x0A84, so the frame ends in 84 0A. Several
    // tables below write that ending out by hand; this helper serves the frames whose CRC is not
    // spelled out.
    const quint16 nCrc = ModbusCRC16(objBytes);
    return objBytes + char(nCrc & 0xFF) + char(nCrc >> 8);
}

// Gives the fields the tests care about a default: serial number 1 and a time-out of 100 ms. The
// frames and results expected below show unit 1 for such a request. Tests that need another unit,
// a resend count or an interval set those fields on the returned copy.
LINK_SEND_DATA_S Request(quint8 nFuncCode, const QByteArray &objData, quint16 nSN = 1, quint32 nTimeout = 100)
{
    return UnitRequest(nSN, nFuncCode, objData, nTimeout);
}

// Reads one holding register from address 0, so its RTU frame is 01 03 00 00 00 01 84 0A. The
// replies in the tables below therefore carry two data bytes behind their byte count.
LINK_SEND_DATA_S ReadHolding(quint16 nSN = 1, quint32 nTimeout = 100)
{
    return Request(3, Hex("00000001"), nSN, nTimeout);
}

// One raw frame report, cut down to what the tests compare. nKind is the LINK_PROC_ERR_EN value as
// a number: in the expectations below 1 goes with a frame written, 2 with one accepted, 3 with a
// failed write, 4 with an exception answer, 5 with a time-out, 6 with bytes that form no usable
// frame, 7 with a wrong checksum, 8 with another transaction's reply, 9 with a protocol id other
// than 0 and 10 with a denied request.
struct RawFrame
{
    quint16 nAddr;
    int nKind;
    QByteArray objBytes;
};

// Reads arguments 1, 2 and 4 of the recorded signals by position and leaves the others out. A
// change to the parameter order of siRecvDataRaw does not fail to compile here, it only makes the
// values wrong, so the two have to be changed together.
QList<RawFrame> RawFrames(const QSignalSpy &objSpy)
{
    QList<RawFrame> objFrames;
    for (const QList<QVariant> &objArgs : objSpy)
        objFrames.append({objArgs.at(1).value<quint16>(), objArgs.at(2).value<LINK_PROC_ERR_EN>(), objArgs.at(4).toByteArray()});
    return objFrames;
}

// The kinds in the order they were reported. Most tests compare this whole list, which catches a
// missing or doubled report as well as a wrong order.
QList<int> RawKinds(const QSignalSpy &objSpy)
{
    QList<int> objKinds;
    for (const RawFrame &stFrame : RawFrames(objSpy))
        objKinds.append(stFrame.nKind);
    return objKinds;
}

// The result is argument 1 of siRecvData, behind the port's name. nIndex has to exist in the spy,
// which is why the tests check its size before they call this.
LINK_RECV_DATA_S Result(const QSignalSpy &objSpy, int nIndex)
{
    return objSpy.at(nIndex).at(1).value<LINK_RECV_DATA_S>();
}

// One step on a queue: a batch of serial numbers added at a place, or one
// request taken from the head (TAKE) or removed by its number (REMOVE).
struct QUEUE_STEP_S
{
    // Either one of the SEND_ places, handed on to AddSendData, or TAKE or REMOVE, which the test
    // tests for first. The two markers must therefore stay different from every SEND_ value, or a
    // batch would be mistaken for a removal.
    int nPlace;
    // For a batch, the serial numbers in their order within it. For REMOVE the first number is
    // used and has to be there; for TAKE the list is not looked at.
    QList<quint16> lstSNs;
};
constexpr int TAKE = -1;
constexpr int REMOVE = -2;

// A started port with spies on its three result signals.
struct Fixture
{
    Fixture(quint16 nWorkMode, quint16 nTransMode, quint16 nCharType = 0)
        : objPort(nWorkMode, nTransMode, nCharType),
          objResults(&objPort, &CPortBase::siRecvData),
          objRaw(&objPort, &CPortBase::siRecvDataRaw),
          objStates(&objPort, &CPortBase::siPortState)
    {
        // StartWork comes after the spies are connected, so the state changes and frames of the
        // start are recorded too.
        objPort.StartWork();
    }

    // Port and test share a thread here, so what the port does inside AddSendData has happened
    // when this returns. Many tests rely on that and check the written frames or results on the
    // next line, without running the event loop.
    void Send(const LINK_SEND_DATA_S &stData) { objPort.AddSendData({stData}, false); }

    // The port has to stay the first member: members are built in the order of their declaration,
    // and the three spies below connect to the port in their constructors. For the same reason it
    // is destroyed last, after the spies.
    MemoryPort objPort;
    QSignalSpy objResults;
    QSignalSpy objRaw;
    QSignalSpy objStates;
};

} // namespace

// addColumn and QFETCH carry the columns in a QVariant, which needs these types declared to the
// meta-object system. The macro has to stand at global scope, hence after the unnamed namespace is
// closed; QUEUE_STEP_S is still visible here.
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(QList<QUEUE_STEP_S>)

class TestPorts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test function.
    void initTestCase();

    // A slot whose name ends in _data is not a test of its own. Qt Test calls it before the slot
    // of the same name without the ending and then runs that slot once for each row. The two names
    // must be kept in step, or QFETCH finds no table.
    void batchesLandWhereTheirPlaceSays_data();
    void batchesLandWhereTheirPlaceSays();
    void queueRefusesBatchOnlyOncePastItsLimit();
    void removeQueuedDataTakesOnlyTheFirstMatch();
    void stateSignalsOnlyRealChanges();

    void framesAreBuiltPerMode_data();
    void framesAreBuiltPerMode();

    void masterResendsAfterTimeoutThenReportsOnce();
    void broadcastIsAnsweredOnceWrittenThenPauses();
    void masterRepliesAreExtractedAndChecked_data();
    void masterRepliesAreExtractedAndChecked();
    void rtuMasterCutsRepliesOfEveryFunctionTheSlaveAnswers_data();
    void rtuMasterCutsRepliesOfEveryFunctionTheSlaveAnswers();
    void bytesWithNothingInFlightAreFrameErrors();
    void failedWriteDoesNotStallTheQueue();
    void replyTimeoutCountsFromItsOwnRequest_data();
    void replyTimeoutCountsFromItsOwnRequest();
    void requestsQueuedWhileDownAreDropped();
    void watchdogRestartsAStrandedWait();

    void slaveRequestsAreCutFromTheStream_data();
    void slaveRequestsAreCutFromTheStream();
    void readOnlyPeerIsDeniedWrites_data();
    void readOnlyPeerIsDeniedWrites();
    void silenceTimerLateForBytesStillUnreadCutsNothing();
    void slaveAnswerWaitsOutItsDelay();
    void slaveDropsARequestNotWholeWithinItsBound();
    void masterTroubleIsLoggedCondensedPerChannel();
    void receiveBufferStaysBounded_data();
    void receiveBufferStaysBounded();
    void batchesFromAnotherThreadGoOutInOrder();
    void requestsQueuedWhileAReplyIsAwaitedFollowIt_data();
    void requestsQueuedWhileAReplyIsAwaitedFollowIt();
    void longAnswerQueueGoesOutInSlicesInOrder();
    void backToBackResultsGoOverTogetherAndInTime_data();
    void backToBackResultsGoOverTogetherAndInTime();
    void portOfStoppingThreadLeavesTheRest_data();
    void portOfStoppingThreadLeavesTheRest();
    void frameRelayReachesAppThreadInSlicesAndBounded_data();
    void frameRelayReachesAppThreadInSlicesAndBounded();
    void frameRelayWakesTheAppThreadOnlyAfterAQuietSpell();
    void frameRelayKeepsOnlyTheLatestWhileNobodyLooks_data();
    void frameRelayKeepsOnlyTheLatestWhileNobodyLooks();
    void frameRelayKeepsTheBytesOfABufferReused_data();
    void frameRelayKeepsTheBytesOfABufferReused();
    void frameRelayKeepsOrderWithSeveralSendersWhileTheLogOpensAndCloses_data();
    void frameRelayKeepsOrderWithSeveralSendersWhileTheLogOpensAndCloses();
};

void TestPorts::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, and a connection between threads copies them
    // into an event. Both need the argument types known at run time, so this has to happen before
    // the first spy and the first port thread.
    RegisterRuntimeMetaTypes();
}

void TestPorts::batchesLandWhereTheirPlaceSays_data()
{
    QTest::addColumn<QList<QUEUE_STEP_S>>("steps");
    QTest::addColumn<QList<quint16>>("order");
    // The batch {1, 2} is put in front as a block. Inserting its members one by one at the head
    // would leave 2, 1, 10 instead.
    QTest::newRow("a head batch goes before the tail in its own order")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10}}, {SEND_AT_HEAD, {1, 2}}, {SEND_AT_TAIL, {20}}}
        << QList<quint16>{1, 2, 10, 20};
    QTest::newRow("head batches one after the other leave last in, first out")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10}}, {SEND_AT_HEAD, {1}}, {SEND_AT_HEAD, {2}}}
        << QList<quint16>{2, 1, 10};
    // In-order batches build up a block in front of the tail: 1, then 1 2 3, then 1 2 3 4, with 10
    // and 11 pushed back each time. The last tail batch still goes behind everything, so 12 ends
    // up last.
    QTest::newRow("in-order batches overtake the tail and keep their order")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10, 11}}, {SEND_AHEAD_IN_ORDER, {1}}, {SEND_AHEAD_IN_ORDER, {2, 3}},
                               {SEND_AHEAD_IN_ORDER, {4}}, {SEND_AT_TAIL, {12}}}
        << QList<quint16>{1, 2, 3, 4, 10, 11, 12};
    // The queue goes 10, then 1 10, then 5 1 10. The head batch makes the block in front longer by
    // one, so 2 belongs behind both 5 and 1. If the head batch did not count, 2 would land between
    // 5 and 1.
    QTest::newRow("an in-order batch goes after the head batches still waiting")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10}}, {SEND_AHEAD_IN_ORDER, {1}}, {SEND_AT_HEAD, {5}},
                               {SEND_AHEAD_IN_ORDER, {2}}}
        << QList<quint16>{5, 1, 2, 10};
    // After the in-order batch the queue is 1 2 10 11, with two requests in the front block. Three
    // takes remove 1, 2 and 10; the third comes from the tail part and must not take the size of
    // the block below zero. Request 3 then goes to the very front, before 11.
    QTest::newRow("taking from the head keeps the in-order place")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10, 11}}, {SEND_AHEAD_IN_ORDER, {1, 2}}, {TAKE, {}},
                               {TAKE, {}}, {TAKE, {}}, {SEND_AHEAD_IN_ORDER, {3}}}
        << QList<quint16>{3, 11};
    // Removing 1 from 1 2 10 must shorten the front block, or 3 would land behind 10. Removing 10
    // later must not shorten it, because 10 is a tail request; otherwise 4 would land before 3.
    // The queue goes 2 10, 2 3 10, 2 3, 2 3 11 and finally 2 3 4 11.
    QTest::newRow("removing a waiting in-order request keeps the place of the rest")
        << QList<QUEUE_STEP_S>{{SEND_AT_TAIL, {10}}, {SEND_AHEAD_IN_ORDER, {1, 2}}, {REMOVE, {1}},
                               {SEND_AHEAD_IN_ORDER, {3}}, {REMOVE, {10}}, {SEND_AT_TAIL, {11}},
                               {SEND_AHEAD_IN_ORDER, {4}}}
        << QList<quint16>{2, 3, 4, 11};
}

// Plays the steps of a row on one queue and then empties it from the head, so the order checked is
// the one in which a port would send the requests, not the layout of some inner list.
void TestPorts::batchesLandWhereTheirPlaceSays()
{
    QFETCH(QList<QUEUE_STEP_S>, steps);
    QFETCH(QList<quint16>, order);
    // Work mode 2 has no send step, so the queue keeps what it is given.
    MemoryPort objPort(PORT_WORK_OTHER, TRANS_MODE_RTU);
    LINK_SEND_DATA_S stData;
    for (const QUEUE_STEP_S &stStep : steps) {
        if (stStep.nPlace == TAKE) {
            // A TAKE on an empty queue fails the row, so a row must not take more than its steps
            // have queued.
            QVERIFY(objPort.TakeSendData(stData));
        } else if (stStep.nPlace == REMOVE) {
            objPort.RemoveQueuedData(stStep.lstSNs.first());
        } else {
            QList<LINK_SEND_DATA_S> lstBatch;
            for (quint16 nSN : stStep.lstSNs)
                lstBatch.append(ReadHolding(nSN));
            objPort.AddSendData(lstBatch, stStep.nPlace);
        }
    }
    QList<quint16> lstOrder;
    // TakeSendData returns false once nothing is left, which ends the loop. If it left anything
    // behind, the check for an empty queue below would show it.
    while (objPort.TakeSendData(stData))
        lstOrder.append(stData.nSN);
    QCOMPARE(lstOrder, order);
    QVERIFY(objPort.IsSendQueueEmpty());
}

// The size is checked before a batch is added and not for the batch's own length. 50000 queued
// requests are not yet past the limit, so ten more are let in and make 50010. The next batch finds
// the queue past its limit and is refused as a whole.
void TestPorts::queueRefusesBatchOnlyOncePastItsLimit()
{
    MemoryPort objPort(PORT_WORK_OTHER, TRANS_MODE_RTU);
    QList<LINK_SEND_DATA_S> objMany;
    // The serial numbers run from 0 to 49999, which fits a quint16 without wrapping round.
    for (int i = 0; i < CPortBase::MAX_SEND_QUEUE_SIZE; ++i)
        objMany.append(ReadHolding(quint16(i)));
    objPort.AddSendData(objMany, false);
    const QList<LINK_SEND_DATA_S> objTen(objMany.mid(0, 10));
    objPort.AddSendData(objTen, false);
    QCOMPARE(objPort.Queued().size(), 50010);

    // The expected message has to be announced before the call that prints it, and its text must
    // match letter for letter. Qt Test also fails the test if the message does not come, so this
    // line checks that a refusal is reported.
    QTest::ignoreMessage(QtDebugMsg, "Biger Quen Size!");
    objPort.AddSendData(objTen, true);
    QCOMPARE(objPort.Queued().size(), 50010);
    QCOMPARE(objPort.Queued().first().nSN, quint16(0));
}

// Two requests share serial number 7 and are told apart by their unit. Of the queue 3, 7 for unit
// 1, 7 for unit 2, the first removal takes the second entry only, and the number 99, which nobody
// has, changes nothing.
void TestPorts::removeQueuedDataTakesOnlyTheFirstMatch()
{
    MemoryPort objPort(PORT_WORK_OTHER, TRANS_MODE_RTU);
    LINK_SEND_DATA_S stFirst = ReadHolding(7);
    stFirst.nAddr = 1;
    LINK_SEND_DATA_S stSecond = ReadHolding(7);
    stSecond.nAddr = 2;
    objPort.AddSendData({ReadHolding(3), stFirst, stSecond}, false);
    objPort.RemoveQueuedData(7);
    objPort.RemoveQueuedData(99);
    const QList<LINK_SEND_DATA_S> objLeft = objPort.Queued();
    QCOMPARE(objLeft.size(), 2);
    QCOMPARE(objLeft.at(1).nSN, quint16(7));
    QCOMPARE(objLeft.at(1).nAddr, quint16(2));
}

void TestPorts::stateSignalsOnlyRealChanges()
{
    MemoryPort objPort(PORT_WORK_MASTER, TRANS_MODE_RTU);
    QSignalSpy objStates(&objPort, &CPortBase::siPortState);
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CLOSED));
    // The port is closed already, so setting the same state must not emit anything.
    objPort.SetState(PORT_STATE_CLOSED);
    QCOMPARE(objStates.size(), 0);
    objPort.StartWork();
    objPort.SetState(PORT_STATE_CONNECTED);
    objPort.StopWork();
    QList<quint16> objSeen;
    for (const QList<QVariant> &objArgs : objStates)
        objSeen.append(objArgs.at(1).value<quint16>());
    // One signal for each real change, in order. Had StartWork already brought the port to
    // connected, the SetState above would be a repeat and add no entry, so the list holds in
    // either case.
    QCOMPARE(objSeen, (QList<quint16>{PORT_STATE_CONNECTING, PORT_STATE_CONNECTED, PORT_STATE_CLOSED}));
    QCOMPARE(objStates.first().at(0).toString(), QString("MEM"));
}

void TestPorts::framesAreBuiltPerMode_data()
{
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<quint16>("nCharType");
    QTest::addColumn<quint16>("nCRCByteOrder");
    QTest::addColumn<quint16>("nSN");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QByteArray>("objFrame");

    // Both RTU rows hold the same request and CRC; the byte order field alone decides whether the
    // frame ends in 84 0A or 0A 84.
    QTest::newRow("RTU, CRC low byte first") << quint16(0) << quint16(0) << quint16(1) << quint16(0)
                                             << Hex("00000001") << Hex("010300000001840A");
    QTest::newRow("RTU, CRC high byte first") << quint16(0) << quint16(0) << quint16(0) << quint16(0)
                                              << Hex("00000001") << Hex("0103000000010A84");
    // The check byte is the LRC, the two's complement of the sum of the bytes: 01 + 03 + 0A is 0E,
    // and its complement is F2. nCharType 1 in the next row changes just the case of the hex
    // digits, not the value.
    QTest::newRow("ASCII upper case") << quint16(1) << quint16(0) << quint16(0) << quint16(0)
                                      << Hex("0000000A") << QByteArray(":01030000000AF2\r\n");
    QTest::newRow("ASCII lower case") << quint16(1) << quint16(1) << quint16(0) << quint16(0)
                                      << Hex("0000000A") << QByteArray(":01030000000af2\r\n");
    // The header takes the serial number 7 as its transaction id, then protocol id 0 and the
    // length 6, which counts the unit, the function code and the four data bytes. No checksum
    // follows.
    QTest::newRow("MBAP") << quint16(2) << quint16(0) << quint16(0) << quint16(7)
                          << Hex("00000002") << Hex("000700000006010300000002");
}

void TestPorts::framesAreBuiltPerMode()
{
    QFETCH(quint16, nTransMode);
    QFETCH(quint16, nCharType);
    QFETCH(quint16, nCRCByteOrder);
    QFETCH(quint16, nSN);
    QFETCH(QByteArray, objData);
    QFETCH(QByteArray, objFrame);

    MemoryPort objPort(PORT_WORK_MASTER, nTransMode, nCharType);
    LINK_SEND_DATA_S stData = Request(3, objData, nSN);
    stData.nCRCByteOrder = nCRCByteOrder;
    // The buffer is not empty at the call, because BuildFrame must append to it. Clearing or
    // overwriting it would lose frames that a caller has gathered there before.
    QByteArray objBuilt("keep");
    objPort.BuildFrame(stData, objBuilt);
    QCOMPARE(objBuilt, QByteArray("keep") + objFrame);
}

// A resend count of 2 means three writes in all. Each try has its own 20 ms, and each run-out is
// reported as a raw time-out, hence the pairs 1, 5. The result for the device comes once, after
// the last try, so one request does not give three answers.
void TestPorts::masterResendsAfterTimeoutThenReportsOnce()
{
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    LINK_SEND_DATA_S stData = ReadHolding(42, 20);
    stData.nResendCount = 2;
    objFix.Send(stData);

    QTRY_COMPARE(objFix.objResults.size(), 1);
    QCOMPARE(objFix.objPort.m_objWritten.size(), 3);
    QCOMPARE(RawKinds(objFix.objRaw), (QList<int>{1, 5, 1, 5, 1, 5}));
    // The time-out reports carry the bytes of the request they belong to, so all six frames are
    // the same.
    for (const RawFrame &stFrame : RawFrames(objFix.objRaw))
        QCOMPARE(stFrame.objBytes, Hex("010300000001840A"));
    const LINK_RECV_DATA_S stResult = Result(objFix.objResults, 0);
    QCOMPARE(stResult.nSN, quint16(42));
    QCOMPARE(stResult.nAddr, quint8(1));
    QCOMPARE(stResult.enResult, LINK_RECV_TIMEOUT);
    QVERIFY(stResult.objData.isEmpty());
    QVERIFY(stResult.nRespTime >= 20);

    // A second request then goes out on its own: nothing is left stranded.
    objFix.Send(ReadHolding(43, 20));
    QTRY_COMPARE(objFix.objResults.size(), 2);
    QCOMPARE(objFix.objPort.m_objWritten.size(), 4);
}

// Nobody replies to unit 0 and bNeedResp is off, so the write itself completes the request with an
// empty, good result. That happens inside AddSendData, before the event loop runs. The interval of
// 300 ms then holds back the second request, although it is already queued.
void TestPorts::broadcastIsAnsweredOnceWrittenThenPauses()
{
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    LINK_SEND_DATA_S stBroadcast = Request(6, Hex("00010005"), 5);
    stBroadcast.nAddr = 0;
    stBroadcast.bNeedResp = 0;
    stBroadcast.nIntervalTime = 300;
    objFix.objPort.AddSendData({stBroadcast, ReadHolding(6)}, false);

    QCOMPARE(objFix.objResults.size(), 1);
    const LINK_RECV_DATA_S stResult = Result(objFix.objResults, 0);
    QCOMPARE(stResult.nSN, quint16(5));
    QCOMPARE(stResult.enResult, LINK_RECV_OK);
    QVERIFY(stResult.objData.isEmpty());
    // The next request waits out the broadcast's interval.
    QCOMPARE(objFix.objPort.m_objWritten.size(), 1);
    QTRY_COMPARE(objFix.objPort.m_objWritten.size(), 2);
}

// nResult and objRawKinds use the numbers of LINK_PROC_ERR_EN. Each list of kinds starts with 1,
// the request being written. Where the result is 5, the bytes received did not settle the request
// and it ran into its time-out.
void TestPorts::masterRepliesAreExtractedAndChecked_data()
{
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<QList<QByteArray>>("objReads");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QList<int>>("objRawKinds");

    // Unit 01, function 03, byte count 02, the register value 002A and the CRC. What the device
    // gets starts behind the function code, so the byte count is part of it: 02 00 2A.
    const QByteArray objReply = Hex("010302002A399B");
    QTest::newRow("RTU reply") << quint16(0) << QList<QByteArray>{objReply} << 2 << Hex("02002A") << QList<int>{1, 2};
    // The request is the same as in the row before, so the port has to accept the CRC of a reply
    // in either byte order.
    QTest::newRow("RTU reply, CRC high byte first") << quint16(0) << QList<QByteArray>{Hex("010302002A9B39")} << 2
                                                     << Hex("02002A") << QList<int>{1, 2};
    QTest::newRow("RTU reply in three pieces") << quint16(0)
                                               << QList<QByteArray>{Hex("0103"), Hex("0200"), Hex("2A399B")} << 2
                                               << Hex("02002A") << QList<int>{1, 2};
    QTest::newRow("RTU wrong CRC") << quint16(0) << QList<QByteArray>{Hex("010302002A399C")} << 7 << QByteArray()
                                   << QList<int>{1, 7};
    // An exception carries the function code with its top bit set, 03 | 80 = 83. Its data is the
    // exception code alone, and it completes the request at once instead of starting a resend.
    QTest::newRow("RTU exception") << quint16(0) << QList<QByteArray>{Hex("018302C0F1")} << 4 << Hex("02")
                                   << QList<int>{1, 4};
    QTest::newRow("RTU wrong function code") << quint16(0) << QList<QByteArray>{Hex("010402002A38EF")} << 6
                                             << QByteArray() << QList<int>{1, 6};
    QTest::newRow("RTU wrong unit") << quint16(0) << QList<QByteArray>{Hex("020302002A7D9B")} << 6 << QByteArray()
                                    << QList<int>{1, 6};
    // Bytes in front of a valid reply are reported on their own as 6 and the reply still counts.
    // The next row shows that the same does not hold for a byte behind the reply: there the
    // request stays open until its time-out.
    QTest::newRow("RTU junk then reply in one read") << quint16(0) << QList<QByteArray>{Hex("FFEE") + objReply} << 2
                                                     << Hex("02002A") << QList<int>{1, 6, 2};
    QTest::newRow("RTU reply with a byte too many") << quint16(0) << QList<QByteArray>{objReply + Hex("00")} << 5
                                                    << QByteArray() << QList<int>{1, 6, 5};
    // The partial reply is held in the hope of more bytes. Its report as a bad frame comes before
    // that of the time-out, and the buffer has to be empty afterwards so that the rest does not
    // spoil the next reply.
    QTest::newRow("RTU truncated reply") << quint16(0) << QList<QByteArray>{Hex("010302")} << 5 << QByteArray()
                                         << QList<int>{1, 6, 5};

    // The LRC of the reply is D0: 01 + 03 + 02 + 2A makes 30 in hex, and D0 is its two's
    // complement.
    QTest::newRow("ASCII reply") << quint16(1) << QList<QByteArray>{":010302002AD0\r\n"} << 2 << Hex("02002A")
                                 << QList<int>{1, 2};
    QTest::newRow("ASCII lower-case reply") << quint16(1) << QList<QByteArray>{":010302002ad0\r\n"} << 2
                                            << Hex("02002A") << QList<int>{1, 2};
    QTest::newRow("ASCII wrong LRC") << quint16(1) << QList<QByteArray>{":010302002AD1\r\n"} << 7 << QByteArray()
                                     << QList<int>{1, 7};
    QTest::newRow("ASCII exception") << quint16(1) << QList<QByteArray>{":0183027A\r\n"} << 4 << Hex("02")
                                     << QList<int>{1, 4};
    // The LRC fits here, 01 + 83 + 7C being 0 in one byte, so the frame fails for its missing
    // exception code and not for its checksum. It ends the request at once with 6.
    QTest::newRow("ASCII exception without its code") << quint16(1) << QList<QByteArray>{":01837C\r\n"} << 6
                                                      << QByteArray() << QList<int>{1, 6};
    QTest::newRow("ASCII junk then reply") << quint16(1) << QList<QByteArray>{"xx:010302002AD0\r\n"} << 2
                                           << Hex("02002A") << QList<int>{1, 6, 2};
    // A colon starts a frame wherever it comes. The unfinished ":0103" is reported as bad, and the
    // reply is read from the second colon on.
    QTest::newRow("ASCII cut-short frame then reply") << quint16(1)
                                                      << QList<QByteArray>{":0103", ":010302002AD0\r\n"} << 2
                                                      << Hex("02002A") << QList<int>{1, 6, 2};
    QTest::newRow("ASCII not hex") << quint16(1) << QList<QByteArray>{":01030G002AD0\r\n"} << 5 << QByteArray()
                                   << QList<int>{1, 6, 5};
    // No end of line ever comes, so the port must give the frame up for its length rather than
    // gather digits without end.
    QTest::newRow("ASCII over-long frame") << quint16(1) << QList<QByteArray>{":" + QByteArray(600, '0')} << 5
                                           << QByteArray() << QList<int>{1, 6, 5};

    // The length 5 counts unit, function code, byte count and the two data bytes. The transaction
    // id 1 has to equal the serial number of the request.
    QTest::newRow("MBAP reply") << quint16(2) << QList<QByteArray>{Hex("00010000000501030200") + Hex("2A")} << 2
                                << Hex("02002A") << QList<int>{1, 2};
    QTest::newRow("MBAP exception") << quint16(2) << QList<QByteArray>{Hex("000100000003018302")} << 4 << Hex("02")
                                    << QList<int>{1, 4};
    QTest::newRow("MBAP exception without its code") << quint16(2) << QList<QByteArray>{Hex("0001000000020183")} << 6
                                                     << QByteArray() << QList<int>{1, 6};
    // Both frames come in one read. The first belongs to transaction 9 and is reported as 8
    // without ending the request; the port must then go on in the same buffer and find the reply
    // to transaction 1.
    QTest::newRow("MBAP other transaction, then the reply") << quint16(2)
                                                            << QList<QByteArray>{Hex("00090000000501030200FF")
                                                                                 + Hex("0001000000050103020033")}
                                                            << 2 << Hex("020033") << QList<int>{1, 8, 2};
    QTest::newRow("MBAP protocol id not 0") << quint16(2) << QList<QByteArray>{Hex("0001000100050103020033")} << 5
                                            << QByteArray() << QList<int>{1, 9, 5};
    // A length of FFFF cannot belong to a Modbus frame. Waiting for that many bytes would swallow
    // each later reply, so the bytes are reported as bad and dropped.
    QTest::newRow("MBAP impossible length") << quint16(2) << QList<QByteArray>{Hex("00010000FFFF0103")} << 5
                                            << QByteArray() << QList<int>{1, 6, 5};
}

void TestPorts::masterRepliesAreExtractedAndChecked()
{
    QFETCH(quint16, nTransMode);
    QFETCH(QList<QByteArray>, objReads);
    QFETCH(int, nResult);
    QFETCH(QByteArray, objData);
    QFETCH(QList<int>, objRawKinds);

    Fixture objFix(PORT_WORK_MASTER, nTransMode);
    // The time-out of 50 ms is short because the rows that expect 5 have to wait it out.
    objFix.Send(ReadHolding(1, 50));
    QCOMPARE(objFix.objPort.InFlight(), 1);
    for (const QByteArray &objRead : objReads)
        objFix.objPort.Receive(objRead);

    // Rows with a good reply have their result already; the waiting form is for those that end in
    // a time-out.
    QTRY_COMPARE(objFix.objResults.size(), 1);
    const LINK_RECV_DATA_S stResult = Result(objFix.objResults, 0);
    QCOMPARE(int(stResult.enResult), nResult);
    QCOMPARE(stResult.nSN, quint16(1));
    QCOMPARE(stResult.nAddr, quint8(1));
    QCOMPARE(stResult.objData, objData);
    QCOMPARE(RawKinds(objFix.objRaw), objRawKinds);
    // Whatever the bytes were, the port must end with an empty buffer and nothing in flight, or
    // the next request would start on leftovers.
    QCOMPARE(objFix.objPort.RecvBufferSize(), 0);
    QCOMPARE(objFix.objPort.InFlight(), 0);
}

// The frame test window's commands and a gateway's forwarded requests go
// out with any function code: replies whose length only they carry are cut
// once their bytes tell it.
void TestPorts::rtuMasterCutsRepliesOfEveryFunctionTheSlaveAnswers_data()
{
    QTest::addColumn<QByteArray>("objRequest");
    QTest::addColumn<QList<QByteArray>>("objReads");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QByteArray>("objData");

    // The byte count 0A covers the two bytes 01 FF and the eight characters of the text. The first
    // piece ends right behind that count, so from then on the port knows that 10 bytes and the CRC
    // are still due, in total 15.
    const QByteArray objServerID = WithCrc(Hex("01110a01ff") + "Boiler 3");
    QTest::newRow("report server id in pieces")
        << Hex("11") << QList<QByteArray>{objServerID.left(3), objServerID.mid(3, 5), objServerID.mid(8)} << 2
        << Hex("0a01ff") + "Boiler 3";
    QTest::newRow("report server id exception") << Hex("11") << QList<QByteArray>{WithCrc(Hex("019101"))} << 4
                                                << Hex("01");
    // This reply has no overall length. Its end follows only from walking the objects: the header
    // ends in the object count 02, and each object brings its id and its own length, 07 and 08
    // here.
    const QByteArray objDeviceID = Hex("2b0e0181000002") + Hex("0007") + "Korvant" + Hex("0108") + "Boiler 3";
    const QByteArray objDeviceIDFrame = WithCrc(Hex("01") + objDeviceID);
    // The cuts fall where the length is still open: the first piece ends before the object count,
    // the second inside the text of the first object, and the third just behind the length of the
    // second object. Taking any of them for a whole frame would give a result too early.
    QTest::newRow("device identification in pieces")
        << Hex("2b0e0100")
        << QList<QByteArray>{objDeviceIDFrame.left(6), objDeviceIDFrame.mid(6, 10), objDeviceIDFrame.mid(16, 3),
                             objDeviceIDFrame.mid(19)}
        << 2 << objDeviceID.mid(1);
    QTest::newRow("mask write echo") << Hex("16000300f20025") << QList<QByteArray>{WithCrc(Hex("0116000300f20025"))}
                                     << 2 << Hex("000300f20025");
    // The request reads three registers and writes one. The reply's byte count is 06, for the
    // three read; a port going by the write quantity would expect two bytes and cut the frame
    // short.
    QTest::newRow("read/write answer by the read quantity")
        << Hex("17000700030008000102 0063") << QList<QByteArray>{WithCrc(Hex("011706000800 63005a"))} << 2
        << Hex("06000800 63005a");
}

void TestPorts::rtuMasterCutsRepliesOfEveryFunctionTheSlaveAnswers()
{
    QFETCH(QByteArray, objRequest);
    QFETCH(QList<QByteArray>, objReads);
    QFETCH(int, nResult);
    QFETCH(QByteArray, objData);

    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    // The first byte of the row's request is the function code, the rest its data. The time-out of
    // five seconds is far longer than the row takes, so a result can only come from the bytes.
    objFix.Send(Request(quint8(objRequest.at(0)), objRequest.mid(1), 1, 5000));
    for (const QByteArray &objRead : objReads) {
        // Before each piece there must be no result, and after the last one there must be exactly
        // one without the event loop having run. The reply is thus cut by its content and not by a
        // timer.
        QCOMPARE(objFix.objResults.size(), 0);
        objFix.objPort.Receive(objRead);
    }
    QCOMPARE(objFix.objResults.size(), 1);
    const LINK_RECV_DATA_S stResult = Result(objFix.objResults, 0);
    QCOMPARE(int(stResult.enResult), nResult);
    QCOMPARE(stResult.objData.toHex(' '), objData.toHex(' '));
    QCOMPARE(objFix.objPort.RecvBufferSize(), 0);
}

// The reply is well formed, but no request waits for it. With no request to tell the unit, it is
// reported for unit 0 as a bad frame; no device gets a result, and the buffer is emptied so that
// the bytes cannot pass for the next reply.
void TestPorts::bytesWithNothingInFlightAreFrameErrors()
{
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    objFix.objPort.Receive(Hex("010302002A399B"));
    const QList<RawFrame> objFrames = RawFrames(objFix.objRaw);
    QCOMPARE(objFrames.size(), 1);
    QCOMPARE(objFrames.first().nKind, 6);
    QCOMPARE(objFrames.first().nAddr, quint16(0));
    QCOMPARE(objFix.objResults.size(), 0);
    QCOMPARE(objFix.objPort.RecvBufferSize(), 0);
}

void TestPorts::replyTimeoutCountsFromItsOwnRequest_data()
{
    // A request answered at once, a pause, then a request that gets no
    // reply: its time-out comes its own time after it was written, whatever
    // the time-out of the one before.
    QTest::addColumn<int>("nFirstTimeout");
    QTest::addColumn<int>("nPauseMs");
    QTest::addColumn<int>("nTimeout");

    // Each row exposes a timer left over from the first request. Here it would fire about 150 ms
    // after the second request instead of 300. With 5000 then 60 the second would wait far too
    // long, and with 60 then 300 it would be cut off after some 60 ms.
    QTest::newRow("the same time-out, after a pause") << 300 << 150 << 300;
    QTest::newRow("a shorter time-out after a longer one") << 5000 << 0 << 60;
    QTest::newRow("a longer time-out after a shorter one") << 60 << 0 << 300;
}

void TestPorts::replyTimeoutCountsFromItsOwnRequest()
{
    QFETCH(int, nFirstTimeout);
    QFETCH(int, nPauseMs);
    QFETCH(int, nTimeout);

    Fixture objFix(PORT_WORK_MASTER, 2);
    objFix.Send(ReadHolding(1, quint32(nFirstTimeout)));
    QCOMPARE(objFix.objPort.m_objWritten.size(), 1);
    objFix.objPort.Receive(Hex("00010000000501030200") + Hex("2A"));
    QTRY_COMPARE(objFix.objResults.size(), 1);
    QCOMPARE(Result(objFix.objResults, 0).enResult, LINK_RECV_OK);
    QTest::qWait(nPauseMs);

    // The clock starts before the request is handed over, so the time measured cannot be shorter
    // than the port's own wait.
    QElapsedTimer objSince;
    objSince.start();
    objFix.Send(ReadHolding(2, quint32(nTimeout)));
    QCOMPARE(objFix.objPort.m_objWritten.size(), 2);
    // The macro waits up to two seconds beyond the time-out, longer than the one second allowed
    // below. A late result is thus still received and fails with the time it took, instead of as a
    // plain missing result.
    QTRY_COMPARE_WITH_TIMEOUT(objFix.objResults.size(), 2, nTimeout + 2000);
    const qint64 nWaitedMs = objSince.elapsed();
    const LINK_RECV_DATA_S stResult = Result(objFix.objResults, 1);
    QCOMPARE(stResult.nSN, quint16(2));
    QCOMPARE(stResult.enResult, LINK_RECV_TIMEOUT);
    QVERIFY2(stResult.nRespTime >= nTimeout && nWaitedMs >= nTimeout, qPrintable(QString::number(nWaitedMs)));
    QVERIFY2(nWaitedMs < nTimeout + 1000, qPrintable(QString::number(nWaitedMs)));
}

// A write that fails ends its request at once with LINK_SEND_FAILED, since no reply can come and
// no time-out has to be waited for. The port must then arrange its next step by itself, as nothing
// else would wake it for the second request.
void TestPorts::failedWriteDoesNotStallTheQueue()
{
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    objFix.objPort.m_bFailWrites = true;
    objFix.objPort.AddSendData({ReadHolding(1, 20), ReadHolding(2, 20)}, false);
    QCOMPARE(objFix.objResults.size(), 1);
    QCOMPARE(Result(objFix.objResults, 0).enResult, LINK_SEND_FAILED);
    QCOMPARE(Result(objFix.objResults, 0).nSN, quint16(1));
    // The single 3 shows that the second request has not been tried yet. That is why writes can be
    // allowed again after AddSendData has returned and still count for it.
    QCOMPARE(RawKinds(objFix.objRaw), QList<int>{3});

    // No further batch is queued: the port moves on by itself.
    objFix.objPort.m_bFailWrites = false;
    QTRY_COMPARE(objFix.objPort.m_objWritten.size(), 1);
    QTRY_COMPARE(objFix.objResults.size(), 2);
    QCOMPARE(Result(objFix.objResults, 1).nSN, quint16(2));
    QCOMPARE(Result(objFix.objResults, 1).enResult, LINK_RECV_TIMEOUT);
}

// Requests handed to a port that is down must not pile up: sent after a later start they would be
// stale. The test goes through both ways of being down, a failed open and a stop, and checks that
// just the request queued while the port runs is written.
void TestPorts::requestsQueuedWhileDownAreDropped()
{
    MemoryPort objPort(PORT_WORK_MASTER, TRANS_MODE_RTU);
    objPort.m_bOpenOk = false;
    objPort.StartWork();
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_FAULT));
    objPort.AddSendData({ReadHolding(1), ReadHolding(2)}, false);
    QVERIFY(objPort.IsSendQueueEmpty());
    QVERIFY(objPort.m_objWritten.isEmpty());

    objPort.m_bOpenOk = true;
    objPort.StartWork();
    // The restart must not bring back requests 1 and 2.
    QCOMPARE(objPort.InFlight(), 0);
    objPort.AddSendData({ReadHolding(3)}, false);
    QCOMPARE(objPort.m_objWritten.size(), 1);

    objPort.StopWork();
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CLOSED));
    objPort.AddSendData({ReadHolding(4)}, false);
    QVERIFY(objPort.IsSendQueueEmpty());
    QCOMPARE(objPort.m_objWritten.size(), 1);
}

// Puts the port into a wait whose timer is not running, so nothing would ever end it. A new
// request is then queued but not sent. The 100 ms tick has to notice this, report it, leave the
// wait and send the request.
void TestPorts::watchdogRestartsAStrandedWait()
{
    MemoryPort objMaster(PORT_WORK_MASTER, TRANS_MODE_RTU);
    objMaster.StartWork();
    objMaster.StrandTimerMode(2);
    objMaster.AddSendData({ReadHolding(1)}, false);
    QVERIFY(objMaster.m_objWritten.isEmpty());

    QTest::ignoreMessage(QtDebugMsg, "Error: Wrong Timer State: 2");
    objMaster.Proc100msTick();
    QCOMPARE(objMaster.m_objWritten.size(), 1);
    // The mode is 1 here because the request has been written and its reply is awaited, the
    // ordinary state after a send.
    QCOMPARE(objMaster.TimerMode(), 1);
}

// objRawFrames and objRawKinds list what is reported, bad bytes included; objRequestData and
// objRequestSNs list what reaches the devices. Rows without a usable request leave the last two
// empty. The request data starts behind the function code.
void TestPorts::slaveRequestsAreCutFromTheStream_data()
{
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<QList<QByteArray>>("objReads");
    QTest::addColumn<QList<int>>("objRawKinds");
    QTest::addColumn<QList<QByteArray>>("objRawFrames");
    QTest::addColumn<QList<QByteArray>>("objRequestData");
    QTest::addColumn<QList<quint16>>("objRequestSNs");

    // An empty read stands for the line falling silent for 3.5 characters.
    const QByteArray objSilence;
    const QByteArray objRead = Hex("010300000001840A");
    QTest::newRow("RTU request") << quint16(0) << QList<QByteArray>{objRead} << QList<int>{2}
                                 << QList<QByteArray>{objRead} << QList<QByteArray>{Hex("00000001")}
                                 << QList<quint16>{0};
    QTest::newRow("RTU request in pieces") << quint16(0) << QList<QByteArray>{Hex("0103"), Hex("000000"), Hex("01840A")}
                                           << QList<int>{2} << QList<QByteArray>{objRead}
                                           << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    // A USB adapter hands a frame over in bursts further apart than the
    // silence: a request whose layout asks for more bytes waits for them.
    QTest::newRow("RTU request in bursts apart") << quint16(0)
                                                 << QList<QByteArray>{Hex("010300"), objSilence, Hex("000001840A")}
                                                 << QList<int>{2} << QList<QByteArray>{objRead}
                                                 << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    // Its first six bytes end in a run that passes its CRC from the second
    // byte on (unit 3, function code 0): the read waits for the rest all the same.
    const QByteArray objReadTwo = Hex("01030002000125CA");
    QTest::newRow("RTU request in bursts apart, a CRC by chance in its head")
        << quint16(0) << QList<QByteArray>{objReadTwo.left(6), objSilence, objReadTwo.mid(6)} << QList<int>{2}
        << QList<QByteArray>{objReadTwo} << QList<QByteArray>{Hex("00020001")} << QList<quint16>{0};
    // The extra 00 makes the bytes from the start fail their CRC, so the port looks for a frame
    // further on. The silence settles that no more is coming; the byte in front is reported as bad
    // and the request is still served.
    QTest::newRow("RTU leading byte resynchronised") << quint16(0) << QList<QByteArray>{Hex("00") + objRead, objSilence}
                                                     << QList<int>{6, 2} << QList<QByteArray>{Hex("00"), objRead}
                                                     << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    // RTU frames carry no transaction id, so the port numbers the requests itself, 0 and 1 here.
    // Both are cut from one read without a silence between them, because their function codes tell
    // their lengths.
    QTest::newRow("RTU two requests in one read")
        << quint16(0) << QList<QByteArray>{objRead + Hex("01100000000204000A000B926A")} << QList<int>{2, 2}
        << QList<QByteArray>{objRead, Hex("01100000000204000A000B926A")}
        << QList<QByteArray>{Hex("00000001"), Hex("0000000204000A000B")} << QList<quint16>{0, 1};
    QTest::newRow("RTU wrong CRC") << quint16(0) << QList<QByteArray>{Hex("010300000001840B"), objSilence}
                                   << QList<int>{7} << QList<QByteArray>{Hex("010300000001840B")}
                                   << QList<QByteArray>{} << QList<quint16>{};
    // Byte count 3 for two registers: the silence and the CRC make it a
    // request all the same, which the slave answers with exception 3.
    QTest::newRow("RTU function 16 with a wrong byte count")
        << quint16(0) << QList<QByteArray>{Hex("01100000000203000A009326"), objSilence} << QList<int>{2}
        << QList<QByteArray>{Hex("01100000000203000A009326")} << QList<QByteArray>{Hex("0000000203000A00")}
        << QList<quint16>{0};
    QTest::newRow("RTU unknown function code ends at the silence")
        << quint16(0) << QList<QByteArray>{Hex("0141AABB"), Hex("6F1F"), objSilence} << QList<int>{2}
        << QList<QByteArray>{Hex("0141AABB6F1F")} << QList<QByteArray>{Hex("AABB")} << QList<quint16>{0};
    QTest::newRow("RTU noise, then an unknown function code")
        << quint16(0) << QList<QByteArray>{Hex("FF0141AABB6F1F"), objSilence} << QList<int>{6, 2}
        << QList<QByteArray>{Hex("FF"), Hex("0141AABB6F1F")} << QList<QByteArray>{Hex("AABB")} << QList<quint16>{0};
    // For function code 41 no length is known, so a silence is its end. The two parts are judged
    // separately: 01 41 is too short for a frame and gives 6, while the four bytes AA BB 6F 1F
    // could be one and fail their CRC, which gives 7.
    QTest::newRow("RTU frame broken by a silence")
        << quint16(0) << QList<QByteArray>{Hex("0141"), objSilence, Hex("AABB6F1F"), objSilence} << QList<int>{6, 7}
        << QList<QByteArray>{Hex("0141"), Hex("AABB6F1F")} << QList<QByteArray>{} << QList<quint16>{};
    // Four requests in one read and no silence, so each must be cut by the layout of its own code.
    // The first is the shortest possible, unit, code and CRC, and hands the device empty data.
    QTest::newRow("RTU new function codes by their layouts")
        << quint16(0)
        << QList<QByteArray>{Hex("0111C02C") + Hex("01160002FF0000FFFF92") + Hex("0117000000020000000102002A9564")
                             + Hex("012B0E01007077")}
        << QList<int>{2, 2, 2, 2}
        << QList<QByteArray>{Hex("0111C02C"), Hex("01160002FF0000FFFF92"), Hex("0117000000020000000102002A9564"),
                             Hex("012B0E01007077")}
        << QList<QByteArray>{QByteArray(), Hex("0002FF0000FF"), Hex("000000020000000102002A"), Hex("0E0100")}
        << QList<quint16>{0, 1, 2, 3};
    // The next two rows show the bound between the kinds: four bytes are enough for unit, function
    // code and CRC and so count as a failed checksum, two bytes are not and count as no frame.
    QTest::newRow("RTU no function code at all") << quint16(0) << QList<QByteArray>{Hex("FF00FF00"), objSilence}
                                                 << QList<int>{7} << QList<QByteArray>{Hex("FF00FF00")}
                                                 << QList<QByteArray>{} << QList<quint16>{};
    QTest::newRow("RTU noise too short for a frame") << quint16(0) << QList<QByteArray>{Hex("FF00"), objSilence}
                                                     << QList<int>{6} << QList<QByteArray>{Hex("FF00")}
                                                     << QList<QByteArray>{} << QList<quint16>{};

    QTest::newRow("ASCII request") << quint16(1) << QList<QByteArray>{":010300000001FB\r\n"} << QList<int>{2}
                                   << QList<QByteArray>{":010300000001FB\r\n"}
                                   << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    QTest::newRow("ASCII lower-case request") << quint16(1) << QList<QByteArray>{":010300000001fb\r\n"}
                                              << QList<int>{2} << QList<QByteArray>{":010300000001fb\r\n"}
                                              << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    QTest::newRow("ASCII wrong LRC") << quint16(1) << QList<QByteArray>{":010300000001FC\r\n"} << QList<int>{7}
                                     << QList<QByteArray>{":010300000001FC\r\n"} << QList<QByteArray>{}
                                     << QList<quint16>{};
    QTest::newRow("ASCII junk, then a request") << quint16(1) << QList<QByteArray>{"junk:010300000001FB\r\n"}
                                                << QList<int>{6, 2}
                                                << QList<QByteArray>{"junk", ":010300000001FB\r\n"}
                                                << QList<QByteArray>{Hex("00000001")} << QList<quint16>{0};
    QTest::newRow("ASCII cut-short frame, then a request")
        << quint16(1) << QList<QByteArray>{":0103", ":010300000001FB\r\n"} << QList<int>{6, 2}
        << QList<QByteArray>{":0103", ":010300000001FB\r\n"} << QList<QByteArray>{Hex("00000001")}
        << QList<quint16>{0};
    // Thirteen digits do not make whole bytes, so the frame is dropped before its LRC could be
    // looked at.
    QTest::newRow("ASCII odd digit count") << quint16(1) << QList<QByteArray>{":01030000001FB\r\n"} << QList<int>{6}
                                           << QList<QByteArray>{":01030000001FB\r\n"} << QList<QByteArray>{}
                                           << QList<quint16>{};
    QTest::newRow("ASCII over-long frame") << quint16(1) << QList<QByteArray>{":" + QByteArray(600, 'A')}
                                           << QList<int>{6} << QList<QByteArray>{":" + QByteArray(600, 'A')}
                                           << QList<QByteArray>{} << QList<quint16>{};

    // Over MBAP the serial number of a request is the transaction id of its header, 0x1234, and
    // not a running count. The answer has to bring it back to the client.
    QTest::newRow("MBAP request") << quint16(2) << QList<QByteArray>{Hex("1234000000060103000A0002")}
                                  << QList<int>{2} << QList<QByteArray>{Hex("1234000000060103000A0002")}
                                  << QList<QByteArray>{Hex("000A0002")} << QList<quint16>{0x1234};
    QTest::newRow("MBAP protocol id not 0") << quint16(2) << QList<QByteArray>{Hex("1234000100060103000A0002")}
                                            << QList<int>{9} << QList<QByteArray>{Hex("1234000100060103000A0002")}
                                            << QList<QByteArray>{} << QList<quint16>{};
    // The length 0F00 is beyond what a frame may have. The port must decide that from the header
    // alone, since the bytes it announces are never going to come.
    QTest::newRow("MBAP impossible length") << quint16(2) << QList<QByteArray>{Hex("123400000F000103")}
                                            << QList<int>{6} << QList<QByteArray>{Hex("123400000F000103")}
                                            << QList<QByteArray>{} << QList<quint16>{};
}

void TestPorts::slaveRequestsAreCutFromTheStream()
{
    QFETCH(quint16, nTransMode);
    QFETCH(QList<QByteArray>, objReads);
    QFETCH(QList<int>, objRawKinds);
    QFETCH(QList<QByteArray>, objRawFrames);
    QFETCH(QList<QByteArray>, objRequestData);
    QFETCH(QList<quint16>, objRequestSNs);

    Fixture objFix(PORT_WORK_SLAVE, nTransMode);
    for (const QByteArray &objRead : objReads) {
        if (objRead.isEmpty())
            objFix.objPort.Silence();
        else
            objFix.objPort.Receive(objRead);
    }

    // The kinds are compared first because they tell most about a failure; the bytes and the
    // requests follow.
    QCOMPARE(RawKinds(objFix.objRaw), objRawKinds);
    QList<QByteArray> objFrames;
    for (const RawFrame &stFrame : RawFrames(objFix.objRaw))
        objFrames.append(stFrame.objBytes);
    QCOMPARE(objFrames, objRawFrames);

    // The counts must agree before the loop, which reads both lists by index.
    QCOMPARE(objFix.objResults.size(), objRequestData.size());
    for (int i = 0; i < objRequestData.size(); ++i) {
        const LINK_RECV_DATA_S stRequest = Result(objFix.objResults, i);
        QCOMPARE(stRequest.enResult, LINK_RECV_OK);
        QCOMPARE(stRequest.nAddr, quint8(1));
        QCOMPARE(stRequest.objData, objRequestData.at(i));
        QCOMPARE(stRequest.nSN, objRequestSNs.at(i));
        QVERIFY(stRequest.nTime > 0);
    }
    QCOMPARE(objFix.objPort.RecvBufferSize(), 0);
}

// A busy port thread may run its silence timer after more bytes have come:
// while they wait unread, the line was not silent.
void TestPorts::readOnlyPeerIsDeniedWrites_data()
{
    QTest::addColumn<bool>("bReadOnly");
    QTest::addColumn<QByteArray>("objRequest");
    QTest::addColumn<QList<int>>("objRawKinds");
    QTest::addColumn<QByteArray>("objWritten");   // empty: nothing written
    QTest::addColumn<int>("nToDevices");

    // The three plain requests share unit 1 and address 000A and differ in their transaction id,
    // so a denial can be matched to the request that caused it.
    const QByteArray objRead = Hex("1234000000060103000A0002");
    const QByteArray objWrite = Hex("2001000000060106000A0007");
    const QByteArray objWriteMany = Hex("2002000000090110000A00010200FF");
    QTest::newRow("read passes") << true << objRead << QList<int>{2} << QByteArray() << 1;
    // Kind 10 is the denied request and 1 the answer the port writes itself. That answer keeps the
    // transaction id 2001, has the length 3 and holds the unit, 06 | 80 = 86 and exception code 1.
    // No device hears of the request.
    QTest::newRow("write of one register denied") << true << objWrite << QList<int>{10, 1}
                                                  << Hex("200100000003018601") << 0;
    QTest::newRow("write of several registers denied") << true << objWriteMany << QList<int>{10, 1}
                                                       << Hex("200200000003019001") << 0;
    // The answer names the unit of the request, FF, and not a fixed one.
    QTest::newRow("write of a coil denied, unit 255") << true << Hex("200300000006FF05000AFF00") << QList<int>{10, 1}
                                                      << Hex("200300000003FF8501") << 0;
    // A broadcast is answered by nobody, denied or not.
    QTest::newRow("broadcast write denied") << true << Hex("2004000000060006000A0007") << QList<int>{10}
                                            << QByteArray() << 0;
    QTest::newRow("write of a peer that may write") << false << objWrite << QList<int>{2} << QByteArray() << 1;
    // Reads other than those of data and identification are refused too:
    // a gateway would pass them on to the field device.
    QTest::newRow("diagnostics echo denied") << true << Hex("200500000006010800001234") << QList<int>{10, 1}
                                             << Hex("200500000003018801") << 0;
    QTest::newRow("listen-only mode denied") << true << Hex("200600000006010800040000") << QList<int>{10, 1}
                                             << Hex("200600000003018801") << 0;
    QTest::newRow("FIFO read denied") << true << Hex("2007000000040118000A") << QList<int>{10, 1}
                                      << Hex("200700000003019801") << 0;
    QTest::newRow("user code 65 denied") << true << Hex("20080000000401410001") << QList<int>{10, 1}
                                         << Hex("20080000000301C101") << 0;
    // This and the next row have the same function code 2B. The byte behind it decides: 0D is
    // refused while 0E, the device identification, passes.
    QTest::newRow("MEI 13 denied") << true << Hex("200900000004012B0D00") << QList<int>{10, 1}
                                   << Hex("20090000000301AB01") << 0;
    QTest::newRow("device identification passes") << true << Hex("200A00000005012B0E0100") << QList<int>{2}
                                                   << QByteArray() << 1;
    QTest::newRow("server id passes") << true << Hex("200B000000020111") << QList<int>{2} << QByteArray() << 1;
}

void TestPorts::readOnlyPeerIsDeniedWrites()
{
    QFETCH(bool, bReadOnly);
    QFETCH(QByteArray, objRequest);
    QFETCH(QList<int>, objRawKinds);
    QFETCH(QByteArray, objWritten);
    QFETCH(int, nToDevices);

    Fixture objFix(PORT_WORK_SLAVE, TRANS_MODE_MBAP);
    // The mark has to be set before the request comes in, as the port judges it while it cuts the
    // frame.
    objFix.objPort.SetPeerReadOnly(bReadOnly);
    objFix.objPort.Receive(objRequest);
    QCOMPARE(RawKinds(objFix.objRaw), objRawKinds);
    // The report carries the whole request even when it was denied, so the frame log shows what
    // was asked for.
    QCOMPARE(RawFrames(objFix.objRaw).first().objBytes, objRequest);
    QCOMPARE(objFix.objResults.size(), nToDevices);
    QCOMPARE(objFix.objPort.m_objWritten, objWritten.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{objWritten});
    if (!objWritten.isEmpty())
        QCOMPARE(RawFrames(objFix.objRaw).last().objBytes, objWritten);
}

void TestPorts::silenceTimerLateForBytesStillUnreadCutsNothing()
{
    Fixture objFix(PORT_WORK_SLAVE, TRANS_MODE_RTU);
    // Function code 41 has no known layout, so a silence alone would end this frame. Cut at this
    // point, its four bytes would be reported with a wrong checksum and the two still unread would
    // be lost as well.
    objFix.objPort.Receive(Hex("0141AABB"));
    objFix.objPort.m_bUnreadInput = true;
    objFix.objPort.Silence();
    QCOMPARE(objFix.objRaw.size(), 0);

    objFix.objPort.m_bUnreadInput = false;
    objFix.objPort.Receive(Hex("6F1F"));
    // With nothing unread any more the same silence counts, and both pieces together make one
    // valid request.
    objFix.objPort.Silence();
    QCOMPARE(RawKinds(objFix.objRaw), QList<int>{2});
    QCOMPARE(Result(objFix.objResults, 0).nFuncCode, quint8(0x41));
}

// The first answer has to wait 300 ms, and the second, which has no delay, must not wait behind
// it. The order of writing is therefore the reverse of the order of queueing.
void TestPorts::slaveAnswerWaitsOutItsDelay()
{
    Fixture objFix(PORT_WORK_SLAVE, TRANS_MODE_RTU);
    LINK_SEND_DATA_S stDelayed = Request(3, Hex("02002A"), 0);
    stDelayed.nIntervalTime = 300;
    LINK_SEND_DATA_S stAtOnce = Request(6, Hex("00010005"), 1);

    // Started before the answers are queued, so the 300 ms checked below cannot come out too short
    // because of the clock.
    QElapsedTimer objClock;
    objClock.start();
    objFix.objPort.AddSendData({stDelayed, stAtOnce}, false);
    QCOMPARE(objFix.objPort.m_objWritten, QList<QByteArray>{Hex("010600010005") + Hex("1809")});

    QTRY_COMPARE_WITH_TIMEOUT(objFix.objPort.m_objWritten.size(), 2, 2000);
    QVERIFY(objClock.elapsed() >= 300);
    QCOMPARE(objFix.objPort.m_objWritten.at(1), Hex("010302002A399B"));
    QCOMPARE(RawKinds(objFix.objRaw), (QList<int>{1, 1}));
    // A slave never reports its own answers to the devices.
    QCOMPARE(objFix.objResults.size(), 0);
}

void TestPorts::slaveDropsARequestNotWholeWithinItsBound()
{
    // The bound counts from the request's first byte; bytes that trickle in
    // after it do not restart it.
    Fixture objFix(PORT_WORK_SLAVE, TRANS_MODE_MBAP);
    // Three bytes of a seven-byte header, not enough to know the length of the request.
    objFix.objPort.Receive(Hex("000100"));
    objFix.objPort.Proc100msTick();
    // Moves the program's clock on without waiting. The steps add up to the bound less 500, then
    // less 100, at which the request must still be held, and at last to 100 past it.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS - 500);
    objFix.objPort.Receive(Hex("0000"));
    objFix.objPort.Proc100msTick();
    AdvanceMonotonicClock(400);
    objFix.objPort.Receive(Hex("06"));
    objFix.objPort.Proc100msTick();
    QCOMPARE(objFix.objRaw.size(), 0);
    // All six bytes are still there 100 ms before the bound.
    QCOMPARE(objFix.objPort.RecvBufferSize(), 6);

    // The last byte came only 200 ms ago. If each read restarted the count the request would
    // survive this tick; counted from its first byte it is 100 ms over and goes.
    AdvanceMonotonicClock(200);
    objFix.objPort.Proc100msTick();
    const QList<RawFrame> objFrames = RawFrames(objFix.objRaw);
    QCOMPARE(objFrames.size(), 1);
    QCOMPARE(objFrames.first().nKind, 6);
    QCOMPARE(objFrames.first().nAddr, quint16(0));
    QCOMPARE(objFrames.first().objBytes, Hex("000100000006"));
    QCOMPARE(objFix.objPort.RecvBufferSize(), 0);

    // A whole request starts the count anew for the bytes after it.
    objFix.objPort.Receive(Hex("0002000000060103000000010003"));
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS - 100);
    objFix.objPort.Proc100msTick();
    QCOMPARE(objFix.objPort.RecvBufferSize(), 2);
    QCOMPARE(RawFrames(objFix.objRaw).size(), 2);
}

// A master's time-outs, exception answers and bad frames reach the log
// whether or not anyone watches the frames: the first at once, the rest
// counted in one line for the channel.
void TestPorts::masterTroubleIsLoggedCondensedPerChannel()
{
    // Earlier events of the channel are written out and their window closed.
    FlushCondensedLogs();
    // Moves the clock beyond the window of the condensed log. Otherwise the first time-out below
    // could fall into a window opened by an earlier test and would be counted instead of logged at
    // once.
    AdvanceMonotonicClock(CCondensedLog::DEFAULT_WINDOW_MS + 1000);
    // A message handler is a plain function pointer, so the lambda cannot capture a local list.
    // The list is static for that reason and cleared before use, as it outlives the call.
    static QStringList s_lstLines;
    s_lstLines.clear();
    const QtMessageHandler pOld = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &strMsg) {
        if (strMsg.startsWith(QLatin1String("Master ")) || strMsg.startsWith(QLatin1String("Channel MEM")))
            s_lstLines << strMsg;
    });
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_RTU);
    // The first time-out is logged as a line of its own and the other two are counted, which gives
    // the "2 timeouts" of the summary.
    for (quint16 nSN = 1; nSN <= 3; ++nSN) {
        objFix.Send(ReadHolding(nSN, 5));
        QTRY_COMPARE(objFix.objResults.size(), int(nSN));
    }
    objFix.Send(ReadHolding(4));
    objFix.objPort.Receive(WithCrc(Hex("018302")));
    QCOMPARE(objFix.objResults.size(), 4);
    // No request is in flight at this point, so these bytes count as the one bad frame. The
    // exception answer before them was counted the same way.
    objFix.objPort.Receive(Hex("55aa"));
    // The counted events would otherwise be written only when their window ends; this brings the
    // summary out now.
    FlushCondensedLogs();
    // The handler drops what it does not match, so the old one goes back as soon as the lines are
    // collected.
    qInstallMessageHandler(pOld);
    QCOMPARE(s_lstLines.size(), 2);
    QVERIFY2(s_lstLines.at(0).startsWith("Master Timeout: MEM unit 1"), qPrintable(s_lstLines.at(0)));
    QVERIFY2(s_lstLines.at(1).startsWith("Channel MEM: 1 bad frames, 1 exception answers, 2 timeouts in "),
             qPrintable(s_lstLines.at(1)));
}

void TestPorts::receiveBufferStaysBounded_data()
{
    QTest::addColumn<quint16>("nWorkMode");
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<char>("cFill");

    // Both roles are run with every framing, because a master and a slave cut their frames by
    // different rules. The fill byte continues a frame start without finishing it, for example
    // with '0' as an endless run of ASCII digits.
    for (const quint16 nWork : {PORT_WORK_MASTER, PORT_WORK_SLAVE}) {
        const char *szWork = nWork == PORT_WORK_MASTER ? "master" : "slave";
        QTest::addRow("%s RTU", szWork) << nWork << quint16(TRANS_MODE_RTU) << char(0x01);
        QTest::addRow("%s ASCII", szWork) << nWork << quint16(TRANS_MODE_ASCII) << '0';
        QTest::addRow("%s MBAP", szWork) << nWork << quint16(TRANS_MODE_MBAP) << char(0x00);
    }
}

void TestPorts::receiveBufferStaysBounded()
{
    QFETCH(quint16, nWorkMode);
    QFETCH(quint16, nTransMode);
    QFETCH(char, cFill);

    Fixture objFix(nWorkMode, nTransMode);
    // The long time-out keeps the master's request open while the bytes come, so they are treated
    // as a possible reply and not merely as bytes nobody asked for.
    objFix.Send(ReadHolding(1, 60000));
    // A frame start followed by an endless stream of bytes that never completes it.
    objFix.objPort.Receive(nTransMode == TRANS_MODE_ASCII ? QByteArray(":") : QByteArray());
    // This makes 128000 bytes. The size is checked after each piece of 64, so growth that is cut
    // back later shows too.
    for (int i = 0; i < 2000; ++i) {
        objFix.objPort.Receive(QByteArray(64, cFill));
        QVERIFY2(objFix.objPort.RecvBufferSize() <= CPortBase::MAX_RECV_BUFFER_SIZE,
                 qPrintable(QString::number(objFix.objPort.RecvBufferSize())));
    }
}

void TestPorts::batchesFromAnotherThreadGoOutInOrder()
{
    // As in the program: the port works in a thread of its own while the
    // devices queue batches from theirs.
    QThread objThread;
    // The port has no parent, as an object with one could not be moved to another thread. It is
    // deleted through the thread's finished signal, thus in the thread it lives in.
    auto *pPort = new MemoryPort(PORT_WORK_MASTER, TRANS_MODE_RTU);
    pPort->moveToThread(&objThread);
    connect(&objThread, &QThread::finished, pPort, &QObject::deleteLater);
    objThread.start();
    // The port's timers belong to its thread, so StartWork has to run there. The blocking call
    // returns once the port is started, and the batches below meet a port that is up.
    QMetaObject::invokeMethod(pPort, [pPort] { pPort->StartWork(); }, Qt::BlockingQueuedConnection);

    QObject objDevice;
    QList<quint16> objAnswered;
    // objDevice lives in the test's thread, so the results arrive there through its event loop and
    // the list needs no lock.
    connect(pPort, &CPortBase::siRecvData, &objDevice,
            [&objAnswered](const QString &, const LINK_RECV_DATA_S &stData) { objAnswered.append(stData.nSN); });
    QList<quint16> objExpected;
    for (int nBatch = 0; nBatch < 20; ++nBatch) {
        QList<LINK_SEND_DATA_S> objBatch;
        for (int i = 0; i < 5; ++i) {
            LINK_SEND_DATA_S stData = ReadHolding(quint16(nBatch * 5 + i));
            // Without a reply to wait for, a request is done once it is written. The 100 requests
            // then need neither replies nor time-outs, and the order of the results is that of the
            // writes.
            stData.bNeedResp = 0;
            objBatch.append(stData);
            objExpected.append(stData.nSN);
        }
        pPort->AddSendData(objBatch, false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(objAnswered.size(), objExpected.size(), 10000);
    QCOMPARE(objAnswered, objExpected);

    // m_objWritten belongs to the port's thread, so it is read there. Each request must have been
    // written exactly once.
    std::atomic<int> nWritten{-1};
    QMetaObject::invokeMethod(pPort, [pPort, &nWritten] { nWritten = pPort->m_objWritten.size(); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(nWritten.load(), objExpected.size());
    objThread.quit();
    QVERIFY(objThread.wait(5000));
}

void TestPorts::requestsQueuedWhileAReplyIsAwaitedFollowIt_data()
{
    QTest::addColumn<bool>("bAnswered");
    QTest::newRow("replies") << true;
    QTest::newRow("time-outs") << false;
}

void TestPorts::requestsQueuedWhileAReplyIsAwaitedFollowIt()
{
    // Requests a device thread queues while the port awaits a reply do not
    // wake the port thread; its reply or time-out sends the next of them.
    QFETCH(bool, bAnswered);
    QThread objThread;
    auto *pPort = new MemoryPort(PORT_WORK_MASTER, TRANS_MODE_MBAP);
    pPort->moveToThread(&objThread);
    connect(&objThread, &QThread::finished, pPort, &QObject::deleteLater);
    objThread.start();
    // A failed check returns from the test at once. The guard still ends the thread then; a
    // QThread destroyed while it runs aborts the program.
    const auto stopThread = qScopeGuard([&objThread] {
        objThread.quit();
        objThread.wait(5000);
    });
    QMetaObject::invokeMethod(pPort, [pPort] { pPort->StartWork(); }, Qt::BlockingQueuedConnection);
    QObject objDevice;
    QList<LINK_RECV_DATA_S> lstResults;
    connect(pPort, &CPortBase::siRecvData, &objDevice,
            [&lstResults](const QString &, const LINK_RECV_DATA_S &stData) { lstResults.append(stData); });
    // Counts the written frames in the port's thread and waits for the answer, as the list must
    // not be read from here while the port may add to it.
    const auto written = [pPort] {
        int nWritten = 0;
        QMetaObject::invokeMethod(pPort, [pPort, &nWritten] { nWritten = pPort->m_objWritten.size(); },
                                  Qt::BlockingQueuedConnection);
        return nWritten;
    };

    // In the first row a time-out must not come between, so it is long; in the second all three
    // have to run out in turn, so it is short.
    const quint32 nTimeout = bAnswered ? 10000 : 30;
    pPort->AddSendData({ReadHolding(1, nTimeout)}, false);
    // Requests 2 and 3 must be queued while the port is waiting. Without this check they could
    // reach it before the first is written, and the case to be tested would not arise.
    QTRY_COMPARE(written(), 1);
    pPort->AddSendData({ReadHolding(2, nTimeout)}, false);
    pPort->AddSendData({ReadHolding(3, nTimeout)}, false);
    // The loop is skipped when time-outs are tested. Otherwise it waits for each request to be
    // written before it replies, because a reply that comes too early would be a frame error.
    for (int nSN = 1; bAnswered && nSN <= 3; ++nSN) {
        QTRY_COMPARE(written(), nSN);
        // The serial number is the low byte of the transaction id. The header goes on with
        // protocol id 0 and length 5, and the reply holds one register with the value 7.
        const QByteArray objReply = QByteArray(1, '\0') + char(nSN) + Hex("0000 0005 01 03 02 0007");
        QMetaObject::invokeMethod(pPort, [pPort, objReply] { pPort->Receive(objReply); },
                                  Qt::BlockingQueuedConnection);
        QTRY_COMPARE(lstResults.size(), nSN);
    }
    QTRY_COMPARE(lstResults.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(int(lstResults.at(i).nSN), i + 1);
        QCOMPARE(lstResults.at(i).enResult, bAnswered ? LINK_RECV_OK : LINK_RECV_TIMEOUT);
    }
    QCOMPARE(written(), 3);
}

void TestPorts::backToBackResultsGoOverTogetherAndInTime_data()
{
    QTest::addColumn<QString>("strEnd");
    QTest::newRow("every reply comes") << "replies";
    QTest::newRow("the next reply does not come") << "quiet";
    QTest::newRow("the port stops") << "stop";
}

// A master's replies back to back: while the next request is out and more
// wait queued, results are handed to the devices several at once (one
// wake-up of their thread), in order and none lost; a result is never kept
// waiting for a reply that does not come, nor past the port's stop.
void TestPorts::backToBackResultsGoOverTogetherAndInTime()
{
    QFETCH(QString, strEnd);
    Fixture objFix(PORT_WORK_MASTER, TRANS_MODE_MBAP);
    constexpr int REQUESTS = 12;
    QList<LINK_SEND_DATA_S> lstRequests;
    for (int i = 1; i <= REQUESTS; ++i)
        lstRequests.append(ReadHolding(quint16(i), 10000));
    objFix.objPort.AddSendData(lstRequests, false);
    // Before it replies it checks that exactly nSN requests are out, so the port has sent the next
    // one at once even though it may be holding back the result of the last.
    const auto reply = [&objFix](int nSN) {
        QCOMPARE(objFix.objPort.m_objWritten.size(), nSN);
        objFix.objPort.Receive(QByteArray(1, '\0') + char(nSN) + Hex("0000 0005 01 03 02 0007"));
    };

    if (strEnd != QLatin1String("replies")) {
        reply(1);
        QCOMPARE(objFix.objResults.size(), 0);
        // StopWork has to hand the held result over before it returns, so the count is checked
        // without running the event loop.
        if (strEnd == QLatin1String("stop")) {
            objFix.objPort.StopWork();
            QCOMPARE(objFix.objResults.size(), 1);
        }
        // In the quiet row request 2 waits up to ten seconds for its reply. The result of request
        // 1 must come within two, so it cannot depend on what happens to request 2.
        QTRY_COMPARE_WITH_TIMEOUT(objFix.objResults.size(), 1, 2000);
        QCOMPARE(int(Result(objFix.objResults, 0).nSN), 1);
        return;
    }
    // One fewer than the limit is held back without any result going out. The reply after these
    // reaches MAX_HELD_RESULTS, and all of them go over together.
    for (int nSN = 1; nSN < CPortBase::MAX_HELD_RESULTS; ++nSN)
        reply(nSN);
    QCOMPARE(objFix.objResults.size(), 0);
    reply(CPortBase::MAX_HELD_RESULTS);
    QCOMPARE(objFix.objResults.size(), CPortBase::MAX_HELD_RESULTS);
    for (int nSN = CPortBase::MAX_HELD_RESULTS + 1; nSN <= REQUESTS; ++nSN)
        reply(nSN);
    // Too few left queued to hold on to them: each went over at once.
    QCOMPARE(objFix.objResults.size(), REQUESTS);
    for (int i = 0; i < REQUESTS; ++i) {
        QCOMPARE(int(Result(objFix.objResults, i).nSN), i + 1);
        QCOMPARE(Result(objFix.objResults, i).enResult, LINK_RECV_OK);
    }
}

void TestPorts::longAnswerQueueGoesOutInSlicesInOrder()
{
    Fixture objFix(PORT_WORK_SLAVE, TRANS_MODE_MBAP);
    // Two and a half slices, so that the queue needs two full ones and a shorter last one.
    const int nAnswers = CPortBase::MAX_ANSWERS_PER_SLICE * 5 / 2;
    QList<LINK_SEND_DATA_S> objAnswers;
    for (int i = 0; i < nAnswers; ++i)
        objAnswers.append(Request(3, Hex("020001"), quint16(i)));
    objFix.objPort.AddSendData(objAnswers, false);
    // One slice at once; the event loop gets its turn before the next.
    QCOMPARE(objFix.objPort.m_objWritten.size(), CPortBase::MAX_ANSWERS_PER_SLICE);

    QTRY_COMPARE_WITH_TIMEOUT(objFix.objPort.m_objWritten.size(), nAnswers, 5000);
    for (int i = 0; i < nAnswers; ++i) {
        const QByteArray &objFrame = objFix.objPort.m_objWritten.at(i);
        // The serial number of the answer comes back as the transaction id, high byte first, and
        // so tells the place of each frame in the original queue.
        QCOMPARE(quint16(quint8(objFrame.at(0)) << 8 | quint8(objFrame.at(1))), quint16(i));
    }
    QVERIFY(objFix.objPort.Queued().isEmpty());
}

void TestPorts::portOfStoppingThreadLeavesTheRest_data()
{
    QTest::addColumn<bool>("bAnswers");
    QTest::newRow("queued answers") << true;
    QTest::newRow("received requests") << false;
}

void TestPorts::portOfStoppingThreadLeavesTheRest()
{
    QFETCH(bool, bAnswers);
    // A port thread asked to stop does no more work that nobody waits for,
    // so its loop ends at once even with a flood behind it.
    QThread objThread;
    auto *pPort = new MemoryPort(PORT_WORK_SLAVE, TRANS_MODE_MBAP);
    pPort->moveToThread(&objThread);
    connect(&objThread, &QThread::finished, pPort, &QObject::deleteLater);
    objThread.start();
    std::atomic<int> nRequests{0};
    // Connected directly, the lambda runs in the port's thread, which makes the count complete
    // once that thread has dealt with the bytes. It is atomic because the test reads it from its
    // own thread.
    connect(pPort, &CPortBase::siRecvData, pPort, [&nRequests] { ++nRequests; }, Qt::DirectConnection);
    QMetaObject::invokeMethod(pPort, [pPort] { pPort->StartWork(); }, Qt::BlockingQueuedConnection);

    // The stop is asked for before any work is given, so nothing at all may be written or handed
    // on.
    RequestThreadInterruption(&objThread);
    QList<LINK_SEND_DATA_S> objAnswers;
    QByteArray objRequests;
    for (int i = 0; i < 100; ++i) {
        objAnswers.append(Request(3, Hex("020001"), quint16(i)));
        // A whole 12-byte request each time, 100 of them in a single read. The row uses either
        // these or the answers.
        objRequests += Hex("000000000006010300000001");
    }
    if (bAnswers)
        pPort->AddSendData(objAnswers, false);
    else
        QMetaObject::invokeMethod(pPort, [pPort, objRequests] { pPort->Receive(objRequests); });

    std::atomic<int> nWritten{-1};
    // This call queues up behind what was posted to the port's thread before it. When it returns,
    // the thread has had its chance to do the work, so a count of 0 means that it was left and not
    // that it was still to come.
    QMetaObject::invokeMethod(pPort, [pPort, &nWritten] { nWritten = pPort->m_objWritten.size(); },
                              Qt::BlockingQueuedConnection);
    QCOMPARE(nWritten.load(), 0);
    QCOMPARE(nRequests.load(), 0);
    objThread.quit();
    QVERIFY(objThread.wait(5000));
}

void TestPorts::frameRelayReachesAppThreadInSlicesAndBounded_data()
{
    QTest::addColumn<int>("nFrames");
    QTest::addColumn<int>("nDelivered");
    QTest::addColumn<bool>("bListened");
    QTest::newRow("a few") << 3 << 3 << true;
    // Three full passes and seven frames more, so a fourth, shorter pass is needed.
    QTest::newRow("several passes") << CRawFrameRelay::FRAMES_PER_PASS * 3 + 7
                                    << CRawFrameRelay::FRAMES_PER_PASS * 3 + 7 << true;
    // 500 frames too many. The comparison of times below expects 0, 1, 2 and so on, so what is
    // dropped beyond the limit is the newest, not what waits already.
    QTest::newRow("past the limit")
        << CRawFrameRelay::MAX_PENDING_FRAMES + 500 << CRawFrameRelay::MAX_PENDING_FRAMES << true;
    QTest::newRow("nobody listens") << 500 << 0 << false;
}

void TestPorts::frameRelayReachesAppThreadInSlicesAndBounded()
{
    QFETCH(int, nFrames);
    QFETCH(int, nDelivered);
    QFETCH(bool, bListened);
    QList<qint64> lstTimes;
    bool bInAppThread = true;
    const std::shared_ptr<CRawFrameRelay> pRelay = CRawFrameRelay::Create(
        [&](const QString &, quint16, LINK_PROC_ERR_EN, qint64 nTime, const QByteArray &, const QString &) {
            // Gathers over all calls: one frame delivered in another thread leaves it false for
            // good.
            bInAppThread = bInAppThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            lstTimes.append(nTime);
        });
    // With no listener the relay must not even store the frames, which PendingCount shows below.
    pRelay->CountListeners(bListened ? 1 : 0);

    // Handed over from a port's thread while this one is busy elsewhere.
    QThread *pPortThread = QThread::create([&] {
        for (int i = 0; i < nFrames; ++i)
            pRelay->Relay("NET1", 1, LINK_SEND_OK, i, QByteArray(8, 'x'));
    });
    pPortThread->start();
    // This thread waits without running its event loop, so no pass can take frames away meanwhile.
    // All that was accepted is still pending afterwards.
    QVERIFY(pPortThread->wait(10000));
    delete pPortThread;
    QCOMPARE(pRelay->PendingCount(), nDelivered);
    QVERIFY(lstTimes.isEmpty());

    // One pass per turn of the event loop, each no bigger than a slice.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(lstTimes.size(), qMin(nDelivered, int(CRawFrameRelay::FRAMES_PER_PASS)));
    QTRY_COMPARE_WITH_TIMEOUT(lstTimes.size(), nDelivered, 10000);
    QVERIFY(bInAppThread);
    for (int i = 0; i < nDelivered; ++i)
        QCOMPARE(lstTimes.at(i), qint64(i));

    // Once closed, nothing more reaches the sink.
    pRelay->Relay("NET1", 1, LINK_SEND_OK, -1, QByteArray());
    pRelay->Close();
    QTest::qWait(20);
    QCOMPARE(lstTimes.size(), nDelivered);
}

void TestPorts::frameRelayWakesTheAppThreadOnlyAfterAQuietSpell()
{
    QList<qint64> lstTimes;
    const std::shared_ptr<CRawFrameRelay> pRelay = CRawFrameRelay::Create(
        [&](const QString &, quint16, LINK_PROC_ERR_EN, qint64 nTime, const QByteArray &, const QString &) {
            lstTimes.append(nTime);
        });
    pRelay->CountListeners(1);
    const auto relay = [&](qint64 nTime) { pRelay->Relay("NET1", 1, LINK_SEND_OK, nTime, QByteArray(8, 'x')); };

    // The first frame after a quiet spell goes at the next turn of the
    // event loop; the next waits for the pass timed after it.
    relay(0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(lstTimes, QList<qint64>{0});
    relay(1);
    // If frame 1 had posted an event of its own, it would arrive here. It must not: it waits for a
    // timer, which sendPostedEvents does not run, so a steady stream of frames does not wake the
    // thread once per frame.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(lstTimes, QList<qint64>{0});
    QTRY_COMPARE(lstTimes, (QList<qint64>{0, 1}));
    pRelay->Close();
}

void TestPorts::frameRelayKeepsOnlyTheLatestWhileNobodyLooks_data()
{
    QTest::addColumn<QString>("strRelease");
    QTest::newRow("the log shows or writes a file: its claim ends") << "unmarked";
    QTest::newRow("a listener that wants every frame joins") << "joined";
}

// While the only listener wants just the latest frames once it shows them,
// no pass runs and the relay keeps the last LATEST_KEPT_FRAMES; they reach
// the listener, in order, as soon as anyone wants frames again.
void TestPorts::frameRelayKeepsOnlyTheLatestWhileNobodyLooks()
{
    // In the first case the end of the claim alone must bring the kept frames. In the second the
    // claim stays and another listener joins, and the next frame relayed takes the kept ones
    // along.
    QFETCH(QString, strRelease);
    constexpr int KEPT = CRawFrameRelay::LATEST_KEPT_FRAMES;
    QList<qint64> lstTimes;
    const std::shared_ptr<CRawFrameRelay> pRelay = CRawFrameRelay::Create(
        [&](const QString &, quint16, LINK_PROC_ERR_EN, qint64 nTime, const QByteArray &, const QString &) {
            lstTimes.append(nTime);
        });
    pRelay->CountListeners(1);
    // The only listener also makes the latest-only claim, so nobody is left who wants every frame.
    pRelay->CountLatestOnlyListeners(1);
    const auto relay = [&](qint64 nTime) { pRelay->Relay("NET1", 1, LINK_SEND_OK, nTime, QByteArray(8, 'x')); };

    // 100 more than are kept: the times 0 to 99 are overwritten, and the oldest frame left has the
    // time 100.
    const qint64 nFrames = KEPT + 100;
    for (qint64 nTime = 0; nTime < nFrames; ++nTime)
        relay(nTime);
    // Several collecting periods, so a pass that should not run would have had its time.
    QTest::qWait(3 * CRawFrameRelay::COLLECT_MS);
    QVERIFY(lstTimes.isEmpty());
    QCOMPARE(pRelay->PendingCount(), KEPT);

    qint64 nLast = nFrames;
    if (strRelease == "unmarked") {
        pRelay->CountLatestOnlyListeners(-1);
    } else {
        pRelay->CountListeners(1);
        relay(nLast++);
    }
    QTRY_COMPARE(lstTimes.size(), int(nLast - (nFrames - KEPT)));
    // Waits on after the expected number is there, so a frame delivered twice would show in the
    // comparison.
    QTest::qWait(3 * CRawFrameRelay::COLLECT_MS);
    QList<qint64> lstExpected;
    for (qint64 nTime = nFrames - KEPT; nTime < nLast; ++nTime)
        lstExpected << nTime;
    QCOMPARE(lstTimes, lstExpected);
    // Frames now go on as they come.
    relay(nLast);
    QTRY_COMPARE(lstTimes.size(), lstExpected.size() + 1);
    QCOMPARE(lstTimes.last(), nLast);
    pRelay->Close();
}

void TestPorts::frameRelayKeepsTheBytesOfABufferReused_data()
{
    QTest::addColumn<bool>("bLatestOnly");
    QTest::addColumn<int>("nPairs");
    QTest::addColumn<bool>("bSingleAfter");
    QTest::newRow("the log shows every frame") << false << 40 << true;
    QTest::newRow("nobody looks: kept as the latest") << true << 40 << false;
    // More than the ring holds: its slots are written again.
    QTest::newRow("nobody looks, the kept frames go round")
        << true << CRawFrameRelay::LATEST_KEPT_FRAMES / 2 + 300 << false;
    // The oldest frame kept is an answer: its request is not.
    QTest::newRow("nobody looks, a pair cut at the oldest end")
        << true << CRawFrameRelay::LATEST_KEPT_FRAMES / 2 + 300 << true;
}

// A port answering in place hands over a request and an answer from buffers
// it fills again for the next answer: each frame reaches the log with its
// bytes as they were handed over, and its port and link names.
void TestPorts::frameRelayKeepsTheBytesOfABufferReused()
{
    QFETCH(bool, bLatestOnly);
    QFETCH(int, nPairs);
    QFETCH(bool, bSingleAfter);
    QList<QByteArray> lstData;
    QStringList lstNames;
    const std::shared_ptr<CRawFrameRelay> pRelay = CRawFrameRelay::Create(
        [&](const QString &strPort, quint16, LINK_PROC_ERR_EN, qint64, const QByteArray &objData,
            const QString &strLink) {
            lstData.append(objData);
            lstNames.append(strPort + "/" + strLink);
        });
    pRelay->CountListeners(1);
    if (bLatestOnly)
        pRelay->CountLatestOnlyListeners(1);
    QByteArray objRequest(12, Qt::Uninitialized);
    QByteArray objAnswer;
    // A frame that carries its pair number in the first two bytes and one fill letter behind them,
    // so bytes of another pair or of the other frame in the slot can be told apart.
    const auto frame = [](int nPair, int nSize, char cFill) {
        QByteArray objFrame(nSize, cFill);
        objFrame[0] = char(nPair >> 8);
        objFrame[1] = char(nPair & 0xFF);
        return objFrame;
    };
    QList<QByteArray> lstSent;
    QStringList lstSentNames;
    for (int nPair = 0; nPair < nPairs; ++nPair) {
        // Answers of several lengths, so a slot holds shorter frames after
        // longer ones, and pairs too long to lie in the slot itself.
        const QByteArray objNextAnswer = frame(nPair, 9 + 2 * (nPair % 5) * 10, 'a');
        // Copies into the buffer instead of assigning a new array, so that the same memory is
        // written again for the next pair. A relay that kept the pointer would then deliver the
        // bytes of a later frame.
        std::memcpy(objRequest.data(), frame(nPair, 12, 'q').constData(), 12);
        objAnswer.resize(objNextAnswer.size());
        std::memcpy(objAnswer.data(), objNextAnswer.constData(), size_t(objNextAnswer.size()));
        const QString strPort = nPair % 2 ? "NET2" : "NET1";
        const QString strLink = QString("link%1").arg(nPair % 3);
        pRelay->RelayPair(strPort, 1, nPair, {LINK_RECV_OK, objRequest.constData(), 12},
                          {LINK_SEND_OK, objAnswer.constData(), objAnswer.size()}, strLink);
        lstSent << frame(nPair, 12, 'q') << objNextAnswer;
        lstSentNames << strPort + "/" + strLink << strPort + "/" + strLink;
    }
    if (bSingleAfter) {
        pRelay->Relay("NET3", 1, LINK_RECV_FRAME_ERR, nPairs, QByteArray(3, 'e'), "link9");
        lstSent << QByteArray(3, 'e');
        lstSentNames << "NET3/link9";
    }
    if (bLatestOnly)
        pRelay->CountLatestOnlyListeners(-1);
    // With fewer frames than the relay keeps, all must arrive; otherwise exactly the last ones,
    // with the names that belong to them.
    const int nKept = std::min(int(lstSent.size()), int(CRawFrameRelay::LATEST_KEPT_FRAMES));
    QTRY_COMPARE(lstData.size(), nKept);
    QCOMPARE(lstData, lstSent.mid(lstSent.size() - nKept));
    QCOMPARE(lstNames, lstSentNames.mid(lstSentNames.size() - nKept));
    pRelay->Close();
}

namespace {

// A frame of the relay test below, as sent and as it arrived. Its bytes say
// who sent it and which of that sender's frames it is, so a frame torn or
// given another's names shows.
struct SENT_FRAME_S
{
    // Sender and pair are -1 for a frame too short to carry them, which fails the check on
    // arrival.
    int nSender;
    int nPair;
    bool bAnswer;
};

constexpr int RELAY_SENDERS = 4;

// Senders 2 and 3 share their port's and link's strings, as the links of
// one port would, so both take the shortest way at once.
QString SenderPort(int nSender)
{
    // Sender 3 gets the name of sender 2. The two are told apart by the unit address and by the
    // bytes of their frames.
    return QString("NET%1").arg(std::min(nSender, 2));
}

// Sender 0 gives a new string every frame, sender 1 changes its link now
// and then.
QString SenderLink(int nSender, int nPair)
{
    // For sender 1 the last part changes every 64 pairs: pairs 0 to 63 have one link, 64 to 127
    // the other, and from 128 on it is the first again.
    return QString("10.0.0.%1:%2").arg(std::min(nSender, 2)).arg(nSender == 1 ? 502 + nPair / 64 % 2 : 502);
}

// Builds the bytes from sender, pair and kind alone, so the arriving side can make the same frame
// again and compare it whole. The lengths of answers go from 9 to 99 in steps of 15, and all are
// longer than the four bytes that identify the frame.
QByteArray SentBytes(const SENT_FRAME_S &stFrame)
{
    // Answers of several lengths, some too long to lie in a slot itself.
    const int nSize = stFrame.bAnswer ? 9 + (stFrame.nPair % 7) * 15 : 12;
    QByteArray objBytes(nSize, Qt::Uninitialized);
    for (int i = 0; i < nSize; ++i)
        objBytes[i] = char(stFrame.nSender * 31 + stFrame.nPair * 7 + i);
    objBytes[0] = char(stFrame.nSender);
    objBytes[1] = char(stFrame.nPair >> 8);
    objBytes[2] = char(stFrame.nPair & 0xFF);
    objBytes[3] = stFrame.bAnswer ? 'a' : 'q';
    return objBytes;
}

// When a pair's hand-over began and ended, counted in hand-overs finished:
// a pair finished before another began is handed over before it.
struct HANDOVER_S
{
    // nStart is the number of hand-overs finished when this one began, and nDone its own place in
    // the order of finishing, from 1. If one finished third and another began with nStart 3, the
    // first was over before the second started. If nStart is 2, they may have overlapped and
    // either order is right.
    int nStart = 0;
    int nDone = 0;
};

} // namespace

void TestPorts::frameRelayKeepsOrderWithSeveralSendersWhileTheLogOpensAndCloses_data()
{
    QTest::addColumn<bool>("bAllFramesListener");
    QTest::newRow("the log shows and hides") << false;
    QTest::newRow("a listener that wants every frame comes and goes") << true;
}

// Several port threads hand pairs over at once, first while the log shows,
// then while it opens and closes, then while it is hidden. Every frame
// arrives whole with its own names, each sender's in its order and a pair
// as request then answer, no frame before one handed over earlier; nothing
// is lost while the log shows, and once it shows again after being hidden
// exactly the latest LATEST_KEPT_FRAMES arrive.
void TestPorts::frameRelayKeepsOrderWithSeveralSendersWhileTheLogOpensAndCloses()
{
    QFETCH(bool, bAllFramesListener);
    constexpr int KEPT = CRawFrameRelay::LATEST_KEPT_FRAMES;
    QList<SENT_FRAME_S> lstArrived;
    QString strFault;
    const std::shared_ptr<CRawFrameRelay> pRelay = CRawFrameRelay::Create(
        [&](const QString &strPort, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime, const QByteArray &objData,
            const QString &strLink) {
            // Sizes are tested before the bytes are read, since a damaged frame could be shorter
            // than its marks.
            const SENT_FRAME_S stFrame{objData.size() > 3 ? int(quint8(objData[0])) : -1,
                                       objData.size() > 3 ? (quint8(objData[1]) << 8) | quint8(objData[2]) : -1,
                                       objData.size() > 3 && objData[3] == 'a'};
            // The range of the sender comes first and guards what follows. The same values later
            // index vecHandovers, so each phase below checks strFault before it calls checkOrder.
            const bool bWhole = stFrame.nSender >= 0 && stFrame.nSender < RELAY_SENDERS && objData == SentBytes(stFrame)
                && strPort == SenderPort(stFrame.nSender) && strLink == SenderLink(stFrame.nSender, stFrame.nPair)
                && nAddr == stFrame.nSender && nTime == stFrame.nPair
                && enType == (stFrame.bAnswer ? LINK_SEND_OK : LINK_RECV_OK);
            // Keeps the first fault only, as later ones tend to follow from it.
            if (!bWhole && strFault.isEmpty())
                strFault = QString("torn frame %1 from %2/%3").arg(QString(objData.toHex()), strPort, strLink);
            lstArrived.append(stFrame);
        });
    pRelay->CountListeners(1);
    // The log opens and closes by its latest-only claim, or by a listener
    // that wants every frame joining while the claim stays.
    pRelay->CountLatestOnlyListeners(1);
    // Works on counts, so calls with true and false have to alternate. Two with the same value in
    // a row would leave a claim or a listener behind and change the meaning of each later call.
    const auto show = [&](bool bShow) {
        if (bAllFramesListener)
            pRelay->CountListeners(bShow ? 1 : -1);
        else
            pRelay->CountLatestOnlyListeners(bShow ? -1 : 1);
    };

    const QString arrPorts[] = {SenderPort(0), SenderPort(1), SenderPort(2)};
    const QString strSharedLink = SenderLink(2, 0);
    // Each sender writes to its own list and this thread reads them after the senders have ended,
    // so no lock is needed. The outer vector has its full size from the start and does not move.
    std::vector<std::vector<HANDOVER_S>> vecHandovers(RELAY_SENDERS);
    std::atomic<int> nDone{0};
    // Each sender hands nPairs pairs over from buffers it reuses; the
    // application's thread runs fnMeanwhile until they are all done.
    const auto send = [&](int nPairs, const std::function<void()> &fnMeanwhile) {
        // The threads hold references to these locals. They stay valid because the function joins
        // all threads before it returns.
        std::atomic<int> nRunning{RELAY_SENDERS};
        // The senders start together, so their hand-overs meet.
        std::atomic<int> nReady{0};
        std::vector<QThread *> vecThreads;
        for (int nSender = 0; nSender < RELAY_SENDERS; ++nSender) {
            vecThreads.push_back(QThread::create([&, nSender] {
                std::vector<HANDOVER_S> &vecOwn = vecHandovers[size_t(nSender)];
                const QString &strPort = arrPorts[std::min(nSender, 2)];
                const QString arrLinks[] = {SenderLink(nSender, 0), SenderLink(nSender, 64)};
                QByteArray objRequest;
                QByteArray objAnswer;
                ++nReady;
                while (nReady.load() < RELAY_SENDERS)
                    QThread::yieldCurrentThread();
                for (int i = 0; i < nPairs; ++i) {
                    // The numbering goes on from earlier calls, so the pair number is also the
                    // index of the hand-over in the sender's list.
                    const int nPair = int(vecOwn.size());
                    objRequest = SentBytes({nSender, nPair, false});
                    objAnswer = SentBytes({nSender, nPair, true});
                    HANDOVER_S stHandover;
                    // Read before the hand-over, and nDone is counted after it has returned. Taken
                    // the other way round, overlapping hand-overs could look ordered and the check
                    // would find faults that are none.
                    stHandover.nStart = nDone.load();
                    pRelay->RelayPair(strPort, quint16(nSender), nPair,
                                      {LINK_RECV_OK, objRequest.constData(), objRequest.size()},
                                      {LINK_SEND_OK, objAnswer.constData(), objAnswer.size()},
                                      nSender == 0   ? SenderLink(nSender, nPair)
                                      : nSender >= 2 ? strSharedLink
                                                     : arrLinks[nPair / 64 % 2]);
                    // The bytes are wiped as soon as RelayPair has returned. A relay that kept the
                    // pointers instead of the bytes would deliver zeros and be noticed as torn.
                    std::memset(objRequest.data(), 0, size_t(objRequest.size()));
                    std::memset(objAnswer.data(), 0, size_t(objAnswer.size()));
                    stHandover.nDone = nDone.fetch_add(1) + 1;
                    vecOwn.push_back(stHandover);
                }
                --nRunning;
            }));
            vecThreads.back()->start();
        }
        while (nRunning.load() > 0)
            fnMeanwhile();
        for (QThread *pThread : vecThreads) {
            pThread->wait();
            delete pThread;
        }
    };
    const auto settle = [&] {
        // The count drops when frames are taken for delivery; the event round after it lets the
        // last pass finish.
        QTRY_COMPARE_WITH_TIMEOUT(pRelay->PendingCount(), 0, 20000);
        QCoreApplication::processEvents();
    };
    // The log shows; a listener that joined gets the kept frames with the
    // next one, so each sender hands one more pair over.
    const auto reopen = [&] {
        send(1, [] { QCoreApplication::processEvents(); });
        settle();
    };
    const auto handover = [&](const SENT_FRAME_S &stFrame) {
        return vecHandovers[size_t(stFrame.nSender)][size_t(stFrame.nPair)];
    };
    // The frames arrived from nFrom on: each sender's in its order, pairs
    // whole but for a request cut at the oldest end, none before a frame
    // whose hand-over ended before its own began.
    const auto checkOrder = [&](int nFrom) {
        // -1 stands for a sender of whom nothing has arrived. In C++ -1 % 2 is -1 and not 1, so
        // such a sender may begin with an answer whose request was cut off.
        std::vector<int> vecNext(RELAY_SENDERS, -1);
        int nLatestStart = 0;
        for (int i = nFrom; i < lstArrived.size(); ++i) {
            const SENT_FRAME_S &stFrame = lstArrived.at(i);
            // Numbers requests even and answers odd: pair 5 gives 10 and 11. An odd nNext means
            // that a request has just come, and then nothing but its own answer is accepted next
            // from that sender. An even nNext allows gaps, as pairs may be gone.
            const int nSeq = 2 * stFrame.nPair + (stFrame.bAnswer ? 1 : 0);
            int &nNext = vecNext[size_t(stFrame.nSender)];
            if (nSeq < nNext || (nNext % 2 == 1 && nSeq != nNext))
                return QString("frame %1 of sender %2 after %3").arg(nSeq).arg(stFrame.nSender).arg(nNext - 1);
            nNext = nSeq + 1;
            // This hand-over was finished when one that has already arrived had yet to begin, so
            // this frame should have come first.
            if (handover(stFrame).nDone <= nLatestStart)
                return QString("frame %1 of sender %2 arrived late").arg(nSeq).arg(stFrame.nSender);
            nLatestStart = std::max(nLatestStart, handover(stFrame).nStart);
        }
        // An odd number at the end is a request whose answer did not arrive.
        for (int nNext : vecNext) {
            if (nNext % 2 == 1)
                return QString("a request without its answer");
        }
        return QString();
    };

    // Shown: every frame arrives, none dropped (fewer than MAX_PENDING_FRAMES).
    constexpr int SHOWN_PAIRS = 1500;
    show(true);
    send(SHOWN_PAIRS, [] { QCoreApplication::processEvents(); });
    settle();
    QCOMPARE(strFault, QString());
    // Two frames for each pair of each sender, 12000 in all; a single one lost or doubled fails
    // here.
    QCOMPARE(lstArrived.size(), 2 * SHOWN_PAIRS * RELAY_SENDERS);
    QCOMPARE(checkOrder(0), QString());

    // Opening and closing meanwhile: frames of a closed spell may go as
    // the latest-only rule says, the rest keep their order. Still fewer
    // than MAX_PENDING_FRAMES in all, so no answer is dropped for room.
    const int nToggledFrom = lstArrived.size();
    bool bShown = true;
    int nToggles = 0;
    send(2000, [&] {
        bShown = !bShown;
        show(bShown);
        ++nToggles;
        QCoreApplication::processEvents();
    });
    // The senders may end in either state. The log must be shown before reopen, which waits for
    // the pending frames to go.
    if (!bShown)
        show(true);
    reopen();
    QVERIFY(nToggles > 0);
    QCOMPARE(strFault, QString());
    QCOMPARE(checkOrder(nToggledFrom), QString());

    // Hidden: once shown again, exactly the latest frames arrive first,
    // those queued but not yet taken when the log hid being the oldest.
    const int nHiddenFrom = lstArrived.size();
    // The number of pairs each sender has handed over so far, and so the index of its first pair
    // in this phase.
    std::vector<int> vecHiddenFrom;
    for (const std::vector<HANDOVER_S> &vecOwn : vecHandovers)
        vecHiddenFrom.push_back(int(vecOwn.size()));
    // The log still shows, but this thread only sleeps and runs no events. These 4000 frames stay
    // queued and are there when the log hides in the next step.
    send(500, [] { QThread::msleep(1); });
    QCOMPARE(lstArrived.size(), nHiddenFrom);
    show(false);
    // Each of the four senders hands over KEPT pairs, which is eight times what the relay keeps,
    // so the ring is written round several times.
    send(KEPT, [] { QThread::msleep(1); });
    // Hidden, the relay must not deliver anything even when the event loop runs.
    QCoreApplication::processEvents();
    QCOMPARE(lstArrived.size(), nHiddenFrom);
    show(true);
    reopen();
    QCOMPARE(strFault, QString());
    // The kept frames and, behind them, the one pair that each sender handed over in reopen.
    QCOMPARE(lstArrived.size() - nHiddenFrom, KEPT + 2 * RELAY_SENDERS);
    QCOMPARE(checkOrder(nHiddenFrom), QString());
    // Each sender's kept frames are its last ones while hidden, one after
    // the other, and what is gone was handed over before anything kept.
    int nFirstDone = std::numeric_limits<int>::max();
    // Counts how many kept frames each sender has. The loops over KEPT frames leave out those of
    // reopen, which arrive last.
    std::vector<int> vecKept(RELAY_SENDERS, 0);
    for (int i = nHiddenFrom; i < nHiddenFrom + KEPT; ++i) {
        nFirstDone = std::min(nFirstDone, handover(lstArrived.at(i)).nDone);
        ++vecKept[size_t(lstArrived.at(i).nSender)];
    }
    for (int i = nHiddenFrom; i < nHiddenFrom + KEPT; ++i) {
        const SENT_FRAME_S &stFrame = lstArrived.at(i);
        // The number following the sender's last hidden frame; its last pair belongs to reopen and
        // is taken off. With 10 pairs this is 18, and if 5 frames were kept they must be 13 to 17.
        // As their order is already checked, lying in that range means that none is missing
        // between them.
        const int nHiddenEnd = 2 * int(vecHandovers[size_t(stFrame.nSender)].size()) - 2;
        const int nSeq = 2 * stFrame.nPair + (stFrame.bAnswer ? 1 : 0);
        QVERIFY2(nSeq >= nHiddenEnd - vecKept[size_t(stFrame.nSender)] && nSeq < nHiddenEnd,
                 "a kept frame is not among its sender's latest");
    }
    for (int nSender = 0; nSender < RELAY_SENDERS; ++nSender) {
        const std::vector<HANDOVER_S> &vecOwn = vecHandovers[size_t(nSender)];
        const int nHiddenEnd = int(vecOwn.size()) - 1;
        // Goes over the pairs of this phase that lost at least one frame. With 9 hidden pairs and
        // 5 frames kept, pair 6 still counts, as 2 * 3 > 5, and pair 7 does not.
        for (int nPair = vecHiddenFrom[size_t(nSender)]; 2 * (nHiddenEnd - nPair) > vecKept[size_t(nSender)];
             ++nPair)
            QVERIFY2(vecOwn[size_t(nPair)].nStart < nFirstDone, "a frame gone was handed over after one kept");
    }
    pRelay->Close();
}

// Starts a QCoreApplication without a GUI, which is enough: the tests need its event loop and its
// thread, which the relay test compares with the thread of delivery.
QTEST_GUILESS_MAIN(TestPorts)
#include "tst_ports.moc"

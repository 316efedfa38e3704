/*
 * Follows the requests of a CDeviceMaster from the command that causes them to the result that
 * ends them. MakeMaster() writes the configuration, Running() builds the device and connects COM1,
 * and a command or a ReadData() or WriteData() call then leaves batches of requests in the fake
 * link. TakeSent() takes them out, and Result() and Deliver() bring back an answer, matched to its
 * request by the serial number. Values, signals and the device state show what the master made of
 * it. Configuration edits have to come before Running() or be followed by the update command. The
 * last two tests put a real port queue behind the link.
 */
#include "app/byteorder.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/portbase.h"
#include "device/devicemaster.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/fakeportlink.h"
#include "support/memoryport.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A device that asked a master to forward requests for it.
class ForwardingDevice : public CDeviceBase
{
public:
    using CDeviceBase::CDeviceBase;
    // Keeps the serial number with the answer, so a test can see that the right request was
    // answered and that it was answered once.
    void ProcForwardResp(quint16 nSN, const QByteArray &objResp) override { lstResps.append({nSN, objResp}); }
    QList<QPair<quint16, QByteArray>> lstResps;
};

// The stand-in link with a real port behind it: requests go through the
// port's queue and send step, its results come back queued.
class MemoryPortLink : public FakePortLink
{
public:
    // The port works from the start, so a master built afterwards finds its channel connected and
    // is in state 0 without a state report.
    MemoryPortLink() : objPort(PORT_WORK_MASTER, 2) { objPort.StartWork(); }

    bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice) override
    {
        // Queued, so a result reaches the device from the event loop and not in the middle of the
        // call with which the device hands over its requests. The cast holds because the objects
        // registered in these tests are devices.
        QObject::connect(&objPort, &CPortBase::siRecvData, static_cast<CDeviceBase *>(pDevice),
                         &CDeviceBase::slRecvData, Qt::QueuedConnection);
        return FakePortLink::RegDevice(strPortName, nWorkMode, pDevice);
    }
    // The requests go to the port and not into lstBatches, so tests with this link look at the
    // port's queue and its written bytes instead of calling TakeSent().
    void SendData(const QString &, const QList<LINK_SEND_DATA_S> &objList, int nPlace) override
    {
        objPort.AddSendData(objList, nPlace);
    }
    void RemoveQueuedData(const QString &, quint16 nSN) override { objPort.RemoveQueuedData(nSN); }
    // Answers with the state of the real port, so entries in mapState have no effect on what a
    // device reads here.
    quint16 GetPortState(const QString &) override { return objPort.GetState(); }

    MemoryPort objPort;
};

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

} // namespace

// The master device's state machine against a stand-in port manager: what
// it hands to the port, and what it makes of the results that come back.
class TestMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void readsRefusedWithReason_data();
    void readsRefusedWithReason();
    void readGoesToHeadOfFirstChannel();
    void bitReplyDecodedByBitOrder_data();
    void bitReplyDecodedByBitOrder();
    void registerReplyDecodedIntoStoreSignalsAndCurves();
    void shortRegisterReplySkipsMissingPoints();
    void repeatedPollRepliesStoredReportedAndDrawnEachTime_data();
    void repeatedPollRepliesStoredReportedAndDrawnEachTime();
    void noRefreshSignalWhileUpdatesOff();
    void resultsSetDeviceState_data();
    void resultsSetDeviceState();
    void resultForDroppedRequestIgnored();
    void cyclicRoundWaitsForEveryResultAndThePollInterval();
    void pollIntervalZeroResendsEachRequestAtOnce();
    void failedSendCountsAsTheRoundsResult();
    void channelLossKeepsOnlyCyclicAndRepeated();
    void channelReturnResendsPollingWithNewSerialNumbers();
    void firstConnectionAppliesPollAfterStartUp_data();
    void firstConnectionAppliesPollAfterStartUp();
    void secondChannelStateChangesNothing();
    void pollAfterStartUpOnChannelAlreadyUp();
    void writesRefusedWithReason_data();
    void writesRefusedWithReason();
    void writeStoredAtOnceAndSentAhead();
    void failedWriteReportsWriteFailed_data();
    void failedWriteReportsWriteFailed();
    void batchingSendsOnlyTheLastValue();
    void deviceCommandsOnce();
    void deviceCommandsRepeatedUntilStopped();
    void deviceCommandsSkipEmptyAndUnselected();
    void forwardedRequestRelaysEveryResult_data();
    void forwardedRequestRelaysEveryResult();
    void forwardingRefused();
    void dropAllStopsPollingAndItsState();
    void stopCycleLeavesCyclicState();
    void resumeCycleOnlyWhileCycling();
    void writeCommandValuesOfWritablePoints();
    void stopDropsEverythingAndRefusesRequests();
    void updateAttrRestartsCycleWithNewConfiguration();
    void pollingGoesOnAfterFailedSendsThroughAPort();
    void writesOvertakeWaitingPollsInTheirOwnOrder();

private:
    // A master on COM1, unit 1, with points as in storefixture::DataPoint:
    // "H0 H1" and so on (block letter C, D, H or I, then the address).
    quint32 MakeMaster(const QString &strPoints, const std::function<void(DEVICE_PARA_S &)> &fnEdit = {});
    // The master, made after MakeMaster, with COM1 connected.
    CDeviceMaster &Running();
    // A curve draws the point of the master's device.
    void DrawCurveOf(quint32 nDataID);
    LINK_RECV_DATA_S Result(quint16 nSN, quint8 nFuncCode, LINK_PROC_ERR_EN enResult,
                            const QByteArray &objData = QByteArray());
    // Calls the slot directly. When this returns the master has dealt with the result, and
    // requests it sent in response can be taken from the link at once.
    void Deliver(const LINK_RECV_DATA_S &stData) { m_pMaster->slRecvData("COM1", stData); }
    // Answers each request with a good reply of the right size, all zero.
    void AnswerAll(const QList<LINK_SEND_DATA_S> &lstReqs);

    std::unique_ptr<FakePortLink> m_pLink;
    // Built after the configuration and the link, and released before the link, which it still
    // uses while it is destroyed.
    std::unique_ptr<CDeviceMaster> m_pMaster;
    // Set by MakeMaster(). Running(), DrawCurveOf() and the store checks rely on it, so
    // MakeMaster() has to come first.
    quint32 m_nDeviceID = 0;
};

void TestMaster::init()
{
    ClearProjectCfg();
    Store()->Clear();
    // A global switch that some tests turn off; setting it here keeps them from influencing the
    // ones that follow.
    g_stSysPara.DataUpdateFlag = 1;
    m_pLink.reset(new FakePortLink);
}

// The master goes first and the link last, because a device leaves its channels while it is
// destroyed. ClearDeviceObjs() in between deletes devices that a test put into the registry.
void TestMaster::cleanup()
{
    m_pMaster.reset();
    ClearDeviceObjs();
    m_pLink.reset();
}

// Data IDs follow the order of the words and start at 1: in "H0 H1 I0" the input register has ID
// 3. fnEdit runs last on the device configuration, so what a test sets there wins over the
// defaults chosen here.
quint32 TestMaster::MakeMaster(const QString &strPoints, const std::function<void(DEVICE_PARA_S &)> &fnEdit)
{
    m_nDeviceID = storefixture::SeedDevices("M COM1 1").first();
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // "H5": holding register 5; "H5r": the same marked read only.
    for (QString strWord : strPoints.split(' ', Qt::SkipEmptyParts)) {
        const bool bReadOnly = strWord.endsWith('r');
        if (bReadOnly)
            strWord.chop(1);
        // The position of the letter in "CDHI" is the block number, so "H5" gives block 2 and
        // address 5. A letter outside these four would give -1, which becomes 65535 as quint16.
        lstPoints.append(storefixture::DataPoint(quint16(QString("CDHI").indexOf(strWord.at(0))),
                                                 quint16(strWord.mid(1).toUInt())));
        lstPoints.last().Access = bReadOnly ? DATA_ACCESS_READ_ONLY : DATA_ACCESS_AREA;
    }
    storefixture::AppendDataPoints(m_nDeviceID, lstPoints);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(m_nDeviceID, stCfg);
    // With way 0 each point gets a request of its own; way 1 puts neighbouring points into one.
    // The counts of requests in the tests rest on this.
    stCfg.PackWay = 0;
    if (fnEdit)
        fnEdit(stCfg);
    SetDeviceCfg(stCfg);
    return m_nDeviceID;
}

// The device is built while COM1 is still unconnected, so the report that follows is its first
// connection. This is where polling after start-up begins if the configuration asks for it.
CDeviceMaster &TestMaster::Running()
{
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    return *m_pMaster;
}

// Curve values are signalled for points that a curve draws. The tests call this before the master
// is built.
void TestMaster::DrawCurveOf(quint32 nDataID)
{
    CURVE_DATA_PARA_S stCurve;
    stCurve.DeviceID = m_nDeviceID;
    stCurve.DataID = nDataID;
    AddCurveDataCfg(stCurve);
}

// objData is what follows the function code in the reply. Unit 1 is the unit MakeMaster()
// configures, and the constants 1000 and 12 come back in the checks of curve time and response
// time.
LINK_RECV_DATA_S TestMaster::Result(quint16 nSN, quint8 nFuncCode, LINK_PROC_ERR_EN enResult, const QByteArray &objData)
{
    LINK_RECV_DATA_S stData;
    stData.nSN = nSN;
    stData.nAddr = 1;
    stData.nFuncCode = nFuncCode;
    stData.enResult = enResult;
    stData.objData = objData;
    stData.nTime = 1000;
    stData.nRespTime = 12;
    return stData;
}

// Fits read requests alone, as it takes the quantity from the third and fourth data byte. With
// polling at interval zero each answer makes the master send again; those requests gather in the
// link and are not part of this loop.
void TestMaster::AnswerAll(const QList<LINK_SEND_DATA_S> &lstReqs)
{
    for (const LINK_SEND_DATA_S &stReq : lstReqs) {
        // The casts to quint8 matter because char may be signed: a byte of 0x80 or more would
        // otherwise be widened to a negative number and spoil the sum.
        const quint16 nQuantity = quint16(quint8(stReq.objData.at(2)) << 8 | quint8(stReq.objData.at(3)));
        // Functions 1 and 2 carry eight bits to a byte, rounded up, so 4 coils take (4 + 7) / 8 =
        // 1 byte. Registers take two bytes each.
        const int nBytes = stReq.nFuncCode <= 2 ? (nQuantity + 7) / 8 : 2 * nQuantity;
        Deliver(Result(stReq.nSN, stReq.nFuncCode, LINK_RECV_OK, QByteArray(1, char(nBytes)) + QByteArray(nBytes, '\0')));
    }
}

void TestMaster::readsRefusedWithReason_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<int>("nMsgID");

    QTest::newRow("channel not connected") << "closed" << 319;
    QTest::newRow("stopped") << "stopped" << 319;
    QTest::newRow("no channel") << "no channel" << 319;
    QTest::newRow("broadcast device") << "broadcast" << 320;
    QTest::newRow("unknown data id") << "unknown id" << 321;
    QTest::newRow("unknown packing way") << "bad way" << 321;
}

// A refused read returns the text of the reason and hands nothing to the link, even when some of
// the IDs asked for are valid.
void TestMaster::readsRefusedWithReason()
{
    QFETCH(QString, strCase);
    QFETCH(int, nMsgID);

    MakeMaster("H0 H1", [&](DEVICE_PARA_S &stCfg) {
        stCfg.IsBCDevice = strCase == "broadcast";
        stCfg.PackWay = strCase == "bad way" ? 7 : 1;
    });
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    if (strCase != "closed")
        m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    if (strCase == "stopped")
        m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP);
    // The device is connected first and loses its channel list afterwards through the update
    // command. Without a first channel there is nowhere to send, and the answer is the same as for
    // a closed channel.
    if (strCase == "no channel") {
        DEVICE_PARA_S stCfg;
        GetDeviceCfg(m_nDeviceID, stCfg);
        stCfg.PORTS.clear();
        SetDeviceCfg(stCfg);
        m_pMaster->ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    }
    if (strCase == "bad way")
        QTest::ignoreMessage(QtDebugMsg, "Error PackWay: 7");

    // ID 1 exists and 42 does not; the one unknown ID refuses the whole read.
    const QList<quint32> lstIDs = strCase == "unknown id" ? QList<quint32>{1, 42} : QList<quint32>{1, 2};
    QCOMPARE(m_pMaster->ReadData(lstIDs), GetMsgText(nMsgID));
    QVERIFY(m_pLink->lstBatches.isEmpty());
}

void TestMaster::readGoesToHeadOfFirstChannel()
{
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.PORTS = QStringList{"COM1", "COM2"}; });
    Running();
    QCOMPARE(m_pMaster->ReadData({2, 1}), QString("OK"));
    QCOMPARE(m_pLink->lstBatches.size(), 1);
    const FakePortLink::BATCH_S &stBatch = m_pLink->lstBatches.first();
    QCOMPARE(stBatch.strPortName, QString("COM1"));
    QVERIFY(stBatch.bFront);
    QCOMPARE(stBatch.objList.size(), 2);
    // The order asked for is kept: ID 2 comes first, which is address 1 with quantity 1. Serial
    // numbers are given out in the same order, starting at 0.
    QCOMPARE(ByteArrayToHexStr(stBatch.objList.at(0).objData), QString("00 01 00 01 "));
    QCOMPARE(stBatch.objList.at(0).nSN, quint16(0));
    QCOMPARE(stBatch.objList.at(1).nSN, quint16(1));
}

void TestMaster::bitReplyDecodedByBitOrder_data()
{
    QTest::addColumn<int>("nBitOrder");
    QTest::addColumn<int>("nItemByte");
    QTest::addColumn<QString>("strValue");

    // Request start 10, the point at 13: item 3 of the first item byte.
    QTest::newRow("least significant first, bit 3 set") << 0 << 0x08 << "1";
    QTest::newRow("least significant first, bit 4 set") << 0 << 0x10 << "0";
    // With the most significant bit first, item 3 sits in bit 7 - 3 = 4, which is 0x10. The same
    // byte read the other way round holds item 4 there, so the point at 13 is 0.
    QTest::newRow("most significant first, bit 4 set") << 1 << 0x10 << "1";
    QTest::newRow("most significant first, bit 3 set") << 1 << 0x08 << "0";
}

void TestMaster::bitReplyDecodedByBitOrder()
{
    QFETCH(int, nBitOrder);
    QFETCH(int, nItemByte);
    QFETCH(QString, strValue);

    MakeMaster("C10 C13", [&](DEVICE_PARA_S &stCfg) {
        stCfg.BlockBitOder = quint16(nBitOrder);
        stCfg.PackWay = 1;
        // Addresses 10 and 13 lie 3 apart, within the gap of 5, so one request covers both: start
        // 0x000A and quantity 4, including the two coils in between that nobody asked for.
        stCfg.BitGap = 5;
    });
    Running();
    m_pMaster->ReadData({1, 2});
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(lstSent.size(), 1);
    QCOMPARE(ByteArrayToHexStr(lstSent.first().objData), QString("00 0A 00 04 "));
    // The first byte is the count of data bytes, the second holds the items.
    Deliver(Result(lstSent.first().nSN, 1, LINK_RECV_OK, QByteArray::fromHex("01") + char(nItemByte)));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 2), strValue);
}

void TestMaster::registerReplyDecodedIntoStoreSignalsAndCurves()
{
    MakeMaster("H100 H101 H102", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 1; });
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    // Index 2 is the point with data ID 3. As a signed decimal it has to show FFFE as -2, while
    // the other two keep the default form with one decimal place.
    lstPoints[2].ShowType = SHOW_TYPE_DEC;
    lstPoints[2].PrtcTYPE = PRTC_TYPE_INT;
    SetDeviceDataCfg(m_nDeviceID, lstPoints.at(2));
    DrawCurveOf(3);

    Running();
    QSignalSpy objValues(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(m_pMaster.get(), &CDeviceBase::siRefreshDeviceCurveData);
    m_pMaster->ReadData({1, 2, 3});
    const LINK_SEND_DATA_S stReq = m_pLink->TakeSent().first();
    // Byte count 6, then three registers with the high byte first: 0x0007 is 7, 0x0190 is 400 and
    // 0xFFFE is -2 as a signed 16-bit number.
    Deliver(Result(stReq.nSN, 3, LINK_RECV_OK, QByteArray::fromHex("06" "0007" "0190" "FFFE")));

    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("7.0"));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 2), QString("400.0"));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 3), QString("-2"));
    // One signal carries the three values of the reply. The row index counts from zero, so data ID
    // 3 is in row 2.
    QCOMPARE(objValues.count(), 1);
    const auto lstValues = objValues.at(0).at(1).value<QList<KV_REAL_DATA_S>>();
    QCOMPARE(lstValues.size(), 3);
    QCOMPARE(lstValues.at(2).nDataID, 3u);
    QCOMPARE(lstValues.at(2).nRowIndex, 2);
    QCOMPARE(lstValues.at(2).strValue, QString("-2"));
    QCOMPARE(objCurve.count(), 1);
    const auto lstCurve = objCurve.at(0).at(1).value<QList<KV_CRV_DATA_S>>();
    // Three values arrived but the curve draws data ID 3, so just this one is passed on, with the
    // time of the result.
    QCOMPARE(lstCurve.size(), 1);
    QCOMPARE(lstCurve.first().nDataID, 3u);
    QCOMPARE(lstCurve.first().nTime, qint64(1000));
    QCOMPARE(lstCurve.first().fValue, -2.0);
    QVERIFY(lstCurve.first().strName.isEmpty());
}

void TestMaster::shortRegisterReplySkipsMissingPoints()
{
    MakeMaster("H100 H101 H102 H103", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 1; });
    Running();
    Store()->SetValue(m_nDeviceID, 4, "old");
    m_pMaster->ReadData({1, 2, 3, 4});
    const LINK_SEND_DATA_S stReq = m_pLink->TakeSent().first();
    QCOMPARE(ByteArrayToHexStr(stReq.objData), QString("00 64 00 04 "));
    // Four registers were asked for, and six data bytes hold three. The fourth point must keep its
    // old value and not be filled from beyond the end of the reply.
    Deliver(Result(stReq.nSN, 3, LINK_RECV_OK, QByteArray::fromHex("06" "0001" "0002" "0003")));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 3), QString("3.0"));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 4), QString("old"));
}

void TestMaster::repeatedPollRepliesStoredReportedAndDrawnEachTime_data()
{
    // Replies to the copies of a polled request, in turn: the copy (0 or
    // 1), the value it brings, and what was written meanwhile ("" for
    // nothing). Each reply, the same bytes as before or not, leaves its
    // value stored, reported and drawn.
    QTest::addColumn<QList<int>>("lstCopies");
    QTest::addColumn<QList<int>>("lstReplies");
    QTest::addColumn<QStringList>("lstWritten");

    QTest::newRow("the same reply again") << QList<int>{0, 0, 0} << QList<int>{5, 5, 5} << QStringList{"", "", ""};
    // The second reply has the same bytes as the first, but the store holds 9 by then. A master
    // that skipped unchanged replies would leave the 9 standing.
    QTest::newRow("a write between the same replies")
        << QList<int>{0, 0, 0} << QList<int>{5, 5, 5} << QStringList{"", "9", ""};
    QTest::newRow("a change and back") << QList<int>{0, 0, 0} << QList<int>{5, 6, 5} << QStringList{"", "", ""};
    // Copy 0 brings 5 both times while copy 1 brings 6 in between. Comparing a reply with the last
    // one of the same copy would miss that the stored value has changed.
    QTest::newRow("another copy brought another value")
        << QList<int>{0, 1, 0} << QList<int>{5, 6, 5} << QStringList{"", "", ""};
    QTest::newRow("a bit") << QList<int>{0, 0, 1, 0} << QList<int>{1, 1, 0, 1} << QStringList{"", "0", "", ""};
}

void TestMaster::repeatedPollRepliesStoredReportedAndDrawnEachTime()
{
    QFETCH(QList<int>, lstCopies);
    QFETCH(QList<int>, lstReplies);
    QFETCH(QStringList, lstWritten);

    const bool bBit = QString(QTest::currentDataTag()) == QLatin1String("a bit");
    MakeMaster(bBit ? "C0" : "H0");
    DrawCurveOf(1);
    Running();
    QSignalSpy objValues(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(m_pMaster.get(), &CDeviceBase::siRefreshDeviceCurveData);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    QList<LINK_SEND_DATA_S> lstOut = m_pLink->TakeSent();
    // The rows use the copies 0 and 1, so at least two requests have to be out.
    QVERIFY(lstOut.size() >= 2);
    for (int i = 0; i < lstCopies.size(); ++i) {
        if (!lstWritten.at(i).isEmpty())
            Store()->SetValue(m_nDeviceID, 1, lstWritten.at(i));
        // A copy answered goes out again at the end, with a new serial number.
        const LINK_SEND_DATA_S stReq = lstOut.takeAt(lstCopies.at(i));
        const int nValue = lstReplies.at(i);
        // For a register the reply is byte count 2, high byte 0 and the value as low byte; for a
        // coil it is byte count 1 and the value itself.
        Deliver(Result(stReq.nSN, bBit ? 1 : 3, LINK_RECV_OK,
                       bBit ? QByteArray::fromHex("01") + QByteArray(1, char(nValue))
                            : QByteArray::fromHex("0200") + QByteArray(1, char(nValue))));
        // The request sent in place of the answered one takes over its position, so the index in
        // lstCopies goes on meaning the same copy.
        lstOut.insert(lstCopies.at(i), m_pLink->TakeSent().first());
        const QString strValue = bBit ? QString::number(nValue) : QString("%1.0").arg(nValue);
        QCOMPARE(Store()->GetValue(m_nDeviceID, 1), strValue);
        QCOMPARE(objValues.count(), i + 1);
        const auto lstValues = objValues.at(i).at(1).value<QList<KV_REAL_DATA_S>>();
        QCOMPARE(lstValues.size(), 1);
        QCOMPARE(lstValues.first().strValue, strValue);
        QCOMPARE(objCurve.count(), i + 1);
        QCOMPARE(objCurve.at(i).at(1).value<QList<KV_CRV_DATA_S>>().first().fValue, double(nValue));
    }
}

void TestMaster::noRefreshSignalWhileUpdatesOff()
{
    MakeMaster("H0");
    DrawCurveOf(1);
    Running();
    // The switch holds back the signal for value displays. Storing the value and feeding the curve
    // go on, as the checks below show.
    g_stSysPara.DataUpdateFlag = 0;
    QSignalSpy objValues(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(m_pMaster.get(), &CDeviceBase::siRefreshDeviceCurveData);
    m_pMaster->ReadData({1});
    Deliver(Result(m_pLink->TakeSent().first().nSN, 3, LINK_RECV_OK, QByteArray::fromHex("02" "0009")));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("9.0"));
    QCOMPARE(objValues.count(), 0);
    QCOMPARE(objCurve.count(), 1);
}

// State 1 follows a good reply to a single request and 5 a good reply while polling. An exception,
// a time-out and a failed send lead to state 2 alike, whether the device polls or not.
void TestMaster::resultsSetDeviceState_data()
{
    QTest::addColumn<bool>("bCycle");
    QTest::addColumn<int>("enResult");
    QTest::addColumn<int>("nState");

    QTest::newRow("good reply") << false << int(LINK_RECV_OK) << 1;
    QTest::newRow("good reply while polling") << true << int(LINK_RECV_OK) << 5;
    QTest::newRow("exception") << true << int(LINK_RECV_ERR_REPLY) << 2;
    QTest::newRow("time-out") << false << int(LINK_RECV_TIMEOUT) << 2;
    QTest::newRow("send failed") << false << int(LINK_SEND_FAILED) << 2;
}

void TestMaster::resultsSetDeviceState()
{
    QFETCH(bool, bCycle);
    QFETCH(int, enResult);
    QFETCH(int, nState);

    MakeMaster("H0");
    Running();
    Store()->SetValue(m_nDeviceID, 1, "kept");
    if (bCycle)
        m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    else
        m_pMaster->ReadData({1});
    const quint16 nSN = m_pLink->TakeSent().first().nSN;
    const bool bGood = enResult == LINK_RECV_OK;
    // An exception reply has the top bit of the function code set, 3 | 0x80 = 0x83, and carries
    // one code byte. Whatever comes with a failed result must not be decoded as a value, so "kept"
    // stays.
    Deliver(Result(nSN, bGood ? 3 : 0x83, LINK_PROC_ERR_EN(enResult),
                   bGood ? QByteArray::fromHex("020005") : QByteArray::fromHex("02")));
    QCOMPARE(int(m_pMaster->GetState()), nState);
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString(bGood ? "5.0" : "kept"));
}

void TestMaster::resultForDroppedRequestIgnored()
{
    MakeMaster("H0");
    Running();
    m_pMaster->ReadData({1});
    const quint16 nSN = m_pLink->TakeSent().first().nSN;
    // Dropping has to withdraw the request from the port as well as forget it here; a result
    // already on its way then finds no request with its serial number.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_DROP_ALL);
    QCOMPARE(m_pLink->lstRemoved, (QList<QPair<QString, quint16>>{{"COM1", nSN}}));

    QSignalSpy objState(m_pMaster.get(), &CDeviceBase::siDeviceStateChanged);
    const LINK_RECV_DATA_S stLate = Result(nSN, 3, LINK_RECV_OK, QByteArray::fromHex("020005"));
    QVERIFY(!m_pMaster->IsMyFrame("COM1", stLate));
    QVERIFY(Store()->GetValue(m_nDeviceID, 1).isEmpty());
    QCOMPARE(objState.count(), 0);

    // Another unit's reply with a matching serial number is not this device's.
    m_pMaster->ReadData({1});
    LINK_RECV_DATA_S stOther = Result(m_pLink->TakeSent().first().nSN, 3, LINK_RECV_OK, QByteArray::fromHex("020005"));
    // The request is still open and its serial number matches, so the unit address alone can
    // refuse this result.
    stOther.nAddr = 2;
    QVERIFY(!m_pMaster->IsMyFrame("COM1", stOther));
}

void TestMaster::cyclicRoundWaitsForEveryResultAndThePollInterval()
{
    MakeMaster("H0 H5 H9", [](DEVICE_PARA_S &stCfg) { stCfg.p_invl = 1; });
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    // Leaves H5 out of the polling, so a round has two requests and not three.
    lstPoints[1].IsBRead = 0; // not polled
    SetDeviceDataCfg(m_nDeviceID, lstPoints.at(1));
    Running();

    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    const QList<LINK_SEND_DATA_S> lstRound = m_pLink->TakeSent();
    QCOMPARE(lstRound.size(), 2);

    // One of two results is in. The round is not complete, and a call of CycleProc() must not
    // start the next one.
    AnswerAll(lstRound.mid(0, 1));
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());

    QElapsedTimer objSinceLast;
    // Started before the last result is delivered, so the time measured covers the whole pause
    // that the master keeps after it.
    objSinceLast.start();
    AnswerAll(lstRound.mid(1));
    QCOMPARE(m_pMaster->GetState(), quint16(5));
    // The round is complete now, but the interval of one second has not passed.
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());

    QList<LINK_SEND_DATA_S> lstNext;
    // The master does not send by itself here; each turn calls CycleProc(). The limit of 3000 ms
    // makes a round that never comes fail the checks below instead of hanging the test.
    while (lstNext.isEmpty() && objSinceLast.elapsed() < 3000) {
        QTest::qWait(50);
        m_pMaster->CycleProc();
        lstNext = m_pLink->TakeSent();
    }
    QVERIFY(objSinceLast.elapsed() >= 1000);
    QCOMPARE(lstNext.size(), 2);
    QCOMPARE(lstNext.at(0).objData, lstRound.at(0).objData);
    // A new round takes new serial numbers: the first used 0 and 1, this one uses 2 and 3.
    QCOMPARE(lstNext.at(0).nSN, quint16(2));
    QCOMPARE(lstNext.at(1).nSN, quint16(3));
}

// Without a pause the master keeps 16 requests out. A round of two is therefore sent eight times
// over, and request i equals request i % 2 apart from its serial number.
void TestMaster::pollIntervalZeroResendsEachRequestAtOnce()
{
    MakeMaster("H0 H9");
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    // The round, then copies of it up to 16 requests, so the port holds the
    // next requests while results are on their way here.
    const QList<LINK_SEND_DATA_S> lstRound = m_pLink->TakeSent();
    QCOMPARE(lstRound.size(), 16);
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(lstRound.at(i).objData, lstRound.at(i % 2).objData);
        QCOMPARE(lstRound.at(i).nSN, quint16(i));
    }
    QVERIFY(lstRound.at(0).objData != lstRound.at(1).objData);

    // One result is enough for one request to go out again, without CycleProc() and without
    // waiting for the rest of the round. Serial numbers 0 to 15 are used, so it gets 16.
    AnswerAll(lstRound.mid(1, 1));
    const QList<LINK_SEND_DATA_S> lstAgain = m_pLink->TakeSent();
    QCOMPARE(lstAgain.size(), 1);
    QCOMPARE(lstAgain.first().objData, lstRound.at(1).objData);
    QCOMPARE(lstAgain.first().nSN, quint16(16));
    QCOMPARE(m_pLink->lstBatches.size(), 0);
    // Stopped, every copy leaves the queue.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP_CYCLIC);
    // One of the first 16 was answered and one was sent in its place, so 15 + 1 requests are still
    // out.
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
}

void TestMaster::failedSendCountsAsTheRoundsResult()
{
    MakeMaster("H0 H9", [](DEVICE_PARA_S &stCfg) { stCfg.p_invl = 1; stCfg.PackWay = 0; });
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    const QList<LINK_SEND_DATA_S> lstRound = m_pLink->TakeSent();
    // A request that could not be sent gets no reply later on. If its failure did not count as a
    // result, the round would stay open and polling would stop for good.
    Deliver(Result(lstRound.at(0).nSN, 0, LINK_SEND_FAILED));
    Deliver(Result(lstRound.at(1).nSN, 0, LINK_RECV_TIMEOUT));
    QCOMPARE(m_pMaster->GetState(), quint16(2));

    QElapsedTimer objWait;
    objWait.start();
    QList<LINK_SEND_DATA_S> lstNext;
    while (lstNext.isEmpty() && objWait.elapsed() < 3000) {
        QTest::qWait(50);
        m_pMaster->CycleProc();
        lstNext = m_pLink->TakeSent();
    }
    QCOMPARE(lstNext.size(), 2);
}

void TestMaster::channelLossKeepsOnlyCyclicAndRepeated()
{
    MakeMaster("H0 H1");
    // The fields are the selection mark, the command ID, the request in hex, its name, the
    // time-out and the interval. The first byte of the text is the function code.
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 7, "03 0000 0001", "poll", 500, 0}});
    Running();
    // Five kinds of requests are out before the channel goes: polls, a single read, a write, a
    // repeated command and a command sent once.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    m_pMaster->ReadData({1});
    m_pMaster->WriteData({DATA_VALUE_S{2, "4"}});
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_REPEAT);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);
    // Empties the link, so what is found after the reconnection was sent because of it.
    m_pLink->TakeSent();
    QVERIFY(m_pMaster->IsCycleSelfData());

    m_pLink->SetPortState("COM1", PORT_STATE_CLOSED);
    QCOMPARE(m_pMaster->GetState(), quint16(4));
    QVERIFY(m_pLink->TakeSent().isEmpty());

    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    const QList<LINK_SEND_DATA_S> lstResent = m_pLink->TakeSent();
    // Two cyclic reads (by line) with their copies and the repeated command, nothing else.
    QCOMPARE(lstResent.size(), 17);
    // The polls take the places 0 to 15 (two reads, eight times each), and the repeated command
    // follows as the last one. Its function code 03 is split off from the text.
    QCOMPARE(int(lstResent.at(16).nFuncCode), 3);
    QCOMPARE(ByteArrayToHexStr(lstResent.at(16).objData), QString("00 00 00 01 "));
    QVERIFY(m_pMaster->IsCycleSelfData());
}

void TestMaster::channelReturnResendsPollingWithNewSerialNumbers()
{
    // Mode 2 starts polling with the first connection, so no command is needed here.
    MakeMaster("H0", [](DEVICE_PARA_S &stCfg) { stCfg.BathReadMode = 2; });
    Running();
    // The read and its copies.
    const QList<LINK_SEND_DATA_S> lstFirst = m_pLink->TakeSent();
    QCOMPARE(lstFirst.size(), 16);

    m_pLink->SetPortState("COM1", PORT_STATE_FAULT);
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    const QList<LINK_SEND_DATA_S> lstAgain = m_pLink->TakeSent();
    QCOMPARE(lstAgain.size(), 16);
    // New numbers keep a late result from before the interruption from being taken for the answer
    // to a request sent afterwards.
    for (const LINK_SEND_DATA_S &stFirst : lstFirst) {
        for (const LINK_SEND_DATA_S &stAgain : lstAgain)
            QVERIFY(stAgain.nSN != stFirst.nSN);
    }

    // The old serial number finds nothing; the new one is polled on.
    Deliver(Result(lstFirst.first().nSN, 3, LINK_RECV_OK, QByteArray::fromHex("020001")));
    QVERIFY(Store()->GetValue(m_nDeviceID, 1).isEmpty());
    AnswerAll(lstAgain);
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("0.0"));
    // Each of the 16 answers brought one request back, so the number of requests out stays the
    // same.
    QCOMPARE(m_pLink->TakeSent().size(), 16);
}

void TestMaster::firstConnectionAppliesPollAfterStartUp_data()
{
    QTest::addColumn<int>("nMode");
    QTest::addColumn<int>("nSent");
    QTest::addColumn<bool>("bCycling");

    QTest::newRow("close") << 0 << 0 << false;
    // The single read at start-up takes in the third point too, although IsBRead is 0 for it. That
    // mark counts for polling, which is why the next row has two reads to a round.
    QTest::newRow("single") << 1 << 3 << false;
    // Two cyclic reads and copies of the round up to 16 requests.
    QTest::newRow("cycle") << 2 << 16 << true;
}

void TestMaster::firstConnectionAppliesPollAfterStartUp()
{
    QFETCH(int, nMode);
    QFETCH(int, nSent);
    QFETCH(bool, bCycling);

    MakeMaster("H0 H1 H2", [&](DEVICE_PARA_S &stCfg) { stCfg.BathReadMode = quint16(nMode); });
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    lstPoints[2].IsBRead = 0;
    SetDeviceDataCfg(m_nDeviceID, lstPoints.at(2));

    Running();
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(lstSent.size(), nSent);
        AnswerAll(lstSent);
    // Without a request there is no result, and the device stays in state 0 from the connection.
    // Otherwise the replies lead to 5 while polling and to 1 after the single read.
    QCOMPARE(int(m_pMaster->GetState()), nSent == 0 ? 0 : bCycling ? 5 : 1);
}

void TestMaster::secondChannelStateChangesNothing()
{
    MakeMaster("H0", [](DEVICE_PARA_S &stCfg) {
        stCfg.PORTS = QStringList{"COM1", "COM2"};
        stCfg.BathReadMode = 2;
    });
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    // Requests go to the first channel of the list, so COM2 alone does not get the master out of
    // state 4.
    m_pLink->SetPortState("COM2", PORT_STATE_CONNECTED);
    QCOMPARE(m_pMaster->GetState(), quint16(4));
    QVERIFY(m_pLink->TakeSent().isEmpty());

    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    QCOMPARE(m_pLink->TakeSent().size(), 16);
    // COM2 going and coming back must neither interrupt the polling on COM1 nor send its requests
    // a second time.
    m_pLink->SetPortState("COM2", PORT_STATE_CLOSED);
    m_pLink->SetPortState("COM2", PORT_STATE_CONNECTED);
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

void TestMaster::pollAfterStartUpOnChannelAlreadyUp()
{
    MakeMaster("H0", [](DEVICE_PARA_S &stCfg) { stCfg.BathReadMode = 2; });
    // Set in the map without a report, so the constructor finds the channel up and the device is
    // running before a state signal arrives.
    m_pLink->mapState["COM1"] = PORT_STATE_CONNECTED;
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    // The channel's own report, already queued, comes first and finds the
    // device running with nothing to resume.
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    // The first poll is put off to the event loop and not sent from the constructor. QTRY_COMPARE
    // runs that loop until the 16 requests are there.
    QVERIFY(m_pLink->lstBatches.isEmpty());
    QTRY_COMPARE(m_pLink->lstBatches.size(), 16);
    // A further turn of the event loop would show a second start of the polling; the count has to
    // stay at 16.
    QCoreApplication::processEvents();
    QCOMPARE(m_pLink->TakeSent().size(), 16);
}

void TestMaster::writesRefusedWithReason_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<QString>("strValues"); // id=text,...
    QTest::addColumn<QString>("strResult"); // a result text or "msg N"

    // The IDs follow the points made in the test: 1 and 2 are the writable registers H0 and H1, 3
    // is I0, 4 is D0, 5 is H2 marked read only and 6 is C0 marked read only.
    QTest::newRow("not running") << "closed" << "1=5" << "msg 319";
    QTest::newRow("unknown data id") << "" << "1=5,42=1" << "ILGL DATA";
    QTest::newRow("read-only block") << "" << "1=5,3=1" << "ILGL DATA";
    QTest::newRow("discrete input") << "" << "4=1" << "ILGL DATA";
    QTest::newRow("holding register marked read only") << "" << "1=5,5=1" << "ILGL DATA";
    QTest::newRow("coil marked read only") << "" << "6=1" << "ILGL DATA";
    QTest::newRow("unreadable text") << "" << "1=5,2=abc" << "msg 321";
    // 70000 is above 65535, the most a 16-bit register can hold. The write is refused, not cut
    // down to the lower bits.
    QTest::newRow("value does not fit") << "" << "1=70000" << "msg 321";
    QTest::newRow("empty text") << "" << "1=" << "msg 321";
    QTest::newRow("unknown packing way") << "bad way" << "1=5" << "msg 321";
}

void TestMaster::writesRefusedWithReason()
{
    QFETCH(QString, strCase);
    QFETCH(QString, strValues);
    QFETCH(QString, strResult);

    MakeMaster("H0 H1 I0 D0 H2r C0r", [&](DEVICE_PARA_S &stCfg) { stCfg.PackWay = strCase == "bad way" ? 9 : 1; });
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    if (strCase != "closed")
        m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    if (strCase == "bad way")
        QTest::ignoreMessage(QtDebugMsg, "Error PackWay: 9");
    DTL_DATA_VALUE objValues;
    // section('=', 1) takes everything behind the first equals sign, so "1=" gives an empty text
    // for data ID 1.
    for (const QString &strPair : strValues.split(','))
        objValues.append(DATA_VALUE_S{strPair.section('=', 0, 0).toUInt(), strPair.section('=', 1)});

    const QString strExpected = strResult.startsWith("msg ") ? GetMsgText(strResult.mid(4).toInt()) : strResult;
    // A write is taken as a whole or not at all: in "1=5,42=1" the value for ID 1 would be fine,
    // but it is neither sent nor stored.
    QCOMPARE(m_pMaster->WriteData(objValues), strExpected);
    QVERIFY(m_pLink->lstBatches.isEmpty());
    // A refused write shows nothing as a value; with a bad packing way the
    // values were accepted and only the sending failed.
    if (strCase != "bad way")
        QVERIFY(Store()->GetValue(m_nDeviceID, 1).isEmpty());
}

void TestMaster::writeStoredAtOnceAndSentAhead()
{
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 1; });
    Running();
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "5"}, DATA_VALUE_S{2, "6"}}), QString("OK"));
    // The store shows the text as it was written, "5" and not "5.0", before a reply has come.
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("5"));
    QCOMPARE(m_pLink->lstBatches.size(), 1);
    QVERIFY(m_pLink->lstBatches.first().bFront);
    const LINK_SEND_DATA_S stReq = m_pLink->TakeSent().first();
    QCOMPARE(int(stReq.nFuncCode), 16);
    // Function 16 for two registers: start 0, quantity 2, byte count 4, then the values 5 and 6
    // with the high byte first.
    QCOMPARE(ByteArrayToHexStr(stReq.objData), QString("00 00 00 02 04 00 05 00 06 "));

    // The echo carries no values and the written texts stay.
    Deliver(Result(stReq.nSN, 16, LINK_RECV_OK, QByteArray::fromHex("00000002")));
    QCOMPARE(m_pMaster->GetState(), quint16(1));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 2), QString("6"));
}

void TestMaster::failedWriteReportsWriteFailed_data()
{
    QTest::addColumn<QString>("strValues");
    QTest::addColumn<int>("enResult");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QString>("strReport"); // empty: no report

    // A named exception carries its name after the code.
    QTest::newRow("exception 2") << "1=5" << int(LINK_RECV_ERR_REPLY) << QByteArray::fromHex("02")
                                 << ":2 " + GetMsgText(1381);
    QTest::newRow("exception 6, not named") << "1=5" << int(LINK_RECV_ERR_REPLY) << QByteArray::fromHex("06") << ":6";
    QTest::newRow("exception without code") << "1=5" << int(LINK_RECV_ERR_REPLY) << QByteArray() << ":0";
    // An empty text in this column still expects the report, message 322 with nothing behind it.
    // The word "none" in the last row is what stands for no report.
    QTest::newRow("time-out") << "1=5" << int(LINK_RECV_TIMEOUT) << QByteArray() << "";
    QTest::newRow("send failed") << "1=5" << int(LINK_SEND_FAILED) << QByteArray() << "";
    // The exception does not say which of the two points it is about, and the master reports
    // neither. The state still becomes 2.
    QTest::newRow("two points in one request") << "1=5,2=6" << int(LINK_RECV_ERR_REPLY) << QByteArray::fromHex("04")
                                               << "none";
}

void TestMaster::failedWriteReportsWriteFailed()
{
    QFETCH(QString, strValues);
    QFETCH(int, enResult);
    QFETCH(QByteArray, objData);
    QFETCH(QString, strReport);

    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 1; });
    Running();
    g_stSysPara.DataUpdateFlag = 0; // the failure is reported regardless
    DTL_DATA_VALUE objValues;
    for (const QString &strPair : strValues.split(','))
        objValues.append(DATA_VALUE_S{strPair.section('=', 0, 0).toUInt(), strPair.section('=', 1)});
    m_pMaster->WriteData(objValues);
    // Made after the write, so the count holds just what the failed result causes.
    QSignalSpy objSpy(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    const LINK_SEND_DATA_S stReq = m_pLink->TakeSent().first();
    // The exception bit is added to whichever function was used, so a write of two registers with
    // function 16 comes back as 0x90.
    Deliver(Result(stReq.nSN, quint8(stReq.nFuncCode | 0x80), LINK_PROC_ERR_EN(enResult), objData));

    QCOMPARE(m_pMaster->GetState(), quint16(2));
    if (strReport == "none") {
        QCOMPARE(objSpy.count(), 0);
        return;
    }
    QCOMPARE(objSpy.count(), 1);
    const auto lstValues = objSpy.at(0).at(1).value<QList<KV_REAL_DATA_S>>();
    QCOMPARE(lstValues.size(), 1);
    QCOMPARE(lstValues.first().nDataID, 1u);
    QCOMPARE(lstValues.first().strValue, GetMsgText(322) + strReport);
    // The failure goes out as a signal only. The store keeps the text that was written and does
    // not return to an earlier value.
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("5"));
}

void TestMaster::batchingSendsOnlyTheLastValue()
{
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.btime = 300; });
    Running();
    QElapsedTimer objSinceFirst;
    objSinceFirst.start();
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "5"}}), QString("OK"));
    // The second value replaces the first one still waiting. Both calls return OK and the store
    // follows at once, but one request with the value 8 goes out.
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "8"}}), QString("OK"));
    QCOMPARE(Store()->GetValue(m_nDeviceID, 1), QString("8"));
    // The 300 ms have not passed, so the batch stays in the master although CycleProc() runs.
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());

    QList<LINK_SEND_DATA_S> lstSent;
    while (lstSent.isEmpty() && objSinceFirst.elapsed() < 2000) {
        QTest::qWait(20);
        m_pMaster->CycleProc();
        lstSent = m_pLink->TakeSent();
    }
    QVERIFY(objSinceFirst.elapsed() > 300);
    QCOMPARE(lstSent.size(), 1);
    QCOMPARE(ByteArrayToHexStr(lstSent.first().objData), QString("00 00 00 08 "));
    // The batch was used up when it was sent; another call must not send it again.
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());

    // A batch that falls due after the channel went down is not handed over.
    m_pMaster->WriteData({DATA_VALUE_S{2, "3"}});
    m_pLink->SetPortState("COM1", PORT_STATE_CLOSED);
    // 350 ms are more than the 300 ms of batching, so the batch is due at a time when the channel
    // is closed.
    QTest::qWait(350);
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

void TestMaster::deviceCommandsOnce()
{
    MakeMaster("H0");
    // Spaces and a leading 0x are no part of the request: "0x05 0002 FF00" becomes function 5 with
    // the data 00 02 FF 00. The two numbers at the end reach the request as time-out and interval.
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 4, "06 0001 00FF", "A", 700, 30},
                                     SELF_CMD_PARA_S{1, 9, "0x05 0002 FF00", "B", 800, 0}});
    Running();
    QSignalSpy objSelf(m_pMaster.get(), &CDeviceBase::siRefreshSelfDeviceData);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);

    // Each goes alone to the head of the queue, so B ends up before A.
    QCOMPARE(m_pLink->lstBatches.size(), 2);
    QVERIFY(m_pLink->lstBatches.at(0).bFront && m_pLink->lstBatches.at(1).bFront);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(int(lstSent.at(0).nFuncCode), 6);
    QCOMPARE(ByteArrayToHexStr(lstSent.at(0).objData), QString("00 01 00 FF "));
    QCOMPARE(lstSent.at(0).nTimeout, 700u);
    QCOMPARE(lstSent.at(0).nIntervalTime, 30u);
    QCOMPARE(lstSent.at(0).nResendCount, quint16(0));
    QCOMPARE(int(lstSent.at(1).nFuncCode), 5);
    QVERIFY(!m_pMaster->IsCycleSelfData());

    // The results come in the opposite order to the requests. The serial number decides which
    // command a report belongs to, so ID 9 is reported before ID 4.
    Deliver(Result(lstSent.at(1).nSN, 5, LINK_RECV_OK, QByteArray::fromHex("0002FF00")));
    Deliver(Result(lstSent.at(0).nSN, 0x86, LINK_RECV_ERR_REPLY, QByteArray::fromHex("03")));
    // A good reply and an exception are both reported, each with the command ID and the response
    // time of 12 set by Result().
    QCOMPARE(objSelf.count(), 2);
    QCOMPARE(objSelf.at(0).at(1).value<quint32>(), 9u);
    QCOMPARE(objSelf.at(0).at(2).value<qint32>(), 12);
    QCOMPARE(objSelf.at(1).at(1).value<quint32>(), 4u);
    QVERIFY(m_pLink->TakeSent().isEmpty());
    // Both are finished: a late copy of a result finds nothing.
    QVERIFY(!m_pMaster->IsMyFrame("COM1", Result(lstSent.at(1).nSN, 5, LINK_RECV_OK)));
}

void TestMaster::deviceCommandsRepeatedUntilStopped()
{
    // Nobody replies to a broadcast, so the request is marked as needing no response. The result
    // without data that the port gives after sending keeps the repetition going.
    MakeMaster("H0", [](DEVICE_PARA_S &stCfg) { stCfg.IsBCDevice = 1; });
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 4, "10 0000 0001 02 0007", "A", 700, 50}});
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_REPEAT);
    QCOMPARE(m_pLink->lstBatches.size(), 1);
    // Repeated commands queue up at the end. At the head they would push the other waiting
    // requests back again and again.
    QVERIFY(!m_pLink->lstBatches.first().bFront);
    LINK_SEND_DATA_S stSent = m_pLink->TakeSent().first();
    QCOMPARE(stSent.bNeedResp, quint8(0));
    QVERIFY(m_pMaster->IsCycleSelfData());

    for (int i = 0; i < 3; ++i) {
        Deliver(Result(stSent.nSN, 16, LINK_RECV_OK));
        const QList<LINK_SEND_DATA_S> lstAgain = m_pLink->TakeSent();
        QCOMPARE(lstAgain.size(), 1);
        QCOMPARE(lstAgain.first().objData, stSent.objData);
        // The serial number changes with every repetition here, so the loop has to carry the
        // latest request along to answer the right one.
        QVERIFY(lstAgain.first().nSN != stSent.nSN);
        stSent = lstAgain.first();
    }

    m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP_USER_CMDS);
    QCOMPARE(m_pLink->lstRemoved.size(), 1);
    QCOMPARE(m_pLink->lstRemoved.first().second, stSent.nSN);
    QVERIFY(!m_pMaster->IsCycleSelfData());
    // A result that arrives after the stop must not set the repetition going again.
    Deliver(Result(stSent.nSN, 16, LINK_RECV_OK));
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

void TestMaster::deviceCommandsSkipEmptyAndUnselected()
{
    MakeMaster("H0");
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 1, "", "empty", 500, 0},
                                     SELF_CMD_PARA_S{1, 2, "zz xx", "no digits", 500, 0},
                                     SELF_CMD_PARA_S{0, 3, "03 0000 0001", "unselected", 500, 0},
                                     SELF_CMD_PARA_S{1, 4, "3 0000 0001", "odd digits", 500, 0}});
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    // A command given before the connection is lost, not kept for later: after the connection it
    // has to be given again.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE); // not running yet
    QVERIFY(m_pLink->lstBatches.isEmpty());

    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(lstSent.size(), 1);
    // An odd count of digits gets its leading zero back.
    QCOMPARE(int(lstSent.first().nFuncCode), 3);
    // "3 0000 0001" has nine digits. With a zero in front it reads 03 00 00 00 01: function 3,
    // start 0, quantity 1.
    QCOMPARE(ByteArrayToHexStr(lstSent.first().objData), QString("00 00 00 01 "));
}

void TestMaster::forwardedRequestRelaysEveryResult_data()
{
    QTest::addColumn<int>("enResult");
    QTest::addColumn<int>("nFuncCode");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QByteArray>("objRelayed");

    QTest::newRow("good reply") << int(LINK_RECV_OK) << 3 << QByteArray::fromHex("020007")
                                << QByteArray::fromHex("03020007");
    QTest::newRow("exception") << int(LINK_RECV_ERR_REPLY) << 0x83 << QByteArray::fromHex("02")
                               << QByteArray::fromHex("8302");
    // The relayed answer is the function code followed by the data. After a time-out there is
    // neither, so the other device gets the single byte 00 and is not left waiting.
    QTest::newRow("time-out") << int(LINK_RECV_TIMEOUT) << 0 << QByteArray() << QByteArray::fromHex("00");
}

void TestMaster::forwardedRequestRelaysEveryResult()
{
    QFETCH(int, enResult);
    QFETCH(int, nFuncCode);
    QFETCH(QByteArray, objData);
    QFETCH(QByteArray, objRelayed);

    MakeMaster("H0");
    const quint32 nSlaveID = storefixture::SeedDevices("S COM5 3").first();
    auto *pSlave = new ForwardingDevice(nSlaveID);
    // The master is given nothing but the ID, so the device has to be in the registry to be found.
    // The registry owns it from here on, and cleanup() deletes it.
    AddDeviceObj(pSlave);
    Running();

    // A start value that the first serial number does not equal, so the comparison below shows
    // that the call really filled it in.
    quint16 nSN = 999;
    QVERIFY(m_pMaster->SendRawRequest(nSlaveID, QByteArray::fromHex("0300000001"), nSN));
    QCOMPARE(m_pLink->lstBatches.size(), 1);
    QVERIFY(m_pLink->lstBatches.first().bFront);
    const LINK_SEND_DATA_S stSent = m_pLink->TakeSent().first();
    QCOMPARE(stSent.nSN, nSN);
    QCOMPARE(stSent.nTimeout, 2000u);
    QCOMPARE(ByteArrayToHexStr(stSent.objData), QString("00 00 00 01 "));

    Deliver(Result(nSN, quint8(nFuncCode), LINK_PROC_ERR_EN(enResult), objData));
    QCOMPARE(pSlave->lstResps.size(), 1);
    QCOMPARE(pSlave->lstResps.first().first, nSN);
    QCOMPARE(pSlave->lstResps.first().second, objRelayed);
    // The first result ended the request. The same result once more finds nothing and must not be
    // relayed twice.
    Deliver(Result(nSN, quint8(nFuncCode), LINK_PROC_ERR_EN(enResult), objData));
    QCOMPARE(pSlave->lstResps.size(), 1);
}

void TestMaster::forwardingRefused()
{
    MakeMaster("H0");
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    quint16 nSN = 0;
    QVERIFY(!m_pMaster->SendRawRequest(5, QByteArray::fromHex("0300000001"), nSN)); // not running
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    // Even the shortest request has a function code; an empty one offers nothing to send and is
    // refused although the device runs now.
    QVERIFY(!m_pMaster->SendRawRequest(5, QByteArray(), nSN));
    QVERIFY(m_pLink->lstBatches.isEmpty());
}

void TestMaster::dropAllStopsPollingAndItsState()
{
    // With 5000 ms of batching the write below stays in the master. It has not reached the link
    // and is not among the 16 requests removed there.
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.btime = 5000; });
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    const QList<LINK_SEND_DATA_S> lstRound = m_pLink->TakeSent();
    AnswerAll(lstRound.mid(0, 1));
    QCOMPARE(m_pMaster->GetState(), quint16(5));
    m_pMaster->WriteData({DATA_VALUE_S{2, "1"}});
    m_pLink->TakeSent();

    QSignalSpy objState(m_pMaster.get(), &CDeviceBase::siDeviceStateChanged);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_DROP_ALL);
    // The two reads of the round's copies and the one sent again after its result.
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    // The state goes from 5 to 0 in one step, whatever number of requests is dropped.
    QCOMPARE(objState.count(), 1);

    // Nothing is polled or written any more.
    AnswerAll(lstRound.mid(1));
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    m_pMaster->CycleProc();
    QVERIFY(m_pLink->TakeSent().isEmpty());
    // Resuming needs a cycle that is still going on, and dropping everything has ended it.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_RESUME_CYCLIC);
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

void TestMaster::stopCycleLeavesCyclicState()
{
    MakeMaster("H0");
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    AnswerAll(m_pLink->TakeSent());
    QCOMPARE(m_pMaster->GetState(), quint16(5));
    // The 16 answers brought 16 new requests; these are the ones that the stop has to remove.
    m_pLink->TakeSent();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP_CYCLIC);
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
}

void TestMaster::resumeCycleOnlyWhileCycling()
{
    MakeMaster("H0");
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_RESUME_CYCLIC);
    QVERIFY(m_pLink->TakeSent().isEmpty());
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    const QList<LINK_SEND_DATA_S> lstFirst = m_pLink->TakeSent();
    QCOMPARE(lstFirst.size(), 16);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_RESUME_CYCLIC);
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
    // The old requests are withdrawn before the polling is sent anew. Otherwise 32 requests would
    // be out, and the number would grow with each resume.
    for (int i = 0; i < lstFirst.size(); ++i)
        QCOMPARE(m_pLink->lstRemoved.at(i).second, lstFirst.at(i).nSN);
    QCOMPARE(m_pLink->TakeSent().size(), 16);
}

void TestMaster::writeCommandValuesOfWritablePoints()
{
    MakeMaster("H0 H1 I2 C3 H4", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 0; });
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    // One command value for each point in the order made above: a number, a placeholder, a value
    // for an input register, a coil value and an empty text.
    const QStringList lstCmdValues{"12", "--", "5", "1", ""};
    for (int i = 0; i < lstPoints.size(); ++i) {
        lstPoints[i].CmdValue = lstCmdValues.at(i);
        SetDeviceDataCfg(m_nDeviceID, lstPoints.at(i));
    }
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_WRITE_CMD_VALUES);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    // H0 and C3 remain. "--" and the empty text hold no value, and the input register I2 cannot be
    // written. 12 goes out as 0x000C, and a coil is switched on with FF00.
    QCOMPARE(lstSent.size(), 2);
    QCOMPARE(ByteArrayToHexStr(lstSent.at(0).objData), QString("00 00 00 0C "));
    QCOMPARE(ByteArrayToHexStr(lstSent.at(1).objData), QString("00 03 FF 00 "));
}

void TestMaster::stopDropsEverythingAndRefusesRequests()
{
    MakeMaster("H0");
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 4, "03 0000 0001", "A", 700, 0}});
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_REPEAT);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();

    m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP);
    QCOMPARE(m_pMaster->GetState(), quint16(3));
    // The read, its copies and the repeated command.
    QCOMPARE(m_pLink->lstRemoved.size(), 17);
    QCOMPARE(m_pMaster->ReadData({1}), GetMsgText(319));
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "1"}}), GetMsgText(319));
    m_pMaster->ProcCtrlCMD(CTRL_CMD_READ_ALL_ONCE);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);
    // Late results and a fresh connection report must not wake a stopped device. The repeated
    // command is a read of one register, so AnswerAll() can answer it along with the polls.
    AnswerAll(lstSent);
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    QVERIFY(m_pLink->TakeSent().isEmpty());
    QCOMPARE(m_pMaster->GetState(), quint16(3));

    m_pMaster->ProcCtrlCMD(CTRL_CMD_START);
    // The channel stayed connected during the stop, so starting goes straight to state 0 and reads
    // are accepted again.
    QCOMPARE(m_pMaster->GetState(), quint16(0));
    QCOMPARE(m_pMaster->ReadData({1}), QString("OK"));
}

void TestMaster::updateAttrRestartsCycleWithNewConfiguration()
{
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 0; });
    Running();
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    QCOMPARE(m_pLink->TakeSent().size(), 16);

    DEVICE_PARA_S stCfg;
    GetDeviceCfg(m_nDeviceID, stCfg);
    stCfg.PackWay = 1;
    SetDeviceCfg(stCfg);
    // The living cycle was packed by the old way: two requests, eight times each. The update
    // removes these 16 and plans the round anew, now one request for both registers, sent 16
    // times.
    m_pMaster->ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    QCOMPARE(m_pLink->lstRemoved.size(), 16);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(lstSent.size(), 16);
    QCOMPARE(ByteArrayToHexStr(lstSent.first().objData), QString("00 00 00 02 "));
    QCOMPARE(lstSent.last().objData, lstSent.first().objData);
}

void TestMaster::pollingGoesOnAfterFailedSendsThroughAPort()
{
    // The link from init() goes first, so that the local one is the link the device finds.
    m_pLink.reset();
    MemoryPortLink objLink;
    MakeMaster("H0 H1", [](DEVICE_PARA_S &stCfg) { stCfg.PORTS = QStringList{"MEM"}; });
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    for (DEVICE_DATA_PARA_S &stPoint : lstPoints) {
        stPoint.Time = 50; // nobody answers on this channel
        SetDeviceDataCfg(m_nDeviceID, stPoint);
    }
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    QCOMPARE(m_pMaster->GetState(), quint16(0));

    objLink.objPort.m_bFailWrites = true;
    QSignalSpy objResults(&objLink.objPort, &CPortBase::siRecvData);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    // Each failed send comes back as a result and makes the master send again. Four of them show
    // that the polling goes on although nothing was written.
    QTRY_VERIFY(objResults.count() >= 4);
    QCOMPARE(m_pMaster->GetState(), quint16(2));
    QVERIFY(objLink.objPort.m_objWritten.isEmpty());

    // Now the writes succeed, and bytes have to appear without a new start command.
    objLink.objPort.m_bFailWrites = false;
    QTRY_VERIFY(objLink.objPort.m_objWritten.size() >= 4);
    // The local link ends with this function, before cleanup() runs. The master has to go first,
    // as it still leaves its channel when it is destroyed.
    m_pMaster.reset();
}

void TestMaster::writesOvertakeWaitingPollsInTheirOwnOrder()
{
    m_pLink.reset();
    MemoryPortLink objLink;
    // Two points too far apart for one read: one poll in flight, one waiting.
    MakeMaster("H0 H300", [](DEVICE_PARA_S &stCfg) { stCfg.PORTS = QStringList{"MEM"}; });
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    m_pMaster->ProcCtrlCMD(CTRL_CMD_START_CYCLIC);
    // One poll has to be on its way already; it cannot be overtaken. The writes are then compared
    // with the polls still waiting in the queue.
    QTRY_COMPARE(objLink.objPort.InFlight(), 1);

    // Each write its own batch, as separate commands, table edits or chips give them.
    for (const char *szValue : {"41", "42", "43"})
        QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, szValue}}), QString("OK"));
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{2, "7"}}), QString("OK"));

    QStringList lstQueued;
    for (const LINK_SEND_DATA_S &stReq : objLink.objPort.Queued()) {
        // A write of one register is function 6 with address and value in its data, and it is
        // noted as "address=value". Anything else is noted by its function code.
        if (stReq.nFuncCode != 6) {
            lstQueued << QString("read %1").arg(int(stReq.nFuncCode));
            continue;
        }
        const QByteArray &objData = stReq.objData;
        lstQueued << QString("%1=%2").arg(quint8(objData.at(0)) << 8 | quint8(objData.at(1)))
                         .arg(quint8(objData.at(2)) << 8 | quint8(objData.at(3)));
    }
    // The writes in their order, then the polls waiting (the round and, polling
    // without a pause, its copy).
    QCOMPARE(lstQueued.mid(0, 4), (QStringList{"0=41", "0=42", "0=43", "300=7"}));
    const QStringList lstPolls = lstQueued.mid(4);
    // Without a waiting poll the next comparison would be 0 against 0 and prove nothing.
    QVERIFY(!lstPolls.isEmpty());
    QCOMPARE(lstPolls.filter(QStringLiteral("read 3")).size(), lstPolls.size());
    // As the link is local here too, the master is released before the function ends.
    m_pMaster.reset();
}

QTEST_GUILESS_MAIN(TestMaster)
#include "tst_master.moc"

// A simulated slave answering in its port's thread, with the device runtime
// in its own thread as the program runs it: the order of answers on the wire
// stays the one the devices' way gives when a delayed answer (which the
// slave gives in its own thread) is mixed with answers given at once; what was answered in the
// port reaches the device on its cycle (state, value reports, written
// values); and settings swapped in while a client polls are taken up
// without a lost or torn answer.

#include "app/clock.h"
#include "app/utility.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "device/slavereportbox.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"
#include "mbapclient.h"
#include "serverchannel.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace mbapclient;
using serverchannel::ListenAsServer;

namespace {

constexpr quint32 DELAYED_MS = 150;

// Holding registers 0 to 19 of values 1000 + address (+ 100 for unit 2);
// register 0 answers after DELAYED_MS.
quint32 AddSlave(const QString &strPort, quint16 nUnit)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({strPort}, lstIDs, DEV_TYPE_MB_SLAVE, nUnit, nUnit);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 20; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, i, 1, 0, 16);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.VALUE.Coef_a = QString::number(1000 + 100 * (nUnit - 1) + i);
        stPoint.IntervalTime = i == 0 ? DELAYED_MS : 0;
        lstPoints << stPoint;
    }
    storefixture::AppendDataPoints(lstIDs.value(0), lstPoints);
    return lstIDs.value(0);
}

// The registers of a read answer; empty for an exception or no answer.
QList<int> Registers(const QByteArray &objFrame)
{
    QList<int> lstValues;
    if (objFrame.size() < 9 || quint8(objFrame.at(7)) & 0x80)
        return lstValues;
    for (int i = 9; i + 1 < objFrame.size(); i += 2)
        lstValues << (quint8(objFrame.at(i)) << 8 | quint8(objFrame.at(i + 1)));
    return lstValues;
}

// Values the device reported, as the GUI hears them.
class ValueReports : public QObject
{
    Q_OBJECT

public:
    QList<KV_REAL_DATA_S> lstValues;
    QList<quint32> lstDevices;   // the device of each report

public slots:
    void slValues(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &objDatas)
    {
        lstValues += objDatas;
        lstDevices.append(nDeviceID);
    }
};

// Curve samples the device reported.
class CurveReports : public QObject
{
    Q_OBJECT

public:
    QList<KV_CRV_DATA_S> lstSamples;

public slots:
    void slSamples(quint32, const QList<KV_CRV_DATA_S> &objDatas) { lstSamples += objDatas; }
};

// What changes between two reads of the same registers.
enum SERVED_CHANGE_E {
    CHANGE_STORED_VALUE,
    CHANGE_MASTER_WRITE,
    CHANGE_VALUES_REMOVED,
    CHANGE_STORE_CLEARED,
    CHANGE_SIMULATED,
    CHANGE_WAVE_EDGE,
    CHANGE_CURVE_SELECTED,
    CHANGE_ADDR_OFFSET,
};

} // namespace

class TestSlaveInPort : public QObject
{
    Q_OBJECT

private slots:
    // One runtime for all: the device agent stays bound to the first device manager.
    void initTestCase();
    void cleanupTestCase();

    void answersLeaveInTheOrderOfTheirRequests_data();
    void answersLeaveInTheOrderOfTheirRequests();
    void answerWaitsForOneTheDevicesOwe();
    void keptReadWaitsForAnswersTheDevicesOwe_data();
    void keptReadWaitsForAnswersTheDevicesOwe();
    void answersToALateReaderArriveWholeAndInOrder();
    void answersGivenInThePortReachTheDevice_data();
    void everyRequestAndAnswerReachTheFrameLog_data();
    void everyRequestAndAnswerReachTheFrameLog();
    void answersGivenInThePortReachTheDevice();
    void newMastersPollingIsShownTwiceThenSettles();
    void settingsSwappedWhileAClientPolls();
    void pointsEditedBetweenTwoReadsAreServedAtOnce();
    void servedValuesFollowEveryChange_data();
    void servedValuesFollowEveryChange();
    void reportBoxKeepsEachPointsLastValue_data();
    void reportBoxKeepsEachPointsLastValue();
    void reportBoxWakesTheCycleOncePerTake_data();
    void reportBoxWakesTheCycleOncePerTake();
    void reportBoxSettlesOnceTheValuesWereShownTwice_data();
    void reportBoxSettlesOnceTheValuesWereShownTwice();

private:
    quint16 nPort = 0;
    quint32 nSlaveID = 0;
    quint32 nSecondID = 0;      // unit 2, which only it takes: answered in the port
    quint16 nLonePort = 0;      // NET2: one slave, unit 3
    std::unique_ptr<CDeviceMgrThread> pRuntime;
};

void TestSlaveInPort::initTestCase()
{
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    nPort = peers::FreeTcpPort();
    QVERIFY(ListenAsServer("NET1", nPort));
    nSlaveID = AddSlave("NET1", 1);
    // A second slave that takes unit 1 as its broadcast unit: a request to
    // unit 1 concerns both and goes the devices' way.
    DEVICE_PARA_S stSecond;
    nSecondID = AddSlave("NET1", 2);
    QVERIFY(GetDeviceCfg(nSecondID, stSecond));
    stSecond.BCast1 = 1;
    SetDeviceCfg(stSecond);

    // A channel of one slave, as most users have it.
    nLonePort = peers::FreeTcpPort();
    QVERIFY(ListenAsServer("NET2", nLonePort));
    AddSlave("NET2", 3);

    pRuntime = std::make_unique<CDeviceMgrThread>();
    pRuntime->start();
    QTRY_VERIFY(pRuntime->bStarted);
    CDeviceAgent::GetInstance();
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    // The channel shows it waits for a client a moment before its listener takes one.
    QTRY_VERIFY(peers::IsListening(nPort));
    QTRY_VERIFY(peers::IsListening(nLonePort));
}

void TestSlaveInPort::cleanupTestCase()
{
    pRuntime->quit();
    QVERIFY(pRuntime->wait(5000));
    pRuntime.reset();
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

void TestSlaveInPort::answersLeaveInTheOrderOfTheirRequests_data()
{
    QTest::addColumn<int>("nGapMs");
    QTest::newRow("pipelined in one segment") << 0;
    QTest::newRow("fast requests while the delayed answer waits") << 20;
}

void TestSlaveInPort::answersLeaveInTheOrderOfTheirRequests()
{
    QFETCH(int, nGapMs);
    // Each row starts on a channel the clients before have left.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });

    // Fast, delayed, then fast again, several times over.
    const QList<quint16> lstStarts{1, 0, 2, 3, 0, 4, 5};
    QByteArray objBatch;
    for (int i = 0; i < lstStarts.size(); ++i) {
        const QByteArray objRequest = ReadRegisters(quint16(i + 1), lstStarts.at(i), 1);
        if (nGapMs == 0) {
            objBatch += objRequest;
            continue;
        }
        QVERIFY(SendAll(nFd, objRequest));
        QThread::msleep(ulong(nGapMs));
    }
    if (!objBatch.isEmpty())
        QVERIFY(SendAll(nFd, objBatch));

    QList<quint16> lstOrder;
    QList<int> lstValues;
    for (int i = 0; i < lstStarts.size(); ++i) {
        const QByteArray objFrame = TakeFrame(nFd, 2000);
        QVERIFY2(!objFrame.isEmpty(), qPrintable(QString("answer %1 missing").arg(i + 1)));
        lstOrder << Transaction(objFrame);
        lstValues << FirstRegister(objFrame);
    }
    // A delayed answer is parked, and answers after it leave at once: the
    // order the devices' way has always given, whichever thread answers.
    QCOMPARE(lstOrder, QList<quint16>({1, 3, 4, 6, 7, 2, 5}));
    QCOMPARE(lstValues, QList<int>({1001, 1002, 1003, 1004, 1005, 1000, 1000}));

    // With nothing pending any more, a fast answer is given at once again.
    QElapsedTimer objClock;
    objClock.start();
    QVERIFY(SendAll(nFd, ReadRegisters(99, 7, 1)));
    const QByteArray objLast = TakeFrame(nFd, 2000);
    QCOMPARE(Transaction(objLast), quint16(99));
    QVERIFY(objClock.elapsed() < qint64(DELAYED_MS));
}

void TestSlaveInPort::answerWaitsForOneTheDevicesOwe()
{
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });

    // Unit 1 goes the devices' way, unit 2 could be answered at once.
    QByteArray objBatch;
    for (quint16 i = 1; i <= 6; ++i)
        objBatch += ReadRegisters(i, 1, 1, i % 2 ? 1 : 2);
    QVERIFY(SendAll(nFd, objBatch));
    QList<quint16> lstOrder;
    QList<int> lstValues;
    for (int i = 0; i < 6; ++i) {
        const QByteArray objFrame = TakeFrame(nFd, 2000);
        QVERIFY2(!objFrame.isEmpty(), qPrintable(QString("answer %1 missing").arg(i + 1)));
        lstOrder << Transaction(objFrame);
        lstValues << FirstRegister(objFrame);
    }
    QCOMPARE(lstOrder, QList<quint16>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(lstValues, QList<int>({1001, 1101, 1001, 1101, 1001, 1101}));
}

void TestSlaveInPort::keptReadWaitsForAnswersTheDevicesOwe_data()
{
    QTest::addColumn<bool>("bLone");
    QTest::newRow("the channel's only slave") << true;
    QTest::newRow("one of two slaves") << false;
}

void TestSlaveInPort::keptReadWaitsForAnswersTheDevicesOwe()
{
    QFETCH(bool, bLone);
    const quint16 nOn = bLone ? nLonePort : nPort;
    const quint8 nUnit = bLone ? 3 : 2;
    const int nBase = 1000 + 100 * (nUnit - 1);
    const int nFd = ConnectTo(nOn);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    // Register 2 read a few times is answered from what the slave kept.
    for (quint16 i = 0; i < 3; ++i) {
        QVERIFY(SendAll(nFd, ReadRegisters(i + 10, 2, 1, nUnit)));
        QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), nBase + 2);
    }
    // A delayed read is parked; a read never made before then goes the
    // devices' way, and the kept read after it must not overtake it.
    const quint16 nFresh = bLone ? 5 : 6;
    QVERIFY(SendAll(nFd, ReadRegisters(1, 0, 1, nUnit) + ReadRegisters(2, nFresh, 1, nUnit)
                             + ReadRegisters(3, 2, 1, nUnit)));
    QList<quint16> lstOrder;
    QList<int> lstValues;
    for (int i = 0; i < 3; ++i) {
        const QByteArray objFrame = TakeFrame(nFd, 2000);
        QVERIFY2(!objFrame.isEmpty(), qPrintable(QString("answer %1 missing").arg(i + 1)));
        lstOrder << Transaction(objFrame);
        lstValues << FirstRegister(objFrame);
    }
    QCOMPARE(lstOrder, QList<quint16>({2, 3, 1}));
    QCOMPARE(lstValues, QList<int>({nBase + nFresh, nBase + 2, nBase}));
}

void TestSlaveInPort::answersToALateReaderArriveWholeAndInOrder()
{
    // A client with a small receive buffer pipelines more answers than the
    // sockets hold and starts reading late: answers written straight to the
    // socket and those the socket had to keep must join without a gap.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort, 4096);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });

    // Registers 1 to 19: 47 bytes an answer, about 190 KB in all.
    constexpr int REQUESTS = 4000;
    std::atomic<bool> bSent{false};
    std::thread objSender([&] {
        QByteArray objAll;
        for (int i = 1; i <= REQUESTS; ++i)
            objAll += ReadRegisters(quint16(i), 1, 19);
        bSent = SendAll(nFd, objAll);
    });
    QTest::qWait(300);
    for (int i = 1; i <= REQUESTS; ++i) {
        const QByteArray objFrame = TakeFrame(nFd, 5000);
        if (objFrame.size() != 47 || Transaction(objFrame) != quint16(i) || FirstRegister(objFrame) != 1001
            || (quint8(objFrame.at(45)) << 8 | quint8(objFrame.at(46))) != 1019) {
            objSender.join();
            QFAIL(qPrintable(QString("answer %1 of %2 is wrong: %3").arg(i).arg(REQUESTS)
                                 .arg(QString::fromLatin1(objFrame.toHex(' ')))));
        }
    }
    objSender.join();
    QVERIFY(bSent);
}

void TestSlaveInPort::answersGivenInThePortReachTheDevice_data()
{
    QTest::addColumn<int>("nUnit");
    QTest::newRow("the devices' way") << 1;
    QTest::newRow("in the port") << 2;
}

void TestSlaveInPort::answersGivenInThePortReachTheDevice()
{
    QFETCH(int, nUnit);
    const quint32 nID = nUnit == 1 ? nSlaveID : nSecondID;
    const int nBase = 1000 + 100 * (nUnit - 1);
    ValueReports objReports;
    ConnectDevRealData(&objReports, SLOT(slValues(quint32, QList<KV_REAL_DATA_S>)));
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    const QList<quint32> lstIDs = storefixture::DataIDs(nID);
    const auto restore =
        qScopeGuard([&] { CRealValueStore::GetInstance()->SetValue(nID, lstIDs.at(3), QString::number(nBase + 3)); });

    // A write of register 3 and a read of registers 4 and 5.
    QByteArray objWrite = QByteArray::fromHex("0001 0000 0006 01 06 0003 0929");
    objWrite[6] = char(nUnit);
    QVERIFY(SendAll(nFd, objWrite));
    QCOMPARE(TakeFrame(nFd, 2000), objWrite);
    QVERIFY(SendAll(nFd, ReadRegisters(2, 4, 2, quint8(nUnit))));
    QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), nBase + 4);

    QString strValue;
    GetDeviceData(nID, lstIDs.at(3), strValue);
    QCOMPARE(strValue, QString("2345"));
    QTRY_COMPARE(GetDeviceState(nID), quint16(DEV_STATE_REPLY_OK));
    const auto reported = [&](quint32 nDataID, const QString &strText) {
        return std::any_of(objReports.lstValues.cbegin(), objReports.lstValues.cend(),
                           [&](const KV_REAL_DATA_S &stValue) {
                               return stValue.nDataID == nDataID && stValue.strValue == strText;
                           });
    };
    QTRY_VERIFY(reported(lstIDs.at(3), "2345") && reported(lstIDs.at(4), QString::number(nBase + 4))
                && reported(lstIDs.at(5), QString::number(nBase + 5)));

    // The same read again, once the slave has stored what it served, is
    // served as the one before, and reported again: the tables show the
    // values unchanged, in their plain colour, once they are given them
    // twice in a row.
    for (quint16 nTransaction = 3; nTransaction <= 4; ++nTransaction) {
        objReports.lstValues.clear();
        QVERIFY(SendAll(nFd, ReadRegisters(nTransaction, 4, 2, quint8(nUnit))));
        QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), nBase + 4);
        QTRY_VERIFY(reported(lstIDs.at(4), QString::number(nBase + 4))
                    && reported(lstIDs.at(5), QString::number(nBase + 5)));
    }
    if (nUnit == 1)
        return;
    // Answered in the port, the same values once more wake nobody; a changed
    // one is reported as ever.
    objReports.lstValues.clear();
    QVERIFY(SendAll(nFd, ReadRegisters(5, 4, 2, quint8(nUnit))));
    QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), nBase + 4);
    QTest::qWait(350);
    QVERIFY(objReports.lstValues.isEmpty());
    QCOMPARE(GetDeviceState(nID), quint16(DEV_STATE_REPLY_OK));
    const auto restoreFour =
        qScopeGuard([&] { CRealValueStore::GetInstance()->SetValue(nID, lstIDs.at(4), QString::number(nBase + 4)); });
    CRealValueStore::GetInstance()->SetValue(nID, lstIDs.at(4), "777");
    QVERIFY(SendAll(nFd, ReadRegisters(6, 4, 2, quint8(nUnit))));
    QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), 777);
    QTRY_VERIFY(reported(lstIDs.at(4), "777"));
}

void TestSlaveInPort::everyRequestAndAnswerReachTheFrameLog_data()
{
    answersGivenInThePortReachTheDevice_data();
}

void TestSlaveInPort::everyRequestAndAnswerReachTheFrameLog()
{
    // Reads of one range, the later ones served as the first: each request
    // and its answer reach the frame log in order, named by their link.
    QFETCH(int, nUnit);
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    QStringList lstFrames;
    QObject objContext;
    connect(CPortMgr::GetInstance(), &CPortMgr::siRecvDataRaw, &objContext,
            [&](const QString &strPort, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64, const QByteArray &objData,
                const QString &strLink) {
                if (strPort == "NET1" && nAddr == nUnit)
                    lstFrames << QString("%1 %2 %3")
                                     .arg(int(enType))
                                     .arg(QString(objData.toHex()))
                                     .arg(!strLink.isEmpty());
            });
    QStringList lstExpected;
    for (quint16 nTransaction = 1; nTransaction <= 5; ++nTransaction) {
        const QByteArray objRequest = ReadRegisters(nTransaction, 10, 2, quint8(nUnit));
        QVERIFY(SendAll(nFd, objRequest));
        const QByteArray objAnswer = TakeFrame(nFd, 2000);
        QCOMPARE(Transaction(objAnswer), nTransaction);
        lstExpected << QString("%1 %2 1").arg(int(LINK_RECV_OK)).arg(QString(objRequest.toHex()))
                    << QString("%1 %2 1").arg(int(LINK_SEND_OK)).arg(QString(objAnswer.toHex()));
    }
    QTRY_COMPARE(lstFrames, lstExpected);
}

void TestSlaveInPort::newMastersPollingIsShownTwiceThenSettles()
{
    // A master that connects and polls one range: the slave's state goes to
    // running and then, with the first report, to replying. The tables get
    // the values twice (the second time in their plain colour) and then no
    // more while nothing changes.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    // The slave has learnt that the last master left and shown what it was
    // answered (its thread asked once more, after that), before this
    // master's reports are counted.
    QTRY_COMPARE(GetDeviceState(nSecondID), quint16(DEV_STATE_INITIAL));
    GetDeviceState(nSecondID);
    ValueReports objReports;
    ConnectDevRealData(&objReports, SLOT(slValues(quint32, QList<KV_REAL_DATA_S>)));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    QElapsedTimer objClock;
    objClock.start();
    for (quint16 nTransaction = 1; objClock.elapsed() < 800; ++nTransaction) {
        QVERIFY(SendAll(nFd, ReadRegisters(nTransaction, 4, 2, 2)));
        QCOMPARE(FirstRegister(TakeFrame(nFd, 2000)), 1104);
        QTest::qWait(10);
    }
    QTest::qWait(300);
    QCOMPARE(GetDeviceState(nSecondID), quint16(DEV_STATE_REPLY_OK));
    QCOMPARE(objReports.lstDevices.count(nSecondID), 2);
}

void TestSlaveInPort::settingsSwappedWhileAClientPolls()
{
    // The client reads address 11 over and over: register 11 (1011) while
    // the slave has no address offset, register 1 (1001) while it has an
    // offset of 10.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    std::atomic<bool> bStop{false};
    std::atomic<int> nAnswers{0};
    std::atomic<int> nWrong{0};
    std::atomic<int> nOffsetSeen{0};
    std::thread objClient([&] {
        const int nFd = ConnectTo(nPort);
        if (nFd < 0) {
            ++nWrong;
            return;
        }
        for (quint16 nTransaction = 1; !bStop; ++nTransaction) {
            const QByteArray objFrame =
                SendAll(nFd, ReadRegisters(nTransaction, 11, 1)) ? TakeFrame(nFd, 2000) : QByteArray();
            const int nValue = objFrame.isEmpty() ? -1 : FirstRegister(objFrame);
            if (objFrame.isEmpty() || Transaction(objFrame) != nTransaction || (nValue != 1011 && nValue != 1001)) {
                ++nWrong;
                break;
            }
            nOffsetSeen += nValue == 1001 ? 1 : 0;
            ++nAnswers;
        }
        ::close(nFd);
    });

    DEVICE_PARA_S stCfg;
    QVERIFY(GetDeviceCfg(nSlaveID, stCfg));
    for (int nRound = 0; nRound < 200 && nWrong == 0; ++nRound) {
        stCfg.AddrOffset = nRound % 2 ? 10 : 0;
        SetDeviceCfg(stCfg);
        ProcCtrlCMD(nSlaveID, CTRL_CMD_UPDATE_ATTR);
        WriteDeviceData(nSlaveID, storefixture::DataIDs(nSlaveID).at(11), "1011");
        QTest::qWait(nRound % 2 ? 5 : 2);
    }
    bStop = true;
    objClient.join();
    QCOMPARE(int(nWrong), 0);
    QVERIFY(nAnswers > 200);
    QVERIFY(nOffsetSeen > 0 && nOffsetSeen < nAnswers);
    stCfg.AddrOffset = 0;
    SetDeviceCfg(stCfg);
    ProcCtrlCMD(nSlaveID, CTRL_CMD_UPDATE_ATTR);
}

void TestSlaveInPort::pointsEditedBetweenTwoReadsAreServedAtOnce()
{
    // A slave keeps the points of the ranges it was asked for; the first
    // read after an edit of the points must already serve the edit.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    quint16 nTransaction = 0;
    const auto ask = [&](quint16 nStart, quint16 nCount) {
        ++nTransaction;
        return SendAll(nFd, ReadRegisters(nTransaction, nStart, nCount)) ? TakeFrame(nFd, 2000) : QByteArray();
    };
    const auto read = [&](quint16 nStart, quint16 nCount) { return Registers(ask(nStart, nCount)); };
    const QList<int> lstAll{1010, 1011, 1012, 1013, 1014};
    QCOMPARE(read(10, 5), lstAll);

    const quint32 nMovedID = storefixture::DataIDs(nSlaveID).at(12);
    DEVICE_DATA_PARA_S stMoved;
    QVERIFY(GetDeviceDataCfg(nSlaveID, nMovedID, stMoved));
    stMoved.Addr = 40;
    QVERIFY(SetDeviceDataCfg(nSlaveID, stMoved));
    // Register 12 has no point now: the range is refused with exception 2.
    QCOMPARE(ask(10, 5).mid(7).toHex(), QByteArray("8302"));
    QCOMPARE(read(10, 2), QList<int>({1010, 1011}));
    QCOMPARE(read(40, 1), QList<int>{1012});
    stMoved.Addr = 12;
    QVERIFY(SetDeviceDataCfg(nSlaveID, stMoved));
    QCOMPARE(read(10, 5), lstAll);

    DEVICE_DATA_PARA_S stDeleted;
    QVERIFY(GetDeviceDataCfg(nSlaveID, storefixture::DataIDs(nSlaveID).at(13), stDeleted));
    DeleteDeviceDataCfgs(nSlaveID, {stDeleted.ID});
    QCOMPARE(ask(10, 5).mid(7).toHex(), QByteArray("8302"));
    QCOMPARE(read(14, 1), QList<int>{1014});
    InsertDeviceDataCfg(nSlaveID, stDeleted, 13);
    QCOMPARE(read(10, 5), lstAll);
}

void TestSlaveInPort::servedValuesFollowEveryChange_data()
{
    QTest::addColumn<int>("nChange");
    QTest::addColumn<int>("nUnit");
    const QList<QPair<const char *, int>> lstChanges{
        {"a value stored by another part", CHANGE_STORED_VALUE},
        {"a master's write of the register", CHANGE_MASTER_WRITE},
        {"the slave's values emptied", CHANGE_VALUES_REMOVED},
        {"every value cleared", CHANGE_STORE_CLEARED},
        {"the point made a ramp", CHANGE_SIMULATED},
        {"the point made a square wave, the clock past its edge", CHANGE_WAVE_EDGE},
        {"the point put on a curve", CHANGE_CURVE_SELECTED},
        {"the slave's address offset", CHANGE_ADDR_OFFSET},
    };
    // Unit 1 concerns both slaves and takes the devices' way; unit 2 is
    // answered in the port, a read served before straight from its bytes.
    for (const auto &stChange : lstChanges) {
        QTest::newRow(qPrintable(QString("%1, devices").arg(stChange.first))) << stChange.second << 1;
        QTest::newRow(qPrintable(QString("%1, port").arg(stChange.first))) << stChange.second << 2;
    }
}

void TestSlaveInPort::servedValuesFollowEveryChange()
{
    // A read of a range the slave served before, with nothing changed, may
    // serve what it served then; any change must show in the next read, and
    // in the one after it, served in turn as that one was.
    QFETCH(int, nChange);
    QFETCH(int, nUnit);
    const quint32 nID = nUnit == 1 ? nSlaveID : nSecondID;
    const int nBase = 1000 + 100 * (nUnit - 1);
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    const int nFd = ConnectTo(nPort);
    QVERIFY(nFd >= 0);
    const auto closeLink = qScopeGuard([nFd] { ::close(nFd); });
    quint16 nTransaction = 0;
    const auto read = [&](quint16 nStart = 5) {
        ++nTransaction;
        const QByteArray objFrame = SendAll(nFd, ReadRegisters(nTransaction, nStart, 5, quint8(nUnit)))
                                        ? TakeFrame(nFd, 2000)
                                        : QByteArray();
        return Transaction(objFrame) == nTransaction ? Registers(objFrame) : QList<int>();
    };
    const auto values = [nBase](std::initializer_list<int> lstOffsets, int nThird) {
        QList<int> lstValues;
        for (int nOffset : lstOffsets)
            lstValues << (nOffset < 0 ? nThird : nBase + nOffset);
        return lstValues;
    };
    const quint32 nDataID = storefixture::DataIDs(nID).at(7);
    DEVICE_PARA_S stSlave;
    QVERIFY(GetDeviceCfg(nID, stSlave));
    const DEVICE_PARA_S stSlaveOriginal = stSlave;
    DEVICE_DATA_PARA_S stPoint;
    QVERIFY(GetDeviceDataCfg(nID, nDataID, stPoint));
    const DEVICE_DATA_PARA_S stOriginal = stPoint;
    const auto restore = qScopeGuard([&] {
        SetDeviceDataCfg(nID, stOriginal);
        DeleteCurveDataCfg(1, nID, nDataID);
        CRealValueStore::GetInstance()->SetValue(nID, nDataID, QString::number(nBase + 7));
        SetDeviceCfg(stSlaveOriginal);
        ProcCtrlCMD(nID, CTRL_CMD_UPDATE_ATTR);
    });
    CRealValueStore::GetInstance()->SetValue(nID, nDataID, "555");
    const QList<int> lstBefore = values({5, 6, -1, 8, 9}, 555);
    // Twice: the second is served as the first was.
    QCOMPARE(read(), lstBefore);
    QCOMPARE(read(), lstBefore);

    CurveReports objCurves;
    ConnectDevCurveData(&objCurves, SLOT(slSamples(quint32, QList<KV_CRV_DATA_S>)));
    const auto readTwice = [&](const QList<int> &lstExpected) {
        const QList<int> lstFirst = read();
        const QList<int> lstSecond = read();
        return lstFirst == lstExpected && lstSecond == lstExpected;
    };
    switch (nChange) {
    case CHANGE_STORED_VALUE:
        CRealValueStore::GetInstance()->SetValue(nID, nDataID, "4321");
        QVERIFY(readTwice(values({5, 6, -1, 8, 9}, 4321)));
        break;
    case CHANGE_MASTER_WRITE: {
        QByteArray objWrite = QByteArray::fromHex("0100 0000 0006 01 06 0007 0929");
        objWrite[6] = char(nUnit);
        QVERIFY(SendAll(nFd, objWrite));
        QCOMPARE(TakeFrame(nFd, 2000), objWrite);
        QVERIFY(readTwice(values({5, 6, -1, 8, 9}, 2345)));
        break;
    }
    case CHANGE_VALUES_REMOVED:
        CRealValueStore::GetInstance()->RemoveDevice(nID);
        QVERIFY(readTwice(values({5, 6, 7, 8, 9}, 0)));
        break;
    case CHANGE_STORE_CLEARED:
        CRealValueStore::GetInstance()->Clear();
        QVERIFY(readTwice(values({5, 6, 7, 8, 9}, 0)));
        break;
    case CHANGE_SIMULATED: {
        // A ramp of one unit a millisecond, taken every 50 ms: reads within
        // one step serve the same value, a read a few steps later another,
        // though no value was stored in between.
        stPoint.VALUE.Stategy = SIMUL_LINE;
        stPoint.VALUE.Coef_a = "0";
        stPoint.VALUE.Coef_b = "60000";
        stPoint.VALUE.Coef_c = QString::number(1.0 / 60, 'g', 17);
        stPoint.VALUE.ResetStep = 0;
        stPoint.VALUE.XInvl = 50;
        QVERIFY(SetDeviceDataCfg(nID, stPoint));
        read();
        read();
        const int nFirst = read().value(2, -1);
        QTest::qWait(120);
        const int nSecond = read().value(2, -1);
        QVERIFY2(nFirst >= 0 && nSecond >= 0 && nFirst != nSecond,
                 qPrintable(QString("%1 then %2").arg(nFirst).arg(nSecond)));
        break;
    }
    case CHANGE_WAVE_EDGE: {
        // A square wave of 7 for an hour, then 9 for an hour, on a clock
        // that stands still: reads at one moment serve one value, the second
        // maybe as the first was. Past the edge the next read serves 9,
        // though the slave's own refresh may not have stored it yet.
        static qint64 s_nNowMs = 0;
        s_nNowMs = CurrentMSecsSinceEpoch();
        SetClockSource([] { return QDateTime::fromMSecsSinceEpoch(s_nNowMs); });
        const auto realClock = qScopeGuard([] { SetClockSource(nullptr); });
        s_nNowMs -= GetAppRunMSecs() % (2 * 3600000LL);
        stPoint.VALUE.Stategy = SIMUL_SQUARE;
        stPoint.VALUE.Coef_a = "7";
        stPoint.VALUE.Coef_b = "1";
        stPoint.VALUE.Coef_c = "9";
        stPoint.VALUE.Coef_d = "1";
        stPoint.VALUE.ResetStep = 0;
        stPoint.VALUE.XInvl = 0;
        QVERIFY(SetDeviceDataCfg(nID, stPoint));
        QVERIFY(readTwice(values({5, 6, -1, 8, 9}, 7)));
        s_nNowMs += 3600000LL + 1;
        QCOMPARE(read(), values({5, 6, -1, 8, 9}, 9));
        break;
    }
    case CHANGE_CURVE_SELECTED: {
        CURVE_DATA_PARA_S stCurve;
        stCurve.spsn = 1;
        stCurve.DeviceID = nID;
        stCurve.DataID = nDataID;
        AddCurveDataCfg(stCurve);
        // Every read from now on gives a sample of its own.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(read(), lstBefore);
        const auto samples = [&] {
            return std::count_if(objCurves.lstSamples.cbegin(), objCurves.lstSamples.cend(),
                                 [&](const KV_CRV_DATA_S &stSample) {
                                     return stSample.nDataID == nDataID && stSample.fValue == 555.0;
                                 });
        };
        QTRY_COMPARE(samples(), 3);
        break;
    }
    case CHANGE_ADDR_OFFSET:
        // Wire addresses 5 to 9 are registers 3 to 7 now; registers 5 to 9,
        // read from wire address 7 and kept, are not what address 5 serves.
        stSlave.AddrOffset = 2;
        SetDeviceCfg(stSlave);
        ProcCtrlCMD(nID, CTRL_CMD_UPDATE_ATTR);
        QTRY_COMPARE(read(7), lstBefore);
        QCOMPARE(read(7), lstBefore);
        QVERIFY(readTwice(values({3, 4, 5, 6, -1}, 555)));
        break;
    }
}

QTEST_GUILESS_MAIN(TestSlaveInPort)
void TestSlaveInPort::reportBoxKeepsEachPointsLastValue_data()
{
    // Replies added in turn: A and B are lists kept from one answer to the
    // next (as a range served again brings its kept list), A2 a changed copy
    // of A; "|" is the slave taking what was added. What the last take
    // gives, point by point.
    QTest::addColumn<QString>("strAdds");
    QTest::addColumn<QString>("strTaken");
    QTest::newRow("one reply") << "A" << "1=a1 2=a2";
    QTest::newRow("the same reply again") << "AA" << "1=a1 2=a2";
    QTest::newRow("a later reply wins") << "AB" << "1=b1 2=a2";
    QTest::newRow("the first reply again after another") << "ABA" << "1=a1 2=a2";
    QTest::newRow("a changed copy") << "AA2" << "1=a1 2=x2";
    QTest::newRow("the reply again after a take") << "A|A" << "1=a1 2=a2";
    QTest::newRow("only the new one after a take") << "AB|B" << "1=b1";
}

void TestSlaveInPort::reportBoxKeepsEachPointsLastValue()
{
    QFETCH(QString, strAdds);
    QFETCH(QString, strTaken);
    const auto value = [](quint32 nID, const char *pText) {
        KV_REAL_DATA_S stValue;
        stValue.nDataID = nID;
        stValue.strValue = QString::fromLatin1(pText);
        return stValue;
    };
    const QList<KV_REAL_DATA_S> lstA{value(1, "a1"), value(2, "a2")};
    const QList<KV_REAL_DATA_S> lstB{value(1, "b1")};
    QList<KV_REAL_DATA_S> lstA2 = lstA;
    lstA2[1].strValue = QStringLiteral("x2");

    CSlaveReportBox objBox;
    QList<KV_REAL_DATA_S> lstTaken;
    QList<KV_CRV_DATA_S> lstCurve;
    const QStringList lstSteps = strAdds.split(QRegularExpression("(?=[AB|])"), Qt::SkipEmptyParts);
    for (const QString &strStep : lstSteps) {
        if (strStep == "|")
            QVERIFY(objBox.Take(lstTaken, lstCurve));
        else
            objBox.AddReply(strStep == "A" ? lstA : (strStep == "B" ? lstB : lstA2), {});
    }
    QVERIFY(objBox.Take(lstTaken, lstCurve));
    QStringList lstGot;
    for (const KV_REAL_DATA_S &stValue : qAsConst(lstTaken))
        lstGot << QString("%1=%2").arg(stValue.nDataID).arg(stValue.strValue);
    QCOMPARE(lstGot.join(' '), strTaken);
    QVERIFY(!objBox.Take(lstTaken, lstCurve));
}

void TestSlaveInPort::reportBoxWakesTheCycleOncePerTake_data()
{
    // Steps in turn: "add" a reply, "take" what was added, "rewake" a new
    // wake set, "unwake" the wake taken away (the slave is going).
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<int>("nWakes");
    QTest::newRow("the first reply wakes") << "add add" << 1;
    QTest::newRow("the first reply after each take wakes") << "add take add take add" << 3;
    QTest::newRow("replies until the take wake once") << "add add take add add add" << 2;
    QTest::newRow("a new wake is woken by the next reply") << "add take rewake add" << 2;
    QTest::newRow("a wake taken away is not called") << "add take unwake add" << 1;
}

// The box wakes the slave's cycle with the first reply since the cycle took
// the last ones (the cycle's tick makes a wake while it runs cost nothing);
// further replies before the next take call nobody.
void TestSlaveInPort::reportBoxWakesTheCycleOncePerTake()
{
    QFETCH(QString, strSteps);
    QFETCH(int, nWakes);
    CSlaveReportBox objBox;
    int nWoken = 0;
    objBox.SetWake([&nWoken] { ++nWoken; });
    QList<KV_REAL_DATA_S> lstTaken;
    QList<KV_CRV_DATA_S> lstCurve;
    for (const QString &strStep : strSteps.split(' ')) {
        if (strStep == "add")
            objBox.AddReply({KV_REAL_DATA_S{1, 0, QStringLiteral("7")}}, {});
        else if (strStep == "take")
            QVERIFY(objBox.Take(lstTaken, lstCurve));
        else if (strStep == "rewake")
            objBox.SetWake([&nWoken] { ++nWoken; });
        else if (strStep == "unwake")
            objBox.SetWake({});
    }
    QCOMPARE(nWoken, nWakes);
}

void TestSlaveInPort::reportBoxSettlesOnceTheValuesWereShownTwice_data()
{
    // Steps: A and B are kept lists (a range served again brings the same
    // list), A2 a changed copy of A, C the list A with a curve sample, E an
    // empty reply, N nine kept lists, "u" the slave's state changing, "|" the
    // cycle taking (when woken, as the slave's cycle only runs then). What
    // each take found, and what the last one gave.
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<QString>("strTakes");
    QTest::addColumn<QString>("strLastTaken");
    QTest::newRow("a list taken twice settles") << "A|A|A|A|" << "yynn" << "1=a1 2=a2";
    QTest::newRow("a changed list is shown twice, then settles") << "A|A|A2|A2|A2|" << "yyyyn" << "1=a1 2=x2";
    QTest::newRow("two ranges settle together, in any order") << "AB|AB|BA|" << "yyn" << "1=b1 2=a2";
    QTest::newRow("one range of two changing") << "AB|AB|A2B|A2B|A2B|" << "yyyyn" << "1=b1 2=x2";
    QTest::newRow("another list after settling") << "A|A|AB|" << "yyy" << "1=b1";
    QTest::newRow("a settled list after another") << "A|A|BA|" << "yyy" << "1=a1 2=a2";
    QTest::newRow("curve samples keep coming") << "C|C|C|" << "yyy" << "1=a1 2=a2";
    QTest::newRow("empty replies keep coming") << "E|E|E|" << "yyy" << "";
    QTest::newRow("more ranges than told apart") << "N|N|N|" << "yyy" << "1=n8";
    QTest::newRow("a state change unsettles") << "A|A|uA|A|A|" << "yyyyn" << "1=a1 2=a2";
    QTest::newRow("a state change while settling") << "A|uA|A|A|" << "yyyn" << "1=a1 2=a2";
}

// A master polling the same ranges brings the same kept lists again: once
// the tables were given them twice (the second time in the plain colour),
// the slave's cycle is woken no more until something else comes.
void TestSlaveInPort::reportBoxSettlesOnceTheValuesWereShownTwice()
{
    QFETCH(QString, strSteps);
    QFETCH(QString, strTakes);
    QFETCH(QString, strLastTaken);
    const auto value = [](quint32 nID, const QString &strText) { return KV_REAL_DATA_S{nID, 0, strText}; };
    const QList<KV_REAL_DATA_S> lstA{value(1, "a1"), value(2, "a2")};
    const QList<KV_REAL_DATA_S> lstB{value(1, "b1")};
    QList<KV_REAL_DATA_S> lstA2 = lstA;
    lstA2[1].strValue = QStringLiteral("x2");
    QVector<QList<KV_REAL_DATA_S>> vecNine;
    for (int i = 0; i < 9; ++i)
        vecNine.append({value(1, QStringLiteral("n%1").arg(i))});
    const QList<KV_CRV_DATA_S> lstSample{KV_CRV_DATA_S{QString(), 1, 0, 1.0}};

    CSlaveReportBox objBox;
    int nWoken = 0;
    objBox.SetWake([&nWoken] { ++nWoken; });
    QString strFound;
    QList<KV_REAL_DATA_S> lstTaken;
    QStringList lstLastTaken;
    const QStringList lstSteps = strSteps.split(QRegularExpression("(?=[ABCENu|])"), Qt::SkipEmptyParts);
    for (const QString &strStep : lstSteps) {
        if (strStep == "|") {
            QList<KV_CRV_DATA_S> lstCurve;
            const bool bTaken = objBox.Take(lstTaken, lstCurve);
            strFound += bTaken ? 'y' : 'n';
            if (!bTaken)
                continue;
            lstLastTaken.clear();
            for (const KV_REAL_DATA_S &stValue : qAsConst(lstTaken))
                lstLastTaken << QString("%1=%2").arg(stValue.nDataID).arg(stValue.strValue);
        } else if (strStep == "u") {
            objBox.Unsettle();
        } else if (strStep == "N") {
            for (const QList<KV_REAL_DATA_S> &lstOne : qAsConst(vecNine))
                objBox.AddReply(lstOne, {});
        } else {
            const QMap<QString, QList<KV_REAL_DATA_S>> mapLists{{"A", lstA}, {"B", lstB}, {"A2", lstA2},
                                                               {"C", lstA}, {"E", {}}};
            objBox.AddReply(mapLists.value(strStep), strStep == "C" ? lstSample : QList<KV_CRV_DATA_S>());
        }
    }
    QCOMPARE(strFound, strTakes);
    QCOMPARE(lstLastTaken.join(' '), strLastTaken);
    QCOMPARE(nWoken, int(strTakes.count('y')));
}

#include "tst_slaveinport.moc"

/*
 * Drives a real CDeviceMaster through a TCP channel and checks it from both ends: the server's
 * request and store log on one side, the real value store and the device's signals on the other.
 * Each test describes its points as text, MakeMaster puts them into the project store, StartMaster
 * creates the device and waits for the channel, and the test then reads, writes or polls. Replies
 * come in through the event loop, so results are awaited with the QTRY macros. init has to start
 * the server before it configures the channel, because the port is only known then.
 */
#include "app/msgtable.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicemaster.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Ties three places together: the channel that init configures, the device that MakeMaster seeds
// on it, and the port that cleanup waits for. They must use the same name.
const QString CHANNEL = QStringLiteral("NET1");

// The libmodbus server on 127.0.0.1 with its request log. Holding register
// i holds i, input register i holds 1000 + i, discrete input i holds i % 2.
class ModbusServer
{
public:
    // Port 0 means pick a free one. A caller passes the earlier port to bring the server back
    // where the channel's stored DesPortID still points.
    bool Start(quint16 nPort = 0)
    {
        m_nPort = nPort ? nPort : peers::FreeTcpPort();
        // NewRequests counts from the start of the log again after a start.
        m_nSeen = 0;
        return peers::StartModbusTcpServer(m_objPeer, m_nPort);
    }
    void Stop() { m_objPeer.stop(); }
    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_objPeer.lastError(); }

    // Lines of one kind ("REQ" or "STORE") without the kind word.
    QStringList Lines(const QString &strKind)
    {
        QStringList lstLines;
        // The whole log is parsed again on each call, so results are snapshots that can grow
        // between two calls. The blank after the kind word keeps a longer word with the same
        // beginning from matching.
        for (const QString &strLine : QString::fromLatin1(m_objPeer.output()).split('\n')) {
            if (strLine.startsWith(strKind + ' '))
                lstLines.append(strLine.mid(strKind.size() + 1).trimmed());
        }
        return lstLines;
    }
    // The requests as hex (unit, function code, data), and their times in ms.
    QStringList Requests()
    {
        QStringList lstReqs;
        // What Lines leaves is the time, a blank and the hex text. Requests drops the first field
        // and RequestTimes keeps only that one, so index i means the same request in both lists.
        for (const QString &strLine : Lines("REQ"))
            lstReqs.append(strLine.section(' ', 1));
        return lstReqs;
    }
    QList<qint64> RequestTimes()
    {
        QList<qint64> lstTimes;
        for (const QString &strLine : Lines("REQ"))
            lstTimes.append(strLine.section(' ', 0, 0).toLongLong());
        return lstTimes;
    }
    // Requests that arrived since the last call.
    QStringList NewRequests()
    {
        // m_nSeen works as a cursor: with 2 requests seen and 5 in the log, this returns the last
        // 3 and moves the cursor to 5. A call is therefore also the way to discard what came
        // before.
        const QStringList lstAll = Requests();
        const QStringList lstNew = lstAll.mid(m_nSeen);
        m_nSeen = lstAll.size();
        return lstNew;
    }

private:
    PeerProcess m_objPeer;
    quint16 m_nPort = 0;
    int m_nSeen = 0;
};

} // namespace

// A master device polling and writing a real libmodbus server over a TCP
// client channel, seen from the server's side.
class TestMasterPeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void packingExamplesOnTheWire_data();
    void packingExamplesOnTheWire();
    void decodedValuesReachStoreAndSignal();
    void cyclicRoundsHonourThePollInterval();
    void pollingResumesWhenTheChannelReturns();
    void writesReachTheServersTables_data();
    void writesReachTheServersTables();
    void batchingSendsOnlyTheLastValue();
    void bitFieldWriteKeepsTheOtherBits();
    void exceptionReplyGivesWriteFailedWithCode();
    void deviceCommandsOnceAndRepeated();

private:
    // A master on the channel with points in the storefixture form ("H0 C3"
    // etc.: block letter and address); fnEdit adjusts the device record.
    void MakeMaster(const QString &strPoints, const std::function<void(DEVICE_PARA_S &)> &fnEdit = {});
    // Creates the device object and waits until its channel is up.
    bool StartMaster();
    void EditPoint(int nIndex, const std::function<void(DEVICE_DATA_PARA_S &)> &fnEdit);
    // Data IDs run from 1 in the order of the words given to MakeMaster, while EditPoint takes an
    // index from 0: in "H20 H21" the second point is ID 2 and index 1.
    QString Value(quint32 nDataID) { return CRealValueStore::GetInstance()->GetValue(m_nDeviceID, nDataID); }

    ModbusServer m_objServer;
    quint32 m_nDeviceID = 0;
    // Null between tests. The tick handler checks for that because the timer keeps running for the
    // whole test case.
    std::unique_ptr<CDeviceMaster> m_pMaster;
    QTimer m_objTick; // the device manager's 100 ms cycle
};

void TestMasterPeer::initTestCase()
{
    RegisterRuntimeMetaTypes();
    CPortMgr::GetInstance();
    m_objTick.setInterval(100);
    // The handler runs in the test's own thread and only while the event loop is being served,
    // that is during a QTRY wait, qWait or qWaitFor. Plain test code is not interrupted by it.
    connect(&m_objTick, &QTimer::timeout, this, [this] {
        if (m_pMaster)
            m_pMaster->CycleProc();
    });
    m_objTick.start();
}

void TestMasterPeer::cleanupTestCase()
{
    // Runs after the last cleanup, by which time the master has been deleted and its channel has
    // left the port manager.
    CPortMgr::DeleteInstance();
}

void TestMasterPeer::init()
{
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    // Comes before the channel setup, since Start chooses the port that goes into DesPortID below.
    QVERIFY2(m_objServer.Start(), qPrintable(m_objServer.Error()));
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(CHANNEL, stChannel);
    stChannel.LocalIP = "--";
    stChannel.cip = "--";
    stChannel.DesIP = "127.0.0.1";
    stChannel.DesPortID = m_objServer.Port();
    stChannel.LocalPortID = 0;
    stChannel.mintv = 0;
    QVERIFY(SetNetLinkCfg(stChannel));
}

void TestMasterPeer::cleanup()
{
    // Leaving the channel releases its port.
    m_pMaster.reset();
    // The master must be gone first, and the port is awaited while the server and the channel
    // record still exist. Without the wait the next test could meet the old port, which carries
    // the same channel name but was set up for another server port.
    QTRY_VERIFY(!CPortMgr::GetInstance()->IsPortExist(CHANNEL));
    m_objServer.Stop();
    DeleteNetLinkCfg(CHANNEL);
}

// Builds the points from the text, stores them, and only then lets fnEdit change a copy of the
// device record, which is written back at the end. The tests call this, and any EditPoint, before
// StartMaster.
void TestMasterPeer::MakeMaster(const QString &strPoints, const std::function<void(DEVICE_PARA_S &)> &fnEdit)
{
    m_nDeviceID = storefixture::SeedDevices("M " + CHANNEL + " 1").first();
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (const QString &strWord : strPoints.split(' ', Qt::SkipEmptyParts)) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(quint16(QString("CDHI").indexOf(strWord.at(0))),
                                                             quint16(strWord.mid(1).section('x', 0, 0).toUInt()));
        if (strWord.contains('x'))
            stPoint.Size = quint16(strWord.section('x', 1).toUInt());
        // A register point covers all bits of its registers, so H0x2 gets 32, and a coil or
        // discrete input gets 1. The comparison relies on both register blocks being numbered
        // after the bit blocks.
        stPoint.BitNum = quint16(stPoint.BLOCK >= DATA_BLOCK_HOLDING_REGS ? 16 * stPoint.Size : 1);
        stPoint.ShowType = stPoint.BLOCK >= DATA_BLOCK_HOLDING_REGS ? SHOW_TYPE_DEC : SHOW_TYPE_BINARY;
        stPoint.WordOder = 0;
        stPoint.Time = 1000;
        lstPoints.append(stPoint);
    }
    storefixture::AppendDataPoints(m_nDeviceID, lstPoints);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(m_nDeviceID, stCfg);
    if (fnEdit)
        fnEdit(stCfg);
    SetDeviceCfg(stCfg);
}

bool TestMasterPeer::StartMaster()
{
    // The pointer is set before the wait because both the condition and the tick handler use it.
    // After 5 seconds without a run state the result is false, which the callers turn into a test
    // failure.
    m_pMaster.reset(new CDeviceMaster(m_nDeviceID));
    return QTest::qWaitFor([this] { return CDeviceBase::IsRunState(m_pMaster->GetState()); }, 5000);
}

// Reads all points, changes one and stores just that one. nIndex must lie within the configured
// points.
void TestMasterPeer::EditPoint(int nIndex, const std::function<void(DEVICE_DATA_PARA_S &)> &fnEdit)
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    fnEdit(lstPoints[nIndex]);
    SetDeviceDataCfg(m_nDeviceID, lstPoints.at(nIndex));
}

// Expected requests are unit, function code, start and quantity in hex. In the first row H0x2
// covers 0 and 1, and one free register before H3 is within the gap of 2, so a single request
// reads 4 registers from 0. Register 10 lies 6 registers further on and gets its own request, with
// start 000A.
void TestMasterPeer::packingExamplesOnTheWire_data()
{
    QTest::addColumn<QString>("strPoints");
    QTest::addColumn<int>("nPackWay");
    QTest::addColumn<int>("nRegGap");
    QTest::addColumn<int>("nBitGap");
    QTest::addColumn<int>("nMaxBit");
    QTest::addColumn<QStringList>("lstExpected");

    QTest::newRow("by address") << "H10 H0x2 H3" << 1 << 2 << 0 << 2000
                                << QStringList{"010300000004", "0103000A0001"};
    QTest::newRow("by list order 10 0 3") << "H10 H0x2 H3" << 2 << 2 << 0 << 2000
                                          << QStringList{"0103000A0001", "010300000004"};
    // In list order a point below its predecessor starts a new request, so 3 and 0 stay apart here
    // although they would join by address.
    QTest::newRow("by list order 3 0 10") << "H3 H0x2 H10" << 2 << 2 << 0 << 2000
                                          << QStringList{"010300030001", "010300000002", "0103000A0001"};
    QTest::newRow("by line") << "H0x2 H3 H10" << 0 << 2 << 0 << 2000
                             << QStringList{"010300000002", "010300030001", "0103000A0001"};
    QTest::newRow("overlapping points") << "H1x4 H3" << 1 << 0 << 0 << 2000 << QStringList{"010300010004"};
    // Coils 0 and 3 have two unused coils between them. A gap of 1 splits them. In the next row a
    // gap of 2 joins them, and the span of 4 just fits the maximum of 4.
    QTest::newRow("coils beyond the bit gap") << "C0 C3" << 1 << 0 << 1 << 2000
                                              << QStringList{"010100000001", "010100030001"};
    QTest::newRow("coils within the bit gap") << "C0 C3" << 1 << 0 << 2 << 4 << QStringList{"010100000004"};
    // The gap of 200 would allow joining, but the span would be 126 registers, one more than the
    // 125 a Modbus read may ask for.
    QTest::newRow("registers 0 and 125") << "H0 H125" << 1 << 200 << 0 << 2000
                                         << QStringList{"010300000001", "0103007D0001"};
    QTest::newRow("one point of 130 registers") << "H0x130" << 1 << 5 << 0 << 2000
                                                << QStringList{"010300000082"};
}

void TestMasterPeer::packingExamplesOnTheWire()
{
    QFETCH(QString, strPoints);
    QFETCH(int, nPackWay);
    QFETCH(int, nRegGap);
    QFETCH(int, nBitGap);
    QFETCH(int, nMaxBit);
    QFETCH(QStringList, lstExpected);

    MakeMaster(strPoints, [&](DEVICE_PARA_S &stCfg) {
        stCfg.PackWay = quint16(nPackWay);
        stCfg.RegGap = quint16(nRegGap);
        stCfg.BitGap = quint16(nBitGap);
        stCfg.mr_bit = quint16(nMaxBit);
    });
    QVERIFY(StartMaster());
    QCOMPARE(m_pMaster->ReadData(storefixture::DataIDs(m_nDeviceID)), QString("OK"));
    // Waits for the number of requests first and then compares the contents, so the order on the
    // wire is checked too.
    QTRY_COMPARE(m_objServer.Requests().size(), lstExpected.size());
    QCOMPARE(m_objServer.Requests(), lstExpected);
}

void TestMasterPeer::decodedValuesReachStoreAndSignal()
{
    MakeMaster("H20 H21 I5 D3 C4", [](DEVICE_PARA_S &stCfg) { stCfg.PackWay = 1; });
    // Register 21 holds 21, so a gain of 0.5 and two decimals give "10.50".
    EditPoint(1, [](DEVICE_DATA_PARA_S &stPoint) {
        stPoint.ShowType = SHOW_TYPE_FLOAT;
        stPoint.Gain = 0.5;
        stPoint.PointNum = 2;
    });
    QVERIFY(StartMaster());
    // Must exist before ReadData, or signals from early replies would not be counted.
    QSignalSpy objSpy(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    m_pMaster->ReadData(storefixture::DataIDs(m_nDeviceID));

    // The IDs follow the text: H20 is 1, H21 is 2, I5 is 3, D3 is 4 and C4 is 5. Coils are
    // requested first, so ID 5 is awaited first. IDs 1 and 2 come from one reply, which is why ID
    // 2 needs no wait of its own.
    QTRY_COMPARE(Value(5), QString("0"));
    QTRY_COMPARE(Value(1), QString("20"));
    QCOMPARE(Value(2), QString("10.50"));
    QTRY_COMPARE(Value(3), QString("1005"));
    QTRY_COMPARE(Value(4), QString("1"));
    QTRY_COMPARE(objSpy.count(), 4); // one per request: coils, inputs, holding, input registers
    // Merges the values of all signals by data ID. Five entries at the end show that each of the
    // five points was signalled.
    QMap<quint32, QString> mapSignalled;
    for (const QList<QVariant> &lstArgs : qAsConst(objSpy)) {
        QCOMPARE(lstArgs.at(0).value<quint32>(), m_nDeviceID);
        for (const KV_REAL_DATA_S &stValue : lstArgs.at(1).value<QList<KV_REAL_DATA_S>>())
            mapSignalled[stValue.nDataID] = stValue.strValue;
    }
    QCOMPARE(mapSignalled.value(2), QString("10.50"));
    QCOMPARE(mapSignalled.value(3), QString("1005"));
    QCOMPARE(mapSignalled.size(), 5);
    // In these tests the state is 1 after a successful single exchange, 5 during cyclic polling
    // and 2 after an exception reply.
    QCOMPARE(m_pMaster->GetState(), quint16(1));
}

void TestMasterPeer::cyclicRoundsHonourThePollInterval()
{
    // With BathReadMode 2 the master polls by itself, and the test never calls ReadData. The
    // p_invl of 1 shows up as about 1000 ms between requests.
    MakeMaster("H7", [](DEVICE_PARA_S &stCfg) {
        stCfg.p_invl = 1;
        stCfg.BathReadMode = 2;
    });
    QVERIFY(StartMaster());
    QTRY_VERIFY_WITH_TIMEOUT(m_objServer.Requests().size() >= 3, 5000);
    QTRY_COMPARE(m_pMaster->GetState(), quint16(5));
    const QList<qint64> lstTimes = m_objServer.RequestTimes();
    // Each round leaves a second after the last reply of the one before; the
    // server's times are whole milliseconds.
    for (int i = 1; i < lstTimes.size(); ++i)
        QVERIFY2(lstTimes.at(i) - lstTimes.at(i - 1) >= 999,
                 qPrintable(QString("round %1 after %2 ms").arg(i).arg(lstTimes.at(i) - lstTimes.at(i - 1))));
    QCOMPARE(Value(1), QString("7"));
}

void TestMasterPeer::pollingResumesWhenTheChannelReturns()
{
    MakeMaster("H3 H4", [](DEVICE_PARA_S &stCfg) { stCfg.BathReadMode = 2; });
    for (int i = 0; i < 2; ++i)
        EditPoint(i, [](DEVICE_DATA_PARA_S &stPoint) { stPoint.IntervalTime = 50; });
    QVERIFY(StartMaster());
    QTRY_VERIFY(m_objServer.Requests().size() >= 4);
    QTRY_COMPARE(Value(2), QString("4"));

    // The port is kept for the restart. Start without an argument would choose a free port that
    // the channel does not know.
    const quint16 nPort = m_objServer.Port();
    m_objServer.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!CDeviceBase::IsRunState(m_pMaster->GetState()), 5000);
    // Overwrites the value while the channel is down, so the "4" awaited below can only come from
    // a read after the server's return.
    CRealValueStore::GetInstance()->SetValue(m_nDeviceID, 2, "stale");

    QVERIFY2(m_objServer.Start(nPort), qPrintable(m_objServer.Error()));
    QTRY_VERIFY_WITH_TIMEOUT(m_objServer.Requests().size() >= 4, 8000);
    QTRY_COMPARE(Value(2), QString("4"));
    QCOMPARE(m_pMaster->GetState(), quint16(5));
}

// The literals are split between the quantity and the byte count. "010F00090003" "0105" is unit 1,
// function 15, start 9, 3 coils, then 1 byte with the value 5, binary 101, which sets coils 9 and
// 11 and clears 10. The store text names the table, the first address and the values written.
void TestMasterPeer::writesReachTheServersTables_data()
{
    QTest::addColumn<QString>("strPoints");
    QTest::addColumn<int>("nOneReg10");
    QTest::addColumn<int>("nOneCoil0F");
    QTest::addColumn<QString>("strValues"); // id=text,...
    QTest::addColumn<QString>("strRequest");
    QTest::addColumn<QString>("strStore");

    QTest::newRow("function 5") << "C9" << 0 << 0 << "1=1" << "01050009FF00" << "co 9 1";
    QTest::newRow("function 15, one coil") << "C9" << 0 << 1 << "1=1" << "010F00090001" "0101" << "co 9 1";
    QTest::newRow("function 15, coils") << "C9 C10 C11" << 0 << 0 << "1=1,2=0,3=1" << "010F00090003" "0105"
                                        << "co 9 1 0 1";
    QTest::newRow("function 6") << "H30" << 0 << 0 << "1=1234" << "0106001E04D2" << "hr 30 1234";
    QTest::newRow("function 16, one register") << "H30" << 1 << 0 << "1=1234" << "0110001E0001" "0204D2"
                                               << "hr 30 1234";
    QTest::newRow("function 16, registers") << "H30 H31" << 0 << 0 << "1=7,2=65535"
                                            << "0110001E0002" "040007FFFF" << "hr 30 7 65535";
}

void TestMasterPeer::writesReachTheServersTables()
{
    QFETCH(QString, strPoints);
    QFETCH(int, nOneReg10);
    QFETCH(int, nOneCoil0F);
    QFETCH(QString, strValues);
    QFETCH(QString, strRequest);
    QFETCH(QString, strStore);

    MakeMaster(strPoints, [&](DEVICE_PARA_S &stCfg) {
        stCfg.PackWay = 1;
        stCfg.OneReg10 = quint16(nOneReg10);
        stCfg.OneCoil0F = quint16(nOneCoil0F);
    });
    QVERIFY(StartMaster());
    DTL_DATA_VALUE objValues;
    for (const QString &strPair : strValues.split(','))
        objValues.append(DATA_VALUE_S{strPair.section('=', 0, 0).toUInt(), strPair.section('=', 1)});
    QCOMPARE(m_pMaster->WriteData(objValues), QString("OK"));
    // The store line shows that the server took the values. Comparing the full request list
    // afterwards also proves that no extra read or second write was sent. The state is awaited
    // because the reply follows the store.
    QTRY_COMPARE(m_objServer.Lines("STORE"), QStringList{strStore});
    QCOMPARE(m_objServer.Requests(), QStringList{strRequest});
    QTRY_COMPARE(m_pMaster->GetState(), quint16(1));
}

void TestMasterPeer::batchingSendsOnlyTheLastValue()
{
    MakeMaster("H50", [](DEVICE_PARA_S &stCfg) { stCfg.btime = 300; });
    QVERIFY(StartMaster());
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "5"}}), QString("OK"));
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "6"}}), QString("OK"));
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "8"}}), QString("OK"));
    // The store shows the latest text as soon as WriteData has returned, before the value has been
    // seen on the server.
    QCOMPARE(Value(1), QString("8"));
    QTRY_COMPARE(m_objServer.Lines("STORE"), QStringList{"hr 50 8"});
    // Leaves time for the values 5 and 6 to turn up as late requests. Only one may exist: function
    // 6, register 50 (0032), value 8.
    QTest::qWait(400);
    QCOMPARE(m_objServer.Requests(), QStringList{"010600320008"});
}

void TestMasterPeer::bitFieldWriteKeepsTheOtherBits()
{
    // Register 40 holds 40: bits 3 and 5 set. Three one-bit points cover
    // bits 0, 3 and 5.
    MakeMaster("H40 H40 H40");
    for (int i = 0; i < 3; ++i) {
        EditPoint(i, [i](DEVICE_DATA_PARA_S &stPoint) {
            stPoint.BitOffset = quint16(QList<int>{0, 3, 5}.at(i));
            stPoint.BitNum = 1;
            stPoint.ShowType = SHOW_TYPE_BINARY;
        });
    }
    QVERIFY(StartMaster());
    // This read has to come before the writes, because the master fills the other bits of the
    // register from the current values in the store.
    m_pMaster->ReadData({1, 2, 3});
    QTRY_COMPARE(Value(3), QString("1"));
    QCOMPARE(Value(2), QString("1"));
    QCOMPARE(Value(1), QString("0"));

    // Setting bit 0 turns 40 into 41. Clearing bit 5 through point 3 then takes off 32 and leaves
    // 9, which holds only if the first write's bit 0 is merged in as well.
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{1, "1"}}), QString("OK"));
    QTRY_COMPARE(m_objServer.Lines("STORE"), QStringList{"hr 40 41"});

    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{3, "0"}}), QString("OK"));
    QTRY_COMPARE(m_objServer.Lines("STORE"), (QStringList{"hr 40 41", "hr 40 9"}));
}

void TestMasterPeer::exceptionReplyGivesWriteFailedWithCode()
{
    MakeMaster("H2500 H2501");
    QVERIFY(StartMaster());
    QSignalSpy objSpy(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    // "OK" says only that the write was accepted. The failure comes later through the signal, as
    // text with the server's exception code 2, which is illegal data address in Modbus.
    QCOMPARE(m_pMaster->WriteData({DATA_VALUE_S{2, "3"}}), QString("OK"));
    QTRY_COMPARE(objSpy.count(), 1);
    const auto lstValues = objSpy.at(0).at(1).value<QList<KV_REAL_DATA_S>>();
    QCOMPARE(lstValues.size(), 1);
    QCOMPARE(lstValues.first().nDataID, 2u);
    // The row index counts from 0, so data ID 2 is row 1.
    QCOMPARE(lstValues.first().nRowIndex, 1);
    QCOMPARE(lstValues.first().strValue, GetMsgText(322) + ":2 " + GetMsgText(1381));
    QCOMPARE(m_pMaster->GetState(), quint16(2));
    QVERIFY(m_objServer.Lines("STORE").isEmpty());

    // A read of the same block fails alike and keeps the written text.
    m_pMaster->ReadData({2});
    QTRY_COMPARE(m_objServer.Requests().size(), 2);
    QTRY_COMPARE(m_pMaster->GetState(), quint16(2));
    QCOMPARE(Value(2), QString("3"));
}

void TestMasterPeer::deviceCommandsOnceAndRepeated()
{
    // The command texts carry function code and data without the unit: "06 0064 0007" goes out as
    // 010600640007 and sets register 100 to 7. Only the entry whose first field is 1 is sent.
    MakeMaster("H0");
    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 11, "06 0064 0007", "set", 1000, 0},
                                     SELF_CMD_PARA_S{0, 12, "06 0065 0001", "unselected", 1000, 0}});
    QVERIFY(StartMaster());
    QSignalSpy objSelf(m_pMaster.get(), &CDeviceBase::siRefreshSelfDeviceData);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);
    QTRY_COMPARE(objSelf.count(), 1);
    QCOMPARE(objSelf.first().at(1).value<quint32>(), 11u);
    QCOMPARE(m_objServer.Lines("STORE"), QStringList{"hr 100 7"});
    // Gives the unselected command time to appear if it were sent. The NewRequests call below also
    // moves the cursor, so the next one sees only the repeated commands.
    QTest::qWait(200);
    QCOMPARE(m_objServer.NewRequests(), QStringList{"010600640007"});

    SetDeviceSelfCmds(m_nDeviceID, {SELF_CMD_PARA_S{1, 13, "03 0005 0002", "poll", 1000, 100}});
    m_pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_REPEAT);
    QVERIFY(m_pMaster->IsCycleSelfData());
    // One signal is left from the single run, so a count of 4 means at least 3 repeated commands
    // were answered.
    QTRY_VERIFY(objSelf.count() >= 4);
    m_pMaster->ProcCtrlCMD(CTRL_CMD_STOP_USER_CMDS);
    QVERIFY(!m_pMaster->IsCycleSelfData());
    const QStringList lstRepeated = m_objServer.NewRequests();
    QVERIFY(lstRepeated.size() >= 3);
    QCOMPARE(lstRepeated.count("010300050002"), lstRepeated.size());
    // At most the one already on the wire follows the stop.
    QTest::qWait(400);
    QVERIFY(m_objServer.NewRequests().size() <= 1);
}

QTEST_GUILESS_MAIN(TestMasterPeer)
#include "tst_masterpeer.moc"

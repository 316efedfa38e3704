// A master whose merged read the slave refuses (exception 2 for addresses it
// lacks) asks the read again in parts: split at the holes it bridged, a part
// still refused split into its points, the points that answer get their
// values, those refused show the exception in their rows, and later polls
// keep the split. Point layouts with holes, gap settings and slave
// behaviours (refusing the holes, refusing some points, reading holes as
// 0), against the program's own slave and against pymodbus. The device
// runtime runs in the test thread; rounds follow each other by moving the
// monotonic clock past the poll interval.

#include "app/elapsedclock.h"
#include "app/msgtable.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicemaster.h"
#include "device/deviceslave.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "slave/serverchannel.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString MASTER_CHANNEL = QStringLiteral("NET1");
const QString SLAVE_CHANNEL = QStringLiteral("NET2");
constexpr int ROUNDS = 3;

// The port manager as the devices reach it, counting the requests handed
// to the master's channel: they leave in the master's own thread, round by
// round.
class CountingLink : public CPortLink
{
public:
    CountingLink() : pInner(CPortLink::Get()) { CPortLink::Install(this); }
    ~CountingLink() override { CPortLink::Install(nullptr); }

    bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice) override
    {
        return pInner->RegDevice(strPortName, nWorkMode, pDevice);
    }
    void DisconnnectDev(const QString &strPortName, QObject *pDevice) override
    {
        pInner->DisconnnectDev(strPortName, pDevice);
    }
    void SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace) override
    {
        if (strPortName == MASTER_CHANNEL)
            nSent += objList.size();
        pInner->SendData(strPortName, objList, nPlace);
    }
    void RemoveQueuedData(const QString &strPortName, quint16 nSN) override
    {
        pInner->RemoveQueuedData(strPortName, nSN);
    }
    quint16 GetNextSN(const QString &strPortName) override { return pInner->GetNextSN(strPortName); }
    quint16 GetPortState(const QString &strPortName) override { return pInner->GetPortState(strPortName); }
    void ConnectPortState(CDeviceBase *pDevice) override { pInner->ConnectPortState(pDevice); }
    void SetSlaveAnswerer(const QString &strPortName, QObject *pDevice,
                          const std::shared_ptr<CSlaveAnswerer> &pAnswerer) override
    {
        pInner->SetSlaveAnswerer(strPortName, pDevice, pAnswerer);
    }

    int nSent = 0;

private:
    CPortLink *pInner;
};

// The master, with what a test needs to see of its rounds.
class ObservedMaster : public CDeviceMaster
{
public:
    using CDeviceMaster::CDeviceMaster;
    bool RoundOver() const { return bRoundWait; }
};

// "H10 H12x2": holding registers by address, x the size.
QList<DEVICE_DATA_PARA_S> Points(const QString &strLayout)
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (const QString &strWord : strLayout.split(' ', Qt::SkipEmptyParts)) {
        const quint16 nAddr = quint16(strWord.mid(1).section('x', 0, 0).toUInt());
        const quint16 nSize = strWord.contains('x') ? quint16(strWord.section('x', 1).toUInt()) : quint16(1);
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, nSize, 0, 16 * nSize);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.WordOder = 0;
        stPoint.Time = 1000;
        lstPoints.append(stPoint);
    }
    return lstPoints;
}

// What a point of the slave holds: each register 10 times its address, as
// the pymodbus peer's.
QString ExpectedValue(const DEVICE_DATA_PARA_S &stPoint)
{
    quint64 nValue = 0;
    for (int i = 0; i < stPoint.Size; ++i)
        nValue = (nValue << 16) | quint16(10 * (stPoint.Addr + i));
    return QString::number(nValue);
}

} // namespace

class TestMasterSplit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void refusedBlocksAreSplitAndValuesComeWithinTwoRounds_data();
    void refusedBlocksAreSplitAndValuesComeWithinTwoRounds();

private:
    std::unique_ptr<ObservedMaster> m_pMaster;
    std::unique_ptr<CDeviceSlave> m_pSlave;
    PeerProcess m_objPeer;
    QTimer m_objTick; // the device manager's 100 ms cycle
};

void TestMasterSplit::initTestCase()
{
    RegisterRuntimeMetaTypes();
    CPortMgr::GetInstance();
    m_objTick.setInterval(100);
    connect(&m_objTick, &QTimer::timeout, this, [this] {
        if (m_pMaster)
            m_pMaster->CycleProc();
    });
    m_objTick.start();
}

void TestMasterSplit::cleanupTestCase()
{
    CPortMgr::DeleteInstance();
}

void TestMasterSplit::init()
{
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

void TestMasterSplit::cleanup()
{
    m_pMaster.reset();
    m_pSlave.reset();
    m_objPeer.stop();
    QTRY_VERIFY(!CPortMgr::GetInstance()->IsPortExist(MASTER_CHANNEL));
    QTRY_VERIFY(!CPortMgr::GetInstance()->IsPortExist(SLAVE_CHANNEL));
    DeleteNetLinkCfg(MASTER_CHANNEL);
    DeleteNetLinkCfg(SLAVE_CHANNEL);
}

void TestMasterSplit::refusedBlocksAreSplitAndValuesComeWithinTwoRounds_data()
{
    QTest::addColumn<QString>("strLayout");     // the master's points
    QTest::addColumn<int>("nRegGap");
    QTest::addColumn<QString>("strBehaviour");  // holes, some, zeros
    QTest::addColumn<bool>("bPymodbus");

    const QStringList lstLayouts{"H10 H14", "H10 H11 H15 H16", "H10 H12 H13 H17 H19"};
    for (const bool bPymodbus : {false, true}) {
        for (const QString &strLayout : lstLayouts) {
            for (const int nGap : {5, 0}) {
                for (const QString &strBehaviour : {"holes", "some", "zeros"}) {
                    QTest::newRow(qPrintable(QString("%1, %2, gap %3, %4")
                                                 .arg(bPymodbus ? "pymodbus" : "own slave", strLayout)
                                                 .arg(nGap)
                                                 .arg(strBehaviour)))
                        << strLayout << nGap << strBehaviour << bPymodbus;
                }
            }
        }
    }
}

void TestMasterSplit::refusedBlocksAreSplitAndValuesComeWithinTwoRounds()
{
    QFETCH(QString, strLayout);
    QFETCH(int, nRegGap);
    QFETCH(QString, strBehaviour);
    QFETCH(bool, bPymodbus);

    // The slave: every point of the master, less the last one when it
    // refuses some; holes read as 0 when it reads them so.
    const QList<DEVICE_DATA_PARA_S> lstMasterPoints = Points(strLayout);
    QList<DEVICE_DATA_PARA_S> lstSlavePoints = lstMasterPoints;
    if (strBehaviour == "some")
        lstSlavePoints.removeLast();
    const quint16 nPort = peers::FreeTcpPort();
    if (bPymodbus) {
        QStringList lstArgs{peers::Script("pymodbus_net_server.py"), "--port", QString::number(nPort)};
        if (strBehaviour != "zeros") {
            QStringList lstAddrs;
            for (const DEVICE_DATA_PARA_S &stPoint : qAsConst(lstSlavePoints)) {
                for (int i = 0; i < stPoint.Size; ++i)
                    lstAddrs << QString::number(stPoint.Addr + i);
            }
            lstArgs << "--holding" << lstAddrs.join(',');
        }
        QVERIFY2(m_objPeer.start(peers::Python(), lstArgs, [this] { return m_objPeer.output().contains("READY"); }),
                 qPrintable(m_objPeer.lastError()));
    } else {
        QVERIFY(serverchannel::ListenAsServer(SLAVE_CHANNEL, nPort));
        const quint32 nSlaveID = storefixture::SeedDevices("S " + SLAVE_CHANNEL + " 1").first();
        DEVICE_PARA_S stCfg;
        GetDeviceCfg(nSlaveID, stCfg);
        stCfg.UnmappedZero = strBehaviour == "zeros" ? 1 : 0;
        SetDeviceCfg(stCfg);
        SetDeviceAdvCfg(stCfg);
        for (DEVICE_DATA_PARA_S &stPoint : lstSlavePoints)
            stPoint.VALUE.Coef_a = ExpectedValue(stPoint);
        storefixture::AppendDataPoints(nSlaveID, lstSlavePoints);
        m_pSlave.reset(new CDeviceSlave(nSlaveID));
        QVERIFY(peers::WaitForTcpPort(nPort, 5000));
    }

    NET_LINK_PARA_S stClient;
    GetNetLinkCfg(MASTER_CHANNEL, stClient);
    stClient.LocalIP = "--";
    stClient.cip = "--";
    stClient.DesIP = "127.0.0.1";
    stClient.DesPortID = nPort;
    stClient.mintv = 0;
    QVERIFY(SetNetLinkCfg(stClient));
    const quint32 nMasterID = storefixture::SeedDevices("M " + MASTER_CHANNEL + " 1").first();
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(nMasterID, lstMasterPoints);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nMasterID, stCfg);
    stCfg.PackWay = 1;
    stCfg.RegGap = quint16(nRegGap);
    stCfg.p_invl = 1;
    stCfg.BathReadMode = 2;
    SetDeviceCfg(stCfg);

    // Requests the master hands its channel, round by round.
    CountingLink objLink;
    int &nSent = objLink.nSent;
    m_pMaster.reset(new ObservedMaster(nMasterID));
    QSignalSpy objShown(m_pMaster.get(), &CDeviceBase::siRefreshDeviceData);
    QList<int> lstPerRound;
    for (int nRound = 0; nRound < ROUNDS; ++nRound) {
        QVERIFY2(QTest::qWaitFor([&] { return m_pMaster->RoundOver(); }, 10000),
                 qPrintable(QString("round %1 never ended").arg(nRound + 1)));
        lstPerRound << nSent;
        nSent = 0;
        if (nRound == 1) {
            // After two rounds every point the slave has holds its value.
            for (int i = 0; i < lstMasterPoints.size(); ++i) {
                const bool bOnSlave = strBehaviour != "some" || i + 1 < lstMasterPoints.size();
                const QString strValue = CRealValueStore::GetInstance()->GetValue(nMasterID, lstIDs.at(i));
                QCOMPARE(strValue, bOnSlave ? ExpectedValue(lstMasterPoints.at(i)) : QString());
            }
        }
        // The next round, at the next tick.
        AdvanceMonotonicClock(1100);
        QVERIFY(QTest::qWaitFor([&] { return !m_pMaster->RoundOver(); }, 5000));
    }
    m_pMaster.reset();

    // A point the slave lacks shows why in its row.
    if (strBehaviour == "some") {
        const QString strRefused =
            GetMsgText(1389) + ":2 " + GetMsgText(1381);
        bool bShown = false;
        for (const QList<QVariant> &lstArgs : qAsConst(objShown)) {
            for (const KV_REAL_DATA_S &stValue : lstArgs.at(1).value<QList<KV_REAL_DATA_S>>())
                bShown = bShown || (stValue.nDataID == lstIDs.last() && stValue.strValue == strRefused);
        }
        QVERIFY2(bShown, qPrintable("no row shows " + strRefused));
    }
    // At most one request per point in a round, the merged read that was
    // refused aside; the last round asks as the one before it.
    const int nPoints = lstMasterPoints.size();
    QVERIFY2(lstPerRound.at(0) <= nPoints + 1 && lstPerRound.at(1) <= nPoints && lstPerRound.at(2) <= nPoints,
             qPrintable(QString("requests per round: %1, %2, %3")
                            .arg(lstPerRound.at(0))
                            .arg(lstPerRound.at(1))
                            .arg(lstPerRound.at(2))));
    QCOMPARE(lstPerRound.at(2), lstPerRound.at(1));
}

QTEST_GUILESS_MAIN(TestMasterSplit)
#include "tst_mastersplit.moc"

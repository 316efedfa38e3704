// Our simulated slave on real channels against independent Modbus masters:
// a libmodbus client and mbpoll over Modbus TCP, mbpoll over RTU and a
// pymodbus ASCII client on pty pairs, broadcast writes that are carried out
// without an answer, and the gateway (libmodbus client, our slave, our
// master, a pymodbus server) end to end. The device runtime runs in the test
// thread, which keeps its events flowing while a peer works.

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicebase.h"
#include "device/devicemgr.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/socatpair.h"

#include <QtTest>

#include <signal.h>

namespace {

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

DEVICE_DATA_PARA_S Point(quint16 nBlock, quint16 nAddr, const QString &strFixed)
{
    const bool bBits = nBlock == DATA_BLOCK_COILS || nBlock == DATA_BLOCK_DISCRETE_INPUTS;
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(nBlock, nAddr, 1, 0, bBits ? 1 : 16);
    if (!bBits) {
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
    }
    stPoint.VALUE.Coef_a = strFixed;
    return stPoint;
}

// A slave serving holding register i = 10 * i + nBase (0 to 9), a register
// at 20 whose value cannot be sent, coils 1 0 1 0, discrete inputs 0 1 and
// input registers 1000 and 1001.
quint32 AddSlave(const QString &strPort, quint16 nUnit, int nBase = 0)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({strPort}, lstIDs, DEV_TYPE_MB_SLAVE, nUnit, nUnit);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 10; ++i)
        lstPoints << Point(DATA_BLOCK_HOLDING_REGS, i, QString::number(10 * i + nBase));
    lstPoints << Point(DATA_BLOCK_HOLDING_REGS, 20, "abc");
    for (quint16 i = 0; i < 4; ++i)
        lstPoints << Point(DATA_BLOCK_COILS, i, i % 2 ? "0" : "1");
    lstPoints << Point(DATA_BLOCK_DISCRETE_INPUTS, 0, "0") << Point(DATA_BLOCK_DISCRETE_INPUTS, 1, "1");
    lstPoints << Point(DATA_BLOCK_INPUT_REGS, 0, "1000") << Point(DATA_BLOCK_INPUT_REGS, 1, "1001");
    storefixture::AppendDataPoints(lstIDs.value(0), lstPoints);
    return lstIDs.value(0);
}

void AddNetChannel(const QString &strName, quint16 nLinkMode, quint16 nPort)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strName, stPara);
    stPara.cip = "--";
    stPara.LinkMode = nLinkMode;
    stPara.TransMode = 2;
    stPara.LocalPortID = nLinkMode == 1 ? nPort : 0;
    stPara.DesIP = "127.0.0.1";
    stPara.DesPortID = nPort;
    stPara.mintv = 0;
    QVERIFY(SetNetLinkCfg(stPara));
}

void AddComChannel(const QString &strName, quint16 nTransMode)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    stPara.TransMode = nTransMode;
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().append(stPara);
}

// Output lines of a peer that ran to its end.
QList<QByteArray> RunPeer(const QString &strProgram, const QStringList &lstArgs, int nWaitMs = 20000)
{
    PeerProcess objPeer;
    if (!objPeer.start(strProgram, lstArgs)) {
        qWarning("%s", qPrintable(objPeer.lastError()));
        return {};
    }
    if (!objPeer.waitForEnd(nWaitMs))
        qWarning("%s", qPrintable(objPeer.lastError()));
    return objPeer.output().trimmed().split('\n');
}

// Waits until the channel has seen every client before leave, so the next
// step starts on a channel without links.
bool WaitForFreeChannel(const QString &strChannel)
{
    QDeadlineTimer objDeadline(5000);
    while (CPortMgr::GetInstance()->GetPortState(strChannel) != PORT_STATE_CONNECTING) {
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QList<QByteArray> ModbusClient(const QString &strLine, int nUnit, const QStringList &lstOps)
{
    return RunPeer(buildtree::ModbusRtuPeer(), QStringList{"client", strLine, QString::number(nUnit)} + lstOps);
}

// Counts the frames our channels wrote (the frame log's "sent" entries).
class SentFrames : public QObject
{
public:
    explicit SentFrames(CPortMgr *pMgr)
    {
        connect(pMgr, &CPortMgr::siRecvDataRaw, this,
                [this](const QString &, quint16, LINK_PROC_ERR_EN enType, qint64, const QByteArray &) {
                    if (enType == LINK_SEND_OK)
                        ++nSent;
                });
    }
    int nSent = 0;
};

} // namespace

class TestSlavePeers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void libmodbusClientReadsWritesAndSeesExceptions();
    void mbpollReadsAndWritesOverTcp();
    void mbpollReadsAndWritesOverRtuLine();
    void pymodbusAsciiClientOverLine();
    void broadcastWriteCarriedOutWithoutAnswer();
    void gatewayRelaysFarServerAndItsFailures();

private:
    // Creates every configured device in this thread and waits until the
    // channel is ready for its peer (a server channel listening, a line open).
    bool StartRuntime(const QString &strPort, quint16 nReadyState);

    QTemporaryDir m_objDir;
};

void TestSlavePeers::init()
{
    ClearProjectCfg();
    Store()->Clear();
}

void TestSlavePeers::cleanup()
{
    CDeviceMgr::DeleteInstance();
    CPortMgr::DeleteInstance();
    ClearProjectCfg();
    Store()->Clear();
}

bool TestSlavePeers::StartRuntime(const QString &strPort, quint16 nReadyState)
{
    CDeviceMgr::GetInstance()->LoadAllDevices();
    // A server channel shows it waits for a client a moment before its listener takes one.
    NET_LINK_PARA_S stNet;
    const bool bServer = nReadyState == PORT_STATE_CONNECTING && GetNetLinkCfg(strPort, stNet);
    QDeadlineTimer objDeadline(5000);
    while (!objDeadline.hasExpired()) {
        if (CPortMgr::GetInstance()->GetPortState(strPort) == nReadyState
            && (!bServer || peers::IsListening(stNet.LocalPortID)))
            return true;
        QTest::qWait(10);
    }
    return false;
}

void TestSlavePeers::libmodbusClientReadsWritesAndSeesExceptions()
{
    const quint16 nPort = peers::FreeTcpPort();
    AddNetChannel("NET1", 1, nPort);
    const quint32 nSlaveID = AddSlave("NET1", 1);
    AddSlave("NET1", 2, 5);
    QVERIFY(StartRuntime("NET1", PORT_STATE_CONNECTING));

    const QList<QByteArray> lstLines = ModbusClient(
        QString("tcp:%1").arg(nPort), 1,
        {"r3:0:3", "w6:1:555", "r3:0:3", "w16:4:7,8", "r3:4:2", "r1:0:4", "w5:1:1", "w15:2:0,1", "r1:0:4", "r2:0:2",
         "r4:0:2", "r3:50:1", "r3:9:2", "r3:20:1", "m22:0:1,2", "r3:0:1"});
    const QList<QByteArray> lstExpected{"OK 0 10 20", "OK", "OK 0 555 20", "OK", "OK 7 8", "OK 1 0 1 0", "OK", "OK",
                                        "OK 1 1 0 1", "OK 0 1", "OK 1000 1001", "EXC 2", "EXC 2", "EXC 3",
                                        "OK", "OK 2"};
    QCOMPARE(lstLines, lstExpected);
    QCOMPARE(Store()->GetValue(nSlaveID, storefixture::DataIDs(nSlaveID).at(1)), QString("555"));

    // The second slave on the channel answers its own unit.
    QVERIFY(WaitForFreeChannel("NET1"));
    QCOMPARE(ModbusClient(QString("tcp:%1").arg(nPort), 2, {"r3:0:2"}), QList<QByteArray>{"OK 5 15"});
    // A unit neither has gets the gateway's answer: its target did not respond.
    QVERIFY(WaitForFreeChannel("NET1"));
    QCOMPARE(ModbusClient(QString("tcp:%1").arg(nPort), 3, {"r3:0:2"}), QList<QByteArray>{"EXC 11"});
}

void TestSlavePeers::mbpollReadsAndWritesOverTcp()
{
    const quint16 nPort = peers::FreeTcpPort();
    AddNetChannel("NET1", 1, nPort);
    AddSlave("NET1", 1);
    QVERIFY(StartRuntime("NET1", PORT_STATE_CONNECTING));
    const QStringList lstArgs{"-m", "tcp", "-p", QString::number(nPort), "-a", "1", "-0", "-1", "-o", "2"};

    RunPeer("mbpoll", lstArgs + QStringList{"-t", "4", "-r", "2", "127.0.0.1", "321", "654"});
    QVERIFY(WaitForFreeChannel("NET1"));
    const QByteArray objOut = RunPeer("mbpoll", lstArgs + QStringList{"-t", "4", "-r", "1", "-c", "3", "127.0.0.1"})
                                  .join('\n');
    QVERIFY2(objOut.contains("[1]: \t10") && objOut.contains("[2]: \t321") && objOut.contains("[3]: \t654"),
             objOut.constData());
    QVERIFY(WaitForFreeChannel("NET1"));
    const QByteArray objCoils = RunPeer("mbpoll", lstArgs + QStringList{"-t", "0", "-r", "0", "-c", "2", "127.0.0.1"})
                                    .join('\n');
    QVERIFY2(objCoils.contains("[0]: \t1") && objCoils.contains("[1]: \t0"), objCoils.constData());
}

void TestSlavePeers::mbpollReadsAndWritesOverRtuLine()
{
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 0);
    const quint32 nSlaveID = AddSlave(objLine.pathA(), 1);
    QVERIFY(StartRuntime(objLine.pathA(), PORT_STATE_CONNECTED));
    const QStringList lstArgs{"-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-0", "-1", "-o", "2"};

    RunPeer("mbpoll", lstArgs + QStringList{"-t", "4", "-r", "5", objLine.pathB(), "77", "88"});
    QCOMPARE(Store()->GetValue(nSlaveID, storefixture::DataIDs(nSlaveID).at(6)), QString("88"));
    const QByteArray objOut =
        RunPeer("mbpoll", lstArgs + QStringList{"-t", "4", "-r", "4", "-c", "3", objLine.pathB()}).join('\n');
    QVERIFY2(objOut.contains("[4]: \t40") && objOut.contains("[5]: \t77") && objOut.contains("[6]: \t88"),
             objOut.constData());
    const QByteArray objInputs =
        RunPeer("mbpoll", lstArgs + QStringList{"-t", "3", "-r", "0", "-c", "2", objLine.pathB()}).join('\n');
    QVERIFY2(objInputs.contains("[0]: \t1000") && objInputs.contains("[1]: \t1001"), objInputs.constData());
}

void TestSlavePeers::pymodbusAsciiClientOverLine()
{
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 1);
    AddSlave(objLine.pathA(), 3);
    QVERIFY(StartRuntime(objLine.pathA(), PORT_STATE_CONNECTED));

    const QList<QByteArray> lstLines =
        RunPeer(peers::Python(), {peers::Script("pymodbus_serial_client.py"), "--port", objLine.pathB(), "--framer",
                                  "ascii", "--unit", "3", "r3:0:4", "w6:2:4660", "r3:1:2", "r3:40:1"});
    QCOMPARE(lstLines, (QList<QByteArray>{"OK 0 10 20 30", "OK", "OK 10 4660", "EXC 2"}));
}

void TestSlavePeers::broadcastWriteCarriedOutWithoutAnswer()
{
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 0);
    const quint32 nSlaveID = AddSlave(objLine.pathA(), 1);
    SentFrames objSent(CPortMgr::GetInstance());
    QVERIFY(StartRuntime(objLine.pathA(), PORT_STATE_CONNECTED));
    const quint32 nRegister3 = storefixture::DataIDs(nSlaveID).at(3);

    // libmodbus waits for an answer to unit 0 as well, and none comes.
    QCOMPARE(ModbusClient(objLine.pathB(), 0, {"w16:3:77,1,2"}), QList<QByteArray>{"ERR Connection timed out"});
    QTRY_COMPARE(Store()->GetValue(nSlaveID, nRegister3), QString("77"));
    QTRY_COMPARE(Store()->GetValue(nSlaveID, storefixture::DataIDs(nSlaveID).at(5)), QString("2"));
    QCOMPARE(objSent.nSent, 0);

    QCOMPARE(ModbusClient(objLine.pathB(), 1, {"r3:3:3"}), QList<QByteArray>{"OK 77 1 2"});
    // The frame log's relay hands frames on in passes a few ms apart.
    QTRY_COMPARE(objSent.nSent, 1);
}

void TestSlavePeers::gatewayRelaysFarServerAndItsFailures()
{
    const quint16 nFarPort = peers::FreeTcpPort();
    PeerProcess objFar;
    QVERIFY2(objFar.start(peers::Python(), {peers::Script("pymodbus_net_server.py"), "--port",
                                            QString::number(nFarPort)},
                          [&objFar] { return objFar.output().contains("READY"); }),
             qPrintable(objFar.lastError()));

    const quint16 nPort = peers::FreeTcpPort();
    AddNetChannel("NET1", 1, nPort);
    AddNetChannel("NET2", 0, nFarPort);
    const quint32 nMasterID = storefixture::SeedDevices("M NET2 1").at(0);
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").at(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.BindMode = 1;
    stCfg.BindDeviceID = nMasterID;
    SetDeviceCfg(stCfg);
    QVERIFY(StartRuntime("NET1", PORT_STATE_CONNECTING));
    QTRY_VERIFY_WITH_TIMEOUT(CDeviceBase::IsRunState(FindDeviceObj(nMasterID)->GetState()), 5000);
    const QString strLine = QString("tcp:%1").arg(nPort);

    QCOMPARE(ModbusClient(strLine, 1, {"r3:0:3", "w6:1:555", "r3:1:2", "r4:0:2", "w15:0:1,0,1", "r1:0:3", "r3:100:1"}),
             (QList<QByteArray>{"OK 0 10 20", "OK", "OK 555 20", "OK 1000 1001", "OK", "OK 1 0 1", "EXC 2"}));

    // A far server that no longer answers: the target failed to respond.
    QVERIFY(WaitForFreeChannel("NET1"));
    QVERIFY(::kill(pid_t(objFar.process().processId()), SIGSTOP) == 0);
    const QByteArray objOut = RunPeer("mbpoll", {"-m", "tcp", "-p", QString::number(nPort), "-a", "1", "-0", "-1",
                                                 "-o", "4", "-t", "4", "-r", "0", "127.0.0.1"})
                                  .join('\n');
    ::kill(pid_t(objFar.process().processId()), SIGCONT);
    QVERIFY2(objOut.contains("Target device failed to respond"), objOut.constData());

    // A far server that is gone takes the master out of the running states:
    // the forwarded request is refused.
    objFar.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!CDeviceBase::IsRunState(FindDeviceObj(nMasterID)->GetState()), 5000);
    QVERIFY(WaitForFreeChannel("NET1"));
    QCOMPARE(ModbusClient(strLine, 1, {"r3:0:1"}), QList<QByteArray>{"EXC 4"});
}

QTEST_GUILESS_MAIN(TestSlavePeers)
#include "tst_slavepeers.moc"

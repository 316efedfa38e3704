// The simulated slave held to the Modbus documents: the conformance table
// (conformancetable.h) sent by pymodbus over every channel kind the program
// has (Modbus TCP, UDP, RTU and ASCII on pty pairs, RTU and ASCII over TCP)
// and by libmodbus over Modbus TCP and RTU, each peer framing the requests
// and reading the answers its own way; libmodbus's own request functions
// for the function codes it has; and RTU frames cut where the line falls
// silent, driven by a peer that paces its bytes on a pty pair; the program's
// own master polls the slave and sends it the frame test window's commands
// of every function code over an RTU line. The device
// runtime runs in the test thread, which keeps its events flowing while a
// peer works.

#include "comm/modbuscodec.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicebase.h"
#include "device/devicemgr.h"
#include "device/deviceregistry.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "slave/conformancetable.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/socatpair.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int PEER_WAIT_MS = 60000;

enum CHANNEL_KIND_EN {
    CHANNEL_TCP,
    CHANNEL_UDP,
    CHANNEL_RTU_LINE,
    CHANNEL_ASCII_LINE,
    CHANNEL_RTU_OVER_TCP,
    CHANNEL_ASCII_OVER_TCP,
};

enum PEER_EN {
    PEER_PYMODBUS,
    PEER_LIBMODBUS,
};

QList<QByteArray> RunPeer(const QString &strProgram, const QStringList &lstArgs)
{
    PeerProcess objPeer;
    if (!objPeer.start(strProgram, lstArgs)) {
        qWarning("%s", qPrintable(objPeer.lastError()));
        return {};
    }
    if (!objPeer.waitForEnd(PEER_WAIT_MS))
        qWarning("%s", qPrintable(objPeer.lastError()));
    return objPeer.output().trimmed().split('\n');
}

// The lines of a peer's run set against the expected ones, one message per
// case that differs.
QStringList Differences(const QStringList &lstCases, const QList<QByteArray> &lstExpected,
                        const QList<QByteArray> &lstGot)
{
    QStringList lstDiffs;
    for (int i = 0; i < lstExpected.size(); ++i) {
        const QByteArray objGot = lstGot.value(i, "(nothing)");
        if (objGot != lstExpected.at(i))
            lstDiffs << QString("%1: expected %2, got %3")
                            .arg(lstCases.at(i), QString(lstExpected.at(i)), QString(objGot));
    }
    if (lstGot.size() > lstExpected.size())
        lstDiffs << QString("more lines than cases: %1").arg(QString(lstGot.mid(lstExpected.size()).join(' ')));
    return lstDiffs;
}

void AddComChannel(const QString &strName, quint16 nTransMode, qint32 nBaud = 9600)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    stPara.TransMode = nTransMode;
    stPara.Baund = nBaud;
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().append(stPara);
}

// A server channel (link mode 1) or a UDP channel (2) answering the peer at nPeerPort.
void AddNetChannel(const QString &strName, quint16 nLinkMode, quint16 nTransMode, quint16 nPort, quint16 nPeerPort)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strName, stPara);
    stPara.cip = "--";
    stPara.LinkMode = nLinkMode;
    stPara.TransMode = nTransMode;
    stPara.LocalPortID = nPort;
    stPara.DesIP = "127.0.0.1";
    stPara.DesPortID = nPeerPort;
    QVERIFY(SetNetLinkCfg(stPara));
}

quint32 AddConformanceSlave(const QString &strChannel)
{
    const quint32 nSlaveID = storefixture::SeedDevices(QString("S %1 %2").arg(strChannel).arg(conformancetable::UNIT)).at(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Name = conformancetable::SLAVE_NAME;
    SetDeviceCfg(stCfg);
    storefixture::AppendDataPoints(nSlaveID, conformancetable::Points());
    return nSlaveID;
}

// A channel under test with the peer's way to it.
struct CHANNEL_S
{
    QString strName;
    QStringList lstPymodbusArgs;
    QString strLibmodbusLine;
    std::unique_ptr<SocatPair> pLine;
};

// The frames the channels (or the one named) reported receiving, by kind,
// as the frame log and the link statistics see them.
class ReceivedKinds : public QObject
{
public:
    explicit ReceivedKinds(CPortMgr *pMgr, const QString &strOnly = QString())
    {
        connect(pMgr, &CPortMgr::siRecvDataRaw, this,
                [this, strOnly](const QString &strPortName, quint16, LINK_PROC_ERR_EN enType, qint64,
                                const QByteArray &) {
                    if (enType != LINK_SEND_OK && enType != LINK_SEND_FAILED
                        && (strOnly.isEmpty() || strPortName == strOnly))
                        lstKinds.append(int(enType));
                });
    }
    QList<int> lstKinds;
};

QByteArray RtuFrame(const QByteArray &objHex)
{
    QByteArray objFrame = QByteArray::fromHex(objHex);
    const quint16 nCrc = ModbusCRC16(objFrame);
    return objFrame.append(char(nCrc & 0xFF)).append(char(nCrc >> 8));
}

} // namespace

Q_DECLARE_METATYPE(CHANNEL_KIND_EN)
Q_DECLARE_METATYPE(PEER_EN)

class TestSlaveConformance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void peerGetsTheStandardsAnswers_data();
    void peerGetsTheStandardsAnswers();
    void libmodbusRequestFunctionsAcceptTheAnswers_data();
    void libmodbusRequestFunctionsAcceptTheAnswers();
    void rtuFramesEndWhereTheLineFallsSilent_data();
    void rtuFramesEndWhereTheLineFallsSilent();
    void ownMasterPollsAndSendsFrameTestCommandsOverRtu();

private:
    // Makes the channel with a conformance slave on it, starts the device
    // runtime and waits until the channel can take the peer.
    bool StartChannel(CHANNEL_KIND_EN enKind, CHANNEL_S &stChannel);
};

void TestSlaveConformance::init()
{
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

void TestSlaveConformance::cleanup()
{
    CDeviceMgr::DeleteInstance();
    CPortMgr::DeleteInstance();
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

bool TestSlaveConformance::StartChannel(CHANNEL_KIND_EN enKind, CHANNEL_S &stChannel)
{
    const quint16 nPort = enKind == CHANNEL_UDP ? peers::FreeUdpPort() : peers::FreeTcpPort();
    const QStringList lstTcp{"--tcp", QString::number(nPort)};
    quint16 nReadyState = PORT_STATE_CONNECTING;
    switch (enKind) {
    case CHANNEL_TCP:
    case CHANNEL_RTU_OVER_TCP:
    case CHANNEL_ASCII_OVER_TCP: {
        stChannel.strName = "NET1";
        const quint16 nTransMode = enKind == CHANNEL_TCP ? 2 : (enKind == CHANNEL_RTU_OVER_TCP ? 0 : 1);
        AddNetChannel(stChannel.strName, 1, nTransMode, nPort, 0);
        stChannel.lstPymodbusArgs = lstTcp;
        if (enKind != CHANNEL_TCP)
            stChannel.lstPymodbusArgs << "--framer" << (enKind == CHANNEL_RTU_OVER_TCP ? "rtu" : "ascii");
        stChannel.strLibmodbusLine = QString("tcp:%1").arg(nPort);
        break;
    }
    case CHANNEL_UDP: {
        stChannel.strName = "NET1";
        quint16 nPeerPort = peers::FreeUdpPort();
        while (nPeerPort == nPort)
            nPeerPort = peers::FreeUdpPort();
        AddNetChannel(stChannel.strName, 2, 2, nPort, nPeerPort);
        stChannel.lstPymodbusArgs = QStringList{"--udp", QString::number(nPort), "--source-port",
                                                QString::number(nPeerPort)};
        nReadyState = PORT_STATE_CONNECTED;
        break;
    }
    case CHANNEL_RTU_LINE:
    case CHANNEL_ASCII_LINE:
        stChannel.pLine = std::make_unique<SocatPair>();
        if (!stChannel.pLine->start()) {
            qWarning("%s", qPrintable(stChannel.pLine->lastError()));
            return false;
        }
        stChannel.strName = stChannel.pLine->pathA();
        AddComChannel(stChannel.strName, enKind == CHANNEL_RTU_LINE ? 0 : 1);
        stChannel.lstPymodbusArgs = QStringList{"--serial", stChannel.pLine->pathB(), "--framer",
                                                enKind == CHANNEL_RTU_LINE ? "rtu" : "ascii"};
        stChannel.strLibmodbusLine = stChannel.pLine->pathB();
        nReadyState = PORT_STATE_CONNECTED;
        break;
    }
    AddConformanceSlave(stChannel.strName);

    CDeviceMgr::GetInstance()->LoadAllDevices();
    const bool bListens = nReadyState == PORT_STATE_CONNECTING;
    QDeadlineTimer objDeadline(5000);
    while (!objDeadline.hasExpired()) {
        if (CPortMgr::GetInstance()->GetPortState(stChannel.strName) == nReadyState
            && (!bListens || peers::IsListening(nPort)))
            return true;
        QTest::qWait(10);
    }
    return false;
}

void TestSlaveConformance::peerGetsTheStandardsAnswers_data()
{
    QTest::addColumn<CHANNEL_KIND_EN>("enKind");
    QTest::addColumn<PEER_EN>("enPeer");
    QTest::newRow("Modbus TCP, pymodbus") << CHANNEL_TCP << PEER_PYMODBUS;
    QTest::newRow("Modbus TCP, libmodbus") << CHANNEL_TCP << PEER_LIBMODBUS;
    QTest::newRow("UDP, pymodbus") << CHANNEL_UDP << PEER_PYMODBUS;
    QTest::newRow("RTU line, pymodbus") << CHANNEL_RTU_LINE << PEER_PYMODBUS;
    QTest::newRow("RTU line, libmodbus") << CHANNEL_RTU_LINE << PEER_LIBMODBUS;
    QTest::newRow("ASCII line, pymodbus") << CHANNEL_ASCII_LINE << PEER_PYMODBUS;
    QTest::newRow("RTU over TCP, pymodbus") << CHANNEL_RTU_OVER_TCP << PEER_PYMODBUS;
    QTest::newRow("ASCII over TCP, pymodbus") << CHANNEL_ASCII_OVER_TCP << PEER_PYMODBUS;
}

void TestSlaveConformance::peerGetsTheStandardsAnswers()
{
    QFETCH(CHANNEL_KIND_EN, enKind);
    QFETCH(PEER_EN, enPeer);
    CHANNEL_S stChannel;
    QVERIFY(StartChannel(enKind, stChannel));

    // libmodbus reads no answer of function 43.
    const QList<conformancetable::CASE_S> lstCases = conformancetable::Cases(enPeer == PEER_PYMODBUS);
    QStringList lstNames;
    QStringList lstRequests;
    QList<QByteArray> lstExpected;
    for (const conformancetable::CASE_S &stCase : lstCases) {
        lstNames << stCase.strName;
        const QString strRequest = QString::fromLatin1(stCase.objRequest);
        lstRequests << (enPeer == PEER_PYMODBUS ? strRequest : "raw:" + strRequest);
        lstExpected << (enPeer == PEER_PYMODBUS ? stCase.objAnswer : "PDU " + stCase.objAnswer);
    }
    const QList<QByteArray> lstGot =
        enPeer == PEER_PYMODBUS
            ? RunPeer(peers::Python(), QStringList{peers::Script("pymodbus_pdu_client.py")}
                                           + stChannel.lstPymodbusArgs + QStringList{"--unit", "1"} + lstRequests)
            : RunPeer(buildtree::ModbusRtuPeer(),
                      QStringList{"client", stChannel.strLibmodbusLine, "1"} + lstRequests);
    const QStringList lstDiffs = Differences(lstNames, lstExpected, lstGot);
    QVERIFY2(lstDiffs.isEmpty(), qPrintable(lstDiffs.join('\n')));
}

void TestSlaveConformance::libmodbusRequestFunctionsAcceptTheAnswers_data()
{
    QTest::addColumn<CHANNEL_KIND_EN>("enKind");
    QTest::newRow("Modbus TCP") << CHANNEL_TCP;
    QTest::newRow("RTU line") << CHANNEL_RTU_LINE;
}

// libmodbus checks each answer against its request (echoes, byte counts).
void TestSlaveConformance::libmodbusRequestFunctionsAcceptTheAnswers()
{
    QFETCH(CHANNEL_KIND_EN, enKind);
    CHANNEL_S stChannel;
    QVERIFY(StartChannel(enKind, stChannel));

    const QList<QPair<QString, QByteArray>> lstOps{
        {"r1:0:4", "OK 1 0 1 0"},
        {"r2:0:2", "OK 0 1"},
        {"r3:0:3", "OK 0 10 20"},
        {"r4:0:2", "OK 1000 1001"},
        {"w5:1:1", "OK"},
        {"w6:5:4660", "OK"},
        {"w15:2:1,1", "OK"},
        {"w16:6:7,8", "OK"},
        {"r1:0:4", "OK 1 1 1 1"},
        {"m22:3:0xf2,0x25", "OK"},
        {"r3:3:5", "OK 23 40 4660 7 8"},
        {"rw23:7:3,8,99", "OK 8 99 90"},
        {"id17:0:0", "OK 01ff" + QByteArray(conformancetable::SLAVE_NAME).toHex()},
        {"r3:50:1", "EXC 2"},
        {"r3:20:1", "EXC 3"},
    };
    QStringList lstNames;
    QList<QByteArray> lstExpected;
    for (const auto &stOp : lstOps) {
        lstNames << stOp.first;
        lstExpected << stOp.second;
    }
    const QList<QByteArray> lstGot =
        RunPeer(buildtree::ModbusRtuPeer(), QStringList{"client", stChannel.strLibmodbusLine, "1"} + lstNames);
    const QStringList lstDiffs = Differences(lstNames, lstExpected, lstGot);
    QVERIFY2(lstDiffs.isEmpty(), qPrintable(lstDiffs.join('\n')));
}

void TestSlaveConformance::rtuFramesEndWhereTheLineFallsSilent_data()
{
    // At 300 baud 3.5 characters last 128 ms: the peer's bytes 2 ms apart
    // make one frame, its pauses of 700 ms end one.
    QTest::addColumn<QStringList>("lstSteps");
    QTest::addColumn<QByteArray>("objAnswers");
    QTest::addColumn<QList<int>>("lstKinds");

    const auto bytewise = [](const QByteArray &objFrame) { return QString(objFrame.toHex()) + "/2"; };
    const QString strPause = "pause:700";
    const QByteArray objUnknown = RtuFrame("014100aabbcc");
    const QByteArray objNoAnswer;
    QTest::newRow("unknown function code, byte by byte")
        << QStringList{bytewise(objUnknown)} << RtuFrame("01c101") << QList<int>{2};
    QTest::newRow("byte count not matching the quantity, byte by byte")
        << QStringList{bytewise(RtuFrame("01100000000203000a00"))} << RtuFrame("019003") << QList<int>{2};
    QTest::newRow("unknown function code broken by a pause")
        << QStringList{bytewise(objUnknown.left(3)), strPause, bytewise(objUnknown.mid(3))} << objNoAnswer
        << QList<int>{6, 7};
    QTest::newRow("two frames a pause apart")
        << QStringList{bytewise(objUnknown), strPause, bytewise(RtuFrame("010800000000"))}
        << RtuFrame("01c101") + RtuFrame("018801") << QList<int>{2, 2};
    QTest::newRow("noise, a pause, then a request")
        << QStringList{"a5/0", strPause, bytewise(RtuFrame("0103000a0001"))} << RtuFrame("0103020064")
        << QList<int>{6, 2};
    // A frame whose layout asks for more bytes waits for them past a pause,
    // as a USB adapter's bursts need.
    QTest::newRow("read request broken by a pause")
        << QStringList{bytewise(RtuFrame("0103000a0001").left(4)), strPause,
                       bytewise(RtuFrame("0103000a0001").mid(4))}
        << RtuFrame("0103020064") << QList<int>{2};
}

void TestSlaveConformance::rtuFramesEndWhereTheLineFallsSilent()
{
    QFETCH(QStringList, lstSteps);
    QFETCH(QByteArray, objAnswers);
    QFETCH(QList<int>, lstKinds);
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 0, 300);
    const quint32 nSlaveID = AddConformanceSlave(objLine.pathA());
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 10, 1, 0, 16);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.PointNum = 0;
    stPoint.VALUE.Coef_a = "100";
    storefixture::AppendDataPoints(nSlaveID, {stPoint});
    ReceivedKinds objKinds(CPortMgr::GetInstance());
    CDeviceMgr::GetInstance()->LoadAllDevices();
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(objLine.pathA()), quint16(PORT_STATE_CONNECTED));

    const QList<QByteArray> lstOut = RunPeer(
        peers::Python(), QStringList{peers::Script("paced_line_writer.py"), "--device", objLine.pathB(), "--read-ms",
                                     "700"} + lstSteps);
    QCOMPARE(lstOut.value(0), objAnswers.isEmpty() ? QByteArray("-") : objAnswers.toHex());
    QTRY_COMPARE(objKinds.lstKinds, lstKinds);
}

void TestSlaveConformance::ownMasterPollsAndSendsFrameTestCommandsOverRtu()
{
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 0);
    AddComChannel(objLine.pathB(), 0);
    const quint32 nSlaveID = AddConformanceSlave(objLine.pathA());
    const quint32 nMasterID = storefixture::SeedDevices(QString("M %1 1").arg(objLine.pathB())).at(0);
    QList<DEVICE_DATA_PARA_S> lstPolled;
    for (quint16 i = 0; i < 3; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, i, 1, 0, 16);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        lstPolled << stPoint;
    }
    const QList<quint32> lstPolledIDs = storefixture::AppendDataPoints(nMasterID, lstPolled);
    SetDeviceSelfCmds(nMasterID, {SELF_CMD_PARA_S{2, 1, "11", "server id", 1000, 0},
                                  SELF_CMD_PARA_S{2, 2, "16 0003 00f2 0025", "mask", 1000, 0},
                                  SELF_CMD_PARA_S{2, 3, "17 0007 0003 0008 0001 02 0063", "read/write", 1000, 0},
                                  SELF_CMD_PARA_S{2, 4, "2b 0e 01 00", "identification", 1000, 0},
                                  SELF_CMD_PARA_S{2, 5, "41", "unknown", 1000, 0}});
    ReceivedKinds objMasterKinds(CPortMgr::GetInstance(), objLine.pathB());
    CDeviceMgr::GetInstance()->LoadAllDevices();
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(objLine.pathA()), quint16(PORT_STATE_CONNECTED));
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(objLine.pathB()), quint16(PORT_STATE_CONNECTED));
    CDeviceBase *pMaster = FindDeviceObj(nMasterID);
    QVERIFY(pMaster);
    // The master takes commands once its state says it runs, which follows
    // the port's state through the event loop.
    QTRY_VERIFY(CDeviceBase::IsRunState(pMaster->GetState()));
    CDeviceBase *pSlave = FindDeviceObj(nSlaveID);
    QVERIFY(pSlave);
    QTRY_VERIFY(CDeviceBase::IsRunState(pSlave->GetState()));

    pMaster->ProcCtrlCMD(CTRL_CMD_READ_ALL_ONCE);
    QTRY_COMPARE(CRealValueStore::GetInstance()->GetValue(nMasterID, lstPolledIDs.at(2)), QString("20"));
    QCOMPARE(CRealValueStore::GetInstance()->GetValue(nMasterID, lstPolledIDs.at(1)), QString("10"));

    QSignalSpy objTimes(pMaster, &CDeviceBase::siRefreshSelfDeviceData);
    pMaster->ProcCtrlCMD(CTRL_CMD_USER_CMDS_ONCE);
    QTRY_COMPARE(objTimes.size(), 5);
    // Every answer is cut whole: the read, four commands, and the unknown
    // code's exception (the commands go out in the master's own order).
    // The raw frames' reports and the commands' results come through
    // different queues, so the last report may follow the last result.
    const auto fnSortedKinds = [&objMasterKinds] {
        QList<int> lstKinds = objMasterKinds.lstKinds;
        std::sort(lstKinds.begin(), lstKinds.end());
        return lstKinds;
    };
    QTRY_COMPARE(fnSortedKinds(), (QList<int>{2, 2, 2, 2, 2, 4}));
}

QTEST_GUILESS_MAIN(TestSlaveConformance)
#include "tst_slaveconformance.moc"

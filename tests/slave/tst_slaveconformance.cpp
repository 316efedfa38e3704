// The simulated slave held to the Modbus documents: the conformance table
// (conformancetable.h) sent by pymodbus over every channel kind the program
// has (Modbus TCP, UDP from a port the system picks, RTU and ASCII on pty
// pairs, RTU and ASCII over TCP) and by libmodbus over Modbus TCP and RTU,
// each peer framing the requests and reading the answers its own way, for a
// slave that refuses unmapped addresses and one that reads them as 0; the
// request functions of libmodbus and of npm's modbus-serial (TCP, UDP, RTU
// over TCP); the unit identifiers a master may use (0, 255, an unknown one)
// with one slave and with two on a channel; RTU frames cut where the line
// falls silent, driven by a peer that paces its bytes on a pty pair, with
// the standard's silences of the line speed and with the channel's own; the
// program's own master polls the slave and sends it the frame test window's
// commands of every function code over an RTU line. The device runtime runs
// in the test thread, which keeps its events flowing while a peer works.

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
    PEER_NODE,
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

void AddComChannel(const QString &strName, quint16 nTransMode, qint32 nBaud = 9600, quint32 nFrameSilence = 0)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    stPara.TransMode = nTransMode;
    stPara.Baund = nBaud;
    stPara.FrameSilence = nFrameSilence;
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

quint32 AddConformanceSlave(const QString &strChannel, quint16 nUnit = conformancetable::UNIT,
                            bool bUnmappedZero = false)
{
    const quint32 nSlaveID = storefixture::SeedDevices(QString("S %1 %2").arg(strChannel).arg(nUnit)).at(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Name = conformancetable::SLAVE_NAME;
    stCfg.UnmappedZero = bUnmappedZero ? 1 : 0;
    SetDeviceCfg(stCfg);
    SetDeviceAdvCfg(stCfg);
    storefixture::AppendDataPoints(nSlaveID, conformancetable::Points());
    return nSlaveID;
}

// The npm client's lines for the operations, or a failure that says what is missing.
QList<QByteArray> RunNodeClient(const QStringList &lstArgs)
{
    QString strWhy;
    const QStringList lstCommand = peers::NodeModbusClient(lstArgs, strWhy);
    if (lstCommand.isEmpty())
        return {"MISSING " + strWhy.toUtf8()};
    return RunPeer(lstCommand.first(), lstCommand.mid(1));
}

// A channel under test with the peer's way to it.
struct CHANNEL_S
{
    QString strName;
    QStringList lstPymodbusArgs;
    QString strLibmodbusLine;
    QStringList lstNodeArgs;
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
                    if (enType != LINK_SEND_OK && enType != LINK_SEND_FAILED && enType != LINK_PORT_STATE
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
    void peerRequestFunctionsAcceptTheAnswers_data();
    void peerRequestFunctionsAcceptTheAnswers();
    void unitIdentifiersGetTheStandardsAnswer_data();
    void unitIdentifiersGetTheStandardsAnswer();
    void rtuFramesEndWhereTheLineFallsSilent_data();
    void rtuFramesEndWhereTheLineFallsSilent();
    void ownMasterPollsAndSendsFrameTestCommandsOverRtu();

private:
    // Makes the channel with a conformance slave on it, starts the device
    // runtime and waits until the channel can take the peer.
    // nUnits: slaves on the channel, units 1, 2, ...
    bool StartChannel(CHANNEL_KIND_EN enKind, CHANNEL_S &stChannel, int nUnits = 1, bool bUnmappedZero = false);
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

bool TestSlaveConformance::StartChannel(CHANNEL_KIND_EN enKind, CHANNEL_S &stChannel, int nUnits,
                                        bool bUnmappedZero)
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
        stChannel.lstNodeArgs = QStringList{enKind == CHANNEL_RTU_OVER_TCP ? "--rtu-over-tcp" : "--tcp",
                                            QString::number(nPort)};
        break;
    }
    case CHANNEL_UDP: {
        // The peers send from ports their systems pick; the channel's own
        // destination port is another one, which a slave does not need.
        stChannel.strName = "NET1";
        quint16 nPeerPort = peers::FreeUdpPort();
        while (nPeerPort == nPort)
            nPeerPort = peers::FreeUdpPort();
        AddNetChannel(stChannel.strName, 2, 2, nPort, nPeerPort);
        stChannel.lstPymodbusArgs = QStringList{"--udp", QString::number(nPort)};
        stChannel.lstNodeArgs = QStringList{"--udp", QString::number(nPort)};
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
    for (int nUnit = 1; nUnit <= nUnits; ++nUnit)
        AddConformanceSlave(stChannel.strName, quint16(nUnit), bUnmappedZero);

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
    QTest::addColumn<bool>("bUnmappedZero");
    QTest::newRow("Modbus TCP, pymodbus") << CHANNEL_TCP << PEER_PYMODBUS << false;
    QTest::newRow("Modbus TCP, libmodbus") << CHANNEL_TCP << PEER_LIBMODBUS << false;
    QTest::newRow("UDP, pymodbus") << CHANNEL_UDP << PEER_PYMODBUS << false;
    QTest::newRow("RTU line, pymodbus") << CHANNEL_RTU_LINE << PEER_PYMODBUS << false;
    QTest::newRow("RTU line, libmodbus") << CHANNEL_RTU_LINE << PEER_LIBMODBUS << false;
    QTest::newRow("ASCII line, pymodbus") << CHANNEL_ASCII_LINE << PEER_PYMODBUS << false;
    QTest::newRow("RTU over TCP, pymodbus") << CHANNEL_RTU_OVER_TCP << PEER_PYMODBUS << false;
    QTest::newRow("ASCII over TCP, pymodbus") << CHANNEL_ASCII_OVER_TCP << PEER_PYMODBUS << false;
    QTest::newRow("Modbus TCP, pymodbus, unmapped read as 0") << CHANNEL_TCP << PEER_PYMODBUS << true;
    QTest::newRow("RTU line, libmodbus, unmapped read as 0") << CHANNEL_RTU_LINE << PEER_LIBMODBUS << true;
}

void TestSlaveConformance::peerGetsTheStandardsAnswers()
{
    QFETCH(CHANNEL_KIND_EN, enKind);
    QFETCH(PEER_EN, enPeer);
    QFETCH(bool, bUnmappedZero);
    CHANNEL_S stChannel;
    QVERIFY(StartChannel(enKind, stChannel, 1, bUnmappedZero));

    // libmodbus reads no answer of function 43.
    const QList<conformancetable::CASE_S> lstCases = conformancetable::Cases(enPeer == PEER_PYMODBUS, bUnmappedZero);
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

void TestSlaveConformance::peerRequestFunctionsAcceptTheAnswers_data()
{
    QTest::addColumn<CHANNEL_KIND_EN>("enKind");
    QTest::addColumn<PEER_EN>("enPeer");
    QTest::newRow("Modbus TCP, libmodbus") << CHANNEL_TCP << PEER_LIBMODBUS;
    QTest::newRow("RTU line, libmodbus") << CHANNEL_RTU_LINE << PEER_LIBMODBUS;
    QTest::newRow("Modbus TCP, modbus-serial") << CHANNEL_TCP << PEER_NODE;
    QTest::newRow("UDP, modbus-serial") << CHANNEL_UDP << PEER_NODE;
    QTest::newRow("RTU over TCP, modbus-serial") << CHANNEL_RTU_OVER_TCP << PEER_NODE;
}

// Each peer checks each answer against its request (echoes, byte counts,
// the unit); modbus-serial over UDP sends from a port its system picks.
void TestSlaveConformance::peerRequestFunctionsAcceptTheAnswers()
{
    QFETCH(CHANNEL_KIND_EN, enKind);
    QFETCH(PEER_EN, enPeer);
    CHANNEL_S stChannel;
    QVERIFY(StartChannel(enKind, stChannel));

    // Over RTU on TCP modbus-serial has the basic codes only (1 to 6, 15,
    // 16); its UDP port sends no request shorter than 6 bytes (17).
    struct OP_S
    {
        QString strOp;
        QByteArray objExpected;
        bool bBasic;
        bool bShort = false;
    };
    const QList<OP_S> lstOps{
        {"r1:0:4", "OK 1 0 1 0", true},
        {"r2:0:2", "OK 0 1", true},
        {"r3:0:3", "OK 0 10 20", true},
        {"r4:0:2", "OK 1000 1001", true},
        {"w5:1:1", "OK", true},
        {"w6:5:4660", "OK", true},
        {"w15:2:1,1", "OK", true},
        {"w16:6:7,8", "OK", true},
        {"r1:0:4", "OK 1 1 1 1", true},
        {"r3:3:5", "OK 30 40 4660 7 8", true},
        {"m22:3:0xf2,0x25", "OK", false},
        {"r3:3:1", "OK 23", false},
        {"rw23:7:3,8,99", "OK 8 99 90", false},
        {"id17:0:0", "OK 01ff" + QByteArray(conformancetable::SLAVE_NAME).toHex(), false, true},
        {"r3:50:1", "EXC 2", true},
        {"r3:9:2", "EXC 2", true},
        {"r3:20:1", "EXC 3", true},
    };
    const bool bBasicOnly = enPeer == PEER_NODE && enKind == CHANNEL_RTU_OVER_TCP;
    const bool bNoShort = enPeer == PEER_NODE && enKind == CHANNEL_UDP;
    QStringList lstNames;
    QList<QByteArray> lstExpected;
    for (const OP_S &stOp : lstOps) {
        if ((bBasicOnly && !stOp.bBasic) || (bNoShort && stOp.bShort))
            continue;
        lstNames << stOp.strOp;
        lstExpected << stOp.objExpected;
    }
    const QList<QByteArray> lstGot =
        enPeer == PEER_NODE
            ? RunNodeClient(stChannel.lstNodeArgs + QStringList{"--unit", "1"} + lstNames)
            : RunPeer(buildtree::ModbusRtuPeer(), QStringList{"client", stChannel.strLibmodbusLine, "1"} + lstNames);
    QVERIFY2(!lstGot.value(0).startsWith("MISSING"), lstGot.value(0).constData());
    const QStringList lstDiffs = Differences(lstNames, lstExpected, lstGot);
    QVERIFY2(lstDiffs.isEmpty(), qPrintable(lstDiffs.join('\n')));
}

void TestSlaveConformance::unitIdentifiersGetTheStandardsAnswer_data()
{
    // Each row: the channel, its slaves (units 1, 2, ...), and the units a
    // master reads register 0 of, with the line it prints for each. A TCP
    // or UDP channel of one slave answers every unit, and modbus-serial
    // takes only an answer that carries the unit it asked; with several
    // slaves a unit none of them has gets exception 0x0B, and unit 0 stays
    // a broadcast, carried out and not answered. Serial framings answer
    // only their units.
    QTest::addColumn<CHANNEL_KIND_EN>("enKind");
    QTest::addColumn<int>("nUnits");
    QTest::addColumn<QStringList>("lstUnits");
    QTest::addColumn<QStringList>("lstExpected");
    const QString strRead = "OK 0";
    const QString strGateway = "EXC 11";
    const QString strSilence = "ERR Timed out";
    QTest::newRow("Modbus TCP, one slave") << CHANNEL_TCP << 1 << QStringList{"0", "1", "255", "7"}
                                           << QStringList{strRead, strRead, strRead, strRead};
    QTest::newRow("Modbus TCP, two slaves") << CHANNEL_TCP << 2 << QStringList{"1", "2", "255", "7", "0"}
                                            << QStringList{strRead, strRead, strGateway, strGateway, strSilence};
    QTest::newRow("UDP, one slave") << CHANNEL_UDP << 1 << QStringList{"0", "255", "7"}
                                    << QStringList{strRead, strRead, strRead};
    QTest::newRow("UDP, two slaves") << CHANNEL_UDP << 2 << QStringList{"2", "255"}
                                     << QStringList{strRead, strGateway};
    QTest::newRow("RTU over TCP, one slave") << CHANNEL_RTU_OVER_TCP << 1 << QStringList{"1", "255"}
                                             << QStringList{strRead, strSilence};
    QTest::newRow("RTU over TCP, two slaves") << CHANNEL_RTU_OVER_TCP << 2 << QStringList{"2", "7", "255", "1"}
                                              << QStringList{strRead, strSilence, strSilence, strRead};
    // pymodbus over the line: the answer's PDU, or NONE.
    QTest::newRow("RTU line, one slave") << CHANNEL_RTU_LINE << 1 << QStringList{"1", "7", "0"}
                                         << QStringList{"03020000", "NONE", "NONE"};
    QTest::newRow("RTU line, two slaves") << CHANNEL_RTU_LINE << 2 << QStringList{"2", "7", "255", "1"}
                                          << QStringList{"03020000", "NONE", "NONE", "03020000"};
}

void TestSlaveConformance::unitIdentifiersGetTheStandardsAnswer()
{
    QFETCH(CHANNEL_KIND_EN, enKind);
    QFETCH(int, nUnits);
    QFETCH(QStringList, lstUnits);
    QFETCH(QStringList, lstExpected);
    CHANNEL_S stChannel;
    QVERIFY(StartChannel(enKind, stChannel, nUnits));

    QStringList lstOps;
    QList<QByteArray> lstWanted;
    for (int i = 0; i < lstUnits.size(); ++i) {
        if (enKind == CHANNEL_RTU_LINE)
            lstOps << "unit=" + lstUnits.at(i) << "0300000001";
        else
            lstOps << "unit:" + lstUnits.at(i) << "r3:0:1";
        lstWanted << lstExpected.at(i).toUtf8();
    }
    const QList<QByteArray> lstGot =
        enKind == CHANNEL_RTU_LINE
            ? RunPeer(peers::Python(), QStringList{peers::Script("pymodbus_pdu_client.py")} + stChannel.lstPymodbusArgs
                                           + lstOps)
            : RunNodeClient(stChannel.lstNodeArgs + lstOps);
    QVERIFY2(!lstGot.value(0).startsWith("MISSING"), lstGot.value(0).constData());
    const QStringList lstDiffs = Differences(lstUnits, lstWanted, lstGot);
    QVERIFY2(lstDiffs.isEmpty(), qPrintable(lstDiffs.join('\n')));
}

void TestSlaveConformance::rtuFramesEndWhereTheLineFallsSilent_data()
{
    // A silence of more than 3.5 characters ends a frame; one of more than
    // 1.5 characters inside a frame makes it a frame to discard. At 300
    // baud (8N1) a character lasts 33.3 ms: the peer's bytes 2 ms apart
    // make one frame, its pauses of 700 ms end one. At 9600 baud it lasts
    // 1.04 ms: 1.5 characters are 1.56 ms, 3.5 are 3.65 ms (a pty has no
    // line timing, so the peer's pauses make the gaps; a late wake-up of
    // either side blurs them by a ms or two). The channel's own
    // inter-frame silence replaces both bounds. lstKinds: the frames the
    // channel reports, exactly, or (bExactKinds false) none of them a
    // request: a late wake-up can only make a gap longer.
    QTest::addColumn<qint32>("nBaud");
    QTest::addColumn<quint32>("nFrameSilence");
    QTest::addColumn<QStringList>("lstSteps");
    QTest::addColumn<QByteArray>("objAnswers");
    QTest::addColumn<QList<int>>("lstKinds");
    QTest::addColumn<bool>("bExactKinds");

    const auto bytewise = [](const QByteArray &objFrame) { return QString(objFrame.toHex()) + "/2"; };
    const auto whole = [](const QByteArray &objFrame) { return QString(objFrame.toHex()) + "/0"; };
    const QString strPause = "pause:700";
    const QByteArray objUnknown = RtuFrame("014100aabbcc");
    const QByteArray objRead = RtuFrame("0103000a0001");
    const QByteArray objReadAnswer = RtuFrame("0103020064");
    const QByteArray objNoAnswer;
    QTest::newRow("300: unknown function code, byte by byte")
        << 300 << 0u << QStringList{bytewise(objUnknown)} << RtuFrame("01c101") << QList<int>{2} << true;
    QTest::newRow("300: byte count not matching the quantity, byte by byte")
        << 300 << 0u << QStringList{bytewise(RtuFrame("01100000000203000a00"))} << RtuFrame("019003") << QList<int>{2}
        << true;
    QTest::newRow("300: unknown function code broken by a pause")
        << 300 << 0u << QStringList{bytewise(objUnknown.left(3)), strPause, bytewise(objUnknown.mid(3))}
        << objNoAnswer << QList<int>{6, 7} << true;
    QTest::newRow("300: two frames a pause apart")
        << 300 << 0u << QStringList{bytewise(objUnknown), strPause, bytewise(RtuFrame("010800000000"))}
        << RtuFrame("01c101") + RtuFrame("018801") << QList<int>{2, 2} << true;
    QTest::newRow("300: noise, a pause, then a request")
        << 300 << 0u << QStringList{"a5/0", strPause, bytewise(objRead)} << objReadAnswer << QList<int>{6, 2} << true;
    QTest::newRow("300: read request broken by a pause")
        << 300 << 0u << QStringList{bytewise(objRead.left(4)), strPause, bytewise(objRead.mid(4))} << objNoAnswer
        << QList<int>{7, 7} << true;
    // A USB adapter that hands a frame over in bursts: with the channel's
    // silence at 800 ms a pause of 300 ms (below its 343 ms) stays inside
    // the frame, which ends 800 ms after its last byte.
    QTest::newRow("300, silence 800 ms: read request in two bursts")
        << 300 << 800u << QStringList{whole(objRead.left(4)), "pause:300", whole(objRead.mid(4))} << objReadAnswer
        << QList<int>{2} << true;
    QTest::newRow("9600: request whole") << 9600 << 0u << QStringList{whole(objRead)} << objReadAnswer
                                         << QList<int>{2} << true;
    // Between 1.5 and 3.5 characters the band is 2 ms wide at 9600 baud,
    // less than a pty pair's latency blurs a gap under load (a ms or two,
    // more on a busy machine); at 300 baud it is 67 ms wide: the last byte
    // comes 120 ms after the others, 2.6 characters of silence.
    QTest::newRow("300: gap of 2.6 characters before the last byte")
        << 300 << 0u << QStringList{whole(objRead.left(7)), "pause:120", whole(objRead.mid(7))} << objNoAnswer
        << QList<int>{6} << false;
    QTest::newRow("9600: gap of 20 characters inside the request")
        << 9600 << 0u << QStringList{whole(objRead.left(4)), "pause:20", whole(objRead.mid(4))} << objNoAnswer
        << QList<int>{7, 7} << true;
    QTest::newRow("9600: noise glued to the front of a request")
        << 9600 << 0u << QStringList{whole(QByteArray(1, char(0xa5)) + objRead)} << objNoAnswer << QList<int>{7} << true;
    QTest::newRow("9600: noise, a silence, then a request")
        << 9600 << 0u << QStringList{"a5/0", "pause:20", whole(objRead)} << objReadAnswer << QList<int>{6, 2} << true;
}

void TestSlaveConformance::rtuFramesEndWhereTheLineFallsSilent()
{
    QFETCH(qint32, nBaud);
    QFETCH(quint32, nFrameSilence);
    QFETCH(QStringList, lstSteps);
    QFETCH(QByteArray, objAnswers);
    QFETCH(QList<int>, lstKinds);
    QFETCH(bool, bExactKinds);
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));
    AddComChannel(objLine.pathA(), 0, nBaud, nFrameSilence);
    const quint32 nSlaveID = AddConformanceSlave(objLine.pathA());
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 10, 1, 0, 16);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.PointNum = 0;
    stPoint.VALUE.Coef_a = "100";
    storefixture::AppendDataPoints(nSlaveID, {stPoint});
    ReceivedKinds objKinds(CPortMgr::GetInstance());
    CDeviceMgr::GetInstance()->LoadAllDevices();
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(objLine.pathA()), quint16(PORT_STATE_CONNECTED));

    // Long enough for the channel's frame to end and its answer to come back.
    const int nReadMs = nFrameSilence != 0 ? int(nFrameSilence) + 400 : (nBaud < 1200 ? 700 : 250);
    const QList<QByteArray> lstOut =
        RunPeer(peers::Python(), QStringList{peers::Script("paced_line_writer.py"), "--device", objLine.pathB(),
                                             "--read-ms", QString::number(nReadMs)}
                                     + lstSteps);
    QCOMPARE(lstOut.value(0), objAnswers.isEmpty() ? QByteArray("-") : objAnswers.toHex());
    if (bExactKinds) {
        QTRY_COMPARE(objKinds.lstKinds, lstKinds);
    } else {
        QTRY_VERIFY(!objKinds.lstKinds.isEmpty());
        QStringList lstSeen;
        for (int nKind : qAsConst(objKinds.lstKinds))
            lstSeen << QString::number(nKind);
        QVERIFY2(!objKinds.lstKinds.contains(LINK_RECV_OK), qPrintable("frames reported: " + lstSeen.join(' ')));
    }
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

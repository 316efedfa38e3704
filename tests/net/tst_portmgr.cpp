// The port manager: registration rules, transaction numbers, queries of
// channels it does not know, the kind of port made for a channel name and
// link mode, recreation on changed settings, a request on the first link
// the moment a channel listens, start and stop, the relayed
// frame and state signals, and port threads that come and go with their
// channels.

#include "netfixture.h"
#include "scriptedserver.h"

#include "device/portlink.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Each entry of /proc/self/task is one thread of this process, the main thread and those of Qt
// included. The number therefore means something only against another count taken earlier in the
// same process. It needs Linux's /proc.
int ThreadCount()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Threads of the cases before may still be ending: the count is taken once
// it has held still for a while.
int SettledThreadCount()
{
    // Five looks in a row, 20 ms apart, must agree with the one before; a single change sets nHeld
    // back to 0. After 250 looks, about 5 s, the last count is returned even if it never held
    // still. qWait keeps the event loop running, so endings that wait for an event in this thread
    // can go on.
    int nCount = ThreadCount();
    for (int nHeld = 0, nLooks = 0; nHeld < 5 && nLooks < 250; ++nLooks) {
        QTest::qWait(20);
        const int nNow = ThreadCount();
        nHeld = nNow == nCount ? nHeld + 1 : 0;
        nCount = nNow;
    }
    return nCount;
}

} // namespace

// QtTest runs the private slots as cases in the order declared, with initTestCase once before
// them; a slot ending in _data fills the rows its namesake is run with. Each case builds its own
// PortMgrScope and channels, so what they still share is the process itself: its threads and the
// system's port numbers.
class TestPortMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registrationRules();
    void transactionNumbersCountPerChannel();
    void unknownChannelsReadAsClosed();
    void channelNameAndLinkModeChooseThePort_data();
    void channelNameAndLinkModeChooseThePort();
    void unknownLinkModeIsRefused();
    void stopAndLaunchKeepRegistrations();
    void changedSettingsRecreatePortAndKeepDevices();
    void requestAtTheFirstMomentReachesTheDevices();
    void portThreadsComeAndGoWithChannels();
    void transModeOfChannelFromSettings();
    void devicesReachThePortManagerThroughTheirLink();
};

void TestPortMgr::initTestCase()
{
    // Qt can queue a signal to another thread only when its argument types are known to the
    // meta-type system, so this comes before the first port exists.
    RegisterRuntimeMetaTypes();
}

void TestPortMgr::registrationRules()
{
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    // The numbers after the name are the link mode (0 TCP client, 1 TCP server, 2 UDP), the
    // transmission mode, the local port and the remote port.
    objScope.AddChannel(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    ResultSink objMasterA;
    ResultSink objMasterB;
    ResultSink objSlave;

    // A null device is refused, and the refusal does not stand in the way of the registrations
    // that follow.
    QVERIFY(!pMgr->RegDevice("NET001", PORT_WORK_MASTER, nullptr));
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objMasterA));
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objMasterB));
    // ignoreMessage has to come before the call that logs, and the case fails if the text never
    // appears. The wording is thereby fixed to the letter, spelling included.
    QTest::ignoreMessage(QtDebugMsg, "ERROR: Device Work Mode Dismatch. NET001");
    // The devices of a channel share one work mode: with two masters on it, a slave is turned away
    // and hears nothing later on.
    QVERIFY(!pMgr->RegDevice("NET001", PORT_WORK_SLAVE, &objSlave));
    QTest::ignoreMessage(QtDebugMsg, "TIP: Multiple Device Reg. NET001");
    // Registering the same device again returns true but adds no second entry: the first broadcast
    // below gives objMasterA one result, not two.
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objMasterA));
    QCOMPARE(pMgr->GetPortNameList(), QStringList({"NET001"}));

    // Each registered device hears every result once; a device that left hears nothing.
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));
    // With bNeedResp at 0 the send yields its result without an answer from a peer, and nobody
    // answers at the remote port here.
    LINK_SEND_DATA_S stBroadcast = ReadRequest(1, 6, 0, 1);
    stBroadcast.bNeedResp = 0;
    pMgr->SendData("NET001", {stBroadcast}, false);
    QTRY_COMPARE(objMasterA.lstResults.size(), 1);
    QTRY_COMPARE(objMasterB.lstResults.size(), 1);
    pMgr->DisconnnectDev("NET001", &objMasterB);
    QVERIFY(pMgr->IsPortExist("NET001"));
    pMgr->SendData("NET001", {stBroadcast}, false);
    QTRY_COMPARE(objMasterA.lstResults.size(), 2);
    // That nothing arrives cannot be polled for, as a QTRY comparison would pass at once; the wait
    // gives a stray result time to show up.
    QTest::qWait(100);
    QCOMPARE(objMasterB.lstResults.size(), 1);
    QCOMPARE(objSlave.lstResults.size(), 0);

    // The port goes with its last device, and already by the time the call returns: the checks
    // after it do not wait.
    pMgr->DisconnnectDev("NET001", &objMasterA);
    QVERIFY(!pMgr->IsPortExist("NET001"));
    QVERIFY(pMgr->GetPortNameList().isEmpty());
}

void TestPortMgr::transactionNumbersCountPerChannel()
{
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    objScope.AddChannel(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    objScope.AddChannel(NetChannel("NET002", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    ResultSink objSink;
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    QVERIFY(pMgr->RegDevice("NET002", PORT_WORK_MASTER, &objSink));

    QCOMPARE(pMgr->GetNextSN("NET001"), quint16(0));
    QCOMPARE(pMgr->GetNextSN("NET001"), quint16(1));
    QCOMPARE(pMgr->GetNextSN("NET002"), quint16(0));
    // 0 and 1 are already handed out, so the loop uses up 2 to 65534. The next call gives 65535,
    // the largest quint16, and the one after wraps to 0.
    for (int i = 2; i < 65535; ++i)
        pMgr->GetNextSN("NET001");
    QCOMPARE(pMgr->GetNextSN("NET001"), quint16(65535));
    QCOMPARE(pMgr->GetNextSN("NET001"), quint16(0));
    // An unknown channel gets 0 each time: asking does not start a counter for it.
    QCOMPARE(pMgr->GetNextSN("NET404"), quint16(0));
    QCOMPARE(pMgr->GetNextSN("NET404"), quint16(0));
}

void TestPortMgr::unknownChannelsReadAsClosed()
{
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    QCOMPARE(pMgr->GetPortState("NET404"), quint16(PORT_STATE_CLOSED));
    QVERIFY(!pMgr->IsPortExist("NET404"));
    QVERIFY(!pMgr->LaunchPort("NET404"));
    // These calls have no result to compare; the point is that they return quietly for a channel
    // that is not there.
    pMgr->StopPort("NET404");
    pMgr->SendData("NET404", {ReadRequest(1, 3, 0, 1)}, false);
    pMgr->RemoveQueuedData("NET404", 1);
    // The values are set beforehand to show that a query for an unknown channel leaves the
    // caller's variables as they were.
    quint16 nLocal = 7;
    quint16 nRemote = 8;
    QString strAddr = "untouched";
    pMgr->GetLinkPortInfo("NET404", nLocal, nRemote, strAddr);
    QCOMPARE(nLocal, quint16(7));
    QCOMPARE(strAddr, QString("untouched"));
    ResultSink objSink;
    QTest::ignoreMessage(QtDebugMsg, "ERROR: Can not find Port. NET404");
    pMgr->DisconnnectDev("NET404", &objSink);
}

void TestPortMgr::channelNameAndLinkModeChooseThePort_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<quint16>("nState");

    QTest::newRow("UDP") << "NET001" << 2 << quint16(PORT_STATE_CONNECTED);
    QTest::newRow("TCP server") << "NET001" << 1 << quint16(PORT_STATE_CONNECTING);
    // The capitals count anywhere in the name, not just at its start.
    QTest::newRow("TCP client") << "xNETy" << 0 << quint16(PORT_STATE_CONNECTED);
    // A name without "NET" in capitals is a serial port, here one that does not exist.
    QTest::newRow("lower-case net is serial") << "net1" << 1 << quint16(PORT_STATE_FAULT);
}

void TestPortMgr::channelNameAndLinkModeChooseThePort()
{
    QFETCH(QString, strName);
    QFETCH(int, nLinkMode);
    QFETCH(quint16, nState);

    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    const quint16 nLocalPort = peers::FreeTcpPort();
    // The remote port is the scripted server's in every row, so a connection counted there shows
    // that the channel was made as a TCP client.
    objScope.AddChannel(NetChannel(strName, quint16(nLinkMode), 2, nLocalPort, objServer.Port()));
    // The log is attached before the registration creates the port; a state reached at once would
    // otherwise be missed.
    RawLog objLog(pMgr);
    ResultSink objSink;
    QVERIFY(pMgr->RegDevice(strName, PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(pMgr->GetPortState(strName), nState);
    // The relayed state signal carries the channel's name.
    QTRY_VERIFY(objLog.States(strName).contains(nState));

    // Only a TCP client connects out, only a TCP server takes clients.
    if (nState == PORT_STATE_CONNECTING)
        QTRY_VERIFY(IsListening(nLocalPort));
    // Without a listener on the port number the loopback interface refuses at once, so the rows
    // that expect no connection do not sit out the 2 s.
    QTcpSocket objClient;
    objClient.connectToHost(QHostAddress::LocalHost, nLocalPort);
    const bool bTaken = objClient.waitForConnected(2000);
    QCOMPARE(bTaken, nState == PORT_STATE_CONNECTING);
    QCOMPARE(objServer.nConnections, strName == "xNETy" ? 1 : 0);
}

void TestPortMgr::unknownLinkModeIsRefused()
{
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    objScope.AddChannel(NetChannel("NET001", 7, 2, 1502, 1502));
    ResultSink objSink;
    // Counted right before the registration, so the comparison at the end shows that a refused
    // link mode leaves no extra thread behind.
    const int nThreads = ThreadCount();
    QTest::ignoreMessage(QtDebugMsg, "ERROR nLinkMode: NET001 7");
    QTest::ignoreMessage(QtDebugMsg, "Creat New Port Failed. NET001");
    QVERIFY(!pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    QVERIFY(!pMgr->IsPortExist("NET001"));
    QCOMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CLOSED));
    QCOMPARE(ThreadCount(), nThreads);
}

void TestPortMgr::stopAndLaunchKeepRegistrations()
{
    // Binding to port 0 lets the system choose a free number, which the channel then gets as its
    // remote port. This real peer shows that the datagram went out.
    QUdpSocket objPeer;
    QVERIFY(objPeer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    RawLog objLog(pMgr);
    objScope.AddChannel(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), objPeer.localPort()));
    ResultSink objSink;
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));

    pMgr->StopPort("NET001");
    // Stopping takes effect in the port's thread, so the state is polled. Without this wait the
    // check for CONNECTED after the launch could be met by the state from before the stop.
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CLOSED));
    QVERIFY(pMgr->LaunchPort("NET001"));
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));

    LINK_SEND_DATA_S stBroadcast = ReadRequest(3, 6, 0, 1);
    stBroadcast.bNeedResp = 0;
    pMgr->SendData("NET001", {stBroadcast}, false);
    // The device was not registered again after the launch, so this result shows that its
    // registration outlived the stop.
    QTRY_COMPARE(objSink.lstResults.size(), 1);
    QTRY_VERIFY(objPeer.hasPendingDatagrams());
    // The whole list is compared: one frame sent, with no failure, repeat or received frame beside
    // it.
    QTRY_COMPARE(objLog.Kinds(), QList<int>({LINK_SEND_OK}));
    QCOMPARE(objLog.lstFrames.first().strPortName, QString("NET001"));
}

void TestPortMgr::changedSettingsRecreatePortAndKeepDevices()
{
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    NET_LINK_PARA_S stPara = NetChannel("NET001", 0, 2, peers::FreeTcpPort(), objServer.Port());
    objScope.AddChannel(stPara);
    ResultSink arrSinks[2];
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_SLAVE, &arrSinks[0]));
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_SLAVE, &arrSinks[1]));
    // Two devices on the channel share one port, hence a single connection.
    QTRY_COMPARE(objServer.nConnections, 1);

    // The channel becomes a TCP server: the client link goes and clients are taken.
    stPara.LinkMode = 1;
    // The new settings must be in place before the manager is told of the change, as the port is
    // made anew from them.
    objScope.AddChannel(stPara);
    pMgr->slPortParaChanged("NET001");
    QTRY_COMPARE(objServer.nDisconnections, 1);
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CONNECTING));
    QTRY_VERIFY(IsListening(stPara.LocalPortID));
    QTcpSocket objClient;
    objClient.connectToHost(QHostAddress::LocalHost, stPara.LocalPortID);
    QVERIFY(objClient.waitForConnected(3000));
    QTRY_COMPARE(pMgr->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));

    // Both devices still hear the channel.
    objClient.write(QByteArray::fromHex("0004 0000 0006 01 03 0000 0001"));
    // The request is a Modbus TCP frame: transaction 0004, protocol 0000, length 0006, then unit
    // 1, function 3, start 0 and count 1. Its transaction number arrives as nSN, 4 in both sinks.
    QTRY_COMPARE(arrSinks[0].lstResults.size(), 1);
    QTRY_COMPARE(arrSinks[1].lstResults.size(), 1);
    QCOMPARE(arrSinks[0].lstResults.first().nSN, quint16(4));
}

void TestPortMgr::requestAtTheFirstMomentReachesTheDevices()
{
    // A client that connects the moment a new slave channel listens and asks
    // at once: here it does so while the registration is still handing the
    // port to its thread, and its request still reaches the device.
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    const NET_LINK_PARA_S stPara = NetChannel("NET001", 1, 2, peers::FreeTcpPort(), 0);
    objScope.AddChannel(stPara);
    // Another server channel first, so the port thread already waits for ports.
    ResultSink objOther;
    objScope.AddChannel(NetChannel("NET002", 1, 2, peers::FreeTcpPort(), 0));
    QVERIFY(pMgr->RegDevice("NET002", PORT_WORK_SLAVE, &objOther));
    ResultSink objSlave;
    QTcpSocket objClient;
    bool bAsked = false;
    // The direct connection runs the function inside the emit, so RegDevice cannot go on until it
    // returns. A queued one would run only after the registration was over and miss the moment
    // this case is about.
    const QMetaObject::Connection objAtStart = connect(
        pMgr, &CPortMgr::siAddPortObj, pMgr,
        [&] {
            // Sleeping instead of running the event loop keeps events queued for this thread
            // undelivered meanwhile. If nothing listens within 3 s the connection fails, bAsked
            // stays false and the check after the registration reports it.
            QDeadlineTimer objUntil(3000);
            while (!IsListening(stPara.LocalPortID) && !objUntil.hasExpired())
                QThread::msleep(5);
            objClient.connectToHost(QHostAddress::LocalHost, stPara.LocalPortID);
            // The 12 bytes are a 7-byte header and 5 bytes of request. No event loop runs here, so
            // waitForBytesWritten is what hands them to the system.
            bAsked = objClient.waitForConnected(3000)
                     && objClient.write(QByteArray::fromHex("0009 0000 0006 01 03 0000 0001")) == 12
                     && objClient.waitForBytesWritten(3000);
            // The port thread takes the link and reads the request meanwhile.
            QThread::msleep(300);
        },
        Qt::DirectConnection);
    QVERIFY(pMgr->RegDevice("NET001", PORT_WORK_SLAVE, &objSlave));
    // The function refers to locals of this case and is meant for one registration only, so it is
    // taken off as soon as that is done.
    disconnect(objAtStart);
    QVERIFY(bAsked);
    QTRY_COMPARE(objSlave.lstResults.size(), 1);
    QCOMPARE(objSlave.lstResults.first().nSN, quint16(9));
}

void TestPortMgr::portThreadsComeAndGoWithChannels()
{
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    PortMgrScope objScope;
    CPortMgr *pMgr = objScope.Mgr();
    objScope.AddChannel(NetChannel("NET001", 0, 2, 0, objServer.Port()));
    const quint16 nServerPort = peers::FreeTcpPort();
    objScope.AddChannel(NetChannel("NET002", 1, 2, nServerPort, 0));
    objScope.AddChannel(NetChannel("NET003", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    // A second TCP server channel beside NET002: the two share a thread, which is why four
    // channels add only three.
    objScope.AddChannel(NetChannel("NET004", 1, 2, peers::FreeTcpPort(), 0));

    // Taken with the fixture and the scripted server already up, so that threads of their own
    // would be part of the baseline.
    const int nBaseline = SettledThreadCount();
    ResultSink arrSinks[4];
    const QStringList lstNames{"NET001", "NET002", "NET003", "NET004"};
    // Repeating shows what one round could hide: a thread left behind would keep the count above
    // the baseline.
    for (int nCycle = 0; nCycle < 25; ++nCycle) {
        for (int i = 0; i < lstNames.size(); ++i)
            QVERIFY(pMgr->RegDevice(lstNames.at(i), i == 0 ? PORT_WORK_MASTER : PORT_WORK_SLAVE, &arrSinks[i]));
        // One thread for each kind: TCP client, TCP server, UDP.
        QCOMPARE(ThreadCount(), nBaseline + 3);
        // Rounds 0, 5, 10, 15 and 20 use the channels before removing them. The others remove the
        // ports right after making them, when their threads have barely begun.
        if (nCycle % 5 == 0) {
            QTRY_COMPARE(pMgr->GetPortState("NET003"), quint16(PORT_STATE_CONNECTED));
            // The server channel's thread is a new one each time, and so is
            // what listens for it: the last one let the port number go.
            QTRY_VERIFY(IsListening(nServerPort));
            QTcpSocket objClient;
            objClient.connectToHost(QHostAddress::LocalHost, nServerPort);
            QVERIFY(objClient.waitForConnected(3000));
            QByteArray objAsk = QByteArray::fromHex("0000 0000 0006 01 03 0000 0001");
            // The sinks outlive the rounds, so each request needs a number of its own: 1, 6, 11,
            // 16 and 21. A repeated one would be found from an earlier round.
            objAsk[1] = char(nCycle + 1);
            QCOMPARE(objClient.write(objAsk), qint64(12));
            QTRY_VERIFY(arrSinks[1].FindSN(quint16(nCycle + 1)));
        }
        // Each channel has one device, so every call here removes a port; a thread shared by two
        // channels ends only after both have gone.
        for (int i = 0; i < lstNames.size(); ++i)
            pMgr->DisconnnectDev(lstNames.at(i), &arrSinks[i]);
        QTRY_COMPARE(ThreadCount(), nBaseline);
    }
    QVERIFY(pMgr->GetPortNameList().isEmpty());
    // Every link was closed with its port.
    QTRY_COMPARE(objServer.nDisconnections, objServer.nConnections);
}

void TestPortMgr::transModeOfChannelFromSettings()
{
    PortMgrScope objScope;
    NET_LINK_PARA_S stPara = NetChannel("NET001", 0, 3, 0, 502);
    objScope.AddChannel(stPara);
    // No device is registered in this case: the mode is read from the channel's settings and needs
    // no port.
    QCOMPARE(GetPortTransMode("NET001"), quint16(3));
    // An unknown channel reads as 0, which is also the number of a real mode, so the value alone
    // does not tell the two apart.
    QCOMPARE(GetPortTransMode("NET404"), quint16(0));
}

void TestPortMgr::devicesReachThePortManagerThroughTheirLink()
{
    QUdpSocket objPeer;
    QVERIFY(objPeer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    PortMgrScope objScope;
    objScope.AddChannel(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), objPeer.localPort()));
    ResultSink objSink;
    CPortLink *pLink = CPortLink::Get();
    QVERIFY(pLink->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    // Registered through the link, the port is looked up in the scope's own manager, which shows
    // that both lead to the same place.
    QVERIFY(objScope.Mgr()->IsPortExist("NET001"));
    QTRY_COMPARE(pLink->GetPortState("NET001"), quint16(PORT_STATE_CONNECTED));
    QCOMPARE(pLink->GetNextSN("NET001"), quint16(0));
    LINK_SEND_DATA_S stBroadcast = ReadRequest(0, 6, 0, 1);
    stBroadcast.bNeedResp = 0;
    pLink->SendData("NET001", {stBroadcast}, false);
    QTRY_COMPARE(objSink.lstResults.size(), 1);
    pLink->DisconnnectDev("NET001", &objSink);
    QVERIFY(!objScope.Mgr()->IsPortExist("NET001"));
}

// The guiless main gives the cases an event loop without needing a display. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestPortMgr)
#include "tst_portmgr.moc"

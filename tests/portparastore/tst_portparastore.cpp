/*
 * Checks the store of port parameters through its free functions, which work on two shared lists:
 * one of serial records and one of network channels. Each test starts with both lists empty, seeds
 * them through the setters or by appending under the shared mutex, then reads copies back by name
 * and compares fields. Channel records can be created by their setter, while serial records have
 * to be in the list before theirs accepts them. Tables drive the cases that differ only in values,
 * and the scan and address tests run against the real machine, so their expectations are derived
 * from what it reports.
 */
#include "model/portparastore.h"

#include <QSerialPortInfo>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// Sets the name and the three values the binding conflict cases vary: mode, local address and
// local port. Other fields stay as the struct constructs them, so a test that needs one sets it on
// the returned copy.
NET_LINK_PARA_S NetLink(const QString &strName, quint16 nLinkMode, const QString &strLocalIP, quint16 nLocalPort)
{
    NET_LINK_PARA_S stPara;
    stPara.Name = strName;
    stPara.LinkMode = nLinkMode;
    stPara.LocalIP = strLocalIP;
    stPara.LocalPortID = nLocalPort;
    return stPara;
}

COM_PORT_PARA_S ComPort(const QString &strName)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    return stPara;
}

// The profile reader is the only writer that appends serial records.
void AppendComPorts(const QList<COM_PORT_PARA_S> &objRecords)
{
    // Held until the function returns, so the records go in as one step for other users of this
    // mutex.
    QMutexLocker objLock(&PortCfgMutex());
    for (const COM_PORT_PARA_S &stPara : objRecords)
        GetComPortCfgs().append(stPara);
}

} // namespace

// QtTest runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot of the same name without the suffix, which then runs once for each row.
class TestPortParaStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void unlistedNetLinkOpensWithDefaults();
    void netLinkStoredUnlessItBindsTheSameUdpSocket_data();
    void netLinkStoredUnlessItBindsTheSameUdpSocket();
    void storingAListedChannelKeepsItsRemarks();
    void serialRecordsAreNeverAddedBySetter();
    void deletingByNameRemovesOnlyTheFirstRecord();
    void modeTagSkipsUnknownModes();
    void netPortNamesAreCaseSensitive_data();
    void netPortNamesAreCaseSensitive();
    void serialCodesMapToLibrarySettings_data();
    void serialCodesMapToLibrarySettings();
    void scanMarksPresentPortsAndKeepsVanishedOnes();
    void localAddressesIncludeLoopback();
};

// QtTest calls this before every test function and again before every table row. Without it, the
// NET001 stored by one row would still be listed in the next and change both the conflict result
// and the expected list size.
void TestPortParaStore::init()
{
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().clear();
    GetNetLinkCfgs().clear();
}

void TestPortParaStore::unlistedNetLinkOpensWithDefaults()
{
    NET_LINK_PARA_S stPara;
    // These values are set beforehand to tell apart what the lookup overwrites and what it leaves
    // alone: LinkMode goes from 2 to 0, while cip and Remarks come back unchanged.
    stPara.cip = "10.0.0.1";
    stPara.Remarks = "kept";
    stPara.LinkMode = 2;
    QVERIFY(GetNetLinkCfg("NET404", stPara));
    QCOMPARE(stPara.Name, QString("NET404"));
    QCOMPARE(stPara.LocalIP, QString("--"));
    QCOMPARE(stPara.DesIP, QString("127.0.0.1"));
    QCOMPARE(stPara.SessionKey, QString("--"));
    QCOMPARE(stPara.LinkMode, quint16(0));
    QCOMPARE(stPara.TransMode, quint16(2));
    QCOMPARE(stPara.CharType, quint16(0));
    QCOMPARE(stPara.LocalPortID, quint16(502));
    QCOMPARE(stPara.DesPortID, quint16(502));
    QCOMPARE(stPara.MaxAsynNum, quint16(15));
    QCOMPARE(stPara.LinkResetTime, quint32(0));
    QCOMPARE(stPara.LinkHoldTime, quint32(6000));
    QCOMPARE(stPara.mintv, quint32(5));
    QCOMPARE(stPara.cip, QString("10.0.0.1"));
    QCOMPARE(stPara.Remarks, QString("kept"));
    // Asking for an unlisted name fills the caller's struct but adds no record.
    QVERIFY(GetNetLinkCfgs().isEmpty());
}

void TestPortParaStore::netLinkStoredUnlessItBindsTheSameUdpSocket_data()
{
    QTest::addColumn<quint16>("nOldMode");
    QTest::addColumn<QString>("strOldIP");
    QTest::addColumn<QString>("strNewName");
    QTest::addColumn<quint16>("nNewMode");
    QTest::addColumn<QString>("strNewIP");
    QTest::addColumn<quint16>("nNewPort");
    QTest::addColumn<bool>("bStored");

    // The mode decides here: two channels of mode 1 may share address and port, and so may two of
    // mode 0.
    QTest::newRow("two TCP servers on one port") << quint16(1) << "--" << "NET002" << quint16(1) << "--" << quint16(502) << true;
    QTest::newRow("two TCP clients") << quint16(0) << "--" << "NET002" << quint16(0) << "--" << quint16(502) << true;
    QTest::newRow("two UDP on one address and port") << quint16(2) << "--" << "NET002" << quint16(2) << "--" << quint16(502) << false;
    QTest::newRow("UDP stored again under its own name") << quint16(2) << "--" << "NET001" << quint16(2) << "--" << quint16(502) << true;
    QTest::newRow("UDP any and a concrete address") << quint16(2) << "--" << "NET002" << quint16(2) << "127.0.0.1" << quint16(502) << true;
    QTest::newRow("UDP on another port") << quint16(2) << "--" << "NET002" << quint16(2) << "--" << quint16(503) << true;
    QTest::newRow("UDP beside a TCP server") << quint16(1) << "--" << "NET002" << quint16(2) << "--" << quint16(502) << true;
    // The first channel is on port 502 and this one on 600, yet it is refused: for a mode outside
    // the known ones, differing ports do not avoid the conflict.
    QTest::newRow("two channels of an unknown mode") << quint16(7) << "--" << "NET002" << quint16(7) << "--" << quint16(600) << false;
}

void TestPortParaStore::netLinkStoredUnlessItBindsTheSameUdpSocket()
{
    QFETCH(quint16, nOldMode);
    QFETCH(QString, strOldIP);
    QFETCH(QString, strNewName);
    QFETCH(quint16, nNewMode);
    QFETCH(QString, strNewIP);
    QFETCH(quint16, nNewPort);
    QFETCH(bool, bStored);

    // The list is empty at this point, so the first channel is accepted whatever its mode, even 7.
    // Its port is fixed at 502, which the table's new ports are measured against.
    QVERIFY(SetNetLinkCfg(NetLink("NET001", nOldMode, strOldIP, 502)));
    NET_LINK_PARA_S stNew = NetLink(strNewName, nNewMode, strNewIP, nNewPort);
    stNew.DesIP = "marker";
    QCOMPARE(SetNetLinkCfg(stNew), bStored);

    NET_LINK_PARA_S stRead;
    GetNetLinkCfg(strNewName, stRead);
    QCOMPARE(stRead.DesIP == "marker", bStored);
    // A stored NET002 makes two records. Storing NET001 again replaces the one already there, and
    // a refusal adds nothing, so both leave one.
    const int nExpected = (bStored && strNewName != "NET001") ? 2 : 1;
    QCOMPARE(GetNetLinkCfgs().size(), nExpected);
}

void TestPortParaStore::storingAListedChannelKeepsItsRemarks()
{
    NET_LINK_PARA_S stNet = NetLink("NET001", 0, "--", 0);
    stNet.Remarks = "first";
    QVERIFY(SetNetLinkCfg(stNet));
    // The second store changes two fields, but only DesIP takes effect. Remarks of a listed
    // channel change through SetNetLinkRemarks alone, so saving a configuration cannot overwrite
    // them.
    stNet.Remarks = "second";
    stNet.DesIP = "192.0.2.1";
    QVERIFY(SetNetLinkCfg(stNet));
    NET_LINK_PARA_S stRead;
    GetNetLinkCfg("NET001", stRead);
    QCOMPARE(stRead.Remarks, QString("first"));
    QCOMPARE(stRead.DesIP, QString("192.0.2.1"));
    SetNetLinkRemarks("NET001", "third");
    GetNetLinkCfg("NET001", stRead);
    QCOMPARE(stRead.Remarks, QString("third"));

    COM_PORT_PARA_S stCom = ComPort("ttyS7");
    stCom.Remarks = "panel";
    // The record has to be listed first, since SetComPortCfg updates existing serial records and
    // refuses unknown names.
    AppendComPorts({stCom});
    stCom.Remarks = "changed";
    stCom.Baund = 19200;
    QVERIFY(SetComPortCfg(stCom));
    COM_PORT_PARA_S stComRead;
    QVERIFY(GetComPortCfg("ttyS7", stComRead));
    QCOMPARE(stComRead.Remarks, QString("panel"));
    QCOMPARE(stComRead.Baund, 19200);
    SetComPortRemarks("ttyS7", "line 2");
    QVERIFY(GetComPortCfg("ttyS7", stComRead));
    QCOMPARE(stComRead.Remarks, QString("line 2"));
}

void TestPortParaStore::serialRecordsAreNeverAddedBySetter()
{
    // The expected message is announced before the call that logs it. QtTest fails the test if it
    // never arrives, so the text is checked as well as the return value.
    QTest::ignoreMessage(QtDebugMsg, "Invalid COM Port: COM9");
    QVERIFY(!SetComPortCfg(ComPort("COM9")));
    QVERIFY(GetComPortCfgs().isEmpty());
    COM_PORT_PARA_S stRead;
    QVERIFY(!GetComPortCfg("COM9", stRead));
}

void TestPortParaStore::deletingByNameRemovesOnlyTheFirstRecord()
{
    COM_PORT_PARA_S stFirst = ComPort("ttyS1");
    stFirst.Baund = 1200;
    COM_PORT_PARA_S stSecond = ComPort("ttyS1");
    stSecond.Baund = 2400;
    // Two records share a name and differ in baud rate, so the rate read back later tells which
    // one was deleted.
    AppendComPorts({stFirst, stSecond, ComPort("ttyS2")});

    QTest::ignoreMessage(QtDebugMsg, "Remove COM Cfg: ttyS1");
    DeleteComPortCfgs({"ttyS1", "ttyS404"});
    // Three records less one: the duplicate ttyS1 stays, and the unlisted ttyS404 removes nothing.
    // Reading 2400 below proves that the 1200 record, the first, was the one taken.
    QCOMPARE(GetComPortCfgs().size(), 2);
    COM_PORT_PARA_S stRead;
    QVERIFY(GetComPortCfg("ttyS1", stRead));
    QCOMPARE(stRead.Baund, 2400);

    QVERIFY(SetNetLinkCfg(NetLink("NET001", 0, "--", 0)));
    QVERIFY(DeleteNetLinkCfg("NET001"));
    QVERIFY(!DeleteNetLinkCfg("NET001"));
}

void TestPortParaStore::modeTagSkipsUnknownModes()
{
    {
        QMutexLocker objLock(&PortCfgMutex());
        // Appended directly because SetNetLinkCfg would replace the first NET001 instead of adding
        // a second. The inner block releases the mutex before the lookups, so a lock taken inside
        // them does not meet one this thread already holds.
        GetNetLinkCfgs().append(NetLink("NET001", 9, "--", 0));
        GetNetLinkCfgs().append(NetLink("NET001", 2, "--", 0));
        GetNetLinkCfgs().append(NetLink("NET002", 1, "--", 0));
    }
    // The first NET001 has the unknown mode 9 and is passed over; the second, of mode 2, gives the
    // tag. A name without any record gives an empty string.
    QCOMPARE(GetNetLinkModeTag("NET001"), QString("UU"));
    QCOMPARE(GetNetLinkModeTag("NET002"), QString("TS"));
    QCOMPARE(GetNetLinkModeTag("ttyS0"), QString());
}

void TestPortParaStore::netPortNamesAreCaseSensitive_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<bool>("bNet");
    QTest::newRow("NET001") << "NET001" << true;
    // The capitals NET may stand anywhere in the name, not just at its start.
    QTest::newRow("MyNETlink") << "MyNETlink" << true;
    QTest::newRow("net001") << "net001" << false;
    QTest::newRow("ttyUSB0") << "ttyUSB0" << false;
    QTest::newRow("device path") << "/dev/ttyUSB0" << false;
}

void TestPortParaStore::netPortNamesAreCaseSensitive()
{
    QFETCH(QString, strName);
    QFETCH(bool, bNet);
    QCOMPARE(IsNetPortName(strName), bNet);
}

void TestPortParaStore::serialCodesMapToLibrarySettings_data()
{
    QTest::addColumn<QString>("strSetting");
    QTest::addColumn<quint16>("nCode");
    QTest::addColumn<int>("nExpected");
    QTest::addColumn<QString>("strLog");

    // The stored codes are not the library's own enum values: code 1 means odd parity, which
    // QSerialPort numbers 3, and data code 0 means eight bits. Casting a code straight to the enum
    // would therefore set the wrong line parameters.
    QTest::newRow("parity none") << "parity" << quint16(0) << int(QSerialPort::NoParity) << QString();
    QTest::newRow("parity odd") << "parity" << quint16(1) << int(QSerialPort::OddParity) << QString();
    QTest::newRow("parity even") << "parity" << quint16(2) << int(QSerialPort::EvenParity) << QString();
    // An unknown code falls back to the same setting as code 0 and is logged with its number.
    QTest::newRow("parity unknown") << "parity" << quint16(5) << int(QSerialPort::NoParity) << "Invalid COM Port Parity: 5";
    QTest::newRow("stop one") << "stop" << quint16(0) << int(QSerialPort::OneStop) << QString();
    QTest::newRow("stop one and a half") << "stop" << quint16(1) << int(QSerialPort::OneAndHalfStop) << QString();
    QTest::newRow("stop two") << "stop" << quint16(2) << int(QSerialPort::TwoStop) << QString();
    QTest::newRow("stop unknown") << "stop" << quint16(5) << int(QSerialPort::OneStop) << "Invalid COM Port StopBit: 5";
    QTest::newRow("data eight") << "data" << quint16(0) << int(QSerialPort::Data8) << QString();
    QTest::newRow("data seven") << "data" << quint16(1) << int(QSerialPort::Data7) << QString();
    QTest::newRow("data unknown") << "data" << quint16(5) << int(QSerialPort::Data8) << "Invalid COM Port DataBit: 5";
    QTest::newRow("flow none") << "flow" << quint16(0) << int(QSerialPort::NoFlowControl) << QString();
    QTest::newRow("flow hardware") << "flow" << quint16(1) << int(QSerialPort::HardwareControl) << QString();
    QTest::newRow("flow software") << "flow" << quint16(2) << int(QSerialPort::SoftwareControl) << QString();
    QTest::newRow("flow unknown") << "flow" << quint16(65535) << int(QSerialPort::NoFlowControl) << "Invalid COM Port FlowCtrl: 65535";
}

void TestPortParaStore::serialCodesMapToLibrarySettings()
{
    QFETCH(QString, strSetting);
    QFETCH(quint16, nCode);
    QFETCH(int, nExpected);
    QFETCH(QString, strLog);

    // An empty text means the row expects no message; announcing one anyway would fail the row.
    if (!strLog.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, strLog.toUtf8().constData());
    int nActual = -1;
    if (strSetting == "parity")
        nActual = ToSerialParity(nCode);
    else if (strSetting == "stop")
        nActual = ToSerialStopBits(nCode);
    else if (strSetting == "data")
        nActual = ToSerialDataBits(nCode);
    else
        nActual = ToSerialFlowControl(nCode);
    QCOMPARE(nActual, nExpected);
}

void TestPortParaStore::scanMarksPresentPortsAndKeepsVanishedOnes()
{
    QTemporaryFile objDevice;
    // The file gets its name only when opened, and it exists until the object goes out of scope,
    // which covers the scan.
    QVERIFY(objDevice.open());
    COM_PORT_PARA_S stPath = ComPort(objDevice.fileName());
    COM_PORT_PARA_S stGone = ComPort("ttyGONE0");
    // Starts as present, so reading 0 afterwards shows that the scan cleared the mark. The baud
    // rate of 115200 must survive, as a vanished port keeps its settings.
    stGone.bPresent = 1;
    stGone.Baund = 115200;
    AppendComPorts({stPath, stGone, ComPort("/nonexistent/ttyX")});

    ScanSerialPorts();

    COM_PORT_PARA_S stRead;
    QVERIFY(GetComPortCfg(objDevice.fileName(), stRead));
    // A plain temporary file is no serial port the system would list, so a record named by a path
    // counts as present because that path exists.
    QCOMPARE(stRead.bPresent, quint16(1));
    QVERIFY(GetComPortCfg("ttyGONE0", stRead));
    QCOMPARE(stRead.bPresent, quint16(0));
    QCOMPARE(stRead.Baund, 115200);
    QVERIFY(GetComPortCfg("/nonexistent/ttyX", stRead));
    QCOMPARE(stRead.bPresent, quint16(0));

    // Every port the system lists now has a record; new ones get the defaults.
    const auto objPorts = QSerialPortInfo::availablePorts();
    // The three seeded records stay and each listed port adds one: with two ports on the machine
    // the list holds five, with none it holds three.
    QCOMPARE(GetComPortCfgs().size(), 3 + objPorts.size());
    for (const QSerialPortInfo &objInfo : objPorts) {
        QVERIFY(GetComPortCfg(objInfo.portName(), stRead));
        QCOMPARE(stRead.bPresent, quint16(1));
        QCOMPARE(stRead.Baund, 9600);
        QCOMPARE(stRead.BreakTime, quint32(10));
        QCOMPARE(stRead.TransMode, quint16(0));
    }
}

void TestPortParaStore::localAddressesIncludeLoopback()
{
    const QStringList objAddrs = GetLocalIPv4Addrs();
    // On failure the addresses found are printed, since they depend on the machine.
    QVERIFY2(objAddrs.contains("127.0.0.1"), qPrintable(objAddrs.join(',')));
    for (const QString &strAddr : objAddrs)
        QVERIFY(QHostAddress(strAddr).protocol() == QAbstractSocket::IPv4Protocol);
}

// Runs without a GUI, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestPortParaStore)
#include "tst_portparastore.moc"

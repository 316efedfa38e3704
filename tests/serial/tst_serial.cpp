// The serial port over socat pty pairs against independent Modbus peers:
// our RTU master against libmodbus and pymodbus servers, our ASCII master
// against pymodbus's ASCII framer, our slave answering libmodbus and mbpoll
// masters, a line that vanishes or never existed, and bad bytes on the line.

#include "comm/modbuscodec.h"
#include "comm/portcom.h"
#include "model/portparastore.h"
#include "support/buildtree.h"
#include "support/linkrecords.h"
#include "support/peerprocess.h"
#include "support/socatpair.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QVector>
#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing mistake yields other
// bytes instead of an error.
QByteArray Hex(const char *szHex)
{
    return QByteArray::fromHex(szHex);
}

// Must run before the port's StartWork, which goes to Fault for a device without stored settings.
// Entries are only appended here; init() empties the list again.
void StoreComPort(const QString &strName, quint16 nTransMode = 0, quint16 nCharType = 0)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    stPara.TransMode = nTransMode;
    stPara.CharType = nCharType;
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().append(stPara);
}

LINK_SEND_DATA_S Request(quint8 nFuncCode, const QByteArray &objData, quint32 nTimeout = 1000)
{
    // Shared by all tests in the process, so consecutive requests carry different numbers,
    // beginning with 1. Results are matched to their requests by this number.
    static quint16 s_nSN = 0;
    return UnitRequest(++s_nSN, nFuncCode, objData, nTimeout);
}

// One exchange of the master sequence run against every peer.
struct MasterStep
{
    // Names the step in the failure message.
    const char *szWhat;
    LINK_SEND_DATA_S stRequest;
    LINK_PROC_ERR_EN enResult;
    // Expected payload after the function code, without unit or check bytes. Reading registers 2
    // to 4 gives 06 0014 001E 0028: six bytes holding 20, 30 and 40.
    QByteArray objData;
};

// Both peers serve holding register i = 10 * i, input register i = 1000 + i,
// discrete input i = i % 2 and 64 coils cleared, from address 0.
QVector<MasterStep> MasterSequence()
{
    // One byte per coil. The length is given because the zeros would end a C string, and
    // fromRawData does not copy, which is fine for a literal that lives as long as the program.
    const QByteArray objCoils = QByteArray::fromRawData("\1\0\1\1\0\0\1\1\1\0", 10);
    // The order matters, as the read-backs depend on earlier writes. "read coils" sees coil 3 from
    // the single write plus coils 5 to 14 from the block: 3, 5 and 7 make A8, and 8, 11, 12 and 13
    // make 39.
    return {
        {"read holding registers", Request(3, BuildReadRequestData(2, 3)), LINK_RECV_OK, Hex("060014001E0028")},
        {"write registers", Request(16, BuildWriteRequestData(16, 10, Hex("006F00DE"), 0)), LINK_RECV_OK,
         Hex("000A0002")},
        {"read them back", Request(3, BuildReadRequestData(10, 2)), LINK_RECV_OK, Hex("04006F00DE")},
        {"write one register", Request(6, BuildWriteRequestData(6, 1, Hex("1234"), 0)), LINK_RECV_OK,
         Hex("00011234")},
        {"read it back", Request(3, BuildReadRequestData(1, 1)), LINK_RECV_OK, Hex("021234")},
        {"write one coil", Request(5, BuildWriteRequestData(5, 3, Hex("01"), 0)), LINK_RECV_OK, Hex("0003FF00")},
        {"write coils", Request(15, BuildWriteRequestData(15, 5, objCoils, 0)), LINK_RECV_OK, Hex("0005000A")},
        {"read coils", Request(1, BuildReadRequestData(0, 16)), LINK_RECV_OK, Hex("02A839")},
        {"read discrete inputs", Request(2, BuildReadRequestData(0, 4)), LINK_RECV_OK, Hex("010A")},
        {"read input registers", Request(4, BuildReadRequestData(0, 2)), LINK_RECV_OK, Hex("0403E803E9")},
        {"read past the map", Request(3, BuildReadRequestData(100, 1)), LINK_RECV_ERR_REPLY, Hex("02")},
    };
}

// Stands in for a simulated slave device: answers unit 1 from 64 holding
// registers and 64 coils, queued back to the port as the devices do.
class SlaveResponder : public QObject
{
public:
    explicit SlaveResponder(CPortBase *pPort) : m_pPort(pPort)
    {
        for (int i = 0; i < m_objRegs.size(); ++i)
            m_objRegs[i] = quint16(10 * i);
        // Queued, so Answer runs from the event loop after the port's emission has returned, not
        // nested inside its receive handling. The test therefore has to keep the event loop
        // running while a client waits.
        connect(pPort, &CPortBase::siRecvData, this, &SlaveResponder::Answer, Qt::QueuedConnection);
    }

    // Public so that a test can check what a client's writes left behind.
    QVector<quint16> m_objRegs = QVector<quint16>(64);
    QVector<bool> m_objCoils = QVector<bool>(64);

private:
    void Answer(const QString &, const LINK_RECV_DATA_S &stRequest)
    {
        // Requests for other units stay unanswered, as on a shared line. Four bytes are the least
        // that holds the two 16-bit fields read below.
        if (stRequest.nAddr != 1 || stRequest.objData.size() < 4)
            return;
        const quint16 nStart = Field16(stRequest.objData, 0);
        const quint16 nSecond = Field16(stRequest.objData, 2);
        LINK_SEND_DATA_S stAnswer = AnswerTo(stRequest);
        const bool bSingle = stRequest.nFuncCode == 5 || stRequest.nFuncCode == 6;
        // For codes 5 and 6 the second field is the value, not a quantity. Writing 4660 to
        // register 1 would otherwise count as 4660 registers and be refused by the range check.
        const int nCount = bSingle ? 1 : nSecond;
        const bool bBits = stRequest.nFuncCode == 1 || stRequest.nFuncCode == 5 || stRequest.nFuncCode == 15;
        // The sum is computed as int, so a start near 65535 cannot wrap around to a small number.
        // Reading one register at 100 gives 101, beyond 64, and is answered with code 0x83 and
        // exception 2.
        if (nStart + nCount > 64) {
            stAnswer.nFuncCode |= 0x80;
            stAnswer.objData = Hex("02");
        } else {
            stAnswer.objData = Apply(stRequest.nFuncCode, nStart, nCount, stRequest.objData, bBits);
        }
        m_pPort->AddSendData({stAnswer}, false);
    }

    // Carries out the request and returns the payload that follows the function code. The caller
    // has already made sure that nStart + nCount stays within the 64 entries, so the accesses here
    // do not check it again.
    QByteArray Apply(quint8 nFuncCode, quint16 nStart, int nCount, const QByteArray &objData, bool bBits)
    {
        QByteArray objAnswer;
        switch (nFuncCode) {
        case 1:
            objAnswer.append(char(BitCountToByteCount(quint16(nCount))));
            // Starts with all bits cleared, so the loop only has to set those of coils that are
            // on.
            objAnswer.append(QByteArray(BitCountToByteCount(quint16(nCount)), '\0'));
            for (int i = 0; i < nCount; ++i) {
                // The first coil goes to the lowest bit of the first data byte; index 0 holds the
                // byte count, hence the 1 +. With a start of 0, coil 11 becomes bit 3 of byte 2.
                if (m_objCoils.at(nStart + i))
                    objAnswer[1 + i / 8] = char(objAnswer.at(1 + i / 8) | (1 << (i % 8)));
            }
            return objAnswer;
        case 3:
            objAnswer.append(char(2 * nCount));
            // High byte first; the cast to char keeps the low eight bits. Register value 4660 is
            // sent as 12 34.
            for (int i = 0; i < nCount; ++i)
                objAnswer.append(char(m_objRegs.at(nStart + i) >> 8)).append(char(m_objRegs.at(nStart + i)));
            return objAnswer;
        case 5:
            // The master sends FF00 for on and 0000 for off, so the first value byte decides.
            m_objCoils[nStart] = objData.at(2) != 0;
            // A write is acknowledged by echoing its first four bytes: address and value here,
            // start and quantity for codes 15 and 16.
            return objData.left(4);
        case 6:
            m_objRegs[nStart] = Field16(objData, 2);
            return objData.left(4);
        case 15:
        case 16:
            // The values begin at offset 5, after the start, the quantity and one byte count.
            // Coils are unpacked lowest bit first, the mirror image of the packing for code 1.
            for (int i = 0; i < nCount; ++i) {
                if (bBits)
                    m_objCoils[nStart + i] = (quint8(objData.at(5 + i / 8)) >> (i % 8)) & 1;
                else
                    m_objRegs[nStart + i] = Field16(objData, 5 + 2 * i);
            }
            return objData.left(4);
        default:
            return QByteArray();
        }
    }

    // Not owned. The tests declare the responder after the SerialLine, so it is destroyed and
    // disconnected before the port goes.
    CPortBase *m_pPort;
};

// A pty pair with our port opened on its A end.
struct SerialLine
{
    // The steps depend on each other: the pair has to run before its path is known, the settings
    // must be stored before the port starts, and the spies are attached before StartWork so that
    // they miss no signal.
    bool Open(quint16 nWorkMode, quint16 nTransMode = 0, quint16 nCharType = 0)
    {
        if (!objPair.start()) {
            strError = objPair.lastError();
            return false;
        }
        StoreComPort(objPair.pathA(), nTransMode, nCharType);
        pPort.reset(new CPortCOM(objPair.pathA(), nWorkMode));
        pResults.reset(new QSignalSpy(pPort.get(), &CPortBase::siRecvData));
        pRaw.reset(new QSignalSpy(pPort.get(), &CPortBase::siRecvDataRaw));
        pPort->StartWork();
        // Set before the state is looked at, so it is there for the caller's message on failure.
        // It stays set after success too and means something only when Open returns false.
        strError = "the port did not open";
        return pPort->GetState() == PORT_STATE_CONNECTED;
    }

    // Sends one request and waits for its result.
    bool Exchange(const LINK_SEND_DATA_S &stRequest, LINK_RECV_DATA_S &stResult)
    {
        // The spy keeps results of earlier exchanges, so the new one is found at the old size, not
        // at the front.
        const int nBefore = pResults->size();
        pPort->AddSendData({stRequest}, false);
        // Waits 3 seconds longer than the request's own timeout, so that a timeout reported by the
        // port is seen as a result. With the default of 1000 ms the limit is 4000 ms. The wait
        // also runs the event loop the port depends on.
        if (!QTest::qWaitFor([&] { return pResults->size() > nBefore; }, int(stRequest.nTimeout) + 3000))
            return false;
        stResult = pResults->at(nBefore).at(1).value<LINK_RECV_DATA_S>();
        return true;
    }

    // Declared first and so destroyed last: the spies go first, then the port, and only then the
    // line under it, which keeps teardown from looking like a vanished device.
    SocatPair objPair;
    std::unique_ptr<CPortCOM> pPort;
    std::unique_ptr<QSignalSpy> pResults;
    std::unique_ptr<QSignalSpy> pRaw;
    QString strError;
};

// strPeer is either "libmodbus" or the framer name handed on to the pymodbus script, "rtu" or
// "ascii".
bool StartServerPeer(PeerProcess &objPeer, const QString &strPeer, const QString &strDevice)
{
    // A predicate, not a flag: it looks for READY in what the peer has printed so far, so that
    // requests need not race the server's start-up.
    const auto bReady = [&objPeer] { return objPeer.output().contains("READY"); };
    if (strPeer == "libmodbus")
        return objPeer.start(buildtree::ModbusRtuPeer(), {"server", strDevice, "1"}, bReady);
    return objPeer.start(peers::Python(),
                         {peers::Script("pymodbus_serial_server.py"), "--port", strDevice, "--framer", strPeer},
                         bReady);
}

} // namespace

// Each test makes its own port. What they share is the settings list, emptied by init() before
// each row, and the counter behind Request().
class TestSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void masterTalksToServerPeers_data();
    void masterTalksToServerPeers();
    void slaveAnswersLibmodbusClient();
    void slaveAnswersMbpoll();
    void masterCopesWithBadBytesOnTheLine_data();
    void masterCopesWithBadBytesOnTheLine();
    void unknownSettingCodesFallBackToDefaults_data();
    void unknownSettingCodesFallBackToDefaults();
    void vanishedLineGoesToFault();
    void portThatCannotOpenGoesToFault_data();
    void portThatCannotOpenGoesToFault();
    void lineErrorsNeverLiftFault();
    void serialMasterAlwaysPausesBetweenExchanges_data();
    void serialMasterAlwaysPausesBetweenExchanges();
};

void TestSerial::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to the meta-type system, and
    // most tests here read their results from a spy.
    RegisterRuntimeMetaTypes();
}

void TestSerial::init()
{
    // The list is global and the tests only append to it. Leftovers would let a later row find
    // settings stored by an earlier one.
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().clear();
}

void TestSerial::masterTalksToServerPeers_data()
{
    // Besides choosing the peer, this value must agree with nTransMode: "ascii" goes with 1, the
    // two RTU peers with 0.
    QTest::addColumn<QString>("strPeer");
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<quint16>("nCharType");
    QTest::newRow("RTU against libmodbus") << "libmodbus" << quint16(0) << quint16(0);
    QTest::newRow("RTU against pymodbus") << "rtu" << quint16(0) << quint16(0);
    QTest::newRow("ASCII upper case against pymodbus") << "ascii" << quint16(1) << quint16(0);
    QTest::newRow("ASCII lower case against pymodbus") << "ascii" << quint16(1) << quint16(1);
}

void TestSerial::masterTalksToServerPeers()
{
    QFETCH(QString, strPeer);
    QFETCH(quint16, nTransMode);
    QFETCH(quint16, nCharType);

    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_MASTER, nTransMode, nCharType), qPrintable(objLine.strError));
    // Started after the line, because the path of the B end comes from the running pair.
    PeerProcess objPeer;
    QVERIFY2(StartServerPeer(objPeer, strPeer, objLine.objPair.pathB()), qPrintable(objPeer.lastError()));

    // All steps run against one server process, since later steps read what earlier ones wrote.
    for (const MasterStep &stStep : MasterSequence()) {
        LINK_RECV_DATA_S stResult;
        QVERIFY2(objLine.Exchange(stStep.stRequest, stResult), stStep.szWhat);
        QVERIFY2(stResult.enResult == stStep.enResult,
                 qPrintable(QString("%1: result %2").arg(stStep.szWhat).arg(stResult.enResult)));
        QVERIFY2(stResult.objData == stStep.objData,
                 qPrintable(QString("%1: %2").arg(stStep.szWhat, QString(stResult.objData.toHex()))));
        QCOMPARE(stResult.nSN, stStep.stRequest.nSN);
    }
    if (nCharType != 0) {
        // The frames on the line really were lower case.
        const QByteArray objFirst = objLine.pRaw->first().at(4).toByteArray();
        // The comparison has letters to work on: the first request ends in check byte F7, and its
        // reply contains 001E.
        QCOMPARE(objFirst, objFirst.toLower());
    }
}

void TestSerial::slaveAnswersLibmodbusClient()
{
    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_SLAVE), qPrintable(objLine.strError));
    // Created before the client starts, so that the first request already finds someone to answer
    // it.
    SlaveResponder objSlave(objLine.pPort.get());

    PeerProcess objClient;
    // The client gets its whole script as arguments, and each command prints one line. The port
    // and the responder work in this thread, so they answer while waitForEnd below is waiting.
    QVERIFY2(objClient.start(buildtree::ModbusRtuPeer(),
                             {"client", objLine.objPair.pathB(), "1", "w16:10:111,222", "r3:10:2", "w6:1:4660",
                              "r3:0:3", "w5:3:1", "w15:5:1,0,1,1,0,0,1,1,1,0", "r1:0:16", "r3:100:1"}),
             qPrintable(objClient.lastError()));
    QVERIFY2(objClient.waitForEnd(20000), qPrintable(objClient.lastError()));

    const QList<QByteArray> objLines = objClient.output().trimmed().split('\n');
    // Register 1 shows the written 4660 while 0 and 2 keep their initial 0 and 20. The coil line
    // has coil 3 from w5 and coils 5 to 14 from w15. The last read lies outside the 64 registers.
    const QList<QByteArray> objExpected{"OK", "OK 111 222", "OK", "OK 0 4660 20", "OK", "OK",
                                        "OK 0 0 0 1 0 1 0 1 1 0 0 1 1 1 0 0", "EXC 2"};
    QCOMPARE(objLines, objExpected);
    QCOMPARE(objSlave.m_objRegs.at(11), quint16(222));

    // Slave requests on a serial line are numbered in arrival order.
    QCOMPARE(objLine.pResults->size(), objExpected.size());
    // Numbering starts at 0, so the eighth request carries 7. The refused read is counted like the
    // others.
    for (int i = 0; i < objLine.pResults->size(); ++i)
        QCOMPARE(objLine.pResults->at(i).at(1).value<LINK_RECV_DATA_S>().nSN, quint16(i));
}

void TestSerial::slaveAnswersMbpoll()
{
    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_SLAVE), qPrintable(objLine.strError));
    SlaveResponder objSlave(objLine.pPort.get());
    // With -0 mbpoll counts references from zero, so -r 20 is m_objRegs[20]. With -1 it polls once
    // and exits; otherwise the reading run would not end before its wait does.
    const QStringList objLineArgs{"-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-0", "-1", "-o", "2"};

    PeerProcess objWrite;
    QVERIFY(objWrite.start("mbpoll", objLineArgs + QStringList{"-t", "4", "-r", "20", objLine.objPair.pathB(),
                                                                 "77", "88"}));
    QVERIFY2(objWrite.waitForEnd(10000), qPrintable(objWrite.lastError()));
    QVERIFY2(objWrite.process().exitCode() == 0, objWrite.output().constData());
    QCOMPARE(objSlave.m_objRegs.at(20), quint16(77));
    QCOMPARE(objSlave.m_objRegs.at(21), quint16(88));

    PeerProcess objRead;
    // Reads one register below the two written ones: 19 must still hold its initial 190, which
    // shows that the write did not begin one address too early.
    QVERIFY(objRead.start("mbpoll", objLineArgs + QStringList{"-t", "4", "-r", "19", "-c", "3",
                                                                objLine.objPair.pathB()}));
    QVERIFY2(objRead.waitForEnd(10000), qPrintable(objRead.lastError()));
    const QByteArray objOut = objRead.output();
    QVERIFY2(objOut.contains("[19]: \t190") && objOut.contains("[20]: \t77") && objOut.contains("[21]: \t88"),
             objOut.constData());
}

void TestSerial::masterCopesWithBadBytesOnTheLine_data()
{
    // Each entry is written separately, with a pause after it, so the split into entries decides
    // where the line falls silent.
    QTest::addColumn<QList<QByteArray>>("objWrites");
    // The number of the expected LINK_PROC_ERR_EN value. In these rows 2 is an accepted reply, 5 a
    // timeout, 6 a frame that does not fit the request and 7 a wrong CRC.
    QTest::addColumn<int>("nResult");

    // The line's silences cut the reply at 9600 baud: noise glued to it, or
    // a pause of 20 ms (17 characters) inside it, make it no reply, and the
    // request times out.
    const QByteArray objReply = Hex("010302002A399B");
    // The good reply is unit 1, code 3, two data bytes, value 002A and the CRC 399B. The other
    // rows spoil one aspect of it each, apart from the one that is noise only.
    QTest::newRow("junk glued to the reply") << QList<QByteArray>{Hex("FF00") + objReply} << 5;
    QTest::newRow("reply in two writes 20 ms apart") << QList<QByteArray>{objReply.left(3), objReply.mid(3)} << 5;
    QTest::newRow("reply in one write") << QList<QByteArray>{objReply} << 2;
    QTest::newRow("truncated reply") << QList<QByteArray>{objReply.left(4)} << 5;
    QTest::newRow("wrong CRC") << QList<QByteArray>{Hex("010302002A399C")} << 7;
    QTest::newRow("wrong unit") << QList<QByteArray>{Hex("020302002A7D9B")} << 6;
    QTest::newRow("wrong function code") << QList<QByteArray>{Hex("010402002A38EF")} << 6;
    // One register takes two data bytes, but the count here says 4 while only 002A follows.
    QTest::newRow("byte count not the quantity's") << QList<QByteArray>{Hex("010304002AD99A")} << 6;
    QTest::newRow("noise only") << QList<QByteArray>{Hex("00FF00FF00FF00FF00")} << 5;
}

void TestSerial::masterCopesWithBadBytesOnTheLine()
{
    QFETCH(QList<QByteArray>, objWrites);
    QFETCH(int, nResult);

    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_MASTER), qPrintable(objLine.strError));
    // The far end is played by hand.
    QSerialPort objFar(objLine.objPair.pathB());
    QVERIFY2(objFar.open(QIODevice::ReadWrite), qPrintable(objFar.errorString()));

    // A timeout of 300 ms instead of the default 1000 keeps the rows that end in a timeout short.
    objLine.pPort->AddSendData({Request(3, BuildReadRequestData(0, 1), 300)}, false);
    // An RTU read request has eight bytes: unit, code, two for the start, two for the quantity and
    // two for the CRC. Waiting for all of them keeps readAll from returning a partial frame.
    QTRY_COMPARE(objFar.bytesAvailable(), qint64(8));
    QCOMPARE(objFar.readAll(), Hex("010300000001840A"));
    for (const QByteArray &objWrite : objWrites) {
        objFar.write(objWrite);
        // QSerialPort buffers writes. Without pushing the bytes out here, two entries could leave
        // together and the pause between them would be lost.
        QVERIFY(objFar.waitForBytesWritten(1000));
        QTest::qWait(20);
    }
    // Retries for up to five seconds by default, well beyond the 300 ms after which the request
    // gives up.
    QTRY_COMPARE(objLine.pResults->size(), 1);
    QCOMPARE(int(objLine.pResults->first().at(1).value<LINK_RECV_DATA_S>().enResult), nResult);
}

void TestSerial::unknownSettingCodesFallBackToDefaults_data()
{
    QTest::addColumn<QString>("strField");
    QTest::addColumn<QString>("strLog");
    QTest::newRow("parity") << "Parity" << "Invalid COM Port Parity: 5";
    QTest::newRow("stop bits") << "StopBit" << "Invalid COM Port StopBit: 5";
    QTest::newRow("data bits") << "DataBit" << "Invalid COM Port DataBit: 5";
    QTest::newRow("flow control") << "FlowCtrl" << "Invalid COM Port FlowCtrl: 5";
}

void TestSerial::unknownSettingCodesFallBackToDefaults()
{
    QFETCH(QString, strField);
    QFETCH(QString, strLog);

    SocatPair objPair;
    QVERIFY2(objPair.start(), qPrintable(objPair.lastError()));
    COM_PORT_PARA_S stPara;
    stPara.Name = objPair.pathA();
    // Points at the one setting the row spoils, so the other three keep their defaults. A name
    // that matches none of the first three selects FlowCtrl.
    quint16 *pField = strField == "Parity" ? &stPara.Parity
                      : strField == "StopBit" ? &stPara.StopBit
                      : strField == "DataBit" ? &stPara.DataBit
                                              : &stPara.FlowCtrl;
    *pField = 5;
    {
        // The enclosing braces release the mutex before the port starts; holding it longer could
        // deadlock with code that takes it while opening.
        QMutexLocker objLock(&PortCfgMutex());
        GetComPortCfgs().append(stPara);
    }
    PeerProcess objPeer;
    QVERIFY2(StartServerPeer(objPeer, "libmodbus", objPair.pathB()), qPrintable(objPeer.lastError()));

    CPortCOM objPort(objPair.pathA(), PORT_WORK_MASTER);
    QSignalSpy objResults(&objPort, &CPortBase::siRecvData);
    // Also a check: QtTest fails the test if an announced message never appears. It has to be
    // announced before StartWork, which logs it.
    QTest::ignoreMessage(QtDebugMsg, strLog.toUtf8().constData());
    objPort.StartWork();
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CONNECTED));

    // The line runs 8N1 without flow control, as the peer does.
    objPort.AddSendData({Request(3, BuildReadRequestData(1, 1))}, false);
    QTRY_COMPARE(objResults.size(), 1);
    QCOMPARE(objResults.first().at(1).value<LINK_RECV_DATA_S>().enResult, LINK_RECV_OK);
}

void TestSerial::vanishedLineGoesToFault()
{
    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_MASTER), qPrintable(objLine.strError));
    // Attached after Open, so the states passed through while connecting are not counted and the
    // one expected below is the change to Fault.
    QSignalSpy objStates(objLine.pPort.get(), &CPortBase::siPortState);

    QTest::ignoreMessage(QtDebugMsg, qPrintable("Port Disapear! " + objLine.objPair.pathA()));
    objLine.objPair.stop();
    QTRY_COMPARE(objLine.pPort->GetState(), quint16(PORT_STATE_FAULT));
    QCOMPARE(objStates.size(), 1);

    // Nothing is sent while the port is in Fault, and nothing waits for later.
    objLine.pPort->AddSendData({Request(3, BuildReadRequestData(0, 1))}, false);
    QVERIFY(objLine.pPort->IsSendQueueEmpty());
    QCOMPARE(objLine.pResults->size(), 0);

    // The line coming back does not reopen the port; restarting the channel does.
    QVERIFY2(objLine.objPair.start(), qPrintable(objLine.objPair.lastError()));
    // Leaves the port time in which an unwanted reopening would show.
    QTest::qWait(200);
    QCOMPARE(objLine.pPort->GetState(), quint16(PORT_STATE_FAULT));
    // The port still has the name it was built with, so this works only because the restarted pair
    // offers its A end under the same path.
    objLine.pPort->StartWork();
    QCOMPARE(objLine.pPort->GetState(), quint16(PORT_STATE_CONNECTED));
}

void TestSerial::portThatCannotOpenGoesToFault_data()
{
    // The case decides both which name is opened and whether settings are stored for it.
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<QString>("strLogPattern");
    QTest::newRow("no such device path") << "path" << "^Port Open Failed by Invalid Port: /nonexistent/ttyX$";
    QTest::newRow("no such listed port") << "name" << "^Port Open Failed by Invalid Port: ttyNOPE9$";
    QTest::newRow("device without settings") << "nosettings" << "^ERROR: COM Port Para Get Failed: /";
    QTest::newRow("file that is not a terminal") << "file" << "^ERROR: Port Open Failed: /.+ .+";
}

void TestSerial::portThatCannotOpenGoesToFault()
{
    QFETCH(QString, strCase);
    QFETCH(QString, strLogPattern);

    // An existing file that is no serial device. It lives until the end of the test, so its path
    // stays valid while the port tries it.
    QTemporaryFile objFile;
    QVERIFY(objFile.open());
    QString strName = strCase == "path" ? QString("/nonexistent/ttyX") : QString("ttyNOPE9");
    if (strCase == "nosettings" || strCase == "file")
        strName = objFile.fileName();
    // Three of the four cases have settings, so their failure must come from the name or the
    // device. "nosettings" and "file" open the same kind of path and differ only here.
    if (strCase != "nosettings")
        StoreComPort(strName);

    CPortCOM objPort(strName, PORT_WORK_MASTER);
    QSignalSpy objStates(&objPort, &CPortBase::siPortState);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(strLogPattern));
    objPort.StartWork();
    // Exactly two changes, Connecting and then Fault, both already recorded when StartWork
    // returns.
    QCOMPARE(objStates.size(), 2);
    QCOMPARE(objStates.at(0).at(1).value<quint16>(), quint16(PORT_STATE_CONNECTING));
    QCOMPARE(objStates.at(1).at(1).value<quint16>(), quint16(PORT_STATE_FAULT));
    QVERIFY(!objPort.WriteBytes(Hex("00")));
}

void TestSerial::lineErrorsNeverLiftFault()
{
    SerialLine objLine;
    QVERIFY2(objLine.Open(PORT_WORK_MASTER), qPrintable(objLine.strError));
    CPortCOM &objPort = *objLine.pPort;

    // The slot is called directly, so that errors can be fed in while the pty itself stays
    // healthy.
    objPort.slCOMError(QSerialPort::ParityError);
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CONNECTED));
    // A resource error of a device that is still there changes nothing.
    objPort.slCOMError(QSerialPort::ResourceError);
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CONNECTED));

    // Fault is forced on a working line. If the state changed back, it could only be the slot's
    // doing, not a lost or returning device.
    objPort.SetState(PORT_STATE_FAULT);
    objPort.slCOMError(QSerialPort::NoError);
    objPort.slCOMError(QSerialPort::ReadError);
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_FAULT));

    // Only a restart of the channel brings it back.
    objPort.StartWork();
    QCOMPARE(objPort.GetState(), quint16(PORT_STATE_CONNECTED));
}

void TestSerial::serialMasterAlwaysPausesBetweenExchanges_data()
{
    QTest::addColumn<quint16>("nWorkMode");
    QTest::addColumn<quint32>("nInterval");
    // The interval expected on the request when it comes off the queue. A master raises anything
    // below 5 ms to 5, so 3 becomes 5 and 20 stays; a slave keeps its 0.
    QTest::addColumn<quint32>("nTaken");
    QTest::newRow("master, no interval") << quint16(PORT_WORK_MASTER) << quint32(0) << quint32(5);
    QTest::newRow("master, 3 ms") << quint16(PORT_WORK_MASTER) << quint32(3) << quint32(5);
    QTest::newRow("master, 20 ms") << quint16(PORT_WORK_MASTER) << quint32(20) << quint32(20);
    QTest::newRow("slave answer without delay") << quint16(PORT_WORK_SLAVE) << quint32(0) << quint32(0);
}

void TestSerial::serialMasterAlwaysPausesBetweenExchanges()
{
    QFETCH(quint16, nWorkMode);
    QFETCH(quint32, nInterval);
    QFETCH(quint32, nTaken);

    // The port is never started, so the name need not belong to a real device.
    CPortCOM objPort("ttyNOPE9", nWorkMode);
    LINK_SEND_DATA_S stData = Request(3, BuildReadRequestData(0, 1));
    stData.nIntervalTime = nInterval;
    // Without its send step the queue keeps the request for the take below.
    objPort.blockSignals(true);
    objPort.AddSendData({stData}, false);
    LINK_SEND_DATA_S stTaken;
    // The interval is checked on the taken copy, so the test holds whether it is raised on adding
    // or on taking.
    QVERIFY(objPort.TakeSendData(stTaken));
    QCOMPARE(stTaken.nIntervalTime, nTaken);
}

// Starts a QCoreApplication instead of a GUI one, so the tests need no display but still have the
// event loop that ports and queued signals rely on.
QTEST_GUILESS_MAIN(TestSerial)
#include "tst_serial.moc"

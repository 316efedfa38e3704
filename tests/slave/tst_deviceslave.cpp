/*
 * Drives the Modbus slave device without a real port: a request is built as a port would hand it
 * on, given straight to the slave, and the answer is taken from a fake link that keeps what was
 * sent. Tests write the device, its options and its points to the project stores, build the slave
 * on them, then check the answer, the stored values and the signals. The data rows hold requests
 * and answers as hex, without unit or checksum. Project, value store, system parameters and clock
 * are shared by the process, so they are set back around each test. A recording device stands in
 * for the bound one where the slave is bound.
 */
#include "app/clock.h"
#include "app/syspara.h"
#include "app/utility.h"
#include "comm/modbuscodec.h"
#include "comm/portbase.h"
#include "device/deviceregistry.h"
#include "device/deviceslave.h"
#include "device/realvaluestore.h"
#include "device/simulation.h"
#include "device/slaveanswertable.h"
#include "device/slavereportbox.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "store/storefixture.h"
#include "support/fakeportlink.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

CRealValueStore *Store()
{
    return CRealValueStore::GetInstance();
}

// fromHex skips characters that are not hex digits, so the data rows may hold blanks to set off
// their parts: "0200 09" gives the bytes 02 00 09.
QByteArray Hex(const char *pHex)
{
    return QByteArray::fromHex(pHex);
}

// objData is what follows the function code. The defaults are checked again later: 77 must come
// back as the number of a relayed gateway answer, and the time 1234 as the time of a curve value.
LINK_RECV_DATA_S Request(quint8 nUnit, quint8 nFuncCode, const QByteArray &objData, quint16 nSN = 77)
{
    LINK_RECV_DATA_S stReq;
    stReq.nSN = nSN;
    stReq.nAddr = nUnit;
    stReq.nFuncCode = nFuncCode;
    stReq.nTime = 1234;
    stReq.enResult = LINK_RECV_OK;
    stReq.objData = objData;
    return stReq;
}

// An answer as "fc data" in hex, or "none".
QString AnswerText(const QList<LINK_SEND_DATA_S> &lstSent)
{
    // Silence and an exception are different results, so silence has its own word and cannot be
    // mistaken for an empty answer.
    if (lstSent.isEmpty())
        return "none";
    // Only the first answer is turned into text. Tests that care about the number of answers check
    // the size of the list themselves.
    const LINK_SEND_DATA_S &stAnswer = lstSent.first();
    // Function code 0x83 with the data byte 02 becomes "83 02": the code is padded to two digits
    // and the data follows without blanks.
    return QString("%1 %2").arg(stAnswer.nFuncCode, 2, 16, QLatin1Char('0')).arg(QString(stAnswer.objData.toHex()));
}

// Builds a data point whose width follows from its block: coils and discrete inputs have 1 bit,
// registers 16 bits each, so nSize 2 makes a 32-bit point over two addresses.
DEVICE_DATA_PARA_S Point(quint16 nBlock, quint16 nAddr, const QString &strFixed, quint16 nSize = 1)
{
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(nBlock, nAddr, nSize, 0, IsBitBlock(nBlock) ? 1 : 16 * nSize);
    // Registers are shown as plain decimal numbers. With word order 0 the high word comes first:
    // 65538 is 0x00010002 and is served as 0001 at the point's address and 0002 at the next one.
    if (!IsBitBlock(nBlock)) {
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.WordOder = 0;
    }
    // With no simulation chosen this text is the value the slave serves until somebody writes. The
    // simulation tests use the same field as the first coefficient.
    stPoint.VALUE.Coef_a = strFixed;
    return stPoint;
}

// A device standing in for the bound device of a gateway or a merged
// address space: it records forwarded requests and writes.
class BoundDevice : public CDeviceBase
{
public:
    using CDeviceBase::CDeviceBase;

    // The slave passes function code and data as one array. The number given back in nSN is the
    // one a later ProcForwardResp must name to reach the waiting request.
    bool SendRawRequest(quint32 nSrcDeviceID, const QByteArray &objRequest, quint16 &nSN) override
    {
        lstRaw.append(objRequest);
        nLastSource = nSrcDeviceID;
        // A number is handed out even when the request is refused, so the return value alone tells
        // the slave whether to expect a response.
        nSN = nNextSN++;
        return bAccept;
    }
    // Values of successive calls gather in one list, so tests count writes over the whole test.
    // Nothing goes to the value store, which is why the bound device's stored values stay the same
    // after a write.
    QString WriteData(const DTL_DATA_VALUE &objValues) override
    {
        lstWrites += objValues;
        return QLatin1String(RESULT_OK);
    }

    // Set to false, the device refuses forwarded requests, and the slave has to answer with
    // exception 4.
    bool bAccept = true;
    // Differs from the 77 of Request, so a test can tell the number of the forwarded request from
    // the number of the master's request.
    quint16 nNextSN = 40;
    quint32 nLastSource = 0;
    QList<QByteArray> lstRaw;
    DTL_DATA_VALUE lstWrites;
};

// The slave with its forwarded requests in reach.
class SlaveUnderTest : public CDeviceSlave
{
public:
    using CDeviceSlave::CDeviceSlave;
    using CDeviceSlave::objFwdReqList;
};

// Binds the slave to another device: 1 gateway, 2 merged address space.
void BindSlave(quint32 nSlaveID, quint16 nBindMode, quint32 nBoundID)
{
    // The settings are read, changed and written back, so that the other fields keep what earlier
    // steps of the test put there.
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.BindMode = nBindMode;
    stCfg.BindDeviceID = nBoundID;
    SetDeviceCfg(stCfg);
}

// The slave serves the addresses between its sparse points as 0.
void ReadUnmappedAsZero(quint32 nSlaveID)
{
    // Used before the slave is built, or on a running slave followed by CTRL_CMD_UPDATE_ATTR, as
    // the merged address space test does.
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.UnmappedZero = 1;
    SetDeviceAdvCfg(stCfg);
}

// Held outside the test class because the clock source is a plain function without a context.
// Assigning a new time here moves the clock that the slave sees.
QDateTime s_objClock;
QDateTime FixedClock()
{
    return s_objClock;
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of its data, so no
// row sees points or values left by another.
class TestDeviceSlave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void init();
    void cleanup();

    void answersRequest_data();
    void answersRequest();
    void answerCarriesRequestNumberDelayAndCrcOrder();
    void writesChangeServedValues();
    void readOnlyPointsRefuseWritesAsDevicesDo_data();
    void readOnlyPointsRefuseWritesAsDevicesDo();
    void maskAndReadWriteTakeThePathOfWrites();
    void reportServerIdGivesUnitRunIndicatorAndName_data();
    void reportServerIdGivesUnitRunIndicatorAndName();
    void deviceIdentificationStreamsAndSingleObjects_data();
    void deviceIdentificationStreamsAndSingleObjects();
    void coilBitsFollowBlockBitOrder();
    void addressOffsetIsSubtractedAndEchoedAsReceived();
    void broadcastUnitsCarriedOutButNotAnsweredOnSerialFraming_data();
    void broadcastUnitsCarriedOutButNotAnsweredOnSerialFraming();
    void otherUnitsAndChannelsAreIgnored();
    void onlySlaveOfModbusTcpChannelTakesEveryUnit_data();
    void onlySlaveOfModbusTcpChannelTakesEveryUnit();
    void servedAndWrittenValuesAreReported();
    void enumerationPointServedAsLabel();
    void simulatedPointFollowsItsTimeAxis();
    void presetListStepsOnlyWithTheMastersReads();
    void gatewayForwardsAndRelaysAnswers();
    void gatewayRefusalAndMissingBoundDevice();
    void gatewayForgetsRequestsAfterFiveSeconds();
    void mergedAddressSpaceReadsAndWritesBoundDevice();
    void userWritesAreStored();
    void failedResultSetsStateTwo();
    void learningSlaveMakesPointsForUnmappedAddresses_data();
    void learningSlaveMakesPointsForUnmappedAddresses();
    void learntPointsAreReportedAtTheCycle();
    void learningStopsAtTheLimitAndSaysSoOnce();
    void learningInAPortWaitsForTheSlavesThread();

private:
    quint32 AddSlave(const QString &strPort, quint16 nUnit);
    QString Ask(CDeviceSlave &objSlave, quint8 nFuncCode, const char *pHex, quint8 nUnit = 1,
                const QString &strPort = "COM1");

    // Made in init before any slave exists. Slaves are local to the tests and gone when cleanup
    // runs, so the link outlives them.
    std::unique_ptr<FakePortLink> m_pLink;
};

// Starts from an empty project and an empty value store, so point lists and stored values hold
// just what the test adds.
void TestDeviceSlave::init()
{
    ClearProjectCfg();
    Store()->Clear();
    // With this flag at 0 the slave holds back siRefreshDeviceData, and the tests that spy on that
    // signal would see nothing.
    g_stSysPara.DataUpdateFlag = 1;
    m_pLink = std::make_unique<FakePortLink>();
    // COM1 is up from the start, so a slave built on it is running at once, without a port state
    // change being played first.
    m_pLink->mapState["COM1"] = PORT_STATE_CONNECTED;
}

// Qt Test calls this after a failed check too, so the shared state is restored even when a test
// stops halfway.
void TestDeviceSlave::cleanup()
{
    // Device objects go before the link they work on, the reverse of the order in which they were
    // made.
    ClearDeviceObjs();
    m_pLink.reset();
    // Takes out the fixed clock of the simulation test, which would otherwise hold the time still
    // for the tests that follow.
    SetClockSource(nullptr);
    ClearProjectCfg();
    Store()->Clear();
    g_stSysPara.DataUpdateFlag = 1;
}

// The learning slave's points: "HR100 UINTx1 s2 'HR 100' learnt", in list order.
QStringList LearntPoints(quint32 nSlaveID)
{
    // The index is masked to two bits below, so it stays within these four entries. Their order
    // must match the block numbers: coils, discrete inputs, holding registers, input registers.
    static const char *const Areas[] = {"CO", "DI", "HR", "IR"};
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nSlaveID, lstData);
    QStringList lstPoints;
    for (const DEVICE_DATA_PARA_S &stData : lstData) {
        // Points that the test added itself carry no Learnt mark and are left out, so a test
        // compares only what the slave made.
        if (stData.Learnt == 0)
            continue;
        // "HR100 t1x1+16 s2 'HR 100'" reads: holding register 100, protocol type 1, size 1, 16
        // bits, show type 2, name "HR 100". A learnt coil gives "CO2 t4x1+1 s1 'CO 2'".
        lstPoints << QString("%1%2 t%3x%4+%5 s%6 '%7'")
                         .arg(Areas[stData.BLOCK & 3])
                         .arg(stData.Addr)
                         .arg(stData.PrtcTYPE)
                         .arg(stData.Size)
                         .arg(stData.BitNum)
                         .arg(stData.ShowType)
                         .arg(stData.Name);
    }
    return lstPoints;
}

// Turns learning on in the stored settings. Tests call it before they build the slave.
void SetLearning(quint32 nSlaveID)
{
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Learn = 1;
    SetDeviceCfg(stCfg);
}

// The unit is passed as both ends of the range, so one slave is added on the one port named.
quint32 TestDeviceSlave::AddSlave(const QString &strPort, quint16 nUnit)
{
    QList<quint32> lstIDs;
    AddDeviceCfgs({strPort}, lstIDs, DEV_TYPE_MB_SLAVE, nUnit, nUnit);
    // value(0) gives 0 when no device was added, where at(0) would stop the whole test program. A
    // caller that then works with ID 0 fails in its own checks.
    return lstIDs.value(0);
}

// Plays one request through the slot a port would call and returns the answer as text. The call is
// direct, so the answer has already been sent when it returns, except for a gateway, which answers
// later through ProcForwardResp.
QString TestDeviceSlave::Ask(CDeviceSlave &objSlave, quint8 nFuncCode, const char *pHex, quint8 nUnit,
                             const QString &strPort)
{
    // Drops answers of earlier requests, since only the first entry of the list is turned into
    // text afterwards.
    m_pLink->TakeSent();
    objSlave.slRecvData(strPort, Request(nUnit, nFuncCode, Hex(pHex)));
    return AnswerText(m_pLink->TakeSent());
}

// The rows rest on the points that answersRequest adds: holding registers 0 and 1 as one 32-bit
// point, 2 and 20, coils 0 and 9, discrete input 3 and input register 5. Moving one of them
// changes the expected answers. Data of a wrong length is expected to get silence, wrong contents
// an exception.
void TestDeviceSlave::answersRequest_data()
{
    QTest::addColumn<int>("nFuncCode");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<bool>("bUnmappedZero");

    // The last argument turns on reading unmapped addresses as 0. It is off unless a row sets it,
    // so an unmapped address normally ends in exception 2.
    auto row = [](const char *pName, int nFuncCode, const char *pData, const char *pAnswer,
                  bool bUnmappedZero = false) {
        QTest::newRow(pName) << nFuncCode << Hex(pData) << QString(pAnswer) << bUnmappedZero;
    };
    // Start 0, quantity 3. The answer has 6 data bytes: 0001 0002 for the 65538 at 0 and 1, then
    // 0007 for register 2.
    row("registers wholly inside", 3, "00000003", "03 06000100020007");
    // An address no point covers makes the request's answer exception 2,
    // unless the slave reads such addresses as 0.
    row("unmapped tail refused", 3, "00000004", "83 02");
    // The fourth register has no point and is filled with 0000, so the byte count rises to 8.
    row("unmapped tail reads as zero when set", 3, "00000004", "03 0800010002000700 00", true);
    row("one past the last point refused", 3, "00020002", "83 02");
    row("coils with gap refused", 1, "0000000a", "81 02");
    // Coils 0 to 9 take two bytes, lowest coil in the lowest bit: coil 0 gives 01 in the first
    // byte, coil 9 is bit 1 of the second and gives 02.
    row("coils with gap when set", 1, "0000000a", "01 020102", true);
    row("discrete inputs with gap refused", 2, "00000008", "82 02");
    row("coils write over a gap refused", 15, "0000000a02ff03", "8f 02");
    // Register 2 exists but 3 does not. One address without a point refuses the request as a
    // whole.
    row("registers write past the map refused", 16, "0002000204000900 0a", "90 02");
    row("registers write past the map when set", 16, "0002000204000900 0a", "10 00020002", true);
    // The data of function 23 is read start, read quantity, write start, write quantity, byte
    // count, values. Here the read of 0 to 3 goes one past the points, while the write to 2 would
    // be fine.
    row("read/write reading past the map refused", 23, "00000004000200010200 09", "97 02");
    // The other way round: the read of 0 to 2 is covered, and the write to 2 and 3 is not.
    row("read/write writing past the map refused", 23, "00000003000200020400 09000a", "97 02");
    // A slave that reads unmapped addresses as 0 does so where it has no
    // point at all, for every function; half a point is still no value.
    row("nothing mapped reads as zero when set", 3, "00300002", "03 0400000000", true);
    row("no input register there reads as zero when set", 4, "00060001", "04 020000", true);
    row("no coils there read as zero when set", 1, "00300003", "01 0100", true);
    row("single register write to nothing taken when set", 6, "00300009", "06 00300009", true);
    row("single coil write to nothing taken when set", 5, "0030ff00", "05 0030ff00", true);
    row("registers write to nothing taken when set", 16, "003000010200aa", "10 00300001", true);
    row("mask write to nothing taken when set", 22, "0030ff0000ff", "16 0030ff0000ff", true);
    row("read/write of nothing when set", 23, "003000010030000102 0009", "17 020000", true);
    row("register inside a wider point", 3, "00010001", "83 02");
    // Address 1 is the low half of the 32-bit point at 0. It is not unmapped, so the option does
    // not turn it into a 0.
    row("register inside a wider point even when set", 3, "00010001", "83 02", true);
    row("single write to wider point even when set", 6, "00010009", "86 02", true);
    row("quantity 0", 3, "00000000", "83 03");
    // 0x7e is 126, the first quantity above the limit.
    row("quantity above 125", 3, "0000007e", "83 03");
    // Start 65535 with quantity 2 would run over the end of the 16-bit addresses. The quantity
    // itself is allowed, so the answer is 2 and not 3.
    row("read past the address space", 3, "ffff0002", "83 02");
    // 300 is 0x012c.
    row("input register", 4, "00050001", "04 02012c");
    row("no input register there", 4, "00060001", "84 02");
    // 0x07d1 is 2001, one above the limit.
    row("coil quantity above 2000", 1, "000007d1", "81 03");
    row("coil quantity 0", 1, "00000000", "81 03");
    row("discrete inputs", 2, "00030001", "02 0101");
    // Of the inputs 0 to 7 only 3 has a point, which is bit 3 of the byte: 08.
    row("discrete inputs with gap when set", 2, "00000008", "02 0108", true);
    // Address 0x14 is 20, the point whose fixed text is "abc". It exists, so the fault lies with
    // the value and gives exception 3, not 2.
    row("value that does not convert", 3, "00140001", "83 03");
    row("function 7 unknown", 7, "", "87 01");
    row("function 8 unknown", 8, "00000000", "88 01");
    // The exception bit is already set in 0x83. Setting it once more changes nothing, so the code
    // comes back as it was.
    row("code with the exception bit keeps it", 0x83, "00000001", "83 01");
    // A read carries exactly four data bytes. Three or five of them are no valid frame and get no
    // answer.
    row("read data too short", 3, "000000", "none");
    row("read data too long", 3, "0000000100", "none");
    row("single write data too long", 6, "0002000900", "none");
    // Start, quantity and byte count need five bytes. With four the request stays unanswered; with
    // all five and no values, as in the next row, it is refused with exception 3.
    row("multiple write shorter than its header", 16, "00000001", "none");
    row("multiple write header only", 16, "0000000102", "90 03");
    // Two registers need a byte count of 4, and the request says 3.
    row("byte count off by one", 16, "000000020300010002", "90 03");
    row("data shorter than byte count", 16, "0000000104000a", "90 03");
    row("quantity 0 with a byte", 16, "000000000100", "90 03");
    row("quantity 0 without data", 16, "0000000000", "90 03");
    // 0x7c is 124 registers and 0xf8 the matching 248 bytes, so nothing but the quantity can be
    // refused. The '0' characters are hex digits, two to a byte. The joined array lives until the
    // call ends, and the row has copied it by then.
    row("register quantity above 123", 16, ("0000007cf8" + QByteArray(2 * 248, '0')).constData(), "90 03");
    // Ten coils need two bytes; the count says one.
    row("coil byte count not matching", 15, "0000000a01ff", "8f 03");
    row("coil quantity 0", 15, "0000000000", "8f 03");
    // 0x07b1 is 1969 coils, which take 247 bytes, 0xf7. The byte count fits, so the row tests the
    // quantity limit alone.
    row("coil quantity above 1968", 15, ("000007b1f7" + QByteArray(2 * 247, '0')).constData(), "8f 03");
    row("write past the address space", 16, "ffff00020400010002", "90 02");
    // A coil is switched by ff00 or 0000. Any other value is refused.
    row("coil value neither on nor off", 5, "000900ff", "85 03");
    // Coil 1 has no point, yet the answer is 3: the value is checked before the address. The next
    // row sends a valid value to the same address and gets 2.
    row("bad coil value where no coil is", 5, "000100ff", "85 03");
    row("no coil at address", 5, "0001ff00", "85 02");
    // Function 6 carries one register and cannot fill the 32-bit point at 0, so the point is not
    // half written.
    row("single write to wider point", 6, "00000009", "86 02");
    row("single register write echoed", 6, "00020009", "06 00020009");
    row("single coil write echoed", 5, "0009ff00", "05 0009ff00");
    // The answer to a multiple write repeats start and quantity, not the values.
    row("registers write echoed", 16, "0000000306000000010002", "10 00000003");
    row("coils write echoed", 15, "0000000a02ff03", "0f 0000000a", true);
    row("registers write to nothing", 16, "003000010200aa", "90 02");
    // Mask write: (7 AND 0xff00) OR (0x00ff AND NOT 0xff00).
    row("mask write echoed", 22, "0002ff0000ff", "16 0002ff0000ff");
    // Address 3 has no point, so there is no value for the masks to work on.
    row("mask write where no register is", 22, "0003ff0000ff", "96 02");
    row("mask write to wider point", 22, "0000ff0000ff", "96 02");
    row("mask write data too short", 22, "0002ff00", "none");
    // Read/write: register 2 written with 9 first, then 0..2 read.
    row("read/write writes then reads", 23, "00000003000200010200 09", "17 06000100020009");
    row("read/write read quantity 0", 23, "00000000000200010200 09", "97 03");
    row("read/write read quantity above 125", 23, "0000007e000200010200 09", "97 03");
    row("read/write write quantity 0", 23, "000000030002000000", "97 03");
    // 0x7a is 122 registers with the matching 0xf4, or 244, bytes. Only the write quantity is out
    // of range.
    row("read/write write quantity above 121",
        23, ("000000010002007af4" + QByteArray(2 * 244, '0')).constData(), "97 03");
    // One register needs two bytes, and the request says three and brings three.
    row("read/write byte count not twice the quantity", 23, "00000003000200010300 0900", "97 03");
    row("read/write data shorter than byte count", 23, "00000003000200020400 09", "97 03");
    row("read/write write to nothing", 23, "000000030030000102 0009", "97 02");
    row("read/write read of nothing", 23, "003000030002000102 0009", "97 02");
    row("read/write read past the address space", 23, "ffff0002000200010200 09", "97 02");
    // Function 23 has nine bytes before its values. These eight get no answer, while the nine
    // bytes of the row with write quantity 0 are answered with exception 3.
    row("read/write header too short", 23, "0000000300020001", "none");
    // 43 is 0x2b, and with the exception bit 0xab. Interface type 0x0d is refused as an unknown
    // function.
    row("encapsulated interface other than 14", 43, "0d0000", "ab 01");
    // Codes 1 to 4 are known. This row and the next one test the values on either side.
    row("device identification code 0", 43, "0e0000", "ab 03");
    row("device identification code 5", 43, "0e0500", "ab 03");
    // Code 4 asks for a single object, here number 3. The slave has the objects 0 to 2.
    row("individual object the slave lacks", 43, "0e0403", "ab 02");
    row("device identification data too long", 43, "0e010000", "none");
    // Function 17 is a bare function code, so even one data byte makes the length wrong.
    row("report server id with data", 17, "00", "none");
}

// Builds the same slave for each row, with the option as the row asks, sends one request and
// compares the answer text.
void TestDeviceSlave::answersRequest()
{
    QFETCH(int, nFuncCode);
    QFETCH(QByteArray, objData);
    QFETCH(QString, strAnswer);
    QFETCH(bool, bUnmappedZero);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.UnmappedZero = bUnmappedZero ? 1 : 0;
    SetDeviceAdvCfg(stCfg);
    // The two words of 65538 differ, so swapped words would show in the answer. The gaps between
    // the addresses are what the refusal rows hit.
    storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "65538", 2),
                                              Point(DATA_BLOCK_HOLDING_REGS, 2, "7"),
                                              Point(DATA_BLOCK_HOLDING_REGS, 20, "abc"),
                                              Point(DATA_BLOCK_COILS, 0, "1"), Point(DATA_BLOCK_COILS, 9, "1"),
                                              Point(DATA_BLOCK_DISCRETE_INPUTS, 3, "1"),
                                              Point(DATA_BLOCK_INPUT_REGS, 5, "300")});
    // Built after the options and points are stored, so the slave starts out with them.
    CDeviceSlave objSlave(nSlaveID);
    m_pLink->TakeSent();
    objSlave.slRecvData("COM1", Request(1, quint8(nFuncCode), objData));
    // Rows set blanks for reading and the answer text has one after the code. Both sides lose
    // their blanks and get one after two characters again. "none" becomes "no ne" on both sides
    // and still compares equal.
    QCOMPARE(AnswerText(m_pLink->TakeSent()).remove(' ').insert(2, ' '), strAnswer.remove(' ').insert(2, ' '));
}

// Checks the fields around the data of an answer: number, unit, delay, checksum order and the
// settings for replies and resending.
void TestDeviceSlave::answerCarriesRequestNumberDelayAndCrcOrder()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    // The two points ask for different delays, 300 and 20. An answer that covers both must carry
    // 300.
    DEVICE_DATA_PARA_S stSlow = Point(DATA_BLOCK_HOLDING_REGS, 0, "1");
    stSlow.IntervalTime = 300;
    DEVICE_DATA_PARA_S stFast = Point(DATA_BLOCK_HOLDING_REGS, 1, "2");
    stFast.IntervalTime = 20;
    storefixture::AppendDataPoints(nSlaveID, {stSlow, stFast});
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.CRCByteOder = 0;
    SetDeviceAdvCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    m_pLink->TakeSent();
    // 4321 is not the default number of Request, so finding it in the answer shows that it was
    // taken from this request.
    objSlave.slRecvData("COM1", Request(1, 3, Hex("00000002"), 4321));
    QCOMPARE(m_pLink->lstBatches.size(), 1);
    QCOMPARE(m_pLink->lstBatches.at(0).strPortName, QString("COM1"));
    // Answers join the end of the link's queue and do not overtake what is waiting there.
    QVERIFY(!m_pLink->lstBatches.at(0).bFront);
    // value(0) gives an empty record when nothing was sent, so the checks below fail one by one
    // instead of the program stopping.
    const LINK_SEND_DATA_S stAnswer = m_pLink->TakeSent().value(0);
    QCOMPARE(stAnswer.nSN, quint16(4321));
    QCOMPARE(stAnswer.nAddr, quint16(1));
    // An answer expects no reply of its own, which goes with the resend count and time-out of 0
    // checked below.
    QCOMPARE(stAnswer.bNeedResp, quint8(0));
    QCOMPARE(stAnswer.nIntervalTime, quint32(300));
    QCOMPARE(stAnswer.nCRCByteOrder, quint16(0));
    QCOMPARE(stAnswer.nResendCount, quint16(0));
    QCOMPARE(stAnswer.nTimeout, quint32(0));

    // Exceptions are never delayed.
    objSlave.slRecvData("COM1", Request(1, 3, Hex("00000000")));
    QCOMPARE(m_pLink->TakeSent().value(0).nIntervalTime, quint32(0));
    // Refusing a request still counts as having replied, so an exception does not put the device
    // in a failed state.
    QCOMPARE(objSlave.GetState(), quint16(DEV_STATE_REPLY_OK));
}

void TestDeviceSlave::writesChangeServedValues()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(
        nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "65538", 2), Point(DATA_BLOCK_HOLDING_REGS, 2, "7"),
                   Point(DATA_BLOCK_COILS, 0, "0"), Point(DATA_BLOCK_COILS, 9, "0")});
    // Coils 0 and 9 are written and read as one range of ten below, and the eight coils between
    // them have no points.
    ReadUnmappedAsZero(nSlaveID);
    CDeviceSlave objSlave(nSlaveID);

    // The three registers carry 0001 0000 and 00ff. The first two form the 32-bit point,
    // 0x00010000 = 65536, and the third is 255.
    QCOMPARE(Ask(objSlave, 16, "00000003060001000000ff"), QString("10 00000003"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(0)), QString("65536"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("255"));
    QCOMPARE(Ask(objSlave, 3, "00000003"), QString("03 060001000000ff"));

    QCOMPARE(Ask(objSlave, 6, "00020102"), QString("06 00020102"));
    QCOMPARE(Ask(objSlave, 3, "00020001"), QString("03 020102"));

    // 01 switches on coil 0 and 02 in the second byte coil 9, the same bit layout in which they
    // are read.
    QCOMPARE(Ask(objSlave, 15, "0000000a020102"), QString("0f 0000000a"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(2)), QString("1"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(3)), QString("1"));
    QCOMPARE(Ask(objSlave, 5, "00000000"), QString("05 00000000"));
    // Coil 0 was switched off by the single write. Coil 9 is still on, which leaves 02 in the
    // second byte.
    QCOMPARE(Ask(objSlave, 1, "0000000a"), QString("01 020002"));
}

// Holding register 0 and coil 0 are read-only; register 1 and coil 1 beside them can be written.
// The rows aim at the one, the other, or both.
void TestDeviceSlave::readOnlyPointsRefuseWritesAsDevicesDo_data()
{
    QTest::addColumn<int>("nFuncCode");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<QString>("strValues");     // of holding registers 0 and 1, coils 0 and 1, after
    // The default "5 6 1 0" is the start state, so a row without its own values demands that a
    // refused write changed nothing.
    const auto row = [](const char *pName, int nFuncCode, const char *pData, const char *pAnswer,
                        const char *pValues = "5 6 1 0") {
        QTest::newRow(pName) << nFuncCode << Hex(pData) << QString(pAnswer) << QString(pValues);
    };
    row("read of both", 3, "00000002", "03 0400050006");
    row("single write", 6, "00000009", "86 02");
    row("single write beside", 6, "00010009", "06 00010009", "5 9 1 0");
    // Register 1 could be written, but it keeps its 6: a range that touches a read-only point is
    // refused before any of it is stored.
    row("multiple write over both", 16, "000000020400090009", "90 02");
    row("mask write", 22, "0000ff0000ff", "96 02");
    // The read half would be allowed. The write half decides, and the answer is an exception
    // without data.
    row("read/write writing it", 23, "00000002000000010200 09", "97 02");
    // Register 1 is written with 9 first and then read back, so the answer holds 5 and 9.
    row("read/write writing beside", 23, "00000002000100010200 09", "17 0400050009", "5 9 1 0");
    row("coil write", 5, "00000000", "85 02");
    row("coils write over both", 15, "000000020103", "8f 02");
    row("coil write beside", 5, "0001ff00", "05 0001ff00", "5 6 1 1");
    row("coil read", 1, "00000002", "01 0101");
}

void TestDeviceSlave::readOnlyPointsRefuseWritesAsDevicesDo()
{
    QFETCH(int, nFuncCode);
    QFETCH(QByteArray, objData);
    QFETCH(QString, strAnswer);
    QFETCH(QString, strValues);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    QList<DEVICE_DATA_PARA_S> lstPoints{Point(DATA_BLOCK_HOLDING_REGS, 0, "5"), Point(DATA_BLOCK_HOLDING_REGS, 1, "6"),
                                        Point(DATA_BLOCK_COILS, 0, "1"), Point(DATA_BLOCK_COILS, 1, "0")};
    // Entries 0 and 2 of the list are holding register 0 and coil 0.
    lstPoints[0].Access = DATA_ACCESS_READ_ONLY;
    lstPoints[2].Access = DATA_ACCESS_READ_ONLY;
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(nSlaveID, lstPoints);
    CDeviceSlave objSlave(nSlaveID);
    // Ask takes hex text, so the bytes of the row are turned back into it.
    QCOMPARE(Ask(objSlave, quint8(nFuncCode), objData.toHex().constData()).remove(' ').insert(2, ' '),
             strAnswer.remove(' ').insert(2, ' '));
    QStringList lstValues;
    for (int i = 0; i < lstIDs.size(); ++i) {
        const QString strStored = Store()->GetValue(nSlaveID, lstIDs.at(i));
        // A point with no text in the store is counted with its fixed value, so the comparison
        // holds for written and untouched points alike.
        lstValues << (strStored.isEmpty() ? lstPoints.at(i).VALUE.Coef_a : strStored);
    }
    QCOMPARE(lstValues.join(' '), strValues);
}

// Functions 22 and 23 must store, report and plot as ordinary writes do. One point has no value at
// first, to show what the masks then start from.
void TestDeviceSlave::maskAndReadWriteTakeThePathOfWrites()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(
        nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "4660"), Point(DATA_BLOCK_HOLDING_REGS, 1, ""),
                   Point(DATA_BLOCK_HOLDING_REGS, 2, "7")});
    // Only the first point has a curve, so a curve signal in this test stems from that register.
    AddCurveDataCfg({1, nSlaveID, lstIDs.at(0), 0, QString()});
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objData(&objSlave, &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(&objSlave, &CDeviceBase::siRefreshDeviceCurveData);

    // 0x1234 AND 0x00f2 OR (0x0025 AND NOT 0x00f2) = 0x0035.
    QCOMPARE(Ask(objSlave, 22, "000000f20025"), QString("16 000000f20025"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(0)), QString("53"));
    auto lstValues = objData.takeFirst().at(1).value<QList<KV_REAL_DATA_S>>();
    // The mask write reports the register it changed and nothing else.
    QCOMPARE(lstValues.size(), 1);
    QCOMPARE(lstValues.at(0).nDataID, lstIDs.at(0));
    QCOMPARE(lstValues.at(0).strValue, QString("53"));
    QCOMPARE(objCurve.takeFirst().at(1).value<QList<KV_CRV_DATA_S>>().at(0).fValue, 53.0);
    // A register without a value reads as 0 for the masks.
    QCOMPARE(Ask(objSlave, 22, "0001ffff0000"), QString("16 0001ffff0000"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("0"));
    // The AND mask 0 clears the register and lets the whole OR mask through: 0xabcd is 43981.
    QCOMPARE(Ask(objSlave, 22, "00010000abcd"), QString("16 00010000abcd"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("43981"));
    // The two mask writes above were reported as well. They are dropped so that the counts below
    // belong to the next request alone.
    objData.clear();
    objCurve.clear();

    // The write lands before the read of the same answer.
    QCOMPARE(Ask(objSlave, 23, "0000000300010002040064 00c8"), QString("17 060035006400c8"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("100"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(2)), QString("200"));
    // Writing and reading in one request end in one signal, not two.
    QCOMPARE(objData.size(), 1);
    lstValues = objData.takeFirst().at(1).value<QList<KV_REAL_DATA_S>>();
    QStringList lstReported;
    for (const KV_REAL_DATA_S &stValue : lstValues)
        lstReported << QString("%1=%2").arg(stValue.nRowIndex).arg(stValue.strValue);
    // nRowIndex is the point's place in the list. The written values of rows 1 and 2 come first,
    // then the read values of rows 0 to 2, so the written ones appear twice with their new values.
    QCOMPARE(lstReported, (QStringList{"1=100", "2=200", "0=53", "1=100", "2=200"}));
    QCOMPARE(objCurve.size(), 1);
}

// The last row has 248 letters and one character of three UTF-8 bytes, 251 bytes in all. A plain
// cut at 249 would leave one byte of that character, so the expected name ends at 248.
void TestDeviceSlave::reportServerIdGivesUnitRunIndicatorAndName_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("objName");
    QTest::newRow("plain name") << "Boiler 3" << QByteArray("Boiler 3");
    QTest::newRow("name in UTF-8") << QString::fromUtf8("锅炉") << QString::fromUtf8("锅炉").toUtf8();
    // 249 bytes fit after byte count, unit and run indicator; the cut falls
    // between characters.
    QTest::newRow("long name cut between characters")
        << QString(248, 'a') + QString::fromUtf8("锅") << QByteArray(248, 'a');
}

void TestDeviceSlave::reportServerIdGivesUnitRunIndicatorAndName()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, objName);
    const quint32 nSlaveID = AddSlave("COM1", 7);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Name = strName;
    SetDeviceCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    m_pLink->TakeSent();
    objSlave.slRecvData("COM1", Request(7, 17, QByteArray()));
    const LINK_SEND_DATA_S stAnswer = m_pLink->TakeSent().value(0);
    QCOMPARE(stAnswer.nFuncCode, quint8(17));
    // The first byte counts what follows it: the unit 07, the run indicator ff and the name.
    // "Boiler 3" has 8 bytes, which makes 10.
    QCOMPARE(stAnswer.objData, QByteArray(1, char(2 + objName.size())) + "\x07\xff" + objName);
}

// Expected answers are put together from whole objects, each with its number, length and text. The
// long names force the slave to split the list over several answers.
void TestDeviceSlave::deviceIdentificationStreamsAndSingleObjects_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QByteArray>("objRequest");
    QTest::addColumn<QByteArray>("objAnswer");

    // Object 0 with a length of 7 bytes; the product is object 1 with 8.
    const QByteArray objVendor = Hex("0007") + "Korvant";
    const QByteArray objProduct = Hex("0108") + "Boiler 3";
    // The length is counted in characters and the text is UTF-8. Both agree as long as the version
    // text is plain ASCII.
    const QByteArray objRevision = Hex("02") + char(g_strAppVersion.size()) + g_strAppVersion.toUtf8();
    const QByteArray objAll = objVendor + objProduct + objRevision;
    // Interface 14, the code asked for, conformity 0x81 (basic, stream and individual).
    const auto head = [](char nCode, char nMore, char nNext, char nCount) {
        // After the conformity byte come the more-follows mark (0 or ff), the object to ask for
        // next and the number of objects in this answer.
        return QByteArray("\x0e") + nCode + '\x81' + nMore + nNext + nCount;
    };
    QTest::newRow("basic stream") << "Boiler 3" << Hex("0e0100") << head(1, 0, 0, 3) + objAll;
    // A stream starts at the object asked for, so the vendor is left out and the count is 2.
    QTest::newRow("basic stream from the second object") << "Boiler 3" << Hex("0e0101")
                                                         << head(1, 0, 0, 2) + objProduct + objRevision;
    QTest::newRow("stream from an unknown object starts again") << "Boiler 3" << Hex("0e0105")
                                                                << head(1, 0, 0, 3) + objAll;
    QTest::newRow("regular stream gives the basic objects") << "Boiler 3" << Hex("0e0200")
                                                            << head(2, 0, 0, 3) + objAll;
    // The slave has no object 0x80, so the stream starts again at 0, as it does for any unknown
    // start in these rows.
    QTest::newRow("extended stream from an extended id") << "Boiler 3" << Hex("0e0380")
                                                         << head(3, 0, 0, 3) + objAll;
    QTest::newRow("individual product code") << "Boiler 3" << Hex("0e0401") << head(4, 0, 0, 1) + objProduct;
    QTest::newRow("individual revision") << "Boiler 3" << Hex("0e0402") << head(4, 0, 0, 1) + objRevision;
    // With an empty device name the product object falls back to the program's own name.
    QTest::newRow("unnamed device is the program") << "" << Hex("0e0401")
                                                   << head(4, 0, 0, 1) + Hex("0107") + "Korvant";
    // A name of 240 bytes leaves no room beside the vendor: more follows.
    const QByteArray objLong(240, 'n');
    // The head takes 6 bytes, the vendor object 9 and this one 242, which is 257 and above the 252
    // allowed. Alone it needs 248 and fits.
    const QByteArray objLongProduct = Hex("01") + char(240) + objLong;
    QTest::newRow("long name: first answer") << QString(objLong) << Hex("0e0100")
                                             << head(1, '\xff', 1, 1) + objVendor;
    // The master goes on with the object named in the first answer. The revision does not fit
    // behind the long name either, so more follows once again, from object 2.
    QTest::newRow("long name: second answer") << QString(objLong) << Hex("0e0101")
                                              << head(1, '\xff', 2, 1) + objLongProduct;
    QTest::newRow("long name: last answer") << QString(objLong) << Hex("0e0102") << head(1, 0, 0, 1) + objRevision;
    QTest::newRow("long name alone") << QString(objLong) << Hex("0e0401") << head(4, 0, 0, 1) + objLongProduct;
    // 245 bytes of name, 2 of object header and 6 of head make 253, one too many even alone. The
    // name is not cut, the program's name is given instead.
    QTest::newRow("name too long for any answer") << QString(245, 'n') << Hex("0e0401")
                                                  << head(4, 0, 0, 1) + Hex("0107") + "Korvant";
}

void TestDeviceSlave::deviceIdentificationStreamsAndSingleObjects()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, objRequest);
    QFETCH(QByteArray, objAnswer);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Name = strName;
    SetDeviceCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    m_pLink->TakeSent();
    objSlave.slRecvData("COM1", Request(1, 43, objRequest));
    const LINK_SEND_DATA_S stAnswer = m_pLink->TakeSent().value(0);
    QCOMPARE(stAnswer.nFuncCode, quint8(43));
    // Compared as spaced hex, so a failure prints bytes that can be read.
    QCOMPARE(stAnswer.objData.toHex(' '), objAnswer.toHex(' '));
    // A Modbus message has at most 253 bytes, one of which is the function code.
    QVERIFY(stAnswer.objData.size() <= 252);
}

void TestDeviceSlave::coilBitsFollowBlockBitOrder()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(
        nSlaveID, {Point(DATA_BLOCK_COILS, 0, "1"), Point(DATA_BLOCK_COILS, 9, "1"), Point(DATA_BLOCK_COILS, 3, "0")});
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    // With this order the lowest coil sits in the highest bit of each byte, the reverse of the
    // layout in the other tests.
    stCfg.BlockBitOder = 1;
    stCfg.UnmappedZero = 1;
    SetDeviceAdvCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    // Coil 0 becomes 0x80 of the first byte, and coil 9, the second one of its byte, 0x40.
    QCOMPARE(Ask(objSlave, 1, "0000000a"), QString("01 028040"));
    // 0x10 is the fourth bit from the top, so the write switches on coil 3 and switches off 0 and
    // 9, which were on.
    QCOMPARE(Ask(objSlave, 15, "0000000a021000"), QString("0f 0000000a"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(0)), QString("0"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(2)), QString("1"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("0"));
}

void TestDeviceSlave::addressOffsetIsSubtractedAndEchoedAsReceived()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "5"),
                                              Point(DATA_BLOCK_HOLDING_REGS, 65535, "6")});
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    // The slave takes 1 off the address of a request before it looks for the point, so address 1
    // on the wire means point 0.
    stCfg.AddrOffset = 1;
    SetDeviceAdvCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    QCOMPARE(Ask(objSlave, 3, "00010001"), QString("03 020005"));
    // 0 less 1 wraps round in 16 bits to 65535, the second point, whose value is 6.
    QCOMPARE(Ask(objSlave, 3, "00000001"), QString("03 020006"));
    // The answer names address 1 as the master sent it, not the point's address 0.
    QCOMPARE(Ask(objSlave, 16, "000100010200aa"), QString("10 00010001"));
    QCOMPARE(Ask(objSlave, 3, "00010001"), QString("03 0200aa"));
}

// The rows pair a framing with a unit. A broadcast unit is served without an answer. Where the
// slave's own unit is also a broadcast unit, the framing decides.
void TestDeviceSlave::broadcastUnitsCarriedOutButNotAnsweredOnSerialFraming_data()
{
    QTest::addColumn<QString>("strPort");
    QTest::addColumn<quint16>("nTransMode");
    QTest::addColumn<quint16>("nBCast1");
    QTest::addColumn<quint8>("nUnit");
    QTest::addColumn<bool>("bAnswered");

    QTest::newRow("rtu to own unit") << "COM1" << quint16(0) << quint16(0) << quint8(1) << true;
    QTest::newRow("rtu to broadcast 0") << "COM1" << quint16(0) << quint16(0) << quint8(0) << false;
    QTest::newRow("rtu to broadcast 9") << "COM1" << quint16(0) << quint16(9) << quint8(9) << false;
    // On serial framing the broadcast meaning wins, so the own unit gets no answer.
    QTest::newRow("ascii own unit also broadcast") << "COM1" << quint16(1) << quint16(1) << quint8(1) << false;
    // With the Modbus TCP header the own unit is answered, although it is a broadcast unit too.
    QTest::newRow("mbap own unit also broadcast") << "NET1" << quint16(2) << quint16(1) << quint8(1) << true;
    QTest::newRow("async mbap own unit also broadcast") << "NET1" << quint16(3) << quint16(1) << quint8(1) << true;
    QTest::newRow("mbap to broadcast 0") << "NET1" << quint16(2) << quint16(0) << quint8(0) << false;
}

void TestDeviceSlave::broadcastUnitsCarriedOutButNotAnsweredOnSerialFraming()
{
    QFETCH(QString, strPort);
    QFETCH(quint16, nTransMode);
    QFETCH(quint16, nBCast1);
    QFETCH(quint8, nUnit);
    QFETCH(bool, bAnswered);
    // Serial and network channels are kept in separate lists with different records, so the
    // framing is set on the kind the row names.
    if (strPort.startsWith("COM")) {
        COM_PORT_PARA_S stCom;
        stCom.Name = strPort;
        stCom.TransMode = nTransMode;
        // The list is shared and is changed only under its mutex. The lock ends with this block,
        // before the calls below work on the project.
        QMutexLocker objLock(&PortCfgMutex());
        GetComPortCfgs().append(stCom);
    } else {
        NET_LINK_PARA_S stNet;
        stNet.Name = strPort;
        stNet.LinkMode = 1;
        stNet.TransMode = nTransMode;
        stNet.LocalPortID = 1502;
        QVERIFY(SetNetLinkCfg(stNet));
    }
    const quint32 nSlaveID = AddSlave(strPort, 1);
    const quint32 nPointID = storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 4, "1")}).at(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.BCast1 = nBCast1;
    // Both broadcast fields get the same unit, so no second one is left at a default that a row
    // might hit.
    stCfg.BCast2 = nBCast1;
    SetDeviceAdvCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);

    const QString strAnswer = Ask(objSlave, 6, "00040033", nUnit, strPort);
    QCOMPARE(strAnswer != "none", bAnswered);
    // 0x33 is 51. The write has to land in each row, answered or not.
    QCOMPARE(Store()->GetValue(nSlaveID, nPointID), QString("51"));
}

void TestDeviceSlave::otherUnitsAndChannelsAreIgnored()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const quint32 nPointID = storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "1")}).at(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    // Moves the broadcast units away from the small numbers, so unit 2 is a stranger and 201 is
    // known to be a broadcast.
    stCfg.BCast1 = 200;
    stCfg.BCast2 = 201;
    SetDeviceAdvCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objState(&objSlave, &CDeviceBase::siDeviceStateChanged);

    // IsMyFrame does more than ask: a frame it accepts is carried out at once. Here the unit is
    // wrong, in the next line the channel.
    QVERIFY(!objSlave.IsMyFrame("COM1", Request(2, 6, Hex("00000009"))));
    QVERIFY(!objSlave.IsMyFrame("COM2", Request(1, 6, Hex("00000009"))));
    QVERIFY(m_pLink->TakeSent().isEmpty());
    // Traffic for others on the same line must not touch the state of this device.
    QVERIFY(objState.isEmpty());
    // The fixed value the slave holds from the start, untouched.
    QCOMPARE(Store()->GetValue(nSlaveID, nPointID), QString("1"));

    // The second broadcast unit is accepted and its write carried out, but without an answer.
    QVERIFY(objSlave.IsMyFrame("COM1", Request(201, 6, Hex("00000009"))));
    QVERIFY(m_pLink->TakeSent().isEmpty());
    QCOMPARE(Store()->GetValue(nSlaveID, nPointID), QString("9"));
    // The unit is right, yet the function code is not one the slave takes, so the frame is not
    // claimed.
    QVERIFY(!objSlave.IsMyFrame("COM1", Request(1, 99, Hex("00000009"))));
}

void TestDeviceSlave::onlySlaveOfModbusTcpChannelTakesEveryUnit_data()
{
    QTest::addColumn<quint8>("nUnit");
    QTest::addColumn<bool>("bAnyUnit");
    QTest::addColumn<bool>("bTaken");
    // The port marks a request to the only slave of a Modbus TCP channel;
    // the slave answers it with the request's unit, broadcast units included.
    QTest::newRow("unit 255") << quint8(255) << true << true;
    QTest::newRow("unit 0, also a broadcast unit") << quint8(0) << true << true;
    QTest::newRow("unknown unit 7") << quint8(7) << true << true;
    QTest::newRow("own unit") << quint8(1) << true << true;
    QTest::newRow("unknown unit 7 with other slaves") << quint8(7) << false << false;
}

// Sends a write for the unit of the row and checks three things together: whether the frame is
// claimed, answered and stored.
void TestDeviceSlave::onlySlaveOfModbusTcpChannelTakesEveryUnit()
{
    QFETCH(quint8, nUnit);
    QFETCH(bool, bAnyUnit);
    QFETCH(bool, bTaken);
    NET_LINK_PARA_S stNet;
    stNet.Name = "NET1";
    stNet.LinkMode = 1;
    stNet.TransMode = 2;
    stNet.LocalPortID = 1502;
    QVERIFY(SetNetLinkCfg(stNet));
    const quint32 nSlaveID = AddSlave("NET1", 1);
    const quint32 nPointID = storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 4, "1")}).at(0);
    CDeviceSlave objSlave(nSlaveID);
    m_pLink->TakeSent();
    LINK_RECV_DATA_S stReq = Request(nUnit, 6, Hex("00040033"));
    // A port sets this mark in normal running. Here the test sets it, so the slave's part is
    // checked without the port's.
    stReq.bAnyUnit = bAnyUnit;
    QCOMPARE(objSlave.IsMyFrame("NET1", stReq), bTaken);
    const QList<LINK_SEND_DATA_S> lstSent = m_pLink->TakeSent();
    QCOMPARE(lstSent.size(), bTaken ? 1 : 0);
    // Not taken, the point keeps the fixed value it holds from the start.
    QCOMPARE(Store()->GetValue(nSlaveID, nPointID), bTaken ? QString("51") : QString("1"));
    if (bTaken) {
        // The answer goes out under the unit the master used, even if that is not the slave's own.
        QCOMPARE(lstSent.at(0).nAddr, quint16(nUnit));
        QCOMPARE(AnswerText(lstSent), QString("06 00040033"));
    }
}

void TestDeviceSlave::servedAndWrittenValuesAreReported()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(
        nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "12"), Point(DATA_BLOCK_HOLDING_REGS, 1, ""),
                   Point(DATA_BLOCK_COILS, 0, "1")});
    // The register with a value and the coil have curves. The register without a value has none.
    AddCurveDataCfg({1, nSlaveID, lstIDs.at(0), 0, QString()});
    AddCurveDataCfg({1, nSlaveID, lstIDs.at(2), 0, QString()});
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objData(&objSlave, &CDeviceBase::siRefreshDeviceData);
    QSignalSpy objCurve(&objSlave, &CDeviceBase::siRefreshDeviceCurveData);

    // The empty fixed value is skipped; the other point is served and stored.
    QCOMPARE(Ask(objSlave, 3, "00000002"), QString("03 04000c0000"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(0)), QString("12"));
    QCOMPARE(objData.size(), 1);
    auto lstValues = objData.takeFirst().at(1).value<QList<KV_REAL_DATA_S>>();
    // The answer covers two registers, but the one without a value is served as 0 and not
    // reported.
    QCOMPARE(lstValues.size(), 1);
    QCOMPARE(lstValues.at(0).nDataID, lstIDs.at(0));
    QCOMPARE(lstValues.at(0).strValue, QString("12"));
    auto lstCurve = objCurve.takeFirst().at(1).value<QList<KV_CRV_DATA_S>>();
    QCOMPARE(lstCurve.at(0).fValue, 12.0);
    // The curve takes the time at which the request came in, 1234 from Request, not the time of
    // serving.
    QCOMPARE(lstCurve.at(0).nTime, qint64(1234));

    QCOMPARE(Ask(objSlave, 5, "0000ff00"), QString("05 0000ff00"));
    lstValues = objData.takeFirst().at(1).value<QList<KV_REAL_DATA_S>>();
    // The coil is the third point of the list, so its row is 2, although its address is 0.
    QCOMPARE(lstValues.at(0).nRowIndex, 2);
    QCOMPARE(objCurve.takeFirst().at(1).value<QList<KV_CRV_DATA_S>>().at(0).fValue, 1.0);

    // Switches off the refresh of shown values only. The curve signal and the stored value must
    // still follow the write.
    g_stSysPara.DataUpdateFlag = 0;
    QCOMPARE(Ask(objSlave, 6, "00000005"), QString("06 00000005"));
    QVERIFY(objData.isEmpty());
    QCOMPARE(objCurve.size(), 1);
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(0)), QString("5"));
}

void TestDeviceSlave::enumerationPointServedAsLabel()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    // "unknown" is not among the labels, so the point starts with its first entry, "Idle" for 3.
    DEVICE_DATA_PARA_S stEnum = Point(DATA_BLOCK_HOLDING_REGS, 0, "unknown");
    stEnum.ShowType = SHOW_TYPE_ENUM;
    stEnum.ENUMS = {{3, "Idle", 0}, {5, "Busy", 0}};
    // A copy at the next address without any labels. There is no entry to fall back on, so its
    // text is empty.
    DEVICE_DATA_PARA_S stNoLabels = stEnum;
    stNoLabels.Addr = 1;
    stNoLabels.ENUMS.clear();
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(nSlaveID, {stEnum, stNoLabels});
    CDeviceSlave objSlave(nSlaveID);

    QCOMPARE(objSlave.GetSlaveValueText(lstIDs.at(0)), QString("Idle"));
    QCOMPARE(objSlave.GetSlaveValueText(lstIDs.at(1)), QString());
    QCOMPARE(Ask(objSlave, 3, "00000001"), QString("03 020003"));
    // The store holds the label and the master gets the number behind it: "Busy" is served as 5.
    Store()->SetValue(nSlaveID, lstIDs.at(0), "Busy");
    QCOMPARE(Ask(objSlave, 3, "00000001"), QString("03 020005"));
    // An ID that no point has gives an empty text.
    QCOMPARE(objSlave.GetSlaveValueText(9999), QString());
}

// One point follows the time of day, the other the running time of the device. Moving the clock
// moves both, and a restart of the device moves only the second back.
void TestDeviceSlave::simulatedPointFollowsItsTimeAxis()
{
    s_objClock = QDateTime(QDate(2026, 3, 1), QTime(6, 0));
    SetClockSource(FixedClock);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    DEVICE_DATA_PARA_S stDaily = Point(DATA_BLOCK_HOLDING_REGS, 0, "0");
    // The line climbs from 0 by 480 in 24 hours, which is 20 an hour: 120 at 06:00 and 125 at
    // 06:15.
    stDaily.VALUE.Stategy = SIMUL_LINE;
    stDaily.VALUE.Coef_b = "480";
    stDaily.VALUE.Coef_c = "24";
    stDaily.VALUE.TimeBngrWay = 2;
    DEVICE_DATA_PARA_S stSine = Point(DATA_BLOCK_HOLDING_REGS, 1, "10");
    stSine.VALUE.Stategy = SIMUL_SINE;
    stSine.VALUE.Coef_b = "1";
    stSine.VALUE.Coef_c = "50";
    stSine.VALUE.TimeBngrWay = 1;
    stSine.VALUE.XInvl = 1000;
    const QList<quint32> lstIDs = storefixture::AppendDataPoints(nSlaveID, {stDaily, stSine});
    CDeviceSlave objSlave(nSlaveID);
    QCOMPARE(objSlave.GetState(), quint16(DEV_STATE_RUNNING));

    QCOMPARE(objSlave.GetSlaveValueText(lstIDs.at(0)), QString("120"));
    QCOMPARE(objSlave.GetSlaveValueText(lstIDs.at(1)), QString("50"));
    s_objClock = s_objClock.addSecs(15 * 60);
    // 0x7d is 125 and 0x37 is 55.
    QCOMPARE(Ask(objSlave, 3, "00000002"), QString("03 04007d0037"));
    QCOMPARE(Store()->GetValue(nSlaveID, lstIDs.at(1)), QString("55"));

    // Entering state 0 again restarts the device's time axis.
    m_pLink->SetPortState("COM1", PORT_STATE_CLOSED);
    m_pLink->SetPortState("COM1", PORT_STATE_CONNECTED);
    // The clock still stands at 06:15, where the point gave 55. The 50 can only come from the axis
    // starting anew.
    QCOMPARE(objSlave.GetSlaveValueText(lstIDs.at(1)), QString("50"));
}

// A preset list that steps per request, read by a master: the reads get
// its entries in order from the first, and the slave's own refresh between
// them shows the entry given last without taking a step.
void TestDeviceSlave::presetListStepsOnlyWithTheMastersReads()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    DEVICE_DATA_PARA_S stPreset = Point(DATA_BLOCK_HOLDING_REGS, 0, "0");
    stPreset.VALUE.Stategy = SIMUL_PRESET;
    // With an interval of 0 the list moves with the master's requests and not with time.
    stPreset.VALUE.XInvl = 0;
    stPreset.VALUE.datarry = QStringList{"10", "20", "30"};
    const quint32 nDataID = storefixture::AppendDataPoints(nSlaveID, {stPreset}).at(0);
    // The place in the list is kept by slave and point ID outside the slave object. Dropping it
    // makes the first read start at the first entry.
    RemoveSimulCursor(nSlaveID, nDataID);
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objShown(&objSlave, &CDeviceBase::siRefreshDeviceData);
    // Before any read the first entry shows.
    QCOMPARE(Store()->GetValue(nSlaveID, nDataID), QString("10"));
    QStringList lstRead;
    QStringList lstShown;
    // Four reads of three entries show that the list starts over after the last one.
    for (int nRead = 0; nRead < 4; ++nRead) {
        lstRead << Ask(objSlave, 3, "00000001");
        // The refresh that comes next, once a second.
        objShown.clear();
        // Waiting runs the event loop, and with it the slave's own timer. Without it no refresh
        // would come between the reads, and the test could not tell whether one takes a step.
        QVERIFY(objShown.wait(3000));
        lstShown << Store()->GetValue(nSlaveID, nDataID);
    }
    QCOMPARE(lstRead, (QStringList{"03 02000a", "03 020014", "03 02001e", "03 02000a"}));
    QCOMPARE(lstShown, (QStringList{"10", "20", "30", "10"}));
}

// Two requests are forwarded and then answered by calling ProcForwardResp by hand with the numbers
// 40 and 41, which the bound device gave out.
void TestDeviceSlave::gatewayForwardsAndRelaysAnswers()
{
    const quint32 nMasterID = storefixture::SeedDevices("M COM2 1").at(0);
    // Handed over to the device registry, which cleanup empties. The test does not delete it.
    auto *pBound = new BoundDevice(nMasterID);
    AddDeviceObj(pBound);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    BindSlave(nSlaveID, 1, nMasterID);
    SlaveUnderTest objSlave(nSlaveID);

    // Forwarded whatever the function code, and unanswered until relayed.
    QCOMPARE(Ask(objSlave, 3, "00000002"), QString("none"));
    // Two data bytes are too few for function 22. A gateway passes them on all the same and leaves
    // the judgement to the device behind it.
    QCOMPARE(Ask(objSlave, 22, "0001"), QString("none"));
    // The function code stands in front of the data: 22 is 0x16.
    QCOMPARE(pBound->lstRaw, (QList<QByteArray>{Hex("0300000002"), Hex("160001")}));
    QCOMPARE(pBound->nLastSource, nSlaveID);
    QCOMPARE(objSlave.objFwdReqList.size(), 2);
    QCOMPARE(objSlave.objFwdReqList.at(0).nFwdSN, quint16(40));

    m_pLink->TakeSent();
    objSlave.ProcForwardResp(40, Hex("030400010002"));
    const LINK_SEND_DATA_S stAnswer = m_pLink->TakeSent().value(0);
    // The master finds its own number 77 again, not the 40 under which the request went on.
    QCOMPARE(stAnswer.nSN, quint16(77));
    QCOMPARE(AnswerText({stAnswer}), QString("03 0400010002"));

    objSlave.ProcForwardResp(41, Hex("9601"));
    QCOMPARE(AnswerText(m_pLink->TakeSent()), QString("96 01"));
    // A time-out or a failed send at the far side: the target did not respond.
    objSlave.ProcForwardResp(40, Hex("00"));
    // A response of a single byte has no data and counts as a failure. The exception is made from
    // the request's own code: 3 becomes 83, with 0b behind it.
    QCOMPARE(AnswerText(m_pLink->TakeSent()), QString("83 0b"));
    objSlave.ProcForwardResp(41, Hex("96"));
    QCOMPARE(AnswerText(m_pLink->TakeSent()), QString("96 0b"));
    // An empty response and one with a number nobody waits for are dropped without an answer.
    objSlave.ProcForwardResp(40, QByteArray());
    objSlave.ProcForwardResp(99, Hex("0300"));
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

void TestDeviceSlave::gatewayRefusalAndMissingBoundDevice()
{
    const quint32 nMasterID = storefixture::SeedDevices("M COM2 1").at(0);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    BindSlave(nSlaveID, 1, nMasterID);
    SlaveUnderTest objSlave(nSlaveID);

    // The bound device is in the project but has no running object yet, so the request ends
    // without an answer.
    QCOMPARE(Ask(objSlave, 3, "00000002"), QString("none"));
    auto *pBound = new BoundDevice(nMasterID);
    pBound->bAccept = false;
    AddDeviceObj(pBound);
    // This time the device is there and refuses. The master is told at once with exception 4, and
    // no record is left waiting for a response.
    QCOMPARE(Ask(objSlave, 3, "00000002"), QString("83 04"));
    QVERIFY(objSlave.objFwdReqList.isEmpty());
}

void TestDeviceSlave::gatewayForgetsRequestsAfterFiveSeconds()
{
    const quint32 nMasterID = storefixture::SeedDevices("M COM2 1").at(0);
    AddDeviceObj(new BoundDevice(nMasterID));
    const quint32 nSlaveID = AddSlave("COM1", 1);
    BindSlave(nSlaveID, 1, nMasterID);
    SlaveUnderTest objSlave(nSlaveID);
    // The three requests get the numbers 40, 41 and 42 from the bound device.
    Ask(objSlave, 3, "00000001");
    Ask(objSlave, 3, "00010001");
    Ask(objSlave, 3, "00020001");

    // An invalid timer makes a record count as too old, so the test need not wait. A timer that
    // was never started, as given to the third record, is invalid as well.
    objSlave.objFwdReqList[0].objTimer.invalidate();
    objSlave.objFwdReqList[2].objTimer = QElapsedTimer();
    objSlave.CycleProc();
    QCOMPARE(objSlave.objFwdReqList.size(), 1);
    // Only the second record still had a running timer.
    QCOMPARE(objSlave.objFwdReqList.at(0).nFwdSN, quint16(41));
    // Relaying keeps the record until it is purged.
    objSlave.ProcForwardResp(41, Hex("03020001"));
    objSlave.CycleProc();
    QCOMPARE(objSlave.objFwdReqList.size(), 1);
}

void TestDeviceSlave::mergedAddressSpaceReadsAndWritesBoundDevice()
{
    const quint32 nMasterID = storefixture::SeedDevices("M COM2 1").at(0);
    // Address 10 belongs to the bound device alone. Address 0 will be in both maps, with 999 here
    // and 4 in the slave.
    const QList<quint32> lstBoundIDs = storefixture::AppendDataPoints(
        nMasterID, {Point(DATA_BLOCK_HOLDING_REGS, 10, "0"), Point(DATA_BLOCK_HOLDING_REGS, 0, "0")});
    auto *pBound = new BoundDevice(nMasterID);
    AddDeviceObj(pBound);
    Store()->SetValue(nMasterID, lstBoundIDs.at(0), "321");
    Store()->SetValue(nMasterID, lstBoundIDs.at(1), "999");
    const quint32 nSlaveID = AddSlave("COM1", 1);
    const quint32 nOwnID = storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "4")}).at(0);
    BindSlave(nSlaveID, 2, nMasterID);
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objData(&objSlave, &CDeviceBase::siRefreshDeviceData);

    // The bound device's points count as mapped: a write over both maps is
    // taken whole, one past them is refused.
    QCOMPARE(Ask(objSlave, 16, "000a00020400010002"), QString("90 02"));
    // 321 is 0x0141, read from the value store under the bound device's ID.
    QCOMPARE(Ask(objSlave, 3, "000a0001"), QString("03 020141"));
    // Values that belong to the bound device are not reported as values of the slave.
    QVERIFY(objData.isEmpty());
    // The slave's own point wins where both have one.
    QCOMPARE(Ask(objSlave, 3, "00000001"), QString("03 020004"));

    QCOMPARE(Ask(objSlave, 6, "000a0007"), QString("06 000a0007"));
    QCOMPARE(pBound->lstWrites.size(), 1);
    QCOMPARE(pBound->lstWrites.at(0).nDataID, lstBoundIDs.at(0));
    QCOMPARE(pBound->lstWrites.at(0).strValue, QString("7"));
    // The slave hands the write on and does not store it itself. The bound device here only
    // records it, so the 321 stays.
    QCOMPARE(Store()->GetValue(nMasterID, lstBoundIDs.at(0)), QString("321"));

    // Eleven registers from address 0 with 22 bytes: 8 for the first, and 40 hex digits for the
    // ten zeros that follow. Registers 1 to 9 are in neither map.
    const QByteArray objWrite = "0000000b160008" + QByteArray(40, '0');
    QCOMPARE(Ask(objSlave, 16, objWrite.constData()), QString("90 02"));
    ReadUnmappedAsZero(nSlaveID);
    // The slave is already running, so it is told to take over the option just stored.
    objSlave.ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    QCOMPARE(Ask(objSlave, 16, objWrite.constData()), QString("10 0000000b"));
    // Address 0 is in both maps, and the write lands in the slave's own point.
    QCOMPARE(Store()->GetValue(nSlaveID, nOwnID), QString("8"));
    // Of the eleven registers only 10 goes to the bound device. Its own point at 0 gets nothing,
    // and 1 to 9 are dropped.
    QCOMPARE(pBound->lstWrites.size(), 2);
    QCOMPARE(pBound->lstWrites.at(1).strValue, QString("0"));

    // Mask writes start from the bound device's value; both go on to it.
    QCOMPARE(Ask(objSlave, 22, "000a00ff0100"), QString("16 000a00ff0100"));
    QCOMPARE(pBound->lstWrites.size(), 3);
    QCOMPARE(pBound->lstWrites.at(2).nDataID, lstBoundIDs.at(0));
    // 0x0141 AND 0x00ff is 0x0041, and 0x0100 AND NOT 0x00ff is 0x0100. Together they are 0x0141
    // again, or 321.
    QCOMPARE(pBound->lstWrites.at(2).strValue, QString("321"));
    // 0x22, or 34, goes to the bound device, but the answer still reads 0x0141, because the
    // recording device puts no written value in the store.
    QCOMPARE(Ask(objSlave, 23, "000a0001000a0001020022"), QString("17 020141"));
    QCOMPARE(pBound->lstWrites.size(), 4);
    QCOMPARE(pBound->lstWrites.at(3).strValue, QString("34"));
}

void TestDeviceSlave::userWritesAreStored()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    CDeviceSlave objSlave(nSlaveID);
    // An empty list is an error, not a write of nothing.
    QCOMPARE(objSlave.WriteData({}), QString(RESULT_WRITE_DATA_ERR));
    // The slave has no points at all here. The values are stored under the given IDs without
    // asking for a point.
    QCOMPARE(objSlave.WriteData({{5, "x"}, {6, "y"}}), QString(RESULT_OK));
    QCOMPARE(Store()->GetValue(nSlaveID, 5), QString("x"));
    QCOMPARE(Store()->GetValue(nSlaveID, 6), QString("y"));
    QCOMPARE(objSlave.ReadData({5}), QString(RESULT_OK));
    quint16 nSN = 0;
    // A slave cannot carry a raw request to anybody, so it refuses to stand behind a gateway.
    QVERIFY(!objSlave.SendRawRequest(1, Hex("03"), nSN));

    objSlave.ProcCtrlCMD(CTRL_CMD_STOP_CYCLIC);
    objSlave.ProcCtrlCMD(CTRL_CMD_STOP_USER_CMDS);
    objSlave.ProcCtrlCMD(CTRL_CMD_RESUME_CYCLIC);
    // Qt Test fails the test if the announced message does not come, so this also checks that the
    // slave reports the command as one it does not know.
    QTest::ignoreMessage(QtDebugMsg, "Invalid CMD: 0");
    objSlave.ProcCtrlCMD(CTRL_CMD_DROP_ALL);
    objSlave.ProcCtrlCMD(CTRL_CMD_STOP);
    QCOMPARE(objSlave.GetState(), quint16(DEV_STATE_STOPPED));
    // A stopped slave answers nothing.
    QCOMPARE(Ask(objSlave, 3, "00000001"), QString("none"));
}

void TestDeviceSlave::failedResultSetsStateTwo()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    CDeviceSlave objSlave(nSlaveID);
    // Unit, function code and data are all in order, so the receive result is the only reason to
    // turn the frame down.
    LINK_RECV_DATA_S stBad = Request(1, 3, Hex("00000001"));
    stBad.enResult = LINK_RECV_CHECK_ERR;
    QVERIFY(!objSlave.IsMyFrame("COM1", stBad));
    QCOMPARE(objSlave.GetState(), quint16(DEV_STATE_REPLY_FAILED));
    QVERIFY(m_pLink->TakeSent().isEmpty());
}

// Each row gives the answer and the points the slave should have made by then, in the order in
// which they were made.
void TestDeviceSlave::learningSlaveMakesPointsForUnmappedAddresses_data()
{
    QTest::addColumn<int>("nFuncCode");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<QString>("strAnswer");
    QTest::addColumn<QStringList>("lstLearnt");
    QTest::addColumn<bool>("bUnmappedZero");
    const auto row = [](const char *pName, int nFuncCode, const char *pData, const char *pAnswer,
                        const QStringList &lstLearnt, bool bUnmappedZero = false) {
        QTest::newRow(pName) << nFuncCode << Hex(pData) << QString(pAnswer) << lstLearnt << bUnmappedZero;
    };
    // The slave holds a 32-bit point at 10 and 11 (65538) and a coil at 3.
    row("registers read as 0", 3, "00640003", "03 06000000000000",
        {"HR100 t1x1+16 s2 'HR 100'", "HR101 t1x1+16 s2 'HR 101'", "HR102 t1x1+16 s2 'HR 102'"});
    // Registers 9 to 12 are read. 10 and 11 hold the 65538, and new points are made only at 9 and
    // 12.
    row("around a wider point", 3, "00090004", "03 080000000100020000",
        {"HR9 t1x1+16 s2 'HR 9'", "HR12 t1x1+16 s2 'HR 12'"});
    // Address 11 is the second half of the wide point. A new point there would overlap it, so
    // nothing is learnt and the read is refused.
    row("inside a wider point nothing", 3, "000b0001", "83 02", {});
    row("input registers", 4, "00000002", "04 0400000000", {"IR0 t1x1+16 s2 'IR 0'", "IR1 t1x1+16 s2 'IR 1'"});
    // Coils 2 to 4 are read. Coil 3 is on and stands in bit 1, which gives 02.
    row("coils around one", 1, "00020003", "01 0102", {"CO2 t4x1+1 s1 'CO 2'", "CO4 t4x1+1 s1 'CO 4'"});
    row("discrete input", 2, "00070001", "02 0100", {"DI7 t4x1+1 s1 'DI 7'"});
    row("single register write", 6, "00c804d2", "06 00c804d2", {"HR200 t1x1+16 s2 'HR 200'"});
    row("single coil write", 5, "0009ff00", "05 0009ff00", {"CO9 t4x1+1 s1 'CO 9'"});
    row("registers write", 16, "0014000204000a000b", "10 00140002",
        {"HR20 t1x1+16 s2 'HR 20'", "HR21 t1x1+16 s2 'HR 21'"});
    row("coils write", 15, "0000000201 03", "0f 00000002", {"CO0 t4x1+1 s1 'CO 0'", "CO1 t4x1+1 s1 'CO 1'"});
    row("mask write", 22, "0005ff0000ff", "16 0005ff0000ff", {"HR5 t1x1+16 s2 'HR 5'"});
    // The read is at 0x30 = 48 and the write at 0x31 = 49. The write comes first, so 49 is learnt
    // before 48.
    row("read/write both ranges", 23, "0030000100310001020007", "17 020000",
        {"HR49 t1x1+16 s2 'HR 49'", "HR48 t1x1+16 s2 'HR 48'"});
    // Learning comes before reading such addresses as 0.
    row("unmapped read as 0 learns too", 3, "00640001", "03 020000", {"HR100 t1x1+16 s2 'HR 100'"}, true);
    row("unmapped written as 0 learns too", 6, "00c804d2", "06 00c804d2", {"HR200 t1x1+16 s2 'HR 200'"}, true);
}

void TestDeviceSlave::learningSlaveMakesPointsForUnmappedAddresses()
{
    QFETCH(int, nFuncCode);
    QFETCH(QByteArray, objData);
    QFETCH(QString, strAnswer);
    QFETCH(QStringList, lstLearnt);
    QFETCH(bool, bUnmappedZero);
    const quint32 nSlaveID = AddSlave("COM1", 1);
    storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 10, "65538", 2),
                                              Point(DATA_BLOCK_COILS, 3, "1")});
    // Learning is stored before the settings are read below. The other way round, the older copy
    // would switch it off again when written back.
    SetLearning(nSlaveID);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.UnmappedZero = bUnmappedZero ? 1 : 0;
    SetDeviceCfg(stCfg);
    CDeviceSlave objSlave(nSlaveID);
    QCOMPARE(Ask(objSlave, quint8(nFuncCode), objData.toHex().constData()), strAnswer);
    QCOMPARE(LearntPoints(nSlaveID), lstLearnt);
    // Asked again, the slave has the points: nothing more is learnt.
    Ask(objSlave, quint8(nFuncCode), objData.toHex().constData());
    QCOMPARE(LearntPoints(nSlaveID).size(), lstLearnt.size());
}

void TestDeviceSlave::learntPointsAreReportedAtTheCycle()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    SetLearning(nSlaveID);
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objLearnt(&objSlave, &CDeviceBase::siDataCfgsLearnt);
    // With nothing learnt yet there is nothing to report, so the slave asks for no cycle.
    QVERIFY(!objSlave.NeedsCycle());
    // A write lands in the point it makes, and a read serves it.
    QCOMPARE(Ask(objSlave, 6, "000704d2"), QString("06 000704d2"));
    // Registers 6 to 8 are read. 7 holds the 0x04d2 just written, and 6 and 8 are made by this
    // read and served as 0.
    QCOMPARE(Ask(objSlave, 3, "00060003"), QString("03 06000004d20000"));
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nSlaveID, lstData);
    QCOMPARE(lstData.size(), 3);
    // Register 7 was learnt first and so heads the list, although 6 has the lower address.
    QCOMPARE(Store()->GetValue(nSlaveID, lstData.at(0).ID), QString("1234"));
    // Reported together at the next cycle, not one signal per request.
    QVERIFY(objLearnt.isEmpty());
    // The points waiting to be reported are what makes a cycle necessary.
    QVERIFY(objSlave.NeedsCycle());
    objSlave.CycleProc();
    QCOMPARE(objLearnt.size(), 1);
    QCOMPARE(objLearnt.first().at(1).value<QList<quint32>>(),
             QList<quint32>({lstData.at(0).ID, lstData.at(1).ID, lstData.at(2).ID}));
    // The third argument tells whether the limit was reached, which is not so with three points.
    QCOMPARE(objLearnt.first().at(2).toBool(), false);
    // A second cycle has nothing new and stays silent.
    objSlave.CycleProc();
    QCOMPARE(objLearnt.size(), 1);

    // Switched off, the slave keeps the points and answers the rest as before.
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Learn = 0;
    SetDeviceCfg(stCfg);
    objSlave.ProcCtrlCMD(CTRL_CMD_UPDATE_ATTR);
    QCOMPARE(Ask(objSlave, 3, "00200001"), QString("83 02"));
    QCOMPARE(LearntPoints(nSlaveID).size(), 3);
}

// Fills the slave up to two points below the limit, so the limit is reached with a few requests.
void TestDeviceSlave::learningStopsAtTheLimitAndSaysSoOnce()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    QList<DEVICE_DATA_PARA_S> lstMany;
    for (int i = 0; i < CSlaveAnswerTable::MAX_LEARNT_POINTS - 2; ++i)
        lstMany.append(Point(DATA_BLOCK_INPUT_REGS, quint16(i), "0"));
    storefixture::AppendDataPoints(nSlaveID, lstMany);
    SetLearning(nSlaveID);
    CDeviceSlave objSlave(nSlaveID);
    QSignalSpy objLearnt(&objSlave, &CDeviceBase::siDataCfgsLearnt);
    // Two of the five addresses get points; the others are unmapped as before.
    QCOMPARE(Ask(objSlave, 3, "00000005"), QString("83 02"));
    // The free places go to the lowest addresses of the request, 0 and 1. The request is still
    // refused, because 2 to 4 stay without points.
    QCOMPARE(LearntPoints(nSlaveID), QStringList({"HR0 t1x1+16 s2 'HR 0'", "HR1 t1x1+16 s2 'HR 1'"}));
    // A flood over the rest of the space makes no more, and the slave says so once.
    for (int nStart = 100; nStart < 60000; nStart += 125)
        Ask(objSlave, 3, QByteArray::number(nStart, 16).rightJustified(4, '0').append("007d").constData());
    // The requests of the flood take 0x7d = 125 registers each and start 125 apart, so they leave
    // no gap. Only now, after all of them, does a cycle run and report.
    objSlave.CycleProc();
    QCOMPARE(objLearnt.size(), 1);
    QCOMPARE(objLearnt.first().at(1).value<QList<quint32>>().size(), 2);
    // Set because addresses were turned away at the limit.
    QCOMPARE(objLearnt.first().at(2).toBool(), true);
    QCOMPARE(LearntPoints(nSlaveID).size(), 2);
    // Address 0xf000 lies beyond the flood and is asked for after the report. Reaching the limit
    // again must not be reported a second time.
    Ask(objSlave, 3, "f0000001");
    objSlave.CycleProc();
    QCOMPARE(objLearnt.size(), 1);
}

// Uses the answer table without a slave around it, as a port does when it answers on its own.
void TestDeviceSlave::learningInAPortWaitsForTheSlavesThread()
{
    const quint32 nSlaveID = AddSlave("COM1", 1);
    storefixture::AppendDataPoints(nSlaveID, {Point(DATA_BLOCK_HOLDING_REGS, 0, "5")});
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.Learn = 1;
    CSlaveAnswerTable objTable(nSlaveID, stCfg, std::make_shared<CSlaveReportBox>());
    LINK_SEND_DATA_S stAnswer;
    bool bHasAnswer = false;
    // A mapped range is answered in the port; one to learn is left to the slave.
    QVERIFY(objTable.AnswerInPort("COM1", Request(1, 3, Hex("00000001")), stAnswer, bHasAnswer));
    QVERIFY(bHasAnswer);
    // Address 1 has no point and learning is on. The table declines instead of making the point,
    // since changing the project is left to the slave.
    QVERIFY(!objTable.AnswerInPort("COM1", Request(1, 3, Hex("00000002")), stAnswer, bHasAnswer));
    QVERIFY(LearntPoints(nSlaveID).isEmpty());
}

// Runs the tests with an event loop but without a user interface. The timers and the waiting for
// signals need that loop.
QTEST_GUILESS_MAIN(TestDeviceSlave)
#include "tst_deviceslave.moc"

/*
 * Feeds CMasterReqPlanner with small point sets and compares the requests it builds, without a
 * channel, a server or an event loop. MakeMaster turns a text into stored points and loads the
 * device record into m_stPara, the test adjusts that record, and Planner makes a planner from it.
 * Describe then reduces the requests to a short text for the comparison. The record has to be
 * adjusted before Planner is called, while points and current values are taken from the shared
 * stores, which init clears before each test and each data row.
 */
#include "app/byteorder.h"
#include "device/masterreqplanner.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"

#include <QtTest>

// The request planning of a master device: reads by packing way, writes with
// their function codes and data, all without a port.
class TestMasterPlanner : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readPacking_data();
    void readPacking();
    void readRequestTakesLargestTimingsAndDeviceFields();
    void readBuildsNothingForBadInput_data();
    void readBuildsNothingForBadInput();
    void writePacking_data();
    void writePacking();
    void writeBuildsNothingForBadInput_data();
    void writeBuildsNothingForBadInput();
    void writeValueTextPrefersLastGivenThenCurrent();

private:
    // Makes a master with points from a compact text: one word per point,
    // a block letter (C coils, D discrete inputs, H holding, I input
    // registers), the address, and optionally "x" and the size, or
    // "b" offset "." count for a bit field of one register:
    // "H0x2 H3 C10 H40b1.1". IDs are 1, 2, ... in that order.
    quint32 MakeMaster(const QString &strPoints);
    // Each request takes the next serial number from the callback, which hands out 100, 101 and so
    // on. It captures this, so numbering continues across several planners in one test until init
    // resets it.
    CMasterReqPlanner Planner() { return CMasterReqPlanner(m_nDeviceID, m_stPara, [this] { return m_nSN++; }); }
    // "fc:start/quantity[ids]" per request, joined by spaces; the start is the
    // address in the request data.
    static QString Describe(const QList<MASTER_REQ_DATA_S> &lstReqs);

    quint32 m_nDeviceID = 0;
    // A copy of the stored record. Changes to it reach the planner directly and are not written
    // back, whereas changes to points must go through SetDeviceDataCfg.
    DEVICE_PARA_S m_stPara;
    quint16 m_nSN = 100;
};

void TestMasterPlanner::init()
{
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    m_nSN = 100;
}

// Replaces m_nDeviceID and m_stPara, so adjustments to m_stPara have to follow this call.
quint32 TestMasterPlanner::MakeMaster(const QString &strPoints)
{
    m_nDeviceID = storefixture::SeedDevices("M COM1 1").first();
    QList<DEVICE_DATA_PARA_S> lstPoints;
    const QStringList lstWords = strPoints.split(' ', Qt::SkipEmptyParts);
    for (const QString &strWord : lstWords) {
        static const QString strBlocks = "CDHI";
        const quint16 nBlock = quint16(strBlocks.indexOf(strWord.at(0)));
        // "H40b1.1" yields address 40, offset 1 and count 1, and "H0x2" yields address 0 and size
        // 2. The anchors reject words with anything left over.
        const QRegularExpressionMatch objMatch
            = QRegularExpression("^.(\\d+)(?:x(\\d+))?(?:b(\\d+)\\.(\\d+))?$").match(strWord);
        Q_ASSERT(objMatch.hasMatch());
        const quint16 nSize = objMatch.captured(2).isEmpty() ? 1 : quint16(objMatch.captured(2).toUInt());
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(nBlock, quint16(objMatch.captured(1).toUInt()), nSize);
        // A register point first gets all its bits, 32 for a size of 2. The bit field part below
        // then overrides that, so the order matters.
        if (nBlock >= DATA_BLOCK_HOLDING_REGS)
            stPoint.BitNum = quint16(16 * nSize);
        if (!objMatch.captured(3).isEmpty()) {
            stPoint.BitOffset = quint16(objMatch.captured(3).toUInt());
            stPoint.BitNum = quint16(objMatch.captured(4).toUInt());
        }
        lstPoints.append(stPoint);
    }
    storefixture::AppendDataPoints(m_nDeviceID, lstPoints);
    GetDeviceCfg(m_nDeviceID, m_stPara);
    return m_nDeviceID;
}

QString TestMasterPlanner::Describe(const QList<MASTER_REQ_DATA_S> &lstReqs)
{
    QStringList lstParts;
    for (const MASTER_REQ_DATA_S &stReq : lstReqs) {
        // The casts to quint8 keep a byte such as FF from being sign-extended before the two are
        // combined, high byte first. The start therefore includes any AddrOffset.
        const quint16 nStart = quint16(quint8(stReq.objData.at(0)) << 8 | quint8(stReq.objData.at(1)));
        // Function codes 5 and 6 carry the value, not a quantity, in bytes 2 and 3, so they count
        // as one. A write of 3 to register 3 reads "6:3/1[1]" and not "6:3/3[1]".
        quint16 nQuantity = 1;
        if (stReq.nFuncCode <= 4 || stReq.nFuncCode >= 15)
            nQuantity = quint16(quint8(stReq.objData.at(2)) << 8 | quint8(stReq.objData.at(3)));
        QStringList lstIDs;
        for (const DEVICE_DATA_PARA_S &stPoint : stReq.objDataCfgs)
            lstIDs.append(QString::number(stPoint.ID));
        lstParts.append(QString("%1:%2/%3[%4]").arg(stReq.nFuncCode).arg(nStart).arg(nQuantity).arg(lstIDs.join(',')));
    }
    return lstParts.join(' ');
}

// The numbers in brackets are data IDs in configured order, so "3:0/4[2,3]" for "H10 H0x2 H3" is
// one read of registers 0 to 3 that serves the second and third words.
void TestMasterPlanner::readPacking_data()
{
    QTest::addColumn<QString>("strPoints");
    QTest::addColumn<int>("nPackWay");
    QTest::addColumn<int>("nRegGap");
    QTest::addColumn<int>("nBitGap");
    QTest::addColumn<int>("nMaxReg");
    QTest::addColumn<int>("nMaxBit");
    QTest::addColumn<QString>("strExpected");

    // The three points 0 (2 registers), 3 and 10 in different configured orders.
    QTest::newRow("by address, any order") << "H10 H0x2 H3" << 1 << 2 << 0 << 125 << 2000 << "3:0/4[2,3] 3:10/1[1]";
    QTest::newRow("by address, in order") << "H0x2 H3 H10" << 1 << 2 << 0 << 125 << 2000 << "3:0/4[1,2] 3:10/1[3]";
    // Register 0 lies below 10 and so starts a new request, then 3 follows 0 and joins it. In the
    // next row 3 comes before 0, and all three points stay apart.
    QTest::newRow("by list order 10 0 3") << "H10 H0x2 H3" << 2 << 2 << 0 << 125 << 2000 << "3:10/1[1] 3:0/4[2,3]";
    QTest::newRow("by list order 3 0 10") << "H3 H0x2 H10" << 2 << 2 << 0 << 125 << 2000
                                          << "3:3/1[1] 3:0/2[2] 3:10/1[3]";
    QTest::newRow("by line") << "H0x2 H3 H10" << 0 << 2 << 0 << 125 << 2000 << "3:0/2[1] 3:3/1[2] 3:10/1[3]";
    // H1x4 reaches to register 4 and already contains 3, so the quantity stays 4 even with a gap
    // setting of 0.
    QTest::newRow("overlap joins without gap check") << "H1x4 H3" << 1 << 0 << 0 << 125 << 2000 << "3:1/4[1,2]";
    // These three rows walk around the limits for two coils with two unused ones between them: a
    // gap of 1 is too small, a gap of 2 with a maximum of 4 fits exactly, and a maximum of 3 is
    // below the span of 4.
    QTest::newRow("coil gap above bit gap") << "C0 C3" << 1 << 0 << 1 << 125 << 2000 << "1:0/1[1] 1:3/1[2]";
    QTest::newRow("coil gap within bit gap") << "C0 C3" << 1 << 0 << 2 << 125 << 4 << "1:0/4[1,2]";
    QTest::newRow("coil span above bit maximum") << "C0 C3" << 1 << 0 << 2 << 125 << 3 << "1:0/1[1] 1:3/1[2]";
    // The span from 0 to 125 is 126 registers, above the maximum of 125, so even a gap setting of
    // 200 does not join them.
    QTest::newRow("registers 0 and 125 never together") << "H0 H125" << 1 << 200 << 0 << 125 << 2000
                                                        << "3:0/1[1] 3:125/1[2]";
    // The maximum limits joining only. A single point above it is neither split nor dropped.
    QTest::newRow("one oversized point stays whole") << "H0x130" << 1 << 5 << 0 << 125 << 2000 << "3:0/130[1]";
    QTest::newRow("register maximum of the device") << "H0 H1 H2" << 1 << 5 << 0 << 2 << 2000 << "3:0/2[1,2] 3:2/1[3]";
    // The blocks are ordered even with list order packing: the coil is the last word, ID 4, yet
    // its request comes first.
    QTest::newRow("blocks in ascending order") << "I5 H5 D5 C5" << 2 << 5 << 5 << 125 << 2000
                                               << "1:5/1[4] 2:5/1[3] 3:5/1[2] 4:5/1[1]";
    // Equal addresses end up in the reverse of their arrival order.
    QTest::newRow("equal addresses by address") << "H5 H5x2" << 1 << 0 << 0 << 125 << 2000 << "3:5/2[2,1]";
    // H2 lies inside H0x10 but is the last point before H13. Measured from H2 the gap is 10
    // registers, above 5, so H13 is separate. Measured from the end of the group at register 9 it
    // would be 3 and would join.
    QTest::newRow("gap from the last point, not the group") << "H0x10 H2 H13" << 1 << 5 << 0 << 125 << 2000
                                                            << "3:0/10[1,2] 3:13/1[3]";
}

void TestMasterPlanner::readPacking()
{
    QFETCH(QString, strPoints);
    QFETCH(int, nPackWay);
    QFETCH(int, nRegGap);
    QFETCH(int, nBitGap);
    QFETCH(int, nMaxReg);
    QFETCH(int, nMaxBit);
    QFETCH(QString, strExpected);

    MakeMaster(strPoints);
    m_stPara.PackWay = quint16(nPackWay);
    m_stPara.RegGap = quint16(nRegGap);
    m_stPara.BitGap = quint16(nBitGap);
    m_stPara.mr_reg = quint16(nMaxReg);
    m_stPara.mr_bit = quint16(nMaxBit);

    const QList<MASTER_REQ_DATA_S> lstReqs = Planner().BuildReadReqs(storefixture::DataIDs(m_nDeviceID));
    QCOMPARE(Describe(lstReqs), strExpected);
    // One number per request and in request order, starting from the 100 that init sets.
    for (int i = 0; i < lstReqs.size(); ++i)
        QCOMPARE(lstReqs.at(i).nSN, quint16(100 + i));
}

void TestMasterPlanner::readRequestTakesLargestTimingsAndDeviceFields()
{
    MakeMaster("H0 H1 H2");
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    // Each maximum sits at a different point: the interval at the second, the resend count at the
    // first, the timeout at the third. Copying all three from any one point would therefore fail
    // the checks.
    const quint32 arrInterval[] = {50, 300, 10};
    const quint16 arrResend[] = {2, 0, 1};
    const quint32 arrTimeout[] = {500, 200, 900};
    for (int i = 0; i < 3; ++i) {
        lstPoints[i].IntervalTime = arrInterval[i];
        lstPoints[i].ResendCount = arrResend[i];
        lstPoints[i].Time = arrTimeout[i];
        // The planner is given only the device ID and m_stPara, so the changed points have to be
        // in the project store.
        SetDeviceDataCfg(m_nDeviceID, lstPoints.at(i));
    }
    // Packing by address puts the three neighbouring registers into one request, which is what
    // brings the three sets of timings together.
    m_stPara.PackWay = 1;
    m_stPara.Addr = 17;
    m_stPara.CRCByteOder = 1;
    m_stPara.AddrOffset = -1;

    const QList<MASTER_REQ_DATA_S> lstReqs = Planner().BuildReadReqs(storefixture::DataIDs(m_nDeviceID));
    QCOMPARE(lstReqs.size(), 1);
    const MASTER_REQ_DATA_S &stReq = lstReqs.first();
    QCOMPARE(stReq.nIntervalTime, 300u);
    QCOMPARE(stReq.nResendCount, quint16(2));
    QCOMPARE(stReq.nTimeout, 900u);
    QCOMPARE(stReq.nAddr, quint16(17));
    QCOMPARE(stReq.nCRCByteOrder, quint16(1));
    QCOMPARE(stReq.bNeedResp, quint8(1));
    // The offset moves the address on the wire only: 0 - 1 wraps to 65535.
    QCOMPARE(ByteArrayToHexStr(stReq.objData), QString("FF FF 00 03 "));
}

// One unknown ID voids the whole list: {1, 99} gives no request for the valid point 1 either. Each
// packing way gets the same bad inputs.
void TestMasterPlanner::readBuildsNothingForBadInput_data()
{
    QTest::addColumn<QList<quint32>>("lstDataIDs");
    QTest::addColumn<int>("nPackWay");
    QTest::addColumn<bool>("bWithSN");

    for (int nWay : {0, 1, 2}) {
        QTest::addRow("unknown data id, way %d", nWay) << QList<quint32>{1, 99} << nWay << true;
        QTest::addRow("no data id, way %d", nWay) << QList<quint32>{} << nWay << true;
        QTest::addRow("no channel, way %d", nWay) << QList<quint32>{1} << nWay << false;
    }
    QTest::newRow("unknown packing way") << QList<quint32>{1} << 3 << true;
}

void TestMasterPlanner::readBuildsNothingForBadInput()
{
    QFETCH(QList<quint32>, lstDataIDs);
    QFETCH(int, nPackWay);
    QFETCH(bool, bWithSN);

    MakeMaster("H0 H1");
    m_stPara.PackWay = quint16(nPackWay);
    // Must be announced before the call. QtTest also fails the test if the message never comes.
    // The fixed text matches the only row with a way above 2.
    if (nPackWay > 2)
        QTest::ignoreMessage(QtDebugMsg, "Error PackWay: 3");
    // An empty callback stands for the missing channel: without a source of serial numbers neither
    // reads nor writes are built.
    CMasterReqPlanner objPlanner = bWithSN ? Planner() : CMasterReqPlanner(m_nDeviceID, m_stPara, {});
    QVERIFY(objPlanner.BuildReadReqs(lstDataIDs).isEmpty());
    if (!bWithSN)
        QVERIFY(objPlanner.BuildWriteReqs({DATA_VALUE_S{1, "1"}}).isEmpty());
}

// The data part of function 16 is start, quantity, byte count and registers, so "00 00 00 02 04 00
// 01 00 02 " writes 1 and 2 from register 0. Function 6 has just the address and the value.
void TestMasterPlanner::writePacking_data()
{
    QTest::addColumn<QString>("strPoints");
    QTest::addColumn<int>("nPackWay");
    QTest::addColumn<QString>("strValues");   // "id=text,id=text"
    QTest::addColumn<QString>("strCurrent");  // current values in the store, same form
    QTest::addColumn<int>("nOneReg10");
    QTest::addColumn<int>("nOneCoil0F");
    QTest::addColumn<QString>("strExpected"); // Describe() then "|" and each request's data in hex

    // Registers 0 and 1 share a request but 3 does not, although only register 2 lies between.
    // Bridging it would write a register for which no value was given.
    QTest::newRow("no gap bridged") << "H0 H1 H3" << 1 << "1=1,2=2,3=3" << "" << 0 << 0
                                    << "16:0/2[1,2] 6:3/1[3]|00 00 00 02 04 00 01 00 02 ;00 03 00 03 ";
    QTest::newRow("by line one request each") << "H0 H1" << 0 << "1=5,2=6" << "" << 0 << 0
                                              << "6:0/1[1] 6:1/1[2]|00 00 00 05 ;00 01 00 06 ";
    QTest::newRow("single register as 16") << "H3" << 1 << "1=3" << "" << 1 << 0
                                           << "16:3/1[1]|00 03 00 01 02 00 03 ";
    // Function 5 sends FF 00 for on and 00 00 for off, not the number 1 or 0.
    QTest::newRow("single coil on") << "C7" << 1 << "1=1" << "" << 0 << 0 << "5:7/1[1]|00 07 FF 00 ";
    QTest::newRow("single coil off") << "C7" << 1 << "1=0" << "" << 0 << 0 << "5:7/1[1]|00 07 00 00 ";
    QTest::newRow("single coil as 15") << "C7" << 1 << "1=1" << "" << 0 << 1
                                       << "15:7/1[1]|00 07 00 01 01 01 ";
    // The first coil is the lowest bit, so 1, 0, 1 becomes the byte 05.
    QTest::newRow("adjacent coils") << "C0 C1 C2" << 1 << "1=1,2=0,3=1" << "" << 0 << 0
                                    << "15:0/3[1,2,3]|00 00 00 03 01 05 ";
    QTest::newRow("list order breaks at a lower address") << "H3 H0 H1" << 2 << "1=3,2=0,3=1" << "" << 0 << 0
                                                           << "6:3/1[1] 16:0/2[2,3]|00 03 00 03 ;00 00 00 02 04 00 00 00 01 ";
    // Bit 0 of register 40 is written; bit 1 keeps its current value 1.
    QTest::newRow("bit field merged, by line") << "H40b0.1 H40b1.1" << 0 << "1=1" << "2=1" << 0 << 0
                                               << "6:40/1[1]|00 28 00 03 ";
    // By address both points of register 40 are listed, in reverse order because their addresses
    // are equal. By line the request names only the point that was written. The data is the same:
    // 1 for bit 0 plus 2 for bit 1.
    QTest::newRow("bit field merged, by address") << "H40b0.1 H40b1.1" << 1 << "1=1" << "2=1" << 0 << 0
                                                  << "6:40/1[2,1]|00 28 00 03 ";
    // Bit 0 is written as 0 and bit 1 keeps its 1, so the register becomes 2.
    QTest::newRow("bit field merged, list order") << "H40b0.1 H40b1.1" << 2 << "1=0" << "2=1" << 0 << 0
                                                  << "6:40/1[1,2]|00 28 00 02 ";
    // The value 15 fills the four bits from bit 4 on, giving F0. The two fields without a current
    // value add 0.
    QTest::newRow("bit field without current values") << "H40b0.1 H40b1.1 H40b4.4" << 0 << "3=15" << "" << 0 << 0
                                                      << "6:40/1[3]|00 28 00 F0 ";
    // Text that cannot be read is tolerated as a current value and counts as 0. The same kind of
    // text as a value to be written stops the request, as the "abc" rows further down show.
    QTest::newRow("unreadable current value leaves its bits 0") << "H40b0.1 H40b1.1" << 0 << "1=1" << "2=ERROR" << 0
                                                                << 0 << "6:40/1[1]|00 28 00 01 ";
}

void TestMasterPlanner::writePacking()
{
    QFETCH(QString, strPoints);
    QFETCH(int, nPackWay);
    QFETCH(QString, strValues);
    QFETCH(QString, strCurrent);
    QFETCH(int, nOneReg10);
    QFETCH(int, nOneCoil0F);
    QFETCH(QString, strExpected);

    MakeMaster(strPoints);
    m_stPara.PackWay = quint16(nPackWay);
    m_stPara.OneReg10 = quint16(nOneReg10);
    m_stPara.OneCoil0F = quint16(nOneCoil0F);
    // Skipping empty parts makes an empty text an empty list. Otherwise it would become a single
    // pair with ID 0.
    auto parse = [](const QString &strText) {
        DTL_DATA_VALUE objValues;
        for (const QString &strPair : strText.split(',', Qt::SkipEmptyParts))
            objValues.append(DATA_VALUE_S{strPair.section('=', 0, 0).toUInt(), strPair.section('=', 1)});
        return objValues;
    };
    // The current values must be in the store before the requests are built, because the bits of
    // the fields that are not written come from there.
    for (const DATA_VALUE_S &stValue : parse(strCurrent))
        CRealValueStore::GetInstance()->SetValue(m_nDeviceID, stValue.nDataID, stValue.strValue);

    const QList<MASTER_REQ_DATA_S> lstReqs = Planner().BuildWriteReqs(parse(strValues));
    QStringList lstData;
    for (const MASTER_REQ_DATA_S &stReq : lstReqs) {
        lstData.append(ByteArrayToHexStr(stReq.objData));
        QCOMPARE(stReq.bNeedResp, quint8(1));
    }
    // The hex text of each request ends in a blank, which is why the expected strings have one
    // before each semicolon and at the end.
    QCOMPARE(Describe(lstReqs) + '|' + lstData.join(';'), strExpected);
}

void TestMasterPlanner::writeBuildsNothingForBadInput_data()
{
    QTest::addColumn<QString>("strPoints");
    QTest::addColumn<int>("nPackWay");
    QTest::addColumn<quint32>("nDataID");
    QTest::addColumn<QString>("strValue");

    // Each row has one fault: an ID that is not configured, text that is no number, 70000 where a
    // register ends at 65535, or a block that Modbus lets a master only read.
    for (int nWay : {0, 1, 2}) {
        QTest::addRow("unknown data id, way %d", nWay) << "H0" << nWay << 9u << "1";
        QTest::addRow("unreadable text, way %d", nWay) << "H0" << nWay << 1u << "abc";
        QTest::addRow("value too large, way %d", nWay) << "H0" << nWay << 1u << "70000";
        QTest::addRow("input register, way %d", nWay) << "I0" << nWay << 1u << "1";
        QTest::addRow("discrete input, way %d", nWay) << "D0" << nWay << 1u << "1";
    }
}

void TestMasterPlanner::writeBuildsNothingForBadInput()
{
    QFETCH(QString, strPoints);
    QFETCH(int, nPackWay);
    QFETCH(quint32, nDataID);
    QFETCH(QString, strValue);

    MakeMaster(strPoints);
    m_stPara.PackWay = quint16(nPackWay);
    QVERIFY(Planner().BuildWriteReqs({DATA_VALUE_S{nDataID, strValue}}).isEmpty());
}

void TestMasterPlanner::writeValueTextPrefersLastGivenThenCurrent()
{
    MakeMaster("H0 H1 H2");
    CRealValueStore::GetInstance()->SetValue(m_nDeviceID, 2, "7.5");
    // ID 1 is given twice and the later text wins. ID 2 is not given and falls back to the store,
    // and ID 3 is in neither place and yields "0".
    const DTL_DATA_VALUE objValues{{1, "3"}, {1, "4"}};
    CMasterReqPlanner objPlanner = Planner();
    QCOMPARE(objPlanner.GetWriteValueText(1, objValues), QString("4"));
    QCOMPARE(objPlanner.GetWriteValueText(2, objValues), QString("7.5"));
    QCOMPARE(objPlanner.GetWriteValueText(3, objValues), QString("0"));

    // Set after the first planner was made, so a new one is created below. With this flag the
    // request expects no response, and the repeated ID still gives a single request with the last
    // value, 4.
    m_stPara.IsBCDevice = 1;
    const QList<MASTER_REQ_DATA_S> lstReqs = Planner().BuildWriteReqs(objValues);
    QCOMPARE(lstReqs.size(), 1);
    QCOMPARE(lstReqs.first().bNeedResp, quint8(0));
    QCOMPARE(ByteArrayToHexStr(lstReqs.first().objData), QString("00 00 00 04 "));
}

QTEST_GUILESS_MAIN(TestMasterPlanner)
#include "tst_masterplanner.moc"

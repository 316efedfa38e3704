// The field rules of a Modbus data point as the table applies them to typed
// cells: quantities, bit ranges, transfer and display types, gain, decimals,
// addresses and the double-click dispatch.

#include "app/syspara.h"
#include "devcfg/datapointrules.h"
#include "devcfg/pastelines.h"

#include <QtTest>

namespace {

// Builds a point at address 10 with gain 1. A bit count of 0 in a register block stands for the
// whole range, 16 bits per register, so Size 2 gives BitNum 32. In a bit block 0 stays 0, so rows
// that need a usable coil pass 1 themselves. Address 10 doubles as the mark of a refused entry in
// typedAddressMustMatchModeAndFit.
DEVICE_DATA_PARA_S Point(quint16 nBlock, quint16 nSize, quint16 nPrtc, quint16 nShow, quint16 nBitOffset = 0,
                         quint16 nBitNum = 0)
{
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = nBlock;
    stData.Size = nSize;
    stData.PrtcTYPE = nPrtc;
    stData.ShowType = nShow;
    stData.BitOffset = nBitOffset;
    stData.BitNum = nBitNum == 0 && nBlock >= DATA_BLOCK_HOLDING_REGS ? quint16(16 * nSize) : nBitNum;
    stData.Gain = 1.0;
    stData.Addr = 10;
    return stData;
}

// Address mode 0 is decimal and 1 is hexadecimal, as the address tests below show. The default is
// a master without address offset, so a test names only the part of the device that its rule
// depends on.
DEVICE_PARA_S Device(quint16 nUIMode, qint16 nAddrOffset = 0, quint32 nType = DEV_TYPE_MB_MASTER)
{
    DEVICE_PARA_S stDevice;
    stDevice.DeviceType = nType;
    stDevice.AddrUIMode = nUIMode;
    stDevice.AddrOffset = nAddrOffset;
    return stDevice;
}

// Sends one typed text through ApplyCellText, which changes stData in place and returns what the
// caller has to do next. No background colour is passed on this way, so the name test, which needs
// one, calls ApplyCellText itself.
CELL_EDIT_RESULT_EN Type(DEVICE_DATA_PARA_S &stData, int nColumn, const QString &strText,
                         const DEVICE_PARA_S &stDevice = Device(0))
{
    DATA_CELL_INPUT_S stInput;
    stInput.strText = strText;
    return ApplyCellText(stDevice, stData, nColumn, stInput);
}

} // namespace

// Qt Test keeps table columns as typed meta-type data, so a whole record can be a column only
// after this declaration. It has to stand at global scope and ahead of the addColumn and QFETCH
// calls that use the type.
Q_DECLARE_METATYPE(DEVICE_DATA_PARA_S)

class TestDataPointRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots and runs them in this order. A slot
    // whose name ends in _data is no test of its own: it fills the table for the test of the same
    // name, which then runs once per row. The class has no data members, so rows can't influence
    // one another.
    void quantityKeepsRegisterLimits_data();
    void quantityKeepsRegisterLimits();
    void bitRangeStaysInsideRegisters_data();
    void bitRangeStaysInsideRegisters();
    void transferAndDisplayTypesFollowSize_data();
    void transferAndDisplayTypesFollowSize();
    void gainAndDecimalsOnlyWhereShown_data();
    void gainAndDecimalsOnlyWhereShown();
    void typedAddressMustMatchModeAndFit_data();
    void typedAddressMustMatchModeAndFit();
    void addressTextParsesAndFormats_data();
    void addressTextParsesAndFormats();
    void timingFieldsAreClamped_data();
    void timingFieldsAreClamped();
    void slaveValueIsWrittenOnlyUnderFixedStrategy_data();
    void slaveValueIsWrittenOnlyUnderFixedStrategy();
    void nameLosesLineFeedsAndKeepsColour();
    void unknownColumnStoresNothing();
    void doubleClickDispatchByRole_data();
    void doubleClickDispatchByRole();
    void pasteFlattensQuotedCells_data();
    void pasteFlattensQuotedCells();
    void addressSortIsByBlockThenAddressStable();
    void pickersOfferWhatFitsOnePoint_data();
    void pickersOfferWhatFitsOnePoint();
    void batchShiftStaysInSixteenBits_data();
    void batchShiftStaysInSixteenBits();
};

// A holding register point stops at 123 registers and an input register point at 125, matching the
// Modbus limits for one write and one read request. The bit count follows the quantity that is
// stored, not the typed one: 200 becomes 123, and 123 * 16 gives 1968.
void TestDataPointRules::quantityKeepsRegisterLimits_data()
{
    QTest::addColumn<quint16>("nBlock");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<int>("nSize");
    QTest::addColumn<int>("nBitNum");

    QTest::newRow("holding 200 -> 123 and 1968 bits") << quint16(DATA_BLOCK_HOLDING_REGS) << "200" << 123 << 1968;
    QTest::newRow("input 200 -> 125") << quint16(DATA_BLOCK_INPUT_REGS) << "200" << 125 << 2000;
    QTest::newRow("0 -> 1") << quint16(DATA_BLOCK_HOLDING_REGS) << "0" << 1 << 16;
    // 65536 no longer fits 16 bits, so it counts as unreadable and ends at the minimum of 1. The
    // next row types 65535, which can be read and is therefore cut to the maximum instead.
    QTest::newRow("65536 unreadable -> 1") << quint16(DATA_BLOCK_HOLDING_REGS) << "65536" << 1 << 16;
    QTest::newRow("65535 -> 123") << quint16(DATA_BLOCK_HOLDING_REGS) << "65535" << 123 << 1968;
    QTest::newRow("letters -> 1") << quint16(DATA_BLOCK_HOLDING_REGS) << "x" << 1 << 16;
    QTest::newRow("negative -> 1") << quint16(DATA_BLOCK_HOLDING_REGS) << "-3" << 1 << 16;
    // A bit block holds one bit per point, so a typed 8 changes nothing and the bit count is 1,
    // not 16.
    QTest::newRow("coil stays 1") << quint16(DATA_BLOCK_COILS) << "8" << 1 << 1;
    QTest::newRow("input 3") << quint16(DATA_BLOCK_INPUT_REGS) << "3" << 3 << 48;
}

// The point starts as one whole register or one coil, so a row that ends at a larger quantity
// shows that Size and BitNum moved together. CELL_EDIT_STORE is expected for unreadable text too:
// the entry is corrected, not rejected.
void TestDataPointRules::quantityKeepsRegisterLimits()
{
    QFETCH(quint16, nBlock);
    QFETCH(QString, strTyped);
    QFETCH(int, nSize);
    QFETCH(int, nBitNum);
    const bool bBit = IsBitBlock(nBlock);
    // The coil needs its own transfer type, display type and an explicit bit count of 1, because
    // Point fills in the count for register blocks only.
    DEVICE_DATA_PARA_S stData = Point(nBlock, 1, bBit ? PRTC_TYPE_BIT : PRTC_TYPE_UINT,
                                      bBit ? SHOW_TYPE_BINARY : SHOW_TYPE_DEC, 0, bBit ? 1 : 16);
    QCOMPARE(Type(stData, MB_COL_QUANTITY, strTyped), CELL_EDIT_STORE);
    QCOMPARE(int(stData.Size), nSize);
    QCOMPARE(int(stData.BitNum), nBitNum);
    QCOMPARE(int(stData.BitOffset), 0);
}

// The offset is limited first and the count then takes what is left. Typing 20 into a 16-bit point
// gives offset 15, which leaves room for a single bit, so the count falls from 16 to 1.
void TestDataPointRules::bitRangeStaysInsideRegisters_data()
{
    QTest::addColumn<quint16>("nSize");
    QTest::addColumn<quint16>("nOffsetBefore");
    QTest::addColumn<quint16>("nCountBefore");
    QTest::addColumn<int>("nColumn");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<int>("nOffset");
    QTest::addColumn<int>("nCount");

    QTest::newRow("offset 20 of 16 bits -> 15, count 1") << quint16(1) << quint16(0) << quint16(16)
                                                         << int(MB_COL_BIT_OFFSET) << "20" << 15 << 1;
    // A count of 0 asks for the whole point. The row starts with 16 of its 32 bits, so the growth
    // to 32 is visible.
    QTest::newRow("count 0 of two registers -> 32") << quint16(2) << quint16(0) << quint16(16)
                                                    << int(MB_COL_BIT_COUNT) << "0" << 0 << 32;
    QTest::newRow("count 40 of 80 bits stays") << quint16(5) << quint16(0) << quint16(80)
                                               << int(MB_COL_BIT_COUNT) << "40" << 0 << 40;
    // 70 bits would fit the 80 bits of five registers, yet a typed part range ends at 64. A whole
    // point may be longer, as the 1968 bits in the quantity test show.
    QTest::newRow("count 70 of 80 bits -> 64") << quint16(5) << quint16(0) << quint16(80)
                                               << int(MB_COL_BIT_COUNT) << "70" << 0 << 64;
    // From offset 4 a 16-bit point has 12 bits left, so a typed count of 16 becomes 12 and the
    // offset stays where it was.
    QTest::newRow("count past the end is cut") << quint16(1) << quint16(4) << quint16(4)
                                               << int(MB_COL_BIT_COUNT) << "16" << 4 << 12;
    QTest::newRow("offset past 65535 unreadable -> 0") << quint16(1) << quint16(4) << quint16(4)
                                                       << int(MB_COL_BIT_OFFSET) << "70000" << 0 << 4;
}

// The offset and count before the edit come from the row, since the outcome of one typed field
// depends on the other one. A count of 0 in Point would mean the whole range, so the rows give
// real counts.
void TestDataPointRules::bitRangeStaysInsideRegisters()
{
    QFETCH(quint16, nSize);
    QFETCH(quint16, nOffsetBefore);
    QFETCH(quint16, nCountBefore);
    QFETCH(int, nColumn);
    QFETCH(QString, strTyped);
    QFETCH(int, nOffset);
    QFETCH(int, nCount);
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, nSize, PRTC_TYPE_UINT, SHOW_TYPE_DEC, nOffsetBefore,
                                      nCountBefore);
    Type(stData, nColumn, strTyped);
    QCOMPARE(int(stData.BitOffset), nOffset);
    QCOMPARE(int(stData.BitNum), nCount);
    // The rule behind the rows: the range ends inside the point's registers. With offset 4 and
    // count 12 the sum is exactly 16, the largest value allowed for one register.
    QVERIFY(int(stData.BitOffset) + int(stData.BitNum) <= 16 * int(stData.Size));
}

// The quantity decides which transfer types are possible, and the display type and word order
// follow from that. A float needs two registers, so at one register it becomes UINT. The Float
// display survives that step because a UINT can still be shown that way.
void TestDataPointRules::transferAndDisplayTypesFollowSize_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stBefore");
    QTest::addColumn<QString>("strQuantity");
    QTest::addColumn<int>("nPrtc");
    QTest::addColumn<int>("nShow");
    QTest::addColumn<int>("nWordOrder");

    // Word order 1 is set so that the row can tell a kept word order from one that was reset to 0.
    DEVICE_DATA_PARA_S stFloat = Point(DATA_BLOCK_HOLDING_REGS, 2, PRTC_TYPE_FLOAT, SHOW_TYPE_FLOAT);
    stFloat.WordOder = 1;
    QTest::newRow("float 2 -> 1: UINT shown as Float") << stFloat << "1" << int(PRTC_TYPE_UINT)
                                                        << int(SHOW_TYPE_FLOAT) << 1;
    // An epoch time needs more than one register. When the point shrinks to one, the display falls
    // back to Float while the transfer type, valid at both sizes, stays UINT.
    QTest::newRow("epoch 2 -> 1: Float")
        << Point(DATA_BLOCK_HOLDING_REGS, 2, PRTC_TYPE_UINT, SHOW_TYPE_EPOCH_SEC) << "1" << int(PRTC_TYPE_UINT)
        << int(SHOW_TYPE_FLOAT) << 0;
    DEVICE_DATA_PARA_S stInt = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_INT, SHOW_TYPE_DEC);
    stInt.WordOder = 1;
    // Three registers match no integer width, so INT turns into Bytes, and the word order goes
    // back to 0 with it. The next row jumps from one register to four, where INT is still possible
    // and word order 1 is kept.
    QTest::newRow("INT 1 -> 3: Bytes, word order 0") << stInt << "3" << int(PRTC_TYPE_BYTES) << int(SHOW_TYPE_BYTES)
                                                    << 0;
    QTest::newRow("INT 1 -> 4 stays INT") << stInt << "4" << int(PRTC_TYPE_INT) << int(SHOW_TYPE_DEC) << 1;
    // The quantity typed here equals the one already stored. The types are put right all the same,
    // so a record that holds a mismatched pair is repaired by an edit that changes no number.
    QTest::newRow("BIT in a register block -> UINT")
        << Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_BIT, SHOW_TYPE_BINARY) << "1" << int(PRTC_TYPE_UINT)
        << int(SHOW_TYPE_BINARY) << 0;
    QTest::newRow("coil keeps BIT") << Point(DATA_BLOCK_COILS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC, 0, 1) << "1"
                                    << int(PRTC_TYPE_BIT) << int(SHOW_TYPE_BINARY) << 0;
}

// Only the quantity cell is typed into. A change in transfer type, display type or word order can
// therefore come only from the rules that run after the new quantity is set.
void TestDataPointRules::transferAndDisplayTypesFollowSize()
{
    QFETCH(DEVICE_DATA_PARA_S, stBefore);
    QFETCH(QString, strQuantity);
    QFETCH(int, nPrtc);
    QFETCH(int, nShow);
    QFETCH(int, nWordOrder);
    DEVICE_DATA_PARA_S stData = stBefore;
    Type(stData, MB_COL_QUANTITY, strQuantity);
    QCOMPARE(int(stData.PrtcTYPE), nPrtc);
    QCOMPARE(int(stData.ShowType), nShow);
    QCOMPARE(int(stData.WordOder), nWordOrder);
}

// The three expected numbers are given in each row, including those the typed column should leave
// alone. A row ending in offset 3 and 2 decimals thus says that these kept their starting values.
void TestDataPointRules::gainAndDecimalsOnlyWhereShown_data()
{
    QTest::addColumn<int>("nShow");
    QTest::addColumn<int>("nColumn");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<double>("fGain");
    QTest::addColumn<double>("fOffset");
    QTest::addColumn<int>("nDecimals");

    QTest::newRow("gain 0 on Float -> 1") << int(SHOW_TYPE_FLOAT) << int(MB_COL_GAIN) << "0" << 1.0 << 3.0 << 2;
    QTest::newRow("gain 2.5 on Float kept") << int(SHOW_TYPE_FLOAT) << int(MB_COL_GAIN) << "2.5" << 2.5 << 3.0 << 2;
    // HEX shows the raw registers, so scaling has no place there. An edit of the gain alone puts
    // the gain at 1 and clears the offset of 3 as well.
    QTest::newRow("gain 2.5 on HEX -> 1, offset 0") << int(SHOW_TYPE_HEX) << int(MB_COL_GAIN) << "2.5" << 1.0 << 0.0
                                                    << 2;
    QTest::newRow("gain nan reads as 0 -> 1") << int(SHOW_TYPE_DEC) << int(MB_COL_GAIN) << "nan" << 1.0 << 3.0 << 2;
    QTest::newRow("gain tiny -> 1") << int(SHOW_TYPE_DEC) << int(MB_COL_GAIN) << "0.0000001" << 1.0 << 3.0 << 2;
    QTest::newRow("offset on DEC kept") << int(SHOW_TYPE_DEC) << int(MB_COL_OFFSET) << "-4.5" << 1.0 << -4.5 << 2;
    // Decimals have meaning for a Float display only: 20 is cut to 17 there, while on DEC the same
    // text gives 0.
    QTest::newRow("decimals 20 on Float -> 17") << int(SHOW_TYPE_FLOAT) << int(MB_COL_DECIMALS) << "20" << 1.0 << 3.0
                                                << 17;
    QTest::newRow("decimals 20 on DEC -> 0") << int(SHOW_TYPE_DEC) << int(MB_COL_DECIMALS) << "20" << 1.0 << 3.0 << 0;
}

void TestDataPointRules::gainAndDecimalsOnlyWhereShown()
{
    QFETCH(int, nShow);
    QFETCH(int, nColumn);
    QFETCH(QString, strTyped);
    QFETCH(double, fGain);
    QFETCH(double, fOffset);
    QFETCH(int, nDecimals);
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, quint16(nShow));
    stData.Offset = 3.0;
    stData.PointNum = 2;
    Type(stData, nColumn, strTyped);
    QCOMPARE(stData.Gain, fGain);
    // QCOMPARE allows doubles a relative tolerance. Against an expected 0.0 that tolerance
    // vanishes, so the HEX row passes only if the offset is exactly zero.
    QCOMPARE(stData.Offset, fOffset);
    QCOMPARE(int(stData.PointNum), nDecimals);
}

// Rows that end at 10 were refused, because 10 is the address Point starts with. For the numeric
// rows the range rule can be read as address + device offset + size lying within 1 to 65536: 65534
// + 0 + 2 is 65536 and fits, 65535 + 0 + 2 is 65537 and does not.
void TestDataPointRules::typedAddressMustMatchModeAndFit_data()
{
    QTest::addColumn<quint16>("nMode");
    QTest::addColumn<qint16>("nAddrOffset");
    QTest::addColumn<quint16>("nSize");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<int>("nAddr");

    QTest::newRow("hex 1a -> 0x1A") << quint16(1) << qint16(0) << quint16(1) << "1a" << 0x1A;
    // The suffix H is optional in hexadecimal mode but has to be a capital letter, and no more
    // than four digits are taken. The following two rows show each of these refusals.
    QTest::newRow("hex 001AH") << quint16(1) << qint16(0) << quint16(1) << "001AH" << 0x1A;
    QTest::newRow("hex five digits refused") << quint16(1) << qint16(0) << quint16(1) << "10000" << 10;
    QTest::newRow("hex lowercase h refused") << quint16(1) << qint16(0) << quint16(1) << "1ah" << 10;
    QTest::newRow("hex FFFF with size 1 fits") << quint16(1) << qint16(0) << quint16(1) << "FFFF" << 0xFFFF;
    QTest::newRow("dec 65534 size 2 fits") << quint16(0) << qint16(0) << quint16(2) << "65534" << 65534;
    QTest::newRow("dec 65535 size 2 refused") << quint16(0) << qint16(0) << quint16(2) << "65535" << 10;
    QTest::newRow("dec 99999 refused") << quint16(0) << qint16(0) << quint16(1) << "99999" << 10;
    QTest::newRow("dec negative refused") << quint16(0) << qint16(0) << quint16(1) << "-1" << 10;
    QTest::newRow("dec hex text refused") << quint16(0) << qint16(0) << quint16(1) << "1A" << 10;
    QTest::newRow("offset -1 lets 0 of size 1 end at 0: refused") << quint16(0) << qint16(-1) << quint16(1) << "0"
                                                                 << 10;
    // The offset is added before the range is checked: 65535 - 1 + 2 is 65536, so this address is
    // taken although the same one with the same size is refused without an offset. An offset of
    // 100 works the other way and pushes 65500 out of range.
    QTest::newRow("offset -1 takes 65535") << quint16(0) << qint16(-1) << quint16(2) << "65535" << 65535;
    QTest::newRow("offset 100 refuses 65500") << quint16(0) << qint16(100) << quint16(1) << "65500" << 10;
    QTest::newRow("empty keeps") << quint16(0) << qint16(0) << quint16(1) << "" << 10;
}

void TestDataPointRules::typedAddressMustMatchModeAndFit()
{
    QFETCH(quint16, nMode);
    QFETCH(qint16, nAddrOffset);
    QFETCH(quint16, nSize);
    QFETCH(QString, strTyped);
    QFETCH(int, nAddr);
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, nSize, PRTC_TYPE_UINT, SHOW_TYPE_DEC);
    // A refused address still returns CELL_EDIT_STORE. The record simply keeps its old address, so
    // a caller can't tell a refusal from the result code.
    QCOMPARE(Type(stData, MB_COL_ADDR, strTyped, Device(nMode, nAddrOffset)), CELL_EDIT_STORE);
    QCOMPARE(int(stData.Addr), nAddr);
}

// Text that can't be read gives 0 here, unlike a typed cell, which keeps its old address. The
// hexadecimal form is padded to four digits, so 0 is shown as 0000H.
void TestDataPointRules::addressTextParsesAndFormats_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nParsed");
    QTest::addColumn<int>("nMode");
    QTest::addColumn<QString>("strShown");

    QTest::newRow("hex with H") << "001AH" << 0x1A << 1 << "001AH";
    QTest::newRow("decimal") << "26" << 26 << 0 << "26";
    QTest::newRow("not hex") << "ZZH" << 0 << 1 << "0000H";
    QTest::newRow("beyond 16 bits") << "70000" << 0 << 0 << "0";
    QTest::newRow("top hex") << "FFFFH" << 0xFFFF << 1 << "FFFFH";
}

void TestDataPointRules::addressTextParsesAndFormats()
{
    QFETCH(QString, strText);
    QFETCH(int, nParsed);
    QFETCH(int, nMode);
    QFETCH(QString, strShown);
    // No address mode is passed for parsing: a closing H alone makes the text hexadecimal, so
    // 001AH and 26 give the same number. The formatting check below starts from the expected
    // number and so doesn't depend on the parser.
    QCOMPARE(int(ParseAddressText(strText)), nParsed);
    QCOMPARE(FormatDataAddress(quint16(nMode), quint16(nParsed)), strShown);
}

// Each row types into one field and lists all three results, so a value that lands in a
// neighbouring field is noticed. Unreadable interval text gives 0, which is a valid interval.
void TestDataPointRules::timingFieldsAreClamped_data()
{
    QTest::addColumn<int>("nColumn");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<int>("nInterval");
    QTest::addColumn<int>("nTimeout");
    QTest::addColumn<int>("nRetries");

    QTest::newRow("interval 20000 -> 10000") << int(MB_COL_INTERVAL) << "20000" << 10000 << 1000 << 3;
    QTest::newRow("interval text -> 0") << int(MB_COL_INTERVAL) << "abc" << 0 << 1000 << 3;
    QTest::newRow("timeout 10 -> 50") << int(MB_COL_TIMEOUT) << "10" << 500 << 50 << 3;
    // 70000 is read as a number and cut to the maximum of 60000. The quantity field differs here:
    // text above 65535 counts as unreadable there and falls to the minimum.
    QTest::newRow("timeout 70000 -> 60000") << int(MB_COL_TIMEOUT) << "70000" << 500 << 60000 << 3;
    QTest::newRow("retries 5") << int(MB_COL_RETRIES) << "5" << 500 << 1000 << 5;
}

void TestDataPointRules::timingFieldsAreClamped()
{
    QFETCH(int, nColumn);
    QFETCH(QString, strTyped);
    QFETCH(int, nInterval);
    QFETCH(int, nTimeout);
    QFETCH(int, nRetries);
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC);
    stData.IntervalTime = 500;
    stData.Time = 1000;
    stData.ResendCount = 3;
    Type(stData, nColumn, strTyped);
    QCOMPARE(int(stData.IntervalTime), nInterval);
    QCOMPARE(int(stData.Time), nTimeout);
    QCOMPARE(int(stData.ResendCount), nRetries);
}

// Strategy 0 is the fixed value. Only a slave with that strategy reports
// CELL_EDIT_STORE_AND_WRITE; the other rows report a plain store although the typed 42 is dropped
// and the old 7 remains.
void TestDataPointRules::slaveValueIsWrittenOnlyUnderFixedStrategy_data()
{
    QTest::addColumn<quint32>("nDeviceType");
    QTest::addColumn<int>("nStrategy");
    QTest::addColumn<int>("nShow");
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QString>("strCoef");

    QTest::newRow("slave fixed") << quint32(DEV_TYPE_MB_SLAVE) << 0 << int(SHOW_TYPE_DEC) << "42"
                                 << int(CELL_EDIT_STORE_AND_WRITE) << "42";
    QTest::newRow("slave sine stores unchanged") << quint32(DEV_TYPE_MB_SLAVE) << 3 << int(SHOW_TYPE_DEC) << "42"
                                                 << int(CELL_EDIT_STORE) << "7";
    QTest::newRow("master never writes the value") << quint32(DEV_TYPE_MB_MASTER) << 0 << int(SHOW_TYPE_DEC) << "42"
                                                   << int(CELL_EDIT_STORE) << "7";
}

void TestDataPointRules::slaveValueIsWrittenOnlyUnderFixedStrategy()
{
    QFETCH(quint32, nDeviceType);
    QFETCH(int, nStrategy);
    QFETCH(int, nShow);
    QFETCH(QString, strTyped);
    QFETCH(int, nResult);
    QFETCH(QString, strCoef);
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, quint16(nShow));
    stData.VALUE.Stategy = quint16(nStrategy);
    // The old coefficient differs from the typed 42, so the final comparison shows whether the
    // text was taken over or ignored.
    stData.VALUE.Coef_a = "7";
    QCOMPARE(int(Type(stData, MB_COL_VALUE, strTyped, Device(0, 0, nDeviceType))), nResult);
    QCOMPARE(stData.VALUE.Coef_a, strCoef);
}

// A line feed in a name is removed without a space in its place, so the two words join. The colour
// is taken from the input on each name edit, which means that a caller has to hand over the
// present colour to keep it.
void TestDataPointRules::nameLosesLineFeedsAndKeepsColour()
{
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC);
    DATA_CELL_INPUT_S stInput;
    stInput.strText = "Pump\nspeed";
    stInput.strBackColor = "#ff0000";
    ApplyCellText(Device(0), stData, MB_COL_NAME, stInput);
    QCOMPARE(stData.Name, QString("Pumpspeed"));
    QCOMPARE(stData.Color, QString("#ff0000"));
    // The second edit reuses the coloured record, so it shows that an empty colour really clears
    // the stored one. An empty name is replaced by two dashes.
    stInput.strText.clear();
    stInput.strBackColor.clear();
    ApplyCellText(Device(0), stData, MB_COL_NAME, stInput);
    QCOMPARE(stData.Name, QString("--"));
    QVERIFY(stData.Color.isEmpty());
}

// The block is not accepted as typed text, and MB_COL_NUM lies one past the last column. Both must
// be answered with CELL_EDIT_INVALID_COLUMN and leave the record as it was.
void TestDataPointRules::unknownColumnStoresNothing()
{
    DEVICE_DATA_PARA_S stData = Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC);
    QCOMPARE(Type(stData, MB_COL_BLOCK, "Coils"), CELL_EDIT_INVALID_COLUMN);
    QCOMPARE(Type(stData, MB_COL_NUM, "1"), CELL_EDIT_INVALID_COLUMN);
    QCOMPARE(int(stData.BLOCK), int(DATA_BLOCK_HOLDING_REGS));
}

// A normal user gets through on the Value column and is refused on the others listed. For an
// administrator CELL_DCLICK_NONE on Name means that no dialog or action is started and the cell is
// edited in place.
void TestDataPointRules::doubleClickDispatchByRole_data()
{
    QTest::addColumn<int>("nUser");
    QTest::addColumn<int>("nColumn");
    QTest::addColumn<int>("nAction");

    QTest::newRow("normal user Block refused") << USER_TYPE_NORMAL << int(MB_COL_BLOCK) << int(CELL_DCLICK_REFUSE);
    QTest::newRow("normal user Value allowed") << USER_TYPE_NORMAL << int(MB_COL_VALUE)
                                               << int(CELL_DCLICK_EDIT_VALUE);
    QTest::newRow("normal user Name refused") << USER_TYPE_NORMAL << int(MB_COL_NAME) << int(CELL_DCLICK_REFUSE);
    QTest::newRow("admin Write") << USER_TYPE_ADMIN << int(MB_COL_WRITE) << int(CELL_DCLICK_WRITE_ROW);
    QTest::newRow("admin CMD") << USER_TYPE_ADMIN << int(MB_COL_CMD) << int(CELL_DCLICK_EDIT_CMD);
    QTest::newRow("admin UI Type") << USER_TYPE_ADMIN << int(MB_COL_UI_TYPE) << int(CELL_DCLICK_PICK_SHOW_TYPE);
    QTest::newRow("admin Name in place") << USER_TYPE_ADMIN << int(MB_COL_NAME) << int(CELL_DCLICK_NONE);
}

void TestDataPointRules::doubleClickDispatchByRole()
{
    QFETCH(int, nUser);
    QFETCH(int, nColumn);
    QFETCH(int, nAction);
    QCOMPARE(int(GetCellDClickAction(nUser, nColumn)), nAction);
}

// In a quoted cell with a line feed, both quotation marks and the feed each become one space,
// which is why the first row expects a space at both ends. Quotes around text without a feed are
// left as they are.
void TestDataPointRules::pasteFlattensQuotedCells_data()
{
    QTest::addColumn<QString>("strClip");
    QTest::addColumn<QStringList>("objLines");

    QTest::newRow("quoted two-line cell") << "\"a\nb\"\nc" << QStringList{" a b ", "c"};
    QTest::newRow("quotes without line feed stay") << "\"a\"\nb" << QStringList{"\"a\"", "b"};
    // Only the first feed between the marks is replaced. The second one still splits the text, so
    // one quoted cell of three lines fills two rows.
    QTest::newRow("only the first feed inside") << "\"a\nb\nc\"" << QStringList{" a b", "c "};
    QTest::newRow("empty lines kept") << "10\n\n20" << QStringList{"10", "", "20"};
    // The carriage returns go away with the line feeds. The closing line end leaves an empty last
    // entry, which a caller has to expect.
    QTest::newRow("spreadsheet line ends") << "1\r\n2\r\n" << QStringList{"1", "2", ""};
    QTest::newRow("unclosed quote left") << "\"a\nb" << QStringList{"\"a", "b"};
    // An odd count leaves one mark without a partner: the text goes line by
    // line instead of pairing marks lines apart.
    QTest::newRow("odd marks: line by line") << "5\" pipe\nb\n\"c\nd\"\ne"
                                             << QStringList{"5\" pipe", "b", "\"c", "d\"", "e"};
    QTest::newRow("three marks, CR LF") << "\"a\"\r\n2\" x\r\n3" << QStringList{"\"a\"", "2\" x", "3"};
}

void TestDataPointRules::pasteFlattensQuotedCells()
{
    QFETCH(QString, strClip);
    QFETCH(QStringList, objLines);
    bool bLineByLine = false;
    QCOMPARE(SplitPasteLines(strClip, &bLineByLine), objLines);
    // The expected flag is worked out from the clipboard text itself: an odd number of quotation
    // marks means line by line. The row with three marks and the unclosed quote both set it.
    QCOMPARE(bLineByLine, strClip.count('"') % 2 == 1);
}

// The IDs number the records in their input order, so the expected list shows where each record
// went. Block 0 comes first with addresses 0 and 4 (IDs 6 and 3), then block 2 with 1, 9 and 9,
// then block 3.
void TestDataPointRules::addressSortIsByBlockThenAddressStable()
{
    QList<DEVICE_DATA_PARA_S> lstData;
    const quint16 objBlocks[] = {3, 2, 0, 2, 2, 0};
    const quint16 objAddrs[] = {5, 9, 4, 1, 9, 0};
    for (int i = 0; i < 6; ++i) {
        DEVICE_DATA_PARA_S stData = Point(objBlocks[i], 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC);
        stData.Addr = objAddrs[i];
        stData.ID = quint32(i + 1);
        lstData.append(stData);
    }
    QList<quint32> objOrder;
    for (const DEVICE_DATA_PARA_S &stData : SortByBlockAndAddress(lstData))
        objOrder.append(stData.ID);
    // Equal holding registers at 9 keep their order: ID 2 before ID 5.
    QCOMPARE(objOrder, (QList<quint32>{6, 3, 4, 2, 5, 1}));
}

// The lists are compared in order, so the sequence in which the picker offers its types is checked
// too. Float and the epoch display appear at two registers, and five registers leave only Bytes.
void TestDataPointRules::pickersOfferWhatFitsOnePoint_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stData");
    QTest::addColumn<QList<int>>("objTransTypes");
    QTest::addColumn<bool>("bEpochOffered");

    QTest::newRow("coil") << Point(DATA_BLOCK_COILS, 1, PRTC_TYPE_BIT, SHOW_TYPE_BINARY, 0, 1)
                          << QList<int>{PRTC_TYPE_BIT} << false;
    QTest::newRow("one register") << Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC)
                                  << QList<int>{PRTC_TYPE_INT, PRTC_TYPE_UINT, PRTC_TYPE_BYTES} << false;
    QTest::newRow("two registers") << Point(DATA_BLOCK_HOLDING_REGS, 2, PRTC_TYPE_UINT, SHOW_TYPE_DEC)
                                   << QList<int>{PRTC_TYPE_INT, PRTC_TYPE_UINT, PRTC_TYPE_FLOAT, PRTC_TYPE_BYTES}
                                   << true;
    QTest::newRow("five registers only Bytes") << Point(DATA_BLOCK_HOLDING_REGS, 5, PRTC_TYPE_BYTES, SHOW_TYPE_BYTES)
                                               << QList<int>{PRTC_TYPE_BYTES} << false;
    // A part of a register can be an integer but not Bytes, so the same one-register point offers
    // less once its range is narrowed to four bits.
    QTest::newRow("bits 4 to 7 of a register") << Point(DATA_BLOCK_HOLDING_REGS, 1, PRTC_TYPE_UINT, SHOW_TYPE_DEC, 4, 4)
                                               << QList<int>{PRTC_TYPE_INT, PRTC_TYPE_UINT} << false;
}

void TestDataPointRules::pickersOfferWhatFitsOnePoint()
{
    QFETCH(DEVICE_DATA_PARA_S, stData);
    QFETCH(QList<int>, objTransTypes);
    QFETCH(bool, bEpochOffered);
    QCOMPARE(GetAllowedTransTypes(stData), objTransTypes);
    QCOMPARE(GetAllowedShowTypes(stData).contains(SHOW_TYPE_EPOCH_SEC), bEpochOffered);
}

// The two ends behave differently: a shift below zero stops at 0, while a shift above the top
// wraps. 65530 + 10 is 65540, and 65540 - 65536 leaves 4.
void TestDataPointRules::batchShiftStaysInSixteenBits_data()
{
    QTest::addColumn<int>("nValue");
    QTest::addColumn<int>("nOffset");
    QTest::addColumn<int>("nShifted");

    QTest::newRow("-10 on 5 -> 0") << 5 << -10 << 0;
    QTest::newRow("+10 on 65530 -> 4") << 65530 << 10 << 4;
    QTest::newRow("-5 on 5 -> 0") << 5 << -5 << 0;
    QTest::newRow("+1 on 0") << 0 << 1 << 1;
}

void TestDataPointRules::batchShiftStaysInSixteenBits()
{
    QFETCH(int, nValue);
    QFETCH(int, nOffset);
    QFETCH(int, nShifted);
    QCOMPARE(int(ShiftValue16(quint16(nValue), nOffset)), nShifted);
}

// This main function sets up a core application without a display, which is enough because the
// rules work on records and text alone. The moc output is included below it because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestDataPointRules)
#include "tst_datapointrules.moc"

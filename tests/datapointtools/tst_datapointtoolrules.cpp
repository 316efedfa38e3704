// The rules behind the data-point tools: addresses of new points, what the
// add dialog makes of typed counts and addresses, the checks of the name
// and enumeration editors, and the table range a test frame covers.

#include "devcfg/listeditrules.h"
#include "devcfg/newpointrules.h"
#include "devcfg/testframerules.h"
#include "model/datastore.h"

#include <QtTest>

// Checks the address, count, name, enumeration and frame rules as plain functions, with no store,
// thread or window involved. Every test is a pair: the _data slot lays out named rows of input and
// expected answer, and the slot without the suffix fetches one row, calls the rule and compares.
// Small helpers build a data point or editor rows from a row's numbers and strings. No state
// passes between rows, so they can be added, removed or reordered freely. Refusals are compared as
// numbers, with 0 meaning that the input is taken.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Makes a point from a row's numbers; all fields not passed in hold what SetDataCfgDefaults()
// leaves there.
DEVICE_DATA_PARA_S Point(quint16 nBlock, quint16 nAddr, quint16 nSize, quint16 nBitOffset, quint16 nBitNum)
{
    DEVICE_DATA_PARA_S stData;
    // The block goes in before the defaults so that the call sees it; address, size and bits
    // follow it so that the defaults cannot overwrite the row's numbers.
    stData.BLOCK = nBlock;
    SetDataCfgDefaults(stData);
    stData.Addr = nAddr;
    stData.Size = nSize;
    stData.BitOffset = nBitOffset;
    stData.BitNum = nBitNum;
    return stData;
}

QList<int> Addresses(const QList<DEVICE_DATA_PARA_S> &lstData)
{
    QList<int> objAddrs;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        objAddrs << stData.Addr;
    return objAddrs;
}

// Takes the cells in pairs, value first and name second. A last cell without a partner is dropped,
// and an empty list gives no rows.
QList<ENUM_ROW_S> EnumRows(const QStringList &lstCells)
{
    QList<ENUM_ROW_S> lstRows;
    for (int i = 0; i + 1 < lstCells.size(); i += 2)
        lstRows.append({lstCells.at(i), lstCells.at(i + 1)});
    return lstRows;
}

} // namespace

// Qt Test finds the rows of a test by its name plus "_data", so both slots of a pair must be
// renamed together.
class TestDataPointToolRules : public QObject
{
    Q_OBJECT

private slots:
    void insertedCopyStepsByItsAddresses_data();
    void insertedCopyStepsByItsAddresses();
    void addedPointsFollowEachOther_data();
    void addedPointsFollowEachOther();
    void addCountAcceptedFromOneToTenThousand_data();
    void addCountAcceptedFromOneToTenThousand();
    void startAddressCellKeepsItsNotation_data();
    void startAddressCellKeepsItsNotation();
    void startAddressReadOnlyWhenItFits_data();
    void startAddressReadOnlyWhenItFits();
    void nameListRefusesEmptyAndRepeatedNames_data();
    void nameListRefusesEmptyAndRepeatedNames();
    void enumerationRefusesGapsAndRepeats_data();
    void enumerationRefusesGapsAndRepeats();
    void frameRangeFollowsAddressOffset_data();
    void frameRangeFollowsAddressOffset();
};

void TestDataPointToolRules::insertedCopyStepsByItsAddresses_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitNum");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("before");
    // The step equals the point's size: one register at 10 gives 11 after it and 9 before it.
    QTest::newRow("one register at 10") << 2 << 10 << 1 << 16 << 11 << 9;
    // Stepping back stops at 0: two registers at 1 would otherwise land on -1.
    QTest::newRow("two registers at 1") << 2 << 1 << 2 << 32 << 3 << 0;
    QTest::newRow("two registers at 2") << 2 << 2 << 2 << 32 << 4 << 0;
    QTest::newRow("input register at 0") << 3 << 0 << 1 << 16 << 1 << 0;
    // Eight bits fill only half of the register, so the copy stays at 7 in both directions and can
    // use the other bits.
    QTest::newRow("bit field keeps its register") << 2 << 7 << 1 << 8 << 7 << 7;
    // A coil has just one bit, yet it fills its address, so it steps by one and is not treated as
    // a bit field.
    QTest::newRow("coil") << 0 << 100 << 1 << 1 << 101 << 99;
    // In 16 bits 65535 + 1 would wrap to 0; the address stays where it is instead.
    QTest::newRow("last register stays, no wrap") << 2 << 65535 << 1 << 16 << 65535 << 65534;
    // The whole copy has to fit, not just its first register: 65533 + 2 = 65535 would need
    // register 65536 too, so it stays. From 65532 the copy covers 65534 and 65535 and is allowed.
    QTest::newRow("two registers at the end stay") << 2 << 65533 << 2 << 32 << 65533 << 65531;
    QTest::newRow("two registers reach the end") << 2 << 65532 << 2 << 32 << 65534 << 65530;
}

void TestDataPointToolRules::insertedCopyStepsByItsAddresses()
{
    QFETCH(int, block);
    QFETCH(int, addr);
    QFETCH(int, size);
    QFETCH(int, bitNum);
    QFETCH(int, after);
    QFETCH(int, before);
    const DEVICE_DATA_PARA_S stData = Point(quint16(block), quint16(addr), quint16(size), 0, quint16(bitNum));
    // QCOMPARE wants the same type on both sides, so the 16-bit result is widened to the int of
    // the column.
    QCOMPARE(int(StepAddressAfter(stData)), after);
    QCOMPARE(int(StepAddressBefore(stData)), before);
}

void TestDataPointToolRules::addedPointsFollowEachOther_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bitNum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("addrs");
    QTest::newRow("three registers from 0") << 2 << 1 << 16 << 0 << 3 << QList<int>{0, 1, 2};
    QTest::newRow("five coils from 100") << 0 << 1 << 1 << 100 << 5 << QList<int>{100, 101, 102, 103, 104};
    QTest::newRow("two-register points") << 2 << 2 << 32 << 10 << 3 << QList<int>{10, 12, 14};
    // Bit fields do not advance the address, so three of them all land on register 8.
    QTest::newRow("bit fields share a register") << 2 << 1 << 4 << 8 << 3 << QList<int>{8, 8, 8};
    // Five are asked for but only 65533 to 65535 exist, so the run is cut to three points rather
    // than wrapped or refused.
    QTest::newRow("run ends at 65535") << 2 << 1 << 16 << 65533 << 5 << QList<int>{65533, 65534, 65535};
    // The third point would start at 65536, so two remain.
    QTest::newRow("two registers do not pass 65535") << 2 << 2 << 32 << 65532 << 3 << QList<int>{65532, 65534};
    QTest::newRow("none asked") << 2 << 1 << 16 << 0 << 0 << QList<int>{};
}

void TestDataPointToolRules::addedPointsFollowEachOther()
{
    QFETCH(int, block);
    QFETCH(int, size);
    QFETCH(int, bitNum);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QList<int>, addrs);
    // The template's address is 0 in every row; the addresses expected must therefore come from
    // the start argument.
    DEVICE_DATA_PARA_S stData = Point(quint16(block), 0, quint16(size), 0, quint16(bitNum));
    stData.Name = "Pump";
    const QList<DEVICE_DATA_PARA_S> lstNew = BuildNewDataCfgs(stData, quint16(start), count);
    QCOMPARE(Addresses(lstNew), addrs);
    // The name is copied as it is, without a running number.
    for (const DEVICE_DATA_PARA_S &stNew : lstNew)
        QCOMPARE(stNew.Name, QString("Pump"));
}

void TestDataPointToolRules::addCountAcceptedFromOneToTenThousand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("10000") << "10000" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("10001") << "10001" << false;
    // Cut to 16 bits, 70000 would be 4464 and look valid, so the range has to be checked before
    // the number is narrowed.
    QTest::newRow("70000, past 16 bits") << "70000" << false;
    QTest::newRow("text") << "ten" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("negative") << "-3" << false;
    QTest::newRow("hex") << "1fH" << false;
}

void TestDataPointToolRules::addCountAcceptedFromOneToTenThousand()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    quint16 nCount = 0;
    QCOMPARE(ReadNewDataCount(text, nCount), accepted);
    // The count is compared only for accepted texts; what a refused text leaves in nCount is not
    // laid down here.
    if (accepted)
        QCOMPARE(QString::number(nCount), text);
}

void TestDataPointToolRules::startAddressCellKeepsItsNotation_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // In hexadecimal up to four digits are kept as typed, including their case, and get an H if it
    // is missing. Text that does not fit becomes 0000H, or 0 in decimal.
    QTest::newRow("hex digits get their H") << true << "1f" << "1fH";
    QTest::newRow("hex with H stays") << true << "00AH" << "00AH";
    QTest::newRow("five hex digits") << true << "12345" << "0000H";
    QTest::newRow("hex letter out of range") << true << "1g" << "0000H";
    // Only a capital H counts as the suffix, and a small h is no hex digit either.
    QTest::newRow("lower-case h") << true << "1fh" << "0000H";
    QTest::newRow("hex empty") << true << "" << "0000H";
    QTest::newRow("decimal letters") << false << "12a" << "0";
    // The cell limits decimals to five digits, not to 65535. This text stays visible, and
    // ReadStartAddrText() refuses it in the next test.
    QTest::newRow("decimal 99999 stays") << false << "99999" << "99999";
    QTest::newRow("decimal six digits") << false << "100000" << "0";
    QTest::newRow("decimal with H") << false << "10H" << "0";
    QTest::newRow("decimal empty") << false << "" << "0";
}

void TestDataPointToolRules::startAddressCellKeepsItsNotation()
{
    QFETCH(bool, hex);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(FixStartAddrText(typed, hex), kept);
    // A kept text is kept again: setting it does not change the cell twice.
    QCOMPARE(FixStartAddrText(kept, hex), kept);
}

void TestDataPointToolRules::startAddressReadOnlyWhenItFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("addr");
    // The H at the end selects the base: 100 is decimal, 001AH is 16 + 10 = 26. Digits are
    // required in front of the H.
    QTest::newRow("decimal") << "100" << true << 100;
    QTest::newRow("decimal top") << "65535" << true << 65535;
    QTest::newRow("decimal 65536") << "65536" << false << 0;
    QTest::newRow("decimal 99999") << "99999" << false << 0;
    QTest::newRow("hex") << "001AH" << true << 26;
    QTest::newRow("hex top") << "FFFFH" << true << 65535;
    QTest::newRow("only H") << "H" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("text") << "abc" << false << 0;
}

void TestDataPointToolRules::startAddressReadOnlyWhenItFits()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(int, addr);
    // Refused rows expect 0 here, so a refused text must not leave a half-read number behind.
    quint16 nAddr = 0;
    QCOMPARE(ReadStartAddrText(text, nAddr), readable);
    QCOMPARE(int(nAddr), addr);
}

void TestDataPointToolRules::nameListRefusesEmptyAndRepeatedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("refusal");
    // The non-zero answers are the message numbers the editors show through GetMsgText(). Names
    // are compared exactly, so case and trailing blanks make them differ.
    QTest::newRow("distinct") << QStringList{"Process", "Safety"} << 0;
    QTest::newRow("no trimming: A and A-blank") << QStringList{"A", "A "} << 0;
    QTest::newRow("case counts") << QStringList{"a", "A"} << 0;
    QTest::newRow("same name") << QStringList{"A", "A"} << 646;
    QTest::newRow("empty name") << QStringList{"A", ""} << 645;
    // An empty name outranks a repeated one, even when the repeat comes earlier in the list.
    QTest::newRow("empty before a repeat") << QStringList{"A", "A", ""} << 645;
    QTest::newRow("blank is a name") << QStringList{" "} << 0;
    QTest::newRow("empty list") << QStringList{} << 0;
}

void TestDataPointToolRules::nameListRefusesEmptyAndRepeatedNames()
{
    QFETCH(QStringList, names);
    QFETCH(int, refusal);
    QCOMPARE(NameListRefusal(names), refusal);
}

void TestDataPointToolRules::enumerationRefusesGapsAndRepeats_data()
{
    // Value and name cells of each row, in turn.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QList<int>>("values");
    // 829 stands for no rows, 830 for an empty cell and 831 for a value or name that occurs twice.
    QTest::newRow("off and on") << QStringList{"0", "Off", "1", "On"} << 0 << QList<int>{0, 1};
    QTest::newRow("no rows") << QStringList{} << 829 << QList<int>{};
    QTest::newRow("empty name") << QStringList{"0", "Off", "1", ""} << 830 << QList<int>{0, 1};
    QTest::newRow("empty value") << QStringList{"", "Off"} << 830 << QList<int>{0};
    QTest::newRow("values 0, 1, 1") << QStringList{"0", "a", "1", "b", "1", "c"} << 831 << QList<int>{0, 1, 1};
    QTest::newRow("same name") << QStringList{"0", "Off", "1", "Off"} << 831 << QList<int>{0, 1};
    // A value that is no number reads as 0, so "x" collides with a real 0. Alone, as in the next
    // row, it is taken.
    QTest::newRow("letter reads 0, next to 0") << QStringList{"x", "a", "0", "b"} << 831 << QList<int>{0, 0};
    QTest::newRow("letter alone reads 0") << QStringList{"x", "a"} << 0 << QList<int>{0};
    QTest::newRow("negative values") << QStringList{"-1", "Fault", "7", "Run"} << 0 << QList<int>{-1, 7};
}

void TestDataPointToolRules::enumerationRefusesGapsAndRepeats()
{
    QFETCH(QStringList, cells);
    QFETCH(int, refusal);
    QFETCH(QList<int>, values);
    const QList<ENUM_ROW_S> lstRows = EnumRows(cells);
    QCOMPARE(EnumRowsRefusal(lstRows), refusal);
    QList<int> objRead;
    // Refused lists are read as well, so the values column is filled for them too; an empty value
    // cell reads as 0.
    for (const DATA_ENUM_ITEM_S &stItem : ReadEnumRows(lstRows)) {
        objRead << stItem.Value;
        QCOMPARE(stItem.nMsgID, 0);
    }
    QCOMPARE(objRead, values);
}

void TestDataPointToolRules::frameRangeFollowsAddressOffset_data()
{
    QTest::addColumn<QByteArray>("pdu");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("inTable");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // The reply carries four data bytes, which make two registers. The table address is the frame
    // address minus the offset, so offset 1 moves 100 to 99.
    QTest::newRow("read at 100") << QByteArray::fromHex("0304000a000b") << 100 << 0 << true << 100 << 2;
    QTest::newRow("read at 100, offset 1") << QByteArray::fromHex("0304000a000b") << 100 << 1 << true << 99 << 2;
    // The frame would cover -1 and 0; the part below 0 is cut off and the count drops from 2 to 1.
    QTest::newRow("read at 0, offset 1 cut at 0") << QByteArray::fromHex("0304000a000b") << 0 << 1 << true << 0 << 1;
    // 65535 - (-1) = 65536 lies past the table, so nothing is left and both numbers stay 0.
    QTest::newRow("read at 65535, offset -1") << QByteArray::fromHex("0302000a") << 65535 << -1 << false << 0 << 0;
    QTest::newRow("coils: 8 bits a byte") << QByteArray::fromHex("010205ff") << 16 << 0 << true << 16 << 16;
    // A write frame names its own address, here 0x0010 = 16, and the start of 999 is ignored.
    QTest::newRow("single coil at its own address") << QByteArray::fromHex("050010ff00") << 999 << 0 << true << 16
                                                      << 1;
    // The address comes from the frame again: 0x0020 = 32, and 32 - (-2) = 34.
    QTest::newRow("multiple registers") << QByteArray::fromHex("1000200002040001000200") << 0 << -2 << true << 34
                                          << 2;
}

void TestDataPointToolRules::frameRangeFollowsAddressOffset()
{
    QFETCH(QByteArray, pdu);
    QFETCH(int, start);
    QFETCH(int, offset);
    QFETCH(bool, inTable);
    QFETCH(int, first);
    QFETCH(int, count);
    TEST_FRAME_S stFrame;
    // The range is worked out from stFrame, so the frame has to be taken first; a refusal ends the
    // row here.
    QCOMPARE(ReadTestFrame(quint16(start), pdu, stFrame), 0);
    quint16 nFirst = 0;
    quint16 nCount = 0;
    QCOMPARE(GetTestFrameRange(stFrame, qint16(offset), nFirst, nCount), inTable);
    QCOMPARE(int(nFirst), first);
    QCOMPARE(int(nCount), count);
}

// Starts without a GUI application, so rules tested here must not create widgets.
QTEST_GUILESS_MAIN(TestDataPointToolRules)
#include "tst_datapointtoolrules.moc"

// The rules of the device dialogs without widgets: strategy rows and
// corrections, the example curve's sampling, the data set text, the advanced
// parameters' rows and clamps, PDU texts and command IDs, and scaling.

#include "devcfg/advpararules.h"
#include "devcfg/scalingrules.h"
#include "devcfg/selfdefrules.h"
#include "devcfg/simulrules.h"

#include <QtTest>

// sendableCommands_data keeps a QList of this struct in a table column. Qt can store such a list
// in a QVariant only if the element type is known to the meta type system.
Q_DECLARE_METATYPE(SELF_CMD_PARA_S)

class TestDeviceDialogRules : public QObject
{
    Q_OBJECT

private slots:
    // A slot ending in _data supplies the rows for the slot of the same name, so both must be
    // renamed together. coefficientLabelsPerStrategy has no table and runs once.
    void rowsVisiblePerStrategy_data();
    void rowsVisiblePerStrategy();
    void coefficientLabelsPerStrategy();
    void correctionsAfterEdit_data();
    void correctionsAfterEdit();
    void simulCellsTakeNumbersWhereNumbersAreRead_data();
    void simulCellsTakeNumbersWhereNumbersAreRead();
    void strategiesDisabledByShowType_data();
    void strategiesDisabledByShowType();
    void demoStepAndRange_data();
    void demoStepAndRange();
    void dataSetText_data();
    void dataSetText();
    void advancedRowsPerDeviceType_data();
    void advancedRowsPerDeviceType();
    void advancedNumbersClamped_data();
    void advancedNumbersClamped();
    void pduTextGivesBytes_data();
    void pduTextGivesBytes();
    void pduCharactersAccepted_data();
    void pduCharactersAccepted();
    void nextCommandID_data();
    void nextCommandID();
    void sendableCommands_data();
    void sendableCommands();
    void scaling_data();
    void scaling();
};

void TestDeviceDialogRules::rowsVisiblePerStrategy_data()
{
    QTest::addColumn<int>("nStrategy");
    QTest::addColumn<QList<int>>("objVisible");
    // Row 0 is visible for each strategy listed. Rows 1 to 4 vary: line hides 4, fixed shows only
    // 1, while parabola, sine and square show all four. Row 6 belongs to line and parabola only,
    // so sine shows the limits and random rows without it.
    QTest::newRow("fixed") << 0 << QList<int>{0, 1};
    QTest::newRow("line") << 1 << QList<int>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("parabola") << 2 << QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("sine") << 3 << QList<int>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12};
    QTest::newRow("square") << 4 << QList<int>{0, 1, 2, 3, 4, 7, 8};
    QTest::newRow("preset") << 5 << QList<int>{0, 7, 8, 13};
    QTest::newRow("bind") << 6 << QList<int>{0, 14, 15};
}

void TestDeviceDialogRules::rowsVisiblePerStrategy()
{
    QFETCH(int, nStrategy);
    QFETCH(QList<int>, objVisible);
    QList<int> objShown;
    // The loop starts one below the first row and ends one past the last, so a row number out of
    // range must count as hidden.
    for (int nRow = -1; nRow <= SIMUL_ROW_COUNT; ++nRow) {
        if (IsSimulRowVisible(nStrategy, nRow))
            objShown << nRow;
    }
    QCOMPARE(objShown, objVisible);
}

void TestDeviceDialogRules::coefficientLabelsPerStrategy()
{
    // The labels that are not 0 match the visible rows 1 to 4: fixed shows one of them and has one
    // label, parabola and square show four and have four.
    QCOMPARE(GetSimulCoefLabels(0), (QList<int>{245, 0, 0, 0, 0}));
    QCOMPARE(GetSimulCoefLabels(2), (QList<int>{258, 259, 260, 257, 0}));
    QCOMPARE(GetSimulCoefLabels(4), (QList<int>{265, 266, 267, 268, 0}));
    QCOMPARE(GetSimulCoefLabels(6), (QList<int>{0, 0, 0, 0, 0}));
    // An unknown strategy still gets five entries, so code that indexes the list does not depend
    // on a valid strategy.
    QCOMPARE(GetSimulCoefLabels(99), (QList<int>{0, 0, 0, 0, 0}));
}

// Rows given as "row=text"; the expected list names only the rows that change.
void TestDeviceDialogRules::correctionsAfterEdit_data()
{
    QTest::addColumn<int>("nStrategy");
    QTest::addColumn<int>("nEditedRow");
    QTest::addColumn<QStringList>("objGiven");
    QTest::addColumn<QStringList>("objExpected");

    // A duration that is 0 or no number becomes 1.0. The edited row is 0 here and 3 in the next
    // one, so this correction does not depend on which cell was changed.
    QTest::newRow("line duration 0") << 1 << 0 << QStringList{"3=0"} << QStringList{"3=1.0"};
    QTest::newRow("line duration text") << 1 << 3 << QStringList{"3=abc"} << QStringList{"3=1.0"};
    QTest::newRow("line duration kept") << 1 << 3 << QStringList{"3=0.5"} << QStringList{"3=0.5"};
    // The corrected value is twice the absolute value of row 2, plus 1: 3 gives 2 * 3 + 1 = 7, and
    // 0.25 gives 1.5 further down.
    QTest::newRow("parabola 3/5 -> 7") << 2 << 4 << QStringList{"2=3", "4=5"} << QStringList{"4=7"};
    // The sign of row 2 matters at the boundary: with -2 the value 4 is raised to 2 * 2 + 1 = 5,
    // while with +2 in the next row the same 4 stays.
    QTest::newRow("parabola -2/4 -> 5") << 2 << 4 << QStringList{"2=-2", "4=4"} << QStringList{"4=5"};
    QTest::newRow("parabola 2/4 stays") << 2 << 4 << QStringList{"2=2", "4=4"} << QStringList{"4=4"};
    QTest::newRow("parabola negative") << 2 << 4 << QStringList{"2=0", "4=-1"} << QStringList{"4=1"};
    // Row 2 is the edited one, yet row 4 gets corrected, so changing either side of the pair
    // applies the rule.
    QTest::newRow("parabola 0.25/0.2") << 2 << 2 << QStringList{"2=0.25", "4=0.2"} << QStringList{"4=1.5"};
    QTest::newRow("sine amplitude 0") << 3 << 1 << QStringList{"1=0", "2=2", "4=0"} << QStringList{"1=1"};
    // Period and shift have different limits: a period of 0 becomes 1.0, while a negative shift
    // becomes 0.0 and a shift of 0 is allowed, as the row above sets up.
    QTest::newRow("sine period and shift")
        << 3 << 2 << QStringList{"1=5", "2=0", "4=-3"} << QStringList{"1=5", "2=1.0", "4=0.0"};
    // For the square wave both rows are durations, so 0 and -1 alike become 1.0.
    QTest::newRow("square durations") << 4 << 2 << QStringList{"2=0", "4=-1"} << QStringList{"2=1.0", "4=1.0"};
    // Row 9 is the upper and row 10 the lower bound. Whichever of them was edited, the lower one
    // gives way: 10 drops to 5 here and in the next row.
    QTest::newRow("random lower above upper") << 1 << 10 << QStringList{"3=1", "9=5", "10=10"} << QStringList{"10=5"};
    QTest::newRow("random upper below lower") << 1 << 9 << QStringList{"3=1", "9=5", "10=10"} << QStringList{"10=5"};
    // The same crossed bounds stay as they are when the edit was in another row, here 11.
    QTest::newRow("random left alone by other edits")
        << 1 << 11 << QStringList{"3=1", "9=5", "10=10"} << QStringList{"10=10"};
    // The limits follow the same pattern: the minimum in row 12 moves down to the maximum in row
    // 11, from 3 to -5.
    QTest::newRow("limits min above max") << 1 << 12 << QStringList{"3=1", "11=-5", "12=3"} << QStringList{"12=-5"};
    QTest::newRow("negative refresh") << 5 << 7 << QStringList{"7=-100"} << QStringList{"7=0"};
    // Unlike the durations, the refresh time is corrected only when row 7 itself was edited.
    QTest::newRow("negative refresh only on its edit") << 5 << 0 << QStringList{"7=-100"} << QStringList{"7=-100"};
    // The fixed strategy has no duration, so even a 0 in row 3 is left alone.
    QTest::newRow("fixed untouched") << 0 << 1 << QStringList{"1=-7", "3=0"} << QStringList{"1=-7", "3=0"};
}

void TestDeviceDialogRules::correctionsAfterEdit()
{
    QFETCH(int, nStrategy);
    QFETCH(int, nEditedRow);
    QFETCH(QStringList, objGiven);
    QFETCH(QStringList, objExpected);
    QStringList objTexts;
    for (int k = 0; k < SIMUL_ROW_COUNT; ++k)
        objTexts << "0";
    // A 0 would itself call for a correction in several strategies, so the coefficient rows start
    // at 1. The pairs of the table row are written over these values afterwards.
    objTexts[SIMUL_ROW_COEF_A] = "1";
    objTexts[SIMUL_ROW_COEF_B] = "1";
    objTexts[SIMUL_ROW_COEF_C] = "1";
    objTexts[SIMUL_ROW_COEF_D] = "1";
    // The part before the first equals sign is the row number and everything after it is the text,
    // so the text may contain further equals signs.
    for (const QString &strPair : objGiven)
        objTexts[strPair.section('=', 0, 0).toInt()] = strPair.section('=', 1);
    // The list is corrected in place, so the texts read below are the ones the call left behind.
    CorrectSimulRows(nStrategy, nEditedRow, objTexts);
    // Rows that are not listed are not compared. To prove that a cell is left alone, the table row
    // has to name it with its old text, as "line duration kept" does.
    for (const QString &strPair : objExpected)
        QCOMPARE(objTexts.at(strPair.section('=', 0, 0).toInt()), strPair.section('=', 1));
}

void TestDeviceDialogRules::simulCellsTakeNumbersWhereNumbersAreRead_data()
{
    QTest::addColumn<int>("nStrategy");
    QTest::addColumn<int>("nRow");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("refresh: whole number") << 1 << 7 << "500" << true;
    QTest::newRow("refresh: letters") << 1 << 7 << "abc" << false;
    QTest::newRow("refresh: fraction") << 1 << 7 << "2.5" << false;
    // The refresh cell takes unsigned whole numbers only, so a sign, a fraction and an empty text
    // are all refused while typing is being checked.
    QTest::newRow("refresh: negative") << 1 << 7 << "-3" << false;
    QTest::newRow("refresh: empty") << 1 << 7 << "" << false;
    // 4294967296 is 2 to the power of 32, one more than a quint32 can hold.
    QTest::newRow("refresh: ten digits") << 1 << 7 << "4294967296" << false;
    QTest::newRow("max: exponent") << 1 << 11 << "-1.5e3" << true;
    // Blanks around the number and a missing leading 0 are fine, but the decimal separator has to
    // be a point, as the next row shows.
    QTest::newRow("max: leading point, blanks") << 1 << 11 << " .5 " << true;
    QTest::newRow("max: decimal comma") << 1 << 11 << "1,5" << false;
    // The text has the form of a number, but a double ends near 1.8e308, so the form alone is not
    // enough.
    QTest::newRow("max: beyond a double") << 1 << 11 << "1e999" << false;
    QTest::newRow("max: exponent cut short") << 1 << 11 << "1e" << false;
    QTest::newRow("reset interval") << 1 << 6 << "x" << false;
    QTest::newRow("random zone") << 3 << 9 << "0.25" << true;
    QTest::newRow("line start value") << 1 << 1 << "abc" << false;
    QTest::newRow("sine translation") << 3 << 4 << "-2" << true;
    // Row 1 takes any text for fixed and square wave, where it is a value to send out, but for
    // line the same row has to be a number.
    QTest::newRow("fixed value is any text") << 0 << 1 << "abc" << true;
    QTest::newRow("square wave value is any text") << 4 << 1 << "on" << true;
    QTest::newRow("square wave duration") << 4 << 2 << "on" << false;
    QTest::newRow("strategy row is no number") << 1 << 0 << "Line" << true;
}

void TestDeviceDialogRules::simulCellsTakeNumbersWhereNumbersAreRead()
{
    QFETCH(int, nStrategy);
    QFETCH(int, nRow);
    QFETCH(QString, strText);
    QFETCH(bool, bTaken);
    // The check has two steps: strategy and row select the kind of cell, then the text is tested
    // against that kind alone.
    QCOMPARE(IsSimulCellText(GetSimulCellKind(nStrategy, nRow), strText), bTaken);
}

void TestDeviceDialogRules::strategiesDisabledByShowType_data()
{
    QTest::addColumn<int>("nShowType");
    QTest::addColumn<QList<int>>("objDisabled");
    QTest::addColumn<bool>("bDemo");
    QTest::newRow("float") << 0 << QList<int>{} << true;
    // Binary leaves fixed (0), square (4) and bind (6) usable. Enum further down also loses the
    // square wave, and 0 and 6 appear in none of the lists.
    QTest::newRow("binary") << 1 << QList<int>{1, 2, 3, 5} << true;
    QTest::newRow("dec") << 2 << QList<int>{} << true;
    // The disabled strategies do not decide whether the example curve is drawn: Bytes disables the
    // same ones as Binary, yet only Binary can be drawn.
    QTest::newRow("bytes") << 4 << QList<int>{1, 2, 3, 5} << false;
    QTest::newRow("string") << 5 << QList<int>{1, 2, 3, 5} << false;
    QTest::newRow("epoch") << 6 << QList<int>{1, 2, 3, 5} << false;
    QTest::newRow("enum") << 7 << QList<int>{1, 2, 3, 4, 5} << false;
}

void TestDeviceDialogRules::strategiesDisabledByShowType()
{
    QFETCH(int, nShowType);
    QFETCH(QList<int>, objDisabled);
    QFETCH(bool, bDemo);
    QCOMPARE(GetDisabledStrategies(nShowType), objDisabled);
    QCOMPARE(CanDrawSimulDemo(nShowType), bDemo);
}

void TestDeviceDialogRules::demoStepAndRange_data()
{
    QTest::addColumn<qint64>("nPeriod");
    QTest::addColumn<qint64>("nStep");
    QTest::newRow("500 ms") << qint64(500) << qint64(1);
    QTest::newRow("just below 1002") << qint64(500) << qint64(1);
    // The doubled period of 1002 divided by 1000 is cut to 1 in whole numbers. One hour gives
    // 7200000 / 1000 = 7200.
    QTest::newRow("501 ms gives 1002") << qint64(501) << qint64(1);
    QTest::newRow("one hour") << qint64(3600000) << qint64(7200);
    // A period of 0 would give a step of 0, and sampling with that would not advance, so 1 is the
    // smallest step.
    QTest::newRow("zero") << qint64(0) << qint64(1);
}

void TestDeviceDialogRules::demoStepAndRange()
{
    QFETCH(qint64, nPeriod);
    QFETCH(qint64, nStep);
    QCOMPARE(GetSimulDemoStep(nPeriod), nStep);
    double dFrom = 0;
    double dTo = 0;
    GetSimulDemoRange(0, 80, dFrom, dTo);
    // The range 0 to 80 gets a margin of 10 on both sides, an eighth of its height.
    QCOMPARE(dFrom, -10.0);
    QCOMPARE(dTo, 90.0);
    GetSimulDemoRange(5, 5, dFrom, dTo);
    // Equal bounds have no height to take a share of, so the margin is 1 and the axis still spans
    // 4 to 6.
    QCOMPARE(dFrom, 4.0);
    QCOMPARE(dTo, 6.0);
}

void TestDeviceDialogRules::dataSetText_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QStringList>("objValues");
    // Two dashes mean "no values" only when they are the whole text apart from blanks. Between
    // other values, as in the last row, they are an ordinary entry.
    QTest::newRow("empty mark") << "--" << QStringList{};
    QTest::newRow("empty mark with blanks") << "  --  " << QStringList{};
    QTest::newRow("blank") << "" << QStringList{};
    QTest::newRow("values") << "1 2.5  -3" << QStringList{"1", "2.5", "-3"};
    QTest::newRow("dashes among values") << "1 -- 2" << QStringList{"1", "--", "2"};
}

void TestDeviceDialogRules::dataSetText()
{
    QFETCH(QString, strText);
    QFETCH(QStringList, objValues);
    QCOMPARE(ParseSimulDataSet(strText), objValues);
    // Formatting and parsing again must give the same list; the exact blanks of the typed text are
    // not kept.
    QCOMPARE(ParseSimulDataSet(FormatSimulDataSet(objValues)), objValues);
    // The round trip would also pass if an empty list were written as an empty text, so the mark
    // is compared directly.
    if (objValues.isEmpty())
        QCOMPARE(FormatSimulDataSet(objValues), QString("--"));
}

void TestDeviceDialogRules::advancedRowsPerDeviceType_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QList<int>>("objVisible");
    // Rows 0 to 3 are common to both types. Rows 6 to 16 appear for the master only, and 4, 5 and
    // 17 for the slave only.
    QTest::newRow("master") << 1 << QList<int>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QTest::newRow("slave") << 2 << QList<int>{0, 1, 2, 3, 4, 5, 17};
}

void TestDeviceDialogRules::advancedRowsPerDeviceType()
{
    QFETCH(int, nType);
    QFETCH(QList<int>, objVisible);
    QList<int> objShown;
    for (int nRow = -1; nRow <= ADV_ROW_COUNT; ++nRow) {
        if (IsAdvRowVisible(nType, nRow))
            objShown << nRow;
    }
    QCOMPARE(objShown, objVisible);
}

void TestDeviceDialogRules::advancedNumbersClamped_data()
{
    QTest::addColumn<QString>("strField");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<qint64>("nValue");
    QTest::newRow("max reg 200") << "reg" << "200" << qint64(125);
    // Both ends are enforced: 200 comes down to 125 above, and 0 goes up to 1 here.
    QTest::newRow("max reg 0") << "reg" << "0" << qint64(1);
    QTest::newRow("max reg text") << "reg" << "many" << qint64(1);
    // 70000 does not fit into 16 bits, so it counts as unreadable like "many" and ends at the
    // lower bound 1, not at 125 as 200 does.
    QTest::newRow("max reg 70000") << "reg" << "70000" << qint64(1);
    QTest::newRow("max reg 60") << "reg" << " 60 " << qint64(60);
    QTest::newRow("max bit 5000") << "bit" << "5000" << qint64(2000);
    QTest::newRow("max bit -5") << "bit" << "-5" << qint64(1);
    // 99999 can be read as 32 bits and is then limited to 36000, while 0 lies within the bounds
    // and stays.
    QTest::newRow("poll 99999") << "poll" << "99999" << qint64(36000);
    QTest::newRow("poll 0") << "poll" << "0" << qint64(0);
    QTest::newRow("offset -1") << "offset" << "-1" << qint64(-1);
    // A signed 16-bit number ends at 32767, so 40000 is unreadable and gives 0; it does not wrap
    // to a negative offset.
    QTest::newRow("offset 40000") << "offset" << "40000" << qint64(0);
    QTest::newRow("offset 1.5") << "offset" << "1.5" << qint64(0);
    QTest::newRow("gap 65535") << "u16" << "65535" << qint64(65535);
    QTest::newRow("gap 65536") << "u16" << "65536" << qint64(0);
    // 4000000000 is above the largest int, 2147483647, but fits a quint32, so reading through int
    // would lose it.
    QTest::newRow("cache time big") << "u32" << "4000000000" << qint64(4000000000LL);
    QTest::newRow("cache time negative") << "u32" << "-1" << qint64(0);
}

void TestDeviceDialogRules::advancedNumbersClamped()
{
    QFETCH(QString, strField);
    QFETCH(QString, strText);
    QFETCH(qint64, nValue);
    // No row expects -99, so it cannot be mistaken for a result.
    qint64 nRead = -99;
    // The field name selects the reader and its bounds. Any name not listed falls through to the
    // plain 32-bit reader, so a new field needs its own branch.
    if (strField == "reg")
        nRead = ReadAdvUInt16Clamped(strText, 1, 125);
    else if (strField == "bit")
        nRead = ReadAdvUInt16Clamped(strText, 1, 2000);
    else if (strField == "poll")
        nRead = ReadAdvUInt32Clamped(strText, 0, 36000);
    else if (strField == "offset")
        nRead = ReadAdvInt16(strText);
    else if (strField == "u16")
        nRead = ReadAdvUInt16(strText);
    else
        nRead = ReadAdvUInt32(strText);
    QCOMPARE(nRead, nValue);
}

void TestDeviceDialogRules::pduTextGivesBytes_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QByteArray>("objBytes");
    const QByteArray objRead = QByteArray::fromHex("030000000A");
    QTest::newRow("blanks") << "03 00 00 00 0A" << objRead;
    QTest::newRow("slashes") << "03/00/00/00/0A" << objRead;
    QTest::newRow("no separators") << "030000000A" << objRead;
    QTest::newRow("lower case, tabs and lines") << "03\t00\n00 00 0a" << objRead;
    // Nine digits do not form whole bytes; the lone 3 is read as 03, so the result matches the
    // other rows.
    QTest::newRow("odd digit count") << "3 00 00 00 0A" << objRead;
    QTest::newRow("empty") << "" << QByteArray();
    // Text made of separators alone gives no bytes, which sendableCommands relies on for its
    // ticked command with blanks.
    QTest::newRow("only blanks") << "   / " << QByteArray();
}

void TestDeviceDialogRules::pduTextGivesBytes()
{
    QFETCH(QString, strText);
    QFETCH(QByteArray, objBytes);
    QCOMPARE(PduTextToBytes(strText), objBytes);
}

void TestDeviceDialogRules::pduCharactersAccepted_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bAccepted");
    QTest::newRow("hex with blanks") << "03 00 0a FF" << true;
    QTest::newRow("slashes, tab, newline") << "03/00\t0A\n" << true;
    // An empty text has to pass, or the field could not be cleared.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letter g") << "03 0g" << false;
    QTest::newRow("letter z") << "z" << false;
    QTest::newRow("comma") << "03,00" << false;
    // The prefix fails because of the x, which is no hex digit; the digits around it would pass.
    QTest::newRow("prefix 0x") << "0x03" << false;
    QTest::newRow("minus") << "-1" << false;
}

void TestDeviceDialogRules::pduCharactersAccepted()
{
    QFETCH(QString, strText);
    QFETCH(bool, bAccepted);
    QCOMPARE(IsPduTextAllowed(strText), bAccepted);
}

void TestDeviceDialogRules::nextCommandID_data()
{
    QTest::addColumn<QList<quint32>>("objIDs");
    QTest::addColumn<quint32>("nNext");
    QTest::newRow("empty") << QList<quint32>{} << 1u;
    QTest::newRow("one") << QList<quint32>{1} << 2u;
    QTest::newRow("after removing the last") << QList<quint32>{1} << 2u;
    // The next ID is the highest one plus 1, so 1, 5, 3 gives 6. The gaps at 2 and 4 are not
    // filled, and the order of the list does not matter.
    QTest::newRow("gap kept") << QList<quint32>{1, 5, 3} << 6u;
}

void TestDeviceDialogRules::nextCommandID()
{
    QFETCH(QList<quint32>, objIDs);
    QFETCH(quint32, nNext);
    QCOMPARE(NextSelfCmdID(objIDs), nNext);
}

void TestDeviceDialogRules::sendableCommands_data()
{
    QTest::addColumn<QList<SELF_CMD_PARA_S>>("lstCmds");
    QTest::addColumn<bool>("bSendable");
    // The first member is the tick: 2 and 0 are the values of Qt::Checked and Qt::Unchecked.
    const SELF_CMD_PARA_S stTickedEmpty{2, 1, "", "", 5000, 0};
    const SELF_CMD_PARA_S stTickedBlanks{2, 2, "  / ", "", 5000, 0};
    const SELF_CMD_PARA_S stUnticked{0, 3, "03 00 00 00 01", "", 5000, 0};
    const SELF_CMD_PARA_S stTicked{2, 4, "03 00 00 00 01", "", 5000, 0};
    QTest::newRow("none") << QList<SELF_CMD_PARA_S>{} << false;
    QTest::newRow("only unticked") << QList<SELF_CMD_PARA_S>{stUnticked} << false;
    // Tick and bytes must belong to the same command. Here two commands are ticked without bytes
    // and the third has bytes but no tick, so nothing can be sent.
    QTest::newRow("ticked but empty") << QList<SELF_CMD_PARA_S>{stTickedEmpty, stTickedBlanks, stUnticked} << false;
    QTest::newRow("one usable") << QList<SELF_CMD_PARA_S>{stTickedEmpty, stTicked} << true;
}

void TestDeviceDialogRules::sendableCommands()
{
    QFETCH(QList<SELF_CMD_PARA_S>, lstCmds);
    QFETCH(bool, bSendable);
    QCOMPARE(HasSendableSelfCmd(lstCmds), bSendable);
}

void TestDeviceDialogRules::scaling_data()
{
    QTest::addColumn<double>("dRawMin");
    QTest::addColumn<double>("dRawMax");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dMax");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<double>("dGain");
    QTest::addColumn<double>("dOffset");
    // The gain is 100 / (20000 - 4000) = 0.00625 and the offset is 0 - 4000 * 0.00625 = -25. A raw
    // value of 12000 then gives 75 - 25 = 50, the middle of the scale.
    QTest::newRow("4-20 mA counts") << 4000.0 << 20000.0 << 0.0 << 100.0 << true << 0.00625 << -25.0;
    QTest::newRow("full register") << 0.0 << 65535.0 << 0.0 << 100.0 << true << 100.0 / 65535 << 0.0;
    QTest::newRow("negative scale") << 0.0 << 1000.0 << -50.0 << 50.0 << true << 0.1 << -50.0;
    QTest::newRow("raw equal") << 10.0 << 10.0 << 0.0 << 100.0 << false << 0.0 << 0.0;
    // Both ranges have to rise. Equal raw bounds would mean a division by 0, and inverted ones are
    // refused too instead of giving a negative gain.
    QTest::newRow("raw inverted") << 20.0 << 10.0 << 0.0 << 100.0 << false << 0.0 << 0.0;
    QTest::newRow("scaled equal") << 0.0 << 100.0 << 5.0 << 5.0 << false << 0.0 << 0.0;
    QTest::newRow("scaled inverted") << 0.0 << 100.0 << 5.0 << 1.0 << false << 0.0 << 0.0;
    // These two doubles differ, but only by about 2 parts in 1e16, so a plain test for equality
    // would let them through.
    QTest::newRow("equal within precision") << 1e16 << 1e16 + 2 << 0.0 << 1.0 << false << 0.0 << 0.0;
}

void TestDeviceDialogRules::scaling()
{
    QFETCH(double, dRawMin);
    QFETCH(double, dRawMax);
    QFETCH(double, dMin);
    QFETCH(double, dMax);
    QFETCH(bool, bOk);
    QFETCH(double, dGain);
    QFETCH(double, dOffset);
    double dGot = -1;
    double dOff = -1;
    // All error results are folded into one false, so the table does not say which error a bad
    // range gives.
    QCOMPARE(CalcScaling(dRawMin, dRawMax, dMin, dMax, dGot, dOff) == SCALING_OK, bOk);
    // Gain and offset are compared only on success; the zeros in the failing rows are fillers.
    if (bOk) {
        // A fixed tolerance is used because several rows expect an offset of 0, where a relative
        // comparison leaves no room for rounding.
        QVERIFY(qAbs(dGot - dGain) < 1e-12);
        QVERIFY(qAbs(dOff - dOffset) < 1e-9);
    }
}

// The rules are plain functions without widgets or an event loop, so no application object is
// created.
QTEST_APPLESS_MAIN(TestDeviceDialogRules)
#include "tst_devicedialogrules.moc"

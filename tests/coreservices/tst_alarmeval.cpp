/*
 * Checks the alarm comparison functions directly with plain values, so no project, value store or
 * database is involved. Each "_data" method fills a table and Qt Test runs the method of the same
 * name once per row, passing the row through QFETCH. The tests follow a condition's way through
 * the evaluation: the show type picks the kind of comparison, texts become numbers, an operator
 * compares them, up to three results are combined, and delays in seconds become numbers of passes.
 * The tests share no state, so any of them can run alone.
 */
#include "services/alarmeval.h"

#include <QtTest>

#include <climits>
#include <cmath>

class TestAlarmEval : public QObject
{
    Q_OBJECT

private slots:
    void showTypesChooseTheComparison_data();
    void showTypesChooseTheComparison();
    void integerOperators_data();
    void integerOperators();
    void realOperators_data();
    void realOperators();
    void conditionsCombine_data();
    void conditionsCombine();
    void valueTextsConvert_data();
    void valueTextsConvert();
    void delaysCountPassesWithoutOverflow_data();
    void delaysCountPassesWithoutOverflow();
};

void TestAlarmEval::showTypesChooseTheComparison_data()
{
    // A column's type must be exactly the one QFETCH names later. The enum is therefore stored as
    // an int, which Qt Test handles without registering a new type.
    QTest::addColumn<int>("showType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("base");
    QTest::newRow("Float") << 0 << int(ALARM_COMPARE_S::REAL) << 10;
    QTest::newRow("Binary") << 1 << int(ALARM_COMPARE_S::INTEGER) << 2;
    QTest::newRow("DEC Integer") << 2 << int(ALARM_COMPARE_S::INTEGER) << 10;
    QTest::newRow("HEX Integer") << 3 << int(ALARM_COMPARE_S::INTEGER) << 16;
    QTest::newRow("Bytes") << 4 << int(ALARM_COMPARE_S::NONE) << 10;
    QTest::newRow("String") << 5 << int(ALARM_COMPARE_S::REAL) << 10;
    QTest::newRow("Epoch Sec.") << 6 << int(ALARM_COMPARE_S::NONE) << 10;
    QTest::newRow("Enum") << 7 << int(ALARM_COMPARE_S::NONE) << 10;
    // A show type outside the known ones has to give NONE, so such a point is not compared at all.
    QTest::newRow("unknown point") << 0xFFFF << int(ALARM_COMPARE_S::NONE) << 10;
}

void TestAlarmEval::showTypesChooseTheComparison()
{
    QFETCH(int, showType);
    QFETCH(int, kind);
    QFETCH(int, base);
    const ALARM_COMPARE_S stCompare = AlarmCompareOf(showType);
    QCOMPARE(int(stCompare.enKind), kind);
    // The base means something only where a comparison takes place, so the 10 in the NONE rows
    // just fills the column.
    if (kind != int(ALARM_COMPARE_S::NONE))
        QCOMPARE(stCompare.nBase, base);
}

// Operators on integers: value, thresholds, hysteresis, whether active.
void TestAlarmEval::integerOperators_data()
{
    QTest::addColumn<quint32>("op");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("th1");
    QTest::addColumn<qint64>("th2");
    QTest::addColumn<qint64>("rd1");
    QTest::addColumn<qint64>("rd2");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("holds");
    // Hysteresis counts only while the alarm is active. Here it is inactive, so the limit stays
    // 100 and 100 > 100 is false, although Rd1 is 5.
    QTest::newRow("> below") << 0u << 100LL << 100LL << 0LL << 5LL << 0LL << false << false;
    QTest::newRow("> above") << 0u << 101LL << 100LL << 0LL << 5LL << 0LL << false << true;
    // Once active, the limit drops to 100 - 5 = 95: 97 > 95 still holds, while 95 > 95 in the next
    // row does not.
    QTest::newRow("> active 97 stays") << 0u << 97LL << 100LL << 0LL << 5LL << 0LL << true << true;
    QTest::newRow("> active 95 recovers") << 0u << 95LL << 100LL << 0LL << 5LL << 0LL << true << false;
    QTest::newRow(">= equal") << 1u << 10LL << 10LL << 0LL << 0LL << 0LL << false << true;
    // The widened limit keeps the operator's own rule at the bound: 10 - 2 = 8, and 8 >= 8 holds.
    QTest::newRow(">= active widened") << 1u << 8LL << 10LL << 0LL << 2LL << 0LL << true << true;
    QTest::newRow("= equal") << 2u << 5LL << 5LL << 0LL << 9LL << 0LL << true << true;
    // Rd1 of 9 would easily cover the distance of 1 between 4 and 5, so this row shows that "="
    // ignores it.
    QTest::newRow("= no hysteresis") << 2u << 4LL << 5LL << 0LL << 9LL << 0LL << true << false;
    QTest::newRow("!= differs") << 3u << 4LL << 5LL << 0LL << 0LL << 0LL << false << true;
    QTest::newRow("!= equal") << 3u << 5LL << 5LL << 0LL << 0LL << 0LL << false << false;
    QTest::newRow("<= equal") << 4u << 10LL << 10LL << 0LL << 0LL << 0LL << false << true;
    QTest::newRow("<= active widened") << 4u << 12LL << 10LL << 0LL << 2LL << 0LL << true << true;
    QTest::newRow("< above") << 5u << 10LL << 10LL << 0LL << 0LL << 0LL << false << false;
    QTest::newRow("< active widened") << 5u << 11LL << 10LL << 0LL << 2LL << 0LL << true << true;
    // The integer band includes both bounds, so a band of one single value can hold. The real band
    // below differs in this.
    QTest::newRow("band T1=T2=5 holds 5") << 6u << 5LL << 5LL << 5LL << 0LL << 0LL << false << true;
    QTest::newRow("band bounds inclusive") << 6u << 20LL << 20LL << 10LL << 0LL << 0LL << false << true;
    QTest::newRow("band outside") << 6u << 21LL << 20LL << 10LL << 0LL << 0LL << false << false;
    // T1 and T2 may come in either order, and each hysteresis stays with its own threshold. Here
    // T1 is the upper bound: 20 + 3 = 23. In the next row T2 is the upper bound, and Rd2 widens it
    // to 23.
    QTest::newRow("band active widened by Rd1 on T1") << 6u << 23LL << 20LL << 10LL << 3LL << 0LL << true << true;
    QTest::newRow("band active T2 upper widened by Rd2") << 6u << 23LL << 10LL << 20LL << 0LL << 3LL << true << true;
    QTest::newRow("outside band below") << 7u << 9LL << 20LL << 10LL << 0LL << 0LL << false << true;
    QTest::newRow("outside band at bound") << 7u << 10LL << 20LL << 10LL << 0LL << 0LL << false << false;
    // Outside the band, hysteresis moves the bounds inwards. T2 is the lower one: 10 + 3 = 13, and
    // 12 < 13 keeps the alarm active, though 12 would not trigger it.
    QTest::newRow("outside band active narrowed") << 7u << 12LL << 20LL << 10LL << 0LL << 3LL << true << true;
    QTest::newRow("unknown operator") << 8u << 5LL << 1LL << 0LL << 0LL << 0LL << false << false;
    // LLONG_MIN - LLONG_MAX does not fit in 64 bits. The limit has to stop at LLONG_MIN, so that
    // LLONG_MIN + 1 is still above it; a wrapped result would give a wrong answer.
    QTest::newRow("hysteresis saturates") << 0u << LLONG_MIN + 1 << LLONG_MIN << 0LL << LLONG_MAX << 0LL
                                           << true << true;
}

void TestAlarmEval::integerOperators()
{
    QFETCH(quint32, op);
    QFETCH(qint64, value);
    QFETCH(qint64, th1);
    QFETCH(qint64, th2);
    QFETCH(qint64, rd1);
    QFETCH(qint64, rd2);
    QFETCH(bool, active);
    QFETCH(bool, holds);
    QCOMPARE(EvalIntCompare(op, value, th1, th2, rd1, rd2, active), holds);
}

void TestAlarmEval::realOperators_data()
{
    QTest::addColumn<quint32>("op");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("th1");
    QTest::addColumn<double>("th2");
    QTest::addColumn<double>("rd1");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("holds");
    // ">=" and "<=" include the threshold on real numbers too.
    QTest::newRow(">= 10 against 10") << 1u << 10.0 << 10.0 << 0.0 << 0.0 << false << true;
    QTest::newRow("<= 10 against 10") << 4u << 10.0 << 10.0 << 0.0 << 0.0 << false << true;
    QTest::newRow("> 10 against 10") << 0u << 10.0 << 10.0 << 0.0 << 0.0 << false << false;
    QTest::newRow("< 10 against 10") << 5u << 10.0 << 10.0 << 0.0 << 0.0 << false << false;
    QTest::newRow("> active 97.5 stays") << 0u << 97.5 << 100.0 << 0.0 << 5.0 << true << true;
    // Reals count as equal within a small distance: 0.0000005 is inside it, 0.00001 in the next
    // row is outside.
    QTest::newRow("= within epsilon") << 2u << 1.0000005 << 1.0 << 0.0 << 0.0 << false << true;
    QTest::newRow("!= beyond epsilon") << 3u << 1.00001 << 1.0 << 0.0 << 0.0 << false << true;
    // The real band excludes its bounds, so with T1 = T2 no value fits inside.
    QTest::newRow("band T1=T2=5 never holds 5") << 6u << 5.0 << 5.0 << 5.0 << 0.0 << false << false;
    QTest::newRow("band strict inside") << 6u << 15.0 << 20.0 << 10.0 << 0.0 << false << true;
    QTest::newRow("outside band") << 7u << 20.5 << 20.0 << 10.0 << 0.0 << false << true;
    // A comparison with NaN is false in C++, so a value that is not a number does not trigger the
    // alarm.
    QTest::newRow("NaN value") << 0u << std::nan("") << 0.0 << 0.0 << 0.0 << false << false;
}

void TestAlarmEval::realOperators()
{
    QFETCH(quint32, op);
    QFETCH(double, value);
    QFETCH(double, th1);
    QFETCH(double, th2);
    QFETCH(double, rd1);
    QFETCH(bool, active);
    QFETCH(bool, holds);
    QCOMPARE(EvalRealCompare(op, value, th1, th2, rd1, 0.0, active), holds);
}

void TestAlarmEval::conditionsCombine_data()
{
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("c3");
    QTest::addColumn<int>("r12");
    QTest::addColumn<int>("r23");
    QTest::addColumn<bool>("holds");
    // In the rows 0 is a condition that does not hold and 1 one that does. For the relations 0 is
    // AND and any other value is OR.
    const int U = ALARM_COND_UNUSED;
    QTest::newRow("condition 1 unused never holds") << U << 1 << 1 << 1 << 1 << false;
    QTest::newRow("condition 2 unused: c1 alone") << 1 << U << 0 << 0 << 0 << true;
    QTest::newRow("condition 3 unused: c1 AND c2") << 1 << 0 << U << 0 << 0 << false;
    QTest::newRow("condition 3 unused: c1 OR c2") << 0 << 1 << U << 1 << 0 << true;
    // The relations apply from left to right, without AND going first: (T OR F) AND F is false,
    // while T OR (F AND F) would be true.
    QTest::newRow("R12 OR, R23 AND: T F F") << 1 << 0 << 0 << 1 << 0 << false;
    QTest::newRow("R12 OR, R23 AND: F T T") << 0 << 1 << 1 << 1 << 0 << true;
    QTest::newRow("any non-zero relation is OR") << 0 << 1 << 0 << 7 << 0 << false;
}

void TestAlarmEval::conditionsCombine()
{
    QFETCH(int, c1);
    QFETCH(int, c2);
    QFETCH(int, c3);
    QFETCH(int, r12);
    QFETCH(int, r23);
    QFETCH(bool, holds);
    QCOMPARE(CombineAlarmConditions(ALARM_COND_EN(c1), ALARM_COND_EN(c2), ALARM_COND_EN(c3), r12, r23), holds);
}

void TestAlarmEval::valueTextsConvert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::newRow("hex 1A") << "1A" << 16 << 26LL << 0.0;
    // The base matters only for the integer: "10" is 16 in base 16, but the real conversion reads
    // it as 10.
    QTest::newRow("hex 10") << "10" << 16 << 16LL << 10.0;
    QTest::newRow("binary") << "101" << 2 << 5LL << 101.0;
    QTest::newRow("decimal negative") << "-42" << 10 << -42LL << -42.0;
    QTest::newRow("not a number counts 0") << "abc" << 10 << 0LL << 0.0;
    // A text that is not wholly an integer counts as 0; it is not cut down to 2.
    QTest::newRow("real text in integer base") << "2.5" << 10 << 0LL << 2.5;
    QTest::newRow("empty") << "" << 10 << 0LL << 0.0;
}

void TestAlarmEval::valueTextsConvert()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QCOMPARE(AlarmIntOf(text, base), integer);
    QCOMPARE(AlarmRealOf(text), real);
}

void TestAlarmEval::delaysCountPassesWithoutOverflow_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<int>("passes");
    // There are ten passes a second, so 2 s become 20 passes.
    QTest::newRow("2 s") << 2u << 20;
    QTest::newRow("0 s") << 0u << 0;
    // 214748364 * 10 = 2147483640 is just below INT_MAX (2147483647). One second more would give
    // 2147483650 and overflow an int.
    QTest::newRow("largest that fits") << 214748364u << 2147483640;
    QTest::newRow("huge delay clamps") << 0xFFFFFFFFu << INT_MAX;
}

void TestAlarmEval::delaysCountPassesWithoutOverflow()
{
    QFETCH(quint32, seconds);
    QFETCH(int, passes);
    QCOMPARE(AlarmDelayPasses(seconds), passes);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAlarmEval)
#include "tst_alarmeval.moc"

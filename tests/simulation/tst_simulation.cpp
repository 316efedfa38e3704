/*
 * Checks the text that CalcSimulValue produces for a simulated data point at a given moment, along
 * with the cycle length from CalcSimulPeriod and the preset list position that PeekSimulValue
 * shows. The helpers build a point from coefficient texts, and the data-driven tests pass such
 * points through Qt's row tables to a short checking slot. Moments are passed in as milliseconds,
 * so the results do not depend on the clock. Preset lists without a refresh interval and bound
 * values do depend on state kept between calls: a cursor per device and data ID, and the value
 * store. Tests that touch this state use IDs of their own, and the order of calls inside them
 * matters.
 */
#include "device/realvaluestore.h"
#include "device/simulation.h"

#include <QThread>
#include <QtTest>

#include <cmath>
#include <vector>

// Lets the struct travel through QVariant, which addColumn and QFETCH need. It has to stand at
// global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(DEVICE_DATA_PARA_S)

namespace {

// Moments are in milliseconds while the durations in coefficients and ResetStep are in hours, so
// this is the factor between the two.
constexpr qint64 HOUR_MS = 3600000;

// A data point simulated by the strategy with the coefficients a to d.
DEVICE_DATA_PARA_S SimulPoint(quint16 nStrategy, const QStringList &lstCoefs, double fResetStep = 0.0,
                              quint32 nXInvl = 0, quint16 nPointNum = 0)
{
    DEVICE_DATA_PARA_S stPoint;
    stPoint.ID = 7;
    stPoint.PointNum = nPointNum;
    stPoint.VALUE.Stategy = nStrategy;
    // QStringList::value gives an empty string past the end of the list, so a case may name just
    // the coefficients its strategy needs.
    stPoint.VALUE.Coef_a = lstCoefs.value(0);
    stPoint.VALUE.Coef_b = lstCoefs.value(1);
    stPoint.VALUE.Coef_c = lstCoefs.value(2);
    stPoint.VALUE.Coef_d = lstCoefs.value(3);
    stPoint.VALUE.ResetStep = fResetStep;
    stPoint.VALUE.XInvl = nXInvl;
    return stPoint;
}

// An nXInvl of 0 makes the list step once per CalcSimulValue call; 1 or more makes the moment
// choose the entry. The caller picks nDataID because the cursor is kept under it: a reused ID
// would carry on from where an earlier test stopped.
DEVICE_DATA_PARA_S PresetPoint(quint32 nDataID, quint32 nXInvl, const QStringList &lstData)
{
    DEVICE_DATA_PARA_S stPoint = SimulPoint(SIMUL_PRESET, {}, 0.0, nXInvl);
    stPoint.ID = nDataID;
    stPoint.VALUE.datarry = lstData;
    return stPoint;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, in one process, and calls a slot
// ending in _data first to fill the rows for its namesake. Cursors and stored values therefore
// outlive the slot that made them.
class TestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void strategyValueAtMoment_data();
    void strategyValueAtMoment();
    void zeroLengthCycleGivesConstantValue_data();
    void zeroLengthCycleGivesConstantValue();
    void negativeDurationsGiveFiniteValues_data();
    void negativeDurationsGiveFiniteValues();
    void cycleLengthOfStrategy_data();
    void cycleLengthOfStrategy();
    void sineStaysWithinItsSwing();
    void randomZoneAddsOffsetWithinZone();
    void zonesOfExactlyTheThresholdChangeNothing();
    void clampLimitsComputedValues();
    void presetListStepsPerDeviceAndRestarts();
    void presetListStepsWithRefreshInterval();
    void shownValueLeavesThePresetStepsToRequests_data();
    void shownValueLeavesThePresetStepsToRequests();
    void presetListStepsAreCountedUnderConcurrentCalls();
    void boundValueComesFromValueStore();
};

void TestSimulation::strategyValueAtMoment_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stPoint");
    QTest::addColumn<qint64>("nTime");
    QTest::addColumn<QString>("strExpected");

    // Ramps from 0 to 100 in 1 h, then holds 100 for the 0.5 h of ResetStep, a cycle of 5400000
    // ms. At 1800000 half the ramp is done, giving 50.0; 5000000 falls in the hold; 5400000 is
    // moment 0 of the next cycle. The last argument asks for one decimal.
    const DEVICE_DATA_PARA_S stLine = SimulPoint(SIMUL_LINE, {"0", "100", "1"}, 0.5, 0, 1);
    QTest::newRow("line start") << stLine << qint64(0) << "0.0";
    QTest::newRow("line half way") << stLine << qint64(1800000) << "50.0";
    QTest::newRow("line end") << stLine << qint64(3600000) << "100.0";
    QTest::newRow("line holds end value") << stLine << qint64(5000000) << "100.0";
    QTest::newRow("line starts again") << stLine << qint64(5400000) << "0.0";
    // After 1 of 4 hours a quarter of the way from 10 to -10 is covered: 10 - 20 * 0.25 = 5.
    QTest::newRow("line falling") << SimulPoint(SIMUL_LINE, {"10", "-10", "4"}) << HOUR_MS << "5";

    // The peak of 100 lies at 1 h and the cycle lasts 2 h. Half an hour before the peak the value
    // is 100 * (1 - 0.5 * 0.5) = 75.
    const DEVICE_DATA_PARA_S stParabola = SimulPoint(SIMUL_PARABOLA, {"100", "1", "0", "2"});
    QTest::newRow("parabola valley before peak") << stParabola << qint64(0) << "0";
    QTest::newRow("parabola rising") << stParabola << qint64(1800000) << "75";
    QTest::newRow("parabola peak") << stParabola << qint64(3600000) << "100";
    QTest::newRow("parabola next cycle") << stParabola << qint64(7200000) << "0";
    QTest::newRow("parabola without duration") << SimulPoint(SIMUL_PARABOLA, {"100", "1", "40", "0"})
                                               << qint64(1234567) << "0";

    // The first coefficient is the full swing from lowest to highest, not the amplitude: 10 around
    // 50 gives 45 to 55, so a quarter of the 1 h period yields 55.
    const DEVICE_DATA_PARA_S stSine = SimulPoint(SIMUL_SINE, {"10", "1", "50", "0"}, 0.0, 0, 2);
    QTest::newRow("sine at zero") << stSine << qint64(0) << "50.00";
    QTest::newRow("sine quarter turn") << stSine << qint64(900000) << "55.00";
    QTest::newRow("sine shifted a quarter") << SimulPoint(SIMUL_SINE, {"10", "1", "50", "0.25"}, 0.0, 0, 2)
                                            << qint64(0) << "55.00";

    // Text A lasts 1 h and text B 1 h. The last millisecond of A is inclusive: 3600000 still gives
    // A and 3600001 gives B, while 7200000 wraps to 0 and gives A again.
    const DEVICE_DATA_PARA_S stSquare = SimulPoint(SIMUL_SQUARE, {"1", "1", "0", "1"});
    QTest::newRow("square end of A") << stSquare << qint64(3600000) << "1";
    QTest::newRow("square just past A") << stSquare << qint64(3600001) << "0";
    QTest::newRow("square A again") << stSquare << qint64(7200000) << "1";
    // The spaces must survive, since square texts are handed out without being turned into
    // numbers.
    QTest::newRow("square texts as stored") << SimulPoint(SIMUL_SQUARE, {" on", "1", "off ", "1"})
                                            << qint64(3600001) << "off ";
    // With an interval of 1000 the moment is lowered to a multiple of it, so 3600001 becomes
    // 3600000, which still belongs to A.
    QTest::newRow("square lowered by interval") << SimulPoint(SIMUL_SQUARE, {"1", "1", "0", "1"}, 0.0, 1000)
                                                << qint64(3600001) << "1";
    QTest::newRow("interval 1 leaves moment") << SimulPoint(SIMUL_SQUARE, {"1", "1", "0", "1"}, 0.0, 1)
                                              << qint64(3600001) << "0";
    // The ramp rises by 1 per second; 1999 is lowered to 1000, so the result is 1 and not a value
    // near 2.
    QTest::newRow("line lowered by interval")
        << SimulPoint(SIMUL_LINE, {"0", "3600", "1"}, 0.0, 1000) << qint64(1999) << "1";

    QTest::newRow("fixed text as stored") << SimulPoint(SIMUL_FIXED, {"12.50x"}) << qint64(99) << "12.50x";
    QTest::newRow("unknown strategy works as fixed") << SimulPoint(9, {"abc"}) << qint64(99) << "abc";
    QTest::newRow("coefficient that is no number counts as 0")
        << SimulPoint(SIMUL_LINE, {"x", "100", "1"}) << qint64(0) << "0";
    // Start and end are equal, so the ramp is flat and the case tests just the parsing of the
    // decimal point and the two decimals of the output.
    QTest::newRow("coefficients in C locale") << SimulPoint(SIMUL_LINE, {"1.5", "1.5", "1"}, 0.0, 0, 2)
                                              << qint64(0) << "1.50";
}

void TestSimulation::strategyValueAtMoment()
{
    QFETCH(DEVICE_DATA_PARA_S, stPoint);
    QFETCH(qint64, nTime);
    QFETCH(QString, strExpected);
    QCOMPARE(CalcSimulValue(1, stPoint, nTime), strExpected);
}

// A cycle of 0 ms cannot be used as a divisor, so each strategy needs a fixed answer here: the
// line gives its start value even with a hold set, the parabola 0, the sine its middle value, the
// square text A.
void TestSimulation::zeroLengthCycleGivesConstantValue_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stPoint");
    QTest::addColumn<QString>("strExpected");

    QTest::newRow("line all zero") << SimulPoint(SIMUL_LINE, {"3", "9", "0"}) << "3";
    QTest::newRow("line no ramp but a hold") << SimulPoint(SIMUL_LINE, {"3", "9", "0"}, 1.0) << "3";
    QTest::newRow("parabola all zero") << SimulPoint(SIMUL_PARABOLA, {"7", "0", "2", "0"}) << "0";
    QTest::newRow("sine without period") << SimulPoint(SIMUL_SINE, {"10", "0", "4", "1"}) << "4";
    QTest::newRow("square all zero") << SimulPoint(SIMUL_SQUARE, {"A", "0", "B", "0"}) << "A";
    // The sum 1 + -1 is 0, so the cycle is empty although neither duration is.
    QTest::newRow("square durations cancel") << SimulPoint(SIMUL_SQUARE, {"A", "1", "B", "-1"}) << "A";
}

void TestSimulation::zeroLengthCycleGivesConstantValue()
{
    QFETCH(DEVICE_DATA_PARA_S, stPoint);
    QFETCH(QString, strExpected);
    for (qint64 nTime : {qint64(0), qint64(1), qint64(1800000), qint64(86400000)})
        QCOMPARE(CalcSimulValue(1, stPoint, nTime), strExpected);
}

// These rows pin no exact value, just that the result is a finite number. They cover negative
// cycles, sums that cancel to 0, and hours far beyond what a 64-bit millisecond count can hold.
void TestSimulation::negativeDurationsGiveFiniteValues_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stPoint");

    QTest::newRow("line negative duration") << SimulPoint(SIMUL_LINE, {"0", "100", "-1"}, 0.5);
    QTest::newRow("line durations cancel") << SimulPoint(SIMUL_LINE, {"0", "100", "-1"}, 1.0);
    QTest::newRow("parabola negative offset") << SimulPoint(SIMUL_PARABOLA, {"100", "-1", "0", "2"}, 1.0);
    QTest::newRow("parabola offsets cancel") << SimulPoint(SIMUL_PARABOLA, {"100", "-1", "0", "2"}, 0.0);
    QTest::newRow("sine negative period") << SimulPoint(SIMUL_SINE, {"10", "-1", "50", "-0.25"});
    QTest::newRow("huge durations") << SimulPoint(SIMUL_LINE, {"0", "1", "1e300"}, 1e300);
    QTest::newRow("infinite durations") << SimulPoint(SIMUL_SINE, {"1", "inf", "0", "-inf"});
}

void TestSimulation::negativeDurationsGiveFiniteValues()
{
    QFETCH(DEVICE_DATA_PARA_S, stPoint);
    for (qint64 nTime : {qint64(0), qint64(1000), qint64(5400000), qint64(90000000)}) {
        bool bOk = false;
        const double fValue = CalcSimulValue(1, stPoint, nTime).toDouble(&bOk);
        QVERIFY2(bOk && std::isfinite(fValue), qPrintable(CalcSimulValue(1, stPoint, nTime)));
    }
}

void TestSimulation::cycleLengthOfStrategy_data()
{
    QTest::addColumn<DEVICE_DATA_PARA_S>("stPoint");
    QTest::addColumn<qint64>("nPeriod");

    // The hold counts as part of the cycle: (1 + 0.5) h = 5400000 ms.
    QTest::newRow("line") << SimulPoint(SIMUL_LINE, {"0", "100", "1"}, 0.5) << qint64(5400000);
    QTest::newRow("parabola") << SimulPoint(SIMUL_PARABOLA, {"100", "1", "0", "2"}, 0.25) << qint64(8100000);
    QTest::newRow("sine") << SimulPoint(SIMUL_SINE, {"10", "1.5", "50", "0"}) << qint64(5400000);
    QTest::newRow("square") << SimulPoint(SIMUL_SQUARE, {"1", "1", "0", "0.5"}) << qint64(5400000);
    QTest::newRow("fixed is one day") << SimulPoint(SIMUL_FIXED, {"1"}) << qint64(86400000);
    QTest::newRow("preset is one day") << SimulPoint(SIMUL_PRESET, {}) << qint64(86400000);
    // 0.0000001 h is 0.36 ms, which is cut to 0, so a tiny positive period ends up as a
    // zero-length cycle.
    QTest::newRow("hours truncated to ms") << SimulPoint(SIMUL_SINE, {"1", "0.0000001"}) << qint64(0);
}

void TestSimulation::cycleLengthOfStrategy()
{
    QFETCH(DEVICE_DATA_PARA_S, stPoint);
    QFETCH(qint64, nPeriod);
    QCOMPARE(CalcSimulPeriod(stPoint.VALUE), nPeriod);
}

void TestSimulation::sineStaysWithinItsSwing()
{
    const DEVICE_DATA_PARA_S stSine = SimulPoint(SIMUL_SINE, {"10", "1", "50", "0"}, 0.0, 0, 3);
    // The step is slightly over a minute, so the samples of the second hour fall about a second
    // later in the cycle than those of the first instead of repeating them.
    for (qint64 nTime = 0; nTime < 2 * HOUR_MS; nTime += 60017) {
        const double fValue = CalcSimulValue(1, stSine, nTime).toDouble();
        QVERIFY2(fValue >= 45.0 && fValue <= 55.0, qPrintable(QString::number(fValue)));
    }
}

void TestSimulation::randomZoneAddsOffsetWithinZone()
{
    // A swing of 0 keeps the sine at 50, so whatever differs from 50 is the random offset. Six
    // decimals keep separate draws distinguishable.
    DEVICE_DATA_PARA_S stPoint = SimulPoint(SIMUL_SINE, {"0", "1", "50", "0"}, 0.0, 0, 6);
    stPoint.VALUE.MinRadom = 1.0;
    stPoint.VALUE.MaxRadom = 2.0;
    QSet<QString> setSeen;
    for (int i = 0; i < 200; ++i) {
        const QString strValue = CalcSimulValue(1, stPoint, 0);
        const double fValue = strValue.toDouble();
        QVERIFY2(fValue >= 51.0 && fValue < 52.0, qPrintable(strValue));
        setSeen.insert(strValue);
    }
    // The moment is the same in all 200 calls, so many distinct values show that the offset is
    // drawn anew per call and not derived from the time.
    QVERIFY(setSeen.size() > 100);
}

// An upper limit of exactly 0.0001 must still count as no zone. An active clamp would pull 50 down
// to 0.0001, and the six decimals would reveal a small random offset.
void TestSimulation::zonesOfExactlyTheThresholdChangeNothing()
{
    DEVICE_DATA_PARA_S stPoint = SimulPoint(SIMUL_LINE, {"0", "100", "1"}, 0.0, 0, 6);
    stPoint.VALUE.MaxRadom = 0.0001;
    stPoint.VALUE.MaxValue = 0.0001;
    QCOMPARE(CalcSimulValue(1, stPoint, 1800000), QString("50.000000"));
}

void TestSimulation::clampLimitsComputedValues()
{
    DEVICE_DATA_PARA_S stPoint = SimulPoint(SIMUL_LINE, {"0", "100", "1"}, 0.0, 0, 1);
    stPoint.VALUE.MinValue = 10.0;
    stPoint.VALUE.MaxValue = 50.0;
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString("10.0"));
    // 1080000 ms is 0.3 h, so the ramp stands at 30, inside 10 to 50, and passes unchanged; the
    // moments around it fall below and above the limits.
    QCOMPARE(CalcSimulValue(1, stPoint, 1080000), QString("30.0"));
    QCOMPARE(CalcSimulValue(1, stPoint, 3599999), QString("50.0"));

    // A square hands out text, so 99 stays although the maximum is 50.
    DEVICE_DATA_PARA_S stSquare = SimulPoint(SIMUL_SQUARE, {"99", "1", "0", "1"});
    stSquare.VALUE.MaxValue = 50.0;
    QCOMPARE(CalcSimulValue(1, stSquare, 0), QString("99"));
}

void TestSimulation::presetListStepsPerDeviceAndRestarts()
{
    const DEVICE_DATA_PARA_S stPoint = PresetPoint(101, 0, {"10", "20", "30"});
    QStringList lstFirst;
    for (int i = 0; i < 4; ++i)
        lstFirst << CalcSimulValue(1, stPoint, 0);
    QCOMPARE(lstFirst, (QStringList{"10", "20", "30", "10"}));

    // Device 2 has a cursor of its own and starts at the first entry, while device 1 carries on
    // after its fourth call, which had wrapped to 10.
    QCOMPARE(CalcSimulValue(2, stPoint, 0), QString("10"));
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString("20"));

    // Drops the cursor of device 1 alone: it restarts at 10, and device 2 goes on to 20.
    RemoveSimulCursor(1, 101);
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString("10"));
    QCOMPARE(CalcSimulValue(2, stPoint, 0), QString("20"));

    // A changed data set is read at the next step without a restart.
    const DEVICE_DATA_PARA_S stShorter = PresetPoint(101, 0, {"a", "b"});
    // Device 1 has given one entry since its restart, so its next position is 1, which is "b" in
    // the new list. An empty list yields an empty string.
    QCOMPARE(CalcSimulValue(1, stShorter, 0), QString("b"));
    QCOMPARE(CalcSimulValue(1, PresetPoint(101, 0, {}), 0), QString());
}

void TestSimulation::presetListStepsWithRefreshInterval()
{
    // The entry is the moment divided by the interval, modulo the list length: 4000 / 2000 = 2
    // gives z, and 6001 / 2000 = 3 wraps to x. The number of calls plays no part.
    const DEVICE_DATA_PARA_S stPoint = PresetPoint(102, 2000, {"x", "y", "z"});
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString("x"));
    QCOMPARE(CalcSimulValue(1, stPoint, 1999), QString("x"));
    QCOMPARE(CalcSimulValue(1, stPoint, 2000), QString("y"));
    QCOMPARE(CalcSimulValue(1, stPoint, 4000), QString("z"));
    QCOMPARE(CalcSimulValue(1, stPoint, 6001), QString("x"));
    // A moment before the axis start (a clock set back) still picks an entry.
    QCOMPARE(CalcSimulValue(1, stPoint, -2000), QString("z"));
    // An interval of 1 still steps by time, one entry per millisecond: 4 % 3 = 1 gives y.
    QCOMPARE(CalcSimulValue(1, PresetPoint(102, 1, {"x", "y", "z"}), 4), QString("y"));
}

void TestSimulation::shownValueLeavesThePresetStepsToRequests_data()
{
    QTest::addColumn<QString>("strCalls"); // R a request (CalcSimulValue), S the value shown (PeekSimulValue)
    QTest::addColumn<QStringList>("lstValues");
    // Before a first request there is no entry given yet, so the shown value is the one the first
    // request will get, and showing it must not use it up.
    QTest::newRow("shown before any request") << "S S R R" << QStringList{"10", "10", "10", "20"};
    QTest::newRow("shown between requests")
        << "R S R S S R S R S" << QStringList{"10", "10", "20", "20", "20", "30", "30", "10", "10"};
}

// Between a master's requests the slave shows the entry given last; only
// the requests step through the list.
void TestSimulation::shownValueLeavesThePresetStepsToRequests()
{
    QFETCH(QString, strCalls);
    QFETCH(QStringList, lstValues);
    const DEVICE_DATA_PARA_S stPoint = PresetPoint(104, 0, {"10", "20", "30"});
    // The slot runs once per row with the same device and data ID, so the cursor left by the
    // previous row has to go first.
    RemoveSimulCursor(1, 104);
    QStringList lstGiven;
    for (const QString &strCall : strCalls.split(' '))
        lstGiven << (strCall == "R" ? CalcSimulValue(1, stPoint, 0) : PeekSimulValue(1, stPoint, 0));
    QCOMPARE(lstGiven, lstValues);
    // Another device's cursor is its own.
    QCOMPARE(PeekSimulValue(2, stPoint, 0), QString("10"));
    // A list that steps with the time shows what a request at that moment gets.
    const DEVICE_DATA_PARA_S stTimed = PresetPoint(105, 2000, {"x", "y", "z"});
    QCOMPARE(PeekSimulValue(1, stTimed, 4500), QString("z"));
    QCOMPARE(CalcSimulValue(1, stTimed, 4500), QString("z"));
}

void TestSimulation::presetListStepsAreCountedUnderConcurrentCalls()
{
    // Each entry equals its own index, so the text returned at the end tells the number of steps
    // taken, modulo 7.
    const DEVICE_DATA_PARA_S stPoint = PresetPoint(103, 0, {"0", "1", "2", "3", "4", "5", "6"});
    // One request before the threads start; it is the + 1 in the expected value below.
    CalcSimulValue(9, stPoint, 0);
    constexpr int nThreads = 4;
    constexpr int nCalls = 500;
    std::vector<QThread *> lstThreads;
    for (int i = 0; i < nThreads; ++i) {
        // The lambda holds stPoint by reference, so the threads have to finish before this
        // function returns; the wait below sees to that.
        lstThreads.push_back(QThread::create([&stPoint] {
            for (int n = 0; n < nCalls; ++n)
                CalcSimulValue(9, stPoint, 0);
        }));
        lstThreads.back()->start();
    }
    for (QThread *pThread : lstThreads) {
        QVERIFY(pThread->wait(10000));
        delete pThread;
    }
    // 4 * 500 + 1 = 2001 steps came before this call, and 2001 % 7 = 6, so "6" is expected. A step
    // lost between threads would shift the result.
    QCOMPARE(CalcSimulValue(9, stPoint, 0), QString::number((nThreads * nCalls + 1) % 7));
}

void TestSimulation::boundValueComesFromValueStore()
{
    DEVICE_DATA_PARA_S stPoint = SimulPoint(SIMUL_BIND, {});
    stPoint.VALUE.BindDeviceID = 4242;
    stPoint.VALUE.BindDataID = 3;
    // This must come before SetValue: it checks that a binding without a stored value gives an
    // empty string. The store is a singleton, so no earlier test may write under 4242 and 3.
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString());
    CRealValueStore::GetInstance()->SetValue(4242, 3, "on duty");
    QCOMPARE(CalcSimulValue(1, stPoint, 0), QString("on duty"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"

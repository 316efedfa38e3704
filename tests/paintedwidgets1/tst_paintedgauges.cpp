// The round painted gauges: how they take values and settings, animate,
// refuse bad input without hanging, and what they paint where it matters.

#include "support/gui/guitestenv.h"
#include "widgets/gaugecompasspan.h"
#include "widgets/dialtext.h"
#include "widgets/gaugepanel.h"
#include "widgets/gaugespeed.h"
#include "widgets/progressshadow.h"

#include <QImage>
#include <QLCDNumber>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <limits>

namespace {
// NaN compares false with every number, itself included, so a clamp built on comparisons cannot be
// relied on to catch it. That is why the setters are tested with it separately from the
// infinities, which do order and can be clamped.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Takes the first argument of each recorded emission, oldest first. Comparing the whole list
// therefore checks the number of emissions and their order as well as the values.
QList<int> IntArgs(const QSignalSpy &objSpy)
{
    QList<int> objValues;
    for (const QList<QVariant> &objArgs : objSpy)
        objValues << objArgs.first().toInt();
    return objValues;
}

QList<double> DoubleArgs(const QSignalSpy &objSpy)
{
    QList<double> objValues;
    for (const QList<QVariant> &objArgs : objSpy)
        objValues << objArgs.first().toDouble();
    return objValues;
}

// Colour of one pixel of the widget painted at its current size.
QColor PixelAt(QWidget *pWidget, int x, int y)
{
    // grab() renders the widget without it being shown, and each call paints afresh. The
    // coordinates are image pixels, so they match widget coordinates only at a device pixel ratio
    // of 1.
    return pWidget->grab().toImage().pixelColor(x, y);
}

bool Near(const QColor &objA, const QColor &objB)
{
    // Each channel may differ by up to 39, which leaves room for antialiasing and blending. Only
    // the first colour's alpha is checked, so the painted pixel must be passed first; a nearly
    // transparent one fails even when its RGB values match.
    return qAbs(objA.red() - objB.red()) < 40 && qAbs(objA.green() - objB.green()) < 40 &&
           qAbs(objA.blue() - objB.blue()) < 40 && objA.alpha() > 200;
}

// Runs the dial's animation ticks by hand until its timer stops; the number of ticks.
int TicksUntilStopped(GaugePanel *pGauge, QList<double> *pShown)
{
    int nTicks = 0;
    // No event loop runs in here, so the gauge's real timer cannot add ticks of its own. The cap
    // turns an animation that never stops into a wrong count of 1000 instead of a hung test.
    while (pGauge->isAnimating() && nTicks < 1000) {
        // The slot is called by name, and in the same thread the call completes before the next
        // line. The result is not checked: if the name stopped matching, the shown value would
        // stay put and the loop would run to its cap.
        QMetaObject::invokeMethod(pGauge, "updateValue");
        ++nTicks;
        // Recorded after the tick, so entry 0 is the position after the first tick and the
        // starting position is not in the list.
        pShown->append(pGauge->shownValue());
    }
    return nTicks;
}
} // namespace

using DoubleList = QList<double>;
using IntList = QList<int>;

// Each slot ending in _data supplies the rows for the test of the same name, which fetches its
// columns by the names used there. The tests build their gauges as locals, so no setting or value
// carries over from one row to the next.
class TstPaintedGauges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the look is in place before any gauge is
    // built or painted.
    void initTestCase() { InitGuiTestLook(); }

    void dialTakesClampedValuesAndEmitsTheirWholePart_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<DoubleList>("values");
        QTest::addColumn<IntList>("emitted");
        QTest::addColumn<double>("stored");
        // The second 150 counts as a change because it differs from the stored 100, so 100 is
        // emitted again. Repeating 30, which is stored as given, emits only once in the row below.
        QTest::newRow("150 clamped and emitted twice") << 0.0 << DoubleList{150, 150} << IntList{100, 100} << 100.0;
        QTest::newRow("12.7 emits 12") << 0.0 << DoubleList{12.7} << IntList{12} << 12.7;
        // The minimum of -20 lets -12.7 through unclamped. The whole part is cut towards zero;
        // rounding down would give -13.
        QTest::newRow("-12.7 emits -12") << -20.0 << DoubleList{-12.7} << IntList{-12} << -12.7;
        QTest::newRow("same value once") << 0.0 << DoubleList{30, 30} << IntList{30} << 30.0;
        QTest::newRow("below minimum") << 0.0 << DoubleList{-5} << IntList{0} << 0.0;
        QTest::newRow("not a number is no reading") << 0.0 << DoubleList{40, NaN} << IntList{40} << 40.0;
        // INF lands on 100 and -INF then on 0, so both ends emit and the last one stays stored.
        QTest::newRow("infinities clamp") << 0.0 << DoubleList{INF, -INF} << IntList{100, 0} << 0.0;
    }
    void dialTakesClampedValuesAndEmitsTheirWholePart()
    {
        QFETCH(double, min);
        QFETCH(DoubleList, values);
        QFETCH(IntList, emitted);
        QFETCH(double, stored);
        GaugePanel objGauge;
        // The range is set before the spy exists, so the list holds only what the setValue calls
        // emit.
        objGauge.setMinValue(min);
        QSignalSpy objSpy(&objGauge, &GaugePanel::valueChanged);
        for (double fValue : values)
            objGauge.setValue(fValue);
        QCOMPARE(IntArgs(objSpy), emitted);
        QCOMPARE(objGauge.value(), stored);
        // Without animation the pointer position has to equal the stored value as soon as setValue
        // returns.
        QCOMPARE(objGauge.shownValue(), stored);
    }

    void dialAnimationWalksToTheTarget_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("afterTwoTicks");
        // 20 moving ticks of 0.5, the 21st finds the target and stops the timer.
        QTest::newRow("0 to 10 in steps of 0.5") << 0.0 << 10.0 << 0.5 << 21 << 1.0;
        QTest::newRow("10 down to 0") << 10.0 << 0.0 << 0.5 << 21 << 9.0;
        // The ticks give 0.5, 1.0, 1.5 and 1.2: the third overshoots the target, and the fourth
        // sets it exactly and stops the timer.
        QTest::newRow("last step passes, next snaps") << 0.0 << 1.2 << 0.5 << 4 << 1.0;
        // A step that is zero, negative or NaN could never reach the target by adding, so the
        // first tick must land on it and stop.
        QTest::newRow("zero step jumps at once") << 0.0 << 10.0 << 0.0 << 1 << 10.0;
        QTest::newRow("negative step jumps at once") << 0.0 << 10.0 << -1.0 << 1 << 10.0;
        QTest::newRow("step not a number jumps at once") << 0.0 << 10.0 << NaN << 1 << 10.0;
    }
    void dialAnimationWalksToTheTarget()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, step);
        QFETCH(int, ticks);
        QFETCH(double, afterTwoTicks);
        GaugePanel objGauge;
        // Set while animation is still off, so the pointer starts exactly at this value. Only the
        // later setValue starts the timer.
        objGauge.setValue(from);
        objGauge.setAnimation(true);
        objGauge.setAnimationStep(step);
        objGauge.setValue(to);
        QVERIFY(objGauge.isAnimating());
        // Starting the animation must not move the pointer; the first movement belongs to the
        // first tick, otherwise the tick counts would be off by one.
        QCOMPARE(objGauge.shownValue(), from);
        DoubleList objShown;
        QCOMPARE(TicksUntilStopped(&objGauge, &objShown), ticks);
        // Index 1 is the position after the second tick. Rows that finish in a single tick have
        // just one entry, so the index falls back to 0.
        QCOMPARE(objShown.value(qMin(1, objShown.size() - 1)), afterTwoTicks);
        QCOMPARE(objGauge.shownValue(), to);
    }

    void dialRunsItsTimerEvery100ms()
    {
        GaugePanel objGauge;
        objGauge.setAnimation(true);
        objGauge.setAnimationStep(5);
        objGauge.setValue(10);
        QTRY_COMPARE_WITH_TIMEOUT(objGauge.shownValue(), 10.0, 2000);
        // The pointer reaches 10 on the second tick, but the timer stops only on the third, when
        // it finds the target already reached. Hence a second wait instead of an immediate check.
        QTRY_VERIFY_WITH_TIMEOUT(!objGauge.isAnimating(), 2000);
    }

    void dialPointerMovesUnderValuesFasterThanItsTick()
    {
        GaugePanel objGauge;
        objGauge.setAnimation(true);
        objGauge.setAnimationStep(1);
        QTimer objFeed;
        // Values arrive more often than the 100 ms tick. If each setValue restarted the running
        // timer, it would never fire and the pointer would stay at 0.
        objFeed.setInterval(60);
        double fNext = 50;
        // The lambda uses the gauge and fNext by reference; it runs only while the QTRY loop below
        // processes events, when both still exist.
        connect(&objFeed, &QTimer::timeout, [&]() {
            objGauge.setValue(fNext);
            // Alternating between 50 and 60 makes each call a real change of target, as a repeated
            // value might be dropped early.
            fNext = fNext == 50 ? 60 : 50;
        });
        objFeed.start();
        // With a step of 1, reaching 3 takes at least three ticks, so one lucky tick between two
        // values is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(objGauge.shownValue() >= 3, 2000);
    }

    // The kept column is the gauge's default wherever the input is refused. The last row is the
    // counterpart: 3 is the highest precision the dial accepts, so it must be stored.
    void dialRefusesBadSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("minimum equal to maximum") << "minValue" << QVariant(100.0) << QVariant(0.0);
        QTest::newRow("maximum below minimum") << "maxValue" << QVariant(-1.0) << QVariant(100.0);
        QTest::newRow("minimum not a number") << "minValue" << QVariant(NaN) << QVariant(0.0);
        QTest::newRow("maximum infinite") << "maxValue" << QVariant(INF) << QVariant(100.0);
        QTest::newRow("precision 4") << "precision" << QVariant(4) << QVariant(0);
        QTest::newRow("precision -1") << "precision" << QVariant(-1) << QVariant(0);
        QTest::newRow("scale precision 3") << "scalePrecision" << QVariant(3) << QVariant(0);
        QTest::newRow("no major divisions") << "scaleMajor" << QVariant(0) << QVariant(10);
        QTest::newRow("no minor divisions") << "scaleMinor" << QVariant(0) << QVariant(5);
        QTest::newRow("negative minor divisions") << "scaleMinor" << QVariant(-3) << QVariant(5);
        QTest::newRow("precision 3 taken") << "precision" << QVariant(3) << QVariant(3);
    }
    void dialRefusesBadSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QVariant, input);
        QFETCH(QVariant, kept);
        GaugePanel objGauge;
        // setProperty returns true when a declared property took a convertible value, even if the
        // setter then ignored it. This check catches a misspelt or missing property; the
        // comparison after it shows whether the value was refused.
        QVERIFY(objGauge.setProperty(setting.toLatin1().constData(), input));
        QCOMPARE(objGauge.property(setting.toLatin1().constData()), kept);
    }

    void rangeChangesPullTheValueIn_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<IntList>("emitted");
        QTest::addColumn<double>("value");
        // From the value 80 on 0..100.
        QTest::newRow("maximum below the value") << 0.0 << 50.0 << IntList{50} << 50.0;
        QTest::newRow("minimum above the value") << 90.0 << 200.0 << IntList{90} << 90.0;
        QTest::newRow("value inside") << 10.0 << 90.0 << IntList{} << 80.0;
        QTest::newRow("empty range ignored") << 5.0 << 5.0 << IntList{} << 80.0;
        QTest::newRow("reversed range ignored") << 100.0 << 0.0 << IntList{} << 80.0;
    }
    void rangeChangesPullTheValueIn()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(IntList, emitted);
        QFETCH(double, value);
        GaugePanel objDial;
        GaugeSpeed objSpeed;
        // Both gauges must follow the same range rules. They are handled as plain QWidget
        // pointers, so the value, the signal and setRange are reached by name through the
        // meta-object.
        for (QWidget *pGauge : {static_cast<QWidget *>(&objDial), static_cast<QWidget *>(&objSpeed)}) {
            // Set before the spy is attached, so the emission for 80 itself is not counted.
            pGauge->setProperty("value", 80.0);
            QSignalSpy objSpy(pGauge, SIGNAL(valueChanged(int)));
            // Both ends go in with one call. Setting them singly could pass through a refused
            // state: from 0..100, a minimum of 100 or more is rejected until the maximum has been
            // raised.
            QMetaObject::invokeMethod(pGauge, "setRange", Q_ARG(double, min), Q_ARG(double, max));
            QCOMPARE(IntArgs(objSpy), emitted);
            QCOMPARE(pGauge->property("value").toDouble(), value);
        }
    }

    void gaugesPaintDegenerateSettingsWithoutHanging()
    {
        GaugePanel objDial;
        GaugeSpeed objSpeed;
        for (QWidget *pGauge : {static_cast<QWidget *>(&objDial), static_cast<QWidget *>(&objSpeed)}) {
            pGauge->resize(200, 200);
            // Drawn one by one, 100000 major divisions of 100000 minor ones would be ten thousand
            // million ticks, so painting has to limit the work itself.
            pGauge->setProperty("scaleMajor", 100000);
            pGauge->setProperty("scaleMinor", 100000);
            pGauge->setProperty("startAngle", 200);
            pGauge->setProperty("endAngle", 200);
            pGauge->setProperty("ringWidth", 150);
            // Each end is finite, but their difference of 2e308 exceeds the largest double and
            // becomes infinite, so any span computed from them has to cope with that.
            QMetaObject::invokeMethod(pGauge, "setRange", Q_ARG(double, -1e308), Q_ARG(double, 1e308));
            pGauge->setProperty("value", INF);
            QVERIFY(!pGauge->grab().isNull());
        }
    }

    void dialFillsATranslucentBackground()
    {
        GaugePanel objGauge;
        objGauge.resize(200, 200);
        // The corner pixel lies about 139 from the centre, outside a dial of radius 100, so it
        // shows the background alone.
        const QColor objPlain = PixelAt(&objGauge, 2, 2);
        objGauge.setBgColor(QColor(255, 0, 0, 128));
        const QColor objTinted = PixelAt(&objGauge, 2, 2);
        QVERIFY(objTinted != objPlain);
        // Half-transparent red must tint the pixel, not merely change it: red has to lead green by
        // more than 50.
        QVERIFY(objTinted.red() > objTinted.green() + 50);
    }

    void speedGaugeShowsTheValueOnItsDisplay_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("emitted");
        QTest::newRow("1.5") << 2 << 1.5 << 1.5 << 1;
        QTest::newRow("123.456 rounds") << 2 << 123.456 << 123.46 << 123;
        QTest::newRow("42.9 emits 42") << 1 << 42.9 << 42.9 << 42;
        // The refused 4 leaves the default of 2 decimals in force, so 1.23456 shows as 1.23.
        QTest::newRow("precision 4 ignored") << 4 << 1.23456 << 1.23 << 1;
    }
    void speedGaugeShowsTheValueOnItsDisplay()
    {
        QFETCH(int, precision);
        QFETCH(double, value);
        QFETCH(double, shown);
        QFETCH(int, emitted);
        GaugeSpeed objGauge;
        // Raised first so that 123.456 is not clamped before it reaches the display.
        objGauge.setMaxValue(1000);
        objGauge.setPrecision(precision);
        QSignalSpy objSpy(&objGauge, &GaugeSpeed::valueChanged);
        objGauge.setValue(value);
        QCOMPARE(IntArgs(objSpy), IntList{emitted});
        QCOMPARE(objGauge.display()->value(), shown);
    }

    // The number display is as wide as the widest text of the range: the
    // decimal point and the sign each take a digit, so 100.00 needs six.
    void speedGaugeDisplayHoldsTheWholeText_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::newRow("100 of 0..100") << 0.0 << 100.0 << 2 << 100.0 << 6;
        QTest::newRow("123.456 of 0..1000") << 0.0 << 1000.0 << 2 << 123.456 << 7;
        QTest::newRow("no decimals keeps five") << 0.0 << 100.0 << 0 << 100.0 << 5;
        // The width follows the range and not the current value: "-100.00" takes seven places
        // although "-99.50" would fit in six.
        QTest::newRow("a negative end") << -100.0 << 100.0 << 2 << -99.5 << 7;
        // "10.0" needs only four places, but the display does not shrink below five.
        QTest::newRow("small range keeps five") << 0.0 << 10.0 << 1 << 9.5 << 5;
    }
    void speedGaugeDisplayHoldsTheWholeText()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, precision);
        QFETCH(double, value);
        QFETCH(int, digits);
        GaugeSpeed objGauge;
        objGauge.setPrecision(precision);
        objGauge.setRange(min, max);
        objGauge.setValue(value);
        QCOMPARE(objGauge.display()->digitCount(), digits);
        QVERIFY(SpeedDisplayText(value, precision).size() <= objGauge.display()->digitCount());
        // The expected number goes through the same rounding to text as a display with this many
        // decimals, so 123.456 at two decimals is compared as 123.46.
        QCOMPARE(objGauge.display()->value(), QString::number(value, 'f', precision).toDouble());
        // The gauge's own digit setting stays at 5 even when its display has been widened; the two
        // counts are separate.
        QCOMPARE(objGauge.digitCount(), 5);
    }

    void speedGaugeRefusesBadInput()
    {
        GaugeSpeed objGauge;
        objGauge.setValue(30.0);
        objGauge.setValue(NaN);
        QCOMPARE(objGauge.value(), 30.0);
        objGauge.setScaleMinor(0);
        objGauge.setScaleMajor(-1);
        objGauge.setRingPercentMid(0);
        objGauge.setPrecision(4);
        // The values checked from here on are the defaults, which the refused calls must leave
        // untouched.
        QCOMPARE(objGauge.scaleMinor(), 1);
        QCOMPARE(objGauge.scaleMajor(), 8);
        QCOMPARE(objGauge.ringPercentMid(), 50);
        QCOMPARE(objGauge.precision(), 2);
    }

    void speedGaugeGlidesToTheValue()
    {
        GaugeSpeed objGauge;
        objGauge.setAnimation(true);
        objGauge.setAnimationDuration(60);
        objGauge.setValue(80.0);
        QCOMPARE(objGauge.value(), 80.0);
        // value() gives the target at once while animationValue() trails behind. This has to be
        // checked before events are processed, since the wait below lets the animation run.
        QVERIFY(objGauge.animationValue() < 80.0);
        QTRY_COMPARE_WITH_TIMEOUT(objGauge.animationValue(), 80.0, 2000);
        QCOMPARE(objGauge.display()->value(), 80.0);
    }

    void speedGaugeSharesFallBackAtPaint()
    {
        GaugeSpeed objGauge;
        objGauge.resize(200, 200);
        objGauge.setRingPercentStart(60);
        // The setter stores 60 although the shares now add up to 60 + 50 + 25 = 135. The sum is
        // dealt with only when the gauge paints, so the getters can return an invalid set until
        // then.
        QCOMPARE(objGauge.ringPercentStart(), 60);
        objGauge.grab();
        // Painting put all three shares back to 25, 50 and 25, so a paint can change what the
        // getters return.
        QCOMPARE(objGauge.ringPercentStart(), 25);
        QCOMPARE(objGauge.ringPercentMid(), 50);
        QCOMPARE(objGauge.ringPercentEnd(), 25);
    }

    void disabledSpeedGaugeDrawsItsRingInTheTextColour_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("ring");
        // The two expected colours differ by 94 in green, well beyond the tolerance of 40, so one
        // pixel cannot satisfy both rows.
        QTest::newRow("enabled: middle segment") << true << QColor("#1E90FF");
        QTest::newRow("disabled: text colour") << false << QColor(50, 50, 50);
    }
    void disabledSpeedGaugeDrawsItsRingInTheTextColour()
    {
        QFETCH(bool, enabled);
        QFETCH(QColor, ring);
        GaugeSpeed objGauge;
        objGauge.resize(200, 200);
        objGauge.setEnabled(enabled);
        // The top of the ring (centre-line radius 90) lies in the middle segment.
        const QColor objPixel = PixelAt(&objGauge, 100, 10);
        QVERIFY2(Near(objPixel, ring), qPrintable(objPixel.name()));
    }

    void speedGaugeMajorTicksTakeTheirSegmentsColour_data()
    {
        // Eight major ticks 32.5 degrees apart from 50 degrees; with shares of
        // 25, 50 and 25 the first three take the first colour, the next three
        // the second, the rest the third. The rows are the ticks at the changes.
        QTest::addColumn<int>("tick");
        QTest::addColumn<QColor>("colour");
        // The scale spans 8 * 32.5 = 260 degrees, so a quarter of it ends at 50 + 65 = 115
        // degrees, exactly on tick 2. That tick still belongs to the first segment.
        QTest::newRow("last of the first segment") << 2 << QColor(255, 0, 0);
        QTest::newRow("first of the middle segment") << 3 << QColor(0, 255, 0);
        QTest::newRow("last of the middle segment") << 5 << QColor(0, 255, 0);
        // Three quarters of the scale end at 50 + 195 = 245 degrees, exactly on tick 6. Here the
        // tick on the boundary goes to the following segment, unlike tick 2.
        QTest::newRow("first of the last segment") << 6 << QColor(0, 0, 255);
    }
    void speedGaugeMajorTicksTakeTheirSegmentsColour()
    {
        QFETCH(int, tick);
        QFETCH(QColor, colour);
        GaugeSpeed objGauge;
        objGauge.resize(400, 400);
        objGauge.setRingColorStart(QColor(255, 0, 0));
        objGauge.setRingColorMid(QColor(0, 255, 0));
        objGauge.setRingColorEnd(QColor(0, 0, 255));
        // Radius 83 of the 200-unit dial: on the tick, inside the ring.
        const double fAngle = qDegreesToRadians(50 + tick * 32.5);
        // Angles run clockwise from straight down, hence minus sine for x and plus cosine for y;
        // the factor 2 scales 200 dial units to 400 pixels. Tick 3 at 147.5 degrees gives the
        // pixel (111, 60), left of the top.
        const int x = qRound(200 - 2 * 83 * std::sin(fAngle));
        const int y = qRound(200 + 2 * 83 * std::cos(fAngle));
        const QColor objPixel = PixelAt(&objGauge, x, y);
        QVERIFY2(Near(objPixel, colour), qPrintable(objPixel.name()));
    }

    void compassKeepsAnyNumberAsHeading_data()
    {
        QTest::addColumn<DoubleList>("values");
        QTest::addColumn<double>("stored");
        // Wrapping would turn 361 into 1 and clamping would cut it to 360; the compass has to
        // return the number it was given.
        QTest::newRow("361 neither clamped nor wrapped") << DoubleList{361} << 361.0;
        QTest::newRow("-10 kept") << DoubleList{-10} << -10.0;
        QTest::newRow("not a number ignored") << DoubleList{12.5, NaN} << 12.5;
        QTest::newRow("infinite ignored") << DoubleList{12.5, INF, -INF} << 12.5;
    }
    void compassKeepsAnyNumberAsHeading()
    {
        QFETCH(DoubleList, values);
        QFETCH(double, stored);
        GaugeCompassPan objCompass;
        objCompass.resize(200, 200);
        QSignalSpy objSpy(&objCompass, &GaugeCompassPan::valueChanged);
        for (double fValue : values)
            objCompass.setValue(fValue);
        QCOMPARE(objCompass.value(), stored);
        QVERIFY(!objCompass.grab().isNull());
        // The compass emits nothing from setValue, even for accepted headings, so listeners cannot
        // rely on this signal to follow it.
        QCOMPARE(objSpy.count(), 0);
    }

    void compassTakesPrecisionZeroToTwo_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("kept");
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3 ignored") << 3 << 0;
        QTest::newRow("-1 ignored") << -1 << 0;
    }
    void compassTakesPrecisionZeroToTwo()
    {
        QFETCH(int, input);
        QFETCH(int, kept);
        GaugeCompassPan objCompass;
        objCompass.setPrecision(input);
        QCOMPARE(objCompass.precision(), kept);
    }

    void shadowRingTakesValues_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<DoubleList>("values");
        QTest::addColumn<DoubleList>("emitted");
        // Unlike the dial, the ring emits for a repeated value too.
        QTest::newRow("emits every time") << true << DoubleList{30, 30} << DoubleList{30, 30};
        QTest::newRow("limited 120") << true << DoubleList{120} << DoubleList{100};
        QTest::newRow("unlimited 120") << false << DoubleList{120} << DoubleList{120};
        QTest::newRow("not a number ignored") << true << DoubleList{20, NaN} << DoubleList{20};
        QTest::newRow("infinity limited") << true << DoubleList{-INF} << DoubleList{0};
    }
    void shadowRingTakesValues()
    {
        QFETCH(bool, limit);
        QFETCH(DoubleList, values);
        QFETCH(DoubleList, emitted);
        ProgressShadow objRing;
        objRing.resize(200, 200);
        objRing.setLimitData(limit);
        QSignalSpy objSpy(&objRing, &ProgressShadow::valueChanged);
        for (double fValue : values)
            objRing.setValue(fValue);
        QCOMPARE(DoubleArgs(objSpy), emitted);
        // Each row expects at least one emission, which last() requires: it must not be called on
        // an empty list.
        QCOMPARE(objRing.value(), emitted.last());
        QVERIFY(!objRing.grab().isNull());
    }

    void shadowRingRangeRules()
    {
        ProgressShadow objRing;
        objRing.setValue(80);
        objRing.setRange(5, 5);
        QCOMPARE(objRing.maxValue(), 100.0);
        // Limiting is on by default, so lowering the maximum pulls the stored 80 down to 50.
        objRing.setMaxValue(50);
        QCOMPARE(objRing.value(), 50.0);
        objRing.setLimitData(false);
        objRing.setValue(80);
        // With limiting off, 80 was accepted above the maximum of 50, and a new range of 0..10
        // must not pull it in either.
        objRing.setRange(0, 10);
        QCOMPARE(objRing.value(), 80.0);
        objRing.setPrecision(4);
        QCOMPARE(objRing.precision(), 4);
        // Both calls must be ignored, leaving the 4 that the ring accepts but the other gauges
        // refuse.
        objRing.setPrecision(-1);
        objRing.setPrecision(100000);
        QCOMPARE(objRing.precision(), 4);
    }

    void shadowRingHalfArcRunsFromTwelveToSix_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("rightSide");
        QTest::addColumn<bool>("leftSide");
        QTest::newRow("0: no arc") << 0.0 << false << false;
        // Half the range sweeps 180 degrees clockwise from the top, so it covers three o'clock but
        // not nine o'clock.
        QTest::newRow("50: right half") << 50.0 << true << false;
        QTest::newRow("100: full") << 100.0 << true << true;
    }
    void shadowRingHalfArcRunsFromTwelveToSix()
    {
        QFETCH(double, value);
        QFETCH(bool, rightSide);
        QFETCH(bool, leftSide);
        ProgressShadow objRing;
        objRing.resize(200, 200);
        objRing.setValue(value);
        // One image serves both pixel checks, so they describe the same paint.
        const QImage objImage = objRing.grab().toImage();
        const QColor objArc(250, 53, 138);
        // The arc's centre line lies at radius 92 about (100, 100).
        QCOMPARE(Near(objImage.pixelColor(192, 100), objArc), rightSide);
        // Comparing with the expected flag also proves absence: at 0 neither side may show the arc
        // colour.
        QCOMPARE(Near(objImage.pixelColor(8, 100), objArc), leftSide);
    }
};

// QTEST_MAIN creates the application object that widgets need before they are built. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstPaintedGauges)
#include "tst_paintedgauges.moc"

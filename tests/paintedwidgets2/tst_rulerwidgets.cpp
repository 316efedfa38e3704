/*
 * Tests a horizontal ruler slider and a thermometer at two levels. The free functions behind them
 * are called with plain numbers and checked against coordinates worked out by hand, while live
 * widgets are driven by mouse and wheel events or by direct calls to the animation slot, with
 * signal spies counting what they emit. The thermometer's layout is read after a resize and a
 * show, because its geometry follows resize events. Each test builds its own widgets, so no state
 * passes from one to the next. The last two tests paint at tiny sizes and produce screenshots in
 * two languages.
 */
#include "shots.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/rulerslider.h"
#include "widgets/rulerslidergeometry.h"
#include "widgets/rulertemp.h"
#include "widgets/textfit.h"
#include "widgets/thermometergeometry.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <limits>

namespace {

// NaN is unequal even to itself, so the tests that pass it to a setter check that the getter still
// gives the earlier value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tolerance is absolute, not relative, and the limit itself passes. The default 0.05 allows
// expected positions to be written with two decimals, such as 173.33 for 173.333. A NaN on either
// side gives false.
bool Near(double fA, double fB, double fTolerance = 0.05)
{
    return qAbs(fA - fB) <= fTolerance;
}

// Delivers the event synchronously: the widget has handled it when this returns, so a caller can
// read the new value on its next line.
void SendWheel(QWidget *pWidget, int nDelta)
{
    const QPointF objPos(pWidget->width() / 2, pWidget->height() / 2);
    // The turn goes in as the vertical angle delta, in which 120 is one notch of a common wheel,
    // and the pixel delta stays null. The global position is derived from the local one so that
    // both name the same point.
    QWheelEvent objEvent(objPos, QPointF(pWidget->mapToGlobal(objPos.toPoint())), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &objEvent);
}

// The thermometer as the dashboard chip sets it up: -30 to 100, short ticks
// every unit, labels in 12-pixel Arial.
void SetUpAsChip(RulerTemp *pRuler, int nPrecision)
{
    // The long step is left at its default of 10, so the chip range has long ticks at -30, -20 and
    // so on up to 100, which makes 14 on each side.
    pRuler->setShortStep(1);
    pRuler->setRange(-30.0, 100.0);
    pRuler->setPrecision(nPrecision);
    pRuler->setValue(21.0);
}

// Steps the thermometer's animation once, as its timer would.
void TickThermometer(RulerTemp *pRuler)
{
    // The slot is looked up by its name at run time. If it were renamed this would still compile,
    // and the call would merely return false, which is not checked here; the animation test would
    // then fail on the values shown.
    QMetaObject::invokeMethod(pRuler, "updateValue");
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot of the same name without the ending, which then runs once for each row and
// reads its columns with QFETCH by name and exact type.
class TstRulerWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the look is set before any widget
    // is built or measured.
    void initTestCase() { InitGuiTestLook(); }

    // ---- ruler slider ----

    void sliderTicksAndLabelsAlongTheBaseline()
    {
        // 500 px wide with a margin of 20 at each end leaves a baseline of 460 px. Three long
        // divisions give four long ticks 153.33 px apart, and three short ticks in each division
        // give nine more.
        const QVector<RulerSliderTick> objTicks = RulerSliderTicks(500, 20, 0, 100, 3, 3, 0);
        QList<double> objLongX;
        QStringList objLabels;
        QList<double> objShortX;
        for (const RulerSliderTick &stTick : objTicks) {
            if (stTick.bLong) {
                objLongX << stTick.fX;
                objLabels << stTick.strLabel;
            } else {
                objShortX << stTick.fX;
            }
        }
        // With precision 0 the labels are rounded to the nearest whole number: 33.33 becomes 33
        // and 66.67 becomes 67.
        QCOMPARE(objLabels, (QStringList{"0", "33", "67", "100"}));
        const QList<double> objExpectLong{20, 173.33, 326.67, 480};
        // A failed QCOMPARE leaves the test function, so the loop below cannot index past the end
        // of the shorter list.
        QCOMPARE(objLongX.size(), objExpectLong.size());
        for (int i = 0; i < objLongX.size(); ++i)
            QVERIFY2(Near(objLongX.at(i), objExpectLong.at(i)), qPrintable(QString::number(objLongX.at(i))));
        // Short ticks every 51.1 px, the first of each division on its long tick.
        QCOMPARE(objShortX.size(), 9);
        for (int i = 0; i < objShortX.size(); ++i)
            QVERIFY(Near(objShortX.at(i), 20 + i * 460.0 / 9));
    }

    // Steps that cannot be drawn give an empty list, not a partial one. The count column is the
    // number of long and short ticks together.
    void sliderTicksRefuseDegenerateSteps_data()
    {
        QTest::addColumn<int>("longStep");
        QTest::addColumn<int>("shortStep");
        QTest::addColumn<int>("count");
        QTest::newRow("zero long") << 0 << 3 << 0;
        QTest::newRow("zero short") << 3 << 0 << 0;
        // The product would be 10,000,000,000 ticks, which also exceeds a 32-bit int, so the
        // request has to be refused before any loop or multiplication in int relies on it.
        QTest::newRow("huge product would stall") << 100000 << 100000 << 0;
        // One long division has a long tick at both ends, and its single short tick lies on the
        // first of them: 2 + 1 = 3.
        QTest::newRow("one and one") << 1 << 1 << 3;
    }
    void sliderTicksRefuseDegenerateSteps()
    {
        QFETCH(int, longStep);
        QFETCH(int, shortStep);
        QFETCH(int, count);
        QCOMPARE(RulerSliderTicks(500, 20, 0, 100, longStep, shortStep, 0).size(), count);
    }

    void sliderLabelPrecision_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("second");
        QTest::newRow("0") << 0 << "33";
        QTest::newRow("1") << 1 << "33.3";
        QTest::newRow("3") << 3 << "33.333";
    }
    void sliderLabelPrecision()
    {
        QFETCH(int, precision);
        QFETCH(QString, second);
        // The ticks come in drawing order: a long tick, then the three short ticks of its
        // division, then the next long tick. Index 4 is therefore the second long tick, whose
        // value is 100 / 3.
        QCOMPARE(RulerSliderTicks(500, 20, 0, 100, 3, 3, precision).at(4).strLabel, second);
    }

    // Each row is used in both directions, so the two functions are held to be inverses. At width
    // 500 the value 50 lies at 20 + 0.5 * 460 = 250; at width 1000 the baseline is 960 px and the
    // same value lies at 500.
    void sliderHandleAndValueMapOntoEachOther_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("x");
        QTest::newRow("start") << 500 << 0.0 << 20.0;
        QTest::newRow("middle") << 500 << 50.0 << 250.0;
        QTest::newRow("end") << 500 << 100.0 << 480.0;
        QTest::newRow("wide middle") << 1000 << 50.0 << 500.0;
    }
    void sliderHandleAndValueMapOntoEachOther()
    {
        QFETCH(int, width);
        QFETCH(double, value);
        QFETCH(double, x);
        QCOMPARE(RulerSliderHandleX(value, 0, 100, width, 20), x);
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero,
        // so the start row needs exactly 0 back.
        QCOMPARE(RulerSliderValueAt(x, 0, 100, width, 20), value);
    }

    // Both ends of the baseline belong to it: 20 and 480 are on, 19.9 and 480.5 are off. At width
    // 40 the two margins use up the whole width, and x = 20 is refused although it equals both
    // ends; this also keeps a baseline of length zero out of the conversion to a value.
    void sliderDragStaysOnTheBaseline_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("on");
        QTest::newRow("left of start") << 500 << 19.9 << false;
        QTest::newRow("start") << 500 << 20.0 << true;
        QTest::newRow("end") << 500 << 480.0 << true;
        QTest::newRow("past the end") << 500 << 480.5 << false;
        QTest::newRow("no baseline left") << 40 << 20.0 << false;
        QTest::newRow("zero width") << 0 << 0.0 << false;
    }
    void sliderDragStaysOnTheBaseline()
    {
        QFETCH(int, width);
        QFETCH(double, x);
        QFETCH(bool, on);
        QCOMPARE(RulerSliderOnBaseline(x, width, 20), on);
    }

    // Deltas are collected until they make 120, and the rest is carried on. Four steps of 40 give
    // 0, 0, 1, 0 with 40 left over, and 180 gives one notch and leaves 60 for the next event.
    void sliderWheelCountsWholeNotches_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("notches");
        QTest::newRow("one notch") << QList<int>{120} << QList<int>{1};
        QTest::newRow("two notches towards") << QList<int>{-240} << QList<int>{-2};
        QTest::newRow("half notches add up") << QList<int>{60, 60} << QList<int>{0, 1};
        QTest::newRow("fine steps add up") << QList<int>{40, 40, 40, 40} << QList<int>{0, 0, 1, 0};
        // The first -60 discards the +60 held so far and starts again at -60, so the second one
        // completes a notch at -120. If the two cancelled out instead, the last entry would be 0.
        QTest::newRow("turning back drops the part") << QList<int>{60, -60, -60} << QList<int>{0, 0, -1};
        QTest::newRow("one and a half") << QList<int>{180, 60} << QList<int>{1, 1};
    }
    void sliderWheelCountsWholeNotches()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, notches);
        // The function updates this by reference, so one variable has to serve the whole sequence
        // of a row and start at 0 for the next row.
        int nRemainder = 0;
        QList<int> objSeen;
        for (int nDelta : deltas)
            objSeen << RulerSliderWheelNotches(nDelta, nRemainder);
        QCOMPARE(objSeen, notches);
    }

    // A positive notch lowers the value by one unit and a negative one raises it. The result is
    // held to the range: 0.5 - 1 gives 0, and 99.5 + 1 gives 100.
    void sliderWheelMovesByWholeUnits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("notches");
        QTest::addColumn<double>("next");
        QTest::newRow("away lowers") << 50.0 << 1 << 49.0;
        QTest::newRow("towards raises") << 50.0 << -2 << 52.0;
        QTest::newRow("held at min") << 0.5 << 1 << 0.0;
        QTest::newRow("held at max") << 99.5 << -1 << 100.0;
    }
    void sliderWheelMovesByWholeUnits()
    {
        QFETCH(double, value);
        QFETCH(int, notches);
        QFETCH(double, next);
        QCOMPARE(RulerSliderWheelValue(value, notches, 0, 100), next);
    }

    // The baseline is at y = 35, so the point of the head is at 35 - 5.75 = 29.25. The other two
    // corners are 500 / 50 = 10 px to either side of x = 20.
    void sliderHandleShape()
    {
        // 500 x 70: tip 23 * 0.25 above the baseline, corners W / 50 aside.
        const RulerSliderHandle stHandle = RulerSliderHandleShape(20, 500, 70, 20, 13);
        QCOMPARE(stHandle.objHead.at(0), QPointF(20, 29.25));
        QCOMPARE(stHandle.objHead.at(1), QPointF(30, 43.25));
        QCOMPARE(stHandle.objHead.at(2), QPointF(10, 43.25));
        // The body continues the head without a gap: it has the same left and right edges, 10 and
        // 30, and begins at the height of the head's lower corners.
        QCOMPARE(stHandle.objBody, QRectF(10, 43.25, 20, 17));
        // The tip box starts level with the body and 2 px to the right of its edge at 30.
        QCOMPARE(stHandle.objTip, QRectF(32, 43.25, 30, 18));
    }

    // The value follows the pointer's absolute x, not its distance from the press: 250 gives (250
    // - 20) / 460 * 100 = 50. A position off the baseline is ignored, so after 470 and 600 the
    // value for 470 remains. With a single move to 5 the value stays 0, yet the release still
    // emits it.
    void sliderDragEmitsOnRelease_data()
    {
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<double>("emitted");
        QTest::newRow("drag to 250") << QList<int>{100, 250} << 50.0;
        QTest::newRow("past the end keeps the last inside") << QList<int>{470, 600} << 450.0 / 460 * 100;
        QTest::newRow("left of the start ignored") << QList<int>{5} << 0.0;
    }
    void sliderDragEmitsOnRelease()
    {
        QFETCH(QList<int>, moves);
        QFETCH(double, emitted);
        RulerSlider objSlider;
        objSlider.resize(500, 70);
        objSlider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objSlider));
        QSignalSpy objSpy(&objSlider, &RulerSlider::valueChanged);
        // The body is asked for after the resize, since its place depends on the size. At value 0
        // it is centred on x = 20.
        const QPoint objBody = objSlider.handleShape().objBody.center().toPoint();
        QTest::mousePress(&objSlider, Qt::LeftButton, Qt::NoModifier, objBody);
        QVERIFY(objSlider.getPressed());
        for (int nX : moves) {
            // A move has no button of its own, but the left button has to be in the set of held
            // buttons for the event to stand for a drag.
            QMouseEvent objMove(QEvent::MouseMove, QPointF(nX, objBody.y()), Qt::NoButton, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(&objSlider, &objMove);
        }
        // Dragging alone must not emit; the one signal comes with the release.
        QCOMPARE(objSpy.count(), 0);
        QTest::mouseRelease(&objSlider, Qt::LeftButton, Qt::NoModifier, QPoint(moves.last(), objBody.y()));
        QVERIFY(!objSlider.getPressed());
        QCOMPARE(objSpy.count(), 1);
        // Near is used because its absolute tolerance also works where the expected value is 0.
        QVERIFY(Near(objSpy.at(0).at(0).toDouble(), emitted, 1e-9));
    }

    // The press must fail on either ground: the left button away from the body, or another button
    // on it. The button travels as an int and is cast back when the event is sent.
    void sliderPressesBesideTheHandleDoNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onBody");
        QTest::newRow("left outside the body") << int(Qt::LeftButton) << false;
        QTest::newRow("right on the body") << int(Qt::RightButton) << true;
    }
    void sliderPressesBesideTheHandleDoNothing()
    {
        QFETCH(int, button);
        QFETCH(bool, onBody);
        RulerSlider objSlider;
        objSlider.resize(500, 70);
        objSlider.show();
        QSignalSpy objSpy(&objSlider, &RulerSlider::valueChanged);
        // With the value at 0 the body spans x = 10 to 30 in the lower half, so (250, 10) is far
        // from it in both directions.
        const QPoint objAt = onBody ? objSlider.handleShape().objBody.center().toPoint() : QPoint(250, 10);
        QTest::mousePress(&objSlider, Qt::MouseButton(button), Qt::NoModifier, objAt);
        QVERIFY(!objSlider.getPressed());
        QTest::mouseRelease(&objSlider, Qt::MouseButton(button), Qt::NoModifier, objAt);
        QCOMPARE(objSpy.count(), 0);
    }

    // The wheel differs from a drag in that it changes the value without valueChanged. Two half
    // notches of -60 are needed for one unit, so the value stays at 49 after the first and returns
    // to 50 after the second.
    void sliderWheelChangesTheValueSilently()
    {
        RulerSlider objSlider;
        objSlider.resize(500, 70);
        objSlider.show();
        objSlider.setValue(50);
        // The spy is attached after setValue, so the count covers the wheel events alone.
        QSignalSpy objSpy(&objSlider, &RulerSlider::valueChanged);
        SendWheel(&objSlider, 120);
        QCOMPARE(objSlider.getValue(), 49.0);
        SendWheel(&objSlider, -60);
        QCOMPARE(objSlider.getValue(), 49.0);
        SendWheel(&objSlider, -60);
        QCOMPARE(objSlider.getValue(), 50.0);
        QCOMPARE(objSpy.count(), 0);
        QCOMPARE(objSlider.getHandleX(), 250.0);
    }

    // The value is what persists, and the handle position is worked out from it again. If the
    // pixel position were kept instead, x = 250 at width 1000 would stand for about 24.
    void sliderResizeKeepsTheValue()
    {
        RulerSlider objSlider;
        objSlider.resize(500, 70);
        objSlider.show();
        objSlider.setValue(50);
        QCOMPARE(objSlider.getHandleX(), 250.0);
        objSlider.resize(1000, 70);
        QCOMPARE(objSlider.getValue(), 50.0);
        QCOMPARE(objSlider.getHandleX(), 500.0);
    }

    // Two kinds of rule are checked: steps, precision, non-finite values and a reversed range are
    // ignored and leave the old setting, while a finite value outside the range is moved to its
    // nearest end.
    void sliderSetterGuards()
    {
        RulerSlider objSlider;
        objSlider.setLongStep(0);
        objSlider.setShortStep(-1);
        objSlider.setPrecision(4);
        objSlider.setPrecision(-1);
        QCOMPARE(objSlider.getLongStep(), 3);
        QCOMPARE(objSlider.getShortStep(), 3);
        QCOMPARE(objSlider.getPrecision(), 0);
        objSlider.setValue(kNaN);
        // Infinity is ignored, not treated as a very large number: the value remains 0 and does
        // not become 100.
        objSlider.setValue(kInf);
        QCOMPARE(objSlider.getValue(), 0.0);
        objSlider.setValue(150);
        QCOMPARE(objSlider.getValue(), 100.0);
        objSlider.setRange(10.0, 5.0);
        QCOMPARE(objSlider.getMinValue(), 0.0);
        // Lowering the maximum below the current value takes the value down with it, from 100 to
        // 60.
        objSlider.setMaxValue(60);
        QCOMPARE(objSlider.getValue(), 60.0);
    }

    // ---- thermometer ----

    void thermometerGeometry_data()
    {
        // The position column holds plain integers, as the function takes them: 0 left, 1 right, 2
        // centre. In these rows the radius is a fifth of the width, and the bar height is what the
        // bulb leaves: 350 - 2 * 26 = 298 and 350 - 2 * 40 = 270.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("barX");
        QTest::newRow("130x350 centre") << QSize(130, 350) << 2 << 26 << 17 << 298 << 65;
        QTest::newRow("130x350 left") << QSize(130, 350) << 0 << 26 << 17 << 298 << 32;
        QTest::newRow("200x350 right") << QSize(200, 350) << 1 << 40 << 26 << 270 << 153;
        QTest::newRow("zero width") << QSize(0, 350) << 2 << 0 << 0 << 350 << 0;
    }
    void thermometerGeometry()
    {
        QFETCH(QSize, size);
        QFETCH(int, position);
        QFETCH(int, radius);
        QFETCH(int, barWidth);
        QFETCH(int, barHeight);
        QFETCH(int, barX);
        const ThermometerGeometry stGeometry = ComputeThermometerGeometry(size.width(), size.height(), position);
        QCOMPARE(stGeometry.nRadius, radius);
        QCOMPARE(stGeometry.nBarWidth, barWidth);
        QCOMPARE(stGeometry.nBarHeight, barHeight);
        QCOMPARE(stGeometry.nBarX, barX);
    }

    // Shows when the widget renews its geometry. A hidden widget gets its resize event by the time
    // it is shown, so the first readings come after show().
    void thermometerWidgetWorksOutGeometryOnResize()
    {
        RulerTemp objRuler;
        objRuler.resize(130, 350);
        objRuler.show();
        QCOMPARE(objRuler.geometryNow().nRadius, 26);
        QCOMPARE(objRuler.geometryNow().nBarX, 65);
        objRuler.setBarPosition(RulerTemp::BarPosition_Left);
        QCOMPARE(objRuler.geometryNow().nBarX, 65); // moves at the next resize
        // One pixel more is enough to cause a resize event; resizing to the same size would cause
        // none. The width hardly matters here, as 130 and 131 both put a left bar at 32.
        objRuler.resize(131, 350);
        QCOMPARE(objRuler.geometryNow().nBarX, 32);
    }

    // Ticks run from the maximum down in short steps, so the last value is the lowest one drawn.
    // From 100 to 0 in twos there are 51, of which 11 are multiples of 10. With a minimum of 0.5
    // they stop at 2, since 0 would lie below the range.
    void thermometerScaleTicks_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("longStep");
        QTest::addColumn<int>("shortStep");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("longCount");
        QTest::addColumn<int>("lastValue");
        QTest::newRow("defaults") << 0.0 << 100.0 << 10 << 2 << 51 << 11 << 0;
        QTest::newRow("fractional min") << 0.5 << 100.0 << 10 << 2 << 50 << 10 << 2;
        QTest::newRow("negative range") << -20.0 << 20.0 << 10 << 5 << 9 << 5 << -20;
        QTest::newRow("short step 0 draws none") << 0.0 << 100.0 << 10 << 0 << 0 << 0 << 0;
        QTest::newRow("long step 0 draws none") << 0.0 << 100.0 << 0 << 2 << 0 << 0 << 0;
        QTest::newRow("too dense draws none") << 0.0 << 1e9 << 10 << 2 << 0 << 0 << 0;
        // This range needs just 1001 ticks, so a limit on their number would let it pass; it is
        // the values themselves, up to 1e12, that do not fit an int.
        QTest::newRow("past int range draws none") << 0.0 << 1e12 << 1000000000 << 1000000000 << 0 << 0 << 0;
    }
    void thermometerScaleTicks()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, longStep);
        QFETCH(int, shortStep);
        QFETCH(int, count);
        QFETCH(int, longCount);
        QFETCH(int, lastValue);
        const ThermometerGeometry stGeometry = ComputeThermometerGeometry(130, 350, 2);
        const QVector<ThermometerTick> objTicks = ThermometerTicks(350, stGeometry, 10, min, max, longStep, shortStep);
        QCOMPARE(objTicks.size(), count);
        int nLong = 0;
        for (const ThermometerTick &stTick : objTicks)
            nLong += stTick.bLong ? 1 : 0;
        QCOMPARE(nLong, longCount);
        // An empty vector has no last element, so the lastValue column is not read for the rows
        // that expect no ticks.
        if (count > 0)
            QCOMPARE(objTicks.last().nValue, lastValue);
    }

    // Value 0 lies 100 * 2.78 = 278 px below the top tick, at 12 + 278 = 290. The scale lines
    // stand 13 px to either side of the bar's centre at 65.
    void thermometerTickPositions()
    {
        // 130 x 350: s = (350 - 72) / 100 = 2.78 px per unit, top at 10 + 2.
        const ThermometerGeometry stGeometry = ComputeThermometerGeometry(130, 350, 2);
        const QVector<ThermometerTick> objTicks = ThermometerTicks(350, stGeometry, 10, 0, 100, 10, 2);
        QCOMPARE(objTicks.first().fY, 12.0);
        QCOMPARE(objTicks.first().nValue, 100);
        QVERIFY(Near(objTicks.last().fY, 290.0, 1e-9));
        QCOMPARE(ThermometerScaleLineX(stGeometry, false), 52.0);
        QCOMPARE(ThermometerScaleLineX(stGeometry, true), 78.0);
    }

    // The number of decimals is fixed, so trailing zeros are kept and the labels of one scale are
    // equally precise.
    void thermometerTickLabels_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "90";
        QTest::newRow("1") << 1 << "90.0";
        QTest::newRow("3") << 3 << "90.000";
    }
    void thermometerTickLabels()
    {
        QFETCH(int, precision);
        QFETCH(QString, label);
        QCOMPARE(ThermometerTickLabel(90, precision), label);
    }

    // The bar of liquid ends at y = 326 whatever the value, inside the inner bulb that spans 300
    // to 344, so the two join. Only its top moves: 290 for the minimum, 12 for the maximum, the
    // same heights as the ticks for 0 and 100.
    void thermometerValueBarAndMarker()
    {
        const ThermometerGeometry stGeometry = ComputeThermometerGeometry(130, 350, 2);
        // Base line 350 - 52 - 10 = 288; i = 2, j = 4.
        QCOMPARE(ThermometerValueBar(350, stGeometry, 10, 0, 0, 100), QRectF(59, 290, 13, 36));
        QCOMPARE(ThermometerValueBar(350, stGeometry, 10, 100, 0, 100), QRectF(59, 12, 13, 314));
        QCOMPARE(ThermometerInnerBulb(350, stGeometry), QRectF(43, 300, 44, 44));
        // The marker's point touches the scale line at 288 - 50 * 2.78 = 149. Its back edge is 15
        // px further out and reaches 7 px up and down; the right-hand marker is the mirror image.
        const QPolygonF objLeft = ThermometerUserMarker(350, stGeometry, 10, 50, 0, 100, false);
        QCOMPARE(objLeft.at(0), QPointF(52, 149));
        QCOMPARE(objLeft.at(1), QPointF(37, 142));
        QCOMPARE(objLeft.at(2), QPointF(37, 156));
        const QPolygonF objRight = ThermometerUserMarker(350, stGeometry, 10, 50, 0, 100, true);
        QCOMPARE(objRight.at(0), QPointF(78, 149));
        QCOMPARE(objRight.at(1), QPointF(93, 142));
    }

    // The shown value moves by whole steps, may pass the target, and is then set to it exactly: 0
    // to 2.5 shows 1, 2, 3, 2.5. Reaching the target is not yet the end. In the last row the
    // second tick already shows 1, and a third is needed to stop the animation.
    void thermometerAnimationSteps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("step");
        QTest::addColumn<QList<double>>("shown");
        QTest::newRow("up 0 to 2.5") << 0.0 << 2.5 << 1.0 << QList<double>{1, 2, 3, 2.5};
        QTest::newRow("down 3 to 0.5") << 3.0 << 0.5 << 1.0 << QList<double>{2, 1, 0, 0.5};
        QTest::newRow("small step") << 0.0 << 1.0 << 0.5 << QList<double>{0.5, 1, 1};
    }
    void thermometerAnimationSteps()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, step);
        QFETCH(QList<double>, shown);
        RulerTemp objRuler;
        objRuler.setAnimation(true);
        objRuler.setAnimationStep(step);
        // A new ruler shows 0, so another starting value has to be set first. Animation is
        // switched off for that, which makes the shown value jump there at once.
        if (from != 0) {
            objRuler.setAnimation(false);
            objRuler.setValue(from);
            objRuler.setAnimation(true);
        }
        objRuler.setValue(to);
        QList<double> objSeen;
        for (int i = 0; i < shown.size(); ++i) {
            // The ruler has to be animating before each tick and at rest after the last, which
            // pins the number of ticks exactly. The loop does not run the event loop, so the real
            // timer cannot add a tick of its own.
            QVERIFY(objRuler.isAnimating());
            TickThermometer(&objRuler);
            objSeen << objRuler.getShownValue();
        }
        QCOMPARE(objSeen, shown);
        QVERIFY(!objRuler.isAnimating());
    }

    // The signal carries the value as stored: 150 is emitted as 100. Setting the value the ruler
    // already has, 0 at the start, emits nothing, and neither do NaN and infinity.
    void thermometerValueRules_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emitted");
        QTest::newRow("150 stores 100") << 150.0 << 100.0 << 1;
        QTest::newRow("inside") << 42.0 << 42.0 << 1;
        QTest::newRow("same value nothing") << 0.0 << 0.0 << 0;
        QTest::newRow("NaN ignored") << kNaN << 0.0 << 0;
        QTest::newRow("infinity ignored") << kInf << 0.0 << 0;
    }
    void thermometerValueRules()
    {
        QFETCH(double, input);
        QFETCH(double, stored);
        QFETCH(int, emitted);
        RulerTemp objRuler;
        QSignalSpy objSpy(&objRuler, &RulerTemp::valueChanged);
        objRuler.setValue(input);
        QCOMPARE(objRuler.getValue(), stored);
        // No animation has been switched on, so the shown value follows the stored one
        // immediately.
        QCOMPARE(objRuler.getShownValue(), stored);
        QCOMPARE(objSpy.count(), emitted);
        if (emitted > 0)
            QCOMPARE(objSpy.at(0).at(0).toDouble(), stored);
    }

    // A minimum above the maximum is refused without a signal. A maximum below the current value
    // is accepted and pulls the value from 80 to 50, which counts as a change and emits once. The
    // spy comes after setValue(80), so that signal is not in the count.
    void thermometerRangeRules()
    {
        RulerTemp objRuler;
        objRuler.setValue(80);
        QSignalSpy objSpy(&objRuler, &RulerTemp::valueChanged);
        objRuler.setMinValue(120);
        QCOMPARE(objRuler.getMinValue(), 0.0);
        QCOMPARE(objSpy.count(), 0);
        objRuler.setMaxValue(50);
        QCOMPARE(objRuler.getMaxValue(), 50.0);
        QCOMPARE(objRuler.getValue(), 50.0);
        QCOMPARE(objSpy.count(), 1);
        QCOMPARE(objSpy.at(0).at(0).toDouble(), 50.0);
    }

    // Each setter judges its argument against the other step as it stands at that moment, starting
    // from 10 and 2. A long step of 1 is refused because the short step is still 2. Equal steps
    // are allowed: long 5 is accepted over short 2, then short 5 beside long 5.
    void thermometerStepSetterGuards_data()
    {
        QTest::addColumn<int>("longStep");
        QTest::addColumn<int>("shortStep");
        QTest::addColumn<int>("expectLong");
        QTest::addColumn<int>("expectShort");
        QTest::newRow("long below short ignored") << 1 << 2 << 10 << 2;
        QTest::newRow("short above long ignored") << 10 << 20 << 10 << 2;
        QTest::newRow("short 0 ignored") << 10 << 0 << 10 << 2;
        QTest::newRow("short negative ignored") << 10 << -3 << 10 << 2;
        QTest::newRow("long 0 ignored") << 0 << 2 << 10 << 2;
        QTest::newRow("both 1 accepted") << 10 << 1 << 10 << 1;
        QTest::newRow("long 5 accepted") << 5 << 5 << 5 << 5;
    }
    void thermometerStepSetterGuards()
    {
        QFETCH(int, longStep);
        QFETCH(int, shortStep);
        QFETCH(int, expectLong);
        QFETCH(int, expectShort);
        RulerTemp objRuler;
        objRuler.setLongStep(longStep);
        objRuler.setShortStep(shortStep);
        QCOMPARE(objRuler.getLongStep(), expectLong);
        QCOMPARE(objRuler.getShortStep(), expectShort);
    }

    // Unlike setValue, setUserValue ignores a number outside the range and does not move it to the
    // nearest end: 150 leaves 80. The end itself is inside, so 100 is accepted.
    void thermometerOtherSetterGuards()
    {
        RulerTemp objRuler;
        objRuler.setUserValue(150.0);
        objRuler.setUserValue(-1.0);
        objRuler.setUserValue(kNaN);
        QCOMPARE(objRuler.getUserValue(), 80.0);
        objRuler.setUserValue(100.0);
        QCOMPARE(objRuler.getUserValue(), 100.0);
        objRuler.setPrecision(4);
        QCOMPARE(objRuler.getPrecision(), 0);
        // A step of 0 would never reach the target and a negative one would move away from it, so
        // both leave the step at 1.
        objRuler.setAnimationStep(0);
        objRuler.setAnimationStep(-1);
        objRuler.setAnimationStep(kNaN);
        QCOMPARE(objRuler.getAnimationStep(), 1.0);
    }

    // Sizes the dashboard gives a thermometer (its default 100 x 300, the
    // small 60 x 160) and the widget's own 130 x 350 with the bar in each
    // place: every label lies whole inside the widget, clear of its ticks
    // and of its neighbours, and the bulb stays inside.
    void thermometerLabelsFitTheWidget_data()
    {
        // The expected numbers follow from the long ticks. The default range has 11, so 22 labels
        // means every one on both sides and 11 means one full side. The chip range has 14 a side,
        // and 20 of the possible 28 are asked for at 100 x 300. Zero allows a size to go without
        // labels.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("barPosition");
        QTest::addColumn<int>("tickPosition");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("chipRange");
        QTest::addColumn<int>("leastLabels"); // labels at least shown
        QTest::addColumn<int>("barX");        // -1: wherever the labels leave room
        const int nLeft = RulerTemp::BarPosition_Left;
        const int nCentre = RulerTemp::BarPosition_Center;
        const int nRight = RulerTemp::BarPosition_Right;
        const int nBoth = RulerTemp::TickPosition_Both;
        QTest::newRow("chip default 100x300") << QSize(100, 300) << nCentre << nBoth << 0 << true << 20 << 50;
        QTest::newRow("chip small 60x160") << QSize(60, 160) << nCentre << nBoth << 0 << true << 5 << -1;
        // With one decimal the labels need more room than 60 px leave beside two scales.
        QTest::newRow("chip small 60x160 one decimal") << QSize(60, 160) << nCentre << nBoth << 1 << true << 0 << -1;
        QTest::newRow("chip smallest 30x30") << QSize(30, 30) << nCentre << nBoth << 0 << true << 0 << -1;
        QTest::newRow("130x350 centre") << QSize(130, 350) << nCentre << nBoth << 0 << false << 22 << 65;
        QTest::newRow("130x350 bar left") << QSize(130, 350) << nLeft << nBoth << 0 << false << 22 << -1;
        QTest::newRow("130x350 bar right") << QSize(130, 350) << nRight << nBoth << 0 << false << 11 << -1;
        QTest::newRow("130x350 bar left ticks left")
            << QSize(130, 350) << nLeft << int(RulerTemp::TickPosition_Left) << 0 << false << 11 << -1;
        // With no labels on the left, the bar can stay at its plain left position of 32.
        QTest::newRow("130x350 bar left ticks right")
            << QSize(130, 350) << nLeft << int(RulerTemp::TickPosition_Right) << 0 << false << 11 << 32;
    }
    void thermometerLabelsFitTheWidget()
    {
        QFETCH(QSize, size);
        QFETCH(int, barPosition);
        QFETCH(int, tickPosition);
        QFETCH(int, precision);
        QFETCH(bool, chipRange);
        QFETCH(int, leastLabels);
        QFETCH(int, barX);
        RulerTemp objRuler;
        if (chipRange)
            SetUpAsChip(&objRuler, precision);
        else
            objRuler.setPrecision(precision);
        objRuler.setBarPosition(RulerTemp::BarPosition(barPosition));
        objRuler.setTickPosition(RulerTemp::TickPosition(tickPosition));
        objRuler.resize(size);
        objRuler.show(); // the geometry follows resize events
        const ThermometerLayout stLayout = objRuler.layoutNow();
        const ThermometerGeometry &stBar = stLayout.stGeometry;
        const QRectF objWidget(QPointF(0, 0), QSizeF(size));
        QVERIFY2(stLayout.objLabels.size() >= leastLabels, qPrintable(QString::number(stLayout.objLabels.size())));
        if (barX >= 0)
            QCOMPARE(stBar.nBarX, barX);
        // A widget narrower than its bulb could not contain it, so the check applies only where
        // the bulb can fit.
        if (size.width() >= 2 * stBar.nRadius) {
            QVERIFY(stBar.nBarX - stBar.nRadius >= 0);
            QVERIFY(stBar.nBarX + stBar.nRadius <= size.width());
        }
        QList<QRectF> objLeft;
        QList<QRectF> objRight;
        for (const ThermometerLabel &stLabel : stLayout.objLabels) {
            // The bounds of the text itself are tested, not the label's box, which may be larger.
            // The alignment has to match the side: text right of the bar starts at the box's left
            // edge, text left of the bar ends at its right edge.
            const QRectF objText = TextBoundsInBox(stLabel.strText, stLayout.objLabelFont, stLabel.objRect,
                                                   stLabel.bRight ? Qt::AlignLeft : Qt::AlignRight);
            const QString strWhere = QString("%1 at %2,%3 %4x%5")
                                         .arg(stLabel.strText)
                                         .arg(objText.x())
                                         .arg(objText.y())
                                         .arg(objText.width())
                                         .arg(objText.height());
            QVERIFY2(objWidget.contains(objText), qPrintable(strWhere));
            // Clear of the long ticks, which reach 10 px out from the scale line.
            if (stLabel.bRight)
                QVERIFY2(objText.left() >= ThermometerScaleLineX(stBar, true) + 10, qPrintable(strWhere));
            else
                QVERIFY2(objText.right() <= ThermometerScaleLineX(stBar, false) - 10, qPrintable(strWhere));
            QList<QRectF> &objSide = stLabel.bRight ? objRight : objLeft;
            // Each label is compared with the earlier ones on its own side, so every pair on a
            // side is checked once. Edges that merely touch do not count as an intersection.
            for (const QRectF &objOther : objSide)
                QVERIFY2(!objOther.intersects(objText), qPrintable(strWhere));
            objSide << objText;
        }
        // Labels may shrink to 8 px; below that they have to be left out.
        QVERIFY(stLayout.objLabelFont.pixelSize() >= 8 || stLayout.objLabels.isEmpty());
    }

    // The user value markers reach 15 px out from the scale: with them shown
    // the bar leaves them room as it does the labels.
    void thermometerMarkersStayInside_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("60x160") << QSize(60, 160);
        QTest::newRow("100x300") << QSize(100, 300);
        QTest::newRow("130x350") << QSize(130, 350);
    }
    void thermometerMarkersStayInside()
    {
        QFETCH(QSize, size);
        RulerTemp objRuler;
        SetUpAsChip(&objRuler, 0);
        // This has to be on before the layout is read, since the bar makes room for the markers
        // only when they are shown.
        objRuler.setShowUserValue(true);
        objRuler.resize(size);
        objRuler.show();
        const ThermometerLayout stLayout = objRuler.layoutNow();
        const QRectF objWidget(QPointF(0, 0), QSizeF(size));
        // The marker is computed from the layout's own geometry, without painting. The 80 is the
        // ruler's default user value, and the range is the one the chip set-up gives.
        for (bool bRight : {false, true}) {
            const QPolygonF objMarker =
                ThermometerUserMarker(size.height(), stLayout.stGeometry, 10, 80, -30, 100, bRight);
            QVERIFY2(objWidget.contains(objMarker.boundingRect()), bRight ? "right" : "left");
        }
    }

    // Short ticks closer than one and a half pixels would merge into a band.
    void thermometerShortTicksOnlyWhereTheyStandApart_data()
    {
        // The distance is the scale height divided by 130 units: (160 - 24 - 20) / 130 is about
        // 0.9 and (300 - 40 - 20) / 130 about 1.8, one on each side of the limit of 1.5.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shortTicks");
        QTest::newRow("60x160: 0.9 px apart") << QSize(60, 160) << false;
        QTest::newRow("100x300: 1.8 px apart") << QSize(100, 300) << true;
    }
    void thermometerShortTicksOnlyWhereTheyStandApart()
    {
        QFETCH(QSize, size);
        QFETCH(bool, shortTicks);
        RulerTemp objRuler;
        SetUpAsChip(&objRuler, 0);
        objRuler.resize(size);
        objRuler.show();
        QCOMPARE(objRuler.layoutNow().bShortTicks, shortTicks);
    }

    // Labels keep the widget's font where there is room and step down before
    // a side goes without them.
    void thermometerLabelFontStepsDownBeforeLabelsGo()
    {
        RulerTemp objRuler;
        SetUpAsChip(&objRuler, 0);
        objRuler.resize(100, 300);
        objRuler.show();
        QCOMPARE(objRuler.layoutNow().objLabelFont.pixelSize(), 12);
        // The widget is visible now, so the resize event arrives at once and the next layout is
        // made for the new size.
        objRuler.resize(60, 160);
        const ThermometerLayout stSmall = objRuler.layoutNow();
        QVERIFY(stSmall.objLabelFont.pixelSize() < 12);
        QVERIFY(!stSmall.objLabels.isEmpty());
    }

    // The layout made for one paint is kept for the next: a change of any
    // setting it depends on gives the layout a new ruler with that setting
    // would have, a new value leaves it as it was.
    void thermometerLayoutFollowsEverySetting_data()
    {
        QTest::addColumn<QString>("change");
        // The row name doubles as the key that picks the change in the test. A name added here
        // needs its own branch there, or it falls through to the last one and tests a new value
        // again.
        for (const char *pszChange : {"smaller font", "wider range", "longer step", "precision", "left ticks only",
                                      "narrower", "new value"})
            QTest::newRow(pszChange) << QString(pszChange);
    }
    void thermometerLayoutFollowsEverySetting()
    {
        QFETCH(QString, change);
        // Kept as one function so that exactly the same change reaches the ruler already laid out
        // and the fresh one.
        auto fnChange = [&change](RulerTemp *pRuler) {
            if (change == "smaller font") {
                QFont objFont = pRuler->font();
                objFont.setPixelSize(9);
                pRuler->setFont(objFont);
            } else if (change == "wider range") {
                // The labels grow to five characters, such as 10000 and -3000, so their width
                // changes along with the number of ticks.
                pRuler->setRange(-3000.0, 10000.0);
            } else if (change == "longer step") {
                pRuler->setLongStep(50);
            } else if (change == "precision") {
                pRuler->setPrecision(3);
            } else if (change == "left ticks only") {
                pRuler->setTickPosition(RulerTemp::TickPosition_Left);
            } else if (change == "narrower") {
                pRuler->resize(70, 300);
            } else {
                pRuler->setValue(80.0);
            }
        };
        RulerTemp objRuler;
        SetUpAsChip(&objRuler, 0);
        objRuler.resize(100, 300);
        objRuler.show();
        // This call makes the ruler work out a layout before the change. Without it there would be
        // nothing kept from earlier, and a setter that failed to renew the layout would go
        // unnoticed.
        const ThermometerLayout stBefore = objRuler.layoutNow();
        fnChange(&objRuler);
        const ThermometerLayout stAfter = objRuler.layoutNow();

        RulerTemp objFresh;
        SetUpAsChip(&objFresh, 0);
        objFresh.resize(100, 300);
        // Here the change comes before the first show and the first layout, so the result cannot
        // contain anything from the old setting.
        fnChange(&objFresh);
        objFresh.show();
        const ThermometerLayout stFresh = objFresh.layoutNow();
        QCOMPARE(stAfter.objLabelFont, stFresh.objLabelFont);
        QCOMPARE(stAfter.stGeometry.nBarX, stFresh.stGeometry.nBarX);
        QCOMPARE(stAfter.bShortTicks, stFresh.bShortTicks);
        // The sizes are compared first, because the loop indexes both lists with the same i.
        QCOMPARE(stAfter.objLabels.size(), stFresh.objLabels.size());
        for (int i = 0; i < stAfter.objLabels.size(); ++i) {
            QCOMPARE(stAfter.objLabels.at(i).strText, stFresh.objLabels.at(i).strText);
            QCOMPARE(stAfter.objLabels.at(i).objRect, stFresh.objLabels.at(i).objRect);
        }
        if (change == "new value")
            QCOMPARE(stAfter.objLabels.size(), stBefore.objLabels.size());
    }

    // ---- zero sizes and screenshots ----

    void zeroSizedWidgetsPaintNothing()
    {
        RulerSlider objSlider;
        RulerTemp objRuler;
        // The markers are switched on so that their drawing runs at these sizes too.
        objRuler.setShowUserValue(true);
        // One side zero, a single pixel and a very small square. Nothing is compared: the test
        // passes if resizing and grabbing return normally for each.
        for (const QSize &objSize : {QSize(0, 70), QSize(70, 0), QSize(1, 1), QSize(30, 30)}) {
            objSlider.resize(objSize);
            objRuler.resize(objSize);
            objSlider.grab();
            objRuler.grab();
        }
    }

    void screenshots()
    {
        for (int nLanguage : {0, 1}) {
            // Lives for one pass of the loop. The widgets are created after it and destroyed
            // before it, so their whole life falls within one language.
            LanguageScope objLanguage(nLanguage);
            RulerSlider objSlider;
            objSlider.resize(500, 70);
            objSlider.setValue(35);
            ShootEnabledAndDisabled(&objSlider, "rulerslider");
            objSlider.show();
            // The handle is located after setValue(35), which has moved it to 20 + 0.35 * 460 =
            // 181. The button stays down while the pressed state is captured.
            QTest::mousePress(&objSlider, Qt::LeftButton, Qt::NoModifier,
                              objSlider.handleShape().objBody.center().toPoint());
            ShootEnabledAndDisabled(&objSlider, "rulerslider-pressed");
            QTest::mouseRelease(&objSlider, Qt::LeftButton);

            const QList<QPair<RulerTemp::TickPosition, QString>> objTicks{
                {RulerTemp::TickPosition_Both, "both"},
                {RulerTemp::TickPosition_Left, "left"},
                {RulerTemp::TickPosition_Right, "right"},
                {RulerTemp::TickPosition_Null, "none"}};
            for (const auto &objTick : objTicks) {
                // A new ruler for each picture, so that no setting is carried over from the one
                // before.
                RulerTemp objRuler;
                objRuler.setTickPosition(objTick.first);
                objRuler.setShowUserValue(true);
                objRuler.resize(130, 350);
                objRuler.setValue(56);
                ShootEnabledAndDisabled(&objRuler, "rulertemp-" + objTick.second);
            }
            // Each pair is a size and a precision. 60 x 160 appears twice, because one decimal
            // makes the labels wider where there is least room.
            const QList<QPair<QSize, int>> objChipSizes{
                {QSize(100, 300), 0}, {QSize(60, 160), 0}, {QSize(60, 160), 1}, {QSize(30, 30), 0}};
            for (const auto &objChip : objChipSizes) {
                RulerTemp objRuler;
                SetUpAsChip(&objRuler, objChip.second);
                objRuler.resize(objChip.first);
                // The precision is part of the name; without it the two 60 x 160 pictures would
                // share one.
                ShootEnabledAndDisabled(&objRuler, QString("rulertemp-chip-%1x%2-p%3")
                                                       .arg(objChip.first.width())
                                                       .arg(objChip.first.height())
                                                       .arg(objChip.second));
            }
            const QList<QPair<RulerTemp::BarPosition, QString>> objBars{
                {RulerTemp::BarPosition_Left, "barleft"}, {RulerTemp::BarPosition_Right, "barright"}};
            for (const auto &objBar : objBars) {
                RulerTemp objRuler;
                objRuler.setBarPosition(objBar.first);
                objRuler.setShowUserValue(true);
                objRuler.resize(130, 350);
                objRuler.setValue(56);
                ShootEnabledAndDisabled(&objRuler, "rulertemp-" + objBar.second + "-130x350");
            }
            RulerTemp objPrecise;
            // The bar on the left and the ticks on the right leave one side for the wider labels,
            // and 23.5 is a value that needs the decimal.
            objPrecise.setBarPosition(RulerTemp::BarPosition_Left);
            objPrecise.setTickPosition(RulerTemp::TickPosition_Right);
            objPrecise.setPrecision(1);
            objPrecise.resize(130, 350);
            objPrecise.setValue(23.5);
            ShootEnabledAndDisabled(&objPrecise, "rulertemp-precision");
        }
    }
};

// Supplies main(), which creates the application object and runs the class. The moc file has to be
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TstRulerWidgets)
#include "tst_rulerwidgets.moc"

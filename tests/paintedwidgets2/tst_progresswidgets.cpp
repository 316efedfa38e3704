/*
 * Checks three value widgets, a colour bar, a round percent display and a battery, on two levels.
 * Table rows feed free functions that return labels, angles, rectangles and wave paths, so the
 * arithmetic is tested without a widget. Other tests build a widget, drive it through its setters
 * and read back getters, counted signals or rendered pixels. No timer has to fire: the battery's
 * animation slot is called by hand, and the waves move on with each rendering. Many expected
 * values rest on the widgets' defaults, so changing a default breaks rows that never mention it.
 * The last slot compares nothing itself and passes finished widgets on to the screenshot helper.
 */
#include "shots.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/battery.h"
#include "widgets/batterygeometry.h"
#include "widgets/colorbarlayout.h"
#include "widgets/progresscolor.h"
#include "widgets/progresspercent.h"
#include "widgets/roundprogressgeometry.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// NaN and the infinities are the inputs that the setters must drop: stored value, range or step
// stays as it was, and no signal is sent.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Has to equal the default first colour of the bar and the round display: their alarm tests set
// only the second colour and still expect this blue below the alarm.
const QColor kBlue("#1E90FF");
const QColor kRed(Qt::red);

// Ticks the battery's animation until it stops; the number of ticks.
int RunBatteryToRest(Battery *pBattery, int nLimit = 1000)
{
    int nTicks = 0;
    // The limit keeps a battery that never arrives from hanging the run. A result equal to nLimit
    // therefore means it did not come to rest, which the step test relies on.
    while (pBattery->isAnimating() && nTicks < nLimit) {
        // Called by name, the slot runs at once in this thread, so the tick count does not depend
        // on timers or the event loop. Renaming the slot would still compile and only fail at run
        // time.
        QMetaObject::invokeMethod(pBattery, "updateValue");
        ++nTicks;
    }
    return nTicks;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot with the same name before the ending, which then runs once per row; rename both
// together or the rows are lost. Widgets are local to a test function, so no state passes from row
// to row.
class TstProgressWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test, so the look is in place before any text
    // is measured or any pixel compared.
    void initTestCase() { InitGuiTestLook(); }

    // ---- colour progress bar ----

    void colorBarLabelFollowsRangeAndFlags_data()
    {
        // Column types and order must match the values streamed into each row below, and QFETCH
        // must ask for the same name and type. Hence 30.0 and not 30 for a double column.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("trueValue");
        QTest::addColumn<QString>("label");
        QTest::newRow("default 30%") << 30.0 << 0.0 << 100.0 << 0 << false << "30%";
        QTest::newRow("unclamped 150%") << 150.0 << 0.0 << 100.0 << 0 << false << "150%";
        // With the true value flag set the label is the value itself, with no percent sign and no
        // regard to the range.
        QTest::newRow("true value 150") << 150.0 << 0.0 << 100.0 << 0 << true << "150";
        // The percentage counts from the minimum: (30 - 20) / (120 - 20) is 10%, written with one
        // decimal as 10.0%.
        QTest::newRow("offset range") << 30.0 << 20.0 << 120.0 << 1 << false << "10.0%";
        QTest::newRow("third with decimals") << 1.0 << 0.0 << 3.0 << 2 << false << "33.33%";
        QTest::newRow("true value decimals") << 2.5 << 0.0 << 10.0 << 3 << true << "2.500";
    }
    void colorBarLabelFollowsRangeAndFlags()
    {
        QFETCH(double, value);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, precision);
        QFETCH(bool, trueValue);
        QFETCH(QString, label);
        QCOMPARE(ColorBarLabel(value, min, max, precision, trueValue), label);
    }

    void colorBarFillTakesSecondColourAboveAlarm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("alarm");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("default stays blue") << 30.0 << 100.0 << kBlue;
        // The comparison is strict: a value equal to the alarm keeps the first colour, and 50.1
        // against 50 is the first to change it.
        QTest::newRow("at the alarm stays blue") << 50.0 << 50.0 << kBlue;
        QTest::newRow("above the alarm red") << 50.1 << 50.0 << kRed;
    }
    void colorBarFillTakesSecondColourAboveAlarm()
    {
        QFETCH(double, value);
        QFETCH(double, alarm);
        QFETCH(QColor, fill);
        QCOMPARE(ColorBarFillColor(value, alarm, kBlue, kRed), fill);
        // And the painted fill really has it, over a colour given directly.
        ProgressColor objBar;
        objBar.resize(300, 30);
        // Without the label box the fill can use the whole 300 pixels, and no text can cover the
        // pixel read below.
        objBar.setIsTextShow(false);
        objBar.setUsedColor2(kRed);
        objBar.setAlarmValue(alarm);
        objBar.setValue(value);
        // Green goes in last, after value and alarm, so a fill colour worked out earlier and
        // merely stored would be lost by the time of the checks.
        objBar.setBarColor(Qt::green);
        const QImage objImage = RenderWidget(&objBar);
        // Pixel x = 10 lies inside the fill in every row: the smallest value, 30 of 100, already
        // fills 90 of the 300 pixels.
        QVERIFY(ColorNear(objImage.pixelColor(10, 15), fill));
        QCOMPARE(objBar.getBarColor(), fill);
    }

    void colorBarHorizontalGeometry_data()
    {
        QTest::addColumn<double>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("step");
        QTest::addColumn<QRectF>("fill");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QList<double>>("separators");
        // Half of 200 pixels gives a fill of 100. The separators do not depend on the value: they
        // stand 20 apart from 25 to 205, across filled and empty parts alike.
        QTest::newRow("no text, step 20") << 0.0 << 50.0 << 20 << QRectF(0, 0, 100, 30) << QRectF()
                                          << QList<double>{25, 45, 65, 85, 105, 125, 145, 165, 185, 205};
        // Steps of zero or less switch the separators off, so the step must be checked before a
        // count is derived from it.
        QTest::newRow("step 0 draws none") << 0.0 << 50.0 << 0 << QRectF(0, 0, 100, 30) << QRectF() << QList<double>{};
        QTest::newRow("negative step none") << 0.0 << 50.0 << -5 << QRectF(0, 0, 100, 30) << QRectF() << QList<double>{};
        // A label of 40 pixels leaves 160 for the bar. At the minimum the fill has no width and
        // the box starts at 0.
        QTest::newRow("box at the left at 0") << 40.0 << 0.0 << 0 << QRectF(0, 0, 0, 30) << QRectF(0, 0, 40, 30)
                                              << QList<double>{};
        // At the maximum the fill takes all 160 pixels and the box covers 160 to 200, so the label
        // never leaves the widget.
        QTest::newRow("box ends at the edge at max") << 40.0 << 100.0 << 0 << QRectF(0, 0, 160, 30)
                                                     << QRectF(160, 0, 40, 30) << QList<double>{};
        // The geometry is limited to the range even where the label is not: 150 is drawn like 100,
        // though its label would read 150%.
        QTest::newRow("over the range is full") << 40.0 << 150.0 << 0 << QRectF(0, 0, 160, 30)
                                                << QRectF(160, 0, 40, 30) << QList<double>{};
        QTest::newRow("step wider than bar") << 0.0 << 50.0 << 300 << QRectF(0, 0, 100, 30) << QRectF()
                                             << QList<double>{};
    }
    void colorBarHorizontalGeometry()
    {
        QFETCH(double, text);
        QFETCH(double, value);
        QFETCH(int, step);
        QFETCH(QRectF, fill);
        QFETCH(QRectF, box);
        QFETCH(QList<double>, separators);
        const ColorBarLayout stLayout = HorizontalColorBar(200, 30, text, value, 0, 100, step);
        // The label's width is taken off the background first, and the fill is a share of what
        // remains. That is what leaves room for the box at the maximum.
        QCOMPARE(stLayout.objBackground, QRectF(0, 0, 200 - text, 30));
        QCOMPARE(stLayout.objFill, fill);
        QCOMPARE(stLayout.objLabelBox, box);
        QList<double> objXs;
        for (const QLineF &objLine : stLayout.objSeparators) {
            // Each separator is upright and stops one pixel short of the top and bottom edges,
            // from y = 1 to y = 29 in a height of 30.
            QCOMPARE(objLine.x1(), objLine.x2());
            QCOMPARE(objLine.y1(), 1.0);
            QCOMPARE(objLine.y2(), 29.0);
            objXs << objLine.x1();
        }
        QCOMPARE(objXs, separators);
    }

    void colorBarVerticalGeometry()
    {
        // 40 x 200 with a 20 px label: the fill rises from the bottom, the
        // box sits on it, the separators count from below the bottom edge.
        const ColorBarLayout stLayout = VerticalColorBar(40, 200, 20, 50, 0, 100, 45);
        // The label's 20 pixels come off the top, which leaves a bar of 180 from y = 20 to y =
        // 200.
        QCOMPARE(stLayout.objBackground, QRectF(0, 20, 40, 180));
        // Half of 180 is 90, measured up from the bottom: the fill starts at 200 - 90 = 110. The
        // box ends there, so its top is 110 - 20 = 90.
        QCOMPARE(stLayout.objFill, QRectF(0, 110, 40, 90));
        QCOMPARE(stLayout.objLabelBox, QRectF(0, 90, 40, 20));
        // n = int(180 / 45 - 1) = 3, d = 60: at 260, int(200 - 60) + 60, int(140 - 60) + 60.
        QList<double> objYs;
        for (const QLineF &objLine : stLayout.objSeparators)
            objYs << objLine.y1();
        QCOMPARE(objYs, (QList<double>{260, 200, 140}));
        // The line count divides by the step, so a step of 0 has to be caught before it, as in the
        // horizontal layout.
        QVERIFY(VerticalColorBar(40, 200, 0, 50, 0, 100, 0).objSeparators.isEmpty());
    }

    void colorBarValueRules_data()
    {
        // The rows build on a fresh bar, which holds 30 in a range of 0 to 100. That is why an
        // ignored input is expected to leave 30 and the label 30%.
        QTest::addColumn<bool>("limit");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<QString>("label");
        QTest::newRow("limit clamps below") << true << -5.0 << 0.0 << 1 << "0%";
        QTest::newRow("limit clamps above") << true << 150.0 << 100.0 << 1 << "100%";
        QTest::newRow("limit off keeps 150") << false << 150.0 << 150.0 << 1 << "150%";
        // Setting the value already held still sends the signal. The battery behaves differently:
        // it stays quiet when the new value is the one shown.
        QTest::newRow("same value emits again") << true << 30.0 << 30.0 << 1 << "30%";
        QTest::newRow("NaN ignored") << true << kNaN << 30.0 << 0 << "30%";
        // Finiteness is checked apart from clamping, so infinity is refused even with the limit
        // off, where 150 would be kept.
        QTest::newRow("infinity ignored, limit off") << false << kInf << 30.0 << 0 << "30%";
        QTest::newRow("minus infinity ignored") << true << -kInf << 30.0 << 0 << "30%";
    }
    void colorBarValueRules()
    {
        QFETCH(bool, limit);
        QFETCH(double, input);
        QFETCH(double, stored);
        QFETCH(int, emitted);
        QFETCH(QString, label);
        ProgressColor objBar;
        objBar.setLimitData(limit);
        // The spy is attached after the limit is set, so it counts only what setValue sends.
        QSignalSpy objSpy(&objBar, &ProgressColor::valueChanged);
        objBar.setValue(input);
        QCOMPARE(objBar.getValue(), stored);
        QCOMPARE(objSpy.count(), emitted);
        // The signal must carry the stored value, not the input: 150 under the limit arrives as
        // 100. Rows without a signal have no entry to read.
        if (emitted > 0)
            QCOMPARE(objSpy.last().at(0).toDouble(), stored);
        QCOMPARE(objBar.labelText(), label);
    }

    void colorBarRangeRules_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("expectMin");
        QTest::addColumn<double>("expectMax");
        QTest::addColumn<double>("expectValue");
        QTest::addColumn<int>("emitted");
        // The new range holds the value too: 30 lies under the new minimum of 40, becomes 40, and
        // the change is signalled once.
        QTest::newRow("min above value pulls it up") << true << 40.0 << 100.0 << 40.0 << 100.0 << 40.0 << 1;
        QTest::newRow("max below value pulls it down") << true << 0.0 << 20.0 << 0.0 << 20.0 << 20.0 << 1;
        // With the limit off the value may lie outside the range: 30 stays although the minimum is
        // now 40, and nothing is signalled.
        QTest::newRow("limit off leaves the value") << false << 40.0 << 100.0 << 40.0 << 100.0 << 30.0 << 0;
        QTest::newRow("reversed range ignored") << true << 50.0 << 40.0 << 0.0 << 100.0 << 30.0 << 0;
        // Equal ends are refused like reversed ones, since a position in the range is a share of
        // max - min and that would be zero.
        QTest::newRow("empty range ignored") << true << 50.0 << 50.0 << 0.0 << 100.0 << 30.0 << 0;
        // A refused range is refused as a whole: the finite end of 10 is not taken over either,
        // and both old ends stay.
        QTest::newRow("NaN end ignored") << true << kNaN << 10.0 << 0.0 << 100.0 << 30.0 << 0;
        QTest::newRow("infinite end ignored") << true << 0.0 << kInf << 0.0 << 100.0 << 30.0 << 0;
    }
    void colorBarRangeRules()
    {
        QFETCH(bool, limit);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, expectMin);
        QFETCH(double, expectMax);
        QFETCH(double, expectValue);
        QFETCH(int, emitted);
        ProgressColor objBar;
        objBar.setLimitData(limit);
        QSignalSpy objSpy(&objBar, &ProgressColor::valueChanged);
        objBar.setRange(min, max);
        QCOMPARE(objBar.getMinValue(), expectMin);
        QCOMPARE(objBar.getMaxValue(), expectMax);
        QCOMPARE(objBar.getValue(), expectValue);
        QCOMPARE(objSpy.count(), emitted);
    }

    void colorBarRefusesPrecisionOutsideZeroToThree()
    {
        ProgressColor objBar;
        // Setting 3 first makes the refusals visible: had 4 or -1 been stored or clamped to 0, the
        // last check would not read 3.
        objBar.setPrecision(3);
        objBar.setPrecision(4);
        objBar.setPrecision(-1);
        QCOMPARE(objBar.getPrecision(), 3);
    }

    void colorBarLabelBoxTravelsWithFill()
    {
        // The painted box: at the maximum its end is the widget's right edge.
        ProgressColor objBar;
        objBar.resize(300, 30);
        objBar.setValue(100);
        const ColorBarLayout stLayout = objBar.currentLayout();
        // The box width follows the font, so only a lower bound is checked here; the positions
        // below are exact whatever the width is.
        QVERIFY(stLayout.objLabelBox.width() > 10);
        QCOMPARE(stLayout.objLabelBox.right(), 300.0);
        objBar.setValue(0);
        QCOMPARE(objBar.currentLayout().objLabelBox.left(), 0.0);
        objBar.setIsTextShow(false);
        QCOMPARE(objBar.currentLayout().objBackground, QRectF(0, 0, 300, 30));
        // Hiding the text must drop the box and also return its width to the bar, which then spans
        // the full 300 pixels again.
        QVERIFY(objBar.currentLayout().objLabelBox.isNull());
    }

    // ---- round percent progress ----

    void roundTextReadsValueOrPercent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("defaults 0%") << 0.0 << 0.0 << 100.0 << true << 1 << "0%";
        QTest::newRow("25 of 100") << 25.0 << 0.0 << 100.0 << true << 1 << "25%";
        // In percent mode the precision is ignored: with a precision of 1 the text still has six
        // significant digits, and 25 of 100 reads 25% with no decimal.
        QTest::newRow("1 of 0..3") << 1.0 << 0.0 << 3.0 << true << 1 << "33.3333%";
        QTest::newRow("150 unclamped") << 150.0 << 0.0 << 100.0 << true << 1 << "150%";
        QTest::newRow("value with decimals") << 25.0 << 0.0 << 100.0 << false << 1 << "25.0";
        // In value mode the precision sets the decimals, and the number is rounded, not cut: 2.75
        // with none reads 3.
        QTest::newRow("value no decimals") << 2.75 << 0.0 << 10.0 << false << 0 << "3";
    }
    void roundTextReadsValueOrPercent()
    {
        QFETCH(double, value);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, percent);
        QFETCH(int, precision);
        QFETCH(QString, text);
        QCOMPARE(RoundProgressText(value, min, max, percent, precision), text);
    }

    void roundArcAngleAndDisc_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("clockWise");
        QTest::addColumn<double>("angle");
        // A quarter of the range is a quarter of 360 degrees. The direction only sets the sign, so
        // counter-clockwise gives -90.
        QTest::newRow("quarter clockwise") << 25.0 << true << 90.0;
        QTest::newRow("quarter counter-clockwise") << 25.0 << false << -90.0;
        QTest::newRow("full") << 100.0 << true << 360.0;
        QTest::newRow("empty") << 0.0 << true << 0.0;
    }
    void roundArcAngleAndDisc()
    {
        QFETCH(double, shown);
        QFETCH(bool, clockWise);
        QFETCH(double, angle);
        QCOMPARE(RoundProgressAngle(shown, 0, 100, clockWise), angle);
    }

    void roundDiscRadiusShrinksInsideTheArc_data()
    {
        QTest::addColumn<bool>("borderOut");
        QTest::addColumn<bool>("arcOnly");
        QTest::addColumn<bool>("arcWithFill");
        QTest::addColumn<int>("radius");
        QTest::newRow("plain") << false << true << false << 99;
        // Starting from 99, with a border of 10, an arc alone costs 15 units and an arc around a
        // fill costs 20, which gives 84 and 79. Without the border out the disc keeps 99.
        QTest::newRow("arc, border out") << true << true << false << 84;
        QTest::newRow("arc and fill, border out") << true << false << true << 79;
        // Neither arc flag is set, so there is no arc to make room for and the border setting has
        // no effect.
        QTest::newRow("polo ignores border out") << true << false << false << 99;
    }
    void roundDiscRadiusShrinksInsideTheArc()
    {
        QFETCH(bool, borderOut);
        QFETCH(bool, arcOnly);
        QFETCH(bool, arcWithFill);
        QFETCH(int, radius);
        QCOMPARE(RoundProgressDiscRadius(borderOut, arcOnly, arcWithFill, 10), radius);
    }

    // The centre text at the styles' free radii (arc 84, fill 89, fill inside
    // an arc 79 with the default border of 10): its glyphs keep a fifth of
    // the radius off the rim, a short text keeps the 60-pixel size.
    void roundCentreTextKeepsOffTheRim_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("smaller");
        // The style column holds int, and Qt Test checks the type of each streamed value, so enum
        // values have to be converted before they enter a row.
        const int nArcPolo = ProgressPercent::PercentStyle_Arc_Polo;
        QTest::newRow("chip 60") << nArcPolo << 60.0 << false << 0 << false;
        QTest::newRow("chip 100.0") << nArcPolo << 100.0 << false << 1 << true;
        QTest::newRow("chip -12.5") << nArcPolo << -12.5 << false << 1 << true;
        QTest::newRow("chip 1234.567") << nArcPolo << 1234.567 << false << 3 << true;
        // The precision of 0 does not shorten this text, since percent mode ignores it. It stays
        // long and needs a smaller font.
        QTest::newRow("arc 33.3333%") << int(ProgressPercent::PercentStyle_Arc) << 100.0 / 3 << true << 0 << true;
        QTest::newRow("arc 25%") << int(ProgressPercent::PercentStyle_Arc) << 25.0 << true << 0 << false;
        QTest::newRow("polo 100%") << int(ProgressPercent::PercentStyle_Polo) << 100.0 << true << 0 << true;
        QTest::newRow("wave 5%") << int(ProgressPercent::PercentStyle_Wave) << 5.0 << true << 0 << false;
    }
    void roundCentreTextKeepsOffTheRim()
    {
        QFETCH(int, style);
        QFETCH(double, value);
        QFETCH(bool, percent);
        QFETCH(int, precision);
        QFETCH(bool, smaller);
        ProgressPercent objRound;
        // Needed before setValue: with clamping on, -12.5 and 1234.567 would be stored as 0 and
        // 100, and the long texts would never be measured.
        objRound.setLimitData(false);
        objRound.setPercentStyle(ProgressPercent::PercentStyle(style));
        objRound.setShowPercent(percent);
        objRound.setPrecision(precision);
        objRound.setValue(value);
        const int nPixels = objRound.centreTextPixels();
        // 60 pixels is the size a short text keeps; the flag says whether this text had to shrink
        // below it.
        QCOMPARE(nPixels < 60, smaller);
        // The text is measured again here with the size the widget chose, so the check does not
        // lean on the widget's own fitting.
        QFont objFont;
        objFont.setPixelSize(nPixels);
        const QFontMetricsF objMetrics(objFont);
        const QString strText = objRound.centreText();
        // Where drawText centres the line in the 198-unit square, and the glyphs on its baseline.
        const QRectF objLine = objMetrics.boundingRect(QRectF(-99, -99, 198, 198), Qt::AlignCenter, strText);
        // tightBoundingRect is relative to the baseline, with y negative above it. Moving it by
        // the line's left edge and by its top plus the ascent puts the glyphs into the square
        // centred on (0, 0).
        const QRectF objGlyphs =
            objMetrics.tightBoundingRect(strText).translated(objLine.left(), objLine.top() + objMetrics.ascent());
        const double fRim = RoundProgressTextRadius(style, 10);
        // The point of a rectangle farthest from the centre is one of its corners, so four
        // distances are enough to show that all of the text lies inside the circle.
        for (const QPointF &objCorner : {objGlyphs.topLeft(), objGlyphs.topRight(), objGlyphs.bottomLeft(),
                                         objGlyphs.bottomRight()}) {
            // A fifth off the rim would be 0.80; the extra 0.02 is tolerance. For the arc style,
            // with its rim at 84, the corners may lie up to 68.88 units from the centre.
            QVERIFY2(std::hypot(objCorner.x(), objCorner.y()) <= 0.82 * fRim,
                     qPrintable(QString("%1 at %2 px: corner %3,%4 against the rim at %5")
                                    .arg(strText)
                                    .arg(nPixels)
                                    .arg(objCorner.x())
                                    .arg(objCorner.y())
                                    .arg(fRim)));
        }
    }

    void roundLevelFillRisesFromTheBottom_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("empty at min") << 0.0 << QRectF(-80, 80, 160, 0);
        // For r = 80 the height is the share of 2r, here 80 of 160, and the top is r minus that
        // height, 0. The width stays at 160, since the rectangle is not cut to the disc here.
        QTest::newRow("half") << 50.0 << QRectF(-80, 0, 160, 80);
        QTest::newRow("whole disc at max") << 100.0 << QRectF(-80, -80, 160, 160);
    }
    void roundLevelFillRisesFromTheBottom()
    {
        QFETCH(double, shown);
        QFETCH(QRectF, rect);
        QCOMPARE(RoundProgressLevelRect(80, shown, 0, 100), rect);
    }

    void roundWavesFlatAtTheEndsAndInvertedByNegativeHeight_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("expectTop");
        QTest::addColumn<double>("expectBottom");
        // r = 89: flat at r when empty, at -r when full; a wave of A = 0.08 r
        // around the half level otherwise.
        QTest::newRow("empty is flat at r") << 0.0 << 0.08 << 89.0 << 89.0;
        // Being empty or full overrides the wave height of 0.08: the surface is a straight line at
        // the disc's bottom or top. The y axis points down, so empty is +89.
        QTest::newRow("full is flat at -r") << 100.0 << 0.08 << -89.0 << -89.0;
        // The half level lies at y = 0 and the wave height is 0.08 * 89 = 7.12, so the surface
        // swings between -7.12 and 7.12.
        QTest::newRow("half waves") << 50.0 << 0.08 << -7.12 << 7.12;
        QTest::newRow("no height is flat") << 50.0 << 0.0 << 0.0 << 0.0;
    }
    void roundWavesFlatAtTheEndsAndInvertedByNegativeHeight()
    {
        QFETCH(double, shown);
        QFETCH(double, height);
        QFETCH(double, expectTop);
        QFETCH(double, expectBottom);
        const WavePaths stWaves = RoundProgressWaves(89, shown, 0, 100, height, 2.0, 0.0);
        // Between the start and the closing corner at (r, r): the surface.
        QVERIFY(stWaves.objBack.elementCount() >= 2 * 89);
        // Both start values lie far outside the disc, so the first surface point replaces them.
        double fTop = 1e9, fBottom = -1e9;
        for (int i = 1; i < stWaves.objBack.elementCount() - 1; ++i) {
            fTop = qMin(fTop, stWaves.objBack.elementAt(i).y);
            fBottom = qMax(fBottom, stWaves.objBack.elementAt(i).y);
        }
        QVERIFY(qAbs(fTop - expectTop) < 0.01);
        QVERIFY(qAbs(fBottom - expectBottom) < 0.01);
    }

    void roundNegativeWaterHeightInvertsTheWave()
    {
        const WavePaths stUp = RoundProgressWaves(89, 50, 0, 100, 0.05, 2.0, 0.0);
        const WavePaths stDown = RoundProgressWaves(89, 50, 0, 100, -0.05, 2.0, 0.0);
        // At half level the surface swings around y = 0, so heights of opposite sign mirror each
        // other and each pair of y values adds up to zero. At another level the sum would be twice
        // that level.
        for (int i = 1; i < stUp.objBack.elementCount() - 1; ++i)
            QVERIFY(qAbs(stUp.objBack.elementAt(i).y + stDown.objBack.elementAt(i).y) < 1e-9);
    }

    void roundWavePhaseWrapsPastHalfRadius_data()
    {
        QTest::addColumn<double>("phase");
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("next");
        QTest::newRow("advances") << 0.0 << 89 << 0.6;
        // Each step adds 0.6. 43.4 becomes 44.0, which is still kept, as the wrap comes only past
        // the half.
        QTest::newRow("reaches half") << 43.4 << 89 << 44.0;
        // 43.5 would become 44.1. That wraps although 89 / 2 is 44.5, so the half is the whole
        // number 44; the phase restarts at 0 and drops the excess.
        QTest::newRow("past half wraps") << 43.5 << 89 << 0.0;
    }
    void roundWavePhaseWrapsPastHalfRadius()
    {
        QFETCH(double, phase);
        QFETCH(int, radius);
        QFETCH(double, next);
        QVERIFY(qAbs(NextWavePhase(phase, radius) - next) < 1e-9);
    }

    void roundWaveTimerRunsOnlyInsideTheRange_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("running");
        QTest::newRow("wave inside") << int(ProgressPercent::PercentStyle_Wave) << 50.0 << true;
        QTest::newRow("arc-wave inside") << int(ProgressPercent::PercentStyle_Arc_Wave) << 0.5 << true;
        QTest::newRow("wave at min") << int(ProgressPercent::PercentStyle_Wave) << 0.0 << false;
        // Both ends count as outside: a full or empty disc has a flat surface, so there is nothing
        // to animate.
        QTest::newRow("wave at max") << int(ProgressPercent::PercentStyle_Wave) << 100.0 << false;
        QTest::newRow("wave clamped to max") << int(ProgressPercent::PercentStyle_Wave) << 180.0 << false;
        QTest::newRow("arc never") << int(ProgressPercent::PercentStyle_Arc) << 50.0 << false;
        QTest::newRow("polo never") << int(ProgressPercent::PercentStyle_Arc_Polo) << 50.0 << false;
    }
    void roundWaveTimerRunsOnlyInsideTheRange()
    {
        QFETCH(int, style);
        QFETCH(double, value);
        QFETCH(bool, running);
        ProgressPercent objRound;
        // The value of 50 lets a wave style start its timer on the switch. The last setValue then
        // has to stop it in the rows that expect no running timer.
        objRound.setValue(50);
        objRound.setPercentStyle(ProgressPercent::PercentStyle(style));
        objRound.setValue(value);
        QCOMPARE(objRound.isWaveRunning(), running);
    }

    void roundStyleSwitchStartsButNeverStopsTheWaves()
    {
        ProgressPercent objRound;
        // Switching to a wave style starts the timer even at the minimum, where setValue would
        // stop it.
        objRound.setValue(0);
        objRound.setPercentStyle(ProgressPercent::PercentStyle_Wave);
        QVERIFY(objRound.isWaveRunning());
        objRound.setPercentStyle(ProgressPercent::PercentStyle_Arc);
        // Leaving the wave style does not stop the timer; it runs on until the next setValue.
        QVERIFY(objRound.isWaveRunning());
        objRound.setValue(20);
        // 20 lies inside the range, so it is the arc style and not the value that makes setValue
        // stop the timer here.
        QVERIFY(!objRound.isWaveRunning());
    }

    void roundEveryWavePaintMovesThePhase()
    {
        ProgressPercent objRound;
        objRound.resize(200, 200);
        objRound.setPercentStyle(ProgressPercent::PercentStyle_Wave);
        objRound.setValue(40);
        RenderWidget(&objRound);
        const double fFirst = objRound.wavePhase();
        RenderWidget(&objRound);
        // The difference is checked, so the phase at the start does not matter. One rendering must
        // mean one paint: a second paint in the same call would move the phase by 1.2.
        QVERIFY(qAbs(objRound.wavePhase() - fFirst - 0.6) < 1e-9);
    }

    void roundValueRules_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<QString>("text");
        // A fresh display holds 0 in a range of 0 to 100 and shows percent; the rows with ignored
        // input expect exactly that state back.
        QTest::newRow("limit off 150") << false << 150.0 << 150.0 << 1 << "150%";
        QTest::newRow("limit clamps 150") << true << 150.0 << 100.0 << 1 << "100%";
        QTest::newRow("same value emits") << true << 0.0 << 0.0 << 1 << "0%";
        QTest::newRow("NaN ignored") << false << kNaN << 0.0 << 0 << "0%";
        QTest::newRow("infinity ignored") << false << kInf << 0.0 << 0 << "0%";
    }
    void roundValueRules()
    {
        QFETCH(bool, limit);
        QFETCH(double, input);
        QFETCH(double, stored);
        QFETCH(int, emitted);
        QFETCH(QString, text);
        ProgressPercent objRound;
        objRound.setLimitData(limit);
        QSignalSpy objSpy(&objRound, &ProgressPercent::valueChanged);
        objRound.setValue(input);
        QCOMPARE(objRound.getValue(), stored);
        QCOMPARE(objSpy.count(), emitted);
        QCOMPARE(objRound.centreText(), text);
    }

    void roundSetterGuards_data()
    {
        QTest::addColumn<double>("waterHeight");
        QTest::addColumn<double>("expectHeight");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("expectPrecision");
        // The ignored inputs leave the defaults, 0.08 for the wave height and 1 for the precision.
        // With 0.1 accepted in the next row, the height's upper limit lies between 0.1 and 0.2.
        QTest::newRow("0.2 ignored, 4 ignored") << 0.2 << 0.08 << 4 << 1;
        QTest::newRow("0.1 accepted, 3 accepted") << 0.1 << 0.1 << 3 << 3;
        QTest::newRow("negative height inverts, 0 accepted") << -0.05 << -0.05 << 0 << 0;
        QTest::newRow("NaN ignored, -1 ignored") << kNaN << 0.08 << -1 << 1;
    }
    void roundSetterGuards()
    {
        QFETCH(double, waterHeight);
        QFETCH(double, expectHeight);
        QFETCH(int, precision);
        QFETCH(int, expectPrecision);
        ProgressPercent objRound;
        objRound.setWaterHeight(waterHeight);
        objRound.setPrecision(precision);
        QCOMPARE(objRound.getWaterHeight(), expectHeight);
        QCOMPARE(objRound.getPrecision(), expectPrecision);
    }

    void roundAlarmSwitchesTheUsedColour_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("used");
        // The test never sets an alarm, so these rows fix the default of 80 and the strict
        // comparison: 80 itself keeps the first colour.
        QTest::newRow("80 keeps colour 1") << 80.0 << kBlue;
        QTest::newRow("80.5 takes colour 2") << 80.5 << kRed;
    }
    void roundAlarmSwitchesTheUsedColour()
    {
        QFETCH(double, value);
        QFETCH(QColor, used);
        ProgressPercent objRound;
        objRound.resize(200, 200);
        objRound.setUsedColor2(kRed);
        objRound.setPercentStyle(ProgressPercent::PercentStyle_Polo);
        objRound.setValue(value);
        const QImage objImage = RenderWidget(&objRound);
        QCOMPARE(objRound.getUsedColor(), used);
        // Low in the disc, below the text: the level fill.
        QVERIFY(ColorNear(objImage.pixelColor(100, 170), used));
    }

    // ---- battery ----

    void batteryStepTowardsTheTarget_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("falling");
        QTest::addColumn<double>("next");
        QTest::addColumn<bool>("done");
        QTest::newRow("rising") << 10.0 << 20.0 << 0.5 << false << 10.5 << false;
        QTest::newRow("rising reaches") << 19.5 << 20.0 << 0.5 << false << 20.0 << true;
        // 19.8 + 0.5 would pass the target, so the step lands on exactly 20 and reports done.
        // Without this the shown value would end beside the target.
        QTest::newRow("rising overshoot settles") << 19.8 << 20.0 << 0.5 << false << 20.0 << true;
        QTest::newRow("falling") << 20.0 << 10.0 << 2.0 << true << 18.0 << false;
        // Falling works the same way downwards: 11 - 2 is 9, under the target, so it settles at
        // 10. The direction is passed in and not derived from the two values.
        QTest::newRow("falling reaches") << 11.0 << 10.0 << 2.0 << true << 10.0 << true;
    }
    void batteryStepTowardsTheTarget()
    {
        QFETCH(double, shown);
        QFETCH(double, target);
        QFETCH(double, step);
        QFETCH(bool, falling);
        QFETCH(double, next);
        QFETCH(bool, done);
        const BatteryStep stStep = NextBatteryStep(shown, target, step, falling);
        QCOMPARE(stStep.fShown, next);
        QCOMPARE(stStep.bDone, done);
    }

    void batteryFillSpansTheUsableLength_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRectF>("fill");
        // 150 x 80, border 5, range 20..120: outline (5,5)-(140,75),
        // margin 4, usable 127 px.
        QTest::newRow("minimum shows none") << 20.0 << 20.0 << QRectF();
        // The share is (70 - 20) / 100, so the fill is 63.5 of the 127 pixels and ends at 9 + 63.5
        // = 72.5.
        QTest::newRow("half") << 70.0 << 70.0 << QRectF(QPointF(9, 9), QPointF(72.5, 71));
        QTest::newRow("full") << 120.0 << 120.0 << QRectF(QPointF(9, 9), QPointF(136, 71));
        // The target decides whether a fill exists at all, the shown value only its length. With
        // the target at the minimum the fill goes at once, although 60 is still shown.
        QTest::newRow("target min hides an animating fill") << 60.0 << 20.0 << QRectF();
    }
    void batteryFillSpansTheUsableLength()
    {
        QFETCH(double, shown);
        QFETCH(double, value);
        QFETCH(QRectF, fill);
        const BatteryLayout stLayout = ComputeBatteryLayout(150, 80, 5, shown, value, 20, 120);
        // Outline and head depend on size and border only, so all rows expect the same two
        // rectangles. The head takes the last 10 pixels and is centred on the height: 26 to 54
        // around 40.
        QCOMPARE(stLayout.objOutline, QRectF(QPointF(5, 5), QPointF(140, 75)));
        QCOMPARE(stLayout.objFill, fill);
        QCOMPARE(stLayout.objHead, QRectF(QPointF(140, 26), QPointF(150, 54)));
    }

    void batteryAlarmGradientAtOrBelowAlarm_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("below") << 10.0 << true;
        // Here the alarm is for low values and includes the limit itself, the reverse of the bar
        // and the round display, which change colour only above theirs.
        QTest::newRow("at") << 30.0 << true;
        QTest::newRow("above") << 30.5 << false;
    }
    void batteryAlarmGradientAtOrBelowAlarm()
    {
        QFETCH(double, shown);
        QFETCH(bool, alarm);
        QCOMPARE(BatteryShowsAlarm(30, shown), alarm);
    }

    void batteryTakesTwoHundredTicksToFull()
    {
        Battery objBattery;
        QSignalSpy objSpy(&objBattery, &Battery::valueChanged);
        objBattery.setValue(100.0);
        QVERIFY(objBattery.isAnimating());
        // The default step is 0.5, so 0 to 100 takes 200 ticks. 0.5 is exact in binary, so the sum
        // neither drifts nor needs an extra tick.
        QCOMPARE(RunBatteryToRest(&objBattery), 200);
        QCOMPARE(objBattery.getShownValue(), 100.0);
        // The signal reports the new target once, when it is set; the 200 ticks that move the
        // shown value send none.
        QCOMPARE(objSpy.count(), 1);
        QCOMPARE(objSpy.at(0).at(0).toDouble(), 100.0);
    }

    void batteryPaintsAlarmGradientWhileShownIsLow()
    {
        Battery objBattery;
        objBattery.resize(150, 80);
        objBattery.setValue(100.0);
        for (int i = 0; i < 60; ++i) // shown 30: still the alarm gradient
            QMetaObject::invokeMethod(&objBattery, "updateValue");
        QCOMPARE(objBattery.getShownValue(), 30.0);
        // Near the left end, so that a fill of only 30 percent already covers the pixel.
        QColor objPixel = RenderWidget(&objBattery).pixelColor(20, 40);
        QVERIFY(objPixel.red() > objPixel.green());
        // One more tick shows 30.5, just above the default alarm of 30, and the gradient must
        // change although the target was 100 all along.
        QMetaObject::invokeMethod(&objBattery, "updateValue");
        objPixel = RenderWidget(&objBattery).pixelColor(20, 40);
        QVERIFY(objPixel.green() > objPixel.red());
    }

    void batteryValueRules_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("emitted");
        QTest::newRow("above range animates to max") << 150.0 << 100.0 << 1;
        // -20 is clamped to 0, which the battery already shows, so nothing starts and nothing is
        // signalled.
        QTest::newRow("below range stays at min") << -20.0 << 0.0 << 0;
        QTest::newRow("NaN ignored") << kNaN << 0.0 << 0;
        QTest::newRow("infinity ignored") << kInf << 0.0 << 0;
    }
    void batteryValueRules()
    {
        QFETCH(double, input);
        QFETCH(double, stored);
        QFETCH(int, emitted);
        Battery objBattery;
        QSignalSpy objSpy(&objBattery, &Battery::valueChanged);
        objBattery.setValue(input);
        QCOMPARE(objBattery.getValue(), stored);
        QCOMPARE(objSpy.count(), emitted);
        if (emitted > 0)
            QCOMPARE(objSpy.at(0).at(0).toDouble(), stored);
        // Rows whose input was dropped do not animate, so this returns after no ticks and the
        // shown value must still be 0.
        RunBatteryToRest(&objBattery);
        QCOMPARE(objBattery.getShownValue(), stored);
    }

    void batteryValueEqualToShownStopsQuietly()
    {
        Battery objBattery;
        objBattery.setValue(10.0);
        // Four ticks of 0.5 stop at 2.0 on the way to 10, so value and shown value differ before
        // the next call.
        for (int i = 0; i < 4; ++i)
            QMetaObject::invokeMethod(&objBattery, "updateValue");
        QCOMPARE(objBattery.getShownValue(), 2.0);
        QSignalSpy objSpy(&objBattery, &Battery::valueChanged);
        objBattery.setValue(2.0);
        QCOMPARE(objSpy.count(), 0);
        QCOMPARE(objBattery.getValue(), 2.0);
        // The new target is stored although no signal was sent. The animation is still running and
        // needs one tick to find that it has arrived.
        QCOMPARE(RunBatteryToRest(&objBattery), 1);
        QCOMPARE(objBattery.getShownValue(), 2.0);
    }

    void batteryFallsAgainstTheShownValue()
    {
        Battery objBattery;
        objBattery.setValue(50.0);
        // Twenty ticks reach 10 of 50, so the next target arrives in mid-animation, and the
        // direction has to turn from rising to falling.
        for (int i = 0; i < 20; ++i)
            QMetaObject::invokeMethod(&objBattery, "updateValue");
        objBattery.setValue(5.0); // shown 10: falls from there
        RunBatteryToRest(&objBattery);
        QCOMPARE(objBattery.getShownValue(), 5.0);
    }

    void batteryRefusesStepsThatNeverArrive_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("expect");
        // A step of zero would never move the shown value and a negative one would move it away
        // from the target, so the default of 0.5 must stay.
        QTest::newRow("zero") << 0.0 << 0.5;
        QTest::newRow("negative") << -1.0 << 0.5;
        QTest::newRow("NaN") << kNaN << 0.5;
        QTest::newRow("infinity") << kInf << 0.5;
        QTest::newRow("below 1 is fine") << 0.25 << 0.25;
    }
    void batteryRefusesStepsThatNeverArrive()
    {
        QFETCH(double, step);
        QFETCH(double, expect);
        Battery objBattery;
        objBattery.setStep(step);
        QCOMPARE(objBattery.getStep(), expect);
        objBattery.setValue(1.0);
        // Fewer than 1000 ticks proves that the battery came to rest by itself, since the helper
        // gives up at 1000. With a step of 0.25 it needs 4 ticks to reach 1.
        QVERIFY(RunBatteryToRest(&objBattery) < 1000);
    }

    void batteryRangeRules()
    {
        Battery objBattery;
        objBattery.setRange(20.0, 120.0);
        // The value of 0 lies under the new minimum and is lifted to 20.
        QCOMPARE(objBattery.getValue(), 20.0);
        // Reversed ends are ignored, so 20 to 120 stays in force for the lines that follow.
        objBattery.setRange(50.0, 10.0);
        QCOMPARE(objBattery.getMinValue(), 20.0);
        objBattery.setValue(100.0);
        // Lowering the maximum under the value of 100 pulls the value down with it, to 60.
        objBattery.setMaxValue(60.0);
        QCOMPARE(objBattery.getValue(), 60.0);
        // 70 would lie above the current maximum of 60, so a single end is refused like a reversed
        // range and the minimum stays at 20.
        objBattery.setMinValue(70.0);
        QCOMPARE(objBattery.getMinValue(), 20.0);
    }

    // ---- zero sizes and screenshots ----

    void zeroSizedWidgetsPaintNothing()
    {
        ProgressColor objBar;
        ProgressPercent objRound;
        Battery objBattery;
        // This style has both an arc and waves, so one widget takes both kinds of geometry down to
        // tiny sizes.
        objRound.setPercentStyle(ProgressPercent::PercentStyle_Arc_Wave);
        objRound.setValue(50);
        // Each side is zero once. At 1 x 1 there is something to paint, but borders and margins
        // are larger than the widget.
        const QList<QSize> objSizes{QSize(0, 30), QSize(30, 0), QSize(1, 1)};
        for (const QSize &objSize : objSizes) {
            for (QWidget *pWidget : QList<QWidget *>{&objBar, &objRound, &objBattery}) {
                pWidget->resize(objSize);
                // Nothing is compared: the test passes when painting comes back at each of these
                // sizes.
                pWidget->grab();
            }
            // The upright bar has a layout of its own, so it is grabbed separately; the flag is
            // then reset for the next size.
            objBar.setVirtical(true);
            objBar.grab();
            objBar.setVirtical(false);
        }
    }

    void screenshots()
    {
        for (int nLanguage : {0, 1}) {
            // Declared before the widgets, so they are built under this language and, as locals
            // are destroyed in reverse order, are gone before the scope ends.
            LanguageScope objLanguage(nLanguage);
            ProgressColor objBar;
            objBar.resize(300, 30);
            objBar.setValue(45);
            objBar.setStep(20);
            ShootEnabledAndDisabled(&objBar, "progresscolor");
            objBar.setUsedColor2(QColor(220, 50, 50));
            objBar.setAlarmValue(50);
            // 72.5 lies above the alarm of 50, so this shot shows the second colour.
            objBar.setValue(72.5);
            objBar.setPrecision(1);
            ShootEnabledAndDisabled(&objBar, "progresscolor-alarm");
            ProgressColor objVertical;
            objVertical.resize(40, 200);
            objVertical.setVirtical(true);
            objVertical.setValue(60);
            objVertical.setStep(30);
            ShootEnabledAndDisabled(&objVertical, "progresscolor-vertical");
            ProgressColor objWait;
            objWait.setFixedSize(115, 15);
            objWait.setStyleSheet("background:transparent;");
            objWait.setBarColor("#87CEEB");
            objWait.setLineColor("#1E90FF");
            objWait.setIsTextShow(false);
            objWait.setValue(40);
            ShootEnabledAndDisabled(&objWait, "progresscolor-small");

            // The second entry ends the picture's name, so it has to differ for each style.
            const QList<QPair<ProgressPercent::PercentStyle, QString>> objStyles{
                {ProgressPercent::PercentStyle_Arc, "arc"},
                {ProgressPercent::PercentStyle_Polo, "polo"},
                {ProgressPercent::PercentStyle_Wave, "wave"},
                {ProgressPercent::PercentStyle_Arc_Polo, "arc-polo"},
                {ProgressPercent::PercentStyle_Arc_Wave, "arc-wave"}};
            for (const auto &objStyle : objStyles) {
                ProgressPercent objRound;
                objRound.resize(200, 200);
                objRound.setPercentStyle(objStyle.first);
                objRound.setShowFree(true);
                objRound.setShowSmallCircle(objStyle.first == ProgressPercent::PercentStyle_Arc);
                objRound.setValue(62);
                ShootEnabledAndDisabled(&objRound, "progresspercent-" + objStyle.second);
            }
            // One value for each case of the centre text: 60 keeps the full font size, while 100.0
            // and -12.5 have to shrink.
            for (double fValue : {60.0, 100.0, -12.5}) {
                ProgressPercent objChipSize;
                objChipSize.resize(200, 200);
                objChipSize.setCircleColor(QColor(70, 70, 70, 100));
                objChipSize.setPercentStyle(ProgressPercent::PercentStyle_Arc_Polo);
                objChipSize.setBorderOut(true);
                objChipSize.setShowPercent(false);
                objChipSize.setPrecision(fValue == 60.0 ? 0 : 1);
                // Has to come before setValue, or -12.5 would be clamped to 0 and the picture
                // would not match its name.
                objChipSize.setLimitData(false);
                objChipSize.setValue(fValue);
                // The value becomes part of the name and keeps the pictures apart: 60, 100 and
                // -12.5.
                ShootEnabledAndDisabled(&objChipSize, QString("progresspercent-chip-200x200-%1").arg(fValue));
            }
            ProgressPercent objChip;
            objChip.resize(120, 120);
            objChip.setCircleColor(QColor(70, 70, 70, 100));
            objChip.setPercentStyle(ProgressPercent::PercentStyle_Arc_Polo);
            objChip.setBorderOut(true);
            objChip.setShowPercent(false);
            objChip.setValue(33.3);
            ShootEnabledAndDisabled(&objChip, "progresspercent-chip");

            Battery objBattery;
            objBattery.resize(150, 80);
            objBattery.setValue(75.0);
            // The shot must wait until the animation has ended, or it would show the battery near
            // the start of its rise.
            RunBatteryToRest(&objBattery);
            ShootEnabledAndDisabled(&objBattery, "battery");
            // 20 lies under the default alarm of 30, so after falling from 75 the battery rests in
            // its alarm gradient.
            objBattery.setValue(20.0);
            RunBatteryToRest(&objBattery);
            ShootEnabledAndDisabled(&objBattery, "battery-alarm");
        }
    }
};

// Supplies main with the application object that widgets need. The class is declared in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(TstProgressWidgets)
#include "tst_progresswidgets.moc"

// Geometry and texts of the painted dials and buttons and the rules of the
// curve widget's tools, as tables of cases.

#include "support/languagescope.h"
#include "widgets/buttonlook.h"
#include "widgets/curverules.h"
#include "widgets/dialgeometry.h"
#include "widgets/dialtext.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QTest>

#include <climits>
#include <limits>

namespace {
// Checks the arithmetic and wording behind the painted widgets without painting one: dial arcs,
// pointer angles, ticks and labels, button boxes, fills and titles, and the curve tools' tips,
// cursor picking and interpolation. Most checks come as a pair of slots: one declares typed
// columns and fills rows, the other fetches one row, calls the free functions of the widget
// headers and compares. Two tables hold the results of those functions themselves, so there the
// call happens while the table is filled and the partner slot only compares. The class has no data
// members, so rows can be added without regard to their order.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// NaN and INF serve as inputs only, not as expected results: each row that uses them expects a
// finite number, a flag or a text.
const double INF = std::numeric_limits<double>::infinity();

using PointList = QVector<QPointF>;

// Adds the points one by one. The container sorts by key and appends a point whose key is not
// below the last one, so points given in ascending order keep their places even when two share a
// key. The equal-key rows of the reference line table depend on that order.
QCPGraphDataContainer MakeData(const PointList &objPoints)
{
    QCPGraphDataContainer objData;
    for (const QPointF &objPoint : objPoints)
        objData.add(QCPGraphData(objPoint.x(), objPoint.y()));
    return objData;
}
} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its table by name: the one ending
// in _data runs first, then the other once per row. Renaming one half alone breaks the pair.
// QFETCH names and types must match the columns, and a row's values must have the column's exact
// type, which is why whole numbers in double columns are written as 0.0.
class TstPaintedRules : public QObject
{
    Q_OBJECT

private slots:
    // Results are in Qt's arc unit, a sixteenth of a degree, with 0 at 3 o'clock and positive
    // angles running counter-clockwise. The scale itself starts at the bottom and runs clockwise,
    // so the Qt start is the arc's far end: 270 - startAngle - offset - sweep. For the dial ring
    // that is 270 - 45 - 0 - 270 = -45 degrees, times 16 = -720.
    void arcCoversItsShareOfTheScaleClockwiseFromTheMinimum_data()
    {
        QTest::addColumn<int>("startAngle");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("sweep");
        QTest::addColumn<int>("start16");
        QTest::addColumn<int>("span16");
        // The dial's ring: 270 degrees leaving 90 free at the bottom.
        QTest::newRow("dial ring") << 45 << 0.0 << 270.0 << -720 << 4320;
        // The speed gauge's three segments of a 260-degree scale, 25/50/25 %.
        QTest::newRow("speed first") << 50 << 0.0 << 65.0 << 2480 << 1040;
        // The offset is the sum of the sweeps before this segment. Start: 270 - 50 - 65 - 130 = 25
        // degrees = 400 sixteenths, and 400 + 2080 = 2480 is exactly where the first segment
        // starts, so the two meet without a gap.
        QTest::newRow("speed middle") << 50 << 65.0 << 130.0 << 400 << 2080;
        QTest::newRow("speed last") << 50 << 195.0 << 65.0 << -640 << 1040;
        // 224.97 degrees are 3599.52 sixteenths and 0.03 degrees are 0.48, so rounding to nearest
        // would give 3600 for the start instead of 3599.
        QTest::newRow("sixteenths truncated") << 45 << 0.0 << 0.03 << 3599 << 0;
    }
    void arcCoversItsShareOfTheScaleClockwiseFromTheMinimum()
    {
        QFETCH(int, startAngle);
        QFETCH(double, offset);
        QFETCH(double, sweep);
        QFETCH(int, start16);
        QFETCH(int, span16);
        const DIAL_ARC_S stArc = DialArc(startAngle, offset, sweep);
        QCOMPARE(stArc.nStart16, start16);
        QCOMPARE(stArc.nSpan16, span16);
    }

    // The angle is counted clockwise from straight down: 45 plus the value's share of the 270
    // degrees left between the two 45-degree gaps. For -10 in -20..20 the share is 10 / 40 = 0.25,
    // giving 45 + 67.5 = 112.5.
    void pointerTurnsByTheValuesShareOfTheSpan_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("angle");
        QTest::newRow("minimum points lower left") << 0.0 << 100.0 << 0.0 << 45.0;
        QTest::newRow("half points up") << 0.0 << 100.0 << 50.0 << 180.0;
        QTest::newRow("maximum points lower right") << 0.0 << 100.0 << 100.0 << 315.0;
        QTest::newRow("negative range") << -20.0 << 20.0 << -10.0 << 112.5;
        // Finite values are not clamped to the range: 45 + 1.005 * 270 = 316.35, a little past the
        // maximum at 315.
        QTest::newRow("overshoot of an animation step") << 0.0 << 100.0 << 100.5 << 316.35;
        QTest::newRow("not a number rests at minimum") << 0.0 << 100.0 << NaN << 45.0;
        QTest::newRow("infinite value rests at minimum") << 0.0 << 100.0 << INF << 45.0;
        QTest::newRow("empty range rests at minimum") << 5.0 << 5.0 << 5.0 << 45.0;
        // Both bounds are finite, but max - min is 2e308 and becomes infinite in a double.
        // Checking the bounds alone would not catch this; the span has to be checked as well.
        QTest::newRow("range overflowing a double") << -1e308 << 1e308 << 0.0 << 45.0;
    }
    void pointerTurnsByTheValuesShareOfTheSpan()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(double, angle);
        QCOMPARE(DialPointerAngle(45, 45, min, max, value), angle);
    }

    // The count is major times minor. A factor of zero or below gives 0, so a loop over the ticks
    // has nothing to do.
    void scaleTickCountIsBounded_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("ticks");
        QTest::newRow("dial defaults") << 10 << 5 << 50;
        QTest::newRow("speed defaults") << 8 << 1 << 8;
        QTest::newRow("zero major") << 0 << 5 << 0;
        QTest::newRow("negative minor") << 5 << -1 << 0;
        // The product is 10,000,000,000, beyond a 32-bit int, so the limit has to be applied
        // without first multiplying in int.
        QTest::newRow("product past int") << 100000 << 100000 << DIAL_MAX_TICKS;
    }
    void scaleTickCountIsBounded()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, ticks);
        QCOMPARE(DialTickCount(major, minor), ticks);
    }

    // Index 0 is the minimum and index 10 the maximum, so ten major steps carry eleven labels.
    // Points are relative to the dial's centre with y growing downwards.
    void scaleLabelsSitOnTheirCircle_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("labelValue");
        QTest::addColumn<QPointF>("at");
        // Dial defaults (45/45, 10 majors, 0..100), radius 90, a text 10 wide and 12 high.
        QTest::newRow("first at lower left") << 0 << 0.0 << QPointF(-68, 66);
        // cos 90 degrees is a hair above 0, so -5 truncates to -4.
        QTest::newRow("middle at the top") << 5 << 50.0 << QPointF(-4, -87);
        // Traced: 90 * cos 45 = 63.64. Half the text width is taken off x, 58.64, and a quarter of
        // its height is added to y, 66.64; both are then truncated to 58 and 66.
        QTest::newRow("last at lower right") << 10 << 100.0 << QPointF(58, 66);
    }
    void scaleLabelsSitOnTheirCircle()
    {
        QFETCH(int, index);
        QFETCH(double, labelValue);
        QFETCH(QPointF, at);
        QCOMPARE(DialLabelValue(0, 100, 10, index), labelValue);
        QCOMPARE(DialLabelPoint(45, 45, 10, index, 90, 10, 12), at);
    }

    // A range is valid only when both bounds are finite and min is strictly below max, so a span
    // of zero is refused too.
    void rangeAndValueRules_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ordinary") << 0.0 << 100.0 << true;
        QTest::newRow("min equal max") << 5.0 << 5.0 << false;
        QTest::newRow("min above max") << 100.0 << 0.0 << false;
        QTest::newRow("not a number") << NaN << 1.0 << false;
        QTest::newRow("infinite bound") << -INF << 0.0 << false;
    }
    void rangeAndValueRules()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, valid);
        QCOMPARE(DialRangeValid(min, max), valid);
    }

    // Converting a double outside int's range, or a NaN, to int is undefined in C++. The function
    // must therefore test for these before the cast; it yields the nearest int limit, or 0 for
    // NaN.
    void valuesTruncateTowardZeroWithinInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("truncated");
        QTest::newRow("12.7") << 12.7 << 12;
        QTest::newRow("-12.7") << -12.7 << -12;
        QTest::newRow("42.9") << 42.9 << 42;
        QTest::newRow("past int") << 1e20 << INT_MAX;
        QTest::newRow("below int") << -1e20 << INT_MIN;
        QTest::newRow("not a number") << NaN << 0;
    }
    void valuesTruncateTowardZeroWithinInt()
    {
        QFETCH(double, value);
        QFETCH(int, truncated);
        QCOMPARE(DialTruncToInt(value), truncated);
    }

    // Shares that add up to 100 are kept; the row with 60 + 50 + 25 = 135 gets 25/50/25 as a whole
    // rather than being scaled down. The bands are then worked out from the resulting shares, not
    // from the ones passed in.
    void ringSharesAndTickBands_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("mid");
        QTest::addColumn<int>("end");
        QTest::addColumn<QVector<int>>("shares");
        QTest::addColumn<QVector<int>>("bands");
        // Bands of major ticks 0..9 on 8 steps.
        QTest::newRow("defaults: three ticks each")
            << 25 << 50 << 25 << QVector<int>{25, 50, 25} << QVector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, -1};
        QTest::newRow("sum 135 falls back")
            << 60 << 50 << 25 << QVector<int>{25, 50, 25} << QVector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, -1};
        // On 8 steps tick j stands at j * 12.5 %. Tick 4 at 50 % lies on the first border and
        // still counts to band 0, while tick 6 at 75 % lies on the second border and already
        // counts to band 2. That leaves only tick 5, at 62.5 %, in band 1.
        QTest::newRow("sum 100 kept")
            << 50 << 25 << 25 << QVector<int>{50, 25, 25} << QVector<int>{0, 0, 0, 0, 0, 1, 2, 2, 2, -1};
    }
    void ringSharesAndTickBands()
    {
        QFETCH(int, start);
        QFETCH(int, mid);
        QFETCH(int, end);
        QFETCH(QVector<int>, shares);
        QFETCH(QVector<int>, bands);
        const DIAL_RING_SHARES_S stShares = DialNormalisedShares({start, mid, end});
        // The extra parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces.
        QCOMPARE((QVector<int>{stShares.nStart, stShares.nMid, stShares.nEnd}), shares);
        QVector<int> objBands;
        // The loop runs one tick past the 8 steps on purpose: ticks 0 to 8 are the nine real ones,
        // and tick 9 must give -1.
        for (int j = 0; j < bands.size(); ++j)
            objBands << DialRingBandOfTick(stShares, 8, j);
        QCOMPARE(objBands, bands);
    }

    // The null position passed in is 90 degrees, which is 12 o'clock in Qt's angles. The span is
    // the value's share of 360 degrees and the start moves back by the same amount, so start plus
    // span stays at 1440. For 50: 90 - 180 = -90 degrees = -1440, span 180 degrees = 2880.
    void progressArcGrowsClockwiseFromTheNullPosition_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("start16");
        QTest::addColumn<int>("span16");
        QTest::newRow("empty at 0") << 0.0 << 1440 << 0;
        QTest::newRow("half: 12 to 6 o'clock") << 50.0 << -1440 << 2880;
        QTest::newRow("full circle") << 100.0 << -4320 << 5760;
        QTest::newRow("120 clamped to full") << 120.0 << -4320 << 5760;
        // Unlike the pointer, which goes back to the minimum for an infinite value, the progress
        // arc treats it as over the maximum and fills the circle. Only NaN draws nothing.
        QTest::newRow("infinite clamped to full") << INF << -4320 << 5760;
        QTest::newRow("not a number draws nothing") << NaN << 1440 << 0;
    }
    void progressArcGrowsClockwiseFromTheNullPosition()
    {
        QFETCH(double, value);
        QFETCH(int, start16);
        QFETCH(int, span16);
        const DIAL_ARC_S stArc = DialProgressArc(value, 0, 100, 90);
        QCOMPARE(stArc.nStart16, start16);
        QCOMPARE(stArc.nSpan16, span16);
    }

    // The text column is filled by calling the functions here, so one table can cover functions
    // with different parameters.
    void dialTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The speed display is padded with leading zeros to five characters at two decimals.
        // 123.46 is already longer, and -1.50 fills the five with its sign, so neither gets a
        // zero.
        QTest::newRow("display 1.5") << SpeedDisplayText(1.5, 2) << "01.50";
        QTest::newRow("display 123.456") << SpeedDisplayText(123.456, 2) << "123.46";
        QTest::newRow("display zero") << SpeedDisplayText(0, 2) << "00.00";
        QTest::newRow("display negative") << SpeedDisplayText(-1.5, 2) << "-1.50";
        QTest::newRow("caption with unit") << SpeedCaptionText("Mbps", "M") << "Mbps(M)";
        QTest::newRow("caption without unit") << SpeedCaptionText("Mbps", "") << "Mbps";
        // Headings are printed as given and not wrapped at 360, so 361 stays 361.
        QTest::newRow("heading 360") << CompassHeadingText(360, 0) << QString::fromUtf8("360\u00B0");
        QTest::newRow("heading 361") << CompassHeadingText(361, 0) << QString::fromUtf8("361\u00B0");
        QTest::newRow("heading 12.5 precision 2") << CompassHeadingText(12.5, 2) << QString::fromUtf8("12.50\u00B0");
        QTest::newRow("heading 12.4 precision 0") << CompassHeadingText(12.4, 0) << QString::fromUtf8("12\u00B0");
        QTest::newRow("shadow 50 of 100") << ShadowRingText(50, 0, 100, 0, true) << "50%";
        QTest::newRow("shadow default") << ShadowRingText(0, 0, 100, 0, true) << "0%";
        QTest::newRow("shadow unlimited 120") << ShadowRingText(120, 0, 100, 0, true) << "120%";
        QTest::newRow("shadow value 7 precision 2") << ShadowRingText(7, 0, 100, 2, false) << "7.00";
        // The last argument chooses between a percentage and the plain value. The percentage is
        // the share of the range, here (15 - 10) / (20 - 10) = 50 %, and the precision applies to
        // it. It is not capped at 100, as the row with 120 shows.
        QTest::newRow("shadow share of offset range") << ShadowRingText(15, 10, 20, 1, true) << "50.0%";
        QTest::newRow("value text precision 3") << DialFixedText(2.0 / 3, 3) << "0.667";
    }
    void dialTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The four main names belong to the exact angles only: 90 is E, but 90.5 is already SE. Angles
    // between them take the diagonal name of their quarter, 360 still counts to the NW quarter,
    // and anything outside 0..360 or NaN has no name.
    void compassNamesTheNearestDirection_data()
    {
        QTest::addColumn<double>("heading");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("0") << 0.0 << "N" << 26;
        QTest::newRow("45") << 45.0 << "NE" << 26;
        QTest::newRow("90") << 90.0 << "E" << 26;
        QTest::newRow("90.5") << 90.5 << "SE" << 23;
        QTest::newRow("180") << 180.0 << "S" << 26;
        QTest::newRow("200") << 200.0 << "SW" << 26;
        QTest::newRow("270") << 270.0 << "W" << 26;
        QTest::newRow("300") << 300.0 << "NW" << 26;
        QTest::newRow("360") << 360.0 << "NW" << 26;
        QTest::newRow("361") << 361.0 << "" << 26;
        QTest::newRow("-10") << -10.0 << "" << 26;
        QTest::newRow("not a number") << NaN << "" << 26;
    }
    void compassNamesTheNearestDirection()
    {
        QFETCH(double, heading);
        QFETCH(QString, direction);
        QFETCH(int, pixelSize);
        QCOMPARE(CompassDirectionText(heading), direction);
        // The pixel size depends on the precision and not on the heading, so the one row with a
        // decimal is shown with precision 1 and expects the smaller 23. Comparing with == is exact
        // here because 90.5 has an exact binary form.
        const int nPrecision = heading == 90.5 ? 1 : 0;
        QCOMPARE(CompassHeadingPixelSize(nPrecision), pixelSize);
    }

    // QRect takes x, y, width and height, so an inset counts twice in the size: a border of 2 on
    // 100 x 50 leaves 96 x 46. The text boxes keep that height but stand further in at the sides,
    // 6 for the super text and 10 for the main text.
    void buttonBoxes_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("frame inset by the border") << ButtonFrameRect(QSize(100, 50), 2) << QRect(2, 2, 96, 46);
        QTest::newRow("no border: whole widget") << ButtonFrameRect(QSize(100, 50), 0) << QRect(0, 0, 100, 50);
        QTest::newRow("super text box") << ColorButtonSuperTextRect(QSize(100, 50), 2) << QRect(6, 2, 88, 46);
        QTest::newRow("main text box") << ColorButtonTextRect(QSize(100, 50), 2) << QRect(10, 2, 80, 46);
        // A 30 x 30 square in the bottom right corner: 100 - 30 = 70 and 50 - 30 = 20.
        QTest::newRow("check mark corner") << ColorButtonCheckRect(QSize(100, 50)) << QRect(70, 20, 30, 30);
    }
    void buttonBoxes()
    {
        QFETCH(QRect, box);
        QFETCH(QRect, expected);
        QCOMPARE(box, expected);
    }

    // The numbers 0 to 8 run row by row through a 3 x 3 grid: align / 3 gives top, centre or
    // bottom, align % 3 gives left, centre or right. So 7 is row 2, column 1, bottom centre.
    // Numbers outside the grid fall back to the centre.
    void colorButtonAlignments_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("flags");
        QTest::newRow("0 top left") << 0 << int(Qt::AlignTop | Qt::AlignLeft);
        QTest::newRow("1 top centre") << 1 << int(Qt::AlignTop | Qt::AlignHCenter);
        QTest::newRow("2 top right") << 2 << int(Qt::AlignTop | Qt::AlignRight);
        QTest::newRow("3 centre left") << 3 << int(Qt::AlignVCenter | Qt::AlignLeft);
        QTest::newRow("4 centre") << 4 << int(Qt::AlignCenter);
        QTest::newRow("5 centre right") << 5 << int(Qt::AlignVCenter | Qt::AlignRight);
        QTest::newRow("6 bottom left") << 6 << int(Qt::AlignBottom | Qt::AlignLeft);
        QTest::newRow("7 bottom centre") << 7 << int(Qt::AlignBottom | Qt::AlignHCenter);
        QTest::newRow("8 bottom right") << 8 << int(Qt::AlignBottom | Qt::AlignRight);
        QTest::newRow("9 centres") << 9 << int(Qt::AlignCenter);
        QTest::newRow("-1 centres") << -1 << int(Qt::AlignCenter);
    }
    void colorButtonAlignments()
    {
        QFETCH(int, align);
        QFETCH(int, flags);
        // QCOMPARE needs the same type on both sides, so the flags are compared as int, the type
        // of the column.
        QCOMPARE(int(ColorButtonTextFlags(align)), flags);
    }

    // Mode 0 is a plain fill, 1 a gradient with four stops whose colour changes between 0.49 and
    // 0.5, and 2 a gradient between two stops. Pressing puts the pressed colour first.
    void colorButtonFills_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("style");
        QTest::addColumn<QVector<double>>("stops");
        QTest::addColumn<QColor>("first");
        const QColor objNormal(80, 80, 80);
        const QColor objPressed(30, 30, 30);
        QTest::newRow("plain") << 0 << false << int(Qt::SolidPattern) << QVector<double>{} << objNormal;
        QTest::newRow("plain pressed") << 0 << true << int(Qt::SolidPattern) << QVector<double>{} << objPressed;
        QTest::newRow("replace: hard split") << 1 << false << int(Qt::LinearGradientPattern)
                                             << QVector<double>{0, 0.49, 0.5, 1} << objNormal;
        QTest::newRow("replace pressed swaps") << 1 << true << int(Qt::LinearGradientPattern)
                                               << QVector<double>{0, 0.49, 0.5, 1} << objPressed;
        QTest::newRow("shade") << 2 << false << int(Qt::LinearGradientPattern) << QVector<double>{0, 1} << objNormal;
        // The colour of this row is a placeholder: the test returns before looking at it, because
        // a brush without a pattern has no fill to compare.
        QTest::newRow("unknown mode: no fill") << 5 << false << int(Qt::NoBrush) << QVector<double>{} << QColor();
    }
    void colorButtonFills()
    {
        QFETCH(int, mode);
        QFETCH(bool, pressed);
        QFETCH(int, style);
        QFETCH(QVector<double>, stops);
        QFETCH(QColor, first);
        const QBrush objBrush = ColorButtonBrush(mode, QColor(80, 80, 80), QColor(30, 30, 30), pressed, 50);
        QCOMPARE(int(objBrush.style()), style);
        if (style == Qt::SolidPattern)
            QCOMPARE(objBrush.color(), first);
        // Must stay ahead of the cast below: only a brush of this style holds a QLinearGradient.
        // The gradient belongs to objBrush, so the pointer is good only as long as the brush
        // lives.
        if (style != Qt::LinearGradientPattern)
            return;
        const auto *pGradient = static_cast<const QLinearGradient *>(objBrush.gradient());
        // The final stop has x = 0 and y = 50, the height passed in, so the colours run straight
        // down over the whole button.
        QCOMPARE(pGradient->finalStop(), QPointF(0, 50));
        QVector<double> objStops;
        for (const QGradientStop &stStop : pGradient->stops())
            objStops << stStop.first;
        QCOMPARE(objStops, stops);
        QCOMPARE(pGradient->stops().first().second, first);
    }

    // New position = old position + mouse position - press position: (10 + 35 - 5, 20 + 27 - 5) =
    // (40, 42). Subtracting the press point keeps the grabbed spot under the mouse.
    void buttonMovesByTheMouseTravel()
    {
        QCOMPARE(ColorButtonMovedPos(QPoint(10, 20), QPoint(35, 27), QPoint(5, 5)), QPoint(40, 42));
    }

    // The fill turns half transparent, alpha 127, only when the button is hovered and the user may
    // operate it. Either condition alone leaves it at 255.
    void switchButtonLook_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("userCtrl");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QString>("openTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("closed") << false << false << true << 255 << "ON" << "OFF";
        QTest::newRow("open") << true << false << true << 255 << "ON" << "ON";
        QTest::newRow("hovered dims") << true << true << true << 127 << "ON" << "ON";
        QTest::newRow("hovered without control") << true << true << false << 255 << "ON" << "ON";
        QTest::newRow("open without title: default") << true << false << true << 255 << "" << "RUN";
    }
    void switchButtonLook()
    {
        QFETCH(bool, open);
        QFETCH(bool, hover);
        QFETCH(bool, userCtrl);
        QFETCH(int, alpha);
        QFETCH(QString, openTitle);
        QFETCH(QString, title);
        const QColor objOpen("#FF04FC05");
        const QColor objClose("#FFC0C0C0");
        const QColor objFill = SwitchButtonFill(open, objOpen, objClose, hover, userCtrl);
        // rgb() reports an opaque colour whatever the alpha, so this checks that dimming leaves
        // the colour itself alone; the alpha is compared separately.
        QCOMPARE(objFill.rgb(), (open ? objOpen : objClose).rgb());
        QCOMPARE(objFill.alpha(), alpha);
        QCOMPARE(SwitchButtonTitle(open, "RUN", openTitle, "OFF"), title);
    }

    void valueTipTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("xyMode");
        QTest::addColumn<double>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Built from local time, the same clock the expected text is written in, so the row holds
        // in any time zone. The milliseconds since the epoch are far below 2^53 and survive the
        // conversion to double exactly.
        const double fTime = double(QDateTime(QDate(2026, 3, 1), QTime(12, 34, 56, 789)).toMSecsSinceEpoch());
        QTest::newRow("circle graph T1") << 1 << true << 2.5 << 10.0 << "Legend:T1\nX:2.5\nY:10";
        QTest::newRow("circle graph T1 zh") << 0 << true << 2.5 << 10.0
                                            << QString::fromUtf8("\u56fe\u4f8b\uff1aT1\nX:2.5\nY:10");
        QTest::newRow("six significant digits") << 1 << true << 1234567.0 << 0.123456789
                                                << "Legend:T1\nX:1.23457e+06\nY:0.123457";
        QTest::newRow("time key") << 1 << false << fTime << 3.14159265
                                  << "Legend:T1\nTime:2026-03-01 12:34:56(789)\nValue:3.14159";
        // A key that cannot be turned into a time, being NaN or too large for a 64-bit millisecond
        // count, is printed as a plain number after the time label instead.
        QTest::newRow("time key not a number") << 1 << false << NaN << 1.0 << "Legend:T1\nTime:nan\nValue:1";
        QTest::newRow("time key past 64 bits") << 1 << false << 1e300 << 1.0 << "Legend:T1\nTime:1e+300\nValue:1";
    }
    void valueTipTexts()
    {
        QFETCH(int, language);
        QFETCH(bool, xyMode);
        QFETCH(double, key);
        QFETCH(double, value);
        QFETCH(QString, text);
        // Has to be a named object created before the call: a temporary would be destroyed at the
        // end of its own statement, before the tip text is built.
        LanguageScope objLanguage(language);
        QCOMPARE(CurveTipText(xyMode, "T1", key, value), text);
    }

    // The tip's top left corner sits on the tracer unless the tip would stick out. Each axis is
    // limited on its own, x to 500 - 100 = 400 and y to 300 - 40 = 260.
    void valueTipIsKeptInsideTheAxisArea_data()
    {
        QTest::addColumn<QPoint>("tracer");
        QTest::addColumn<QPoint>("at");
        // A tip of 100 x 40 in an area of 500 x 300.
        QTest::newRow("room on both sides") << QPoint(50, 60) << QPoint(50, 60);
        QTest::newRow("past the width") << QPoint(450, 60) << QPoint(400, 60);
        QTest::newRow("just fits the width") << QPoint(400, 60) << QPoint(400, 60);
        QTest::newRow("past the height") << QPoint(50, 280) << QPoint(50, 260);
        QTest::newRow("past both") << QPoint(499, 299) << QPoint(400, 260);
    }
    void valueTipIsKeptInsideTheAxisArea()
    {
        QFETCH(QPoint, tracer);
        QFETCH(QPoint, at);
        QCOMPARE(CurveTipPosition(tracer, QSize(100, 40), QSize(500, 300)), at);
    }

    // The result is 0 for cursor A, 1 for B and -1 for neither. Reach is the straight distance and
    // must be below 20: an offset of (14, 14) is 19.8 and hits, (15, 15) is 21.2 and misses.
    void pressTakesTheCursorWithinReach_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("centreB");
        QTest::addColumn<int>("picked");
        // A at (100, 100).
        QTest::newRow("19.9 px from A") << QPointF(119.9, 100) << QPointF(200, 200) << 0;
        QTest::newRow("20.0 px from A") << QPointF(120, 100) << QPointF(200, 200) << -1;
        QTest::newRow("diagonal inside") << QPointF(114, 114) << QPointF(200, 200) << 0;
        QTest::newRow("diagonal outside") << QPointF(115, 115) << QPointF(200, 200) << -1;
        QTest::newRow("19.9 px from B") << QPointF(200, 219.9) << QPointF(200, 200) << 1;
        QTest::newRow("both in reach: A wins") << QPointF(105, 100) << QPointF(110, 100) << 0;
        // The press is 8 px from A and 2 px from B. A is tested first and taken at once, so the
        // distances are not weighed against each other.
        QTest::newRow("nearer B still loses to A") << QPointF(108, 100) << QPointF(110, 100) << 0;
    }
    void pressTakesTheCursorWithinReach()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, centreB);
        QFETCH(int, picked);
        QCOMPARE(CurvePickCursor(press, QPointF(100, 100), centreB), picked);
    }

    // Each coordinate is limited on its own, x to 50..450 and y to 10..310, with the far edges
    // included. A mouse leaving on one side therefore still moves the cursor along the other axis.
    void draggedCursorStaysOnTheAxisRect_data()
    {
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<QPointF>("point");
        // Axis rect left 50, top 10, 400 x 300.
        QTest::newRow("inside") << QPointF(100, 100) << QPointF(100, 100);
        QTest::newRow("past the right") << QPointF(900, 100) << QPointF(450, 100);
        QTest::newRow("past the left") << QPointF(-30, 100) << QPointF(50, 100);
        QTest::newRow("above") << QPointF(100, -5) << QPointF(100, 10);
        QTest::newRow("below and right") << QPointF(999, 999) << QPointF(450, 310);
    }
    void draggedCursorStaysOnTheAxisRect()
    {
        QFETCH(QPointF, mouse);
        QFETCH(QPointF, point);
        QCOMPARE(CurveClampToRect(mouse, 50, 10, 400, 300), point);
    }

    // The value comes from a straight line between the two neighbouring points: x = 5 lies halfway
    // from (0, 0) to (10, 100), giving 50. Nothing is read outside the first and last key, and
    // fewer than two points give no line to read.
    void referenceLineReadsTheGraphBetweenItsPoints_data()
    {
        QTest::addColumn<PointList>("points");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("value");
        const PointList objThree{{0, 0}, {10, 100}, {20, 50}};
        QTest::newRow("between points") << objThree << 5.0 << true << 50.0;
        QTest::newRow("at the first point") << objThree << 0.0 << true << 0.0;
        QTest::newRow("at a middle point") << objThree << 10.0 << true << 100.0;
        QTest::newRow("at the last point: last value") << objThree << 20.0 << true << 50.0;
        QTest::newRow("left of the first point") << objThree << -1.0 << false << 0.0;
        QTest::newRow("right of the last point") << objThree << 25.0 << false << 0.0;
        QTest::newRow("empty graph") << PointList{} << 5.0 << false << 0.0;
        QTest::newRow("one-point graph at its point") << PointList{{5, 7}} << 5.0 << false << 0.0;
        QTest::newRow("x not a number") << objThree << NaN << false << 0.0;
        QTest::newRow("x infinite") << objThree << INF << false << 0.0;
        QTest::newRow("two points at one key: the first") << PointList{{0, 0}, {10, 1}, {10, 3}} << 10.0 << true << 1.0;
        // Both points share one key, so the span between them is 0 and there is nothing to
        // interpolate over; the result is not found.
        QTest::newRow("two points at the first key") << PointList{{0, 1}, {0, 3}} << 0.0 << false << 0.0;
        // One NaN neighbour is enough to refuse the reading, so a gap does not hand a NaN value to
        // the caller.
        QTest::newRow("gap in the data") << PointList{{0, 0}, {10, NaN}, {20, 5}} << 5.0 << false << 0.0;
    }
    void referenceLineReadsTheGraphBetweenItsPoints()
    {
        QFETCH(PointList, points);
        QFETCH(double, x);
        QFETCH(bool, found);
        QFETCH(double, value);
        const QCPGraphDataContainer objData = MakeData(points);
        double y = -1;
        QCOMPARE(CurveInterpolateAt(objData, x, &y), found);
        // The value is compared only when a reading was found; the 0.0 in the other rows just
        // fills the column.
        if (found)
            QCOMPARE(y, value);
    }

    // The reference label carries eight significant digits, two more than the value tip, and
    // changes to exponent form when the whole part needs more than that.
    void referenceLabelText()
    {
        QCOMPARE(CurveReferValueText("T1", 1.0 / 3), QString("T1:0.33333333"));
        QCOMPARE(CurveReferValueText("P", 123456789012.0), QString("P:1.2345679e+11"));
    }
};

// Supplies main(), which runs the slots of the class. The .moc include after it is needed because
// a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TstPaintedRules)
#include "tst_paintedrules.moc"

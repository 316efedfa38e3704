/*
 * Checks the ring chart, the LCD clock, the text panel and the flow path, both through the widgets
 * and through the free functions for parsing, layout and geometry. In the data-driven cases a
 * _data function fills rows, and the function of the same name fetches one row and compares. Tests
 * that look at pixels or at the ring's layout first run a paint with RenderWidget, and mouse
 * events go straight to the widget. Clock tests take their time from s_objNow, which is in force
 * only while a FixedClock lives. The last test saves pictures in both languages.
 */
#include "app/clock.h"
#include "shots.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/customring.h"
#include "widgets/flowpathgeometry.h"
#include "widgets/kvpathrenderer.h"
#include "widgets/kvtxtpanel.h"
#include "widgets/lcdclocktext.h"
#include "widgets/lcddatetime.h"
#include "widgets/ringchartgeometry.h"
#include "widgets/textfit.h"
#include "widgets/txtpanellayout.h"

#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <limits>

namespace {

// Inputs that ordinary range checks can let through: NaN makes every ordered comparison false, and
// infinity turns a sum into infinity.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// FixedNow takes no arguments, so the time reaches it through this variable. A test may change it
// inside a FixedClock scope to move the clock on.
QDateTime s_objNow;
QDateTime FixedNow()
{
    return s_objNow;
}

// The clock reads s_objNow for the life of a scope.
class FixedClock
{
public:
    // The time is stored before the source is installed, so FixedNow has a valid time from its
    // first call.
    explicit FixedClock(const QDateTime &objNow)
    {
        s_objNow = objNow;
        SetClockSource(&FixedNow);
    }
    // Clears the source instead of putting an earlier one back. Scopes therefore must not be
    // nested: the end of the inner one would also end the outer one.
    ~FixedClock() { SetClockSource(nullptr); }
};

// Counts calls of the virtual hook, which lets a test tell a refresh that showed the time from a
// setter that only stored a value.
class CountingClock : public LcdDateTime
{
public:
    int nShown = 0;

protected:
    void onTimeShown() override { ++nShown; }
};

// Counts change reports, so a test can tell one report for a whole drag from one per mouse move,
// and a refused change from an accepted one.
class CountingPath : public CKvPathRenderer
{
public:
    int nChanged = 0;

protected:
    void OnPointsChanged() override { ++nChanged; }
};

// Makes slices named A, B, C and so on, starting again at A after Z. Colour, offset and path keep
// the defaults of RingData.
QList<RingData> Slices(const QList<double> &objValues)
{
    QList<RingData> objSlices;
    for (int i = 0; i < objValues.size(); ++i) {
        RingData stSlice;
        stSlice.name = QString(QChar('A' + i % 26));
        stSlice.value = objValues.at(i);
        objSlices << stSlice;
    }
    return objSlices;
}

// A point at the given angle (degrees, counter-clockwise from 3 o'clock)
// and radius around a centre, in widget pixels.
QPoint AtAngle(const QPointF &objCentre, double fDegrees, double fRadius)
{
    const double fRad = qDegreesToRadians(fDegrees);
    // The sine is subtracted because widget y grows downwards. Around (100, 150), 45 degrees and
    // radius 85 give (160.1, 89.9), which rounds to (160, 90).
    return QPointF(objCentre.x() + fRadius * qCos(fRad), objCentre.y() - fRadius * qSin(fRad)).toPoint();
}

// Slices named as a dashboard names them, from data point names.
QList<RingData> NamedSlices(const QStringList &objNames)
{
    QList<RingData> objSlices;
    for (int i = 0; i < objNames.size(); ++i) {
        RingData stSlice;
        stSlice.name = objNames.at(i);
        // The values 10, 17, 24 differ, so each legend line has its own share: 19.6%, 33.3% and
        // 47.1% for three names. A line matched to the wrong slice would show.
        stSlice.value = 10 + 7 * i;
        objSlices << stSlice;
    }
    return objSlices;
}

// The lists are static, so the returned reference stays valid after the call.
const QStringList &ShortNames(bool bZh)
{
    static const QStringList s_objZh{QString::fromUtf8("照明"), QString::fromUtf8("空调"), QString::fromUtf8("水泵")};
    static const QStringList s_objEn{"Lighting", "Cooling", "Pumps"};
    return bZh ? s_objZh : s_objEn;
}

// The first and last names are long and the middle one is as short as in ShortNames, so one legend
// has to deal with both kinds.
const QStringList &LongNames(bool bZh)
{
    static const QStringList s_objZh{QString::fromUtf8("一号泵站北侧进水流量累计"), QString::fromUtf8("空调"),
                                     QString::fromUtf8("二号压缩机排气温度")};
    static const QStringList s_objEn{"Pump station north inlet flow", "Cooling", "Compressor 2 outlet temperature"};
    return bZh ? s_objZh : s_objEn;
}

// Sends the move without a hit test, so objPos may lie outside the widget, as it does when a drag
// runs past the edge. Pass the held buttons for a drag; the default is a hover.
void MoveMouse(QWidget *pWidget, const QPoint &objPos, Qt::MouseButtons enButtons = Qt::NoButton)
{
    QMouseEvent objMove(QEvent::MouseMove, objPos, Qt::NoButton, enButtons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objMove);
}

} // namespace

class TstChartPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    // ---- ring chart ----

    void ringSlicesFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("colours");
        // C has one field and D has three, so both are dropped, while B stays with 0 for its
        // unreadable number. The colour goes by the place in the text, not in the result: E is the
        // fifth part and gets colour 4.
        QTest::newRow("skips parts of other field counts") << "A,3|B,x|C|D,1,2|E,5" << QStringList{"A", "B", "E"}
                                                           << QList<double>{3, 0, 5} << QList<int>{0, 1, 4};
        // The value is read as an integer, and a text that is not wholly an integer gives 0, not
        // 2.
        QTest::newRow("decimal reads 0") << "A,2.5" << QStringList{"A"} << QList<double>{0} << QList<int>{0};
        QTest::newRow("negative integer kept") << "A,-4|B,4" << QStringList{"A", "B"} << QList<double>{-4, 4}
                                               << QList<int>{0, 1};
        QTest::newRow("empty text") << "" << QStringList{} << QList<double>{} << QList<int>{};
        // The first part is empty and has a single field, so it is dropped. The second is a lone
        // comma: two empty fields, kept as a nameless slice of 0 with colour 1.
        QTest::newRow("empty parts count") << "|,|X,1" << QStringList{"", "X"} << QList<double>{0, 1}
                                           << QList<int>{1, 2};
        // The number is above 2147483647, the largest 32-bit int, so reading it fails and gives 0
        // instead of a wrapped value.
        QTest::newRow("overflowing integer reads 0") << "A,99999999999" << QStringList{"A"} << QList<double>{0}
                                                     << QList<int>{0};
    }
    void ringSlicesFromText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, colours);
        CustomRing objRing;
        const QList<RingData> objSlices = ParseRingSlices(text, objRing.getOutPieColors());
        QStringList objNames;
        QList<double> objValues;
        QList<int> objColours;
        for (const RingData &stSlice : objSlices) {
            objNames << stSlice.name;
            objValues << stSlice.value;
            // Colours are compared by their index in the palette, which shows the rule directly.
            // indexOf returns the first match and -1 for a colour that is not in the palette.
            objColours << objRing.getOutPieColors().indexOf(stSlice.color);
            QCOMPARE(stSlice.offset, 0);
        }
        QCOMPARE(objNames, names);
        QCOMPARE(objValues, values);
        QCOMPARE(objColours, colours);
    }

    void ringSpansAndLegend_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QList<int>>("spans");
        QTest::addColumn<QStringList>("legend");
        // The total is 4, so a value of 1 gets 5760 / 4 = 1440, which is 90 degrees, and 2 gets
        // 2880.
        QTest::newRow("1, 1, 2") << QList<double>{1, 1, 2} << false << QList<int>{1440, 1440, 2880}
                                 << QStringList{"A\uFF1A25.0%", "B\uFF1A25.0%", "C\uFF1A50.0%"};
        // The flag changes the legend text only, the spans stay shares of the total. 3 / 5.5 *
        // 5760 is 3141.8 and is cut to 3141, not rounded up.
        QTest::newRow("absolute values") << QList<double>{3, 2.5} << true << QList<int>{3141, 2618}
                                         << QStringList{"A\uFF1A3", "B\uFF1A2.5"};
        QTest::newRow("thirds") << QList<double>{1, 1, 1} << false << QList<int>{1920, 1920, 1920}
                                << QStringList{"A\uFF1A33.3%", "B\uFF1A33.3%", "C\uFF1A33.3%"};
        // 5760 / 7 is 822.86, cut to 822. Seven such slices cover 5754, which leaves 6 units, or
        // 0.375 degrees, open.
        QTest::newRow("truncation leaves a gap") << QList<double>{1, 1, 1, 1, 1, 1, 1} << false
                                                 << QVector<int>(7, 822).toList()
                                                 << QStringList{"A\uFF1A14.3%", "B\uFF1A14.3%", "C\uFF1A14.3%",
                                                                "D\uFF1A14.3%", "E\uFF1A14.3%", "F\uFF1A14.3%",
                                                                "G\uFF1A14.3%"};
        // The negative value counts as 0 in the total too. If it were added, the total would be 0
        // and B would lose its full circle.
        QTest::newRow("negative takes no share") << QList<double>{-2, 2} << false << QList<int>{0, 5760}
                                                 << QStringList{"A\uFF1A0.0%", "B\uFF1A100.0%"};
        // Values that are not finite are kept out of the total as well as the spans; one NaN in
        // the sum would spoil the share of every other slice.
        QTest::newRow("NaN and infinity take none") << QList<double>{kNaN, kInf, 1} << false
                                                    << QList<int>{0, 0, 5760}
                                                    << QStringList{"A\uFF1A0.0%", "B\uFF1A0.0%", "C\uFF1A100.0%"};
        // A total of 0 must give empty spans and 0.0%, not a division by zero.
        QTest::newRow("all zero") << QList<double>{0, 0} << false << QList<int>{0, 0}
                                  << QStringList{"A\uFF1A0.0%", "B\uFF1A0.0%"};
        QTest::newRow("negative shown as given") << QList<double>{-2} << true << QList<int>{0}
                                                 << QStringList{"A\uFF1A-2"};
    }
    void ringSpansAndLegend()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, absolute);
        QFETCH(QList<int>, spans);
        QFETCH(QStringList, legend);
        const QList<RingData> objSlices = Slices(values);
        const double fTotal = RingTotal(objSlices);
        QList<int> objSpans;
        QStringList objLegend;
        for (const RingData &stSlice : objSlices) {
            objSpans << RingSpan16(stSlice.value, fTotal);
            objLegend << RingLegendText(stSlice.name, stSlice.value, fTotal, absolute);
        }
        QCOMPARE(objSpans, spans);
        QCOMPARE(objLegend, legend);
    }

    void ringColoursBeyondThePaletteFallBack()
    {
        CustomRing objRing;
        // Sixteen slices against a palette of fifteen: index 14 takes the last entry, index 15 is
        // the first one past the end.
        objRing.setOutPieData(Slices(QVector<double>(16, 1.0).toList()));
        QCOMPARE(objRing.getOutPieData().at(0).color, QColor(0, 176, 180));
        QCOMPARE(objRing.getOutPieData().at(14).color, QColor(250, 170, 20));
        QCOMPARE(objRing.getOutPieData().at(15).color, QColor(0, 176, 180));
        objRing.setOutPieColors({Qt::red});
        QCOMPARE(objRing.getOutPieData().at(1).color, QColor(255, 192, 0)); // present slices keep theirs
        // The new palette takes effect with the next data. Index 1 lies past its only entry and
        // gets the fixed fallback colour, where wrapping round would have given red again.
        objRing.setOutPieData(Slices({1, 1}));
        QCOMPARE(objRing.getOutPieData().at(0).color, QColor(Qt::red));
        QCOMPARE(objRing.getOutPieData().at(1).color, QColor(0, 176, 180));
    }

    void ringSameTextChangesNothing()
    {
        CustomRing objRing;
        objRing.setOutPieInfos("A,1|B,2");
        QCOMPARE(objRing.getOutPieData().size(), 2);
        objRing.clearOutPie();
        // The ring compares the text with the last one it was given, and clearing the slices does
        // not reset that. The same text is therefore ignored and the ring stays empty until a
        // different text comes.
        objRing.setOutPieInfos("A,1|B,2");
        QCOMPARE(objRing.getOutPieData().size(), 0);
        objRing.setOutPieInfos("A,1");
        QCOMPARE(objRing.getOutPieData().size(), 1);
        RingData stExtra;
        stExtra.name = "Z";
        stExtra.color = Qt::blue;
        // An appended slice keeps the colour it brings, whereas setOutPieData assigns colours from
        // the palette.
        objRing.appendOutPie(stExtra);
        QCOMPARE(objRing.getOutPieData().last().color, QColor(Qt::blue));
    }

    void ringHoverPopsOutOneSlice()
    {
        // 400 x 300: the chart's square half is centred at (100, 150), 1 px per unit.
        CustomRing objRing;
        objRing.resize(400, 300);
        // The slices cover 0 to 90, 90 to 180 and 180 to 360 degrees, so the angles 45, 135 and
        // 270 used below point at the middle of each.
        objRing.setOutPieData(Slices({1, 1, 2}));
        // Runs before the first move because the hover check works with each slice's path, and the
        // paths depend on the size the ring is drawn at.
        RenderWidget(&objRing);
        const QPointF objCentre(100, 150);
        auto offsets = [&objRing]() {
            QList<int> objOffsets;
            for (const RingData &stSlice : objRing.getOutPieData())
                objOffsets << stSlice.offset;
            return objOffsets;
        };
        // Radius 85 is just inside the rim at 90, so the pointer is on the slice itself. The
        // hovered slice moves out by 6, and the next move must take it back while another goes
        // out.
        MoveMouse(&objRing, AtAngle(objCentre, 45, 85));
        QCOMPARE(offsets(), (QList<int>{6, 0, 0}));
        MoveMouse(&objRing, AtAngle(objCentre, 135, 85));
        QCOMPARE(offsets(), (QList<int>{0, 6, 0}));
        MoveMouse(&objRing, AtAngle(objCentre, 270, 85));
        QCOMPARE(offsets(), (QList<int>{0, 0, 6}));
        // The popped-out band beyond radius 90 is not the slice.
        MoveMouse(&objRing, AtAngle(objCentre, 270, 94));
        // 94 is within the 96 that the popped-out slice reaches, but the hit test uses the resting
        // shape, so the slice goes back in.
        QCOMPARE(offsets(), (QList<int>{0, 0, 0}));
        // The pointer leaving the widget from a slice takes the slice back in.
        MoveMouse(&objRing, AtAngle(objCentre, 135, 85));
        QCOMPARE(offsets(), (QList<int>{0, 6, 0}));
        // No real pointer is involved in this test, so the leave event has to be sent by hand.
        QEvent objLeave(QEvent::Leave);
        QApplication::sendEvent(&objRing, &objLeave);
        QCOMPARE(offsets(), (QList<int>{0, 0, 0}));
    }

    void ringHoverRepaintsOnlyWhenSomethingChanges_data()
    {
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("repaint");
        // The point is 50 right of and 10 above the centre (100, 150), about 51 away, which puts
        // it in the first slice. Its offset goes from 0 to 6, hence a repaint.
        QTest::newRow("over a slice") << QList<int>{0, 0} << QPointF(150, 140) << true;
        // This point is about 244 from the centre and on no slice. The first slice still stands
        // out by 6 and has to go back, which also needs a repaint.
        QTest::newRow("drops one") << QList<int>{6, 0} << QPointF(300, 10) << true;
        QTest::newRow("nothing to do") << QList<int>{0, 0} << QPointF(300, 10) << false;
    }
    void ringHoverRepaintsOnlyWhenSomethingChanges()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(QPointF, pos);
        QFETCH(bool, repaint);
        QList<RingData> objSlices = Slices({1, 1});
        // Two half circles of 2880 units at scale 1, built by hand since no widget paints them
        // here.
        objSlices[0].path = RingSlicePath(QPointF(100, 150), 1.0, 0, 2880);
        objSlices[1].path = RingSlicePath(QPointF(100, 150), 1.0, 2880, 2880);
        for (int i = 0; i < offsets.size(); ++i)
            objSlices[i].offset = offsets.at(i);
        QCOMPARE(ApplyRingHover(objSlices, pos, 6), repaint);
    }

    void ringLegendDrawsOnlyWholeLines()
    {
        // 400 x 300: the legend half is 200 x 300, one unit per pixel.
        CustomRing objRing;
        objRing.resize(400, 300);
        QList<RingData> objSlices = Slices(QVector<double>(18, 1.0).toList());
        // One palette entry leaves slice 0 red and gives all later ones the fallback colour, which
        // is then known for the last visible swatch. The palette goes in before the data, because
        // slices already present keep their colours.
        objRing.setOutPieColors({Qt::red});
        objRing.setOutPieData(objSlices);
        QFont objFont = QApplication::font();
        objFont.setPointSize(objRing.getLegendFontSize());
        // Has to match the step the legend uses at this scale: font height plus 5, cut to whole
        // pixels.
        const int nStep = int(QFontMetricsF(objFont).height() + 5);
        int nCut = 0; // the first line that would cross the bottom edge
        while (18 + 25 + nCut * nStep + 18 <= 300)
            ++nCut;
        const int nCutY = 18 + 25 + nCut * nStep;
        QVERIFY2(nCutY < 300, "the fixture needs a line that starts inside and ends outside");
        const QImage objImage = RenderWidget(&objRing);
        const int nLastY = nCutY - nStep;
        // Probes 12 pixels into the right half and 7 below the line's top, where the swatch lies.
        // The last whole line must show its colour there.
        QVERIFY(ColorNear(objImage.pixelColor(200 + 12, nLastY + 7), QColor(0, 176, 180)));
        // The same spot on the line that would be cut must still be background. The limit of 296
        // keeps the probe inside the image.
        QVERIFY(ColorNear(objImage.pixelColor(200 + 12, qMin(nCutY + 7, 296)), objRing.getBgColor()));
    }

    // The sizes the dashboard gives a ring (its small 200 x 150, the chip's
    // 300 x 200, the widget's own 400 x 300): the title and every legend
    // line lie whole inside the right half, no two lines touch, no text is
    // drawn below eight pixels, and a name too long for the half is cut
    // with an ellipsis and shows whole as a tooltip.
    void ringLegendFitsTheRightHalf_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("zh");
        QTest::addColumn<bool>("longNames");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        // Six rows for each language, with the language in the row name so that a failure shows
        // which texts did not fit. The last column is true when at least one line has to be cut.
        for (bool bZh : {true, false}) {
            const char *pszLang = bZh ? "zh" : "en";
            QTest::addRow("200x150 %s", pszLang) << QSize(200, 150) << bZh << false << false << 3 << false;
            QTest::addRow("200x150 absolute %s", pszLang) << QSize(200, 150) << bZh << false << true << 3 << false;
            QTest::addRow("300x200 %s", pszLang) << QSize(300, 200) << bZh << false << false << 3 << false;
            QTest::addRow("400x300 %s", pszLang) << QSize(400, 300) << bZh << false << false << 3 << false;
            QTest::addRow("400x300 long names %s", pszLang) << QSize(400, 300) << bZh << true << false << 3 << true;
            QTest::addRow("200x150 long names %s", pszLang) << QSize(200, 150) << bZh << true << false << 3 << true;
        }
    }
    void ringLegendFitsTheRightHalf()
    {
        QFETCH(QSize, size);
        QFETCH(bool, zh);
        QFETCH(bool, longNames);
        QFETCH(bool, absolute);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        CustomRing objRing;
        objRing.resize(size);
        objRing.setTitle(zh ? QString::fromUtf8("能耗分布") : QString("Energy use"));
        objRing.setShowAblValue(absolute);
        const QList<RingData> objSlices = NamedSlices(longNames ? LongNames(zh) : ShortNames(zh));
        objRing.setOutPieData(objSlices);
        RenderWidget(&objRing);
        // Read after the paint above, so it describes the size just drawn. It is a reference into
        // the ring, not a copy, and must not outlive it.
        const RingLegendLayout &stLayout = objRing.legendLayout();
        const QRectF objHalf(size.width() / 2.0, 0, size.width() / 2.0, size.height());

        // Measures where the letters really land under this alignment. A check of the box alone
        // would miss a text that is wider than its box.
        const QRectF objTitle = TextBoundsInBox(stLayout.strTitle, stLayout.objTitleFont, stLayout.objTitle,
                                                Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY2(objHalf.contains(objTitle), qPrintable(stLayout.strTitle));
        QVERIFY(FontPixelSize(stLayout.objTitleFont) >= TEXT_FIT_MIN_PIXELS);
        QVERIFY(FontPixelSize(stLayout.objLegendFont) >= TEXT_FIT_MIN_PIXELS);

        // Checked before the loop, since a layout that dropped lines would otherwise pass for
        // having fewer of them to test.
        QCOMPARE(stLayout.objLines.size(), lines);
        // Starts with the title, so the first line is checked against it and each later line
        // against the one before.
        QRectF objAbove = objTitle;
        bool bAnyElided = false;
        for (int i = 0; i < stLayout.objLines.size(); ++i) {
            const RingLegendLine &stLine = stLayout.objLines.at(i);
            const QRectF objText = TextBoundsInBox(stLine.strText, stLayout.objLegendFont, stLine.objText,
                                                   Qt::AlignLeft | Qt::AlignVCenter);
            const QString strWhere = QString("line %1 \"%2\" at %3,%4 %5x%6")
                                         .arg(i)
                                         .arg(stLine.strText)
                                         .arg(objText.x())
                                         .arg(objText.y())
                                         .arg(objText.width())
                                         .arg(objText.height());
            QVERIFY2(objHalf.contains(objText), qPrintable(strWhere));
            QVERIFY2(objHalf.contains(stLine.objSwatch), qPrintable(strWhere));
            QVERIFY2(stLine.objSwatch.right() <= objText.left(), qPrintable(strWhere));
            QVERIFY2(objText.top() >= objAbove.bottom(), qPrintable(strWhere));
            objAbove = objText;
            if (stLine.bElided) {
                bAnyElided = true;
                // Line i belongs to slice i, so the whole text can be built again from the slice.
                // The tooltip must be that text for a cut line and empty for one shown in full.
                const QString strWhole = RingLegendText(objSlices.at(i).name, objSlices.at(i).value,
                                                        RingTotal(objSlices), absolute);
                QCOMPARE(objRing.elidedTextAt(stLine.objText.center()), strWhole);
            } else {
                QCOMPARE(objRing.elidedTextAt(stLine.objText.center()), QString());
            }
        }
        QCOMPARE(bAnyElided, elided);
    }

    // A 300 x 200 ring draws its legend at three quarters of the square's
    // sizes: the lines still step by at least their text's height.
    void ringLegendLinesNeverCloserThanTheirText()
    {
        QFont objLegend = QApplication::font();
        objLegend.setPointSize(10);
        QFont objTitle = QApplication::font();
        objTitle.setPointSize(12);
        const QStringList objTexts{"A", "B", "C", "D"};
        for (const QSizeF &objSize : {QSizeF(200, 150), QSizeF(300, 200), QSizeF(400, 300), QSizeF(800, 600)}) {
            const RingLegendLayout stLayout =
                LayoutRingLegend(objSize, true, 18, "RING", objTitle, true, objLegend, objTexts, {});
            // Uses the font the layout chose, not the one passed in, because the layout may have
            // made it smaller.
            const double fHeight = QFontMetricsF(stLayout.objLegendFont).height();
            for (int i = 1; i < stLayout.objLines.size(); ++i)
                QVERIFY(stLayout.objLines.at(i).objText.top() - stLayout.objLines.at(i - 1).objText.top() >= fHeight);
        }
        // At 400 x 300 the half is a 200-unit square at one pixel a unit: the square's own step.
        const RingLegendLayout stSquare =
            LayoutRingLegend(QSizeF(400, 300), true, 18, "RING", objTitle, true, objLegend, objTexts, {});
        // 43 is the 18 passed in plus 25, the same start that the pixel test of the legend counts
        // from.
        QCOMPARE(stSquare.objLines.at(0).objText.top(), 43.0);
        QCOMPARE(stSquare.objLines.at(1).objText.top() - stSquare.objLines.at(0).objText.top(),
                 double(int(QFontMetricsF(objLegend).height() + 5)));
    }

    void ringSlicePathIsInWidgetPixels()
    {
        // Scale 0.5: radius int(45) around (50, 50), first quadrant.
        const QPainterPath objPath = RingSlicePath(QPointF(50, 50), 0.5, 0, 1440);
        // (70, 30) is 28.3 from the centre and up to the right, so it is inside. (30, 30) is as
        // far away but in the next quadrant, and (84, 16) is 48.1 away, past the radius of 45.
        QVERIFY(objPath.contains(QPointF(70, 30)));
        QVERIFY(!objPath.contains(QPointF(30, 30)));
        QVERIFY(!objPath.contains(QPointF(84, 16)));
    }

    // ---- LCD clock ----

    void lcdTextBlinksItsColons_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("dotHide");
        QTest::addColumn<QStringList>("texts");
        // The first text has blanks for colons and the second has them back. Blanks keep the
        // length, so the digits do not move.
        QTest::newRow("blinking") << "HH:mm:ss" << true << QStringList{"12 30 04", "12:30:05", "12 30 06"};
        QTest::newRow("steady") << "HH:mm:ss" << false << QStringList{"12:30:04", "12:30:05", "12:30:06"};
        QTest::newRow("full format") << "yyyy-MM-dd HH:mm:ss" << true
                                     << QStringList{"2026-03-01 12 30 04", "2026-03-01 12:30:05",
                                                    "2026-03-01 12 30 06"};
        // Only colons blink; dashes stay, so a plain date looks the same every second.
        QTest::newRow("date has no colons") << "yyyy-MM-dd" << true
                                            << QStringList{"2026-03-01", "2026-03-01", "2026-03-01"};
    }
    void lcdTextBlinksItsColons()
    {
        QFETCH(QString, format);
        QFETCH(bool, dotHide);
        QFETCH(QStringList, texts);
        // Declared outside the loop, so the blink state carries over from one call to the next.
        bool bPhase = false;
        QStringList objSeen;
        for (int i = 0; i < texts.size(); ++i)
            objSeen << LcdClockText(QDateTime(QDate(2026, 3, 1), QTime(12, 30, 4 + i)), format, dotHide, bPhase);
        QCOMPARE(objSeen, texts);
    }

    void lcdDigitCountFollowsTheFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("digits");
        QTest::newRow("full") << "yyyy-MM-dd HH:mm:ss" << 19;
        QTest::newRow("date") << "yyyy-MM-dd" << 10;
        QTest::newRow("time") << "HH:mm:ss" << 8;
        // A format that is none of the three above leaves the count as it was. The test sets
        // "yyyy-MM-dd" first, so 10 is what is kept.
        QTest::newRow("other keeps") << "dd.MM.yyyy" << 10;
    }
    void lcdDigitCountFollowsTheFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, digits);
        LcdDateTime objClock;
        objClock.setFormat("yyyy-MM-dd");
        objClock.setFormat(format);
        QCOMPARE(objClock.digitCount(), digits);
        // The second argument is the present count, which comes back for a format the function
        // does not know.
        QCOMPARE(LcdDigitCount(format, 10), digits);
    }

    void lcdShowsTheClockSeamsTime()
    {
        // Has to exist before the clock widget, whose constructor already shows the time that is
        // checked next.
        FixedClock objClock(QDateTime(QDate(2026, 3, 1), QTime(12, 30, 4)));
        CountingClock objLcd;
        QCOMPARE(objLcd.shownText(), QString("2026-03-01 12:30:04"));
        QCOMPARE(objLcd.interval(), 1000);
        objLcd.setFormat("HH:mm:ss");
        objLcd.setDotHide(true);
        QStringList objSeen;
        for (int nSecond : {4, 5, 6}) {
            // Moves only the time of day and calls the slot directly. The widget's own timer
            // cannot add a refresh, since no event loop runs here.
            s_objNow.setTime(QTime(12, 30, nSecond));
            objLcd.slTimer();
            objSeen << objLcd.shownText();
        }
        QCOMPARE(objSeen, (QStringList{"12 30 04", "12:30:05", "12 30 06"}));
        // Three calls for three ticks: setFormat and setDotHide add none, and they do not use up a
        // blink phase either, as the first text seen has its colons blank.
        QCOMPARE(objLcd.nShown, 3); // the constructor's refresh calls the base hook
        objLcd.startClock(250);
        QCOMPARE(objLcd.interval(), 250);
        // startClock shows the time at once instead of waiting for the first interval, which makes
        // the count 4.
        QCOMPARE(objLcd.nShown, 4);
        objLcd.startClock(0); // refused: would spin the event loop
        QCOMPARE(objLcd.interval(), 250);
    }

    void lcdDoubleClickIsReported()
    {
        LcdDateTime objLcd;
        QSignalSpy objSpy(&objLcd, &LcdDateTime::siDoubleClick);
        QTest::mouseDClick(&objLcd, Qt::LeftButton);
        QCOMPARE(objSpy.count(), 1);
    }

    // ---- text panel ----

    void panelLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("border");
        QTest::addColumn<QRectF>("outline");
        QTest::addColumn<double>("band");
        // The outline is moved in by half the border on each side, so a 2-pixel stroke centred on
        // it stays inside the widget: 100 x 46 becomes 98 x 44. The title band is that height
        // divided by 2.3.
        QTest::newRow("46 high, border 2") << QSize(100, 46) << 2 << QRectF(1, 1, 98, 44) << 44 / 2.3;
        QTest::newRow("no border reaches the edge") << QSize(100, 46) << 0 << QRectF(0, 0, 100, 46) << 46 / 2.3;
        // Half of 3 is 1.5, so the inset must not be cut to whole pixels.
        QTest::newRow("odd border") << QSize(100, 50) << 3 << QRectF(1.5, 1.5, 97, 47) << 47 / 2.3;
    }
    void panelLayout()
    {
        QFETCH(QSize, size);
        QFETCH(int, border);
        QFETCH(QRectF, outline);
        QFETCH(double, band);
        const TxtPanelLayout stLayout = ComputeTxtPanelLayout(size, border);
        QCOMPARE(stLayout.objOutline, outline);
        // Dividing by 2.3 has no exact binary result, so the heights are compared with a small
        // tolerance.
        QVERIFY(qAbs(stLayout.objTitle.height() - band) < 1e-9);
        QCOMPARE(stLayout.objTitle.top(), outline.top());
        // The value band starts where the title band ends and reaches the bottom of the outline,
        // with no gap and no overlap.
        QVERIFY(qAbs(stLayout.objValue.top() - (outline.top() + band)) < 1e-9);
        QVERIFY(qAbs(stLayout.objValue.bottom() - outline.bottom()) < 1e-9);
    }

    void panelTitleBandIsNineteenPointOnePixels()
    {
        QVERIFY(qAbs(ComputeTxtPanelLayout(QSizeF(120, 46), 2).objTitle.height() - 19.13) < 0.01);
    }

    void panelPaintsBandsAndBorder_data()
    {
        QTest::addColumn<int>("border");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("border 2 strokes the edge") << 2 << QColor(70, 130, 180);
        QTest::newRow("border 0 fills to the edge") << 0 << QColor("#007F7E");
    }
    void panelPaintsBandsAndBorder()
    {
        QFETCH(int, border);
        QFETCH(QColor, edge);
        CKvTxtPanel objPanel;
        objPanel.resize(120, 60);
        objPanel.setBorderWidth(border);
        // With both texts empty no letter can cover the pixels that are probed below.
        objPanel.setTitle(QString());
        objPanel.setValue(QString());
        const QImage objImage = RenderWidget(&objPanel);
        // A tolerance of 40 allows for a blended edge, yet the two expected edge colours differ by
        // 70 in red, so one cannot pass for the other.
        QVERIFY(ColorNear(objImage.pixelColor(60, 0), edge, 40));
        // With border 2 the outline runs from 1 to 59 and the title band ends at about 26, so row
        // 12 lies in the title and row 45 in the value band. Border 0 puts the division at nearly
        // the same row.
        QVERIFY(ColorNear(objImage.pixelColor(60, 12), QColor("#007F7E")));
        QVERIFY(ColorNear(objImage.pixelColor(60, 45), QColor("#333365")));
        QCOMPARE(objImage.pixelColor(0, 0).alpha(), 0); // outside the rounded corner
    }

    // The data panel chip at 90 x 46 and at its default 200 x 100, with the
    // chip's 20-pixel fonts: title and value line lie whole in their bands,
    // a font steps down before a text is cut, and a cut text shows whole as
    // a tooltip.
    void panelTextsFitTheirBands_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("titleElided");
        QTest::addColumn<bool>("titleSmaller");
        // The title band is 46 / 2.3 = 20 pixels high, and the title has to come out smaller than
        // its 20-pixel font without being cut.
        QTest::newRow("90x46 en") << QSize(90, 46) << "Pressure" << "3.52" << "MPa" << false << true;
        QTest::newRow("90x46 zh") << QSize(90, 46) << QString::fromUtf8("进水压力") << "3.52" << "MPa" << false
                                  << true;
        QTest::newRow("90x46 long en") << QSize(90, 46) << "Inlet pressure of pump 2" << "1234.5" << "kPa" << true
                                       << true;
        // At 100 pixels high the title band has about 43 pixels, so the full 20-pixel font must be
        // kept.
        QTest::newRow("200x100 en") << QSize(200, 100) << "Inlet pressure" << "3.52" << "MPa" << false << false;
        QTest::newRow("200x100 zh") << QSize(200, 100) << QString::fromUtf8("进水压力") << "3.52" << "MPa" << false
                                    << false;
    }
    void panelTextsFitTheirBands()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QFETCH(bool, titleElided);
        QFETCH(bool, titleSmaller);
        CKvTxtPanel objPanel;
        objPanel.resize(size);
        objPanel.setBorderWidth(0);
        objPanel.setTitle(title);
        objPanel.setValue(value);
        objPanel.setUnit(unit);
        // Uses the same border of 0 as the panel, so these bands are the ones the panel draws in.
        const TxtPanelLayout stLayout = ComputeTxtPanelLayout(size, 0);
        const TxtPanelTexts stTexts = objPanel.fittedTexts();
        // The text is placed in the box it was fitted to but then checked against the whole band,
        // which is the limit that counts on screen.
        const QRectF objTitle =
            TextBoundsInBox(stTexts.stTitle.strText, stTexts.stTitle.objFont, stTexts.objTitleBox, Qt::AlignCenter);
        const QRectF objValue =
            TextBoundsInBox(stTexts.stValue.strText, stTexts.stValue.objFont, stTexts.objValueBox, Qt::AlignCenter);
        QVERIFY2(stLayout.objTitle.contains(objTitle), qPrintable(stTexts.stTitle.strText));
        QVERIFY2(stLayout.objValue.contains(objValue), qPrintable(stTexts.stValue.strText));
        QCOMPARE(stTexts.stTitle.bElided, titleElided);
        QCOMPARE(stTexts.stValue.bElided, false);
        QCOMPARE(stTexts.stTitle.objFont.pixelSize() < 20, titleSmaller);
        QVERIFY(stTexts.stTitle.objFont.pixelSize() >= TEXT_FIT_MIN_PIXELS);
        // Fitting may change the size of the value's font but must not lose its bold weight.
        QCOMPARE(stTexts.stValue.objFont.weight(), int(QFont::Bold));
    }

    // The floor of the step-down: a text that fits nowhere is cut, never drawn tiny.
    void fitStepsDownThenElides_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits as it is") << "OFF" << QSizeF(100, 40) << 20 << false;
        // -1 stands for any size from the floor up to 19, because the exact one depends on the
        // font installed.
        QTest::newRow("steps down") << "Temperature" << QSizeF(80, 40) << -1 << false;
        QTest::newRow("cut at the floor") << "A very long caption indeed" << QSizeF(60, 40) << 8 << true;
        // The width would do here. The height of 12 alone has to force the step down.
        QTest::newRow("too low a box steps down") << "OFF" << QSizeF(100, 12) << -1 << false;
    }
    void fitStepsDownThenElides()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, box);
        QFETCH(int, pixels);
        QFETCH(bool, elided);
        // Sets its own font and size, so the rows start from 20 pixels whatever the application
        // font is.
        QFont objFont("Arial");
        objFont.setPixelSize(20);
        const TEXT_FIT_S stFit = FitTextInBox(text, objFont, box);
        QCOMPARE(stFit.bElided, elided);
        if (pixels > 0)
            QCOMPARE(stFit.objFont.pixelSize(), pixels);
        else
            QVERIFY(stFit.objFont.pixelSize() < 20 && stFit.objFont.pixelSize() >= TEXT_FIT_MIN_PIXELS);
        const QFontMetricsF objMetrics(stFit.objFont);
        // Measures the returned text in the returned font, so it covers the shortened text too,
        // with its ellipsis.
        QVERIFY(objMetrics.horizontalAdvance(stFit.strText) <= box.width());
        if (!elided)
            QCOMPARE(stFit.strText, text);
    }

    void panelValueTextKeepsTheBlankBeforeTheUnit()
    {
        CKvTxtPanel objPanel;
        // The default value is 100 and the unit is empty, but the blank between them is still
        // there.
        QCOMPARE(objPanel.valueText(), QString("100 "));
        objPanel.setUnit("kPa");
        objPanel.setValue("3.5");
        QCOMPARE(objPanel.valueText(), QString("3.5 kPa"));
        // A negative border and a font size of 0 are refused: the defaults of 2 and 20 stay.
        objPanel.setBorderWidth(-1);
        objPanel.setTitleFontSize(0);
        QCOMPARE(objPanel.borderWidth(), 2);
        QCOMPARE(objPanel.titleFontSize(), 20);
    }

    // ---- flow path ----

    void flowPickNearestPointUnderEighty_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("picked");
        // The distance must be below 80: 79 picks the point, exactly 80 does not.
        QTest::newRow("79 px picks") << QVector<QPointF>{{100, 100}} << QPointF(179, 100) << 0;
        QTest::newRow("80 px does not") << QVector<QPointF>{{100, 100}} << QPointF(180, 100) << -1;
        // 55.86 each way is a straight distance of 78.998, so the point is picked. Added up, the
        // two would give 111.72 and miss it.
        QTest::newRow("diagonal 79") << QVector<QPointF>{{0, 0}} << QPointF(55.86, 55.86) << 0;
        QTest::newRow("nearest wins") << QVector<QPointF>{{0, 0}, {50, 0}} << QPointF(40, 0) << 1;
        // Both points are 10 away. A later point has to be strictly nearer to win, so the result
        // stays the same for the same path.
        QTest::newRow("tie keeps the earlier") << QVector<QPointF>{{0, 0}, {20, 0}} << QPointF(10, 0) << 0;
        QTest::newRow("no points") << QVector<QPointF>{} << QPointF(0, 0) << -1;
    }
    void flowPickNearestPointUnderEighty()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(QPointF, pos);
        QFETCH(int, picked);
        QCOMPARE(PickFlowPathPoint(points, pos), picked);
    }

    void flowPointsClampToTheWidget_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QPointF>("clamped");
        QTest::newRow("inside") << QPointF(20, 30) << QPointF(20, 30);
        QTest::newRow("left and top") << QPointF(-5, -9) << QPointF(0, 0);
        QTest::newRow("right and bottom") << QPointF(600, 700) << QPointF(500, 400);
        // The far edge belongs to the area: x = 500 is allowed in a width of 500.
        QTest::newRow("on the edge") << QPointF(500, 400) << QPointF(500, 400);
    }
    void flowPointsClampToTheWidget()
    {
        QFETCH(QPointF, pos);
        QFETCH(QPointF, clamped);
        QCOMPARE(ClampToFlowArea(pos, 500, 400), clamped);
    }

    void flowPointCount_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<QPointF>>("result");
        const QVector<QPointF> objFive{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
        // A count of 0 still leaves one point, so a path that has points never becomes empty this
        // way.
        QTest::newRow("0 keeps the first") << objFive << 0 << QVector<QPointF>{{1, 1}};
        // Each new point lies 20 right of and 20 below the last one.
        QTest::newRow("grow from one") << QVector<QPointF>{{100, 40}} << 3
                                       << QVector<QPointF>{{100, 40}, {120, 60}, {140, 80}};
        // Without a last point the steps count from (0, 0), so the first new point is (20, 20).
        QTest::newRow("grow from none") << QVector<QPointF>{} << 2 << QVector<QPointF>{{20, 20}, {40, 40}};
        QTest::newRow("shrink") << objFive << 2 << QVector<QPointF>{{1, 1}, {2, 2}};
        QTest::newRow("negative changes nothing") << objFive << -3 << objFive;
        QTest::newRow("same count") << objFive << 5 << objFive;
    }
    void flowPointCount()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(int, count);
        QFETCH(QVector<QPointF>, result);
        QCOMPARE(ResizeFlowPath(points, count), result);
    }

    void flowHugePointCountIsCapped()
    {
        // Without the cap this request would try to allocate over two billion points.
        QCOMPARE(ResizeFlowPath({}, std::numeric_limits<int>::max()).size(), kMaxFlowPathPoints);
        CountingPath objPath;
        objPath.setPointCount(2000000000);
        QCOMPARE(objPath.m_objPoints.size(), kMaxFlowPathPoints);
        QCOMPARE(objPath.nChanged, 1);
        // A negative count is ignored and not reported either, so the counter stays at 1.
        objPath.setPointCount(-1);
        QCOMPARE(objPath.nChanged, 1);
    }

    void flowDragThreshold_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("counts");
        // 12 + 13 = 25 is still a click and 13 + 13 = 26 is a drag. The two straight distances,
        // 17.7 and 18.4, are not what is compared.
        QTest::newRow("25 px does not") << false << QPointF(112, 113) << false;
        QTest::newRow("26 px does") << false << QPointF(113, 113) << true;
        // Once a drag has begun the threshold no longer applies, so a move of a single pixel
        // counts.
        QTest::newRow("after the first drag at once") << true << QPointF(101, 100) << true;
    }
    void flowDragThreshold()
    {
        QFETCH(bool, started);
        QFETCH(QPointF, pos);
        QFETCH(bool, counts);
        // Press at (100, 100); Manhattan distance.
        QCOMPARE(FlowDragCounts(started, pos, QPointF(100, 100)), counts);
    }

    void flowDefaultPathAppearsOnPaint()
    {
        CKvPathRenderer objPath;
        objPath.resize(200, 200);
        // The default points are not there from the start. The first paint of an empty path stores
        // them, so code that reads the points earlier finds none.
        QVERIFY(objPath.m_objPoints.isEmpty());
        RenderWidget(&objPath);
        QCOMPARE(objPath.m_objPoints, (QVector<QPointF>{{10, 10}, {10, 50}, {50, 50}}));
    }

    void flowDragInEditMode()
    {
        CountingPath objPath;
        objPath.resize(300, 200);
        objPath.m_objPoints = {{50, 50}, {150, 50}};
        // Switched on before edit mode, so the checks after the press can show that editing ends
        // the flow.
        objPath.setActive(true);
        objPath.setEditable(true);
        // 14 pixels from the second point and about 91 from the first, so the second is picked.
        QTest::mousePress(&objPath, Qt::LeftButton, Qt::NoModifier, QPoint(140, 60));
        QCOMPARE(objPath.pickedPoint(), 1);
        QVERIFY(!objPath.isActive());
        QVERIFY(!objPath.isFlowing());
        MoveMouse(&objPath, QPoint(400, -30), Qt::LeftButton); // past the edge
        // The target (400, -30) is held to the 300 x 200 widget: x stops at 300 and y at 0.
        QCOMPARE(objPath.m_objPoints.at(1), QPointF(300, 0));
        QTest::mouseRelease(&objPath, Qt::LeftButton, Qt::NoModifier, QPoint(400, -30));
        QCOMPARE(objPath.pickedPoint(), -1);
        // One report for the whole drag, so listeners are not called again for every move.
        QCOMPARE(objPath.nChanged, 1);
        // The points are now (50, 50) and (300, 0), both more than 190 away and far beyond the
        // picking distance of 80.
        QTest::mousePress(&objPath, Qt::LeftButton, Qt::NoModifier, QPoint(250, 190)); // nothing near
        QCOMPARE(objPath.pickedPoint(), -1);
    }

    void flowIgnoresTheMouseOutsideEditMode()
    {
        CountingPath objPath;
        objPath.resize(300, 200);
        objPath.m_objPoints = {{50, 50}};
        objPath.setActive(true);
        // Only 7 pixels from the point, so in edit mode this press would pick it.
        QTest::mousePress(&objPath, Qt::LeftButton, Qt::NoModifier, QPoint(55, 55));
        MoveMouse(&objPath, QPoint(200, 150), Qt::LeftButton);
        QTest::mouseRelease(&objPath, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QCOMPARE(objPath.pickedPoint(), -1);
        QCOMPARE(objPath.m_objPoints.at(0), QPointF(50, 50));
        QVERIFY(objPath.isFlowing());
        QCOMPARE(objPath.nChanged, 0);
    }

    void flowDashesMoveWhileActive()
    {
        CKvPathRenderer objPath;
        objPath.setActive(true);
        // The second call must change nothing: the flow keeps running, and a single
        // setActive(false) below still stops it.
        objPath.setActive(true);
        QVERIFY(objPath.isFlowing());
        // Waits with the event loop running, which the flow's timer needs in order to fire, and
        // goes on as soon as the offset reaches 2.
        QTRY_VERIFY_WITH_TIMEOUT(objPath.dashOffset() >= 2, 1500);
        objPath.setActive(false);
        const int nOffset = objPath.dashOffset();
        QVERIFY(!objPath.isFlowing());
        // Events are still handled during this wait, so a timer left running would move the offset
        // and fail the comparison.
        QTest::qWait(400);
        QCOMPARE(objPath.dashOffset(), nOffset);
    }

    void flowSurvivesBadWidths()
    {
        CKvPathRenderer objPath;
        objPath.resize(100, 100);
        for (double fWidth : {kNaN, kInf, -3.0}) {
            // Writes the field directly, so no setter can refuse the value. The paint itself has
            // to deal with it and stores 0 back.
            objPath.m_fLineWidth = fWidth;
            RenderWidget(&objPath);
            QCOMPARE(objPath.m_fLineWidth, 0.0);
        }
    }

    // ---- zero sizes and screenshots ----

    void zeroSizedWidgetsPaintNothing()
    {
        CustomRing objRing;
        objRing.setOutPieInfos("A,1|B,2");
        CKvTxtPanel objPanel;
        CKvPathRenderer objPath;
        LcdDateTime objLcd;
        // One zero side at a time, then a single pixel, where insets turn sizes negative: a border
        // of 2 leaves the panel an outline 1 - 2 = -1 wide.
        for (const QSize &objSize : {QSize(0, 50), QSize(50, 0), QSize(1, 1)}) {
            for (QWidget *pWidget : QList<QWidget *>{&objRing, &objPanel, &objPath, &objLcd}) {
                pWidget->resize(objSize);
                // grab() runs the paint code without showing the widget. There is nothing to
                // compare, the test passes when every paint returns.
                pWidget->grab();
            }
        }
    }

    void screenshots()
    {
        // Set for the whole test, so the clock pictures show the same time on every run.
        FixedClock objClock(QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5)));
        for (int nLanguage : {0, 1}) {
            LanguageScope objLanguage(nLanguage);
            const bool bZh = nLanguage == 0;

            CustomRing objRing;
            objRing.resize(400, 300);
            objRing.setTitle(bZh ? QString::fromUtf8("能耗分布") : QString("Energy use"));
            objRing.setOutPieInfos(bZh ? QString::fromUtf8("照明,12|空调,30|水泵,18|压缩机,25|其他,15")
                                       : QString("Lighting,12|Cooling,30|Pumps,18|Compressor,25|Other,15"));
            objRing.show();
            RenderWidget(&objRing);
            // The values add up to 100, so the first slice ends at 43.2 degrees and the second at
            // 151.2. The pointer at 60 degrees makes the second one stand out in the picture.
            MoveMouse(&objRing, AtAngle(QPointF(100, 150), 60, 85));
            ShootEnabledAndDisabled(&objRing, "customring");
            objRing.setShowSolidPie(true);
            objRing.setShowAblValue(true);
            ShootEnabledAndDisabled(&objRing, "customring-solid");
            for (const QSize &objSize : {QSize(200, 150), QSize(300, 200), QSize(400, 300)}) {
                CustomRing objSized;
                objSized.resize(objSize);
                objSized.setTitle(bZh ? QString::fromUtf8("能耗分布") : QString("Energy use"));
                // The same ring is shot with long names and then with short ones; the file names
                // differ, so neither replaces the other.
                objSized.setOutPieData(NamedSlices(LongNames(bZh)));
                ShootEnabledAndDisabled(&objSized, QString("customring-longnames-%1x%2")
                                                       .arg(objSize.width())
                                                       .arg(objSize.height()));
                objSized.setOutPieData(NamedSlices(ShortNames(bZh)));
                ShootEnabledAndDisabled(&objSized,
                                        QString("customring-%1x%2").arg(objSize.width()).arg(objSize.height()));
            }
            CustomRing objMany;
            objMany.resize(400, 300);
            // Eighteen slices are more than the legend has room for at this size, and more than
            // the palette has colours.
            objMany.setOutPieData(Slices(QVector<double>(18, 1.0).toList()));
            ShootEnabledAndDisabled(&objMany, "customring-many");

            LcdDateTime objLcd;
            objLcd.resize(300, 50);
            ShootEnabledAndDisabled(&objLcd, "lcddatetime");
            LcdDateTime objTime;
            objTime.resize(160, 50);
            objTime.setFormat("HH:mm:ss");
            objTime.setDotHide(true);
            // One tick by hand, so the picture shows the phase with blank colons: "12 30 05".
            objTime.slTimer();
            ShootEnabledAndDisabled(&objTime, "lcddatetime-blink");

            CKvTxtPanel objPanel;
            objPanel.resize(160, 90);
            objPanel.setTitle(bZh ? QString::fromUtf8("进水压力") : QString("Inlet pressure"));
            objPanel.setValue("3.52");
            objPanel.setUnit("MPa");
            ShootEnabledAndDisabled(&objPanel, "kvtxtpanel");
            for (const QSize &objSize : {QSize(90, 46), QSize(200, 100)}) {
                CKvTxtPanel objChipPanel;
                objChipPanel.resize(objSize);
                objChipPanel.setBorderWidth(0);
                objChipPanel.setTitle(bZh ? QString::fromUtf8("进水压力") : QString("Inlet pressure"));
                objChipPanel.setValue("1234.5");
                objChipPanel.setUnit("kPa");
                ShootEnabledAndDisabled(&objChipPanel,
                                        QString("kvtxtpanel-chip-%1x%2").arg(objSize.width()).arg(objSize.height()));
            }
            CKvTxtPanel objSmall;
            objSmall.resize(120, 46);
            objSmall.setTitleFontSize(12);
            objSmall.setValueFontSize(14);
            objSmall.setBorderWidth(0);
            objSmall.setTitle(bZh ? QString::fromUtf8("温度") : QString("Temperature"));
            objSmall.setValue("21.5");
            objSmall.setUnit(QString::fromUtf8("℃"));
            ShootEnabledAndDisabled(&objSmall, "kvtxtpanel-small");

            CKvPathRenderer objPath;
            objPath.resize(300, 200);
            objPath.m_objFlowColor = QColor(30, 144, 255);
            objPath.m_objPoints = {{20, 30}, {150, 30}, {150, 170}, {280, 170}};
            ShootEnabledAndDisabled(&objPath, "kvpathrenderer");
            // The same path again in edit mode, saved under its own name beside the plain one.
            objPath.setEditable(true);
            ShootEnabledAndDisabled(&objPath, "kvpathrenderer-edit");
        }
    }
};

QTEST_MAIN(TstChartPanels)
#include "tst_chartpanels.moc"

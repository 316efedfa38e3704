// The curve widget's tools on a real plot: the value tip, the limit lines,
// the measuring cursors with their press veto, and the reference line.

#include "app/utility.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/vrxcursor.h"
#include "widgets/vrxreferline.h"
#include "widgets/vrxuicurve.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds the event and hands it over with sendEvent, which runs the widget's handler before it
// returns. A test can therefore check the plot on the very next line without spinning the event
// loop.
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPointF &objPos, Qt::MouseButton enButton,
               Qt::MouseButtons objButtons)
{
    // The local position keeps its fraction and only the global one is rounded. The reach cases at
    // 19.9 and 180.1 pixels need that fraction: rounded to whole pixels, 119.9 would become 120
    // and miss the cursor.
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos.toPoint()), enButton, objButtons,
                         Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objEvent);
}

void Press(QWidget *pWidget, const QPointF &objPos)
{
    // Qt counts the button that caused a press among the held ones, so the left button is passed
    // twice.
    SendMouse(pWidget, QEvent::MouseButtonPress, objPos, Qt::LeftButton, Qt::LeftButton);
}

// With the default argument this is a drag with the left button held. The reference line tests
// pass Qt::NoButton instead, because that line follows plain hovering.
void Move(QWidget *pWidget, const QPointF &objPos, Qt::MouseButtons objButtons = Qt::LeftButton)
{
    SendMouse(pWidget, QEvent::MouseMove, objPos, Qt::NoButton, objButtons);
}

void Release(QWidget *pWidget, const QPointF &objPos)
{
    // The held buttons of a release no longer include the one let go, hence Qt::NoButton as the
    // last argument.
    SendMouse(pWidget, QEvent::MouseButtonRelease, objPos, Qt::LeftButton, Qt::NoButton);
}

// Press and release fall on the same pixel with no move between them, so QCustomPlot takes the
// pair for a click and not for a drag. The click's result is there once the release has returned.
void Click(QWidget *pWidget, const QPointF &objPos)
{
    Press(pWidget, objPos);
    Release(pWidget, objPos);
}

// A laid-out plot of 600 x 400 with the X range 0..10 and Y 0..100 (Y2 0..1000).
struct PLOT_FIXTURE_S
{
    // Held by value, so each test gets a fresh plot and takes it down at the end of its scope.
    CVrxUICurve objPlot;
    PLOT_FIXTURE_S()
    {
        objPlot.resize(600, 400);
        objPlot.xAxis->setRange(0, 10);
        objPlot.yAxis->setRange(0, 100);
        objPlot.yAxis2->setVisible(true);
        objPlot.yAxis2->setRange(0, 1000);
        // Shown, so the plot takes its size and lays out its axis rect.
        objPlot.show();
        // Delivers the events that show() has posted. Without the layout done here and in the
        // replot below, coordinate to pixel conversions would work on an axis rect of the wrong
        // size.
        QCoreApplication::processEvents();
        objPlot.replot();
    }
    // Puts a graph on the plot's default axes, X and left Y, never on Y2. The plot owns the graph,
    // so callers must not delete it. No replot happens here; a test that needs the graph drawn
    // calls it.
    QCPGraph *AddGraph(const QString &strName, const QVector<double> &objKeys, const QVector<double> &objValues)
    {
        QCPGraph *pGraph = objPlot.addGraph();
        pGraph->setName(strName);
        // The last argument promises that the keys are already ascending, so QCustomPlot doesn't
        // sort them. New data passed to this helper has to keep that order.
        pGraph->setData(objKeys, objValues, true);
        return pGraph;
    }
    // Converts with the axis ranges of the moment. A test that changes a range has to do so before
    // asking for a pixel, or its click lands beside the point.
    QPointF PixelOf(QCPAbstractPlottable *pPlottable, double fKey, double fValue) const
    {
        return pPlottable->coordsToPixels(fKey, fValue);
    }
};

// Turns each recorded emission into a point made of its first two arguments, oldest first. The
// size of the list is thus the number of emissions, which lets one comparison check both count and
// values.
QList<QPointF> Readouts(const QSignalSpy &objSpy)
{
    QList<QPointF> objPoints;
    for (const QList<QVariant> &objArgs : objSpy)
        objPoints << QPointF(objArgs.at(0).toDouble(), objArgs.at(1).toDouble());
    return objPoints;
}
} // namespace

// Every test slot builds its own plot, so the slots share no state and can run singly or in any
// order. A slot whose name ends in _data fills the table for the slot of the same name without
// that ending, which then runs once for each row.
class TstCurveTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void clickOnACircleGraphShowsItsXYTip()
    {
        // The tip is compared letter by letter below, labels included, so the language has to be
        // settled before the click builds the text.
        LanguageScope objLanguage(1);
        PLOT_FIXTURE_S objFixture;
        QCPGraph *pGraph = objFixture.AddGraph("T1", {1, 2.5, 4}, {20, 10, 30});
        // Narrows Y to 0..40, which puts the clicked value 10 a quarter of the way up. It has to
        // stand before PixelOf, which reads this range.
        objFixture.objPlot.yAxis->setRange(0, 40);
        // The scatter style decides the tip's wording: a graph with circles gets X and Y lines,
        // while the plain line in the next test gets a time and a value.
        pGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
        objFixture.objPlot.replot();
        Click(&objFixture.objPlot, objFixture.PixelOf(pGraph, 2.5, 10));
        QVERIFY(objFixture.objPlot.tip()->visible());
        QVERIFY(objFixture.objPlot.tracer()->visible());
        QCOMPARE(objFixture.objPlot.tip()->text(), QString("Legend:T1\nX:2.5\nY:10"));
        const QPointF objTracer = objFixture.objPlot.tracer()->position->pixelPosition();
        QCOMPARE(objTracer.toPoint(), objFixture.PixelOf(pGraph, 2.5, 10).toPoint());
        // The tip hangs with its top left corner on the tracer. The point (2.5, 10) lies a quarter
        // across and a quarter up, which leaves room to the right and below, so no shift comes
        // into play.
        const QPointF objTipAt = objFixture.objPlot.tip()->topLeft->pixelPosition();
        QVERIFY(qAbs(objTipAt.x() - int(objTracer.x())) <= 1 && qAbs(objTipAt.y() - int(objTracer.y())) <= 1);
    }

    // A graph without circles has its keys read as milliseconds since the epoch and shown as local
    // time, with the milliseconds in brackets.
    void clickOnALineGraphShowsItsTimeTip()
    {
        LanguageScope objLanguage(1);
        PLOT_FIXTURE_S objFixture;
        const QDateTime objTime(QDate(2026, 3, 1), QTime(12, 34, 56, 789));
        // A double holds whole numbers exactly up to 2^53, far above today's millisecond counts,
        // so the 789 ms survive the conversion and can be compared.
        const double fKey = double(objTime.toMSecsSinceEpoch());
        QCPGraph *pGraph = objFixture.AddGraph("P1", {fKey, fKey + 1000}, {3.14159265, 5});
        objFixture.objPlot.xAxis->setRange(fKey - 1000, fKey + 2000);
        objFixture.objPlot.replot();
        // The mouse position (1, 1) is nowhere near the point. The tip has to come from the
        // plottable and the data index in the signal, not from where the event says the mouse is.
        QMouseEvent objEvent(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        emit objFixture.objPlot.plottableClick(pGraph, 0, &objEvent);
        // The value is shown with six significant digits, so 3.14159265 reads 3.14159.
        QCOMPARE(objFixture.objPlot.tip()->text(), QString("Legend:P1\nTime:2026-03-01 12:34:56(789)\nValue:3.14159"));
    }

    // Each direction is shifted on its own. Key 9.9 of 0..10 leaves a hundredth of the width to
    // the right, and value 1 of 0..100 a hundredth of the height below, too little for the tip in
    // either case. Small values are the ones near the bottom, since Y grows upwards.
    void tipIsShiftedBackIntoTheAxisArea_data()
    {
        QTest::addColumn<double>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("shiftedLeft");
        QTest::addColumn<bool>("shiftedUp");
        QTest::newRow("room enough") << 2.0 << 80.0 << false << false;
        QTest::newRow("near the right edge") << 9.9 << 80.0 << true << false;
        QTest::newRow("near the bottom") << 2.0 << 1.0 << false << true;
        QTest::newRow("bottom right corner") << 9.9 << 1.0 << true << true;
    }
    void tipIsShiftedBackIntoTheAxisArea()
    {
        QFETCH(double, key);
        QFETCH(double, value);
        QFETCH(bool, shiftedLeft);
        QFETCH(bool, shiftedUp);
        PLOT_FIXTURE_S objFixture;
        QCPGraph *pGraph = objFixture.AddGraph("T1", {key}, {value});
        objFixture.objPlot.replot();
        QMouseEvent objEvent(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        emit objFixture.objPlot.plottableClick(pGraph, 0, &objEvent);
        QCPItemText *pTip = objFixture.objPlot.tip();
        const QPointF objTopLeft = pTip->topLeft->pixelPosition();
        const QPointF objTracer = objFixture.objPlot.tracer()->position->pixelPosition();
        // The tip's size depends on the font and the text, so it is measured from the item's own
        // anchors and not written down as a number.
        const int nWidth = int(pTip->bottomRight->pixelPosition().x() - pTip->bottomLeft->pixelPosition().x());
        const int nHeight = int(pTip->bottomLeft->pixelPosition().y() - pTip->topLeft->pixelPosition().y());
        const QCPAxisRect *pRect = objFixture.objPlot.axisRect();
        // The tip's place goes through plot coordinates and back: within a pixel.
        QVERIFY(qAbs(objTopLeft.x() - (shiftedLeft ? pRect->width() - nWidth : int(objTracer.x()))) <= 1);
        // Unshifted, the tip's top is the tracer's; shifted, it is moved up so far that its whole
        // height fits. The tracer itself stays on the data point in both cases.
        QVERIFY(qAbs(objTopLeft.y() - (shiftedUp ? pRect->height() - nHeight : int(objTracer.y()))) <= 1);
    }

    // The tip goes away on a release that hits no data point. A click on another point has to end
    // with the tip visible, so the hiding for the release must not undo the showing for the new
    // point.
    void releaseElsewhereHidesTheTip()
    {
        PLOT_FIXTURE_S objFixture;
        QCPGraph *pGraph = objFixture.AddGraph("T1", {2, 5}, {50, 60});
        pGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
        objFixture.objPlot.replot();
        Click(&objFixture.objPlot, objFixture.PixelOf(pGraph, 2, 50));
        QVERIFY(objFixture.objPlot.tip()->visible());
        // A click on another point moves the tip there.
        Click(&objFixture.objPlot, objFixture.PixelOf(pGraph, 5, 60));
        QVERIFY(objFixture.objPlot.tip()->visible());
        QVERIFY(objFixture.objPlot.tip()->text().endsWith("Y:60"));
        // Key 8 lies beyond the last point at 5, so no part of the graph is under the mouse. The
        // second click there checks that hiding an already hidden tip changes nothing.
        Click(&objFixture.objPlot, objFixture.PixelOf(pGraph, 8, 10));
        QVERIFY(!objFixture.objPlot.tip()->visible());
        QVERIFY(!objFixture.objPlot.tracer()->visible());
        Click(&objFixture.objPlot, objFixture.PixelOf(pGraph, 8, 10));
        QVERIFY(!objFixture.objPlot.tip()->visible());
    }

    // The first column picks the plottable from the array in the test, the second is the data
    // index. The graph with two points accepts 0 and 1, so 5 and -1 lie outside on either side,
    // and for the empty graph even 0 is past the end.
    void clicksWithoutAUsablePointAreIgnored_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("index");
        QTest::newRow("null plottable") << 0 << 0;
        QTest::newRow("index past the data") << 1 << 5;
        QTest::newRow("negative index") << 1 << -1;
        QTest::newRow("empty graph") << 2 << 0;
    }
    void clicksWithoutAUsablePointAreIgnored()
    {
        QFETCH(int, what);
        QFETCH(int, index);
        PLOT_FIXTURE_S objFixture;
        QCPGraph *pGraph = objFixture.AddGraph("T1", {2, 5}, {50, 60});
        QCPGraph *pEmpty = objFixture.AddGraph("E", {}, {});
        // The order must match the numbers in the data table: 0 is null, 1 the filled graph, 2 the
        // empty one.
        QCPAbstractPlottable *aPlottables[] = {nullptr, pGraph, pEmpty};
        QMouseEvent objEvent(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Emitting the signal directly brings each unusable pair to the plot's handler, without
        // having to find a click that would produce it.
        emit objFixture.objPlot.plottableClick(aPlottables[what], index, &objEvent);
        QVERIFY(!objFixture.objPlot.tip()->visible());
        QVERIFY(!objFixture.objPlot.tracer()->visible());
    }

    // QCPItemTracer can attach itself to a QCPGraph but not to bars, so for bars the tracer has to
    // be placed by coordinates. The tip takes the same value line as a plain line graph.
    void barsGetTheTracerOnTheirPoint()
    {
        LanguageScope objLanguage(1);
        PLOT_FIXTURE_S objFixture;
        // The constructor registers the bars with the plot that owns the axes, and that plot
        // deletes them.
        auto *pBars = new QCPBars(objFixture.objPlot.xAxis, objFixture.objPlot.yAxis);
        pBars->setName("B1");
        pBars->setData({3}, {40});
        objFixture.objPlot.replot();
        QMouseEvent objEvent(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        emit objFixture.objPlot.plottableClick(pBars, 0, &objEvent);
        QVERIFY(objFixture.objPlot.tip()->visible());
        QCOMPARE(objFixture.objPlot.tracer()->position->pixelPosition().toPoint(),
                 pBars->coordsToPixels(3, 40).toPoint());
        QVERIFY(objFixture.objPlot.tip()->text().endsWith("\nValue:40"));
    }

    void limitLinesFollowTheLastRecord_data()
    {
        QTest::addColumn<bool>("y2");
        QTest::newRow("left axis") << false;
        QTest::newRow("right axis") << true;
    }
    void limitLinesFollowTheLastRecord()
    {
        QFETCH(bool, y2);
        PLOT_FIXTURE_S objFixture;
        CVrxUICurve &objPlot = objFixture.objPlot;
        // Counts are taken relative to this number, so items the plot already holds don't disturb
        // them.
        const int nBase = objPlot.itemCount();
        // Sends one record to the axis under test, so both rows run the same steps.
        auto fnApply = [&](const CURVE_AXIS_PARA_S &stPara) {
            if (y2)
                objPlot.SetAxisY2Para(stPara);
            else
                objPlot.SetAxisY1Para(stPara);
        };
        QCPAxis *pAxis = y2 ? objPlot.yAxis2 : objPlot.yAxis;
        // As the checks below show, the record starts with the automatic flag and the two ends of
        // the range. The fourth value switches the upper line on and the fifth places it; the
        // sixth switches the lower line. Both are on here, hence two more items.
        fnApply({0, 10, 90, 1, 80, 1, 20});
        QCOMPARE(pAxis->range(), QCPRange(10, 90));
        QCOMPARE(objPlot.itemCount(), nBase + 2);
        // Applying a changed record must leave two lines, not four, with the upper one now at 85.
        fnApply({0, 10, 90, 1, 85, 1, 20});
        QCOMPARE(objPlot.itemCount(), nBase + 2);
        QCPItemStraightLine *pUpper = objPlot.limitLine(y2, true);
        QVERIFY(pUpper != nullptr);
        // A straight line item runs on endlessly through its two points. As both have the value
        // 85, the line is level and crosses the whole plot, whatever X range is shown; that the
        // keys -10 and -30 lie outside it doesn't matter.
        QCOMPARE(pUpper->point1->coords(), QPointF(-10, 85));
        QCOMPARE(pUpper->point2->coords(), QPointF(-30, 85));
        // The points must be tied to the axis under test. Otherwise 85 would be placed by the
        // other axis's scale.
        QCOMPARE(pUpper->point1->valueAxis(), pAxis);
        QCOMPARE(pUpper->pen().color(), QColor(Qt::red));
        QCOMPARE(pUpper->pen().style(), Qt::DotLine);
        QCOMPARE(objPlot.limitLine(y2, false)->pen().color(), QColor(Qt::blue));
        // A record for one Y axis must not create a line for the other.
        QCOMPARE(objPlot.limitLine(!y2, true), nullptr);
        // With the fourth value 0 the upper line is removed, though its place 85 is still given.
        // The lower one stays.
        fnApply({0, 10, 90, 0, 85, 1, 20});
        QCOMPARE(objPlot.itemCount(), nBase + 1);
        QCOMPARE(objPlot.limitLine(y2, true), nullptr);
        fnApply({0, 10, 90, 0, 85, 0, 20});
        QCOMPARE(objPlot.itemCount(), nBase);
    }

    // The two visible values -5 and 250 span 255, and a twentieth of that is 12.75. The range
    // therefore becomes -5 - 12.75 = -17.75 to 250 + 12.75 = 262.75. Had the hidden graph counted,
    // its -900 and 900 would have set both ends.
    void automaticRangeFitsTheVisibleGraphs()
    {
        PLOT_FIXTURE_S objFixture;
        objFixture.AddGraph("T1", {1, 2}, {-5, 250});
        QCPGraph *pHidden = objFixture.AddGraph("H", {1, 2}, {-900, 900});
        pHidden->setVisible(false);
        // With the automatic flag set, the two zeros given as range ends are not used.
        objFixture.objPlot.SetAxisY1Para({1, 0, 0, 0, 0, 0, 0});
        // A twentieth of the span free below and above, as every automatic curve axis.
        QCOMPARE(objFixture.objPlot.yAxis->range(), QCPRange(-17.75, 262.75));
    }

    // After ResetPoints cursor A sits at pixel (100, 100) and B at (200, 200). The reach is below
    // 20 pixels, the limit itself excluded: (119.9, 100) takes A and (120, 100) takes nothing. The
    // midpoint (150, 150) is about 70.7 pixels from each.
    void pressGrabsACursorOnlyWithinReach_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("draggingA");
        QTest::addColumn<bool>("draggingB");
        QTest::newRow("19.9 px from A") << QPointF(119.9, 100) << true << false;
        QTest::newRow("20.0 px from A") << QPointF(120, 100) << false << false;
        QTest::newRow("19.9 px from B") << QPointF(200, 180.1) << false << true;
        QTest::newRow("between both, out of reach") << QPointF(150, 150) << false << false;
    }
    void pressGrabsACursorOnlyWithinReach()
    {
        QFETCH(QPointF, press);
        QFETCH(bool, draggingA);
        QFETCH(bool, draggingB);
        PLOT_FIXTURE_S objFixture;
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        pCursor->ResetPoints();
        Press(&objFixture.objPlot, press);
        QCOMPARE(pCursor->isDraggingA(), draggingA);
        QCOMPARE(pCursor->isDraggingB(), draggingB);
        // The release is sent for every row, so it also has to do no harm when the press grabbed
        // nothing.
        Release(&objFixture.objPlot, press);
        QVERIFY(!pCursor->isDraggingA() && !pCursor->isDraggingB());
    }

    // Reach is checked for A first, and the nearer cursor gets no preference. B is first dragged
    // to (110, 100); the press at (108, 100) is then 2 pixels from B and 8 from A, and still takes
    // A.
    void cursorAWinsWhenBothAreInReach()
    {
        PLOT_FIXTURE_S objFixture;
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        pCursor->ResetPoints();
        Press(&objFixture.objPlot, QPointF(200, 200));
        Move(&objFixture.objPlot, QPointF(110, 100));
        Release(&objFixture.objPlot, QPointF(110, 100));
        // B was pressed on its very centre, so it ends exactly where the mouse was let go.
        QCOMPARE(pCursor->pointB(), QPointF(110, 100));
        Press(&objFixture.objPlot, QPointF(108, 100));
        QVERIFY(pCursor->isDraggingA());
        QVERIFY(!pCursor->isDraggingB());
        Release(&objFixture.objPlot, QPointF(108, 100));
    }

    // The mouse goes outside the 600 x 400 widget and the cursor stops at the nearest edge, in X
    // and Y separately. So (900, -50) ends in the top right corner, which reads 10 on X and, in
    // right Y mode, 1000 on Y2.
    void dragFollowsTheMouseAndStopsAtTheAxisRect_data()
    {
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<bool>("rightYMode");
        QTest::addColumn<QPointF>("readout");
        // Readouts in axis units: X 0..10, Y 0..100, Y2 0..1000.
        QTest::newRow("past the top left") << QPointF(-50, -50) << false << QPointF(0, 100);
        QTest::newRow("past the bottom right") << QPointF(900, 900) << false << QPointF(10, 0);
        QTest::newRow("right Y mode reads Y2") << QPointF(900, -50) << true << QPointF(10, 1000);
    }
    void dragFollowsTheMouseAndStopsAtTheAxisRect()
    {
        QFETCH(QPointF, mouse);
        QFETCH(bool, rightYMode);
        QFETCH(QPointF, readout);
        PLOT_FIXTURE_S objFixture;
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        pCursor->ResetPoints();
        pCursor->slSetYMode(rightYMode);
        // The spy starts after slSetYMode, because switching the mode emits readouts too and would
        // spoil the count of one below.
        QSignalSpy objSpyA(pCursor, &CVrxCursor::siUpdatePointA);
        Press(&objFixture.objPlot, QPointF(100, 100));
        Move(&objFixture.objPlot, mouse);
        Release(&objFixture.objPlot, mouse);
        const QRect objRect = objFixture.objPlot.axisRect()->rect();
        const QPointF objPoint = pCursor->pointA();
        // The far edge is left plus width. QRect::right() would be one pixel less, so it can't be
        // used for this comparison.
        QVERIFY(objPoint.x() == objRect.left() || objPoint.x() == objRect.left() + objRect.width());
        QVERIFY(objPoint.y() == objRect.top() || objPoint.y() == objRect.top() + objRect.height());
        // One move gives one readout. The press and the release add none.
        QCOMPARE(objSpyA.count(), 1);
        const QPointF objRead = Readouts(objSpyA).last();
        // The rect's edge pixels read the range's ends to within a pixel's worth.
        QCPAxis *pYAxis = rightYMode ? objFixture.objPlot.yAxis2 : objFixture.objPlot.yAxis;
        // Axis units per pixel, used as tolerance. If the rect were 500 pixels wide, X would have
        // 10 / 500 = 0.02 units per pixel, and a deviation of 0.03 would pass.
        const double fPixelX = objFixture.objPlot.xAxis->range().size() / objRect.width();
        const double fPixelY = pYAxis->range().size() / objRect.height();
        QVERIFY2(qAbs(objRead.x() - readout.x()) <= 1.5 * fPixelX && qAbs(objRead.y() - readout.y()) <= 1.5 * fPixelY,
                 qPrintable(QString("%1 %2").arg(objRead.x()).arg(objRead.y())));
    }

    // The cursors are fixed to pixels, not to coordinates. A new range leaves them in place and
    // changes what they read, so both readouts have to be sent again, once each, whichever axis
    // has changed.
    void rangeChangesEmitBothReadoutsAgain_data()
    {
        QTest::addColumn<int>("axis");
        QTest::newRow("zoom of X") << 0;
        QTest::newRow("change of Y") << 1;
        QTest::newRow("change of Y2") << 2;
    }
    void rangeChangesEmitBothReadoutsAgain()
    {
        QFETCH(int, axis);
        PLOT_FIXTURE_S objFixture;
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        pCursor->ResetPoints();
        QSignalSpy objSpyA(pCursor, &CVrxCursor::siUpdatePointA);
        QSignalSpy objSpyB(pCursor, &CVrxCursor::siUpdatePointB);
        QCPAxis *aAxes[] = {objFixture.objPlot.xAxis, objFixture.objPlot.yAxis, objFixture.objPlot.yAxis2};
        // Halves the range around its middle, so X goes from 0..10 to 2.5..7.5.
        aAxes[axis]->scaleRange(0.5);
        QCOMPARE(objSpyA.count(), 1);
        QCOMPARE(objSpyB.count(), 1);
        QCOMPARE(pCursor->pointA(), QPointF(100, 100));
        QCOMPARE(pCursor->pointB(), QPointF(200, 200));
        QCOMPARE(Readouts(objSpyA).first().x(), objFixture.objPlot.xAxis->pixelToCoord(100));
        // Right Y mode is off, so the readout comes from the left axis even in the row where Y2
        // changed.
        QCOMPARE(Readouts(objSpyB).first().y(), objFixture.objPlot.yAxis->pixelToCoord(200));
    }

    // Switching the mode sends both readouts at once, without a mouse move. X still comes from the
    // one X axis; only the Y value changes its source. Comparing the whole list for A also proves
    // that there was just one emission.
    void rightYModeReadsTheSecondAxis()
    {
        PLOT_FIXTURE_S objFixture;
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        pCursor->ResetPoints();
        QSignalSpy objSpyA(pCursor, &CVrxCursor::siUpdatePointA);
        QSignalSpy objSpyB(pCursor, &CVrxCursor::siUpdatePointB);
        pCursor->slSetYMode(true);
        QCOMPARE(Readouts(objSpyA), QList<QPointF>{QPointF(objFixture.objPlot.xAxis->pixelToCoord(100),
                                                           objFixture.objPlot.yAxis2->pixelToCoord(100))});
        QCOMPARE(Readouts(objSpyB).last().y(), objFixture.objPlot.yAxis2->pixelToCoord(200));
    }

    // A press on a cursor has to keep the plot from starting its own range drag or zoom rectangle.
    // The rows away from the cursors show that both still work elsewhere: (300, 250) is about 112
    // pixels from B, the nearer cursor.
    void cursorGrabStartsNoRangeDragNorSelection_data()
    {
        QTest::addColumn<int>("rectMode");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("rangeMoves");
        const QPointF objOnA(100, 100);
        const QPointF objAway(300, 250);
        QTest::newRow("drag on a cursor") << int(QCP::srmNone) << objOnA << false;
        QTest::newRow("drag away from the cursors") << int(QCP::srmNone) << objAway << true;
        QTest::newRow("zoom rectangle on a cursor") << int(QCP::srmZoom) << objOnA << false;
        QTest::newRow("zoom rectangle away") << int(QCP::srmZoom) << objAway << true;
    }
    void cursorGrabStartsNoRangeDragNorSelection()
    {
        QFETCH(int, rectMode);
        QFETCH(QPointF, press);
        QFETCH(bool, rangeMoves);
        PLOT_FIXTURE_S objFixture;
        CVrxUICurve &objPlot = objFixture.objPlot;
        const QCP::Interactions objInteractions = QCP::iRangeDrag | QCP::iSelectPlottables;
        objPlot.setInteractions(objInteractions);
        objPlot.setSelectionRectMode(QCP::SelectionRectMode(rectMode));
        QCPGraph *pGraph = objFixture.AddGraph("T1", {0, 10}, {50, 50});
        auto *pCursor = new CVrxCursor(&objPlot);
        pCursor->ResetPoints();
        objPlot.replot();
        // Taken after the setup and just before the press, so a difference later can come only
        // from the mouse.
        const QCPRange objBefore = objPlot.xAxis->range();
        Press(&objPlot, press);
        // The step of 60 and 40 pixels is far more than the few pixels QCustomPlot still accepts
        // as a click, so this counts as a drag.
        Move(&objPlot, press + QPointF(60, 40));
        Move(&objPlot, press + QPointF(120, 80));
        Release(&objPlot, press + QPointF(120, 80));
        QCoreApplication::processEvents();
        QCOMPARE(objPlot.xAxis->range() != objBefore, rangeMoves);
        QVERIFY(!pGraph->selected());
        // The plot has its own handling back once the cursor is let go.
        QCOMPARE(objPlot.interactions(), objInteractions);
        QCOMPARE(int(objPlot.selectionRectMode()), rectMode);
    }

    void cursorClickOnAGraphSelectsNothing()
    {
        PLOT_FIXTURE_S objFixture;
        CVrxUICurve &objPlot = objFixture.objPlot;
        // Selecting is the only interaction switched on, so a click either selects the graph or
        // does nothing.
        objPlot.setInteractions(QCP::iSelectPlottables);
        auto *pCursor = new CVrxCursor(&objPlot);
        pCursor->ResetPoints();
        // Made after the cursor, so it lies above its items: a graph through
        // cursor A's centre (100, 100) and on to (400, 160).
        QCPGraph *pGraph = objFixture.AddGraph(
            "T1", {objPlot.xAxis->pixelToCoord(100), objPlot.xAxis->pixelToCoord(400)},
            {objPlot.yAxis->pixelToCoord(100), objPlot.yAxis->pixelToCoord(160)});
        objPlot.replot();
        Click(&objPlot, QPointF(100, 100));
        QCoreApplication::processEvents();
        QVERIFY(!pGraph->selected());
        // Away from the cursors' lines the same click selects it.
        Click(&objPlot, QPointF(250, 130));
        // The graph climbs 60 pixels over 300, or 0.2 per pixel. At x = 250 it is at y = 100 + 150
        // * 0.2 = 130, exactly under this click, which is also out of reach of both cursors.
        QVERIFY(pGraph->selected());
    }

    void cursorsLeaveThePlotWithTheirItems()
    {
        PLOT_FIXTURE_S objFixture;
        const int nBase = objFixture.objPlot.itemCount();
        auto *pCursor = new CVrxCursor(&objFixture.objPlot);
        // The two cursors together put eight items on the plot. This number has to follow when a
        // cursor gains or loses an item.
        QCOMPARE(objFixture.objPlot.itemCount(), nBase + 8);
        objFixture.objPlot.setInteractions(QCP::iRangeDrag);
        pCursor->ResetPoints();
        Press(&objFixture.objPlot, QPointF(100, 100));
        // Deleted in the middle of a drag, the cursor has to take its items along and also give
        // the plot back the interactions it had before the press. The release that follows then
        // meets a plot without a cursor.
        delete pCursor;
        QCOMPARE(objFixture.objPlot.itemCount(), nBase);
        QCOMPARE(objFixture.objPlot.interactions(), QCP::Interactions(QCP::iRangeDrag));
        Release(&objFixture.objPlot, QPointF(100, 100));
        // A plot destroyed with its cursor and reference line still on it.
        auto *pPlot = new CVrxUICurve;
        // Neither helper is kept in a variable, since only the plot gets deleted. Its items die
        // with it, and a helper that tried to remove them again afterwards would touch freed
        // memory.
        new CVrxCursor(pPlot);
        new CVrxReferLine(pPlot);
        delete pPlot;
    }

    // Of six graphs, three get a label near key 8. Hidden is not visible, Empty has no points, and
    // One has its single point at key 5, so no stretch of it reaches the line.
    void referenceLineLabelsTheGraphsItReaches()
    {
        PLOT_FIXTURE_S objFixture;
        CVrxUICurve &objPlot = objFixture.objPlot;
        QCPGraph *pFlat = objFixture.AddGraph("Flat", {0, 10}, {40, 40});
        pFlat->setPen(QPen(Qt::darkGreen));
        objFixture.AddGraph("Late", {6, 10}, {10, 20});
        objFixture.AddGraph("Hidden", {0, 10}, {1, 2})->setVisible(false);
        objFixture.AddGraph("One", {5}, {7});
        objFixture.AddGraph("Empty", {}, {});
        objFixture.AddGraph("Ends", {0, 4, 8}, {1, 60, 60});
        auto *pRefer = new CVrxReferLine(&objPlot);
        // Taken after the reference line was made, so its two own items are included and the
        // difference later counts value labels alone.
        const int nBase = objPlot.itemCount();
        // A quarter pixel before key 8 keeps the line inside the last segment of Ends. Exactly on
        // its last point, rounding would decide whether the graph is still reached.
        const double fPixel = objPlot.xAxis->coordToPixel(8) - 0.25;
        Move(&objPlot, QPointF(fPixel, 150), Qt::NoButton);
        QStringList objTexts;
        for (const QPointer<QCPItemText> &pLabel : pRefer->valueLabels())
            objTexts << pLabel->text();
        // Left of Late's first point, and just before the last point of Ends.
        QCOMPARE(objTexts.size(), 3);
        QCOMPARE(objTexts.at(0), QString("Flat:40"));
        // Late rises from 10 at key 6 to 20 at key 10, which makes 15 at key 8 and slightly less a
        // quarter pixel earlier. The remaining digits depend on the plot's width, so only the
        // start is compared.
        QVERIFY2(objTexts.at(1).startsWith("Late:1"), qPrintable(objTexts.at(1)));
        QCOMPARE(objTexts.at(2), QString("Ends:60"));
        QCOMPARE(objPlot.itemCount(), nBase + 3);
        const QCPItemText *pFirst = pRefer->valueLabels().first();
        // The label's fill is the graph's pen colour, dark green (0, 128, 0), with an alpha of
        // 150.
        QCOMPARE(pFirst->brush().color(), QColor(0, 128, 0, 150));
        // The label sits 5 pixels below its value, as pixel Y grows downwards.
        QCOMPARE(pFirst->position->pixelPosition().y(), objPlot.yAxis->coordToPixel(40) + 5);
        QCOMPARE(pRefer->line()->start->pixelPosition(), QPointF(fPixel, 0));
        QCOMPARE(pRefer->line()->end->pixelPosition(), QPointF(fPixel, objPlot.axisRect()->height()));
        // The X position is read as milliseconds, and the cast cuts off the fraction: a little
        // under 8 becomes 7.
        QCOMPARE(pRefer->timeLabel()->text(),
                 MSecsToMsTimeText(qint64(objPlot.xAxis->pixelToCoord(fPixel)), Qt::LocalTime));

        // Left of every first point but Flat's and Ends': two labels.
        Move(&objPlot, QPointF(objPlot.xAxis->coordToPixel(2), 150), Qt::NoButton);
        QCOMPARE(pRefer->valueLabels().size(), 2);
        // The labels are rebuilt with each move. The one for Late, which starts at key 6, must be
        // gone from the plot too and not just from the list.
        QCOMPARE(objPlot.itemCount(), nBase + 2);

        delete pRefer;
        // Removes the two value labels and the two items already counted in nBase, which leaves
        // two fewer than nBase.
        QCOMPARE(objPlot.itemCount(), nBase - 2);
    }

    // The line keeps its pixel when the range changes, and the labels must be read again without
    // another mouse move. Rise has ten times its key as value, so key 5 gives 50. With X at 0..20
    // the same pixel reads about 10 and the label about 100.
    void referenceLineRereadsAfterAZoom()
    {
        PLOT_FIXTURE_S objFixture;
        CVrxUICurve &objPlot = objFixture.objPlot;
        objFixture.AddGraph("Rise", {0, 10}, {0, 100});
        auto *pRefer = new CVrxReferLine(&objPlot);
        const double fPixel = objPlot.xAxis->coordToPixel(5);
        Move(&objPlot, QPointF(fPixel, 150), Qt::NoButton);
        QCOMPARE(pRefer->valueLabels().first()->text(), QString("Rise:50"));
        objPlot.xAxis->setRange(0, 20);
        QCOMPARE(pRefer->line()->start->pixelPosition().x(), fPixel);
        QCOMPARE(pRefer->valueLabels().size(), 1);
        QCOMPARE(pRefer->valueLabels().first()->text(),
                 QString("Rise:%1").arg(objPlot.xAxis->pixelToCoord(fPixel) * 10, 0, 'g', 8));
    }
};

// Supplies main with a QApplication, which widgets need. The moc file after it is included because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TstCurveTools)
#include "tst_curvetools.moc"

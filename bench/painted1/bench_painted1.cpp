// Cost of the painted dials, buttons and the curve widget's tools:
//  - one paint of each widget at 400 x 400;
//  - 100 dials on one board, each given a new value every 100 ms (share of
//    one core the process spends, with and without the pointer animation);
//  - 8 graphs of 100,000 points: a reference-line mouse move and a cursor
//    drag step, each with the replot it causes.
// Prints figures only. Runs headless unless a platform is chosen.
//
// Usage: bench_painted1 [seconds per figure, default 0.5]

#include "bench/benchrate.h"
#include "widgets/colorbutton.h"
#include "widgets/gaugecompasspan.h"
#include "widgets/gaugepanel.h"
#include "widgets/gaugespeed.h"
#include "widgets/kvswitchbutton.h"
#include "widgets/progressshadow.h"
#include "widgets/vrxcursor.h"
#include "widgets/vrxreferline.h"
#include "widgets/vrxuicurve.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Time budget handed to CallRate for each figure. main may replace it before the first benchmark
// runs.
double g_fSeconds = 0.5;

// CPU time of all threads of the process, so work done off the main thread counts too. Only the
// difference between two calls is of use.
double ProcessCpuSeconds()
{
    timespec stTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stTime);
    return double(stTime.tv_sec) + double(stTime.tv_nsec) / 1e9;
}

// objPos is in the widget's own coordinates. enButton is the button that caused the event,
// objButtons those held down during it, so a drag step has no button of its own but the left one
// held. The handler has run by the time this returns.
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPointF &objPos, Qt::MouseButton enButton,
               Qt::MouseButtons objButtons)
{
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos.toPoint()), enButton, objButtons,
                         Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objEvent);
}

void BenchPaints()
{
    // A name for the report and a function that makes the widget with a value set, so that it is
    // not painted in its empty state. The caller owns the result.
    struct WIDGET_S
    {
        const char *pName;
        std::function<QWidget *()> fnMake;
    };
    const WIDGET_S aWidgets[] = {
        {"GaugePanel", []() { auto *p = new GaugePanel; p->setValue(63.4); return static_cast<QWidget *>(p); }},
        {"GaugeSpeed", []() { auto *p = new GaugeSpeed; p->setValue(42.5); return static_cast<QWidget *>(p); }},
        {"GaugeCompassPan", []() { auto *p = new GaugeCompassPan; p->setValue(225.5); return static_cast<QWidget *>(p); }},
        {"ProgressShadow", []() { auto *p = new ProgressShadow; p->setValue(50); return static_cast<QWidget *>(p); }},
        {"ColorButton", []() {
             auto *p = new ColorButton;
             p->setText("Pump 1");
             p->setShowSuperText(true);
             p->setColorMode(ColorButton::ColorMode_Shade);
             p->setChecked(true);
             return static_cast<QWidget *>(p);
         }},
        {"CKvSwitchButton", []() { auto *p = new CKvSwitchButton; p->setOpenTitle("RUN"); return static_cast<QWidget *>(p); }},
    };
    std::printf("Paint of one widget at 400 x 400 (into an ARGB image):\n");
    QImage objImage(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (const WIDGET_S &stWidget : aWidgets) {
        std::unique_ptr<QWidget> pWidget(stWidget.fnMake());
        pWidget->resize(400, 400);
        // CallRate gives calls per second, and the report turns that round: 250 paints a second
        // are 4 ms each.
        const double fRate = CallRate(
            [&]() {
                // Without the window background flag, render() leaves the old pixels where the
                // widget paints nothing, so paints would pile up in the image. The clearing counts
                // in the figure.
                objImage.fill(Qt::transparent);
                pWidget->render(&objImage, QPoint(), QRegion(), QWidget::DrawChildren);
            },
            g_fSeconds);
        std::printf("  %-16s %8.3f ms per paint (%7.0f paints/s)\n", stWidget.pName, 1000.0 / fRate, fRate);
    }
}

// 100 dials on a shown board, all given a new value every 100 ms for the
// time budget; the share of one core the whole process used meanwhile.
double DialBoardCpuShare(bool bAnimation, double fSeconds)
{
    QWidget objBoard;
    auto *pGrid = new QGridLayout(&objBoard);
    pGrid->setSpacing(0);
    pGrid->setContentsMargins(0, 0, 0, 0);
    QList<GaugePanel *> objDials;
    for (int i = 0; i < 100; ++i) {
        // The board is the parent and deletes the dials when it goes out of scope.
        auto *pDial = new GaugePanel(&objBoard);
        pDial->setAnimation(bAnimation);
        pDial->setAnimationStep(2);
        // Ten to a row: dial 37 goes to row 3, column 7. Without spacing or margins each cell has
        // 120 x 120 of the board's 1200 x 1200.
        pGrid->addWidget(pDial, i / 10, i % 10);
        objDials << pDial;
    }
    objBoard.resize(1200, 1200);
    objBoard.show();
    // Gets the first layout and paint done before the CPU time is read.
    QCoreApplication::processEvents();

    QTimer objTimer;
    objTimer.setInterval(100);
    // Runs in objLoop below, together with the repaints and whatever timers the dials use
    // themselves, so all of these are in the CPU time.
    QObject::connect(&objTimer, &QTimer::timeout, [&objDials]() {
        // Each dial draws its own number, from 0 up to but not including 100, so the pointers move
        // by different amounts.
        for (GaugePanel *pDial : qAsConst(objDials))
            pDial->setValue(QRandomGenerator::global()->bounded(100.0));
    });
    QElapsedTimer objWall;
    const double fCpuStart = ProcessCpuSeconds();
    objWall.start();
    objTimer.start();
    QEventLoop objLoop;
    // Ends the loop after the budget. At 2 seconds the dials get about 20 rounds of new values.
    QTimer::singleShot(int(fSeconds * 1000), &objLoop, &QEventLoop::quit);
    objLoop.exec();
    objTimer.stop();
    const double fCpu = ProcessCpuSeconds() - fCpuStart;
    // Divided by the time really elapsed, not by the budget, as the loop may end a little late.
    // Half a second of CPU in two seconds gives 0.25. More than 1 is possible if several threads
    // work.
    return fCpu / (double(objWall.nsecsElapsed()) / 1e9);
}

// Each run lasts four times the budget but no less than two seconds: the default of 0.5 gives 2 s,
// an argument of 1 gives 4 s. The two runs differ in the animation alone, so the gap between the
// figures is its cost.
void BenchDialBoard()
{
    // The board needs whole update periods: at least two seconds.
    const double fSeconds = qMax(2.0, g_fSeconds * 4);
    std::printf("100 dials (1200 x 1200 board), new values every 100 ms, %.1f s each:\n", fSeconds);
    std::printf("  pointer jumps      %6.1f %% of one core\n", 100 * DialBoardCpuShare(false, fSeconds));
    std::printf("  pointer animated   %6.1f %% of one core\n", 100 * DialBoardCpuShare(true, fSeconds));
}

void BenchCurveTools()
{
    constexpr int GRAPHS = 8;
    constexpr int POINTS = 100000;
    CVrxUICurve objPlot;
    objPlot.resize(1200, 600);
    const double fStart = 1.77e12;
    for (int g = 0; g < GRAPHS; ++g) {
        QCPGraph *pGraph = objPlot.addGraph();
        pGraph->setName(QString("T%1").arg(g + 1));
        // Hues 0 to 280 in steps of 40, so all eight graphs differ in colour.
        pGraph->setPen(QPen(QColor::fromHsv(g * 40, 200, 200)));
        QVector<double> objKeys(POINTS);
        QVector<double> objValues(POINTS);
        for (int i = 0; i < POINTS; ++i) {
            objKeys[i] = fStart + i * 100.0;
            // The sine gives 10 to 90 and the remainder adds 0 to 6, so the values stay within the
            // axis range of 0 to 100 set below. The divisor grows with g, so the graphs do not lie
            // on top of each other.
            objValues[i] = 50 + 40 * std::sin(i / (500.0 + 70 * g)) + (i % 7);
        }
        // The last argument says that the keys are already in ascending order, which spares the
        // sorting. The loop above must keep them so.
        pGraph->setData(objKeys, objValues, true);
    }
    // Covers all the keys, so every replot has to deal with the full 100,000 points of each graph.
    objPlot.xAxis->setRange(fStart, fStart + POINTS * 100.0);
    objPlot.yAxis->setRange(0, 100);
    objPlot.show();
    QCoreApplication::processEvents();
    objPlot.replot();

    std::printf("Curve widget 1200 x 600, %d graphs x %d points:\n", GRAPHS, POINTS);
    // Refreshes the widget within the call. A queued refresh would be left to the event loop and
    // missing from the figure.
    const double fReplot = CallRate([&]() { objPlot.replot(QCustomPlot::rpImmediateRefresh); }, g_fSeconds);
    std::printf("  full replot             %8.2f ms\n", 1000.0 / fReplot);

    auto *pRefer = new CVrxReferLine(&objPlot);
    int nStep = 0;
    const double fMove = CallRate(
        [&]() {
            // x runs from 100 to 999 and then starts again, so each move differs from the one
            // before.
            SendMouse(&objPlot, QEvent::MouseMove, QPointF(100 + (nStep++ % 900), 300), Qt::NoButton, Qt::NoButton);
            // Runs replots and repaints that were only queued by the move, so that they count as
            // part of it.
            QCoreApplication::processEvents();
        },
        g_fSeconds);
    std::printf("  reference-line move     %8.2f ms (%5.1f moves/s)\n", 1000.0 / fMove, fMove);
    // Removed before the cursor is tried, or its reaction to the mouse would count in the drag
    // figure.
    delete pRefer;

    auto *pCursor = new CVrxCursor(&objPlot);
    pCursor->ResetPoints();
    // The drag steps below only send moves, so the button has to go down first. The matching
    // release follows after the timing.
    SendMouse(&objPlot, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    nStep = 0;
    const double fDrag = CallRate(
        [&]() {
            ++nStep;
            // x and y wrap at different lengths, 900 and 400, so the path crosses the plot in
            // changing diagonals.
            SendMouse(&objPlot, QEvent::MouseMove, QPointF(100 + nStep % 900, 100 + nStep % 400), Qt::NoButton,
                      Qt::LeftButton);
            QCoreApplication::processEvents();
        },
        g_fSeconds);
    SendMouse(&objPlot, QEvent::MouseButtonRelease, QPointF(100, 100), Qt::LeftButton, Qt::NoButton);
    std::printf("  cursor drag step        %8.2f ms (%5.1f steps/s)\n", 1000.0 / fDrag, fDrag);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    // Text that is not a number converts to 0 and ends up, like anything too small, at 0.05
    // seconds.
    if (argc > 1)
        g_fSeconds = qMax(0.05, QString(argv[1]).toDouble());
    BenchPaints();
    BenchDialBoard();
    BenchCurveTools();
    return 0;
}

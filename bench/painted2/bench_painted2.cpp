// Paint costs of the animated painted widgets: the round progress's waves
// at their 10 Hz repaint, the flow path's dash animation with 50 points and
// a ring chart of 100 slices (paint and hover test).

#include "widgets/customring.h"
#include "widgets/kvpathrenderer.h"
#include "widgets/progresspercent.h"
#include "widgets/ringchartgeometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

// Mean milliseconds of one paint of the widget into an image of its size.
double MeanPaintMs(QWidget *pWidget, int nRounds)
{
    QImage objImage(pWidget->size(), QImage::Format_ARGB32_Premultiplied);
    pWidget->render(&objImage); // warm-up: fonts, glyph caches
    QElapsedTimer objTimer;
    objTimer.start();
    for (int i = 0; i < nRounds; ++i)
        pWidget->render(&objImage);
    return objTimer.nsecsElapsed() / 1e6 / nRounds;
}

// Process CPU time in seconds spent while the event loop runs for nMs.
double CpuSecondsOver(int nMs)
{
    const std::clock_t nStart = std::clock();
    QTimer::singleShot(nMs, qApp, &QCoreApplication::quit);
    qApp->exec();
    return double(std::clock() - nStart) / CLOCKS_PER_SEC;
}

void BenchWaves()
{
    std::printf("round progress, wave styles (timer 100 ms = 10 Hz)\n");
    const QList<QPair<ProgressPercent::PercentStyle, const char *>> objStyles{
        {ProgressPercent::PercentStyle_Wave, "wave"}, {ProgressPercent::PercentStyle_Arc_Wave, "arc+wave"}};
    for (const auto &objStyle : objStyles) {
        for (int nSize : {200, 400}) {
            ProgressPercent objRound;
            objRound.resize(nSize, nSize);
            objRound.setPercentStyle(objStyle.first);
            objRound.setValue(47.5);
            const double fMs = MeanPaintMs(&objRound, 300);
            std::printf("  %-9s %4dx%-4d paint %7.3f ms  -> %5.2f %% of a core at 10 Hz\n", objStyle.second, nSize,
                        nSize, fMs, fMs * 10 / 1000 * 100);
        }
    }
    // The real thing: a shown widget repainted by its own timer for 3 s.
    ProgressPercent objShown;
    objShown.resize(200, 200);
    objShown.setPercentStyle(ProgressPercent::PercentStyle_Arc_Wave);
    objShown.setValue(47.5);
    objShown.show();
    const double fIdle = CpuSecondsOver(0);
    const double fCpu = CpuSecondsOver(3000) - fIdle;
    std::printf("  shown 200x200 arc+wave, 3 s of its own timer: %.3f s CPU = %.2f %% of a core\n", fCpu,
                fCpu / 3 * 100);
}

// 50 corner points: a meander of short legs, as a plant drawing has, and
// the worst case of 50 legs across the whole widget.
QVector<QPointF> MeanderPoints(int nSize)
{
    QVector<QPointF> objPoints;
    const double fStep = (nSize - 20) / 9.0;
    for (int i = 0; i < 50; ++i) {
        const int nRow = i / 10;
        const int nCol = nRow % 2 == 0 ? i % 10 : 9 - i % 10;
        objPoints.append(QPointF(10 + nCol * fStep, 10 + nRow * (nSize - 20) / 4.0));
    }
    return objPoints;
}

QVector<QPointF> ZigZagPoints(int nSize)
{
    QVector<QPointF> objPoints;
    for (int i = 0; i < 50; ++i)
        objPoints.append(QPointF(10 + (i % 2) * (nSize - 20), 10 + i * (nSize - 20) / 49.0));
    return objPoints;
}

void BenchFlowPath()
{
    std::printf("flow path, 50 points, dash animation (timer 300 ms)\n");
    const QList<QPair<QVector<QPointF> (*)(int), const char *>> objShapes{{&MeanderPoints, "meander"},
                                                                           {&ZigZagPoints, "zig-zag"}};
    for (const auto &objShape : objShapes) {
        for (int nSize : {500, 1000}) {
            CKvPathRenderer objPath;
            objPath.resize(nSize, nSize);
            objPath.m_objFlowColor = QColor(30, 144, 255);
            objPath.m_objPoints = objShape.first(nSize);
            objPath.setActive(true);
            const double fMs = MeanPaintMs(&objPath, 100);
            std::printf("  %-8s %4dx%-4d paint %7.3f ms  -> %5.2f %% of a core at 3.3 Hz\n", objShape.second,
                        nSize, nSize, fMs, fMs * (1000.0 / 300) / 1000 * 100);
        }
    }
}

void BenchRing()
{
    std::printf("ring chart, 100 slices\n");
    QList<RingData> objSlices;
    for (int i = 0; i < 100; ++i) {
        RingData stSlice;
        stSlice.name = QString("Slice %1").arg(i);
        stSlice.value = 1 + i % 7;
        objSlices.append(stSlice);
    }
    CustomRing objRing;
    objRing.resize(400, 300);
    objRing.setOutPieData(objSlices);
    std::printf("  400x300   paint %7.3f ms\n", MeanPaintMs(&objRing, 200));
    objRing.setShowLegend(false);
    std::printf("  400x300   paint %7.3f ms without legend\n", MeanPaintMs(&objRing, 200));
    objRing.setShowLegend(true);

    // Hover: one mouse move tests every slice's path.
    QList<RingData> objTested = objRing.getOutPieData();
    const int nMoves = 2000;
    QElapsedTimer objTimer;
    objTimer.start();
    for (int i = 0; i < nMoves; ++i)
        ApplyRingHover(objTested, QPointF(100 + (i % 170) - 85, 150 - 60), 6);
    std::printf("  hover test of 100 paths %7.1f us per mouse move\n", objTimer.nsecsElapsed() / 1e3 / nMoves);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    BenchWaves();
    BenchFlowPath();
    BenchRing();
    return 0;
}

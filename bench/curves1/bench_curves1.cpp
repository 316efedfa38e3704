// Real-time curve costs: the manager's tick per visible panel with 25
// curves per panel fed at 10 Hz, the memory a million points take, and
// adding a million points to one curve with its statistics.

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "curves/curvegraph.h"
#include "curves/dlgrealcurvemgr.h"
#include "curves/dlgrealdatacurve.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

qint64 ResidentBytes()
{
    QFile objFile("/proc/self/statm");
    if (!objFile.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lstFields = objFile.readAll().split(' ');
    return lstFields.size() > 1 ? lstFields.at(1).toLongLong() * 4096 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    RegisterRuntimeMetaTypes();

    // Hours of 10 Hz points held per curve; the 24 h figure is scaled from it.
    const int nHours = argc > 1 ? QByteArray(argv[1]).toInt() : 1;
    const int nPerCurve = nHours * 3600 * 10;
    g_stSysPara.SplitNum = 4;
    for (CURVE_WIN_PARA_S &stWin : g_stSysPara.CurveWin) {
        stWin.UpdateMode = 1;
        stWin.UpdateTime = 0;
        stWin.MaxRecordTime = 24;
    }
    CDlgRealCurveMgr *pMgr = CDlgRealCurveMgr::GetInstance();
    pMgr->Timer()->stop();
    pMgr->resize(1600, 1000);
    pMgr->show();
    QCoreApplication::processEvents();

    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    const qint64 nBefore = ResidentBytes();
    QList<CCurveGraph *> lstGraphs;
    for (int nPanel = 0; nPanel < 4; ++nPanel) {
        for (int nCurve = 0; nCurve < 25; ++nCurve)
            lstGraphs << pMgr->Panel(nPanel)->AddLegend(nPanel + 1, nCurve + 1, QString(), QString(), false);
    }
    for (CCurveGraph *pGraph : lstGraphs) {
        for (int i = 0; i < nPerCurve; ++i)
            pGraph->AddPoint(nNow - qint64(nPerCurve - i) * 100, std::sin(i * 0.01));
    }
    const qint64 nPoints = qint64(nPerCurve) * lstGraphs.size();
    const double fPerMillion = double(ResidentBytes() - nBefore) / (double(nPoints) / 1e6);
    std::printf("memory: %.1f MB per million points (%lld points); 24 h of 100 curves at 10 Hz: %.0f MB\n",
                fPerMillion / 1e6, nPoints, fPerMillion * 86.4 / 1e6);

    // Ticks: a new point for every curve, then the manager's refresh (rescale,
    // keep latest, pruning every 11th, queued replot) and the repaint itself.
    const int nTicks = 33;
    QElapsedTimer objTimer;
    objTimer.start();
    for (int nTick = 0; nTick < nTicks; ++nTick) {
        const qint64 nStamp = QDateTime::currentMSecsSinceEpoch();
        for (CCurveGraph *pGraph : lstGraphs)
            pGraph->AddPoint(nStamp, 0.5);
        pMgr->slTimerProc();
        QCoreApplication::processEvents();
    }
    const double fTickMs = double(objTimer.nsecsElapsed()) / 1e6 / nTicks;
    std::printf("tick with 4 visible panels x 25 curves (%d h held): %.2f ms per tick, %.2f ms per panel "
                "(goal well inside 100 ms)\n",
                nHours, fTickMs, fTickMs / 4);

    // One curve, a million points, statistics on each.
    CCurveGraph *pOne = pMgr->Panel(0)->AddLegend(0, 0, "One", QString(), false);
    objTimer.restart();
    for (int i = 0; i < 1000000; ++i)
        pOne->AddPoint(nNow + i, i % 1000);
    const double fAddMs = double(objTimer.nsecsElapsed()) / 1e6;
    std::printf("1,000,000 points added to one curve with statistics: %.1f ms (%.0f ns per point), average %g\n",
                fAddMs, fAddMs * 1e6 / 1e6, pOne->Stat().Average());
    CDlgRealCurveMgr::DestroyInstance();
    return 0;
}

#pragma once

// The resident size of the benchmark's own process and its peak while one
// step runs, from /proc (the peak restarts through clear_refs, Linux 4.0
// and later).

#include <QElapsedTimer>
#include <QFile>

#include <functional>

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
inline double StatusMiB(const char *szKey)
{
    QFile objStatus(QStringLiteral("/proc/self/status"));
    if (!objStatus.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &baLine : objStatus.readAll().split('\n')) {
        if (baLine.startsWith(szKey))
            return baLine.mid(int(qstrlen(szKey))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

// Lets VmHWM restart from the present resident size.
inline bool ResetPeak()
{
    QFile objClear(QStringLiteral("/proc/self/clear_refs"));
    return objClear.open(QIODevice::WriteOnly) && objClear.write("5") == 1;
}

struct PEAK_FIGURE_S
{
    double fMs = 0.0;
    double fPeakMiB = -1.0;         // peak resident size while the step ran; -1 unknown
    double fPeakAboveMiB = -1.0;    // the same above the size before
};

inline PEAK_FIGURE_S MeasurePeak(const std::function<void()> &fnBody)
{
    PEAK_FIGURE_S stFigure;
    const bool bReset = ResetPeak();
    const double fBefore = StatusMiB("VmRSS:");
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    stFigure.fMs = double(objTimer.nsecsElapsed()) / 1e6;
    if (bReset) {
        stFigure.fPeakMiB = StatusMiB("VmHWM:");
        stFigure.fPeakAboveMiB = stFigure.fPeakMiB - fBefore;
    }
    return stFigure;
}

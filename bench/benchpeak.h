#pragma once

// The resident size of the benchmark's own process and its peak while one
// step runs, from /proc (the peak restarts through clear_refs, Linux 4.0
// and later).

#include <QElapsedTimer>
#include <QFile>

#include <ctime>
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

// CPU time of the whole process so far, in milliseconds.
inline double ProcessCpuMs()
{
    timespec stNow{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return double(stNow.tv_sec) * 1e3 + double(stNow.tv_nsec) / 1e6;
}

struct PEAK_FIGURE_S
{
    double fMs = 0.0;
    double fCpuMs = 0.0;            // CPU the process spent meanwhile: what a shared machine's wait leaves out
    double fPeakMiB = -1.0;         // peak resident size while the step ran; -1 unknown
    double fPeakAboveMiB = -1.0;    // the same above the size before
};

inline PEAK_FIGURE_S MeasurePeak(const std::function<void()> &fnBody)
{
    PEAK_FIGURE_S stFigure;
    const bool bReset = ResetPeak();
    const double fBefore = StatusMiB("VmRSS:");
    const double fCpuBefore = ProcessCpuMs();
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    stFigure.fMs = double(objTimer.nsecsElapsed()) / 1e6;
    stFigure.fCpuMs = ProcessCpuMs() - fCpuBefore;
    if (bReset) {
        stFigure.fPeakMiB = StatusMiB("VmHWM:");
        stFigure.fPeakAboveMiB = stFigure.fPeakMiB - fBefore;
    }
    return stFigure;
}

#pragma once

// Calls per second of a small body: it runs in batches, doubled while a
// batch takes under a millisecond, until the time budget is spent.

#include <QElapsedTimer>

#include <functional>

inline double CallRate(const std::function<void()> &fnBody, double fSeconds)
{
    QElapsedTimer objTimer;
    objTimer.start();
    qint64 nCalls = 0;
    qint64 nBatch = 1;
    while (objTimer.nsecsElapsed() < qint64(fSeconds * 1e9)) {
        const qint64 nStart = objTimer.nsecsElapsed();
        for (qint64 i = 0; i < nBatch; ++i)
            fnBody();
        nCalls += nBatch;
        if (objTimer.nsecsElapsed() - nStart < 1000000)
            nBatch *= 2;
    }
    return double(nCalls) / (double(objTimer.nsecsElapsed()) / 1e9);
}

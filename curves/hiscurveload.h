#pragma once

// Reads the curves of the history curve viewer over a range of days: every
// day file once for all curves of a device, the days on worker threads, each
// curve thinned as the viewer draws it.

#include <QDate>
#include <QList>
#include <QPointF>
#include <QVector>

#include <atomic>

// One data-point curve: what to read and, after loading, what to draw.
struct HIS_CURVE_POINTS_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
    QVector<QPointF> vecPoints;
    qint64 nSamples = 0;  // the point's non-empty values in the range
};

// Fills every curve with the points of the days from objStart to objEnd:
// rows in table order, a row without a readable time skipped, a NULL value
// drawn at 0, and each day thinned with the group size of the curve's
// samples (HisThinGroupSize). Days without a file or without the point's
// column add nothing. The calling thread keeps handling events other than
// user input while the days are read. bCancel, set meanwhile (by the
// caller's window going), or an end of every event loop of the thread (the
// program quitting) stops the reading: false then, the curves incomplete.
bool LoadHisCurves(QList<HIS_CURVE_POINTS_S> &lstCurves, const QDate &objStart, const QDate &objEnd,
                   std::atomic<bool> &bCancel);

#pragma once

// What a simulated slave's answers given in the port threads leave for the
// slave itself: that it replied, the values its data points served or took
// and their curve samples. The ports add to it as they answer; the slave
// takes it all on its 100 ms cycle and reports it as one, so a master that
// polls fast costs the device manager's thread nothing per request. The
// slave's running state and start time are published here for the ports.

#include "comm/runtimerecords.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>

class CSlaveReportBox
{
public:
    // Curve samples kept between two cycles; a flood loses the oldest beyond.
    static constexpr int MAX_CURVE_SAMPLES = 10000;

    // Set by the slave in its thread, read by the ports.
    std::atomic<bool> bAnswering{false};
    std::atomic<qint64> nStartTime{0};
    // A learning slave holds as many points as it may learn: requests are
    // answered as without learning from now on (until learning is switched again).
    std::atomic<bool> bLearnFull{false};

    // Any thread. A value of a data point replaces the one before it.
    void AddReply(const QList<KV_REAL_DATA_S> &lstValues, const QList<KV_CRV_DATA_S> &lstCurve);
    // False when nothing was answered since the last take.
    bool Take(QList<KV_REAL_DATA_S> &lstValues, QList<KV_CRV_DATA_S> &lstCurve);
    // Called by the first reply after a take, from the answering thread, so
    // the cycle takes it at its next tick (a running cycle is only marked
    // woken). Empty: nobody is woken.
    void SetWake(const std::function<void()> &fnWake);

private:
    QMutex objMutex;
    std::function<void()> fnWake;
    bool bReplied = false;
    QList<KV_REAL_DATA_S> lstValues;
    QHash<quint32, int> mapValueIndex;   // data ID to its place in lstValues
    // The values of the last reply added, shared with it: a range answered
    // again from its kept answer brings the very same list, which changes
    // nothing when nothing came in between.
    QList<KV_REAL_DATA_S> lstLastAdded;
    // The values of lstLastAdded while it was added since the last take,
    // else null; set under the lock. A reply bringing the same list again
    // and no curve would change nothing: it sees so without the lock
    // (lstLastAdded keeps the values alive, so no other list has them).
    std::atomic<const void *> pSteadyValues{nullptr};
    QList<KV_CRV_DATA_S> lstCurve;
};

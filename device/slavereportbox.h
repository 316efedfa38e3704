#pragma once

// What a simulated slave's answers given in the port threads leave for the
// slave itself: that it replied, the values its data points served or took
// and their curve samples. The ports add to it as they answer; the slave
// takes it all on its 100 ms cycle and reports it as one, so a master that
// polls fast costs the device manager's thread nothing per request. The
// slave's running state and start time are published here for the ports.
//
// A master polling the same ranges while nothing changes brings the very
// same kept lists again and again. Once two takes in a row gave the same
// lists, the data tables show those values, unchanged, in their plain
// colour: the box settles, and replies bringing only those lists wake
// nobody until something else comes or the slave unsettles it.

#include "comm/runtimerecords.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QVector>

#include <atomic>
#include <functional>

class CSlaveReportBox
{
public:
    // Curve samples kept between two cycles; a flood loses the oldest beyond.
    static constexpr int MAX_CURVE_SAMPLES = 10000;
    // Lists told apart between two takes to see them steady; a master
    // polling more ranges than this keeps reporting every cycle.
    static constexpr int MAX_STEADY_LISTS = 8;

    // Set by the slave in its thread, read by the ports.
    std::atomic<bool> bAnswering{false};
    std::atomic<qint64> nStartTime{0};
    // A learning slave holds as many points as it may learn: requests are
    // answered as without learning from now on (until learning is switched again).
    std::atomic<bool> bLearnFull{false};
    // Set by the slave while no master is connected as far as it knows: a
    // reply then wakes nobody, as the port's news of its master, which is
    // on its way, starts the cycle that takes it.
    std::atomic<bool> bWakeHeld{false};

    // Any thread. A value of a data point replaces the one before it.
    void AddReply(const QList<KV_REAL_DATA_S> &lstValues, const QList<KV_CRV_DATA_S> &lstCurve);
    // A reply of values alone, as a kept read brings at every poll: the
    // list added last, brought again, is seen here without a call.
    void AddValues(const QList<KV_REAL_DATA_S> &lstValues)
    {
        if (!lstValues.isEmpty() && pSteadyValues.load(std::memory_order_acquire) == &lstValues.constFirst())
            return;
        AddReply(lstValues, QList<KV_CRV_DATA_S>());
    }
    // Whether anything was answered since the last take.
    bool HasReplies();
    // False when nothing was answered since the last take.
    bool Take(QList<KV_REAL_DATA_S> &lstValues, QList<KV_CRV_DATA_S> &lstCurve);
    // Called by the first reply after a take, from the answering thread, so
    // the cycle takes it at its next tick (a running cycle is only marked
    // woken). Empty: nobody is woken.
    void SetWake(const std::function<void()> &fnWake);
    // The next reply is reported even when it brings what was settled (the
    // slave's state changed, and a reply sets it back).
    void Unsettle();
    // Whether the last take settled the box: replies that bring what it
    // holds settled wake nobody and leave nothing for the next take.
    bool Settled();

private:
    static bool SameLists(const QVector<QList<KV_REAL_DATA_S>> &vecOne, const QVector<QList<KV_REAL_DATA_S>> &vecTwo);
    bool IsSettled(const QList<KV_REAL_DATA_S> &lstNewValues) const;
    void NoteAddedList(const QList<KV_REAL_DATA_S> &lstNewValues);
    // Under the lock: lstLastAdded becomes the list, pSteadyValues null.
    void ReplaceLastAdded(const QList<KV_REAL_DATA_S> &lstNewValues);

    QMutex objMutex;
    std::function<void()> fnWake;
    bool bReplied = false;
    QList<KV_REAL_DATA_S> lstValues;
    QHash<quint32, int> mapValueIndex;   // data ID to its place in lstValues
    // The values of the last reply added, shared with it: a range answered
    // again from its kept answer brings the very same list, which changes
    // nothing when nothing came in between.
    QList<KV_REAL_DATA_S> lstLastAdded;
    // The values of lstLastAdded while it was added since the last take (or
    // while it is settled), else null; set under the lock. A reply bringing
    // the same list again and no curve would change nothing: it sees so
    // without the lock (lstLastAdded keeps the values alive, so no other
    // list has them).
    std::atomic<const void *> pSteadyValues{nullptr};
    QList<KV_CRV_DATA_S> lstCurve;
    // The lists added since the last take and those of the take before,
    // held so that no other list takes their place; bSteadyPossible is
    // false once a curve sample or too many lists came since the take.
    QVector<QList<KV_REAL_DATA_S>> vecAddedLists;
    QVector<QList<KV_REAL_DATA_S>> vecTakenLists;
    bool bSteadyPossible = true;
    // The lists of two takes in a row alike: replies of only these are
    // reported no more.
    QVector<QList<KV_REAL_DATA_S>> vecSettledLists;
};

#include "device/slavereportbox.h"

#include <algorithm>

namespace {

// A list of values is told apart from another by its shared data (as
// AddValues in the header tells it).
const void *ListIdentity(const QList<KV_REAL_DATA_S> &lstValues)
{
    return &lstValues.constFirst();
}

bool HoldsList(const QVector<QList<KV_REAL_DATA_S>> &vecLists, const QList<KV_REAL_DATA_S> &lstValues)
{
    const void *pIdentity = ListIdentity(lstValues);
    return std::any_of(vecLists.cbegin(), vecLists.cend(),
                       [pIdentity](const QList<KV_REAL_DATA_S> &lstOne) { return ListIdentity(lstOne) == pIdentity; });
}

} // namespace

void CSlaveReportBox::AddReply(const QList<KV_REAL_DATA_S> &lstNewValues, const QList<KV_CRV_DATA_S> &lstNewCurve)
{
    if (lstNewCurve.isEmpty() && !lstNewValues.isEmpty()
        && pSteadyValues.load(std::memory_order_acquire) == ListIdentity(lstNewValues))
        return;
    QMutexLocker objLock(&objMutex);
    NoteAddedList(lstNewValues);
    if (!lstNewCurve.isEmpty())
        bSteadyPossible = false;
    if (!bReplied && lstNewCurve.isEmpty() && IsSettled(lstNewValues)) {
        // The tables show these values already: the next of them skips the lock too.
        ReplaceLastAdded(lstNewValues);
        pSteadyValues.store(ListIdentity(lstLastAdded), std::memory_order_release);
        return;
    }
    // Under the lock, so a slave that takes its wake away is never woken after.
    if (!bReplied && fnWake && !bWakeHeld.load(std::memory_order_acquire))
        fnWake();
    bReplied = true;
    const bool bSameAsLast = !lstNewValues.isEmpty() && lstNewValues.size() == lstLastAdded.size()
                             && lstNewValues.constBegin() == lstLastAdded.constBegin();
    if (!bSameAsLast) {
        ReplaceLastAdded(lstNewValues);
        for (const KV_REAL_DATA_S &stValue : lstNewValues) {
            const auto it = mapValueIndex.constFind(stValue.nDataID);
            if (it != mapValueIndex.constEnd()) {
                lstValues[it.value()] = stValue;
                continue;
            }
            mapValueIndex.insert(stValue.nDataID, lstValues.size());
            lstValues.append(stValue);
        }
    }
    pSteadyValues.store(lstLastAdded.isEmpty() ? nullptr : ListIdentity(lstLastAdded), std::memory_order_release);
    lstCurve.append(lstNewCurve);
    if (lstCurve.size() > MAX_CURVE_SAMPLES)
        lstCurve.erase(lstCurve.begin(), lstCurve.begin() + (lstCurve.size() - MAX_CURVE_SAMPLES));
}

void CSlaveReportBox::ReplaceLastAdded(const QList<KV_REAL_DATA_S> &lstNewValues)
{
    // The list let go of may free its values, and a list made next in
    // another thread may get their address: until the new one is published,
    // nobody may take that address for the steady list.
    pSteadyValues.store(nullptr, std::memory_order_release);
    lstLastAdded = lstNewValues;
}

bool CSlaveReportBox::HasReplies()
{
    QMutexLocker objLock(&objMutex);
    return bReplied;
}

bool CSlaveReportBox::Take(QList<KV_REAL_DATA_S> &lstOutValues, QList<KV_CRV_DATA_S> &lstOutCurve)
{
    QMutexLocker objLock(&objMutex);
    if (!bReplied)
        return false;
    bReplied = false;
    pSteadyValues.store(nullptr, std::memory_order_release);
    lstOutValues.swap(lstValues);
    lstOutCurve.swap(lstCurve);
    lstValues.clear();
    lstCurve.clear();
    mapValueIndex.clear();
    lstLastAdded.clear();
    // The same lists as the take before: the tables are shown these values a
    // second time, in their plain colour, and need them no more.
    if (bSteadyPossible && SameLists(vecAddedLists, vecTakenLists))
        vecSettledLists = vecAddedLists;
    else
        vecSettledLists.clear();
    vecTakenLists.swap(vecAddedLists);
    vecAddedLists.clear();
    if (!bSteadyPossible)
        vecTakenLists.clear();
    bSteadyPossible = true;
    return true;
}

void CSlaveReportBox::SetWake(const std::function<void()> &fnNewWake)
{
    QMutexLocker objLock(&objMutex);
    fnWake = fnNewWake;
}

void CSlaveReportBox::Unsettle()
{
    QMutexLocker objLock(&objMutex);
    vecSettledLists.clear();
    vecTakenLists.clear();
    pSteadyValues.store(bReplied && !lstLastAdded.isEmpty() ? ListIdentity(lstLastAdded) : nullptr,
                        std::memory_order_release);
}

bool CSlaveReportBox::Settled()
{
    QMutexLocker objLock(&objMutex);
    return !vecSettledLists.isEmpty();
}

bool CSlaveReportBox::SameLists(const QVector<QList<KV_REAL_DATA_S>> &vecOne,
                                const QVector<QList<KV_REAL_DATA_S>> &vecTwo)
{
    // Each holds a list once.
    return !vecOne.isEmpty() && vecOne.size() == vecTwo.size()
           && std::all_of(vecOne.cbegin(), vecOne.cend(),
                          [&vecTwo](const QList<KV_REAL_DATA_S> &lstOne) { return HoldsList(vecTwo, lstOne); });
}

bool CSlaveReportBox::IsSettled(const QList<KV_REAL_DATA_S> &lstNewValues) const
{
    return !lstNewValues.isEmpty() && HoldsList(vecSettledLists, lstNewValues);
}

void CSlaveReportBox::NoteAddedList(const QList<KV_REAL_DATA_S> &lstNewValues)
{
    if (!bSteadyPossible)
        return;
    if (lstNewValues.isEmpty() || vecAddedLists.size() >= MAX_STEADY_LISTS) {
        // No list to know it again by, or more than are told apart.
        if (lstNewValues.isEmpty() || !HoldsList(vecAddedLists, lstNewValues))
            bSteadyPossible = false;
        return;
    }
    if (!HoldsList(vecAddedLists, lstNewValues))
        vecAddedLists.append(lstNewValues);
}

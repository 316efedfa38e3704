#include "device/slavereportbox.h"

void CSlaveReportBox::AddReply(const QList<KV_REAL_DATA_S> &lstNewValues, const QList<KV_CRV_DATA_S> &lstNewCurve)
{
    if (lstNewCurve.isEmpty() && !lstNewValues.isEmpty()
        && pSteadyValues.load(std::memory_order_acquire) == &lstNewValues.constFirst())
        return;
    QMutexLocker objLock(&objMutex);
    // Under the lock, so a slave that takes its wake away is never woken after.
    if (!bReplied && fnWake)
        fnWake();
    bReplied = true;
    const bool bSameAsLast = !lstNewValues.isEmpty() && lstNewValues.size() == lstLastAdded.size()
                             && lstNewValues.constBegin() == lstLastAdded.constBegin();
    if (!bSameAsLast) {
        lstLastAdded = lstNewValues;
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
    pSteadyValues.store(lstLastAdded.isEmpty() ? nullptr : &lstLastAdded.constFirst(), std::memory_order_release);
    lstCurve.append(lstNewCurve);
    if (lstCurve.size() > MAX_CURVE_SAMPLES)
        lstCurve.erase(lstCurve.begin(), lstCurve.begin() + (lstCurve.size() - MAX_CURVE_SAMPLES));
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
    return true;
}

void CSlaveReportBox::SetWake(const std::function<void()> &fnNewWake)
{
    QMutexLocker objLock(&objMutex);
    fnWake = fnNewWake;
}

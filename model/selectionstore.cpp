/*
 * Keeps which data points are drawn on curves and which are recorded, and passes device groups and
 * the flow file path through to the store. Curve and history selections each have their own mutex,
 * and readers are given copies, so they work on without a lock. A new history point is announced
 * through a hook once the lock is released. PurgeHisDataCfg drops history points whose data point
 * is gone.
 */
#include "model/selectionstore.h"

#include "app/hotpath.h"
#include "model/storecontainers.h"
#include "model/storehook.h"

#include <QMutexLocker>

#include <algorithm>

using namespace store;

namespace {

CStoreHook s_objHisDataAdded;

// The caller holds g_mtxCurveData, and the index is good only until it lets go. All three numbers
// make the key: the same data point under spsn 1 and spsn 2 is two entries.
int FindCurveData(quint32 nSpsn, quint32 nDeviceID, quint32 nDataID)
{
    for (int i = 0; i < g_lstCurveData.size(); ++i) {
        const CURVE_DATA_PARA_S &stCfg = g_lstCurveData.at(i);
        if (stCfg.spsn == nSpsn && stCfg.DeviceID == nDeviceID && stCfg.DataID == nDataID)
            return i;
    }
    return -1;
}

} // namespace

void AddCurveDataCfg(const CURVE_DATA_PARA_S &stCurveCfg)
{
    QMutexLocker objLock(&g_mtxCurveData);
    // An entry with the same key is left as it is; UpdateCurveDataCfg is the way to replace one.
    if (FindCurveData(stCurveCfg.spsn, stCurveCfg.DeviceID, stCurveCfg.DataID) < 0) {
        g_lstCurveData.append(stCurveCfg);
        CurveDataChanged();
    }
}

void UpdateCurveDataCfg(const CURVE_DATA_PARA_S &stCurveCfg)
{
    QMutexLocker objLock(&g_mtxCurveData);
    const int nIndex = FindCurveData(stCurveCfg.spsn, stCurveCfg.DeviceID, stCurveCfg.DataID);
    // The key and the size of the list stay the same here, so CurveDataChanged is not called.
    if (nIndex >= 0)
        g_lstCurveData[nIndex] = stCurveCfg;
}

void DeleteCurveDataCfg(quint32 nSpsn, quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&g_mtxCurveData);
    const int nIndex = FindCurveData(nSpsn, nDeviceID, nDataID);
    if (nIndex >= 0) {
        g_lstCurveData.removeAt(nIndex);
        CurveDataChanged();
    }
}

void GetCurveDataCfgs(QList<CURVE_DATA_PARA_S> &lstCurveCfgs)
{
    QMutexLocker objLock(&g_mtxCurveData);
    lstCurveCfgs = g_lstCurveData;
}

// Leaves spsn out of the comparison, so one entry under any spsn is enough.
bool IsCurveDataSelected(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&g_mtxCurveData);
    return std::any_of(g_lstCurveData.cbegin(), g_lstCurveData.cend(), [&](const CURVE_DATA_PARA_S &stCfg) {
        return stCfg.DeviceID == nDeviceID && stCfg.DataID == nDataID;
    });
}

KV_HOT_PATH
bool IsAnyCurveDataSelected(quint32 nDeviceID)
{
    // With no curve entries the answer comes without taking the mutex; otherwise the list is
    // searched under it.
    if (g_nCurveDataCount.load(std::memory_order_acquire) == 0)
        return false;
    QMutexLocker objLock(&g_mtxCurveData);
    return std::any_of(g_lstCurveData.cbegin(), g_lstCurveData.cend(),
                       [&](const CURVE_DATA_PARA_S &stCfg) { return stCfg.DeviceID == nDeviceID; });
}

void SetHisDataCfgAddedHook(const std::function<void()> &fnHook)
{
    s_objHisDataAdded.Set(fnHook);
}

void AddHisDataCfg(quint32 nDeviceID, quint32 nDataID)
{
    {
        // The inner block releases the mutex before the hook runs, so a hook that reads the
        // history selection does not deadlock. A point already selected returns early and calls no
        // hook.
        QMutexLocker objLock(&g_mtxHisData);
        QList<quint32> &lstDataIDs = g_mapHisData[nDeviceID];
        if (lstDataIDs.contains(nDataID))
            return;
        lstDataIDs.append(nDataID);
    }
    s_objHisDataAdded.Call();
}

void ClearHisDataCfg()
{
    QMutexLocker objLock(&g_mtxHisData);
    g_mapHisData.clear();
}

void PurgeHisDataCfg()
{
    // The store's one nested pair: data-point lock, then history lock.
    QMutexLocker objDataLock(&g_mtxDataCfg);
    // Code that needs both locks must take them in this order, or two threads could wait for each
    // other.
    QMutexLocker objHisLock(&g_mtxHisData);
    for (auto it = g_mapHisData.begin(); it != g_mapHisData.end();) {
        const auto itData = g_hashDataCfg.constFind(it.key());
        // Runs backwards so that a removal shifts only places already checked: with 5, 6, 7 and 6
        // gone, 7 is kept, 6 removed, then 5 is still at index 0. For a device without data points
        // every ID goes.
        for (int i = it->size() - 1; i >= 0; --i) {
            const quint32 nDataID = it->at(i);
            const bool bExists = itData != g_hashDataCfg.constEnd()
                && std::any_of(itData->cbegin(), itData->cend(),
                               [nDataID](const DEVICE_DATA_PARA_S &stData) { return stData.ID == nDataID; });
            if (!bExists)
                it->removeAt(i);
        }
        // A device left with no IDs loses its entry; erase returns the next one, so the loop does
        // not step twice.
        it = it->isEmpty() ? g_mapHisData.erase(it) : std::next(it);
    }
}

void GetHisDataCfgs(HIS_DATA_SEL_MAP &mapHisCfgs)
{
    QMutexLocker objLock(&g_mtxHisData);
    mapHisCfgs = g_mapHisData;
}

// False means the device has no entry, and lstDataIDs then keeps what the caller had in it.
bool GetDeviceHisDataCfg(quint32 nDeviceID, QList<quint32> &lstDataIDs)
{
    QMutexLocker objLock(&g_mtxHisData);
    const auto it = g_mapHisData.constFind(nDeviceID);
    if (it == g_mapHisData.constEnd())
        return false;
    lstDataIDs = *it;
    return true;
}

int GetHisDataCfgCount()
{
    QMutexLocker objLock(&g_mtxHisData);
    int nCount = 0;
    for (const QList<quint32> &lstDataIDs : qAsConst(g_mapHisData))
        nCount += lstDataIDs.size();
    return nCount;
}

QStringList GetDeviceGroups(quint32 nDeviceID)
{
    return GetDeviceField(nDeviceID, &DEVICE_PARA_S::GROUPS);
}

void SetDeviceGroups(quint32 nDeviceID, const QStringList &lstGroups)
{
    SetDeviceField(nDeviceID, &DEVICE_PARA_S::GROUPS, lstGroups);
}

QString GetDeviceCurrentGroup(quint32 nDeviceID)
{
    return GetDeviceField(nDeviceID, &DEVICE_PARA_S::cGp);
}

void SetDeviceCurrentGroup(quint32 nDeviceID, const QString &strGroup)
{
    SetDeviceField(nDeviceID, &DEVICE_PARA_S::cGp, strGroup);
}

// An empty new name takes the group out of the device's data points. Otherwise the name is
// replaced in place: A, B with A renamed to C gives C, B. The device's own group list is not
// touched; SetDeviceGroups sets that.
void RenameDataGroup(quint32 nDeviceID, const QString &strOldName, const QString &strNewName)
{
    QMutexLocker objLock(&g_mtxDataCfg);
    const auto it = g_hashDataCfg.find(nDeviceID);
    DataCfgsChanged();
    if (it == g_hashDataCfg.end())
        return;
    for (DEVICE_DATA_PARA_S &stData : *it) {
        if (strNewName.isEmpty()) {
            stData.GROUPS.removeAll(strOldName);
        } else {
            const int nIndex = stData.GROUPS.indexOf(strOldName);
            if (nIndex >= 0)
                stData.GROUPS[nIndex] = strNewName;
        }
    }
}

QString GetFlowFilePath()
{
    return g_strFlowFilePath;
}

void SetFlowFilePath(const QString &strPath)
{
    g_strFlowFilePath = strPath;
}

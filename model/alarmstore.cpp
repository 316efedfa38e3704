/*
 * Keeps the alarm definitions in a map that is only touched under one mutex. Readers get copies
 * and writers hand whole records back, so an edit is a get, a change and a set. Adding also fires
 * a hook; setting and deleting don't.
 */
#include "model/alarmstore.h"

#include "model/storecontainers.h"
#include "model/storehook.h"
#include "model/storeids.h"

#include <QMutexLocker>

using namespace store;

namespace {

CStoreHook s_objAlarmAdded;

} // namespace

void SetAlarmCfgAddedHook(const std::function<void()> &fnHook)
{
    s_objAlarmAdded.Set(fnHook);
}

void NotifyAlarmCfgAdded()
{
    s_objAlarmAdded.Call();
}

// What the caller passes in is ignored and overwritten with the stored blank record, new ID
// included.
bool AddAlarmCfg(ALARM_PARA_S &stAlarmCfg)
{
    ALARM_PARA_S stNew;
    InitAlarmCondition(stNew.Condition1);
    InitAlarmCondition(stNew.Condition2);
    InitAlarmCondition(stNew.Condition3);
    {
        // Choosing the ID and inserting share one lock, so two threads adding at once can't get
        // the same ID.
        QMutexLocker objLock(&g_mtxAlarmCfg);
        stNew.ID = NextStoreID(g_mapAlarmCfg.keys(), [](quint32 nID) { return nID; }, MAX_STORE_ID);
        stAlarmCfg = *g_mapAlarmCfg.insert(stNew.ID, stNew);
    }
    NotifyAlarmCfgAdded();
    return true;
}

void InitAlarmCondition(ALARM_CONDITION_S &stCondition)
{
    stCondition = ALARM_CONDITION_S();
}

void SetAlarmCfg(quint32 nAlarmID, const ALARM_PARA_S &stAlarmCfg)
{
    QMutexLocker objLock(&g_mtxAlarmCfg);
    const auto it = g_mapAlarmCfg.find(nAlarmID);
    // An alarm deleted meanwhile is not brought back.
    if (it == g_mapAlarmCfg.end())
        return;
    *it = stAlarmCfg;
    // The key is the alarm's ID; a record naming another ID would be saved
    // twice under one ID.
    it->ID = nAlarmID;
}

void DeleteAlarmCfgs(const QList<quint32> &lstAlarmIDs)
{
    for (quint32 nAlarmID : lstAlarmIDs) {
        // Locked per ID: other threads may see the list half deleted.
        QMutexLocker objLock(&g_mtxAlarmCfg);
        g_mapAlarmCfg.remove(nAlarmID);
    }
}

bool GetAlarmCfg(quint32 nAlarmID, ALARM_PARA_S &stAlarmCfg)
{
    QMutexLocker objLock(&g_mtxAlarmCfg);
    const auto it = g_mapAlarmCfg.constFind(nAlarmID);
    if (it == g_mapAlarmCfg.constEnd())
        return false;
    stAlarmCfg = *it;
    return true;
}

void GetAlarmCfgs(ALARM_CFG_MAP &mapAlarmCfgs)
{
    QMutexLocker objLock(&g_mtxAlarmCfg);
    mapAlarmCfgs = g_mapAlarmCfg;
}

int GetAlarmCfgCount()
{
    QMutexLocker objLock(&g_mtxAlarmCfg);
    return g_mapAlarmCfg.size();
}

QStringList &GetAlarmTypeList()
{
    // Callers edit the store's own list.
    return g_lstAlarmType;
}

void SetAlarmTypeList(const QStringList &lstTypes)
{
    if (!g_lstAlarmType.isSharedWith(lstTypes))
        g_lstAlarmType = lstTypes;
}

#pragma once

// The containers of the project store and their locks, shared by the store's
// source files; the rest of the program reaches them only through the store's
// functions.
//
// Each mutex guards its own container and is plain (non-recursive). An
// operation holds one of them at a time, with one exception: the data-point
// lock may be held while the history lock is taken, in that order only.
// Pages, chips, alarm type names and the flow-file path are used by the GUI
// thread alone and have no lock. The channel vectors are the port settings
// store's, under its own lock.

#include "model/configrecords.h"
#include "model/storeids.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>

namespace store {

extern QMutex g_mtxDeviceCfg;
extern QList<DEVICE_PARA_S> g_lstDeviceCfg;

extern QMutex g_mtxSelfCmd;
extern QHash<quint32, QList<SELF_CMD_PARA_S>> g_hashSelfCmd;

extern QMutex g_mtxDataCfg;
extern QHash<quint32, QList<DEVICE_DATA_PARA_S>> g_hashDataCfg;
// Counts changes of g_hashDataCfg (under g_mtxDataCfg): whatever holds an
// index of the lists, as the address lookup of simulated slaves does, sees
// from it that the index is stale. Every write access to the lists calls
// DataCfgsChanged(). Read without the lock by those that only compare it.
extern std::atomic<quint64> g_nDataCfgGeneration;
inline void DataCfgsChanged()
{
    ++g_nDataCfgGeneration;
}

extern QMutex g_mtxHisData;
extern QMap<quint32, QList<quint32>> g_mapHisData;

extern QMutex g_mtxCurveData;
extern QList<CURVE_DATA_PARA_S> g_lstCurveData;
// The size of g_lstCurveData, set under g_mtxCurveData by every change of
// it (CurveDataChanged), so a slave answering with no curve selected asks
// without the lock.
extern std::atomic<int> g_nCurveDataCount;
inline void CurveDataChanged()
{
    g_nCurveDataCount.store(g_lstCurveData.size(), std::memory_order_release);
}

extern QMutex g_mtxAlarmCfg;
extern QMap<quint32, ALARM_PARA_S> g_mapAlarmCfg;
extern QStringList g_lstAlarmType;

extern QMutex g_mtxMqttLink;
extern QList<MQTT_LINK_PARA_S> g_lstMqttLink;

extern QList<PAGE_PARA_S> g_lstPageCfg;
extern QList<CHIP_PARA_S> g_lstChipCfg;

extern QString g_strFlowFilePath;

// One field of a device's record, read or written under the device lock; a
// missing device reads as the empty value and takes no write.
template <typename T>
T GetDeviceField(quint32 nDeviceID, T DEVICE_PARA_S::*pField)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    const DEVICE_PARA_S *pCfg = FindByID(qAsConst(g_lstDeviceCfg), nDeviceID);
    return pCfg ? pCfg->*pField : T();
}

template <typename T>
void SetDeviceField(quint32 nDeviceID, T DEVICE_PARA_S::*pField, const T &value)
{
    QMutexLocker objLock(&g_mtxDeviceCfg);
    if (DEVICE_PARA_S *pCfg = FindByID(g_lstDeviceCfg, nDeviceID))
        pCfg->*pField = value;
}

} // namespace store

/*
 * Holds the containers of the open project with the mutexes that guard them, and empties them
 * together. ClearProjectCfg lets go of each lock before it takes the next, so a reader on another
 * thread can meet a project that is half emptied.
 */
#include "model/projectstore.h"

#include "model/portparastore.h"
#include "model/storecontainers.h"

#include <QMutexLocker>

namespace store {

QMutex g_mtxDeviceCfg;
QList<DEVICE_PARA_S> g_lstDeviceCfg;

QMutex g_mtxSelfCmd;
QHash<quint32, QList<SELF_CMD_PARA_S>> g_hashSelfCmd;

QMutex g_mtxDataCfg;
QHash<quint32, QList<DEVICE_DATA_PARA_S>> g_hashDataCfg;
std::atomic<quint64> g_nDataCfgGeneration{0};

QMutex g_mtxHisData;
QMap<quint32, QList<quint32>> g_mapHisData;

QMutex g_mtxCurveData;
QList<CURVE_DATA_PARA_S> g_lstCurveData;
// IsAnyCurveDataSelected reads this without the mutex and stops at zero, so it has to follow the
// size of g_lstCurveData.
std::atomic<int> g_nCurveDataCount{0};

QMutex g_mtxAlarmCfg;
QMap<quint32, ALARM_PARA_S> g_mapAlarmCfg;
QStringList g_lstAlarmType;

QMutex g_mtxMqttLink;
QList<MQTT_LINK_PARA_S> g_lstMqttLink;

QList<PAGE_PARA_S> g_lstPageCfg;
QList<CHIP_PARA_S> g_lstChipCfg;

QString g_strFlowFilePath;

} // namespace store

using namespace store;

namespace {

template <typename Container>
void ClearLocked(QMutex &objMutex, Container &objContainer)
{
    QMutexLocker objLock(&objMutex);
    objContainer.clear();
}

} // namespace

void ClearProjectCfg()
{
    g_strFlowFilePath.clear();
    ClearLocked(g_mtxSelfCmd, g_hashSelfCmd);
    ClearLocked(g_mtxDeviceCfg, g_lstDeviceCfg);
    {
        // DataCfgsChanged runs before the lock is released, so no other holder of it sees the
        // emptied map ahead of that call.
        QMutexLocker objLock(&g_mtxDataCfg);
        g_hashDataCfg.clear();
        DataCfgsChanged();
    }
    ClearLocked(g_mtxHisData, g_mapHisData);
    ClearLocked(PortCfgMutex(), GetComPortCfgs());
    ClearLocked(PortCfgMutex(), GetNetLinkCfgs());
    ClearLocked(g_mtxAlarmCfg, g_mapAlarmCfg);
    g_lstAlarmType.clear();
    g_lstChipCfg.clear();
    g_lstPageCfg.clear();
    ClearLocked(g_mtxMqttLink, g_lstMqttLink);
    {
        QMutexLocker objLock(&g_mtxCurveData);
        g_lstCurveData.clear();
        CurveDataChanged();
    }
}

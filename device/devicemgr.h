#pragma once

// The one object through which the rest of the program reaches the device
// objects: it adds and deletes them, dispatches control commands, answers
// reads, writes and value queries, drives every device's periodic work with
// a 100 ms timer, and relays the devices' signals under its own name so GUI
// receivers connect to one sender. The value reports of masters and slaves
// are gathered and relayed once a tick, the latest value of each data point
// in one report per device: a table shows no more than that, and its thread
// is not woken for every reply of a fast poll.
//
// The timer sleeps while no device has periodic work and no report waits;
// a device given work wakes it, and its ticks go on from there.
//
// The manager, its timer, the device registry and the device objects belong
// to the device-manager thread and take no lock. Every other thread reaches
// the slots only through the device agent.

#include "comm/runtimerecords.h"

#include <QList>
#include <QHash>
#include <QSet>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>

class CDeviceBase;
class CSleepingTick;

class CDeviceMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int CYCLE_INTERVAL_MS = 100;

    // Created on the first call in the calling thread, which then owns the
    // manager and its cycle timer.
    static CDeviceMgr *GetInstance();
    // Deletes the manager with every device object; a later GetInstance
    // creates a new one.
    static void DeleteInstance();

    ~CDeviceMgr() override;

    // Checks the device against the registry and the project and creates its
    // object; each refusal writes one debug line and changes nothing.
    void AddDevice(quint32 nDeviceID, const QStringList &lstPorts, quint32 nDeviceType, quint16 nUnitAddr);
    // A master or slave object, registered and relayed; null for id 0.
    CDeviceBase *CreateDeviceObj(quint32 nDeviceID);
    // Deletes every device object and creates them again from the project.
    void LoadAllDevices();
    // Reports the device's stored values again (control command 16).
    void RefreshDeviceValues(quint32 nDeviceID);

signals:
    void siRefreshDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &objDatas);
    void siDeviceStateChanged(quint32 nDeviceID, quint16 nState);
    void siRefreshDeviceCurveData(quint32 nDeviceID, const QList<KV_CRV_DATA_S> &objDatas);
    void siRefreshSelfDeviceData(quint32 nDeviceID, quint32 nDataID, qint32 nDelayTime);
    void siRefreshMulDeviceData(const QList<KV_DEV_DATA_MAP_S> &objDatas);
    void siDataCfgsLearnt(quint32 nDeviceID, const QList<quint32> &lstDataIDs, bool bFull);

public slots:
    void slProcCtrlCMD(quint32 nDeviceID, int nCmdType);
    QString slWriteData(quint32 nDeviceID, quint32 nDataID, const QString &strValue);
    QString slWriteMultiData(quint32 nDeviceID, const DTL_DATA_VALUE &objDataIDs);
    QString slWriteMultiDevData(const DT_LIST_DEV_DATA_MAP &objDataIDs);
    QString slReadData(quint32 nDeviceID, const SFT_LIST_DATA_IDS &objDataIDs);
    void slGetMultiDeviceData(const QList<KV_DEV_DATA_S> &objDatas);
    void slGetDeviceData(quint32 nDeviceID, quint32 nDataID, QString &strValue);
    bool slIsCycleSelfData(quint32 nDeviceID);
    // One cycle of every device; false when nothing is left for the next.
    bool slCycleTimer();
    quint16 slGetDeviceState(quint32 nDeviceID);

private:
    CDeviceMgr();

    // Relays a new device's signals through the manager's own.
    void RelayDevice(CDeviceBase *pDevice, bool bSelfData);
    // Keeps a device's value report for the next tick.
    void GatherDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &lstValues);
    // Relays the reports gathered since the last tick.
    void FlushDeviceData();
    bool IsUnitUsed(const QStringList &lstPorts, quint16 nUnitAddr) const;

    // What a load of every device checks each new one against, gathered as
    // it goes, so a big project loads in time proportional to its size.
    struct LOAD_INDEX_S
    {
        QSet<quint32> setIDs;                          // devices made so far
        QSet<QPair<QString, quint16>> setUnits;        // channel and unit of each
        QHash<QString, QSet<quint32>> mapPortTypes;    // device types configured per channel
    };
    // AddDevice, checked against the load's index when one is given.
    void AddDeviceChecked(quint32 nDeviceID, const QStringList &lstPorts, quint32 nDeviceType, quint16 nUnitAddr,
                          LOAD_INDEX_S *pIndex);

    CSleepingTick *pCycleTick = nullptr;

    // The values a device reported since the last tick, each data point once.
    struct GATHERED_VALUES_S
    {
        QList<KV_REAL_DATA_S> lstValues;
        QHash<quint32, int> mapIndexes;    // data ID to its place in lstValues
        // The list gathered last: the very same list again (a poll's kept
        // values) changes nothing.
        QList<KV_REAL_DATA_S> lstLast;
    };
    QHash<quint32, GATHERED_VALUES_S> mapGathered;
    QList<quint32> lstGatheredOrder;      // devices in the order they first reported
    // While the devices' cycles run: what they report goes out with this
    // tick and wakes nothing.
    bool bInCycle = false;
    // Values came between two ticks (a master's answers): the next tick
    // follows whether anybody wakes it or not.
    bool bGatheredBetween = false;
    // A cycle asked for now is queued once, however many devices ask.
    bool bCycleNowQueued = false;
};

/*
 * Gives the rest of the program plain functions for talking to the device manager. Each call emits
 * a signal of the single agent, and the connections made in BindToManager carry it to a slot of
 * CDeviceMgr. Calls that need an answer block until the slot has run, while ProcCtrlCMD and
 * GetMultiDeviceData are only queued. Reports travel the other way, straight from the manager's
 * signals to the receiver's slot.
 */
#include "device/deviceagent.h"

#include "device/devicemgr.h"

#include <QMetaMethod>

namespace {

CDeviceAgent *Agent()
{
    return CDeviceAgent::GetInstance();
}

// The signal and slot are SIGNAL() and SLOT() strings, so a signature that does not match shows
// only as a warning at run time. Queued delivery runs the slot in the receiver's thread, which
// needs an event loop. No unique flag is set here: connecting the same slot twice delivers each
// report twice.
void ConnectReport(const char *pSignal, const QObject *pReceiver, const char *pSlot)
{
    QObject::connect(CDeviceMgr::GetInstance(), pSignal, pReceiver, pSlot, Qt::QueuedConnection);
}

} // namespace

CDeviceAgent *CDeviceAgent::GetInstance()
{
    static CDeviceAgent *s_pInstance = nullptr;
    if (s_pInstance)
        return s_pInstance;
    // The pointer must be set before BindToManager runs, because that function calls GetInstance
    // itself and the two would otherwise recurse without end.
    s_pInstance = new CDeviceAgent;
    BindToManager();
    return s_pInstance;
}

void CDeviceAgent::BindToManager()
{
    // Unique: bound again to the same manager, each call still goes once.
    constexpr auto QUEUED = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    // A blocking emit waits for the slot to finish, so it must not come from the thread the
    // manager lives in: that would deadlock. The manager's thread also has to be running its event
    // loop, or the caller waits on.
    constexpr auto BLOCKING = Qt::ConnectionType(Qt::BlockingQueuedConnection | Qt::UniqueConnection);
    CDeviceAgent *pAgent = GetInstance();
    CDeviceMgr *pMgr = CDeviceMgr::GetInstance();
    connect(pAgent, &CDeviceAgent::siProcCtrlCMD, pMgr, &CDeviceMgr::slProcCtrlCMD, QUEUED);
    connect(pAgent, &CDeviceAgent::siWriteData, pMgr, &CDeviceMgr::slWriteData, BLOCKING);
    connect(pAgent, &CDeviceAgent::siWriteMultiData, pMgr, &CDeviceMgr::slWriteMultiData,
            BLOCKING);
    connect(pAgent, &CDeviceAgent::siWriteMultiDevData, pMgr, &CDeviceMgr::slWriteMultiDevData,
            BLOCKING);
    connect(pAgent, &CDeviceAgent::siReadData, pMgr, &CDeviceMgr::slReadData, BLOCKING);
    connect(pAgent, &CDeviceAgent::siGetMultiDeviceData, pMgr, &CDeviceMgr::slGetMultiDeviceData,
            QUEUED);
    connect(pAgent, &CDeviceAgent::siGetDeviceData, pMgr, &CDeviceMgr::slGetDeviceData,
            BLOCKING);
    connect(pAgent, &CDeviceAgent::siIsCycleSelfData, pMgr, &CDeviceMgr::slIsCycleSelfData,
            BLOCKING);
    connect(pAgent, &CDeviceAgent::siGetDeviceState, pMgr, &CDeviceMgr::slGetDeviceState,
            BLOCKING);
}

bool CDeviceAgent::IsServed()
{
    // One signal stands for the whole set, since BindToManager connects them together. Qt drops
    // the connections when the manager is destroyed, and this then turns false.
    return isSignalConnected(QMetaMethod::fromSignal(&CDeviceAgent::siGetDeviceState));
}

void ProcCtrlCMD(quint32 nDeviceID, int nCmdType)
{
    emit Agent()->siProcCtrlCMD(nDeviceID, nCmdType);
}

QString WriteDeviceData(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // The emit expression yields the slot's return value. With no slot connected it yields an
    // empty QString.
    return emit Agent()->siWriteData(nDeviceID, nDataID, strValue);
}

QString WriteMultiData(quint32 nDeviceID, DTL_DATA_VALUE objDataIDs)
{
    return emit Agent()->siWriteMultiData(nDeviceID, objDataIDs);
}

QString WriteMultiDevData(DT_LIST_DEV_DATA_MAP objDataIDs)
{
    return emit Agent()->siWriteMultiDevData(objDataIDs);
}

QString ReadDeviceData(quint32 nDeviceID, SFT_LIST_DATA_IDS objDataIDs)
{
    return emit Agent()->siReadData(nDeviceID, objDataIDs);
}

void GetMultiDeviceData(QList<KV_DEV_DATA_S> objDatas)
{
    emit Agent()->siGetMultiDeviceData(objDatas);
}

void GetDeviceData(quint32 nDeviceID, quint32 nDataID, QString &strValue)
{
    // The answer comes back in strValue, which works because the caller waits until the slot has
    // returned.
    emit Agent()->siGetDeviceData(nDeviceID, nDataID, strValue);
}

bool IsCycleSelfData(quint32 nDeviceID)
{
    return emit Agent()->siIsCycleSelfData(nDeviceID);
}

quint16 GetDeviceState(quint32 nDeviceID)
{
    CDeviceAgent *pAgent = Agent();
    // Without a connected slot the emit would return a plain 0, so the initial state is named
    // explicitly.
    if (!pAgent->IsServed())
        return DEV_STATE_INITIAL;
    return emit pAgent->siGetDeviceState(nDeviceID);
}

void ConnectDevCurveData(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siRefreshDeviceCurveData(quint32, QList<KV_CRV_DATA_S>)), pReceiver, pSlot);
}

void ConnectDevRealData(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siRefreshDeviceData(quint32, QList<KV_REAL_DATA_S>)), pReceiver, pSlot);
}

void ConnectMulDevData(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siRefreshMulDeviceData(QList<KV_DEV_DATA_MAP_S>)), pReceiver, pSlot);
}

void ConnectSelfDevData(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siRefreshSelfDeviceData(quint32, quint32, qint32)), pReceiver, pSlot);
}

void ConnectDevState(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siDeviceStateChanged(quint32, quint16)), pReceiver, pSlot);
}

void ConnectDevLearnt(const QObject *pReceiver, const char *pSlot)
{
    ConnectReport(SIGNAL(siDataCfgsLearnt(quint32, QList<quint32>, bool)), pReceiver, pSlot);
}

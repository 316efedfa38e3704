#pragma once

// The only door from the rest of the program into the device runtime. The
// agent lives in the GUI thread; each of its signals is connected to the
// device manager's slot of the same purpose in the device-manager thread.
// Requests that return something block the caller until the manager has
// served them; commands and the dashboard's multi-value request are queued.
//
// The request functions may be called from any thread except the
// device-manager thread: a blocking call into its own event loop would never
// return. The subscription functions connect GUI receivers to the manager's
// reports with queued connections, so reports reach them in their thread.

#include "comm/runtimerecords.h"

#include <QList>
#include <QObject>
#include <QString>

class CDeviceAgent : public QObject
{
    Q_OBJECT

public:
    // Created on the first call in the calling thread (main makes it in the
    // GUI thread once the device manager exists); never deleted.
    static CDeviceAgent *GetInstance();
    // Serves the agent from the device manager there is now: one made anew
    // (a run of the device thread after another ended) takes the calls.
    static void BindToManager();

    // Whether a device manager serves the agent's requests; none is left
    // once the device-manager thread has ended.
    bool IsServed();

signals:
    void siProcCtrlCMD(quint32 nDeviceID, int nCmdType);
    QString siWriteData(quint32 nDeviceID, quint32 nDataID, const QString &strValue);
    QString siWriteMultiData(quint32 nDeviceID, const DTL_DATA_VALUE &objDataIDs);
    QString siWriteMultiDevData(const DT_LIST_DEV_DATA_MAP &objDataIDs);
    QString siReadData(quint32 nDeviceID, const SFT_LIST_DATA_IDS &objDataIDs);
    void siGetMultiDeviceData(const QList<KV_DEV_DATA_S> &objDatas);
    void siGetDeviceData(quint32 nDeviceID, quint32 nDataID, QString &strValue);
    bool siIsCycleSelfData(quint32 nDeviceID);
    quint16 siGetDeviceState(quint32 nDeviceID);

private:
    CDeviceAgent() = default;
};

// Requests. The command and the multi-value request return at once; the
// others wait for the device manager's answer.
void ProcCtrlCMD(quint32 nDeviceID, int nCmdType);
QString WriteDeviceData(quint32 nDeviceID, quint32 nDataID, const QString &strValue);
QString WriteMultiData(quint32 nDeviceID, DTL_DATA_VALUE objDataIDs);
QString WriteMultiDevData(DT_LIST_DEV_DATA_MAP objDataIDs);
QString ReadDeviceData(quint32 nDeviceID, SFT_LIST_DATA_IDS objDataIDs);
void GetMultiDeviceData(QList<KV_DEV_DATA_S> objDatas);
void GetDeviceData(quint32 nDeviceID, quint32 nDataID, QString &strValue);
bool IsCycleSelfData(quint32 nDeviceID);
// The device state; a device without object, or no device runtime at all,
// is not running (state 4).
quint16 GetDeviceState(quint32 nDeviceID);

// Subscriptions: the receiver's slot as a method signature made by SLOT().
void ConnectDevCurveData(const QObject *pReceiver, const char *pSlot);
void ConnectDevRealData(const QObject *pReceiver, const char *pSlot);
void ConnectMulDevData(const QObject *pReceiver, const char *pSlot);
void ConnectSelfDevData(const QObject *pReceiver, const char *pSlot);
void ConnectDevState(const QObject *pReceiver, const char *pSlot);
// (quint32 nDeviceID, QList<quint32> lstDataIDs, bool bFull): points a slave learnt.
void ConnectDevLearnt(const QObject *pReceiver, const char *pSlot);

#pragma once

// The common base of the device objects (Modbus master, simulated slave, host
// device). A device object stands for one configured device while the runtime
// runs: it keeps a copy of the device's configuration, registers on the
// device's channels, receives their results, keeps the device state and
// publishes values and state changes through its four signals.
//
// Device objects live in the device-manager thread and take no lock; every
// other thread reaches them through the device agent.

#include "comm/runtimerecords.h"
#include "model/configrecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CDeviceBase : public QObject
{
    Q_OBJECT

public:
    explicit CDeviceBase(quint32 nDeviceID);
    ~CDeviceBase() override;

    virtual void Start();
    virtual void Stop();
    virtual quint16 GetState();
    virtual quint32 GetDeviceID();
    virtual quint16 GetUnitAddr();
    virtual const QStringList &GetPortNames();
    virtual QString ReadData(const SFT_LIST_DATA_IDS &objDataIDs);
    virtual QString WriteData(const DTL_DATA_VALUE &objValues);
    // A raw request (function code, then data) sent on behalf of another
    // device; nSN receives the serial number it was sent with.
    virtual bool SendRawRequest(quint32 nSrcDeviceID, const QByteArray &objRequest, quint16 &nSN);
    // The result of a forwarded request: function code, then data.
    virtual void ProcForwardResp(quint16 nSN, const QByteArray &objResp);
    virtual void ProcCtrlCMD(int nCmdType);
    virtual bool IsCycleSelfData();
    // Called every 100 ms by the device manager while some device needs it.
    virtual void CycleProc();
    // Whether CycleProc has work waiting; a device whose work comes later
    // (a reply, a forwarded request) wakes the cycle through the wake set here.
    virtual bool NeedsCycle();
    virtual void SetCycleWake(const std::function<void()> &fnWake);
    // Asks for a cycle of all devices as soon as this thread is free, for
    // work that is best not left to the next tick.
    void SetCycleNow(const std::function<void()> &fnNow) { fnCycleNow = fnNow; }
    virtual void UpdateAttr();
    // Takes one result of a channel; the base only tells whether it is meant
    // for this device (channel in PORTS, unit address equal).
    virtual bool IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData);

    // States 0, 1, 2 and 5 count as running.
    static bool IsRunState(quint16 nState);
    qint64 GetStartTime() const;
    static bool IsCurveSelected(quint32 nDeviceID, quint32 nDataID);
    // Commands 4, 7 and 8, which stop or resume a master's polling; devices
    // that do not poll ignore them without a log line.
    static bool IsStopOrResumeCmd(int nCmdType);

signals:
    void siRefreshDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &objDatas);
    void siRefreshDeviceCurveData(quint32 nDeviceID, const QList<KV_CRV_DATA_S> &objDatas);
    void siDeviceStateChanged(quint32 nDeviceID, quint16 nState);
    void siRefreshSelfDeviceData(quint32 nDeviceID, quint32 nDataID, qint32 nDelayTime);
    // Data points a slave learnt from requests since its last report; bFull
    // once, when it holds as many as it may learn.
    void siDataCfgsLearnt(quint32 nDeviceID, const QList<quint32> &lstDataIDs, bool bFull);

public slots:
    void slRecvData(const QString &strPortName, const LINK_RECV_DATA_S &stData);
    // Each of the results in turn.
    void slRecvDataList(const QString &strPortName, const QList<LINK_RECV_DATA_S> &lstResults);
    virtual void slChannlStateChanged(const QString &strPortName, quint16 nState, qint64 nTime);

protected:
    void SetState(quint16 nNewState);
    // After every change of nState.
    virtual void StateChanged();
    void RegOnPorts(const QStringList &lstPorts, quint32 nDeviceType);
    void UnregFromPorts(const QStringList &lstPorts);
    void WriteSelfData();
    static bool IsAnyPortConnected(const QStringList &lstPorts);
    // Values and curve samples of one reply or request; the values only
    // while the value display is on.
    void PublishValues(const QList<KV_REAL_DATA_S> &lstValues, const QList<KV_CRV_DATA_S> &lstCurve);

    quint32 nDeviceID = 0;
    DEVICE_PARA_S stDevicePara;
    QStringList lstRegPorts;
    quint16 nState = DEV_STATE_INITIAL;
    qint64 nStartTime = 0;
    std::function<void()> fnCycleWake;
    std::function<void()> fnCycleNow;
};

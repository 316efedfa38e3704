#pragma once

// The device object of a simulated Modbus slave: outside masters read and
// write its data points over its channels. Values come from the current-value
// store or from the value simulation. Several slaves may share a channel;
// each answers only its own unit and its broadcast units (the latter are
// carried out but not answered on serial framings). The only slave of a
// Modbus TCP channel answers every unit.
//
// Two binding modes extend it: BindMode 1 makes it a gateway that forwards
// every request unchanged to the bound device (normally a master) and relays
// its answer; BindMode 2 adds the bound device's data points to its address
// space, so outside reads see their current values and writes go on to it.
//
// How it answers is its answer table, made from its settings; the table also
// answers in the port threads for the common case (no binding, no delay),
// leaving what it did in the report box, which the slave empties on its
// 100 ms cycle.
//
// Device-manager thread only.

#include "device/devicebase.h"
#include "device/slaveanswertable.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QList>

#include <memory>

class CSlaveReportBox;

// A request forwarded to the bound device and not yet purged.
struct SLAVE_FWD_REQ_S : LINK_RECV_DATA_S
{
    QString strPortName;    // the answer goes back there
    quint16 nFwdSN = 0;     // serial number the bound device sent it with
    QElapsedTimer objTimer;
};

class CDeviceSlave : public CDeviceBase
{
    Q_OBJECT

public:
    explicit CDeviceSlave(quint32 nDeviceID);
    ~CDeviceSlave() override;

    // "WriteDataErr" for an empty list; otherwise stores every value text.
    QString WriteData(const DTL_DATA_VALUE &objValues) override;
    // Relays the bound device's answer (function code, then data) to the
    // master that sent the forwarded request.
    void ProcForwardResp(quint16 nSN, const QByteArray &objResp) override;
    // Commands 4, 7 and 8 are ignored; the rest go to the base. A changed
    // setting or registration swaps in a new answer table.
    void ProcCtrlCMD(int nCmdType) override;
    // Reports the answers given in the port threads; purges forwarded
    // requests older than 5 s.
    void CycleProc() override;
    // Only while forwarded requests wait; answers given in the port threads
    // wake the cycle through the report box.
    bool NeedsCycle() override;
    void SetCycleWake(const std::function<void()> &fnWake) override;
    // Accepts and answers one request.
    bool IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData) override;

    QList<SLAVE_DATA_ITEM_S> GetRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount);
    QString GetSlaveValueText(quint32 nDataID);
    static quint32 GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems);

protected:
    void StateChanged() override;

    QList<SLAVE_FWD_REQ_S> objFwdReqList;

private:
    void SendReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                   bool bException);
    void Forward(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    // Makes the table from the current settings and hands it to the channels.
    void InstallTable();
    void ReportInPortAnswers();
    // The slave's values live without a master: its fixed values are in the
    // store from the start, and its simulated ones are made as time goes,
    // so alarms, curves, the dashboard, history and MQTT see them whoever
    // polls it (or nobody).
    void SeedFixedValues();
    void ScheduleSimulation();
    void RefreshSimulatedValues();

    // Reports the points learnt since the last cycle, and once that the
    // slave holds as many as it may learn.
    void ReportLearnt();

    std::shared_ptr<CSlaveReportBox> pReportBox;
    std::shared_ptr<CSlaveAnswerTable> pTable;
    // The own points the simulation makes, and when the fixed ones were
    // last put in the store (the data points' generation).
    QList<DEVICE_DATA_PARA_S> lstSimulated;
    quint64 nSeededGeneration = 0;
    QHash<quint32, QString> objSeededValues;   // the fixed values last put in the store
    QTimer *pSimulTimer = nullptr;
    QList<quint32> lstLearntIDs;
    bool bLearnFullToSay = false;
    // The last take brought replies and did not settle the box: a master
    // is polling, and the next cycle takes what comes without being woken.
    bool bRepliesComing = false;
    bool bLearnFullSaid = false;
};

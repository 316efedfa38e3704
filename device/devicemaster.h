#pragma once

// The device object of a real Modbus slave that the program polls as master.
// It hands its requests to the port of its first channel and keeps every
// request until its result is in: one-shot and cyclic reads, writes (sent at
// once or collected for the batching time), user-defined device commands
// sent once or repeatedly, and raw requests forwarded for a simulated slave.
// Replies are decoded into the current-value store and the device signals.
//
// Cyclic reading runs in rounds: when every cyclic request of a round has a
// result, the next round goes out p_invl seconds later, on the device
// manager's 100 ms tick (with p_invl 0 each request cycles on its own).
//
// Device-manager thread only.

#include "app/elapsedclock.h"
#include "device/devicebase.h"
#include "device/masterrecords.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <functional>

class CMasterReqPlanner;

class CDeviceMaster : public CDeviceBase
{
    Q_OBJECT

public:
    explicit CDeviceMaster(quint32 nDeviceID);
    ~CDeviceMaster() override;

    void Stop() override;
    QString ReadData(const SFT_LIST_DATA_IDS &objDataIDs) override;
    QString WriteData(const DTL_DATA_VALUE &objValues) override;
    bool SendRawRequest(quint32 nSrcDeviceID, const QByteArray &objRequest, quint16 &nSN) override;
    void ProcCtrlCMD(int nCmdType) override;
    // True while a device command is being repeated.
    bool IsCycleSelfData() override;
    void CycleProc() override;
    void UpdateAttr() override;
    bool IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData) override;

    // "OK" or the message text that says why nothing was sent.
    QString SendReadRequests(const QList<quint32> &lstDataIDs, int nReqKind, int nPlace);
    void StartCycleRead();
    void ReadAllOnce();
    void StopCycleRead();
    // What the device does when it first runs: nothing, read all once, or
    // start cyclic reading (BathReadMode).
    void StartUpRead();
    QString SendWriteRequests(const DTL_DATA_VALUE &objValues);
    void BatchWriteData(const DTL_DATA_VALUE &objValues);
    void FlushBatchWrites();
    void SendDeviceCmds(bool bRepeat);
    void StopDeviceCmds();
    void DropAllRequests();
    void WriteCmdValues();

public slots:
    void slChannlStateChanged(const QString &strPortName, quint16 nState, qint64 nTime) override;

protected:
    // After every result of the pending request with that serial number:
    // re-send it, wait for the round, or forget it.
    void OnRequestDone(quint16 nSN);
    void ResendCycleRound();
    void ResendRequest(int nIndex);
    // A good read reply: its values stored and reported, decoded unless the
    // request's last reply brought the same bytes.
    void TakeReadReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq);
    void DecodeBitReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq, MASTER_DECODED_S &stDecoded);
    void DecodeRegReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq, MASTER_DECODED_S &stDecoded);

    QList<MASTER_REQ_DATA_S> objReqList;
    bool bCycleRead = false;
    bool bRoundWait = false;
    CElapsedClock objRoundTimer;
    QList<WRITE_CACHE_DATA_S> objWriteCache;
    // Reads the device refused with exception 2 or 3 (function code, start
    // and quantity as sent), asked in parts from then on, until the
    // device's settings change or its channel comes back after a loss.
    QSet<QByteArray> setRefusedBlocks;
    bool bReplanOnReturn = false;

private:
    CMasterReqPlanner Planner();
    quint16 NextSN();
    // A request of raw bytes (function code, then data) to the device, with
    // a new serial number.
    MASTER_REQ_DATA_S RawRequest(const QByteArray &objRequest);
    int FindRequest(quint16 nSN) const;
    // Queues the requests on the first channel and keeps them pending;
    // nPlace as for CPortLink::SendData.
    void SendRequests(const QList<MASTER_REQ_DATA_S> &lstReqs, int nPlace);
    // Sends planned requests as requests of the kind: "OK", or the message
    // that the points gave no request.
    QString SendPlanned(QList<MASTER_REQ_DATA_S> lstReqs, int nReqKind, int nPlace);
    // Hands the pending requests at the indexes to the port again, each with
    // a new serial number.
    void Resend(const QList<int> &lstIndexes);
    void RemoveRequests(const std::function<bool(const MASTER_REQ_DATA_S &)> &fnWhich, bool bFromQueue);
    void ReportWriteFailure(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq);
    // Every point of the request shows the message, ":" and the exception
    // code with its name; not stored as a value.
    void ReportRefusal(int nMsgID, const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq);
    // After the last result of a cyclic request in a round: the round is
    // over when every cyclic request has had its result.
    void CheckRoundDone();
    // A read of several spans refused with exception 2 or 3: its parts take
    // its place and are asked on their own (see SplitRefusedRead of the
    // planner), at once, or with the next round when the read was a part
    // already. False when the read cannot be split.
    bool SplitRefusedRead(const MASTER_REQ_DATA_S &stReq, quint8 nCode);
    // Reads whose block the device refused before, in the parts it was
    // split into, as often as the parts were refused too.
    QList<MASTER_REQ_DATA_S> SplitAsRefusedBefore(const QList<MASTER_REQ_DATA_S> &lstReqs);
    // Forgets the refused blocks: the next plan asks them whole again.
    void ForgetRefusedBlocks();
    bool IsRunning();
    bool HasChannel() const;
};

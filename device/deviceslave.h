#pragma once

// The device object of a simulated Modbus slave: outside masters read and
// write its data points over its channels. Values come from the current-value
// store or from the value simulation. Several slaves may share a channel;
// each answers only its own unit and its broadcast units (the latter are
// carried out but not answered on serial framings).
//
// Two binding modes extend it: BindMode 1 makes it a gateway that forwards
// every request unchanged to the bound device (normally a master) and relays
// its answer; BindMode 2 adds the bound device's data points to its address
// space, so outside reads see their current values and writes go on to it.
//
// Device-manager thread only.

#include "device/devicebase.h"

#include <QElapsedTimer>
#include <QList>

// A request forwarded to the bound device and not yet purged.
struct SLAVE_FWD_REQ_S : LINK_RECV_DATA_S
{
    QString strPortName;    // the answer goes back there
    quint16 nFwdSN = 0;     // serial number the bound device sent it with
    QElapsedTimer objTimer;
};

// One data point a request touches.
struct SLAVE_DATA_ITEM_S
{
    quint32 nDeviceID = 0;  // the slave itself, or its bound device
    DEVICE_DATA_PARA_S stDataCfg;
};

class CDeviceSlave : public CDeviceBase
{
    Q_OBJECT

public:
    // Modbus exception codes of the answers.
    enum : quint8 {
        EXC_ILLEGAL_FUNCTION = 0x01,
        EXC_ILLEGAL_ADDRESS = 0x02,
        EXC_ILLEGAL_VALUE = 0x03,
        EXC_SERVER_FAILURE = 0x04,
        EXC_GATEWAY_NO_RESPONSE = 0x0B,
    };

    explicit CDeviceSlave(quint32 nDeviceID);

    // "WriteDataErr" for an empty list; otherwise stores every value text.
    QString WriteData(const DTL_DATA_VALUE &objValues) override;
    // Relays the bound device's answer (function code, then data) to the
    // master that sent the forwarded request.
    void ProcForwardResp(quint16 nSN, const QByteArray &objResp) override;
    // Commands 4, 7 and 8 are ignored; the rest go to the base.
    void ProcCtrlCMD(int nCmdType) override;
    // Purges forwarded requests older than 5 s.
    void CycleProc() override;
    // Accepts and answers one request.
    bool IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData) override;

    QList<SLAVE_DATA_ITEM_S> GetRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount);
    QString GetSlaveValueText(quint32 nDataID);
    static quint32 GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems);

protected:
    void AnswerReadBits(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void AnswerReadRegs(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void AnswerWriteCoil(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void AnswerWriteReg(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void AnswerWriteCoils(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void AnswerWriteRegs(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    void SendReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                   quint32 nDelayMs, bool bException);
    void SendException(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint8 nCode);

    QList<SLAVE_FWD_REQ_S> objFwdReqList;

private:
    // The value lists of one request: what the slave's own points served or
    // took, for the device signals.
    struct REPORT_S
    {
        QList<KV_REAL_DATA_S> lstValues;
        QList<KV_CRV_DATA_S> lstCurve;
    };

    // Reads of bits (1, 2) or registers (3, 4).
    void AnswerRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits);
    // The items of nCount addresses from the request's start in the block;
    // none: exception 2 has been sent.
    QList<SLAVE_DATA_ITEM_S> RequestItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                          quint16 nBlock, quint16 nCount);
    // The items of a multiple write of coils or registers (15, 16); none: the
    // request was ignored or answered with an exception.
    QList<SLAVE_DATA_ITEM_S> MultiWriteItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits);
    void Forward(const QString &strPortName, const LINK_RECV_DATA_S &stReq);
    quint16 StartAddress(const QByteArray &objReqData) const;
    QString ItemValueText(const SLAVE_DATA_ITEM_S &stItem);
    // Stores and reports a value one of the slave's own points served or took.
    void ReportOwnValue(const DEVICE_DATA_PARA_S &stDataCfg, const QString &strValue, qint64 nTime,
                        double fCurve, REPORT_S &stReport);
    // A value written by a master: kept for an own point, written on to the
    // bound device for one of its points.
    void TakeWrittenValue(const SLAVE_DATA_ITEM_S &stItem, const QString &strValue, qint64 nTime,
                          double fCurve, REPORT_S &stReport);
    // Register bytes written by a master, taken as the item's value.
    void TakeWrittenRegs(const SLAVE_DATA_ITEM_S &stItem, const QByteArray &objBytes, qint64 nTime,
                         REPORT_S &stReport);
    qint64 SimulMoment(quint16 nTimeBngrWay) const;
};

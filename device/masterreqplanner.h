#pragma once

// Turns a master device's data points into Modbus requests: reads by the
// device's packing way (one request per point, or neighbouring points of a
// block merged by address or by list order within the gap and size limits),
// and writes with the function code the configuration asks for, bit fields
// merged with the current values of the other bits of their registers.
//
// It reads the project store and the current-value store and draws one
// serial number per request from the source it is given; it sends nothing.

#include "device/masterrecords.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class CMasterReqPlanner
{
public:
    using SN_SOURCE = std::function<quint16()>;

    // Without a serial-number source (a device registered on no channel)
    // every builder builds nothing.
    CMasterReqPlanner(quint32 nDeviceID, const DEVICE_PARA_S &stDevicePara, SN_SOURCE fnNextSN);

    // By PackWay; another way logs "Error PackWay:" and builds nothing. Every
    // builder builds nothing when a data ID is not the device's.
    QList<MASTER_REQ_DATA_S> BuildReadReqs(const QList<quint32> &lstDataIDs) const;
    QList<MASTER_REQ_DATA_S> BuildReadReqsWay0(const QList<quint32> &lstDataIDs) const;
    QList<MASTER_REQ_DATA_S> BuildReadReqsWay1(const QList<quint32> &lstDataIDs) const;
    QList<MASTER_REQ_DATA_S> BuildReadReqsWay2(const QList<quint32> &lstDataIDs) const;

    // Writes also build nothing when a given value cannot be written to its
    // point (a text that does not read or does not fit).
    QList<MASTER_REQ_DATA_S> BuildWriteReqs(const DTL_DATA_VALUE &objValues) const;
    QList<MASTER_REQ_DATA_S> BuildWriteReqsWay0(const DTL_DATA_VALUE &objValues) const;
    QList<MASTER_REQ_DATA_S> BuildWriteReqsWay1(const DTL_DATA_VALUE &objValues) const;
    QList<MASTER_REQ_DATA_S> BuildWriteReqsWay2(const DTL_DATA_VALUE &objValues) const;

    // The parts a read refused by the device is asked in again: its runs of
    // points between the holes it bridged, or, for a read without holes,
    // each register span of its points alone. Fields and kind as the read's,
    // each part with a new serial number; nothing for a read of one span.
    QList<MASTER_REQ_DATA_S> SplitRefusedRead(const MASTER_REQ_DATA_S &stRefused) const;

    // Points per BLOCK, each list in address order; a point goes before the
    // first one whose address is equal or greater.
    static QMap<quint16, QList<DEVICE_DATA_PARA_S>> SortDataCfgsByBlock(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs);

    // Sets the request's function code and data for the points it covers;
    // false when the block has no write code or a given value does not convert.
    bool FillWriteReqData(const DTL_DATA_VALUE &objValues, MASTER_REQ_DATA_S &stReq, quint16 nBlock,
                          quint16 nStart, quint16 nQuantity) const;
    // 5, 6, 15, 16, or 0 for a block that cannot be written.
    quint8 GetWriteFuncCode(quint16 nBlock, quint16 nQuantity) const;
    // The value given for the point (the last one), else its current value,
    // else "0".
    QString GetWriteValueText(quint32 nDataID, const DTL_DATA_VALUE &objValues) const;

private:
    // Neighbouring points of one block that go into one request.
    struct GROUP_S
    {
        quint16 nStart = 0;
        quint16 nQuantity = 0;
        QList<DEVICE_DATA_PARA_S> objDataCfgs;
    };
    using CLOSE_TEST = std::function<bool(quint16 nStart, const DEVICE_DATA_PARA_S &stLast,
                                          const DEVICE_DATA_PARA_S &stNext)>;

    static QMap<quint16, QList<DEVICE_DATA_PARA_S>> GroupDataCfgsByBlock(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
    static QList<GROUP_S> SplitIntoGroups(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs, const CLOSE_TEST &fnClose);

    bool ReadGroupClosed(quint8 nFuncCode, quint16 nStart, const DEVICE_DATA_PARA_S &stLast,
                         const DEVICE_DATA_PARA_S &stNext) const;
    QList<MASTER_REQ_DATA_S> BuildGroupedReads(const QMap<quint16, QList<DEVICE_DATA_PARA_S>> &mapBlocks) const;
    QList<MASTER_REQ_DATA_S> BuildGroupedWrites(const DTL_DATA_VALUE &objValues,
                                                const QMap<quint16, QList<DEVICE_DATA_PARA_S>> &mapBlocks) const;
    // A request with the device's fields, the points' largest interval,
    // resend count and time-out, and a new serial number.
    MASTER_REQ_DATA_S NewRequest(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs, bool bNeedResp) const;
    MASTER_REQ_DATA_S NewReadRequest(quint16 nBlock, const GROUP_S &stGroup) const;
    bool AppendWriteRequest(const DTL_DATA_VALUE &objValues, quint16 nBlock, const GROUP_S &stGroup,
                            QList<MASTER_REQ_DATA_S> &lstReqs) const;
    static QList<quint32> DataIDsOf(const DTL_DATA_VALUE &objValues);

    quint32 nDeviceID;
    DEVICE_PARA_S stDevicePara;
    SN_SOURCE fnNextSN;
};

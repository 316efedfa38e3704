#pragma once

// How a simulated slave answers one request: which data points it touches,
// the answer's bytes and delay, the values served or taken. A table is made
// from the slave's settings in the device manager's thread and never changes
// after; the slave makes a new one when its settings change and swaps it in
// on its channels. Data points and values come from the project store and
// the current-value store (both locked), so a table answers from any thread:
// the slave's own for requests that take the devices' way, a port thread for
// the rest. A range read again while neither store changed what it serves
// is answered as the read before it.

#include "comm/slaveanswerer.h"
#include "model/configrecords.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QVector>

#include <memory>

class CSlaveReportBox;

// One data point a request touches.
struct SLAVE_DATA_ITEM_S
{
    quint32 nDeviceID = 0;  // the slave itself, or its bound device
    DEVICE_DATA_PARA_S stDataCfg;
};

// A value a master wrote to a data point of the bound device; the slave
// writes it on in its own thread.
struct SLAVE_BOUND_WRITE_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
    QString strValue;
};

// What one request asks of the slave.
struct SLAVE_ANSWER_S
{
    bool bHasAnswer = false;
    LINK_SEND_DATA_S stAnswer;              // nIntervalTime is the answer's delay
    QList<KV_REAL_DATA_S> lstValues;        // the slave's own points served or taken
    QList<KV_CRV_DATA_S> lstCurve;
    QList<SLAVE_BOUND_WRITE_S> lstBoundWrites;
    QList<quint32> lstLearntIDs;            // points learnt for the request
    bool bLearnFull = false;                // the slave could not learn them all
};

class CSlaveAnswerTable : public CSlaveAnswerer
{
public:
    // Modbus exception codes of the answers.
    enum : quint8 {
        EXC_ILLEGAL_FUNCTION = 0x01,
        EXC_ILLEGAL_ADDRESS = 0x02,
        EXC_ILLEGAL_VALUE = 0x03,
        EXC_SERVER_FAILURE = 0x04,
        EXC_GATEWAY_NO_RESPONSE = 0x0B,
    };

    // The most points a learning slave holds: a flood of requests over the
    // whole address space makes no more.
    static constexpr int MAX_LEARNT_POINTS = 10000;

    CSlaveAnswerTable(quint32 nDeviceID, const DEVICE_PARA_S &stPara, std::shared_ptr<CSlaveReportBox> pBox);

    bool AnswersInPort() const override;
    bool RegisteredOn(const QString &strPortName) const override;
    bool Concerns(quint8 nUnit, bool bAnyUnit) const override;
    bool AnswerInPort(const QString &strPortName, const LINK_RECV_DATA_S &stReq, LINK_SEND_DATA_S &stAnswer,
                      bool &bHasAnswer) override;
    bool AnswerKeptRead(KEPT_READ_HINTS_S &stHints, quint8 nUnit, bool bAnyUnit, quint8 nFuncCode, quint16 nStart,
                        quint16 nQuantity, char *pAnswer, int nRoom, int &nSize) override;
    // Whether a request to the unit is the slave's to carry out: its own unit
    // or a broadcast unit, or any unit with bAnyUnit (see LINK_RECV_DATA_S).
    bool TakesUnit(quint8 nUnit, bool bAnyUnit) const;

    // Whether the slave carries out requests of the function code (others
    // get exception 1).
    static bool IsAnsweredFunction(quint8 nFuncCode);
    // Carries out a request of function 1 to 6, 15, 16, 17, 22, 23 or 43/14
    // (an exception 1 for any other). bInPort: gives false, with nothing
    // done, when the answer would be delayed.
    bool Answer(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort, SLAVE_ANSWER_S &stOut) const;
    // The answer record to a request: the data, or the exception code with bException.
    bool MakeReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                   quint32 nDelayMs, bool bException, LINK_SEND_DATA_S &stAnswer) const;

    QList<SLAVE_DATA_ITEM_S> GetRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const;
    QString GetSlaveValueText(quint32 nDataID) const;
    QString GetSlaveValueText(const DEVICE_DATA_PARA_S &stDataCfg) const { return SlaveValueText(stDataCfg); }
    // What the slave shows for a simulated point of its own between
    // requests: its value now, but a preset list that steps per request
    // shows the entry a master was given last and is not stepped.
    QString ShownSimulValueText(const DEVICE_DATA_PARA_S &stDataCfg) const;
    static quint32 GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems);

private:
    // Reads of bits (1, 2) or registers (3, 4).
    bool AnswerRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits, bool bInPort,
                    SLAVE_ANSWER_S &stOut) const;
    bool AnswerWriteCoil(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                         SLAVE_ANSWER_S &stOut) const;
    bool AnswerWriteReg(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                        SLAVE_ANSWER_S &stOut) const;
    // Multiple writes of coils (15) or registers (16).
    bool AnswerWriteMulti(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits, bool bInPort,
                          SLAVE_ANSWER_S &stOut) const;
    bool AnswerMaskWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                         SLAVE_ANSWER_S &stOut) const;
    // The course every write of nQuantity addresses from the request's start
    // follows: points learnt, the range and the points checked, objEcho sent,
    // then takeItems given the points. False when the request must go to the
    // slave's own thread (points to learn, or an answer to delay).
    template <typename TakeItems>
    bool AnswerWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint16 nBlock, quint16 nQuantity,
                     bool bInPort, const QByteArray &objEcho, SLAVE_ANSWER_S &stOut, const TakeItems &takeItems) const;
    // Function 23: the write first, then the read, in one answer.
    bool AnswerReadWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                         SLAVE_ANSWER_S &stOut) const;
    void AnswerReportServerID(const QString &strPortName, const LINK_RECV_DATA_S &stReq, SLAVE_ANSWER_S &stOut) const;
    // Function 43: Read Device Identification (interface 14) only.
    void AnswerEncapsulated(const QString &strPortName, const LINK_RECV_DATA_S &stReq, SLAVE_ANSWER_S &stOut) const;
    // The values of the basic identification objects: vendor, product, revision.
    QList<QByteArray> DeviceIdObjects() const;
    // False, with exception 2 as the answer, when a point among the items is
    // read only; with exception 3, when one of the slave's own is simulated.
    bool WritesTake(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                    const QList<SLAVE_DATA_ITEM_S> &lstItems, SLAVE_ANSWER_S &stOut) const;
    void Reply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
               quint32 nDelayMs, bool bException, SLAVE_ANSWER_S &stOut) const;
    void Exception(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint8 nCode,
                   SLAVE_ANSWER_S &stOut) const;
    // The items of nCount addresses from the request's start in the block
    // (none where unmapped addresses read as 0); false, with exception 2 as
    // the answer, when the slave refuses the range (see RefusesUnmapped).
    bool RequestItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint16 nBlock, quint16 nCount,
                      QList<SLAVE_DATA_ITEM_S> &lstItems, SLAVE_ANSWER_S &stOut) const;
    quint16 StartAddress(const QByteArray &objReqData) const;
    // Learning from requests: the addresses of the range that no point
    // covers get points of their own (unsigned 16-bit registers, or bits,
    // holding 0) before the request is answered, so it is answered as those
    // points hold. False when the request must go to the slave's own thread,
    // the one place points are made.
    bool LearnRange(quint16 nBlock, quint16 nStart, quint16 nCount, bool bInPort, SLAVE_ANSWER_S &stOut) const;

    // pStored: set when the text is the one the current-value store holds.
    QString ItemValueText(const SLAVE_DATA_ITEM_S &stItem, bool *pStored = nullptr) const;
    // The value the slave serves for one of its own points.
    QString SlaveValueText(const DEVICE_DATA_PARA_S &stDataCfg, bool *pStored = nullptr) const;
    // Reports a value one of the slave's own points served or took, and
    // stores it unless the store holds it already.
    // strShown, when not null, is what the table shows in place of the text
    // (CRealValueStore::SetValue).
    void ReportOwnValue(const DEVICE_DATA_PARA_S &stDataCfg, const QString &strValue, qint64 nTime, double fCurve,
                        SLAVE_ANSWER_S &stOut, bool bStored = false, const QString &strShown = QString()) const;
    // A value written by a master: kept for an own point, written on to the
    // bound device for one of its points.
    void TakeWrittenValue(const SLAVE_DATA_ITEM_S &stItem, const QString &strValue, qint64 nTime, double fCurve,
                          SLAVE_ANSWER_S &stOut, const QString &strShown = QString()) const;
    void TakeWrittenRegs(const SLAVE_DATA_ITEM_S &stItem, const QByteArray &objBytes, qint64 nTime,
                         SLAVE_ANSWER_S &stOut) const;
    qint64 SimulMoment(quint16 nTimeBngrWay) const;
    QList<SLAVE_DATA_ITEM_S> ReadRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const;

    const quint32 nDeviceID;
    const DEVICE_PARA_S stPara;
    const std::shared_ptr<CSlaveReportBox> pBox;

    // What the last read of a range served: while the slave's values keep
    // their generation, the next read of the range serves the same.
    struct SERVED_READ_S
    {
        quint64 nValueGeneration = 0;
        quint64 nStoreGeneration = 0;       // the value store's, read with nValueGeneration
        QByteArray objAnswer;               // null: no item counted
        QList<KV_REAL_DATA_S> lstValues;
        QVector<QPair<quint32, double>> vecCurve;   // data ID and curve value of each item served
    };
    // A range a master asked for.
    struct KEPT_RANGE_S
    {
        QList<SLAVE_DATA_ITEM_S> lstItems;
        quint32 nMaxDelay = 0;
        // Every item the slave's own with a fixed value: what a read serves
        // follows from the points and the stored values alone.
        bool bServable = false;
        // An address of the range that no data point covers (looked for
        // only while the slave refuses such addresses).
        bool bHasUnmapped = false;
        // No point wholly inside the range, but part of one (looked for only
        // while the slave reads unmapped addresses as 0): half a point is
        // no value to serve or take.
        bool bPartOfPointOnly = false;
        std::shared_ptr<const SERVED_READ_S> pServed;
        quint64 nSerial = 0;                // which reading of the range this is
    };

    KEPT_RANGE_S KeptRange(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const;
    // Kept reads: what the slave served for the range, as the port's hints
    // have it (null when none does), or as found under the lock, which the
    // hints then keep (null when the read must take the full way). Valid
    // while the hints are not changed. HintedServed and StillServed are
    // taken at every polled read: built into it, not called.
    Q_ALWAYS_INLINE const SERVED_READ_S *HintedServed(const KEPT_READ_HINTS_S &stHints, quint8 nFuncCode, quint16 nStart,
                                      quint16 nQuantity) const;
    const SERVED_READ_S *LookUpServed(KEPT_READ_HINTS_S &stHints, quint8 nFuncCode, quint16 nStart,
                                      quint16 nQuantity) const;
    // Whether what was served still follows from the values stored.
    Q_ALWAYS_INLINE bool StillServed(const SERVED_READ_S &stServed) const;
    // Whether an address of the range has no data point of the slave (nor,
    // in BindMode 2, of the bound device); kept with the range.
    bool HasUnmappedAddress(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const;
    // Bit i set for each address nStartAddr + i that a point of the slave
    // (or, in BindMode 2, of the bound device) covers.
    QBitArray Coverage(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const;
    // The one place the slave decides that a request of the range touches
    // an address that has no point, or holds no point wholly, and so gets
    // exception 2: always, unless the slave reads such addresses as 0
    // (UnmappedZero): then reads serve 0 there and writes there are
    // acknowledged and dropped, even where the range holds no point at all
    // (only part of a point is still refused). Reads and writes
    // of every function come through here, after a learning slave has made
    // points for such addresses (LearnRange), which takes precedence.
    bool RefusesUnmapped(const KEPT_RANGE_S &stRange) const;
    void KeepServed(quint16 nBlock, quint16 nStartAddr, quint16 nCount, const KEPT_RANGE_S &stRange,
                    std::shared_ptr<const SERVED_READ_S> pServed) const;
    void ServeKept(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const SERVED_READ_S &stServed,
                   quint32 nDelayMs, SLAVE_ANSWER_S &stOut) const;
    // Answers a read of the range with the values the items hold now.
    void ServeRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits, quint16 nBlock,
                   quint16 nStart, quint16 nQuantity, const KEPT_RANGE_S &stRange, quint32 nDelayMs,
                   SLAVE_ANSWER_S &stOut) const;

    // The ranges masters asked for, read again after any change of data
    // points: a master asks for the same few ranges over and over, and
    // reading a range copies every point in it.
    mutable QMutex objRangeMutex;
    mutable quint64 nRangeGeneration = 0;
    mutable QHash<quint64, KEPT_RANGE_S> hashRanges;
    mutable quint64 nLastRangeSerial = 0;
};

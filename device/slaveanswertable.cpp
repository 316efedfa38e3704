/*
 * Answers Modbus requests on behalf of one configured slave. Answer picks a handler by function
 * code; reads go through KeptRange and ServeRead, while writes are checked as a whole before their
 * first value is taken. Ranges of points and finished read answers are kept in hashRanges under
 * objRangeMutex and are judged by generation numbers instead of being invalidated by writers. A
 * handler returns false only when asked in the port for something that needs learning or a delay;
 * nothing has been stored by then, so the same request can be answered again outside the port.
 * Values, curve samples, learnt points and writes for a bound device are collected in the
 * SLAVE_ANSWER_S next to the reply.
 */
#include "device/slaveanswertable.h"

#include "app/byteorder.h"
#include "app/clock.h"
#include "app/hotpath.h"
#include "app/utility.h"
#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"
#include "comm/portmgr.h"
#include "comm/portmodbus.h"
#include "device/devicebase.h"
#include "device/realvaluestore.h"
#include "device/simulation.h"
#include "device/slavereportbox.h"
#include "model/datastore.h"
#include "model/selectionstore.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int SINGLE_REQ_DATA_SIZE = 4;     // start address and quantity (or value)
constexpr int MULTI_REQ_HEADER_SIZE = 5;    // start, quantity and byte count
constexpr quint16 COIL_ON = 0xFF00;
constexpr quint16 COIL_OFF = 0x0000;
constexpr quint8 EXCEPTION_FLAG = 0x80;
constexpr int MAX_KEPT_RANGES = 256;        // ranges a slave keeps read
// 32 bits wide, so that a start plus a quantity is compared without wrapping at 16 bits.
constexpr quint32 ADDRESS_SPACE = 0x10000;
constexpr int MASK_WRITE_DATA_SIZE = 6;     // address, AND mask, OR mask
constexpr int READ_WRITE_HEADER_SIZE = 9;   // read start and quantity, write start and quantity, byte count
constexpr int DEVICE_ID_REQ_SIZE = 3;       // interface type, read device id code, object id
constexpr quint8 RUN_INDICATOR_ON = 0xFF;

// Read Device Identification: its codes, the objects of the basic category
// and how the slave conforms (basic category, stream and individual access).
enum : quint8 {
    READ_DEV_ID_BASIC = 1,
    READ_DEV_ID_INDIVIDUAL = 4,
    DEVICE_ID_CONFORMITY = 0x81,
    MORE_FOLLOWS = 0xFF,
};
// The answer's data ahead of its objects: interface type, code, conformity,
// more follows, next object id, number of objects.
constexpr int DEVICE_ID_HEADER_SIZE = 6;
// Answer data after the function code: the largest PDU less that code.
constexpr int MAX_ANSWER_DATA_SIZE = MODBUS_MAX_PDU_SIZE - 1;
// The longest object value that fits an answer alone.
constexpr int MAX_DEVICE_ID_OBJECT_SIZE = MAX_ANSWER_DATA_SIZE - DEVICE_ID_HEADER_SIZE - 2;
// Report Server ID: byte count, server id and run indicator ahead of the name.
constexpr int MAX_SERVER_ID_NAME_SIZE = MAX_ANSWER_DATA_SIZE - 3;

const char *const PROGRAM_NAME = "Korvant";

quint64 RangeKey(quint16 nBlock, quint16 nStartAddr, quint16 nCount)
{
    // The three 16-bit fields do not overlap, so different ranges have different keys: block 2,
    // start 16 and count 3 give 0x200100003.
    return quint64(nBlock) << 32 | quint64(nStartAddr) << 16 | nCount;
}

// Big-endian 16-bit field of request data at the offset; 0 past its end.
quint16 RequestField(const QByteArray &objData, int nOffset)
{
    return nOffset >= 0 && nOffset + 2 <= objData.size() ? BigEndian16(objData, nOffset) : 0;
}

// A nonzero nBitOrder counts items from the top bit of each byte: item 10 lies in byte 1, at bit 2
// normally and at bit 5 with the order reversed. The caller makes sure that nItem lies inside
// objBytes.
quint8 BitOf(const QByteArray &objBytes, int nItem, quint16 nBitOrder)
{
    const int nShift = nBitOrder ? 7 - nItem % 8 : nItem % 8;
    return quint8((quint8(objBytes.at(nItem / 8)) >> nShift) & 1);
}

// An item of a bit read: a value of one byte counts, and its bit 0 is set
// in the answer, whose bits start after the byte count.
bool PutBit(QByteArray &objAnswer, int nItem, const QByteArray &objValue, quint16 nBitOrder)
{
    if (objValue.size() != 1)
        return false;
    if (quint8(objValue.at(0)) & 1) {
        // The same mapping as in BitOf, so that coils written in one request read back in the same
        // places.
        const int nShift = nBitOrder ? 7 - nItem % 8 : nItem % 8;
        const int nByte = 1 + nItem / 8;
        objAnswer[nByte] = char(quint8(objAnswer.at(nByte)) | (1u << nShift));
    }
    return true;
}

// An item of a register read: a value of exactly its registers counts when
// it fits the answer, and is ORed in after the byte count.
bool PutRegisters(QByteArray &objAnswer, int nItem, const QByteArray &objValue, quint16 nSize)
{
    // Two bytes per register after the byte count: item 3 starts at byte 7.
    const int nOffset = 1 + 2 * nItem;
    if (objValue.size() != 2 * nSize || nOffset + objValue.size() > objAnswer.size())
        return false;
    for (int k = 0; k < objValue.size(); ++k)
        objAnswer[nOffset + k] = char(quint8(objAnswer.at(nOffset + k)) | quint8(objValue.at(k)));
    return true;
}

// Whether nCount items from the wire address lie inside the address space.
bool FitsAddressSpace(quint16 nWireStart, quint16 nCount)
{
    // Start 65535 with one item just fits (65536); with two items it does not.
    return quint32(nWireStart) + nCount <= ADDRESS_SPACE;
}

// The UTF-8 bytes of a text cut to at most nMax bytes between characters.
QByteArray Utf8Within(const QString &strText, int nMax)
{
    QByteArray objBytes = strText.toUtf8();
    if (objBytes.size() <= nMax)
        return objBytes;
    // objBytes.at(nCut) is the first byte to be dropped. If it continues a character, the cut
    // moves back to that character's first byte: a two-byte character with nMax 1 leaves an empty
    // result, not half a character.
    int nCut = nMax;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (nCut > 0 && (quint8(objBytes.at(nCut)) & 0xC0) == 0x80)
        --nCut;
    objBytes.truncate(nCut);
    return objBytes;
}

// Whether the hint is the one of the slave's read of the range.
bool IsHintOf(const KEPT_READ_HINTS_S::HINT_S &stHint, const CSlaveAnswerer *pAnswerer, quint8 nFuncCode,
              quint16 nStart, quint16 nQuantity)
{
    // Hints of several slaves can share one array, hence the pointer comparison. nStart is the
    // address as sent on the wire, before the slave's offset is taken off.
    return stHint.pAnswerer == pAnswerer && stHint.nFuncCode == nFuncCode && stHint.nStart == nStart
           && stHint.nQuantity == nQuantity;
}

} // namespace

// pBox must not be null: the answering flag, the start time and the reply lists are reached
// through it without a check.
CSlaveAnswerTable::CSlaveAnswerTable(quint32 nDeviceID, const DEVICE_PARA_S &stPara,
                                     std::shared_ptr<CSlaveReportBox> pBox)
    : nDeviceID(nDeviceID), stPara(stPara), pBox(std::move(pBox))
{
}

// A slave with any other BindMode is left to the way outside the port. Mode 2 mixes in points of
// another device, and a write to those ends in lstBoundWrites, which AnswerInPort does not pass
// on.
bool CSlaveAnswerTable::AnswersInPort() const
{
    return stPara.BindMode == 0;
}

bool CSlaveAnswerTable::RegisteredOn(const QString &strPortName) const
{
    return stPara.PORTS.contains(strPortName);
}

// While the box's flag is off the slave concerns no unit, not even on a channel where it takes any
// unit.
KV_HOT_PATH
bool CSlaveAnswerTable::Concerns(quint8 nUnit, bool bAnyUnit) const
{
    return pBox->bAnswering.load(std::memory_order_acquire) && TakesUnit(nUnit, bAnyUnit);
}

// Taking a broadcast unit means that the request is carried out; whether it is also replied to is
// decided later in MakeReply.
KV_HOT_PATH
bool CSlaveAnswerTable::TakesUnit(quint8 nUnit, bool bAnyUnit) const
{
    return bAnyUnit || nUnit == stPara.Addr || nUnit == stPara.BCast1 || nUnit == stPara.BCast2;
}

// False leaves stAnswer and bHasAnswer untouched and reports nothing to the box. True with
// bHasAnswer false means the request is dealt with but stays without a reply. Only values and
// curve samples are handed on: in the port no point is learnt, and without a bound device there
// are no bound writes.
bool CSlaveAnswerTable::AnswerInPort(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                     LINK_SEND_DATA_S &stAnswer, bool &bHasAnswer)
{
    SLAVE_ANSWER_S stOut;
    if (!Answer(strPortName, stReq, true, stOut))
        return false;
    bHasAnswer = stOut.bHasAnswer;
    stAnswer = stOut.stAnswer;
    pBox->AddReply(stOut.lstValues, stOut.lstCurve);
    return true;
}

// The short way for a repeated read: copies the answer data kept by an earlier ServeRead, starting
// with its byte count, without touching the points. On false pAnswer and nSize are unchanged and
// the caller has to take the full way; the hints may have been refreshed all the same.
KV_HOT_PATH
bool CSlaveAnswerTable::AnswerKeptRead(KEPT_READ_HINTS_S &stHints, quint8 nUnit, bool bAnyUnit, quint8 nFuncCode,
                                       quint16 nStart, quint16 nQuantity, char *pAnswer, int nRoom, int &nSize)
{
    // Only where the full way would serve the kept answer too: the own unit
    // (a broadcast unit may go unanswered), a quantity and range that hold,
    // no delay, and no curve samples to stamp.
    if ((!bAnyUnit && nUnit != stPara.Addr) || IsAnyCurveDataSelected(nDeviceID))
        return false;
    // A hint that lags behind the values (the full way served the range
    // anew since) is looked up again.
    const SERVED_READ_S *pServed = HintedServed(stHints, nFuncCode, nStart, nQuantity);
    if (!pServed || !StillServed(*pServed)) {
        pServed = LookUpServed(stHints, nFuncCode, nStart, nQuantity);
        if (!pServed || !StillServed(*pServed))
            return false;
    }
    const int nAnswer = pServed->objAnswer.size();
    // An empty kept answer stands for a read that ended in an exception, which the full way has to
    // make. An answer larger than the room is not cut.
    if (nAnswer == 0 || nAnswer > nRoom)
        return false;
    std::memcpy(pAnswer, pServed->objAnswer.constData(), size_t(nAnswer));
    nSize = nAnswer;
    // The values are reported on this way too, so that a read answered from the kept bytes still
    // counts as a reply with values.
    pBox->AddValues(pServed->lstValues);
    return true;
}

// The answer holds if either number stands still. A write to another device moves the store's
// number but not this device's, so the second comparison still accepts the answer.
bool CSlaveAnswerTable::StillServed(const SERVED_READ_S &stServed) const
{
    // No value of any device changed since the answer was made: the lookup
    // of the slave's own generation is spared.
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    return pStore->StoreGeneration() == stServed.nStoreGeneration
           || stServed.nValueGeneration == pStore->GetGeneration(nDeviceID);
}

// Takes no lock. The returned pointer stays valid because the hint shares ownership of the answer,
// but only until that hint is overwritten. The hints themselves are unguarded, so one array must
// not be used by two threads at once.
const CSlaveAnswerTable::SERVED_READ_S *CSlaveAnswerTable::HintedServed(const KEPT_READ_HINTS_S &stHints,
                                                                        quint8 nFuncCode, quint16 nStart,
                                                                        quint16 nQuantity) const
{
    // A range hinted holds while no data point changed: its checks were
    // passed when the hint was made.
    const quint64 nGeneration = DataCfgGeneration();
    for (const KEPT_READ_HINTS_S::HINT_S &stHint : stHints.arrHints) {
        if (IsHintOf(stHint, this, nFuncCode, nStart, nQuantity) && stHint.nGeneration == nGeneration)
            return static_cast<const SERVED_READ_S *>(stHint.pKept.get());
    }
    return nullptr;
}

// Finds the kept answer in hashRanges and remembers it in a hint, so that the next read of the
// range needs no lock. Null means that the full way has to answer. The values are not checked
// here; the caller does that with StillServed.
const CSlaveAnswerTable::SERVED_READ_S *CSlaveAnswerTable::LookUpServed(KEPT_READ_HINTS_S &stHints,
                                                                        quint8 nFuncCode, quint16 nStart,
                                                                        quint16 nQuantity) const
{
    // The checks of AnswerRead: a request that fails them gets an exception from the full way, and
    // must not become a hint, as hints are not checked again.
    if (nFuncCode < 1 || nFuncCode > 4 || nQuantity == 0 || nQuantity > GetFuncCodeMaxQuantity(nFuncCode)
        || !FitsAddressSpace(nStart, nQuantity))
        return nullptr;
    const quint16 nBlock = quint16(GetFuncCodeBlock(nFuncCode));
    // Kept ranges are stored under the point address, so the offset is taken off in 16 bits as
    // StartAddress does it; the hint below keeps the wire address.
    const quint64 nKey = RangeKey(nBlock, quint16(nStart - quint16(stPara.AddrOffset)), nQuantity);
    const quint64 nGeneration = DataCfgGeneration();
    std::shared_ptr<const SERVED_READ_S> pServed;
    {
        QMutexLocker objLock(&objRangeMutex);
        // The table still belongs to older data points. KeptRange empties it when the full way
        // stores the range again.
        if (nRangeGeneration != nGeneration)
            return nullptr;
        const auto it = hashRanges.constFind(nKey);
        if (it == hashRanges.constEnd() || !it->bServable || it->nMaxDelay != 0 || !it->pServed)
            return nullptr;
        // Sharing ownership keeps the answer alive after the lock is released, when another thread
        // may clear the table or replace the answer.
        pServed = it->pServed;
    }
    // The range's hint, if any, takes what was found; otherwise the oldest
    // hint does.
    int nAt = -1;
    for (int i = 0; i < KEPT_READ_HINTS_S::SIZE && nAt < 0; ++i) {
        if (IsHintOf(stHints.arrHints[i], this, nFuncCode, nStart, nQuantity))
            nAt = i;
    }
    if (nAt < 0) {
        // Slots are reused in turn, so one that was just filled is the last to be overwritten by
        // new ranges.
        nAt = stHints.nNext;
        stHints.nNext = (nAt + 1) % KEPT_READ_HINTS_S::SIZE;
    }
    KEPT_READ_HINTS_S::HINT_S &stHint = stHints.arrHints[nAt];
    stHint = {this, nFuncCode, nStart, nQuantity, nGeneration, std::move(pServed)};
    return static_cast<const SERVED_READ_S *>(stHint.pKept.get());
}

// Has to list the same codes as the switch in Answer; a code handled there but left out here would
// be reported as not answered.
bool CSlaveAnswerTable::IsAnsweredFunction(quint8 nFuncCode)
{
    switch (nFuncCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
    case 16:
    case MODBUS_FC_REPORT_SERVER_ID:
    case MODBUS_FC_MASK_WRITE_REG:
    case MODBUS_FC_READ_WRITE_REGS:
    case MODBUS_FC_ENCAPSULATED:
        return true;
    default:
        return false;
    }
}

// True means the request is dealt with, which includes exceptions and malformed requests that stay
// silent; stOut.bHasAnswer tells whether something is to be sent. False occurs only with bInPort
// set and asks for the same request to be answered outside the port.
bool CSlaveAnswerTable::Answer(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                               SLAVE_ANSWER_S &stOut) const
{
    switch (stReq.nFuncCode) {
    case 1:
    case 2:
        return AnswerRead(strPortName, stReq, true, bInPort, stOut);
    case 3:
    case 4:
        return AnswerRead(strPortName, stReq, false, bInPort, stOut);
    case 5:
        return AnswerWriteCoil(strPortName, stReq, bInPort, stOut);
    case 6:
        return AnswerWriteReg(strPortName, stReq, bInPort, stOut);
    case 15:
        return AnswerWriteMulti(strPortName, stReq, true, bInPort, stOut);
    case 16:
        return AnswerWriteMulti(strPortName, stReq, false, bInPort, stOut);
    case MODBUS_FC_MASK_WRITE_REG:
        return AnswerMaskWrite(strPortName, stReq, bInPort, stOut);
    case MODBUS_FC_READ_WRITE_REGS:
        return AnswerReadWrite(strPortName, stReq, bInPort, stOut);
    case MODBUS_FC_REPORT_SERVER_ID:
        AnswerReportServerID(strPortName, stReq, stOut);
        return true;
    case MODBUS_FC_ENCAPSULATED:
        AnswerEncapsulated(strPortName, stReq, stOut);
        return true;
    default:
        Exception(strPortName, stReq, EXC_ILLEGAL_FUNCTION, stOut);
        return true;
    }
}

// Fills stAnswer, or returns false when the slave has to stay silent. Silence concerns the reply
// alone: a write to a broadcast unit is still carried out by its handler.
bool CSlaveAnswerTable::MakeReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                  const QByteArray &objData, quint32 nDelayMs, bool bException,
                                  LINK_SEND_DATA_S &stAnswer) const
{
    // The only slave of a Modbus TCP channel answers every unit, as a device
    // reached by its address does; otherwise only its own.
    if (!stReq.bAnyUnit && stReq.nAddr != stPara.Addr)
        return false;
    // Serial framings have no answer to a broadcast; Modbus TCP answers its
    // own unit even when that unit is also a broadcast unit.
    if (!stReq.bAnyUnit && (stReq.nAddr == stPara.BCast1 || stReq.nAddr == stPara.BCast2)) {
        const quint16 nTransMode = GetPortTransMode(strPortName);
        if (nTransMode != TRANS_MODE_MBAP && nTransMode != TRANS_MODE_MBAP_ASYNC)
            return false;
    }

    // Serial number, unit and link are taken from the request, so that the reply goes back to the
    // link that asked and can be matched there.
    stAnswer.nSN = stReq.nSN;
    stAnswer.nAddr = stReq.nAddr;
    // A request code that has the exception bit already keeps it.
    stAnswer.nFuncCode = bException ? quint8(stReq.nFuncCode | EXCEPTION_FLAG) : stReq.nFuncCode;
    // A reply is the end of the exchange: it expects no response, so there is no resend and no
    // timeout.
    stAnswer.bNeedResp = 0;
    stAnswer.nIntervalTime = nDelayMs;
    stAnswer.nResendCount = 0;
    stAnswer.nCRCByteOrder = stPara.CRCByteOder;
    stAnswer.nTimeout = 0;
    stAnswer.nLinkID = stReq.nLinkID;
    stAnswer.objData = objData;
    return true;
}

// nStartAddr is a point address, with the slave's address offset already taken off.
QList<SLAVE_DATA_ITEM_S> CSlaveAnswerTable::GetRangeDataItems(quint16 nBlock, quint16 nStartAddr,
                                                              quint16 nCount) const
{
    return KeptRange(nBlock, nStartAddr, nCount).lstItems;
}

// Gives the points of a range with what was worked out about them, from the table when it is
// current. The points are read outside the mutex, so two threads may read the same range at once;
// the later insert then replaces the earlier one under a new serial. The result is a copy and
// stays usable when the table is cleared.
CSlaveAnswerTable::KEPT_RANGE_S CSlaveAnswerTable::KeptRange(quint16 nBlock, quint16 nStartAddr,
                                                             quint16 nCount) const
{
    // Taken before the read: a change during the read leaves the range under
    // the older number, so the next request reads it again.
    const quint64 nGeneration = DataCfgGeneration();
    const quint64 nKey = RangeKey(nBlock, nStartAddr, nCount);
    {
        QMutexLocker objLock(&objRangeMutex);
        if (nRangeGeneration == nGeneration) {
            const auto it = hashRanges.constFind(nKey);
            if (it != hashRanges.constEnd())
                return *it;
        }
    }
    KEPT_RANGE_S stRange;
    stRange.lstItems = ReadRangeDataItems(nBlock, nStartAddr, nCount);
    stRange.nMaxDelay = GetMaxIntervalTime(stRange.lstItems);
    // An answer can be kept only if the device's own generation notices every change of its
    // values. Simulated values move with time and bound points belong to another device, so either
    // rules it out. An empty range passes, since its zeros do not change.
    stRange.bServable =
        std::all_of(stRange.lstItems.cbegin(), stRange.lstItems.cend(), [&](const SLAVE_DATA_ITEM_S &stItem) {
            return stItem.nDeviceID == nDeviceID && stItem.stDataCfg.VALUE.Stategy == SIMUL_FIXED;
        });
    // Worked out only where gaps are refused; with UnmappedZero set the flag stays false and
    // RefusesUnmapped does not look at it.
    stRange.bHasUnmapped = stPara.UnmappedZero == 0 && HasUnmappedAddress(nBlock, nStartAddr, nCount);
    // The range touches a point but holds no item of it, as when one register of a wider point is
    // asked for. Zeros would then pass for a real value.
    stRange.bPartOfPointOnly = stPara.UnmappedZero != 0 && stRange.lstItems.isEmpty()
                               && Coverage(nBlock, nStartAddr, nCount).count(true) != 0;
    QMutexLocker objLock(&objRangeMutex);
    // Another thread may have moved the table on meanwhile. A result older than the table is
    // handed out but not kept; a newer one empties the table first, so that it holds ranges of one
    // generation only.
    if (nRangeGeneration != nGeneration) {
        if (nGeneration < nRangeGeneration)
            return stRange;
        hashRanges.clear();
        nRangeGeneration = nGeneration;
    }
    // Masters that scan the whole address space do not grow it without end.
    if (hashRanges.size() >= MAX_KEPT_RANGES)
        hashRanges.clear();
    // Identifies this very entry, so that KeepServed can tell it from a later one under the same
    // key.
    stRange.nSerial = ++nLastRangeSerial;
    hashRanges.insert(nKey, stRange);
    return stRange;
}

bool CSlaveAnswerTable::HasUnmappedAddress(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const
{
    return Coverage(nBlock, nStartAddr, nCount).count(true) != int(nCount);
}

// Bit i stands for address nStartAddr + i. In mode 2 the points of the bound device count as
// mapped too.
QBitArray CSlaveAnswerTable::Coverage(quint16 nBlock, quint16 nStartAddr, quint16 nCount) const
{
    QBitArray objCovered(nCount);
    MarkDataCoverage(nDeviceID, nBlock, nStartAddr, nCount, objCovered);
    if (stPara.BindMode == 2)
        MarkDataCoverage(stPara.BindDeviceID, nBlock, nStartAddr, nCount, objCovered);
    return objCovered;
}

// Decides for reads and writes alike. With UnmappedZero set, gaps are allowed and only a range
// that merely cuts into a point is refused. Without it a single unmapped address is enough: four
// registers of which three are mapped are refused.
bool CSlaveAnswerTable::RefusesUnmapped(const KEPT_RANGE_S &stRange) const
{
    if (stPara.UnmappedZero != 0)
        return stRange.bPartOfPointOnly;
    return stRange.lstItems.isEmpty() || stRange.bHasUnmapped;
}

// The answer must be complete when it is passed in: from here on other threads share it without a
// lock. If the range has left the table meanwhile, the answer is dropped and a later read makes it
// again.
void CSlaveAnswerTable::KeepServed(quint16 nBlock, quint16 nStartAddr, quint16 nCount, const KEPT_RANGE_S &stRange,
                                   std::shared_ptr<const SERVED_READ_S> pServed) const
{
    QMutexLocker objLock(&objRangeMutex);
    const auto it = hashRanges.find(RangeKey(nBlock, nStartAddr, nCount));
    // Only onto the range it was served from: points changed since are read anew.
    if (it != hashRanges.end() && it->nSerial == stRange.nSerial)
        it->pServed = std::move(pServed);
}

// Lists the slave's own points first and, in mode 2, those points of the bound device that no own
// point overlaps. Own points thus hide bound ones at the same addresses.
QList<SLAVE_DATA_ITEM_S> CSlaveAnswerTable::ReadRangeDataItems(quint16 nBlock, quint16 nStartAddr,
                                                               quint16 nCount) const
{
    QList<SLAVE_DATA_ITEM_S> lstItems;
    QList<DEVICE_DATA_PARA_S> lstOwn = GetDeviceDataCfgsInRange(nDeviceID, nBlock, nStartAddr, nCount);
    if (stPara.BindMode != 2) {
        // Each point moves into an item made in the list: a slave answers
        // every request through here, and a copy of each point costs.
        lstItems.reserve(lstOwn.size());
        for (DEVICE_DATA_PARA_S &stDataCfg : lstOwn) {
            lstItems.append(SLAVE_DATA_ITEM_S());
            SLAVE_DATA_ITEM_S &stItem = lstItems.last();
            stItem.nDeviceID = nDeviceID;
            stItem.stDataCfg = std::move(stDataCfg);
        }
        return lstItems;
    }
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(lstOwn))
        lstItems.append({nDeviceID, stDataCfg});
    const quint32 nBoundID = stPara.BindDeviceID;
    const QList<DEVICE_DATA_PARA_S> lstBound = GetDeviceDataCfgsInRange(nBoundID, nBlock, nStartAddr, nCount);
    for (const DEVICE_DATA_PARA_S &stBound : lstBound) {
        // Computed in 32 bits: a point of two registers at 65535 ends at 65537 instead of wrapping
        // to 1.
        const quint32 nBoundEnd = quint32(stBound.Addr) + stBound.Size;
        const bool bOverlaps = std::any_of(lstOwn.cbegin(), lstOwn.cend(), [&](const DEVICE_DATA_PARA_S &stOwn) {
            // Ends are exclusive. An own point at 10 with size 2 overlaps a bound one at 11 but
            // not one at 12.
            return stOwn.Addr < nBoundEnd && stBound.Addr < quint32(stOwn.Addr) + stOwn.Size;
        });
        if (!bOverlaps)
            lstItems.append({nBoundID, stBound});
    }
    return lstItems;
}

// Empty when the device has no such point. For a preset list stepped per request this counts as a
// request and moves the list on; ShownSimulValueText shows the value without that.
QString CSlaveAnswerTable::GetSlaveValueText(quint32 nDataID) const
{
    DEVICE_DATA_PARA_S stDataCfg;
    if (!GetDeviceDataCfg(nDeviceID, nDataID, stDataCfg))
        return QString();
    return SlaveValueText(stDataCfg);
}

// Stores nothing and steps nothing. The store is not asked for the point's own text, so a fixed
// point gives its configured Coef_a here, whatever a master has written.
QString CSlaveAnswerTable::ShownSimulValueText(const DEVICE_DATA_PARA_S &stDataCfg) const
{
    return PeekSimulValue(nDeviceID, stDataCfg, SimulMoment(stDataCfg.VALUE.TimeBngrWay));
}

// The text a master reads now. *pStored becomes true when the text is what the store holds
// already, so that it need not be written back. For simulated points the function returns without
// setting it, so the caller has to start with false.
QString CSlaveAnswerTable::SlaveValueText(const DEVICE_DATA_PARA_S &stDataCfg, bool *pStored) const
{
    const quint32 nDataID = stDataCfg.ID;
    if (stDataCfg.VALUE.Stategy != SIMUL_FIXED)
        return CalcSimulValue(nDeviceID, stDataCfg, SimulMoment(stDataCfg.VALUE.TimeBngrWay));

    CRealValueStore *pStore = CRealValueStore::GetInstance();
    const QString strStored = pStore->GetValue(nDeviceID, nDataID);
    // Until something is stored, a fixed point has its configured value.
    QString strValue = strStored.isEmpty() ? stDataCfg.VALUE.Coef_a : strStored;
    bool bAsStored = !strStored.isEmpty() && strValue == strStored;
    if (stDataCfg.ShowType == SHOW_TYPE_ENUM) {
        const bool bNamed = std::any_of(stDataCfg.ENUMS.cbegin(), stDataCfg.ENUMS.cend(),
                                        [&](const DATA_ENUM_ITEM_S &stItem) { return stItem.Name == strValue; });
        // A value a master wrote that has no label stays the number it wrote.
        const QString strNumber = bNamed || strStored.isEmpty() ? QString() : pStore->GetShownValue(nDeviceID, nDataID);
        bool bNumber = false;
        strNumber.toLongLong(&bNumber);
        // The stored text stands for a number without label: stored as "null" with "7" shown, the
        // point is served as 7. bAsStored stays true, so the pair in the store is not overwritten
        // by the bare number.
        if (bNumber) {
            strValue = strNumber;
        } else if (!bNamed) {
            // Text that is neither a label nor backed by a number falls back to the first label,
            // or to no value when the point has no labels. As this differs from the store, it is
            // to be written there.
            strValue = stDataCfg.ENUMS.isEmpty() ? QString() : stDataCfg.ENUMS.first().Name;
            bAsStored = false;
        }
    }
    if (pStored)
        *pStored = bAsStored;
    return strValue;
}

// One reply covers several points, so it waits as long as the slowest of them; without points the
// delay is 0.
quint32 CSlaveAnswerTable::GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems)
{
    quint32 nMax = 0;
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems)
        nMax = qMax(nMax, stItem.stDataCfg.IntervalTime);
    return nMax;
}

// Checks in a fixed order, since the first failure decides the exception: quantity, address range,
// then the mapping of the addresses. Learning comes before the range is looked up, so that points
// learnt from this request are already part of it.
bool CSlaveAnswerTable::AnswerRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits,
                                   bool bInPort, SLAVE_ANSWER_S &stOut) const
{
    // A malformed request gets no reply at all: true is returned with bHasAnswer left as it was.
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return true;
    const quint16 nQuantity = RequestField(stReq.objData, 2);
    if (nQuantity == 0 || nQuantity > GetFuncCodeMaxQuantity(stReq.nFuncCode)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return true;
    }
    // Checked with the wire address, because StartAddress wraps and would hide a range that runs
    // past the end.
    if (!FitsAddressSpace(RequestField(stReq.objData, 0), nQuantity)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return true;
    }
    const quint16 nBlock = quint16(GetFuncCodeBlock(stReq.nFuncCode));
    const quint16 nStart = StartAddress(stReq.objData);
    if (!LearnRange(nBlock, nStart, nQuantity, bInPort, stOut))
        return false;
    const KEPT_RANGE_S stRange = KeptRange(nBlock, nStart, nQuantity);
    if (RefusesUnmapped(stRange)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return true;
    }
    const quint32 nDelay = stRange.nMaxDelay;
    // A delayed reply is not made in the port. Nothing has been stored yet, so the request can be
    // repeated outside it.
    if (bInPort && nDelay != 0)
        return false;
    ServeRead(strPortName, stReq, bBits, nBlock, nStart, nQuantity, stRange, nDelay, stOut);
    return true;
}

// Serves the kept answer while the device's values are unchanged, otherwise builds the answer from
// the points and keeps it if the range allows. The first read of a fixed point without stored text
// stores its Coef_a, which moves the generation; the answer made by the second read is then the
// first one that can be reused.
void CSlaveAnswerTable::ServeRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits,
                                  quint16 nBlock, quint16 nStart, quint16 nQuantity, const KEPT_RANGE_S &stRange,
                                  quint32 nDelay, SLAVE_ANSWER_S &stOut) const
{
    // Read before the values: one changed meanwhile leaves what is served
    // under the older number, so the next read serves anew.
    quint64 nStoreGeneration = 0;
    const quint64 nValueGeneration =
        stRange.bServable ? CRealValueStore::GetInstance()->GetGeneration(nDeviceID, &nStoreGeneration) : 0;
    if (stRange.bServable && stRange.pServed && stRange.pServed->nValueGeneration == nValueGeneration) {
        ServeKept(strPortName, stReq, *stRange.pServed, nDelay, stOut);
        return;
    }

    const int nByteCount = bBits ? BitCountToByteCount(nQuantity) : 2 * nQuantity;
    // Zeros matter here: the values are ORed in, and gaps as well as points without a value read
    // as 0.
    QByteArray objAnswer(1 + nByteCount, '\0');
    objAnswer[0] = char(nByteCount);
    stOut.lstValues.reserve(stOut.lstValues.size() + stRange.lstItems.size());
    // AnswerReadWrite may have put the values of its write into the list already. Only those added
    // from here on belong to the kept read.
    const int nFirstValue = stOut.lstValues.size();
    auto pServed = std::make_shared<SERVED_READ_S>();
    pServed->nValueGeneration = nValueGeneration;
    pServed->nStoreGeneration = nStoreGeneration;
    bool bAnyCounted = false;
    for (const SLAVE_DATA_ITEM_S &stItem : stRange.lstItems) {
        bool bStored = false;
        const QString strValue = ItemValueText(stItem, &bStored);
        if (strValue.isEmpty())
            continue;
        const QByteArray objBytes = data_convt::ConvertDataFromStringToNet(stItem.stDataCfg, strValue);
        const int nItem = stItem.stDataCfg.Addr - nStart;
        const bool bCounted = bBits ? PutBit(objAnswer, nItem, objBytes, stPara.BlockBitOder)
                                    : PutRegisters(objAnswer, nItem, objBytes, stItem.stDataCfg.Size);
        // A value whose bytes do not match the point's size leaves zeros in its place. The read as
        // a whole fails only if not one point counted.
        if (!bCounted)
            continue;
        bAnyCounted = true;
        // Values of the bound device go into the answer but are not reported or stored as values
        // of this slave.
        if (stItem.nDeviceID != nDeviceID)
            continue;
        const double fCurve =
            bBits ? strValue.toUInt() : data_convt::ConvertShowStringToDouble(stItem.stDataCfg, strValue);
        ReportOwnValue(stItem.stDataCfg, strValue, stReq.nTime, fCurve, stOut, bStored);
        // Kept without a time, and for unselected points too, because the selection can change
        // while the answer is kept; ServeKept adds the time of its own request.
        pServed->vecCurve.append(qMakePair(stItem.stDataCfg.ID, fCurve));
    }
    // A range without points reaches here only where unmapped addresses read as 0.
    const bool bAnswered = bAnyCounted || stRange.lstItems.isEmpty();
    if (stRange.bServable) {
        // Left null otherwise, which ServeKept takes as the sign to repeat the exception.
        if (bAnswered)
            pServed->objAnswer = objAnswer;
        pServed->lstValues = stOut.lstValues.mid(nFirstValue);
        KeepServed(nBlock, nStart, nQuantity, stRange, std::move(pServed));
    }
    if (!bAnswered) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return;
    }
    Reply(strPortName, stReq, objAnswer, nDelay, false, stOut);
}

// Gives the same result as the read that made the answer, exception included, without converting a
// value. Curve samples are made anew, since they carry the time of this request and depend on what
// is selected now.
void CSlaveAnswerTable::ServeKept(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                  const SERVED_READ_S &stServed, quint32 nDelayMs, SLAVE_ANSWER_S &stOut) const
{
    if (stServed.objAnswer.isNull()) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return;
    }
    stOut.lstValues += stServed.lstValues;
    if (IsAnyCurveDataSelected(nDeviceID)) {
        for (const QPair<quint32, double> &stCurve : stServed.vecCurve) {
            if (CDeviceBase::IsCurveSelected(nDeviceID, stCurve.first))
                AppendCrvData(stOut.lstCurve, QString(), stCurve.first, stReq.nTime, stCurve.second);
        }
    }
    Reply(strPortName, stReq, stServed.objAnswer, nDelayMs, false, stOut);
}

// A template, so the hot path of a write calls its value step directly.
template <typename TakeItems>
bool CSlaveAnswerTable::AnswerWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint16 nBlock,
                                    quint16 nQuantity, bool bInPort, const QByteArray &objEcho, SLAVE_ANSWER_S &stOut,
                                    const TakeItems &takeItems) const
{
    // The steps before takeItems change no stored value, so returning false for a delay cannot
    // make the repeated request write twice. Points must have passed RequestItems and WritesTake
    // before takeItems runs; both put their exception into stOut, and true then means that the
    // request is finished.
    if (!LearnRange(nBlock, StartAddress(stReq.objData), nQuantity, bInPort, stOut))
        return false;
    QList<SLAVE_DATA_ITEM_S> lstItems;
    if (!RequestItems(strPortName, stReq, nBlock, nQuantity, lstItems, stOut)
        || !WritesTake(strPortName, stReq, lstItems, stOut))
        return true;
    const quint32 nDelay = GetMaxIntervalTime(lstItems);
    if (bInPort && nDelay != 0)
        return false;
    Reply(strPortName, stReq, objEcho, nDelay, false, stOut);
    // Runs even if Reply decided to stay silent, which is how a broadcast write takes effect.
    takeItems(lstItems);
    return true;
}

bool CSlaveAnswerTable::AnswerWriteCoil(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                                        SLAVE_ANSWER_S &stOut) const
{
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return true;
    // The value is checked before the address, as the standard orders them.
    const quint16 nValue = RequestField(stReq.objData, 2);
    if (nValue != COIL_ON && nValue != COIL_OFF) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return true;
    }
    const quint8 nBit = nValue == COIL_ON ? 1 : 0;
    // The echo is the whole request data, address and value, as the master sent it.
    return AnswerWrite(strPortName, stReq, DATA_BLOCK_COILS, 1, bInPort, stReq.objData, stOut,
                       [&](const QList<SLAVE_DATA_ITEM_S> &lstItems) {
                           for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
                               const QString strValue = data_convt::ConvertDataFromPrtcBIT(stItem.stDataCfg, nBit);
                               TakeWrittenValue(stItem, strValue, stReq.nTime, strValue.toUInt(), stOut);
                           }
                       });
}

bool CSlaveAnswerTable::AnswerWriteReg(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                                       SLAVE_ANSWER_S &stOut) const
{
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return true;
    // The range is a single register. If it yields no item because it is just a part of a wider
    // point, RequestItems refuses it, so half a value is not written.
    return AnswerWrite(strPortName, stReq, DATA_BLOCK_HOLDING_REGS, 1, bInPort, stReq.objData, stOut,
                       [&](const QList<SLAVE_DATA_ITEM_S> &lstItems) {
                           for (const SLAVE_DATA_ITEM_S &stItem : lstItems)
                               TakeWrittenRegs(stItem, stReq.objData.mid(2, 2), stReq.nTime, stOut);
                       });
}

bool CSlaveAnswerTable::AnswerWriteMulti(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits,
                                         bool bInPort, SLAVE_ANSWER_S &stOut) const
{
    // Too short to hold the byte count at index 4, which is read next.
    if (stReq.objData.size() < MULTI_REQ_HEADER_SIZE)
        return true;
    const quint16 nQuantity = RequestField(stReq.objData, 2);
    const int nByteCount = quint8(stReq.objData.at(4));
    // Ten coils need 2 bytes, three registers 6. The byte count and the real size of the data both
    // have to agree with the quantity, which is what keeps the offsets below inside the request.
    const int nExpected = bBits ? int(BitCountToByteCount(nQuantity)) : 2 * int(nQuantity);
    if (nQuantity == 0 || nQuantity > GetFuncCodeMaxQuantity(stReq.nFuncCode) || nByteCount != nExpected
        || stReq.objData.size() != nByteCount + MULTI_REQ_HEADER_SIZE) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return true;
    }
    if (!FitsAddressSpace(RequestField(stReq.objData, 0), nQuantity)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return true;
    }
    const quint16 nBlock = bBits ? DATA_BLOCK_COILS : DATA_BLOCK_HOLDING_REGS;
    const quint16 nStart = StartAddress(stReq.objData);
    // The reply repeats start and quantity, not the values.
    const QByteArray objEcho = stReq.objData.left(SINGLE_REQ_DATA_SIZE);
    return AnswerWrite(strPortName, stReq, nBlock, nQuantity, bInPort, objEcho, stOut,
                       [&](const QList<SLAVE_DATA_ITEM_S> &lstItems) {
                           const QByteArray objValues = stReq.objData.mid(MULTI_REQ_HEADER_SIZE);
                           for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
                               // The place of the point among the written items. nStart and Addr
                               // are both point addresses, so the offset of the slave plays no
                               // part.
                               const int nOffset = stItem.stDataCfg.Addr - nStart;
                               if (bBits) {
                                   const quint8 nBit = BitOf(objValues, nOffset, stPara.BlockBitOder);
                                   TakeWrittenValue(stItem, data_convt::ConvertDataFromPrtcBIT(stItem.stDataCfg, nBit),
                                                    stReq.nTime, nBit, stOut);
                               } else {
                                   TakeWrittenRegs(stItem, objValues.mid(2 * nOffset, 2 * stItem.stDataCfg.Size),
                                                   stReq.nTime, stOut);
                               }
                           }
                       });
}

// Reads, changes and writes a single register. The current value comes from ItemValueText, so the
// masks work on what a read would have served at this moment, and the reply echoes address and
// masks.
bool CSlaveAnswerTable::AnswerMaskWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                                        SLAVE_ANSWER_S &stOut) const
{
    if (stReq.objData.size() != MASK_WRITE_DATA_SIZE)
        return true;
    const quint16 nAndMask = RequestField(stReq.objData, 2);
    const quint16 nOrMask = RequestField(stReq.objData, 4);
    return AnswerWrite(
        strPortName, stReq, DATA_BLOCK_HOLDING_REGS, 1, bInPort, stReq.objData, stOut,
        [&](const QList<SLAVE_DATA_ITEM_S> &lstItems) {
            for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
                // The register as a read would serve it; without a value it reads as 0.
                const QByteArray objNow =
                    data_convt::ConvertDataFromStringToNet(stItem.stDataCfg, ItemValueText(stItem));
                // A value that does not convert to exactly two bytes counts as 0 as well.
                const quint16 nNow = objNow.size() == 2 ? BytesToUShort(objNow, 0) : quint16(0);
                // Bits set in the AND mask keep their old state, the others come from the OR mask:
                // 0x1234 with AND 0xFF00 and OR 0x0056 becomes 0x1256.
                const quint16 nNew = quint16((nNow & nAndMask) | (nOrMask & ~nAndMask));
                TakeWrittenRegs(stItem, UShortToBytes(nNew, 0), stReq.nTime, stOut);
            }
        });
}

// Both ranges are checked completely before the write takes place, so a refused read leaves the
// registers as they were. The write then comes before the read: a request that reads what it
// writes to the slave's own points gets the new values.
bool CSlaveAnswerTable::AnswerReadWrite(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bInPort,
                                        SLAVE_ANSWER_S &stOut) const
{
    const QByteArray &objData = stReq.objData;
    if (objData.size() < READ_WRITE_HEADER_SIZE)
        return true;
    const quint16 nReadWire = RequestField(objData, 0);
    const quint16 nReadQuantity = RequestField(objData, 2);
    const quint16 nWriteWire = RequestField(objData, 4);
    const quint16 nWriteQuantity = RequestField(objData, 6);
    const int nByteCount = quint8(objData.at(8));
    if (nReadQuantity == 0 || nReadQuantity > MODBUS_RW_MAX_READ_QUANTITY || nWriteQuantity == 0
        || nWriteQuantity > MODBUS_RW_MAX_WRITE_QUANTITY || nByteCount != 2 * nWriteQuantity
        || objData.size() != READ_WRITE_HEADER_SIZE + nByteCount) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return true;
    }
    if (!FitsAddressSpace(nReadWire, nReadQuantity) || !FitsAddressSpace(nWriteWire, nWriteQuantity)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return true;
    }
    const quint16 nWriteStart = quint16(nWriteWire - quint16(stPara.AddrOffset));
    const quint16 nReadStart = quint16(nReadWire - quint16(stPara.AddrOffset));
    // The ranges are learnt separately. In the port either one with an unmapped address sends the
    // request out of the port before anything has changed.
    if (!LearnRange(DATA_BLOCK_HOLDING_REGS, nWriteStart, nWriteQuantity, bInPort, stOut)
        || !LearnRange(DATA_BLOCK_HOLDING_REGS, nReadStart, nReadQuantity, bInPort, stOut))
        return false;
    const KEPT_RANGE_S stWritten = KeptRange(DATA_BLOCK_HOLDING_REGS, nWriteStart, nWriteQuantity);
    const QList<SLAVE_DATA_ITEM_S> &lstWritten = stWritten.lstItems;
    const bool bWriteRefused = RefusesUnmapped(stWritten);
    // After a refused write range the read range is not looked up; the exception is the same for
    // both.
    const KEPT_RANGE_S stRange =
        bWriteRefused ? KEPT_RANGE_S() : KeptRange(DATA_BLOCK_HOLDING_REGS, nReadStart, nReadQuantity);
    if (bWriteRefused || RefusesUnmapped(stRange)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return true;
    }
    if (!WritesTake(strPortName, stReq, lstWritten, stOut))
        return true;
    // The single reply waits for the slowest point of either range.
    const quint32 nDelay = qMax(GetMaxIntervalTime(lstWritten), stRange.nMaxDelay);
    if (bInPort && nDelay != 0)
        return false;
    for (const SLAVE_DATA_ITEM_S &stItem : lstWritten) {
        // Counted from the start of the request data: the third written register starts at byte 9
        // + 2 * 2 = 13.
        const int nOffset = READ_WRITE_HEADER_SIZE + 2 * (stItem.stDataCfg.Addr - nWriteStart);
        TakeWrittenRegs(stItem, objData.mid(nOffset, 2 * stItem.stDataCfg.Size), stReq.nTime, stOut);
    }
    // stRange was taken before the write and is still right, since a write changes values and not
    // points. Its kept answer is used only if the write left the device's generation as it was.
    ServeRead(strPortName, stReq, false, DATA_BLOCK_HOLDING_REGS, nReadStart, nReadQuantity, stRange, nDelay, stOut);
    return true;
}

void CSlaveAnswerTable::AnswerReportServerID(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                             SLAVE_ANSWER_S &stOut) const
{
    // The request has no data; one that carries some gets no reply.
    if (!stReq.objData.isEmpty())
        return;
    // Server id (the slave's unit), run indicator, then the device's name.
    const QByteArray objName = Utf8Within(stPara.Name, MAX_SERVER_ID_NAME_SIZE);
    QByteArray objAnswer;
    objAnswer.reserve(3 + objName.size());
    // The byte count covers server id, run indicator and name: a name of 5 bytes gives 7 and 8
    // bytes of data in all. The name was cut beforehand so that the sum fits the PDU.
    objAnswer.append(char(2 + objName.size())).append(char(quint8(stPara.Addr))).append(char(RUN_INDICATOR_ON));
    objAnswer.append(objName);
    Reply(strPortName, stReq, objAnswer, 0, false, stOut);
}

// The index in the list is the object id: 0 vendor name, 1 product code, 2 revision. None of them
// is longer than what fits an answer alone, which AnswerEncapsulated relies on to get ahead.
QList<QByteArray> CSlaveAnswerTable::DeviceIdObjects() const
{
    // The device's name is its product code when it fits an answer; the
    // program stands in for what the device has no field for.
    const QByteArray objName = stPara.Name.toUtf8();
    const bool bNameFits = !objName.isEmpty() && objName.size() <= MAX_DEVICE_ID_OBJECT_SIZE;
    return {QByteArray(PROGRAM_NAME), bNameFits ? objName : QByteArray(PROGRAM_NAME),
            Utf8Within(g_strAppVersion, MAX_DEVICE_ID_OBJECT_SIZE)};
}

// Answers Read Device Identification, either one object or a stream from a given object on. Other
// interface types get an illegal function exception, a request of the wrong size gets silence.
void CSlaveAnswerTable::AnswerEncapsulated(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                           SLAVE_ANSWER_S &stOut) const
{
    const QByteArray &objData = stReq.objData;
    if (objData.isEmpty())
        return;
    if (quint8(objData.at(0)) != MODBUS_MEI_READ_DEVICE_ID) {
        Exception(strPortName, stReq, EXC_ILLEGAL_FUNCTION, stOut);
        return;
    }
    if (objData.size() != DEVICE_ID_REQ_SIZE)
        return;
    const quint8 nCode = quint8(objData.at(1));
    const quint8 nObjectID = quint8(objData.at(2));
    if (nCode < READ_DEV_ID_BASIC || nCode > READ_DEV_ID_INDIVIDUAL) {
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
        return;
    }
    const QList<QByteArray> lstObjects = DeviceIdObjects();
    const bool bIndividual = nCode == READ_DEV_ID_INDIVIDUAL;
    // Individual access names one object and fails if it does not exist, unlike a stream, which
    // starts over at the first.
    if (bIndividual && nObjectID >= lstObjects.size()) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return;
    }

    // A stream from an object the slave does not have starts again at the
    // first; the regular and extended streams give what the slave has, the
    // basic objects.
    const int nFirst = nObjectID < lstObjects.size() ? nObjectID : 0;
    QByteArray objAnswer;
    objAnswer.append(char(MODBUS_MEI_READ_DEVICE_ID)).append(char(nCode)).append(char(DEVICE_ID_CONFORMITY));
    QByteArray objObjects;
    int nCount = 0;
    int nNext = nFirst;
    for (; nNext < lstObjects.size(); ++nNext) {
        const QByteArray &objValue = lstObjects.at(nNext);
        // The 2 stands for object id and length. As a single object fits by itself, at least one
        // goes into each answer and the master's next request starts further on.
        if (DEVICE_ID_HEADER_SIZE + objObjects.size() + 2 + objValue.size() > MAX_ANSWER_DATA_SIZE)
            break;
        objObjects.append(char(nNext)).append(char(objValue.size())).append(objValue);
        ++nCount;
        if (bIndividual) {
            // Marks the list as finished; otherwise bMore would announce further objects after an
            // individual read.
            nNext = lstObjects.size();
            break;
        }
    }
    const bool bMore = nNext < lstObjects.size();
    // When objects are left, the next object id tells the master where to go on; otherwise both
    // fields are 0.
    objAnswer.append(char(bMore ? MORE_FOLLOWS : 0)).append(char(bMore ? nNext : 0)).append(char(nCount));
    objAnswer.append(objObjects);
    Reply(strPortName, stReq, objAnswer, 0, false, stOut);
}

// All or nothing: one refused point refuses the whole write, before any of its values is taken. On
// false the exception is already in stOut. An empty list passes, so a write to unmapped addresses
// is acknowledged where those are allowed.
bool CSlaveAnswerTable::WritesTake(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                   const QList<SLAVE_DATA_ITEM_S> &lstItems, SLAVE_ANSWER_S &stOut) const
{
    // A point the map marks read only answers as a device does: its
    // address takes no write.
    const bool bReadOnly = std::any_of(lstItems.cbegin(), lstItems.cend(), [](const SLAVE_DATA_ITEM_S &stItem) {
        return stItem.stDataCfg.Access == DATA_ACCESS_READ_ONLY;
    });
    if (bReadOnly) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return false;
    }
    // A point whose values the simulation makes cannot keep a written one:
    // the write is refused rather than acknowledged and lost.
    const bool bSimulated = std::any_of(lstItems.cbegin(), lstItems.cend(), [this](const SLAVE_DATA_ITEM_S &stItem) {
        // Points of the bound device are not tested: their values are handed on through
        // lstBoundWrites and not kept by this slave.
        return stItem.nDeviceID == nDeviceID && stItem.stDataCfg.VALUE.Stategy != SIMUL_FIXED;
    });
    if (bSimulated)
        Exception(strPortName, stReq, EXC_ILLEGAL_VALUE, stOut);
    return !bSimulated;
}

// Callers need not know whether a reply may be sent: for a unit that gets none, bHasAnswer becomes
// false and the values collected in stOut remain.
void CSlaveAnswerTable::Reply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                              quint32 nDelayMs, bool bException, SLAVE_ANSWER_S &stOut) const
{
    stOut.bHasAnswer = MakeReply(strPortName, stReq, objData, nDelayMs, bException, stOut.stAnswer);
}

void CSlaveAnswerTable::Exception(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint8 nCode,
                                  SLAVE_ANSWER_S &stOut) const
{
    // The data is the exception code alone, sent without delay; MakeReply sets the exception bit
    // in the function code, so 3 becomes 0x83.
    Reply(strPortName, stReq, QByteArray(1, char(nCode)), 0, true, stOut);
}

// Expects nCount to have been checked. On false lstItems is untouched and the exception is in
// stOut; an empty list with true is possible where unmapped addresses are allowed.
bool CSlaveAnswerTable::RequestItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint16 nBlock,
                                      quint16 nCount, QList<SLAVE_DATA_ITEM_S> &lstItems, SLAVE_ANSWER_S &stOut) const
{
    const quint16 nStart = StartAddress(stReq.objData);
    const KEPT_RANGE_S stRange = KeptRange(nBlock, nStart, nCount);
    if (RefusesUnmapped(stRange)) {
        Exception(strPortName, stReq, EXC_ILLEGAL_ADDRESS, stOut);
        return false;
    }
    lstItems = stRange.lstItems;
    return true;
}

// Makes one point for each unmapped address of the request when the slave learns. True means that
// the caller can go on, whether or not something was learnt. False comes up only in the port,
// where points are not added.
bool CSlaveAnswerTable::LearnRange(quint16 nBlock, quint16 nStart, quint16 nCount, bool bInPort,
                                   SLAVE_ANSWER_S &stOut) const
{
    // Once the limit was hit the flag in the box spares later requests the coverage check, and
    // their unmapped addresses are treated by the usual rules.
    if (stPara.Learn == 0 || pBox->bLearnFull.load(std::memory_order_acquire))
        return true;
    const QBitArray objCovered = Coverage(nBlock, nStart, nCount);
    if (objCovered.count(true) == int(nCount))
        return true;
    if (bInPort)
        return false;
    static const char *const AreaNames[] = {"CO", "DI", "HR", "IR"};
    QList<DEVICE_DATA_PARA_S> lstNew;
    for (int i = 0; i < nCount; ++i) {
        if (objCovered.testBit(i))
            continue;
        // For a start of 100 with only 101 covered, a read of three makes points at 100 and 102.
        const quint16 nAddr = quint16(nStart + i);
        DEVICE_DATA_PARA_S stData;
        stData.BLOCK = nBlock;
        // The defaults are set once the block is known and before the fields below, which they
        // could overwrite.
        SetDataCfgDefaults(stData);
        stData.Addr = nAddr;
        // The mask keeps the index inside the four names for any block number.
        stData.Name = QString("%1 %2").arg(QLatin1String(AreaNames[nBlock & 3]), DataAddressText(stPara.AddrUIMode, nAddr));
        if (IsRegisterBlock(nBlock)) {
            stData.ShowType = SHOW_TYPE_DEC;
            stData.PointNum = 0;
            stData.WordOder = 0;
        }
        stData.Learnt = 1;
        lstNew.append(stData);
    }
    // Reaching the limit is not an error for the master: the request goes on with the points there
    // are, and the caller is told through bLearnFull.
    if (!AppendLearntDataCfgs(nDeviceID, lstNew, MAX_LEARNT_POINTS)) {
        pBox->bLearnFull.store(true, std::memory_order_release);
        stOut.bLearnFull = true;
    }
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstNew))
        stOut.lstLearntIDs.append(stData.ID);
    return true;
}

// Wraps in 16 bits: with an offset of 1, wire address 0 becomes 65535. Range checks therefore use
// the wire address, and everything that looks up points uses this one.
quint16 CSlaveAnswerTable::StartAddress(const QByteArray &objReqData) const
{
    return quint16(RequestField(objReqData, 0) - quint16(stPara.AddrOffset));
}

// Points of the bound device are read from the store as they are, without the default or label
// rules of an own point, and leave *pStored unset.
QString CSlaveAnswerTable::ItemValueText(const SLAVE_DATA_ITEM_S &stItem, bool *pStored) const
{
    if (stItem.nDeviceID == nDeviceID)
        return SlaveValueText(stItem.stDataCfg, pStored);
    return CRealValueStore::GetInstance()->GetValue(stItem.nDeviceID, stItem.stDataCfg.ID);
}

// Collects a value of the slave itself for the reply's value list, the store and, if the point is
// selected, the curve. The list gets the shown text when there is one, while the store keeps both.
// bStored must be true only if strValue came from the store unchanged.
void CSlaveAnswerTable::ReportOwnValue(const DEVICE_DATA_PARA_S &stDataCfg, const QString &strValue, qint64 nTime,
                                       double fCurve, SLAVE_ANSWER_S &stOut, bool bStored,
                                       const QString &strShown) const
{
    AppendRealData(stOut.lstValues, stDataCfg.ID, stDataCfg.nRowIndex, strShown.isNull() ? strValue : strShown);
    // Writing back the text just read could undo a master's write that came
    // in between on another channel.
    if (!bStored)
        CRealValueStore::GetInstance()->SetValue(nDeviceID, stDataCfg.ID, strValue, strShown);
    if (CDeviceBase::IsCurveSelected(nDeviceID, stDataCfg.ID))
        AppendCrvData(stOut.lstCurve, QString(), stDataCfg.ID, nTime, fCurve);
}

// An own point is stored at once, so that the next read sees it. A value for the bound device is
// only queued in stOut for the caller to carry out; neither its curve sample nor its shown text is
// passed on.
void CSlaveAnswerTable::TakeWrittenValue(const SLAVE_DATA_ITEM_S &stItem, const QString &strValue, qint64 nTime,
                                         double fCurve, SLAVE_ANSWER_S &stOut, const QString &strShown) const
{
    if (stItem.nDeviceID == nDeviceID) {
        ReportOwnValue(stItem.stDataCfg, strValue, nTime, fCurve, stOut, false, strShown);
        return;
    }
    stOut.lstBoundWrites.append({stItem.nDeviceID, stItem.stDataCfg.ID, strValue});
}

// Expects the bytes of exactly this point in wire order. A number without label in an Enum point
// is kept beside the text as the shown text, from which SlaveValueText serves it again.
void CSlaveAnswerTable::TakeWrittenRegs(const SLAVE_DATA_ITEM_S &stItem, const QByteArray &objBytes, qint64 nTime,
                                        SLAVE_ANSWER_S &stOut) const
{
    const QString strValue = data_convt::ConvertDataFromNetBytes(stItem.stDataCfg, objBytes);
    TakeWrittenValue(stItem, strValue, nTime, data_convt::ConvertShowStringToDouble(stItem.stDataCfg, strValue),
                     stOut, data_convt::UnlabelledEnumNumber(stItem.stDataCfg, objBytes, strValue));
}

// Picks the zero of a simulated point's time axis: program start, the start time in the slave's
// box, or midnight. The last two follow the wall clock, so setting it back can make the moment
// negative, which the simulation accepts. Any other setting holds the axis at 0.
qint64 CSlaveAnswerTable::SimulMoment(quint16 nTimeBngrWay) const
{
    switch (nTimeBngrWay) {
    case 0:
        return GetAppRunMSecs();
    case 1:
        return CurrentMSecsSinceEpoch() - pBox->nStartTime.load(std::memory_order_acquire);
    case 2:
        return CurrentMSecsSinceEpoch() - GetTodayStartMSecs();
    default:
        return 0;
    }
}

/*
 * Computes Modbus checksums, request payloads, frame and reply lengths and line silences, sharing
 * nothing but constant tables. One table of function codes answers lookups by code and by block;
 * the CRC tables come from the same bit step as the bitwise CRC. GetReplyPduLength reads the
 * length out of the reply where the reply carries it, and otherwise falls back to
 * GetExpectedRespLength, which derives it from the request. The two functions that measure partly
 * received data return 0 until enough bytes have arrived.
 */
#include "comm/modbuscodec.h"

#include "app/byteorder.h"
#include "model/configrecords.h"

#include <array>
#include <cmath>

namespace {

// Each row holds function code, block, write flag and largest quantity. A block can appear in
// several rows, so a search by block must also test the write flag.
constexpr FUNC_CODE_DEF_S s_stFuncCodeDefs[] = {
    {1, 0, 0, 2000},
    {2, 1, 0, 2000},
    {3, 2, 0, 125},
    {4, 3, 0, 125},
    {5, 0, 1, 1},
    {6, 2, 1, 1},
    {15, 0, 1, 1968},
    {16, 2, 1, 123},
};

const FUNC_CODE_DEF_S *FindFuncCodeDef(quint8 nFuncCode)
{
    for (const FUNC_CODE_DEF_S &stDef : s_stFuncCodeDefs) {
        if (stDef.nFuncCode == nFuncCode)
            return &stDef;
    }
    return nullptr;
}

// Shifts out one bit, lowest first; 0xA001 is the CRC-16 polynomial 0x8005 with its bits reversed
// to match.
constexpr quint16 CrcStep(quint16 nCrc)
{
    return (nCrc & 1) ? quint16((nCrc >> 1) ^ 0xA001) : quint16(nCrc >> 1);
}

// Byte 0x80, for example, takes seven plain shifts down to 1, and the eighth step gives 0xA001:
// low table byte 0x01, high 0xA0.
constexpr quint16 CrcOfByte(quint8 nByte)
{
    quint16 nCrc = nByte;
    for (int i = 0; i < 8; ++i)
        nCrc = CrcStep(nCrc);
    return nCrc;
}

// The published pair of 256-byte tables of the Modbus serial line standard:
// the low and the high byte of the CRC of each byte value, generated here
// from the polynomial rather than typed out.
struct CrcTables
{
    std::array<quint8, 256> objLow{};
    std::array<quint8, 256> objHigh{};
};

constexpr CrcTables MakeCrcTables()
{
    CrcTables stTables;
    for (int i = 0; i < 256; ++i) {
        const quint16 nCrc = CrcOfByte(quint8(i));
        stTables.objLow[i] = quint8(nCrc & 0xFF);
        stTables.objHigh[i] = quint8(nCrc >> 8);
    }
    return stTables;
}

constexpr CrcTables s_stCrcTables = MakeCrcTables();

// Spot checks against the published tables.
static_assert(s_stCrcTables.objLow[1] == 0xC1 && s_stCrcTables.objHigh[1] == 0xC0, "CRC table");
static_assert(s_stCrcTables.objLow[255] == 0x40 && s_stCrcTables.objHigh[255] == 0x40, "CRC table");
static_assert(s_stCrcTables.objLow[128] == 0x01 && s_stCrcTables.objHigh[128] == 0xA0, "CRC table");

} // namespace

quint16 ModbusCRC16(const QByteArray &objData)
{
    return ModbusCRC16Continue(0xFFFF, objData.constData(), objData.size());
}

// Takes the CRC so far, so data can be fed in pieces: start with 0xFFFF and pass each result on to
// the next call. No bytes leave the CRC as it was.
quint16 ModbusCRC16Continue(quint16 nCrc, const char *pData, qint64 nLength)
{
    quint8 nHigh = quint8(nCrc >> 8);
    quint8 nLow = quint8(nCrc & 0xFF);
    for (qint64 i = 0; i < nLength; ++i) {
        const quint8 nIndex = quint8(pData[i]) ^ nLow;
        // The old high byte moves down into the low one here, so this must run before nHigh is
        // overwritten.
        nLow = nHigh ^ s_stCrcTables.objLow[nIndex];
        nHigh = s_stCrcTables.objHigh[nIndex];
    }
    return quint16((nHigh << 8) | nLow);
}

// Gives the same result as ModbusCRC16 for the same bytes, without the tables.
quint16 ModbusCRC16Bitwise(const quint8 *pData, unsigned int nLength)
{
    quint16 nCrc = 0xFFFF;
    for (unsigned int i = 0; i < nLength; ++i) {
        nCrc ^= pData[i];
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = CrcStep(nCrc);
    }
    return nCrc;
}

// Two's complement of the byte sum, so data plus LRC add up to 0 modulo 256: bytes 01 03 sum to 04
// and give 0xFC.
quint8 ModbusLRC(const QByteArray &objData)
{
    quint8 nSum = 0;
    for (char c : objData)
        nSum = quint8(nSum + quint8(c));
    return quint8(-nSum);
}

quint16 BitCountToByteCount(quint16 nBits)
{
    return quint16(nBits / 8 + (nBits % 8 != 0 ? 1 : 0));
}

// Returns -1 for a code outside the table, which no block number equals.
qint16 GetFuncCodeBlock(quint8 nFuncCode)
{
    const FUNC_CODE_DEF_S *pDef = FindFuncCodeDef(nFuncCode);
    return pDef ? pDef->nBlock : qint16(-1);
}

quint16 GetFuncCodeMaxQuantity(quint8 nFuncCode)
{
    const FUNC_CODE_DEF_S *pDef = FindFuncCodeDef(nFuncCode);
    return pDef ? pDef->nMaxQuantity : quint16(0);
}

quint8 GetReadFuncCode(quint16 nBlock)
{
    for (const FUNC_CODE_DEF_S &stDef : s_stFuncCodeDefs) {
        if (stDef.nBlock == nBlock && stDef.nWriteFlag == 0)
            return stDef.nFuncCode;
    }
    return 0;
}

bool IsBitBlock(quint16 nBlock)
{
    return nBlock == 0 || nBlock == 1;
}

bool IsWritableBlock(quint16 nBlock)
{
    return nBlock == 0 || nBlock == 2;
}

bool IsWritablePoint(quint16 nBlock, quint16 nAccess)
{
    return IsWritableBlock(nBlock) && nAccess != DATA_ACCESS_READ_ONLY;
}

bool IsRegisterBlock(quint16 nBlock)
{
    return nBlock == 2 || nBlock == 3;
}

// The sum is made in int: in eight bits a request code of 0x80 or more would wrap and match a
// wrong reply.
bool IsReplyFuncMatch(quint8 nReqFuncCode, quint8 nRespFuncCode)
{
    return nRespFuncCode == nReqFuncCode || int(nRespFuncCode) == int(nReqFuncCode) + 0x80;
}

bool IsOutOfRequestBlock(quint8 nFuncCode, quint16 nBlockStart, quint16 nItemAddr, quint16 nCount)
{
    if (nItemAddr < nBlockStart)
        return true;
    if (65535 - nItemAddr < nCount)
        return true;
    // The span runs from the block's start to the item's end. With function code 3, start 100,
    // item 220 and count 4 give 124, which fits in 125; item 222 gives 126 and does not. An
    // unknown code has a maximum of 0, so any longer span is out.
    const quint16 nSpan = quint16(nItemAddr - nBlockStart + nCount);
    return nSpan > GetFuncCodeMaxQuantity(nFuncCode);
}

// Counts the reply from its function code on, without unit or CRC; 0xFFFF means the length cannot
// be told. Ten coils need 2 data bytes, so 4 in all.
quint16 GetExpectedRespLength(quint8 nReqFuncCode, quint8 nRespFuncCode, const QByteArray &objReqData)
{
    if (objReqData.size() < 4)
        return 0xFFFF;
    const quint16 nQuantity = BytesToUShort(objReqData.mid(2, 2), 0);
    switch (nRespFuncCode) {
    case 1:
    case 2:
        return quint16(BitCountToByteCount(nQuantity) + 2);
    case 3:
    case 4:
    case MODBUS_FC_READ_WRITE_REGS:
        // A length past 16 bits would wrap to a small, wrong value.
        return nQuantity < 0x7FFF ? quint16(2 * nQuantity + 2) : quint16(0xFFFF);
    case 5:
    case 6:
    case 15:
    case 16:
        return 5;
    case MODBUS_FC_MASK_WRITE_REG:
        return 7;
    default:
        // An exception reply is just the function code with 0x80 added and one exception code.
        return int(nRespFuncCode) == int(nReqFuncCode) + 0x80 ? 2 : 0xFFFF;
    }
}

bool ReadReplyCountHolds(quint8 nFuncCode, const QByteArray &objReqData, const QByteArray &objReplyData)
{
    switch (nFuncCode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case MODBUS_FC_READ_WRITE_REGS:
        break;
    default:
        return true;
    }
    const quint16 nLength = GetExpectedRespLength(nFuncCode, nFuncCode, objReqData);
    if (nLength == 0xFFFF || objReplyData.isEmpty())
        return false;
    // Leaves out function code and count byte: three registers give 8 - 2 = 6, so the reply data
    // must be 7 bytes. A count above 255 never matches its single byte.
    const int nByteCount = nLength - 2;
    return quint8(objReplyData.at(0)) == nByteCount && objReplyData.size() == 1 + nByteCount;
}

// Returns 0 while more bytes are needed and 0xFFFF when no length can be given.
quint16 GetReplyPduLength(quint8 nReqFuncCode, const QByteArray &objReqData, const char *pReplyPdu, int nSize)
{
    if (nSize < 1)
        return 0;
    const quint8 nRespFuncCode = quint8(pReplyPdu[0]);
    // Tested before the request is consulted, because GetExpectedRespLength gives up on request
    // data under 4 bytes, even for an exception.
    if (int(nRespFuncCode) == int(nReqFuncCode) + 0x80)
        return 2;
    if (nRespFuncCode != nReqFuncCode)
        return GetExpectedRespLength(nReqFuncCode, nRespFuncCode, objReqData);
    switch (nRespFuncCode) {
    case MODBUS_FC_REPORT_SERVER_ID:
        // Function code, byte count, then that many bytes.
        return nSize < 2 ? quint16(0) : quint16(2 + quint8(pReplyPdu[1]));
    case MODBUS_FC_ENCAPSULATED: {
        if (nSize < 2)
            return 0;
        if (quint8(pReplyPdu[1]) != MODBUS_MEI_READ_DEVICE_ID)
            return 0xFFFF;
        // Seven bytes of header, the last the number of objects; then each
        // object as its id, its length and its value.
        constexpr int HEADER_SIZE = 7;
        if (nSize < HEADER_SIZE)
            return 0;
        int nPos = HEADER_SIZE;
        for (int nObject = quint8(pReplyPdu[HEADER_SIZE - 1]); nObject > 0; --nObject) {
            // The object's length byte must have arrived before it is read. Its value need not
            // have: the result may exceed nSize.
            if (nPos + 2 > nSize)
                return 0;
            nPos += 2 + quint8(pReplyPdu[nPos + 1]);
            if (nPos > MODBUS_MAX_PDU_SIZE)
                return 0xFFFF;
        }
        return quint16(nPos);
    }
    default:
        return GetExpectedRespLength(nReqFuncCode, nRespFuncCode, objReqData);
    }
}

// Returns the whole frame's length, 0 while the deciding bytes are missing, or -1 for an unknown
// layout or an oversized frame.
int GetRtuRequestLength(const char *pFrame, int nSize)
{
    if (nSize < 2)
        return 0;
    // Unit, function code and CRC around the request data of each layout.
    constexpr int FRAME_OVERHEAD = 4;
    int nLength = -1;
    switch (quint8(pFrame[1])) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        nLength = FRAME_OVERHEAD + 4;
        break;
    case 15:
    case 16:
        // Start, quantity, byte count, then the values.
        if (nSize < 7)
            return 0;
        // Writing two registers gives 4 + 5 + 4 = 13 bytes.
        nLength = FRAME_OVERHEAD + 5 + quint8(pFrame[6]);
        break;
    case MODBUS_FC_REPORT_SERVER_ID:
        nLength = FRAME_OVERHEAD;
        break;
    case MODBUS_FC_MASK_WRITE_REG:
        nLength = FRAME_OVERHEAD + 6;
        break;
    case MODBUS_FC_READ_WRITE_REGS:
        // Read start and quantity, write start and quantity, byte count, values.
        if (nSize < 11)
            return 0;
        nLength = FRAME_OVERHEAD + 9 + quint8(pFrame[10]);
        break;
    case MODBUS_FC_ENCAPSULATED:
        // Interface type, read device id code and object id.
        if (nSize < 3)
            return 0;
        if (quint8(pFrame[2]) == MODBUS_MEI_READ_DEVICE_ID)
            nLength = FRAME_OVERHEAD + 3;
        break;
    default:
        break;
    }
    return nLength <= MODBUS_MAX_RTU_FRAME_SIZE ? nLength : -1;
}

QByteArray BuildReadRequestData(quint16 nStartAddr, quint16 nQuantity)
{
    return UShortToBytes(nStartAddr, 0) + UShortToBytes(nQuantity, 0);
}

// For codes 5 and 15 objValues holds one byte per bit; for 6 and 16 it holds the register bytes,
// copied unchanged. Other codes give an empty array.
QByteArray BuildWriteRequestData(quint8 nFuncCode, quint16 nStartAddr, const QByteArray &objValues,
                                 quint16 nBitOrder)
{
    QByteArray objData = UShortToBytes(nStartAddr, 0);
    switch (nFuncCode) {
    case 5:
        // Only a single byte of exactly 1 switches the coil on; anything else sends off.
        objData += UShortToBytes(objValues == QByteArray(1, '\x01') ? 0xFF00 : 0x0000, 0);
        break;
    case 6:
        objData += objValues;
        break;
    case 15: {
        const quint16 nQuantity = quint16(objValues.size());
        const quint16 nByteCount = BitCountToByteCount(nQuantity);
        objData += UShortToBytes(nQuantity, 0);
        objData += char(nByteCount);
        QByteArray objBits(nByteCount, '\0');
        for (int i = 0; i < nQuantity; ++i) {
            if (objValues[i] & 1) {
                // Value 10 lands in byte 1, at bit 2 with order 0 and at bit 5 otherwise.
                const int nBit = nBitOrder == 0 ? i % 8 : 7 - i % 8;
                objBits[i / 8] = char(objBits[i / 8] | (1 << nBit));
            }
        }
        objData += objBits;
        break;
    }
    case 16:
        objData += UShortToBytes(quint16(objValues.size() / 2), 0);
        objData += char(objValues.size() & 0xFF);
        objData += objValues;
        break;
    default:
        objData.clear();
    }
    return objData;
}

RTU_SILENCES_S RtuLineSilences(qint32 nBaud, double fCharBits, quint32 nFrameSilenceMs)
{
    constexpr qint32 FAST_LINE_BAUD = 19200;
    constexpr qint64 FAST_CHAR_GAP_US = 750;
    constexpr qint64 FAST_FRAME_GAP_US = 1750;
    RTU_SILENCES_S stSilences;
    // A line speed of 0 or less has no character time: the fast figures hold.
    if (nBaud > 0)
        stSilences.nCharUs = qint64(std::llround(fCharBits * 1e6 / nBaud));
    // At 9600 baud and 11 bits a character takes 1146 us, and the gaps become 1719 and 4010 us.
    if (nBaud > 0 && nBaud <= FAST_LINE_BAUD) {
        stSilences.nCharGapUs = qint64(std::llround(1.5 * fCharBits * 1e6 / nBaud));
        stSilences.nFrameGapUs = qint64(std::llround(3.5 * fCharBits * 1e6 / nBaud));
    } else {
        stSilences.nCharGapUs = FAST_CHAR_GAP_US;
        stSilences.nFrameGapUs = FAST_FRAME_GAP_US;
    }
    // A configured silence replaces both gaps, whatever the speed. The character gap keeps the 1.5
    // to 3.5 ratio, so 10 ms gives 10000 and 4285 us.
    if (nFrameSilenceMs != 0) {
        stSilences.nFrameGapUs = qint64(nFrameSilenceMs) * 1000;
        stSilences.nCharGapUs = stSilences.nFrameGapUs * 3 / 7;
    }
    return stSilences;
}

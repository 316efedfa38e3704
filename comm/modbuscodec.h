#pragma once

// Stateless Modbus protocol facts shared by the framing layer, the master and
// the simulated slave: the serial check sums, the supported function codes
// with their register block and quantity limits, reply lengths and the data
// part of read and write requests. Every 16-bit field written is big-endian.
// Safe to call from any thread.

#include <QByteArray>

// The longest PDU (function code and data) and the longest RTU frame.
constexpr int MODBUS_MAX_PDU_SIZE = 253;
constexpr int MODBUS_MAX_RTU_FRAME_SIZE = 256;

// Function codes the simulated slave answers besides those of the table.
enum : quint8 {
    MODBUS_FC_REPORT_SERVER_ID = 17,
    MODBUS_FC_MASK_WRITE_REG = 22,
    MODBUS_FC_READ_WRITE_REGS = 23,
    MODBUS_FC_ENCAPSULATED = 43,
};
// The encapsulated interface of Read Device Identification (function 43).
constexpr quint8 MODBUS_MEI_READ_DEVICE_ID = 14;
// Quantities of function 23: registers read and registers written.
constexpr quint16 MODBUS_RW_MAX_READ_QUANTITY = 125;
constexpr quint16 MODBUS_RW_MAX_WRITE_QUANTITY = 121;

// One supported function code.
struct FUNC_CODE_DEF_S
{
    quint8 nFuncCode;
    qint16 nBlock;          // 0 coils, 1 discrete inputs, 2 holding, 3 input registers
    quint16 nWriteFlag;     // 0 read, 1 write
    quint16 nMaxQuantity;   // items per request
};

// CRC-16 of RTU frames (polynomial 0xA001 reflected, start 0xFFFF). The low
// byte of the result is the one the Modbus standard sends first.
quint16 ModbusCRC16(const QByteArray &objData);
// Carries a CRC on over further bytes, for data read in pieces: start from
// 0xFFFF and feed each piece in order.
quint16 ModbusCRC16Continue(quint16 nCrc, const char *pData, qint64 nLength);
// The same CRC computed bit by bit, for the frame tools.
quint16 ModbusCRC16Bitwise(const quint8 *pData, unsigned int nLength);
// LRC of ASCII frames: two's complement of the byte sum.
quint8 ModbusLRC(const QByteArray &objData);

quint16 BitCountToByteCount(quint16 nBits);

// Table lookups; a code the table does not list gives -1, 0 or 0.
qint16 GetFuncCodeBlock(quint8 nFuncCode);
quint16 GetFuncCodeMaxQuantity(quint8 nFuncCode);
quint8 GetReadFuncCode(quint16 nBlock);

bool IsBitBlock(quint16 nBlock);
bool IsWritableBlock(quint16 nBlock);
bool IsRegisterBlock(quint16 nBlock);
// Whether a master may write the point: its area takes writes and the
// point is not marked read only.
bool IsWritablePoint(quint16 nBlock, quint16 nAccess);

// True when the reply carries the request's code or its exception form.
bool IsReplyFuncMatch(quint8 nReqFuncCode, quint8 nRespFuncCode);

// True when nCount items from nItemAddr cannot go into one request of the
// function code that starts at nBlockStart.
bool IsOutOfRequestBlock(quint8 nFuncCode, quint16 nBlockStart, quint16 nItemAddr, quint16 nCount);

// Length of the reply PDU (function code onwards, no address or check sum);
// 0xFFFF when it cannot be told.
quint16 GetExpectedRespLength(quint8 nReqFuncCode, quint8 nRespFuncCode, const QByteArray &objReqData);
// The same told from the reply received so far (its PDU, from the function
// code on) as well, for replies whose length only they carry (17, 43/14):
// 0 while the bytes so far do not tell it, 0xFFFF when nothing can.
quint16 GetReplyPduLength(quint8 nReqFuncCode, const QByteArray &objReqData, const char *pReplyPdu, int nSize);

// Whether the data of a good reply to a read (function 1 to 4 or 23, the
// data after the code) has the byte count the request's quantity asks for,
// and that many bytes after it; replies of other codes pass.
bool ReadReplyCountHolds(quint8 nFuncCode, const QByteArray &objReqData, const QByteArray &objReplyData);

// Length of the RTU request frame (unit to CRC) at pFrame, as the layout of
// its function code gives it: 0 while the bytes so far do not tell it, -1
// for a code whose layout does not (one the slave does not answer).
int GetRtuRequestLength(const char *pFrame, int nSize);

// Request data: the PDU after the function code.
QByteArray BuildReadRequestData(quint16 nStartAddr, quint16 nQuantity);
// Values are one byte per coil for 5 and 15 (bit 0 is the state) and register
// bytes in device order for 6 and 16. A non-zero bit-order flag packs coils
// most significant bit first. Empty for any other code.
QByteArray BuildWriteRequestData(quint8 nFuncCode, quint16 nStartAddr, const QByteArray &objValues,
                                 quint16 nBitOrder);

// The silences of an RTU line, in microseconds: more than nFrameGapUs ends
// a frame, more than nCharGapUs inside one breaks it (the frame is then
// discarded). The standard's bounds are 3.5 and 1.5 characters of
// fCharBits bits each at nBaud, fixed at 1750 and 750 us above 19200 baud;
// a set nFrameSilenceMs replaces the 3.5-character bound and the
// 1.5-character bound scales with it. nCharUs is one character's time.
struct RTU_SILENCES_S
{
    qint64 nCharUs = 0;
    qint64 nCharGapUs = 0;
    qint64 nFrameGapUs = 0;
};
RTU_SILENCES_S RtuLineSilences(qint32 nBaud, double fCharBits, quint32 nFrameSilenceMs);

/*
 * Turns a typed PDU into a TEST_FRAME_S and reads data points out of it. ReadTestFrame has to
 * return 0 before the other two functions are used, because they rely on the lengths it checked
 * and on the address, count and bytes it filled in. Both take the device's offset off through
 * TableStart, so the range of addresses and the position of a single value stay in step.
 */
#include "devcfg/testframerules.h"

#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"

#include <cstdio>

namespace {

constexpr int MSG_UNDEFINED_CODE = 446;
constexpr int MSG_ILLEGAL_LENGTH = 447;
constexpr int MSG_ABNORMAL_FIELD = 449;
constexpr qint64 FRAME_ADDRESS_SPACE = 65536;

quint8 ByteAt(const QByteArray &objPdu, int nIndex)
{
    return quint8(objPdu.at(nIndex));
}

quint16 WordAt(const QByteArray &objPdu, int nIndex)
{
    // High byte first: 0x12 followed by 0x34 gives 0x1234. The caller must have checked that both
    // bytes exist.
    return quint16((ByteAt(objPdu, nIndex) << 8) | ByteAt(objPdu, nIndex + 1));
}

// The table address where the frame starts; below 0 or past 65535 when
// the offset moves it out of the table.
qint64 TableStart(const TEST_FRAME_S &stFrame, qint16 nAddrOffset)
{
    // Signed 64-bit arithmetic keeps such a start from wrapping: wire address 5 with an offset of
    // 10 gives -5.
    return qint64(stFrame.nWireAddr) - nAddrOffset;
}

} // namespace

int ReadTestFrame(quint16 nBngrAddr, const QByteArray &objPdu, TEST_FRAME_S &stFrame)
{
    // An empty PDU leaves stFrame untouched, while a later refusal leaves it reset with just the
    // function code set.
    if (objPdu.isEmpty())
        return MSG_UNDEFINED_CODE;
    const int nLength = objPdu.size();
    stFrame = TEST_FRAME_S();
    stFrame.nFuncCode = ByteAt(objPdu, 0);
    switch (stFrame.nFuncCode) {
    case 1:
    case 2: {
        // A PDU too short to hold its byte count reads as 0 here and is refused by the length test
        // below. Bytes beyond the counted ones are ignored. A response names no bit quantity, so
        // whole bytes are covered: 2 bytes stand for 16 bits.
        const int nBytes = nLength >= 2 ? ByteAt(objPdu, 1) : 0;
        if (nLength < 3 || nLength < nBytes + 2)
            return MSG_ILLEGAL_LENGTH;
        stFrame.nWireAddr = nBngrAddr;
        stFrame.nCount = 8u * quint32(nBytes);
        stFrame.bBits = true;
        stFrame.objData = objPdu.mid(2, nBytes);
        break;
    }
    case 3:
    case 4: {
        const int nBytes = nLength >= 2 ? ByteAt(objPdu, 1) : 0;
        if (nLength < 4 || nLength < nBytes + 2)
            return MSG_ILLEGAL_LENGTH;
        if (nBytes % 2 != 0)
            return MSG_ABNORMAL_FIELD;
        stFrame.nWireAddr = nBngrAddr;
        stFrame.nCount = quint32(nBytes / 2);
        stFrame.objData = objPdu.mid(2, nBytes);
        break;
    }
    case 5:
    case 6:
        // Code, address and value take five bytes. Passing this test guarantees the two data bytes
        // that decoding code 5 reads unchecked.
        if (nLength <= 4)
            return MSG_ILLEGAL_LENGTH;
        stFrame.nWireAddr = WordAt(objPdu, 1);
        stFrame.nCount = 1;
        stFrame.bBits = stFrame.nFuncCode == 5;
        stFrame.objData = objPdu.mid(3, 2);
        break;
    case 15:
    case 16: {
        const int nBytes = nLength >= 6 ? ByteAt(objPdu, 5) : 0;
        const int nMinLength = stFrame.nFuncCode == 15 ? 7 : 8;
        if (nLength < nMinLength || nLength < nBytes + 6)
            return MSG_ILLEGAL_LENGTH;
        const quint16 nQuantity = WordAt(objPdu, 3);
        // A register takes two bytes, so a quantity of 3 needs a byte count of exactly 6.
        if (stFrame.nFuncCode == 16 && (nBytes % 2 != 0 || nBytes != 2 * int(nQuantity)))
            return MSG_ABNORMAL_FIELD;
        stFrame.nWireAddr = WordAt(objPdu, 1);
        stFrame.nCount = nQuantity;
        stFrame.bBits = stFrame.nFuncCode == 15;
        stFrame.objData = objPdu.mid(6, nBytes);
        break;
    }
    default:
        return MSG_UNDEFINED_CODE;
    }
    stFrame.nBlock = quint16(GetFuncCodeBlock(stFrame.nFuncCode));
    return 0;
}

bool GetTestFrameRange(const TEST_FRAME_S &stFrame, qint16 nAddrOffset, quint16 &nFirstAddr, quint16 &nCount)
{
    const qint64 nStart = TableStart(stFrame, nAddrOffset);
    const qint64 nFirst = qMax<qint64>(nStart, 0);
    // A start of -5 with 10 registers ends at 5, so the first address is 0 and 5 addresses remain.
    const qint64 nEnd = qMin<qint64>(nStart + stFrame.nCount, FRAME_ADDRESS_SPACE);
    if (nEnd <= nFirst)
        return false;
    nFirstAddr = quint16(nFirst);
    // No frame covers more than 65535 items, so the cut never bites.
    nCount = quint16(qMin<qint64>(nEnd - nFirst, 0xFFFF));
    return true;
}

bool DecodeTestFrameValue(const TEST_FRAME_S &stFrame, qint16 nAddrOffset, const DEVICE_DATA_PARA_S &stData,
                          QString &strValue)
{
    const qint64 nIndex = qint64(stData.Addr) - TableStart(stFrame, nAddrOffset);
    if (nIndex < 0)
        return false;
    if (stFrame.nFuncCode == 5) {
        const quint16 nValue = WordAt(stFrame.objData, 0);
        // Modbus writes a single coil as 0xFF00 for on and 0 for off; another word is shown as it
        // came.
        if (nValue == 0xFF00 || nValue == 0) {
            strValue = nValue != 0 ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            // The C library's form, "0X1234"; Qt's own prints a lower-case prefix.
            char szText[16];
            std::snprintf(szText, sizeof(szText), "%#X", unsigned(nValue));
            strValue = QString::fromLatin1(szText);
        }
        return true;
    }
    if (stFrame.bBits) {
        if (nIndex / 8 >= stFrame.objData.size())
            return false;
        // The bit 10 places after the start is in byte 1, at shift 2.
        const quint8 nByte = ByteAt(stFrame.objData, int(nIndex / 8));
        strValue = QString::asprintf("%u", unsigned((nByte >> (nIndex % 8)) & 1));
        return true;
    }
    // Size counts registers: a point of size 2 lying 3 addresses after the start needs bytes 6 to
    // 9, and one that is only partly there is refused.
    const qint64 nFirstByte = 2 * nIndex;
    const qint64 nBytes = 2 * qint64(stData.Size);
    if (nFirstByte + nBytes > stFrame.objData.size())
        return false;
    strValue = data_convt::ConvertDataFromNetBytes(stData, stFrame.objData.mid(int(nFirstByte), int(nBytes)));
    return true;
}

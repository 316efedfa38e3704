#include "comm/portmodbus.h"

#include "app/byteorder.h"
#include "app/hotpath.h"
#include "app/nowns.h"
#include "comm/modbuscodec.h"
#include "comm/slaveanswerer.h"

#include <QTimer>

#include <cstring>
#include <limits>

namespace {

// The bytes of an ASCII frame's text; false unless every character is a hex
// digit and there are at least 3 bytes (unit, function code, LRC).
bool DecodeAsciiText(const QByteArray &objText, QByteArray &objBytes)
{
    if (objText.size() % 2 != 0 || objText.size() < 6)
        return false;
    objBytes.resize(objText.size() / 2);
    for (int i = 0; i < objBytes.size(); ++i) {
        const int nHigh = HexDigitValue(quint8(objText.at(2 * i)));
        const int nLow = HexDigitValue(quint8(objText.at(2 * i + 1)));
        if (nHigh < 0 || nLow < 0) {
            objBytes.clear();
            return false;
        }
        objBytes[i] = char(nHigh * 16 + nLow);
    }
    return true;
}

// The ASCII frame that starts with ':' at the head of the buffer: its length
// through "\r\n" (> 0), 0 while it is incomplete, or the negated length of a
// broken start to drop. A ':' before the end begins a new frame, so the one
// before it was cut short; a frame longer than the Modbus maximum is junk.
int AsciiFrameSpan(const QByteArray &objBuffer)
{
    const int nEnd = objBuffer.indexOf("\r\n");
    const int nNextStart = objBuffer.indexOf(':', 1);
    if (nNextStart > 0 && (nEnd < 0 || nNextStart < nEnd))
        return -nNextStart;
    if (nEnd >= 0)
        return nEnd + 2 > CPortModbus::MAX_ASCII_FRAME_SIZE ? -(nEnd + 2) : nEnd + 2;
    return objBuffer.size() >= CPortModbus::MAX_ASCII_FRAME_SIZE ? -objBuffer.size() : 0;
}

// Whether the RTU frame of nSize bytes at pFrame carries its CRC, in either byte order.
bool RtuCrcHolds(const char *pFrame, int nSize)
{
    if (nSize < 4)
        return false;
    const quint16 nCrc = ModbusCRC16Continue(0xFFFF, pFrame, nSize - 2);
    const quint8 nLow = quint8(nCrc & 0xFF);
    const quint8 nHigh = quint8(nCrc >> 8);
    const quint8 nFirst = quint8(pFrame[nSize - 2]);
    const quint8 nSecond = quint8(pFrame[nSize - 1]);
    // Devices differ in which CRC byte they send first; both are accepted.
    return (nFirst == nLow && nSecond == nHigh) || (nFirst == nHigh && nSecond == nLow);
}

// Moves the first nCount bytes of the buffer to the output.
void MoveHead(QByteArray &objBuffer, int nCount, QByteArray &objOut)
{
    // A buffer holding just the one frame (the usual case) is handed over
    // whole, unless it keeps room for reads far beyond the frame: the frame
    // may be kept a while (the frame log), and so would the room.
    constexpr int ROOM_HANDED_OVER = 64;
    if (nCount >= objBuffer.size() && objBuffer.capacity() <= 2 * objBuffer.size() + ROOM_HANDED_OVER) {
        objOut.swap(objBuffer);
        objBuffer.clear();
        return;
    }
    objOut = objBuffer.left(nCount);
    objBuffer.remove(0, nCount);
}

} // namespace

CPortModbus::CPortModbus(const QString &strPortName, quint16 nWorkMode, QObject *parent)
    : CPortBase(strPortName, nWorkMode, parent)
{
}

KV_HOT_PATH
bool CPortModbus::isMbapMode()
{
    const quint16 nMode = GetTransMode();
    return nMode != TRANS_MODE_RTU && nMode != TRANS_MODE_ASCII;
}

void CPortModbus::BuildFrame(const LINK_SEND_DATA_S &stData, QByteArray &objFrame)
{
    const char nUnit = char(quint8(stData.nAddr));
    switch (GetTransMode()) {
    case TRANS_MODE_ASCII: {
        QByteArray objBytes;
        objBytes.append(nUnit).append(char(stData.nFuncCode)).append(stData.objData);
        objBytes.append(char(ModbusLRC(objBytes)));
        const QByteArray objHex = objBytes.toHex();
        objFrame.append(':').append(GetCharType() == 0 ? objHex.toUpper() : objHex).append("\r\n");
        break;
    }
    case TRANS_MODE_RTU: {
        const int nStart = objFrame.size();
        objFrame.append(nUnit).append(char(stData.nFuncCode)).append(stData.objData);
        const quint16 nCrc = ModbusCRC16(objFrame.mid(nStart));
        const char nLow = char(nCrc & 0xFF);
        const char nHigh = char(nCrc >> 8);
        if (stData.nCRCByteOrder != 0)
            objFrame.append(nLow).append(nHigh);
        else
            objFrame.append(nHigh).append(nLow);
        break;
    }
    default: {
        const quint16 nLength = quint16(stData.objData.size() + 2);
        const char arrHeader[] = {char(stData.nSN >> 8), char(stData.nSN & 0xFF), 0, 0, char(nLength >> 8),
                                  char(nLength & 0xFF), nUnit, char(stData.nFuncCode)};
        // One allocation for the frame, not one for every few bytes.
        objFrame.reserve(objFrame.size() + int(sizeof(arrHeader)) + stData.objData.size());
        objFrame.append(arrHeader, int(sizeof(arrHeader))).append(stData.objData);
        break;
    }
    }
}

namespace {

constexpr int KEPT_READ_REQUEST_SIZE = 12;   // MBAP header, unit, code, start, quantity

} // namespace

bool CPortModbus::AnswerKeptRead(QByteArray &objBuffer)
{
    if (objBuffer.size() < KEPT_READ_REQUEST_SIZE || !AnswerKeptRead(objBuffer.constData(), KEPT_READ_REQUEST_SIZE))
        return false;
    // The request is cut off the buffer, which keeps its storage for the
    // next read.
    if (objBuffer.size() > KEPT_READ_REQUEST_SIZE)
        objBuffer.remove(0, KEPT_READ_REQUEST_SIZE);
    else if (objBuffer.isDetached())
        objBuffer.resize(0);
    else
        objBuffer.clear();
    return true;
}

KV_HOT_PATH
bool CPortModbus::AnswerKeptRead(const char *pRequest, int nSize)
{
    // The common request of a master that polls: a read in MBAP framing,
    // answered from its bytes as read, without a request or answer record.
    constexpr int ANSWER_HEADER_SIZE = 8;   // MBAP header, unit, code
    constexpr int MAX_TCP_ADU = 260;
    if (nSize != KEPT_READ_REQUEST_SIZE || !isMbapMode())
        return false;
    const auto *pByte = reinterpret_cast<const uchar *>(pRequest);
    const quint8 nUnit = pByte[6];
    const quint8 nFuncCode = pByte[7];
    // Protocol 0, length 6 (unit, code, start, quantity), a read of bits or registers.
    if ((pByte[2] | pByte[3] | pByte[4]) != 0 || pByte[5] != KEPT_READ_REQUEST_SIZE - 6 || nFuncCode < 1
        || nFuncCode > 4)
        return false;
    bool bNobody = false;
    bool bAnyUnit = false;
    CSlaveAnswerer *pAnswerer = MbapInPortAnswerer(nUnit, bAnyUnit, bNobody);
    // Built on the stack, the answer's data after its header: the frame log
    // copies what it keeps.
    char arrFrame[MAX_TCP_ADU];
    int nAnswerSize = 0;
    if (!pAnswerer
        || !pAnswerer->AnswerKeptRead(KeptReadHints(), nUnit, bAnyUnit, nFuncCode, quint16(pByte[8] << 8 | pByte[9]),
                                      quint16(pByte[10] << 8 | pByte[11]), arrFrame + ANSWER_HEADER_SIZE,
                                      MAX_TCP_ADU - ANSWER_HEADER_SIZE, nAnswerSize))
        return false;
    // The transaction, protocol and unit as the request has them.
    std::memcpy(arrFrame, pRequest, 4);
    const int nLength = nAnswerSize + 2;
    arrFrame[4] = char(nLength >> 8);
    arrFrame[5] = char(nLength & 0xFF);
    arrFrame[6] = char(nUnit);
    arrFrame[7] = char(nFuncCode);
    WriteSlaveAnswerTo(nUnit, pRequest, KEPT_READ_REQUEST_SIZE, arrFrame, ANSWER_HEADER_SIZE + nAnswerSize);
    return true;
}

bool CPortModbus::checkFrame(const QByteArray &objPdu)
{
    switch (GetTransMode()) {
    case TRANS_MODE_ASCII:
        return objPdu.size() >= 3 && ModbusLRC(objPdu.left(objPdu.size() - 1)) == quint8(objPdu.back());
    case TRANS_MODE_RTU:
        return checkRtuCrc(objPdu);
    default:
        return true;
    }
}

bool CPortModbus::checkRtuCrc(const QByteArray &objFrame)
{
    return RtuCrcHolds(objFrame.constData(), objFrame.size());
}

void CPortModbus::ProcSend()
{
    if (DropUnlessConnected())
        return;
    if (!objSendContextBuffer.isEmpty() || !pWorkTimer || IsWorkTimerBusy() || nTimerMode != TIMER_IDLE)
        return;

    LINK_SEND_DATA_S stData;
    if (!TakeSendData(stData))
        return;
    QByteArray objFrame;
    BuildFrame(stData, objFrame);
    if (!WriteFrame(stData, objFrame)) {
        // Go on with the queue after the request's pause, as after any other
        // finished exchange, instead of waiting for the next batch to arrive.
        nTimerMode = TIMER_WAIT_INTERVAL;
        StartWorkTimer(stData.nIntervalTime);
        return;
    }

    if (stData.bNeedResp == 0) {
        EmitResult(ResultOf(stData, LINK_RECV_OK));
        nTimerMode = TIMER_WAIT_INTERVAL;
        StartWorkTimer(stData.nIntervalTime);
        return;
    }

    AddSendContext(stData, objFrame);
    nTimerMode = TIMER_WAIT_REPLY;
    ArmReplyTimer();
    SetNextSendDue(pWorkTimer != nullptr);
}

void CPortModbus::ParseRecvData()
{
    if (GetTransMode() == TRANS_MODE_RTU && HasLineTiming()) {
        // The reply is looked at once the line has fallen silent after it.
        if (bLineSilent)
            takeLineReply();
        return;
    }
    if (objSendContextBuffer.isEmpty()) {
        DiscardRecvBuffer();
        return;
    }
    const SEND_CONTEXT_S stPending = objSendContextBuffer.first();
    // Junk or a stray frame ahead of the reply is reported and the rest of
    // the same read is looked at again, so a reply behind it is not lost.
    while (!objRecvBuffer.isEmpty()) {
        QByteArray objPdu;
        const LINK_PROC_ERR_EN enResult = extractMasterResponse(stPending, objRecvBuffer, objPdu);
        if (enResult == LINK_PROC_ERR)
            return;
        if (enResult == LINK_RECV_OK) {
            completeRequest(stPending, objPdu);
            return;
        }
        EmitRecvDataRaw(stPending.nAddr, enResult, NowMSecs(), objPdu);
    }
}

void CPortModbus::takeLineReply()
{
    FindCharGaps();
    const bool bBroken = bBlockBroken || !vecCharGaps.isEmpty();
    bBlockBroken = false;
    vecCharGaps.clear();
    if (objSendContextBuffer.isEmpty()) {
        DiscardRecvBuffer();
        return;
    }
    const SEND_CONTEXT_S stPending = objSendContextBuffer.first();
    // The whole block is one frame. It answers the request when it has the
    // reply's head and length (its check then decides), or when it is a
    // whole frame of another unit or code; noise, noise glued to a reply, a
    // gap inside it or a cut-off reply are dropped as a frame error, and the
    // request waits on for its reply or its time-out.
    const int nSize = objRecvBuffer.size();
    const bool bHeads = nSize >= 4 && quint8(objRecvBuffer.at(0)) == quint8(stPending.nAddr)
                        && IsReplyFuncMatch(stPending.nFuncCode, quint8(objRecvBuffer.at(1)));
    const quint16 nLength = bHeads ? GetReplyPduLength(stPending.nFuncCode, stPending.objData,
                                                       objRecvBuffer.constData() + 1, nSize - 1)
                                   : quint16(0);
    const bool bReplyShaped = bHeads && nLength != 0 && nLength != 0xFFFF && int(nLength) + 3 == nSize;
    if (bBroken || !(bReplyShaped || checkRtuCrc(objRecvBuffer))) {
        DiscardRecvBuffer(stPending.nAddr);
        return;
    }
    const QByteArray objPdu = objRecvBuffer;
    completeRequest(stPending, objPdu);
}

void CPortModbus::completeRequest(const SEND_CONTEXT_S &stPending, const QByteArray &objPdu)
{
    LINK_RECV_DATA_S stResult;
    stResult.nSN = stPending.nSN;
    stResult.nAddr = quint8(stPending.nAddr);
    if (!checkFrame(objPdu)) {
        stResult.enResult = LINK_RECV_CHECK_ERR;
    } else {
        stResult.nFuncCode = quint8(objPdu.at(1));
        const int nCheckSize = GetTransMode() == TRANS_MODE_RTU ? 2 : (GetTransMode() == TRANS_MODE_ASCII ? 1 : 0);
        stResult.enResult = ReplyResult(stPending, quint8(objPdu.at(0)), stResult.nFuncCode,
                                        objPdu.mid(2, objPdu.size() - 2 - nCheckSize), stResult.objData);
    }
    stResult.nRespTime = int(stPending.objSendTime.elapsed());
    stResult.nTime = NowMSecs();

    // The whole buffer goes to the log; bytes after the frame are discarded.
    EmitRecvDataRaw(stPending.nAddr, stResult.enResult, NowMSecs(), objRecvBuffer);
    objRecvBuffer.clear();

    objSendContextBuffer.clear();
    if (stPending.nIntervalTime != 0) {
        EmitResult(stResult);
        nTimerMode = TIMER_WAIT_INTERVAL;
        StartWorkTimer(stPending.nIntervalTime);
        return;
    }
    LeaveReplyTimer();
    nTimerMode = TIMER_IDLE;
    HoldResult(stResult);
    slPortProc();
    SettleHeldResults();
}

LINK_PROC_ERR_EN CPortModbus::ReplyResult(const SEND_CONTEXT_S &stPending, quint8 nUnit, quint8 nFuncCode,
                                          const QByteArray &objData, QByteArray &objResult)
{
    // Every framing carries the unit, and a device answers with the one it
    // was asked as: another unit's frame is not this reply.
    if (nUnit != quint8(stPending.nAddr))
        return LINK_RECV_FRAME_ERR;
    if (nFuncCode == stPending.nFuncCode) {
        // A read reply whose byte count is not the quantity's would put
        // values at the wrong points, or take bytes nobody sent as values.
        if (!ReadReplyCountHolds(nFuncCode, stPending.objData, objData))
            return LINK_RECV_FRAME_ERR;
        objResult = objData;
        return LINK_RECV_OK;
    }
    // The exception form needs its code byte: a check sum is no exception code.
    if (int(nFuncCode) == int(stPending.nFuncCode) + 0x80 && !objData.isEmpty()) {
        objResult = objData.left(1);
        return LINK_RECV_ERR_REPLY;
    }
    return LINK_RECV_FRAME_ERR;
}

LINK_PROC_ERR_EN CPortModbus::extractMasterResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                                    QByteArray &objPdu)
{
    switch (GetTransMode()) {
    case TRANS_MODE_ASCII:
        return extractAsciiResponse(objBuffer, objPdu);
    case TRANS_MODE_RTU:
        return extractRtuResponse(stPending, objBuffer, objPdu);
    default:
        return extractMbapResponse(stPending, objBuffer, objPdu);
    }
}

LINK_PROC_ERR_EN CPortModbus::extractAsciiResponse(QByteArray &objBuffer, QByteArray &objPdu)
{
    const int nStart = objBuffer.indexOf(':');
    if (nStart < 0) {
        if (objBuffer.isEmpty())
            return LINK_PROC_ERR;
        objPdu = objBuffer;
        objBuffer.clear();
        return LINK_RECV_FRAME_ERR;
    }
    if (nStart > 0) {
        MoveHead(objBuffer, nStart, objPdu);
        return LINK_RECV_FRAME_ERR;
    }
    const int nSpan = AsciiFrameSpan(objBuffer);
    if (nSpan == 0)
        return LINK_PROC_ERR;
    if (nSpan < 0) {
        MoveHead(objBuffer, -nSpan, objPdu);
        return LINK_RECV_FRAME_ERR;
    }
    const QByteArray objText = objBuffer.mid(1, nSpan - 3);
    if (DecodeAsciiText(objText, objPdu))
        return LINK_RECV_OK;
    objBuffer.remove(0, nSpan);
    objPdu = objText;
    return LINK_RECV_FRAME_ERR;
}

LINK_PROC_ERR_EN CPortModbus::extractRtuResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                                 QByteArray &objPdu)
{
    if (objBuffer.size() < 4)
        return LINK_PROC_ERR;
    const quint8 nUnit = quint8(stPending.nAddr);
    // Bytes ahead of the first place where the reply's unit and function
    // code appear are junk; without such a place the buffer is taken as it is.
    for (int i = 0; i <= objBuffer.size() - 4; ++i) {
        if (quint8(objBuffer.at(i)) != nUnit || !IsReplyFuncMatch(stPending.nFuncCode, quint8(objBuffer.at(i + 1))))
            continue;
        if (i == 0)
            break;
        MoveHead(objBuffer, i, objPdu);
        return LINK_RECV_FRAME_ERR;
    }
    const quint16 nLength =
        GetReplyPduLength(stPending.nFuncCode, stPending.objData, objBuffer.constData() + 1, objBuffer.size() - 1);
    if (nLength == 0)
        return LINK_PROC_ERR;
    if (nLength == 0xFFFF) {
        objPdu = objBuffer;
        objBuffer.clear();
        return LINK_RECV_FRAME_ERR;
    }
    const int nTotal = int(nLength) + 3;
    if (objBuffer.size() < nTotal)
        return LINK_PROC_ERR;
    objPdu = objBuffer;
    if (objBuffer.size() > nTotal) {
        objBuffer.clear();
        return LINK_RECV_FRAME_ERR;
    }
    return LINK_RECV_OK;
}

LINK_PROC_ERR_EN CPortModbus::extractMbapResponse(const SEND_CONTEXT_S &stPending, QByteArray &objBuffer,
                                                  QByteArray &objPdu)
{
    if (objBuffer.size() < 8)
        return LINK_PROC_ERR;
    const int nLength = BigEndian16(objBuffer, 4);
    // A length no Modbus frame can have leaves no way to find the next header.
    if (nLength < 2 || nLength > MAX_MBAP_LENGTH) {
        objPdu = objBuffer;
        objBuffer.clear();
        return LINK_RECV_FRAME_ERR;
    }
    if (objBuffer.size() < nLength + 6)
        return LINK_PROC_ERR;
    if (BigEndian16(objBuffer, 0) != stPending.nSN) {
        MoveHead(objBuffer, nLength + 6, objPdu);
        return LINK_RECV_SN_ERR;
    }
    if (BigEndian16(objBuffer, 2) != 0) {
        MoveHead(objBuffer, nLength + 6, objPdu);
        return LINK_RECV_PROTOCOL_ERR;
    }
    objPdu = objBuffer.mid(6, nLength);
    return LINK_RECV_OK;
}

void CPortModbus::ParseSlaveRequest(QByteArray &objBuffer, LINK_RECV_DATA_S &stData, QByteArray &objFrame)
{
    QByteArray objPdu;
    objFrame.clear();
    switch (GetTransMode()) {
    case TRANS_MODE_ASCII:
        cutAsciiRequest(objBuffer, objPdu, objFrame);
        break;
    case TRANS_MODE_RTU:
        if (HasLineTiming()) {
            cutLineBlock(objBuffer, objPdu, objFrame);
            break;
        }
        // The window the port cuts from ends where the bytes read end only
        // while it is not full.
        splitRtuRequest(objBuffer, objPdu, objFrame, bLineSilent && objBuffer.size() < PARSE_WINDOW);
        if (objFrame.isEmpty() && !objBuffer.isEmpty() && !bLineSilent) {
            stPeer.nSilenceFromNs = NowNs();
            ArmSilenceTimer(FrameGapMs());
        }
        break;
    default:
        cutMbapRequest(objBuffer, objPdu, objFrame);
        break;
    }

    if (objFrame.isEmpty())
        return;
    if (objPdu.isEmpty()) {
        stData.nAddr = 0;
        stData.enResult = LINK_RECV_FRAME_ERR;
        return;
    }
    stData.nAddr = quint8(objPdu.at(0));
    if (!checkFrame(objPdu)) {
        stData.enResult = LINK_RECV_CHECK_ERR;
        return;
    }
    const quint16 nMode = GetTransMode();
    int nCheckSize = 0;
    if (nMode == TRANS_MODE_MBAP || nMode == TRANS_MODE_MBAP_ASYNC) {
        if (BigEndian16(objFrame, 2) != 0) {
            stData.enResult = LINK_RECV_PROTOCOL_ERR;
            return;
        }
        stData.nSN = BigEndian16(objFrame, 0);
    } else {
        stData.nSN = nSlaveSN++;
        nCheckSize = nMode == TRANS_MODE_RTU ? 2 : (nMode == TRANS_MODE_ASCII ? 1 : 0);
    }
    stData.enResult = LINK_RECV_OK;
    stData.nFuncCode = quint8(objPdu.at(1));
    stData.objData = objPdu.mid(2, objPdu.size() - 2 - nCheckSize);
}

void CPortModbus::cutAsciiRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame)
{
    const int nStart = objBuffer.indexOf(':');
    if (nStart < 0) {
        objFrame = objBuffer;
        objBuffer.clear();
        return;
    }
    if (nStart > 0) {
        MoveHead(objBuffer, nStart, objFrame);
        return;
    }
    const int nSpan = AsciiFrameSpan(objBuffer);
    if (nSpan == 0)
        return;
    MoveHead(objBuffer, qAbs(nSpan), objFrame);
    if (nSpan > 0 && !DecodeAsciiText(objFrame.mid(1, nSpan - 3), objPdu))
        objPdu.clear();
}

void CPortModbus::cutMbapRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame)
{
    if (objBuffer.size() < 8)
        return;
    const int nLength = BigEndian16(objBuffer, 4);
    if (nLength < 2 || nLength > MAX_MBAP_LENGTH) {
        objFrame = objBuffer;
        objBuffer.clear();
        return;
    }
    if (objBuffer.size() < nLength + 6)
        return;
    MoveHead(objBuffer, nLength + 6, objFrame);
    // The unit and PDU where they are in the frame, which outlives them.
    objPdu = QByteArray::fromRawData(objFrame.constData() + 6, nLength);
}

void CPortModbus::cutLineBlock(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame)
{
    objPdu.clear();
    objFrame.clear();
    if (!bLineSilent) {
        // More than a frame can hold is noise, dropped at once; the rest of
        // the block it began is noise too.
        if (objBuffer.size() > MODBUS_MAX_RTU_FRAME_SIZE) {
            MoveHead(objBuffer, objBuffer.size(), objFrame);
            bBlockBroken = true;
            vecCharGaps.clear();
            vecBlockReads.clear();
        }
        return;
    }
    if (objBuffer.isEmpty())
        return;
    if (bBlockBroken) {
        bBlockBroken = false;
        vecCharGaps.clear();
        vecBlockReads.clear();
        MoveHead(objBuffer, objBuffer.size(), objFrame);
        return;
    }
    // The block is complete: its silences are known now.
    if (!vecBlockReads.isEmpty())
        FindCharGaps();
    // The block since the last frame gap, cut where the line fell silent for
    // more than 1.5 characters: what lies between such silences is a frame
    // when its check holds and noise otherwise, so a frame a silence broke
    // is noise in both its parts, and noise, or another device's frame, just
    // ahead of a frame takes nothing from it (a silence measured a little
    // short of the frame gap still keeps the frames apart). A block without
    // such a silence is one frame: its check decides (too short, it is noise).
    const bool bPart = !vecCharGaps.isEmpty() || bAfterCharGap;
    const int nEnd = vecCharGaps.isEmpty() ? objBuffer.size() : vecCharGaps.takeFirst();
    for (int &nGap : vecCharGaps)
        nGap -= nEnd;
    bAfterCharGap = !vecCharGaps.isEmpty() || nEnd < objBuffer.size();
    MoveHead(objBuffer, nEnd, objFrame);
    if (objBuffer.isEmpty())
        bAfterCharGap = false;
    if (objFrame.size() >= 4 && (!bPart || checkRtuCrc(objFrame)))
        objPdu = objFrame;
}

void CPortModbus::splitRtuRequest(QByteArray &objBuffer, QByteArray &objPdu, QByteArray &objFrame, bool bBlockEnds)
{
    objPdu.clear();
    objFrame.clear();
    const int nSize = objBuffer.size();
    if (nSize == 0)
        return;
    const char *pData = objBuffer.constData();

    // A request whose layout gives its length and whose CRC holds is taken
    // at once, whatever follows it.
    const int nLength = GetRtuRequestLength(pData, nSize);
    if (nLength > 0 && nSize >= nLength && RtuCrcHolds(pData, nLength)) {
        objPdu = objBuffer.left(nLength);
        MoveHead(objBuffer, nLength, objFrame);
        return;
    }
    // Anything else is cut where the line falls silent, unless the bytes
    // are more than one frame can hold: then they hold noise, and the frames
    // behind it are found without waiting.
    const bool bOverlong = nSize > MODBUS_MAX_RTU_FRAME_SIZE;
    if (!bBlockEnds && !bOverlong)
        return;
    if (!bOverlong && RtuCrcHolds(pData, nSize)) {
        objPdu = objBuffer;
        MoveHead(objBuffer, nSize, objFrame);
        return;
    }
    // Noise ahead of a frame: the frame starts at the first place where a
    // request of known layout, or the whole rest of the block, passes its CRC.
    // The rest of the block counts only where it begins with a function code
    // a request can carry: the bytes of a request cut short by the silence
    // hold such a run by chance (a read of holding register 2 of unit 1,
    // after its sixth byte, ends in one of function code 0), and the request
    // would be lost for it.
    for (int nAt = 1; nAt + 4 <= nSize; ++nAt) {
        const int nRest = nSize - nAt;
        const int nLengthAt = GetRtuRequestLength(pData + nAt, nRest);
        const quint8 nFuncAt = quint8(pData[nAt + 1]);
        const bool bFrameAt = (nLengthAt > 0 && nLengthAt <= nRest && RtuCrcHolds(pData + nAt, nLengthAt))
                              || (bBlockEnds && nFuncAt != 0 && nFuncAt < 0x80 && nRest <= MODBUS_MAX_RTU_FRAME_SIZE
                                  && RtuCrcHolds(pData + nAt, nRest));
        if (bFrameAt) {
            MoveHead(objBuffer, nAt, objFrame);
            return;
        }
    }
    if (bOverlong) {
        // What could still be the start of a frame stays.
        MoveHead(objBuffer, nSize - (MODBUS_MAX_RTU_FRAME_SIZE - 1), objFrame);
        return;
    }
    // A request whose layout asks for more bytes waits for them past the
    // silence: USB adapters hand a frame over in bursts further apart than
    // that. The stale-byte flush bounds the wait.
    if (nLength == 0 || nLength > nSize)
        return;
    // The block is one frame that failed its check; too short, it is noise.
    MoveHead(objBuffer, nSize, objFrame);
    if (nSize >= 4)
        objPdu = objFrame;
}

RTU_SILENCES_S CPortModbus::RtuTiming()
{
    constexpr qint64 JUNK_SILENCE_US = 2000;
    RTU_SILENCES_S stTiming;
    stTiming.nFrameGapUs = JUNK_SILENCE_US;
    return stTiming;
}

bool CPortModbus::HasLineTiming()
{
    return RtuTiming().nCharGapUs > 0;
}

int CPortModbus::FrameGapMs()
{
    return int(std::max<qint64>(1, (RtuTiming().nFrameGapUs + 999) / 1000));
}

void CPortModbus::BeginLineRead(qint64 nBytes, qint64 nSeenNs)
{
    if (!objRecvBuffer.isEmpty()) {
        // The silence before these bytes: the time since the last ones, less
        // what these took on the line (bytes read together came back to back).
        const RTU_SILENCES_S stTiming = RtuTiming();
        const qint64 nSilenceNs = nSeenNs - nLastArrivalNs - nBytes * stTiming.nCharUs * 1000;
        if (nSilenceNs > stTiming.nFrameGapUs * 1000) {
            // The frame before ended; its timer has not run yet.
            stPeer.nSilenceFromNs = 0;
            bLineSilent = true;
            ProcRecvBuffer();
            bLineSilent = false;
        }
    }
    if (objRecvBuffer.isEmpty()) {
        bBlockBroken = false;
        bAfterCharGap = false;
        vecCharGaps.clear();
        vecBlockReads.clear();
    }
    vecBlockReads.append({objRecvBuffer.size(), int(nBytes), nSeenNs});
    nLastArrivalNs = nSeenNs;
}

void CPortModbus::FindCharGaps()
{
    const QVector<LINE_READ_S> vecReads = std::move(vecBlockReads);
    vecBlockReads.clear();
    if (vecReads.size() < 2)
        return;
    // A read is seen when its bytes came, or later (the system handed them
    // over late), never sooner; and a byte comes a character time after the
    // one before it at the soonest. So a read seen late is known to have
    // come no later than the next one allows: each read's last byte came by
    // the soonest of its own moment and what the reads after it leave.
    const RTU_SILENCES_S stTiming = RtuTiming();
    const qint64 nCharNs = stTiming.nCharUs * 1000;
    QVector<qint64> vecLastByteNs(vecReads.size());
    qint64 nBound = std::numeric_limits<qint64>::max();
    for (int i = vecReads.size() - 1; i >= 0; --i) {
        vecLastByteNs[i] = std::min(vecReads.at(i).nSeenNs, nBound);
        nBound = vecLastByteNs.at(i) - vecReads.at(i).nBytes * nCharNs;
    }
    for (int i = 1; i < vecReads.size(); ++i) {
        const qint64 nSilenceNs = vecLastByteNs.at(i) - vecLastByteNs.at(i - 1) - vecReads.at(i).nBytes * nCharNs;
        if (nSilenceNs > stTiming.nCharGapUs * 1000)
            vecCharGaps.append(vecReads.at(i).nPos);
    }
}

void CPortModbus::EndLineRead()
{
    if (objRecvBuffer.isEmpty())
        return;
    // From when the bytes came, not from now: bytes taken late are cut no later.
    stPeer.nSilenceFromNs = nLastArrivalNs;
    ArmSilenceTimer(std::max(0, SilenceDueInMs()));
}

bool CPortModbus::HasUnreadInput()
{
    return false;
}

void CPortModbus::ArmSilenceTimer(int nMs)
{
    if (!pSilenceTimer) {
        pSilenceTimer = new QTimer(this);
        pSilenceTimer->setSingleShot(true);
        pSilenceTimer->setTimerType(Qt::PreciseTimer);
        connect(pSilenceTimer, &QTimer::timeout, this, &CPortModbus::OnLineSilence);
    }
    // Never put off: bytes of one peer must not delay another peer's cut.
    if (!pSilenceTimer->isActive() || pSilenceTimer->remainingTime() > nMs)
        pSilenceTimer->start(nMs);
}

int CPortModbus::SilenceDueInMs()
{
    if (stPeer.nSilenceFromNs == 0)
        return -1;
    constexpr qint64 NS_PER_MS = 1000 * 1000;
    const qint64 nLeftNs = stPeer.nSilenceFromNs + RtuTiming().nFrameGapUs * 1000 - NowNs();
    return nLeftNs <= 0 ? 0 : int((nLeftNs + NS_PER_MS - 1) / NS_PER_MS);
}

void CPortModbus::OnLineSilence()
{
    const int nDueMs = SilenceDueInMs();
    if (nDueMs > 0)
        ArmSilenceTimer(nDueMs);
    else if (nDueMs == 0)
        CutAtSilence();
}

void CPortModbus::CutAtSilence()
{
    // Reading held back by the flow control parses again when it goes on.
    // A master waits for the line's silence only on a line with timing.
    if (bStopped || (nWorkMode != PORT_WORK_SLAVE && !(nWorkMode == PORT_WORK_MASTER && HasLineTiming()))
        || GetTransMode() != TRANS_MODE_RTU || IsReadPaused()) {
        stPeer.nSilenceFromNs = 0;
        return;
    }
    // Bytes the port has not read yet mean the line was not silent: the
    // timer runs again once they have been read (their read tells the gap).
    if (HasUnreadInput()) {
        if (!HasLineTiming())
            stPeer.nSilenceFromNs = NowNs();
        ArmSilenceTimer(FrameGapMs());
        return;
    }
    stPeer.nSilenceFromNs = 0;
    bLineSilent = true;
    ProcRecvBuffer();
    bLineSilent = false;
}

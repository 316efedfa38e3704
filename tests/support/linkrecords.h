#pragma once

// Requests and answers as the device objects hand them to a port, for tests
// and benchmarks that drive ports without devices: a reply awaited, the CRC's
// low byte first (the devices' default).

#include "comm/runtimerecords.h"

inline LINK_SEND_DATA_S UnitRequest(quint16 nSN, quint8 nFuncCode, const QByteArray &objData, quint32 nTimeout,
                                    quint16 nUnit = 1)
{
    LINK_SEND_DATA_S stData;
    stData.nSN = nSN;
    stData.nAddr = nUnit;
    stData.nFuncCode = nFuncCode;
    stData.bNeedResp = 1;
    stData.nCRCByteOrder = 1;
    stData.nTimeout = nTimeout;
    stData.objData = objData;
    return stData;
}

// A slave's answer to a received request, data still to be filled in.
inline LINK_SEND_DATA_S AnswerTo(const LINK_RECV_DATA_S &stRequest)
{
    LINK_SEND_DATA_S stAnswer;
    stAnswer.nSN = stRequest.nSN;
    stAnswer.nAddr = stRequest.nAddr;
    stAnswer.nFuncCode = stRequest.nFuncCode;
    stAnswer.nLinkID = stRequest.nLinkID;
    stAnswer.nCRCByteOrder = 1;
    return stAnswer;
}

// The big-endian 16-bit field of request or reply data at nPos.
inline quint16 Field16(const QByteArray &objData, int nPos)
{
    return quint16(quint8(objData.at(nPos)) << 8 | quint8(objData.at(nPos + 1)));
}

// libFuzzer target for the Modbus frame parsers of the ports: master reply
// extraction and slave request cutting in every framing, fed in reads of
// any size. Beyond crashes it checks that the receive buffer stays within
// its cap, and that in slave work every byte is accounted for (reported in
// a frame or still buffered).
//
// Input: byte 0 picks the port (bit 0 slave work, bits 1-2 framing, bit 3
// lower-case ASCII, bits 4-7 the master's request), byte 1 the read size
// (bits 0-5) and whether the line falls silent after each read (bit 6),
// the rest is what arrives on the line.

#include "support/memoryport.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

LINK_SEND_DATA_S MasterRequest(int nPick)
{
    static const struct
    {
        quint8 nFuncCode;
        const char *szData;
    } s_objRequests[] = {
        {1, "0000000A"}, {2, "00000011"}, {3, "00000001"}, {3, "0000007D"},
        {4, "00100002"}, {5, "0003FF00"}, {6, "00011234"}, {15, "0005000A02CD01"},
        {16, "000A0002040001000200"},
    };
    const auto &stPick = s_objRequests[nPick % (sizeof(s_objRequests) / sizeof(s_objRequests[0]))];
    LINK_SEND_DATA_S stData;
    stData.nSN = quint16(nPick);
    stData.nAddr = 1;
    stData.nFuncCode = stPick.nFuncCode;
    stData.bNeedResp = 1;
    stData.nCRCByteOrder = 1;
    stData.nTimeout = 60000;
    stData.objData = QByteArray::fromHex(stPick.szData);
    return stData;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *pArgc, char ***pArgv)
{
    static QCoreApplication s_objApp(*pArgc, *pArgv);
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 2)
        return 0;
    const quint16 nWorkMode = (pData[0] & 1) ? PORT_WORK_SLAVE : PORT_WORK_MASTER;
    const quint16 nTransMode = (pData[0] >> 1) & 3;
    const quint16 nCharType = (pData[0] >> 3) & 1;
    const int nPick = pData[0] >> 4;
    const size_t nReadSize = size_t(pData[1] % 64) + 1;
    const bool bSilences = (pData[1] & 0x40) != 0;

    MemoryPort objPort(nWorkMode, nTransMode, nCharType);
    size_t nReported = 0;
    QObject::connect(&objPort, &CPortBase::siRecvDataRaw,
                     [&nReported](const QString &, quint16, LINK_PROC_ERR_EN enType, qint64, const QByteArray &objBytes) {
                         if (enType != LINK_SEND_OK && enType != LINK_SEND_FAILED)
                             nReported += size_t(objBytes.size());
                     });
    objPort.StartWork();

    size_t nFed = 0;
    for (size_t nPos = 2; nPos < nSize; nPos += nReadSize) {
        if (nWorkMode == PORT_WORK_MASTER && objPort.InFlight() == 0)
            objPort.AddSendData({MasterRequest(nPick + int(nPos))}, false);
        const size_t nLength = std::min(nReadSize, nSize - nPos);
        objPort.Receive(QByteArray(reinterpret_cast<const char *>(pData + nPos), int(nLength)));
        if (bSilences)
            objPort.Silence();
        nFed += nLength;
        if (objPort.RecvBufferSize() > CPortBase::MAX_RECV_BUFFER_SIZE)
            abort();
        if (nWorkMode == PORT_WORK_SLAVE && nReported + size_t(objPort.RecvBufferSize()) != nFed)
            abort();
    }
    return 0;
}

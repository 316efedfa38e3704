#include "device/deviceslave.h"

#include "app/byteorder.h"
#include "app/clock.h"
#include "app/utility.h"
#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"
#include "comm/portmgr.h"
#include "comm/portmodbus.h"
#include "device/deviceregistry.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "device/simulation.h"
#include "model/datastore.h"

#include <algorithm>

namespace {

constexpr qint64 FWD_REQ_LIFETIME_MS = 5000;
constexpr int SINGLE_REQ_DATA_SIZE = 4;     // start address and quantity (or value)
constexpr int MULTI_REQ_HEADER_SIZE = 5;    // start, quantity and byte count
constexpr quint16 COIL_ON = 0xFF00;
constexpr quint16 COIL_OFF = 0x0000;
constexpr quint8 EXCEPTION_FLAG = 0x80;

// Big-endian 16-bit field of request data at the offset.
quint16 RequestField(const QByteArray &objData, int nOffset)
{
    return BytesToUShort(objData.mid(nOffset, 2), 0);
}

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
    const int nOffset = 1 + 2 * nItem;
    if (objValue.size() != 2 * nSize || nOffset + objValue.size() > objAnswer.size())
        return false;
    for (int k = 0; k < objValue.size(); ++k)
        objAnswer[nOffset + k] = char(quint8(objAnswer.at(nOffset + k)) | quint8(objValue.at(k)));
    return true;
}

} // namespace

CDeviceSlave::CDeviceSlave(quint32 nDeviceID)
    : CDeviceBase(nDeviceID)
{
}

QString CDeviceSlave::WriteData(const DTL_DATA_VALUE &objValues)
{
    if (objValues.isEmpty())
        return QLatin1String(RESULT_WRITE_DATA_ERR);
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    for (const DATA_VALUE_S &stValue : objValues)
        pStore->SetValue(nDeviceID, stValue.nDataID, stValue.strValue);
    return QLatin1String(RESULT_OK);
}

void CDeviceSlave::ProcForwardResp(quint16 nSN, const QByteArray &objResp)
{
    if (objResp.isEmpty())
        return;
    for (const SLAVE_FWD_REQ_S &stFwd : qAsConst(objFwdReqList)) {
        if (stFwd.nFwdSN != nSN)
            continue;
        const quint8 nRespCode = quint8(objResp.at(0));
        if (nRespCode == stFwd.nFuncCode)
            SendReply(stFwd.strPortName, stFwd, objResp.mid(1), 0, false);
        else if (nRespCode == quint8(stFwd.nFuncCode | EXCEPTION_FLAG) && objResp.size() > 1)
            SendReply(stFwd.strPortName, stFwd, objResp.mid(1), 0, true);
        else
            // A time-out or a failed send at the far side carries no answer of
            // its own; the requester learns that the target did not respond.
            SendException(stFwd.strPortName, stFwd, EXC_GATEWAY_NO_RESPONSE);
        return;
    }
}

void CDeviceSlave::ProcCtrlCMD(int nCmdType)
{
    if (!IsStopOrResumeCmd(nCmdType))
        CDeviceBase::ProcCtrlCMD(nCmdType);
}

void CDeviceSlave::CycleProc()
{
    for (int i = objFwdReqList.size() - 1; i >= 0; --i) {
        const QElapsedTimer &objTimer = objFwdReqList.at(i).objTimer;
        if (!objTimer.isValid() || objTimer.elapsed() > FWD_REQ_LIFETIME_MS)
            objFwdReqList.removeAt(i);
    }
}

bool CDeviceSlave::IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData)
{
    if (!stDevicePara.PORTS.contains(strPortName))
        return false;
    if (stData.nAddr != stDevicePara.BCast1 && stData.nAddr != stDevicePara.BCast2
        && stData.nAddr != stDevicePara.Addr)
        return false;
    if (stData.enResult != LINK_RECV_OK) {
        SetState(DEV_STATE_REPLY_FAILED);
        return false;
    }
    SetState(DEV_STATE_REPLY_OK);
    if (stDevicePara.BindMode == 1) {
        Forward(strPortName, stData);
        return true;
    }
    switch (stData.nFuncCode) {
    case 1:
    case 2:
        AnswerReadBits(strPortName, stData);
        break;
    case 3:
    case 4:
        AnswerReadRegs(strPortName, stData);
        break;
    case 5:
        AnswerWriteCoil(strPortName, stData);
        break;
    case 6:
        AnswerWriteReg(strPortName, stData);
        break;
    case 15:
        AnswerWriteCoils(strPortName, stData);
        break;
    case 16:
        AnswerWriteRegs(strPortName, stData);
        break;
    default:
        SendException(strPortName, stData, EXC_ILLEGAL_FUNCTION);
        return false;
    }
    return true;
}

QList<SLAVE_DATA_ITEM_S> CDeviceSlave::GetRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount)
{
    QList<SLAVE_DATA_ITEM_S> lstItems;
    const QList<DEVICE_DATA_PARA_S> lstOwn = GetDeviceDataCfgsInRange(nDeviceID, nBlock, nStartAddr, nCount);
    for (const DEVICE_DATA_PARA_S &stDataCfg : lstOwn)
        lstItems.append({nDeviceID, stDataCfg});
    if (stDevicePara.BindMode != 2)
        return lstItems;
    const quint32 nBoundID = stDevicePara.BindDeviceID;
    const QList<DEVICE_DATA_PARA_S> lstBound = GetDeviceDataCfgsInRange(nBoundID, nBlock, nStartAddr, nCount);
    for (const DEVICE_DATA_PARA_S &stBound : lstBound) {
        const quint32 nBoundEnd = quint32(stBound.Addr) + stBound.Size;
        const bool bOverlaps = std::any_of(lstOwn.cbegin(), lstOwn.cend(), [&](const DEVICE_DATA_PARA_S &stOwn) {
            return stOwn.Addr < nBoundEnd && stBound.Addr < quint32(stOwn.Addr) + stOwn.Size;
        });
        if (!bOverlaps)
            lstItems.append({nBoundID, stBound});
    }
    return lstItems;
}

QString CDeviceSlave::GetSlaveValueText(quint32 nDataID)
{
    DEVICE_DATA_PARA_S stDataCfg;
    if (!GetDeviceDataCfg(nDeviceID, nDataID, stDataCfg))
        return QString();
    if (stDataCfg.VALUE.Stategy != SIMUL_FIXED)
        return CalcSimulValue(nDeviceID, stDataCfg, SimulMoment(stDataCfg.VALUE.TimeBngrWay));

    QString strValue = CRealValueStore::GetInstance()->GetValue(nDeviceID, nDataID);
    if (strValue.isEmpty())
        strValue = stDataCfg.VALUE.Coef_a;
    if (stDataCfg.ShowType != SHOW_TYPE_ENUM)
        return strValue;
    for (const DATA_ENUM_ITEM_S &stItem : qAsConst(stDataCfg.ENUMS)) {
        if (stItem.Name == strValue)
            return strValue;
    }
    return stDataCfg.ENUMS.isEmpty() ? QString() : stDataCfg.ENUMS.first().Name;
}

quint32 CDeviceSlave::GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems)
{
    quint32 nMax = 0;
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems)
        nMax = qMax(nMax, stItem.stDataCfg.IntervalTime);
    return nMax;
}

void CDeviceSlave::AnswerReadBits(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    AnswerRead(strPortName, stReq, true);
}

void CDeviceSlave::AnswerReadRegs(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    AnswerRead(strPortName, stReq, false);
}

void CDeviceSlave::AnswerWriteCoil(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return;
    const QList<SLAVE_DATA_ITEM_S> lstItems = RequestItems(strPortName, stReq, DATA_BLOCK_COILS, 1);
    if (lstItems.isEmpty())
        return;
    const quint16 nValue = RequestField(stReq.objData, 2);
    if (nValue != COIL_ON && nValue != COIL_OFF) {
        SendException(strPortName, stReq, EXC_ILLEGAL_VALUE);
        return;
    }
    SendReply(strPortName, stReq, stReq.objData, GetMaxIntervalTime(lstItems), false);
    REPORT_S stReport;
    const quint8 nBit = nValue == COIL_ON ? 1 : 0;
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
        const QString strValue = data_convt::ConvertDataFromPrtcBIT(stItem.stDataCfg, nBit);
        TakeWrittenValue(stItem, strValue, stReq.nTime, strValue.toUInt(), stReport);
    }
    PublishValues(stReport.lstValues, stReport.lstCurve);
}

void CDeviceSlave::AnswerWriteReg(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return;
    const QList<SLAVE_DATA_ITEM_S> lstItems = RequestItems(strPortName, stReq, DATA_BLOCK_HOLDING_REGS, 1);
    if (lstItems.isEmpty())
        return;
    SendReply(strPortName, stReq, stReq.objData, GetMaxIntervalTime(lstItems), false);
    REPORT_S stReport;
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems)
        TakeWrittenRegs(stItem, stReq.objData.mid(2, 2), stReq.nTime, stReport);
    PublishValues(stReport.lstValues, stReport.lstCurve);
}

void CDeviceSlave::AnswerWriteCoils(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    const QList<SLAVE_DATA_ITEM_S> lstItems = MultiWriteItems(strPortName, stReq, true);
    if (lstItems.isEmpty())
        return;
    SendReply(strPortName, stReq, stReq.objData.left(SINGLE_REQ_DATA_SIZE), GetMaxIntervalTime(lstItems), false);
    REPORT_S stReport;
    const quint16 nStart = StartAddress(stReq.objData);
    const QByteArray objBits = stReq.objData.mid(MULTI_REQ_HEADER_SIZE);
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
        const quint8 nBit = BitOf(objBits, stItem.stDataCfg.Addr - nStart, stDevicePara.BlockBitOder);
        TakeWrittenValue(stItem, data_convt::ConvertDataFromPrtcBIT(stItem.stDataCfg, nBit), stReq.nTime, nBit,
                         stReport);
    }
    PublishValues(stReport.lstValues, stReport.lstCurve);
}

void CDeviceSlave::AnswerWriteRegs(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    const QList<SLAVE_DATA_ITEM_S> lstItems = MultiWriteItems(strPortName, stReq, false);
    if (lstItems.isEmpty())
        return;
    SendReply(strPortName, stReq, stReq.objData.left(SINGLE_REQ_DATA_SIZE), GetMaxIntervalTime(lstItems), false);
    REPORT_S stReport;
    const quint16 nStart = StartAddress(stReq.objData);
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
        const int nOffset = MULTI_REQ_HEADER_SIZE + 2 * (stItem.stDataCfg.Addr - nStart);
        TakeWrittenRegs(stItem, stReq.objData.mid(nOffset, 2 * stItem.stDataCfg.Size), stReq.nTime, stReport);
    }
    PublishValues(stReport.lstValues, stReport.lstCurve);
}

void CDeviceSlave::SendReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                             quint32 nDelayMs, bool bException)
{
    if (stReq.nAddr != stDevicePara.Addr)
        return;
    // Serial framings have no answer to a broadcast; Modbus TCP answers its
    // own unit even when that unit is also a broadcast unit.
    const quint16 nTransMode = GetPortTransMode(strPortName);
    const bool bMbap = nTransMode == TRANS_MODE_MBAP || nTransMode == TRANS_MODE_MBAP_ASYNC;
    if (!bMbap && (stReq.nAddr == stDevicePara.BCast1 || stReq.nAddr == stDevicePara.BCast2))
        return;

    LINK_SEND_DATA_S stAnswer;
    stAnswer.nSN = stReq.nSN;
    stAnswer.nAddr = stReq.nAddr;
    stAnswer.nFuncCode = bException ? quint8(stReq.nFuncCode + EXCEPTION_FLAG) : stReq.nFuncCode;
    stAnswer.bNeedResp = 0;
    stAnswer.nIntervalTime = nDelayMs;
    stAnswer.nResendCount = 0;
    stAnswer.nCRCByteOrder = stDevicePara.CRCByteOder;
    stAnswer.nTimeout = 0;
    stAnswer.objData = objData;
    CPortLink::Get()->SendData(strPortName, {stAnswer}, false);
}

void CDeviceSlave::SendException(const QString &strPortName, const LINK_RECV_DATA_S &stReq, quint8 nCode)
{
    SendReply(strPortName, stReq, QByteArray(1, char(nCode)), 0, true);
}

void CDeviceSlave::Forward(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    CDeviceBase *pBound = FindDeviceObj(stDevicePara.BindDeviceID);
    if (!pBound)
        return;
    quint16 nFwdSN = 0;
    if (!pBound->SendRawRequest(nDeviceID, char(stReq.nFuncCode) + stReq.objData, nFwdSN)) {
        SendException(strPortName, stReq, EXC_SERVER_FAILURE);
        return;
    }
    SLAVE_FWD_REQ_S stFwd;
    static_cast<LINK_RECV_DATA_S &>(stFwd) = stReq;
    stFwd.strPortName = strPortName;
    stFwd.nFwdSN = nFwdSN;
    stFwd.objTimer.start();
    objFwdReqList.append(stFwd);
}

quint16 CDeviceSlave::StartAddress(const QByteArray &objReqData) const
{
    return quint16(RequestField(objReqData, 0) - quint16(stDevicePara.AddrOffset));
}

void CDeviceSlave::AnswerRead(const QString &strPortName, const LINK_RECV_DATA_S &stReq, bool bBits)
{
    if (stReq.objData.size() != SINGLE_REQ_DATA_SIZE)
        return;
    const quint16 nQuantity = RequestField(stReq.objData, 2);
    if (nQuantity == 0 || nQuantity > GetFuncCodeMaxQuantity(stReq.nFuncCode)) {
        SendException(strPortName, stReq, EXC_ILLEGAL_ADDRESS);
        return;
    }
    const QList<SLAVE_DATA_ITEM_S> lstItems =
        RequestItems(strPortName, stReq, quint16(GetFuncCodeBlock(stReq.nFuncCode)), nQuantity);
    if (lstItems.isEmpty())
        return;

    const quint16 nStart = StartAddress(stReq.objData);
    const int nByteCount = bBits ? BitCountToByteCount(nQuantity) : 2 * nQuantity;
    QByteArray objAnswer(1 + nByteCount, '\0');
    objAnswer[0] = char(nByteCount);
    REPORT_S stReport;
    bool bAnyCounted = false;
    for (const SLAVE_DATA_ITEM_S &stItem : lstItems) {
        const QString strValue = ItemValueText(stItem);
        if (strValue.isEmpty())
            continue;
        const QByteArray objBytes = data_convt::ConvertDataFromStringToNet(stItem.stDataCfg, strValue);
        const int nItem = stItem.stDataCfg.Addr - nStart;
        const bool bCounted = bBits ? PutBit(objAnswer, nItem, objBytes, stDevicePara.BlockBitOder)
                                    : PutRegisters(objAnswer, nItem, objBytes, stItem.stDataCfg.Size);
        if (!bCounted)
            continue;
        bAnyCounted = true;
        if (stItem.nDeviceID != nDeviceID)
            continue;
        const double fCurve =
            bBits ? strValue.toUInt() : data_convt::ConvertShowStringToDouble(stItem.stDataCfg, strValue);
        ReportOwnValue(stItem.stDataCfg, strValue, stReq.nTime, fCurve, stReport);
    }
    if (!bAnyCounted) {
        SendException(strPortName, stReq, EXC_ILLEGAL_VALUE);
        return;
    }
    SendReply(strPortName, stReq, objAnswer, GetMaxIntervalTime(lstItems), false);
    PublishValues(stReport.lstValues, stReport.lstCurve);
}

QList<SLAVE_DATA_ITEM_S> CDeviceSlave::RequestItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                                    quint16 nBlock, quint16 nCount)
{
    const QList<SLAVE_DATA_ITEM_S> lstItems = GetRangeDataItems(nBlock, StartAddress(stReq.objData), nCount);
    if (lstItems.isEmpty())
        SendException(strPortName, stReq, EXC_ILLEGAL_ADDRESS);
    return lstItems;
}

QList<SLAVE_DATA_ITEM_S> CDeviceSlave::MultiWriteItems(const QString &strPortName, const LINK_RECV_DATA_S &stReq,
                                                       bool bBits)
{
    if (stReq.objData.size() <= MULTI_REQ_HEADER_SIZE)
        return {};
    const quint16 nQuantity = RequestField(stReq.objData, 2);
    const int nByteCount = quint8(stReq.objData.at(4));
    const int nExpected = bBits ? int(BitCountToByteCount(nQuantity)) : 2 * int(nQuantity);
    if (stReq.objData.size() != nByteCount + MULTI_REQ_HEADER_SIZE || nByteCount != nExpected) {
        SendException(strPortName, stReq, EXC_ILLEGAL_ADDRESS);
        return {};
    }
    return RequestItems(strPortName, stReq, bBits ? DATA_BLOCK_COILS : DATA_BLOCK_HOLDING_REGS, nQuantity);
}

QString CDeviceSlave::ItemValueText(const SLAVE_DATA_ITEM_S &stItem)
{
    if (stItem.nDeviceID == nDeviceID)
        return GetSlaveValueText(stItem.stDataCfg.ID);
    return CRealValueStore::GetInstance()->GetValue(stItem.nDeviceID, stItem.stDataCfg.ID);
}

void CDeviceSlave::ReportOwnValue(const DEVICE_DATA_PARA_S &stDataCfg, const QString &strValue, qint64 nTime,
                                  double fCurve, REPORT_S &stReport)
{
    AppendRealData(stReport.lstValues, stDataCfg.ID, stDataCfg.nRowIndex, strValue);
    CRealValueStore::GetInstance()->SetValue(nDeviceID, stDataCfg.ID, strValue);
    if (IsCurveSelected(nDeviceID, stDataCfg.ID))
        AppendCrvData(stReport.lstCurve, QString(), stDataCfg.ID, nTime, fCurve);
}

void CDeviceSlave::TakeWrittenValue(const SLAVE_DATA_ITEM_S &stItem, const QString &strValue, qint64 nTime,
                                    double fCurve, REPORT_S &stReport)
{
    if (stItem.nDeviceID == nDeviceID) {
        ReportOwnValue(stItem.stDataCfg, strValue, nTime, fCurve, stReport);
        return;
    }
    if (CDeviceBase *pBound = FindDeviceObj(stItem.nDeviceID))
        pBound->WriteData({{stItem.stDataCfg.ID, strValue}});
}

void CDeviceSlave::TakeWrittenRegs(const SLAVE_DATA_ITEM_S &stItem, const QByteArray &objBytes, qint64 nTime,
                                   REPORT_S &stReport)
{
    const QString strValue = data_convt::ConvertDataFromNetBytes(stItem.stDataCfg, objBytes);
    TakeWrittenValue(stItem, strValue, nTime, data_convt::ConvertShowStringToDouble(stItem.stDataCfg, strValue),
                     stReport);
}

qint64 CDeviceSlave::SimulMoment(quint16 nTimeBngrWay) const
{
    switch (nTimeBngrWay) {
    case 0:
        return GetAppRunMSecs();
    case 1:
        return CurrentDateTime().toMSecsSinceEpoch() - GetStartTime();
    case 2:
        return CurrentDateTime().toMSecsSinceEpoch() - GetTodayStartMSecs();
    default:
        return 0;
    }
}

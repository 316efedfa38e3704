#include "device/devicemaster.h"

#include "app/byteorder.h"
#include "app/condensedlog.h"
#include "app/msgtable.h"
#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"
#include "device/deviceregistry.h"
#include "device/masterreqplanner.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"

#include <algorithm>
#include <cstring>

namespace {

enum : int {
    MSG_DEVICE_NOT_RUNNING = 319,
    MSG_BROADCAST_NO_READ = 320,
    MSG_PARAMETERS_EXCEPTION = 321,
    MSG_WRITE_FAILED = 322,
    MSG_READ_REFUSED = 1389,
    // The names of the Modbus exceptions 1 to 4, in their order.
    MSG_FIRST_EXCEPTION = 1380,
};
constexpr int NAMED_EXCEPTIONS = 4;

enum : quint16 {
    BATCH_READ_NONE = 0,
    BATCH_READ_ONCE = 1,
    BATCH_READ_CYCLE = 2,
};

// Raw requests of a simulated slave wait this long for the real device.
constexpr quint32 FORWARD_TIMEOUT_MS = 2000;
// Cyclic requests kept queued at the port when rounds follow without pause.
constexpr int PIPELINE_REQUESTS = 16;

// Exception codes with which a device refuses a read of addresses it lacks.
constexpr quint8 EXC_ILLEGAL_ADDRESS = 0x02;
constexpr quint8 EXC_ILLEGAL_VALUE = 0x03;

bool IsRead(const MASTER_REQ_DATA_S &stReq)
{
    return stReq.nReqKind == REQ_KIND_READ_ONCE || stReq.nReqKind == REQ_KIND_READ_CYCLIC;
}

// What a refused read is remembered by: its function code, start and quantity as sent.
QByteArray BlockKey(const MASTER_REQ_DATA_S &stReq)
{
    return QByteArray(1, char(stReq.nFuncCode)) + stReq.objData;
}

CCondensedLog &MasterLog()
{
    static CCondensedLog s_objLog(QStringLiteral("Master"));
    return s_objLog;
}

bool IsCyclicOrRepeated(const MASTER_REQ_DATA_S &stReq)
{
    return stReq.nReqKind == REQ_KIND_READ_CYCLIC || stReq.nReqKind == REQ_KIND_CMD_REPEAT;
}

QList<LINK_SEND_DATA_S> LinkRecords(const QList<MASTER_REQ_DATA_S> &lstReqs)
{
    QList<LINK_SEND_DATA_S> lstSend;
    lstSend.reserve(lstReqs.size());
    for (const MASTER_REQ_DATA_S &stReq : lstReqs)
        lstSend.append(stReq);
    return lstSend;
}

// The device's data points in configuration order, only those read
// cyclically when bCyclicOnly.
QList<quint32> DataIDsOf(quint32 nDeviceID, bool bCyclicOnly)
{
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(nDeviceID, lstDataCfgs);
    QList<quint32> lstDataIDs;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs)) {
        if (!bCyclicOnly || stData.IsBRead != 0)
            lstDataIDs.append(stData.ID);
    }
    return lstDataIDs;
}

} // namespace

CDeviceMaster::CDeviceMaster(quint32 nDeviceID)
    : CDeviceBase(nDeviceID)
{
    // Registered on a channel that was already up: no change of the channel
    // will tell this device, so it polls after start-up on its own, once the
    // state reports already on their way have been taken.
    if (IsRunning())
        QMetaObject::invokeMethod(this, [this] { StartUpRead(); }, Qt::QueuedConnection);
}

CDeviceMaster::~CDeviceMaster()
{
    DropAllRequests();
}

void CDeviceMaster::Stop()
{
    DropAllRequests();
    CDeviceBase::Stop();
}

QString CDeviceMaster::ReadData(const SFT_LIST_DATA_IDS &objDataIDs)
{
    return SendReadRequests(objDataIDs, REQ_KIND_READ_ONCE, SEND_AT_HEAD);
}

QString CDeviceMaster::SendReadRequests(const QList<quint32> &lstDataIDs, int nReqKind, int nPlace)
{
    if (!IsRunning() || !HasChannel())
        return GetMsgText(MSG_DEVICE_NOT_RUNNING);
    if (stDevicePara.IsBCDevice != 0)
        return GetMsgText(MSG_BROADCAST_NO_READ);
    return SendPlanned(Planner().BuildReadReqs(lstDataIDs), nReqKind, nPlace);
}

void CDeviceMaster::StartCycleRead()
{
    StopCycleRead();
    if (!IsRunning())
        return;
    const QList<quint32> lstDataIDs = DataIDsOf(nDeviceID, true);
    if (lstDataIDs.isEmpty()
        || SendReadRequests(lstDataIDs, REQ_KIND_READ_CYCLIC, SEND_AT_TAIL) != QLatin1String(RESULT_OK))
        return;
    bCycleRead = true;
    // Without a pause between rounds further copies of the round follow the
    // first, PIPELINE_REQUESTS requests at least and two copies at least:
    // the port then finds the next requests queued when results come in,
    // and may hand several results over at once, instead of waiting for
    // this thread to send each again. The requests still go out in the
    // order of the round.
    if (stDevicePara.p_invl != 0)
        return;
    const int nRound = int(std::count_if(objReqList.cbegin(), objReqList.cend(), [](const MASTER_REQ_DATA_S &stReq) {
        return stReq.nReqKind == REQ_KIND_READ_CYCLIC;
    }));
    const int nCopies = std::max(2, (PIPELINE_REQUESTS + nRound - 1) / std::max(1, nRound));
    const int nFirst = objReqList.size() - nRound;
    for (int i = 1; i < nCopies; ++i) {
        const int nCopyFirst = objReqList.size();
        SendReadRequests(lstDataIDs, REQ_KIND_READ_CYCLIC, SEND_AT_TAIL);
        // A copy shares what its request of the round decoded: they read the same.
        for (int j = 0; j < nRound && nCopyFirst + j < objReqList.size(); ++j)
            objReqList[nCopyFirst + j].pDecoded = objReqList.at(nFirst + j).pDecoded;
    }
}

void CDeviceMaster::ReadAllOnce()
{
    if (!IsRunning())
        return;
    const QList<quint32> lstDataIDs = DataIDsOf(nDeviceID, false);
    if (!lstDataIDs.isEmpty())
        SendReadRequests(lstDataIDs, REQ_KIND_READ_ONCE, SEND_AT_TAIL);
}

void CDeviceMaster::StopCycleRead()
{
    if (!HasChannel())
        return;
    RemoveRequests([](const MASTER_REQ_DATA_S &stReq) { return stReq.nReqKind == REQ_KIND_READ_CYCLIC; }, true);
    bCycleRead = false;
    bRoundWait = false;
    if (GetState() == DEV_STATE_CYCLIC_OK)
        SetState(DEV_STATE_RUNNING);
}

void CDeviceMaster::CycleProc()
{
    if (bRoundWait && objRoundTimer.isValid() && objRoundTimer.elapsed() > qint64(stDevicePara.p_invl) * 1000) {
        bRoundWait = false;
        ResendCycleRound();
    }
    FlushBatchWrites();
}

void CDeviceMaster::UpdateAttr()
{
    ForgetRefusedBlocks();
    CDeviceBase::UpdateAttr();
    if (bCycleRead)
        StartCycleRead();
}

void CDeviceMaster::slChannlStateChanged(const QString &strPortName, quint16 nState, qint64 nTime)
{
    // Only the first channel carries the master's requests.
    if (lstRegPorts.isEmpty() || !HasChannel() || strPortName != stDevicePara.PORTS.first())
        return;
    const quint16 nOldState = GetState();
    CDeviceBase::slChannlStateChanged(strPortName, nState, nTime);
    if (!IsRunning()) {
        RemoveRequests([](const MASTER_REQ_DATA_S &stReq) { return !IsCyclicOrRepeated(stReq); }, false);
        // A device reached again may have been changed meanwhile: the blocks
        // it refused are asked whole once more.
        bReplanOnReturn = bReplanOnReturn || !setRefusedBlocks.isEmpty();
        setRefusedBlocks.clear();
        return;
    }
    if (IsRunState(nOldState) || !objReqList.isEmpty()) {
        // Polling and repeated commands resume; the port dropped what it held.
        const bool bReplan = bReplanOnReturn && bCycleRead;
        bReplanOnReturn = false;
        QList<int> lstIndexes;
        for (int i = 0; i < objReqList.size(); ++i) {
            const MASTER_REQ_DATA_S &stReq = objReqList.at(i);
            if (IsCyclicOrRepeated(stReq) && !(bReplan && stReq.nReqKind == REQ_KIND_READ_CYCLIC))
                lstIndexes.append(i);
        }
        Resend(lstIndexes);
        if (bReplan)
            StartCycleRead();
        return;
    }
    StartUpRead();
}

void CDeviceMaster::StartUpRead()
{
    if (!IsRunning() || !objReqList.isEmpty())
        return;
    switch (stDevicePara.BathReadMode) {
    case BATCH_READ_ONCE:
        ReadAllOnce();
        break;
    case BATCH_READ_CYCLE:
        StartCycleRead();
        break;
    default:
        break;
    }
}

void CDeviceMaster::OnRequestDone(quint16 nSN)
{
    if (lstRegPorts.isEmpty() || !HasChannel())
        return;
    const int nIndex = FindRequest(nSN);
    if (nIndex < 0)
        return;
    MASTER_REQ_DATA_S &stReq = objReqList[nIndex];
    switch (stReq.nReqKind) {
    case REQ_KIND_READ_CYCLIC: {
        if (stDevicePara.p_invl == 0) {
            ResendRequest(nIndex);
            return;
        }
        stReq.bAnswered = true;
        CheckRoundDone();
        return;
    }
    case REQ_KIND_CMD_REPEAT:
        ResendRequest(nIndex);
        return;
    default:
        objReqList.removeAt(nIndex);
        return;
    }
}

void CDeviceMaster::CheckRoundDone()
{
    if (bRoundWait || stDevicePara.p_invl == 0)
        return;
    bool bSeen = false;
    for (const MASTER_REQ_DATA_S &stOther : qAsConst(objReqList)) {
        if (stOther.nReqKind != REQ_KIND_READ_CYCLIC)
            continue;
        if (!stOther.bAnswered)
            return;
        bSeen = true;
    }
    if (bSeen) {
        bRoundWait = true;
        objRoundTimer.restart();
    }
}

void CDeviceMaster::ResendCycleRound()
{
    if (!IsRunning())
        return;
    QList<int> lstIndexes;
    for (int i = 0; i < objReqList.size(); ++i) {
        if (objReqList.at(i).nReqKind == REQ_KIND_READ_CYCLIC)
            lstIndexes.append(i);
    }
    Resend(lstIndexes);
}

void CDeviceMaster::ResendRequest(int nIndex)
{
    if (IsRunning())
        Resend({nIndex});
}

bool CDeviceMaster::IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData)
{
    if (!CDeviceBase::IsMyFrame(strPortName, stData))
        return false;
    const int nIndex = FindRequest(stData.nSN);
    if (nIndex < 0)
        return false; // its request was dropped meanwhile
    // A copy: the signals below may reach code that changes the pending list.
    const MASTER_REQ_DATA_S stReq = objReqList.at(nIndex);
    const bool bGood = stData.enResult == LINK_RECV_OK;
    SetState(bGood ? (bCycleRead ? DEV_STATE_CYCLIC_OK : DEV_STATE_REPLY_OK) : DEV_STATE_REPLY_FAILED);

    switch (stReq.nReqKind) {
    case REQ_KIND_FORWARDED: {
        const int nNow = FindRequest(stData.nSN);
        if (nNow >= 0)
            objReqList.removeAt(nNow);
        if (CDeviceBase *pSource = FindDeviceObj(stReq.nSrcDeviceID))
            pSource->ProcForwardResp(stData.nSN, QByteArray(1, char(stData.nFuncCode)) + stData.objData);
        return true;
    }
    case REQ_KIND_CMD_ONCE:
    case REQ_KIND_CMD_REPEAT:
        emit siRefreshSelfDeviceData(nDeviceID, stReq.nCmdID, stData.nRespTime);
        OnRequestDone(stData.nSN);
        return true;
    default:
        break;
    }

    if (!bGood) {
        if (stReq.nReqKind == REQ_KIND_WRITE && stReq.objDataCfgs.size() == 1)
            ReportWriteFailure(stData, stReq);
        const quint8 nCode = stData.objData.isEmpty() ? 0 : quint8(stData.objData.at(0));
        const bool bRefused = stData.enResult == LINK_RECV_ERR_REPLY
                              && (nCode == EXC_ILLEGAL_ADDRESS || nCode == EXC_ILLEGAL_VALUE);
        if (bRefused && IsRead(stReq)) {
            if (SplitRefusedRead(stReq, nCode))
                return false;
            // Points the device refuses to be read say so in their rows.
            ReportRefusal(MSG_READ_REFUSED, stData, stReq);
        }
        OnRequestDone(stData.nSN);
        return false;
    }
    switch (stData.nFuncCode) {
    case 1:
    case 2:
    case 3:
    case 4:
        TakeReadReply(stData, stReq);
        break;
    default:
        break; // write echoes carry no values
    }
    OnRequestDone(stData.nSN);
    return true;
}

void CDeviceMaster::TakeReadReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq)
{
    if (stReq.objDataCfgs.isEmpty())
        return;
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    MASTER_DECODED_S stOnce;
    MASTER_DECODED_S &stDecoded = stReq.pDecoded ? *stReq.pDecoded : stOnce;
    if (!stDecoded.bValid || stDecoded.objReply != stData.objData) {
        stDecoded = MASTER_DECODED_S();
        if (stData.nFuncCode == 1 || stData.nFuncCode == 2)
            DecodeBitReply(stData, stReq, stDecoded);
        else
            DecodeRegReply(stData, stReq, stDecoded);
        stDecoded.objReply = stData.objData;
        // A point that cannot be shown logs why at every reply, as before.
        stDecoded.bValid = std::none_of(stDecoded.vecTexts.cbegin(), stDecoded.vecTexts.cend(),
                                        [](const CRealValueStore::TEXT_S &stText) {
                                            return data_convt::IsConversionError(stText.strValue);
                                        });
        stDecoded.nStoreGeneration = pStore->SetValues(nDeviceID, stDecoded.vecTexts);
    } else if (pStore->StoreGeneration() != stDecoded.nStoreGeneration) {
        // The same reply, but a text of the store changed meanwhile (a write,
        // another request of the points): its texts are stored again.
        stDecoded.nStoreGeneration = pStore->SetValues(nDeviceID, stDecoded.vecTexts);
    }
    QList<KV_CRV_DATA_S> lstCurve;
    // Most devices draw no curve: their points are not looked up one by one.
    if (IsAnyCurveDataSelected(nDeviceID)) {
        for (int i = 0; i < stDecoded.vecPoints.size(); ++i) {
            const DEVICE_DATA_PARA_S &stPoint = stReq.objDataCfgs.at(stDecoded.vecPoints.at(i).first);
            if (!IsCurveSelected(nDeviceID, stPoint.ID))
                continue;
            const int nBit = stDecoded.vecPoints.at(i).second;
            AppendCrvData(lstCurve, QString(), stPoint.ID, stData.nTime,
                          nBit >= 0 ? double(nBit)
                                    : data_convt::ConvertShowStringToDouble(stPoint, stDecoded.vecTexts.at(i).strValue));
        }
    }
    PublishValues(stDecoded.lstValues, lstCurve);
}

void CDeviceMaster::DecodeBitReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq,
                                   MASTER_DECODED_S &stDecoded)
{
    const int nStart = stReq.objDataCfgs.first().Addr;
    stDecoded.lstValues.reserve(stReq.objDataCfgs.size());
    for (int nPoint = 0; nPoint < stReq.objDataCfgs.size(); ++nPoint) {
        const DEVICE_DATA_PARA_S &stPoint = stReq.objDataCfgs.at(nPoint);
        const int nItem = stPoint.Addr - nStart;
        const int nByte = nItem / 8 + 1; // byte 0 is the byte count
        if (nItem < 0 || nByte >= stData.objData.size())
            continue;
        const int nBit = stDevicePara.BlockBitOder != 0 ? 7 - nItem % 8 : nItem % 8;
        const quint8 nValue = (quint8(stData.objData.at(nByte)) >> nBit) & 1;
        const QString strValue = data_convt::ConvertDataFromPrtcBIT(stPoint, nValue);
        AppendRealData(stDecoded.lstValues, stPoint.ID, stPoint.nRowIndex, strValue);
        stDecoded.vecTexts.append(CRealValueStore::TEXT_S{stPoint.ID, strValue, QString()});
        stDecoded.vecPoints.append({nPoint, int(nValue)});
    }
}

void CDeviceMaster::DecodeRegReply(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq,
                                   MASTER_DECODED_S &stDecoded)
{
    const int nStart = stReq.objDataCfgs.first().Addr;
    stDecoded.lstValues.reserve(stReq.objDataCfgs.size());
    // One array holds each point's bytes in turn: copying a few bytes costs
    // less than an array made for every point.
    QByteArray objBytes;
    for (int nPoint = 0; nPoint < stReq.objDataCfgs.size(); ++nPoint) {
        const DEVICE_DATA_PARA_S &stPoint = stReq.objDataCfgs.at(nPoint);
        const int nFirst = 2 * (stPoint.Addr - nStart) + 1;
        const int nLength = 2 * stPoint.Size;
        if (nFirst < 1 || stData.objData.size() < nFirst + nLength)
            continue; // a short reply: this point is not in it
        objBytes.resize(nLength);
        std::memcpy(objBytes.data(), stData.objData.constData() + nFirst, size_t(nLength));
        const QString strValue = data_convt::ConvertDataFromNetBytes(stPoint, objBytes);
        // An Enum value without a label is stored as "null" but shown as its number.
        const QString strShown = data_convt::UnlabelledEnumNumber(stPoint, objBytes, strValue);
        AppendRealData(stDecoded.lstValues, stPoint.ID, stPoint.nRowIndex, strShown.isNull() ? strValue : strShown);
        stDecoded.vecTexts.append(CRealValueStore::TEXT_S{stPoint.ID, strValue, strShown});
        stDecoded.vecPoints.append({nPoint, -1});
    }
}

QString CDeviceMaster::WriteData(const DTL_DATA_VALUE &objValues)
{
    if (!IsRunning() || !HasChannel())
        return GetMsgText(MSG_DEVICE_NOT_RUNNING);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (const DATA_VALUE_S &stValue : objValues) {
        DEVICE_DATA_PARA_S stPoint;
        if (!GetDeviceDataCfg(nDeviceID, stValue.nDataID, stPoint) || !IsWritablePoint(stPoint.BLOCK, stPoint.Access))
            return QLatin1String(RESULT_ILLEGAL_DATA);
        lstPoints.append(stPoint);
    }
    // A text that does not read or does not fit the point is refused here,
    // before it is shown as the point's value or sent in any form.
    for (int i = 0; i < objValues.size(); ++i) {
        if (data_convt::ConvertDataFromStringToNet(lstPoints.at(i), objValues.at(i).strValue).isEmpty())
            return GetMsgText(MSG_PARAMETERS_EXCEPTION);
    }
    for (const DATA_VALUE_S &stValue : objValues)
        CRealValueStore::GetInstance()->SetValue(nDeviceID, stValue.nDataID, stValue.strValue);
    if (stDevicePara.btime != 0) {
        BatchWriteData(objValues);
        return QLatin1String(RESULT_OK);
    }
    return SendWriteRequests(objValues);
}

void CDeviceMaster::BatchWriteData(const DTL_DATA_VALUE &objValues)
{
    for (const DATA_VALUE_S &stValue : objValues) {
        auto it = std::find_if(objWriteCache.begin(), objWriteCache.end(),
                               [&stValue](const WRITE_CACHE_DATA_S &stCached) { return stCached.nDataID == stValue.nDataID; });
        if (it != objWriteCache.end()) {
            it->strValue = stValue.strValue;
            continue;
        }
        WRITE_CACHE_DATA_S stCached;
        stCached.nDataID = stValue.nDataID;
        stCached.strValue = stValue.strValue;
        stCached.objTimer.start();
        objWriteCache.append(stCached);
    }
}

void CDeviceMaster::FlushBatchWrites()
{
    if (objWriteCache.isEmpty())
        return;
    DTL_DATA_VALUE objDue;
    const qint64 nBatchMs = stDevicePara.btime;
    for (auto it = objWriteCache.begin(); it != objWriteCache.end();) {
        if (nBatchMs == 0 || !it->objTimer.isValid() || it->objTimer.elapsed() > nBatchMs) {
            objDue.append(DATA_VALUE_S{it->nDataID, it->strValue});
            it = objWriteCache.erase(it);
        } else {
            ++it;
        }
    }
    if (!objDue.isEmpty())
        SendWriteRequests(objDue);
}

QString CDeviceMaster::SendWriteRequests(const DTL_DATA_VALUE &objValues)
{
    // Batched writes fall due on the tick even after the channel went down;
    // a port that is not connected would drop them unanswered.
    if (!IsRunning() || !HasChannel())
        return GetMsgText(MSG_DEVICE_NOT_RUNNING);
    // Writes overtake waiting polls but not each other: of several writes
    // of one point, whoever gave them, the last given is the one that stays.
    return SendPlanned(Planner().BuildWriteReqs(objValues), REQ_KIND_WRITE, SEND_AHEAD_IN_ORDER);
}

void CDeviceMaster::SendDeviceCmds(bool bRepeat)
{
    if (!IsRunning())
        return;
    QList<SELF_CMD_PARA_S> lstCmds;
    GetDeviceSelfCmds(nDeviceID, lstCmds);
    for (const SELF_CMD_PARA_S &stCmd : qAsConst(lstCmds)) {
        const QByteArray objBytes = HexStrToByteArray(stCmd.cmd);
        if (objBytes.isEmpty() || stCmd.sel == 0 || lstRegPorts.isEmpty() || !HasChannel() || !IsRunning())
            continue;
        MASTER_REQ_DATA_S stReq = RawRequest(objBytes);
        stReq.nIntervalTime = stCmd.timedelay;
        stReq.nTimeout = stCmd.timeout;
        stReq.nReqKind = bRepeat ? REQ_KIND_CMD_REPEAT : REQ_KIND_CMD_ONCE;
        stReq.nCmdID = stCmd.ID;
        SendRequests({stReq}, bRepeat ? SEND_AT_TAIL : SEND_AT_HEAD);
    }
}

void CDeviceMaster::StopDeviceCmds()
{
    if (HasChannel())
        RemoveRequests([](const MASTER_REQ_DATA_S &stReq) { return stReq.nReqKind == REQ_KIND_CMD_REPEAT; }, true);
}

void CDeviceMaster::DropAllRequests()
{
    if (HasChannel())
        RemoveRequests([](const MASTER_REQ_DATA_S &) { return true; }, true);
    objReqList.clear();
    objWriteCache.clear();
    bCycleRead = false;
    bRoundWait = false;
}

void CDeviceMaster::WriteCmdValues()
{
    if (!IsRunning())
        return;
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(nDeviceID, lstDataCfgs);
    DTL_DATA_VALUE objValues;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs)) {
        if (IsWritablePoint(stData.BLOCK, stData.Access) && !stData.CmdValue.isEmpty() && stData.CmdValue != QLatin1String("--"))
            objValues.append(DATA_VALUE_S{stData.ID, stData.CmdValue});
    }
    if (!objValues.isEmpty())
        WriteData(objValues);
}

bool CDeviceMaster::SendRawRequest(quint32 nSrcDeviceID, const QByteArray &objRequest, quint16 &nSN)
{
    if (objRequest.isEmpty() || lstRegPorts.isEmpty() || !HasChannel() || !IsRunning())
        return false;
    MASTER_REQ_DATA_S stReq = RawRequest(objRequest);
    stReq.nTimeout = FORWARD_TIMEOUT_MS;
    stReq.nReqKind = REQ_KIND_FORWARDED;
    stReq.nSrcDeviceID = nSrcDeviceID;
    nSN = stReq.nSN;
    // Ahead of the polls, but in the order the requests came: a master that
    // pipelines its requests through the gateway gets its answers in order.
    SendRequests({stReq}, SEND_AHEAD_IN_ORDER);
    return true;
}

void CDeviceMaster::ProcCtrlCMD(int nCmdType)
{
    switch (nCmdType) {
    case CTRL_CMD_DROP_ALL:
        DropAllRequests();
        // Polling has stopped, so the state no longer says it runs.
        if (GetState() == DEV_STATE_CYCLIC_OK)
            SetState(DEV_STATE_RUNNING);
        break;
    case CTRL_CMD_START_CYCLIC:
        StartCycleRead();
        break;
    case CTRL_CMD_READ_ALL_ONCE:
        ReadAllOnce();
        break;
    case CTRL_CMD_WRITE_CMD_VALUES:
        WriteCmdValues();
        break;
    case CTRL_CMD_STOP_CYCLIC:
        StopCycleRead();
        break;
    case CTRL_CMD_USER_CMDS_REPEAT:
        SendDeviceCmds(true);
        break;
    case CTRL_CMD_USER_CMDS_ONCE:
        SendDeviceCmds(false);
        break;
    case CTRL_CMD_STOP_USER_CMDS:
        StopDeviceCmds();
        break;
    case CTRL_CMD_RESUME_CYCLIC:
        if (bCycleRead)
            StartCycleRead();
        break;
    default:
        CDeviceBase::ProcCtrlCMD(nCmdType);
        break;
    }
}

bool CDeviceMaster::IsCycleSelfData()
{
    return std::any_of(objReqList.cbegin(), objReqList.cend(),
                       [](const MASTER_REQ_DATA_S &stReq) { return stReq.nReqKind == REQ_KIND_CMD_REPEAT; });
}

CMasterReqPlanner CDeviceMaster::Planner()
{
    if (lstRegPorts.isEmpty())
        return CMasterReqPlanner(nDeviceID, stDevicePara, {});
    return CMasterReqPlanner(nDeviceID, stDevicePara, [this] { return NextSN(); });
}

MASTER_REQ_DATA_S CDeviceMaster::RawRequest(const QByteArray &objRequest)
{
    MASTER_REQ_DATA_S stReq;
    stReq.nSN = NextSN();
    stReq.nAddr = stDevicePara.Addr;
    stReq.nFuncCode = quint8(objRequest.at(0));
    stReq.objData = objRequest.mid(1);
    stReq.bNeedResp = stDevicePara.IsBCDevice == 0 ? 1 : 0;
    stReq.nCRCByteOrder = stDevicePara.CRCByteOder;
    return stReq;
}

quint16 CDeviceMaster::NextSN()
{
    return CPortLink::Get()->GetNextSN(lstRegPorts.first());
}

int CDeviceMaster::FindRequest(quint16 nSN) const
{
    for (int i = 0; i < objReqList.size(); ++i) {
        if (objReqList.at(i).nSN == nSN)
            return i;
    }
    return -1;
}

void CDeviceMaster::SendRequests(const QList<MASTER_REQ_DATA_S> &lstReqs, int nPlace)
{
    objReqList += lstReqs;
    CPortLink::Get()->SendData(stDevicePara.PORTS.first(), LinkRecords(lstReqs), nPlace);
}

QString CDeviceMaster::SendPlanned(QList<MASTER_REQ_DATA_S> lstReqs, int nReqKind, int nPlace)
{
    if (lstReqs.isEmpty())
        return GetMsgText(MSG_PARAMETERS_EXCEPTION);
    for (MASTER_REQ_DATA_S &stReq : lstReqs)
        stReq.nReqKind = nReqKind;
    if (!setRefusedBlocks.isEmpty() && IsRead(lstReqs.first()))
        lstReqs = SplitAsRefusedBefore(lstReqs);
    for (MASTER_REQ_DATA_S &stReq : lstReqs) {
        if (nReqKind == REQ_KIND_READ_CYCLIC)
            stReq.pDecoded = std::make_shared<MASTER_DECODED_S>();
    }
    SendRequests(lstReqs, nPlace);
    return QLatin1String(RESULT_OK);
}

void CDeviceMaster::Resend(const QList<int> &lstIndexes)
{
    if (lstIndexes.isEmpty() || lstRegPorts.isEmpty() || !HasChannel())
        return;
    // What the port gets is made straight from the pending requests: a poll
    // without pause goes through here at every reply.
    QList<LINK_SEND_DATA_S> lstSend;
    lstSend.reserve(lstIndexes.size());
    for (int nIndex : lstIndexes) {
        MASTER_REQ_DATA_S &stReq = objReqList[nIndex];
        stReq.nSN = NextSN();
        stReq.bAnswered = false;
        lstSend.append(stReq);
    }
    CPortLink::Get()->SendData(stDevicePara.PORTS.first(), lstSend, SEND_AT_TAIL);
}

void CDeviceMaster::RemoveRequests(const std::function<bool(const MASTER_REQ_DATA_S &)> &fnWhich, bool bFromQueue)
{
    CPortLink *pLink = CPortLink::Get();
    for (auto it = objReqList.begin(); it != objReqList.end();) {
        if (!fnWhich(*it)) {
            ++it;
            continue;
        }
        if (bFromQueue)
            pLink->RemoveQueuedData(stDevicePara.PORTS.first(), it->nSN);
        it = objReqList.erase(it);
    }
}

void CDeviceMaster::ReportWriteFailure(const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq)
{
    ReportRefusal(MSG_WRITE_FAILED, stData, stReq);
}

void CDeviceMaster::ReportRefusal(int nMsgID, const LINK_RECV_DATA_S &stData, const MASTER_REQ_DATA_S &stReq)
{
    QString strValue = GetMsgText(nMsgID);
    if (stData.enResult == LINK_RECV_ERR_REPLY) {
        const int nCode = stData.objData.isEmpty() ? 0 : quint8(stData.objData.at(0));
        strValue += QLatin1Char(':') + QString::number(nCode);
        // Why the device refused, as the standard names it.
        if (nCode >= 1 && nCode <= NAMED_EXCEPTIONS)
            strValue += QLatin1Char(' ') + GetMsgText(MSG_FIRST_EXCEPTION + nCode - 1);
    }
    QList<KV_REAL_DATA_S> lstValues;
    for (const DEVICE_DATA_PARA_S &stPoint : stReq.objDataCfgs)
        AppendRealData(lstValues, stPoint.ID, stPoint.nRowIndex, strValue);
    emit siRefreshDeviceData(nDeviceID, lstValues);
}

bool CDeviceMaster::SplitRefusedRead(const MASTER_REQ_DATA_S &stReq, quint8 nCode)
{
    QList<MASTER_REQ_DATA_S> lstParts = Planner().SplitRefusedRead(stReq);
    if (lstParts.isEmpty())
        return false;
    const int nIndex = FindRequest(stReq.nSN);
    if (nIndex < 0)
        return true; // dropped meanwhile
    const QByteArray objKey = BlockKey(stReq);
    if (!setRefusedBlocks.contains(objKey)) {
        setRefusedBlocks.insert(objKey);
        MasterLog().Report(QString::number(nDeviceID), QStringLiteral("refused blocks"),
                           QStringLiteral("Master Block Refused: %1 unit %2 function %3 start %4 quantity %5 "
                                          "(exception %6), read in %7 parts from now on")
                               .arg(stDevicePara.Name)
                               .arg(stReq.nAddr)
                               .arg(stReq.nFuncCode)
                               .arg(BigEndian16(stReq.objData, 0))
                               .arg(BigEndian16(stReq.objData, 2))
                               .arg(nCode)
                               .arg(lstParts.size()));
    }
    lstParts = SplitAsRefusedBefore(lstParts);
    // A round asks each point at most once: the parts of a part wait for the next.
    const bool bNextRound = stReq.bFromSplit && stReq.nReqKind == REQ_KIND_READ_CYCLIC && stDevicePara.p_invl != 0;
    for (MASTER_REQ_DATA_S &stPart : lstParts) {
        stPart.bFromSplit = true;
        stPart.bAnswered = bNextRound;
        if (stPart.nReqKind == REQ_KIND_READ_CYCLIC)
            stPart.pDecoded = std::make_shared<MASTER_DECODED_S>();
    }
    objReqList.removeAt(nIndex);
    for (int i = 0; i < lstParts.size(); ++i)
        objReqList.insert(nIndex + i, lstParts.at(i));
    if (bNextRound) {
        CheckRoundDone();
        return true;
    }
    CPortLink::Get()->SendData(stDevicePara.PORTS.first(), LinkRecords(lstParts),
                               stReq.nReqKind == REQ_KIND_READ_ONCE ? SEND_AT_HEAD : SEND_AT_TAIL);
    return true;
}

QList<MASTER_REQ_DATA_S> CDeviceMaster::SplitAsRefusedBefore(const QList<MASTER_REQ_DATA_S> &lstReqs)
{
    QList<MASTER_REQ_DATA_S> lstOut;
    for (const MASTER_REQ_DATA_S &stReq : lstReqs) {
        const QList<MASTER_REQ_DATA_S> lstParts =
            setRefusedBlocks.contains(BlockKey(stReq)) ? Planner().SplitRefusedRead(stReq) : QList<MASTER_REQ_DATA_S>();
        if (lstParts.isEmpty()) {
            lstOut.append(stReq);
            continue;
        }
        for (MASTER_REQ_DATA_S stPart : SplitAsRefusedBefore(lstParts)) {
            stPart.bFromSplit = true;
            lstOut.append(stPart);
        }
    }
    return lstOut;
}

void CDeviceMaster::ForgetRefusedBlocks()
{
    setRefusedBlocks.clear();
    bReplanOnReturn = false;
}

bool CDeviceMaster::IsRunning()
{
    return IsRunState(GetState());
}

bool CDeviceMaster::HasChannel() const
{
    return !stDevicePara.PORTS.isEmpty();
}

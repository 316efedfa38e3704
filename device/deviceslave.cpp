#include "device/deviceslave.h"

#include "app/clock.h"
#include "app/syspara.h"
#include "comm/dataconvt.h"
#include "device/deviceregistry.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "device/slavereportbox.h"
#include "model/datastore.h"
#include "model/selectionstore.h"

#include <QDebug>

namespace {

constexpr qint64 FWD_REQ_LIFETIME_MS = 5000;
constexpr quint8 SLAVE_EXCEPTION_FLAG = 0x80;
// How often simulated values are made without a master: each point's
// refresh interval, bounded below; one without an interval once a second.
constexpr int MIN_SIMUL_REFRESH_MS = 100;
constexpr int DEFAULT_SIMUL_REFRESH_MS = 1000;

} // namespace

CDeviceSlave::CDeviceSlave(quint32 nDeviceID)
    : CDeviceBase(nDeviceID), pReportBox(std::make_shared<CSlaveReportBox>())
{
    pSimulTimer = new QTimer(this);
    connect(pSimulTimer, &QTimer::timeout, this, &CDeviceSlave::RefreshSimulatedValues);
    StateChanged();
    InstallTable();
}

CDeviceSlave::~CDeviceSlave()
{
    // A port answering meanwhile must not wake a cycle for a slave that has gone.
    pReportBox->SetWake({});
    for (const QString &strPort : qAsConst(lstRegPorts))
        CPortLink::Get()->SetSlaveAnswerer(strPort, this, nullptr);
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
            SendReply(stFwd.strPortName, stFwd, objResp.mid(1), false);
        else if (nRespCode == quint8(stFwd.nFuncCode | SLAVE_EXCEPTION_FLAG) && objResp.size() > 1)
            SendReply(stFwd.strPortName, stFwd, objResp.mid(1), true);
        else
            // A time-out or a failed send at the far side carries no answer of
            // its own; the requester learns that the target did not respond.
            SendReply(stFwd.strPortName, stFwd,
                      QByteArray(1, char(CSlaveAnswerTable::EXC_GATEWAY_NO_RESPONSE)), true);
        return;
    }
}

void CDeviceSlave::ProcCtrlCMD(int nCmdType)
{
    if (IsStopOrResumeCmd(nCmdType))
        return;
    CDeviceBase::ProcCtrlCMD(nCmdType);
    // Settings or registrations may have changed.
    InstallTable();
}

void CDeviceSlave::CycleProc()
{
    // Data points changed meanwhile: their fixed values taken anew.
    if (DataCfgGeneration() != nSeededGeneration)
        SeedFixedValues();
    // Before the values: the table has the rows when they come.
    ReportLearnt();
    ReportInPortAnswers();
    for (int i = objFwdReqList.size() - 1; i >= 0; --i) {
        const QElapsedTimer &objTimer = objFwdReqList.at(i).objTimer;
        if (!objTimer.isValid() || objTimer.elapsed() > FWD_REQ_LIFETIME_MS)
            objFwdReqList.removeAt(i);
    }
}

bool CDeviceSlave::NeedsCycle()
{
    return !objFwdReqList.isEmpty() || !lstLearntIDs.isEmpty() || bLearnFullToSay || bRepliesComing;
}

void CDeviceSlave::SetCycleWake(const std::function<void()> &fnWake)
{
    CDeviceBase::SetCycleWake(fnWake);
    pReportBox->SetWake(fnWake);
}

bool CDeviceSlave::IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData)
{
    if (!stDevicePara.PORTS.contains(strPortName))
        return false;
    if (!pTable->TakesUnit(stData.nAddr, stData.bAnyUnit))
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
    SLAVE_ANSWER_S stOut;
    pTable->Answer(strPortName, stData, false, stOut);
    if (!stOut.lstLearntIDs.isEmpty() || stOut.bLearnFull) {
        lstLearntIDs += stOut.lstLearntIDs;
        if (stOut.bLearnFull && !bLearnFullSaid) {
            bLearnFullSaid = true;
            bLearnFullToSay = true;
            qDebug().noquote() << "Learning Full:" << nDeviceID << CSlaveAnswerTable::MAX_LEARNT_POINTS;
        }
        if (fnCycleWake)
            fnCycleWake();
    }
    if (stOut.bHasAnswer)
        CPortLink::Get()->SendData(strPortName, {stOut.stAnswer}, SEND_AT_TAIL);
    for (const SLAVE_BOUND_WRITE_S &stWrite : qAsConst(stOut.lstBoundWrites)) {
        if (CDeviceBase *pBound = FindDeviceObj(stWrite.nDeviceID))
            pBound->WriteData({{stWrite.nDataID, stWrite.strValue}});
    }
    PublishValues(stOut.lstValues, stOut.lstCurve);
    return CSlaveAnswerTable::IsAnsweredFunction(stData.nFuncCode);
}

QList<SLAVE_DATA_ITEM_S> CDeviceSlave::GetRangeDataItems(quint16 nBlock, quint16 nStartAddr, quint16 nCount)
{
    return pTable->GetRangeDataItems(nBlock, nStartAddr, nCount);
}

QString CDeviceSlave::GetSlaveValueText(quint32 nDataID)
{
    return pTable->GetSlaveValueText(nDataID);
}

quint32 CDeviceSlave::GetMaxIntervalTime(const QList<SLAVE_DATA_ITEM_S> &lstItems)
{
    return CSlaveAnswerTable::GetMaxIntervalTime(lstItems);
}

void CDeviceSlave::StateChanged()
{
    if (!pReportBox)
        return;
    pReportBox->nStartTime.store(GetStartTime(), std::memory_order_release);
    pReportBox->bAnswering.store(GetState() != DEV_STATE_STOPPED, std::memory_order_release);
    pReportBox->bWakeHeld.store(GetState() == DEV_STATE_INITIAL, std::memory_order_release);
    // Replies set the state back: they are reported again. The state a
    // reply sets needs no reply to set it.
    if (GetState() != DEV_STATE_REPLY_OK)
        pReportBox->Unsettle();
    // A channel connected: a master asks at once. The cycle starts here, in
    // its own thread, so the first answers only mark it running instead of
    // waking this thread once more from the port's.
    if (GetState() == DEV_STATE_RUNNING && fnCycleWake)
        fnCycleWake();
    // The last master left: what it was answered is shown now, with the
    // state, not on a tick that wakes this thread and the window once more
    // for it alone.
    if (GetState() == DEV_STATE_INITIAL && fnCycleNow && pReportBox->HasReplies())
        fnCycleNow();
    ScheduleSimulation();
}

void CDeviceSlave::SendReply(const QString &strPortName, const LINK_RECV_DATA_S &stReq, const QByteArray &objData,
                             bool bException)
{
    LINK_SEND_DATA_S stAnswer;
    if (pTable->MakeReply(strPortName, stReq, objData, 0, bException, stAnswer))
        CPortLink::Get()->SendData(strPortName, {stAnswer}, SEND_AT_TAIL);
}

void CDeviceSlave::Forward(const QString &strPortName, const LINK_RECV_DATA_S &stReq)
{
    CDeviceBase *pBound = FindDeviceObj(stDevicePara.BindDeviceID);
    if (!pBound)
        return;
    quint16 nFwdSN = 0;
    if (!pBound->SendRawRequest(nDeviceID, char(stReq.nFuncCode) + stReq.objData, nFwdSN)) {
        SendReply(strPortName, stReq, QByteArray(1, char(CSlaveAnswerTable::EXC_SERVER_FAILURE)), true);
        return;
    }
    SLAVE_FWD_REQ_S stFwd;
    static_cast<LINK_RECV_DATA_S &>(stFwd) = stReq;
    stFwd.strPortName = strPortName;
    stFwd.nFwdSN = nFwdSN;
    stFwd.objTimer.start();
    objFwdReqList.append(stFwd);
    // Its lifetime is counted in cycles.
    if (fnCycleWake)
        fnCycleWake();
}

void CDeviceSlave::ReportLearnt()
{
    if (lstLearntIDs.isEmpty() && !bLearnFullToSay)
        return;
    emit siDataCfgsLearnt(nDeviceID, lstLearntIDs, bLearnFullToSay);
    lstLearntIDs.clear();
    bLearnFullToSay = false;
}

void CDeviceSlave::InstallTable()
{
    // Switching learning on again (or any change of settings) lets a slave
    // that was full learn again, and say so again.
    pReportBox->bLearnFull.store(false, std::memory_order_release);
    bLearnFullSaid = false;
    pTable = std::make_shared<CSlaveAnswerTable>(nDeviceID, stDevicePara, pReportBox);
    for (const QString &strPort : qAsConst(lstRegPorts))
        CPortLink::Get()->SetSlaveAnswerer(strPort, this, pTable);
    SeedFixedValues();
}

void CDeviceSlave::SeedFixedValues()
{
    // Once for the data points as they are: commands come often.
    const quint64 nGeneration = DataCfgGeneration();
    if (nSeededGeneration == nGeneration && nSeededGeneration != 0)
        return;
    nSeededGeneration = nGeneration;
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(nDeviceID, lstDataCfgs);
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    lstSimulated.clear();
    QHash<quint32, QString> objSeeded;
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(lstDataCfgs)) {
        if (stDataCfg.VALUE.Stategy != SIMUL_FIXED) {
            lstSimulated.append(stDataCfg);
            continue;
        }
        // A fixed value the user changed replaces what is held; a value a
        // master wrote stays until the fixed value itself changes.
        const QString strValue = pTable->GetSlaveValueText(stDataCfg);
        const auto itBefore = objSeededValues.constFind(stDataCfg.ID);
        if (pStore->GetValue(nDeviceID, stDataCfg.ID).isEmpty()
            || (itBefore != objSeededValues.constEnd() && *itBefore != strValue))
            pStore->SetValue(nDeviceID, stDataCfg.ID, strValue);
        objSeeded.insert(stDataCfg.ID, strValue);
    }
    objSeededValues = objSeeded;
    ScheduleSimulation();
}

void CDeviceSlave::ScheduleSimulation()
{
    if (!pSimulTimer)
        return;
    if (lstSimulated.isEmpty() || GetState() == DEV_STATE_STOPPED) {
        pSimulTimer->stop();
        return;
    }
    int nInterval = DEFAULT_SIMUL_REFRESH_MS;
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(lstSimulated)) {
        if (stDataCfg.VALUE.XInvl > 1)
            nInterval = qMin(nInterval, int(qMax<quint32>(MIN_SIMUL_REFRESH_MS, stDataCfg.VALUE.XInvl)));
    }
    if (pSimulTimer->isActive() && pSimulTimer->interval() == nInterval)
        return;
    pSimulTimer->start(nInterval);
    RefreshSimulatedValues();
}

void CDeviceSlave::RefreshSimulatedValues()
{
    // Data points changed meanwhile: taken anew.
    if (DataCfgGeneration() != nSeededGeneration) {
        SeedFixedValues();
        if (!pSimulTimer->isActive())
            return;
    }
    QList<KV_REAL_DATA_S> lstValues;
    QList<KV_CRV_DATA_S> lstCurve;
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    const qint64 nNow = CurrentMSecsSinceEpoch();
    const bool bAnyCurve = IsAnyCurveDataSelected(nDeviceID);
    for (const DEVICE_DATA_PARA_S &stDataCfg : qAsConst(lstSimulated)) {
        // Shown, not served: a preset list keeps its steps for the masters.
        const QString strValue = pTable->ShownSimulValueText(stDataCfg);
        if (strValue.isEmpty())
            continue;
        pStore->SetValue(nDeviceID, stDataCfg.ID, strValue);
        AppendRealData(lstValues, stDataCfg.ID, stDataCfg.nRowIndex, strValue);
        if (bAnyCurve && IsCurveSelected(nDeviceID, stDataCfg.ID))
            AppendCrvData(lstCurve, QString(), stDataCfg.ID, nNow,
                          stDataCfg.BLOCK < DATA_BLOCK_HOLDING_REGS
                              ? strValue.toUInt()
                              : data_convt::ConvertShowStringToDouble(stDataCfg, strValue));
    }
    PublishValues(lstValues, lstCurve);
}

void CDeviceSlave::ReportInPortAnswers()
{
    QList<KV_REAL_DATA_S> lstValues;
    QList<KV_CRV_DATA_S> lstCurve;
    bRepliesComing = pReportBox->Take(lstValues, lstCurve);
    if (!bRepliesComing)
        return;
    // Answers to a master that has left since are shown, but the slave
    // answers nobody now: it stays as the channel's state left it.
    const bool bConnected = IsAnyPortConnected(lstRegPorts);
    if (bConnected)
        SetState(DEV_STATE_REPLY_OK);
    PublishValues(lstValues, lstCurve);
    // Values nobody was shown do not make the box settle: the tables get
    // them as soon as their updates are switched on again.
    if (g_stSysPara.DataUpdateFlag == 0)
        pReportBox->Unsettle();
    // A master that polls keeps the cycle ticking; once none is connected,
    // no tick waits for more (a reply that still comes wakes the cycle).
    bRepliesComing = bConnected && !pReportBox->Settled();
}

/*
 * Turns the configuration of one device and the events of its channels into a device state, store
 * entries and signals. The constructor loads the configuration, writes the self data and then
 * registers on the ports; UpdateAttr repeats this for a changed configuration. Channel results
 * enter through slRecvData and go to the virtual IsMyFrame, where a derived device does its work.
 * Port changes enter through slChannlStateChanged and end in SetState, which reports and stores a
 * new state before it calls StateChanged.
 */
#include "device/devicebase.h"

#include "app/clock.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "app/utility.h"
#include "comm/portbase.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"
#include "model/selfdata.h"

#include <QDebug>

#include <algorithm>

CDeviceBase::CDeviceBase(quint32 nDeviceID)
    : nDeviceID(nDeviceID)
{
    if (!GetDeviceCfg(nDeviceID, stDevicePara))
        return;
    WriteSelfData();
    const QStringList &lstPorts = stDevicePara.PORTS;
    // A host device stops here: its name, type and unit address are already stored, but it neither
    // listens to port states nor registers.
    if (lstPorts.isEmpty() || lstPorts.first() == QLatin1String(HOST_PORT_NAME))
        return;
    CPortLink::Get()->ConnectPortState(this);
    // May call SetState, and while this constructor runs StateChanged is still the base version: a
    // derived class must catch up in its own constructor.
    RegOnPorts(lstPorts, stDevicePara.DeviceType);
    qDebug().noquote() << "New Device Obj:" << stDevicePara.Name << lstPorts;
}

CDeviceBase::~CDeviceBase()
{
    if (!stDevicePara.PORTS.isEmpty())
        UnregFromPorts(stDevicePara.PORTS);
}

void CDeviceBase::Start()
{
    // With no port registered, Start tries the registration again. RegOnPorts sets the state for
    // each port that accepts, so if none does the state stays as it was.
    if (lstRegPorts.isEmpty()) {
        RegOnPorts(stDevicePara.PORTS, stDevicePara.DeviceType);
        return;
    }
    // Port changes were ignored while the device was stopped, so the link state is asked for here
    // instead of being remembered.
    SetState(IsAnyPortConnected(stDevicePara.PORTS) ? DEV_STATE_RUNNING : DEV_STATE_INITIAL);
}

void CDeviceBase::Stop()
{
    // The ports stay registered; slRecvData and slChannlStateChanged ignore what arrives until
    // Start sets another state.
    SetState(DEV_STATE_STOPPED);
}

quint16 CDeviceBase::GetState()
{
    return nState;
}

quint32 CDeviceBase::GetDeviceID()
{
    return nDeviceID;
}

quint16 CDeviceBase::GetUnitAddr()
{
    return stDevicePara.Addr;
}

const QStringList &CDeviceBase::GetPortNames()
{
    return stDevicePara.PORTS;
}

QString CDeviceBase::ReadData(const SFT_LIST_DATA_IDS &)
{
    return QLatin1String(RESULT_OK);
}

QString CDeviceBase::WriteData(const DTL_DATA_VALUE &)
{
    return QLatin1String(RESULT_OK);
}

bool CDeviceBase::SendRawRequest(quint32, const QByteArray &, quint16 &)
{
    // Tells the caller that nothing was sent; nSN keeps its old value.
    return false;
}

void CDeviceBase::ProcForwardResp(quint16, const QByteArray &)
{
}

void CDeviceBase::ProcCtrlCMD(int nCmdType)
{
    switch (nCmdType) {
    case CTRL_CMD_UPDATE_ATTR:
        UpdateAttr();
        break;
    case CTRL_CMD_EMIT_STATE:
        // Repeats the present state for a listener that missed it, since SetState emits only on a
        // change.
        emit siDeviceStateChanged(nDeviceID, nState);
        break;
    case CTRL_CMD_START:
        Start();
        break;
    case CTRL_CMD_STOP:
        Stop();
        break;
    default:
        qDebug().noquote() << "Invalid CMD:" << nCmdType;
        break;
    }
}

bool CDeviceBase::IsCycleSelfData()
{
    return false;
}

void CDeviceBase::CycleProc()
{
}

bool CDeviceBase::NeedsCycle()
{
    return true;
}

void CDeviceBase::SetCycleWake(const std::function<void()> &fnWake)
{
    // Until this is called fnCycleWake is empty, and calling an empty std::function throws, so
    // test it before use.
    fnCycleWake = fnWake;
}

void CDeviceBase::UpdateAttr()
{
    DEVICE_PARA_S stNewPara;
    if (!GetDeviceCfg(nDeviceID, stNewPara)) {
        qDebug().noquote() << "Update Attr Err:" << nDeviceID;
        return;
    }
    if (!IsSameStringSet(stDevicePara.PORTS, stNewPara.PORTS)) {
        qDebug().noquote() << QStringLiteral("Device Port Changed:") + stDevicePara.Name
                           << stDevicePara.PORTS << ">>" << stNewPara.PORTS;
        UnregFromPorts(stDevicePara.PORTS);
        RegOnPorts(stNewPara.PORTS, stDevicePara.DeviceType);
    }
    // Replaced only now because unregistering needed the old port list. From here on IsMyFrame
    // compares with the new ports and unit address.
    stDevicePara = stNewPara;
    WriteSelfData();
}

bool CDeviceBase::IsMyFrame(const QString &strPortName, const LINK_RECV_DATA_S &stData)
{
    return stDevicePara.PORTS.contains(strPortName) && stData.nAddr == stDevicePara.Addr;
}

bool CDeviceBase::IsRunState(quint16 nState)
{
    return IsRunningDeviceState(nState);
}

qint64 CDeviceBase::GetStartTime() const
{
    return nStartTime;
}

bool CDeviceBase::IsCurveSelected(quint32 nDeviceID, quint32 nDataID)
{
    return IsCurveDataSelected(nDeviceID, nDataID);
}

bool CDeviceBase::IsStopOrResumeCmd(int nCmdType)
{
    return nCmdType == CTRL_CMD_STOP_CYCLIC || nCmdType == CTRL_CMD_STOP_USER_CMDS
           || nCmdType == CTRL_CMD_RESUME_CYCLIC;
}

void CDeviceBase::slRecvData(const QString &strPortName, const LINK_RECV_DATA_S &stData)
{
    // Results still queued when the runtime is asked to stop are dropped, so
    // a backlog under load does not hold up the shut-down.
    if (IsThreadStopRequested())
        return;
    // The answer is not needed: the call itself lets a derived device process the result.
    if (GetState() != DEV_STATE_STOPPED)
        IsMyFrame(strPortName, stData);
}

void CDeviceBase::slRecvDataList(const QString &strPortName, const QList<LINK_RECV_DATA_S> &lstResults)
{
    for (const LINK_RECV_DATA_S &stData : lstResults)
        slRecvData(strPortName, stData);
}

void CDeviceBase::slChannlStateChanged(const QString &strPortName, quint16 nPortState, qint64)
{
    if (!stDevicePara.PORTS.contains(strPortName) || GetState() == DEV_STATE_STOPPED)
        return;
    if (nPortState == PORT_STATE_CONNECTED) {
        // A slave channel tells of a master's link late, with its going or
        // after its first answers: a slave that has answered it meanwhile
        // stays as its answers left it.
        if (GetState() != DEV_STATE_REPLY_OK && GetState() != DEV_STATE_REPLY_FAILED)
            SetState(DEV_STATE_RUNNING);
        return;
    }
    // One lost link does not matter while another registered port is up: with A and B registered,
    // losing A leaves the state alone if B is connected.
    if (!IsAnyPortConnected(lstRegPorts))
        SetState(DEV_STATE_INITIAL);
}

bool CDeviceBase::IsAnyPortConnected(const QStringList &lstPorts)
{
    CPortLink *pLink = CPortLink::Get();
    return std::any_of(lstPorts.cbegin(), lstPorts.cend(), [pLink](const QString &strPort) {
        return pLink->GetPortState(strPort) == PORT_STATE_CONNECTED;
    });
}

void CDeviceBase::SetState(quint16 nNewState)
{
    if (nNewState == nState)
        return;
    nState = nNewState;
    emit siDeviceStateChanged(nDeviceID, nState);
    CRealValueStore::GetInstance()->SetValue(nDeviceID, SELF_DATA_ID_STATUS, QString::number(nState));
    // Only entering this state stamps the time, so a master whose polling stops, going from
    // DEV_STATE_CYCLIC_OK to DEV_STATE_RUNNING, starts a new period. Slots called directly by the
    // signal above still see the old time.
    if (nState == DEV_STATE_RUNNING)
        nStartTime = CurrentMSecsSinceEpoch();
    StateChanged();
}

void CDeviceBase::StateChanged()
{
}

void CDeviceBase::RegOnPorts(const QStringList &lstPorts, quint32 nDeviceType)
{
    CPortLink *pLink = CPortLink::Get();
    const quint16 nWorkMode = GetDeviceTypeWorkMode(int(nDeviceType));
    for (const QString &strPort : lstPorts) {
        // Ends the loop, so ports listed after the host name are not registered either.
        if (strPort == QLatin1String(HOST_PORT_NAME))
            break;
        if (!pLink->RegDevice(strPort, nWorkMode, this)) {
            qDebug().noquote() << QStringLiteral("ERROR:Device Register Port Failed.") + stDevicePara.Name
                                      + QLatin1Char(':') + strPort;
            continue;
        }
        SetState(pLink->GetPortState(strPort) == PORT_STATE_CONNECTED ? DEV_STATE_RUNNING : DEV_STATE_INITIAL);
        lstRegPorts.append(strPort);
    }
}

void CDeviceBase::UnregFromPorts(const QStringList &lstPorts)
{
    CPortLink *pLink = CPortLink::Get();
    for (const QString &strPort : lstPorts) {
        if (!strPort.isEmpty() && strPort != QLatin1String(HOST_PORT_NAME))
            pLink->DisconnnectDev(strPort, this);
    }
    // Clears the whole list whatever was passed in, so callers must hand over all ports of the
    // device. An empty list also makes Start register again.
    lstRegPorts.clear();
}

void CDeviceBase::WriteSelfData()
{
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    pStore->SetValue(nDeviceID, SELF_DATA_ID_NAME, stDevicePara.Name);
    pStore->SetValue(nDeviceID, SELF_DATA_ID_TYPE, QString::number(stDevicePara.DeviceType));
    pStore->SetValue(nDeviceID, SELF_DATA_ID_UNIT, QString::number(stDevicePara.Addr));
}

void CDeviceBase::PublishValues(const QList<KV_REAL_DATA_S> &lstValues, const QList<KV_CRV_DATA_S> &lstCurve)
{
    // A flag of 0 holds back only this signal: curve samples still go out, and the devices store
    // their texts themselves before calling.
    if (!lstValues.isEmpty() && g_stSysPara.DataUpdateFlag != 0)
        emit siRefreshDeviceData(nDeviceID, lstValues);
    if (!lstCurve.isEmpty())
        emit siRefreshDeviceCurveData(nDeviceID, lstCurve);
}

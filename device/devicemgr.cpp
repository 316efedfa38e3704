/*
 * Builds the device objects from their configuration, passes commands, reads and writes to them by
 * device ID, and drives their periodic work from one shared tick. A device is checked, created,
 * put in the registry and then wired by RelayDevice, which hands it the means to wake the tick and
 * forwards its signals. Values that masters and slaves report are gathered per device and leave as
 * one signal per device at the end of a tick, while a host's values pass straight through. The
 * tick goes on only as long as a device needs it or values keep arriving, so whoever brings new
 * work has to wake it.
 */
#include "device/devicemgr.h"

#include "app/msgtable.h"
#include "app/sleepingtick.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "device/devicebase.h"
#include "device/devicehost.h"
#include "device/devicemaster.h"
#include "device/deviceregistry.h"
#include "device/deviceslave.h"
#include "device/portlink.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"

#include <QDebug>
#include <QMetaMethod>

#include <algorithm>
#include <QMap>
#include <utility>

namespace {

constexpr int MSG_DEVICE_NOT_FOUND = 323;
// The highest address accepted: 255 passes, 256 is refused.
constexpr quint16 MAX_UNIT_ADDR = 255;

CDeviceMgr *s_pInstance = nullptr;

} // namespace

// The object is made at the first call, so a call after DeleteInstance builds a new, empty
// manager.
CDeviceMgr *CDeviceMgr::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = new CDeviceMgr;
    return s_pInstance;
}

void CDeviceMgr::DeleteInstance()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

CDeviceMgr::CDeviceMgr()
{
    // What slCycleTimer returns decides whether another tick follows.
    pCycleTick = new CSleepingTick(CYCLE_INTERVAL_MS, [this] { return slCycleTimer(); }, this,
                                   QStringLiteral("deviceCycleTimer"));
    pCycleTick->Wake();
}

CDeviceMgr::~CDeviceMgr()
{
    // The devices hold callbacks that capture this manager and use its tick, so they have to go
    // while both still exist.
    ClearDeviceObjs();
}

void CDeviceMgr::AddDevice(quint32 nDeviceID, const QStringList &lstPorts, quint32 nDeviceType, quint16 nUnitAddr)
{
    AddDeviceChecked(nDeviceID, lstPorts, nDeviceType, nUnitAddr, nullptr);
}

// Without an index the checks look at the live device objects; with one, a load of the whole
// configuration asks sets and maps instead of searching all devices again for each new one. A
// refusal is only logged: nothing is created and the caller gets no result.
void CDeviceMgr::AddDeviceChecked(quint32 nDeviceID, const QStringList &lstPorts, quint32 nDeviceType,
                                  quint16 nUnitAddr, LOAD_INDEX_S *pIndex)
{
    if (pIndex ? pIndex->setIDs.contains(nDeviceID) : FindDeviceObj(nDeviceID) != nullptr) {
        qDebug().noquote() << "AddDeviceErr:Repeat Device ID:" << nDeviceID;
        return;
    }
    // A host leaves through this branch, so the port, address and type checks below do not apply
    // to it.
    if (nDeviceType == DEV_TYPE_HOST) {
        auto *pHost = new CDeviceHost(nDeviceID);
        // The host's ports and address are entered too, so a device loaded later with the same
        // pair is refused.
        if (pIndex) {
            pIndex->setIDs.insert(nDeviceID);
            for (const QString &strPort : pHost->GetPortNames())
                pIndex->setUnits.insert({strPort, pHost->GetUnitAddr()});
        }
        AddDeviceObj(pHost);
        RelayDevice(pHost, false);
        emit siDeviceStateChanged(nDeviceID, pHost->GetState());
        return;
    }
    if (lstPorts.isEmpty()) {
        qDebug().noquote() << "AddDeviceErr:Null Port";
        return;
    }
    if (nUnitAddr > MAX_UNIT_ADDR) {
        qDebug().noquote() << "AddDeviceErr:Invalid Device Cfg:" << nUnitAddr;
        return;
    }
    // The map covers every configuration of the load, also those not reached yet. A port listed
    // with two device types therefore refuses all its non-host devices, whichever comes first; a
    // port with one type accepts just that type. This lambda and unitTaken read pIndex unchecked
    // and may be called only when it is set.
    const auto otherTypeOnPorts = [&] {
        return std::any_of(lstPorts.cbegin(), lstPorts.cend(), [&](const QString &strPort) {
            const QSet<quint32> setTypes = pIndex->mapPortTypes.value(strPort);
            return setTypes.size() > 1 || (setTypes.size() == 1 && !setTypes.contains(nDeviceType));
        });
    };
    if (pIndex ? otherTypeOnPorts() : IsPortUsedByOtherType(lstPorts, nDeviceType)) {
        qDebug().noquote() << "AddDeviceErr:Invalid Device Type:" << nDeviceType;
        return;
    }
    const auto unitTaken = [&] {
        return std::any_of(lstPorts.cbegin(), lstPorts.cend(), [&](const QString &strPort) {
            return pIndex->setUnits.contains({strPort, nUnitAddr});
        });
    };
    if (pIndex ? unitTaken() : IsUnitUsed(lstPorts, nUnitAddr)) {
        qDebug().noquote() << "AddDeviceErr: Repeat Device Addr:" << nUnitAddr;
        return;
    }
    CDeviceBase *pDevice = CreateDeviceObj(nDeviceID);
    // The index is filled only after the object exists: a refused configuration reserves neither
    // its ID nor its address for those that follow.
    if (!pIndex || !pDevice)
        return;
    pIndex->setIDs.insert(nDeviceID);
    for (const QString &strPort : pDevice->GetPortNames())
        pIndex->setUnits.insert({strPort, pDevice->GetUnitAddr()});
}

// Returns null for ID 0, which slProcCtrlCMD uses to address all devices at once. The class is
// chosen by the type looked up for the ID, and whatever is not a master becomes a slave; hosts are
// made in AddDeviceChecked.
CDeviceBase *CDeviceMgr::CreateDeviceObj(quint32 nDeviceID)
{
    if (nDeviceID == 0) {
        qDebug().noquote() << "Creat Device Failed:" << nDeviceID;
        return nullptr;
    }
    CDeviceBase *pDevice = nullptr;
    if (GetDeviceType(nDeviceID) == DEV_TYPE_MB_MASTER)
        pDevice = new CDeviceMaster(nDeviceID);
    else
        pDevice = new CDeviceSlave(nDeviceID);
    AddDeviceObj(pDevice);
    // Has to come before the state is emitted and before the device reports values, since signals
    // sent earlier reach nobody through the manager.
    RelayDevice(pDevice, true);
    // The device announced its state while it was built, before the relay
    // existed; announce the state it is really in.
    emit siDeviceStateChanged(nDeviceID, pDevice->GetState());
    return pDevice;
}

void CDeviceMgr::LoadAllDevices()
{
    // The index below starts empty and knows nothing of existing objects, so they have to be gone
    // before the first device is added.
    ClearDeviceObjs();
    QList<DEVICE_PARA_S> lstCfgs;
    GetDeviceCfgs(lstCfgs);
    LOAD_INDEX_S stIndex;
    // The port types are collected in a pass of their own, because the type check of the very
    // first device already needs those of all the others.
    for (const DEVICE_PARA_S &stCfg : qAsConst(lstCfgs)) {
        for (const QString &strPort : stCfg.PORTS)
            stIndex.mapPortTypes[strPort].insert(stCfg.DeviceType);
    }
    // The channels open once every device is on them: a master connecting
    // at once finds each slave of its channel, never only the first ones.
    CPortLink *pLink = CPortLink::Get();
    pLink->HoldPortStarts(true);
    for (int i = 0; i < lstCfgs.size(); ++i) {
        // A big project takes a while: a stop request ends the load here.
        if (IsThreadStopRequested()) {
            qDebug().noquote() << "Load Devices Stopped:" << i << "of" << lstCfgs.size();
            // Leaves the loop, not the method: the hold on the port starts has to be released
            // below even when the load is cut short.
            break;
        }
        const DEVICE_PARA_S &stCfg = lstCfgs.at(i);
        AddDeviceChecked(stCfg.ID, stCfg.PORTS, stCfg.DeviceType, stCfg.Addr, &stIndex);
    }
    pLink->HoldPortStarts(false);
}

// Sends the stored values of one device again, directly and not through the gathering. Points
// without a row are left out, and nothing is sent when no value remains or DataUpdateFlag is 0.
void CDeviceMgr::RefreshDeviceValues(quint32 nDeviceID)
{
    DTL_DATA_VALUE objValues;
    if (!CRealValueStore::GetInstance()->GetDeviceValues(nDeviceID, objValues, true))
        return;
    QList<KV_REAL_DATA_S> lstValues;
    for (const DATA_VALUE_S &stValue : qAsConst(objValues)) {
        const int nRowIndex = GetDataRowIndex(nDeviceID, stValue.nDataID);
        if (nRowIndex != -1)
            AppendRealData(lstValues, stValue.nDataID, nRowIndex, stValue.strValue);
    }
    if (!lstValues.isEmpty() && g_stSysPara.DataUpdateFlag != 0)
        emit siRefreshDeviceData(nDeviceID, lstValues);
}

// ID 0 stands for all devices and knows two commands, stopping cyclic reads and reloading. For
// another ID, creating, deleting and reporting are handled here and other commands go to the
// device; one for an ID without an object is dropped silently.
void CDeviceMgr::slProcCtrlCMD(quint32 nDeviceID, int nCmdType)
{
    if (nDeviceID == 0) {
        if (nCmdType == CTRL_CMD_STOP_CYCLIC) {
            for (CDeviceBase *pDevice : qAsConst(GetDeviceObjList())) {
                if (pDevice)
                    pDevice->ProcCtrlCMD(CTRL_CMD_STOP_CYCLIC);
            }
        } else if (nCmdType == CTRL_CMD_RELOAD_ALL) {
            LoadAllDevices();
        } else {
            qDebug().noquote() << "Proc Ctrl CMD Err:" << nCmdType;
        }
        return;
    }
    switch (nCmdType) {
    case CTRL_CMD_CREATE_DEVICE: {
        DEVICE_PARA_S stCfg;
        if (GetDeviceCfg(nDeviceID, stCfg))
            AddDevice(stCfg.ID, stCfg.PORTS, stCfg.DeviceType, stCfg.Addr);
        else
            qDebug().noquote() << "Add Device Err:" << nDeviceID;
        qDebug().noquote() << "Add Device:" << nDeviceID;
        break;
    }
    case CTRL_CMD_DELETE_DEVICE:
        DelDeviceObj(nDeviceID);
        qDebug().noquote() << "Delete Device:" << nDeviceID;
        break;
    case CTRL_CMD_REPORT_VALUES:
        RefreshDeviceValues(nDeviceID);
        break;
    default:
        if (CDeviceBase *pDevice = FindDeviceObj(nDeviceID))
            pDevice->ProcCtrlCMD(nCmdType);
        break;
    }
}

QString CDeviceMgr::slWriteData(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Only this single-value slot refuses an empty value; slWriteMultiData checks just that the
    // list has entries.
    if (strValue.isEmpty())
        return QLatin1String(RESULT_EMPTY_DATA);
    return slWriteMultiData(nDeviceID, {{nDataID, strValue}});
}

QString CDeviceMgr::slWriteMultiData(quint32 nDeviceID, const DTL_DATA_VALUE &objDataIDs)
{
    if (objDataIDs.isEmpty())
        return QLatin1String(RESULT_EMPTY_DATA);
    CDeviceBase *pDevice = FindDeviceObj(nDeviceID);
    if (!pDevice)
        return GetMsgText(MSG_DEVICE_NOT_FOUND);
    return pDevice->WriteData(objDataIDs);
}

// Groups the values so that each device gets one write with all its points, in ascending order of
// device ID. For an empty list no device is asked and the result is an empty string, not the OK
// text.
QString CDeviceMgr::slWriteMultiDevData(const DT_LIST_DEV_DATA_MAP &objDataIDs)
{
    QMap<quint32, DTL_DATA_VALUE> mapByDevice;
    for (const KV_DEV_DATA_MAP_S &stValue : objDataIDs)
        mapByDevice[stValue.nDeviceID].append({stValue.nDataID, stValue.strValue});
    // Every device is written; the caller learns of the first one that failed.
    QString strResult;
    QString strFirstFailure;
    for (auto it = mapByDevice.cbegin(); it != mapByDevice.cend(); ++it) {
        strResult = slWriteMultiData(it.key(), it.value());
        if (strFirstFailure.isEmpty() && strResult != QLatin1String(RESULT_OK))
            strFirstFailure = strResult;
    }
    return strFirstFailure.isEmpty() ? strResult : strFirstFailure;
}

QString CDeviceMgr::slReadData(quint32 nDeviceID, const SFT_LIST_DATA_IDS &objDataIDs)
{
    CDeviceBase *pDevice = FindDeviceObj(nDeviceID);
    if (!pDevice)
        return GetMsgText(MSG_DEVICE_NOT_FOUND);
    return pDevice->ReadData(objDataIDs);
}

// Answers at once with the values in the store, then asks the devices for the points that are not
// read cyclically. The results of those reads are not returned here, so a caller sees the stored
// value first and a fresh one only when the device reports it.
void CDeviceMgr::slGetMultiDeviceData(const QList<KV_DEV_DATA_S> &objDatas)
{
    CRealValueStore *pStore = CRealValueStore::GetInstance();
    QList<KV_DEV_DATA_MAP_S> lstReport;
    QMap<quint32, SFT_LIST_DATA_IDS> mapOneShot;
    for (const KV_DEV_DATA_S &stData : objDatas) {
        if (!IsDataCycleRead(stData.nDeviceID, stData.nDataID))
            mapOneShot[stData.nDeviceID].append(stData.nDataID);
        lstReport.append({stData.nDeviceID, stData.nDataID, pStore->GetShownValue(stData.nDeviceID, stData.nDataID)});
    }
    emit siRefreshMulDeviceData(lstReport);
    for (auto it = mapOneShot.cbegin(); it != mapOneShot.cend(); ++it)
        slReadData(it.key(), it.value());
}

void CDeviceMgr::slGetDeviceData(quint32 nDeviceID, quint32 nDataID, QString &strValue)
{
    strValue = CRealValueStore::GetInstance()->GetValue(nDeviceID, nDataID);
}

bool CDeviceMgr::slIsCycleSelfData(quint32 nDeviceID)
{
    CDeviceBase *pDevice = FindDeviceObj(nDeviceID);
    return pDevice && pDevice->IsCycleSelfData();
}

bool CDeviceMgr::slCycleTimer()
{
    // The size is read again at every step: the list may change meanwhile.
    QList<CDeviceBase *> &lstDevices = GetDeviceObjList();
    // While this is set, GatherDeviceData neither wakes the tick nor marks values as come from
    // between the ticks; otherwise the devices' own reports would keep the tick running for ever.
    bInCycle = true;
    for (int i = 0; i < lstDevices.size() && !IsThreadStopRequested(); ++i) {
        if (CDeviceBase *pDevice = lstDevices.at(i))
            pDevice->CycleProc();
    }
    bInCycle = false;
    // A tick that had values from between the ticks to report is followed
    // by another: values that keep coming are taken tick by tick, and nobody
    // has to wake the cycle for each. What the cycles reported themselves
    // (a slave's answers taken from its box) goes out now; a device that
    // expects more says so.
    const bool bReported = std::exchange(bGatheredBetween, false);
    FlushDeviceData();
    const bool bNeeded = std::any_of(lstDevices.cbegin(), lstDevices.cend(),
                                     [](CDeviceBase *pDevice) { return pDevice && pDevice->NeedsCycle(); });
    return bNeeded || bReported || !mapGathered.isEmpty();
}

// Merges a device's reports until the next flush: a point reported again keeps its place and takes
// the newer value. Points 5=1 and 6=2 followed by 5=3 go out as 5=3, 6=2.
void CDeviceMgr::GatherDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &lstValues)
{
    // Nobody shows the values (a window never shown): none are kept for
    // nobody, and no tick is woken for them. A table that connects later
    // asks its device for its values.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CDeviceMgr::siRefreshDeviceData)))
        return;
    if (!bInCycle) {
        pCycleTick->Wake();
        bGatheredBetween = true;
    }
    auto it = mapGathered.find(nDeviceID);
    if (it == mapGathered.end()) {
        it = mapGathered.insert(nDeviceID, GATHERED_VALUES_S());
        lstGatheredOrder.append(nDeviceID);
    }
    GATHERED_VALUES_S &stGathered = it.value();
    // The same list's data: the values it holds are those gathered last.
    if (!lstValues.isEmpty() && stGathered.lstLast.constBegin() == lstValues.constBegin())
        return;
    // Keeping the list also keeps its shared data alive and unchanged, which the comparison above
    // relies on: equal start positions then mean the same contents, not a new list at a reused
    // address.
    stGathered.lstLast = lstValues;
    for (const KV_REAL_DATA_S &stValue : lstValues) {
        const auto itIndex = stGathered.mapIndexes.constFind(stValue.nDataID);
        if (itIndex != stGathered.mapIndexes.constEnd()) {
            stGathered.lstValues[itIndex.value()] = stValue;
            continue;
        }
        // The index is the size before the append, which is the position the value gets on the
        // next line.
        stGathered.mapIndexes.insert(stValue.nDataID, stGathered.lstValues.size());
        stGathered.lstValues.append(stValue);
    }
}

void CDeviceMgr::FlushDeviceData()
{
    // Order and values are moved out before anything is emitted, so a receiver that makes a device
    // report again fills a fresh set instead of changing the one being sent. The separate order
    // list is needed because a hash keeps none: devices are reported in the order of their first
    // value.
    const QList<quint32> lstOrder = lstGatheredOrder;
    QHash<quint32, GATHERED_VALUES_S> mapReports;
    mapReports.swap(mapGathered);
    lstGatheredOrder.clear();
    for (quint32 nDeviceID : lstOrder)
        emit siRefreshDeviceData(nDeviceID, mapReports.value(nDeviceID).lstValues);
}

quint16 CDeviceMgr::slGetDeviceState(quint32 nDeviceID)
{
    CDeviceBase *pDevice = FindDeviceObj(nDeviceID);
    // A device without object is not running.
    return pDevice ? pDevice->GetState() : quint16(DEV_STATE_INITIAL);
}

void CDeviceMgr::RelayDevice(CDeviceBase *pDevice, bool bSelfData)
{
    pDevice->SetCycleWake([this] { pCycleTick->Wake(); });
    pDevice->SetCycleNow([this] {
        // Any number of requests before the queued call runs lead to a single extra tick.
        if (std::exchange(bCycleNowQueued, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the tick, so that a device asking again during it gets another
                // one. Queuing the call keeps the cycle from running inside the device method that
                // asked for it.
                bCycleNowQueued = false;
                pCycleTick->TickNow();
            },
            Qt::QueuedConnection);
    });
    pCycleTick->Wake();
    // A host device reports a value when it is written, not when a peer polls.
    if (bSelfData)
        connect(pDevice, &CDeviceBase::siRefreshDeviceData, this, &CDeviceMgr::GatherDeviceData);
    else
        connect(pDevice, &CDeviceBase::siRefreshDeviceData, this, &CDeviceMgr::siRefreshDeviceData);
    connect(pDevice, &CDeviceBase::siDeviceStateChanged, this, &CDeviceMgr::siDeviceStateChanged);
    connect(pDevice, &CDeviceBase::siRefreshDeviceCurveData, this, &CDeviceMgr::siRefreshDeviceCurveData);
    connect(pDevice, &CDeviceBase::siDataCfgsLearnt, this, &CDeviceMgr::siDataCfgsLearnt);
    if (bSelfData)
        connect(pDevice, &CDeviceBase::siRefreshSelfDeviceData, this, &CDeviceMgr::siRefreshSelfDeviceData);
}

// A clash needs both a common port and the same address: with a device at address 3 on ports A and
// B, address 3 is taken on B but free on C.
bool CDeviceMgr::IsUnitUsed(const QStringList &lstPorts, quint16 nUnitAddr) const
{
    for (const QString &strPort : lstPorts) {
        for (CDeviceBase *pDevice : qAsConst(GetDeviceObjList())) {
            if (pDevice && pDevice->GetPortNames().contains(strPort) && pDevice->GetUnitAddr() == nUnitAddr)
                return true;
        }
    }
    return false;
}

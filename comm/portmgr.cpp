/*
 * Keeps the register of channels: for each port name a port object, the devices that use it and
 * their slave answerers, and beside it one thread for each kind of port in use. The first device
 * to register makes the port, which is connected to that device before its thread is told to open
 * it; the last one to leave has it deleted. Devices are reached by signals, and starting, stopping
 * and deleting ports are signals to the port threads, while queries and send data call the port
 * object directly. Both maps are guarded by objMutex, which is never held while waiting for a
 * thread to end.
 */
#include "comm/portmgr.h"

#include "app/sharedinstance.h"
#include "app/threadstop.h"
#include "comm/portcom.h"
#include "comm/portnettcpclient.h"
#include "comm/portnettcpserver.h"
#include "comm/portnetudpunicast.h"
#include "comm/portthread.h"
#include "comm/posttarget.h"
#include "comm/rawframerelay.h"
#include "model/portparastore.h"

#include <QDebug>
#include <QMetaMethod>

#include <algorithm>

namespace {

CSharedInstance<CPortMgr> s_objPortMgr;
// Asked for before the manager is made; it takes the hold when made.
std::atomic<bool> s_bHoldEarlyFrames{false};

// The device slot that results are delivered to: the lists the port hands
// them over in where the device takes those, else one at a time.
const char *const DEVICE_RECV_SLOT = SLOT(slRecvData(QString, LINK_RECV_DATA_S));
const char *const PORT_RECV_SIGNAL = SIGNAL(siRecvData(QString, LINK_RECV_DATA_S));
// These connections are made by text, so a device needs no common base class, only a slot of this
// signature. The argument types of signal and slot are matched as written and must be changed
// together.
const char *const DEVICE_RECV_LIST_SLOT = SLOT(slRecvDataList(QString, QList<LINK_RECV_DATA_S>));
const char *const PORT_RECV_LIST_SIGNAL = SIGNAL(siRecvDataList(QString, QList<LINK_RECV_DATA_S>));

} // namespace

CPortMgr *CPortMgr::GetInstance()
{
    return s_objPortMgr.Get([] { return new CPortMgr; });
}

void CPortMgr::DeleteInstance()
{
    s_objPortMgr.Delete();
}

// Only asks the threads to stop. They stay in mapPortThread, and waiting for them and deleting
// them is left to ReleaseIdleThreads. The mutex keeps the map from changing during the walk.
void CPortMgr::HaltChannelsForQuit()
{
    s_objPortMgr.Visit([](CPortMgr *pMgr) {
        QMutexLocker objLock(&pMgr->objMutex);
        for (CPortThread *pThread : qAsConst(pMgr->mapPortThread))
            RequestThreadStop(pThread);
    });
}

CPortMgr::CPortMgr()
{
    // Ports and results travel between threads as arguments of queued signals, which Qt can only
    // copy for registered types. This has to be done before the first such signal is emitted.
    RegisterRuntimeMetaTypes();
    qRegisterMetaType<CPortBase *>("CPortBase*");
    pRawRelay = CRawFrameRelay::Create([this](const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                                              qint64 nTime, const QByteArray &objData, const QString &strLinkName) {
        emit siRecvDataRaw(strPortName, nAddr, enType, nTime, objData, strLinkName);
    });

    // The hold is a listener that wants only the latest frames.
    if (s_bHoldEarlyFrames.exchange(false)) {
        // The exchange above uses up the request, so a manager made later takes no second hold.
        // The flag records that the two counts below were taken and are still to be given back by
        // EndEarlyFramesHold.
        bEarlyFramesHeld.store(true);
        pRawRelay->CountListeners(1);
        pRawRelay->CountLatestOnlyListeners(1);
    }
    pResultTarget = CPostTarget::Create(this);
}

// The result target and the relay are cut off first, because the port threads are still running
// and could otherwise reach a manager that is half gone. With the register empty no thread kind
// counts as in use, so ReleaseIdleThreads stops every one of them. The lock ends before that call,
// which takes objMutex itself.
CPortMgr::~CPortMgr()
{
    pResultTarget->Clear();
    pRawRelay->Close();
    {
        QMutexLocker objLock(&objMutex);
        // The ports stay with their threads, which close and delete them as they end.
        mapPortReg.clear();
    }
    ReleaseIdleThreads();
}

// Qt may call these with its own locks held: they only count.
void CPortMgr::connectNotify(const QMetaMethod &objSignal)
{
    if (objSignal == QMetaMethod::fromSignal(&CPortMgr::siRecvDataRaw))
        pRawRelay->CountListeners(1);
}

void CPortMgr::disconnectNotify(const QMetaMethod &objSignal)
{
    // A disconnection of every signal at once (an invalid method) leaves
    // the count as it is: the relay then keeps working for nobody.
    if (objSignal == QMetaMethod::fromSignal(&CPortMgr::siRecvDataRaw))
        pRawRelay->CountListeners(-1);
}

// The delta must be balanced by the caller: CLatestFramesClaim adds 1 when it is set and takes 1
// away when it is released.
void CPortMgr::CountLatestOnlyFrameListeners(int nDelta)
{
    pRawRelay->CountLatestOnlyListeners(nDelta);
}

int CPortMgr::LatestOnlyFrameListeners()
{
    return pRawRelay->LatestOnlyListeners();
}

// Has an effect only before the first GetInstance, since the constructor is what reads the flag.
// It makes no manager by itself.
void CPortMgr::HoldEarlyFrames()
{
    s_bHoldEarlyFrames.store(true);
}

// The exchange lets just one call give the counts back; further calls, or a call when no hold was
// taken, change nothing.
void CPortMgr::EndEarlyFramesHold()
{
    if (!bEarlyFramesHeld.exchange(false))
        return;
    // The listener goes first: a log that shows now gets the frames kept,
    // a hidden one keeps them, and with frames switched off they wait as
    // for a hidden log.
    pRawRelay->CountListeners(-1);
    pRawRelay->CountLatestOnlyListeners(-1);
}

void CLatestFramesClaim::Set(bool bOn)
{
    // Repeated calls with the same value count once: Set(true) twice followed by Set(false) adds 1
    // and takes 1 away.
    if (bOn == bHeld)
        return;
    // The manager is fetched only when claiming, because GetInstance would make one. A release
    // goes to the manager remembered from the claim.
    if (bOn)
        pMgr = CPortMgr::GetInstance();
    if (pMgr)
        pMgr->CountLatestOnlyFrameListeners(bOn ? 1 : -1);
    bHeld = bOn;
}

// Returns true when the device is registered afterwards, also when it already was. The first
// device fixes the work mode of the channel, and later ones must ask for the same. True says
// nothing about the port being open, which happens later in its thread.
bool CPortMgr::RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice)
{
    if (!pDevice)
        return false;
    QMutexLocker objLock(&objMutex);
    auto it = mapPortReg.find(strPortName);
    if (it == mapPortReg.end()) {
        PORT_REG_INFO_S stInfo;
        stInfo.nWorkMode = nWorkMode;
        if (!CreatePortObj(strPortName, stInfo)) {
            qDebug().noquote() << "Creat New Port Failed." << strPortName;
            return false;
        }
        // The order matters: the map stores a copy of stInfo, so the device has to be in its list
        // before the insert, and the port may start only when the device is connected.
        ConnnectDev(stInfo, pDevice);
        mapPortReg.insert(strPortName, stInfo);
        StartPortObj(strPortName, stInfo);
        qDebug().noquote() << "Creat New Port By Reg:" << strPortName;
        return true;
    }
    PORT_REG_INFO_S &stInfo = it.value();
    // An entry is left with its devices but without a port when slPortParaChanged could not make
    // the new one.
    if (!stInfo.pPortObj) {
        qDebug().noquote() << "ERROR: Invalid Port Obj." << strPortName;
        return false;
    }
    if (stInfo.nWorkMode != nWorkMode) {
        qDebug().noquote() << "ERROR: Device Work Mode Dismatch." << strPortName;
        return false;
    }
    // A second connection of the same device would deliver every result to it twice.
    if (stInfo.lstDevice.contains(pDevice)) {
        qDebug().noquote() << "TIP: Multiple Device Reg." << strPortName;
        return true;
    }
    ConnnectDev(stInfo, pDevice);
    return true;
}

// Called with objMutex held. The device joins lstDevice before PushAnswerers, which passes on both
// the list's answerers and its length.
void CPortMgr::ConnnectDev(PORT_REG_INFO_S &stInfo, QObject *pDevice)
{
    if (!stInfo.pPortObj) {
        qWarning().noquote() << "Warning: ConnnectDev called but pPortObj is null";
        return;
    }
    // SLOT() texts begin with the code of a slot, which the look-up leaves out.
    static const QByteArray s_objListSlot = QMetaObject::normalizedSignature(DEVICE_RECV_LIST_SLOT + 1);
    // The look-up compares normalized text, without the space after the comma that the SLOT() text
    // has. Just one of the two signals is connected, so a device doesn't get the same results in
    // both forms.
    if (pDevice->metaObject()->indexOfSlot(s_objListSlot.constData()) >= 0)
        connect(stInfo.pPortObj, PORT_RECV_LIST_SIGNAL, pDevice, DEVICE_RECV_LIST_SLOT);
    else
        connect(stInfo.pPortObj, PORT_RECV_SIGNAL, pDevice, DEVICE_RECV_SLOT);
    stInfo.lstDevice.append(pDevice);
    PushAnswerers(stInfo);
}

// Hands the port the full current set, in the order the devices registered, together with the
// number of devices. With three devices of which two have an answerer, the port gets two answerers
// and the number 3, and so can tell that one device has none. Call it with objMutex held after any
// change to lstDevice or mapAnswerers.
void CPortMgr::PushAnswerers(PORT_REG_INFO_S &stInfo)
{
    if (!stInfo.pPortObj)
        return;
    QList<std::shared_ptr<CSlaveAnswerer>> lstAnswerers;
    for (QObject *pDevice : qAsConst(stInfo.lstDevice)) {
        if (std::shared_ptr<CSlaveAnswerer> pAnswerer = stInfo.mapAnswerers.value(pDevice))
            lstAnswerers.append(pAnswerer);
    }
    stInfo.pPortObj->SetSlaveAnswerers(lstAnswerers, stInfo.lstDevice.size());
}

// Must follow RegDevice, as an answerer for a device not on the channel is ignored. A null pointer
// takes the device's answerer away. The answerer is kept in the register, not only in the port, so
// it outlives a port replaced by slPortParaChanged.
void CPortMgr::SetSlaveAnswerer(const QString &strPortName, QObject *pDevice,
                                const std::shared_ptr<CSlaveAnswerer> &pAnswerer)
{
    QMutexLocker objLock(&objMutex);
    auto it = mapPortReg.find(strPortName);
    if (it == mapPortReg.end() || !it->lstDevice.contains(pDevice))
        return;
    if (pAnswerer)
        it->mapAnswerers.insert(pDevice, pAnswerer);
    else
        it->mapAnswerers.remove(pDevice);
    PushAnswerers(it.value());
}

void CPortMgr::DisconnnectDev(const QString &strPortName, QObject *pDevice)
{
    if (!pDevice)
        return;
    {
        QMutexLocker objLock(&objMutex);
        auto it = mapPortReg.find(strPortName);
        if (it == mapPortReg.end()) {
            qDebug().noquote() << "ERROR: Can not find Port." << strPortName;
            return;
        }
        PORT_REG_INFO_S &stInfo = it.value();
        stInfo.lstDevice.removeOne(pDevice);
        stInfo.mapAnswerers.remove(pDevice);
        // Done even when this was the last device, so the port drops its answerer without waiting
        // for its thread to delete it.
        PushAnswerers(stInfo);
        if (stInfo.pPortObj)
            disconnect(stInfo.pPortObj, nullptr, pDevice, nullptr);
        else
            qWarning().noquote() << "Warning: DisconnnectDev called but pPortObj is null";
        if (stInfo.lstDevice.isEmpty()) {
            // The port lives in its own thread, so it is handed to that thread for deletion
            // instead of being deleted here.
            if (stInfo.pPortObj)
                emit siDelPortObj(stInfo.nThreadType, stInfo.pPortObj);
            mapPortReg.erase(it);
        }
    }
    // Outside the block above, because this can wait for a thread to end, and holding objMutex
    // meanwhile would block all other users of the manager.
    ReleaseIdleThreads();
}

// Runs in the caller's thread and calls straight into the port, which lives in another one. The
// mutex keeps the manager from giving up the port during the call. Data for an unknown channel is
// dropped without a report.
void CPortMgr::SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it != mapPortReg.constEnd() && it->pPortObj)
        it->pPortObj->AddSendData(objList, nPlace);
}

void CPortMgr::RemoveQueuedData(const QString &strPortName, quint16 nSN)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it != mapPortReg.constEnd() && it->pPortObj)
        it->pPortObj->RemoveQueuedData(nSN);
}

// Returns the number and then advances it; after 65535 it wraps to 0. An unknown channel gives 0
// as well. The counter belongs to the registration, so it runs on when the port is replaced and
// ends when the last device leaves.
quint16 CPortMgr::GetNextSN(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    auto it = mapPortReg.find(strPortName);
    if (it == mapPortReg.end())
        return 0;
    return it->nSN++;
}

quint16 CPortMgr::GetPortState(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it == mapPortReg.constEnd())
        return PORT_STATE_CLOSED;
    if (!it->pPortObj) {
        qWarning().noquote() << "GetPortState: pPortObj is null for" << strPortName;
        return PORT_STATE_CLOSED;
    }
    return it->pPortObj->GetState();
}

QString CPortMgr::GetPortFaultReason(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    return it != mapPortReg.constEnd() && it->pPortObj ? it->pPortObj->GetFaultReason() : QString();
}

bool CPortMgr::IsPortFaultRetried(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    return it != mapPortReg.constEnd() && it->pPortObj && it->pPortObj->IsFaultRetried();
}

// For an unknown channel the three outputs are left untouched, so the caller has to set them
// beforehand. A registered channel without a port object clears them.
void CPortMgr::GetLinkPortInfo(const QString &strPortName, quint16 &nLocalPort, quint16 &nRemotePort,
                               QString &strRemoteAddr)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it == mapPortReg.constEnd())
        return;
    if (!it->pPortObj) {
        qWarning().noquote() << "GetLinkPortInfo: pPortObj is null for" << strPortName;
        nLocalPort = 0;
        nRemotePort = 0;
        strRemoteAddr.clear();
        return;
    }
    it->pPortObj->GetLinkInfo(nLocalPort, nRemotePort, strRemoteAddr);
}

QStringList CPortMgr::GetConnectedPeers(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    return it != mapPortReg.constEnd() && it->pPortObj ? it->pPortObj->ConnectedPeers() : QStringList();
}

// Lists registrations, not open ports: a channel named here may be stopped, in fault or still
// waiting for HoldPortStarts(false).
QStringList CPortMgr::GetPortNameList()
{
    QMutexLocker objLock(&objMutex);
    return mapPortReg.keys();
}

bool CPortMgr::IsPortExist(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    return mapPortReg.contains(strPortName);
}

// True means only that the request was sent to the port's thread. Whether the port opened shows
// later in its state.
bool CPortMgr::LaunchPort(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it == mapPortReg.constEnd())
        return false;
    if (!it->pPortObj) {
        qWarning().noquote() << "LaunchPort: pPortObj is null for" << strPortName;
        return false;
    }
    emit siPortCtrl(it->nThreadType, it->pPortObj, true);
    qDebug().noquote() << "Launch Port:" << strPortName;
    return true;
}

void CPortMgr::StopPort(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    const auto it = mapPortReg.constFind(strPortName);
    if (it == mapPortReg.constEnd())
        return;
    if (!it->pPortObj) {
        qWarning().noquote() << "StopPort: pPortObj is null for" << strPortName;
        return;
    }
    emit siPortCtrl(it->nThreadType, it->pPortObj, false);
    qDebug().noquote() << "Stop Port:" << strPortName;
}

// New settings are applied by replacing the port object, while the registration with its devices,
// answerers and counter stays. The kind of port may change on the way: a LinkMode going from 0 to
// 1 moves the channel from the TCP client thread to the TCP server thread.
void CPortMgr::slPortParaChanged(const QString &strPortName)
{
    QMutexLocker objLock(&objMutex);
    auto it = mapPortReg.find(strPortName);
    if (it == mapPortReg.end())
        return;
    qDebug().noquote() << "Port Para Changed:" << strPortName;
    PORT_REG_INFO_S &stInfo = it.value();
    if (!stInfo.pPortObj)
        return;
    emit siDelPortObj(stInfo.nThreadType, stInfo.pPortObj);
    // Cleared at once, since the old port now belongs to its thread's deletion; if no new port can
    // be made, the other methods find null here instead of a pointer about to dangle.
    stInfo.pPortObj = nullptr;
    if (!CreatePortObj(strPortName, stInfo)) {
        qDebug().noquote() << "Resart Port Obj Failed." << strPortName;
        return;
    }
    // ConnnectDev appends to lstDevice, so the devices are walked in a copy and the list is
    // emptied first; otherwise each would be listed twice.
    const QList<QObject *> lstDevices = stInfo.lstDevice;
    stInfo.lstDevice.clear();
    for (QObject *pDevice : lstDevices)
        ConnnectDev(stInfo, pDevice);
    StartPortObj(strPortName, stInfo);
}

// Makes the port and gives it to the thread of its kind, but doesn't open it; that waits for
// StartPortObj, after the devices are connected. nWorkMode must be set in stInfo beforehand, and
// objMutex held.
bool CPortMgr::CreatePortObj(const QString &strPortName, PORT_REG_INFO_S &stInfo)
{
    if (!IsNetPortName(strPortName)) {
        stInfo.pPortObj = new CPortCOM(strPortName, stInfo.nWorkMode);
        stInfo.nThreadType = PORT_THREAD_SERIAL;
    } else if (!CreateNetPortObj(strPortName, stInfo)) {
        return false;
    }

    CPortBase *pPort = stInfo.pPortObj;
    if (!GetPortThread(stInfo.nThreadType)) {
        qDebug().noquote() << "ERROR: Make Port Thread Falied:" << stInfo.nThreadType;
        pPort->deleteLater();
        stInfo.pPortObj = nullptr;
        return false;
    }
    CPortThread *pThread = mapPortThread.value(stInfo.nThreadType);
    if (!pThread) {
        qDebug().noquote() << "ERROR: Find Port Thread Falied:" << stInfo.nThreadType;
        pPort->deleteLater();
        stInfo.pPortObj = nullptr;
        return false;
    }

    // Connected signal to signal, so listeners connect once to the manager and need not follow
    // ports that come and go.
    connect(pPort, &CPortBase::siPortState, this, &CPortMgr::siPortState);
    connect(pPort, &CPortBase::siLinkEvent, this, &CPortMgr::siLinkEvent);
    // The devices live in the manager's thread.
    pPort->SetResultTarget(pResultTarget);
    // Handed over in the port's thread; the relay owns itself as long as a
    // port still holds it.
    pPort->SetFrameRelay(pRawRelay);
    // Qt refuses to move an object that has a parent, so the ports are made without one. The move
    // has to be made from the thread the port lives in now, and comes after the setup above.
    pPort->moveToThread(pThread);
    return true;
}

void CPortMgr::StartPortObj(const QString &strPortName, const PORT_REG_INFO_S &stInfo)
{
    // Only once its devices hear it: a master that connects the moment the
    // channel listens and asks at once would otherwise ask nobody.
    if (bHoldStarts) {
        // The name is kept rather than the port, because the settings may change during the hold:
        // slPortParaChanged then replaces the port and comes here again, and the one started in
        // the end is the port registered at that time.
        if (!lstHeldStarts.contains(strPortName))
            lstHeldStarts.append(strPortName);
        return;
    }
    // The signal is connected to every port thread, so the kind goes along to tell which of them
    // is meant.
    emit siAddPortObj(stInfo.nThreadType, stInfo.pPortObj);
}

// Holds don't nest: a single call with false ends the hold, however often true was given. Held
// channels are then started in the order in which they first asked.
void CPortMgr::HoldPortStarts(bool bHold)
{
    QMutexLocker objLock(&objMutex);
    bHoldStarts = bHold;
    if (bHold)
        return;
    // A channel whose devices all left meanwhile has no port to open.
    for (const QString &strPortName : qAsConst(lstHeldStarts)) {
        const auto it = mapPortReg.constFind(strPortName);
        if (it != mapPortReg.constEnd() && it->pPortObj)
            emit siAddPortObj(it->nThreadType, it->pPortObj);
    }
    lstHeldStarts.clear();
}

// LinkMode picks the class and the thread kind together: 0 is a TCP client, 1 a TCP server, 2 UDP.
// Channels of one mode share a thread, so two TCP servers both run in the PORT_THREAD_TCP_SERVER
// one.
bool CPortMgr::CreateNetPortObj(const QString &strPortName, PORT_REG_INFO_S &stInfo)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strPortName, stPara);
    switch (stPara.LinkMode) {
    case 0:
        stInfo.pPortObj = new CPortNetTCPClient(strPortName, stInfo.nWorkMode);
        stInfo.nThreadType = PORT_THREAD_TCP_CLIENT;
        return true;
    case 1:
        stInfo.pPortObj = new CPortNetTCPServer(strPortName, stInfo.nWorkMode);
        stInfo.nThreadType = PORT_THREAD_TCP_SERVER;
        return true;
    case 2:
        stInfo.pPortObj = new CPortNetUDPUnicast(strPortName, stInfo.nWorkMode);
        stInfo.nThreadType = PORT_THREAD_UDP;
        return true;
    // With any other mode, RegDevice fails and leaves no entry for the channel.
    default:
        qDebug().noquote() << "ERROR nLinkMode:" << strPortName << stPara.LinkMode;
        return false;
    }
}

// Makes the thread of a kind on first use and finds it in the map afterwards. The caller holds
// objMutex.
bool CPortMgr::GetPortThread(int nThreadType)
{
    if (nThreadType == PORT_THREAD_INVALID) {
        qDebug().noquote() << "ERR: Invalid Thread Type.";
        return false;
    }
    if (mapPortThread.contains(nThreadType))
        return true;
    auto *pThread = new CPortThread(nThreadType);
    // A QThread object belongs to the thread that made it, and its slots would run there. Moved
    // into itself, its slots for adding, deleting and controlling ports run in the new thread,
    // next to the ports. It has to happen here, before the start, while this thread still owns the
    // object.
    pThread->moveToThread(pThread);
    connect(this, &CPortMgr::siAddPortObj, pThread, &CPortThread::slAddPortObj);
    connect(this, &CPortMgr::siDelPortObj, pThread, &CPortThread::slDelPortObj);
    connect(this, &CPortMgr::siPortCtrl, pThread, &CPortThread::slPortCtrl);
    pThread->start(QThread::InheritPriority);
    mapPortThread.insert(nThreadType, pThread);
    return true;
}

// Ends the threads whose kind no registration uses: when the last UDP channel leaves and a serial
// one stays, only the UDP thread goes. It must be called without objMutex held, since it locks it
// for the search and then waits.
void CPortMgr::ReleaseIdleThreads()
{
    QList<CPortThread *> lstIdle;
    {
        QMutexLocker objLock(&objMutex);
        for (auto it = mapPortThread.begin(); it != mapPortThread.end();) {
            const int nKind = it.key();
            // Goes by the registrations, not by port objects, so a channel whose port could not be
            // remade still keeps the thread of its kind.
            const bool bInUse = std::any_of(mapPortReg.cbegin(), mapPortReg.cend(),
                                            [nKind](const PORT_REG_INFO_S &stInfo) { return stInfo.nThreadType == nKind; });
            if (bInUse) {
                ++it;
                continue;
            }
            // Out of the map first, so no new port is given to a thread that is ending.
            lstIdle.append(it.value());
            it = mapPortThread.erase(it);
        }
    }
    if (lstIdle.isEmpty())
        return;
    // The idle threads wind down side by side within one bound. An ended
    // thread runs no deferred deletion any more, so it is deleted here; one
    // still running is left to finish on its own.
    StopThreads({lstIdle.cbegin(), lstIdle.cend()}, QDeadlineTimer(THREAD_STOP_WAIT_MS));
    // Destroying a QThread that is still running aborts the program, hence the check after the
    // bounded wait.
    for (CPortThread *pThread : qAsConst(lstIdle)) {
        if (pThread->isFinished())
            delete pThread;
    }
}

// Reads the stored settings, not a live port, so it also works for a channel that no device has
// registered. Serial settings are tried first, then the network links, with the settings' mutex
// held while their shared list is walked. An unknown name gives 0.
quint16 GetPortTransMode(const QString &strPortName)
{
    COM_PORT_PARA_S stComPara;
    if (GetComPortCfg(strPortName, stComPara))
        return stComPara.TransMode;
    QMutexLocker objLock(&PortCfgMutex());
    for (const NET_LINK_PARA_S &stPara : qAsConst(GetNetLinkCfgs())) {
        if (stPara.Name == strPortName)
            return stPara.TransMode;
    }
    return 0;
}

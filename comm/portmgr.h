#pragma once

// The process-wide registry of communication ports. A device registers on a
// channel name; the first registration creates the channel's port, moves it
// into the port thread of its kind and starts it, and the last device to
// leave removes it. Devices queue requests and draw transaction numbers by
// channel name and receive results through the port's siRecvData, which is
// connected to their slot slRecvData(const QString &, const LINK_RECV_DATA_S &).
// Every port's frame log and state signals are relayed by the manager's own;
// the frame log is emitted in the application's GUI thread, in slices that
// thread can keep up with (see CRawFrameRelay).
//
// The manager lives in the device-manager thread and is also called from
// the GUI thread; its mutex guards the maps and is taken before a port's
// queue or state mutex, never after.

#include "app/threadstop.h"
#include "comm/runtimerecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class CPortBase;
class CPostTarget;
class CSlaveAnswerer;
class CRawFrameRelay;
class CPortThread;

struct PORT_REG_INFO_S
{
    CPortBase *pPortObj = nullptr;  // none after a failed (re)creation
    quint16 nWorkMode = 0;          // every device on the channel asks for the same
    quint16 nSN = 0;                // next transaction number handed out
    int nThreadType = 0;            // kind of port thread the port runs in
    QList<QObject *> lstDevice;     // registered devices, in registration order
    // Slaves among them that answer in the port thread, kept for a recreated port.
    QHash<QObject *, std::shared_ptr<CSlaveAnswerer>> mapAnswerers;
};

class CPortMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int THREAD_STOP_WAIT_MS = THREAD_STOP_BOUND_MS;

    static CPortMgr *GetInstance();
    static void DeleteInstance();
    // On a quit of the program, from any thread: every channel stops reading
    // requests and accepting links at once, so masters that keep writing
    // wait for their answers instead of keeping the channels' threads (and
    // themselves) busy while the program saves and ends. The links stay
    // open until the process ends. Makes no manager.
    static void HaltChannelsForQuit();

    ~CPortMgr() override;

    bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice);
    void DisconnnectDev(const QString &strPortName, QObject *pDevice);
    // nPlace: SEND_AT_TAIL, SEND_AT_HEAD or SEND_AHEAD_IN_ORDER.
    void SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace);
    void RemoveQueuedData(const QString &strPortName, quint16 nSN);
    // A registered slave's answerer (null withdraws it); it replaces the one before.
    void SetSlaveAnswerer(const QString &strPortName, QObject *pDevice,
                          const std::shared_ptr<CSlaveAnswerer> &pAnswerer);
    quint16 GetNextSN(const QString &strPortName);
    quint16 GetPortState(const QString &strPortName);
    // Why the channel is in its fault state, or why its last link failed
    // while none is connected; empty otherwise.
    QString GetPortFaultReason(const QString &strPortName);
    // In its fault state the channel tries again by itself: it still runs.
    bool IsPortFaultRetried(const QString &strPortName);
    void GetLinkPortInfo(const QString &strPortName, quint16 &nLocalPort, quint16 &nRemotePort,
                         QString &strRemoteAddr);
    // Every connection the channel serves now ("address:port").
    QStringList GetConnectedPeers(const QString &strPortName);
    QStringList GetPortNameList();
    bool IsPortExist(const QString &strPortName);
    // While held, channels made for the devices registering are not opened
    // (no port listens, connects or reads); the end of the hold opens them
    // all. A profile's devices load under a hold: a channel opens with every
    // one of its slaves attached, and a master that connects the moment it
    // listens finds each of them.
    void HoldPortStarts(bool bHold);
    bool LaunchPort(const QString &strPortName);
    void StopPort(const QString &strPortName);
    // A listener to siRecvDataRaw that wants only the latest frames, once it
    // shows them, starts (+1) or stops (-1) being so. While all listeners
    // are, frames wait and nobody is woken for them.
    void CountLatestOnlyFrameListeners(int nDelta);
    int LatestOnlyFrameListeners();
    // Start-up, until the frame log listens: the frames channels make
    // (a TLS handshake, the first polls) are kept, the latest only as for a
    // hidden log, and reach the log once it exists. Asked for before the
    // manager is made (it starts with the hold), ended from any thread once
    // the log is connected.
    static void HoldEarlyFrames();
    void EndEarlyFramesHold();

signals:
    // strLinkName: the connection of a TCP server channel the frame belongs
    // to ("address:port"), or empty.
    void siRecvDataRaw(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType, qint64 nTime,
                       const QByteArray &objRevcData, const QString &strLinkName = QString());
    void siPortState(const QString &strPortName, quint16 nState, qint64 nTime);
    // A channel refused, replaced or closed for time a connection of a master.
    void siLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName);
    void siAddPortObj(int nFlag, CPortBase *pPortObj);
    void siDelPortObj(int nFlag, CPortBase *pPortObj);
    void siPortCtrl(int nFlag, CPortBase *pPortObj, bool bIsOpen);

public slots:
    void slPortParaChanged(const QString &strPortName);

protected:
    // The frame log relay works only while someone listens to siRecvDataRaw.
    void connectNotify(const QMetaMethod &objSignal) override;
    void disconnectNotify(const QMetaMethod &objSignal) override;

private:
    CPortMgr();

    // Hands the port its answering slaves, in registration order.
    void PushAnswerers(PORT_REG_INFO_S &stInfo);
    // Makes the channel's port and moves it to its thread; it starts work
    // with StartPortObj, once its devices are connected.
    bool CreatePortObj(const QString &strPortName, PORT_REG_INFO_S &stInfo);
    void StartPortObj(const QString &strPortName, const PORT_REG_INFO_S &stInfo);
    bool CreateNetPortObj(const QString &strPortName, PORT_REG_INFO_S &stInfo);
    bool GetPortThread(int nThreadType);
    void ReleaseIdleThreads();
    void ConnnectDev(PORT_REG_INFO_S &stInfo, QObject *pDevice);

    QMap<QString, PORT_REG_INFO_S> mapPortReg;
    QMutex objMutex;
    // Under objMutex: HoldPortStarts, and the channels it holds back.
    bool bHoldStarts = false;
    QStringList lstHeldStarts;
    QMap<int, CPortThread *> mapPortThread;
    std::shared_ptr<CRawFrameRelay> pRawRelay;
    std::atomic<bool> bEarlyFramesHeld{false};
    std::shared_ptr<CPostTarget> pResultTarget;
};

// A frame listener's claim to get only the latest frames, once it shows
// them: held while set and let go with the holder; a manager gone meanwhile
// is not asked again.
class CLatestFramesClaim
{
public:
    CLatestFramesClaim() = default;
    CLatestFramesClaim(const CLatestFramesClaim &) = delete;
    CLatestFramesClaim &operator=(const CLatestFramesClaim &) = delete;
    ~CLatestFramesClaim() { Set(false); }

    void Set(bool bOn);

private:
    QPointer<CPortMgr> pMgr;
    bool bHeld = false;
};

// The framing mode of a channel from the settings store: the serial record's
// TransMode, else the network record's, else 0.
quint16 GetPortTransMode(const QString &strPortName);

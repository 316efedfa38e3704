#pragma once

// What a device object needs of the port manager: registering on channels,
// queueing requests, drawing serial numbers, reading channel states and
// hearing their changes. Devices reach it through Get(); tests install a
// stand-in that records what the device hands over.

#include "comm/runtimerecords.h"

#include <QList>
#include <QString>

#include <memory>

class CSlaveAnswerer;
class CDeviceBase;
class QObject;

class CPortLink
{
public:
    virtual ~CPortLink() = default;

    virtual bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice) = 0;
    virtual void DisconnnectDev(const QString &strPortName, QObject *pDevice) = 0;
    // nPlace: SEND_AT_TAIL, SEND_AT_HEAD or SEND_AHEAD_IN_ORDER (comm/runtimerecords.h).
    virtual void SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace) = 0;
    virtual void RemoveQueuedData(const QString &strPortName, quint16 nSN) = 0;
    virtual quint16 GetNextSN(const QString &strPortName) = 0;
    virtual quint16 GetPortState(const QString &strPortName) = 0;
    // Connects the channel-state signal to the device's slChannlStateChanged.
    virtual void ConnectPortState(CDeviceBase *pDevice) = 0;
    // A registered slave's answerer for the channel's own thread; a link
    // without one sends every request the devices' way.
    virtual void SetSlaveAnswerer(const QString &strPortName, QObject *pDevice,
                                  const std::shared_ptr<CSlaveAnswerer> &pAnswerer);

    // Channels made while held open when the hold ends (CPortMgr::HoldPortStarts).
    virtual void HoldPortStarts(bool bHold);

    // The installed link, else the process-wide port manager.
    static CPortLink *Get();
    // Device-manager thread (or a test before any device exists); null
    // restores the port manager.
    static void Install(CPortLink *pLink);
};

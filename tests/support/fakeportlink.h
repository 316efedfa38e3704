#pragma once

// A stand-in for the port manager as the device objects see it: it records
// registrations and every batch a device hands over, counts serial numbers
// per channel, answers channel states set by the test, and delivers channel
// state changes straight to the listening devices. Install it before the
// first device is made; the destructor restores the real link.

#include "device/devicebase.h"
#include "comm/slaveanswerer.h"
#include "device/portlink.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>

class FakePortLink : public CPortLink
{
public:
    struct BATCH_S
    {
        QString strPortName;
        QList<LINK_SEND_DATA_S> objList;
        bool bFront = false;    // anywhere but the tail
        int nPlace = SEND_AT_TAIL;
    };

    FakePortLink() { CPortLink::Install(this); }
    ~FakePortLink() override { CPortLink::Install(nullptr); }

    bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice) override
    {
        if (lstRefused.contains(strPortName))
            return false;
        lstRegistered.append(strPortName);
        mapWorkMode[strPortName] = nWorkMode;
        mapDevices[strPortName].append(pDevice);
        return true;
    }
    void DisconnnectDev(const QString &strPortName, QObject *pDevice) override
    {
        lstDisconnected.append(strPortName);
        mapDevices[strPortName].removeOne(pDevice);
    }
    void SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace) override
    {
        lstBatches.append({strPortName, objList, nPlace != SEND_AT_TAIL, nPlace});
    }
    void RemoveQueuedData(const QString &strPortName, quint16 nSN) override
    {
        lstRemoved.append(qMakePair(strPortName, nSN));
    }
    quint16 GetNextSN(const QString &strPortName) override { return mapSN[strPortName]++; }
    quint16 GetPortState(const QString &strPortName) override { return mapState.value(strPortName, 2); }
    void ConnectPortState(CDeviceBase *pDevice) override { lstListeners.append(pDevice); }
    void SetSlaveAnswerer(const QString &strPortName, QObject *, const std::shared_ptr<CSlaveAnswerer> &pAnswerer) override
    {
        mapAnswerers[strPortName] = pAnswerer;
    }

    // Sets a channel's state and tells every listening device, as the port
    // manager's siPortState does.
    void SetPortState(const QString &strPortName, quint16 nState)
    {
        mapState[strPortName] = nState;
        for (const QPointer<CDeviceBase> &pDevice : qAsConst(lstListeners)) {
            if (pDevice)
                pDevice->slChannlStateChanged(strPortName, nState, 0);
        }
    }

    // Every request handed over since the last Take, in order.
    QList<LINK_SEND_DATA_S> TakeSent()
    {
        QList<LINK_SEND_DATA_S> objAll;
        for (const BATCH_S &stBatch : qAsConst(lstBatches))
            objAll += stBatch.objList;
        lstBatches.clear();
        return objAll;
    }

    QStringList lstRefused;     // channels whose registration fails
    QStringList lstRegistered;
    QStringList lstDisconnected;
    QList<BATCH_S> lstBatches;
    QList<QPair<QString, quint16>> lstRemoved;
    QMap<QString, quint16> mapWorkMode;
    QMap<QString, QList<QObject *>> mapDevices;
    QMap<QString, quint16> mapSN;
    QMap<QString, quint16> mapState;
    QList<QPointer<CDeviceBase>> lstListeners;
    // The latest slave answerer handed to each channel.
    QMap<QString, std::shared_ptr<CSlaveAnswerer>> mapAnswerers;
};

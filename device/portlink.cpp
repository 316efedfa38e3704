/*
 * Gives devices one way to the channels: CPortLink::Get returns the installed link or, without
 * one, an adapter that hands each call on to the CPortMgr singleton. The adapter keeps no state of
 * its own, so registrations, queues and serial numbers stay with the manager.
 */
#include "device/portlink.h"

#include "comm/portmgr.h"
#include "device/devicebase.h"

namespace {

// The process-wide port manager, as the devices see it.
class CPortMgrLink : public CPortLink
{
public:
    bool RegDevice(const QString &strPortName, quint16 nWorkMode, QObject *pDevice) override
    {
        return CPortMgr::GetInstance()->RegDevice(strPortName, nWorkMode, pDevice);
    }
    void DisconnnectDev(const QString &strPortName, QObject *pDevice) override
    {
        CPortMgr::GetInstance()->DisconnnectDev(strPortName, pDevice);
    }
    void SendData(const QString &strPortName, const QList<LINK_SEND_DATA_S> &objList, int nPlace) override
    {
        CPortMgr::GetInstance()->SendData(strPortName, objList, nPlace);
    }
    void RemoveQueuedData(const QString &strPortName, quint16 nSN) override
    {
        CPortMgr::GetInstance()->RemoveQueuedData(strPortName, nSN);
    }
    quint16 GetNextSN(const QString &strPortName) override { return CPortMgr::GetInstance()->GetNextSN(strPortName); }
    quint16 GetPortState(const QString &strPortName) override
    {
        return CPortMgr::GetInstance()->GetPortState(strPortName);
    }
    void SetSlaveAnswerer(const QString &strPortName, QObject *pDevice,
                          const std::shared_ptr<CSlaveAnswerer> &pAnswerer) override
    {
        CPortMgr::GetInstance()->SetSlaveAnswerer(strPortName, pDevice, pAnswerer);
    }
    void HoldPortStarts(bool bHold) override { CPortMgr::GetInstance()->HoldPortStarts(bHold); }
    void ConnectPortState(CDeviceBase *pDevice) override
    {
        // The device is the receiver, so Qt drops the connection when it is destroyed and, by
        // default, runs the slot in the device's thread.
        QObject::connect(CPortMgr::GetInstance(), &CPortMgr::siPortState, pDevice,
                         &CDeviceBase::slChannlStateChanged);
    }
};

CPortMgrLink s_objDefaultLink;
CPortLink *s_pInstalledLink = nullptr;

} // namespace

CPortLink *CPortLink::Get()
{
    return s_pInstalledLink ? s_pInstalledLink : &s_objDefaultLink;
}

void CPortLink::Install(CPortLink *pLink)
{
    // Only the pointer is kept, with no ownership and no lock, so the link must outlive its
    // installation.
    s_pInstalledLink = pLink;
}

// Does nothing by default, so a link that overrides only the pure virtual methods still works.
void CPortLink::SetSlaveAnswerer(const QString &, QObject *, const std::shared_ptr<CSlaveAnswerer> &)
{
}

void CPortLink::HoldPortStarts(bool)
{
}

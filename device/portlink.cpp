#include "device/portlink.h"

#include "comm/portbase.h"

namespace {

// Stands in while no port manager is built into the program: nothing
// registers and every channel reads as closed.
class CNoPortLink : public CPortLink
{
public:
    bool RegDevice(const QString &, quint16, QObject *) override { return false; }
    void DisconnnectDev(const QString &, QObject *) override {}
    void SendData(const QString &, const QList<LINK_SEND_DATA_S> &, bool) override {}
    void RemoveQueuedData(const QString &, quint16) override {}
    quint16 GetNextSN(const QString &) override { return 0; }
    quint16 GetPortState(const QString &) override { return PORT_STATE_CLOSED; }
    void ConnectPortState(CDeviceBase *) override {}
};

CNoPortLink s_objDefaultLink;
CPortLink *s_pInstalledLink = nullptr;

} // namespace

CPortLink *CPortLink::Get()
{
    return s_pInstalledLink ? s_pInstalledLink : &s_objDefaultLink;
}

void CPortLink::Install(CPortLink *pLink)
{
    s_pInstalledLink = pLink;
}

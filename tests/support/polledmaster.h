#pragma once

// A master as the program runs it, for tests that go through the device
// runtime: a pymodbus server on 127.0.0.1, channel NET2 as a TCP client of
// it with one master polling every cycle, and the device manager thread.
// Header only: the test links the device library, the support library does not.

#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/peerprocess.h"

#include <QTest>

// Starts the pymodbus network server on nPort and waits until it serves.
inline bool StartPymodbusNetServer(PeerProcess &objServer, quint16 nPort)
{
    return objServer.start(peers::Python(), {peers::Script("pymodbus_net_server.py"), "--port", QString::number(nPort)},
                           [&objServer] { return objServer.output().contains("READY"); });
}

// Points NET2 at 127.0.0.1:nPort as a TCP client and adds master 1 on it,
// reading in batches every cycle. The master's ID; 0 when the channel was
// not stored.
inline quint32 SeedPolledNetMaster(quint16 nPort)
{
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET2", stChannel);
    stChannel.LinkMode = 0;
    stChannel.TransMode = 2;
    stChannel.DesIP = "127.0.0.1";
    stChannel.DesPortID = nPort;
    stChannel.mintv = 0;
    if (!SetNetLinkCfg(stChannel))
        return 0;
    const quint32 nMasterID = storefixture::SeedDevices("M NET2 1").at(0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nMasterID, stDevice);
    stDevice.BathReadMode = 2;
    stDevice.p_invl = 1;
    SetDeviceAdvCfg(stDevice);
    return nMasterID;
}

// The device manager thread for the length of a test; it is ended (with a
// bound) when the object goes.
class DeviceMgrRun
{
public:
    DeviceMgrRun() { m_objThread.start(); }
    ~DeviceMgrRun() { stop(); }
    DeviceMgrRun(const DeviceMgrRun &) = delete;
    DeviceMgrRun &operator=(const DeviceMgrRun &) = delete;

    // Waits for the thread to start its devices, then makes the device
    // agent in the calling (GUI) thread; false when the start did not come.
    bool waitStarted(int nWaitMs = 5000)
    {
        if (!QTest::qWaitFor([this] { return m_objThread.bStarted.load(); }, nWaitMs))
            return false;
        CDeviceAgent::BindToManager();
        return true;
    }

    // Ends the thread; false when it did not end within nWaitMs.
    bool stop(int nWaitMs = 5000)
    {
        m_objThread.quit();
        return m_objThread.wait(nWaitMs);
    }

private:
    CDeviceMgrThread m_objThread;
};

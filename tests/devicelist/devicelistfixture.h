#pragma once

// A project in the store with two network channels (NET2 remarked "pump"),
// the real device-manager thread behind the agent, a recorder of the
// agent's control commands and a parent for the toast.

#include "app/msgbox.h"
#include "app/platform/snackbar.h"
#include "app/syspara.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "support/workermessages.h"

#include <QPair>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace devicelistfixture {

// A TCP client channel to a port nobody listens on.
inline void AddNetChannel(const QString &strName)
{
    NET_LINK_PARA_S stLink;
    stLink.Name = strName;
    stLink.LocalIP = "127.0.0.1";
    stLink.DesIP = "127.0.0.1";
    stLink.DesPortID = 1;
    stLink.LinkMode = 0;
    SetNetLinkCfg(stLink);
}

// Clears the store and adds NET1 and NET2, both TCP clients.
inline void ResetChannels()
{
    ClearProjectCfg();
    AddNetChannel("NET1");
    AddNetChannel("NET2");
    SetNetLinkRemarks("NET2", "pump");
}

class Runtime
{
public:
    Runtime()
    {
        // The device-manager thread logs while test functions end.
        RouteWorkerMessagesToStderr();
        RegisterRuntimeMetaTypes();
        m_pThread = std::make_unique<CDeviceMgrThread>();
        m_pThread->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_pThread->bStarted, 5000);
        CDeviceAgent::GetInstance();
    }
    ~Runtime()
    {
        m_pThread->quit();
        m_pThread->wait(5000);
    }
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

private:
    std::unique_ptr<CDeviceMgrThread> m_pThread;
};

// Records every control command the program hands the agent, and the
// toasts; one per test, so its toast starts idle.
class Recorder
{
public:
    Recorder()
    {
        m_objHost.resize(600, 200);
        CreateSnackbar(&m_objHost);
        QObject::connect(g_pSnackbar.data(), &CSnackbar::siMessageShown,
                         [this](const QString &strText) { m_lstToasts << strText; });
        m_objConn = QObject::connect(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD,
                                     [this](quint32 nDeviceID, int nCmd) { m_lstCmds.append({nDeviceID, nCmd}); });
    }
    ~Recorder() { QObject::disconnect(m_objConn); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    QList<quint32> devicesOf(int nCmd) const
    {
        QList<quint32> lstIDs;
        for (const auto &objCmd : m_lstCmds) {
            if (objCmd.second == nCmd)
                lstIDs.append(objCmd.first);
        }
        return lstIDs;
    }
    // The first toast shows at once; later ones wait in the toast's queue.
    QString firstToast() const { return m_lstToasts.value(0); }
    int toastCount() const { return m_lstToasts.size() + (g_pSnackbar ? g_pSnackbar->pendingCount() : 0); }
    void clear() { m_lstCmds.clear(); m_lstToasts.clear(); }

private:
    QWidget m_objHost;
    QList<QPair<quint32, int>> m_lstCmds;
    QStringList m_lstToasts;
    QMetaObject::Connection m_objConn;
};

class UserScope
{
public:
    explicit UserScope(int nUserType) : m_nSaved(GetUserType()) { SetUserType(nUserType); }
    ~UserScope() { SetUserType(m_nSaved); }
    UserScope(const UserScope &) = delete;
    UserScope &operator=(const UserScope &) = delete;

private:
    int m_nSaved;
};

} // namespace devicelistfixture

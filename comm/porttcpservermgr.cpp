#include "comm/porttcpservermgr.h"

#include "app/sharedinstance.h"
#include "comm/kvtcpserver.h"
#include "comm/portnettcpserver.h"
#include "comm/tcplink.h"

#include <QDebug>

namespace {

CSharedInstance<CPortTCPServerMgr> s_objInstance;

} // namespace

CPortTCPServerMgr *CPortTCPServerMgr::GetInstance()
{
    return s_objInstance.Get([] { return new CPortTCPServerMgr; });
}

void CPortTCPServerMgr::DeleteInstance()
{
    s_objInstance.Delete();
}

CPortTCPServerMgr::CPortTCPServerMgr()
{
    qRegisterMetaType<CTcpLink *>("CTcpLink*");
    qRegisterMetaType<QObject *>("QObject*");
    qRegisterMetaType<quint16>("quint16");
}

CPortTCPServerMgr::~CPortTCPServerMgr()
{
    for (const TCP_SERVER_INFO_S &stInfo : qAsConst(lstServerInfo)) {
        qDebug().noquote() << "Error:Server Closed: " << stInfo.pServer->serverPort();
        stInfo.pServer->close();
        delete stInfo.pServer;
    }
    lstServerInfo.clear();
}

int CPortTCPServerMgr::FindEntry(quint16 nPort) const
{
    for (int i = 0; i < lstServerInfo.size(); ++i) {
        if (lstServerInfo.at(i).pServer->serverPort() == nPort)
            return i;
    }
    return -1;
}

bool CPortTCPServerMgr::slRegOneServer(bool bIsReg, quint16 nPort, QObject *pOperObj)
{
    if (!pOperObj)
        return false;
    if (bIsReg)
        return RegisterPort(nPort, pOperObj);
    UnregisterPort(nPort, pOperObj);
    return true;
}

bool CPortTCPServerMgr::RegisterPort(quint16 nPort, QObject *pOperObj)
{
    const int nIndex = FindEntry(nPort);
    if (nIndex >= 0) {
        QList<QObject *> &lstPorts = lstServerInfo[nIndex].lstPortObj;
        if (!lstPorts.contains(pOperObj))
            lstPorts.append(pOperObj);
        return true;
    }

    // Port 0 would listen on a number the system picks, under which no
    // entry could be found again.
    if (nPort == 0) {
        qDebug().noquote() << "Server Listen Error:" << "no port number";
        return false;
    }
    auto *pServer = new CKvTCPServer;
    if (!pServer->listen(QHostAddress::Any, nPort)) {
        qDebug().noquote() << "Server Listen Error:" << pServer->errorString();
        delete pServer;
        return false;
    }
    connect(pServer, &CKvTCPServer::siNewConnect, this, &CPortTCPServerMgr::slReadTCPLink, Qt::DirectConnection);
    qDebug().noquote() << "Server Start:" << nPort;
    lstServerInfo.append({pServer, {pOperObj}});
    return true;
}

void CPortTCPServerMgr::UnregisterPort(quint16 nPort, QObject *pOperObj)
{
    const int nIndex = FindEntry(nPort);
    if (nIndex < 0)
        return;
    TCP_SERVER_INFO_S &stInfo = lstServerInfo[nIndex];
    stInfo.lstPortObj.removeAll(pOperObj);
    if (!stInfo.lstPortObj.isEmpty())
        return;
    stInfo.pServer->close();
    stInfo.pServer->deleteLater();
    lstServerInfo.removeAt(nIndex);
    qDebug().noquote() << "Server Closed: " << nPort;
}

void CPortTCPServerMgr::slReadTCPLink(qintptr socketDescriptor)
{
    // Nothing is read here: what a client sends before its port takes the
    // link over stays with the system, whose flow control holds it back.
    auto *pLink = new CTcpLink(socketDescriptor);
    if (!pLink->IsValid()) {
        delete pLink;
        return;
    }

    const int nIndex = FindEntry(pLink->LocalPort());
    const QList<QObject *> lstPorts = nIndex >= 0 ? lstServerInfo.at(nIndex).lstPortObj : QList<QObject *>();
    for (QObject *pObj : lstPorts) {
        auto *pPort = qobject_cast<CPortNetTCPServer *>(pObj);
        if (pPort && pPort->HandOverIfWaiting(pLink, [&]() { emit siNewClientLink(pLink, pPort); }))
            return;
    }
    // Nobody takes it: the client sees its connection closed.
    delete pLink;
}

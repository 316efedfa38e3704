/*
 * Accepts the connections of the TCP server channels that run on one thread, with one listening
 * socket per port number however many channels share it. RegOneServer keeps the list of channels
 * and has the socket listen on an address that suits them all. A new connection goes from
 * slReadTCPLink to HandOver, which offers it to the channels; one that has to wait goes to
 * lstPending, where slRetryPending offers it again until it is taken, refused or out of time. The
 * manager owns a link until a channel answers OFFER_TAKEN.
 */
#include "comm/porttcpservermgr.h"

#include "app/sleepingtick.h"
#include "comm/channellog.h"
#include "comm/kvtcpserver.h"
#include "comm/netaddr.h"
#include "comm/portnettcpserver.h"
#include "comm/tcplink.h"

#include <QDebug>

namespace {

// Each thread that serves TCP server ports has its own manager.
thread_local CPortTCPServerMgr *t_pServerMgr = nullptr;

QString ListenIPOf(QObject *pObj)
{
    auto *pPort = qobject_cast<CPortNetTCPServer *>(pObj);
    return pPort ? pPort->ListenIP() : QString();
}

} // namespace

CPortTCPServerMgr *CPortTCPServerMgr::OfThisThread()
{
    // A plain pointer does not delete its manager when the thread ends; EndOfThisThread has to be
    // called on this same thread for that.
    if (!t_pServerMgr)
        t_pServerMgr = new CPortTCPServerMgr;
    return t_pServerMgr;
}

CPortTCPServerMgr *CPortTCPServerMgr::IfAnyInThisThread()
{
    return t_pServerMgr;
}

void CPortTCPServerMgr::EndOfThisThread()
{
    delete t_pServerMgr;
    t_pServerMgr = nullptr;
}

CPortTCPServerMgr::CPortTCPServerMgr()
{
    qRegisterMetaType<CTcpLink *>("CTcpLink*");
    qRegisterMetaType<QObject *>("QObject*");
    qRegisterMetaType<quint16>("quint16");
    pRetryTick = new CSleepingTick(PENDING_RETRY_MS, [this] { return slRetryPending(); }, this);
}

CPortTCPServerMgr::~CPortTCPServerMgr()
{
    for (const PENDING_LINK_S &stPending : qAsConst(lstPending))
        delete stPending.pLink;
    lstPending.clear();
    for (const TCP_SERVER_INFO_S &stInfo : qAsConst(lstServerInfo)) {
        qDebug().noquote() << "Error:Server Closed: " << stInfo.nPort;
        stInfo.pServer->close();
        delete stInfo.pServer;
    }
    lstServerInfo.clear();
}

int CPortTCPServerMgr::FindEntry(quint16 nPort) const
{
    for (int i = 0; i < lstServerInfo.size(); ++i) {
        if (lstServerInfo.at(i).nPort == nPort)
            return i;
    }
    return -1;
}

bool CPortTCPServerMgr::RegOneServer(bool bIsReg, quint16 nPort, QObject *pOperObj, QString *pError)
{
    if (!pOperObj)
        return false;
    if (bIsReg) {
        QString strError;
        const bool bListed = RegisterPort(nPort, pOperObj, strError);
        if (!bListed && pError)
            *pError = strError;
        return bListed;
    }
    UnregisterPort(nPort, pOperObj);
    return true;
}

bool CPortTCPServerMgr::WantedAddress(const QList<QObject *> &lstPorts, QObject *pNewPort, QHostAddress &objAddr,
                                      QString &strError) const
{
    if (pNewPort) {
        const QString strIP = ListenIPOf(pNewPort).trimmed();
        // Checked here as well: on a socket shared with other addresses the
        // channel would otherwise listen for connections that never come.
        if (IsNetAddrSet(strIP) && !IsLocalAddress(ListenAddressOf(strIP))) {
            strError = QStringLiteral("no address of this machine: ") + strIP;
            return false;
        }
    }
    objAddr = QHostAddress::Any;
    QHostAddress objCommon;
    for (QObject *pObj : lstPorts) {
        const QString strIP = ListenIPOf(pObj).trimmed();
        if (!IsNetAddrSet(strIP))
            return true;
        const QHostAddress objIP = ListenAddressOf(strIP);
        if (objCommon.isNull())
            objCommon = objIP;
        else if (!objCommon.isEqual(objIP, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    if (!objCommon.isNull())
        objAddr = objCommon;
    return true;
}

bool CPortTCPServerMgr::Relisten(TCP_SERVER_INFO_S &stInfo, const QHostAddress &objAddr, QString &strError)
{
    if (stInfo.objListenAddr == objAddr)
        return true;
    // Connections already taken live on; only the listening changes.
    stInfo.pServer->close();
    if (stInfo.pServer->listen(objAddr, stInfo.nPort)) {
        stInfo.objListenAddr = objAddr;
        return true;
    }
    // The text is made before the old address is listened on again, as that second call may
    // overwrite the server's error.
    strError = ListenErrorText(stInfo.nPort, stInfo.pServer->serverError(), stInfo.pServer->errorString());
    if (!stInfo.pServer->listen(stInfo.objListenAddr, stInfo.nPort))
        qDebug().noquote() << "Server Listen Error:" << stInfo.pServer->errorString();
    return false;
}

bool CPortTCPServerMgr::RegisterPort(quint16 nPort, QObject *pOperObj, QString &strError)
{
    const int nIndex = FindEntry(nPort);
    // A copy: the entry keeps its old list until the address is checked and the socket listens, so
    // a failure adds nobody.
    QList<QObject *> lstPorts = nIndex >= 0 ? lstServerInfo.at(nIndex).lstPortObj : QList<QObject *>();
    if (!lstPorts.contains(pOperObj))
        lstPorts.append(pOperObj);
    QHostAddress objAddr;
    // WantedAddress comes first because it fills objAddr, which Relisten needs; a number without
    // an entry gets its socket further down.
    if (!WantedAddress(lstPorts, pOperObj, objAddr, strError)
        || (nIndex >= 0 && !Relisten(lstServerInfo[nIndex], objAddr, strError))) {
        qDebug().noquote() << "Server Listen Error:" << strError;
        // A port started again with settings that fail is listed no more.
        UnregisterPort(nPort, pOperObj);
        // UnregisterPort may have removed the entry, so nIndex means nothing from here on.
        return false;
    }

    if (nIndex >= 0) {
        TCP_SERVER_INFO_S &stInfo = lstServerInfo[nIndex];
        stInfo.lstPortObj = lstPorts;
        return true;
    }

    // Port 0 would listen on a number the system picks, under which no
    // entry could be found again.
    if (nPort == 0) {
        strError = QStringLiteral("no port number");
        qDebug().noquote() << "Server Listen Error:" << strError;
        return false;
    }
    auto *pServer = new CKvTCPServer;
    if (!pServer->listen(objAddr, nPort)) {
        // The reason a user can act on: a low port's need, a port in use.
        strError = ListenErrorText(nPort, pServer->serverError(), pServer->errorString());
        qDebug().noquote() << "Server Listen Error:" << strError;
        delete pServer;
        return false;
    }
    connect(pServer, &CKvTCPServer::siNewConnect, this, &CPortTCPServerMgr::slReadTCPLink, Qt::DirectConnection);
    qDebug().noquote() << "Server Start:" << nPort;
    lstServerInfo.append({nPort, pServer, objAddr, lstPorts});
    return true;
}

void CPortTCPServerMgr::UnregisterPort(quint16 nPort, QObject *pOperObj)
{
    const int nIndex = FindEntry(nPort);
    if (nIndex < 0)
        return;
    TCP_SERVER_INFO_S &stInfo = lstServerInfo[nIndex];
    stInfo.lstPortObj.removeAll(pOperObj);
    if (!stInfo.lstPortObj.isEmpty()) {
        // The channels left may all name one address again.
        QHostAddress objAddr;
        QString strError;
        if (WantedAddress(stInfo.lstPortObj, nullptr, objAddr, strError) && !Relisten(stInfo, objAddr, strError))
            qDebug().noquote() << "Server Listen Error:" << strError;
        return;
    }
    // close frees the number at once, so a new server can listen on it while this object still
    // waits for deleteLater. stInfo is gone after removeAt.
    stInfo.pServer->close();
    stInfo.pServer->deleteLater();
    lstServerInfo.removeAt(nIndex);
    qDebug().noquote() << "Server Closed: " << nPort;
    // Connections waiting for a channel of that number have none left.
    for (int i = lstPending.size() - 1; i >= 0; --i) {
        if (lstPending.at(i).pLink->LocalPort() == nPort)
            delete lstPending.takeAt(i).pLink;
    }
}

CPortTCPServerMgr::HAND_OVER_EN CPortTCPServerMgr::HandOver(CTcpLink *pLink, QString &strChannel,
                                                            bool &bHandshakesBusy)
{
    bHandshakesBusy = false;
    const int nIndex = FindEntry(pLink->LocalPort());
    if (nIndex < 0)
        return NOBODY_TAKES;
    // A copy, so the loops below hold even if an offer changes the registrations.
    const QList<QObject *> lstPorts = lstServerInfo.at(nIndex).lstPortObj;
    const bool bShared = lstPorts.size() > 1;
    HAND_OVER_EN enResult = NOBODY_TAKES;
    QString strWaitsFor;
    // A channel with room first; only then a full one that makes room.
    for (const bool bMayReplace : {false, true}) {
        for (QObject *pObj : lstPorts) {
            auto *pPort = qobject_cast<CPortNetTCPServer *>(pObj);
            if (!pPort)
                continue;
            if (strChannel.isEmpty())
                strChannel = pPort->Name();
            const CPortNetTCPServer::OFFER_RESULT_EN enOffer = pPort->OfferLink(pLink, bShared, bMayReplace);
            switch (enOffer) {
            case CPortNetTCPServer::OFFER_TAKEN:
                return HANDED_OVER;
            case CPortNetTCPServer::OFFER_NO_ROOM:
            case CPortNetTCPServer::OFFER_HANDSHAKES_BUSY:
                enResult = WAIT_FOR_ROOM;
                // The name and the flag both come from the first channel that could take it later,
                // so a later refusal gives that channel's reason.
                if (strWaitsFor.isEmpty()) {
                    strWaitsFor = pPort->Name();
                    bHandshakesBusy = enOffer == CPortNetTCPServer::OFFER_HANDSHAKES_BUSY;
                }
                break;
            case CPortNetTCPServer::OFFER_REFUSED:
                break;
            }
        }
        // No channel would take it even with room, so leave to replace a link changes nothing.
        if (enResult != WAIT_FOR_ROOM)
            break;
    }
    if (!strWaitsFor.isEmpty())
        strChannel = strWaitsFor;
    return enResult;
}

void CPortTCPServerMgr::Refuse(CTcpLink *pLink, const QString &strChannel, const QString &strWhy)
{
    // The address is taken down before the link is deleted, for the log needs it afterwards.
    QString strPeer = pLink->PeerAddress().toString();
    bool bIsV4 = false;
    const quint32 nV4 = pLink->PeerAddress().toIPv4Address(&bIsV4);
    if (bIsV4)
        strPeer = QHostAddress(nV4).toString();
    else
        strPeer = QLatin1Char('[') + strPeer + QLatin1Char(']');
    strPeer += QLatin1Char(':') + QString::number(pLink->PeerPort());
    delete pLink;
    // A connection to a number no channel is registered on any more is no channel's.
    if (strChannel.isEmpty())
        return;
    // Looked up by name, as a waiting link holds no pointer to its channel, which may have been
    // deleted during the wait.
    for (const TCP_SERVER_INFO_S &stInfo : qAsConst(lstServerInfo)) {
        for (QObject *pObj : stInfo.lstPortObj) {
            auto *pPort = qobject_cast<CPortNetTCPServer *>(pObj);
            if (pPort && pPort->Name() == strChannel) {
                pPort->ReportRefused(strPeer, strWhy);
                return;
            }
        }
    }
    // The channel has gone meanwhile: the log still tells.
    LogLinkEvent(strChannel, LINK_EVENT_REFUSED, strPeer, strWhy);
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
    QString strChannel;
    bool bHandshakesBusy = false;
    const HAND_OVER_EN enResult = HandOver(pLink, strChannel, bHandshakesBusy);
    if (enResult == HANDED_OVER)
        return;
    // Nobody takes it, or too many wait already: the client sees its
    // connection closed.
    if (enResult == NOBODY_TAKES) {
        Refuse(pLink, strChannel, QStringLiteral("no channel admits it"));
        return;
    }
    if (lstPending.size() >= MAX_PENDING_LINKS) {
        Refuse(pLink, strChannel, QStringLiteral("too many connections wait"));
        return;
    }
    PENDING_LINK_S stPending;
    stPending.pLink = pLink;
    // The wait counts from the first time no room was found, not from each retry.
    stPending.objWait.start();
    stPending.strChannel = strChannel;
    lstPending.append(stPending);
    pRetryTick->Wake();
}

bool CPortTCPServerMgr::slRetryPending()
{
    // Oldest first, so connections are taken in the order they came.
    for (int i = 0; i < lstPending.size();) {
        // i moves on only past a link that stays: with A, B and C waiting, taking A brings B to 0,
        // which is tried next.
        PENDING_LINK_S &stPending = lstPending[i];
        QString strChannel;
        bool bHandshakesBusy = false;
        const HAND_OVER_EN enResult = HandOver(stPending.pLink, strChannel, bHandshakesBusy);
        if (enResult == HANDED_OVER) {
            lstPending.removeAt(i);
            continue;
        }
        // Time is looked at only after a failed offer, so a link past PENDING_LINK_MS is still
        // taken if this pass finds room.
        if (enResult == NOBODY_TAKES || stPending.objWait.elapsed() >= PENDING_LINK_MS) {
            // Copied out, since takeAt ends the entry stPending refers to. An empty strChannel
            // means HandOver found no channel on that port number any more, and the name noted at
            // the start is used.
            const PENDING_LINK_S stGone = lstPending.takeAt(i);
            Refuse(stGone.pLink, strChannel.isEmpty() ? stGone.strChannel : strChannel,
                   enResult == NOBODY_TAKES ? QStringLiteral("no channel admits it")
                   : bHandshakesBusy
                       ? QStringLiteral("more than %1 TLS handshakes a second")
                             .arg(CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND)
                       : QStringLiteral("the channel is full"));
            continue;
        }
        ++i;
    }
    // False lets the tick rest; slReadTCPLink wakes it with the next link that has to wait.
    return !lstPending.isEmpty();
}

/*
 * Sends one compressed JSON status report over TCP and then drops the socket. StartLink connects
 * and leaves a pending flag, the state change to connected sends the report, and a single-shot
 * timer ends the link whether or not the connection succeeded. The socket pointer is null after
 * that, which the methods check before using it. Socket and timer belong to the thread that first
 * called GetInstance, so StartLink should be called there too.
 */
#include "services/backcommmgr.h"

#include "app/appfiles.h"
#include "app/appversion.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "app/utility.h"
#include "comm/backendlink.h"
#include "model/pagestore.h"
#include "model/selectionstore.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>

namespace {
constexpr int LINK_HOLD_MS = 5000;
const char *const APP_VERSION_TEXT = KORVANT_VERSION_TEXT;
} // namespace

CBackCommMgr::CBackCommMgr()
{
    m_pLinkTimer = new QTimer(this);
    m_pLinkTimer->setSingleShot(true);
    connect(m_pLinkTimer, &QTimer::timeout, this, &CBackCommMgr::slCheckLinkState);
}

CBackCommMgr *CBackCommMgr::GetInstance()
{
    static CBackCommMgr *s_pInstance = [] {
        auto *pMgr = new CBackCommMgr;
        pMgr->CreateSocket();
        return pMgr;
    }();
    return s_pInstance;
}

void CBackCommMgr::CreateSocket()
{
    // Keeps a repeated call from replacing a live socket. Once slCheckLinkState has cleared the
    // pointer, the next call builds a new one.
    if (m_pSocket)
        return;
    m_pSocket = new QTcpSocket;
    connect(m_pSocket, &QTcpSocket::stateChanged, this, &CBackCommMgr::slTCPStateChanged);
    // The update offer is not read: this build has no upgrader to start,
    // so readyRead stays unconnected and the timer drops the socket.
}

void CBackCommMgr::StartLink()
{
    const BACKEND_LINK_CFG_S stCfg = GetBackendLinkCfg();
    if (stCfg.Host.isEmpty())
    {
        qDebug("Back-end link: no server configured");
        return;
    }
    qDebug("Back-end link: status report");
    CreateSocket();
    if (m_pSocket->state() == QAbstractSocket::ConnectedState)
    {
        SendStatusReport();
        return;
    }
    // Set before connecting, so that the state change finds it however soon the connection is
    // made.
    m_bReportPending = true;
    m_pSocket->connectToHost(stCfg.Host, stCfg.StatusPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Limits the connection attempt. Sending restarts the timer, so a link made after 2 seconds is
    // dropped about 7 seconds after this call.
    m_pLinkTimer->start(LINK_HOLD_MS);
}

QByteArray CBackCommMgr::BuildStatusReport()
{
    QJsonObject objRoot;
    objRoot["id"] = GetClientIdText();
    objRoot["ver"] = GetAppTitle();
    objRoot["tm"] = GetBuildTime();
    objRoot["cname"] = GetMachineIdText();
    objRoot["pname"] = QSysInfo::prettyProductName();
    objRoot["cpu"] = QSysInfo::currentCpuArchitecture();
    objRoot["n_c"] = GetChipCfgCount();
    objRoot["n_h"] = GetHisDataCfgCount();
    objRoot["n_f"] = double(g_stSysPara.fnum);
    return QJsonDocument(objRoot).toJson(QJsonDocument::Compact);
}

void CBackCommMgr::SendStatusReport()
{
    if (!m_pSocket)
        return;
    // qCompress puts a four-byte big-endian length before the zlib data, so the receiver must
    // expect that header and not a bare zlib stream.
    m_pSocket->write(qCompress(BuildStatusReport()));
    m_pSocket->flush();
    m_pLinkTimer->start(LINK_HOLD_MS);
}

void CBackCommMgr::slTCPStateChanged(QAbstractSocket::SocketState enNewState)
{
    if (enNewState == QAbstractSocket::ConnectedState && m_bReportPending)
    {
        // Cleared before sending, so a later connected state does not send the same report twice.
        m_bReportPending = false;
        SendStatusReport();
    }
}

void CBackCommMgr::slRecvBuffData()
{
    if (!m_pSocket)
        return;
    QByteArray baJson;
    if (!BoundedUncompress(m_pSocket->readAll(), baJson, 64 * 1024))
        return;
    const QJsonDocument objDoc = QJsonDocument::fromJson(baJson);
    if (!objDoc.isObject() || !objDoc.object().contains("ver"))
        return;
    const QJsonObject objRoot = objDoc.object();
    const QString strVer = objRoot.value("ver").toString();
    const QJsonValue objForce = objRoot.value("force");
    // A missing key leaves the question to the user. A key that is present skips it unless its
    // value is the boolean false, so true, 1 and null all count as forced.
    const bool bForce = objRoot.contains("force") && (!objForce.isBool() || objForce.toBool());
    if (strVer == APP_VERSION_TEXT)
        return;
    if (!bForce
        && !AskYesNo(GetMsgText(1014) + QString("\n%1 >>>>> %2").arg(APP_VERSION_TEXT, strVer),
                     objRoot.value("desc").toString()))
        return;
    // No upgrader is shipped with this build and nothing downloaded is ever
    // started: the offer ends in the failure notice.
    const QString strPath = QDir::toNativeSeparators(GetAppFiles().strProgramDir + "/KUpgrade");
    ShowToast(GetMsgText(1016) + "\n" + strPath);
}

void CBackCommMgr::slCheckLinkState()
{
    if (!m_pSocket)
        return;
    if (m_pSocket->state() == QAbstractSocket::ConnectedState)
        m_pSocket->disconnectFromHost();
    // Deletion waits for the event loop, so the socket outlives any signal raised by the
    // disconnect above.
    m_pSocket->deleteLater();
    m_pSocket = nullptr;
}

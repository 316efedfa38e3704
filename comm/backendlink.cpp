/*
 * Talks to a backend over TCP for template queries, downloads and uploads, an online check and
 * feedback. Each call opens its own socket and blocks the calling thread while it waits. Template
 * calls pass a payload to Exchange, which sends it as one compressed frame and waits for one
 * reply; feedback goes out as plain bytes with no reply. SetBackendLinkCfg must have given a host
 * first, or connecting fails at once.
 */
#include "comm/backendlink.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSysInfo>
#include <QTcpSocket>
#include <QtDebug>
#include <QtEndian>

namespace {

// Guards g_stCfg: setter and getter copy the whole struct under it, so a reader does not see
// half-changed settings.
QMutex g_objCfgLock;
BACKEND_LINK_CFG_S g_stCfg;

const char *const CLIENT_ID_PREFIX = "KV";

// Connects within nWaitMs; false at once when no host is set.
bool ConnectTo(QTcpSocket &objSocket, quint16 nPort, int nWaitMs)
{
    const BACKEND_LINK_CFG_S stCfg = GetBackendLinkCfg();
    if (stCfg.Host.isEmpty())
        return false;
    objSocket.connectToHost(stCfg.Host, nPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return objSocket.waitForConnected(nWaitMs);
}

// One request frame out, one reply frame of nReplyCmd back.
bool Exchange(quint32 nCmd, const QByteArray &baPayload, quint32 nReplyCmd, QByteArray &baReply)
{
    QTcpSocket objSocket;
    if (!ConnectTo(objSocket, GetBackendLinkCfg().TemplatePort, CLOUD_CONNECT_WAIT_MS))
        return false;
    SendCloudFrame(&objSocket, nCmd, baPayload);
    const bool bOK = RecvCloudFrame(&objSocket, nReplyCmd, baReply);
    objSocket.abort();
    return bOK;
}

void AppendLE32(QByteArray &baOut, quint32 nValue)
{
    char acBuf[4];
    qToLittleEndian<quint32>(nValue, acBuf);
    baOut.append(acBuf, 4);
}

} // namespace

void SetBackendLinkCfg(const BACKEND_LINK_CFG_S &stCfg)
{
    QMutexLocker objLock(&g_objCfgLock);
    g_stCfg = stCfg;
}

BACKEND_LINK_CFG_S GetBackendLinkCfg()
{
    QMutexLocker objLock(&g_objCfgLock);
    return g_stCfg;
}

QByteArray BuildCloudFrame(quint32 nCmd, const QByteArray &baPayload)
{
    const QByteArray baZip = qCompress(baPayload);
    QByteArray baFrame;
    baFrame.reserve(CLOUD_FRAME_HEAD_BYTES + baZip.size());
    // The command is at offset 0, then eight zero bytes, the length at 12 and the data. The length
    // counts the compressed bytes, not baPayload, and RecvCloudFrame reads it at the same offset.
    AppendLE32(baFrame, nCmd);
    baFrame.append(8, '\0');
    AppendLE32(baFrame, quint32(baZip.size()));
    baFrame.append(baZip);
    return baFrame;
}

bool SendCloudFrame(QTcpSocket *pSocket, quint32 nCmd, const QByteArray &baPayload)
{
    pSocket->write(BuildCloudFrame(nCmd, baPayload));
    pSocket->flush();
    // write() only queues the data and flush() sends what it can without waiting, so true does not
    // mean that it arrived.
    return true;
}

bool RecvCloudFrame(QTcpSocket *pSocket, quint32 nCmd, QByteArray &baPayload)
{
    baPayload.clear();
    if (pSocket->bytesAvailable() == 0 && !pSocket->waitForReadyRead(CLOUD_FIRST_REPLY_WAIT_MS))
        return false;

    // TCP is a stream: header and payload may come in any number of reads.
    QByteArray baFrame;
    // Counts the header alone at first, then header and payload. Reading no further than this
    // leaves later bytes in the socket.
    qint64 nNeed = CLOUD_FRAME_HEAD_BYTES;
    bool bHaveHead = false;
    int nEmptyWaits = 0;
    for (;;)
    {
        baFrame.append(pSocket->read(nNeed - baFrame.size()));
        if (!bHaveHead && baFrame.size() >= CLOUD_FRAME_HEAD_BYTES)
        {
            if (qFromLittleEndian<quint32>(baFrame.constData()) != nCmd)
                return false;
            const quint32 nLen = qFromLittleEndian<quint32>(baFrame.constData() + 12);
            // Checked before the reserve() below, so a wrong length cannot ask for a huge buffer.
            if (nLen > quint64(MAX_CLOUD_FRAME_BYTES))
                return false;
            bHaveHead = true;
            nNeed = CLOUD_FRAME_HEAD_BYTES + qint64(nLen);
            baFrame.reserve(int(nNeed));
            // Reads again before waiting, as the payload may already be buffered and no new data
            // would then end the wait.
            continue;
        }
        if (baFrame.size() >= nNeed)
            break;
        // Failed waits add up over the whole frame and are not reset by data. With a limit of 3,
        // the fourth failed wait is followed by one more read before the loop gives up.
        if (nEmptyWaits > CLOUD_MAX_EMPTY_WAITS)
            return false;
        if (!pSocket->waitForReadyRead(CLOUD_NEXT_REPLY_WAIT_MS))
            ++nEmptyWaits;
    }
    // A small compressed frame can unpack to far more, so the payload has a limit of its own.
    return BoundedUncompress(baFrame.mid(CLOUD_FRAME_HEAD_BYTES), baPayload, MAX_CLOUD_PAYLOAD_BYTES);
}

QByteArray BuildQueryPayload(const QString &strType, const QString &strName)
{
    QJsonObject objRoot;
    objRoot["type"] = strType;
    objRoot["name"] = strName;
    return QJsonDocument(objRoot).toJson(QJsonDocument::Compact);
}

QByteArray BuildUploadPayload(const CLOUD_TMPL_INFO_S &stInfo, const QString &strClientId, const QByteArray &baTemplate)
{
    QJsonObject objRoot;
    objRoot["devid"] = strClientId;
    objRoot["type"] = stInfo.type;
    objRoot["fac"] = stInfo.fac;
    objRoot["mdl"] = stInfo.mdl;
    objRoot["ver"] = stInfo.ver;
    objRoot["aut"] = stInfo.aut;
    objRoot["name"] = stInfo.name;
    const QByteArray baJson = QJsonDocument(objRoot).toJson(QJsonDocument::Compact);
    QByteArray baOut;
    // Each part has its length in front, since the two follow each other directly: 90 bytes of
    // JSON and 500 of template give 4 + 90 + 4 + 500 = 598.
    AppendLE32(baOut, quint32(baJson.size()));
    baOut.append(baJson);
    AppendLE32(baOut, quint32(baTemplate.size()));
    baOut.append(baTemplate);
    return baOut;
}

bool ParseCloudTemplateList(const QByteArray &baJson, QList<CLOUD_TMPL_INFO_S> &lstOut)
{
    QJsonParseError stErr;
    const QJsonDocument objDoc = QJsonDocument::fromJson(baJson, &stErr);
    if (stErr.error != QJsonParseError::NoError || !objDoc.isObject())
        return false;
    const QJsonValue objList = objDoc.object().value("tmpls");
    // A reply without the list counts as an empty result, not as an error.
    if (!objList.isArray())
        return true;
    for (const QJsonValue &objItem : objList.toArray())
    {
        // An item that is no object, or lacks a field, still adds an entry, with empty text or 0
        // there. Entries already in lstOut stay.
        const QJsonObject objT = objItem.toObject();
        CLOUD_TMPL_INFO_S stInfo;
        stInfo.id = objT.value("id").toString();
        stInfo.type = objT.value("type").toString();
        stInfo.fac = objT.value("fac").toString();
        stInfo.name = objT.value("name").toString();
        stInfo.mdl = objT.value("mdl").toString();
        stInfo.ver = objT.value("ver").toString();
        stInfo.aut = objT.value("aut").toString();
        stInfo.dnc = objT.value("dnc").toInt();
        stInfo.rec = objT.value("rec").toInt();
        lstOut.append(stInfo);
    }
    return true;
}

QByteArray BuildFeedbackBytes(const QString &strClientId, const QByteArray &baMsg)
{
    return QByteArray("KORVANT::") + strClientId.toLatin1() + "::" + baMsg;
}

QString MakeClientIdText(const QByteArray &baMachineId)
{
    // An id of ab12 with a trailing newline becomes KVAB12; blanks alone give empty text without
    // the prefix.
    const QString strID = QString::fromUtf8(baMachineId).simplified().toUpper();
    if (strID.isEmpty())
    {
        qDebug("Empty Machine UniqueId");
        return QString();
    }
    return CLIENT_ID_PREFIX + strID;
}

QString GetClientIdText()
{
    return MakeClientIdText(QSysInfo::machineUniqueId());
}

bool IsCloudOnline()
{
    QTcpSocket objSocket;
    const bool bOK = ConnectTo(objSocket, GetBackendLinkCfg().TemplatePort, CLOUD_CONNECT_WAIT_MS);
    objSocket.abort();
    return bOK;
}

bool QueryCloudTemplates(const QString &strType, const QString &strName, QList<CLOUD_TMPL_INFO_S> &lstOut)
{
    QByteArray baReply;
    if (!Exchange(CLOUD_CMD_QUERY, BuildQueryPayload(strType, strName), CLOUD_CMD_QUERY_REPLY, baReply))
        return false;
    return !baReply.isEmpty() && ParseCloudTemplateList(baReply, lstOut);
}

bool DownloadCloudTemplate(const QString &strID, QByteArray &baData)
{
    QJsonObject objRoot;
    objRoot["id"] = strID;
    // When connecting fails, Exchange does not touch baData, so old content must go first.
    baData.clear();
    if (!Exchange(CLOUD_CMD_DOWNLOAD, QJsonDocument(objRoot).toJson(QJsonDocument::Compact), CLOUD_CMD_DOWNLOAD, baData))
        return false;
    return !baData.isEmpty();
}

bool UploadCloudTemplate(const CLOUD_TMPL_INFO_S &stInfo, const QByteArray &baData)
{
    QByteArray baReply;
    return Exchange(CLOUD_CMD_UPLOAD, BuildUploadPayload(stInfo, GetClientIdText(), baData), CLOUD_CMD_UPLOAD, baReply);
}

bool SendFeedbackMsg(const QByteArray &baMsg)
{
    QTcpSocket objSocket;
    if (!ConnectTo(objSocket, GetBackendLinkCfg().FeedbackPort, FEEDBACK_CONNECT_WAIT_MS))
        return false;
    objSocket.write(BuildFeedbackBytes(GetClientIdText(), baMsg));
    objSocket.flush();
    // Closes only after pending bytes are written, where abort() would drop them.
    objSocket.disconnectFromHost();
    // With nothing left to write the socket may be closed already, and Qt does not allow waiting
    // for a disconnect in that state.
    if (objSocket.state() != QAbstractSocket::UnconnectedState)
        objSocket.waitForDisconnected(FEEDBACK_CONNECT_WAIT_MS);
    return true;
}

#pragma once

// Plain-TCP exchanges with the maker's back-end server: the shared device
// template service, feedback messages and the frame format they use. The
// server's host is a setting that is empty unless the installation sets one;
// with no host every exchange fails at once and nothing is sent. Everything
// here blocks the calling (GUI) thread for bounded waits only.

#include "app/boundeduncompress.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QTcpSocket;

// One shared template as the service lists it.
struct CLOUD_TMPL_INFO_S
{
    QString id;
    QString type;
    QString fac;
    QString name;
    QString mdl;
    QString ver;
    QString aut;
    qint32 dnc = 0;
    qint32 rec = 0;
};

// Where the server is. Ports are settable so that a local test server can
// stand in on ports picked at run time.
struct BACKEND_LINK_CFG_S
{
    QString Host;
    quint16 StatusPort = 15874;
    quint16 TemplatePort = 15860;
    quint16 FeedbackPort = 15861;
};

void SetBackendLinkCfg(const BACKEND_LINK_CFG_S &stCfg);
BACKEND_LINK_CFG_S GetBackendLinkCfg();

enum : quint32
{
    CLOUD_CMD_QUERY = 0x0A01,
    CLOUD_CMD_QUERY_REPLY = 0x0A02,
    CLOUD_CMD_UPLOAD = 0x0B01,
    CLOUD_CMD_DOWNLOAD = 0x0C01,
};

constexpr int CLOUD_FRAME_HEAD_BYTES = 16;
// A reply announcing more than this is refused before anything is allocated.
constexpr qint64 MAX_CLOUD_FRAME_BYTES = 8 * 1024 * 1024;
// Nothing expands beyond this, whatever the compressed data claims.
constexpr qint64 MAX_CLOUD_PAYLOAD_BYTES = 32 * 1024 * 1024;

// Waits of the exchanges, in milliseconds.
constexpr int CLOUD_CONNECT_WAIT_MS = 200;
constexpr int CLOUD_FIRST_REPLY_WAIT_MS = 500;
constexpr int CLOUD_NEXT_REPLY_WAIT_MS = 200;
constexpr int CLOUD_MAX_EMPTY_WAITS = 10;
constexpr int FEEDBACK_CONNECT_WAIT_MS = 500;


// Header plus compressed payload.
QByteArray BuildCloudFrame(quint32 nCmd, const QByteArray &baPayload);
bool SendCloudFrame(QTcpSocket *pSocket, quint32 nCmd, const QByteArray &baPayload);
// True when one complete frame of command nCmd arrived in time and its
// payload expanded; bytes after the announced length are not payload.
bool RecvCloudFrame(QTcpSocket *pSocket, quint32 nCmd, QByteArray &baPayload);

QByteArray BuildQueryPayload(const QString &strType, const QString &strName);
QByteArray BuildUploadPayload(const CLOUD_TMPL_INFO_S &stInfo, const QString &strClientId, const QByteArray &baTemplate);
// False when the reply is not a JSON object; a reply without a "tmpls"
// array appends nothing.
bool ParseCloudTemplateList(const QByteArray &baJson, QList<CLOUD_TMPL_INFO_S> &lstOut);
QByteArray BuildFeedbackBytes(const QString &strClientId, const QByteArray &baMsg);

// Identity of this installation: a fixed prefix and the machine's id, or
// empty when the system has none.
QString MakeClientIdText(const QByteArray &baMachineId);
QString GetClientIdText();

bool IsCloudOnline();
bool QueryCloudTemplates(const QString &strType, const QString &strName, QList<CLOUD_TMPL_INFO_S> &lstOut);
// True when a non-empty template document arrived.
bool DownloadCloudTemplate(const QString &strID, QByteArray &baData);
bool UploadCloudTemplate(const CLOUD_TMPL_INFO_S &stInfo, const QByteArray &baData);
bool SendFeedbackMsg(const QByteArray &baMsg);

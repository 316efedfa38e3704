#pragma once

// Settings of every communication channel of the open project: the serial
// channels and the network channels, each list keyed by channel name.
// One mutex guards both lists; it is a leaf lock. Code that works on a whole
// list (GetComPortCfgs, GetNetLinkCfgs) holds PortCfgMutex() while it does,
// and calls none of the other functions here meanwhile.

#include <QMutex>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVector>

// One serial channel.
struct COM_PORT_PARA_S
{
    quint16 bPresent = 0;     // the last scan found the port; not stored in profiles
    quint16 bFound = 0;       // added by a scan and neither changed nor saved since; not stored
    QString Name;             // system port name (or device path); the key
    quint16 Parity = 0;       // 0 none, 1 odd, 2 even
    quint16 TransMode = 0;    // 0 Modbus RTU, 1 Modbus ASCII
    quint16 CharType = 0;     // ASCII hex digits: 0 upper case, 1 lower case
    quint16 DataBit = 0;      // 0 eight, 1 seven
    quint16 StopBit = 0;      // 0 one, 1 one and a half, 2 two
    quint16 FlowCtrl = 0;     // 0 none, 1 RTS/CTS, 2 XON/XOFF
    quint16 DTR = 0;          // DTR line after opening: 0 off, else on
    qint32 Baund = 9600;
    quint32 BreakTime = 10;   // frame break time (ms); edited, not used on the line
    // RTU: the silence (ms) that ends a frame, for adapters that deliver bytes
    // in bursts; 0 is the standard's 3.5 characters of the line speed.
    // Written to profiles only when set.
    quint32 FrameSilence = 0;
    QString Remarks;
};

// The longest inter-frame silence a serial channel takes (ms).
constexpr quint32 COM_MAX_FRAME_SILENCE_MS = 10000;

// One network channel. "--" in LocalIP, cip and SessionKey means "not set".
struct NET_LINK_PARA_S
{
    QString Name;             // contains "NET"; the key
    QString LocalIP;
    QString DesIP;
    QString cip;              // TCP server: client address filter
    QString SessionKey;       // TCP client: sent right after connecting
    QString SessionKeyp;      // protected form of SessionKey as kept in profiles
    quint16 LinkMode = 0;     // 0 TCP client, 1 TCP server, 2 UDP unicast
    quint16 TransMode = 0;    // 0 RTU, 1 ASCII, 2 Modbus TCP, 3 Modbus TCP asynchronous
    quint16 CharType = 0;
    quint16 LocalPortID = 0;
    quint16 DesPortID = 0;
    quint16 MaxAsynNum = 0;   // requests in flight in asynchronous Modbus TCP
    quint32 LinkResetTime = 0; // s; 0 never
    quint32 LinkHoldTime = 0;  // s of idleness before the link is dropped
    quint32 mintv = 0;        // ms added between master requests
    // TCP server in slave work: connections served at once; 0 leaves it to
    // the channel's port number (see NetServerLinkLimit).
    quint16 MaxLinkNum = 0;
    // Modbus/TCP Security, on TCP client and server channels with Modbus
    // TCP framing. The profile keeps file paths only, never key material.
    quint16 Tls = 0;          // 1: the channel speaks TLS
    QString TlsCA;            // PEM file of the CA the peer must chain to
    QString TlsCert;          // PEM file of this side's certificate
    QString TlsKey;           // PEM file of this side's private key
    QString TlsKeyPass;       // password of an encrypted key as typed; the store seals it into TlsKeyPassp
    QString TlsKeyPassp;      // its protected form as kept in profiles
    QString TlsPin;           // client: SHA-256 of the server's certificate ("ab:cd:..."); empty: none
    QString TlsRoles;         // server: what each role may do (model/tlsroles.h)
    quint16 TlsNoRole = 0;    // server: access of a client without a role (TLS_ACCESS_EN)
    QString Remarks;
};

// The lock of both lists, for code that works on a whole list.
QMutex &PortCfgMutex();

void ScanSerialPorts();
// The serial records a scan added are in the profile file now.
void KeepFoundComPorts();
bool GetComPortCfg(const QString &strName, COM_PORT_PARA_S &stPara);
bool SetComPortCfg(const COM_PORT_PARA_S &stPara);
void SetComPortRemarks(const QString &strName, const QString &strRemarks);
void DeleteComPortCfgs(const QStringList &objNames);
QVector<COM_PORT_PARA_S> &GetComPortCfgs();

bool GetNetLinkCfg(const QString &strName, NET_LINK_PARA_S &stPara);
bool SetNetLinkCfg(const NET_LINK_PARA_S &stPara);
bool DeleteNetLinkCfg(const QString &strName);
void SetNetLinkRemarks(const QString &strName, const QString &strRemarks);
QVector<NET_LINK_PARA_S> &GetNetLinkCfgs();
QString GetNetLinkModeTag(const QString &strName);

bool IsNetPortName(const QString &strName);

// Connections a TCP server channel in slave work serves at once: its
// MaxLinkNum when set; otherwise 16 for a channel alone on its port number,
// and one for channels that share a port number, each of which serves one
// master of that number.
constexpr quint16 NET_SERVER_LINKS_ALONE = 16;
constexpr quint16 NET_SERVER_LINKS_MAX = 256;
quint16 NetServerLinkLimit(quint16 nMaxLinkNum, bool bSharedPort);
// Whether a text setting of a network channel (LocalIP, cip, SessionKey) is
// set: "--" and the empty text mean "not set".
bool IsNetTextSet(const QString &strText);
QStringList GetLocalIPv4Addrs();
// Whether a network channel speaks Modbus/TCP Security: TLS is on, and it
// is a TCP client or server with Modbus TCP framing (TLS means nothing to
// the other kinds, which keep the setting for when they become one).
bool IsTlsChannel(const NET_LINK_PARA_S &stPara);
// The password of a channel's encrypted key in the clear, opened from its
// sealed form: for loading the key only, after which the caller cleanses it
// (CleanseText). Empty when none is set or it does not open here.
QString OpenTlsKeyPassword(const NET_LINK_PARA_S &stPara);

QSerialPort::Parity ToSerialParity(quint16 nCode);
QSerialPort::StopBits ToSerialStopBits(quint16 nCode);
QSerialPort::DataBits ToSerialDataBits(quint16 nCode);
QSerialPort::FlowControl ToSerialFlowControl(quint16 nCode);

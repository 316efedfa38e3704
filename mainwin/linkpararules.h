#pragma once

// The rules of the channel parameter dialog, apart from its widgets: which
// rows of a network channel show for a link mode and framing, how a typed
// port number reads, and the address checks before a save.

#include <QString>
#include <QStringList>

// Rows of a network channel's parameter table.
enum NET_PARA_ROW_EN : int {
    NET_ROW_NAME = 0,
    NET_ROW_LINK_MODE,
    NET_ROW_PROTOCOL,
    NET_ROW_CHAR_TYPE,
    NET_ROW_LOCAL_IP,
    NET_ROW_RECV_PORT,
    NET_ROW_LOCAL_PORT,
    NET_ROW_DES_IP,
    NET_ROW_DES_PORT,
    NET_ROW_CLIENT_IP,
    NET_ROW_CLIENT_PORT,
    NET_ROW_SESSION_KEY,
    NET_ROW_RELINK,
    NET_ROW_HOLD_TIME,
    NET_ROW_MIN_INTERVAL,
    NET_ROW_MAX_ASYNC,
    NET_ROW_MAX_LINKS,
    NET_ROW_TLS,
    NET_ROW_TLS_CA,
    NET_ROW_TLS_CERT,
    NET_ROW_TLS_KEY,
    NET_ROW_TLS_KEY_PASS,
    NET_ROW_TLS_PIN,
    NET_ROW_TLS_ROLES,
    NET_ROW_TLS_NO_ROLE,
    NET_ROW_NUM
};

// Whether a row of the network table shows for a link mode (0 TCP client,
// 1 TCP server, 2 UDP), a framing (1 ASCII, 2 and 3 Modbus TCP, 3
// asynchronous) and the TLS choice: TLS is offered to TCP channels with
// Modbus TCP framing, and its files, the pin (client) and the roles
// (server) show while it is on.
bool IsNetRowShown(int nRow, int nLinkMode, int nTransMode, bool bTls = false);

// The port a channel uses by default, and the one Modbus/TCP Security uses:
// turning TLS on for a new channel proposes it in place of the default.
constexpr quint16 MODBUS_TCP_PORT = 502;
constexpr quint16 MODBUS_TLS_PORT = 802;

enum PORT_TEXT_EN {
    PORT_TEXT_OK = 0,    // a value of 1..65535
    PORT_TEXT_DEFAULT,   // 0, negative or no number: the default applies
    PORT_TEXT_TOO_BIG,   // above 65535: refused, never cut to 16 bits
};

// Reads a typed 16-bit number; nValue is the default unless the text is OK.
PORT_TEXT_EN ReadPortText(const QString &strText, quint16 nDefault, quint16 &nValue);

// A typed address with blanks removed.
QString CompactAddrText(const QString &strText);

// The address checks of a network channel in their order: 0 when they pass,
// else the message id to show (579 local IP illegal, 580 local IP not on
// this host, 581 destination invalid (a UDP channel may leave it unset),
// 579 client IP illegal).
int CheckNetAddrs(int nLinkMode, const QString &strLocalIP, const QString &strDesIP, const QString &strCip,
                  const QStringList &objLocalAddrs);

/*
 * Decides from its arguments alone which parameter rows show, how a typed port reads and whether
 * the addresses can be saved. A row's visibility is settled by the first rule that names it: the
 * TLS switch, the two framing rows, then the table per link mode. The readers and checks return
 * codes and leave showing a message to the caller.
 */
#include "mainwin/linkpararules.h"

#include "app/utility.h"

namespace {

constexpr int MSG_LOCAL_IP_ILLEGAL = 579;
constexpr int MSG_LOCAL_IP_MISSING = 580;
constexpr int MSG_DES_INVALID = 581;
constexpr int TRANS_ASCII = 1;
constexpr int TRANS_TCP_ASYNC = 3;

// Rows 5 to 13, and the connections of a server, per link mode: TCP
// client, TCP server, UDP unicast.
struct LINK_MODE_ROWS_S
{
    int nRow;
    bool bShown[3];
};

// The link mode is the index into bShown, so the three flags must stay in the order 0, 1, 2. A row
// that IsNetRowShown handles before its table search would never reach its entry here.
const LINK_MODE_ROWS_S LinkModeRows[] = {
    {NET_ROW_RECV_PORT, {false, true, true}},
    {NET_ROW_LOCAL_PORT, {true, false, false}},
    {NET_ROW_DES_IP, {true, false, true}},
    {NET_ROW_DES_PORT, {true, false, true}},
    {NET_ROW_CLIENT_IP, {false, true, false}},
    {NET_ROW_CLIENT_PORT, {false, true, false}},
    {NET_ROW_SESSION_KEY, {true, false, false}},
    {NET_ROW_RELINK, {true, false, false}},
    {NET_ROW_HOLD_TIME, {true, true, false}},
    {NET_ROW_MAX_LINKS, {false, true, false}},
};

bool IsAddrSet(const QString &strAddr)
{
    return !strAddr.isEmpty() && strAddr != QLatin1String("--");
}

} // namespace

bool IsNetRowShown(int nRow, int nLinkMode, int nTransMode, bool bTls)
{
    // Each TLS row depends on this, so a bTls still set after a change to UDP or to ASCII framing
    // shows none of them.
    const bool bTlsOffered = (nLinkMode == 0 || nLinkMode == 1) && (nTransMode == 2 || nTransMode == TRANS_TCP_ASYNC);
    switch (nRow) {
    case NET_ROW_TLS:
        return bTlsOffered;
    case NET_ROW_TLS_CA:
    case NET_ROW_TLS_CERT:
    case NET_ROW_TLS_KEY:
    case NET_ROW_TLS_KEY_PASS:
        return bTlsOffered && bTls;
    case NET_ROW_TLS_PIN:
        return bTlsOffered && bTls && nLinkMode == 0;
    case NET_ROW_TLS_ROLES:
    case NET_ROW_TLS_NO_ROLE:
        return bTlsOffered && bTls && nLinkMode == 1;
    default:
        break;
    }
    if (nRow == NET_ROW_CHAR_TYPE)
        return nTransMode == TRANS_ASCII;
    if (nRow == NET_ROW_MAX_ASYNC)
        return nTransMode == TRANS_TCP_ASYNC;
    for (const LINK_MODE_ROWS_S &stRow : LinkModeRows) {
        // The range test must come before the index, as bShown has three entries; a mode outside 0
        // to 2 hides the rows of the table.
        if (stRow.nRow == nRow)
            return nLinkMode >= 0 && nLinkMode <= 2 && stRow.bShown[nLinkMode];
    }
    // Rows without a rule, such as the name and the local IP, show in every mode.
    return nRow >= 0 && nRow < NET_ROW_NUM;
}

PORT_TEXT_EN ReadPortText(const QString &strText, quint16 nDefault, quint16 &nValue)
{
    // Set first, so that both early returns leave the default in place.
    nValue = nDefault;
    bool bOk = false;
    // Read in 64 bits so that 70000 is seen as too big and not cut to 4464.
    const qlonglong nTyped = strText.trimmed().toLongLong(&bOk);
    if (!bOk || nTyped <= 0)
        return PORT_TEXT_DEFAULT;
    if (nTyped > 0xFFFF)
        return PORT_TEXT_TOO_BIG;
    nValue = quint16(nTyped);
    return PORT_TEXT_OK;
}

QString CompactAddrText(const QString &strText)
{
    return strText.simplified().remove(QLatin1Char(' '));
}

int CheckNetAddrs(int nLinkMode, const QString &strLocalIP, const QString &strDesIP, const QString &strCip,
                  const QStringList &objLocalAddrs)
{
    // An unset local address skips both checks. The form is tested first, so a mistyped address is
    // reported as illegal and not as missing from this host.
    if (IsAddrSet(strLocalIP)) {
        if (!IsValidIPv4(strLocalIP))
            return MSG_LOCAL_IP_ILLEGAL;
        if (!objLocalAddrs.contains(strLocalIP))
            return MSG_LOCAL_IP_MISSING;
    }
    // The destination needs only a dot, not the IPv4 form, so a dotted host name passes. The
    // client address is looked at in the remaining modes only.
    if (nLinkMode == 0 || nLinkMode == 2) {
        // A UDP channel may leave it unset: as a slave it then answers every sender.
        if (IsAddrSet(strDesIP) ? !strDesIP.contains(QLatin1Char('.')) : nLinkMode != 2)
            return MSG_DES_INVALID;
    } else if (IsAddrSet(strCip) && !IsValidIPv4(strCip)) {
        return MSG_LOCAL_IP_ILLEGAL;
    }
    return 0;
}

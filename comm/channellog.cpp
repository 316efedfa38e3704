/*
 * Words the troubles and events of a channel as log lines and hands them to one condensing log
 * shared by all callers in the process. Each reporting function passes that log three things: a
 * key that names the channel, a plural phrase for the kind of event, and the full line for a
 * single event. Events with the same key and phrase belong together, so changing either text
 * changes what is counted as one. No function returns a result, and event kinds without a wording
 * are dropped silently.
 */
#include "comm/channellog.h"

#include "app/condensedlog.h"

namespace {

// Bytes of a bad frame shown in its line; a flood of long junk stays short.
constexpr int MAX_LOGGED_BYTES = 32;

CCondensedLog &ChannelLog()
{
    // Built on the first call, which C++ guarantees to happen once even when several threads
    // arrive together, so no caller depends on the order in which static objects start.
    static CCondensedLog s_objLog(QStringLiteral("Channel"));
    return s_objLog;
}

QString FrameHex(const QByteArray &objFrame)
{
    // The cut comes before the hex conversion, so a long frame costs no more than 32 bytes of
    // work. Those give 95 characters, 64 digits and 31 blanks, and a 33rd byte shows only as the
    // dots.
    QString strHex = QString::fromLatin1(objFrame.left(MAX_LOGGED_BYTES).toHex(' ').toUpper());
    if (objFrame.size() > MAX_LOGGED_BYTES)
        strHex += QStringLiteral(" ...");
    return strHex;
}

} // namespace

void LogMasterTrouble(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                      const QByteArray &objFrame)
{
    const QString strUnit = QString::number(nAddr);
    switch (enType) {
    case LINK_RECV_ERR_REPLY:
        ChannelLog().Report(strPortName, QStringLiteral("exception answers"),
                            QStringLiteral("Master Exception Answer: %1 unit %2: %3")
                                .arg(strPortName, strUnit, FrameHex(objFrame)));
        return;
    case LINK_RECV_TIMEOUT:
        ChannelLog().Report(strPortName, QStringLiteral("timeouts"),
                            QStringLiteral("Master Timeout: %1 unit %2: %3")
                                .arg(strPortName, strUnit, FrameHex(objFrame)));
        return;
    // These four kinds share one phrase and so are condensed together; the number in the line
    // keeps them apart.
    case LINK_RECV_FRAME_ERR:
    case LINK_RECV_CHECK_ERR:
    case LINK_RECV_SN_ERR:
    case LINK_RECV_PROTOCOL_ERR:
        ChannelLog().Report(strPortName, QStringLiteral("bad frames"),
                            QStringLiteral("Master Bad Frame: %1 unit %2 (kind %3): %4")
                                .arg(strPortName, strUnit)
                                .arg(int(enType))
                                .arg(FrameHex(objFrame)));
        return;
    default:
        return;
    }
}

void LogTlsFailure(const QString &strPortName, const QString &strPeer, const QString &strWhy, bool bRefused)
{
    // The reason is part of the key: port "A" with reason "x" is reported under "A, TLS x", apart
    // from the port's other events.
    ChannelLog().Report(QStringLiteral("%1, TLS %2").arg(strPortName, strWhy),
                        bRefused ? QStringLiteral("refused TLS clients") : QStringLiteral("TLS failures"),
                        QStringLiteral("%1 %2 %3 (%4)")
                            .arg(bRefused ? QStringLiteral("TLS Client Refused:") : QStringLiteral("TLS Failure:"),
                                 strPortName, strPeer, strWhy));
}

void LogDeniedRequest(const QString &strPortName, const QString &strLinkName, quint8 nFuncCode)
{
    ChannelLog().Report(strPortName, QStringLiteral("denied requests"),
                        QStringLiteral("Request Denied: %1 %2 function %3 (the TLS client's role may only read)")
                            .arg(strPortName, strLinkName)
                            .arg(nFuncCode));
}

void LogLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName,
                  const QString &strWhy)
{
    static const char *const s_szKinds[] = {"refused connections", "replaced connections", "timed-out connections"};
    static const char *const s_szLines[] = {"Connection Refused:", "Connection Replaced:", "Connection Timed Out:"};
    const int nEvent = int(enEvent);
    // The event's number indexes both tables, so their order must follow LINK_EVENT_EN. A new kind
    // needs an entry in each table and a higher bound here, or it is dropped.
    if (nEvent < 0 || nEvent > 2)
        return;
    ChannelLog().Report(strPortName, QLatin1String(s_szKinds[nEvent]),
                        QStringLiteral("%1 %2 %3 (%4)").arg(QLatin1String(s_szLines[nEvent]), strPortName, strLinkName,
                                                           strWhy));
}

void LogLinkOpened(const QString &strPortName, const QString &strLinkName)
{
    // The lambda captures the parameters by reference, so it is valid only until this function
    // returns.
    ChannelLog().Report(strPortName, QStringLiteral("connections"), [&] {
        return QStringLiteral("New Server Link: %1 %2").arg(strPortName, strLinkName);
    });
}

void LogLinkClosed(const QString &strPortName, const QString &strLinkName)
{
    ChannelLog().Report(strPortName, QStringLiteral("closed connections"), [&] {
        return QStringLiteral("Server Link Break: %1 %2").arg(strPortName, strLinkName);
    });
}

void LogLinkBroken(const QString &strPortName, const QString &strWhy)
{
    ChannelLog().Report(strPortName, QStringLiteral("link breaks"),
                        QStringLiteral("Link Break: %1 %2").arg(strPortName, strWhy));
}

/*
 * Turns frame bytes, kinds, states and times into the pieces of a log line and joins them.
 * FormatFrameBytes picks the byte layout by framing, and FrameLogLine puts time, source and kind
 * in front of the resulting text. FrameViewText is a separate last step for display, so
 * FrameLogLine itself can still return text with line breaks. The functions share no state except
 * a per-thread cache of the last formatted second.
 */
#include "mainwin/framelogformat.h"

#include "app/msgtable.h"

#include <algorithm>
#include <limits>

namespace {

// Kind texts have consecutive ids from here, so kind 0 reads 291 and kind 9 reads 300. Keep the
// message table in the order of the kinds.
constexpr int MSG_KIND_FIRST = 291;
constexpr int MSG_UNKNOWN_TYPE = 558;
constexpr int MSG_STATE_FIRST = 553;
constexpr int MSG_STATE_INVALID = 557;
constexpr int FRAME_KIND_LAST_LISTED = 9;
constexpr int MSG_KIND_REFUSED = 1765;

struct FRAME_KIND_COLOR_S
{
    int nKind;
    const char *pColor;
};

const FRAME_KIND_COLOR_S FrameKindColors[] = {
    {0, "#800080"},
    {1, "#0000FF"},
    {2, "#006400"},
};

// The colour of each kind that has no row in the table above.
const char *const OTHER_KIND_COLOR = "#FF0000";

bool BreaksTheLine(QChar chValue)
{
    return chValue.unicode() < 0x20 || chValue == QChar::LineSeparator || chValue == QChar::ParagraphSeparator;
}

// The local time text of one second, kept for the next line of that second.
struct SECOND_TEXT_S
{
    // No time gives this value after the division by 1000, so the first call on a thread fills the
    // text.
    qint64 nSecond = std::numeric_limits<qint64>::min();
    QString strText;
};

} // namespace

QString FrameHexText(const QByteArray &objData)
{
    return QString::fromLatin1(objData.toHex(' '));
}

// bPair is true while the first character of a pair waits for its second. For example, ":0103"
// followed by CR and LF becomes ": 01 03 /r/n".
QString FrameAsciiText(const QByteArray &objData)
{
    QString strText;
    // No byte adds more than two characters, so this is enough for the whole text.
    strText.reserve(objData.size() * 2);
    bool bPair = false;
    for (const char chByte : objData) {
        if (chByte == '\r') {
            strText += QLatin1String("/r");
            bPair = false;
        } else if (chByte == '\n') {
            strText += QLatin1String("/n");
            bPair = false;
        } else {
            // The cast to uchar keeps bytes from 0x80 up in the range 0x80 to 0xFF where char is
            // signed.
            strText += QChar(uchar(chByte));
            if (chByte == ':') {
                strText += QLatin1Char(' ');
                bPair = false;
            } else if (bPair) {
                strText += QLatin1Char(' ');
                bPair = false;
            } else {
                bPair = true;
            }
        }
    }
    return strText;
}

QString FrameTcpText(const QByteArray &objData)
{
    // Six bytes make 17 characters of hex text, 18 with the opening bracket, so the closing one
    // goes in at index 18: "[00 01 00 00 00 06] 01 03". Two bytes give "[00 01", which is padded
    // with 12 blanks first.
    QString strText = QLatin1Char('[') + FrameHexText(objData);
    if (strText.size() < TCP_HEADER_TEXT_LEN)
        strText = strText.leftJustified(TCP_HEADER_TEXT_LEN, QLatin1Char(' '));
    strText.insert(TCP_HEADER_TEXT_LEN, QLatin1Char(']'));
    return strText;
}

QString FormatFrameBytes(const QByteArray &objData, quint16 nTransMode, bool bRaw)
{
    if (bRaw)
        return FrameHexText(objData);
    switch (nTransMode) {
    case 1:
        return FrameAsciiText(objData);
    case 2:
    case 3:
        return FrameTcpText(objData);
    default:
        return FrameHexText(objData);
    }
}

QString GetFrameKindColor(int nKind)
{
    for (const FRAME_KIND_COLOR_S &stRow : FrameKindColors) {
        if (stRow.nKind == nKind)
            return QLatin1String(stRow.pColor);
    }
    return QLatin1String(OTHER_KIND_COLOR);
}

QString FrameKindText(int nKind)
{
    if (nKind >= 0 && nKind <= FRAME_KIND_LAST_LISTED)
        return GetMsgText(MSG_KIND_FIRST + nKind);
    if (nKind == LINK_RECV_DENIED)
        return GetMsgText(MSG_KIND_REFUSED);
    return GetMsgText(MSG_UNKNOWN_TYPE);
}

QString FrameStateText(quint16 nState)
{
    // States 0 to 3 map to the ids 553 to 556.
    if (nState <= 3)
        return GetMsgText(MSG_STATE_FIRST + nState);
    return GetMsgText(MSG_STATE_INVALID);
}

QString FrameTimeText(qint64 nTimeMs)
{
    // Local time offsets change only on whole seconds, so the text of the
    // second and the milliseconds after it make the same text.
    thread_local SECOND_TEXT_S s_stSecond;
    qint64 nSecond = nTimeMs / 1000;
    int nMs = int(nTimeMs % 1000);
    // Division rounds toward zero, so times before the epoch need a step down: -1 ms gives second
    // 0 and -1, corrected to second -1 and 999.
    if (nMs < 0) {
        --nSecond;
        nMs += 1000;
    }
    if (nSecond != s_stSecond.nSecond) {
        s_stSecond.strText =
            QDateTime::fromMSecsSinceEpoch(nSecond * 1000).toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss-"));
        s_stSecond.nSecond = nSecond;
    }
    QString strText;
    // The 4 extra characters are three digits and the bracket. 7 ms is written as "007".
    strText.reserve(s_stSecond.strText.size() + 4);
    strText += s_stSecond.strText;
    strText += QChar(u'0' + nMs / 100);
    strText += QChar(u'0' + nMs / 10 % 10);
    strText += QChar(u'0' + nMs % 10);
    strText += QLatin1Char(']');
    return strText;
}

QString FrameLogLine(qint64 nTimeMs, const QString &strPortName, int nKind, const QString &strDataText)
{
    QString strLine = FrameTimeText(nTimeMs) + strPortName + QLatin1Char('-');
    if (nKind != FRAME_KIND_STATE)
        strLine += FrameKindText(nKind);
    return strLine + strDataText;
}

QString FrameSourceText(const QString &strPortName, const QString &strLinkName)
{
    if (strLinkName.isEmpty())
        return strPortName;
    return strPortName + QLatin1Char('(') + strLinkName + QLatin1Char(')');
}

// The first "(" starts the connection, so a connection name may contain parentheses but a channel
// name must not. In "NET(ab)" the bracket is at 3 and the size is 7, so 2 characters are taken
// from position 4.
QString FrameSourceLink(const QString &strSource)
{
    const int nOpen = strSource.indexOf(QLatin1Char('('));
    if (nOpen < 0 || !strSource.endsWith(QLatin1Char(')')))
        return QString();
    return strSource.mid(nOpen + 1, strSource.size() - nOpen - 2);
}

QString FrameViewText(const QString &strLine)
{
    // The usual line has nothing to replace and is returned without changing a copy.
    if (std::none_of(strLine.cbegin(), strLine.cend(), BreaksTheLine))
        return strLine;
    QString strShown = strLine;
    // One character replaces one, so the length of the line does not change.
    for (QChar &chValue : strShown) {
        if (BreaksTheLine(chValue))
            chValue = QChar(0xFFFD);
    }
    return strShown;
}

QString FrameLogFileName(const QString &strFolder, const QDateTime &objTime)
{
    // The time is written with underscores because Windows file names cannot contain a colon. Two
    // calls within the same second give the same name.
    return strFolder + QStringLiteral("/KorvantFrameLog")
           + objTime.toString(QStringLiteral("(yyyy-MM-dd hh_mm_ss)")) + QStringLiteral(".txt");
}

#include "mainwin/framelogformat.h"

#include "app/msgtable.h"

namespace {

constexpr int MSG_KIND_FIRST = 291;
constexpr int MSG_UNKNOWN_TYPE = 558;
constexpr int MSG_STATE_FIRST = 553;
constexpr int MSG_STATE_INVALID = 557;
constexpr int FRAME_KIND_LAST = 9;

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

const char *const OTHER_KIND_COLOR = "#FF0000";

// Escaped like any text, and stripped of control characters that an
// HTML view would drop silently or take as the end of the text.
// A run of blanks (the padding of a short Modbus TCP frame) keeps its width:
// HTML would fold it into one blank.
QString HtmlSafeText(const QString &strText)
{
    const QString strEscaped = strText.toHtmlEscaped();
    QString strOut;
    strOut.reserve(strEscaped.size() + 16);
    QChar chPrev;
    for (const QChar chValue : strEscaped) {
        if (chValue == QLatin1Char(' ') && chPrev == QLatin1Char(' '))
            strOut += QLatin1String("&nbsp;");
        else if (chValue.unicode() < 0x20)
            strOut += QChar(0xFFFD);
        else
            strOut += chValue;
        chPrev = chValue;
    }
    return strOut;
}

} // namespace

QString FrameHexText(const QByteArray &objData)
{
    return QString::fromLatin1(objData.toHex(' '));
}

QString FrameAsciiText(const QByteArray &objData)
{
    QString strText;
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
    if (nKind >= 0 && nKind <= FRAME_KIND_LAST)
        return GetMsgText(MSG_KIND_FIRST + nKind);
    return GetMsgText(MSG_UNKNOWN_TYPE);
}

QString FrameStateText(quint16 nState)
{
    if (nState <= 3)
        return GetMsgText(MSG_STATE_FIRST + nState);
    return GetMsgText(MSG_STATE_INVALID);
}

QString FrameTimeText(qint64 nTimeMs)
{
    return QDateTime::fromMSecsSinceEpoch(nTimeMs).toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss-zzz]"));
}

QString FrameLogLine(qint64 nTimeMs, const QString &strPortName, int nKind, const QString &strDataText)
{
    QString strLine = FrameTimeText(nTimeMs) + strPortName + QLatin1Char('-');
    if (nKind != FRAME_KIND_STATE)
        strLine += FrameKindText(nKind);
    return strLine + strDataText;
}

QString ColouredFrameLine(const QString &strLine, int nKind)
{
    return QStringLiteral("< font color = \"") + GetFrameKindColor(nKind) + QStringLiteral("\">")
           + HtmlSafeText(strLine) + QStringLiteral("</font><br>");
}

QString FrameLogFileName(const QString &strFolder, const QDateTime &objTime)
{
    return strFolder + QStringLiteral("/KorvantFrameLog")
           + objTime.toString(QStringLiteral("(yyyy-MM-dd hh_mm_ss)")) + QStringLiteral(".txt");
}

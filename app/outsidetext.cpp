/*
 * Turns text from outside into something that can be shown or logged. One function decodes bytes
 * to a plain line, one cuts a long text for display, and one writes control characters as escapes.
 * The first and last share IsControl, so they agree on what a control character is.
 */
#include "app/outsidetext.h"

#include "app/msgtable.h"

#include <QTextCodec>

namespace {

// Stands between the kept characters and the full length; the next message follows the number.
constexpr int MSG_SHOWN_CUT = 1168;
constexpr int MSG_SHOWN_CUT_END = 1169;

// C0 controls, DEL and the C1 controls, and the two separators that some
// readers take as line ends.
bool IsControl(QChar cChar)
{
    const ushort nCode = cChar.unicode();
    return nCode < 0x20 || (nCode >= 0x7F && nCode <= 0x9F) || nCode == 0x2028 || nCode == 0x2029;
}

} // namespace

QString PlainOutsideText(const char *pData, size_t nSize)
{
    // Invalid sequences become zero characters, dropped with the controls.
    QTextCodec::ConverterState stState(QTextCodec::ConvertInvalidToNull);
    // A sequence cut off at the end of the data stays in stState and adds nothing to the result.
    const QString strRead = QTextCodec::codecForName("UTF-8")->toUnicode(pData, int(nSize), &stState);
    QString strPlain;
    strPlain.reserve(strRead.size());
    // Each break character counts by itself: "a\r\nb" becomes a, two blanks, b.
    for (const QChar cChar : strRead) {
        if (!IsControl(cChar))
            strPlain += cChar;
        else if (cChar == QLatin1Char('\n') || cChar == QLatin1Char('\t') || cChar == QLatin1Char('\r'))
            strPlain += QLatin1Char(' ');
    }
    return strPlain;
}

QString BoundedShownText(const QString &strText)
{
    if (strText.size() <= MAX_SHOWN_TEXT_CHARS)
        return strText;
    // With a high surrogate at index 499, nKeep falls to 499, so the pair is not split.
    int nKeep = MAX_SHOWN_TEXT_CHARS;
    // A character outside the basic plane is kept whole or not at all.
    if (strText.at(nKeep - 1).isHighSurrogate())
        --nKeep;
    return strText.left(nKeep) + GetMsgText(MSG_SHOWN_CUT) + QString::number(strText.size())
        + GetMsgText(MSG_SHOWN_CUT_END);
}

QString EscapeControlCharacters(const QString &strText)
{
    // Text without control characters is returned as it is, without building a copy.
    int nFirst = 0;
    while (nFirst < strText.size() && !IsControl(strText.at(nFirst)))
        ++nFirst;
    if (nFirst == strText.size())
        return strText;
    QString strEscaped = strText.left(nFirst);
    for (int i = nFirst; i < strText.size(); ++i) {
        const QChar cChar = strText.at(i);
        if (!IsControl(cChar)) {
            strEscaped += cChar;
            continue;
        }
        switch (cChar.unicode()) {
        case '\n':
            strEscaped += QLatin1String("\\n");
            break;
        case '\r':
            strEscaped += QLatin1String("\\r");
            break;
        case '\t':
            strEscaped += QLatin1String("\\t");
            break;
        default:
            strEscaped += cChar.unicode() > 0xFF ? QStringLiteral("\\u%1").arg(cChar.unicode(), 4, 16, QLatin1Char('0'))
                                                 : QStringLiteral("\\x%1").arg(cChar.unicode(), 2, 16, QLatin1Char('0'));
            break;
        }
    }
    return strEscaped;
}
